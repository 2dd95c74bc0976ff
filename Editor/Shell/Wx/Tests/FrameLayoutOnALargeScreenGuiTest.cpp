// The frame on a 1280 x 1024 screen under a window manager, started with no saved settings as on
// a first start: the manager puts the frame where it likes (away from the screen's origin) some
// time after the editor showed it, and the floating windows the designer has not placed follow
// the frame there. One the designer moved stays where it was put.
#include "FrameLayoutGuiFixture.h"

#include <wx/uiaction.h>

namespace
{
class FrameLayoutOnALargeScreenGuiTest : public FrameLayoutGuiFixture
{
protected:
	FrameLayoutOnALargeScreenGuiTest()
		: FrameLayoutGuiFixture(1280, 1024, true)
	{
	}

	// The window dragged by its title bar (the window manager's, at the top of the window's outer
	// rectangle) by so much, as the designer drags it; false when it did not get there.
	bool DragByTitleBar(wxWindow& window, const wxPoint& by)
	{
		const wxPoint before = window.GetPosition();
		const wxPoint grip(before.x + window.GetSize().x / 3, before.y + 6);
		// A simulator for each step: each sends its input when it ends.
		wxUIActionSimulator().MouseMove(grip);
		m_rig->Pump();
		wxUIActionSimulator().MouseDown();
		for (int step = 1; step <= 6; ++step)
		{
			wxUIActionSimulator().MouseMove(grip + by * step / 6);
			m_rig->Pump();
		}
		wxUIActionSimulator().MouseUp();
		// The window manager tells the window where it went once the button is up.
		return m_rig->WaitUntil([&]
			{ return window.GetPosition() == before + by; },
			std::chrono::seconds(20));
	}
};
}

TEST_F(FrameLayoutOnALargeScreenGuiTest, OnAFirstStartTheFloatingWindowsOpenAtTheViewsEdges)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	ExpectWindowsAtTheViewsEdges();
}

TEST_F(FrameLayoutOnALargeScreenGuiTest, WhenTheFrameMovesTheWindowsNobodyPlacedFollowItAndOneTheDesignerMovedStays)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	CMainFrame& frame = m_rig->Frame();
	const std::vector<FloatingWindow> windows = FloatingWindows();
	for (const FloatingWindow& each : windows)
		ASSERT_TRUE(m_rig->WaitUntil([&]
			{ return IsMapped(*each.window); }))
			<< each.name;

	wxWindow& miniMap = *frame.GetMiniMapWindow();
	const wxPoint by(60, -40);
	ASSERT_TRUE(DragByTitleBar(miniMap, by)) << "the minimap at " << miniMap.GetPosition().x << ", " << miniMap.GetPosition().y;
	const wxPoint put = miniMap.GetPosition();

	// The designer drags the frame up and to the left, halfway to the screen's corner: the
	// windows nobody placed go with the view and the frame, the minimap stays where it was put.
	const wxPoint frameAt = frame.GetPosition();
	ASSERT_GT(frameAt.x, 20) << "the window manager placed the frame away from the screen's corner";
	ASSERT_GT(frameAt.y, 20);
	ASSERT_TRUE(DragByTitleBar(frame, wxPoint(-frameAt.x / 2, -frameAt.y / 2))) << "the frame at " << frame.GetPosition().x << ", " << frame.GetPosition().y;
	for (int i = 0; i < 4; ++i)
		m_rig->Pump();
	for (const FloatingWindow& each : windows)
		if (each.window != &miniMap)
			ExpectAtTheViewsEdges(each);
	EXPECT_EQ(miniMap.GetPosition(), put);
}
