// The tile-type letters of the terrain: one byte per table cell (a tile corner), set by the
// texture painting tools; the letter picks the tile-set entry of a point and, four together,
// the tile type of a tile.
#pragma once

#include "L_TerrainExtent.h"

#include <cstdint>
#include <vector>

class L_File;

class L_TerrainTileTable
{
public:
	static constexpr uint32_t RecordVersion = 101;

	// Cells of cellWidth x cellHeight vertices over the W + 1 by H + 1 vertices; false for 0.
	bool Create(const L_TerrainExtent& extent, uint32_t cellWidth, uint32_t cellHeight);
	void Clear();

	void SetTileType(uint32_t x, uint32_t y, uint8_t type) { m_types[CellAt(x, y)] = type; }
	uint8_t GetTileType(uint32_t x, uint32_t y) const { return m_types[CellAt(x, y)]; }
	uint8_t GetTileTypeAt(float worldX, float worldY) const;
	// The four corner letters of the tile at (x, y): upper left in bits 24-31, upper right
	// 16-23, lower left 8-15, lower right 0-7.
	uint32_t GetCornerKey(uint32_t x, uint32_t y) const;

	bool WriteToFile(L_File& file) const;
	bool ReadFromFile(L_File& file, const L_TerrainExtent& extent); // versions 100 and 101

	uint32_t GetCellWidth() const { return m_cellWidth; }
	uint32_t GetCellHeight() const { return m_cellHeight; }
	uint32_t GetColumns() const { return m_columns; }
	uint32_t GetRows() const { return m_rows; }
	bool IsCreated() const { return !m_types.empty(); }

private:
	uint32_t CellAt(uint32_t x, uint32_t y) const;
	uint8_t TypeOf(uint32_t column, uint32_t row) const { return m_types[column + row * m_columns]; }

	uint32_t m_cellWidth = 0, m_cellHeight = 0;
	uint32_t m_columns = 0, m_rows = 0;
	L_TerrainExtent m_extent;
	std::vector<uint8_t> m_types; // row by row
};
