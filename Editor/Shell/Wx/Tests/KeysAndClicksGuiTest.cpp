// Where the designer's keys and clicks go, by real keys and clicks on the sample level, with no
// window manager and under one: a menu walked with its keys takes every key, and the view none of
// them (the camera stays); a Save As chosen and answered from the keyboard leaves the view its
// keys, with the pointer resting; with no window manager, after a menu command, the pointer over
// the view gives the view the keys; and while another program holds the keyboard the pointer
// over the view gives it no focus, until that program is gone.
#include "CMainFrame.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "EditorTools.h"
#include "ShellCommandIds.h"
#include "ShellCommands.h"
#include "ViewWindow.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>

namespace
{
class KeysAndClicksGuiTest : public testing::Test
{
protected:
	explicit KeysAndClicksGuiTest(bool windowManager = false) : m_windowManager(windowManager) {}

	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		if (m_windowManager && !EditorGuiRig::StartWindowManager())
			GTEST_SKIP() << "no window manager (openbox) to run";
		RegisterEditorTools();
		// A copy, which a case may save.
		ASSERT_TRUE(m_rig.Start(m_rig.CopyLevel("Sample.wor", "Keys.wor")));
	}

	CRasterView* View() { return m_rig.Frame().GetView(); }
	const L_Camera& Camera() { return View()->GetCore().GetCamera().Get(); }
	uint32_t Mode() { return uint32_t(m_rig.Document().GetToolMode()); }
	std::string MessageText() { return m_rig.Frame().GetStatusBar()->GetStatusText(MessagePane).utf8_string(); }

	// The pointer resting over the view's middle, which has the keys; the File menu opened by a
	// click on its title and walked down six items with the Down key, to Exit; Escape. The menu
	// took every key (the message pane shows Exit's prompt); the view, with its focus all along,
	// took none: a Down it kept as held would fly the camera back on every tick after.
	void ExpectAMenuWalkedByItsKeysLeavesTheCamera()
	{
		ASSERT_TRUE(m_rig.FocusView());
		const L_Camera before = Camera();
		ASSERT_TRUE(m_rig.OpenMenu("File"));
		// New, Open..., Save, Save As..., the level opened, Exit.
		for (int item = 0; item < 6; ++item)
			m_rig.Type(WXK_DOWN);
		EXPECT_TRUE(m_rig.WaitUntil([&]
			{ return MessageText() == "Quits the editor; asks to save changes first."; },
			std::chrono::seconds(20)))
			<< "the menu shows " << MessageText();
		ASSERT_TRUE(m_rig.CloseMenu());
		for (int tick = 0; tick < 4; ++tick)
			m_rig.SettleView();
		EXPECT_FALSE(View()->GetCore().GetInputState().IsKeyDown(ViewKey::Down));
		EXPECT_EQ(Camera().position, before.position);
		EXPECT_EQ(Camera().target, before.target);
		EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
	}

	// The pointer resting over the view; F10 opens the File menu, Down four times to Save As...,
	// Return; in the file chooser a new name and Return. The world is written under it; then,
	// with the pointer still where it rested, F5, F1 and the Up arrow each act.
	void ExpectASaveAsByItsKeysLeavesTheViewItsKeys()
	{
		ASSERT_TRUE(m_rig.FocusView());
		const std::string path = m_rig.Folder() + "/Saved by keys.wor";
		m_rig.DriveNextDialog(
			[&](wxDialog&)
			{
				// The name field has the keys; the whole path typed over the name it offers.
				wxUIActionSimulator keys;
				keys.Char('a', wxMOD_CONTROL);
				keys.Text(path.c_str());
				keys.Char(WXK_RETURN);
			});
		m_rig.Type(WXK_F10);
		for (int item = 0; item < 4; ++item)
			m_rig.Type(WXK_DOWN);
		m_rig.Type(WXK_RETURN);
		ASSERT_TRUE(m_rig.WaitUntil([&]
			{ return m_rig.Frame().GetTitle() == "Saved by keys.wor - Tovara World Editor" && !m_rig.Document().IsModified(); },
			std::chrono::seconds(30)))
			<< m_rig.Frame().GetTitle();
		EXPECT_EQ(m_rig.DialogsSeen().size(), 1u);

		m_rig.Type(WXK_F5);
		EXPECT_EQ(Mode(), uint32_t(ModeLighting));
		m_rig.Type(WXK_F1);
		EXPECT_EQ(Mode(), uint32_t(ModeTerrain));
		const L_Camera before = Camera();
		m_rig.HoldKey(WXK_UP, true);
		m_rig.Tick(TimerInput, 2);
		m_rig.HoldKey(WXK_UP, false);
		EXPECT_NE(Camera().target, before.target) << "the camera flies ahead";
		EXPECT_TRUE(View()->HasKeyboardFocus());
		EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
	}

