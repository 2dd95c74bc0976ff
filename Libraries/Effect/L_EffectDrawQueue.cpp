/*
 * Keeps the batches and the two shared buffers that effect particles are drawn from. A batch goes
 * from the free list to its filler, through Enqueue to the queue, and back to the free list once
 * Flush has handled it. The filler writes vertices and indices through the locks, and a batch
 * names its part of the index buffer by first index and primitive count. Both buffers have to be
 * unlocked before Flush draws from them.
 */
#include "L_EffectDrawQueue.h"

#include "EffectModelPool.h"
#include "EffectPoolSizes.h"
#include "L_ColorFloat.h"
#include "L_IndexBuffer.h"
#include "L_Material.h"
#include "L_Rasterizer.h"
#include "L_VertexBuffer.h"

namespace
{
// Blend factors of the batches: both blend by source alpha; additive ones add onto the target.
constexpr uint32_t BlendSourceAlpha = 5, BlendOne = 2, BlendInverseSourceAlpha = 6;
constexpr uint32_t CullNone = 1;
} // namespace

L_EffectDrawQueue& EffectDrawQueue()
{
	static L_EffectDrawQueue queue;
	return queue;
}

L_EffectDrawQueue::L_EffectDrawQueue()
	: m_free(EffectPoolSizes::batches, EffectPoolSizes::batches), m_queued(EffectPoolSizes::batches, EffectPoolSizes::batches)
{
}

// The buffer sizes come from the pool constants, not from batchCount. After a count of 0 the free
// list is empty and TakeFreeBatch returns null.
void L_EffectDrawQueue::Init(uint32_t batchCount)
{
	Free();
	if (batchCount == 0)
		return;
	m_batches = new EffectBatch[batchCount];
	m_batchCount = batchCount;
	for (uint32_t i = 0; i < batchCount; ++i)
		m_free.PushBack(&m_batches[i]);
	m_vertices = L_VertexBufferManager::CreateDynamic(VertexFormat, sizeof(EffectVertex), EffectPoolSizes::vertices, true);
	m_indices = L_IndexBufferManager::CreateDynamic(EffectPoolSizes::indices, true);
}

void L_EffectDrawQueue::Free()
{
	if (m_vertices != nullptr)
		L_VertexBufferManager::Release(m_vertices);
	if (m_indices != nullptr)
		L_IndexBufferManager::Release(m_indices);
	// With the handles null, a second Free, such as the destructor's after an explicit one, does
	// not release the buffers twice.
	m_vertices = nullptr;
	m_indices = nullptr;
	// Both lists hold pointers into m_batches, so they are emptied before the array goes. Batches
	// still queued are dropped undrawn.
	m_queued.ReleaseAll();
	m_free.ReleaseAll();
	delete[] m_batches;
	m_batches = nullptr;
	m_batchCount = 0;
}

EffectBatch* L_EffectDrawQueue::TakeFreeBatch()
{
	return static_cast<EffectBatch*>(m_free.PopFront());
}

void L_EffectDrawQueue::Enqueue(EffectBatch* batch)
{
	// The limit is the size both lists were built with, whatever count Init was given.
	if (batch != nullptr && m_queued.GetCount() < EffectPoolSizes::batches)
		m_queued.PushBack(batch);
}

EffectVertex* L_EffectDrawQueue::LockVertices()
{
	L_VertexBuffer* buffer = L_VertexBufferManager::GetObject(m_vertices);
	// Discarding gives up the buffer's old contents, so the caller has to write again everything
	// it is going to draw.
	return buffer != nullptr ? static_cast<EffectVertex*>(buffer->Lock(DiscardLock)) : nullptr;
}

uint16_t* L_EffectDrawQueue::LockIndices()
{
	L_IndexBuffer* buffer = L_IndexBufferManager::GetObject(m_indices);
	return buffer != nullptr ? buffer->Lock(DiscardLock) : nullptr;
}

void L_EffectDrawQueue::UnlockVertices()
{
	if (L_VertexBuffer* buffer = L_VertexBufferManager::GetObject(m_vertices))
		buffer->Unlock();
}

