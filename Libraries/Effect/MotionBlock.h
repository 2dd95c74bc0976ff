// How an emitted object moves: attachment, offset, attraction and ground modes, its start
// heading and pitch, bouncing, and the motion keys over its life.
#pragma once

#include "L_EffectKeyArray.h"
#include "MotionKey.h"

struct MotionBlock
{
	static constexpr uint32_t FileBytes = 56;

	float version = 1.0f;
	uint32_t attachMode = 0;
	uint32_t offsetMode = 0;
	uint32_t attractionMode = 0;
	uint32_t groundMode = 0;
	float startHeading = 0.0f, startHeadingRange = 0.0f; // radians
	float startPitch = 0.0f, startPitchRange = 0.0f;
	float restitution = 0.0f;
	float groundFriction = 0.0f;
	uint32_t maximumBounces = 5;
	uint8_t randomSpin = 0;
	uint8_t inheritVelocity = 1; // trail records start with 0
	L_EffectKeyArray<MotionKey> keys;

	template <typename Io>
	bool Transfer(Io& io);
};

template <typename Io>
bool MotionBlock::Transfer(Io& io)
{
	if (!io.Field("version", version))
		return false;
	if (version < 1.0f)
		return io.Refuse("motion block version");
	return io.Field("attachMode", attachMode) && io.Field("offsetMode", offsetMode) &&
		io.Field("attractionMode", attractionMode) && io.Field("groundMode", groundMode) &&
		io.Field("startHeading", startHeading) && io.Field("startHeadingRange", startHeadingRange) &&
		io.Field("startPitch", startPitch) && io.Field("startPitchRange", startPitchRange) &&
		io.Field("restitution", restitution) && io.Field("groundFriction", groundFriction) &&
		io.Field("maximumBounces", maximumBounces) && io.Field("randomSpin", randomSpin) &&
		io.Field("inheritVelocity", inheritVelocity) && io.Pad(2) && keys.TransferCount(io, "keys") &&
		keys.TransferKeys(io, "keys");
}
