/*
 * Checks boxes, oriented boxes, bounding spheres and rays against results worked out by hand,
 * against sampling and in their file form. The oriented box queries run through a parameterised
 * fixture whose Simd() value is handed to each query, so one set of expectations covers both code
 * paths, with wider tolerances for SIMD. Queries that miss must leave the caller's output point as
 * it was, which the tests check with marker values.
 */
#include "L_BoundingSphere.h"
#include "L_Box.h"
#include "L_Matrix.h"
#include "L_OrientedBox.h"
#include "L_Random.h"
#include "L_Ray.h"
#include "MemoryFileSupport.h"
#include "MathTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
void ExpectVectorNear(const L_Vector& v, float x, float y, float z, float tolerance)
{
	EXPECT_NEAR(v.x, x, tolerance);
	EXPECT_NEAR(v.y, y, tolerance);
	EXPECT_NEAR(v.z, z, tolerance);
}

// Leaves the rotation as the default constructor sets it; the axis-aligned expectations below
// depend on that being no rotation.
L_OrientedBox AxisBox(const L_Vector& centre, const L_Vector& extent)
{
	L_OrientedBox box;
	box.centre = centre;
	box.extent = extent;
	return box;
}

L_Quaternion RandomRotation(L_Random& random)
{
	L_Quaternion q(random.RangeFloat(-1, 1), random.RangeFloat(-1, 1), random.RangeFloat(-1, 1), random.RangeFloat(-1, 1));
	// Rotation by a quaternion keeps lengths only if it has unit length, and the conjugate used in
	// Inside is its inverse only then.
	q.Normalize();
	return q;
}

// Exact membership, independent of the box's own code: the point turned back by the conjugate.
bool Inside(const L_OrientedBox& box, const L_Vector& point, float grow = 0.0f)
{
	// Brings the point into the box's own frame, centre first and then rotation, so that each axis
	// can be compared with its half extent. The grow argument widens every side to absorb
	// rounding.
	L_Vector p = point - box.centre;
	L_Quaternion::Rotate(L_Quaternion(box.rotation.w, -box.rotation.x, -box.rotation.y, -box.rotation.z), p);
	return std::fabs(p.x) <= box.extent.x + grow && std::fabs(p.y) <= box.extent.y + grow &&
		std::fabs(p.z) <= box.extent.z + grow;
}
}

class OrientedBoxPaths : public SimdPathTest
{
};
INSTANTIATE_SIMD_PATHS(OrientedBoxPaths);

TEST_P(OrientedBoxPaths, RayHitsEntryFromOutsideAndExitFromInside)
{
	const L_OrientedBox box = AxisBox(L_Vector(0, 0, 0), L_Vector(1, 2, 3));
	const float tolerance = Simd() ? 1e-3f : 1e-5f;
	// These values match no expected result, so a hit reported without writing the point would
	// fail the checks below.
	L_Vector point(9, 9, 9, 4);
	ASSERT_TRUE(box.IntersectRay(L_Vector(-5, 0, 0), L_Vector(1, 0, 0), point, Simd()));
	ExpectVectorNear(point, -1, 0, 0, tolerance);
	// From inside, the entry at y = -2 lies behind the origin, so the exit at y = 2 is reported.
	ASSERT_TRUE(box.IntersectRay(L_Vector(0, 0, 0), L_Vector(0, 1, 0), point, Simd()));
	ExpectVectorNear(point, 0, 2, 0, tolerance);
	// A zero direction component outside that slab misses.
	L_Vector untouched(7, 7, 7);
	point = untouched;
	// The ray stays at y = 5, outside the half extent of 2, however far it runs along x.
	EXPECT_FALSE(box.IntersectRay(L_Vector(-5, 5, 0), L_Vector(1, 0, 0), point, Simd()));
	EXPECT_FALSE(box.IntersectRay(L_Vector(5, 0, 0), L_Vector(1, 0, 0), point, Simd())); // behind
	EXPECT_TRUE(point.IsEqual(untouched));
	EXPECT_TRUE(box.IntersectRay(L_Vector(5, 0, 0), L_Vector(-1, 0, 0), Simd()));

	// The span: where the ray enters and leaves, an origin inside entering behind it.
	float entry = 0.0f, exit = 0.0f;
	ASSERT_TRUE(box.IntersectRaySpan(L_Vector(-5, 0, 0), L_Vector(1, 0, 0), entry, exit, Simd()));
	// From x = -5 the faces at -1 and 1 are reached after 4 and 6 units.
	EXPECT_NEAR(entry, 4.0f, tolerance);
	EXPECT_NEAR(exit, 6.0f, tolerance);
	ASSERT_TRUE(box.IntersectRaySpan(L_Vector(0, 1, 0), L_Vector(0, 1, 0), entry, exit, Simd()));
	// From y = 1 the faces at -2 and 2 lie at -3 and 1 along the ray, so a negative entry with a
	// positive exit means the origin is inside.
	EXPECT_NEAR(entry, -3.0f, tolerance);
	EXPECT_NEAR(exit, 1.0f, tolerance);
	// Both crossings, at -6 and -4, are behind the origin, which counts as a miss.
	EXPECT_FALSE(box.IntersectRaySpan(L_Vector(5, 0, 0), L_Vector(1, 0, 0), entry, exit, Simd()));

	// A turned box: a quarter turn about z swaps the x and y extents.
	L_OrientedBox turned = box;
	L_Quaternion::FromAxisAngle(EngineAxisZ, turned.rotation, L_HalfPi);
	turned.centre = L_Vector(10, 0, 0);
	ASSERT_TRUE(turned.IntersectRay(L_Vector(0, 0, 0), L_Vector(1, 0, 0), point, Simd()));
	// The y extent of 2 now lies along x, so the near face is at 10 - 2 = 8.
	ExpectVectorNear(point, 8, 0, 0, Simd() ? 1e-2f : 1e-4f);
}

