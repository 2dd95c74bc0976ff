/*
 * Keeps one tile's stage textures in a flat array shaped by the terrain's material slots, and
 * sorts tiles by those textures. Create and the refresh methods share one path: BuildArrays lays
 * out the array, then FillTextures samples each stage's layer at the tile's first vertex and
 * records which slots are complete. The array may only be filled while its shape matches the
 * terrain's slots, so the refreshes test that first. The comparisons walk two tiles' handles in
 * the same slot and stage order, and SortByTextures relies on them.
 */
#include "L_TerrainTile.h"

#include "L_PointerList.h"
#include "L_Terrain.h"
#include "L_TerrainPatch.h"

#include <cstdint>

void L_TerrainTile::Create(L_TerrainPatch* patch, uint32_t column, uint32_t row)
{
	Kill();
	m_patch = patch;
	m_column = column;
	m_row = row;
	// The patch must be set by now, since BuildArrays reaches the terrain through it. FillTextures
	// comes last because it writes through the offsets BuildArrays computes and samples at
	// m_column and m_row.
	BuildArrays();
	FillTextures();
}

void L_TerrainTile::Kill()
{
	// Swapping with an empty vector gives the memory back; clear() would keep the capacity.
	std::vector<HLTEXTURE>().swap(m_stages);
	for (uint32_t slot = 0; slot < TerrainMaterialSlotCount; ++slot)
		m_firstStage[slot] = m_stageCounts[slot] = 0;
	m_slotCount = 0;
	m_completeSlots = 0;
	m_patch = nullptr;
	m_column = m_row = 0;
	firstIndex = triangleCount = 0;
	grassCell = nullptr;
}

void L_TerrainTile::RefreshTextures()
{
	if (m_patch == nullptr)
		return;
	if (!ShapeMatches())
		BuildArrays();
	FillTextures();
}

void L_TerrainTile::RefreshLayerStages(uint32_t layer)
{
	// With another shape the stored counts no longer fit the slots, so a partial update is not
	// possible and everything is read again. A tile without a patch also goes this way and
	// RefreshTextures returns at once.
	if (m_patch == nullptr || !ShapeMatches())
	{
		RefreshTextures();
		return;
	}
	L_Terrain& terrain = *m_patch->GetTerrain();
	const uint32_t x = GetFirstColumn(), y = GetFirstRow();
	for (uint32_t slot = 0; slot < m_slotCount; ++slot)
	{
		const L_TerrainMaterialSlot& material = terrain.GetMaterialSlot(slot);
		bool touched = false;
		for (uint32_t stage = 0; stage < m_stageCounts[slot]; ++stage)
			if (material.stageLayer[stage] == int32_t(layer))
			{
				Stage(slot, stage) = terrain.SampleTextureMap(layer, x, y);
				touched = true;
			}
		if (!touched)
			continue;
		// All stages are checked again, not just the refreshed ones: if a slot reads layers 2 and
		// 5 and layer 5 has no texture, a new texture for layer 2 still leaves the slot
		// incomplete.
		bool complete = true;
		for (uint32_t stage = 0; stage < m_stageCounts[slot]; ++stage)
			if (material.stageLayer[stage] >= 0 && Stage(slot, stage) == nullptr)
				complete = false;
		SetComplete(slot, complete);
	}
}

bool L_TerrainTile::ShapeMatches() const
{
	// Only the counts are compared. Which layer a stage reads may differ, as FillTextures looks
	// that up on each run.
	const L_Terrain& terrain = *m_patch->GetTerrain();
	if (m_slotCount != terrain.GetMaterialCount())
		return false;
	for (uint32_t slot = 0; slot < m_slotCount; ++slot)
		if (m_stageCounts[slot] != terrain.GetMaterialSlot(slot).stageCount)
			return false;
	return true;
}

void L_TerrainTile::BuildArrays()
{
	const L_Terrain& terrain = *m_patch->GetTerrain();
	m_slotCount = terrain.GetMaterialCount();
	uint32_t stages = 0;
	// Runs over the full fixed arrays so that slots past m_slotCount get a count of 0. With stage
	// counts 2, 3 and 1 the offsets are 0, 2 and 5 and the array holds 6 handles; stage 1 of slot
	// 1 is then m_stages[3].
	for (uint32_t slot = 0; slot < TerrainMaterialSlotCount; ++slot)
	{
		m_firstStage[slot] = stages;
		m_stageCounts[slot] = slot < m_slotCount ? terrain.GetMaterialSlot(slot).stageCount : 0;
		stages += m_stageCounts[slot];
	}
	m_stages.assign(stages, nullptr);
	m_completeSlots = 0;
}

