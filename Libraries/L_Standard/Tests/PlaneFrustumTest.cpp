/*
 * Checks planes, triangle intersections, view frusta and oriented boxes, partly against values
 * worked out by hand and partly against brute-force sampling. The fixed frustum cases look along
 * +y from the origin, so y is depth, x is sideways and z is height. Frustum normals point outward:
 * a sphere is out of view once its centre lies farther outside some plane than its radius. The
 * random tests use fixed seeds, so a reported case number can be run again.
 */
#include "L_Frustum.h"
#include "L_OrientedBox.h"
#include "L_Random.h"
#include "L_TriangleTests.h"
#include "MathTestSupport.h"

#include <cmath>

namespace
{
void ExpectVectorNear(const L_Vector& v, float x, float y, float z, float tolerance)
{
	EXPECT_NEAR(v.x, x, tolerance);
	EXPECT_NEAR(v.y, y, tolerance);
	EXPECT_NEAR(v.z, z, tolerance);
}

// A view matrix whose columns are right, up and -forward.
L_Matrix ViewMatrix(const L_Vector& right, const L_Vector& up, const L_Vector& forward)
{
	// Each axis is stored with a stride of four. The elements not set here keep what the L_Matrix
	// constructor gives them, and the eye is passed to Build separately.
	L_Matrix m;
	m.m[0] = right.x, m.m[4] = right.y, m.m[8] = right.z;
	m.m[1] = up.x, m.m[5] = up.y, m.m[9] = up.z;
	m.m[2] = -forward.x, m.m[6] = -forward.y, m.m[10] = -forward.z;
	return m;
}

// Looking along +y with +z up, eye at the origin, near 1, far 10, half extents 1 by 0.5.
L_Frustum StraightFrustum()
{
	L_Frustum frustum;
	// The distances go in as 10 and then 1. Build puts them in order, and the first frustum test
	// depends on that.
	frustum.Build(ViewMatrix(EngineAxisX, EngineAxisZ, EngineAxisY), L_Vector(0, 0, 0), 10.0f, 1.0f, 1.0f, 0.5f);
	return frustum;
}
}

TEST(Plane, ConstructionAndMeasures)
{
	L_Plane plane;
	EXPECT_TRUE(plane.normal.IsZero());
	// The edges (1,0,0) and (0,1,0) have the cross product (0,0,1), and d is minus the normal
	// times a corner, -2. The point at height 7 is then 7 - 2 = 5 away, and reflecting height 5,
	// which is 3 above the plane, moves it down by 6 to -1.
	plane.FromTriangle(L_Vector(0, 0, 2), L_Vector(1, 0, 2), L_Vector(0, 1, 2));
	// Normals come from the bit-estimate normalisation, good to about 5e-6.
	ExpectVectorNear(plane.normal, 0, 0, 1, 1e-5f);
	EXPECT_NEAR(plane.d, -2.0f, 1e-4f);
	EXPECT_NEAR(L_Plane::Distance(plane, L_Vector(5, 5, 7)), 5.0f, 1e-4f);
	L_Vector mirrored(3, 4, 5);
	L_Plane::ReflectPoint(plane, mirrored);
	ExpectVectorNear(mirrored, 3, 4, -1, 1e-4f);

	L_Plane slope;
	// The normal runs along (-1,0,1), so the plane is z = x and its height at (3,7) is 3.
	slope.FromTriangle(L_Vector(0, 0, 0), L_Vector(1, 0, 1), L_Vector(0, 1, 0));
	EXPECT_NEAR(slope.HeightAt(3, 7), 3.0f, 1e-3f);
	// An upright plane has no single height at a point; HeightAt would divide by a zero z and
	// answers 0 instead.
	L_Plane wall;
	L_Plane::FromNormalPoint(L_Vector(1, 0, 0), L_Vector(4, 0, 0), wall);
	EXPECT_EQ(wall.HeightAt(1, 1), 0.0f);

	// Two equal corners span no area. The plane, which held valid values until now, must be
	// cleared completely, d included.
	plane.FromTriangle(L_Vector(1, 1, 1), L_Vector(1, 1, 1), L_Vector(0, 1, 2));
	EXPECT_TRUE(plane.normal.IsZero());
	EXPECT_EQ(plane.d, 0.0f);
}

