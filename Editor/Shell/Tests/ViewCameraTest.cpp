// The 3D view's camera over the sample level: the game's placement, the map's centre, zoom and
// the wheel, the pan's limits and its ground following, the aspect the switches force, and a
// camera-path preview on a clock the test moves.
#include "CameraPathFlight.h"
#include "HeldTickCount.h"
#include "L_Quaternion.h"
#include "L_Terrain.h"
#include "ShellCommandIds.h"
#include "ViewTestSupport.h"

#include <cmath>

namespace
{
constexpr float Near = 0.001f;

float Distance(const L_Camera& camera)
{
	return (camera.target - camera.position).Length();
}

// Degrees above the horizontal of the camera's view.
float Pitch(const L_Camera& camera)
{
	const L_Vector sight = camera.target - camera.position;
	return std::asin(sight.z / sight.Length()) * 57.29578f;
}

class ViewCameraTest : public ViewTest
{
protected:
	void SetUp() override
	{
		ViewTest::SetUp();
		ASSERT_NO_FATAL_FAILURE(OpenSampleLevel());
	}

	const L_Terrain& Terrain() { return *Document().GetWorld().GetTerrain(); }
};

// A straight flight between its first and last node, looking along +y pitched 60 degrees down.
class StraightFlight final : public CameraPathFlight
{
public:
	uint32_t GetNodeCount() const override { return nodes; }
	uint32_t GetDuration() const override { return duration; }
	bool InterpolatesRotation() const override { return turns; }
	void Evaluate(float t, L_Vector& position, L_Quaternion& orientation) const override
	{
		EXPECT_GE(nodes, 2u);
		position = from + (to - from) * t;
		orientation = Look();
	}
	void GetLastNode(L_Vector& position, L_Quaternion& orientation) const override
	{
		position = to;
		orientation = Look();
	}
	static L_Quaternion Look()
	{
		L_Quaternion look;
		L_Quaternion::FromAxisAngleDegrees(L_Vector(1.0f, 0.0f, 0.0f), look, -60.0f);
		return look;
	}

	uint32_t nodes = 3, duration = 1000;
	bool turns = true;
	L_Vector from, to;
};

}

TEST_F(ViewCameraTest, GameCameraPutsTheEyeBehindAndAboveTheTarget)
{
	// The view's initial update places the camera as the game does, over the map's centre.
	const L_Camera& camera = Camera();
	EXPECT_NEAR(camera.target.x, Terrain().GetWorldWidth() * 0.5f, Near);
	EXPECT_NEAR(camera.target.y, Terrain().GetWorldHeight() * 0.5f, Near);
	const L_Vector offset = camera.position - camera.target;
	EXPECT_NEAR(offset.x, 0.0f, 0.01f);
	EXPECT_NEAR(offset.y, -22.18f, 0.01f);
	EXPECT_NEAR(offset.z, 26.43f, 0.01f);

	// Game Camera again after a move keeps the target and puts the eye back.
	View().GetCamera().Orbit(20.0f, 45.0f);
	const L_Vector target = camera.target;
	View().RunViewCommand(CommandGameCamera);
	EXPECT_EQ(camera.target, target);
	EXPECT_NEAR((camera.position - camera.target).y, -22.18f, 0.01f);
	EXPECT_NEAR(L_Rasterizer::GetProjection().fieldOfView, 0.7853982f, 1e-6f);
}

TEST_F(ViewCameraTest, MapCentreKeepsTheCameraOffset)
{
	View().GetCamera().MoveAlongGround(Document(), 7.0f, -5.0f);
	View().GetCamera().Orbit(10.0f, 30.0f);
	const L_Vector offset = Camera().position - Camera().target;
	View().RunViewCommand(CommandGotoMapCenter);
	const float x = Terrain().GetWorldWidth() * 0.5f, y = Terrain().GetWorldHeight() * 0.5f;
	EXPECT_NEAR(Camera().target.x, x, Near);
	EXPECT_NEAR(Camera().target.y, y, Near);
	EXPECT_NEAR(Camera().target.z, Terrain().GetHeightAt(x, y), Near);
	const L_Vector kept = Camera().position - Camera().target;
	EXPECT_NEAR(kept.x, offset.x, Near);
	EXPECT_NEAR(kept.y, offset.y, Near);
	EXPECT_NEAR(kept.z, offset.z, Near);
	EXPECT_EQ(m_viewWindow.erasingRepaints, 1);
}

