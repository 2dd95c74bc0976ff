#include "CTerrainEditContext.h"

#include "CEditorSettings.h"
#include "CTerrainTileSet.h"
#include "ItemHost.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "L_Terrain.h"
#include "L_TerrainQuadtree.h"
#include "World.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// The share of the world's humidity that becomes the clouds' coverage.
constexpr float HumidityToCoverage = 0.01f;
}

CTerrainEditContext::CTerrainEditContext()
{
	Detach();
}

CTerrainEditContext::~CTerrainEditContext()
{
	Detach();
}

void CTerrainEditContext::Attach(L_Terrain* terrain)
{
	Detach();
	m_terrain = terrain;
	if (m_terrain == nullptr || !m_terrain->IsCreated())
		return;
	SizeDirtySets();
	if (m_clouds.Create(CloudFalloff))
		m_cloudTexture = m_clouds.GetTexture();
	m_cloudTimer.Start();
	if (m_terrain->GetLayerCount() <= CloudLayerIndex || m_terrain->GetCoordinateSetCount() <= CloudCoordinateSet)
		return;
	SpreadCloudTexture();
	ConfigureTerrainMaterial();
}

void CTerrainEditContext::SpreadCloudTexture()
{
	m_terrain->SetLayerTextureObjectEverywhere(CloudLayerIndex, m_cloudTexture);
}

void CTerrainEditContext::ConfigureTerrainMaterial()
{
	// A world saved by the editor comes back with slot 0 set up so already: its tiles then hold
	// the textures Load gave them and the cloud stages the spread gave them, and its render data
	// is made for these stages. Only another set-up is made again.
	const L_TerrainMaterialSlot& slot = m_terrain->GetMaterialSlot(0);
	const bool setUp = m_terrain->GetMaterialCount() != 0 && slot.stageCount == 2 && slot.stageLayer[0] == 0 &&
		slot.stageSet[0] == 0 && slot.stageLayer[1] == int32_t(CloudLayerIndex) && slot.stageSet[1] == int32_t(CloudCoordinateSet);
	if (!setUp)
	{
		m_terrain->SetMaterialStageCount(0, 2);
		m_terrain->SetMaterialStageLayer(0, 0, 0);
		m_terrain->SetMaterialStageCoordinateSet(0, 0, 0);
		m_terrain->SetMaterialStageLayer(0, 1, int32_t(CloudLayerIndex));
		m_terrain->SetMaterialStageCoordinateSet(0, 1, int32_t(CloudCoordinateSet));
		m_terrain->ReleaseRenderData();
	}

	L_Material* material = L_MaterialManager::GetMaterial(m_terrain->GetMaterial(0));
	if (material == nullptr)
		return;
	// The ground tile's texture times the vertex colour, then the cloud map over it; the tiles
	// give both stages their textures as they are drawn. The map covers one tile of its layer
	// from edge to edge, so it is clamped there.
	material->SetSingleTexture(nullptr);
	L_MaterialStage& clouds = material->stages[1];
	clouds.colorOp = D3DTOP_MODULATE;
	clouds.colorArg1 = D3DTA_TEXTURE;
	clouds.colorArg2 = D3DTA_CURRENT;
	clouds.alphaOp = D3DTOP_SELECTARG2;
	clouds.alphaArg2 = D3DTA_CURRENT;
	material->samplers[1].texture = nullptr;
	material->samplers[1].addressU = material->samplers[1].addressV = D3DTADDRESS_CLAMP;
}

void CTerrainEditContext::ResetWaterTranslucency()
{
	if (m_terrain == nullptr || !m_terrain->IsCreated())
		return;
	for (uint32_t n = 0; n < m_terrain->GetVertexCount(); ++n)
	{
		uint32_t& word = m_terrain->GetVertex(n)->water;
		word = (word & ~0xFF00u) | (127u << 8);
	}
}

