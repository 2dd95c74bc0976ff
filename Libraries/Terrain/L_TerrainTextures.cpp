// L_Terrain: texture layers, coordinate sets, the tile set, the material slots, and the
// patches and tiles with the per-frame draw lists.
#include "L_Terrain.h"

#include "L_File.h"
#include "L_Frustum.h"
#include "L_Rasterizer.h"
#include "L_TerrainManager.h"
#include "L_TerrainPatch.h"
#include "L_TerrainReadError.h"
#include "L_TerrainSetFile.h"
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

void L_Terrain::SetLayerTextureObjectEverywhere(uint32_t n, HLTEXTURE handle)
{
	if (n >= m_layerCount)
		return;
	const uint32_t across = m_layers[n].GetCellWidth(), down = m_layers[n].GetCellHeight();
	if (across == 0 || down == 0)
		return;
	bool changed = false;
	for (uint32_t y = 0; y < m_extent.rows; y += down)
		for (uint32_t x = 0; x < m_extent.columns; x += across)
			changed |= m_paletted ? m_layers[n].SetPaletteTextureObject(x, y, handle) : m_layers[n].SetTextureObject(x, y, handle);
	if (!changed)
		return;
	// A layer's cell may span many tiles, so every tile is looked at.
	for (uint32_t p = 0; p < m_quadtree.GetPatchCount(); ++p)
	{
		L_TerrainPatch* patch = m_quadtree.GetPatchByIndex(p);
		for (uint32_t t = 0; t < patch->GetTileCount(); ++t)
			patch->GetTile(t).RefreshLayerStages(n);
	}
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

// The ground types of the set's letters come from its texture records; the kinds that follow
// them are the editor's business.
bool L_Terrain::LoadTextureSet()
{
	FreeTileSetEntries();
	if (m_tileSetNumber == -1)
		return true;
	L_File file;
	if (!file.OpenArchiveEntry(L_TerrainManager::GetTerrainSetArchive(), uint32_t(m_tileSetNumber)))
		return false;
	L_TerrainSetFile set;
	if (!set.ReadTextures(file))
		return false;
	m_tileSetEntries.Reset(set.textures.empty() ? 1 : uint32_t(set.textures.size()), 16);
	for (const L_TerrainSetTexture& texture : set.textures)
	{
		L_TerrainTileSetEntry* kept = new L_TerrainTileSetEntry{texture.letter, texture.firstValue, texture.secondValue};
		m_tileSetEntries.PushBack(kept);
		m_tileSetTable[texture.letter] = kept;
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
	// never straddles two cells of a base layer; without a base layer a tile is a whole patch.
	uint64_t a = 0;
	bool any = false;
	for (uint32_t i = 0; i < m_layerCount; ++i)
	{
		if (m_layers[i].GetKind() != 0)
			continue;
		uint64_t value = m_layers[i].GetCellWidth();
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
		// Euclid by remainders: the subtractions' result, without their count of steps.
		while (value != 0)
		{
			const uint64_t rest = a % value;
			a = value;
			value = rest;
		}
	}
	if (!any)
		a = m_patchWidth > m_patchHeight ? m_patchWidth : m_patchHeight;
	// Counts that a u32 cannot hold saturate; a tile larger than any grid is never drawn.
	auto saturated = [](uint64_t value)
	{ return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(value); };
	const uint64_t verticesPerTile = a <= MaxCellsPerSide ? (a + 1) * (a + 1) : 0xFFFFFFFFull;
	m_tileSize = saturated(a);
	m_tileVerticesPerSide = saturated(a + 1);
	m_verticesPerTile = saturated(verticesPerTile);
	m_indicesPerTile = a <= MaxCellsPerSide ? uint32_t(6 * a * a) : 0xFFFFFFFFu;
	m_verticesPerPatch = m_indicesPerPatch = m_batchVertexCapacity = m_batchIndexCapacity = 0;
	m_tileTreeSide = 0;
	if (a == 0 || a > MaxCellsPerSide || m_patchWidth == 0 || m_patchHeight == 0 || m_patchWidth > MaxCellsPerSide ||
		m_patchHeight > MaxCellsPerSide)
		return;
	const uint64_t across = TerrainCellsOver(m_patchWidth, uint32_t(a)), down = TerrainCellsOver(m_patchHeight, uint32_t(a));
	m_verticesPerPatch = saturated(verticesPerTile * across * down);
	m_indicesPerPatch = saturated(6 * a * a * across * down);
	// A patch whose streams 16-bit indices cannot reach is drawn in the batched mode, tile by
	// tile.
	if (m_verticesPerPatch > MaxPatchVertices)
		m_patchedMode = false;

	// The tile tree: a square of leaves, one tile each, as many a side as the longer side of the
	// patch holds tiles (a power of two, at least two). A patch much longer than it is wide would
	// leave most leaves empty; such a patch, and a tile whose vertices no draw reaches, draw no
	// tile.
	if (verticesPerTile > MaxTileVertices)
		return;
	uint32_t side = 2;
	while (side < across || side < down)
		side *= 2;
	if (uint64_t(side) * side > MaxLeavesPerTile * across * down)
		return;
	m_tileTreeSide = side;
	if (!m_patchedMode)
	{
		// At least one tile, however large, so the buffers are never empty.
		const uint32_t tilesPerBatch = std::max(1u, 1200 / m_verticesPerTile);
		m_batchVertexCapacity = m_verticesPerTile * tilesPerBatch;
		m_batchIndexCapacity = m_indicesPerTile * tilesPerBatch;
	}
}

void L_Terrain::BuildPatches()
{
	m_quadtree.Create(this, m_patchWidth, m_patchHeight);
	uint64_t drawn = 0;
	for (uint32_t n = 0; n < m_quadtree.GetPatchCount(); ++n)
		drawn += uint64_t(m_quadtree.GetPatchByIndex(n)->GetTileCount()) * m_tileSize * m_tileSize;
	m_undrawnCells = uint64_t(m_extent.columns) * m_extent.rows - drawn;
}

bool L_Terrain::DescribeUndrawnCells(L_String& text) const
{
	if (m_undrawnCells == 0 || m_vertices.empty())
		return false;
	if (m_verticesPerTile > MaxTileVertices)
		text.Format("The terrain is not drawn: its tiles of %u cells a side hold more vertices than one draw reaches.", m_tileSize);
	else if (m_tileTreeSide == 0)
		text.Format("The terrain is not drawn: its patches of %u x %u cells are too long for their width in tiles of %u cells.",
			m_patchWidth, m_patchHeight, m_tileSize);
	else
		text.Format("%llu of the terrain's %llu cells are not drawn: they lie outside the whole tiles of %u cells that its "
					"patches of %u x %u cells hold.",
			(unsigned long long)m_undrawnCells, (unsigned long long)(uint64_t(m_extent.columns) * m_extent.rows), m_tileSize,
			m_patchWidth, m_patchHeight);
	return true;
}

void L_Terrain::InvalidateAllPatches()
{
	// Every tile straight from its patch: finding each by its place walks both trees per tile.
	for (uint32_t p = 0; p < m_quadtree.GetPatchCount(); ++p)
	{
		L_TerrainPatch* patch = m_quadtree.GetPatchByIndex(p);
		for (uint32_t t = 0; t < patch->GetTileCount(); ++t)
			patch->GetTile(t).RefreshTextures();
	}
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

void L_Terrain::HoldDrawLists()
{
	++m_drawListHolds;
}

void L_Terrain::ReleaseDrawLists()
{
	if (m_drawListHolds == 0 || --m_drawListHolds > 0)
		return;
	if (m_drawListsHeld)
	{
		m_drawListsHeld = false;
		ResetDrawLists(m_heldFrustum);
	}
}

void L_Terrain::ResetDrawLists(const L_Frustum& frustum)
{
	if (m_drawListHolds > 0)
	{
		m_heldFrustum = frustum;
		m_drawListsHeld = true;
		return;
	}
	// The tree's spheres are in grid coordinates while the drawing puts the grid at the origin:
	// move the camera's planes by the origin, or a terrain placed away from (0, 0, 0) is culled
	// where it would lie unmoved.
	L_Frustum gridFrustum = frustum;
	for (L_Plane& plane : gridFrustum.planes)
		plane.d += plane.normal.Dot(m_origin);
	m_quadtree.CollectVisible(gridFrustum, m_visibleTiles, m_visiblePatches);
	L_TerrainTile::SortByTextures(m_visibleTiles);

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