TEST_F(ViewCameraTest, ZoomStopsFiveUnitsFromTheTarget)
{
	ViewCamera& camera = View().GetCamera();
	camera.Zoom(-4.0f);
	EXPECT_NEAR(Distance(Camera()), 34.5f - 4.0f, Near);
	camera.Zoom(-100.0f);
	EXPECT_NEAR(Distance(Camera()), 5.0f, Near);
	camera.Zoom(-1.0f);
	EXPECT_NEAR(Distance(Camera()), 5.0f, Near);
	// Out again without a limit of its own.
	camera.Zoom(500.0f);
	EXPECT_NEAR(Distance(Camera()), 505.0f, 0.01f);
}

TEST_F(ViewCameraTest, TheWheelZoomsRaisesAndPitchesButNeverLooksUp)
{
	ViewCamera& camera = View().GetCamera();
	// One notch towards the screen: 5 units nearer.
	camera.Wheel(120, false, false);
	EXPECT_NEAR(Distance(Camera()), 34.5f - 5.0f, Near);
	camera.Wheel(-240, false, false);
	EXPECT_NEAR(Distance(Camera()), 34.5f + 5.0f, Near);

	// Shift and Ctrl: eye and target rise by a fifth of the step.
	const L_Vector eye = Camera().position, target = Camera().target;
	camera.Wheel(-120, true, true);
	EXPECT_NEAR(Camera().position.z - eye.z, 1.0f, Near);
	EXPECT_NEAR(Camera().target.z - target.z, 1.0f, Near);
	EXPECT_NEAR(Camera().position.x, eye.x, Near);

	// Shift or Ctrl alone pitch, but never above 1 degree below the horizontal...
	for (const bool shift : {true, false})
	{
		camera.Wheel(-120 * 40, shift, !shift);
		EXPECT_NEAR(Pitch(Camera()), -1.0f, 0.01f) << shift;
		camera.Wheel(120 * 40, shift, !shift);
		EXPECT_NEAR(Pitch(Camera()), -89.0f, 0.01f) << shift;
	}
	// ... while the middle button's orbit may look up to 89 degrees.
	camera.Orbit(200.0f, 0.0f);
	EXPECT_NEAR(Pitch(Camera()), 89.0f, 0.01f);
	camera.LookAround(0.0f, -300.0f);
	EXPECT_NEAR(Pitch(Camera()), -89.0f, 0.01f);
}

TEST_F(ViewCameraTest, APanKeepsTheTargetOnTheMapAndOnTheGround)
{
	// Right-drags across the view from right to left move the camera right, past the map's
	// edge; each tick the target's height follows the hills.
	const L_Camera& camera = Camera();
	auto drag = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1)
	{
		Input().SetCursor(x0, y0);
		View().ProcessInput();
		Input().SetButton(ViewButton::Right, true);
		View().ProcessInput(); // the press's own tick
		for (int32_t step = 1; step <= 10; ++step)
		{
			Input().SetCursor(x0 + (x1 - x0) * step / 10, y0 + (y1 - y0) * step / 10);
			View().ProcessInput();
			EXPECT_NEAR(camera.target.z, Terrain().GetHeightAt(camera.target.x, camera.target.y), 0.001f);
		}
		Input().SetButton(ViewButton::Right, false);
		View().ProcessInput();
	};
	for (int round = 0; round < 3; ++round)
		drag(790, 300, 10, 300);
	EXPECT_NEAR(camera.target.x, Terrain().GetWorldWidth(), Near);
	EXPECT_NEAR(View().GetCamera().GetGroundFollowHeight(), camera.target.z, 0.001f);
	// The eye kept its offset all the way.
	EXPECT_NEAR((camera.position - camera.target).y, -22.18f, 0.01f);
	EXPECT_NEAR((camera.position - camera.target).z, 26.43f, 0.01f);

	// Upward drags take the target back to the map's near edge, and no further.
	for (int round = 0; round < 2; ++round)
		drag(400, 590, 400, 10);
	EXPECT_NEAR(camera.target.y, 0.0f, Near);
	EXPECT_NEAR(camera.target.x, Terrain().GetWorldWidth(), Near);
}

TEST_F(ViewCameraTest, LetterboxAndForce43GiveAFourByThreeProjection)
{
	m_viewWindow.width = 800;
	m_viewWindow.height = 400;
	CEditorSettings& settings = Document().GetSettings();
	struct Case
	{
		uint8_t letterbox, force;
		float aspect;
	};
	for (const Case& c : {Case{0, 0, 2.0f}, Case{1, 0, 4.0f / 3.0f}, Case{0, 1, 4.0f / 3.0f}})
	{
		settings.letterboxMode = c.letterbox;
		settings.force4To3 = c.force;
		View().ResetCamera(true);
		EXPECT_NEAR(Camera().projection.aspect, c.aspect, 1e-5f) << int(c.letterbox) << int(c.force);
		EXPECT_NEAR(L_Rasterizer::GetProjection().aspect, c.aspect, 1e-5f);
	}
}

