// The drawing of L_Terrain. Two modes, chosen when the terrain is built: with stream offsets
// (the patched mode) every patch keeps static streams filled once and refreshed after edits,
// and each visible tile is one indexed draw; without them (the batched mode) every frame writes
// the visible tiles into one pair of dynamic buffers, tiles of equal textures sharing a draw.
#include "L_IndexBuffer.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "L_Rasterizer.h"
#include "L_Terrain.h"
#include "L_TerrainPatch.h"
#include "L_TerrainTile.h"
#include "L_VertexBuffer.h"
#include "L_VertexDeclaration.h"

#include <algorithm>
#include <cstring>

static_assert(sizeof(L_Color) == 4, "vertex colours are written as their packed word");

namespace
{
// A patch's visible tiles of one slot as runs: tiles of equal textures whose indices follow each
// other in the patch's buffer are one draw, the same triangles in the same order under the same
// state, so the same pixels. A whole-map picture of 16,384 tiles of one texture takes 256 draws.

template <typename Draw>
void DrawTileRuns(const L_PointerList& tiles, Draw draw)
{
	const L_TerrainTile* head = nullptr;
	uint32_t firstIndex = 0, triangles = 0;
	for (const L_PointerListNode* at = tiles.GetHead(); at != nullptr; at = at->next)
	{
		const L_TerrainTile& tile = *static_cast<const L_TerrainTile*>(at->value);
		if (head != nullptr && tile.firstIndex == firstIndex + 3 * triangles && L_TerrainTile::SameTextures(tile, *head))
		{
			triangles += tile.triangleCount;
			continue;
		}
		if (head != nullptr)
			draw(*head, firstIndex, triangles);
		head = &tile;
		firstIndex = tile.firstIndex;
		triangles = tile.triangleCount;
	}
	if (head != nullptr)
		draw(*head, firstIndex, triangles);
}

// FVF size bits of a texture-coordinate slot by its component count (1 to 4).
uint32_t TexCoordSizeBits(uint32_t components)
{
	static const uint32_t bits[5] = {0, 3, 0, 1, 2};
	return components <= 4 ? bits[components] : 0;
}

void Store(uint8_t* at, const void* value, size_t bytes)
{
	std::memcpy(at, value, bytes);
}
}

// Formats and render data.

void L_Terrain::BuildVertexFormats()
{
	m_positionFVF = D3DFVF_XYZ | D3DFVF_NORMAL;
	m_texCoordFVF = 0;
	for (int32_t& set : m_vertexSets)
		set = -1;
	// The distinct coordinate sets the slots' stages read, in order of first use.
	uint32_t n = 0;
	for (uint32_t slot = 0; slot < m_materialCount; ++slot)
	{
		const L_TerrainMaterialSlot& material = m_materialSlots[slot];
		for (uint32_t stage = 0; stage < material.stageCount; ++stage)
		{
			const int32_t set = material.stageSet[stage];
			if (set < 0 || uint32_t(set) >= m_coordinateSetCount || std::find(m_vertexSets, m_vertexSets + n, set) != m_vertexSets + n)
				continue;
			m_vertexSets[n++] = set;
		}
	}
	m_distinctSetCount = n;
	// A vertex carries at most eight sets; with more, it carries none (no stage reads past
	// the format).
	if (n <= MaxTexCoordSets)
	{
		m_texCoordFVF = n << D3DFVF_TEXCOUNT_SHIFT;
		for (uint32_t j = 0; j < n; ++j)
		{
			L_TerrainTextureCoordinateSet& set = m_coordinateSets[m_vertexSets[j]];
			set.SetVertexSlot(j);
			m_texCoordFVF |= TexCoordSizeBits(set.GetComponents()) << (16 + 2 * j);
		}
	}
	m_batchFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;
	if (!m_patchedMode)
		m_batchFVF |= m_texCoordFVF;
}

void L_Terrain::ReleaseDrawBuffers()
{
	if (m_batchVertices != nullptr)
		L_VertexBufferManager::Release(m_batchVertices);
	if (m_batchIndices != nullptr)
		L_IndexBufferManager::Release(m_batchIndices);
	m_batchVertices = nullptr;
	m_batchIndices = nullptr;
	m_batchFormat = L_VertexFormat();
	m_positionFormat = L_VertexFormat();
	m_texCoordFormat = L_VertexFormat();
	if (m_declaration != nullptr)
		L_VertexDeclarationManager::ReleaseDeclaration(m_declaration);
	m_declaration = nullptr;
	m_batchCount = 0;
}

