/*
 * Creates, clears, saves and loads a grid of signed values laid over the terrain's cells. Loading
 * goes through Create, so the arrays are sized from the given extent before the values are read
 * into them.
 */
#include "L_TerrainValueGrid.h"

#include "L_File.h"
#include "L_TerrainReadError.h"

bool L_TerrainValueGrid::Create(const L_TerrainExtent& extent, uint32_t cellWidth, uint32_t cellHeight)
{
	Clear();
	if (cellWidth == 0 || cellHeight == 0)
		return false;
	m_cellWidth = cellWidth;
	m_cellHeight = cellHeight;
	m_extent = extent;
	// Counted over cells, not vertices, so the extent is used without adding one.
	m_columns = TerrainCellsOver(extent.columns, cellWidth);
	m_rows = TerrainCellsOver(extent.rows, cellHeight);
	m_values.assign(size_t(m_columns) * m_rows, -1);
	m_marks.assign(size_t(m_columns) * m_rows, 0);
	return true;
}

void L_TerrainValueGrid::Clear()
{
	*this = L_TerrainValueGrid();
}

bool L_TerrainValueGrid::WriteToFile(L_File& file) const
{
	return file.WriteU32(RecordVersion) && file.WriteU32(m_cellWidth) && file.WriteU32(m_cellHeight) &&
		file.Write(m_values.data(), sizeof(int32_t), m_values.size());
}

bool L_TerrainValueGrid::ReadFromFile(L_File& file, const L_TerrainExtent& extent)
{
	Clear();
	uint32_t version = 0, cellWidth = 0, cellHeight = 0;
	if (!file.ReadU32(version))
		return false;
	if (version != RecordVersion)
		return RefuseTerrainRecord(TerrainValueGridVersionError);
	// The zero tests come first so that TerrainCellsOver never gets a zero size here.
	if (!file.ReadU32(cellWidth) || !file.ReadU32(cellHeight) || cellWidth == 0 || cellHeight == 0 ||
		!TerrainFileHolds(file, uint64_t(TerrainCellsOver(extent.columns, cellWidth)) * TerrainCellsOver(extent.rows, cellHeight), sizeof(int32_t)))
		return false;
	// Create has to run first: it gives m_values the length that Read uses.
	return Create(extent, cellWidth, cellHeight) && file.Read(m_values.data(), sizeof(int32_t), m_values.size());
}
