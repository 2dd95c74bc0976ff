#include "EffectModelPool.h"

#include "EffectRandom.h"
#include "L_PointerList.h"

#include <algorithm>
#include <cfloat>
#include <memory>

namespace
{
struct ModelPool
{
	ModelPool() : entries(std::make_unique<EffectModelEntry[]>(EffectModelCount))
	{
		// The lists never grow past the pool, and their blocks stay while the program runs: a
		// node kept by a key across a release still points into live memory.
		freeList.Reset(EffectModelCount, 0);
		usedList.Reset(EffectModelCount, 0);
	}

	L_ModelSystem system;
	L_ArchiveStreamSource* archive = nullptr; // not owned: the Models archive of the set
	std::unique_ptr<EffectModelEntry[]> entries;
	L_PointerList freeList;
	L_PointerList usedList;
};

ModelPool& Pool()
{
	static ModelPool pool;
	return pool;
}

void ReleaseEntry(EffectModelEntry& entry)
{
	entry.model.Release();
	entry.modelIndex = -1;
	entry.clearance = 0.0f;
}

// Every used entry released and listed free again, so a model system about to be reset is
// referred to by no instance.
void ReturnUsedEntries(ModelPool& pool)
{
	while (EffectModelEntry* entry = static_cast<EffectModelEntry*>(pool.usedList.PopFront()))
	{
		ReleaseEntry(*entry);
		pool.freeList.PushBack(entry);
	}
}

// Parts, attachments, effects and cloth: both masks of every item on, through the children, so
// the whole model shows without an animation to switch its items on.
void ShowEveryPart(L_ModelInstance& model)
{
	model.SetPartFlag(true, -1, true, true);
	for (const bool userMask : {true, false})
	{
		model.SetAttachmentFlag(userMask, -1, true, true);
		model.SetEffectFlag(userMask, -1, true, true);
		model.SetClothFlag(userMask, -1, true, true);
	}
}

// Half the largest side of the box round the positions of every mesh the model holds, in its
// own space; 0 for a model without positions.
float ClearanceOf(const L_ModelInstance& model)
{
	L_Vector low(FLT_MAX, FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
	model.GrowMeshBounds(low, high);
	if (low.x > high.x)
		return 0.0f;
	return std::max({high.x - low.x, high.y - low.y, high.z - low.z}) * 0.5f;
}

const EffectModelEntry* EntryOf(const L_PointerListNode* node)
{
	if (node == nullptr)
		return nullptr;
	const EffectModelEntry* entries = Pool().entries.get();
	const EffectModelEntry* entry = static_cast<const EffectModelEntry*>(node->value);
	if (entry < entries || entry >= entries + EffectModelCount || entry->modelIndex == -1)
		return nullptr;
	return entry;
}
}

bool InitEffectModelSystem(L_ArchiveStreamSource* const archives[L_ModelSystem::ArchiveSlotCount],
	const L_ModelSystemParams* params, bool deferDrawList)
{
	if (archives == nullptr || params == nullptr)
		return false;
	ModelPool& pool = Pool();
	// Initialising resets the system's caches, which the models in use still hold.
	ReturnUsedEntries(pool);
	pool.archive = archives[L_ModelSystem::ArchiveModels];
	return pool.system.Init(archives, *params, &EffectRandom(), &EffectRandom(), deferDrawList);
}

L_ModelSystem& EffectModelSystem()
{
	return Pool().system;
}

L_PointerListNode* AcquireEffectModel(int32_t modelIndex)
{
	ModelPool& pool = Pool();
	EffectModelEntry* entry = static_cast<EffectModelEntry*>(pool.freeList.PopFront());
	if (entry == nullptr)
		return nullptr;
	if (modelIndex < 0 || !entry->model.Setup(uint32_t(modelIndex), &pool.system, 0, pool.archive, nullptr))
	{
		pool.freeList.PushFront(entry);
		return nullptr;
	}
	ShowEveryPart(entry->model);
	entry->modelIndex = modelIndex;
	entry->clearance = ClearanceOf(entry->model);
	return pool.usedList.PushBack(entry);
}

void ReleaseEffectModel(L_PointerListNode* node)
{
	if (node == nullptr)
		return;
	ModelPool& pool = Pool();
	// The node is compared, never read, until the used list shows that it is one of its own.
	for (L_PointerListNode* used = pool.usedList.GetHead(); used != nullptr; used = used->next)
		if (used == node)
		{
			EffectModelEntry* entry = static_cast<EffectModelEntry*>(node->value);
			pool.usedList.RemoveNode(node);
			ReleaseEntry(*entry);
			pool.freeList.PushBack(entry);
			return;
		}
}

void ReleaseEffectModels()
{
	ModelPool& pool = Pool();
	while (EffectModelEntry* entry = static_cast<EffectModelEntry*>(pool.usedList.PopFront()))
		ReleaseEntry(*entry);
	pool.freeList.ReleaseAll();
}

void InitEffectModelPool()
{
	ReleaseEffectModels();
	ModelPool& pool = Pool();
	for (uint32_t i = 0; i < EffectModelCount; ++i)
		pool.freeList.PushBack(&pool.entries[i]);
}

void FreeEffectModelPool()
{
	ReleaseEffectModels();
	Pool().system.Reset();
}

void FlushEffectModels()
{
	Pool().system.FlushDrawList();
}

uint32_t GetFreeEffectModelCount()
{
	return Pool().freeList.GetCount();
}

L_ModelInstance* GetEffectModel(const L_PointerListNode* node)
{
	const EffectModelEntry* entry = EntryOf(node);
	return entry != nullptr ? const_cast<L_ModelInstance*>(&entry->model) : nullptr;
}

float GetEffectModelClearance(const L_PointerListNode* node)
{
	const EffectModelEntry* entry = EntryOf(node);
	return entry != nullptr ? entry->clearance : 0.0f;
}