	EditorGuiRig m_rig;
	bool m_windowManager;
};

// The same with a window manager on the screen, as on a designer's desktop.
class KeysAndClicksUnderAWindowManagerGuiTest : public KeysAndClicksGuiTest
{
protected:
	KeysAndClicksUnderAWindowManagerGuiTest() : KeysAndClicksGuiTest(true) {}
};
}

TEST_F(KeysAndClicksGuiTest, AMenuWalkedByItsKeysLeavesTheCamera)
{
	ExpectAMenuWalkedByItsKeysLeavesTheCamera();
}

TEST_F(KeysAndClicksUnderAWindowManagerGuiTest, AMenuWalkedByItsKeysLeavesTheCamera)
{
	ExpectAMenuWalkedByItsKeysLeavesTheCamera();
}

TEST_F(KeysAndClicksGuiTest, ASaveAsByItsKeysLeavesTheViewItsKeys)
{
	ExpectASaveAsByItsKeysLeavesTheViewItsKeys();
}

TEST_F(KeysAndClicksUnderAWindowManagerGuiTest, ASaveAsByItsKeysLeavesTheViewItsKeys)
{
	ExpectASaveAsByItsKeysLeavesTheViewItsKeys();
}

// With no window manager the keyboard follows the pointer, as the editor's own start leaves it
// (the pointer here rests over the frame's status bar, off the view). A menu command is chosen by
// the pointer, and the menu's own window closing counts, for the toolkit at its next idle time,
// as the editor left; a control of the tool panel is clicked; then the pointer comes over the
// view: the view takes the keys from the panel, and F7 acts.
TEST_F(KeysAndClicksGuiTest, WithNoWindowManagerThePointerGivesTheViewTheKeysAfterAMenuCommand)
{
	wxStatusBar& status = *m_rig.Frame().GetStatusBar();
	ASSERT_TRUE(m_rig.MovePointer(status, wxPoint(10, status.GetSize().y / 2), []
		{ return true; }));
	EditorGuiRig::LetKeyboardFollowPointer();
	m_rig.RunToolkitIdle();
	const uint8_t shown = m_rig.Document().GetSettings().showMiniMapWindow;
	ASSERT_TRUE(m_rig.ChooseFromMenuBar("Window", "Show MiniMap View...", [&]
		{ return m_rig.Document().GetSettings().showMiniMapWindow != shown; }));
	m_rig.RunToolkitIdle();
	wxWindow* control = FirstFocusableControl(*m_rig.Frame().GetPanel());
	ASSERT_NE(control, nullptr);
	m_rig.Focus(control);
	EXPECT_TRUE(m_rig.FocusView());
	m_rig.Type(WXK_F7);
	EXPECT_EQ(Mode(), uint32_t(ModeMarkers));
	EXPECT_TRUE(View()->GetCore().GetInput().GetRecord().hit) << "the ticks follow the pointer over the ground";
}

// Another program holds the keyboard: the editor is not the active application, and the pointer
// coming over the view gives it no focus. Once that program is gone the keyboard follows the
// pointer again, and the pointer's next move over the view gives the view the keys.
TEST_F(KeysAndClicksGuiTest, WhileAnotherProgramHoldsTheKeysThePointerGivesTheViewNone)
{
	auto other = std::make_unique<OtherProgramWindow>();
	ASSERT_TRUE(other->HasKeyboard());
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{
			m_rig.RunToolkitIdle();
			return !m_rig.Document().IsApplicationActive(); },
		std::chrono::seconds(20)));
	EXPECT_FALSE(m_rig.FocusView());
	EXPECT_FALSE(View()->HasKeyboardFocus());

	other.reset();
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	ASSERT_TRUE(m_rig.MoveOverView(size.x / 3, size.y / 3));
	EXPECT_TRUE(View()->HasKeyboardFocus());
	m_rig.Type(WXK_F7);
	EXPECT_EQ(Mode(), uint32_t(ModeMarkers));
}
