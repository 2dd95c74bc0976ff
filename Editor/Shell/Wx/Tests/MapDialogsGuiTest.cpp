// The map dialogs tried as a new user would, through the rig on a copy of the sample level,
// each opened from its item of the Map menu: Environment Settings shows every control the first
// time it opens, a wind speed clicked there reaches the world at once and closing afterwards asks
// to save; a name given in Level Settings is saved and comes back when the map is opened again;
// Player Settings (the Map menu offers no debugging switches) shows whole names and writes the
// players on OK; the text prompt keeps its text when Escape or the close box ends it.
#include "CColorComboBox.h"
#include "CEditTextDialog.h"
#include "CEnvironmentSettingsDialog.h"
#include "CLevelSettingsDialog.h"
#include "CMainFrame.h"
#include "CPlayerPropertiesDialog.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "ShellCommandIds.h"
#include "World.h"
#include "WxCommandIds.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
class MapDialogsGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
	}

	// A button of a shown dialog pressed as a click sends it.
	static void Press(wxDialog& dialog, int id)
	{
		wxWindow* button = dialog.FindWindow(id);
		ASSERT_NE(button, nullptr);
		wxCommandEvent click(wxEVT_BUTTON, id);
		click.SetEventObject(button);
		button->GetEventHandler()->ProcessEvent(click);
	}

	EditorGuiRig m_rig;
};

// The controls under the window that wx counts as shown but the toolkit does not show yet
// (test IsToolkitVisible) or did not map (IsMapped).
void CollectUnmapped(wxWindow& window, bool (*test)(wxWindow&), std::vector<std::string>& unmapped)
{
	for (wxWindow* child : window.GetChildren())
	{
		if (!child->IsShown())
			continue;
		if (!test(*child))
			unmapped.push_back(wxString::Format("%s %d \"%s\"", child->GetClassInfo()->GetClassName(), child->GetId(), child->GetLabel()).ToStdString());
		CollectUnmapped(*child, test, unmapped);
	}
}
}

