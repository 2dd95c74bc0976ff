#include "EffectPools.h"

#include "EffectCaches.h"
#include "EffectPoolSizes.h"
#include "L_EffectCache.h"
#include "L_EffectInstance.h"

#include <memory>
#include <vector>

namespace
{
struct InstancePool
{
	std::unique_ptr<L_EffectInstance[]> instances;
	std::vector<uint8_t> free; // per instance, so a second release changes nothing
	L_PointerList freeList;
};

InstancePool& Instances()
{
	static InstancePool pool;
	return pool;
}

bool IsPooled(const InstancePool& pool, const L_EffectInstance* instance, uint32_t& position)
{
	position = PoolPositionOf<L_EffectInstance>(pool.instances.get(), EffectPoolSizes::instances, instance);
	return position != EffectPoolSizes::instances;
}
}

bool InitEffectPools()
{
	InstancePool& pool = Instances();
	pool.freeList.Clear();
	InitEffectDefinitionPool();
	InitUVAnimationPool();
	InitTextureAnimationPool();
	// Emitters, particles, effect models and the draw queue join here as they are built.
	pool.instances = std::make_unique<L_EffectInstance[]>(EffectPoolSizes::instances);
	pool.free.assign(EffectPoolSizes::instances, 1);
	pool.freeList.Reset(EffectPoolSizes::instances, EffectPoolSizes::instances);
	for (uint32_t i = 0; i < EffectPoolSizes::instances; ++i)
		pool.freeList.PushBack(&pool.instances[i]);
	return true;
}

void FreeEffectPools()
{
	InstancePool& pool = Instances();
	pool.freeList.Clear();
	FreeEffectDefinitionPool();
	FreeUVAnimationPool();
	FreeTextureAnimationPool();
	pool.instances.reset();
	pool.free.clear();
}

L_EffectInstance* AcquireEffectInstance(L_PointerListNode* definitionNode, bool frustumTest)
{
	InstancePool& pool = Instances();
	L_EffectInstance* instance = static_cast<L_EffectInstance*>(pool.freeList.PopFront());
	if (instance == nullptr)
		return nullptr;
	pool.free[uint32_t(instance - pool.instances.get())] = 0;
	if (!instance->Bind(definitionNode, frustumTest))
	{
		ReleaseEffectInstance(instance);
		return nullptr;
	}
	return instance;
}

void ReleaseEffectInstance(L_EffectInstance* instance)
{
	InstancePool& pool = Instances();
	uint32_t position = 0;
	if (!IsPooled(pool, instance, position) || pool.free[position])
		return;
	instance->Clear();
	pool.free[position] = 1;
	pool.freeList.PushBack(instance);
}

uint32_t GetFreeEffectInstanceCount()
{
	return Instances().freeList.GetCount();
}

L_PointerListNode* AcquireEffectModel(int32_t)
{
	return nullptr;
}
