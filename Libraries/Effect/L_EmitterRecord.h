// A top-level emitter's record: the emitter block, its spin direction and the path it follows.
// One emitter element is made from each when its effect starts.
#pragma once

#include "L_EffectPathTrack.h"
#include "L_EmitterRecordBase.h"

class L_EmitterRecord : public L_EmitterRecordBase
{
public:
	static constexpr uint32_t MinimumFileBytes = 8 + BlockBytes + 8;

	bool IsTopLevel() const override { return true; }
	void SetSpinDirection(uint32_t value) override { spinDirection = value; }
	uint32_t GetSpinDirection() const override { return spinDirection; }

	template <typename Io>
	bool Transfer(Io& io);

	float version = 1.0f;
	uint32_t spinDirection = 0;
	L_EffectPathTrack path;
};

template <typename Io>
bool L_EmitterRecord::Transfer(Io& io)
{
	if (!io.Field("version", version))
		return false;
	if (version < 1.0f)
		return io.Refuse("emitter record version");
	return io.Field("spinDirection", spinDirection) && TransferEmitterBlock(io) && path.Transfer(io);
}
