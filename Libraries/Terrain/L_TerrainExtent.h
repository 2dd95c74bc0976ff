// The grid facts every sub-table of the terrain copies: spacing and its inverse, the extents in
// world units and the cell counts W and H.
#pragma once

#include <cstdint>

// The most cells a terrain has along a side: its records and trees stay addressable and
// allocatable.
constexpr uint32_t TerrainMaxCellsPerSide = 4096;

struct L_TerrainExtent
{
	float spacing = 0.0f;
	float inverseSpacing = 0.0f;
	float width = 0.0f;
	float height = 0.0f;
	uint32_t columns = 0; // W
	uint32_t rows = 0; // H
};

// Cells of size cell over count grid cells, the last one partial: ceil(count / cell).
inline uint32_t TerrainCellsOver(uint32_t count, uint32_t cell)
{
	return count / cell + (count % cell != 0 ? 1 : 0);
}
