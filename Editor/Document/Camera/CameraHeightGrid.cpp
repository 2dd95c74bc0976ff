#include "CameraHeightGrid.h"

#include "L_Simd.h"

#include <algorithm>
#include <cstring>

namespace
{
// A rectangle of whole vertices, ends excluded.
struct VertexRectangle
{
	uint32_t columnStart, columnEnd, rowStart, rowEnd;
};

// What a plane or an object does to the floor inside its rectangle.
struct FloorStamp
{
	VertexRectangle rectangle;
	float height;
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

// A plane holds its rectangle as corners P1 (column start, row end), P3 (column end, row
// start) and P4 (column start, row start); the clamped values go back into the plane.
FloorStamp ClampPlane(CCameraPlane& plane, uint32_t columns, uint32_t rows)
{
	L_Vector& p1 = plane.corners[0];
	L_Vector& p3 = plane.corners[2];
	L_Vector& p4 = plane.corners[3];
	p1.y = IntoRange(p1.y, rows);
	p3.x = IntoRange(p3.x, columns);
	p4.y = AtLeastZero(p4.y);
	p4.x = AtLeastZero(p4.x);
	// The plane's height could slope from z1 towards z2, but only by whole multiples of its
	// column end, which no column inside it reaches: the whole rectangle takes z1.
	return {{WholeVertex(p4.x, columns), WholeVertex(p3.x, columns), WholeVertex(p4.y, rows), WholeVertex(p1.y, rows)},
		p1.z};
}

// The footprint's corners in the order (-x, -y), (+x, -y), (-x, +y), (+x, +y) of box space:
// the first gives the starts, the second the column end, the third the row end. The floor
// rises to the box's top.
FloorStamp RaiserStamp(const L_OrientedBox& box, uint32_t columns, uint32_t rows)
{
	L_Vector corners[4];
	box.GetFootprintCorners(corners, 0.0f);
	return {{WholeVertex(AtLeastZero(corners[0].x), columns), WholeVertex(IntoRange(corners[1].x, columns), columns),
				WholeVertex(AtLeastZero(corners[0].y), rows), WholeVertex(IntoRange(corners[2].y, rows), rows)},
		box.centre.z + 2.0f * box.extent.z};
}

bool CoversRow(const VertexRectangle& rectangle, uint32_t r)
{
	return r >= rectangle.rowStart && r < rectangle.rowEnd && rectangle.columnStart < rectangle.columnEnd;
}

// The floor under the camera, a row at a time: the lowest floor, then each plane in turn (a
// later one overwrites an earlier one), then each object (the floor rises to its top), then
// the terrain wherever it is higher.
class FloorRows
{
public:
	FloorRows(const CameraGridTerrain& terrain, L_ValueList<CCameraPlane>& planes, const std::vector<L_OrientedBox>& raisers)
		: m_terrain(terrain)
	{
		for (L_ValueList<CCameraPlane>::Node* node = planes.GetHead(); node != nullptr; node = node->next)
			m_planes.push_back(ClampPlane(node->element, terrain.columns, terrain.rows));
		m_raisers.reserve(raisers.size());
		for (const L_OrientedBox& box : raisers)
			m_raisers.push_back(RaiserStamp(box, terrain.columns, terrain.rows));
	}

