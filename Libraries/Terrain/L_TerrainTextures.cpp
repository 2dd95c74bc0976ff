// L_Terrain: texture layers, coordinate sets, the tile set, the material slots, and the
// patches and tiles with the per-frame draw lists.
#include "L_Terrain.h"

#include "L_File.h"
#include "L_Frustum.h"
#include "L_Rasterizer.h"
#include "L_TerrainManager.h"
#include "L_TerrainReadError.h"
#include "L_TerrainTile.h"

#include <algorithm>

// Texture layers.

HLTEXTURE L_Terrain::SampleTextureMap(uint32_t n, uint32_t x, uint32_t y) const
{
	if (n >= m_layerCount)
		return nullptr;
	return m_paletted ? m_layers[n].SamplePaletted(x, y) : m_layers[n].SampleDirect(x, y);
}

int32_t L_Terrain::GetLayerTexture(uint32_t n, uint32_t x, uint32_t y) const
{
	if (n >= m_layerCount)
		return -1;
	return m_paletted ? m_layers[n].GetPalettedIndex(x, y) : m_layers[n].GetDirectIndex(x, y);
}

void L_Terrain::SetLayerTexture(uint32_t n, uint32_t x, uint32_t y, int32_t textureIndex)
{
	if (n >= m_layerCount)
		return;
	const bool changed = m_paletted ? m_layers[n].SetPaletteTexture(x, y, textureIndex) : m_layers[n].SetTexture(x, y, textureIndex);
	if (changed)
		RefreshTileAt(x, y);
}

void L_Terrain::SetLayerTextureObject(uint32_t n, uint32_t x, uint32_t y, HLTEXTURE handle)
{
	if (n >= m_layerCount)
		return;
	const bool changed = m_paletted ? m_layers[n].SetPaletteTextureObject(x, y, handle) : m_layers[n].SetTextureObject(x, y, handle);
	if (changed)
		RefreshTileAt(x, y);
}

// Coordinate sets.

void L_Terrain::RebuildTextureCoordinateSets()
{
	for (uint32_t i = 0; i < m_coordinateSetCount; ++i)
		m_coordinateSets[i].SetDefaults();
}

float L_Terrain::GetGridValue(uint32_t column, uint32_t row, uint32_t n) const
{
	const L_TerrainTextureCoordinateSet& set = m_coordinateSets[n];
	return set.GetCoordinate(set.EntryIndex(column, row), 1);
}

float L_Terrain::GetGridValueRaw(uint32_t column, uint32_t row, uint32_t n) const
{
	const L_TerrainTextureCoordinateSet& set = m_coordinateSets[n];
	return set.GetCoordinate(set.EntryIndex(column, row), 0);
}

// The tile set.

void L_Terrain::SetTextureSetName(const L_String& name, int32_t number)
{
	m_tileSetName.Copy(name);
	m_tileSetNumber = number;
	LoadTextureSet();
}

void L_Terrain::FreeTileSetEntries()
{
	while (L_TerrainTileSetEntry* entry = m_tileSetEntries.PopFront())
		delete entry;
	for (const L_TerrainTileSetEntry*& slot : m_tileSetTable)
		slot = nullptr;
}

// The set file (versions 1 to 4): version; from version 4 the set's number and title; the
// entry count; then per entry a name, the tile-type letter, from version 2 a second name and
// a first value, from version 3 a second value. Values a version lacks are 0.
bool L_Terrain::LoadTextureSet()
{
	FreeTileSetEntries();
	if (m_tileSetNumber == -1)
		return true;
	L_File file;
	if (!file.OpenArchiveEntry(L_TerrainManager::GetTerrainSetArchive(), uint32_t(m_tileSetNumber)))
		return false;
	uint32_t version = 0, count = 0, ignored = 0;
	L_String text;
	if (!file.ReadU32(version) || version < 1 || version > 4)
		return false;
	if (version == 4 && (!file.ReadU32(ignored) || !text.Read(file)))
		return false;
	// The smallest entry is two empty names (5 bytes each) and a letter.
	constexpr uint64_t SmallestEntry = 6;
	if (!file.ReadU32(count) || !TerrainFileHolds(file, count, SmallestEntry))
		return false;
	m_tileSetEntries.Reset(count != 0 ? count : 1, 16);
	for (uint32_t i = 0; i < count; ++i)
	{
		L_TerrainTileSetEntry entry;
		if (!text.Read(file) || !ReadTerrainByte(file, entry.tileType))
			return false;
		if (version >= 2 && (!text.Read(file) || !file.ReadU32(entry.firstValue)))
			return false;
		if (version >= 3 && !file.ReadU32(entry.secondValue))
			return false;
		L_TerrainTileSetEntry* kept = new L_TerrainTileSetEntry(entry);
		m_tileSetEntries.PushBack(kept);
		m_tileSetTable[entry.tileType] = kept;
	}
	return true;
}

// Material slots.

void L_Terrain::SetMaterialStageCount(uint32_t slot, uint32_t count)
{
	if (slot < TerrainMaterialSlotCount && count <= L_TerrainMaterialSlot::MaxStages)
		m_materialSlots[slot].stageCount = count;
}

void L_Terrain::SetMaterialStageLayer(uint32_t slot, uint32_t stage, int32_t layer)
{
	if (slot < TerrainMaterialSlotCount && stage < L_TerrainMaterialSlot::MaxStages)
		m_materialSlots[slot].stageLayer[stage] = layer;
}