void CTerrainEditContext::Detach()
{
	m_terrain = nullptr;
	m_wholeGrid = false;
	// Held patches belong to the terrain let go: they are never refilled.
	m_heldPatches.Clear();
	m_heldPatchRefills.clear();
	m_dirtyPatches.Clear();
	m_dirtyPatchBits.Free();
	m_paintedMarks.Free();
	m_dirtyCellBits.Free();
	m_dirtyCells.Clear();
	m_dirtyVertexBits.Free();
	m_dirtyVertices.Clear();
	m_clouds.Kill();
	m_cloudTexture = nullptr;
	m_overlay.Release();
}

void CTerrainEditContext::UpdateClouds(ItemHost& document, bool force)
{
	UpdateClouds(document.GetWorld(), document.GetSettings().showClouds != 0, uint32_t(m_cloudTimer.GetTime()), force);
}

void CTerrainEditContext::UpdateClouds(World& world, bool showClouds, uint32_t time, bool force)
{
	if (!showClouds)
	{
		m_clouds.Update(time, 0.0f, force);
		return;
	}
	m_clouds.Update(time, world.InitialHumidity * HumidityToCoverage, force);
	world.UpdateClouds(time);
}

void CTerrainEditContext::RefreshCloudCoverage(ItemHost& document, bool force)
{
	const bool showClouds = document.GetSettings().showClouds != 0;
	m_clouds.Update(uint32_t(m_cloudTimer.GetTime()), showClouds ? document.GetWorld().InitialHumidity * HumidityToCoverage : 0.0f, force);
}

bool CTerrainEditContext::HideClouds()
{
	return m_clouds.SetVisible(false);
}

// What an edit touched.

void CTerrainEditContext::SizeDirtySets()
{
	L_TerrainQuadtree& tree = m_terrain->GetQuadtree();
	m_dirtyPatchBits.Resize(tree.GetPatchColumns() * tree.GetPatchRows());
	const uint32_t vertices = m_terrain->GetVertexCount();
	m_paintedMarks.Resize(vertices);
	m_dirtyCellBits.Resize(vertices);
	m_dirtyVertexBits.Resize(vertices);
}

void CTerrainEditContext::MarkIndex(uint32_t index, L_BitArray& bits, L_ValueList<uint32_t>& list)
{
	if (bits.Test(index))
		return;
	bits.Set(index);
	list.PushBack(index);
}

void CTerrainEditContext::MarkVertexDirty(uint32_t column, uint32_t row)
{
	if (m_wholeGrid || m_terrain == nullptr || column >= m_terrain->GetWidth() || row >= m_terrain->GetHeightInVertices())
		return;
	const uint32_t perRow = m_terrain->GetWidth();
	const bool left = column > 0, below = row > 0;
	const bool right = column + 1 < perRow, above = row + 1 < m_terrain->GetHeightInVertices();
	const uint32_t i = column + row * perRow;

	// The cells whose lower-left corner is the vertex or one of its neighbours below and left.
	MarkIndex(i, m_dirtyCellBits, m_dirtyCells);
	if (left)
		MarkIndex(i - 1, m_dirtyCellBits, m_dirtyCells);
	if (below)
		MarkIndex(i - perRow, m_dirtyCellBits, m_dirtyCells);
	if (left && below)
		MarkIndex(i - perRow - 1, m_dirtyCellBits, m_dirtyCells);

	// The vertices that share a triangle with it. The cells' diagonals run from lower right to
	// upper left, so the neighbours on the other diagonal share none.
	MarkIndex(i, m_dirtyVertexBits, m_dirtyVertices);
	if (left)
	{
		MarkIndex(i - 1, m_dirtyVertexBits, m_dirtyVertices);
		if (above)
			MarkIndex(i + perRow - 1, m_dirtyVertexBits, m_dirtyVertices);
	}
	if (right)
	{
		MarkIndex(i + 1, m_dirtyVertexBits, m_dirtyVertices);
		if (below)
			MarkIndex(i - perRow + 1, m_dirtyVertexBits, m_dirtyVertices);
	}
	if (above)
		MarkIndex(i + perRow, m_dirtyVertexBits, m_dirtyVertices);
	if (below)
		MarkIndex(i - perRow, m_dirtyVertexBits, m_dirtyVertices);
}