// Over random boxes and rays: whenever points sampled along the ray lie in the box, the test
// must report a hit, and a reported point must lie on the box.
TEST_P(OrientedBoxPaths, RayAgainstBruteForceHasNoFalseNegatives)
{
	L_Random random;
	// A fixed seed repeats the same sequence on each run, so a reported case number can be run
	// again.
	random.Seed(99);
	int hits = 0;
	for (int i = 0; i < 10000; ++i)
	{
		L_OrientedBox box;
		box.centre = L_Vector(random.RangeFloat(-5, 5), random.RangeFloat(-5, 5), random.RangeFloat(-5, 5));
		box.extent = L_Vector(random.RangeFloat(0.2f, 3), random.RangeFloat(0.2f, 3), random.RangeFloat(0.2f, 3));
		box.rotation = RandomRotation(random);
		const L_Vector origin(random.RangeFloat(-10, 10), random.RangeFloat(-10, 10), random.RangeFloat(-10, 10));
		// Aimed near the box so that about half the rays hit.
		const L_Vector target = box.centre + L_Vector(random.RangeFloat(-4, 4), random.RangeFloat(-4, 4), random.RangeFloat(-4, 4));
		L_Vector direction = target - origin;
		// With unit length, t is a distance, and the loop below samples every 0.05 units.
		direction.Normalize();

		bool sampledInside = false;
		for (float t = 0.0f; t < 30.0f && !sampledInside; t += 0.05f)
			sampledInside = Inside(box, origin + direction * t);
		L_Vector point;
		const bool hit = box.IntersectRay(origin, direction, point, Simd());
		// Only this direction is checked: a ray may clip a corner between two samples, so a hit
		// without a sampled point is no failure.
		if (sampledInside)
		{
			ASSERT_TRUE(hit) << "case " << i;
			++hits;
		}
		if (hit)
		{
			ASSERT_TRUE(Inside(box, point, Simd() ? 0.02f : 1e-3f)) << "case " << i;
		}
	}
	// Guards against an empty pass: if few rays were sampled inside a box, the assertions above
	// would prove little.
	EXPECT_GT(hits, 2000);
}