void L_Terrain::SetMaterialStageCoordinateSet(uint32_t slot, uint32_t stage, int32_t set)
{
	if (slot < TerrainMaterialSlotCount && stage < L_TerrainMaterialSlot::MaxStages)
		m_materialSlots[slot].stageSet[stage] = set;
}

// Patches and tiles.

void L_Terrain::ComputeTileGeometry()
{
	// The tile size is the greatest common divisor of the base layers' cell widths, so a tile
	// never straddles two cells of a base layer.
	uint32_t a = 0;
	bool any = false;
	for (uint32_t i = 0; i < m_layerCount; ++i)
	{
		if (m_layers[i].GetKind() != 0)
			continue;
		uint32_t value = m_layers[i].GetCellWidth();
		if (!any)
		{
			a = value;
			any = true;
			continue;
		}
		if (a == 0 || value == 0)
		{
			a = 0;
			continue;
		}
		while (a != value)
			(a > value ? a : value) -= a > value ? value : a;
	}
	if (!any)
		a = m_patchWidth > m_patchHeight ? m_patchWidth : m_patchHeight;
	m_tileSize = a;
	m_tileVerticesPerSide = a + 1;
	m_verticesPerTile = (a + 1) * (a + 1);
	m_indicesPerTile = 6 * a * a;
	if (a == 0)
	{
		m_verticesPerPatch = m_indicesPerPatch = m_batchVertexCapacity = m_batchIndexCapacity = 0;
		return;
	}
	const uint64_t tilesPerPatch = uint64_t(TerrainCellsOver(m_patchWidth, a)) * TerrainCellsOver(m_patchHeight, a);
	const uint64_t verticesPerPatch = uint64_t(m_verticesPerTile) * tilesPerPatch;
	m_verticesPerPatch = verticesPerPatch > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(verticesPerPatch);
	m_indicesPerPatch = uint32_t(uint64_t(m_indicesPerTile) * tilesPerPatch);
	m_batchVertexCapacity = m_batchIndexCapacity = 0;
	if (!m_patchedMode)
	{
		// At least one tile, however large, so the buffers are never empty.
		const uint32_t tilesPerBatch = std::max(1u, 1200 / m_verticesPerTile);
		m_batchVertexCapacity = m_verticesPerTile * tilesPerBatch;
		m_batchIndexCapacity = m_indicesPerTile * tilesPerBatch;
	}
}

void L_Terrain::InvalidateAllPatches()
{
	if (m_tileSize == 0)
		return;
	for (uint32_t y = 0; y < m_extent.rows; y += m_tileSize)
		for (uint32_t x = 0; x < m_extent.columns; x += m_tileSize)
			RefreshTileAt(x, y);
}

void L_Terrain::RebuildPatchBounds(L_PointerList& patches)
{
	for (L_PointerListNode* node = patches.GetHead(); node != nullptr; node = node->next)
		static_cast<L_TerrainPatch*>(node->value)->UpdateBounds();
	ResetDrawLists();
}

void L_Terrain::ResetDrawLists()
{
	ResetDrawLists(L_Rasterizer::GetFrustum());
}

void L_Terrain::ResetDrawLists(const L_Frustum& frustum)
{
	// The tree's spheres are in grid coordinates while the drawing puts the grid at the origin:
	// move the camera's planes by the origin, or a terrain placed away from (0, 0, 0) is culled
	// where it would lie unmoved.
	L_Frustum gridFrustum = frustum;
	for (L_Plane& plane : gridFrustum.planes)
		plane.d += plane.normal.Dot(m_origin);
	m_quadtree.CollectVisible(gridFrustum, m_visibleTiles, m_visiblePatches);
	m_visibleTiles.SetCompareFunction(L_TerrainTile::CompareTextures);
	m_visibleTiles.Sort(true);

	// The cells under the visible tiles, for the decals.
	m_culled = true;
	m_anyVisible = false;
	for (L_PointerListNode* node = m_visibleTiles.GetHead(); node != nullptr; node = node->next)
	{
		const L_TerrainTile& tile = *static_cast<const L_TerrainTile*>(node->value);
		const uint32_t c0 = tile.GetFirstColumn(), r0 = tile.GetFirstRow();
		const uint32_t c1 = c0 + m_tileSize - 1, r1 = r0 + m_tileSize - 1;
		if (!m_anyVisible)
		{
			m_visibleLowColumn = c0;
			m_visibleLowRow = r0;
			m_visibleHighColumn = c1;
			m_visibleHighRow = r1;
			m_anyVisible = true;
			continue;
		}
		m_visibleLowColumn = c0 < m_visibleLowColumn ? c0 : m_visibleLowColumn;
		m_visibleLowRow = r0 < m_visibleLowRow ? r0 : m_visibleLowRow;
		m_visibleHighColumn = c1 > m_visibleHighColumn ? c1 : m_visibleHighColumn;
		m_visibleHighRow = r1 > m_visibleHighRow ? r1 : m_visibleHighRow;
	}
}

void L_Terrain::ResetDrawListsAndBounds()
{
	m_quadtree.UpdateBounds();
	ResetDrawLists();
}

bool L_Terrain::GetVisibleCellWindow(uint32_t& lowColumn, uint32_t& lowRow, uint32_t& highColumn, uint32_t& highRow) const
{
	if (!m_culled)
	{
		if (m_vertices.empty())
			return false;
		lowColumn = lowRow = 0;
		highColumn = m_extent.columns - 1;
		highRow = m_extent.rows - 1;
		return true;
	}
	lowColumn = m_visibleLowColumn;
	lowRow = m_visibleLowRow;
	highColumn = m_visibleHighColumn;
	highRow = m_visibleHighRow;
	return m_anyVisible;
}
