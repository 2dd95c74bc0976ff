#include "FootprintCells.h"

#include "L_OrientedBox.h"
#include "L_Terrain.h"

#include <cmath>

namespace
{
// No footprint needs more steps along a side than this (4096 cells of two steps each, with
// room); it keeps a huge or broken box from walking for ever.
constexpr float MaxSideSteps = 16384.0f;

// A step of half a cell along the side from `from` to `to` (in the ground plane), and how many
// points the side takes: trunc(length / step + 1), at least 1.
void SideSteps(const L_Vector& from, const L_Vector& to, float halfCell, float& stepX, float& stepY, uint32_t& count)
{
	const float dx = to.x - from.x, dy = to.y - from.y;
	const float length = std::sqrt(dx * dx + dy * dy);
	stepX = 0.0f;
	stepY = 0.0f;
	if (length > 0.0f)
	{
		stepX = dx / length * halfCell;
		stepY = dy / length * halfCell;
	}
	const float points = length / halfCell + 1.0f;
	count = points >= 1.0f ? uint32_t(points < MaxSideSteps ? points : MaxSideSteps) : 1;
}
}

void GetFootprintCells(L_ValueList<FootprintCell>& cells, const L_OrientedBox& box, const L_Terrain& terrain)
{
	cells.Clear();
	L_Vector corners[4];
	box.GetFootprintCorners(corners, 0.0f);
	const float halfCell = terrain.GetSpacing() * 0.5f;
	float ax, ay, bx, by;
	uint32_t na, nb;
	SideSteps(corners[0], corners[2], halfCell, ax, ay, na);
	SideSteps(corners[0], corners[1], halfCell, bx, by, nb);
	for (uint32_t i = 0; i < na; ++i)
	{
		float px = corners[0].x + ax * float(i);
		float py = corners[0].y + ay * float(i);
		for (uint32_t j = 0; j < nb; ++j)
		{
			// Points off the low edges belong to the first column or row, not (as the terrain's
			// conversion would have it) to the last.
			uint32_t column = 0, row = 0;
			terrain.WorldToCell(px > 0.0f ? px : 0.0f, py > 0.0f ? py : 0.0f, column, row);
			cells.PushFront({uint16_t(column), uint16_t(row)});
			px += bx;
			py += by;
		}
	}
}