TEST_P(OrientedBoxPaths, SpherePointAndFootprintTests)
{
	L_OrientedBox box = AxisBox(L_Vector(1, 1, 1), L_Vector(1, 2, 3));
	// The box's x face is at 2, so a unit sphere centred at x = 3 just touches it. Rounding could
	// decide that case either way in SIMD, so that path is tested with the centre at 2.999
	// instead.
	const float touching = Simd() ? 0.999f : 1.0f;
	EXPECT_TRUE(box.IntersectsSphere(L_Vector(3 + touching - 1.0f, 1, 1), 1.0f, Simd()));
	EXPECT_TRUE(box.IntersectsSphere(L_Vector(3, 1, 1), 1.0f, false)); // just touching the face
	EXPECT_FALSE(box.IntersectsSphere(L_Vector(3.01f, 1, 1), 1.0f, Simd()));
	// The sphere's centre is 1 past the face on both x and y. Each axis alone is within the
	// radius, but the distance to the edge is the square root of 2, so testing the axes separately
	// would wrongly report contact.
	EXPECT_FALSE(box.IntersectsSphere(L_Vector(3, 4, 1), 1.0f, Simd())); // beyond an edge

	// Equidistant from the x and y faces: the x face wins.
	L_OrientedBox cube = AxisBox(L_Vector(0, 0, 0), L_Vector(2, 2, 2));
	L_Vector face;
	ASSERT_TRUE(cube.ContainsPoint(L_Vector(1.5f, 1.5f, 0), face, Simd()));
	ExpectVectorNear(face, 2, 1.5f, 0, 1e-3f);
	// The face at y = -2 is only 0.2 away, nearer than any other, so only y is moved and the sign
	// is kept.
	ASSERT_TRUE(cube.ContainsPoint(L_Vector(0.5f, -1.8f, 0.2f), face, Simd()));
	ExpectVectorNear(face, 0.5f, -2, 0.2f, 1e-3f);
	const L_Vector untouched(9, 9, 9);
	face = untouched;
	EXPECT_FALSE(cube.ContainsPoint(L_Vector(2.1f, 0, 0), face, Simd()));
	EXPECT_TRUE(face.IsEqual(untouched));

	// Boxes stacked along z with overlapping footprints intersect whatever their z.
	L_OrientedBox high = AxisBox(L_Vector(1, 0, 100), L_Vector(1, 1, 1));
	L_Quaternion::FromAxisAngle(EngineAxisZ, high.rotation, 0.3f);
	EXPECT_TRUE(cube.Intersects(high, Simd()));
	// Turned by 0.3, the unit square reaches cos 0.3 + sin 0.3, about 1.25, along x. Its near side
	// is then at about 3.25, clear of the cube's face at 2.
	high.centre.x = 4.5f;
	EXPECT_FALSE(cube.Intersects(high, Simd()));

	L_Vector corners[4];
	L_OrientedBox footprint = AxisBox(L_Vector(10, 20, 5), L_Vector(1, 2, 3));
	L_Quaternion::FromAxisAngle(EngineAxisZ, footprint.rotation, L_HalfPi);
	footprint.GetFootprintCorners(corners, 1.0f / 1.4142135f); // grows each side by 1
	// Half extents 1 and 2 grow to 2 and 3, and the quarter turn swaps them: x runs 10 ± 3 and y
	// runs 20 ± 2. The corners keep the centre's z, and 0 and 3 are opposite each other.
	ExpectVectorNear(corners[0], 13, 18, 5, 1e-4f);
	ExpectVectorNear(corners[3], 7, 22, 5, 1e-4f);
}

TEST_F(EngineMathTest, OrientedBoxTransformAndSerialPairs)
{
	L_Box pair;
	pair.min = L_Vector(1, 2, 3);
	pair.max = L_Vector(4, 5, 6);
	// This constructor takes the pair's min as the extent and its max as the centre, not as two
	// corners.
	L_OrientedBox box(pair);
	EXPECT_TRUE(box.extent == L_Vector(1, 2, 3));
	EXPECT_TRUE(box.centre == L_Vector(4, 5, 6));
	EXPECT_EQ(box.rotation.w, 1.0f);

	L_Matrix m = L_Matrix::FromTranslation(L_Vector(10, 0, 0));
	m.SetRotationZ(L_HalfPi);
	box.Transform(m);
	// Rotation comes before translation: (4, 5) turns to (-5, 4), then 10 is added to x.
	ExpectVectorNear(box.centre, 5, 4, 6, 1e-4f);
	// A quaternion and its negative describe the same rotation, so the sign is not checked.
	EXPECT_NEAR(std::fabs(box.rotation.z), std::sqrt(0.5f), 1e-4f);
	box.Scale(L_Vector(2, 2, 2));
	EXPECT_TRUE(box.extent == L_Vector(2, 4, 6));
	box.Reset();
	EXPECT_TRUE(box.extent.IsZero() && box.centre.IsZero());
}