void L_TerrainTile::FillTextures()
{
	L_Terrain& terrain = *m_patch->GetTerrain();
	const uint32_t x = GetFirstColumn(), y = GetFirstRow();
	for (uint32_t slot = 0; slot < m_slotCount; ++slot)
	{
		const L_TerrainMaterialSlot& material = terrain.GetMaterialSlot(slot);
		bool complete = true;
		for (uint32_t stage = 0; stage < m_stageCounts[slot]; ++stage)
		{
			const int32_t layer = material.stageLayer[stage];
			HLTEXTURE texture = layer >= 0 ? terrain.SampleTextureMap(uint32_t(layer), x, y) : nullptr;
			Stage(slot, stage) = texture;
			// A negative layer means the stage reads none: its handle is null but does not count
			// as missing. A slot without stages is therefore complete.
			if (layer >= 0 && texture == nullptr)
				complete = false;
		}
		SetComplete(slot, complete);
	}
}

void L_TerrainTile::SetTexture(uint32_t slot, uint32_t stage, HLTEXTURE handle)
{
	if (slot < m_slotCount && stage < m_stageCounts[slot])
		Stage(slot, stage) = handle;
}

HLTEXTURE L_TerrainTile::GetTexture(uint32_t slot, uint32_t stage) const
{
	return slot < m_slotCount && stage < m_stageCounts[slot] ? m_stages[m_firstStage[slot] + stage] : nullptr;
}

uint32_t L_TerrainTile::GetFirstColumn() const
{
	// Needs a patch, so it must not be called on a tile after Kill.
	return m_patch->GetFirstColumn() + m_column;
}

uint32_t L_TerrainTile::GetFirstRow() const
{
	return m_patch->GetFirstRow() + m_row;
}

namespace
{
// Walks the stage handles of two tiles of the same terrain in slot and stage order.
template <typename Visit>
bool EveryStage(const L_TerrainTile& a, const L_TerrainTile& b, Visit visit)
{
	// Only slots and stages that both tiles have are visited, and the walk ends at the first visit
	// that returns false. Tiles with no stage in common give true for whatever relation is asked.
	// Handles are compared as integers because the order of unrelated pointers is not defined by
	// the language.
	const uint32_t slots = a.GetSlotCount() < b.GetSlotCount() ? a.GetSlotCount() : b.GetSlotCount();
	for (uint32_t slot = 0; slot < slots; ++slot)
	{
		const uint32_t stages = a.GetStageCount(slot) < b.GetStageCount(slot) ? a.GetStageCount(slot) : b.GetStageCount(slot);
		for (uint32_t stage = 0; stage < stages; ++stage)
			if (!visit(uintptr_t(a.GetTexture(slot, stage)), uintptr_t(b.GetTexture(slot, stage))))
				return false;
	}
	return true;
}
}

bool L_TerrainTile::AllTexturesGreater(const L_TerrainTile& a, const L_TerrainTile& b)
{
	// Not the opposite of AllTexturesLess: handles (5, 1) against (3, 4) satisfy neither.
	return EveryStage(a, b, [](uintptr_t x, uintptr_t y)
		{ return x > y; });
}

bool L_TerrainTile::AllTexturesLess(const L_TerrainTile& a, const L_TerrainTile& b)
{
	return EveryStage(a, b, [](uintptr_t x, uintptr_t y)
		{ return x < y; });
}

bool L_TerrainTile::SameTextures(const L_TerrainTile& a, const L_TerrainTile& b)
{
	return EveryStage(a, b, [](uintptr_t x, uintptr_t y)
		{ return x == y; });
}

// The first differing handle decides, in slot and stage order. That agrees with the all-greater
// and all-less relations wherever they hold, and also orders the tiles that are neither: left
// equal, they could end apart, and tiles with the same textures would no longer stand together
// for the batches the drawing builds from runs of equal tiles.
int L_TerrainTile::CompareTextures(const void* a, const void* b)
{
	int order = 0;
	EveryStage(*static_cast<const L_TerrainTile*>(a), *static_cast<const L_TerrainTile*>(b), [&order](uintptr_t x, uintptr_t y)
		{
		// Returning false on a difference stops the walk with the sign still in order: (5, 7)
		// against (5, 9) gives -1 from the second stage.
		order = x < y ? -1 : x > y ? 1 : 0;
		return order == 0; });
	return order;
}

void L_TerrainTile::SortByTextures(L_PointerList& tiles)
{
	tiles.SetCompareFunction(CompareTextures);
	const L_PointerListNode* head = tiles.GetHead();
	if (head == nullptr)
		return;
	// Equal shapes make the textures' equality a true equality, every tile with every other,
	// which is what leaves the sort nothing to do.
	const L_TerrainTile& first = *static_cast<const L_TerrainTile*>(head->value);
	auto equal = [&first](const L_TerrainTile& tile)
	{
		if (tile.m_slotCount != first.m_slotCount)
			return false;
		for (uint32_t slot = 0; slot < first.m_slotCount; ++slot)
			if (tile.m_stageCounts[slot] != first.m_stageCounts[slot])
				return false;
		return SameTextures(tile, first);
	};
	for (const L_PointerListNode* node = head->next; node != nullptr; node = node->next)
		if (!equal(*static_cast<const L_TerrainTile*>(node->value)))
		{
			// One tile that differs from the first is enough to need the sort, so the scan stops
			// here.
			tiles.Sort(true);
			return;
		}
}
