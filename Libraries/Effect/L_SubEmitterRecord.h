// An emitter that is itself emitted (by an emitter whose children are sub-emitters): the
// emitter block and the motion of the sub-emitter as it flies.
#pragma once

#include "L_EmitterRecordBase.h"
#include "MotionBlock.h"

class L_SubEmitterRecord : public L_EmitterRecordBase
{
public:
	static constexpr uint32_t MinimumFileBytes = 4 + BlockBytes + MotionBlock::FileBytes;

	bool IsTopLevel() const override { return false; }
	void SetSpinDirection(uint32_t) override {}
	uint32_t GetSpinDirection() const override { return 0; }

	template <typename Io>
	bool Transfer(Io& io);

	float version = 1.0f;
	MotionBlock motion;
};

template <typename Io>
bool L_SubEmitterRecord::Transfer(Io& io)
{
	if (!io.Field("version", version))
		return false;
	if (version < 1.0f)
		return io.Refuse("sub-emitter record version");
	return TransferEmitterBlock(io) && io.Child("motion", [&]
										   { return motion.Transfer(io); });
}
