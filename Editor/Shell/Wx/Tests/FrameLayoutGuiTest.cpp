// The frame on a 1024 x 768 screen, the smallest a designer is expected to use, started with no
// saved settings as on a first start: the floating windows open at the view's edges (the preview
// in the frame's corner), on the screen, and leave the middle of the view to the world; every
// tool's panel fits its column, with no sideways bar and every label whole, and scrolls with the
// wheel to its last control, and no change of tool moves the view; the Properties bar shows
// every row's name whole; the tool bar's buttons and the menus' items show their prompts whole in
// the status bar's message pane; the toolkit has nothing to complain of, neither at the start,
// nor in any tool, nor when the frame is made as small as it goes, nor when its status bar has no
// room for its panes. Each case first checks that the frame, its panes or its status bar reached
// the sizes it is about. The cases run without and with a window manager.
#include "CPropertiesBar.h"
#include "CPropertyGridFrame.h"
#include "CStatusBar.h"
#include "FrameLayoutGuiFixture.h"

#include <wx/listbox.h>
#include <wx/statusbr.h>

namespace
{
class FrameLayoutGuiTest : public FrameLayoutGuiFixture
{
protected:
	FrameLayoutGuiTest()
		: FrameLayoutGuiFixture(1024, 768, false)
	{
	}
};

// The same with a window manager on the screen, as on a designer's desktop.
class FrameLayoutUnderAWindowManagerGuiTest : public FrameLayoutGuiFixture
{
protected:
	FrameLayoutUnderAWindowManagerGuiTest()
		: FrameLayoutGuiFixture(1024, 768, true)
	{
	}
};
}

TEST_F(FrameLayoutGuiTest, OnAFirstStartTheFloatingWindowsOpenAtTheViewsEdges)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	ExpectWindowsAtTheViewsEdges();
}

TEST_F(FrameLayoutGuiTest, ACleanStartAndTheSmallestFramePrintNothingOnStandardError)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	EXPECT_EQ(m_written, "");
	EXPECT_EQ(WrittenAtTheSmallestFrame(), "");
}

TEST_F(FrameLayoutGuiTest, EveryToolPanelScrollsToItsLastControlWithTheWheelAndPrintsNothingAtAnySize)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	StandardErrorCapture capture;
	ExpectEveryToolPanelScrollsToItsLastControl();
	EXPECT_EQ(m_written + capture.Stop(), "");
}

TEST_F(FrameLayoutGuiTest, EveryToolPanelFitsItsColumn)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	ExpectEveryToolPanelFitsItsColumn();
}

TEST_F(FrameLayoutGuiTest, NoChangeOfToolMovesTheView)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	ExpectNoChangeOfToolMovesTheView();
}

TEST_F(FrameLayoutGuiTest, TheToolBarsButtonsAndTheMenusItemsShowTheirPrompts)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	ExpectPromptsInTheMessagePane();
}

TEST_F(FrameLayoutGuiTest, ThePropertiesBarShowsEveryRowNameWhole)
{
	// A point light's page has the longest names ("Quadratic Attenuation", in a category).
	ASSERT_NO_FATAL_FAILURE(Start());
	ASSERT_NO_FATAL_FAILURE(ShowToolWithItsKey(4)); // F5: lighting
	CMainFrame& frame = m_rig->Frame();
	auto* lights = FindChild<wxListBox>(*frame.GetPanel(), "UsedLights");
	ASSERT_NE(lights, nullptr);
	const int light = lights->FindString("Hearth light");
	ASSERT_NE(light, wxNOT_FOUND);
	CPropertyGridFrame& bar = *frame.GetPropertiesBar()->GetGrid();
	ASSERT_TRUE(m_rig->ClickListRow(*lights, light, [&]
		{ return bar.GetRowProperty(PropertyRow::QuadraticAttenuation) != nullptr; }));
	m_rig->Pump();
	wxPropertyGrid& grid = *bar.GetGrid();
	wxPropertyGridPage& page = *bar.GetPage(0);
	const int names = grid.GetSplitterPosition();
	const int values = grid.GetClientSize().x - names;
	for (size_t row = 0; row < PropertyRowCount; ++row)
	{
		wxPGProperty* property = bar.GetRowProperty(PropertyRow(row));
		if (property == nullptr)
			continue;
		EXPECT_LE(grid.GetMarginWidth() + page.GetColumnFullWidth(property, 0), names) << "\"" << property->GetLabel() << "\"";
		EXPECT_LE(page.GetColumnFullWidth(property, 1), values) << "\"" << property->GetLabel() << "\" = " << property->GetValueAsString();
	}
}

