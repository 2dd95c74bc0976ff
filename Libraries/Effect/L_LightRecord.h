// A light particle's record: the common particle head, the light type handed to the light
// manager, whether the light starts a new life instead of dying, and its keys.
#pragma once

#include "L_EffectParticleRecord.h"
#include "LightKey.h"

class L_LightRecord : public L_EffectParticleRecord
{
public:
	static constexpr uint32_t MinimumFileBytes = 16 + BlockBytes + MotionBlock::FileBytes;

	template <typename Io>
	bool Transfer(Io& io);

	float version = 1.0f;
	uint32_t lightType = 1;
	uint8_t loop = 1;
	L_EffectKeyArray<LightKey> keys;
};

template <typename Io>
bool L_LightRecord::Transfer(Io& io)
{
	if (!io.Field("version", version))
		return false;
	if (version < 1.0f)
		return io.Refuse("light record version");
	return io.Field("lightType", lightType) && io.Field("loop", loop) && io.Pad(3) &&
		keys.TransferCount(io, "keys") && TransferParticleBlocks(io) && keys.TransferKeys(io, "keys");
}
