// Pixel arithmetic for the drawing tests that read the back buffer: A8R8G8B8 colours compared
// and mixed channel by channel (red, green and blue; alpha is left out).
#pragma once

#include <cstdint>
#include <cstdlib>

// Each channel within tolerance steps (rounding on the way through the pipeline).
inline bool NearChannels(uint32_t actual, uint32_t expected, int tolerance)
{
	for (uint32_t shift : {0u, 8u, 16u})
		if (std::abs(int(actual >> shift & 0xFF) - int(expected >> shift & 0xFF)) > tolerance)
			return false;
	return true;
}

// source x alpha + destination x (1 - alpha), channel by channel, opaque.
inline uint32_t BlendChannels(uint32_t source, float alpha, uint32_t destination)
{
	uint32_t out = 0xFF000000u;
	for (uint32_t shift : {0u, 8u, 16u})
		out |= uint32_t(float(source >> shift & 0xFF) * alpha + float(destination >> shift & 0xFF) * (1.0f - alpha) + 0.5f) << shift;
	return out;
}
