// The 3D view tried as a new user would, through the window system on the sample level: a
// right-drag pans by the view's formula and the status bar shows the point under the cursor,
// the wheel zooms, a middle-drag orbits, the arrow keys fly, orbit and look around, Home centres
// the map, and a resized view keeps drawing.
#include "CMainFrame.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "L_Terrain.h"
#include "ShellCommandIds.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <cmath>

namespace
{
class ViewGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		ASSERT_TRUE(m_rig.Start("Sample.wor"));
		ASSERT_TRUE(m_rig.FocusView());
	}

	CRasterView* View() { return m_rig.Frame().GetView(); }
	const L_Camera& Camera() { return View()->GetCore().GetCamera().Get(); }

	// The pointer at a point of the view, given the window system's time to report it.
	wxPoint ScreenPoint(int x, int y) { return View()->ClientToScreen(wxPoint(x, y)); }
	void MoveTo(int x, int y)
	{
		const wxPoint at = ScreenPoint(x, y);
		m_simulator.MouseMove(at.x, at.y);
		m_rig.WaitUntil(
			[&]
			{
				ViewInputState& state = View()->GetCore().GetInputState();
				return state.GetCursorX() == x && state.GetCursorY() == y;
			},
			std::chrono::seconds(20));
	}
	void Button(int button, bool down)
	{
		const ViewButton which = button == wxMOUSE_BTN_RIGHT ? ViewButton::Right : button == wxMOUSE_BTN_MIDDLE ? ViewButton::Middle
																												: ViewButton::Left;
		if (down)
			m_simulator.MouseDown(button);
		else
			m_simulator.MouseUp(button);
		m_rig.WaitUntil([&]
			{ return View()->GetCore().GetInputState().IsButtonDown(which) == down; },
			std::chrono::seconds(20));
	}
	// A few input ticks and the repaint after them.
	void Settle()
	{
		m_rig.Tick(TimerInput, 2);
		m_rig.Tick(TimerPicture);
	}
	// A drag with the button from one point of the view to another, one input tick a step.
	void Drag(int button, wxPoint from, wxPoint to)
	{
		MoveTo(from.x, from.y);
		Settle();
		Button(button, true);
		Settle();
		MoveTo(to.x, to.y);
		Settle();
		Button(button, false);
		Settle();
	}

	EditorGuiRig m_rig;
	wxUIActionSimulator m_simulator;
};
}

TEST_F(ViewGuiTest, ARightDragPansAndTheStatusBarShowsTheGroundUnderTheCursor)
{
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	const int cx = size.x / 2, cy = size.y / 2;
	const L_Vector target = Camera().target;
	const float distance = (Camera().target - Camera().position).Length();
	CWedDoc& document = m_rig.Document();
	const L_Projection& projection = Camera().projection;
	const float scaled = distance / ((projection.zFar - projection.zNear) / document.GetSettings().scrollSpeed);

	// 100 pixels to the left: the camera goes right (+x, the game camera looks along +y).
	Drag(wxMOUSE_BTN_RIGHT, wxPoint(cx, cy), wxPoint(cx - 100, cy));
	const float expected = scaled * 100.0f * 360.0f / float(size.x) * 0.4f;
	EXPECT_NEAR(Camera().target.x - target.x, expected, 0.01f);
	EXPECT_NEAR(Camera().target.y, target.y, 0.01f);
	// The pointer rests over the ground: its place is in the status bar.
	EXPECT_TRUE(m_rig.StatusText(2).StartsWith("(")) << m_rig.StatusText(2);
	EXPECT_NE(m_rig.StatusText(2), "(0, 0, 0)");
	EXPECT_TRUE(m_rig.StatusText(1).StartsWith("Depth: ")) << m_rig.StatusText(1);
}

