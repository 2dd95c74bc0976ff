// Small conversions the effect runtime shares: comparisons of engine ticks that survive the wrap
// of the 32-bit millisecond clock, fractions of a life that never divide by zero, and
// float-to-tick conversions that clamp (a NaN, an infinity or a negative value from a key would
// otherwise be an undefined conversion).
#pragma once

#include <cstdint>

// a is before b on the wrapping clock (they are less than 2^31 ms apart).
inline bool TickBefore(uint32_t a, uint32_t b)
{
	return int32_t(a - b) < 0;
}

inline uint32_t LaterTick(uint32_t a, uint32_t b)
{
	return TickBefore(a, b) ? b : a;
}

// Truncated toward zero; NaN and values below 0 give 0, values past the range its top.
inline uint32_t TruncateToTicks(double value)
{
	if (!(value > 0.0))
		return 0;
	if (value >= 4294967295.0)
		return 0xFFFFFFFFu;
	return uint32_t(value);
}

// elapsed / life; 0 for a life of 0.
inline float LifeFraction(uint32_t elapsed, uint32_t life)
{
	return life != 0 ? float(double(elapsed) / double(life)) : 0.0f;
}

// A keyed value blended toward the next key's by t (not clamped here).
inline float Blend(float from, float to, float t)
{
	return from + (to - from) * t;
}
