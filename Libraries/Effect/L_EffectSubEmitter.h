// An emitter element that is itself emitted: it flies by its own motion (from its record's
// motion block) and emits from wherever it is. It joins its instance's element list and counts
// against the instance's 64 elements.
#pragma once

#include "L_EffectElement.h"
#include "L_ParticleMotion.h"

class L_SubEmitterRecord;

class L_EffectSubEmitter final : public L_EffectElement
{
public:
	// Binds as an emitter does, starts the motion and sets the start facing.
	void Init(L_SubEmitterRecord* record, uint32_t now, L_EffectInstance* instance);

	void GetPosition(L_Vector& out) override;
	void UpdatePath(uint32_t now) override;
	void GetPathPosition(uint32_t now, L_Vector& out) override;
	void GetRotation(uint32_t now, L_Quaternion& out) override;
	float GetSpinAxis(uint32_t now, float angle, L_Vector& axis) override;
	void GetVelocity(L_Vector& out) override;

	L_ParticleMotion motion;
};
