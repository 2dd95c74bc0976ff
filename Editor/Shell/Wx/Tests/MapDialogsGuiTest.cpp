// The map dialogs tried as a new user would, through the rig on a copy of the sample level: a
// wind speed moved in Environment Settings reaches the world at once, and closing the editor
// afterwards asks to save.
#include "CEnvironmentSettingsDialog.h"
#include "CMainFrame.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "ShellCommandIds.h"
#include "World.h"

#include <gtest/gtest.h>
#include <wx/slider.h>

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
	m_rig.RunCommand(CommandEnvironmentSettings);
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
