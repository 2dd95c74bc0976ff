// The map dialogs tried as a new user would, through the rig on a copy of the sample level,
// each opened from its item of the Map menu: a wind speed moved in Environment Settings reaches
// the world at once and closing afterwards asks to save; a name given in Level Settings is saved
// and comes back when the map is opened again; Player Settings writes the players on OK; the
// text prompt keeps its text when Escape or the close box ends it.
#include "CEditTextDialog.h"
#include "CEnvironmentSettingsDialog.h"
#include "CLevelSettingsDialog.h"
#include "CMainFrame.h"
#include "CPlayerPropertiesDialog.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "ShellCommandIds.h"
#include "World.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>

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
}

TEST_F(MapDialogsGuiTest, AWindSpeedMovedInEnvironmentSettingsReachesTheWorldAndClosingAsksToSave)
{
	const std::string world = m_rig.CopyLevel("Sample.wor", "Windy.wor");
	ASSERT_TRUE(m_rig.Start(world));
	ASSERT_TRUE(m_rig.Document().IsWorldLoaded());
	// Saved first, so that only the dialog's change can make the editor ask.
	m_rig.RunCommand(CommandFileSave);
	ASSERT_FALSE(m_rig.Document().IsModified());
	EXPECT_TRUE(m_rig.State(CommandEnvironmentSettings).enabled);

	std::string title;
	float speedWhileShown = -1.0f;
	m_rig.DriveNextDialog(
		[&](wxDialog& dialog)
		{
			title = dialog.GetTitle().ToStdString();
			wxSlider* speed = static_cast<wxSlider*>(dialog.FindWindow(CEnvironmentSettingsDialog::IdInitialWindSpeed));
			ASSERT_NE(speed, nullptr);
			// The thumb dragged to 80 and let go there.
			speed->SetValue(80);
			for (const wxEventType type : {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE})
			{
				wxScrollEvent moved(type, speed->GetId(), 80, wxHORIZONTAL);
				moved.SetEventObject(speed);
				speed->GetEventHandler()->ProcessEvent(moved);
			}
			speedWhileShown = m_rig.Document().GetWorld().InitialWindSpeed;
			Press(dialog, wxID_OK);
		});
	ASSERT_TRUE(m_rig.ChooseFromMenuBar("Map", "Environment Settings...", [&]
		{ return !title.empty(); }));
	EXPECT_EQ(title, "Environment Settings");
	EXPECT_EQ(speedWhileShown, 80.0f); // live, before OK
	const World& settings = m_rig.Document().GetWorld();
	EXPECT_EQ(settings.InitialWindSpeed, 80.0f);
	EXPECT_GE(settings.MaxWindSpeed, 80.0f);
	EXPECT_TRUE(m_rig.Document().IsModified());

	m_rig.AnswerNextDialog(wxID_CANCEL);
	EXPECT_FALSE(m_rig.Close());
	ASSERT_FALSE(m_rig.DialogsSeen().empty());
	EXPECT_NE(m_rig.DialogsSeen().back().find("Save changes to Windy.wor?"), std::string::npos);
	EXPECT_EQ(settings.InitialWindSpeed, 80.0f);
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

TEST_F(MapDialogsGuiTest, PlayerSettingsIsReachableFromTheMenu)
{
	ASSERT_TRUE(m_rig.Start(m_rig.CopyLevel("Sample.wor", "Players.wor")));
	ASSERT_TRUE(m_rig.Document().IsWorldLoaded());
	m_rig.RunCommand(CommandFileSave);
	ASSERT_FALSE(m_rig.Document().IsModified());
	EXPECT_TRUE(m_rig.State(CommandPlayerSettings).enabled);
	const uint8_t wasInUse = m_rig.Document().GetPlayer(3).inUse;

	std::string title;
	m_rig.DriveNextDialog(
		[&](wxDialog& dialog)
		{
			title = dialog.GetTitle().ToStdString();
			wxCheckBox* player3 = static_cast<wxCheckBox*>(dialog.FindWindow(CPlayerPropertiesDialog::IdInUse + 3));
			ASSERT_NE(player3, nullptr);
			player3->SetValue(wasInUse == 0);
			Press(dialog, wxID_OK);
		});
	ASSERT_TRUE(m_rig.ChooseFromMenuBar("Map", "Player Settings...", [&]
		{ return !title.empty(); }));
	EXPECT_EQ(title, "Player Properties");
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