TEST_F(ViewGuiTest, TheWheelZoomsAndAMiddleDragOrbits)
{
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	MoveTo(size.x / 2, size.y / 2);
	const float distance = (Camera().target - Camera().position).Length();
	// One notch towards the screen. The toolkit's simulator has no wheel: the view gets the event
	// the window system would send.
	wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
	wheel.m_wheelRotation = 120;
	wheel.m_wheelDelta = 120;
	wheel.m_x = size.x / 2;
	wheel.m_y = size.y / 2;
	wheel.SetEventObject(View());
	View()->GetEventHandler()->ProcessEvent(wheel);
	m_rig.WaitUntil([&]
		{ return (Camera().target - Camera().position).Length() < distance - 1.0f; },
		std::chrono::seconds(20));
	EXPECT_NEAR((Camera().target - Camera().position).Length(), distance - 5.0f, 0.01f);

	// Across the view's width in a middle-drag turns the camera about its target.
	const L_Vector target = Camera().target, offset = Camera().position - Camera().target;
	Drag(wxMOUSE_BTN_MIDDLE, wxPoint(size.x / 2, size.y / 2), wxPoint(size.x / 2 + size.x / 8, size.y / 2));
	const L_Vector turned = Camera().position - Camera().target;
	EXPECT_NEAR((Camera().target - target).Length(), 0.0f, 0.001f);
	EXPECT_NEAR(turned.Length(), offset.Length(), 0.01f);
	// An eighth of the width is 45 degrees of yaw.
	const float angle = std::atan2(turned.y, turned.x) - std::atan2(offset.y, offset.x);
	EXPECT_NEAR(std::fabs(std::remainder(angle, 6.2831853f)), 0.7853982f, 0.01f);
}

TEST_F(ViewGuiTest, HomeCentresTheMapAndAResizedViewKeepsDrawing)
{
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	Drag(wxMOUSE_BTN_RIGHT, wxPoint(size.x / 2, size.y / 2), wxPoint(size.x / 2 - 150, size.y / 2 + 60));
	const L_Terrain* terrain = m_rig.Document().GetWorld().GetTerrain();
	ASSERT_NE(terrain, nullptr);
	ASSERT_GT(std::fabs(Camera().target.x - terrain->GetWorldWidth() * 0.5f), 0.5f);
	m_rig.Type(WXK_HOME);
	EXPECT_NEAR(Camera().target.x, terrain->GetWorldWidth() * 0.5f, 0.01f);
	EXPECT_NEAR(Camera().target.y, terrain->GetWorldHeight() * 0.5f, 0.01f);

	// A smaller frame: the view draws the ground again at its new size.
	const wxSize frame = m_rig.Frame().GetSize();
	m_rig.Frame().SetSize(frame.x - 200, frame.y - 150);
	m_rig.WaitUntil([&]
		{ return View()->wxGLCanvas::GetClientSize() != size; },
		std::chrono::seconds(20));
	wxImage view;
	m_rig.WaitUntil(
		[&]
		{
			m_rig.Tick(TimerPicture);
			view = m_rig.CaptureView();
			return view.IsOk() && view.GetSize() == View()->wxGLCanvas::GetClientSize() && view.GetRed(view.GetWidth() / 2, view.GetHeight() / 2) > 40;
		},
		std::chrono::seconds(30));
	EXPECT_EQ(view.GetSize(), View()->wxGLCanvas::GetClientSize());
	EXPECT_GT(view.GetRed(view.GetWidth() / 2, view.GetHeight() / 2), 40);
}