void CTerrainEditContext::MarkPatch(uint32_t patchColumn, uint32_t patchRow)
{
	L_TerrainQuadtree& tree = m_terrain->GetQuadtree();
	const uint32_t columns = tree.GetPatchColumns(), rows = tree.GetPatchRows();
	if (columns == 0 || rows == 0)
		return;
	// The last vertex column and row lie on the far edge of the last patch.
	patchColumn = patchColumn < columns ? patchColumn : columns - 1;
	patchRow = patchRow < rows ? patchRow : rows - 1;
	const uint32_t index = patchColumn + patchRow * columns;
	if (m_dirtyPatchBits.Test(index))
		return;
	m_dirtyPatchBits.Set(index);
	m_dirtyPatches.PushBack(tree.GetPatch(patchColumn, patchRow));
}

void CTerrainEditContext::MarkPatchesDirty(uint32_t column, uint32_t row)
{
	if (m_terrain == nullptr || column >= m_terrain->GetWidth() || row >= m_terrain->GetHeightInVertices())
		return;
	const uint32_t pw = m_terrain->GetPatchWidth(), ph = m_terrain->GetPatchHeight();
	if (pw == 0 || ph == 0)
		return;
	const uint32_t lastColumn = m_terrain->GetCellColumns(), lastRow = m_terrain->GetCellRows();
	const uint32_t px = column / pw, py = row / ph;
	const bool columnBorder = column % pw == 0, rowBorder = row % ph == 0;
	// A vertex on a border belongs to the patches on both sides of it, except on the grid's
	// outer edges, which have no patch beyond them.
	const bool before = columnBorder && column > 0, after = !columnBorder || column < lastColumn;
	const bool beneath = rowBorder && row > 0, over = !rowBorder || row < lastRow;
	if (after && over)
		MarkPatch(px, py);
	if (before && over)
		MarkPatch(px - 1, py);
	if (after && beneath)
		MarkPatch(px, py - 1);
	if (before && beneath)
		MarkPatch(px - 1, py - 1);
}

void CTerrainEditContext::MarkVerticesDirty(std::span<const uint32_t> indices)
{
	if (m_terrain == nullptr)
		return;
	const uint32_t count = m_terrain->GetVertexCount(), perRow = m_terrain->GetWidth();
	if (count != 0 && indices.size() == count && !m_wholeGrid && m_dirtyCells.IsEmpty() && m_dirtyVertices.IsEmpty() && m_dirtyPatches.IsEmpty())
	{
		std::vector<uint8_t> seen(count, 0);
		uint32_t distinct = 0;
		for (uint32_t index : indices)
			if (index < count && seen[index] == 0)
			{
				seen[index] = 1;
				++distinct;
			}
		if (distinct == count)
		{
			MarkWholeGrid();
			return;
		}
	}
	for (uint32_t index : indices)
	{
		MarkPatchesDirty(index % perRow, index / perRow);
		MarkVertexDirty(index % perRow, index / perRow);
	}
}

void CTerrainEditContext::MarkWholeGridDirty()
{
	if (m_terrain != nullptr && m_terrain->GetVertexCount() != 0)
		MarkWholeGrid();
}

void CTerrainEditContext::MarkWholeGrid()
{
	// Every vertex marks its own cell and itself, and every patch holds a vertex.
	ClearDirtyVertices();
	m_dirtyCellBits.SetAll();
	m_dirtyVertexBits.SetAll();
	m_wholeGrid = true;
	ClearDirtyPatches();
	L_TerrainQuadtree& tree = m_terrain->GetQuadtree();
	for (uint32_t index = 0; index < tree.GetPatchCount(); ++index)
	{
		m_dirtyPatchBits.Set(index);
		m_dirtyPatches.PushBack(tree.GetPatchByIndex(index));
	}
}

