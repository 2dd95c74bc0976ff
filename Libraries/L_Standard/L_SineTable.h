// The process-wide sine table: sin of every tenth of a degree from 0 to 450 degrees, built once
// at engine start-up; the cosine reads the same table 90 degrees further on. FastSin and
// FastCos interpolate between neighbouring entries and replace the library's sine and cosine
// throughout the engine.
#pragma once

#include <cmath>
#include <cstdint>

void BuildSineTable();
bool IsSineTableBuilt();

// The entry of an angle in tenths of a degree, reduced into 0 to 3599.
float SinTenths(int tenths);
float CosTenths(int tenths);

// The entry nearest below the angle, without interpolation.
float FastSinNearest(float radians);
float FastCosNearest(float radians);

namespace L_SineTableDetail
{
// 4501 entries cover 0 to 450 degrees. One more, sin(450.1 degrees), lets the cosine of an
// angle a little above -2 pi read its upper neighbour without leaving the table.
constexpr int EntryCount = 4502;
constexpr int CosineOffset = 900;
constexpr int TenthsPerTurn = 3600;
constexpr float TenthsPerRadian = 572.9578f;
extern float entries[EntryCount];

// The lower entry's index and the fraction towards the next; upperLimit is where a positive
// index wraps by whole turns (4499 for the sine, 3600 for the cosine). Angles of a billion
// tenths or more (and NaN) take InterpolateFar, which reduces them by whole turns first.
float InterpolateFar(float radians, int offset, int upperLimit);

inline float Interpolate(float radians, int offset, int upperLimit)
{
	// Every angle the engine meets takes the same steps in 32-bit integers, with both signs'
	// index computed and one chosen, so that a sign that changes from call to call costs no
	// mispredicted branch.
	const float a = radians * TenthsPerRadian;
	if (!(std::fabs(a) < 1.0e9f))
		return InterpolateFar(radians, offset, upperLimit);
	const int32_t i = int32_t(a);
	const bool negative = a < 0.0f;
	const float fraction = a - float(i);
	const float f = negative ? fraction + 1.0f : fraction;
	const int32_t k = i - int32_t(negative);
	const int32_t wrapped = k % TenthsPerTurn + (negative ? TenthsPerTurn : 0);
	const int32_t direct = negative ? k + TenthsPerTurn : k;
	const bool inRange = negative ? k > -TenthsPerTurn : k < upperLimit;
	const float* entry = entries + offset + (inRange ? direct : wrapped);
	return entry[0] + f * (entry[1] - entry[0]);
}
}

// Linear interpolation between neighbouring entries.
inline float FastSin(float radians)
{
	return L_SineTableDetail::Interpolate(radians, 0, 4499);
}

inline float FastCos(float radians)
{
	return L_SineTableDetail::Interpolate(radians, L_SineTableDetail::CosineOffset, L_SineTableDetail::TenthsPerTurn);
}