bool L_Terrain::CreateRenderData()
{
	ReleaseDrawBuffers();
	BuildVertexFormats();
	if (m_patchedMode)
	{
		m_positionFormat.Set(m_positionFVF);
		m_texCoordFormat.Set(m_texCoordFVF);
		const uint32_t fvfs[5] = {m_positionFVF, D3DFVF_DIFFUSE, D3DFVF_SPECULAR, m_texCoordFVF, 0};
		m_declaration = L_VertexDeclarationManager::CreateDeclaration(fvfs);
		for (uint32_t n = 0; n < m_quadtree.GetPatchCount(); ++n)
			m_quadtree.GetPatchByIndex(n)->CreateBuffers();
		return true;
	}
	// Tiles too large to draw, or patches too long for their trees: nothing to fill.
	if (m_tileTreeSide == 0)
		return true;
	m_batchFormat.Set(m_batchFVF);
	m_batchVertices = L_VertexBufferManager::CreateDynamic(m_batchFVF, m_batchFormat.stride, m_batchVertexCapacity, true);
	m_batchIndices = L_IndexBufferManager::CreateDynamic(m_batchIndexCapacity, true);
	return m_batchVertices != nullptr && m_batchIndices != nullptr;
}

bool L_Terrain::ReleaseRenderData()
{
	if (m_vertices.empty())
		return false;
	const bool created = CreateRenderData();
	InvalidateAllPatches();
	// The patches' streams were filled before the tiles knew the new slots' textures; their
	// geometry does not depend on them.
	return created;
}

// Writing tiles.

uint32_t L_Terrain::ShadedDiffuse(uint32_t n) const
{
	const L_TerrainVertex& vertex = m_vertices[n];
	L_Color color = vertex.diffuse;
	L_Color::ModulateBytesMMX(color, m_shadeTable[(vertex.shade & TerrainShadowMask) >> TerrainShadowShift]);
	uint32_t packed;
	std::memcpy(&packed, &color, 4);
	return packed;
}

uint32_t L_Terrain::WriteTile(const L_TerrainTile& tile, const L_TerrainTileStreams& out, uint32_t base, uint16_t* indices) const
{
	const uint32_t a = m_tileSize, side = a + 1;
	const uint32_t C = tile.GetFirstColumn(), R = tile.GetFirstRow();
	const uint32_t perRow = m_extent.columns + 1;

	// Where the tile starts in each coordinate set's grid and which repeat it lies in. A
	// repeat that is not a multiple of the tile size is held at the set's last entry rather
	// than read past it.
	struct SetWrite
	{
		const L_TerrainTextureCoordinateSet* set;
		uint32_t column, row, repeat, offset, components;
	};
	SetWrite writes[MaxTexCoordSets];
	uint32_t writeCount = 0;
	if (out.texCoords != nullptr && m_distinctSetCount <= MaxTexCoordSets)
		for (uint32_t k = 0; k < m_distinctSetCount; ++k)
		{
			if (!out.texCoordFormat->HasTexCoordSet(int(k)))
				continue;
			const L_TerrainTextureCoordinateSet& set = m_coordinateSets[m_vertexSets[k]];
			const uint32_t rw = set.GetRepeatWidth(), rh = set.GetRepeatHeight();
			const uint32_t across = TerrainCellsOver(m_extent.columns, rw), down = TerrainCellsOver(m_extent.rows, rh);
			const uint32_t repeat = std::min(C / rw, across - 1) + across * std::min(R / rh, down - 1);
			writes[writeCount++] = {&set, C % rw, R % rh, repeat, uint32_t(out.texCoordFormat->texCoordOffset[k]), set.GetComponents()};
		}

	WriteShapes(C, R, side, out.position + size_t(base) * out.positionStride, out.positionStride, out.normalOffset);
	uint32_t count = 0;
	for (uint32_t i = 0; i <= a; ++i)
		for (uint32_t j = 0; j <= a; ++j)
		{
			const uint32_t n = (C + j) + (R + i) * perRow;
			const uint32_t v = base + i * side + j;
			const L_TerrainVertex& vertex = m_vertices[n];
			const uint32_t diffuse = ShadedDiffuse(n);
			Store(out.diffuse + size_t(v) * out.diffuseStride, &diffuse, 4);
			Store(out.specular + size_t(v) * out.specularStride, &vertex.specular, 4);
			for (uint32_t k = 0; k < writeCount; ++k)
			{
				const SetWrite& w = writes[k];
				const L_TerrainTextureCoordinateSet& set = *w.set;
				const uint32_t entry = set.EntryIndex(std::min(w.column + j, set.GetRepeatWidth()), std::min(w.row + i, set.GetRepeatHeight()));
				float values[4];
				for (uint32_t c = 0; c < w.components; ++c)
					values[c] = set.GetCoordinate(entry, c);
				if (set.HasOffsets() && w.components <= 2)
				{
					values[0] += set.GetOffsetU(w.repeat);
					if (w.components == 2)
						values[1] += set.GetOffsetV(w.repeat);
				}
				Store(out.texCoords + size_t(v) * out.texCoordFormat->stride + w.offset, values, 4 * w.components);
			}
			// The cell to the lower left of this vertex: its two triangles, unless a hole.
			if (i > 0 && j > 0 && (m_vertices[n - perRow - 1].shade & TerrainShadeHole) == 0)
			{
				const uint32_t below = v - side;
				const uint16_t cell[6] = {uint16_t(below - 1), uint16_t(below), uint16_t(v - 1), uint16_t(below), uint16_t(v), uint16_t(v - 1)};
				std::memcpy(indices + count, cell, sizeof cell);
				count += 6;
			}
		}
	return count;
}

