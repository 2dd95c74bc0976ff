// The tool windows tried as a new user would, through the window system on the sample level:
// Ctrl+H shows the History window, a click on its first line takes the world back there and
// greys the later lines, "Clear History" leaves one line, Ctrl+H hides it again; Ctrl+B toggles
// the Brushes window and its check, a click on a cell picks that brush, the close box clears the
// check, and the Brushes switch survives a restart.
#include "CBrushDialog.h"
#include "CBrushShapePicker.h"
#include "CBrushOptionsDialog.h"
#include "CHistoryDialog.h"
#include "CImageListBox.h"
#include "CMainFrame.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "ShellCommandIds.h"
#include "WxCommandIds.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace
{
// An action that changes nothing, standing in for a designer's edit in the history.
class NamedEntry final : public CHistoryEntry
{
public:
	NamedEntry(const char* name, int32_t category)
	{
		SetName(L_String(name));
		SetCategory(category);
	}
	bool Do() override { return true; }
	bool Undo() override { return true; }
};

class ToolWindowsGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		ASSERT_TRUE(m_rig.Start("Sample.wor"));
		FocusView();
	}

	CMainFrame& Frame() { return m_rig.Frame(); }
	CWedDoc& Document() { return m_rig.Document(); }
	void FocusView()
	{
		m_rig.Focus(Frame().GetView());
		m_rig.Tick(TimerInput, 2); // the click that gave the focus is swallowed
	}
	// A left click at a point of a window, given the window system's time to deliver it.
	void Click(wxWindow* window, const wxPoint& point)
	{
		const wxPoint at = window->ClientToScreen(point);
		m_simulator.MouseMove(at.x, at.y);
		m_rig.Pump();
		m_simulator.MouseClick();
		m_rig.Pump();
	}
	bool BrushesChecked() { return m_rig.State(CommandShowBrushes).checked; }
	bool BrushesSwitch() { return Document().GetSettings().showBrushesWindow != 0; }

	EditorGuiRig m_rig;
	wxUIActionSimulator m_simulator;
};
}