TEST_F(ViewGuiTest, TheArrowKeysFlyOrbitAndLookAround)
{
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	const float speed = m_rig.Document().GetSettings().scrollSpeed;
	const float across = 360.0f / float(size.x), down = 180.0f / float(size.y);
	constexpr int Ticks = 4; // the input ticks a key is held over

	// Up held: the camera flies ahead (+y for the game camera) by its formula each tick,
	// keeping its offset from the target, and the picture moves as a whole.
	const L_Vector target = Camera().target, offset = Camera().position - Camera().target;
	const float distance = offset.Length();
	const float scaled = distance / ((Camera().projection.zFar - Camera().projection.zNear) / speed);
	const wxImage start = m_rig.CaptureView();
	ASSERT_TRUE(m_rig.KeyOverView(WXK_UP, ViewKey::Up, true));
	m_rig.Tick(TimerInput, Ticks);
	ASSERT_TRUE(m_rig.KeyOverView(WXK_UP, ViewKey::Up, false));
	EXPECT_TRUE(View()->HasKeyboardFocus());
	EXPECT_NEAR(Camera().target.y - target.y, float(Ticks) * scaled * down * 20.0f, 0.01f);
	EXPECT_NEAR(Camera().target.x, target.x, 0.001f);
	EXPECT_NEAR((Camera().position - Camera().target).x, offset.x, 0.001f);
	EXPECT_NEAR((Camera().position - Camera().target).y, offset.y, 0.001f);
	m_rig.Tick(TimerPicture);
	const wxImage flown = m_rig.CaptureView();
	// Every band of the view, top to bottom, shows other ground.
	for (int band = 0; band < 3; ++band)
	{
		const wxRect rows(0, size.y * band / 3, size.x, size.y / 3);
		EXPECT_GT(ChangedPixels(start.GetSubImage(rows), flown.GetSubImage(rows)), rows.width * rows.height / 10) << "band " << band;
	}

	// Ctrl+Left: the camera turns about its target, to the left by its formula each tick.
	const L_Vector pivot = Camera().target, arm = Camera().position - Camera().target;
	ASSERT_TRUE(m_rig.KeyOverView(WXK_CONTROL, ViewKey::Ctrl, true));
	ASSERT_TRUE(m_rig.KeyOverView(WXK_LEFT, ViewKey::Left, true));
	m_rig.Tick(TimerInput, Ticks);
	ASSERT_TRUE(m_rig.KeyOverView(WXK_LEFT, ViewKey::Left, false));
	ASSERT_TRUE(m_rig.KeyOverView(WXK_CONTROL, ViewKey::Ctrl, false));
	const L_Vector turned = Camera().position - Camera().target;
	EXPECT_NEAR((Camera().target - pivot).Length(), 0.0f, 0.001f);
	EXPECT_NEAR(turned.Length(), arm.Length(), 0.01f);
	const float yaw = std::remainder(std::atan2(turned.y, turned.x) - std::atan2(arm.y, arm.x), 6.2831853f) * 57.29578f;
	EXPECT_NEAR(yaw, -float(Ticks) * across * speed * 2.0f, 0.01f);
	m_rig.Tick(TimerPicture);
	const wxImage orbited = m_rig.CaptureView();
	for (int band = 0; band < 3; ++band)
	{
		const wxRect rows(0, size.y * band / 3, size.x, size.y / 3);
		EXPECT_GT(ChangedPixels(flown.GetSubImage(rows), orbited.GetSubImage(rows)), rows.width * rows.height / 10) << "band " << band;
	}

	// Shift+Right: the eye stays and the sight turns to the right about the vertical.
	const L_Vector eye = Camera().position, sight = Camera().target - Camera().position;
	ASSERT_TRUE(m_rig.KeyOverView(WXK_SHIFT, ViewKey::Shift, true));
	ASSERT_TRUE(m_rig.KeyOverView(WXK_RIGHT, ViewKey::Right, true));
	m_rig.Tick(TimerInput, Ticks);
	ASSERT_TRUE(m_rig.KeyOverView(WXK_RIGHT, ViewKey::Right, false));
	ASSERT_TRUE(m_rig.KeyOverView(WXK_SHIFT, ViewKey::Shift, false));
	const L_Vector looked = Camera().target - Camera().position;
	EXPECT_NEAR((Camera().position - eye).Length(), 0.0f, 0.001f);
	const float turn = std::remainder(std::atan2(looked.y, looked.x) - std::atan2(sight.y, sight.x), 6.2831853f) * 57.29578f;
	EXPECT_NEAR(turn, -float(Ticks) * across * speed * 2.0f, 0.01f);
	EXPECT_TRUE(View()->HasKeyboardFocus());
}