void L_Terrain::WriteShapes(uint32_t c, uint32_t r, uint32_t side, uint8_t* out, uint32_t stride, uint32_t normalOffset) const
{
	const size_t bytes = size_t(side) * stride;
	// In a sweep over the whole grid, its rows are laid out as the stream holds them already.
	if (m_shapesGathered && stride == m_shapeStride && normalOffset == m_shapeNormalOffset)
	{
		for (uint32_t i = 0; i < side; ++i, out += bytes)
			std::memcpy(out, ShapeRow(r + i) + size_t(c) * stride, bytes);
		return;
	}
	for (uint32_t i = 0; i < side; ++i, out += bytes)
		WriteShapeRun(c, r + i, side, out, stride, normalOffset);
}

void L_Terrain::WriteShapeRun(uint32_t c, uint32_t r, uint32_t count, uint8_t* out, uint32_t stride, uint32_t normalOffset) const
{
	const float s = m_extent.spacing, y = float(r) * s;
	const L_TerrainVertex* vertex = &m_vertices[VertexIndex(c, r)];
	for (uint32_t j = 0; j < count; ++j, ++vertex, out += stride)
	{
		const float x = float(c + j) * s;
		Store(out, &x, 4);
		Store(out + 4, &y, 4);
		Store(out + 8, &vertex->height, 4);
		Store(out + normalOffset, &vertex->normal, 12);
	}
}

void L_Terrain::WriteTileDiffuse(const L_TerrainTile& tile, uint32_t* out) const
{
	const uint32_t a = m_tileSize, perRow = m_extent.columns + 1;
	const uint32_t C = tile.GetFirstColumn(), R = tile.GetFirstRow();
	for (uint32_t i = 0; i <= a; ++i)
		for (uint32_t j = 0; j <= a; ++j)
			*out++ = ShadedDiffuse((C + j) + (R + i) * perRow);
}

void L_Terrain::WriteTileSpecular(const L_TerrainTile& tile, uint32_t* out) const
{
	const uint32_t a = m_tileSize, perRow = m_extent.columns + 1;
	const uint32_t C = tile.GetFirstColumn(), R = tile.GetFirstRow();
	for (uint32_t i = 0; i <= a; ++i)
		for (uint32_t j = 0; j <= a; ++j)
			std::memcpy(out++, &m_vertices[(C + j) + (R + i) * perRow].specular, 4);
}

// Refills after edits (patched mode only).

