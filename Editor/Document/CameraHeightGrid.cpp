#include "CameraHeightGrid.h"

#include <algorithm>

namespace
{
// A rectangle of whole vertices, ends excluded.
struct VertexRectangle
{
	uint32_t columnStart, columnEnd, rowStart, rowEnd;
};

// The clamps keep what the designer drew; a value that is not a number (a damaged file) goes to
// the low bound, so it never reaches an index.
float AtLeastZero(float value)
{
	return value >= 0.0f ? value : 0.0f;
}

float IntoRange(float value, uint32_t limit)
{
	return value >= 0.0f ? std::min(value, float(limit)) : 0.0f;
}

// Truncated to a whole vertex. A start beyond the limit is held there: the rectangle is empty
// either way, and the conversion stays in range.
uint32_t WholeVertex(float value, uint32_t limit)
{
	return value < float(limit) ? uint32_t(value) : limit;
}

template <typename Change>
void ChangeRectangle(std::vector<float>& floor, uint32_t columns, const VertexRectangle& rectangle, Change change)
{
	if (rectangle.rowStart >= rectangle.rowEnd || rectangle.columnStart >= rectangle.columnEnd)
		return;
	for (uint32_t r = rectangle.rowStart; r < rectangle.rowEnd; ++r)
		for (uint32_t c = rectangle.columnStart; c < rectangle.columnEnd; ++c)
			change(floor[size_t(r) * columns + c]);
}

// A plane holds its rectangle as corners P1 (column start, row end), P3 (column end, row
// start) and P4 (column start, row start); the clamped values go back into the plane.
void ApplyPlane(CCameraPlane& plane, uint32_t columns, uint32_t rows, std::vector<float>& floor)
{
	L_Vector& p1 = plane.corners[0];
	L_Vector& p3 = plane.corners[2];
	L_Vector& p4 = plane.corners[3];
	p1.y = IntoRange(p1.y, rows);
	p3.x = IntoRange(p3.x, columns);
	p4.y = AtLeastZero(p4.y);
	p4.x = AtLeastZero(p4.x);
	const VertexRectangle rectangle{WholeVertex(p4.x, columns), WholeVertex(p3.x, columns), WholeVertex(p4.y, rows),
		WholeVertex(p1.y, rows)};
	// The plane's height could slope from z1 towards z2, but only by whole multiples of its
	// column end, which no column inside it reaches: the whole rectangle takes z1. A later
	// plane overwrites an earlier one.
	const float height = p1.z;
	ChangeRectangle(floor, columns, rectangle, [height](float& cell)
		{ cell = height; });
}

// The footprint's corners in the order (-x, -y), (+x, -y), (-x, +y), (+x, +y) of box space:
// the first gives the starts, the second the column end, the third the row end. The floor
// rises to the box's top.
void ApplyRaiser(const L_OrientedBox& box, uint32_t columns, uint32_t rows, std::vector<float>& floor)
{
	L_Vector corners[4];
	box.GetFootprintCorners(corners, 0.0f);
	const VertexRectangle rectangle{WholeVertex(AtLeastZero(corners[0].x), columns),
		WholeVertex(IntoRange(corners[1].x, columns), columns), WholeVertex(AtLeastZero(corners[0].y), rows),
		WholeVertex(IntoRange(corners[2].y, rows), rows)};
	const float top = box.centre.z + 2.0f * box.extent.z;
	ChangeRectangle(floor, columns, rectangle, [top](float& cell)
		{ cell = std::max(cell, top); });
}

// The mean of the values of the window of the given reach around (c, r) that lie on the grid,
// summed in single precision row by row, each row from left to right. A float sum depends on
// its order, so a faster form must keep this one to give the same grid for the same world.
float WindowMean(const std::vector<float>& grid, uint32_t columns, uint32_t rows, int64_t c, int64_t r, int64_t reach)
{
	const int64_t c0 = std::max<int64_t>(c - reach, 0), c1 = std::min<int64_t>(c + reach, int64_t(columns) - 1);
	const int64_t r0 = std::max<int64_t>(r - reach, 0), r1 = std::min<int64_t>(r + reach, int64_t(rows) - 1);
	float sum = 0.0f;
	for (int64_t y = r0; y <= r1; ++y)
	{
		const float* row = grid.data() + y * int64_t(columns);
		for (int64_t x = c0; x <= c1; ++x)
			sum += row[x];
	}
	return sum / float((r1 - r0 + 1) * (c1 - c0 + 1));
}

// The means of the windows around (c, r) to (c + Lanes - 1, r), all of them whole across, into
// out. Each lane adds in WindowMean's order, so every value is WindowMean's to the bit; the lanes
// are independent chains of additions where WindowMean's one chain waits on each addition.
constexpr uint32_t Lanes = 8;
void WholeWidthWindowMeans(const std::vector<float>& grid, uint32_t columns, uint32_t rows, int64_t c, int64_t r, int64_t reach, float* out)
{
	const int64_t r0 = std::max<int64_t>(r - reach, 0), r1 = std::min<int64_t>(r + reach, int64_t(rows) - 1);
	float sums[Lanes] = {};
	for (int64_t y = r0; y <= r1; ++y)
	{
		const float* row = grid.data() + y * int64_t(columns) + (c - reach);
		for (int64_t x = 0; x <= 2 * reach; ++x)
			for (uint32_t lane = 0; lane < Lanes; ++lane)
				sums[lane] += row[x + lane];
	}
	const float count = float((r1 - r0 + 1) * (2 * reach + 1));
	for (uint32_t lane = 0; lane < Lanes; ++lane)
		out[lane] = sums[lane] / count;
}
}

