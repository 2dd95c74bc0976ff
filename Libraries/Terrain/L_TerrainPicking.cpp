// L_Terrain: the segment, ray and sphere queries and the height and normal at a point.
#include "L_Terrain.h"

#include "L_TerrainGridIndex.h"
#include "L_TriangleTests.h"

#include <cmath>

namespace
{
// A multiple of the direction's own length, not a distance: a direction of length 1 reaches 1000
// units, one of length 0.5 only 500.
constexpr float PickLength = 1000.0f;
constexpr float EdgeMargin = 0.01f; // picking keeps this far inside the far edges

// A walk bound: truncated toward zero and clamped to 0..last, so a bound a rounding step
// outside the grid (or a NaN) still names a cell.
int32_t WalkCell(float scaled, uint32_t last)
{
	// Written as a negation because comparisons with NaN are false, so NaN ends here; with scaled
	// <= 0.0f it would pass on to the integer cast.
	if (!(scaled > 0.0f))
		return 0;
	if (scaled >= float(last))
		return int32_t(last);
	return int32_t(scaled);
}
}

// Finds the grid cell under the point and evaluates the plane of whichever of its two triangles
// holds it. Past the last row or column it returns 0 and leaves normal untouched, so a 0 alone
// does not tell a miss from ground at height 0.
float L_Terrain::GetHeightAndNormalAt(float x, float y, L_Vector& normal) const
{
	const uint32_t c = TerrainGridIndex(x * m_extent.inverseSpacing);
	const uint32_t r = TerrainGridIndex(y * m_extent.inverseSpacing);
	if (c > m_extent.columns || r > m_extent.rows)
		return 0.0f;
	const float s = m_extent.spacing;
	const L_TerrainVertex& vertex = m_vertices[VertexIndex(c, r)];
	// The diagonal runs where the two offsets inside the cell add up to the spacing. With spacing
	// 2, offsets 1 and 0.5 give 1.5 and take the lower plane; 1.5 and 1 give 2.5 and take the
	// upper.
	const L_Plane& plane = std::fmod(x, s) + std::fmod(y, s) < s ? vertex.lowerPlane : vertex.upperPlane;
	normal = plane.normal;
	return plane.HeightAt(x, y);
}

// Unlike GetHeightAndNormalAt this clamps the indices instead of giving up, so normal is written
// for a point past the far edges too.
void L_Terrain::GetNormalAt(float x, float y, L_Vector& normal) const
{
	const uint32_t c = TerrainClampIndex(TerrainGridIndex(x * m_extent.inverseSpacing), m_extent.columns);
	const uint32_t r = TerrainClampIndex(TerrainGridIndex(y * m_extent.inverseSpacing), m_extent.rows);
	const float s = m_extent.spacing;
	const L_TerrainVertex& vertex = m_vertices[VertexIndex(c, r)];
	normal = (std::fmod(x, s) + std::fmod(y, s) < s ? vertex.lowerPlane : vertex.upperPlane).normal;
}

bool L_Terrain::IntersectRay(const L_Vector& start, const L_Vector& direction, L_Vector& hit, L_Vector* normal) const
{
	L_Box segment;
	segment.min = start;
	segment.max = start + direction * PickLength;
	return IntersectSegment(segment, hit, normal);
}

// Handles a segment with no horizontal extent by comparing the ground height at its x, y with its
// z range. hit and normal are written only on success.
bool L_Terrain::IntersectVertical(const L_Box& segment, L_Vector& hit, L_Vector* normal) const
{
	const float x = segment.min.x, y = segment.min.y;
	if (x < 0.0f || x > m_extent.width || y < 0.0f || y > m_extent.height || m_vertices.empty())
		return false;
	L_Vector planeNormal;
	const float h = GetHeightAndNormalAt(x, y, planeNormal);
	// min and max are the segment's start and end, not sorted bounds, so the z range has to be
	// ordered here.
	const float low = std::fmin(segment.min.z, segment.max.z), high = std::fmax(segment.min.z, segment.max.z);
	if (!(h >= low && h <= high))
		return false;
	hit = L_Vector(x, y, h);
	if (normal != nullptr)
		*normal = planeNormal;
	return true;
}

// Needs c below columns and r below rows, since it also reads the next vertex and the next row. A
// row holds columns + 1 vertices, which is why up adds that much.
void L_Terrain::CellCorners(uint32_t c, uint32_t r, L_Vector (&corners)[4]) const
{
	const float s = m_extent.spacing;
	const uint32_t n = VertexIndex(c, r), up = n + m_extent.columns + 1;
	const float x0 = float(c) * s, x1 = float(c + 1) * s, y0 = float(r) * s, y1 = float(r + 1) * s;
	corners[0] = L_Vector(x0, y0, m_vertices[n].height); // P00
	corners[1] = L_Vector(x1, y0, m_vertices[n + 1].height); // P10
	corners[2] = L_Vector(x0, y1, m_vertices[up].height); // P01
	corners[3] = L_Vector(x1, y1, m_vertices[up + 1].height); // P11
}