void L_Terrain::RefillPatches(L_PointerList& patches)
{
	if (!m_patchedMode)
		return;
	for (L_PointerListNode* node = patches.GetHead(); node != nullptr; node = node->next)
		static_cast<L_TerrainPatch*>(node->value)->FillBuffers();
}

void L_Terrain::RefillPatchShapes(L_PointerList& patches)
{
	if (!m_patchedMode)
		return;
	for (L_PointerListNode* node = patches.GetHead(); node != nullptr; node = node->next)
		static_cast<L_TerrainPatch*>(node->value)->FillShapes();
}

void L_Terrain::RefreshPatchColors()
{
	if (!m_patchedMode)
		return;
	for (uint32_t n = 0; n < m_quadtree.GetPatchCount(); ++n)
		m_quadtree.GetPatchByIndex(n)->RefreshDiffuse();
}

void L_Terrain::RefreshVisibleSpecular()
{
	if (!m_patchedMode)
		return;
	for (L_PointerListNode* node = m_visiblePatches.GetHead(); node != nullptr; node = node->next)
		static_cast<L_TerrainPatch*>(node->value)->RefreshSpecular();
}

// Drawing.

void L_Terrain::ApplySlotTextures(uint32_t slot, const L_TerrainTile& tile, bool single) const
{
	L_Material* look = L_MaterialManager::GetMaterial(m_materialSlots[slot].material);
	if (look == nullptr)
		return;
	const uint32_t stages = std::min(m_materialSlots[slot].stageCount, L_TerrainMaterialSlot::MaxStages);
	for (uint32_t stage = 0; stage < stages; ++stage)
	{
		look->SetStageTexture(stage, tile.GetTexture(slot, stage));
		if (single)
			L_Rasterizer::SetAsCurrentMaterialTextureOnly(stage, *look);
	}
	// A pixel shader reads its coordinates by stage.
	if (look->pixelShader != 0)
		for (uint32_t stage = 0; stage < uint32_t(L_Material::CoordinateSets); ++stage)
			look->stages[stage].texCoordIndex = stage;
	if (!single)
		look->SetAsCurrentMaterial();
}

void L_Terrain::Render()
{
	if (m_vertices.empty() || (m_patchedMode ? m_visiblePatches.IsEmpty() : m_visibleTiles.IsEmpty()))
		return;
	// Every stage reads the vertex slot of its coordinate set, or its own when it has none.
	for (uint32_t slot = 0; slot < m_materialCount; ++slot)
	{
		L_Material* look = L_MaterialManager::GetMaterial(m_materialSlots[slot].material);
		if (look == nullptr)
			continue;
		const L_TerrainMaterialSlot& material = m_materialSlots[slot];
		for (uint32_t stage = 0; stage < material.stageCount; ++stage)
		{
			const int32_t set = material.stageSet[stage];
			look->stages[stage].texCoordIndex =
				set >= 0 && uint32_t(set) < m_coordinateSetCount ? m_coordinateSets[set].GetVertexSlot() : stage;
		}
	}
	if (m_materialCount == 1)
		L_Rasterizer::SetMaterial(m_materialSlots[0].material);
	L_Rasterizer::SetWorldMatrix(L_Matrix::FromTranslation(L_Vector(m_origin.x, m_origin.y, m_origin.z)));
	if (m_patchedMode)
		RenderPatched();
	else
		RenderBatched();
}

void L_Terrain::RenderPatched()
{
	const bool single = m_materialCount == 1;
	for (L_PointerListNode* node = m_visiblePatches.GetHead(); node != nullptr; node = node->next)
	{
		L_TerrainPatch& patch = *static_cast<L_TerrainPatch*>(node->value);
		// A specular stream that cannot be rewritten this frame holds nothing to draw.
		if (!patch.RefreshSpecular())
			continue;
		L_StreamSet streams;
		patch.GetStreams(m_declaration, streams);
		if (single)
		{
			DrawTileRuns(patch.GetVisibleTiles(), [&](const L_TerrainTile& head, uint32_t firstIndex, uint32_t triangles)
				{
					ApplySlotTextures(0, head, true);
					L_Rasterizer::DrawIndexedTriangleListDecl(streams, triangles, patch.GetIndexBuffer(), firstIndex); });
			continue;
		}
		// Several slots draw tile by tile, slot after slot: tiles that hide each other would
		// blend in another order if a slot's tiles were drawn together.
		for (L_PointerListNode* at = patch.GetVisibleTiles().GetHead(); at != nullptr; at = at->next)
		{
			const L_TerrainTile& tile = *static_cast<const L_TerrainTile*>(at->value);
			for (uint32_t slot = 0; slot < m_materialCount; ++slot)
			{
				if (!tile.IsComplete(slot))
					continue;
				ApplySlotTextures(slot, tile, false);
				L_Rasterizer::DrawIndexedTriangleListDecl(streams, tile.triangleCount, patch.GetIndexBuffer(), tile.firstIndex);
			}
		}
	}
}