void ComputeSmoothedCameraFloor(const CameraGridTerrain& terrain, L_ValueList<CCameraPlane>& planes,
	const std::vector<L_OrientedBox>& raisers, std::vector<float>& smoothed)
{
	const uint32_t columns = terrain.columns, rows = terrain.rows;
	const size_t count = size_t(columns) * rows;
	std::vector<float> floor(count, CameraFloorLowest);
	for (L_ValueList<CCameraPlane>::Node* node = planes.GetHead(); node != nullptr; node = node->next)
		ApplyPlane(node->element, columns, rows, floor);
	for (const L_OrientedBox& box : raisers)
		ApplyRaiser(box, columns, rows, floor);

	// The ground under the camera: the terrain or the floor, whichever is higher.
	for (size_t i = 0; i < count; ++i)
		floor[i] = std::max(terrain.heights[i], floor[i]);
	smoothed.assign(count, 0.0f);
	const int64_t reach = CameraSmoothingReach;
	for (uint32_t r = 0; r < rows; ++r)
	{
		float* out = smoothed.data() + size_t(r) * columns;
		int64_t c = 0;
		for (; c < int64_t(columns); ++c)
		{
			// Windows that lie whole across the grid go Lanes at a time.
			if (c >= reach && c + int64_t(Lanes) - 1 + reach <= int64_t(columns) - 1)
			{
				WholeWidthWindowMeans(floor, columns, rows, c, r, reach, out + c);
				c += Lanes - 1;
			}
			else
				out[c] = WindowMean(floor, columns, rows, c, r, reach);
		}
	}
}

void HalveCameraFloor(const std::vector<float>& smoothed, uint32_t columns, uint32_t rows, std::vector<float>& grid)
{
	const uint32_t halfColumns = columns / 2 + 1, halfRows = rows / 2 + 1;
	grid.assign(size_t(halfColumns) * halfRows, 0.0f);
	for (uint32_t j = 0; j < halfRows; ++j)
		for (uint32_t i = 0; i < halfColumns; ++i)
			grid[size_t(j) * halfColumns + i] = WindowMean(smoothed, columns, rows, int64_t(i) * 2, int64_t(j) * 2, 1);
}

bool ComputeCameraHeightGrid(const CameraGridTerrain& terrain, L_ValueList<CCameraPlane>& planes,
	const std::vector<L_OrientedBox>& raisers, std::vector<float>& grid)
{
	std::vector<float> smoothed;
	ComputeSmoothedCameraFloor(terrain, planes, raisers, smoothed);
	if (terrain.columns <= 2 || terrain.rows <= 2)
		return false;
	HalveCameraFloor(smoothed, terrain.columns, terrain.rows, grid);
	return true;
}
