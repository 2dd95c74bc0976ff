/*
 * Runs a light particle: starting it draws a life, starts the motion and requests a light; each
 * update advances the clock and the motion, finds the light keys for the current age and writes
 * their blended values to the light. The light handle is the one thing owned, so starting,
 * stopping and clearing all pass through the same release. The motion is given the particle as its
 * owner and may stop it in mid-update, so dead is tested again after the motion's step.
 */
#include "L_LightParticle.h"

#include "EffectMath.h"
#include "EffectRandom.h"
#include "L_ColorFloat.h"
#include "L_EffectInstance.h"
#include "L_Light.h"
#include "L_LightRecord.h"

#include <algorithm>

namespace
{
// Facing modes of the first motion key that choose the start rotation.
constexpr uint32_t FacingRecordAngles = 4, FacingRandomAngles = 5;
// How far above the ground the light keeps.
constexpr float LightClearance = 0.1f;

L_ColorFloat ColorOf(const L_Vector& v)
{
	return {v.x, v.y, v.z, v.w};
}

// A key colour, blended toward the next key's by the engine's colour blend.
L_ColorFloat KeyColor(const L_Vector& own, const L_Vector* next, float t)
{
	L_ColorFloat color = ColorOf(own);
	if (next != nullptr)
		L_ColorFloat::Lerp(color, ColorOf(*next), color, t);
	return color;
}
}

void L_LightParticle::ReleaseLight()
{
	if (light != nullptr)
		L_LightManager::ReleaseLight(light);
	// With the handle nulled, a Clear after a Stop does not return the same light twice.
	light = nullptr;
}

void L_LightParticle::Clear()
{
	ReleaseLight();
	L_EffectParticle::Clear();
	record = nullptr;
}

bool L_LightParticle::IsLooping() const
{
	return record != nullptr && record->loop;
}

void L_LightParticle::Start(L_LightRecord* lightRecord, uint32_t now, L_EffectInstance* owner, L_EffectElement* emitter, bool notify)
{
	// A restarted particle may still hold its former light, which must go back before the handle
	// is overwritten below.
	ReleaseLight();
	instance = owner;
	element = emitter;
	record = lightRecord;
	startTime = lastUpdate = now;
	dead = 0;
	const double drawn = double(lightRecord->life) + double(RandomEffectInt(lightRecord->lifeRange));
	life = TruncateToTicks(drawn * double(owner->timeScale));
	motion.Start(&lightRecord->motion, life, now, false, notify);
	// Set after motion.Start, because a start with notify true resets the motion and clears its
	// instance.
	motion.instance = owner;
	light = L_LightManager::CreateLight(lightRecord->lightType);

	const MotionBlock& block = lightRecord->motion;
	// Only the first motion key chooses the start rotation; without keys the mode counts as 0 and
	// the facing rotation is left alone.
	const uint32_t facing = block.keys.GetCount() != 0 ? block.keys.keys[0].facingMode : 0;
	if (facing == FacingRecordAngles)
		L_Quaternion::FromYawPitch(motion.facingRotation,
			L_TwoPi - block.startHeading + RandomEffectFloatCentered(block.startHeadingRange),
			L_TwoPi - block.startPitch + RandomEffectFloatCentered(block.startPitchRange));
	else if (facing == FacingRandomAngles)
		L_Quaternion::FromYawPitch(motion.facingRotation, RandomEffectFloat(L_TwoPi), RandomEffectFloat(L_TwoPi));
}

void L_LightParticle::Stop(uint32_t, uint32_t, int32_t, bool)
{
	dead = 1;
	ReleaseLight();
}

void L_LightParticle::Update(uint32_t now)
{
	if (dead || record == nullptr || !TickBefore(startTime, now))
		return;
	// A looping light of life 1000 started at 0 and updated at 1300 begins its next life at 1000;
	// updated at 2500 it begins at 2500. Only the light's own clock restarts, the motion keeps its
	// start time.
	if (now - startTime >= life)
	{
		if (!IsLooping())
		{
			Stop(now, startTime + life, -1, true);
			return;
		}
		// The next life: right after this one, or from now after a long pause.
		startTime = TickBefore(now, startTime + 2 * life) ? startTime + life : now;
	}
	L_Vector noNormal(0.0f, 0.0f, 0.0f);
	motion.Update(now, LightClearance, noNormal, this);
	if (dead)
		return;

	const void* currentKey = nullptr;
	const void* nextKey = nullptr;
	const float t = std::clamp(record->keys.track.FindKeyPair(LifeFraction(now - startTime, life), &currentKey, &nextKey), 0.0f, 1.0f);
	const LightKey* key = static_cast<const LightKey*>(currentKey);
	// Without blend the key's values hold until another key comes into force.
	if (key != nullptr)
		Apply(*key, key->blend ? static_cast<const LightKey*>(nextKey) : nullptr, t);
	lastUpdate = now;
}

void L_LightParticle::Apply(const LightKey& key, const LightKey* next, float t)
{
	L_Light* target = light != nullptr ? L_LightManager::GetLight(light) : nullptr;
	if (target == nullptr)
		return;
	if (!key.on)
	{
		// Off, but kept: a later key may switch it on again.
		target->enabled = 0;
		L_LightManager::DeactivateLight(light);
		return;
	}
	const auto value = [&](float LightKey::*field)
	{
		return next != nullptr ? Blend(key.*field, next->*field, t) : key.*field;
	};
	// The instance's blend scales only the intensity and its size scale only the range.
	const float blend = instance != nullptr ? instance->blend : 1.0f;
	const float scale = instance != nullptr ? instance->sizeScale : 1.0f;
	// Diffuse, specular and ambient, in the key's order.
	target->SetDiffuseColor(KeyColor(key.color1, next != nullptr ? &next->color1 : nullptr, t));
	target->SetSpecularColor(KeyColor(key.color2, next != nullptr ? &next->color2 : nullptr, t));
	target->SetAmbientColor(KeyColor(key.color3, next != nullptr ? &next->color3 : nullptr, t));
	target->SetIntensity(value(&LightKey::intensity) * blend);
	target->SetRange(value(&LightKey::range) * scale);
	target->SetConstantAttenuation(value(&LightKey::constantAttenuation));
	target->SetLinearAttenuation(value(&LightKey::linearAttenuation));
	target->SetQuadraticAttenuation(value(&LightKey::quadraticAttenuation));
	target->SetSpotInnerAngle(value(&LightKey::spotInner));
	target->SetSpotOuterAngle(value(&LightKey::spotOuter));
	target->SetSpotFalloff(value(&LightKey::spotFalloff));
	target->SetPosition(motion.worldPosition);
	// The light shines along its local Y: the world rotation is applied first, then the spin about
	// the facing axis, and swapping the two would change the direction.
	L_Vector direction = EngineAxisY;
	L_Quaternion::Rotate(motion.worldRotation, direction);
	L_Quaternion spin;
	L_Quaternion::FromAxisAngle(motion.facingAxis, spin, motion.spinAngle1);
	L_Quaternion::Rotate(spin, direction);
	target->SetDirection(direction);
	// Undoes an earlier off key; UpdateLight comes last, after all values are written.
	target->enabled = 1;
	L_LightManager::UpdateLight(light);
}
