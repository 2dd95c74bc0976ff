/*
 * Integrates the motion of one emitted object: starting it draws the random parts and seeds the
 * rates, then each step blends the key values, changes the velocity by the forces, moves the
 * position, adds the orbit, wave and wander offset and derives the world transform. Ground contact
 * is settled after that, on the way from the previous world position to the new one. lastUpdate is
 * the clock between steps; a contact can set it to the moment of the hit, so that the next step
 * covers the remaining time. The owner may be stopped or restarted from within a step, so those
 * calls come last.
 */
#include "L_ParticleMotion.h"

#include "EffectFacing.h"
#include "EffectMath.h"
#include "EffectRandom.h"
#include "L_EffectDefinition.h"
#include "L_EffectElement.h"
#include "L_EffectInstance.h"
#include "L_EffectParticle.h"
#include "L_ParticleCollisionQuery.h"
#include "MotionBlock.h"
#include "ParticleGround.h"

#include <algorithm>
#include <cmath>

namespace
{
// A velocity whose every component lies this close to zero comes to rest.
constexpr float RestingSpeed = 0.01f;
// Closer than this above the ground counts as on it.
constexpr float GroundContact = 0.001f;
// The spin-rate range of a tumbling object's first bounce (so within [-4 pi, 4 pi]).
constexpr float TumbleSpinRange = 8.0f * L_Pi;

const MotionKey& DefaultKey()
{
	// One shared key with the default values is used where no key is in force, so the callers can
	// read fields without a null test.
	static const MotionKey key;
	return key;
}

void DrawParts(const MotionKey& key, float parts[L_ParticleMotion::RandomPartCount])
{
	// The order must be that of RandomPart, since the parts are read back by those indices; the
	// two lists in TakeKeys follow it too.
	const float ranges[L_ParticleMotion::RandomPartCount] = {key.axisHeadingRange, key.axisPitchRange,
		key.spinRate1Range, key.facingHeadingRange, key.facingPitchRange, key.orbitRadiusRange, key.spinRate2Range,
		key.wavePeriodRange, key.waveAmplitudeRange, key.waveRollRange};
	for (uint32_t i = 0; i < L_ParticleMotion::RandomPartCount; ++i)
		parts[i] = RandomEffectFloatCentered(ranges[i]);
}

// The facing rotation of a heading about Z and a pitch about X.
L_Quaternion HeadingPitch(float heading, float pitch)
{
	L_Quaternion q;
	L_Quaternion::FromYawPitch(q, heading, pitch);
	return q;
}

}

// The keyed values of one step: each key's value with its random part, blended.
struct L_ParticleMotion::Values
{
	L_Vector thrust{0.0f, 0.0f, 0.0f};
	float parts[RandomPartCount] = {}; // the keyed values that have a random part
	float gravity = 0.0f, force1 = 0.0f, force2 = 0.0f, selfAcceleration = 0.0f, drag = 0.0f;
	float attraction = 0.0f, arrival = 0.0f, wanderRadius = 0.0f;
	uint32_t wanderInterval = 0;
	int32_t attractionPath = -1;
	uint32_t facingMode = 0;
	uint8_t axisFollowsVelocity = 0;
};

void L_ParticleMotion::Reset()
{
	*this = L_ParticleMotion();
}