void L_EffectDrawQueue::UnlockIndices()
{
	if (L_IndexBuffer* buffer = L_IndexBufferManager::GetObject(m_indices))
		buffer->Unlock();
}

void L_EffectDrawQueue::Flush()
{
	// Each state's old value is caught as the state is first set, and the values go back after the
	// loop.
	uint32_t previousSource = 0, previousDestination = 0;
	L_Rasterizer::SetBlendModes(BlendSourceAlpha, BlendInverseSourceAlpha, previousSource, previousDestination);
	const uint32_t previousCull = L_Rasterizer::SetCullMode(CullNone);
	const bool previousLighting = L_Rasterizer::EnableLighting(false);
	const bool previousBlend = L_Rasterizer::EnableAlphaBlend(true);
	const bool previousTest = L_Rasterizer::EnableAlphaTest(false);
	const bool previousNormalize = L_Rasterizer::EnableNormalizingNormals(false);
	const bool previousZWrites = L_Rasterizer::EnableZWrites(false);
	const L_Matrix identity;
	L_Rasterizer::SetWorldMatrix(identity);
	L_Material material;
	material.SetSingleTexture(nullptr);

	while (EffectBatch* batch = static_cast<EffectBatch*>(m_queued.PopFront()))
	{
		L_Rasterizer::SetBlendModes(BlendSourceAlpha, batch->additive ? BlendOne : BlendInverseSourceAlpha);
		L_Rasterizer::EnableZWrites(batch->depthWrite != 0);
		if (batch->mesh)
		{
			// A mesh is lit and culled like any model; a key without a model shows nothing.
			L_Rasterizer::SetCullMode(previousCull);
			L_Rasterizer::EnableLighting(true);
			L_Rasterizer::EnableNormalizingNormals(batch->normalizeNormals != 0);
			if (L_ModelInstance* model = GetEffectModel(batch->modelNode))
			{
				model->SetColour(0, L_ColorFloat(batch->modelColor), true);
				model->SetWorldMatrix(model->GetLastTick(), batch->world, false);
				model->Render(nullptr);
				FlushEffectModels();
			}
		}
		else
		{
			// The batch before may have been a mesh, which changes the culling, lighting and
			// normalizing and brings its own world matrix, so all four are set again here.
			L_Rasterizer::SetWorldMatrix(identity);
			L_Rasterizer::SetCullMode(CullNone);
			L_Rasterizer::EnableLighting(false);
			L_Rasterizer::EnableNormalizingNormals(false);
			L_MaterialSampler& sampler = material.samplers[0];
			sampler.texture = batch->texture;
			if (batch->addressing <= EffectBatch::MirrorBoth)
			{
				// Each addressing bit is tested by itself: 1 mirrors U, 2 mirrors V, 3 mirrors
				// both and 0 wraps both.
				sampler.addressU = (batch->addressing & EffectBatch::MirrorU) ? D3DTADDRESS_MIRROR : D3DTADDRESS_WRAP;
				sampler.addressV = (batch->addressing & EffectBatch::MirrorV) ? D3DTADDRESS_MIRROR : D3DTADDRESS_WRAP;
			}
			material.SetAsCurrentMaterial();
			if (batch->primitiveCount > 0)
				L_Rasterizer::DrawIndexedTriangleList(m_vertices, m_indices, batch->firstIndex, batch->primitiveCount);
		}
		// The batch is returned even when it drew nothing, for want of a model or of primitives.
		m_free.PushBack(batch);
	}

	L_Rasterizer::SetBlendModes(previousSource, previousDestination);
	L_Rasterizer::SetCullMode(previousCull);
	L_Rasterizer::EnableLighting(previousLighting);
	L_Rasterizer::EnableAlphaBlend(previousBlend);
	L_Rasterizer::EnableAlphaTest(previousTest);
	L_Rasterizer::EnableNormalizingNormals(previousNormalize);
	L_Rasterizer::EnableZWrites(previousZWrites);
}
