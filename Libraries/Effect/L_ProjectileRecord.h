// A projectile particle's record: the common particle head, how it flies and lays its trail,
// and its keys. The head's version says which trail bytes follow it: 0.02 own rotation, 0.03
// own rotation and tail blend, any other neither.
#pragma once

#include "L_EffectParticleRecord.h"
#include "ProjectileKey.h"

class L_ProjectileRecord : public L_EffectParticleRecord
{
public:
	static constexpr uint32_t MinimumFileBytes = 28 + BlockBytes + MotionBlock::FileBytes;
	static constexpr float RotationVersion = 0.02f;
	static constexpr float TailBlendVersion = 0.03f;

	template <typename Io>
	bool Transfer(Io& io);

	float version = TailBlendVersion; // compared with 0.02 and 0.03 only
	uint32_t flightMode = 0; // 2 target mode; 0 free flight released when the emitter stops
	uint32_t trailMode = 1; // 0 to 3
	uint8_t keepEmitting = 0;
	uint32_t ribbonSides = 2; // its low 16 bits are used
	uint8_t textureAlongAge = 0;
	uint8_t ownRotation = 0;
	uint8_t tailBlend = 1;
	uint8_t cameraFacing = 0; // never stored
	L_EffectKeyArray<ProjectileKey> keys;
};

template <typename Io>
bool L_ProjectileRecord::Transfer(Io& io)
{
	return io.Field("version", version) && keys.TransferCount(io, "keys") && io.Field("flightMode", flightMode) &&
		io.Field("trailMode", trailMode) && io.Field("keepEmitting", keepEmitting) && io.Pad(3) &&
		io.Field("ribbonSides", ribbonSides) && io.Field("textureAlongAge", textureAlongAge) && io.Pad(3) &&
		(version != RotationVersion || io.Field("ownRotation", ownRotation)) &&
		(version != TailBlendVersion || (io.Field("ownRotation", ownRotation) && io.Field("tailBlend", tailBlend))) &&
		TransferParticleBlocks(io) && keys.TransferKeys(io, "keys");
}