void L_ParticleMotion::Start(const MotionBlock* motionBlock, uint32_t objectLife, uint32_t start, bool facing, bool resetFirst)
{
	// Without the reset, velocity, position, spin angles, bounce count and the stopped flags carry
	// over. With it, element and instance are cleared as well, so a caller has to set them after
	// this call.
	if (resetFirst)
		Reset();
	travelFacing = facing ? 1 : 0;
	life = objectLife;
	startTime = lastUpdate = start;
	block = motionBlock;
	const MotionKey* key = nullptr;
	const MotionKey* next = nullptr;
	if (block != nullptr)
	{
		const void* currentKey = nullptr;
		const void* nextKey = nullptr;
		const_cast<MotionBlock*>(block)->keys.track.FindKeyPair(0.0f, &currentKey, &nextKey);
		key = static_cast<const MotionKey*>(currentKey);
		next = static_cast<const MotionKey*>(nextKey);
	}
	currentKeyTime = 0.0f;
	std::fill(currentParts, currentParts + RandomPartCount, 0.0f);
	std::fill(nextParts, nextParts + RandomPartCount, 0.0f);
	nextKeyTime = 0.0f;
	if (key != nullptr)
		DrawParts(*key, currentParts);
	if (next != nullptr)
	{
		// The time identifies the key that nextParts was drawn for; TakeKeys compares it when that
		// key comes into force.
		nextKeyTime = next->time;
		DrawParts(*next, nextParts);
	}
	const MotionKey& first = key != nullptr ? *key : DefaultKey();
	// Update averages the previous rate with the new one, so the previous one is seeded here. Left
	// at 0, a steady rate of 2 would turn at only 1 through the first step.
	spinRate1 = first.spinRate1 + currentParts[PartSpinRate1];
	spinRate2 = first.spinRate2 + currentParts[PartSpinRate2];
	wavePeriod = first.wavePeriod + currentParts[PartWavePeriod];
	waveAmplitude = first.waveAmplitude + currentParts[PartWaveAmplitude];
	wanderTime = start;
	wanderInterval = first.wanderInterval;
	if (first.wanderRadius > 0.0f)
		NewWanderTarget(first.wanderRadius);
	if (block != nullptr && block->randomSpin)
	{
		spinAngle1 = RandomEffectFloat(L_TwoPi);
		spinAngle2 = RandomEffectFloat(L_TwoPi);
		wavePhase = RandomEffectFloat(1.0f);
	}
}

void L_ParticleMotion::NewWanderTarget(float radius)
{
	// X turned about Y by a random angle gives a direction in the XZ plane; the length is then
	// drawn from the radius.
	L_Quaternion turn;
	L_Quaternion::FromAxisAngle(EngineAxisY, turn, RandomEffectFloat(L_TwoPi));
	wanderTarget = Turned(turn, EngineAxisX);
	wanderTarget.SetLength(RandomEffectFloat(radius));
}

bool L_ParticleMotion::IsGrounded() const
{
	// A GroundLie object counts as grounded from the start, others only once a GroundRestNotify
	// contact has set stuck.
	return (block != nullptr && block->groundMode == GroundLie) || stuck;
}

void L_ParticleMotion::TakeKeys(float age, Values& values)
{
	const void* currentKey = nullptr;
	const void* nextKey = nullptr;
	const float fraction = const_cast<MotionBlock*>(block)->keys.track.FindKeyPair(age, &currentKey, &nextKey);
	const MotionKey& key = currentKey != nullptr ? *static_cast<const MotionKey*>(currentKey) : DefaultKey();
	const MotionKey* next = static_cast<const MotionKey*>(nextKey);
	const bool blending = currentKey != nullptr && key.blend != 0 && next != nullptr;
	// Parts are drawn anew only when another key comes into force. If that key blends and was the
	// one blended toward, its parts are already in nextParts and move over, so the value does not
	// jump: a blend that ended at 3 + 0.4 goes on from 3.4. A key that does not blend draws its
	// own parts afresh.
	if (currentKey != nullptr && key.time != currentKeyTime)
	{
		if (blending && nextKeyTime == key.time)
			std::copy(nextParts, nextParts + RandomPartCount, currentParts);
		else
			DrawParts(key, currentParts);
		currentKeyTime = key.time;
		if (blending)
		{
			nextKeyTime = next->time;
			DrawParts(*next, nextParts);
		}
	}
	const float own[RandomPartCount] = {key.axisHeading, key.axisPitch, key.spinRate1, key.facingHeading,
		key.facingPitch, key.orbitRadius, key.spinRate2, key.wavePeriod, key.waveAmplitude, key.waveRoll};
	for (uint32_t i = 0; i < RandomPartCount; ++i)
		values.parts[i] = own[i] + currentParts[i];
	// These are the final values for a key that does not blend; otherwise they are overwritten
	// below, except for the path, the facing mode and the axis flag, which stay the current key's.
	values.thrust = key.thrust;
	values.gravity = key.gravityFactor;
	values.force1 = key.globalForce1Factor;
	values.force2 = key.globalForce2Factor;
	values.selfAcceleration = key.selfAcceleration;
	values.drag = key.drag;
	values.attraction = key.attractionStrength;
	values.arrival = key.arrivalDistance;
	values.wanderRadius = key.wanderRadius;
	values.wanderInterval = key.wanderInterval;
	values.attractionPath = key.attractionPath;
	values.facingMode = key.facingMode;
	values.axisFollowsVelocity = key.axisFollowsVelocity;
	if (!blending)
		return;
	const float t = fraction;
	const float to[RandomPartCount] = {next->axisHeading, next->axisPitch, next->spinRate1, next->facingHeading,
		next->facingPitch, next->orbitRadius, next->spinRate2, next->wavePeriod, next->waveAmplitude, next->waveRoll};
	for (uint32_t i = 0; i < RandomPartCount; ++i)
		values.parts[i] = Blend(values.parts[i], to[i] + nextParts[i], t);
	LerpVector(key.thrust, next->thrust, values.thrust, t);
	values.gravity = Blend(key.gravityFactor, next->gravityFactor, t);
	values.force1 = Blend(key.globalForce1Factor, next->globalForce1Factor, t);
	values.force2 = Blend(key.globalForce2Factor, next->globalForce2Factor, t);
	values.selfAcceleration = Blend(key.selfAcceleration, next->selfAcceleration, t);
	values.drag = Blend(key.drag, next->drag, t);
	values.attraction = Blend(key.attractionStrength, next->attractionStrength, t);
	values.arrival = Blend(key.arrivalDistance, next->arrivalDistance, t);
	values.wanderRadius = Blend(key.wanderRadius, next->wanderRadius, t);
	// Blended as floats and cut back to whole ticks: 1000 and 2000 at t 0.25 give 1250.
	values.wanderInterval = TruncateToTicks(Blend(float(key.wanderInterval), float(next->wanderInterval), t));
}