void L_Terrain::RenderBatched()
{
	L_VertexBuffer* vertexObject = L_VertexBufferManager::GetObject(m_batchVertices);
	L_IndexBuffer* indexObject = L_IndexBufferManager::GetObject(m_batchIndices);
	if (vertexObject == nullptr || indexObject == nullptr)
		return;
	const bool single = m_materialCount == 1;
	for (L_PointerListNode* node = m_visibleTiles.GetHead(); node != nullptr;)
	{
		uint8_t* vertexData = static_cast<uint8_t*>(vertexObject->Lock(D3DLOCK_DISCARD));
		uint16_t* indexData = indexObject->Lock(D3DLOCK_DISCARD);
		if (vertexData == nullptr || indexData == nullptr)
		{
			// A buffer that cannot be locked this frame: nothing more is drawn until the next.
			vertexObject->Unlock();
			indexObject->Unlock();
			m_batchCount = 0;
			break;
		}
		node = FillBatches(node, vertexData, indexData);
		vertexObject->Unlock();
		indexObject->Unlock();
		for (uint32_t b = 0; b < m_batchCount; ++b)
		{
			L_TerrainBatch& batch = m_batches[b];
			for (uint32_t slot = 0; slot < m_materialCount; ++slot)
			{
				// Tiles of equal textures are equally complete, so both modes draw the same.
				if (!single && !batch.head->IsComplete(slot))
					continue;
				ApplySlotTextures(slot, *batch.head, single);
				L_Rasterizer::DrawIndexedTriangleList(m_batchVertices, m_batchIndices, batch.firstIndex, batch.triangleCount);
				if (single)
					break;
			}
			batch = L_TerrainBatch();
		}
		m_batchCount = 0;
	}
}

L_PointerListNode* L_Terrain::FillBatches(L_PointerListNode* node, uint8_t* vertexData, uint16_t* indexData)
{
	L_TerrainTileStreams out;
	out.position = vertexData;
	out.positionStride = m_batchFormat.stride;
	out.normalOffset = uint32_t(m_batchFormat.normalOffset[0]);
	out.diffuse = vertexData + m_batchFormat.diffuseOffset;
	out.diffuseStride = m_batchFormat.stride;
	out.specular = vertexData + m_batchFormat.specularOffset;
	out.specularStride = m_batchFormat.stride;
	out.texCoords = vertexData;
	out.texCoordFormat = &m_batchFormat;

	m_batchCount = 0;
	uint32_t vertices = 0, indices = 0;
	// A fill always takes its first tile: from a tile size of 24 one tile is the whole
	// capacity, and the strict room test would never let it in.
	auto room = [&]
	{ return vertices == 0 || vertices + m_verticesPerTile < m_batchVertexCapacity; };
	while (node != nullptr && m_batchCount < BatchCount && room())
	{
		const L_TerrainTile* head = static_cast<const L_TerrainTile*>(node->value);
		const uint32_t first = indices;
		while (node != nullptr && room())
		{
			const L_TerrainTile& tile = *static_cast<const L_TerrainTile*>(node->value);
			if (!L_TerrainTile::SameTextures(tile, *head))
				break;
			indices += WriteTile(tile, out, vertices, indexData + indices);
			vertices += m_verticesPerTile;
			node = node->next;
		}
		m_batches[m_batchCount++] = {first, (indices - first) / 3, head};
	}
	return node;
}

// The patches' streams.

