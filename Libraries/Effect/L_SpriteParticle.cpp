/*
 * Runs one sprite from its start to its death and through what follows. Start fixes the life and
 * the random size parts; each Update turns the age into a fraction of the life, reads size,
 * colour, texture and draw mode from the keys at that fraction, then moves the sprite. Death by
 * age or a ground hit can trigger the record's reaction: Become restarts this same particle with
 * another record, Spawn adds a sub-emitter to the instance. Start must come before Update, which
 * reads the record without testing it.
 */
#include "L_SpriteParticle.h"

#include "EffectFacing.h"
#include "EffectMath.h"
#include "EffectModelPool.h"
#include "EffectPools.h"
#include "EffectRandom.h"
#include "L_EffectDefinition.h"
#include "L_EffectInstance.h"
#include "L_EffectSubEmitter.h"

#include <algorithm>

namespace
{
// Facing modes that choose the start rotation.
enum StartFacing : uint32_t
{
	FacingStartHeading = 0,
	FacingRandomHeading = 1,
	FacingPlaneAngles = 4,
	FacingPlaneRandom = 5,
	FacingGroundForward = 7
};

}

void L_SpriteParticle::Clear()
{
	L_EffectParticle::Clear();
	restDirection = EngineAxisY;
	planeNormal = EngineAxisY;
	size = L_Vector(0.0f, 0.0f, 0.0f);
	record = nullptr;
	uv.Init();
	currentKeyTime = nextKeyTime = 0.0f;
	std::fill(currentParts, currentParts + 3, 0.0f);
	std::fill(nextParts, nextParts + 3, 0.0f);
	color = 0xFFFFFFFFu;
	drawMode = facingMode = 0;
	modelNode = nullptr;
	m_reactionDepth = 0;
}

const SpriteKey* L_SpriteParticle::FirstKey(const L_SpriteRecord& sprite)
{
	return sprite.keys.GetCount() != 0 ? &sprite.keys.keys[0] : nullptr;
}

// Slot 0 is the default target, and surfaces 0 to 14 have slots 1 to 15, so surface 3 reads slot
// 4. A slot holding -1, or a surface out of range such as the -1 of a death by age, falls back to
// slot 0.
int32_t L_SpriteParticle::ReactionTarget(const L_EffectParticleRecord& sprite, int32_t surface)
{
	if (surface >= 0 && surface <= 14 && sprite.reactionTargets[1 + surface] != -1)
		return sprite.reactionTargets[1 + surface];
	return sprite.reactionTargets[0];
}

bool L_SpriteParticle::IsLooping() const
{
	return record != nullptr && record->loop;
}

// Reads the record's square flag, so the record must be set before a key is passed.
void L_SpriteParticle::DrawSizeParts(const SpriteKey* key, float parts[3]) const
{
	if (key == nullptr)
	{
		std::fill(parts, parts + 3, 0.0f);
		return;
	}
	parts[0] = RandomEffectFloatCentered(key->sizeRange.x);
	// A square sprite's height takes the width's part, so it stays square.
	parts[1] = record->square ? parts[0] : RandomEffectFloatCentered(key->sizeRange.y);
	parts[2] = RandomEffectFloatCentered(key->sizeRange.z);
}

void L_SpriteParticle::Start(L_SpriteRecord* sprite, uint32_t now, L_EffectInstance* owner, L_EffectElement* emitter, bool notify)
{
	instance = owner;
	element = emitter;
	record = sprite;
	startTime = lastUpdate = now;
	dead = 0;
	restDirection = EngineAxisY;
	const double drawn = double(sprite->life) + double(RandomEffectInt(sprite->lifeRange));
	// The time scale stretches the whole life: 1000 plus a drawn 200 at scale 0.5 gives 600 ticks.
	life = TruncateToTicks(drawn * double(owner->timeScale));
	motion.Start(&sprite->motion, life, now, false, notify);
	motion.instance = owner;
	const SpriteKey* first = FirstKey(*sprite);
	if (first != nullptr)
	{
		uv.BindDefinition(&first->uv);
		uv.SetStartTime(now);
		currentKeyTime = first->time;
	}
	DrawSizeParts(first, currentParts);
	// With per-key randomness the next key's parts are drawn ahead, so a blend knows its end size.
	// Otherwise one draw serves every key for the whole life.
	if (sprite->perKeyRandom)
	{
		const SpriteKey* second = sprite->keys.GetCount() > 1 ? &sprite->keys.keys[1] : nullptr;
		DrawSizeParts(second, nextParts);
		nextKeyTime = second != nullptr ? second->time : 0.0f;
	}
	else
		std::copy(currentParts, currentParts + 3, nextParts);

	const MotionBlock& block = sprite->motion;
	// Only the first motion key chooses the start rotation; Update later changes facingMode
	// without turning the sprite again. This comes after motion.Start so that the angles set here
	// stand.
	const uint32_t facing = block.keys.GetCount() != 0 ? block.keys.keys[0].facingMode : 0;
	L_Quaternion turn;
	switch (facing)
	{
	case FacingStartHeading:
		motion.spinAngle1 = block.startHeading + RandomEffectFloatCentered(block.startHeadingRange);
		break;
	case FacingRandomHeading:
		motion.spinAngle1 = RandomEffectFloat(L_TwoPi);
		break;
	case FacingPlaneAngles:
		L_Quaternion::FromYawPitch(turn, block.startHeading + RandomEffectFloatCentered(block.startHeadingRange),
			block.startPitch + RandomEffectFloatCentered(block.startPitchRange));
		planeNormal = Turned(turn, planeNormal);
		break;
	case FacingPlaneRandom:
		L_Quaternion::FromYawPitch(turn, RandomEffectFloat(L_TwoPi), RandomEffectFloat(L_TwoPi));
		planeNormal = Turned(turn, planeNormal);
		break;
	case FacingGroundForward:
		if (motion.IsGrounded())
		{
			float heading = 0.0f, pitch = 0.0f;
			Turned(owner->rotation, EngineAxisY).GetHeadingPitch(heading, pitch, false);
			motion.spinAngle1 = L_TwoPi - heading;
		}
		break;
	default:
		break;
	}
}

