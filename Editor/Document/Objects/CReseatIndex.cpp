/*
 * Keeps a snapshot of the lists' item positions and nearest height vertices, grouped into square
 * blocks, so that the items on changed vertices are found without walking whole lists. Refresh
 * comes first, since SelectVertices clips and numbers blocks by the grid size it stores;
 * FindOnSelectedVertices then reads that selection for one list at a time. The finders give ranks,
 * which are places in list order at the last build, not item ids.
 */
#include "CReseatIndex.h"

#include "CMapObject.h"
#include "CPlaceableList.h"
#include "L_Terrain.h"

#include <algorithm>

bool CReseatIndex::IsCurrent(std::span<CPlaceableList* const> lists, const L_Terrain& terrain) const
{
	// The address alone does not identify the grid: the same terrain object can come back with
	// another size or spacing, which would put items on other vertices.
	if (!m_built || m_terrain != &terrain || m_columns != terrain.GetCellColumns() || m_rows != terrain.GetCellRows() ||
		m_inverseSpacing != terrain.GetInverseSpacing() || m_placementGeneration != CWorldItem::GetPlacementGeneration() ||
		m_lists.size() != lists.size())
		return false;
	for (size_t n = 0; n < lists.size(); ++n)
		if (m_lists[n].list != lists[n] || m_lists[n].changes != lists[n]->GetAllItems().GetChangeCount())
			return false;
	return true;
}

void CReseatIndex::Refresh(std::span<CPlaceableList* const> lists, const L_Terrain& terrain)
{
	if (IsCurrent(lists, terrain))
		return;
	m_terrain = &terrain;
	m_columns = terrain.GetCellColumns();
	m_rows = terrain.GetCellRows();
	m_inverseSpacing = terrain.GetInverseSpacing();
	// Vertices run from 0 to m_columns inclusive, one more than the cells. With m_columns at twice
	// BlockVertices, the last vertex falls in block 2, so three blocks are needed.
	m_blockColumns = m_columns / BlockVertices + 1;
	m_blockRows = m_rows / BlockVertices + 1;
	m_placementGeneration = CWorldItem::GetPlacementGeneration();
	m_lists.resize(lists.size());
	for (size_t n = 0; n < lists.size(); ++n)
		Build(m_lists[n], *lists[n], terrain);
	// The gathered objects came from the old entries, so they are dropped even when the presence
	// generation has not moved.
	m_walkableCurrent = false;
	m_built = true;
}

void CReseatIndex::Forget()
{
	m_lists.clear();
	m_walkable.clear();
	m_terrain = nullptr;
	m_built = false;
	m_walkableCurrent = false;
}

void CReseatIndex::Build(IndexedList& indexed, const CPlaceableList& list, const L_Terrain& terrain)
{
	indexed.list = &list;
	indexed.changes = list.GetAllItems().GetChangeCount();
	indexed.entries.clear();
	for (const L_PointerList::Node* node = list.GetAllItems().GetHead(); node != nullptr; node = node->next)
	{
		Entry entry;
		entry.item = ItemOfNode(node);
		L_Vector position;
		entry.item->GetPosition(position);
		entry.x = position.x;
		entry.y = position.y;
		terrain.GetHeightVertex(entry.x, entry.y, entry.column, entry.row);
		indexed.entries.push_back(entry);
	}
	// Counting sort by block: ranks stay ascending within each block.
	const uint32_t blocks = m_blockColumns * m_blockRows;
	// Each block is counted one slot above its own, so that the running sum leaves block b's range
	// from blockStart[b] up to blockStart[b + 1]. Counts of 2, 0 and 3 give 0, 2, 2, 5.
	indexed.blockStart.assign(size_t(blocks) + 1, 0);
	auto blockOf = [this](const Entry& entry)
	{ return (entry.row / BlockVertices) * m_blockColumns + entry.column / BlockVertices; };
	for (const Entry& entry : indexed.entries)
		++indexed.blockStart[blockOf(entry) + 1];
	for (uint32_t b = 0; b < blocks; ++b)
		indexed.blockStart[b + 1] += indexed.blockStart[b];
	indexed.blockEntries.resize(indexed.entries.size());
	// Write cursors, advanced as entries are placed; a copy, because blockStart must keep the
	// range starts for the searches.
	std::vector<uint32_t> next(indexed.blockStart.begin(), indexed.blockStart.end() - 1);
	for (uint32_t rank = 0; rank < indexed.entries.size(); ++rank)
	{
		const Entry& entry = indexed.entries[rank];
		indexed.blockEntries[next[blockOf(entry)]++] = BlockEntry{rank, entry.column, entry.row};
	}
}

