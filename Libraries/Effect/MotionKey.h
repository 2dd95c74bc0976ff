// One key of a particle's motion: the forces, spins, orbit or wave and attraction in force from
// its time (a fraction of the object's life) on. Values with a range get a symmetric random part
// when the motion takes the key. Version 1.0 stores 140 bytes after the version, 1.01 adds the
// wander values; any later version stores nothing and the key keeps its defaults.
#pragma once

#include "L_Vector.h"

#include <cstdint>

struct MotionKey
{
	static constexpr uint32_t MinimumFileBytes = 4;
	static constexpr float WanderVersion = 1.01f;

	float version = WanderVersion;
	uint8_t blend = 1; // toward the next key
	float time = 0.0f;
	float spinRate1 = 0.0f, spinRate1Range = 0.0f;
	float facingHeading = 0.0f, facingHeadingRange = 0.0f;
	float facingPitch = 0.0f, facingPitchRange = 0.0f;
	float gravityFactor = 0.0f;
	float globalForce1Factor = 0.0f;
	float globalForce2Factor = 0.0f;
	L_Vector thrust{0.0f, 0.0f, 0.0f, 1.0f}; // local, turned with the object
	float selfAcceleration = 0.0f;
	float drag = 0.0f;
	uint8_t axisFollowsVelocity = 1; // the orbit and wave axis
	float axisHeading = 0.0f, axisHeadingRange = 0.0f;
	float axisPitch = 0.0f, axisPitchRange = 0.0f;
	float orbitRadius = 0.5f, orbitRadiusRange = 0.0f;
	float spinRate2 = 1.0f, spinRate2Range = 0.0f;
	float wavePeriod = 1.0f, wavePeriodRange = 0.0f; // seconds
	float waveAmplitude = 1.0f, waveAmplitudeRange = 0.0f;
	float waveRoll = 4.712389f, waveRollRange = 0.0f; // three halves of pi
	float attractionStrength = 0.0f;
	float arrivalDistance = 0.1f;
	int32_t attractionPath = -1; // below 0 the emitter, else an emitter record's path
	uint32_t facingMode = 0; // 6 faces the direction of travel
	float wanderRadius = 0.0f;
	uint32_t wanderInterval = 250; // ms

	template <typename Io>
	bool Transfer(Io& io);
};

template <typename Io>
bool MotionKey::Transfer(Io& io)
{
	if (!io.Field("version", version))
		return false;
	if (version < 1.0f)
		return io.Refuse("motion key version");
	if (version != 1.0f && version != WanderVersion)
		return true;
	return io.Field("blend", blend) && io.Pad(3) && io.Field("time", time) &&
		io.Field("spinRate1", spinRate1) && io.Field("spinRate1Range", spinRate1Range) &&
		io.Field("facingHeading", facingHeading) && io.Field("facingHeadingRange", facingHeadingRange) &&
		io.Field("facingPitch", facingPitch) && io.Field("facingPitchRange", facingPitchRange) &&
		io.Field("gravityFactor", gravityFactor) && io.Field("globalForce1Factor", globalForce1Factor) &&
		io.Field("globalForce2Factor", globalForce2Factor) && io.Vector3("thrust", thrust) &&
		io.Field("selfAcceleration", selfAcceleration) && io.Field("drag", drag) &&
		io.Field("axisFollowsVelocity", axisFollowsVelocity) && io.Pad(3) &&
		io.Field("axisHeading", axisHeading) && io.Field("axisHeadingRange", axisHeadingRange) &&
		io.Field("axisPitch", axisPitch) && io.Field("axisPitchRange", axisPitchRange) &&
		io.Field("orbitRadius", orbitRadius) && io.Field("orbitRadiusRange", orbitRadiusRange) &&
		io.Field("spinRate2", spinRate2) && io.Field("spinRate2Range", spinRate2Range) &&
		io.Field("wavePeriod", wavePeriod) && io.Field("wavePeriodRange", wavePeriodRange) &&
		io.Field("waveAmplitude", waveAmplitude) && io.Field("waveAmplitudeRange", waveAmplitudeRange) &&
		io.Field("waveRoll", waveRoll) && io.Field("waveRollRange", waveRollRange) &&
		io.Field("attractionStrength", attractionStrength) && io.Field("arrivalDistance", arrivalDistance) &&
		io.Field("attractionPath", attractionPath) && io.Field("facingMode", facingMode) &&
		(version != WanderVersion ||
			(io.Field("wanderRadius", wanderRadius) && io.Field("wanderInterval", wanderInterval)));
}