bool CTerrainEditContext::IsWholeGridDirty() const
{
	return m_wholeGrid && m_terrain != nullptr && m_dirtyPatches.GetCount() == m_terrain->GetQuadtree().GetPatchCount();
}

void CTerrainEditContext::ListWholeGrid() const
{
	if (!m_wholeGrid || m_terrain == nullptr || m_dirtyCells.GetCount() == m_terrain->GetVertexCount())
		return;
	m_dirtyCells.Clear();
	m_dirtyVertices.Clear();
	for (uint32_t index = 0; index < m_terrain->GetVertexCount(); ++index)
	{
		m_dirtyCells.PushBack(index);
		m_dirtyVertices.PushBack(index);
	}
}

const L_ValueList<uint32_t>& CTerrainEditContext::GetDirtyCells() const
{
	ListWholeGrid();
	return m_dirtyCells;
}

const L_ValueList<uint32_t>& CTerrainEditContext::GetDirtyVertices() const
{
	ListWholeGrid();
	return m_dirtyVertices;
}

void CTerrainEditContext::ClearDirtyVertices()
{
	m_wholeGrid = false;
	m_dirtyCells.Clear();
	m_dirtyCellBits.ClearAll();
	m_dirtyVertices.Clear();
	m_dirtyVertexBits.ClearAll();
}

void CTerrainEditContext::ClearDirtyPatches()
{
	m_dirtyPatches.ReleaseAll();
	m_dirtyPatchBits.ClearAll();
}

void CTerrainEditContext::RebuildDirtyPatches()
{
	if (m_terrain != nullptr)
		m_terrain->RebuildPatchBounds(m_dirtyPatches);
}

void CTerrainEditContext::RecomputeNormals()
{
	if (m_terrain == nullptr)
		return;
	// Every cell and vertex: the grid row by row, in the cache and four at a time.
	if (m_wholeGrid)
	{
		m_terrain->BuildCellPlanes();
		return;
	}
	m_terrain->RebuildCellGeometry(m_dirtyCells, m_dirtyVertices);
	// A patch's stream carries the normals of its border vertices too: a vertex beside a
	// border bends the normals on it, which the patch across the border holds as well.
	const uint32_t perRow = m_terrain->GetWidth();
	for (const L_ValueList<uint32_t>::Node* node = m_dirtyVertices.GetHead(); node != nullptr; node = node->next)
		MarkPatchesDirty(node->element % perRow, node->element / perRow);
}

void CTerrainEditContext::RebuildDirty(const L_Terrain::RowHeightEdit& edit)
{
	if (m_terrain == nullptr)
		return;
	// The bounds read only heights and the planes only heights too: one sweep does both, and
	// writes the patches' shapes unless a walk holds the refills.
	if (m_wholeGrid)
	{
		m_terrain->RebuildWholeGrid(m_dirtyPatches, edit, m_refillHolds == 0);
		if (m_refillHolds == 0)
			return;
	}
	else
	{
		m_terrain->EditRowHeights(edit);
		RebuildDirtyPatches();
		RecomputeNormals();
	}
	RefillDirty(HeldRefill::Shapes);
}

void CTerrainEditContext::RefillDirtyPatchBuffers()
{
	RefillDirty(HeldRefill::Whole);
}

