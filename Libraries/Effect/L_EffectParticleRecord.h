// What every particle record (sprite, trail, projectile, light) shares: its name, life, motion
// and how it reacts when it meets the ground (a default target and one per ground surface).
#pragma once

#include "L_FixedString.h"
#include "MotionBlock.h"

#include <cstdint>

class L_EffectParticleRecord
{
public:
	static constexpr uint32_t BlockBytes = 148;
	static constexpr uint32_t ReactionTargetCount = 16; // the default, then surfaces 0 to 14

	L_EffectParticleRecord();

	// The particle-record block, then the motion block with its keys.
	template <typename Io>
	bool TransferParticleBlocks(Io& io);

	float particleVersion = 1.0f;
	L_FixedString<31> name;
	uint32_t life = 1000, lifeRange = 0; // ms
	MotionBlock motion;
	uint32_t reactionAction = 0;
	uint8_t resetVelocity = 0;
	uint8_t resetOrientation = 0;
	int32_t reactionTargets[ReactionTargetCount]; // -1: the default target
};

template <typename Io>
bool L_EffectParticleRecord::TransferParticleBlocks(Io& io)
{
	if (!io.Field("particleVersion", particleVersion))
		return false;
	if (particleVersion < 1.0f)
		return io.Refuse("particle record version");
	return io.Name("name", name) && io.Field("life", life) && io.Field("lifeRange", lifeRange) &&
		io.Field("reactionAction", reactionAction) && io.Field("resetVelocity", resetVelocity) &&
		io.Field("resetOrientation", resetOrientation) && io.Pad(2) &&
		io.Integers("reactionTargets", reactionTargets, ReactionTargetCount) &&
		io.Child("motion", [&]
			{ return motion.Transfer(io); });
}
