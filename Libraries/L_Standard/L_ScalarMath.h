// Scalar helpers shared by the geometry classes: the bit-trick inverse square root, the arc
// cosine with its SSE approximation, and the SSE arc tangent and four-lane sine built on the
// processor's reciprocal estimates. The SSE forms trade accuracy (about 12 bits) for speed.
#pragma once

#include <bit>
#include <cstdint>

constexpr float L_Pi = 3.1415927f;
constexpr float L_HalfPi = 1.5707964f;
constexpr float L_TwoPi = 6.2831855f;
constexpr float L_DegreesToRadians = 0.017453292f;
constexpr float L_RadiansToDegrees = 57.29578f;

// 1/sqrt(s) from the bits of s with the given number of Newton steps (two for Normalize, one
// for NormalizeApprox). s must be positive.
inline float InvSqrtApprox(float s, int refinements)
{
	float y = std::bit_cast<float>(0x5F3759DFu - (std::bit_cast<uint32_t>(s) >> 1));
	for (int i = 0; i < refinements; ++i)
		y = y * (1.5f - 0.5f * s * y * y);
	return y;
}

// Multiplies x, y and z by the two-step inverse square root of lengthSquared (no zero test).
inline void InvSqrtApprox3(float& x, float& y, float& z, float lengthSquared)
{
	const float r = InvSqrtApprox(lengthSquared, 2);
	x *= r;
	y *= r;
	z *= r;
}

// A NaN clamps to 0: colours and blend factors read from files become bytes by truncation,
// and converting a NaN to an integer is undefined.
inline float ClampUnit(float value)
{
	return !(value >= 0.0f) ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// The SSE arc cosine when either scalar switch is on, else the library's.
float ArcCosine(float x);
float ArcCosineSSE(float x);
float SSEAtan(float x);

// Four sines at once: the SSE2 build, and the build for processors with SSE but not SSE2
// (whose integer steps ran in MMX registers). On x86-64 both run the same SSE2 code.
void SSESin4(const float in[4], float out[4]);
void SSESin4MMX(const float in[4], float out[4]);