TEST_F(ViewCameraTest, APathPreviewFliesTheCameraAlongThePathAndEndsOnItsLastNode)
{
	HeldTickCount clock;
	clock.now = 0xFFFFFF00u; // the flight runs across the tick count's wrap
	StraightFlight path;
	const float w = Terrain().GetWorldWidth(), h = Terrain().GetWorldHeight();
	path.from = L_Vector(w * 0.25f, h * 0.25f, 30.0f);
	path.to = L_Vector(w * 0.75f, h * 0.25f, 30.0f);

	Document().GetSettings().animateWorld = 0;
	EXPECT_FALSE(View().StartCameraPathPreview(path));
	EXPECT_FALSE(View().IsPreviewRunning());
	Document().GetSettings().animateWorld = 1;
	ASSERT_TRUE(View().StartCameraPathPreview(path));

	// Half the flight: on the path's middle, looking down onto the ground ahead.
	clock.now += 500;
	m_panel.hints.clear();
	View().StepCameraPathPreview();
	const L_Vector middle = (path.from + path.to) * 0.5f;
	EXPECT_NEAR(Camera().position.x, middle.x, Near);
	EXPECT_NEAR(Camera().position.y, middle.y, Near);
	EXPECT_NEAR(Camera().position.z, 30.0f, Near);
	EXPECT_NEAR(Camera().target.x, middle.x, 0.01f);
	EXPECT_GT(Camera().target.y, middle.y);
	EXPECT_NEAR(Camera().target.z, Terrain().GetHeightAt(Camera().target.x, Camera().target.y), 0.05f);
	EXPECT_NEAR(Pitch(Camera()), -60.0f, 0.1f);
	EXPECT_EQ(Camera().up, L_Vector(0.0f, 0.0f, 1.0f));
	EXPECT_TRUE(m_panel.Got(ViewCamera::HintCameraMoved));
	EXPECT_GE(m_viewWindow.erasingRepaints, 1);
	EXPECT_TRUE(View().IsPreviewRunning());

	// The view's input waits while it flies; past the flight's time the last node ends it.
	clock.now += 600;
	View().StepCameraPathPreview();
	EXPECT_NEAR(Camera().position.x, path.to.x, Near);
	EXPECT_NEAR(Camera().position.y, path.to.y, Near);
	EXPECT_FALSE(View().IsPreviewRunning());
	const L_Vector eye = Camera().position;
	clock.now += 100;
	View().StepCameraPathPreview();
	EXPECT_EQ(Camera().position, eye);
}

TEST_F(ViewCameraTest, APathPreviewEndsAtOnceOnOneNodeAndKeepsTheTargetWithoutRotation)
{
	HeldTickCount clock;
	Document().GetSettings().animateWorld = 1;
	StraightFlight path;
	const float w = Terrain().GetWorldWidth(), h = Terrain().GetWorldHeight();
	path.from = L_Vector(w * 0.25f, h * 0.25f, 30.0f);
	path.to = L_Vector(w * 0.5f, h * 0.25f, 30.0f);

	const L_Vector eye = Camera().position, target = Camera().target;
	path.nodes = 1;
	ASSERT_TRUE(View().StartCameraPathPreview(path));
	clock.now += 10;
	View().StepCameraPathPreview();
	EXPECT_FALSE(View().IsPreviewRunning());
	EXPECT_EQ(Camera().position, eye);

	path.nodes = 2;
	path.turns = false;
	ASSERT_TRUE(View().StartCameraPathPreview(path));
	clock.now += 500;
	View().StepCameraPathPreview();
	EXPECT_NEAR(Camera().position.x, w * 0.375f, Near);
	EXPECT_EQ(Camera().target, target);

	// Escape ends it, also while the camera panel that started it holds the focus; the next
	// step lets the path go without moving the camera.
	m_viewWindow.focused = false;
	Input().SetKey(ViewKey::Escape, true);
	View().ProcessInput();
	Input().SetKey(ViewKey::Escape, false);
	m_viewWindow.focused = true;
	EXPECT_FALSE(View().IsPreviewRunning());
	const L_Vector stopped = Camera().position;
	clock.now += 100;
	View().StepCameraPathPreview();
	EXPECT_EQ(Camera().position, stopped);
}