void L_ParticleMotion::Update(uint32_t now, float radius, L_Vector& groundNormal, L_EffectParticle* owner)
{
	// A repeated call for the same tick is ignored, except at the start time, where a step of zero
	// length still builds the world transform.
	if (TickBefore(now, lastUpdate) || (now == lastUpdate && now != startTime))
		return;
	// A stopped object is no longer integrated but still follows its element and instance, so its
	// world transform has to be rebuilt.
	if (stopped || block == nullptr)
	{
		UpdateWorldTransform();
		lastUpdate = now;
		return;
	}
	const float dt = float(now - lastUpdate) * 0.001f;
	Values values;
	TakeKeys(LifeFraction(now - startTime, life), values);

	// Ground and friction.
	const ParticleCollisionTest collide = GetParticleCollisionTest();
	const ParticleGroundHeight height = GetParticleGroundHeight();
	const uint32_t mode = block->groundMode;
	// The ground height is asked for only in the modes that stay in touch with the ground, or once
	// the bounces are used up. With maximumBounces 0 the last condition holds from the start.
	const bool testGround = mode == GroundBounce || mode == GroundTumble || mode == GroundSlide ||
		mode == GroundRestNotify || bounceCount >= block->maximumBounces;
	const bool onGround = testGround && collide != nullptr && height != nullptr && height(worldPosition, radius) < GroundContact;
	float friction = 0.0f;
	// A sliding object feels friction only after its first contact, which sets bounceCount to 1; a
	// grounded one feels it always.
	if ((onGround && bounceCount != 0 && mode == GroundSlide) || IsGrounded())
		friction = block->groundFriction;

	// Forces.
	const L_Vector oldVelocity = velocity;
	// On the ground gravity is left out, or a resting object would gather downward speed with each
	// step.
	if (!onGround)
		velocity.z += Gravity * values.gravity * dt;
	L_Vector force1 = ParticleGlobalForce1();
	if (instance != nullptr)
		force1 += instance->forceOffset;
	velocity += force1 * (values.force1 * dt);
	velocity += ParticleGlobalForce2() * (values.force2 * dt);
	// Thrust is given in the object's own frame and turned into the frame of the velocity.
	if (!values.thrust.IsZero())
		velocity += Turned(rotation, values.thrust * dt);
	L_Vector target;
	float arrival = 0.0f;
	// Without an owner Attract is not called at all, so sub-emitters are not pulled. The call also
	// changes the velocity, so its place among the forces matters.
	const bool attracted = owner != nullptr && Attract(now, values, dt, target, arrival);
	velocity += velocity * (values.selfAcceleration * dt);
	// Friction can bring the object to rest but not reverse it: a friction of 4 over 0.5 s would
	// remove twice the velocity, so the velocity becomes zero instead.
	const L_Vector rub = velocity * (friction * dt);
	if (velocity.LengthSquared() < rub.LengthSquared())
		velocity = L_Vector(0.0f, 0.0f, 0.0f);
	else
		velocity -= rub;
	velocity -= velocity * (values.drag * dt);
	if (std::fabs(velocity.x) <= RestingSpeed && std::fabs(velocity.y) <= RestingSpeed && std::fabs(velocity.z) <= RestingSpeed)
		velocity = L_Vector(0.0f, 0.0f, 0.0f);
	// The mean of the old and new velocity is exact for a constant acceleration: a fall from rest
	// at -9.8 for one second moves the object by -4.9.
	position += (oldVelocity + velocity) * (0.5f * dt);

	// Spins and the wave's phase, by the mean of the old and new rates.
	const float newRate1 = values.parts[PartSpinRate1], newRate2 = values.parts[PartSpinRate2];
	// Rates count turns per second, so a rate of 0.5 held for one second adds pi. The damping from
	// the last bounce slows this spin only, not the second.
	spinAngle1 += (spinRate1 + newRate1) * 0.5f * (1.0f - spinDamping) * dt * L_TwoPi;
	spinAngle2 += (spinRate2 + newRate2) * 0.5f * dt * L_TwoPi;
	spinRate1 = newRate1;
	spinRate2 = newRate2;
	const float meanPeriod = (wavePeriod + values.parts[PartWavePeriod]) * 0.5f;
	// A period of 0 (or less) holds the wave still instead of dividing by it.
	if (meanPeriod > 0.0f)
	{
		// The phase counts whole waves and is wrapped back below one, so 1.25 becomes 0.25.
		wavePhase += dt / meanPeriod;
		if (wavePhase > 1.0f)
			wavePhase -= std::floor(wavePhase);
		// A tiny period can make the quotient infinite, and wrapping infinity yields NaN, which
		// would otherwise stay in the phase for good.
		if (!std::isfinite(wavePhase))
			wavePhase = 0.0f;
	}
	wavePeriod = values.parts[PartWavePeriod];
	const float meanAmplitude = (waveAmplitude + values.parts[PartWaveAmplitude]) * 0.5f;
	waveAmplitude = values.parts[PartWaveAmplitude];

	facingAxis = Turned(HeadingPitch(values.parts[PartFacingHeading], values.parts[PartFacingPitch]), EngineAxisY);
	Wander(now, values);
	// ComputeOffset reads the amplitude from values, so the step's mean goes in here, after the
	// new amplitude has been kept for the next step.
	values.parts[PartWaveAmplitude] = meanAmplitude;
	ComputeOffset(now, values);

	// Taken before the transform is rebuilt: it is the start of the contact test's path and the
	// base of the travel direction.
	const L_Vector previous = worldPosition;
	UpdateWorldTransform();
	// Attraction modes 2 and 4 end the particle on arrival, while 1 and 3 only keep pulling.
	// Attraction implies an owner, so it needs no null test here.
	if (attracted && (block->attractionMode == 2 || block->attractionMode == 4) &&
		worldPosition.DistanceSquared(target) < arrival * arrival)
	{
		owner->Stop(now, now - 1, -1, true);
		return;
	}
	// Grounded objects are set onto the ground without a contact test, and only here is
	// groundNormal filled. The correction goes to worldPosition alone; position keeps its own
	// height, so it is repeated in every step.
	if (IsGrounded() && height != nullptr)
	{
		worldPosition.z -= height(worldPosition, 0.0f);
		if (const ParticleGroundNormal normal = GetParticleGroundNormal())
			normal(worldPosition, groundNormal);
		lastUpdate = now;
		return;
	}
	if (sliding && height != nullptr)
	{
		worldPosition.z -= height(worldPosition, radius);
		lastUpdate = now;
		return;
	}
	// After a contact lastUpdate is left to TouchGround: it may hold the time of the hit, and
	// writing now over it would lose the rest of the step.
	if (TouchGround(now, radius, previous, owner))
		return;
	lastUpdate = now;
	if (travelFacing && values.facingMode == FacingTravel)
	{
		const L_Vector travel = worldPosition - previous;
		float heading = 0.0f, pitch = 0.0f;
		if (travel.IsZero())
			facingRotation = L_Quaternion();
		else
		{
			travel.GetHeadingPitch(heading, pitch, false);
			facingRotation = HeadingPitch(heading, pitch);
		}
	}
}