TEST(TriangleTests, LinesAndSegments)
{
	const L_Vector a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
	L_Plane plane;
	plane.FromTriangle(a, b, c);
	L_Vector point;
	// The direction comes first and the line's origin after the plane. An origin already on the
	// plane is not a hit.
	EXPECT_FALSE(IntersectPlaneLine(L_Vector(0, 0, -1), plane, L_Vector(1, 1, 0), point)); // t = 0
	EXPECT_FALSE(IntersectPlaneLine(L_Vector(1, 0, 0), plane, L_Vector(1, 1, 3), point)); // parallel
	EXPECT_FALSE(IntersectPlaneLine(L_Vector(0, 0, 1), plane, L_Vector(1, 1, 3), point)); // behind
	ASSERT_TRUE(IntersectPlaneLine(L_Vector(0, 0, -1), plane, L_Vector(1, 1, 3), point));
	ExpectVectorNear(point, 1, 1, 0, 1e-6f);

	EXPECT_TRUE(PointInTriangle(plane.normal, a, b, c, L_Vector(1, 1, 0), TriangleEdgeTolerance));
	EXPECT_TRUE(PointInTriangle(plane.normal, a, b, c, L_Vector(2, 2, 0), TriangleEdgeTolerance)); // on the edge
	EXPECT_FALSE(PointInTriangle(plane.normal, a, b, c, L_Vector(3, 3, 0), TriangleEdgeTolerance));
	// A zero normal, as a triangle without area gets, rejects even a point in the middle. The next
	// check has two equal corners and rejects a point on the remaining edge.
	EXPECT_FALSE(PointInTriangle(L_Vector(0, 0, 0), a, b, c, L_Vector(1, 1, 0), TriangleEdgeTolerance));
	EXPECT_FALSE(PointInTriangle(plane.normal, a, a, c, L_Vector(0, 1, 0), TriangleEdgeTolerance));

	ASSERT_TRUE(IntersectLineTrianglePlane(L_Ray(L_Vector(1, 1, 5), L_Vector(0, 0, -1)), a, b, c, plane, point));
	ExpectVectorNear(point, 1, 1, 0, 1e-6f);
	// The line meets the plane at (9,9,0), outside the triangle. Only the return value tells a
	// hit, since the point is filled in either way.
	EXPECT_FALSE(IntersectLineTrianglePlane(L_Ray(L_Vector(9, 9, 5), L_Vector(0, 0, -1)), a, b, c, plane, point));
	ExpectVectorNear(point, 9, 9, 0, 1e-6f); // the plane point is written anyway

	// One end on the plane: that end is tested.
	ASSERT_TRUE(IntersectSegmentTriangle(L_Vector(1, 2, 0), L_Vector(7, 7, 7), a, b, c, plane, point));
	ExpectVectorNear(point, 1, 2, 0, 0);
	// Both ends lie above the plane, so the segment never reaches it although its line would.
	EXPECT_FALSE(IntersectSegmentTriangle(L_Vector(1, 1, 1), L_Vector(1, 1, 2), a, b, c, plane, point));
	// Crosses from below, against the normal, a quarter of the way along; either side counts.
	ASSERT_TRUE(IntersectSegmentTriangle(L_Vector(1, 1, -1), L_Vector(1, 1, 3), a, b, c, plane, point));
	ExpectVectorNear(point, 1, 1, 0, 1e-6f);
}