void CTerrainEditContext::RefillDirty(HeldRefill refill)
{
	if (m_terrain == nullptr || m_terrain->GetQuadtree().GetPatchCount() == 0)
		return;
	if (m_refillHolds == 0)
	{
		if (refill == HeldRefill::Shapes)
			m_terrain->RefillPatchShapes(m_dirtyPatches);
		else
			m_terrain->RefillPatches(m_dirtyPatches);
		return;
	}
	// A patch held for its shapes and then for the whole (or the other way) is filled whole.
	L_TerrainQuadtree& tree = m_terrain->GetQuadtree();
	m_heldPatchRefills.resize(tree.GetPatchCount(), HeldRefill::None);
	const L_TerrainPatch* first = tree.GetPatchByIndex(0);
	for (L_PointerListNode* node = m_dirtyPatches.GetHead(); node != nullptr; node = node->next)
	{
		const size_t index = size_t(static_cast<const L_TerrainPatch*>(node->value) - first);
		if (index >= m_heldPatchRefills.size())
			continue;
		if (m_heldPatchRefills[index] == HeldRefill::None)
			m_heldPatches.PushBack(node->value);
		m_heldPatchRefills[index] = std::max(m_heldPatchRefills[index], refill);
	}
}

void CTerrainEditContext::HoldRefills()
{
	++m_refillHolds;
}

void CTerrainEditContext::ReleaseRefills()
{
	if (m_refillHolds == 0 || --m_refillHolds != 0)
		return;
	if (m_terrain != nullptr && !m_heldPatches.IsEmpty())
	{
		L_PointerList whole, shapes;
		const L_TerrainPatch* first = m_terrain->GetQuadtree().GetPatchByIndex(0);
		for (L_PointerListNode* node = m_heldPatches.GetHead(); node != nullptr; node = node->next)
		{
			const size_t index = size_t(static_cast<const L_TerrainPatch*>(node->value) - first);
			(m_heldPatchRefills[index] == HeldRefill::Shapes ? shapes : whole).PushBack(node->value);
		}
		m_terrain->RefillPatches(whole);
		m_terrain->RefillPatchShapes(shapes);
	}
	m_heldPatches.Clear();
	m_heldPatchRefills.clear();
}

void CTerrainEditContext::SaveDirtySets(CTerrainDirtySnapshot& snapshot) const
{
	snapshot.patchWords = m_dirtyPatchBits.GetWordCount();
	snapshot.vertexWords = m_dirtyVertexBits.GetWordCount();
	snapshot.wholeGrid = IsWholeGridDirty();
	if (snapshot.wholeGrid)
	{
		snapshot.gridPatches = m_dirtyPatches.GetCount();
		snapshot.gridVertices = m_terrain->GetVertexCount();
		std::vector<uint32_t>().swap(snapshot.patches);
		std::vector<uint32_t>().swap(snapshot.cells);
		std::vector<uint32_t>().swap(snapshot.vertices);
		return;
	}
	ListWholeGrid();
	snapshot.patches.clear();
	if (m_terrain != nullptr && m_terrain->GetQuadtree().GetPatchCount() != 0)
	{
		const L_TerrainPatch* first = m_terrain->GetQuadtree().GetPatchByIndex(0);
		for (const L_PointerListNode* node = m_dirtyPatches.GetHead(); node != nullptr; node = node->next)
			snapshot.patches.push_back(uint32_t(static_cast<const L_TerrainPatch*>(node->value) - first));
	}
	snapshot.cells.clear();
	for (const L_ValueList<uint32_t>::Node* node = m_dirtyCells.GetHead(); node != nullptr; node = node->next)
		snapshot.cells.push_back(node->element);
	snapshot.vertices.clear();
	for (const L_ValueList<uint32_t>::Node* node = m_dirtyVertices.GetHead(); node != nullptr; node = node->next)
		snapshot.vertices.push_back(node->element);
}

