// A pool of decals: a fixed array handed out from a free list (the active list's node is the
// owner's handle), updated and drawn every frame through the pool's draw batch. Expired decals
// go back to the free list without telling their owners.
#pragma once

#include "L_Decal.h"
#include "L_DecalBatch.h"
#include "L_PointerList.h"

#include <memory>

class L_DecalPool
{
public:
	using Handle = L_PointerListNode*;

	L_DecalPool() = default;
	~L_DecalPool();
	L_DecalPool(const L_DecalPool&) = delete;
	L_DecalPool& operator=(const L_DecalPool&) = delete;

	// Resets, then makes count decals (when it owns them) and a batch of the vertex capacity
	// and min(count, 64) items. The two water callbacks become every decal's. A count of 0
	// leaves the pool not created; false when the batch cannot make its buffers.
	bool Create(uint32_t count, uint32_t fvf, uint32_t vertexCapacity, L_Decal::LakeTest lakeTest,
		L_Decal::DepthFunction depth, bool deferredBuffers, bool ownsDecals);
	void Reset();

	// A reset decal whose time base is key; null when every decal is in use.
	Handle Allocate(uint32_t key);
	static L_Decal* GetDecal(Handle handle);
	void Free(Handle handle);
	void Update(uint32_t now);
	// Draws the marked decals that pass the priority, mature and frustum tests, then flushes.
	void Draw();

	bool IsCreated() const { return m_created != 0; }
	uint32_t GetActiveCount() const { return m_active.GetCount(); }
	uint32_t GetFreeCount() const { return m_free.GetCount(); }
	L_DecalBatch* GetBatch() { return m_batch.get(); }

	int32_t minimumPriority = 0; // decals of a lower priority are not drawn
	uint8_t showMature = 1; // 0: decals flagged mature are not drawn
	uint8_t clearMarks = 0; // 1: drawing clears the marks, so owners mark every frame

private:
	L_PointerList m_active;
	L_PointerList m_free;
	std::unique_ptr<L_DecalBatch> m_batch;
	std::unique_ptr<L_Decal[]> m_decals;
	uint32_t m_capacity = 0;
	uint8_t m_ownsDecals = 1;
	uint8_t m_deferredBuffers = 0;
	uint8_t m_created = 0;
};