void L_TerrainPatch::ReleaseBuffers()
{
	m_heldSpecular.clear();
	m_filled = false;
	for (HLVERTEXBUFFER* buffer : {&m_positionBuffer, &m_texCoordBuffer, &m_diffuseBuffer, &m_specularBuffer})
	{
		if (*buffer != nullptr)
			L_VertexBufferManager::Release(*buffer);
		*buffer = nullptr;
	}
	if (m_indexBuffer != nullptr)
		L_IndexBufferManager::Release(m_indexBuffer);
	m_indexBuffer = nullptr;
}

void L_TerrainPatch::CreateBuffers()
{
	ReleaseBuffers();
	// A patch without tiles draws nothing and needs no streams.
	if (m_terrain == nullptr || m_tileCount == 0)
		return;
	const L_VertexFormat& positions = m_terrain->GetPositionFormat();
	const L_VertexFormat& coordinates = m_terrain->GetTexCoordFormat();
	const uint32_t count = m_terrain->GetVerticesPerPatch();
	m_positionBuffer = L_VertexBufferManager::CreateDynamic(positions.fvf, positions.stride, count, true);
	if (m_positionBuffer == nullptr)
		return;
	if (coordinates.stride != 0)
	{
		m_texCoordBuffer = L_VertexBufferManager::CreateDynamic(coordinates.fvf, coordinates.stride, count, true);
		if (m_texCoordBuffer == nullptr)
			return;
	}
	m_diffuseBuffer = L_VertexBufferManager::CreateDynamic(D3DFVF_DIFFUSE, 4, count, true);
	if (m_diffuseBuffer == nullptr)
		return;
	m_specularBuffer = L_VertexBufferManager::CreateDynamic(D3DFVF_SPECULAR, 4, count, true);
	if (m_specularBuffer == nullptr)
		return;
	m_indexBuffer = L_IndexBufferManager::CreateDynamic(m_terrain->GetIndicesPerPatch(), true);
	if (m_indexBuffer == nullptr)
		return;
	FillBuffers();
}

void L_TerrainPatch::GetStreams(HLVERTEXDECLARATION declaration, L_StreamSet& streams) const
{
	streams = L_StreamSet();
	streams.declaration = declaration;
	streams.streams[0] = m_positionBuffer;
	streams.streams[1] = m_diffuseBuffer;
	streams.streams[2] = m_specularBuffer;
	streams.streams[3] = m_texCoordBuffer;
}

bool L_TerrainPatch::FillBuffers()
{
	L_VertexBuffer* positions = L_VertexBufferManager::GetObject(m_positionBuffer);
	L_VertexBuffer* coordinates = L_VertexBufferManager::GetObject(m_texCoordBuffer);
	L_VertexBuffer* diffuse = L_VertexBufferManager::GetObject(m_diffuseBuffer);
	L_VertexBuffer* specular = L_VertexBufferManager::GetObject(m_specularBuffer);
	L_IndexBuffer* indices = L_IndexBufferManager::GetObject(m_indexBuffer);
	if (positions == nullptr || diffuse == nullptr || specular == nullptr || indices == nullptr ||
		(m_texCoordBuffer != nullptr && coordinates == nullptr))
		return false;
	L_TerrainTileStreams out;
	out.position = static_cast<uint8_t*>(positions->Lock(D3DLOCK_DISCARD));
	out.positionStride = m_terrain->GetPositionFormat().stride;
	out.normalOffset = uint32_t(m_terrain->GetPositionFormat().normalOffset[0]);
	out.diffuse = static_cast<uint8_t*>(diffuse->Lock(D3DLOCK_DISCARD));
	out.specular = static_cast<uint8_t*>(specular->Lock(D3DLOCK_DISCARD));
	out.texCoords = coordinates != nullptr ? static_cast<uint8_t*>(coordinates->Lock(D3DLOCK_DISCARD)) : nullptr;
	out.texCoordFormat = &m_terrain->GetTexCoordFormat();
	uint16_t* indexData = indices->Lock(D3DLOCK_DISCARD);
	m_heldSpecular.clear();
	const bool locked = out.position != nullptr && out.diffuse != nullptr && out.specular != nullptr && indexData != nullptr &&
		(coordinates == nullptr || out.texCoords != nullptr);
	if (locked)
	{
		uint32_t indexCount = 0;
		const uint32_t perTile = m_terrain->GetVerticesPerTile();
		for (uint32_t t = 0; t < m_tileCount; ++t)
		{
			L_TerrainTile& tile = m_tiles[t];
			const uint32_t written = m_terrain->WriteTile(tile, out, t * perTile, indexData + indexCount);
			tile.firstIndex = indexCount;
			tile.triangleCount = written / 3;
			indexCount += written;
		}
	}
	positions->Unlock();
	diffuse->Unlock();
	specular->Unlock();
	if (coordinates != nullptr)
		coordinates->Unlock();
	indices->Unlock();
	m_filled = locked;
	return locked;
}