L_Color L_SpriteParticle::KeyColor(const SpriteKey& key) const
{
	return instance != nullptr ? instance->KeyColor(key.color, key.useInstanceColor != 0) : L_Color(key.color);
}

void L_SpriteParticle::Update(uint32_t now)
{
	// The first update must come after the start tick; only a looping sprite may be updated on it.
	// Otherwise the sprite dies here without passing through Stop, so no reaction runs.
	if (!TickBefore(startTime, now) && !(IsLooping() && now == startTime))
	{
		dead = 1;
		return;
	}
	uint32_t age = now - startTime;
	if (age >= life)
	{
		if (!IsLooping())
		{
			// Death is dated to the exact end of the life, not to this update. Started at 1000
			// with life 500 and updated at 1520, the reaction begins at 1500.
			Stop(now, startTime + life, -1, true);
			return;
		}
		// The next cycle: right after this one, or from now after a long pause.
		startTime = lastUpdate = uint64_t(age) <= 2 * uint64_t(life) ? startTime + life : now - 1;
		// With start 1000 and life 500, an update at 1700 moves the start to 1500 and the age to
		// 200; one at 2500 is past two lives, so the start becomes 2499 and the age 1.
		age = now - startTime;
	}
	const float f = LifeFraction(age, life);
	const float g = LifeFraction(lastUpdate - startTime, life);
	L_EffectKeyTrack& track = record->keys.track;
	const SpriteKey* atF = track.Find<SpriteKey>(f);
	const SpriteKey* atG = track.Find<SpriteKey>(g);
	const L_UVAnimation* bound = uv.GetDefinition();
	// Rebinding only for a differing animation lets an equal one run on across keys. The new one
	// starts at its key's time: a key at 0.25 of life 1000 starts it at tick 250.
	if (atF != nullptr && atF != atG && (bound == nullptr || !atF->uv.Equals(*bound)))
	{
		uv.BindDefinition(&atF->uv);
		uv.SetStartTime(startTime + TruncateToTicks(double(life) * atF->time));
	}
	uv.Update(now);

	const void* currentKey = nullptr;
	const void* nextKey = nullptr;
	const float t = std::clamp(track.FindKeyPair(f, &currentKey, &nextKey), 0.0f, 1.0f);
	const SpriteKey* key = static_cast<const SpriteKey*>(currentKey);
	const SpriteKey* next = static_cast<const SpriteKey*>(nextKey);
	if (const MotionKey* motionKey = record->motion.keys.track.Find<MotionKey>(f))
		facingMode = motionKey->facingMode;
	if (key != nullptr && key->time != currentKeyTime)
	{
		if (record->perKeyRandom)
		{
			// Entering the key drawn ahead takes over its parts, so the size doesn't jump where
			// the blend ends. If keys were skipped or the cycle restarted, fresh parts are drawn.
			if (nextKeyTime == key->time)
				std::copy(nextParts, nextParts + 3, currentParts);
			else
				DrawSizeParts(key, currentParts);
			DrawSizeParts(next, nextParts);
		}
		currentKeyTime = key->time;
		nextKeyTime = next != nullptr ? next->time : 0.0f;
	}
	if (key != nullptr)
	{
		size = key->size + L_Vector(currentParts[0], currentParts[1], currentParts[2]);
		color = KeyColor(*key);
		if (key->blend && next != nullptr)
		{
			const L_Vector to = next->size + L_Vector(nextParts[0], nextParts[1], nextParts[2]);
			LerpVector(size, to, size, t);
			L_Color::Lerp(color, color, KeyColor(*next), t);
		}
		drawMode = key->drawMode;
		modelNode = key->model;
	}
	// Computed after the size, since motion needs this update's radius: a 4 by 6 sprite gives 3.
	const float radius =
		drawMode == SpriteKey::DrawMesh ? GetEffectModelClearance(modelNode) : std::max(size.x, size.y) * 0.5f;
	motion.Update(now, radius, planeNormal, this);
	lastUpdate = now;
}

