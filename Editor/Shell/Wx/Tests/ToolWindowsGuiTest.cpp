// The tool windows tried as a new user would, through the window system on the sample level:
// Ctrl+H shows the History window, a click on its first line takes the world back there and
// greys the later lines, "Clear History" leaves one line, Ctrl+H hides it again; Ctrl+B toggles
// the Brushes window and its check, a click on a cell picks that brush, the close box clears the
// check, and the Brushes switch survives a restart; Brush Options rolls up to its caption and
// back on a double click of the caption; Ctrl+M hides and shows the minimap and a drag
// on it moves the 3D view's target there at the ground height, Undo draws the minimap again only
// while it is shown, and the window's flag outlives a restart while its close box clears it.
#include "CBrushDialog.h"
#include "CBrushOptionsDialog.h"
#include "CBrushShapePicker.h"
#include "CHistoryDialog.h"
#include "CHistoryEntry.h"
#include "CImageListBox.h"
#include "CMainFrame.h"
#include "CMiniMapWindow.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "L_Terrain.h"
#include "ShellCommandIds.h"
#include "WxCommandIds.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <vector>

namespace
{
// A history line that changes nothing, so that Undo has something to undo.
class MarkEntry final : public CHistoryEntry
{
public:
	bool Do() override { return true; }
	bool Undo() override { return true; }
};

class MiniMapGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		ASSERT_TRUE(m_rig.Start("Sample.wor"));
	}

	CMiniMapWindow* MiniMap() { return m_rig.Frame().GetMiniMapWindow(); }
	const L_Camera& Camera() { return m_rig.Frame().GetView()->GetCore().GetCamera().Get(); }

	// Ctrl+M with the focus in the 3D view, where the accelerators take it.
	void PressCtrlM()
	{
		ASSERT_TRUE(m_rig.FocusView());
		const bool shown = MiniMap()->IsShown();
		m_rig.Type('M', wxMOD_CONTROL);
		m_rig.WaitUntil([&]
			{ return MiniMap()->IsShown() != shown; },
			std::chrono::seconds(20));
	}

	// The sample level opens changed: its changes are not saved.
	void CloseWithoutSaving()
	{
		m_rig.AnswerNextDialog(wxID_NO);
		ASSERT_TRUE(m_rig.Close());
	}

	// The pointer moved to a point of the minimap's client area.
	void PointerTo(const wxPoint& client)
	{
		const wxPoint at = MiniMap()->ClientToScreen(client);
		m_simulator.MouseMove(at.x, at.y);
		m_rig.WaitUntil([&]
			{ return wxGetMousePosition() == at; },
			std::chrono::seconds(20));
		m_rig.Pump();
	}

	EditorGuiRig m_rig;
	wxUIActionSimulator m_simulator;
};
}

TEST_F(MiniMapGuiTest, CtrlMShowsTheMinimapAndADragMovesTheViewsTargetThereAtGroundHeight)
{
	// A new user's editor shows it; Ctrl+M hides it and shows it again.
	ASSERT_NE(MiniMap(), nullptr);
	ASSERT_TRUE(MiniMap()->IsShown());
	PressCtrlM();
	ASSERT_FALSE(MiniMap()->IsShown());
	EXPECT_FALSE(m_rig.State(CommandShowMiniMap).checked);
	PressCtrlM();
	ASSERT_TRUE(MiniMap()->IsShown());
	EXPECT_TRUE(m_rig.State(CommandShowMiniMap).checked);
	ASSERT_TRUE(MiniMap()->GetCore().IsAttached());
	// The picture shows the ground, drawn by the editor's own device.
	std::vector<uint32_t> picture;
	ASSERT_TRUE(MiniMap()->GetCore().ReadPicture(picture));
	const uint32_t side = CMiniMapRenderer::PictureSize;
	EXPECT_NE(picture[size_t(side / 2) * side + side / 2], 0xFF000000u);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return MiniMap()->IsShownOnScreen(); },
		std::chrono::seconds(20)));

	const L_Camera before = Camera();
	const wxSize client = MiniMap()->GetClientSize();
	const wxPoint from(client.x / 2, client.y / 2), to(client.x / 4, client.y * 3 / 4);
	PointerTo(from);
	m_simulator.MouseDown();
	m_rig.Pump();
	PointerTo(wxPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
	PointerTo(to);
	m_simulator.MouseUp();
	m_rig.Pump();

	// The drag ends where the pointer let go: the world point under it at the ground there.
	CMiniMapRenderer& renderer = MiniMap()->GetCore().GetRenderer();
	float x = 0.0f, y = 0.0f;
	renderer.PointToWorld(float(to.x) / float(client.x), float(to.y) / float(client.y), x, y);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return std::abs(Camera().target.x - x) < 1e-3f && std::abs(Camera().target.y - y) < 1e-3f; },
		std::chrono::seconds(20)))
		<< Camera().target.x << ", " << Camera().target.y << " instead of " << x << ", " << y;
	EXPECT_FLOAT_EQ(Camera().target.z, renderer.GetTerrain()->GetNearestVertexHeight(x, y));
	EXPECT_NEAR(Camera().position.x - Camera().target.x, before.position.x - before.target.x, 1e-3f);
	EXPECT_NEAR(Camera().position.y - Camera().target.y, before.position.y - before.target.y, 1e-3f);
	EXPECT_NEAR(Camera().position.z - Camera().target.z, before.position.z - before.target.z, 1e-3f);
}

