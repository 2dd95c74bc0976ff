// Picking a lake's flat water: segments, rays and spheres against a brute-force test of
// every wet cell's two triangles, on random lakes with dry cells, and the walk's edge cases.
#include "LakeTestSupport.h"

#include "L_Random.h"
#include "L_TriangleTests.h"

#include <cmath>

namespace
{
struct PickedLake
{
	LakeRectangle rectangle;
	std::vector<bool> wet; // per cell
};

// The cells' triangles at the water height, for the oracle.
void CellTriangles(const L_Lake& lake, uint32_t col, uint32_t row, L_Vector t[2][3])
{
	const L_Vector a = lake.GetVertexPosition(col, row), b = lake.GetVertexPosition(col + 1, row);
	const L_Vector c = lake.GetVertexPosition(col, row + 1), d = lake.GetVertexPosition(col + 1, row + 1);
	t[0][0] = a;
	t[0][1] = b;
	t[0][2] = c;
	t[1][0] = b;
	t[1][1] = d;
	t[1][2] = c;
}

bool BruteForceSegment(const L_Lake& lake, const L_Vector& p0, const L_Vector& p1, L_Vector& hit)
{
	for (uint32_t row = 0; row < lake.GetCellRows(); ++row)
		for (uint32_t col = 0; col < lake.GetCellColumns(); ++col)
		{
			if ((lake.GetVertexFlags(col, row) & LakeVertexDry) != 0)
				continue;
			L_Vector t[2][3];
			CellTriangles(lake, col, row, t);
			for (auto& triangle : t)
				if (IntersectSegmentTriangle(p0, p1, triangle[0], triangle[1], triangle[2], lake.GetWaterPlane(), hit))
					return true;
		}
	return false;
}

bool BruteForceSphere(const L_Lake& lake, const L_Vector& centre, float radius)
{
	for (uint32_t row = 0; row < lake.GetCellRows(); ++row)
		for (uint32_t col = 0; col < lake.GetCellColumns(); ++col)
		{
			if ((lake.GetVertexFlags(col, row) & LakeVertexDry) != 0)
				continue;
			L_Vector t[2][3], contact;
			CellTriangles(lake, col, row, t);
			for (auto& triangle : t)
				if (IntersectSphereTriangle(triangle[0], triangle[1], triangle[2], centre, radius, contact))
					return true;
		}
	return false;
}

// Whether the point lies within margin of a cell border or of the lake's picking limit, where
// the triangle test's edge tolerance may let a neighbouring cell answer.
bool NearCellBorder(const L_Lake& lake, float x, float y, float margin)
{
	const float lx = (x - lake.GetOriginX()) / lake.GetSpacing(), ly = (y - lake.GetOriginY()) / lake.GetSpacing();
	const float limit = margin / lake.GetSpacing();
	return std::fabs(lx - std::round(lx)) < limit || std::fabs(ly - std::round(ly)) < limit ||
		std::fabs(x - (lake.GetOriginX() + lake.GetExtentX() - 0.01f)) < margin ||
		std::fabs(y - (lake.GetOriginY() + lake.GetExtentY() - 0.01f)) < margin;
}
}

class LakePickingTest : public LakeTest
{
protected:
	// A random lake of 3 to 20 cells a side with about a third of its cells dry.
	L_Lake* RandomLake(L_Random& random)
	{
		LakeRectangle rectangle;
		rectangle.spacing = random.RangeFloat(0.5f, 3.0f);
		rectangle.cellsX = uint32_t(random.RangeInt(3, 20));
		rectangle.cellsY = uint32_t(random.RangeInt(3, 20));
		rectangle.originX = random.RangeFloat(-50.0f, 50.0f);
		rectangle.originY = random.RangeFloat(-50.0f, 50.0f);
		rectangle.waterHeight = random.RangeFloat(-5.0f, 5.0f);
		L_LakeDesc desc;
		DescribeLakeRectangle(desc, rectangle, 8, 16);
		L_Lake* lake = MakeLake(desc);
		if (lake == nullptr)
			return nullptr;
		for (uint32_t row = 0; row < lake->GetCellRows(); ++row)
			for (uint32_t col = 0; col < lake->GetCellColumns(); ++col)
				if (random.NextBelow(3) == 0)
					lake->SetVertexFlags(col, row, LakeVertexDry);
		lake->Refresh();
		return lake;
	}

