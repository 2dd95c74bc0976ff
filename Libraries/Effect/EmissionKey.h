// One key of an emitter's emission: whether and how often it emits from its time on, the speed
// and the shape children start from, the spin of the shape, and which child records it picks.
#pragma once

#include "L_Vector.h"

#include <cstdint>

struct EmissionKey
{
	static constexpr uint32_t FileBytes = 140;
	static constexpr uint32_t MinimumFileBytes = FileBytes;
	static constexpr uint32_t MaximumChildren = 8;

	float version = 1.0f;
	uint8_t emits = 1;
	uint8_t blend = 1; // toward the next key
	float time = 0.0f;
	uint8_t randomChild = 1; // pick child records at random
	uint32_t interval = 100; // ms between emissions
	float speed = 5.0f, speedRange = 0.0f;
	uint32_t shape = 0;
	uint32_t directionMode = 0;
	uint8_t edgeOnly = 0;
	uint8_t evenlySpaced = 0;
	float lineLength = 1.0f;
	float radius = 0.5f;
	float height = 2.0f;
	L_Vector box{1.0f, 1.0f, 1.0f, 1.0f}; // width, depth, height
	float coneSpread1 = 0.0f, coneSpread2 = 0.0f; // radians
	float ringRadius = 0.0f;
	float discRadius = 0.5f;
	float discHeight = 1.0f;
	int32_t pathIndex = -1;
	float spinRate = 1.0f; // revolutions per second
	L_Vector spinAxis{0.0f, 0.0f, 1.0f, 1.0f};
	uint32_t childCount = 0; // at most MaximumChildren
	int32_t children[MaximumChildren] = {-1, -1, -1, -1, -1, -1, -1, -1};

	template <typename Io>
	bool Transfer(Io& io);
};

template <typename Io>
bool EmissionKey::Transfer(Io& io)
{
	if (!io.Field("version", version))
		return false;
	if (version < 1.0f)
		return io.Refuse("emission key version");
	return io.Field("emits", emits) && io.Field("blend", blend) && io.Pad(2) && io.Field("time", time) &&
		io.Field("randomChild", randomChild) && io.Pad(3) && io.Field("interval", interval) &&
		io.Field("speed", speed) && io.Field("speedRange", speedRange) && io.Field("shape", shape) &&
		io.Field("directionMode", directionMode) && io.Field("edgeOnly", edgeOnly) &&
		io.Field("evenlySpaced", evenlySpaced) && io.Pad(2) && io.Field("lineLength", lineLength) &&
		io.Field("radius", radius) && io.Field("height", height) && io.Vector3("box", box) &&
		io.Field("coneSpread1", coneSpread1) && io.Field("coneSpread2", coneSpread2) &&
		io.Field("ringRadius", ringRadius) && io.Field("discRadius", discRadius) &&
		io.Field("discHeight", discHeight) && io.Field("pathIndex", pathIndex) && io.Field("spinRate", spinRate) &&
		io.Vector3("spinAxis", spinAxis) && io.IndexList("children", childCount, children, MaximumChildren);
}
