/*
 * Keeps one shared state, made of the lake pool, the two callbacks and the archive context, and
 * routes each call through it. Handles become lakes through the pool, and calls that concern all
 * lakes walk its used records. Init has to run before lakes are created, and Kill returns the used
 * records before it frees the pool.
 */
#include "L_LakeManager.h"

#include "L_LakeDesc.h"

namespace
{
using LakePool = L_ResourcePool<L_Lake, HLLAKE>;

struct LakeManagerState
{
	LakePool pool;
	L_LakeDepthCallback depth = nullptr;
	L_LakeWindCallback wind = nullptr;
	L_LakeArchiveContext context;
};

// The state is built on the first call, so it does not depend on the order in which static objects
// of other sources are set up.
LakeManagerState& State()
{
	static LakeManagerState state;
	return state;
}

// The first lake in use whose answer is true.
template <typename Ask>
bool AskLakes(Ask ask)
{
	// The walk itself does not stop early, so this flag keeps later lakes from being asked and
	// from overwriting the hit and plane of the first. That lake is the first in list order, not
	// necessarily the nearest.
	bool answered = false;
	State().pool.ForEachUsed([&](HLLAKE, L_Lake& lake)
		{
		if (!answered)
			answered = ask(lake); });
	return answered;
}
}

bool L_LakeManager::Init(const L_LakeArchiveContext& context, L_LakeDepthCallback depth, L_LakeWindCallback wind)
{
	Kill();
	LakeManagerState& state = State();
	// The records are built once; Init again finds them all free, never twice as many.
	if (!state.pool.IsCreated())
		state.pool.Create(PoolSize);
	state.depth = depth;
	state.wind = wind;
	state.context = context;
	return true;
}

void L_LakeManager::Kill()
{
	LakeManagerState& state = State();
	state.pool.ForEachUsed([&](HLLAKE handle, L_Lake& lake)
		{
		// Each lake is killed while its record is still in use and the callbacks are still set.
		lake.Kill();
		state.pool.Unuse(handle); });
	state.depth = nullptr;
	state.wind = nullptr;
	state.context = L_LakeArchiveContext();
	state.pool.Free();
}

HLLAKE L_LakeManager::CreateLake(const L_LakeDesc& desc)
{
	LakePool& pool = State().pool;
	// Only looks at the free record. The lake is built in it before Use takes it, so a failed
	// Create has nothing to return to the pool. This relies on Use handing out the same record.
	L_Lake* lake = pool.FirstFree();
	if (lake == nullptr)
		return nullptr;
	if (!lake->Create(desc))
	{
		lake->Kill();
		return nullptr;
	}
	return pool.Use();
}

HLLAKE L_LakeManager::AllocateLake()
{
	return State().pool.Use();
}

void L_LakeManager::DeleteLake(HLLAKE handle)
{
	L_Lake* lake = GetLake(handle);
	if (lake == nullptr)
		return;
	lake->Kill();
	State().pool.Unuse(handle);
}

L_Lake* L_LakeManager::GetLake(HLLAKE handle)
{
	return State().pool.ObjectOf(handle);
}

void L_LakeManager::UpdateAll()
{
	State().pool.ForEachUsed([](HLLAKE, L_Lake& lake)
		{ lake.ResetDrawList(); });
}

bool L_LakeManager::IntersectSegment(const L_Vector& start, const L_Vector& end, L_Vector& hit, L_Plane& plane)
{
	return AskLakes([&](const L_Lake& lake)
		{ return lake.IntersectSegment(start, end, hit, plane); });
}

bool L_LakeManager::IntersectRay(const L_Vector& origin, const L_Vector& direction, L_Vector& hit, L_Plane& plane)
{
	return AskLakes([&](const L_Lake& lake)
		{ return lake.IntersectRay(origin, direction, hit, plane); });
}

bool L_LakeManager::FindSurfacePoint(const L_Vector& centre, float radius, L_Vector& contact, L_Plane& plane)
{
	return AskLakes([&](const L_Lake& lake)
		{ return lake.FindSurfacePoint(centre, radius, contact, plane); });
}

float L_LakeManager::GetWaterDepth(float x, float y)
{
	return State().depth != nullptr ? State().depth(x, y) : 0.0f;
}

L_LakeDepthCallback L_LakeManager::GetDepthCallback()
{
	return State().depth;
}

float L_LakeManager::GetWindStrength()
{
	return State().wind != nullptr ? State().wind() : DefaultWindStrength;
}

uint32_t L_LakeManager::GetUsedCount()
{
	return State().pool.UsedCount();
}

uint32_t L_LakeManager::GetFreeCount()
{
	return State().pool.FreeCount();
}

const L_LakeArchiveContext& L_LakeManager::GetArchiveContext()
{
	return State().context;
}
