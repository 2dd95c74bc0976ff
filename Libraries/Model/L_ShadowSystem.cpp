/*
 * Keeps one process-wide set of pools behind static calls. Init fills the free lists from arrays
 * that are allocated once, callers take records off those lists and hand them back, and Kill
 * empties the lists but leaves the arrays in place. Edge data is shared by counting references,
 * and its slot becomes free again when the count reaches zero. For drawing, the two buffers and
 * the batch table are filled first, then DrawBatch gives each entry its own world matrix.
 */
#include "L_ShadowSystem.h"

#include "L_IndexBuffer.h"
#include "L_Matrix.h"
#include "L_MeshData.h"
#include "L_Rasterizer.h"
#include "L_ShadowLight.h"
#include "L_ShadowVolume.h"
#include "L_VertexBuffer.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t PositionStride = 12;

// Free lists hold what may be taken, the used lists what was. The records themselves stay
// allocated for the rest of the run, so an owner that lets go of a volume after Kill finds an
// empty light and a slot without references instead of freed memory.
struct ShadowPools
{
	// The lists below hold plain pointers into these three arrays, so the arrays must not be
	// replaced while a list or an owner still refers to them.
	std::unique_ptr<L_ShadowLight[]> lights;
	std::unique_ptr<L_ShadowVolume[]> volumes;
	std::unique_ptr<L_ShadowEdgeSlot[]> edgeSlots;
	std::vector<L_ShadowLight*> freeLights, usedLights;
	std::vector<L_ShadowVolume*> freeVolumes;
	std::vector<L_ShadowEdgeSlot*> freeEdgeSlots, usedEdgeSlots;
	HLVERTEXBUFFER vertexBuffer = nullptr;
	HLINDEXBUFFER indexBuffer = nullptr;
	L_ShadowBatchEntry batch[L_ShadowSystem::BatchCapacity];
	// Cleared by Init but not by Kill, so the count can still be read after a shutdown.
	uint32_t skipped = 0;
	bool ready = false;
};

ShadowPools& Pools()
{
	// Constructed on the first call, so the pools exist whichever static call comes first.
	static ShadowPools pools;
	return pools;
}

// The last record of a free list, taken off it; null when the list is empty.
template <typename T>
T* TakeFree(std::vector<T*>& free)
{
	if (free.empty())
		return nullptr;
	T* record = free.back();
	free.pop_back();
	return record;
}

}

bool L_ShadowSystem::Init()
{
	// Empties the lists before they are filled again. Without it a second Init would list each
	// volume twice and could hand one volume to two owners.
	Kill();
	ShadowPools& pools = Pools();
	if (pools.volumes == nullptr)
	{
		pools.volumes = std::make_unique<L_ShadowVolume[]>(VolumeCount);
		pools.edgeSlots = std::make_unique<L_ShadowEdgeSlot[]>(EdgeDataCount);
	}
	// Pushed from the highest index down because TakeFree takes from the back: volume 0 is handed
	// out first, then volume 1.
	for (uint32_t i = VolumeCount; i-- > 0;)
		pools.freeVolumes.push_back(&pools.volumes[i]);
	ResetLights();
	for (uint32_t i = EdgeDataCount; i-- > 0;)
		pools.freeEdgeSlots.push_back(&pools.edgeSlots[i]);
	for (L_ShadowBatchEntry& entry : pools.batch)
		entry = L_ShadowBatchEntry();
	pools.skipped = 0;
	pools.vertexBuffer = L_VertexBufferManager::CreateDynamic(D3DFVF_XYZ, PositionStride, VertexCapacity, true);
	pools.indexBuffer = L_IndexBufferManager::CreateDynamic(IndexCapacity, true);
	// Set before the buffers are checked; if either is null, the Kill below clears it again and
	// releases the one that was created.
	pools.ready = true;
	if (pools.vertexBuffer != nullptr && pools.indexBuffer != nullptr)
		return true;
	Kill();
	return false;
}

void L_ShadowSystem::Kill()
{
	ShadowPools& pools = Pools();
	// The lights go first: their volumes drop their edge references, which can take slots off
	// usedEdgeSlots. The next loop walks that list, so it must not change by then, and it handles
	// only the slots somebody else still refers to.
	for (L_ShadowLight* light : pools.usedLights)
		light->Reset();
	for (L_ShadowEdgeSlot* slot : pools.usedEdgeSlots)
	{
		slot->data.Release();
		// A late ReleaseEdgeData on this slot now stops at its zero check.
		slot->references = 0;
	}
	if (pools.vertexBuffer != nullptr)
		L_VertexBufferManager::Release(pools.vertexBuffer);
	if (pools.indexBuffer != nullptr)
		L_IndexBufferManager::Release(pools.indexBuffer);
	pools.vertexBuffer = nullptr;
	pools.indexBuffer = nullptr;
	pools.freeLights.clear();
	pools.usedLights.clear();
	pools.freeVolumes.clear();
	pools.freeEdgeSlots.clear();
	pools.usedEdgeSlots.clear();
	pools.ready = false;
}

bool L_ShadowSystem::IsReady()
{
	return Pools().ready;
}

