#include "EffectPools.h"

#include "EffectCaches.h"
#include "EffectModelPool.h"
#include "EffectPoolSizes.h"
#include "L_EffectCache.h"
#include "L_EffectDrawQueue.h"
#include "L_EffectEmitter.h"
#include "L_EffectInstance.h"
#include "L_EffectSubEmitter.h"
#include "L_HermiteSpline.h"
#include "L_LightParticle.h"
#include "L_ProjectileParticle.h"
#include "L_SpriteParticle.h"
#include "L_TrailParticle.h"

#include <memory>
#include <vector>

namespace
{
// A fixed array of objects with the list of those not in use. A flag per object keeps a
// second release from listing it twice.
template <typename T>
struct ObjectPool
{
	std::unique_ptr<T[]> objects;
	std::vector<uint8_t> free;
	L_PointerList freeList;
	uint32_t size = 0;

	void Build(uint32_t count)
	{
		Free();
		objects = std::make_unique<T[]>(count);
		free.assign(count, 1);
		size = count;
		freeList.Reset(count, count);
		for (uint32_t i = 0; i < count; ++i)
			freeList.PushBack(&objects[i]);
	}
	// The objects' destructors may release into other pools, never into this one.
	void Free()
	{
		freeList.Clear();
		objects.reset();
		free.clear();
		size = 0;
	}
	// The object is of this pool and out of it.
	bool IsOut(const T* object) const
	{
		const uint32_t position = PoolPositionOf<T>(objects.get(), size, object);
		return position != size && !free[position];
	}
	T* Acquire()
	{
		T* object = static_cast<T*>(freeList.PopFront());
		if (object != nullptr)
			free[uint32_t(object - objects.get())] = 0;
		return object;
	}
	void Release(T* object)
	{
		if (!IsOut(object))
			return;
		free[uint32_t(object - objects.get())] = 1;
		freeList.PushBack(object);
	}
	// A particle goes back cleared, so what it holds (trail pieces, a light) goes back too.
	void ReleaseCleared(T* object)
	{
		if (!IsOut(object))
			return;
		object->Clear();
		Release(object);
	}
};

ObjectPool<L_EffectInstance>& Instances()
{
	static ObjectPool<L_EffectInstance> pool;
	return pool;
}

ObjectPool<L_EffectEmitter>& Emitters()
{
	static ObjectPool<L_EffectEmitter> pool;
	return pool;
}

ObjectPool<L_EffectSubEmitter>& SubEmitters()
{
	static ObjectPool<L_EffectSubEmitter> pool;
	return pool;
}

ObjectPool<L_SpriteParticle>& Sprites()
{
	static ObjectPool<L_SpriteParticle> pool;
	return pool;
}

ObjectPool<L_TrailParticle>& Trails()
{
	static ObjectPool<L_TrailParticle> pool;
	return pool;
}

ObjectPool<L_ProjectileParticle>& Projectiles()
{
	// The trail pool is made first, so it outlives this one at exit: projectiles give their
	// pieces back as they go.
	Trails();
	static ObjectPool<L_ProjectileParticle> pool;
	return pool;
}

ObjectPool<L_LightParticle>& Lights()
{
	static ObjectPool<L_LightParticle> pool;
	return pool;
}

}

bool InitEffectPools()
{
	// Instances go first: clearing one returns its elements to pools that still hold them.
	Instances().Free();
	InitEffectDefinitionPool();
	InitEffectModelPool();
	InitUVAnimationPool();
	InitTextureAnimationPool();
	InitEmitterPools();
	InitParticlePools();
	ResetEffectPools();
	Instances().Build(EffectPoolSizes::instances);
	return true;
}

void FreeEffectPools()
{
	// Instances go first: clearing one returns its elements and particles to their pools,
	// which must still be there.
	Instances().Free();
	FreeEffectModelPool();
	FreeEffectDefinitionPool();
	FreeUVAnimationPool();
	FreeTextureAnimationPool();
	FreeEmitterPools();
	FreeParticlePools();
	ReleaseEffectPools();
}

void ResetEffectPools()
{
	EffectDrawQueue().Init(EffectPoolSizes::batches);
}

void ReleaseEffectPools()
{
	EffectDrawQueue().Free();
}