void CReseatIndex::SelectVertices(std::span<const TerrainVertexRect> vertices)
{
	// Held within the grid; dabs of one row that overlap or touch become one rectangle.
	m_selected.clear();
	for (const TerrainVertexRect& given : vertices)
	{
		// The first column and row are tested before the clamp, which would otherwise leave a
		// rectangle outside the grid with its last below its first.
		if (given.firstColumn > given.lastColumn || given.firstRow > given.lastRow || given.firstColumn > m_columns ||
			given.firstRow > m_rows)
			continue;
		TerrainVertexRect rect = given;
		rect.lastColumn = std::min(rect.lastColumn, m_columns);
		rect.lastRow = std::min(rect.lastRow, m_rows);
		if (!m_selected.empty())
		{
			TerrainVertexRect& last = m_selected.back();
			// The + 1 joins neighbours: columns 3..5 and 6..8 become 3..8, while 7..8 after 3..5
			// stays apart. Only the latest rectangle is compared, so selected ones may still
			// overlap.
			if (last.firstRow == rect.firstRow && last.lastRow == rect.lastRow && rect.firstColumn <= last.lastColumn + 1 &&
				last.firstColumn <= rect.lastColumn + 1)
			{
				last.firstColumn = std::min(last.firstColumn, rect.firstColumn);
				last.lastColumn = std::max(last.lastColumn, rect.lastColumn);
				continue;
			}
		}
		m_selected.push_back(rect);
	}
	// The blocks the rectangles meet, each once.
	m_blocks.clear();
	for (const TerrainVertexRect& rect : m_selected)
		for (uint32_t blockRow = rect.firstRow / BlockVertices; blockRow <= rect.lastRow / BlockVertices; ++blockRow)
			for (uint32_t blockColumn = rect.firstColumn / BlockVertices; blockColumn <= rect.lastColumn / BlockVertices; ++blockColumn)
				m_blocks.push_back(blockRow * m_blockColumns + blockColumn);
	// Rectangles can share a block, and one listed twice would report its ranks twice.
	std::sort(m_blocks.begin(), m_blocks.end());
	m_blocks.erase(std::unique(m_blocks.begin(), m_blocks.end()), m_blocks.end());
}

void CReseatIndex::FindOnSelectedVertices(uint32_t list, std::vector<uint32_t>& ranks) const
{
	// Ranks come out block by block, so across blocks they are not in ascending order.
	ranks.clear();
	const IndexedList& indexed = m_lists[list];
	if (indexed.entries.empty())
		return;
	// Each entry sits in one block, so each rank is found once.
	for (uint32_t block : m_blocks)
		for (uint32_t k = indexed.blockStart[block]; k < indexed.blockStart[block + 1]; ++k)
		{
			const BlockEntry& entry = indexed.blockEntries[k];
			// A block also holds vertices outside the selection, so each entry is tested; stopping
			// at the first match keeps overlapping rectangles from adding a rank twice.
			for (const TerrainVertexRect& rect : m_selected)
				if (entry.column >= rect.firstColumn && entry.column <= rect.lastColumn && entry.row >= rect.firstRow &&
					entry.row <= rect.lastRow)
				{
					ranks.push_back(entry.rank);
					break;
				}
		}
}

void CReseatIndex::FindInBox(uint32_t list, float minX, float minY, float maxX, float maxY, uint32_t first,
	std::vector<uint32_t>& ranks) const
{
	// Tests the snapshot's positions, edges included, from rank first onwards; the ranks found are
	// ascending.
	const std::vector<Entry>& entries = m_lists[list].entries;
	for (uint32_t rank = first; rank < entries.size(); ++rank)
	{
		const Entry& entry = entries[rank];
		if (entry.x >= minX && entry.x <= maxX && entry.y >= minY && entry.y <= maxY)
			ranks.push_back(rank);
	}
}

const std::vector<const CMapObject*>& CReseatIndex::GetWalkableObjects()
{
	// The generation catches a surface gained or lost, the flag a rebuilt index.
	if (m_walkableCurrent && m_walkableGeneration == CMapObject::GetWalkablePresenceGeneration())
		return m_walkable;
	m_walkable.clear();
	// The first list given to Refresh must hold map objects, as the cast below relies on it.
	if (!m_lists.empty())
		for (const Entry& entry : m_lists[0].entries)
			if (entry.item->GetWalkableSurface() != nullptr)
				m_walkable.push_back(static_cast<const CMapObject*>(entry.item));
	m_walkableGeneration = CMapObject::GetWalkablePresenceGeneration();
	m_walkableCurrent = true;
	return m_walkable;
}