L_ShadowLight* L_ShadowSystem::CreateShadowLight(HLLIGHT light, uint32_t capacity)
{
	ShadowPools& pools = Pools();
	// A capacity of 0 is refused before TakeFree, so no record leaves the free list for it.
	L_ShadowLight* shadowLight = capacity != 0 ? TakeFree(pools.freeLights) : nullptr;
	if (shadowLight == nullptr)
		return nullptr;
	pools.usedLights.push_back(shadowLight);
	shadowLight->light = light;
	shadowLight->capacity = capacity;
	return shadowLight;
}

void L_ShadowSystem::ResetLights()
{
	ShadowPools& pools = Pools();
	for (L_ShadowLight* light : pools.usedLights)
		light->Reset();
	pools.usedLights.clear();
	pools.freeLights.clear();
	// The array is made on the first call and reused later; only the list of pointers is rebuilt.
	if (pools.lights == nullptr)
		pools.lights = std::make_unique<L_ShadowLight[]>(LightCount);
	for (uint32_t i = LightCount; i-- > 0;)
		pools.freeLights.push_back(&pools.lights[i]);
}

void L_ShadowSystem::ReleaseShadowLight(L_ShadowLight* light)
{
	ShadowPools& pools = Pools();
	// Only addresses are compared, so null, a foreign light or one already released is ignored and
	// cannot enter the free list twice.
	if (std::find(pools.usedLights.begin(), pools.usedLights.end(), light) == pools.usedLights.end())
		return;
	light->Reset();
	pools.usedLights.erase(std::find(pools.usedLights.begin(), pools.usedLights.end(), light));
	pools.freeLights.push_back(light);
}

L_ShadowEdgeSlot* L_ShadowSystem::CreateEdgeData()
{
	ShadowPools& pools = Pools();
	L_ShadowEdgeSlot* slot = TakeFree(pools.freeEdgeSlots);
	if (slot == nullptr)
		return nullptr;
	slot->references = 1;
	pools.usedEdgeSlots.push_back(slot);
	return slot;
}

void L_ShadowSystem::ReleaseEdgeData(L_ShadowEdgeSlot* slot)
{
	if (slot == nullptr || slot->references == 0)
		return;
	// With two users the first release goes from 2 to 1 and keeps the data; the second reaches 0
	// and frees it. The zero check above keeps the unsigned count from wrapping.
	if (--slot->references != 0)
		return;
	slot->data.Release();
	ShadowPools& pools = Pools();
	const auto used = std::find(pools.usedEdgeSlots.begin(), pools.usedEdgeSlots.end(), slot);
	if (used == pools.usedEdgeSlots.end())
		return; // not one of the pool's
	pools.usedEdgeSlots.erase(used);
	pools.freeEdgeSlots.push_back(slot);
}

L_ShadowEdgeSlot* L_ShadowSystem::AcquireEdgeData(const L_MeshData& mesh)
{
	// Meshes are matched by address, not by content, in a linear search of the used slots.
	for (L_ShadowEdgeSlot* slot : Pools().usedEdgeSlots)
		if (slot->data.GetMesh() == &mesh)
		{
			++slot->references;
			return slot;
		}
	L_ShadowEdgeSlot* slot = CreateEdgeData();
	if (slot != nullptr && !slot->data.Build(mesh))
	{
		// The new slot holds one reference, so this release brings it to zero and puts it back on
		// the free list.
		ReleaseEdgeData(slot);
		return nullptr;
	}
	return slot;
}

uint32_t L_ShadowSystem::GetUsedEdgeDataCount()
{
	return uint32_t(Pools().usedEdgeSlots.size());
}

L_ShadowVolume* L_ShadowSystem::TakeVolume()
{
	return TakeFree(Pools().freeVolumes);
}

void L_ShadowSystem::ReturnVolume(L_ShadowVolume* volume)
{
	if (volume == nullptr)
		return;
	// Free gives up the edge reference before the volume can be taken again. The list is not
	// searched for duplicates, so return a volume once for each time it was taken.
	volume->Free();
	Pools().freeVolumes.push_back(volume);
}

uint32_t L_ShadowSystem::GetFreeVolumeCount()
{
	return uint32_t(Pools().freeVolumes.size());
}

HLVERTEXBUFFER L_ShadowSystem::GetVertexBuffer()
{
	return Pools().vertexBuffer;
}

HLINDEXBUFFER L_ShadowSystem::GetIndexBuffer()
{
	return Pools().indexBuffer;
}

L_ShadowBatchEntry& L_ShadowSystem::GetBatchEntry(uint32_t i)
{
	// An index past the end is clamped: 600 gives entry 511.
	return Pools().batch[i < BatchCapacity ? i : BatchCapacity - 1];
}

void L_ShadowSystem::DrawBatch(uint32_t count)
{
	ShadowPools& pools = Pools();
	for (uint32_t i = 0; i < count && i < BatchCapacity; ++i)
	{
		const L_ShadowBatchEntry& entry = pools.batch[i];
		L_Matrix world = L_Matrix::FromTranslationRotation(entry.position, entry.rotation);
		world.ScaleByVector(entry.scale);
		L_Rasterizer::SetWorldMatrix(world);
		L_Rasterizer::DrawIndexedTriangleList(pools.vertexBuffer, pools.indexBuffer, entry.firstIndex, entry.triangleCount);
	}
}

uint32_t L_ShadowSystem::GetSkippedVolumeCount()
{
	return Pools().skipped;
}

void L_ShadowSystem::CountSkippedVolume()
{
	++Pools().skipped;
}