TEST_F(MapDialogsGuiTest, EnvironmentSettingsShowsEveryControlAndAClickedWindSpeedReachesTheWorld)
{
	const std::string world = m_rig.CopyLevel("Sample.wor", "Windy.wor");
	ASSERT_TRUE(m_rig.Start(world));
	ASSERT_TRUE(m_rig.Document().IsWorldLoaded());
	// Saved first, so that only the dialog's change can make the editor ask.
	m_rig.RunCommand(CommandFileSave);
	ASSERT_FALSE(m_rig.Document().IsModified());
	EXPECT_TRUE(m_rig.State(CommandEnvironmentSettings).enabled);

	// A dialog just made has every control it shows shown already: none waits for wx's next idle
	// pass, which the editor's timers can keep from coming before the dialog opens.
	std::vector<std::string> waiting;
	{
		CEnvironmentSettingsDialog made(&m_rig.Frame());
		CollectUnmapped(made, &IsToolkitVisible, waiting);
	}
	EXPECT_TRUE(waiting.empty()) << waiting.size() << " controls wait to be shown, the first " << waiting.front();

	const World& settings = m_rig.Document().GetWorld();
	const float speedBefore = settings.InitialWindSpeed;
	std::string title;
	std::vector<std::string> unmapped;
	int speedShown = -1;
	float speedWhileShown = -1.0f;
	m_rig.DriveNextDialog(
		[&](wxDialog& dialog)
		{
			title = dialog.GetTitle().ToStdString();
			// Its first showing in this run: every control it shows is on the screen.
			ASSERT_TRUE(m_rig.WaitUntil([&]
				{ return IsMapped(dialog); }));
			m_rig.Pump();
			CollectUnmapped(dialog, &IsMapped, unmapped);
			// A click on the wind speed's trough, far to the right, moves it there.
			wxSlider* speed = static_cast<wxSlider*>(dialog.FindWindow(CEnvironmentSettingsDialog::IdInitialWindSpeed));
			ASSERT_NE(speed, nullptr);
			const wxSize size = speed->GetClientSize();
			m_rig.ClickAt(speed, wxPoint(size.x * 4 / 5, size.y / 2), [&]
				{ return settings.InitialWindSpeed != speedBefore; });
			speedShown = speed->GetValue();
			speedWhileShown = settings.InitialWindSpeed;
			Press(dialog, wxID_OK);
		});
	ASSERT_TRUE(m_rig.ChooseFromMenuBar("Map", "Environment Settings...", [&]
		{ return !title.empty(); }));
	EXPECT_EQ(title, "Environment Settings");
	EXPECT_TRUE(unmapped.empty()) << unmapped.size() << " controls unmapped, the first " << unmapped.front();
	EXPECT_GT(speedShown, int(speedBefore));
	EXPECT_EQ(speedWhileShown, float(speedShown)); // live, before OK
	EXPECT_EQ(settings.InitialWindSpeed, float(speedShown));
	EXPECT_GE(settings.MaxWindSpeed, settings.InitialWindSpeed);
	EXPECT_TRUE(m_rig.Document().IsModified());

	m_rig.AnswerNextDialog(wxID_CANCEL);
	EXPECT_FALSE(m_rig.Close());
	ASSERT_FALSE(m_rig.DialogsSeen().empty());
	EXPECT_NE(m_rig.DialogsSeen().back().find("Save changes to Windy.wor?"), std::string::npos);
	EXPECT_EQ(settings.InitialWindSpeed, float(speedShown));
	m_rig.AnswerNextDialog(wxID_NO);
	EXPECT_TRUE(m_rig.Close());
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(MapDialogsGuiTest, ALevelSettingsNameSurvivesSaveAndReopen)
{
	const std::string world = m_rig.CopyLevel("Sample.wor", "Named.wor");
	ASSERT_TRUE(m_rig.Start(world));
	ASSERT_TRUE(m_rig.Document().IsWorldLoaded());
	// Saved first, so that only the dialog can mark the map modified.
	m_rig.RunCommand(CommandFileSave);
	ASSERT_FALSE(m_rig.Document().IsModified());
	EXPECT_TRUE(m_rig.State(CommandLevelSettings).enabled);

	std::string title;
	m_rig.DriveNextDialog(
		[&](wxDialog& dialog)
		{
			title = dialog.GetTitle().ToStdString();
			wxTextCtrl* name = static_cast<wxTextCtrl*>(dialog.FindWindow(CLevelSettingsDialog::IdMapName));
			ASSERT_NE(name, nullptr);
			name->SetValue("Harbour Watch");
			Press(dialog, wxID_OK);
		});
	ASSERT_TRUE(m_rig.ChooseFromMenuBar("Map", "Level Settings...", [&]
		{ return !title.empty(); }));
	EXPECT_EQ(title, "Level Settings");
	EXPECT_STREQ(m_rig.Document().GetWorld().MapName.GetNarrow(), "Harbour Watch");
	EXPECT_TRUE(m_rig.Document().IsModified());

	m_rig.RunCommand(CommandFileSave);
	EXPECT_FALSE(m_rig.Document().IsModified());
	ASSERT_TRUE(m_rig.Close());

	ASSERT_TRUE(m_rig.Start(world));
	EXPECT_STREQ(m_rig.Document().GetWorld().MapName.GetNarrow(), "Harbour Watch");
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(MapDialogsGuiTest, PlayerSettingsIsReachableFromTheMenuAndShowsWholeNames)
{
	ASSERT_TRUE(m_rig.Start(m_rig.CopyLevel("Sample.wor", "Players.wor")));
	ASSERT_TRUE(m_rig.Document().IsWorldLoaded());
	m_rig.RunCommand(CommandFileSave);
	ASSERT_FALSE(m_rig.Document().IsModified());
	EXPECT_TRUE(m_rig.State(CommandPlayerSettings).enabled);
	const uint8_t wasInUse = m_rig.Document().GetPlayer(3).inUse;
	// The menu bar has the command, and none of the switches that nothing draws.
	wxMenuBar* bar = m_rig.Frame().GetMenuBar();
	ASSERT_NE(bar, nullptr);
	EXPECT_NE(bar->FindItem(WxIdOfCommand(CommandPlayerSettings)), nullptr);
	EXPECT_EQ(bar->FindMenu("Debug"), wxNOT_FOUND);
	for (const int32_t command : {CommandShowGrid, CommandShowNormals, CommandShowTerrainQuadTree, CommandShowStats})
		EXPECT_EQ(bar->FindItem(WxIdOfCommand(command)), nullptr) << command;

	std::string title;
	std::vector<std::string> cut;
	m_rig.DriveNextDialog(
		[&](wxDialog& dialog)
		{
			title = dialog.GetTitle().ToStdString();
			// Each clan and colour list is wide enough for its longest name: beside the drop
			// arrow, and for the colours beside the swatch a quarter of the line wide.
			for (int row = 0; row < int(PlayerPropertiesDialog::RowCount); ++row)
			{
				wxChoice* clans = static_cast<wxChoice*>(dialog.FindWindow(CPlayerPropertiesDialog::ClanIds[row]));
				CColorComboBox* colours = static_cast<CColorComboBox*>(dialog.FindWindow(CPlayerPropertiesDialog::ColorIds[row]));
				ASSERT_NE(clans, nullptr);
				ASSERT_NE(colours, nullptr);
				for (unsigned item = 0; item < clans->GetCount(); ++item)
					if (clans->GetSize().x < clans->GetTextExtent(clans->GetString(item)).x + 16)
						cut.push_back(clans->GetString(item).ToStdString());
				const int line = colours->GetTextRect().width;
				for (unsigned item = 0; item < colours->GetCount(); ++item)
					if (line - line / 4 < colours->GetTextExtent(colours->GetString(item)).x)
						cut.push_back(colours->GetString(item).ToStdString());
			}
			wxCheckBox* player3 = static_cast<wxCheckBox*>(dialog.FindWindow(CPlayerPropertiesDialog::IdInUse + 3));
			ASSERT_NE(player3, nullptr);
			player3->SetValue(wasInUse == 0);
			Press(dialog, wxID_OK);
		});
	ASSERT_TRUE(m_rig.ChooseFromMenuBar("Map", "Player Settings...", [&]
		{ return !title.empty(); }));
	EXPECT_EQ(title, "Player Properties");
	EXPECT_TRUE(cut.empty()) << cut.size() << " names cut, the first " << cut.front();
	EXPECT_EQ(m_rig.Document().GetPlayer(3).inUse, wasInUse == 0 ? 1 : 0);
	EXPECT_TRUE(m_rig.Document().IsModified());
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(MapDialogsGuiTest, TheTextPromptKeepsItsTextOnEscapeAndTheCloseBox)
{
	ASSERT_TRUE(m_rig.Start());
	struct Case
	{
		const char* how;
		std::function<void(wxDialog&)> end;
	};
	const Case cases[] = {
		{"Escape",
			[](wxDialog& dialog)
			{
				wxKeyEvent escape(wxEVT_CHAR_HOOK);
				escape.m_keyCode = WXK_ESCAPE;
				escape.SetEventObject(&dialog);
				dialog.GetEventHandler()->ProcessEvent(escape);
			}},
		{"close box", [](wxDialog& dialog)
			{ dialog.Close(); }},
	};
	for (const Case& c : cases)
	{
		m_rig.DriveNextDialog(
			[&](wxDialog& dialog)
			{
				static_cast<wxTextCtrl*>(dialog.FindWindow(CEditTextDialog::IdText))->SetValue("  Typed");
				c.end(dialog);
			});
		CEditTextDialog prompt(&m_rig.Frame());
		L_String text("Gate");
		EXPECT_FALSE(prompt.Run(L_String("Name:"), text)) << c.how;
		EXPECT_STREQ(text.GetNarrow(), "Gate") << c.how;
	}
	m_rig.DriveNextDialog(
		[&](wxDialog& dialog)
		{
			static_cast<wxTextCtrl*>(dialog.FindWindow(CEditTextDialog::IdText))->SetValue("  Typed\t");
			Press(dialog, wxID_OK);
		});
	CEditTextDialog prompt(&m_rig.Frame());
	L_String text("Gate");
	EXPECT_TRUE(prompt.Run(L_String("Name:"), text));
	EXPECT_STREQ(text.GetNarrow(), "Typed");
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}
