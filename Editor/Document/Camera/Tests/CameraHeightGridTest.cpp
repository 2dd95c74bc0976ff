// The camera height grid against a plain transcription of its rules written here (a floor grid,
// the planes and objects stamped into it, a 17 x 17 mean and a 3 x 3 halving as straight nested
// loops), on small terrains; and the hand-worked cases that show one rule each.
#include "CameraHeightGrid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
struct Terrain
{
	uint32_t columns = 0, rows = 0;
	std::vector<float> heights;
	CameraGridTerrain View() const { return {columns, rows, heights.data()}; }
};

// Uneven heights with fractions of many sizes, so that a sum taken in another order rounds
// differently.
Terrain Bumpy(uint32_t columns, uint32_t rows)
{
	Terrain t{columns, rows, std::vector<float>(size_t(columns) * rows)};
	for (uint32_t r = 0; r < rows; ++r)
		for (uint32_t c = 0; c < columns; ++c)
			t.heights[r * columns + c] = float((c * 37 + r * 91) % 23) * 0.37f - 3.1f + float(c % 5) * 131.7f;
	return t;
}

Terrain Flat(uint32_t columns, uint32_t rows, float height)
{
	return {columns, rows, std::vector<float>(size_t(columns) * rows, height)};
}

// A plane as the camera tool draws it: P1 (x0, y1), P2 (x1, y1), P3 (x1, y0), P4 (x0, y0);
// z1 is the height of P1, z2 that of P3.
CCameraPlane Plane(float x0, float y0, float x1, float y1, float z1, float z2)
{
	CCameraPlane plane;
	plane.name.SetNarrow("Camera Plane 0");
	plane.corners[0] = L_Vector(x0, y1, z1);
	plane.corners[1] = L_Vector(x1, y1, z1);
	plane.corners[2] = L_Vector(x1, y0, z2);
	plane.corners[3] = L_Vector(x0, y0, z2);
	return plane;
}

L_OrientedBox Box(L_Vector centre, L_Vector extent, float turnDegrees = 0.0f)
{
	L_OrientedBox box;
	box.centre = centre;
	box.extent = extent;
	L_Quaternion::FromAxisAngleDegrees(L_Vector(0.0f, 0.0f, 1.0f), box.rotation, turnDegrees);
	return box;
}

L_ValueList<CCameraPlane> ListOf(const std::vector<CCameraPlane>& planes)
{
	L_ValueList<CCameraPlane> list;
	for (const CCameraPlane& plane : planes)
		list.PushBack(plane);
	return list;
}

struct Transcribed
{
	std::vector<float> smoothed, grid;
};

// The rules as written, one loop per step.
Transcribed Transcribe(const Terrain& t, const std::vector<CCameraPlane>& planes, const std::vector<L_OrientedBox>& boxes)
{
	const int VW = int(t.columns), VH = int(t.rows);
	std::vector<float> floor(size_t(VW) * VH, -5000.0f);
	// The rectangle from row end, column end, row start and column start as read: the ends held
	// within 0 and the vertex count, the starts at 0 or above, then truncated. set(c, column end, cell)
	// changes each cell inside.
	auto stamp = [&](float rowEndF, float columnEndF, float rowStartF, float columnStartF, auto set)
	{
		rowEndF = rowEndF < 0.0f ? 0.0f : rowEndF > float(VH) ? float(VH)
															  : rowEndF;
		columnEndF = columnEndF < 0.0f ? 0.0f : columnEndF > float(VW) ? float(VW)
																	   : columnEndF;
		rowStartF = rowStartF < 0.0f ? 0.0f : rowStartF;
		columnStartF = columnStartF < 0.0f ? 0.0f : columnStartF;
		const int rowEnd = int(rowEndF), columnEnd = int(columnEndF), rowStart = int(rowStartF), columnStart = int(columnStartF);
		if (rowStart < rowEnd && columnStart < columnEnd)
			for (int r = rowStart; r < rowEnd; ++r)
				for (int c = columnStart; c < columnEnd; ++c)
					set(c, columnEnd, floor[r * VW + c]);
	};
	for (const CCameraPlane& plane : planes)
	{
		const float z1 = plane.corners[0].z, z2 = plane.corners[2].z;
		stamp(plane.corners[0].y, plane.corners[2].x, plane.corners[3].y, plane.corners[3].x,
			[z1, z2](int c, int columnEnd, float& cell)
			{ cell = z1 + (z2 - z1) * float(c / columnEnd); });
	}
	for (const L_OrientedBox& box : boxes)
	{
		L_Vector k[4];
		box.GetFootprintCorners(k, 0.0f);
		const float height = box.centre.z + 2.0f * box.extent.z;
		stamp(k[2].y, k[1].x, k[0].y, k[0].x,
			[height](int, int, float& cell)
			{
				if (height > cell)
					cell = height;
			});
	}

	Transcribed out;
	out.smoothed.resize(size_t(VW) * VH);
	for (int r = 0; r < VH; ++r)
		for (int c = 0; c < VW; ++c)
		{
			float sum = 0.0f;
			int count = 0;
			for (int y = r - 8; y <= r + 8; ++y)
				for (int x = c - 8; x <= c + 8; ++x)
					if (x >= 0 && x < VW && y >= 0 && y < VH)
					{
						const float terrain = t.heights[y * VW + x];
						sum += terrain > floor[y * VW + x] ? terrain : floor[y * VW + x];
						++count;
					}
			out.smoothed[r * VW + c] = sum / float(count);
		}
	if (VW <= 2 || VH <= 2)
		return out;
	const int HW = VW / 2 + 1, HH = VH / 2 + 1;
	out.grid.assign(size_t(HW) * HH, 0.0f);
	for (int j = 0; j < HH; ++j)
		for (int i = 0; i < HW; ++i)
		{
			float sum = 0.0f;
			int count = 0;
			for (int y = 2 * j - 1; y <= 2 * j + 1; ++y)
				for (int x = 2 * i - 1; x <= 2 * i + 1; ++x)
					if (x >= 0 && x < VW && y >= 0 && y < VH)
					{
						sum += out.smoothed[y * VW + x];
						++count;
					}
			out.grid[j * HW + i] = sum / float(count);
		}
	return out;
}