TEST(Box, PairsAndSegmentClipping)
{
	L_Box box;
	box.min = L_Vector(0, 0, 0);
	box.max = L_Vector(2, 4, 6);
	L_Vector sum, size;
	// The outputs are not halved: with min at zero, the corners' sum and their difference both
	// equal max, where a true centre or half extent would be (1, 2, 3).
	L_Box::GetCentreExtent(box, sum, size);
	EXPECT_TRUE(size == L_Vector(2, 4, 6));
	EXPECT_TRUE(sum == L_Vector(2, 4, 6));
	box.SetMinMax(L_Vector(9, 9, 9), L_Vector(1, 1, 1));
	// The larger corner ends up in max although it was passed first.
	EXPECT_TRUE(box.max == L_Vector(9, 9, 9));
	L_Vector extent;
	// Each pair of floats gives half its distance, in either order: 4 and 0 give 2, -1 and 1 give
	// 1, and equal values give 0.
	BoxExtentFromFloats(4, 0, -1, 1, 5, 5, extent);
	EXPECT_TRUE(extent == L_Vector(2, 1, 0));

	// Each row holds a segment, the range allowed on the clipped axis and the expected ends. In
	// the third, y rises by 1 per unit of x from (-2, 0), so clipping x to 0..3 gives y = 2 and y
	// = 5. Rows that return false keep both ends unchanged.
	struct Case
	{
		L_Vector a, b;
		float low, high;
		bool result;
		L_Vector clippedA, clippedB;
	} cases[] = {
		{{1, 0, 0}, {2, 0, 0}, 0, 3, true, {1, 0, 0}, {2, 0, 0}},
		{{-1, 0, 0}, {0, 4, 0}, 0, 3, true, {0, 4, 0}, {0, 4, 0}}, // ends exactly at a: A collapses
		{{-2, 0, 0}, {4, 6, 0}, 0, 3, true, {0, 2, 0}, {3, 5, 0}},
		{{4, 6, 0}, {-2, 0, 0}, 0, 3, true, {3, 5, 0}, {0, 2, 0}}, // reversed
		{{-5, 0, 0}, {-1, 0, 0}, 0, 3, false, {-5, 0, 0}, {-1, 0, 0}},
		{{4, 0, 0}, {5, 0, 0}, 0, 3, false, {4, 0, 0}, {5, 0, 0}}};
	for (const Case& c : cases)
	{
		L_Box segment;
		segment.min = c.a;
		segment.max = c.b;
		EXPECT_EQ(ClipSegmentX(segment, c.low, c.high), c.result);
		ExpectVectorNear(segment.min, c.clippedA.x, c.clippedA.y, c.clippedA.z, 1e-5f);
		ExpectVectorNear(segment.max, c.clippedB.x, c.clippedB.y, c.clippedB.z, 1e-5f);
		// Exchanging x and y lets the same table test clipping on the other axis.
		L_Box swapped;
		swapped.min = L_Vector(c.a.y, c.a.x, c.a.z);
		swapped.max = L_Vector(c.b.y, c.b.x, c.b.z);
		EXPECT_EQ(ClipSegmentY(swapped, c.low, c.high), c.result);
		EXPECT_NEAR(swapped.min.y, c.clippedA.x, 1e-5f);
	}
}

TEST(BoundingSphere, GrowAndMeasure)
{
	L_Vector centre(1, 1, 1);
	float radius = 2;
	// Equal centres give no direction to grow in, so this case must not depend on normalizing
	// their difference.
	GrowBoundingSphere(centre, radius, L_Vector(1, 1, 1), 2);
	EXPECT_TRUE(centre == L_Vector(1, 1, 1));
	EXPECT_EQ(radius, 2.0f);
	GrowBoundingSphere(centre, radius, L_Vector(2, 1, 1), 5); // contains the first
	EXPECT_TRUE(centre == L_Vector(2, 1, 1));
	EXPECT_EQ(radius, 5.0f);
	GrowBoundingSphere(centre, radius, L_Vector(2, 1, 1), 1); // inside: nothing changes
	EXPECT_EQ(radius, 5.0f);
	L_Vector a(0, 0, 0);
	float ra = 1;
	GrowBoundingSphere(a, ra, L_Vector(10, 0, 0), 1);
	// Together the spheres span -1 to 11 on x, hence centre 5 and radius 6.
	ExpectVectorNear(a, 5, 0, 0, 1e-6f);
	EXPECT_EQ(ra, 6.0f);

	const L_Vector points[] = {{1, 0, 0}, {0, 3, 0}, {0, 0, -2}};
	EXPECT_EQ(MaxPointDistance(points, L_Vector(0, 0, 0), 3), 3.0f);
	EXPECT_EQ(MaxPointDistance(points, L_Vector(0, 0, 0), 0), 0.0f);
	// A NaN point is passed over wherever it lies, as fmax passes it over.
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const L_Vector withNan[] = {{nan, 0, 0}, {0, 3, 0}, {nan, nan, nan}, {0, 0, -2}};
	// A NaN in first place matters most: a maximum seeded from it would never be replaced, because
	// comparisons with NaN are false.
	EXPECT_EQ(MaxPointDistance(withNan, L_Vector(0, 0, 0), 4), 3.0f);
	EXPECT_EQ(MaxPointDistance(withNan, L_Vector(0, 0, 0), 1), 0.0f);
	// For the farthest point, (0, 3, 0), the offset acts at right angles to the distance: the root
	// of 3² + 1², not 3 + 1.
	EXPECT_NEAR(MaxPointDistanceOffset(points, L_Vector(0, 0, 0), 3, 1.0f), std::sqrt(10.0f), 1e-6f);
}

