// Where the catalogue's items stand, so that re-seating after a terrain edit finds the items
// whose ground the edit changed without walking every item: for each item list, in list order,
// each item with its (x, y) and the terrain vertex whose planes give its ground height
// (L_Terrain::GetHeightVertex), and the items grouped by blocks of those vertices. The index
// is kept between edits and built again only when it is out of date: when a list gained, lost
// or reordered an item, any item's x or y changed, or the terrain's grid is another one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class CMapObject;
class CPlaceableList;
class CWorldItem;
class L_Terrain;

// A rectangle of terrain vertices, columns and rows inclusive.
struct TerrainVertexRect
{
	uint32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
};

class CReseatIndex
{
public:
	static constexpr uint32_t BlockVertices = 16; // a block is 16 x 16 vertices

	struct Entry
	{
		CWorldItem* item = nullptr;
		float x = 0.0f, y = 0.0f;
		uint32_t column = 0, row = 0; // the vertex whose planes give the ground under (x, y)
	};

	// The lists in the order the re-seating pass takes them; the first is the object list,
	// whose walkable objects the index also keeps.
	void Refresh(std::span<CPlaceableList* const> lists, const L_Terrain& terrain);
	void Forget();

	const std::vector<Entry>& GetEntries(uint32_t list) const { return m_lists[list].entries; }
	// Chooses the vertices in the rectangles; then the positions in the list of the items whose
	// ground vertex is chosen, each once, in no particular order.
	void SelectVertices(std::span<const TerrainVertexRect> vertices);
	void FindOnSelectedVertices(uint32_t list, std::vector<uint32_t>& ranks) const;
	// Positions from first on of the items whose (x, y) lies in the box, edges included.
	void FindInBox(uint32_t list, float minX, float minY, float maxX, float maxY, uint32_t first,
		std::vector<uint32_t>& ranks) const;
	// The objects of the first list that have a walkable surface, in list order: what
	// CObjectTypeList::GatherWalkableObjects gives while the list is as indexed.
	const std::vector<const CMapObject*>& GetWalkableObjects();

private:
	// An entry's position in its list with its ground vertex, filed by block, so that a search
	// of a block reads one run of memory.
	struct BlockEntry
	{
		uint32_t rank = 0;
		uint32_t column = 0, row = 0;
	};
	struct IndexedList
	{
		const CPlaceableList* list = nullptr;
		uint32_t changes = 0;
		std::vector<Entry> entries;
		std::vector<uint32_t> blockStart; // entries of block b: blockEntries[blockStart[b] .. blockStart[b + 1])
		std::vector<BlockEntry> blockEntries;
	};

	bool IsCurrent(std::span<CPlaceableList* const> lists, const L_Terrain& terrain) const;
	void Build(IndexedList& indexed, const CPlaceableList& list, const L_Terrain& terrain);

	std::vector<IndexedList> m_lists;
	const L_Terrain* m_terrain = nullptr;
	uint32_t m_columns = 0, m_rows = 0; // the terrain's cells
	float m_inverseSpacing = 0.0f;
	uint32_t m_blockColumns = 0, m_blockRows = 0;
	uint32_t m_placementGeneration = 0;
	bool m_built = false;
	std::vector<TerrainVertexRect> m_selected;
	std::vector<uint32_t> m_blocks; // the blocks the chosen vertices lie in
	std::vector<const CMapObject*> m_walkable;
	uint32_t m_walkableGeneration = 0;
	bool m_walkableCurrent = false;
};
