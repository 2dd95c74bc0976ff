// A grid of 32-bit values over the terrain's cells that the terrain creates, saves and loads;
// nothing else reads it yet.
#pragma once

#include "L_TerrainExtent.h"

#include <cstdint>
#include <vector>

class L_File;

class L_TerrainValueGrid
{
public:
	static constexpr uint32_t RecordVersion = 100;

	bool Create(const L_TerrainExtent& extent, uint32_t cellWidth, uint32_t cellHeight); // false for 0
	void Clear();

	int32_t GetValue(uint32_t column, uint32_t row) const { return m_values[column + row * m_columns]; }
	void SetValue(uint32_t column, uint32_t row, int32_t value) { m_values[column + row * m_columns] = value; }

	bool WriteToFile(L_File& file) const;
	bool ReadFromFile(L_File& file, const L_TerrainExtent& extent);

	uint32_t GetCellWidth() const { return m_cellWidth; }
	uint32_t GetCellHeight() const { return m_cellHeight; }
	uint32_t GetColumns() const { return m_columns; }
	uint32_t GetRows() const { return m_rows; }

private:
	uint32_t m_cellWidth = 0, m_cellHeight = 0;
	uint32_t m_columns = 0, m_rows = 0;
	L_TerrainExtent m_extent;
	std::vector<int32_t> m_values; // -1 when created
	std::vector<uint8_t> m_marks; // zero, never saved
};
