// A sprite particle's record: the common particle head, the loop, per-key-random and square
// flags, and the appearance keys. The head's version decides which flags the file carries
// (the loop byte from 1.01, the other two from 2.01).
#pragma once

#include "L_EffectParticleRecord.h"
#include "SpriteKey.h"

class L_SpriteRecord : public L_EffectParticleRecord
{
public:
	static constexpr uint32_t MinimumFileBytes = 8 + BlockBytes + MotionBlock::FileBytes;
	static constexpr float LoopVersion = 1.01f;
	static constexpr float SquareVersion = 2.01f;

	template <typename Io>
	bool Transfer(Io& io);

	float version = SquareVersion;
	uint8_t loop = 0;
	uint8_t perKeyRandom = 0;
	uint8_t square = 0;
	L_EffectKeyArray<SpriteKey> keys;
};

template <typename Io>
bool L_SpriteRecord::Transfer(Io& io)
{
	if (!io.Field("version", version))
		return false;
	if (version < 1.0f)
		return io.Refuse("sprite record version");
	return keys.TransferCount(io, "keys") && (version < LoopVersion || io.Field("loop", loop)) &&
		(version < SquareVersion || (io.Field("perKeyRandom", perKeyRandom) && io.Field("square", square))) &&
		TransferParticleBlocks(io) && keys.TransferKeys(io, "keys");
}
