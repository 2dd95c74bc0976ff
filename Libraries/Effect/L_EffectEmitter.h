// A top-level emitter element: one per emitter record of a running instance, fixed to the
// instance and moved along the record's path over the effect's duration.
#pragma once

#include "L_EffectElement.h"

class L_EmitterRecord;

class L_EffectEmitter final : public L_EffectElement
{
public:
	// Binds the record, the creation time and the instance, and draws the life.
	void Init(L_EmitterRecord* record, uint32_t now, L_EffectInstance* instance);

	void GetPosition(L_Vector& out) override;
	void UpdatePath(uint32_t now) override;
	void GetPathPosition(uint32_t now, L_Vector& out) override;
	void GetRotation(uint32_t now, L_Quaternion& out) override;
	float GetSpinAxis(uint32_t now, float angle, L_Vector& axis) override;
	void GetVelocity(L_Vector& out) override;

private:
	float PathTime(uint32_t now) const; // the fraction of the effect's duration since creation
	L_EmitterRecord* m_emitter = nullptr;
};
