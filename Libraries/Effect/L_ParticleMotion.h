// How one emitted object moves over its life: the velocity and position integrated from its
// motion block (gravity, two global forces, thrust, attraction, drag and friction, two spins,
// an orbit or wave offset, wandering) and its contact with the ground. Each keyed value is the
// key's value plus a random part drawn once per key, blended toward the next key.
#pragma once

#include "L_Quaternion.h"
#include "L_Vector.h"

#include <cstdint>

class L_EffectElement;
class L_EffectInstance;
class L_EffectParticle;
struct MotionBlock;
struct MotionKey;

class L_ParticleMotion
{
public:
	enum AttachMode : uint32_t
	{
		AttachFree = 0,
		AttachPosition = 1,
		AttachTurning = 2
	};
	enum OffsetMode : uint32_t
	{
		OffsetNone = 0,
		OffsetOrbit = 1,
		OffsetWave = 2
	};
	enum GroundMode : uint32_t
	{
		GroundNone = 0,
		GroundDie = 1,
		GroundBounce = 2,
		GroundTumble = 3,
		GroundSlide = 4,
		GroundStopNotify = 5,
		GroundLie = 6,
		GroundRestNotify = 7
	};
	static constexpr uint32_t FacingTravel = 6; // a key facing mode that turns with the travel
	static constexpr float Gravity = -9.8f;

	void Reset();
	// Emission passes resetFirst 1; a reaction that restarts a particle keeps its motion state.
	void Start(const MotionBlock* block, uint32_t life, uint32_t startTime, bool travelFacing, bool resetFirst);
	// One step to now; radius is the object's clearance above the ground. The owner gets the
	// ground and arrival notifications (null for sub-emitters).
	void Update(uint32_t now, float radius, L_Vector& groundNormal, L_EffectParticle* owner);
	void UpdateWorldTransform();
	bool IsGrounded() const;
	const MotionBlock* GetBlock() const { return block; }

	// The ten random parts of a key, in this order.
	enum RandomPart
	{
		PartAxisHeading,
		PartAxisPitch,
		PartSpinRate1,
		PartFacingHeading,
		PartFacingPitch,
		PartOrbitRadius,
		PartSpinRate2,
		PartWavePeriod,
		PartWaveAmplitude,
		PartWaveRoll,
		RandomPartCount
	};

	const MotionBlock* block = nullptr; // not owned
	L_EffectElement* element = nullptr; // attached to it when set; not owned
	L_EffectInstance* instance = nullptr; // not owned
	uint8_t travelFacing = 0, stopped = 0, sliding = 0, stuck = 0;
	L_Vector wanderStart{0.0f, 0.0f, 0.0f}, wanderTarget{0.0f, 0.0f, 0.0f};
	L_Vector facingAxis{0.0f, 0.0f, 1.0f};
	L_Vector velocity{0.0f, 0.0f, 0.0f};
	L_Vector position{0.0f, 0.0f, 0.0f}; // relative to the element when attached
	L_Vector origin{0.0f, 0.0f, 0.0f};
	L_Vector offset{0.0f, 0.0f, 0.0f}; // orbit or wave, and wander
	L_Vector worldPosition{0.0f, 0.0f, 0.0f};
	L_Quaternion worldRotation, facingRotation, rotation;
	uint32_t life = 0, startTime = 0, lastUpdate = 0;
	float spinAngle1 = 0.0f, spinRate1 = 0.0f, spinAngle2 = 0.0f, spinRate2 = 0.0f;
	float spinDamping = 0.0f;
	float wavePhase = 0.0f, wavePeriod = 0.0f, waveAmplitude = 0.0f;
	uint32_t wanderTime = 0, wanderInterval = 0;
	uint32_t bounceCount = 0;
	float currentKeyTime = 0.0f;
	float currentParts[RandomPartCount] = {};
	float nextKeyTime = 0.0f;
	float nextParts[RandomPartCount] = {};

private:
	struct Values;
	void TakeKeys(float age, Values& values);
	bool Attract(uint32_t now, const Values& values, float dt, L_Vector& target, float& arrival);
	void Wander(uint32_t now, const Values& values);
	void ComputeOffset(uint32_t now, const Values& values);
	// Ground contact; true when the step ends there.
	bool TouchGround(uint32_t now, float radius, const L_Vector& previous, L_EffectParticle* owner);
	void NewWanderTarget(float radius);
};