bool L_ParticleMotion::Attract(uint32_t now, const Values& values, float dt, L_Vector& target, float& arrival)
{
	const uint32_t mode = block->attractionMode;
	// Modes 1 and 2 pull toward the element or an emitter's path, 3 and 4 toward the instance's
	// target; any other value means no attraction.
	if (mode < 1 || mode > 4 || instance == nullptr)
		return false;
	if (mode <= 2)
	{
		arrival = values.arrival;
		if (values.attractionPath < 0)
		{
			if (element == nullptr)
				return false;
			element->GetPosition(target);
		}
		else
		{
			L_EffectDefinition* definition = instance->GetDefinition();
			L_EmitterRecord* record = definition != nullptr ? definition->GetEmitterRecord(uint32_t(values.attractionPath)) : nullptr;
			if (record == nullptr)
				return false;
			target = L_Vector(0.0f, 0.0f, 0.0f);
			// The path runs on the instance's clock and the emitter record's life, not on the
			// particle's age, so particles born at different times chase the same point.
			record->path.GetPosition(LifeFraction(now - instance->startTime, record->life), target);
			target += instance->position;
		}
	}
	else
	{
		target = instance->targetPosition;
		arrival = instance->targetArrival;
	}
	// position is relative to origin, so the sum is compared with the target. Once normalized, the
	// pull is equally strong at any distance.
	L_Vector toward = target - (position + origin);
	toward.Normalize();
	velocity += toward * (values.attraction * dt);
	return true;
}