void CTerrainEditContext::RestoreDirtySets(const CTerrainDirtySnapshot& snapshot)
{
	ClearDirtyPatches();
	ClearDirtyVertices();
	if (m_terrain == nullptr)
		return;
	L_TerrainQuadtree& tree = m_terrain->GetQuadtree();
	if (snapshot.wholeGrid)
	{
		if (snapshot.gridVertices == m_terrain->GetVertexCount() && snapshot.gridPatches == tree.GetPatchCount())
			MarkWholeGrid();
		return;
	}
	for (uint32_t index : snapshot.patches)
		if (index < tree.GetPatchCount() && !m_dirtyPatchBits.Test(index))
		{
			m_dirtyPatchBits.Set(index);
			m_dirtyPatches.PushBack(tree.GetPatchByIndex(index));
		}
	for (uint32_t cell : snapshot.cells)
		if (cell < m_dirtyCellBits.GetBitCount())
			MarkIndex(cell, m_dirtyCellBits, m_dirtyCells);
	for (uint32_t vertex : snapshot.vertices)
		if (vertex < m_dirtyVertexBits.GetBitCount())
			MarkIndex(vertex, m_dirtyVertexBits, m_dirtyVertices);
}

namespace
{
// The tile grid: tiles are the cells of texture layer 0. False while the terrain has none.
bool TileSteps(const L_Terrain& terrain, uint32_t& tileWidth, uint32_t& tileHeight)
{
	if (terrain.GetLayerCount() == 0)
		return false;
	tileWidth = terrain.GetTextureLayerWidth(0);
	tileHeight = terrain.GetTextureLayerHeight(0);
	return tileWidth != 0 && tileHeight != 0;
}

// A tile of a type with variants takes the one a draw from the C library's generator picks
// (and keeps its texture when none is picked); a type without variants its own texture.
void TextureTileByVariant(L_Terrain& terrain, const CTileType& type, uint32_t x, uint32_t y)
{
	if (type.variants.empty())
	{
		terrain.SetLayerTexture(0, x, y, type.textureIndex);
		return;
	}
	if (const CTileType* chosen = type.ChooseVariant(std::rand() % 100))
		terrain.SetLayerTexture(0, x, y, chosen->textureIndex);
}
} // namespace

void CTerrainEditContext::RandomizeTileVariants(const CTerrainTileSet& tileSet, uint8_t letter)
{
	uint32_t tileWidth = 0, tileHeight = 0;
	const CTileType* type = tileSet.FindTileType(CTileType::PrimaryKey(letter));
	if (m_terrain == nullptr || type == nullptr || !TileSteps(*m_terrain, tileWidth, tileHeight))
		return;
	const uint32_t columns = m_terrain->GetCellColumns(), rows = m_terrain->GetCellRows();
	for (uint32_t y = 0; y <= rows; y += tileHeight)
		for (uint32_t x = 0; x <= columns; x += tileWidth)
		{
			m_terrain->SetTileType(x, y, letter);
			if (y < rows && x < columns)
				TextureTileByVariant(*m_terrain, *type, x, y);
		}
	m_terrain->InvalidateAllPatches();
}

void CTerrainEditContext::RemapTileset(const CTerrainTileSet& tileSet, const std::vector<std::pair<uint8_t, uint8_t>>& mapping)
{
	uint32_t tileWidth = 0, tileHeight = 0;
	if (m_terrain == nullptr || !TileSteps(*m_terrain, tileWidth, tileHeight))
		return;
	uint8_t table[256] = {};
	for (const auto& [from, to] : mapping)
		table[from] = to;
	const uint32_t columns = m_terrain->GetCellColumns(), rows = m_terrain->GetCellRows();
	L_TerrainTileTable& tiles = m_terrain->GetTileTable();
	for (uint32_t y = 0; y <= rows; y += tileHeight)
		for (uint32_t x = 0; x <= columns; x += tileWidth)
			m_terrain->SetTileType(x, y, table[tiles.GetTileType(x, y)]);
	for (uint32_t y = 0; y < rows; y += tileHeight)
		for (uint32_t x = 0; x < columns; x += tileWidth)
		{
			if (const CTileType* type = tileSet.FindTileType(tiles.GetCornerKey(x, y)))
				TextureTileByVariant(*m_terrain, *type, x, y);
			else
				m_terrain->SetLayerTexture(0, x, y, -1);
		}
	m_terrain->ResetDrawListsAndBounds();
	m_terrain->SetTextureSetName(tileSet.GetName(), tileSet.GetNumber());
}
