#include "FootprintCells.h"

#include "L_OrientedBox.h"
#include "L_Terrain.h"

#include <cmath>

namespace
{
// No footprint needs more points along a side than this (4096 cells of two steps each, with
// room); it keeps a huge or broken box from walking for ever.
constexpr float MaxSidePoints = 16384.0f;

// The points along one side of the footprint, from its first corner toward `to`: every half
// cell, trunc(length / half cell + 1) of them (at least 1), and then the far corner itself when
// the steps stop short of it. Without that last point a cell whose centre lies just inside the
// far side of a turned box can fall between two steps and be missed.
struct SideWalk
{
	float unitX = 0.0f, unitY = 0.0f; // direction of the side
	float halfCell = 0.0f;
	float length = 0.0f;
	uint32_t steps = 1; // points a half cell apart
	uint32_t points = 1; // steps, and the far corner when they fall short of it

	SideWalk(const L_Vector& from, const L_Vector& to, float half)
	{
		const float dx = to.x - from.x, dy = to.y - from.y;
		length = std::sqrt(dx * dx + dy * dy);
		halfCell = half;
		if (length > 0.0f)
		{
			unitX = dx / length;
			unitY = dy / length;
		}
		const float count = length / halfCell + 1.0f;
		steps = count >= 1.0f ? uint32_t(count < MaxSidePoints ? count : MaxSidePoints) : 1;
		points = float(steps - 1) * halfCell < length && steps < MaxSidePoints ? steps + 1 : steps;
	}

	// How far along the side point i lies.
	float Distance(uint32_t i) const { return i < steps ? float(i) * halfCell : length; }
};
}

void GetFootprintCells(L_ValueList<FootprintCell>& cells, const L_OrientedBox& box, const L_Terrain& terrain)
{
	cells.Clear();
	L_Vector corners[4];
	box.GetFootprintCorners(corners, 0.0f);
	const float halfCell = terrain.GetSpacing() * 0.5f;
	const SideWalk a(corners[0], corners[2], halfCell);
	const SideWalk b(corners[0], corners[1], halfCell);
	for (uint32_t i = 0; i < a.points; ++i)
	{
		const float da = a.Distance(i);
		for (uint32_t j = 0; j < b.points; ++j)
		{
			const float db = b.Distance(j);
			const float px = corners[0].x + a.unitX * da + b.unitX * db;
			const float py = corners[0].y + a.unitY * da + b.unitY * db;
			// Points off the low edges belong to the first column or row, not (as the terrain's
			// conversion would have it) to the last.
			uint32_t column = 0, row = 0;
			terrain.WorldToCell(px > 0.0f ? px : 0.0f, py > 0.0f ? py : 0.0f, column, row);
			cells.PushFront({uint16_t(column), uint16_t(row)});
		}
	}
}
