// One key of an emitter's path: where the emitter stands and how it is turned from the key's
// time (a fraction of the effect's duration) on.
#pragma once

#include "L_Quaternion.h"
#include "L_Vector.h"

#include <cstdint>

struct PathKey
{
	static constexpr uint32_t FileBytes = 40;
	static constexpr uint32_t MinimumFileBytes = FileBytes;

	float version = 1.0f;
	uint8_t blend = 1; // toward the next key
	float time = 0.0f;
	L_Vector position{0.0f, 0.0f, 0.0f, 1.0f};
	L_Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};

	template <typename Io>
	bool Transfer(Io& io);
};

template <typename Io>
bool PathKey::Transfer(Io& io)
{
	if (!io.Field("version", version))
		return false;
	if (version < 1.0f)
		return io.Refuse("path key version");
	return io.Field("blend", blend) && io.Pad(3) && io.Field("time", time) && io.Vector3("position", position) &&
		io.Quaternion("rotation", rotation);
}
