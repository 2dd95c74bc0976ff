// The fixed pools of the effect runtime and the order in which the 3-D view builds and frees
// them. Nothing is created while effects run: instances, definitions and animations all come
// from here.
#pragma once

#include <cstdint>

class L_EffectElement;
class L_EffectEmitter;
class L_EffectInstance;
class L_EffectParticle;
class L_EffectSubEmitter;
class L_HermiteSpline;
class L_LightParticle;
class L_ProjectileParticle;
class L_SpriteParticle;
class L_PointerList;
class L_TrailParticle;
struct L_PointerListNode;

// The whole set, for the 3-D view: built before it draws, freed when it goes. Slot tables are set
// by the document and freed by the view after FreeEffectPools.
bool InitEffectPools();
void FreeEffectPools();
// The draw queue alone: its batches and buffers, built again for a new world or the preview.
void ResetEffectPools();
void ReleaseEffectPools();

// The lists inside pooled objects (an instance's elements, an element's children, a projectile's
// pieces) take their first node block when the pools make the object, not at its first use, so
// that nothing is taken from the heap while effects run.
void TakeFirstNodeBlock(L_PointerList& list);

// An instance bound to the definition node, or null (empty pool or null node).
L_EffectInstance* AcquireEffectInstance(L_PointerListNode* definitionNode, bool frustumTest);
void ReleaseEffectInstance(L_EffectInstance* instance); // cleared on the way back
uint32_t GetFreeEffectInstanceCount();

// Emitters and sub-emitters (1024 and 256) and the particles: sprites (2048), trail pieces
// (1024), projectiles (256) and lights (64). Acquiring hands the object out as it was left: the
// taker initialises it. A particle is cleared on its way back (a projectile gives back its trail
// pieces, a light its light). Releasing an object that is not out of its pool (twice, or one of
// no pool) changes nothing.
void InitEmitterPools();
void FreeEmitterPools();
void InitParticlePools();
void FreeParticlePools();
L_EffectEmitter* AcquireEmitter();
L_EffectSubEmitter* AcquireSubEmitter();
L_SpriteParticle* AcquireSpriteParticle();
L_TrailParticle* AcquireTrailParticle();
L_ProjectileParticle* AcquireProjectileParticle();
L_LightParticle* AcquireLightParticle();
void ReleaseEmitterElement(L_EffectElement* element); // to the pool of its own type
void ReleaseParticle(L_EffectParticle* particle); // to the pool of its kind
uint32_t GetFreeEmitterCount();
uint32_t GetFreeSubEmitterCount();
uint32_t GetFreeSpriteCount();
uint32_t GetFreeTrailCount();
uint32_t GetFreeProjectileCount();
uint32_t GetFreeLightCount();

// The curve projectiles lay their trail pieces along, shared by all of them (tangent mode 1).
L_HermiteSpline& ProjectileFlightSpline();