	void Make(uint32_t r, float* row) const
	{
		const uint32_t columns = m_terrain.columns;
		std::fill(row, row + columns, CameraFloorLowest);
		for (const FloorStamp& plane : m_planes)
			if (CoversRow(plane.rectangle, r))
				std::fill(row + plane.rectangle.columnStart, row + plane.rectangle.columnEnd, plane.height);
		for (const FloorStamp& raiser : m_raisers)
			if (CoversRow(raiser.rectangle, r))
				for (uint32_t c = raiser.rectangle.columnStart; c < raiser.rectangle.columnEnd; ++c)
					row[c] = std::max(row[c], raiser.height);
		const size_t stride = m_terrain.stride;
		const float* heights = m_terrain.heights + size_t(r) * columns * stride;
		for (uint32_t c = 0; c < columns; ++c)
			row[c] = std::max(heights[c * stride], row[c]);
	}

private:
	const CameraGridTerrain& m_terrain;
	std::vector<FloorStamp> m_planes, m_raisers;
};

// A window's mean is its values summed in single precision row by row, each row from left to
// right, then divided by how many lie on the grid. A float sum depends on its order, so every
// faster form keeps this one to give the same grid for the same world. The rows handed to the
// sums carry zeros beyond the grid on both sides: a sum starts at +0 and can never become -0,
// so adding +0 leaves it as it was to the bit, and a window at the edge can be summed whole
// over the zeros. The count still holds only the values on the grid.
constexpr int64_t Reach = CameraSmoothingReach;
constexpr uint32_t Window = 2 * Reach + 1;
// Smoothed values made together: eight independent chains of four lanes, where one chain would
// wait on each of its additions.
constexpr uint32_t SmoothLanes = 32;
// Halved values made together.
constexpr uint32_t HalveLanes = 4;

uint32_t OnGrid(int64_t centre, int64_t reach, uint32_t limit)
{
	return uint32_t(std::min<int64_t>(centre + reach, int64_t(limit) - 1) - std::max<int64_t>(centre - reach, 0) + 1);
}

// How many values of each window of a row lie on the grid, as the divisor of its mean.
void WindowCounts(uint32_t rowCount, const std::vector<uint32_t>& columnsOnGrid, std::vector<float>& counts)
{
	for (size_t i = 0; i < counts.size(); ++i)
		counts[i] = float(int64_t(rowCount) * columnsOnGrid[i]);
}

// Smoothed values c to c + SmoothLanes - 1 of one row into out; rows[y] points at column -Reach
// of the y-th floor row of the window.
void SmoothLaneBlock(const float* const* rows, uint32_t rowCount, uint32_t c, const float* counts, float* out)
{
#if L_HAVE_SSE
	// Named one by one so that all eight stay in registers.
	static_assert(SmoothLanes == 32);
	__m128 s0 = _mm_setzero_ps(), s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0, s6 = s0, s7 = s0;
	for (uint32_t y = 0; y < rowCount; ++y)
	{
		const float* row = rows[y] + c;
		for (uint32_t x = 0; x < Window; ++x, ++row)
		{
			s0 = _mm_add_ps(s0, _mm_loadu_ps(row));
			s1 = _mm_add_ps(s1, _mm_loadu_ps(row + 4));
			s2 = _mm_add_ps(s2, _mm_loadu_ps(row + 8));
			s3 = _mm_add_ps(s3, _mm_loadu_ps(row + 12));
			s4 = _mm_add_ps(s4, _mm_loadu_ps(row + 16));
			s5 = _mm_add_ps(s5, _mm_loadu_ps(row + 20));
			s6 = _mm_add_ps(s6, _mm_loadu_ps(row + 24));
			s7 = _mm_add_ps(s7, _mm_loadu_ps(row + 28));
		}
	}
	const __m128 sums[] = {s0, s1, s2, s3, s4, s5, s6, s7};
	for (uint32_t j = 0; j < SmoothLanes / 4; ++j)
		_mm_storeu_ps(out + 4 * j, _mm_div_ps(sums[j], _mm_loadu_ps(counts + 4 * j)));
#else
	float sums[SmoothLanes] = {};
	for (uint32_t y = 0; y < rowCount; ++y)
	{
		const float* row = rows[y] + c;
		for (uint32_t x = 0; x < Window; ++x)
			for (uint32_t lane = 0; lane < SmoothLanes; ++lane)
				sums[lane] += row[x + lane];
	}
	for (uint32_t lane = 0; lane < SmoothLanes; ++lane)
		out[lane] = sums[lane] / counts[lane];
#endif
}

// Halved values i to i + HalveLanes - 1 of one row into out: each the mean of smoothed columns
// 2i - 1 to 2i + 1 of the given rows, which point at column 0 with a zero before it.
void HalveLaneBlock(const float* const* rows, uint32_t rowCount, uint32_t i, const float* counts, float* out)
{
#if L_HAVE_SSE
	__m128 sum = _mm_setzero_ps();
	for (uint32_t y = 0; y < rowCount; ++y)
	{
		const float* p = rows[y] + 2 * int64_t(i) - 1;
		const __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4);
		const __m128 c = _mm_loadu_ps(p + 2), d = _mm_loadu_ps(p + 6);
		sum = _mm_add_ps(sum, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))); // column 2i - 1
		sum = _mm_add_ps(sum, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))); // 2i
		sum = _mm_add_ps(sum, _mm_shuffle_ps(c, d, _MM_SHUFFLE(2, 0, 2, 0))); // 2i + 1
	}
	_mm_storeu_ps(out, _mm_div_ps(sum, _mm_loadu_ps(counts)));
