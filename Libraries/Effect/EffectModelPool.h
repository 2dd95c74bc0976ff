// The small pool of model instances that mesh sprites show, with the model system they are set
// up from and drawn through. The effect runtime's model system is its own: it has no effect
// system (models shown by effects start no effects) and sorts up to fifty parts before it draws.
// A key that takes a model keeps the used-list node; the node's value is the EffectModelEntry.
#pragma once

#include "L_ModelInstance.h"
#include "L_ModelSystem.h"

#include <cstdint>

class L_ArchiveStreamSource;
struct L_PointerListNode;

struct EffectModelEntry
{
	L_ModelInstance model;
	int32_t modelIndex = -1; // -1 while the entry is free
	float clearance = 0.0f; // half the largest extent of the model's bounds
};

constexpr uint32_t EffectModelCount = 256;

// Keeps the Models archive of the set and initialises the effect model system with the effect
// random generator for both of its draws. False without archives or parameters.
bool InitEffectModelSystem(L_ArchiveStreamSource* const archives[L_ModelSystem::ArchiveSlotCount],
	const L_ModelSystemParams* params, bool deferDrawList);
L_ModelSystem& EffectModelSystem();

// An entry set up for the model index with every part shown, or null (pool empty, or the model
// cannot be set up).
L_PointerListNode* AcquireEffectModel(int32_t modelIndex);
// One entry back to the pool; nothing for null or a node the used list does not hold (a holder
// may keep a node across a ReleaseEffectModels).
void ReleaseEffectModel(L_PointerListNode* node);
// Releases every model in use and empties both lists.
void ReleaseEffectModels();
void InitEffectModelPool(); // every entry free
void FreeEffectModelPool(); // no entry listed, the effect model system reset
void FlushEffectModels(); // draws what the effect model system has queued
uint32_t GetFreeEffectModelCount();

// The set-up model of a node, or null (null node, or an entry that is free).
L_ModelInstance* GetEffectModel(const L_PointerListNode* node);
float GetEffectModelClearance(const L_PointerListNode* node); // 0 without a model
