// The terrain cells under the ground rectangle of a turned box, as placed objects paint their
// impassable footprint into a passability layer's allow mask.
#pragma once

#include "L_ValueList.h"

#include <cstdint>

class L_OrientedBox;
class L_Terrain;

struct FootprintCell
{
	uint16_t x = 0;
	uint16_t y = 0;
};

// Empties the list and fills it by walking the footprint in half-cell steps along both of its
// sides, up to and including its far sides, newest cell first. Every cell whose centre lies in
// the footprint is listed, and only cells that meet it; a cell may be listed more than once. A
// footprint smaller than half a cell still gives its cell.
void GetFootprintCells(L_ValueList<FootprintCell>& cells, const L_OrientedBox& box, const L_Terrain& terrain);