#else
	float sums[HalveLanes] = {};
	for (uint32_t y = 0; y < rowCount; ++y)
		for (uint32_t lane = 0; lane < HalveLanes; ++lane)
		{
			const float* p = rows[y] + 2 * int64_t(i + lane) - 1;
			sums[lane] += p[0];
			sums[lane] += p[1];
			sums[lane] += p[2];
		}
	for (uint32_t lane = 0; lane < HalveLanes; ++lane)
		out[lane] = sums[lane] / counts[lane];
#endif
}

// Runs a kernel over a row of lane blocks, from the rows y0 to y1 that slot(y) gives: each
// block's values take the counts of their windows that lie on the grid.
template <uint32_t Lanes, typename Slot, typename Kernel>
void RunLaneBlocks(uint32_t y0, uint32_t y1, Slot slot, const std::vector<uint32_t>& columnsOnGrid,
	std::vector<float>& counts, uint32_t width, float* out, Kernel kernel)
{
	static_assert(Window >= 3); // the halving reads three rows
	const float* rows[Window];
	for (uint32_t y = y0; y <= y1; ++y)
		rows[y - y0] = slot(y);
	const uint32_t rowCount = y1 - y0 + 1;
	WindowCounts(rowCount, columnsOnGrid, counts);
	for (uint32_t i = 0; i < width; i += Lanes)
		kernel(rows, rowCount, i, counts.data() + i, out + i);
}

// The halving, fed the smoothed rows in order. It keeps the last three (a halved row reads
// smoothed rows 2j - 1 to 2j + 1) and writes each halved row as soon as its last one arrives.
class Halver
{
public:
	Halver(uint32_t columns, uint32_t rows, float* grid)
		: m_columns(columns), m_rows(rows), m_halfColumns(columns / 2 + 1), m_grid(grid),
		  m_rowLength(1 + columns + 2 * HalveLanes + 8), m_ring(3 * size_t(m_rowLength), 0.0f),
		  m_counts(m_halfColumns + HalveLanes), m_out(m_halfColumns + HalveLanes)
	{
		for (uint32_t i = 0; i < m_halfColumns; ++i)
			m_columnsOnGrid.push_back(OnGrid(2 * int64_t(i), 1, columns));
		m_columnsOnGrid.resize(m_halfColumns + HalveLanes, 1);
	}

	void Take(uint32_t y, const float* smoothed)
	{
		std::memcpy(Slot(y), smoothed, m_columns * sizeof(float));
		for (; m_next <= m_rows / 2 && std::min(2 * m_next + 1, m_rows - 1) <= y; ++m_next)
			HalveRow(m_next);
	}

private:
	float* Slot(uint32_t y) { return m_ring.data() + size_t(y % 3) * m_rowLength + 1; }

	void HalveRow(uint32_t j)
	{
		const uint32_t y0 = j == 0 ? 0 : 2 * j - 1, y1 = std::min(2 * j + 1, m_rows - 1);
		const auto slot = [this](uint32_t y)
		{ return Slot(y); };
		RunLaneBlocks<HalveLanes>(y0, y1, slot, m_columnsOnGrid, m_counts, m_halfColumns, m_out.data(), HalveLaneBlock);
		std::copy_n(m_out.data(), m_halfColumns, m_grid + size_t(j) * m_halfColumns);
	}

	uint32_t m_columns, m_rows, m_halfColumns;
	float* m_grid;
	uint32_t m_next = 0; // the next halved row to write
	size_t m_rowLength; // a zero, the row, and zeros for the last lanes' reads
	std::vector<float> m_ring;
	std::vector<uint32_t> m_columnsOnGrid;
	std::vector<float> m_counts, m_out;
};