namespace
{
bool HitTriangle(const L_Plane& plane, const L_Vector& a, const L_Vector& b, const L_Vector& c, const L_Box& segment,
	L_Vector& hit, L_Vector* normal)
{
	if (!IntersectSegmentTriangle(segment.min, segment.max, a, b, c, plane, hit))
		return false;
	if (normal != nullptr)
		*normal = plane.normal;
	return true;
}
}

// The two triangles share the P10 to P01 edge. The || stops at the first hit, so when the segment
// crosses both, the lower one's point is returned.
bool L_Terrain::IntersectCellLowerFirst(uint32_t n, const L_Vector (&p)[4], const L_Box& segment, L_Vector& hit, L_Vector* normal) const
{
	const L_TerrainVertex& vertex = m_vertices[CheckedIndex(n)];
	return HitTriangle(vertex.lowerPlane, p[0], p[1], p[2], segment, hit, normal) ||
		HitTriangle(vertex.upperPlane, p[1], p[3], p[2], segment, hit, normal);
}

bool L_Terrain::IntersectCellUpperFirst(uint32_t n, const L_Vector (&p)[4], const L_Box& segment, L_Vector& hit, L_Vector* normal) const
{
	const L_TerrainVertex& vertex = m_vertices[CheckedIndex(n)];
	return HitTriangle(vertex.upperPlane, p[1], p[3], p[2], segment, hit, normal) ||
		HitTriangle(vertex.lowerPlane, p[0], p[1], p[2], segment, hit, normal);
}

bool L_Terrain::TestCell(uint32_t c, uint32_t r, const L_Box& segment, bool byRows, float dx, float dy, L_Vector& hit,
	L_Vector* normal) const
{
	L_Vector corners[4];
	CellCorners(c, r, corners);
	// The part of the segment over the cell gives the height range worth testing; a part
	// that misses the cell keeps the whole segment, which only tests more.
	L_Box part = segment;
	ClipSegmentX(part, corners[0].x, corners[1].x);
	ClipSegmentY(part, corners[0].y, corners[2].y);
	const float zmin = std::fmin(part.min.z, part.max.z), zmax = std::fmax(part.min.z, part.max.z);
	bool allBelow = true, allAbove = true;
	for (const L_Vector& corner : corners)
	{
		// Strict comparisons keep a corner that just touches the range. Corners at 1, 2, 2 and 3
		// under a part spanning 3.5 to 6 are all below, so the cell is skipped without a triangle
		// test.
		allBelow = allBelow && corner.z < zmin;
		allAbove = allAbove && corner.z > zmax;
	}
	if (allBelow || allAbove)
		return false;
	const uint32_t n = VertexIndex(c, r);
	const bool lowerFirst = byRows ? dx > 0.0f : !(dy > 0.0f);
	// The triangles get the segment as passed in, not the clipped part, which serves only the
	// height check.
	return lowerFirst ? IntersectCellLowerFirst(n, corners, segment, hit, normal)
					  : IntersectCellUpperFirst(n, corners, segment, hit, normal);
}

