/*
 * Places an emitter by evaluating its record's path at the fraction of the effect's duration that
 * has passed since creation. UpdatePath stores the result in offset and rotation, and GetPosition
 * reads that stored offset, so it reflects the last UpdatePath. GetPathPosition and GetRotation
 * evaluate the path for the given time and leave the stored state alone.
 */
#include "L_EffectEmitter.h"

#include "EffectMath.h"
#include "L_EffectDefinition.h"
#include "L_EffectInstance.h"

void L_EffectEmitter::Init(L_EmitterRecord* record, uint32_t now, L_EffectInstance* instance)
{
	Bind(record, now, instance);
	m_emitter = record;
	offset = L_Vector(0.0f, 0.0f, 0.0f);
	rotation = L_Quaternion();
}

float L_EffectEmitter::PathTime(uint32_t now) const
{
	const L_EffectDefinition* definition = m_instance->GetDefinition();
	const uint32_t duration = definition != nullptr ? definition->duration : 0;
	return LifeFraction(LaterTick(now, m_creationTime) - m_creationTime, duration);
}

void L_EffectEmitter::GetPosition(L_Vector& out)
{
	out = offset;
	L_Quaternion::Rotate(m_instance->rotation, out);
	out += m_instance->position;
}

void L_EffectEmitter::UpdatePath(uint32_t now)
{
	const float time = PathTime(now);
	m_emitter->path.GetPosition(time, offset);
	m_emitter->path.GetRotation(time, rotation);
}

void L_EffectEmitter::GetPathPosition(uint32_t now, L_Vector& out)
{
	out = L_Vector(0.0f, 0.0f, 0.0f);
	m_emitter->path.GetPosition(PathTime(now), out);
}

void L_EffectEmitter::GetRotation(uint32_t now, L_Quaternion& out)
{
	out = L_Quaternion();
	m_emitter->path.GetRotation(PathTime(now), out);
}

float L_EffectEmitter::GetSpinAxis(uint32_t now, float angle, L_Vector& axis)
{
	axis = BlendedKey(now).spinAxis;
	// A spinDirection of 1 reverses the turn by negating the angle, so 0.5 comes back as -0.5
	// about the same axis.
	return m_emitter->spinDirection == 1 ? -angle : angle;
}

void L_EffectEmitter::GetVelocity(L_Vector& out)
{
	out = L_Vector(0.0f, 0.0f, 0.0f);
}
