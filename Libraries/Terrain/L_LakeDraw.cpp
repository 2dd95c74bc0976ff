// The surface mesh and drawing of L_Lake: wet cells only, one triangle strip per patch joined
// by degenerate triangles, patches with equal textures sharing a draw call, buffers refilled
// with discard every VerticesPerFill vertices or BatchCount draw calls.
#include "L_IndexBuffer.h"
#include "L_Lake.h"
#include "L_MaterialManager.h"
#include "L_Rasterizer.h"
#include "L_VertexBuffer.h"

#include <algorithm>
#include <cstring>

bool L_Lake::RebuildSurfaceMesh()
{
	delete vertexFormat;
	vertexFormat = nullptr;
	if (vertexBuffer != nullptr)
		L_VertexBufferManager::Release(vertexBuffer);
	if (indexBuffer != nullptr)
		L_IndexBufferManager::Release(indexBuffer);
	vertexBuffer = nullptr;
	indexBuffer = nullptr;
	if (vertices == nullptr)
		return false;

	// Position, normal, diffuse and specular, then one texture-coordinate set per layer that
	// is drawn (kind 3 keeps its values but takes no set). Past eight sets the format has none
	// and no layer writes coordinates.
	uint32_t drawnLayers = 0;
	for (uint32_t n = 0; n < layerCount; ++n)
		drawnLayers += layers[n].kind != 3 ? 1 : 0;
	fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;
	int32_t set = 0;
	for (uint32_t n = 0; n < layerCount; ++n)
	{
		coordinateSets[n] = -1;
		if (drawnLayers > 8 || layers[n].kind == 3)
			continue;
		if (layers[n].kind == 1)
			fvf |= 3u << (16 + 2 * set);
		else if (layers[n].kind == 4)
			fvf |= 2u << (16 + 2 * set);
		coordinateSets[n] = set++;
	}
	if (drawnLayers <= 8)
		fvf += drawnLayers * 0x100;
	vertexFormat = new L_VertexFormat;
	vertexFormat->Set(fvf);

	const uint32_t P = patchCells;
	uint32_t patchesPerFill = VerticesPerFill / verticesPerPatch;
	if (patchesPerFill < 2)
		patchesPerFill = 1;
	vertexCapacity = verticesPerPatch * patchesPerFill;
	indexCapacity = (P / 2 + P % 2 + P + 1) * P * patchesPerFill * 2;
	vertexBuffer = L_VertexBufferManager::CreateDynamic(fvf, vertexFormat->stride, vertexCapacity, true);
	indexBuffer = L_IndexBufferManager::CreateDynamic(indexCapacity, true);
	return vertexBuffer != nullptr && indexBuffer != nullptr;
}

void L_Lake::Draw()
{
	L_VertexBuffer* vertexObject = L_VertexBufferManager::GetObject(vertexBuffer);
	L_IndexBuffer* indexObject = L_IndexBufferManager::GetObject(indexBuffer);
	L_Material* look = L_MaterialManager::GetMaterial(material);
	if (visible.IsEmpty() || vertexObject == nullptr || indexObject == nullptr || look == nullptr)
		return;
	const bool normalizing = L_Rasterizer::EnableNormalizingNormals(true);
	L_Rasterizer::SetMaterial(material);
	L_Rasterizer::SetWorldMatrix(L_Matrix::FromTranslation(L_Vector(originX, originY, waterHeight)));

	for (L_PointerListNode* node = visible.GetHead(); node != nullptr;)
	{
		uint8_t* vertexData = static_cast<uint8_t*>(vertexObject->Lock(D3DLOCK_DISCARD));
		uint16_t* indexData = indexObject->Lock(D3DLOCK_DISCARD);
		if (vertexData == nullptr || indexData == nullptr)
		{
			// A buffer that cannot be locked this frame: draw nothing more until the next.
			vertexObject->Unlock();
			indexObject->Unlock();
			break;
		}
		node = FillBuffers(node, vertexData, indexData);
		vertexObject->Unlock();
		indexObject->Unlock();
		for (uint32_t n = 0; n < batchesInUse; ++n)
		{
			L_LakeBatch& batch = batches[n];
			for (uint32_t j = 0; j < layerCount; ++j)
				look->SetStageTexture(j, batch.textures[j]);
			L_Rasterizer::SetMaterial(material);
			L_Rasterizer::DrawIndexedTriangleStrip(vertexBuffer, indexBuffer, batch.firstIndex, batch.primitiveCount);
			batch.firstIndex = batch.primitiveCount = 0;
			for (uint32_t j = 0; j < layerCount; ++j)
				batch.textures[j] = nullptr;
		}
		batchesInUse = 0;
	}
	L_Rasterizer::EnableNormalizingNormals(normalizing);
}