TEST(Ray, SphereIntersectionMayLieBehind)
{
	L_Vector point;
	ASSERT_TRUE(RayIntersectSphere(L_Vector(0, 0, 0), L_Vector(1, 0, 0), L_Vector(10, 0, 0), 2, point));
	EXPECT_TRUE(point == L_Vector(8, 0, 0));
	ASSERT_TRUE(L_Ray::IntersectSphere(L_Ray(L_Vector(10, 0, 0), L_Vector(1, 0, 0)), L_Vector(10, 0, 0), 2, point));
	EXPECT_TRUE(point == L_Vector(8, 0, 0)); // from inside: the point behind
	const L_Vector untouched(5, 5, 5);
	point = untouched;
	// The ray passes 3 from the centre, more than the radius of 2.
	EXPECT_FALSE(RayIntersectSphere(L_Vector(0, 3, 0), L_Vector(1, 0, 0), L_Vector(10, 0, 0), 2, point));
	EXPECT_TRUE(point == untouched);
}

TEST(BoxFileForms, RoundTripAndStopAtTheFirstShortRead)
{
	L_Box box;
	// The fourth component is part of the file form, so a box takes eight floats, 32 bytes.
	box.min = L_Vector(1, 2, 3, 1);
	box.max = L_Vector(4, 5, 6, 1);
	const Bytes boxBytes = WriteToBytes([&](L_File& file)
		{ return box.Write(file); });
	Bytes expectedBox;
	for (float f : {1.0f, 2.0f, 3.0f, 1.0f, 4.0f, 5.0f, 6.0f, 1.0f})
		AppendF32(expectedBox, f);
	EXPECT_EQ(boxBytes, expectedBox);

	L_OrientedBox oriented;
	oriented.extent = L_Vector(1, 2, 3);
	oriented.centre = L_Vector(-1, -2, -3);
	oriented.rotation = L_Quaternion(0.5f, 0.5f, -0.5f, 0.5f);
	const Bytes orientedBytes = WriteToBytes([&](L_File& file)
		{ return oriented.Write(file); });
	// Extent and centre take 16 bytes each, so the rotation starts at byte 32. Floats are
	// little-endian, which puts the sign and exponent in the last byte of each.
	ASSERT_EQ(orientedBytes.size(), 48u);
	EXPECT_EQ(orientedBytes[32], 0x00); // rotation, w first: 0.5 = 0x3F000000
	EXPECT_EQ(orientedBytes[35], 0x3F);
	EXPECT_EQ(orientedBytes[43], 0xBF); // y = -0.5

	L_File file;
	OpenBytes(file, orientedBytes);
	L_OrientedBox read;
	ASSERT_TRUE(read.Read(file));
	EXPECT_TRUE(read.extent.IsEqual(oriented.extent) && read.centre.IsEqual(oriented.centre));
	EXPECT_EQ(read.rotation.y, -0.5f);

	// Short by one byte: the first vector arrives, the second does not.
	const Bytes truncated(boxBytes.begin(), boxBytes.end() - 1);
	// Only 15 of the second vector's 16 bytes remain. Read fails with min already stored, so a
	// caller that gets false may hold a half-filled box.
	OpenBytes(file, truncated);
	L_Box partial;
	EXPECT_FALSE(partial.Read(file));
	EXPECT_TRUE(partial.min.IsEqual(box.min));
	EXPECT_TRUE(partial.max.IsZero());
}
