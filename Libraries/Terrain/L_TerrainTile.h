// A tile: tile size x tile size cells of a patch, the unit drawn with one set of stage
// textures per terrain material slot. The textures come from the texture layers at the tile's
// first vertex; the tiles of a frame are sorted by them so that equal ones draw together.
#pragma once

#include "L_ResourcePool.h"
#include "L_TerrainMaterialSlot.h"

#include <cstdint>
#include <vector>

class L_PointerList;
class L_TerrainPatch;

class L_TerrainTile
{
public:
	// Builds the stage arrays from the terrain's slots and reads the textures.
	void Create(L_TerrainPatch* patch, uint32_t column, uint32_t row);
	void Kill();
	// Re-reads the textures; rebuilds the arrays first when the slots changed shape.
	void RefreshTextures();
	// Re-reads the stages that read one layer (all of them when the slots changed shape).
	void RefreshLayerStages(uint32_t layer);
	void SetTexture(uint32_t slot, uint32_t stage, HLTEXTURE handle);
	HLTEXTURE GetTexture(uint32_t slot, uint32_t stage) const;
	bool IsComplete(uint32_t slot) const { return slot < TerrainMaterialSlotCount && (m_completeSlots >> slot & 1u) != 0; }

	// Absolute first vertex column and row, and the place in the patch.
	uint32_t GetFirstColumn() const;
	uint32_t GetFirstRow() const;
	uint32_t GetColumn() const { return m_column; }
	uint32_t GetRow() const { return m_row; }
	L_TerrainPatch* GetPatch() const { return m_patch; }
	uint32_t GetSlotCount() const { return m_slotCount; }
	uint32_t GetStageCount(uint32_t slot) const { return m_stageCounts[slot]; }

	// The order of the sort: every handle greater (less), or all equal.
	static bool AllTexturesGreater(const L_TerrainTile& a, const L_TerrainTile& b);
	static bool AllTexturesLess(const L_TerrainTile& a, const L_TerrainTile& b);
	static bool SameTextures(const L_TerrainTile& a, const L_TerrainTile& b);
	// The compare function of the visible lists.
	static int CompareTextures(const void* a, const void* b);
	// Sorts a visible list by CompareTextures. A list whose tiles all have the first one's
	// slots, stages and textures is left as it stands, as the sort would leave it (it never
	// exchanges equal elements): a terrain of one texture is thousands of tiles, sorted twice
	// for a minimap picture, and the sort's compares were most of finding them.
	static void SortByTextures(L_PointerList& tiles);

	// Drawing and grass state, owned by those parts.
	uint32_t firstIndex = 0;
	uint32_t triangleCount = 0;
	void* grassCell = nullptr;

private:
	bool ShapeMatches() const;
	void BuildArrays();
	void FillTextures();

	HLTEXTURE& Stage(uint32_t slot, uint32_t stage) { return m_stages[m_firstStage[slot] + stage]; }
	void SetComplete(uint32_t slot, bool complete) { m_completeSlots = complete ? m_completeSlots | 1u << slot : m_completeSlots & ~(1u << slot); }

	// Every slot's stage textures in one array, slot after slot: a terrain has thousands of
	// tiles, and an array per slot was that many allocations more to make and free.
	std::vector<HLTEXTURE> m_stages;
	uint32_t m_firstStage[TerrainMaterialSlotCount] = {};
	uint32_t m_stageCounts[TerrainMaterialSlotCount] = {};
	uint32_t m_slotCount = 0;
	uint32_t m_column = 0, m_row = 0;
	L_TerrainPatch* m_patch = nullptr;
	uint32_t m_completeSlots = 0; // a bit per slot whose every layer stage has its texture
};