TEST(CameraHeightGrid, MatchesTheTranscriptionOnSmallTerrains)
{
	struct Case
	{
		const char* name;
		Terrain terrain;
		std::vector<CCameraPlane> planes;
		std::vector<L_OrientedBox> boxes;
	};
	const Case cases[] = {{"terrain alone", Bumpy(24, 21), {}, {}},
		{"wide enough for runs of whole windows and a rest", Bumpy(61, 19), {Plane(20.0f, 3.0f, 33.5f, 12.0f, 300.0f, 0.0f)}, {}},
		{"terrain alone, narrower than the window", Bumpy(5, 11), {}, {}},
		{"a plane partly outside", Bumpy(24, 21), {Plane(-3.5f, 15.2f, 30.0f, 40.0f, 400.0f, 9.0f)}, {}},
		{"overlapping planes, the later one wins", Bumpy(24, 21),
			{Plane(2.0f, 2.0f, 10.7f, 10.2f, 700.0f, 0.0f), Plane(6.0f, 6.0f, 14.0f, 12.0f, -1.0f, 50.0f)}, {}},
		{"a plane with nothing inside it", Bumpy(24, 21), {Plane(5.0f, 5.0f, 5.9f, 12.0f, 900.0f, 900.0f)}, {}},
		{"an object across the left edge", Bumpy(24, 21), {}, {Box({0.5f, 8.0f, 100.0f}, {2.0f, 3.0f, 150.0f})}},
		{"a turned object", Bumpy(24, 21), {}, {Box({12.0f, 9.0f, 200.0f}, {4.0f, 1.5f, 60.0f}, 30.0f)}},
		{"an object entirely outside", Bumpy(24, 21), {}, {Box({-10.0f, 8.0f, 900.0f}, {2.0f, 2.0f, 10.0f})}},
		{"an object lower than the plane under it", Bumpy(24, 21), {Plane(4.0f, 4.0f, 16.0f, 16.0f, 800.0f, 0.0f)},
			{Box({8.0f, 8.0f, 100.0f}, {3.0f, 3.0f, 50.0f}), Box({14.0f, 14.0f, 900.0f}, {4.0f, 4.0f, 50.0f})}},
		{"three by three vertices", Bumpy(3, 3), {Plane(1.0f, 0.0f, 3.0f, 2.0f, 500.0f, 0.0f)}, {}},
		{"an even count of vertices", Bumpy(4, 6), {}, {Box({3.0f, 5.0f, 300.0f}, {1.0f, 1.0f, 1.0f})}}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const Transcribed expected = Transcribe(c.terrain, c.planes, c.boxes);

		L_ValueList<CCameraPlane> smoothingPlanes = ListOf(c.planes);
		std::vector<float> smoothed;
		ComputeSmoothedCameraFloor(c.terrain.View(), smoothingPlanes, c.boxes, smoothed);
		EXPECT_EQ(smoothed, expected.smoothed);

		L_ValueList<CCameraPlane> planes = ListOf(c.planes);
		std::vector<float> grid;
		ASSERT_TRUE(ComputeCameraHeightGrid(c.terrain.View(), planes, c.boxes, grid));
		EXPECT_EQ(grid.size(), size_t(c.terrain.columns / 2 + 1) * (c.terrain.rows / 2 + 1));
		EXPECT_EQ(grid, expected.grid);
	}
}