TEST_F(FrameLayoutGuiTest, AStatusBarWithoutRoomForItsPanesTakesNewTextsQuietly)
{
	// As under a window manager, while the frame waits at a pixel or two for its place and the
	// view already writes the cursor's position: the stretching pane has a negative width.
	ASSERT_NO_FATAL_FAILURE(Start());
	CMainFrame& frame = m_rig->Frame();
	wxStatusBar& bar = *frame.GetStatusBar();
	const wxSize size = bar.GetSize();
	StandardErrorCapture capture;
	bar.SetSize(wxSize(2, size.y));
	wxRect stretching;
	ASSERT_TRUE(bar.GetFieldRect(MessagePane, stretching));
	ASSERT_EQ(bar.GetSize().x, 2);
	ASSERT_LE(stretching.width, 0) << "the stretching pane has room";
	for (int pane = 0; pane < StatusPaneCount; ++pane)
		frame.SetStatusText(wxString::Format("pane %d", pane), pane);
	m_rig->Pump();
	frame.SendSizeEvent();
	ASSERT_TRUE(m_rig->WaitUntil([&]
		{ return bar.GetSize() == size; },
		std::chrono::seconds(20)))
		<< "the status bar " << bar.GetSize().x << " wide, not back at " << size.x;
	m_rig->Pump();
	EXPECT_EQ(capture.Stop(), "");
	// (The view writes the depth and position panes again as it draws.)
	EXPECT_EQ(bar.GetStatusText(0), "pane 0") << "kept for when the bar has room";
}

TEST_F(FrameLayoutGuiTest, TheStatusBarShowsTheCursorsPositionWhole)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	CMainFrame& frame = m_rig->Frame();
	const wxSize view = static_cast<wxWindow*>(frame.GetView())->GetClientSize();
	// The ground at the far side of the view, where the place's numbers have most digits.
	ASSERT_TRUE(m_rig->MoveOverView(view.x / 2, view.y / 3));
	m_rig->SettleView();
	wxStatusBar& bar = *frame.GetStatusBar();
	for (const StatusPane pane : {DepthPane, PositionPane})
	{
		const wxString text = bar.GetStatusText(pane);
		wxRect rect;
		ASSERT_TRUE(bar.GetFieldRect(pane, rect));
		EXPECT_GE(rect.width - 2 * CStatusBar::TextMargin, bar.GetTextExtent(text).x) << "\"" << text << "\" in a pane " << rect.width << " wide";
	}
	EXPECT_TRUE(bar.GetStatusText(PositionPane).StartsWith("(")) << bar.GetStatusText(PositionPane);
}

TEST_F(FrameLayoutGuiTest, EnvironmentSettingsFitsTheFrame)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	ExpectEnvironmentSettingsFitsTheFrame();
}

TEST_F(FrameLayoutUnderAWindowManagerGuiTest, OnAFirstStartTheFloatingWindowsOpenAtTheViewsEdges)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	ExpectWindowsAtTheViewsEdges();
}

TEST_F(FrameLayoutUnderAWindowManagerGuiTest, ACleanStartAndTheSmallestFramePrintNothingOnStandardError)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	EXPECT_EQ(m_written, "");
	EXPECT_EQ(WrittenAtTheSmallestFrame(), "");
}

TEST_F(FrameLayoutUnderAWindowManagerGuiTest, EveryToolPanelScrollsToItsLastControlWithTheWheelAndPrintsNothingAtAnySize)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	StandardErrorCapture capture;
	ExpectEveryToolPanelScrollsToItsLastControl();
	EXPECT_EQ(m_written + capture.Stop(), "");
}

TEST_F(FrameLayoutUnderAWindowManagerGuiTest, EveryToolPanelFitsItsColumn)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	ExpectEveryToolPanelFitsItsColumn();
}

TEST_F(FrameLayoutUnderAWindowManagerGuiTest, NoChangeOfToolMovesTheView)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	ExpectNoChangeOfToolMovesTheView();
}

TEST_F(FrameLayoutUnderAWindowManagerGuiTest, TheToolBarsButtonsAndTheMenusItemsShowTheirPrompts)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	ExpectPromptsInTheMessagePane();
}

TEST_F(FrameLayoutUnderAWindowManagerGuiTest, EnvironmentSettingsFitsTheFrame)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	ExpectEnvironmentSettingsFitsTheFrame();
}