TEST_F(MiniMapGuiTest, UndoDrawsTheMinimapAgainOnlyWhileItIsShown)
{
	CUndoHistory& history = m_rig.Document().GetHistory();
	history.AddHistoryEntry(new MarkEntry, false);
	history.AddHistoryEntry(new MarkEntry, false);
	PressCtrlM();
	ASSERT_FALSE(MiniMap()->IsShown());
	const uint32_t hidden = MiniMap()->GetCore().GetRenderCount();
	m_rig.RunCommand(CommandEditUndo);
	EXPECT_EQ(MiniMap()->GetCore().GetRenderCount(), hidden);

	PressCtrlM();
	ASSERT_TRUE(MiniMap()->IsShown());
	const uint32_t shown = MiniMap()->GetCore().GetRenderCount();
	EXPECT_EQ(shown, hidden + 1); // showing it draws it
	m_rig.RunCommand(CommandEditUndo);
	EXPECT_EQ(MiniMap()->GetCore().GetRenderCount(), shown + 1);
	m_rig.RunCommand(CommandEditRedo);
	EXPECT_EQ(MiniMap()->GetCore().GetRenderCount(), shown + 2);
}

TEST_F(MiniMapGuiTest, TheShownFlagSurvivesARestartAndTheCloseBoxClearsIt)
{
	// Hidden, and so in the next run; shown again, and so in the run after.
	PressCtrlM();
	ASSERT_FALSE(MiniMap()->IsShown());
	CloseWithoutSaving();
	ASSERT_TRUE(m_rig.Start("Sample.wor"));
	ASSERT_FALSE(MiniMap()->IsShown());
	PressCtrlM();
	ASSERT_TRUE(MiniMap()->IsShown());
	CloseWithoutSaving();
	ASSERT_TRUE(m_rig.Start("Sample.wor"));
	ASSERT_TRUE(MiniMap()->IsShown());
	EXPECT_TRUE(m_rig.State(CommandShowMiniMap).checked);
	EXPECT_TRUE(MiniMap()->GetCore().IsAttached());

	// The close box hides it and unchecks the command, and the next run starts without it.
	MiniMap()->Close();
	m_rig.Pump();
	EXPECT_FALSE(MiniMap()->IsShown());
	EXPECT_FALSE(m_rig.State(CommandShowMiniMap).checked);
	CloseWithoutSaving();
	ASSERT_TRUE(m_rig.Start("Sample.wor"));
	EXPECT_FALSE(MiniMap()->IsShown());
}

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
		ASSERT_TRUE(m_rig.FocusView());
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

TEST_F(ToolWindowsGuiTest, OptionsOnTheSelectedBrushRollUpHoldTheSizeRenameItsTipAndReachTheDocument)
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
	wxRect whole, rolledUp, unrolled;
	int captionHeight = 0;
	m_rig.DriveNextDialog(
		[&](wxDialog& dialog)
		{
			// A double click of the caption rolls the dialog up to its caption in its frame, where
			// it stands; another rolls it back down.
			ASSERT_TRUE(m_rig.WaitUntil([&]
				{ return IsMapped(dialog); }));
			wxWindow* caption = dialog.FindWindow("Caption");
			ASSERT_NE(caption, nullptr);
			captionHeight = caption->GetSize().y;
			whole = dialog.GetScreenRect();
			auto* options = static_cast<CBrushOptionsDialog*>(&dialog);
			m_rig.DoubleClickAt(caption, wxPoint(caption->GetSize().x / 3, captionHeight / 2), [&]
				{ return options->IsRolledUp() && dialog.GetScreenRect().height < whole.height; });
			rolledUp = dialog.GetScreenRect();
			// Elsewhere on the caption, so that the window system does not count a third click.
			m_rig.DoubleClickAt(caption, wxPoint(caption->GetSize().x / 2, captionHeight / 2), [&]
				{ return !options->IsRolledUp() && dialog.GetScreenRect().height == whole.height; });
			unrolled = dialog.GetScreenRect();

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
	EXPECT_EQ(rolledUp.GetPosition(), whole.GetPosition());
	EXPECT_EQ(rolledUp.width, whole.width);
	EXPECT_EQ(rolledUp.height, captionHeight + 2); // the caption and the frame's two lines
	EXPECT_EQ(unrolled, whole);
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