L_PointerListNode* L_Lake::FillBuffers(L_PointerListNode* node, uint8_t* vertexData, uint16_t* indexData)
{
	batchesInUse = 0;
	uint32_t indicesSoFar = 0, written = 0;
	bool first = true;
	// A fill always takes its first patch, however large: a patch of more vertices than the
	// strict room test allows would otherwise never be drawn and the frame never end.
	auto room = [&]
	{ return written == 0 || written + verticesPerPatch < vertexCapacity; };
	while (node != nullptr && batchesInUse < batchCount && room())
	{
		const L_LakePatch& head = *static_cast<const L_LakePatch*>(node->value);
		uint32_t batchIndices = 0;
		while (node != nullptr && room())
		{
			const L_LakePatch& patch = *static_cast<const L_LakePatch*>(node->value);
			if (!patch.HasSameTextures(head))
				break;
			WritePatchVertices(patch, vertexData, written);
			const uint32_t count = WritePatchIndices(patch, indexData + indicesSoFar + batchIndices, written, first);
			batchIndices += count;
			first = first && count == 0;
			written += verticesPerPatch;
			node = node->next;
		}
		if (batchIndices < 3)
			continue; // patches whose cells all dried since the last refresh
		L_LakeBatch& batch = batches[batchesInUse++];
		batch.firstIndex = indicesSoFar;
		batch.primitiveCount = batchIndices - 2;
		for (uint32_t j = 0; j < layerCount; ++j)
			batch.textures[j] = layers[j].enabled != 0 ? layers[j].GetTileTexture(head.FirstColumn(), head.FirstRow()) : nullptr;
		indicesSoFar += batchIndices;
		first = true;
	}
	return node;
}

void L_Lake::WritePatchVertices(const L_LakePatch& patch, uint8_t* vertexData, uint32_t base) const
{
	// The layers this fill writes, each with its set's offset and its tile offsets.
	struct LayerWrite
	{
		const L_LakeLayer* layer;
		uint32_t offset, bytes, column, row;
	};
	LayerWrite writes[MaxLayers];
	uint32_t writeCount = 0;
	const L_VertexFormat& format = *vertexFormat;
	const uint32_t c0 = patch.FirstColumn(), r0 = patch.FirstRow();
	for (uint32_t j = 0; j < layerCount; ++j)
	{
		tileOffsetColumns[j] = c0 % layers[j].tileColumns;
		tileOffsetRows[j] = r0 % layers[j].tileRows;
		// A kind changed since the mesh was built writes no more than its set holds.
		const int32_t set = coordinateSets[j];
		if (layers[j].enabled != 0 && set >= 0 && layers[j].kind != 3)
			writes[writeCount++] = {&layers[j], uint32_t(format.texCoordOffset[set]),
				std::min(layers[j].kind * 4, format.GetTexCoordSize(set)), tileOffsetColumns[j], tileOffsetRows[j]};
	}
	const uint32_t normalOffset = uint32_t(format.normalOffset[0]);
	const uint32_t diffuseOffset = uint32_t(format.diffuseOffset), specularOffset = uint32_t(format.specularOffset);
	for (uint32_t k = 0; k < patchVertices; ++k)
	{
		// A patch reaching past the lake's last vertex repeats it; no cell drawn uses those.
		const uint32_t r = std::min(r0 + k, vertexRows - 1);
		const L_LakeVertex* row = vertices + size_t(r) * vertexColumns;
		uint8_t* out = vertexData + size_t(base + k * patchVertices) * format.stride;
		for (uint32_t i = 0; i < patchVertices; ++i, out += format.stride)
		{
			const uint32_t c = std::min(c0 + i, vertexColumns - 1);
			const L_LakeVertex& vertex = row[c];
			const float position[3] = {spacing * float(c), spacing * float(r), vertex.heightOffset};
			std::memcpy(out, position, sizeof(position));
			std::memcpy(out + normalOffset, &vertex.normal, 12);
			std::memcpy(out + diffuseOffset, &vertex.color, 4);
			std::memcpy(out + specularOffset, &vertex.specular, 4);
			for (uint32_t n = 0; n < writeCount; ++n)
			{
				const float* value = writes[n].layer->GetValues(writes[n].column + i, writes[n].row + k);
				// Fixed sizes, so the copies stay inline.
				if (writes[n].bytes == 8)
					std::memcpy(out + writes[n].offset, value, 8);
				else if (writes[n].bytes == 4)
					std::memcpy(out + writes[n].offset, value, 4);
				else if (writes[n].bytes == 16)
					std::memcpy(out + writes[n].offset, value, 16);
				else
					std::memcpy(out + writes[n].offset, value, writes[n].bytes);
			}
		}
	}
}

uint32_t L_Lake::WritePatchIndices(const L_LakePatch& patch, uint16_t* indexData, uint32_t base, bool first) const
{
	const uint32_t P = patchCells, w = patchVertices;
	const uint32_t c0 = patch.FirstColumn(), r0 = patch.FirstRow();
	uint32_t count = 0, last = 0, lastI = 0, lastK = 0;
	bool any = false;
	auto emit = [&](uint32_t index)
	{ indexData[count++] = uint16_t(index); };
	for (uint32_t i = 0; i < P; ++i)
		for (uint32_t k = 0; k < P; ++k)
		{
			// Cells outside the lake count as dry.
			if (c0 + i >= cellsX || r0 + k >= cellsY || !CellIsWet(c0 + i, r0 + k))
				continue;
			const uint32_t J = base + i + k * w;
			if (!any)
			{
				if (!first)
					emit(J);
				emit(J);
				emit(J + 1);
				emit(J + w);
				emit(J + w + 1);
			}
			else if (i == lastI && k == lastK + 1)
			{
				emit(J + w);
				emit(J + w + 1);
			}
			else
			{
				emit(last + w + 1);
				emit(J);
				emit(J);
				emit(J + 1);
				emit(J + w);
				emit(J + w + 1);
			}
			last = J;
			lastI = i;
			lastK = k;
			any = true;
		}
	if (any)
		emit(last + w + 1);
	return count;
}
