/*
 * Stores one type byte per table cell and finds it from vertex or world coordinates. Create sizes
 * the table, CellAt turns a vertex into a clamped index, and GetCornerKey packs four neighbouring
 * cells into one word. Lookups need a successful Create, because CellAt divides by cell sizes that
 * Clear sets to zero.
 */
#include "L_TerrainTileTable.h"

#include "L_File.h"
#include "L_TerrainGridIndex.h"
#include "L_TerrainReadError.h"

bool L_TerrainTileTable::Create(const L_TerrainExtent& extent, uint32_t cellWidth, uint32_t cellHeight)
{
	Clear();
	if (cellWidth == 0 || cellHeight == 0)
		return false;
	m_cellWidth = cellWidth;
	m_cellHeight = cellHeight;
	m_extent = extent;
	// The table covers vertices, one more than the terrain's cells along each side.
	m_columns = TerrainCellsOver(extent.columns + 1, cellWidth);
	m_rows = TerrainCellsOver(extent.rows + 1, cellHeight);
	m_types.assign(size_t(m_columns) * m_rows, 0);
	return true;
}

void L_TerrainTileTable::Clear()
{
	m_cellWidth = m_cellHeight = m_columns = m_rows = 0;
	m_extent = {};
	std::vector<uint8_t>().swap(m_types);
}

uint32_t L_TerrainTileTable::CellAt(uint32_t x, uint32_t y) const
{
	// Vertices beyond the last cell use the edge cell.
	const uint32_t column = TerrainClampIndex(x / m_cellWidth, m_columns - 1);
	const uint32_t row = TerrainClampIndex(y / m_cellHeight, m_rows - 1);
	return column + row * m_columns;
}

uint8_t L_TerrainTileTable::GetTileTypeAt(float worldX, float worldY) const
{
	return GetTileType(TerrainGridIndex(worldX * m_extent.inverseSpacing), TerrainGridIndex(worldY * m_extent.inverseSpacing));
}

uint32_t L_TerrainTileTable::GetCornerKey(uint32_t x, uint32_t y) const
{
	// The tile's far corners are the next column and row; a table one cell wide (or high) has
	// no next one and uses its only cell for both.
	const uint32_t column = TerrainClampIndex(x / m_cellWidth, m_columns >= 2 ? m_columns - 2 : 0);
	const uint32_t row = TerrainClampIndex(y / m_cellHeight, m_rows >= 2 ? m_rows - 2 : 0);
	const uint32_t nextColumn = TerrainClampIndex(column + 1, m_columns - 1);
	const uint32_t nextRow = TerrainClampIndex(row + 1, m_rows - 1);
	// The upper letters come from nextRow. Letters 1, 2, 3 and 4 for upper left, upper right,
	// lower left and lower right give 0x01020304.
	return uint32_t(TypeOf(column, nextRow)) << 24 | uint32_t(TypeOf(nextColumn, nextRow)) << 16 |
		uint32_t(TypeOf(column, row)) << 8 | uint32_t(TypeOf(nextColumn, row));
}

bool L_TerrainTileTable::WriteToFile(L_File& file) const
{
	// The extent and the table's column and row counts are not written; ReadFromFile derives the
	// counts again from the extent it is given.
	return file.WriteU32(RecordVersion) && file.WriteU32(m_cellWidth) && file.WriteU32(m_cellHeight) &&
		file.Write(m_types.data(), 1, m_types.size());
}

bool L_TerrainTileTable::ReadFromFile(L_File& file, const L_TerrainExtent& extent)
{
	Clear();
	uint32_t version = 0, cellWidth = 0, cellHeight = 0;
	if (!file.ReadU32(version))
		return false;
	if (version != 100 && version != RecordVersion)
		return RefuseTerrainRecord(TerrainLoadVersionError);
	if (!file.ReadU32(cellWidth) || !file.ReadU32(cellHeight) || cellWidth == 0 || cellHeight == 0)
		return false;
	const uint64_t columns = TerrainCellsOver(extent.columns + 1, cellWidth);
	const uint64_t rows = TerrainCellsOver(extent.rows + 1, cellHeight);
	// Version 100 stored the table without its last row and column.
	const uint64_t storedColumns = version == 100 ? columns - 1 : columns;
	const uint64_t storedRows = version == 100 ? rows - 1 : rows;
	// The size check precedes Create, so a record it refuses allocates nothing. The counts are
	// 64-bit to keep their product from wrapping.
	if (!TerrainFileHolds(file, storedColumns * storedRows, 1) || !Create(extent, cellWidth, cellHeight))
		return false;
	// Stored rows are placed at the full table's stride. A 5 x 5 table from version 100 holds 4 x
	// 4 bytes: its second row starts at m_types[5], and the last column and row keep the 0 from
	// Create.
	for (uint64_t row = 0; row < storedRows; ++row)
		if (!file.Read(&m_types[size_t(row * columns)], 1, size_t(storedColumns)))
			return false;
	return true;
}
