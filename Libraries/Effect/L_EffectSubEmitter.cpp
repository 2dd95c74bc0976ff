/*
 * Runs an emitter that moves by its own motion. Init binds it, starts the motion and may pick a
 * start facing; UpdatePath then advances the motion. The getters only read the state the motion
 * was left in, so they ignore the time they are given.
 */
#include "L_EffectSubEmitter.h"

#include "EffectMath.h"
#include "EffectRandom.h"
#include "L_EffectInstance.h"
#include "L_SubEmitterRecord.h"

namespace
{
constexpr uint32_t FacingStartAngles = 4; // start heading and pitch of the block, with their ranges
constexpr uint32_t FacingRandomAngles = 5;
}

void L_EffectSubEmitter::Init(L_SubEmitterRecord* record, uint32_t now, L_EffectInstance* instance)
{
	Bind(record, now, instance);
	const MotionBlock& block = record->motion;
	motion.Start(&block, GetLife(), now, true, true);
	motion.instance = instance;
	// This is the first key in array order, which need not be the earliest in time; without keys,
	// mode 0 leaves the facing as motion.Start left it.
	const MotionKey* first = block.keys.GetCount() != 0 ? &block.keys.keys[0] : nullptr;
	const uint32_t facing = first != nullptr ? first->facingMode : 0;
	if (facing == FacingStartAngles)
		L_Quaternion::FromYawPitch(motion.facingRotation, block.startHeading + RandomEffectFloatCentered(block.startHeadingRange),
			block.startPitch + RandomEffectFloatCentered(block.startPitchRange));
	else if (facing == FacingRandomAngles)
		L_Quaternion::FromYawPitch(motion.facingRotation, RandomEffectFloat(L_TwoPi), RandomEffectFloat(L_TwoPi));
}

void L_EffectSubEmitter::GetPosition(L_Vector& out)
{
	out = motion.worldPosition;
}

void L_EffectSubEmitter::UpdatePath(uint32_t now)
{
	L_Vector normal;
	motion.Update(LaterTick(now, m_creationTime), 0.0f, normal, nullptr);
}

void L_EffectSubEmitter::GetPathPosition(uint32_t, L_Vector& out)
{
	// Relative to the instance's position, unlike GetPosition, which gives the world position.
	out = motion.worldPosition - m_instance->position;
}

void L_EffectSubEmitter::GetRotation(uint32_t, L_Quaternion& out)
{
	out = motion.worldRotation;
}

float L_EffectSubEmitter::GetSpinAxis(uint32_t, float, L_Vector& axis)
{
	// The angle passed in is unused; the axis and the returned angle both come from the motion.
	axis = motion.facingAxis;
	return motion.spinAngle1;
}

void L_EffectSubEmitter::GetVelocity(L_Vector& out)
{
	out = motion.velocity;
}