namespace
{
// Equal to the bit; an empty list has no storage to compare.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
	return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}
}

// The grid is made a few rows at a time, many columns at once, with the windows at the edges
// summed over zeros beyond the grid. Random terrains of sizes around the widths it works in
// (one column, fewer than a window, one past a multiple of the lanes), with random planes and
// objects, must give the transcription's values to the bit, also when the heights are read in
// place from larger records and when they hold negative zeros and infinities.
TEST(CameraHeightGrid, MatchesTheTranscriptionOnRandomTerrainsOfEdgeSizes)
{
	const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {1, 23}, {23, 1}, {2, 40}, {3, 3}, {16, 17}, {17, 18}, {18, 35},
		{31, 4}, {32, 33}, {33, 32}, {63, 20}, {64, 9}, {65, 66}, {97, 41}, {130, 19}};
	std::mt19937 random(86);
	std::uniform_real_distribution<float> height(-400.0f, 400.0f), place(-6.0f, 140.0f), size(0.0f, 30.0f), turn(0.0f, 360.0f);
	std::uniform_int_distribution<int> pick(0, 19);
	for (const auto& [columns, rows] : sizes)
		for (const size_t stride : {size_t(1), size_t(3)})
		{
			SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows) + ", stride " + std::to_string(stride));
			Terrain terrain{columns, rows, std::vector<float>(size_t(columns) * rows)};
			for (float& h : terrain.heights)
			{
				const int kind = pick(random);
				h = kind == 0 ? -0.0f : kind == 1 ? std::numeric_limits<float>::infinity()
												  : height(random);
			}
			// The same heights among other values, every stride-th float.
			std::vector<float> records(terrain.heights.size() * stride, 12345.0f);
			for (size_t n = 0; n < terrain.heights.size(); ++n)
				records[n * stride] = terrain.heights[n];
			const CameraGridTerrain view{columns, rows, records.data(), stride};

			std::vector<CCameraPlane> planes;
			for (int n = pick(random) % 4; n > 0; --n)
			{
				const float x = place(random), y = place(random);
				planes.push_back(Plane(x, y, x + size(random), y + size(random), height(random), height(random)));
			}
			std::vector<L_OrientedBox> boxes;
			for (int n = pick(random) % 6; n > 0; --n)
				boxes.push_back(Box({place(random), place(random), height(random)}, {size(random), size(random), size(random)}, turn(random)));
			const Transcribed expected = Transcribe(terrain, planes, boxes);

			L_ValueList<CCameraPlane> smoothingPlanes = ListOf(planes);
			std::vector<float> smoothed;
			ComputeSmoothedCameraFloor(view, smoothingPlanes, boxes, smoothed);
			ASSERT_EQ(smoothed.size(), expected.smoothed.size());
			EXPECT_TRUE(SameBits(smoothed, expected.smoothed));

			L_ValueList<CCameraPlane> gridPlanes = ListOf(planes);
			std::vector<float> grid;
			EXPECT_EQ(ComputeCameraHeightGrid(view, gridPlanes, boxes, grid), !expected.grid.empty());
			ASSERT_EQ(grid.size(), expected.grid.size());
			EXPECT_TRUE(SameBits(grid, expected.grid));
		}
}