bool L_TerrainPatch::FillShapes()
{
	if (!m_filled)
		return FillBuffers();
	uint8_t* data = LockShapes();
	if (data != nullptr)
		WriteShapes(data);
	return UnlockShapes(data);
}

uint8_t* L_TerrainPatch::LockShapes()
{
	L_VertexBuffer* positions = m_filled ? L_VertexBufferManager::GetObject(m_positionBuffer) : nullptr;
	return positions != nullptr ? static_cast<uint8_t*>(positions->Lock(D3DLOCK_DISCARD)) : nullptr;
}

void L_TerrainPatch::WriteShapes(uint8_t* data) const
{
	// Tile after tile in the stream's order, so that the stream is written straight through.
	const L_VertexFormat& format = m_terrain->GetPositionFormat();
	const uint32_t stride = format.stride, normalOffset = uint32_t(format.normalOffset[0]);
	const size_t perTile = m_terrain->GetVerticesPerTile();
	for (uint32_t t = 0; t < m_tileCount; ++t, data += perTile * stride)
		m_terrain->WriteShapes(m_tiles[t].GetFirstColumn(), m_tiles[t].GetFirstRow(), m_tileSize + 1, data, stride, normalOffset);
}

bool L_TerrainPatch::UnlockShapes(const uint8_t* data)
{
	if (L_VertexBuffer* positions = L_VertexBufferManager::GetObject(m_positionBuffer); positions != nullptr && data != nullptr)
		positions->Unlock();
	return data != nullptr;
}

namespace
{
// Rewrites one colour stream of a patch, tile by tile in the fill's order.
template <typename Write>
bool RewriteColors(HLVERTEXBUFFER handle, uint32_t tileCount, uint32_t perTile, Write write)
{
	L_VertexBuffer* buffer = L_VertexBufferManager::GetObject(handle);
	if (buffer == nullptr)
		return false;
	uint32_t* colors = static_cast<uint32_t*>(buffer->Lock(D3DLOCK_DISCARD));
	if (colors != nullptr)
		for (uint32_t t = 0; t < tileCount; ++t)
			write(t, colors + size_t(t) * perTile);
	buffer->Unlock();
	return colors != nullptr;
}
}

bool L_TerrainPatch::RefreshDiffuse()
{
	return RewriteColors(m_diffuseBuffer, m_tileCount, m_terrain != nullptr ? m_terrain->GetVerticesPerTile() : 0,
		[this](uint32_t t, uint32_t* out)
		{ m_terrain->WriteTileDiffuse(m_tiles[t], out); });
}

bool L_TerrainPatch::RefreshSpecular()
{
	if (m_terrain == nullptr)
		return false;
	const uint32_t perTile = m_terrain->GetVerticesPerTile();
	const size_t count = size_t(m_tileCount) * perTile;
	bool same = m_heldSpecular.size() == count;
	m_heldSpecular.resize(count);
	m_tileSpecular.resize(perTile);
	for (uint32_t t = 0; t < m_tileCount; ++t)
	{
		m_terrain->WriteTileSpecular(m_tiles[t], m_tileSpecular.data());
		uint32_t* held = m_heldSpecular.data() + size_t(t) * perTile;
		if (same && std::memcmp(held, m_tileSpecular.data(), size_t(perTile) * 4) == 0)
			continue;
		same = false;
		std::memcpy(held, m_tileSpecular.data(), size_t(perTile) * 4);
	}
	if (same)
		return true;
	const bool written = RewriteColors(m_specularBuffer, m_tileCount, perTile,
		[this, perTile](uint32_t t, uint32_t* out)
		{ std::memcpy(out, m_heldSpecular.data() + size_t(t) * perTile, size_t(perTile) * 4); });
	if (!written)
		m_heldSpecular.clear();
	return written;
}