// Clips the segment to the grid, then visits the cells under it line by line from start to end and
// stops at the first cell that reports a hit.
bool L_Terrain::IntersectSegment(const L_Box& segment, L_Vector& hit, L_Vector* normal) const
{
	if (m_vertices.empty())
		return false;
	L_Box clipped = segment;
	if (!ClipSegmentX(clipped, 0.0f, m_extent.width - EdgeMargin) || !ClipSegmentY(clipped, 0.0f, m_extent.height - EdgeMargin))
		return false;
	const L_Vector& start = clipped.min;
	const L_Vector& end = clipped.max;
	const float s = m_extent.spacing, inverse = m_extent.inverseSpacing;
	const uint32_t lastColumn = m_extent.columns - 1, lastRow = m_extent.rows - 1;
	const float dx = end.x - start.x, dy = end.y - start.y;
	if (dx == 0.0f && dy == 0.0f)
		return IntersectVertical(clipped, hit, normal);
	const int32_t stepX = dx > 0.0f ? 1 : -1, stepY = dy > 0.0f ? 1 : -1;
	// A line is a row when x changes more than y, otherwise a column, ties included. The major
	// axis, across the lines, is therefore the one with the smaller change, which keeps the number
	// of lines low.
	const bool byRows = std::fabs(dx) > std::fabs(dy);

	// The walk runs along the major axis one line of cells at a time; a and b are where the
	// segment enters and leaves the line along the minor axis.
	const float startMajor = byRows ? start.y : start.x, startMinor = byRows ? start.x : start.y;
	const float endMinor = byRows ? end.x : end.y;
	const float dMajor = byRows ? dy : dx, dMinor = byRows ? dx : dy;
	const uint32_t lastMajor = byRows ? lastRow : lastColumn, lastMinor = byRows ? lastColumn : lastRow;
	const int32_t stepMajor = byRows ? stepY : stepX, stepMinor = byRows ? stepX : stepY;
	const int32_t first = WalkCell(startMajor * inverse, lastMajor);
	int32_t last = WalkCell((byRows ? end.y : end.x) * inverse, lastMajor);
	// Rounding may put the end cell behind the first one. The loop leaves only on line == last, so
	// it would step away from last and never meet it.
	if ((last - first) * stepMajor < 0)
		last = first;

	float a = startMinor, b = endMinor, advance = 0.0f;
	if (dMajor != 0.0f)
	{
		// The first line is left at its upper edge when walking up and at its lower edge when
		// walking down. With spacing 1, start (0.5, 0.5) and end (6.5, 2.5), b is 0.5 + 6 * 0.5 /
		// 2 = 2 and advance is 3, so the rows cover x from 0.5 to 2, 2 to 5 and 5 to 6.5.
		const int32_t boundary = dMajor > 0.0f ? first + 1 : first;
		b = startMinor + dMinor * (s * float(boundary) - startMajor) / dMajor;
		advance = s * dMinor / std::fabs(dMajor);
	}
	for (int32_t line = first;; line += stepMajor)
	{
		// The last line usually ends before its far edge, so b overshoots: in the example above it
		// reaches 8 and is cut back to 6.5.
		if ((dMinor > 0.0f && b > endMinor) || (dMinor < 0.0f && b < endMinor))
			b = endMinor;
		const int32_t from = WalkCell(a * inverse, lastMinor);
		int32_t to = WalkCell(b * inverse, lastMinor);
		if ((to - from) * stepMinor < 0)
			to = from;
		for (int32_t cell = from;; cell += stepMinor)
		{
			const uint32_t c = uint32_t(byRows ? cell : line), r = uint32_t(byRows ? line : cell);
			if (TestCell(c, r, clipped, byRows, dx, dy, hit, normal))
				return true;
			if (cell == to)
				break;
		}
		// Tested after the line's cells, so the last line is walked too, whichever way the steps
		// go.
		if (line == last)
			break;
		a = b;
		b += advance;
	}
	return false;
}

// Tests both triangles of each cell under the sphere's bounding square, row by row, and returns
// the first contact found, which need not be the nearest.
bool L_Terrain::IntersectSphere(const L_Vector& centre, float radius, L_Vector& contact, L_Vector* normal) const
{
	if (m_vertices.empty())
		return false;
	const float maxX = m_extent.width - EdgeMargin, maxY = m_extent.height - EdgeMargin;
	// The negated form also turns away a NaN centre or radius.
	if (!(centre.x + radius >= 0.0f && centre.x - radius <= maxX && centre.y + radius >= 0.0f && centre.y - radius <= maxY))
		return false;
	const float inverse = m_extent.inverseSpacing;
	const float x0 = std::fmax(centre.x - radius, 0.0f), x1 = std::fmin(centre.x + radius, maxX);
	const float y0 = std::fmax(centre.y - radius, 0.0f), y1 = std::fmin(centre.y + radius, maxY);
	const uint32_t c0 = uint32_t(WalkCell(x0 * inverse, m_extent.columns - 1)), c1 = uint32_t(WalkCell(x1 * inverse, m_extent.columns - 1));
	const uint32_t r0 = uint32_t(WalkCell(y0 * inverse, m_extent.rows - 1)), r1 = uint32_t(WalkCell(y1 * inverse, m_extent.rows - 1));
	for (uint32_t r = r0; r <= r1; ++r)
		for (uint32_t c = c0; c <= c1; ++c)
		{
			L_Vector p[4];
			CellCorners(c, r, p);
			if (IntersectSphereTriangle(p[0], p[2], p[1], centre, radius, contact) ||
				IntersectSphereTriangle(p[1], p[3], p[2], centre, radius, contact))
			{
				if (normal != nullptr)
					GetNormalAt(contact.x, contact.y, *normal);
				return true;
			}
		}
	return false;
}