void L_ParticleMotion::Wander(uint32_t now, const Values& values)
{
	if (now - wanderTime > wanderInterval && values.wanderInterval != 0)
	{
		// The old target becomes the new start, so the drift goes on without a jump. With a life
		// of 5000 and an interval of 1000, targets are drawn only before age 3500, and later ones
		// are the centre. The signed 64-bit compare keeps an interval longer than the life from
		// wrapping to a huge limit.
		wanderStart = wanderTarget;
		wanderInterval = values.wanderInterval;
		wanderTime = now;
		// No new target within the last one and a half intervals of the life: it settles.
		if (int64_t(now - startTime) < int64_t(life) - int64_t(TruncateToTicks(1.5 * wanderInterval)))
			NewWanderTarget(values.wanderRadius);
		else
			wanderTarget = L_Vector(0.0f, 0.0f, 0.0f);
	}
}

void L_ParticleMotion::ComputeOffset(uint32_t now, const Values& values)
{
	const uint32_t mode = block->offsetMode;
	offset = L_Vector(0.0f, 0.0f, 0.0f);
	if (mode == OffsetOrbit || mode == OffsetWave)
	{
		// An axis that follows the velocity needs a fallback while the object is at rest, because
		// a zero vector has no direction: Z for an orbit, Y for a wave.
		L_Vector axis;
		if (values.axisFollowsVelocity)
			axis = velocity.IsZero() ? (mode == OffsetOrbit ? EngineAxisZ : EngineAxisY) : velocity;
		else
			axis = Turned(HeadingPitch(values.parts[PartAxisHeading], values.parts[PartAxisPitch]), EngineAxisY);
		axis.Normalize();
		L_Quaternion turn;
		if (mode == OffsetOrbit)
		{
			// The orbit starts at right angles to its axis. An axis equal to X has a zero cross
			// product with X, so the negated Y is crossed instead.
			offset = axis == EngineAxisX ? CrossProduct(axis, EngineAxisY.Negated()) : CrossProduct(axis, EngineAxisX);
			offset.Normalize();
			offset *= values.parts[PartOrbitRadius];
			L_Quaternion::FromAxisAngle(axis, turn, spinAngle2);
		}
		else
		{
			offset = CrossProduct(axis, EngineAxisZ);
			offset.Normalize();
			// Phase 0.25 swings out by the full amplitude, 0 and 0.5 pass through the middle.
			offset *= std::sin(L_TwoPi * wavePhase) * values.parts[PartWaveAmplitude];
			L_Quaternion::FromAxisAngle(axis, turn, values.parts[PartWaveRoll]);
		}
		L_Quaternion::Rotate(turn, offset);
	}
	// An interval of 0 counts as arrived, which avoids the division and puts the offset on the
	// target.
	const float progress = wanderInterval != 0 ? std::min(float(now - wanderTime) / float(wanderInterval), 1.0f) : 1.0f;
	L_Vector wander;
	LerpVector(wanderStart, wanderTarget, wander, progress);
	offset += Turned(rotation, wander);
}