	// A point around the lake: its rectangle grown by a quarter on every side.
	static L_Vector AroundLake(const L_Lake& lake, L_Random& random, float z)
	{
		const float gx = lake.GetExtentX() * 0.25f, gy = lake.GetExtentY() * 0.25f;
		return L_Vector(random.RangeFloat(lake.GetOriginX() - gx, lake.GetOriginX() + lake.GetExtentX() + gx),
			random.RangeFloat(lake.GetOriginY() - gy, lake.GetOriginY() + lake.GetExtentY() + gy), z);
	}
};

TEST_F(LakePickingTest, SegmentsRaysAndSpheresAgreeWithBruteForce)
{
	L_Random random;
	random.Seed(2811);
	int segmentHits = 0, segmentMisses = 0, sphereHits = 0, sphereMisses = 0;
	for (int lakeNumber = 0; lakeNumber < 20; ++lakeNumber)
	{
		L_Lake* lake = RandomLake(random);
		ASSERT_NE(lake, nullptr);
		const float h = lake->GetWaterHeight();
		for (int n = 0; n < 200; ++n)
		{
			// Segments: steep, shallow and vertical, crossing the water or not.
			L_Vector p0 = AroundLake(*lake, random, h + random.RangeFloat(-3.0f, 6.0f));
			L_Vector p1 = n % 10 == 0 ? L_Vector(p0.x, p0.y, h - random.RangeFloat(-1.0f, 3.0f))
									  : AroundLake(*lake, random, h + random.RangeFloat(-6.0f, 3.0f));
			L_Vector expectedHit, hit;
			L_Plane plane;
			const bool expected = BruteForceSegment(*lake, p0, p1, expectedHit);
			const float crossing = p0.z == p1.z ? 0.0f : (p0.z - h) / (p0.z - p1.z);
			const L_Vector at = p0 + (p1 - p0) * crossing;
			if (NearCellBorder(*lake, at.x, at.y, 0.01f))
				continue;
			const bool found = lake->IntersectSegment(p0, p1, hit, plane);
			ASSERT_EQ(found, expected) << "lake " << lakeNumber << " segment " << n;
			if (found)
			{
				EXPECT_NEAR(hit.x, expectedHit.x, 1e-3f);
				EXPECT_NEAR(hit.y, expectedHit.y, 1e-3f);
				EXPECT_NEAR(hit.z, h, 1e-3f);
				EXPECT_NEAR(plane.normal.z, 1.0f, 1e-5f);
			}
			(found ? segmentHits : segmentMisses)++;

			// The ray along the same direction (a unit one, as a pick direction is) is the long
			// segment from its origin.
			L_Vector direction = p1 - p0;
			direction.Normalize();
			const bool rayExpected = BruteForceSegment(*lake, p0, p0 + direction * 100000.0f, expectedHit);
			const bool rayFound = lake->IntersectRay(p0, direction, hit, plane);
			const L_Vector rayAt = p0 + direction * (direction.z == 0.0f ? 0.0f : (h - p0.z) / direction.z);
			if (!NearCellBorder(*lake, rayAt.x, rayAt.y, 0.05f))
			{
				ASSERT_EQ(rayFound, rayExpected) << "lake " << lakeNumber << " ray " << n;
			}

			// Spheres that stay clear of the picking limit at the lake's far edges.
			const L_Vector centre = AroundLake(*lake, random, h + random.RangeFloat(-2.0f, 2.0f));
			const float radius = random.RangeFloat(0.05f, 2.5f);
			const float farX = lake->GetOriginX() + lake->GetExtentX() - 0.01f, farY = lake->GetOriginY() + lake->GetExtentY() - 0.01f;
			if (std::fabs(centre.x - radius - farX) < 0.05f || std::fabs(centre.y - radius - farY) < 0.05f ||
				centre.x + radius > farX - 0.05f || centre.y + radius > farY - 0.05f)
				continue;
			L_Vector contact;
			const bool touches = lake->FindSurfacePoint(centre, radius, contact, plane);
			ASSERT_EQ(touches, BruteForceSphere(*lake, centre, radius)) << "lake " << lakeNumber << " sphere " << n;
			if (touches)
			{
				EXPECT_LE(contact.Distance(centre), radius * 1.0001f);
				EXPECT_NEAR(contact.z, h, 1e-4f);
			}
			(touches ? sphereHits : sphereMisses)++;
		}
		L_LakeManager::Kill();
		ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr));
	}
	// The cases cover both answers.
	EXPECT_GT(segmentHits, 200);
	EXPECT_GT(segmentMisses, 200);
	EXPECT_GT(sphereHits, 100);
	EXPECT_GT(sphereMisses, 100);
}