void InitEmitterPools()
{
	Emitters().Build(EffectPoolSizes::emitters);
	SubEmitters().Build(EffectPoolSizes::subEmitters);
}

// Elements go before the particles, which their destructors give back.
void FreeEmitterPools()
{
	Emitters().Free();
	SubEmitters().Free();
}

void TakeFirstNodeBlock(L_PointerList& list)
{
	list.RemoveNode(list.PushBack(&list));
}

L_HermiteSpline& ProjectileFlightSpline()
{
	static L_HermiteSpline spline;
	return spline;
}

void InitParticlePools()
{
	ProjectileFlightSpline().SetTangentMode(1);
	// Projectiles go first when pools are built again: freeing one gives its pieces back.
	Projectiles().Build(EffectPoolSizes::projectiles);
	Sprites().Build(EffectPoolSizes::sprites);
	Trails().Build(EffectPoolSizes::trails);
	Lights().Build(EffectPoolSizes::lights);
}

// Projectiles before the trail pool, which their destructors give their pieces back to.
void FreeParticlePools()
{
	Projectiles().Free();
	Sprites().Free();
	Trails().Free();
	Lights().Free();
}

L_EffectEmitter* AcquireEmitter()
{
	return Emitters().Acquire();
}

L_EffectSubEmitter* AcquireSubEmitter()
{
	return SubEmitters().Acquire();
}

L_SpriteParticle* AcquireSpriteParticle()
{
	return Sprites().Acquire();
}

L_TrailParticle* AcquireTrailParticle()
{
	return Trails().Acquire();
}

L_ProjectileParticle* AcquireProjectileParticle()
{
	return Projectiles().Acquire();
}

L_LightParticle* AcquireLightParticle()
{
	return Lights().Acquire();
}

void ReleaseEmitterElement(L_EffectElement* element)
{
	if (L_EffectEmitter* emitter = dynamic_cast<L_EffectEmitter*>(element))
		Emitters().Release(emitter);
	else if (L_EffectSubEmitter* subEmitter = dynamic_cast<L_EffectSubEmitter*>(element))
		SubEmitters().Release(subEmitter);
}

void ReleaseParticle(L_EffectParticle* particle)
{
	if (particle == nullptr)
		return;
	switch (particle->GetKind())
	{
	case L_EffectParticle::KindSprite:
		Sprites().ReleaseCleared(static_cast<L_SpriteParticle*>(particle));
		break;
	case L_EffectParticle::KindTrail:
		Trails().ReleaseCleared(static_cast<L_TrailParticle*>(particle));
		break;
	case L_EffectParticle::KindProjectile:
		Projectiles().ReleaseCleared(static_cast<L_ProjectileParticle*>(particle));
		break;
	case L_EffectParticle::KindLight:
		Lights().ReleaseCleared(static_cast<L_LightParticle*>(particle));
		break;
	default:
		break;
	}
}

uint32_t GetFreeEmitterCount()
{
	return Emitters().freeList.GetCount();
}

uint32_t GetFreeSubEmitterCount()
{
	return SubEmitters().freeList.GetCount();
}

uint32_t GetFreeSpriteCount()
{
	return Sprites().freeList.GetCount();
}

uint32_t GetFreeTrailCount()
{
	return Trails().freeList.GetCount();
}

uint32_t GetFreeProjectileCount()
{
	return Projectiles().freeList.GetCount();
}

uint32_t GetFreeLightCount()
{
	return Lights().freeList.GetCount();
}

L_EffectInstance* AcquireEffectInstance(L_PointerListNode* definitionNode, bool frustumTest)
{
	L_EffectInstance* instance = Instances().Acquire();
	if (instance == nullptr)
		return nullptr;
	if (!instance->Bind(definitionNode, frustumTest))
	{
		ReleaseEffectInstance(instance);
		return nullptr;
	}
	return instance;
}

void ReleaseEffectInstance(L_EffectInstance* instance)
{
	ObjectPool<L_EffectInstance>& pool = Instances();
	if (!pool.IsOut(instance))
		return;
	instance->Clear();
	pool.Release(instance);
}

uint32_t GetFreeEffectInstanceCount()
{
	return Instances().freeList.GetCount();
}