TEST_F(ToolWindowsGuiTest, CtrlHShowsTheHistoryAClickGoesBackAndClearLeavesOneLine)
{
	CUndoHistory& history = Document().GetHistory();
	history.AddHistoryEntry(new NamedEntry("Paint Height", 2), false);
	history.AddHistoryEntry(new NamedEntry("Smooth Terrain", 3), false);
	history.AddHistoryEntry(new NamedEntry("Place Object", 11), false);
	CHistoryDialog* dialog = Frame().GetHistoryDialog();
	ASSERT_NE(dialog, nullptr);
	EXPECT_FALSE(dialog->IsShown()) << "created hidden";
	EXPECT_FALSE(m_rig.State(CommandShowHistory).checkable) << "Show History has no check";

	m_rig.Type('H', wxMOD_CONTROL);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return dialog->IsShownOnScreen(); }));
	const CHistoryListModel& lines = dialog->GetModel();
	ASSERT_EQ(lines.GetLineCount(), 4u);
	EXPECT_EQ(lines.GetSelectedLine(), 3);
	EXPECT_TRUE(dialog->GetTitle().StartsWith("History (")) << dialog->GetTitle();

	// "Start History": every later entry is undone and its line greyed.
	CImageListBox* list = dialog->GetList();
	const wxRect first = list->GetItemRect(0);
	Click(list, wxPoint(first.x + first.width / 2, first.y + first.height / 2));
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return history.GetCurrentNode() == history.GetEntries().GetHead(); }));
	EXPECT_TRUE(lines.IsLineApplied(0));
	for (uint32_t line = 1; line < 4; ++line)
		EXPECT_FALSE(lines.IsLineApplied(line)) << line;
	EXPECT_TRUE(m_rig.State(CommandEditRedo).enabled);
	EXPECT_FALSE(m_rig.State(CommandEditUndo).enabled);

	wxWindow* clear = dialog->FindWindow(CHistoryDialog::ClearId);
	ASSERT_NE(clear, nullptr);
	Click(clear, wxPoint(clear->GetClientSize().x / 2, clear->GetClientSize().y / 2));
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return lines.GetLineCount() == 1; }));
	EXPECT_EQ(lines.GetLine(0).name, L_String("Start History"));
	EXPECT_EQ(dialog->GetTitle(), "History (8)");
	EXPECT_FALSE(m_rig.State(CommandEditRedo).enabled);

	// Back in the view, Ctrl+H hides the window.
	FocusView();
	m_rig.Type('H', wxMOD_CONTROL);
	EXPECT_TRUE(m_rig.WaitUntil([&]
		{ return !dialog->IsShown(); }));
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(ToolWindowsGuiTest, CtrlBTogglesTheBrushesWindowAndItsCheckAndTheCloseBoxClearsIt)
{
	CBrushDialog* brushes = Frame().GetBrushDialog();
	ASSERT_NE(brushes, nullptr);
	const bool atStart = BrushesSwitch();
	EXPECT_EQ(brushes->IsShown(), atStart);
	EXPECT_EQ(BrushesChecked(), atStart);

	m_rig.Type('B', wxMOD_CONTROL);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return brushes->IsShown() != atStart; }));
	EXPECT_EQ(BrushesChecked(), !atStart);
	if (atStart)
	{
		m_rig.Type('B', wxMOD_CONTROL);
		ASSERT_TRUE(m_rig.WaitUntil([&]
			{ return brushes->IsShown(); }));
		EXPECT_TRUE(BrushesChecked());
	}
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return brushes->IsShownOnScreen(); }));

	// The first cell of the second row is the 16 x 16 brush: the document now paints with it.
	CBrushShapePicker* picker = brushes->GetPicker();
	const int cell = brushes->GetModel().GetPicker().GetCellSize();
	Click(picker, wxPoint(cell / 2, cell + cell / 2));
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Document().GetBrush().width == 16; }));
	EXPECT_EQ(Document().GetBrush().height, 16u);
	EXPECT_EQ(brushes->GetModel().GetPicker().GetSelectedId(), 5u);

	// The close box hides it and clears the switch and the check.
	brushes->Close();
	m_rig.Pump();
	EXPECT_FALSE(brushes->IsShown());
	EXPECT_FALSE(BrushesSwitch());
	EXPECT_FALSE(BrushesChecked());
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(ToolWindowsGuiTest, OptionsOnTheSelectedBrushHoldTheSizeRenameItsTipAndReachTheDocument)
{
	if (!BrushesSwitch())
		m_rig.RunCommand(CommandShowBrushes);
	CBrushDialog* brushes = Frame().GetBrushDialog();
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return brushes->IsShownOnScreen(); }));
	CBrushShapePicker* picker = brushes->GetPicker();
	const int cell = brushes->GetModel().GetPicker().GetCellSize();
	// The test's X server has no window manager to keep the window above its frame, which the
	// open's progress dialog raised when it ended.
	brushes->Raise();
	m_rig.Pump();
	Click(picker, wxPoint(cell / 2, cell / 2)); // the 2 x 2 brush
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return brushes->GetModel().GetPicker().GetSelectedId() == 1; }));

	std::string shownWidth;
	m_rig.DriveNextDialog(
		[&shownWidth](wxDialog& dialog)
		{
			auto* width = static_cast<wxTextCtrl*>(dialog.FindWindow(CBrushOptionsDialog::IdWidthEdit));
			width->SetValue("45");
			shownWidth = width->GetValue().ToStdString();
			static_cast<wxTextCtrl*>(dialog.FindWindow(CBrushOptionsDialog::IdName))->SetValue("Wide");
			wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
			ok.SetEventObject(dialog.FindWindow(wxID_OK));
			dialog.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
		});
	// The popup's "&Options", as its item sends it.
	wxCommandEvent options(wxEVT_MENU, WxIdOfCommand(CBrushShapePicker::CommandOptions));
	options.SetEventObject(picker);
	picker->GetEventHandler()->ProcessEvent(options);
	ASSERT_EQ(m_rig.DialogsSeen().back(), "Brush Options");
	EXPECT_EQ(shownWidth, "30");
	const L_String* tip = brushes->GetModel().GetPicker().GetTip(1);
	ASSERT_NE(tip, nullptr);
	EXPECT_EQ(*tip, L_String("Wide"));
	// Constrained, the height went with the width; the document paints with the result.
	EXPECT_EQ(Document().GetBrush().width, 30u);
	EXPECT_EQ(Document().GetBrush().height, 30u);
	EXPECT_EQ(Document().GetBrush().name, L_String("Wide"));
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(ToolWindowsGuiTest, TheBrushesSwitchSurvivesARestart)
{
	for (const bool on : {false, true})
	{
		if (BrushesSwitch() != on)
			m_rig.RunCommand(CommandShowBrushes);
		ASSERT_EQ(BrushesSwitch(), on);
		// A world opened from the command line reads as changed: the question gets No.
		if (Document().IsModified())
			m_rig.AnswerNextDialog(wxID_NO);
		ASSERT_TRUE(m_rig.Close());
		ASSERT_TRUE(m_rig.Start("Sample.wor"));
		EXPECT_EQ(BrushesSwitch(), on);
		EXPECT_EQ(BrushesChecked(), on);
		ASSERT_NE(Frame().GetBrushDialog(), nullptr);
		EXPECT_EQ(Frame().GetBrushDialog()->IsShown(), on);
	}
}