// The closest point found by regions equals the best of a dense sampling of the triangle.
TEST(TriangleTests, SphereClosestPointMatchesSampling)
{
	L_Random random;
	random.Seed(5);
	for (int i = 0; i < 300; ++i)
	{
		L_Vector p[3];
		for (L_Vector& corner : p)
			corner = L_Vector(random.RangeFloat(-3, 3), random.RangeFloat(-3, 3), random.RangeFloat(-3, 3));
		const L_Vector centre(random.RangeFloat(-5, 5), random.RangeFloat(-5, 5), random.RangeFloat(-5, 5));
		float best = 1e30f;
		constexpr int steps = 60;
		// The two fractions add up to at most 1, which keeps each sample inside the triangle or on
		// its edge.
		for (int s = 0; s <= steps; ++s)
			for (int t = 0; s + t <= steps; ++t)
			{
				const L_Vector q = p[0] + (p[1] - p[0]) * (float(s) / steps) + (p[2] - p[0]) * (float(t) / steps);
				best = std::fmin(best, q.Distance(centre));
			}
		L_Vector point;
		// Corners lie within 3 and the centre within 5 on each axis, so no distance exceeds 8
		// times sqrt 3, about 13.9, and a radius of 100 must always hit.
		ASSERT_TRUE(IntersectSphereTriangle(p[0], p[1], p[2], centre, 100.0f, point));
		const float found = point.Distance(centre);
		// The true closest point cannot be farther than a sampled one, apart from rounding. It can
		// be nearer by up to the grid spacing: the longest possible edge is 6 times sqrt 3, about
		// 10.4, and a sixtieth of that is 0.17, below the 0.2 allowed.
		EXPECT_LE(found, best + 1e-3f) << "case " << i;
		EXPECT_GE(found, best - 0.2f) << "case " << i; // the sampling's own spacing
		// A sphere a thousandth too small to reach the point found must miss.
		EXPECT_FALSE(IntersectSphereTriangle(p[0], p[1], p[2], centre, found * 0.999f, point));
	}
}

using Frustum = EngineMathTest;

TEST_F(Frustum, BuildOrdersTheDistancesAndPointsNormalsOutward)
{
	const L_Frustum frustum = StraightFrustum();
	EXPECT_EQ(frustum.nearDistance, 1.0f);
	EXPECT_EQ(frustum.farDistance, 10.0f);
	ExpectVectorNear(frustum.planes[L_Frustum::Near].normal, 0, -1, 0, 1e-5f);
	ExpectVectorNear(frustum.planes[L_Frustum::Far].normal, 0, 1, 0, 1e-5f);
	EXPECT_LT(frustum.planes[L_Frustum::Left].normal.x, 0.0f);
	EXPECT_GT(frustum.planes[L_Frustum::Right].normal.x, 0.0f);
	EXPECT_GT(frustum.planes[L_Frustum::Top].normal.z, 0.0f);
	EXPECT_LT(frustum.planes[L_Frustum::Bottom].normal.z, 0.0f);
	// The half extents of 1 and 0.5 hold at the near distance and grow with depth, so at 10 they
	// are 10 and 5. The centre lies halfway in depth, at (1 + 10) / 2 = 5.5.
	ExpectVectorNear(frustum.corners[0], -1, 1, -0.5f, 1e-5f); // left bottom, near
	ExpectVectorNear(frustum.corners[5], 10, 10, 5, 1e-4f); // right top, far
	ExpectVectorNear(frustum.centre, 0, 5.5f, 0, 1e-4f);

	struct Case
	{
		L_Vector centre;
		float radius;
		bool visible, inside;
	} cases[] = {
		{{0, 5, 0}, 0.1f, true, true},
		{{0, 0, 0}, 0.0f, false, false}, // the eye lies outside the near plane
		{{0, 0.5f, 0}, 0.6f, true, false}, // crosses the near plane
		{{0, 5, 0}, -1.0f, false, false},
		{{20, 5, 0}, 1.0f, false, false},
		{{0, 10.5f, 0}, 1.0f, true, false}};
	// For example, the centre at y = 0.5 lies 0.5 outside the near plane, so radius 0.6 still
	// reaches in but is not wholly inside. A negative radius is never visible, even in the middle
	// of the view.
	for (const Case& c : cases)
	{
		EXPECT_EQ(L_Frustum::IsSphereVisible(c.centre, frustum.planes, c.radius), c.visible);
		// Starts as true, so the rejected spheres also show that ClassifySphere writes false.
		bool inside = true;
		EXPECT_EQ(L_Frustum::ClassifySphere(c.centre, frustum, inside, c.radius), c.visible);
		EXPECT_EQ(inside, c.inside);
	}
}

