/*
 * Tests the terrain's segment, ray and sphere queries against slow reference versions that try
 * both triangles of each grid cell. The fixture builds one noise terrain, and the random tests
 * send each segment or sphere through both the query and the reference, which must give the same
 * verdict. For segments the hit must also lie equally far along the clipped segment. Separate
 * fixed cases cover a vertical ray, a segment beside the grid, one ending at its far edge and a
 * small sphere near the surface.
 */
#include "TerrainTestSupport.h"

#include "L_TriangleTests.h"

#include <cmath>
#include <random>

using TerrainWriters::TerrainShape;

namespace
{
struct BruteHit
{
	bool found = false;
	float t = 0.0f; // along the segment, 0 at the start
};

// Fills p in the order (c, r), (c + 1, r), (c, r + 1), (c + 1, r + 1). The callers split the cell
// along p[1]-p[2], so changing this order changes their triangles.
void Corners(const L_Terrain& terrain, uint32_t c, uint32_t r, L_Vector (&p)[4])
{
	terrain.GetVertexPosition(c, r, p[0]);
	terrain.GetVertexPosition(c + 1, r, p[1]);
	terrain.GetVertexPosition(c, r + 1, p[2]);
	terrain.GetVertexPosition(c + 1, r + 1, p[3]);
}

// Projects the point onto the segment, where min is the start and max the end, not sorted corners.
// From x = 10 to x = 2, a point at x = 8 gives 16 / 64 = 0.25. A segment of no length gives 0
// instead of dividing by zero.
float ParameterOf(const L_Box& segment, const L_Vector& point)
{
	const L_Vector d = segment.max - segment.min;
	const float length = d.LengthSquared();
	return length > 0.0f ? (point - segment.min).Dot(d) / length : 0.0f;
}

// Every triangle of the grid against the segment clipped as the query clips it; the nearest
// crossing.
BruteHit BruteSegment(L_Terrain& terrain, L_Box segment)
{
	BruteHit best;
	// Clipping changes the by-value copy, so t is measured along the clipped segment, not the
	// caller's. A 48-unit width clips at 47.99.
	if (!ClipSegmentX(segment, 0.0f, terrain.GetWorldWidth() - 0.01f) || !ClipSegmentY(segment, 0.0f, terrain.GetWorldHeight() - 0.01f))
		return best;
	for (uint32_t r = 0; r < terrain.GetCellRows(); ++r)
		for (uint32_t c = 0; c < terrain.GetCellColumns(); ++c)
		{
			L_Vector p[4], hit;
			Corners(terrain, c, r, p);
			// Both planes of a cell are read from the vertex at its (c, r) corner. The index steps
			// by the vertex row width, not by the number of cell columns.
			const L_TerrainVertex& v = *terrain.GetVertex(c + r * terrain.GetWidth());
			for (int upper = 0; upper < 2; ++upper)
			{
				const bool crossed = upper ? IntersectSegmentTriangle(segment.min, segment.max, p[1], p[3], p[2], v.upperPlane, hit)
										   : IntersectSegmentTriangle(segment.min, segment.max, p[0], p[1], p[2], v.lowerPlane, hit);
				if (!crossed)
					continue;
				const float t = ParameterOf(segment, hit);
				if (!best.found || t < best.t)
					best = {true, t};
			}
		}
	return best;
}

bool BruteSphere(L_Terrain& terrain, const L_Vector& centre, float radius)
{
	const float maxX = terrain.GetWorldWidth() - 0.01f, maxY = terrain.GetWorldHeight() - 0.01f;
	// A sphere whose x or y extent misses the clipped grid is rejected before any triangle is
	// tried.
	if (centre.x + radius < 0.0f || centre.x - radius > maxX || centre.y + radius < 0.0f || centre.y - radius > maxY)
		return false;
	for (uint32_t r = 0; r < terrain.GetCellRows(); ++r)
		for (uint32_t c = 0; c < terrain.GetCellColumns(); ++c)
		{
			L_Vector p[4], contact;
			Corners(terrain, c, r, p);
			if (IntersectSphereTriangle(p[0], p[2], p[1], centre, radius, contact) ||
				IntersectSphereTriangle(p[1], p[3], p[2], centre, radius, contact))
				return true;
		}
	return false;
}

class TerrainPickingTest : public TerrainTest
{
protected:
	void SetUp() override
	{
		TerrainTest::SetUp();
		Build(Shape(24, 16, TerrainShape::Noise, 2.0f)); // 48 x 32 world units, heights 0..12
	}

