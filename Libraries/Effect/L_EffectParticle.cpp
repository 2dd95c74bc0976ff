/*
 * Fallback behaviour for particle kinds that override nothing: stopping just marks them dead,
 * without running a reaction.
 */
#include "L_EffectParticle.h"

#include "L_EffectDrawQueue.h"

void L_EffectParticle::Stop(uint32_t, uint32_t, int32_t, bool)
{
	dead = 1;
}

void L_EffectParticle::OnGroundHit(uint32_t, uint32_t, int32_t) {}

void L_EffectParticle::GetRenderSetup(uint32_t, EffectBatch& out)
{
	// The draw run reuses one description for the particles it packs, so a field left unset would
	// keep an earlier particle's state.
	out.mesh = out.additive = out.depthWrite = 0;
	out.secondColor = 0;
	out.texture = nullptr;
	out.addressing = EffectBatch::WrapBoth;
}

void L_EffectParticle::Clear()
{
	motion.Reset();
	instance = nullptr;
	element = nullptr;
	dead = 1;
	life = startTime = lastUpdate = 0;
	cameraDistanceSquared = 0.0f;
}
