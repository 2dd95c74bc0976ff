/*
 * Lends out cloth instances from one array and steps those in use. Creating pops a pointer from
 * the free list, loads the instance and files it as active or free again by the result; releasing
 * resets it and puts it back. Before Init or after Shutdown the free list is empty, so both
 * creators return null. Wind and scratch particles sit outside the state struct and are shared.
 */
#include "L_ClothSystem.h"

#include "L_ClothInstance.h"
#include "L_DrawList.h"
#include "L_File.h"
#include "L_RigidBodyShapePools.h"
#include "L_String.h"

#include <memory>
#include <vector>

namespace
{
struct ClothSystemState
{
	std::unique_ptr<L_ClothInstance[]> instances;
	L_PointerList freeInstances;
	L_PointerList activeInstances;
	L_PointerList drawQueue;
	L_ArchiveStreamSource* cloths = nullptr;
	L_ArchiveStreamSource* materials = nullptr;
	uint32_t vertexFormat = 0;
	bool deferred = false;
	L_DrawList drawList;
};

ClothSystemState& State()
{
	// Constructed on the first call, so callers do not depend on the initialization order of other
	// globals.
	static ClothSystemState state;
	return state;
}

L_Vector g_wind(0.0f, 0.0f, 0.0f);
std::vector<L_ClothParticle> g_scratch;

// Expects an instance already popped from the free list and puts it on exactly one list, so a
// failed load does not shrink the pool.
L_ClothInstance* Activate(L_ClothInstance* instance, bool loaded)
{
	ClothSystemState& s = State();
	if (!loaded)
	{
		s.freeInstances.PushBack(instance);
		return nullptr;
	}
	s.activeInstances.PushBack(instance);
	return instance;
}
}

void L_ClothSystem::Init(L_ArchiveStreamSource* cloths, L_ArchiveStreamSource* materials, uint32_t vertexFormat, bool deferred)
{
	// A repeated Init must reset the active instances and empty the lists before the array they
	// point into is replaced.
	Shutdown();
	ClothSystemState& s = State();
	s.instances.reset(new L_ClothInstance[InstanceCount]);
	for (uint32_t i = 0; i < InstanceCount; ++i)
		s.freeInstances.PushBack(&s.instances[i]);
	s.cloths = cloths;
	s.materials = materials;
	s.vertexFormat = vertexFormat;
	s.deferred = deferred;
	g_wind = L_Vector(0.0f, 0.0f, 0.0f);
	L_RigidBodyShapePools::Init();
	s.drawList.Init(vertexFormat, DrawListCapacity, deferred);
}

void L_ClothSystem::Shutdown()
{
	ClothSystemState& s = State();
	s.drawList.Clear();
	// The lists hold bare pointers into the array, so this walk and the clearing come before the
	// array is freed.
	for (L_PointerListNode* node = s.activeInstances.GetHead(); node != nullptr; node = node->next)
		static_cast<L_ClothInstance*>(node->value)->Reset();
	s.activeInstances.Clear();
	s.freeInstances.Clear();
	s.drawQueue.Clear();
	s.instances.reset();
	s.cloths = s.materials = nullptr;
	g_scratch.clear();
	g_scratch.shrink_to_fit();
	g_wind = L_Vector(0.0f, 0.0f, 0.0f);
	L_RigidBodyShapePools::Free();
}

bool L_ClothSystem::IsReady()
{
	return State().instances != nullptr;
}

L_ClothInstance* L_ClothSystem::CreateByName(const L_String& path)
{
	ClothSystemState& s = State();
	auto* instance = static_cast<L_ClothInstance*>(s.freeInstances.PopFront());
	if (instance == nullptr)
		return nullptr;
	L_File file;
	return Activate(instance, file.Open(path) && instance->Load(file, s.materials, s.vertexFormat));
}

L_ClothInstance* L_ClothSystem::CreateByIndex(uint32_t entry)
{
	ClothSystemState& s = State();
	auto* instance = static_cast<L_ClothInstance*>(s.freeInstances.PopFront());
	if (instance == nullptr)
		return nullptr;
	L_File file;
	return Activate(instance, s.cloths != nullptr && file.OpenArchiveEntry(s.cloths, entry) && instance->Load(file, s.materials, s.vertexFormat));
}

void L_ClothSystem::Release(L_ClothInstance* instance)
{
	ClothSystemState& s = State();
	// Searching the active list makes a second release harmless; otherwise the instance would be
	// on the free list twice and could go to two owners.
	L_PointerListNode* node = instance != nullptr ? s.activeInstances.Find(instance) : nullptr;
	if (node == nullptr)
		return;
	instance->Reset();
	s.activeInstances.RemoveNode(node);
	s.drawQueue.RemoveValue(instance);
	s.freeInstances.PushBack(instance);
}

uint16_t L_ClothSystem::StepAll(uint32_t milliseconds, bool subdivide)
{
	uint16_t clamped = 0;
	// The sum wraps at 16 bits: 65535 plus 2 gives 1.
	for (L_PointerListNode* node = State().activeInstances.GetHead(); node != nullptr; node = node->next)
		clamped = uint16_t(clamped + static_cast<L_ClothInstance*>(node->value)->Step(milliseconds, subdivide));
	return clamped;
}

// Nothing draws the queue yet: it is where a cloth renderer will find this frame's cloth.
void L_ClothSystem::QueueForDrawing(L_ClothInstance* instance)
{
	if (instance != nullptr)
		State().drawQueue.PushBack(instance);
}

uint32_t L_ClothSystem::GetQueuedCount()
{
	return State().drawQueue.GetCount();
}

uint32_t L_ClothSystem::GetActiveCount()
{
	return State().activeInstances.GetCount();
}

uint32_t L_ClothSystem::GetFreeCount()
{
	return State().freeInstances.GetCount();
}

const L_Vector& L_ClothSystem::GetWind()
{
	return g_wind;
}

L_ClothParticle* L_ClothSystem::GetScratchParticles(uint32_t count)
{
	// The buffer only grows: after a request for 81 particles, one for 25 gets the same storage
	// with old contents. A larger request may move it, so pointers from earlier calls must not be
	// kept.
	if (g_scratch.size() < count)
		g_scratch.resize(count);
	return g_scratch.data();
}