// The smoothed floor, handed to take(y, row) a row at a time in order. The floor rows of the
// window are kept in a ring of Window rows, each with Reach zeros before it and enough after it
// for the last lanes' reads.
template <typename Take>
void SmoothFloor(const CameraGridTerrain& terrain, L_ValueList<CCameraPlane>& planes,
	const std::vector<L_OrientedBox>& raisers, Take take)
{
	const FloorRows floorRows(terrain, planes, raisers);
	const uint32_t columns = terrain.columns, rows = terrain.rows;
	if (columns == 0 || rows == 0)
		return;
	const uint32_t blocks = (columns + SmoothLanes - 1) / SmoothLanes;
	const size_t rowLength = size_t(Reach) + blocks * SmoothLanes + Window;
	std::vector<float> ring(Window * rowLength, 0.0f);
	const auto slot = [&](uint32_t y)
	{ return ring.data() + size_t(y % Window) * rowLength; };

	std::vector<uint32_t> columnsOnGrid(blocks * SmoothLanes, 1);
	for (uint32_t c = 0; c < columns; ++c)
		columnsOnGrid[c] = OnGrid(c, Reach, columns);
	std::vector<float> counts(columnsOnGrid.size()), smoothed(columnsOnGrid.size());

	uint32_t made = 0; // floor rows made so far
	for (uint32_t r = 0; r < rows; ++r)
	{
		const uint32_t r0 = uint32_t(std::max<int64_t>(r - Reach, 0)), r1 = uint32_t(std::min<int64_t>(r + Reach, rows - 1));
		for (; made <= r1; ++made)
			floorRows.Make(made, slot(made) + Reach);
		RunLaneBlocks<SmoothLanes>(r0, r1, slot, columnsOnGrid, counts, columns, smoothed.data(), SmoothLaneBlock);
		take(r, static_cast<const float*>(smoothed.data()));
	}
}
}

void ComputeSmoothedCameraFloor(const CameraGridTerrain& terrain, L_ValueList<CCameraPlane>& planes,
	const std::vector<L_OrientedBox>& raisers, std::vector<float>& smoothed)
{
	const uint32_t columns = terrain.columns;
	smoothed.resize(size_t(columns) * terrain.rows);
	SmoothFloor(terrain, planes, raisers, [&](uint32_t r, const float* row)
		{ std::copy_n(row, columns, smoothed.data() + size_t(r) * columns); });
}

void HalveCameraFloor(const std::vector<float>& smoothed, uint32_t columns, uint32_t rows, std::vector<float>& grid)
{
	grid.assign(size_t(columns / 2 + 1) * (rows / 2 + 1), 0.0f);
	Halver halver(columns, rows, grid.data());
	for (uint32_t r = 0; r < rows; ++r)
		halver.Take(r, smoothed.data() + size_t(r) * columns);
}

size_t CameraHeightGridSize(uint32_t columns, uint32_t rows)
{
	return columns <= 2 || rows <= 2 ? 0 : size_t(columns / 2 + 1) * (rows / 2 + 1);
}

bool ComputeCameraHeightGrid(const CameraGridTerrain& terrain, L_ValueList<CCameraPlane>& planes,
	const std::vector<L_OrientedBox>& raisers, std::span<float> grid)
{
	const size_t size = CameraHeightGridSize(terrain.columns, terrain.rows);
	if (size == 0 || grid.size() != size)
	{
		// Nothing to write, but the planes are clamped as a computed grid would clamp them.
		for (L_ValueList<CCameraPlane>::Node* node = planes.GetHead(); node != nullptr; node = node->next)
			ClampPlane(node->element, terrain.columns, terrain.rows);
		return false;
	}
	Halver halver(terrain.columns, terrain.rows, grid.data());
	SmoothFloor(terrain, planes, raisers, [&halver](uint32_t r, const float* row)
		{ halver.Take(r, row); });
	return true;
}

bool ComputeCameraHeightGrid(const CameraGridTerrain& terrain, L_ValueList<CCameraPlane>& planes,
	const std::vector<L_OrientedBox>& raisers, std::vector<float>& grid)
{
	const size_t size = CameraHeightGridSize(terrain.columns, terrain.rows);
	if (size == 0)
		return ComputeCameraHeightGrid(terrain, planes, raisers, std::span<float>());
	grid.resize(size);
	return ComputeCameraHeightGrid(terrain, planes, raisers, std::span<float>(grid));
}
