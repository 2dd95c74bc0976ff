/*
 * Hands out decals from a fixed set and draws them through one batch. A pooled decal sits either
 * in the free list or in the active list, where its node serves as the handle. Update sends
 * expired decals back to the free list, and Draw passes on the marked ones that meet its tests.
 * Create has to run first, as both lists are empty until then.
 */
#include "L_DecalPool.h"

#include "L_Rasterizer.h"

#include <cmath>

namespace
{
constexpr uint32_t MaxBatchItems = 64;
}

L_DecalPool::~L_DecalPool()
{
	Reset();
}

void L_DecalPool::Reset()
{
	m_decals.reset();
	m_batch.reset();
	m_active.Clear();
	m_free.Clear();
	m_capacity = 0;
	m_ownsDecals = 1;
	m_deferredBuffers = 0;
	minimumPriority = 0;
	showMature = 1;
	m_created = 0;
	clearMarks = 0;
}

bool L_DecalPool::Create(uint32_t count, uint32_t fvf, uint32_t vertexCapacity, L_Decal::LakeTest lakeTest,
	L_Decal::DepthFunction depth, bool deferred, bool owns)
{
	Reset();
	m_capacity = count;
	if (count == 0)
		return false;
	m_active.Reset(count, count);
	m_free.Reset(count, count);
	m_ownsDecals = owns ? 1 : 0;
	if (owns)
	{
		m_decals = std::make_unique<L_Decal[]>(count);
		for (uint32_t n = 0; n < count; ++n)
			m_free.PushBack(&m_decals[n]);
	}
	m_deferredBuffers = deferred ? 1 : 0;
	m_batch = std::make_unique<L_DecalBatch>();
	// The batch gets one item per decal up to 64: a count of 10 asks for 10 items, a count of 200
	// for 64.
	const bool made = m_batch->Init(vertexCapacity, count < MaxBatchItems ? count : MaxBatchItems, fvf, deferred);
	L_Decal::SetWaterCallbacks(lakeTest, depth);
	m_created = 1;
	return made;
}

L_DecalPool::Handle L_DecalPool::Allocate(uint32_t key)
{
	L_Decal* decal = static_cast<L_Decal*>(m_free.PopFront());
	if (decal == nullptr)
		return nullptr;
	decal->Reset();
	decal->timeBase = key;
	return m_active.PushBack(decal);
}

L_Decal* L_DecalPool::GetDecal(Handle handle)
{
	return handle != nullptr ? static_cast<L_Decal*>(handle->value) : nullptr;
}

void L_DecalPool::Free(Handle handle)
{
	if (handle == nullptr)
		return;
	L_Decal* decal = GetDecal(handle);
	decal->Reset();
	m_active.RemoveNode(handle);
	m_free.PushBack(decal);
}

void L_DecalPool::Update(uint32_t now)
{
	Handle node = m_active.GetHead();
	while (node != nullptr)
	{
		// Free takes the node out of the active list, so its successor is read first.
		Handle next = node->next;
		L_Decal* decal = GetDecal(node);
		decal->Update(now);
		if (decal->expired != 0)
			Free(node);
		node = next;
	}
}

void L_DecalPool::Draw()
{
	if (m_batch == nullptr)
		return;
	const L_Frustum& frustum = L_Rasterizer::GetFrustum();
	for (Handle node = m_active.GetHead(); node != nullptr; node = node->next)
	{
		L_Decal& decal = *GetDecal(node);
		if (decal.marked == 0)
			continue;
		// The mark goes before the tests below, so a decal that is hidden or out of view loses it
		// too.
		if (clearMarks != 0)
			decal.marked = 0;
		if (decal.shown == 0 || decal.priority < minimumPriority || (showMature == 0 && decal.mature != 0))
			continue;
		if (decal.alwaysDraw == 0)
		{
			// A decal's bounds hold the half extents in min and the centre in max, so the sphere's
			// radius is the length of min: halves of 3, 4 and 0 give 5.
			const L_Vector& half = decal.bounds.min;
			const float radius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
			if (!L_Frustum::IsSphereVisible(decal.bounds.max, frustum.planes, radius))
				continue;
		}
		decal.Draw(*m_batch);
	}
	m_batch->Flush();
}