void L_ParticleMotion::UpdateWorldTransform()
{
	if (element != nullptr && instance != nullptr)
	{
		worldPosition = Turned(instance->rotation, position + offset);
		worldRotation = L_Quaternion::Product(instance->rotation, L_Quaternion::Product(element->rotation, facingRotation));
		if (block != nullptr && block->attachMode == AttachTurning)
			L_Quaternion::Rotate(worldRotation, worldPosition);
		// While attached, origin is refreshed on every call, so a moving emitter carries its
		// objects along; a free object keeps the origin it was given.
		origin = Turned(instance->rotation, element->offset) + instance->position;
	}
	else
	{
		worldPosition = position + offset;
		worldRotation = L_Quaternion::Product(rotation, facingRotation);
	}
	worldPosition += origin;
}

bool L_ParticleMotion::TouchGround(uint32_t now, float radius, const L_Vector& previous, L_EffectParticle* owner)
{
	const ParticleCollisionTest collide = GetParticleCollisionTest();
	const uint32_t mode = block->groundMode;
	if (collide == nullptr || mode == GroundNone)
		return false;
	L_ParticleCollisionQuery query;
	query.start = previous;
	query.end = worldPosition;
	query.contact = query.normal = L_Vector(0.0f, 0.0f, 0.0f);
	query.radius = radius;
	if (!collide(query))
		return false;
	worldPosition = query.contact;
	// position has to follow, or the next transform would put the object back where the step had
	// taken it.
	position = query.contact - origin;
	const float fraction = std::isfinite(query.fraction) ? std::clamp(query.fraction, 0.0f, 1.0f) : 0.0f;
	// A step from 1000 to 1050 that hits at fraction 0.5 gives 1025. If the hit falls on
	// lastUpdate itself, the clock is moved one tick on at the end, so a contact at fraction 0
	// cannot hold it still.
	uint32_t hit = lastUpdate + TruncateToTicks(double(now - lastUpdate) * fraction);
	const int32_t surface = int32_t(query.surface);
	switch (mode)
	{
	case GroundDie:
		if (owner != nullptr)
		{
			lastUpdate = hit;
			owner->Stop(now, hit, surface, true);
		}
		return true;
	case GroundBounce:
	case GroundTumble:
	{
		bounceCount = std::min(bounceCount + 1, block->maximumBounces);
		// A maximum of 0 bounces loses everything at the first.
		const float share = block->maximumBounces != 0 ? float(bounceCount) / float(block->maximumBounces) : 1.0f;
		// restitution is the share of speed lost before the bounce count adds to it. At 0.4 with 4
		// bounces the first loses 0.4 + 0.6 * 0.25 = 0.55, and the last loses everything.
		const float loss = block->restitution + (1.0f - block->restitution) * share;
		spinDamping = loss;
		const float speed = velocity.Length();
		L_Vector normal = query.normal;
		normal.Normalize();
		// Mirrors the velocity at the surface; the length is then set from the speed before the
		// hit, reduced by the loss.
		velocity -= normal * (2.0f * velocity.Dot(normal));
		velocity.SetLength(speed * (1.0f - loss));
		if (mode == GroundTumble && bounceCount == 1)
		{
			// Written to both part sets, so that blending toward the next key keeps the tumble's
			// spin and facing instead of fading them out.
			currentParts[PartSpinRate1] = nextParts[PartSpinRate1] = RandomEffectFloatCentered(TumbleSpinRange);
			currentParts[PartFacingHeading] = nextParts[PartFacingHeading] = RandomEffectFloat(L_TwoPi);
			currentParts[PartFacingPitch] = nextParts[PartFacingPitch] = RandomEffectFloat(L_Pi);
		}
		break;
	}
	case GroundSlide:
		// A count of 1 is what switches on ground friction for sliding in Update.
		bounceCount = 1;
		velocity.z = 0.0f;
		sliding = 1;
		break;
	case GroundStopNotify:
	case GroundRestNotify:
		// Both modes halt the object here: stopped ends the integration, while stuck lets it go on
		// with friction and keeps the object laid on the ground.
		velocity = L_Vector(0.0f, 0.0f, 0.0f);
		bounceCount = 1;
		(mode == GroundStopNotify ? stopped : stuck) = 1;
		if (owner != nullptr)
		{
			lastUpdate = hit;
			owner->OnGroundHit(now, hit, surface);
		}
		return true;
	default:
		break;
	}
	// The step ends at the hit; the next one goes on from there.
	lastUpdate = hit != lastUpdate ? hit : hit + 1;
	// The owner is told last, because its handler may start this motion again and nothing here may
	// write over the new state.
	if (owner != nullptr)
		owner->OnGroundHit(now, hit, surface);
	return true;
}