	// The query against the brute force: the same verdict, and the hit is the nearest one.
	void Check(const L_Box& segment, const char* what, int i)
	{
		L_Vector hit, normal;
		const bool found = Terrain().IntersectSegment(segment, hit, &normal);
		const BruteHit brute = BruteSegment(Terrain(), segment);
		// A failed ASSERT leaves only this helper, so the calling loops test HasFatalFailure() to
		// stop.
		ASSERT_EQ(found, brute.found) << what << " " << i;
		if (!found)
			return;
		L_Box clipped = segment;
		// The same clip as in BruteSegment, so that both parameters share one start and length.
		// Comparing parameters also accepts a hit on an edge shared by two triangles, whichever of
		// them reported it.
		ClipSegmentX(clipped, 0.0f, Terrain().GetWorldWidth() - 0.01f);
		ClipSegmentY(clipped, 0.0f, Terrain().GetWorldHeight() - 0.01f);
		const float t = ParameterOf(clipped, hit);
		ASSERT_NEAR(t, brute.t, 1e-4f) << what << " " << i;
		ASSERT_NEAR(hit.z, Terrain().GetHeightAt(hit.x, hit.y), 0.05f) << what << " " << i;
		ASSERT_NEAR(normal.Length(), 1.0f, 1e-3f);
	}
};
}

TEST_F(TerrainPickingTest, SegmentsFindTheNearestCrossingLikeBruteForce)
{
	std::mt19937 random(2602);
	// The ranges reach 20 units past the 48 x 32 grid on each side, so segments also start
	// outside, cross the border or miss.
	std::uniform_real_distribution<float> x(-20.0f, 68.0f), y(-20.0f, 52.0f), z(-5.0f, 30.0f);
	for (int i = 0; i < 10000; ++i)
	{
		L_Box segment;
		segment.min = L_Vector(x(random), y(random), z(random));
		segment.max = L_Vector(x(random), y(random), z(random));
		Check(segment, "random", i);
		if (HasFatalFailure())
			return;
	}
}

TEST_F(TerrainPickingTest, SpecialSegmentsAgreeWithBruteForce)
{
	std::mt19937 random(7);
	std::uniform_real_distribution<float> unit(0.0f, 1.0f);
	for (int i = 0; i < 2000; ++i)
	{
		const float x = unit(random) * 48.0f, y = unit(random) * 32.0f;
		// Truncating to a whole cell and doubling puts the line on grid vertices: 0.3 * 24 = 7.2
		// becomes 7, so lineX = 14.
		const float lineX = float(int(unit(random) * 24.0f)) * 2.0f, lineY = float(int(unit(random) * 16.0f)) * 2.0f;
		L_Box segment;
		// Straight down, and straight up from below.
		segment.min = L_Vector(x, y, 40.0f);
		segment.max = L_Vector(x, y, -10.0f);
		Check(segment, "vertical", i);
		segment.min = L_Vector(x, y, -10.0f);
		segment.max = L_Vector(x, y, 40.0f);
		Check(segment, "upward", i);
		// Along a column line and a row line of the grid, sloping down.
		segment.min = L_Vector(lineX, -5.0f, 30.0f);
		segment.max = L_Vector(lineX, 40.0f, -2.0f);
		Check(segment, "column line", i);
		segment.min = L_Vector(60.0f, lineY, 25.0f);
		segment.max = L_Vector(-4.0f, lineY, 0.5f);
		Check(segment, "row line", i);
		// From off the grid, through a vertex.
		segment.min = L_Vector(-30.0f, -30.0f, 40.0f);
		segment.max = L_Vector(lineX, lineY, -5.0f);
		Check(segment, "diagonal from off the grid", i);
		if (HasFatalFailure())
			return;
	}
}