void L_SpriteParticle::Stop(uint32_t now, uint32_t time, int32_t surface, bool notify)
{
	// Set before the reaction because Become's Start clears it again, so a changed sprite lives on
	// while a spawning one stays dead.
	dead = 1;
	if (!notify || record == nullptr || (record->reactionAction != BecomeAtDeath && record->reactionAction != SpawnAtDeath))
		return;
	// The reaction must start before now, or the Update inside Become would end a non-looping
	// sprite at once.
	if (!TickBefore(time, now))
		time = now - 1;
	const int32_t target = ReactionTarget(*record, surface);
	if (record->reactionAction == BecomeAtDeath)
		Become(target, time, now);
	else
		Spawn(target, time, now);
}

void L_SpriteParticle::OnGroundHit(uint32_t now, uint32_t time, int32_t surface)
{
	if (record == nullptr)
		return;
	const int32_t target = ReactionTarget(*record, surface);
	if (record->reactionAction == BecomeOnContact)
		Become(target, time, now);
	else if (record->reactionAction == SpawnOnContact)
	{
		const uint8_t resetVelocity = record->resetVelocity, resetOrientation = record->resetOrientation;
		Spawn(target, time, now);
		// The resets follow Spawn because it copies this motion; done earlier, the sub-emitter
		// would inherit the zeroed velocity.
		if (resetVelocity)
			motion.velocity = L_Vector(0.0f, 0.0f, 0.0f);
		if (resetOrientation)
		{
			motion.spinAngle1 = 0.0f;
			motion.facingAxis = EngineAxisZ;
		}
	}
}

void L_SpriteParticle::Become(int32_t target, uint32_t time, uint32_t now)
{
	L_EffectDefinition* definition = instance != nullptr ? instance->GetDefinition() : nullptr;
	L_SpriteRecord* next = definition != nullptr && target >= 0 ? definition->GetSpriteRecord(uint32_t(target)) : nullptr;
	if (next == nullptr || m_reactionDepth >= MaximumReactionDepth)
		return;
	// Saved first, as Start replaces the record and resets the rest direction; the old record's
	// flags decide what carries over.
	const uint8_t resetVelocity = record->resetVelocity, resetOrientation = record->resetOrientation;
	const L_Vector facingAxis = motion.facingAxis, rest = restDirection;
	const float spin = motion.spinAngle1;
	Start(next, time, instance, element, false);
	if (resetVelocity)
		motion.velocity = L_Vector(0.0f, 0.0f, 0.0f);
	if (!resetOrientation)
	{
		motion.facingAxis = facingAxis;
		motion.spinAngle1 = spin;
		restDirection = rest;
	}
	// Update catches up from the reaction time to now and may end the new life too, calling Become
	// again. The depth limit stops records that turn into each other from recursing without end.
	++m_reactionDepth;
	Update(now);
	--m_reactionDepth;
}

void L_SpriteParticle::Spawn(int32_t target, uint32_t time, uint32_t now)
{
	L_EffectDefinition* definition = instance != nullptr ? instance->GetDefinition() : nullptr;
	L_SubEmitterRecord* next = definition != nullptr && target >= 0 ? definition->GetSubEmitterRecord(uint32_t(target)) : nullptr;
	if (next == nullptr || instance->GetElementCount() >= L_EffectInstance::MaximumElements)
		return;
	L_EffectSubEmitter* spawned = AcquireSubEmitter();
	if (spawned == nullptr)
		return;
	spawned->Init(next, time, instance);
	if (!instance->AddElement(spawned))
	{
		// A refused sub-emitter isn't held by the instance, so it is given back here.
		ReleaseEmitterElement(spawned);
		return;
	}
	// The sub-emitter goes on from where the sprite is, as it moves.
	L_ParticleMotion& to = spawned->motion;
	to.velocity = next->motion.inheritVelocity ? motion.velocity : L_Vector(0.0f, 0.0f, 0.0f);
	to.facingAxis = motion.facingAxis;
	to.position = motion.position;
	to.origin = motion.origin;
	to.offset = motion.offset;
	to.worldPosition = motion.worldPosition;
	to.facingRotation = motion.facingRotation;
	to.rotation = motion.rotation;
	to.worldRotation = motion.worldRotation;
	// Started only once the motion is copied, then updated to cover the time from the reaction to
	// now.
	spawned->Start(time);
	spawned->Update(now);
}
