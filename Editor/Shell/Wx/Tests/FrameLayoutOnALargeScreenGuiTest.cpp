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
	std::vector<FloatingWindow> windows = FloatingWindows();
	for (const FloatingWindow& each : windows)
		ASSERT_TRUE(m_rig->WaitUntil([&]
			{ return IsMapped(*each.window); }))
			<< each.name;

	// The designer drags the minimap by its title bar (the window manager's, at the top of the
	// window's outer rectangle) a little to the right and up.
	wxWindow& miniMap = *frame.GetMiniMapWindow();
	const wxPoint before = miniMap.GetPosition();
	const wxPoint grip(before.x + miniMap.GetSize().x / 3, before.y + 6);
	const wxPoint by(60, -40);
	wxUIActionSimulator hands;
	hands.MouseMove(grip);
	m_rig->Pump();
	hands.MouseDown();
	for (int step = 1; step <= 6; ++step)
	{
		hands.MouseMove(grip + by * step / 6);
		m_rig->Pump();
	}
	hands.MouseUp();
	ASSERT_TRUE(m_rig->WaitUntil([&]
		{ return miniMap.GetPosition() == before + by; },
		std::chrono::seconds(20)))
		<< "the minimap at " << miniMap.GetPosition().x << ", " << miniMap.GetPosition().y;

	// The frame moves (as the window manager or the designer moves it): the windows nobody
	// placed go with the view and the frame, the minimap stays where it was put.
	const wxPoint to = frame.GetPosition() - wxPoint(200, 150);
	frame.Move(to);
	ASSERT_TRUE(m_rig->WaitUntil([&]
		{ return frame.GetPosition() == to && frame.GetView()->GetScreenRect().GetPosition() != wxPoint(0, 0); },
		std::chrono::seconds(20)));
	for (int i = 0; i < 4; ++i)
		m_rig->Pump();
	for (const FloatingWindow& each : windows)
		if (each.window != &miniMap)
			ExpectAtTheViewsEdges(each);
	EXPECT_EQ(miniMap.GetPosition(), before + by);
}