TEST_F(LakePickingTest, WalkCasesAtTheWater)
{
	// One row of four cells of 1 unit at height 0; cells 0 and 1 dry.
	LakeRectangle rectangle;
	rectangle.cellsX = 4;
	rectangle.cellsY = 1;
	L_LakeDesc desc;
	DescribeLakeRectangle(desc, rectangle, 8, 16);
	L_Lake* lake = MakeLake(desc);
	ASSERT_NE(lake, nullptr);
	lake->SetVertexFlags(0, 0, LakeVertexDry);
	lake->SetVertexFlags(1, 0, LakeVertexDry);
	L_Vector hit;
	L_Plane plane;
	struct Case
	{
		const char* name;
		L_Vector p0, p1;
		bool hits;
		float x;
	};
	const Case cases[] = {
		{"over dry cells into a wet one", {0.5f, 0.5f, 2.0f}, {2.5f, 0.5f, -0.5f}, true, 2.1f},
		{"the same backwards", {2.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 2.0f}, true, 2.1f},
		{"crossing over a dry cell", {0.2f, 0.5f, 1.0f}, {3.2f, 0.5f, -2.0f}, false, 0.0f},
		{"vertical over a wet vertex", {2.5f, 0.5f, 3.0f}, {2.5f, 0.5f, -1.0f}, true, 2.5f},
		{"vertical from below", {2.5f, 0.5f, -1.0f}, {2.5f, 0.5f, 3.0f}, true, 2.5f},
		{"vertical over a dry vertex", {1.5f, 0.5f, 3.0f}, {1.5f, 0.5f, -1.0f}, false, 0.0f},
		{"vertical above the water", {2.5f, 0.5f, 3.0f}, {2.5f, 0.5f, 1.0f}, false, 0.0f},
		{"outside the lake", {5.5f, 0.5f, 3.0f}, {5.5f, 0.5f, -1.0f}, false, 0.0f},
		{"steep across rows", {3.5f, -2.0f, 1.0f}, {3.5f, 3.0f, -1.0f}, true, 3.5f},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		ASSERT_EQ(lake->IntersectSegment(c.p0, c.p1, hit, plane), c.hits);
		if (c.hits)
		{
			EXPECT_NEAR(hit.x, c.x, 1e-5f);
			EXPECT_EQ(hit.z, 0.0f);
		}
	}
	// A ray from above the water inside the lake: down hits, up misses.
	EXPECT_TRUE(lake->IntersectRay(L_Vector(3.5f, 0.5f, 2.0f), L_Vector(0.0f, 0.0f, -1.0f), hit, plane));
	EXPECT_FALSE(lake->IntersectRay(L_Vector(3.5f, 0.5f, 2.0f), L_Vector(0.0f, 0.0f, 1.0f), hit, plane));
	// A sphere inside one cell tests that cell.
	EXPECT_TRUE(lake->FindSurfacePoint(L_Vector(2.5f, 0.5f, 0.2f), 0.3f, hit, plane));
	EXPECT_FALSE(lake->FindSurfacePoint(L_Vector(0.5f, 0.5f, 0.2f), 0.3f, hit, plane));
	EXPECT_FALSE(lake->FindSurfacePoint(L_Vector(2.5f, 0.5f, 0.5f), 0.3f, hit, plane));
}