TEST_F(Frustum, FullScreenClipVolumeEqualsTheViewFrustum)
{
	const L_Matrix view = ViewMatrix(EngineAxisX, EngineAxisZ, EngineAxisY);
	const L_Frustum whole = StraightFrustum();
	L_Frustum clip;
	clip.BuildClipVolume(L_ScreenRect{0, 0, 800, 600}, 800, 600, view, L_Vector(0, 0, 0), 1, 10, 1, 0.5f);
	for (int i = 0; i < L_Frustum::PlaneCount; ++i)
	{
		ExpectVectorNear(clip.planes[i].normal, whole.planes[i].normal.x, whole.planes[i].normal.y,
			whole.planes[i].normal.z, 1e-5f);
		EXPECT_NEAR(clip.planes[i].d, whole.planes[i].d, 1e-5f);
	}
	ExpectVectorNear(clip.forward, 0, 1, 0, 1e-5f);
	ExpectVectorNear(clip.right, 1, 0, 0, 1e-5f);
	ExpectVectorNear(clip.up, 0, 0, 1, 1e-5f);

	// The left half of the screen: its right plane runs through the view axis.
	L_Frustum left;
	// 400 of 800 pixels cover x from -1 to 0 at the near distance, which halves the half width to
	// 0.5. At depth 5 that is -5 to 0, so x = -2 is seen and x = 2 is not.
	left.BuildClipVolume(L_ScreenRect{0, 0, 400, 600}, 800, 600, view, L_Vector(0, 0, 0), 1, 10, 1, 0.5f);
	EXPECT_EQ(left.halfWidth, 0.5f);
	EXPECT_TRUE(L_Frustum::IsSphereVisible(L_Vector(-2, 5, 0), left.planes, 0.1f));
	EXPECT_FALSE(L_Frustum::IsSphereVisible(L_Vector(2, 5, 0), left.planes, 0.1f));
	// A degenerate rectangle is widened, never empty.
	L_Frustum dot;
	dot.BuildClipVolume(L_ScreenRect{400, 300, 400, 300}, 800, 600, view, L_Vector(0, 0, 0), 1, 10, 1, 0.5f);
	// Even a sphere of radius 0 on this ray has to be visible, which fails if the volume has no
	// width.
	EXPECT_TRUE(L_Frustum::IsSphereVisible(dot.rays[4] * 5.0f, dot.planes, 0.0f));
}

