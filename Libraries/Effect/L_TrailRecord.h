// A trail particle's record: the common particle head and the width and colour keys. Trail
// records do not take their emitter's velocity unless they say so.
#pragma once

#include "L_EffectParticleRecord.h"
#include "TrailKey.h"

class L_TrailRecord : public L_EffectParticleRecord
{
public:
	static constexpr uint32_t MinimumFileBytes = 8 + BlockBytes + MotionBlock::FileBytes;

	L_TrailRecord() { motion.inheritVelocity = 0; }

	template <typename Io>
	bool Transfer(Io& io)
	{
		return io.Field("version", version) && keys.TransferCount(io, "keys") && TransferParticleBlocks(io) &&
			keys.TransferKeys(io, "keys");
	}

	float version = 1.0f; // read and not judged
	L_EffectKeyArray<TrailKey> keys;
};