TEST_F(TerrainPickingTest, RayStraightDownHitsTheSurfaceUnderItsStart)
{
	L_Vector hit, normal;
	ASSERT_TRUE(Terrain().IntersectRay(L_Vector(13.3f, 7.9f, 100.0f), L_Vector(0.0f, 0.0f, -1.0f), hit, &normal));
	// Exact equality holds the query to leaving x and y untouched on a vertical ray; only z gets a
	// tolerance.
	EXPECT_EQ(hit.x, 13.3f);
	EXPECT_EQ(hit.y, 7.9f);
	EXPECT_NEAR(hit.z, Terrain().GetHeightAt(13.3f, 7.9f), 1e-4);
	// Beside the terrain: nothing is touched.
	EXPECT_FALSE(Terrain().IntersectRay(L_Vector(-1.0f, 5.0f, 100.0f), L_Vector(0.0f, 0.0f, -1.0f), hit, nullptr));
	L_Box beside;
	// x stays between -5 and -1, so clipping to x >= 0 leaves nothing, although z passes through
	// the terrain's heights.
	beside.min = L_Vector(-5.0f, 3.0f, 50.0f);
	beside.max = L_Vector(-1.0f, 30.0f, -50.0f);
	EXPECT_FALSE(Terrain().IntersectSegment(beside, hit, nullptr));
	// Ending exactly at the far edge: clipped to width - 0.01, column W - 1.
	L_Box toEdge;
	toEdge.min = L_Vector(40.0f, 10.0f, 60.0f);
	toEdge.max = L_Vector(48.0f, 10.0f, -60.0f);
	ASSERT_TRUE(Terrain().IntersectSegment(toEdge, hit, nullptr));
	EXPECT_LE(hit.x, 47.99f);
}

TEST_F(TerrainPickingTest, SpheresTouchLikeBruteForce)
{
	std::mt19937 random(99);
	// Centres lie up to 8 units outside while radii stay within about 5, so some spheres cannot
	// reach the grid.
	std::uniform_real_distribution<float> x(-8.0f, 56.0f), y(-8.0f, 40.0f), z(-4.0f, 18.0f), radius(0.05f, 5.0f);
	int touched = 0;
	for (int i = 0; i < 10000; ++i)
	{
		const L_Vector centre(x(random), y(random), z(random));
		const float r = radius(random);
		L_Vector contact, normal;
		const bool found = Terrain().IntersectSphere(centre, r, contact, &normal);
		ASSERT_EQ(found, BruteSphere(Terrain(), centre, r)) << i;
		if (!found)
			continue;
		++touched;
		// The slack of 1.0001 allows for rounding when the contact lies almost exactly one radius
		// away.
		ASSERT_LT(contact.Distance(centre), r * 1.0001f) << i;
		ASSERT_NEAR(contact.z, Terrain().GetHeightAt(contact.x, contact.y), 0.05f) << i;
		ASSERT_NEAR(normal.Length(), 1.0f, 1e-3f);
	}
	EXPECT_GT(touched, 1000); // the cases cover both verdicts
	// A small sphere in the middle of one cell, on the surface.
	const float h = Terrain().GetHeightAt(9.0f, 9.0f);
	L_Vector contact;
	// The surface point straight below is 0.05 away, within the radius of 0.1, so this must touch
	// whatever the slope. At 0.5 above, the next check relies on the surface here not being very
	// steep.
	EXPECT_TRUE(Terrain().IntersectSphere(L_Vector(9.0f, 9.0f, h + 0.05f), 0.1f, contact, nullptr));
	EXPECT_FALSE(Terrain().IntersectSphere(L_Vector(9.0f, 9.0f, h + 0.5f), 0.1f, contact, nullptr));
}
