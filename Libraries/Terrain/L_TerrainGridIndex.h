// The one conversion from a world coordinate (already multiplied by the inverse spacing or cell
// size) to a grid index. It truncates toward zero like the engine's FPU mode, so -0.5 still
// lands in column 0; anything below -1, a NaN or a value too large for an index counts as past
// the end, where the callers' upper clamp catches it. Converting a negative or NaN float
// straight to unsigned is undefined, so no caller does.
#pragma once

#include <cstdint>

constexpr uint32_t TerrainIndexPastEnd = 0xFFFFFFFFu;

inline uint32_t TerrainGridIndex(float scaled)
{
	// Written so that a NaN fails both tests.
	if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
		return TerrainIndexPastEnd;
	const int32_t index = int32_t(scaled);
	return index < 0 ? TerrainIndexPastEnd : uint32_t(index);
}

inline uint32_t TerrainClampIndex(uint32_t index, uint32_t last)
{
	return index > last ? last : index;
}