// Random frusta and boxes: whenever a sampled point of the box lies in the frustum, or a corner
// of the frustum lies in the box, the separating-axis test must not reject the box.
TEST_F(Frustum, OrientedBoxTestHasNoFalseNegatives)
{
	L_Random random;
	random.Seed(2024);
	int overlapping = 0, rejected = 0;
	for (int i = 0; i < 10000; ++i)
	{
		L_Quaternion turn(random.RangeFloat(-1, 1), random.RangeFloat(-1, 1), random.RangeFloat(-1, 1), random.RangeFloat(-1, 1));
		// Rotating the three axes by a unit quaternion keeps them perpendicular and of length one,
		// as ViewMatrix and the sampling below need.
		turn.Normalize();
		L_Vector right = EngineAxisX, forward = EngineAxisY, up = EngineAxisZ;
		L_Quaternion::Rotate(turn, right);
		L_Quaternion::Rotate(turn, forward);
		L_Quaternion::Rotate(turn, up);
		const L_Vector eye(random.RangeFloat(-20, 20), random.RangeFloat(-20, 20), random.RangeFloat(-20, 20));
		const float n = random.RangeFloat(0.5f, 3), f = n + random.RangeFloat(1, 40);
		const float l = n * random.RangeFloat(0.2f, 1.5f), u = n * random.RangeFloat(0.2f, 1.5f);
		L_Frustum frustum;
		frustum.Build(ViewMatrix(right, up, forward), eye, n, f, l, u);

		L_OrientedBox box;
		const float depth = random.RangeFloat(-5, f + 5);
		// The half extents are at most 1.5 times the near distance, so at this depth the view
		// reaches at most 1.5 times the depth sideways. The extra 3 also puts boxes outside it.
		const float spread = depth * 1.5f + 3;
		box.centre = eye + forward * depth + right * random.RangeFloat(-spread, spread) + up * random.RangeFloat(-spread, spread);
		box.extent = L_Vector(random.RangeFloat(0.1f, 4), random.RangeFloat(0.1f, 4), random.RangeFloat(0.1f, 4));
		box.rotation = L_Quaternion(random.RangeFloat(-1, 1), random.RangeFloat(-1, 1), random.RangeFloat(-1, 1), random.RangeFloat(-1, 1));
		box.rotation.Normalize();

		// Measures the point along the view axes. The half width at depth y is l * y / n, so the
		// test does not use the planes that Build made.
		auto inFrustum = [&](const L_Vector& p)
		{
			const L_Vector d = p - eye;
			const float y = d.Dot(forward), x = d.Dot(right), z = d.Dot(up);
			return y >= n && y <= f && std::fabs(x) <= l * y / n && std::fabs(z) <= u * y / n;
		};
		// Negating x, y and z of a unit quaternion gives the inverse rotation, which brings the
		// point into the box's own axes. This is why box.rotation is normalised above.
		auto inBox = [&](const L_Vector& p)
		{
			L_Vector local = p - box.centre;
			L_Quaternion::Rotate(L_Quaternion(box.rotation.w, -box.rotation.x, -box.rotation.y, -box.rotation.z), local);
			return std::fabs(local.x) <= box.extent.x && std::fabs(local.y) <= box.extent.y && std::fabs(local.z) <= box.extent.z;
		};
		L_Vector axes[3] = {EngineAxisX, EngineAxisY, EngineAxisZ};
		for (L_Vector& axis : axes)
			L_Quaternion::Rotate(box.rotation, axis);
		bool overlap = false;
		constexpr int steps = 5;
		for (int a = 0; a <= steps && !overlap; ++a)
			for (int b = 0; b <= steps && !overlap; ++b)
				for (int c = 0; c <= steps && !overlap; ++c)
				{
					// Maps 0 to 5 onto -1 to 1 in steps of 0.4, so the 216 samples include the
					// corners of the box.
					const float fa = 2.0f * a / steps - 1, fb = 2.0f * b / steps - 1, fc = 2.0f * c / steps - 1;
					overlap = inFrustum(box.centre + axes[0] * (fa * box.extent.x) + axes[1] * (fb * box.extent.y) +
						axes[2] * (fc * box.extent.z));
				}
		// A narrow frustum can pass between the samples; its own corners inside the box still
		// prove the overlap.
		for (const L_Vector& corner : frustum.corners)
			overlap = overlap || inBox(corner);

		const bool result = box.IntersectsFrustum(frustum);
		// The check goes one way only. Finding no common point does not prove that the two are
		// apart, so accepting such a box is not an error.
		if (overlap)
		{
			++overlapping;
			ASSERT_TRUE(result) << "case " << i;
		}
		if (!result)
			++rejected;
	}
	// Guards against an empty success: without enough overlaps the assertion above would hardly
	// run, and without rejections a test that accepts every box would pass.
	EXPECT_GT(overlapping, 2000);
	EXPECT_GT(rejected, 2000) << "the test must also cull";
}

TEST_F(Frustum, BoundingSphereOfABox)
{
	const L_Frustum frustum = StraightFrustum();
	L_OrientedBox box;
	box.centre = L_Vector(0, -0.5f, 0); // 1.5 outside the near plane, radius sqrt 3
	box.extent = L_Vector(1, 1, 1);
	EXPECT_TRUE(L_OrientedBox::IsBoundingSphereVisible(box, frustum.planes));
	// Now 2 outside the near plane, more than the radius of about 1.73. In the case above the box
	// itself ends at y = 0.5, short of the plane, and only its sphere reaches in.
	box.centre = L_Vector(0, -1.0f, 0);
	EXPECT_FALSE(L_OrientedBox::IsBoundingSphereVisible(box, frustum.planes));
}
