// One key of a projectile: how it lays its trail pieces (how often, how fast, which trail
// records) and its UV animation, from the key's time on.
#pragma once

#include "L_UVAnimation.h"

#include <cstdint>

struct ProjectileKey
{
	static constexpr uint32_t FileBytes = 64;
	static constexpr uint32_t MinimumFileBytes = FileBytes + L_UVAnimation::MinimumFileBytes;
	static constexpr uint32_t MaximumTrails = 8;

	float version = 1.0f; // read and not judged
	uint8_t blend = 1; // toward the next key
	float time = 0.0f;
	uint8_t randomTrail = 1; // pick trail records at random
	uint32_t trailInterval = 100; // ms
	float trailSpeed = 0.0f; // also the flight speed in target mode
	float trailSpeedRange = 0.0f;
	uint32_t trailCount = 0; // at most MaximumTrails
	int32_t trails[MaximumTrails] = {-1, -1, -1, -1, -1, -1, -1, -1}; // the definition's trail records
	L_UVAnimation uv; // its texture is the definition's to release

	template <typename Io>
	bool Transfer(Io& io)
	{
		return io.Field("version", version) && io.Field("blend", blend) && io.Pad(3) && io.Field("time", time) &&
			io.Field("randomTrail", randomTrail) && io.Pad(3) && io.Field("trailInterval", trailInterval) &&
			io.Field("trailSpeed", trailSpeed) && io.Field("trailSpeedRange", trailSpeedRange) &&
			io.IndexList("trails", trailCount, trails, MaximumTrails) &&
			io.Child("uv", [&]
				{ return uv.Transfer(io); });
	}
};
