/*
 * Checks how a camera's position and target respond to setting, moving, zooming, yawing and
 * pitching. Most tests only start the engine, without a device; the one for the starting values
 * starts the rasterizer, because the viewport it expects has the size of the back buffer. Results
 * are compared within a tolerance, and rotations by size rather than by sign.
 */
#include "RasterizerFixture.h"

#include "L_Camera.h"

#include <cmath>

namespace
{
// Measures the angle between the view direction and the horizontal plane, positive when the target
// is above the camera. 57.29578 turns radians into degrees.
float PitchDegrees(const L_Camera& camera)
{
	L_Vector d;
	camera.GetDirection(d);
	return std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y)) * 57.29578f;
}

void ExpectNear(const L_Vector& actual, const L_Vector& expected, float tolerance = 1e-4f)
{
	EXPECT_NEAR(actual.x, expected.x, tolerance);
	EXPECT_NEAR(actual.y, expected.y, tolerance);
	EXPECT_NEAR(actual.z, expected.z, tolerance);
}
}

class CameraTest : public testing::Test
{
protected:
	void SetUp() override { EngineStartup(); }
};

TEST_F(RasterizerTest, CameraStartsAtTheOriginLookingForwardWithTheBufferViewport)
{
	ASSERT_TRUE(Start());
	L_Camera camera;
	ExpectNear(camera.position, {0, 0, 0});
	ExpectNear(camera.target, {0, 1, 0});
	ExpectNear(camera.up, {0, 0, 1});
	EXPECT_EQ(camera.projection.aspect, 1.33f);
	// A quarter of pi, which is 45 degrees.
	EXPECT_EQ(camera.projection.fieldOfView, 0.7853982f);
	EXPECT_EQ(camera.viewport.Width, HeadlessDisplayWidth);
	EXPECT_EQ(camera.viewport.Height, HeadlessDisplayHeight);
	EXPECT_EQ(camera.lowestPitch, L_Camera::NoPitchLimit);
	EXPECT_EQ(camera.highestPitch, L_Camera::NoPitchLimit);
}

TEST_F(CameraTest, DirectionMoveAndRight)
{
	L_Camera camera;
	camera.SetDirection({0, 0, 0}, {1, 2, 3}, {0, 0, 1});
	ExpectNear(camera.target, {1, 3, 3}); // a zero direction looks along +y
	L_Vector v;
	camera.GetDirection(v);
	ExpectNear(v, {0, 1, 0});
	camera.GetRight(v);
	ExpectNear(v, {1, 0, 0});
	// Position and target shift by the same amount, so the view direction and distance are kept.
	camera.Move({1, -1, 2});
	ExpectNear(camera.position, {2, 1, 5});
	ExpectNear(camera.target, {2, 2, 5});
	camera.Set({4, 4, 4}, {4, 4, 4}, {0, 0, 1});
	camera.GetDirection(v);
	ExpectNear(v, {0, 1, 0}); // coinciding points
}

TEST_F(CameraTest, ZoomKeepsAMinimumDistance)
{
	struct Case
	{
		float zoom, distance;
	};
	// The camera starts 10 from its target and the zoom is added to that: -4 gives 6 and 5 gives
	// 15. Both -10 and -1000 would reach or pass the target, so the distance stops at 0.01.
	for (const Case c : {Case{-1000.0f, 0.01f}, Case{-4.0f, 6.0f}, Case{5.0f, 15.0f}, Case{-10.0f, 0.01f}})
	{
		SCOPED_TRACE(c.zoom);
		L_Camera camera;
		camera.Set({0, -10, 0}, {0, 0, 0}, {0, 0, 1});
		camera.Zoom(c.zoom);
		EXPECT_NEAR(camera.position.Distance(camera.target), c.distance, 1e-4f);
		EXPECT_LT(camera.position.y, 0.0f); // stays on its side
	}
}

TEST_F(CameraTest, YawOrbitsAboutTheTarget)
{
	L_Camera camera;
	camera.Set({0, -10, 0}, {0, 0, 0}, {0, 0, 1});
	camera.Yaw(90.0f);
	EXPECT_NEAR(camera.position.Distance(camera.target), 10.0f, 1e-3f);
	// A quarter turn takes the camera from the y axis to the x axis; the side it ends on is left
	// open.
	EXPECT_NEAR(std::fabs(camera.position.x), 10.0f, 1e-3f);
	EXPECT_NEAR(camera.position.z, 0.0f, 1e-3f);
}

TEST_F(CameraTest, PitchStopsAtItsLimits)
{
	// From a pitch of 70 degrees, 30 more against a limit of 80 turns by 10.
	L_Camera camera;
	const float radians = 70.0f / 57.29578f;
	// Placed below and behind the target, so that the view direction is (0, cos 70, sin 70) and
	// the pitch starts at 70 degrees.
	camera.Set({0, -10.0f * std::cos(radians), -10.0f * std::sin(radians)}, {0, 0, 0}, {0, 0, 1});
	ASSERT_NEAR(PitchDegrees(camera), 70.0f, 1e-3f);
	camera.highestPitch = 80.0f;
	camera.Pitch(30.0f);
	EXPECT_NEAR(std::fabs(PitchDegrees(camera) - 70.0f), 10.0f, 1e-2f);
	EXPECT_NEAR(camera.position.Distance(camera.target), 10.0f, 1e-3f);

	// Downwards against a lowest limit, and no limit at all.
	L_Camera low;
	low.Set({0, -10, 0}, {0, 0, 0}, {0, 0, 1});
	low.lowestPitch = -20.0f;
	// From level, the turn of 45 is cut to the 20 that the limit leaves.
	low.Pitch(-45.0f);
	EXPECT_NEAR(std::fabs(PitchDegrees(low)), 20.0f, 1e-2f);
	L_Camera free;
	free.Set({0, -10, 0}, {0, 0, 0}, {0, 0, 1});
	free.Pitch(-45.0f);
	EXPECT_NEAR(std::fabs(PitchDegrees(free)), 45.0f, 1e-2f);
}
