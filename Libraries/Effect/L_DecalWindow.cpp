// The decal's cell window and bounds: the square of terrain cells its mesh covers, the texture
// span and offsets that keep the image centred on the decal, and the box the frustum test uses.
#include "L_Decal.h"

#include "L_Terrain.h"

#include <cmath>

namespace
{
// A whole turn as the angle field holds it; at 0 or this angle the rectangle is not turned.
constexpr float WholeTurn = 6.2831855f;
// Half the diagonal of a unit square: the half extent of a square that encloses a rectangle
// of side max(w, h) at any angle.
constexpr float HalfDiagonal = 0.70710677f;
constexpr float Lift = 0.01f; // the mesh sits this far above the ground
constexpr float FloatMax = 3.4028235e38f;

// A rounded cell number held within the limit (a NaN takes the low end), so that no position,
// however far off the map, overflows the window arithmetic.
int32_t HeldCell(float rounded)
{
	if (!(rounded > -float(L_Decal::CellLimit)))
		return -L_Decal::CellLimit;
	if (!(rounded < float(L_Decal::CellLimit)))
		return L_Decal::CellLimit;
	return int32_t(rounded);
}

int32_t Clamp(int32_t v, int32_t low, int32_t high)
{
	if (v < low)
		return low;
	return v > high ? high : v;
}
}

void L_Decal::GetHalfExtents(float width, float height, float& halfX, float& halfY) const
{
	if (angle == 0.0f || angle == WholeTurn)
	{
		halfX = width * 0.5f;
		halfY = height * 0.5f;
		return;
	}
	halfX = halfY = (width > height ? width : height) * HalfDiagonal;
}

void L_Decal::ComputeCellWindow()
{
	if (terrain == nullptr || !terrain->IsCreated())
		return;
	const float w = currentWidth * scale.x;
	const float h = currentHeight * scale.y;
	// An empty (or undefined) size keeps the previous window.
	if (!(w > 0.0f) || !(h > 0.0f))
		return;
	float hx, hy;
	GetHalfExtents(w, h, hx, hy);
	const float s = terrain->GetSpacing();
	const float r = terrain->GetInverseSpacing();
	const float x = position.x;
	const float y = position.y;

	int32_t col0 = HeldCell(std::floor((x - hx) * r));
	int32_t row0 = HeldCell(std::floor((y - hy) * r));
	int32_t col1 = HeldCell(std::ceil((x + hx) * r));
	int32_t row1 = HeldCell(std::ceil((y + hy) * r));
	int32_t columns = col1 - col0;
	int32_t rows = row1 - row0;
	// The mesh's texture steps assume a square window.
	if (columns < rows)
	{
		col1 += rows - columns;
		columns = rows;
	}
	else if (rows < columns)
	{
		row1 += columns - rows;
		rows = columns;
	}

	spanU = float(columns) * s / w;
	spanV = float(rows) * s / h;
	stepU = columns != 0 ? spanU / float(columns) : 0.0f;
	stepV = rows != 0 ? spanV / float(rows) : 0.0f;
	offsetU = (x - s * float(int64_t(col0) + col1) * 0.5f) / w;
	offsetV = -(y - s * float(int64_t(row0) + row1) * 0.5f) / h;

	const int32_t W = int32_t(terrain->GetCellColumns());
	const int32_t H = int32_t(terrain->GetCellRows());
	clippedLeftColumns = col0 < 0 ? -col0 : 0;
	clippedTopRows = row1 > H ? row1 - H : 0;
	firstRow = Clamp(row0, 0, H);
	firstColumn = Clamp(col0, 0, W);
	rowCount = Clamp(row1, 0, H) - firstRow;
	columnCount = Clamp(col1, 0, W) - firstColumn;

	if (alwaysDraw == 0)
		ComputeBounds(hx, hy);
	dirty = 0;
}

void L_Decal::ComputeBounds(float halfX, float halfY)
{
	const L_Terrain& ground = *terrain;
	float low = FloatMax;
	float high = -FloatMax;
	// The lower-left vertex of every covered cell.
	for (int32_t row = firstRow; row < firstRow + rowCount; ++row)
		for (int32_t column = firstColumn; column < firstColumn + columnCount; ++column)
		{
			const float height = ground.GetVertexHeightXY(uint32_t(column), uint32_t(row));
			float z = height + Lift;
			if (drawnOnWaterSurface != 0)
			{
				float cx, cy;
				ground.CellToWorld(uint32_t(column), uint32_t(row), cx, cy);
				if (IsOverLake(cx, cy))
					z = GetWaterDepth(cx, cy) + height + Lift;
			}
			low = z < low ? z : low;
			high = z > high ? z : high;
		}
	float mid = 0.0f;
	halfHeight = 0.0f;
	if (rowCount != 0 && columnCount != 0)
	{
		mid = (high + low) * 0.5f;
		halfHeight = high - mid;
	}
	position.z = mid;
	bounds.max = position;
	bounds.min = L_Vector(halfX, halfY, halfHeight, 1.0f);
}
