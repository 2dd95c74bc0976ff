// The fixed pools of the effect runtime and the order in which the 3-D view builds and frees
// them. Nothing is created while effects run: instances, definitions and animations all come
// from here.
#pragma once

#include <cstdint>

class L_EffectInstance;
struct L_PointerListNode;

// The whole set, for the 3-D view: built before it draws, freed when it goes. Slot tables are set
// by the document and freed by the view after FreeEffectPools.
bool InitEffectPools();
void FreeEffectPools();

// An instance bound to the definition node, or null (empty pool or null node).
L_EffectInstance* AcquireEffectInstance(L_PointerListNode* definitionNode, bool frustumTest);
void ReleaseEffectInstance(L_EffectInstance* instance); // cleared on the way back
uint32_t GetFreeEffectInstanceCount();

// The model instance a mesh key shows; null while effects show no models, so mesh keys show
// nothing.
L_PointerListNode* AcquireEffectModel(int32_t modelIndex);