TEST(CameraHeightGrid, PlanesAreClampedIntoTheTerrainAndKeepTheClampedValues)
{
	// The corners the grid reads are not numbers; the second corner and the heights are.
	const auto NotANumber = []
	{
		const float nan = std::numeric_limits<float>::quiet_NaN();
		CCameraPlane plane = Plane(nan, nan, 1.0f, 1.0f, 1.0f, 1.0f);
		plane.corners[0].y = plane.corners[2].x = nan;
		return plane;
	};
	struct Case
	{
		CCameraPlane plane;
		float rowEnd, columnEnd, rowStart, columnStart; // P1.y, P3.x, P4.y, P4.x afterwards
	};
	const Case cases[] = {{Plane(-3.5f, -2.0f, 30.0f, 40.0f, 1.0f, 1.0f), 21.0f, 24.0f, 0.0f, 0.0f},
		{Plane(2.5f, 3.5f, 7.25f, 9.75f, 1.0f, 1.0f), 9.75f, 7.25f, 3.5f, 2.5f},
		{Plane(50.0f, 60.0f, -4.0f, -6.0f, 1.0f, 1.0f), 0.0f, 0.0f, 60.0f, 50.0f}, // only the ends have a ceiling
		{NotANumber(), 0.0f, 0.0f, 0.0f, 0.0f}}; // a damaged record
	const Terrain terrain = Bumpy(24, 21);
	for (const Case& c : cases)
	{
		L_ValueList<CCameraPlane> planes = ListOf({c.plane});
		std::vector<float> grid;
		ASSERT_TRUE(ComputeCameraHeightGrid(terrain.View(), planes, {}, grid));
		const CCameraPlane& plane = planes.GetHead()->element;
		EXPECT_EQ(plane.corners[0].y, c.rowEnd);
		EXPECT_EQ(plane.corners[2].x, c.columnEnd);
		EXPECT_EQ(plane.corners[3].y, c.rowStart);
		EXPECT_EQ(plane.corners[3].x, c.columnStart);
		// The second corner and the heights are not the grid's to change.
		EXPECT_EQ(plane.corners[1].x, c.plane.corners[1].x);
		EXPECT_EQ(plane.corners[0].z, c.plane.corners[0].z);
	}
}

TEST(CameraHeightGrid, APlaneTakesItsFirstHeightAllOver)
{
	// z1 10 and z2 30 over a flat ground at 0: every smoothed value, and so every halved one,
	// is 10.
	const Terrain terrain = Flat(20, 19, 0.0f);
	L_ValueList<CCameraPlane> planes = ListOf({Plane(0.0f, 0.0f, 20.0f, 19.0f, 10.0f, 30.0f)});
	std::vector<float> smoothed, grid;
	ComputeSmoothedCameraFloor(terrain.View(), planes, {}, smoothed);
	EXPECT_EQ(smoothed, std::vector<float>(20 * 19, 10.0f));
	ASSERT_TRUE(ComputeCameraHeightGrid(terrain.View(), planes, {}, grid));
	EXPECT_EQ(grid, std::vector<float>(11 * 10, 10.0f));
}

TEST(CameraHeightGrid, AnObjectAtTheLeftEdgeRaisesOnlyTheColumnsInside)
{
	// Footprint x from -1.5 to 2.5 over every row: columns 0 and 1 rise to the top, 4.5. At
	// column 0 the window holds 9 columns, 2 of them raised: the mean is 2 x 4.5 / 9 = 1.
	const Terrain terrain = Flat(24, 21, 0.0f);
	std::vector<float> smoothed;
	L_ValueList<CCameraPlane> planes;
	ComputeSmoothedCameraFloor(terrain.View(), planes, {Box({0.5f, 10.5f, 1.5f}, {2.0f, 30.0f, 1.5f})}, smoothed);
	EXPECT_EQ(smoothed[10 * 24 + 0], 1.0f);
	EXPECT_EQ(smoothed[10 * 24 + 1], 2 * 4.5f / 10);
	EXPECT_EQ(smoothed[10 * 24 + 10], 0.0f); // column 10's window starts at column 2
}

TEST(CameraHeightGrid, HalvingAveragesTheSmoothedCellsAroundEachEvenVertex)
{
	// Three by three vertices give two by two: each value the mean of the four cells nearest.
	const std::vector<float> smoothed = {1, 2, 4, 8, 16, 32, 64, 128, 256};
	std::vector<float> grid;
	HalveCameraFloor(smoothed, 3, 3, grid);
	EXPECT_EQ(grid, (std::vector<float>{(1 + 2 + 8 + 16) / 4.0f, (2 + 4 + 16 + 32) / 4.0f, (8 + 16 + 64 + 128) / 4.0f, (16 + 32 + 128 + 256) / 4.0f}));
}

TEST(CameraHeightGrid, TwoVerticesAlongAnAxisGiveNoGrid)
{
	for (const auto& [columns, rows] : {std::pair{2u, 9u}, std::pair{9u, 2u}, std::pair{1u, 1u}})
	{
		const Terrain terrain = Bumpy(columns, rows);
		L_ValueList<CCameraPlane> planes = ListOf({Plane(-1.0f, -1.0f, 40.0f, 40.0f, 5.0f, 5.0f)});
		std::vector<float> grid = {7.0f};
		EXPECT_FALSE(ComputeCameraHeightGrid(terrain.View(), planes, {}, grid));
		EXPECT_EQ(grid, std::vector<float>{7.0f});
		// The planes are clamped all the same.
		EXPECT_EQ(planes.GetHead()->element.corners[2].x, float(columns));
		EXPECT_EQ(planes.GetHead()->element.corners[0].y, float(rows));
	}
}
}
