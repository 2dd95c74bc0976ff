// The process-wide sine table: sin of every tenth of a degree from 0 to 450 degrees, built once
// at engine start-up; the cosine reads the same table 90 degrees further on. FastSin and
// FastCos interpolate between neighbouring entries and replace the library's sine and cosine
// throughout the engine.
#pragma once

#include "L_Simd.h"

#include <bit>
#include <cmath>
#include <cstdint>

void BuildSineTable();
bool IsSineTableBuilt();

// The entry of an angle in tenths of a degree, reduced into 0 to 3599.
float SinTenths(int tenths);
float CosTenths(int tenths);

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

// The entry a lowered index reads (the whole tenths, one less below zero), for any index.
int64_t EntryIndex(int64_t lowered, int upperLimit);

// Angles within four turns either way (rotations, their sums and differences) read the lower
// entry and its step to the next straight from a table laid out by whole tenths, so that they
// need no reduction by turns; the step is the same float subtraction the interpolation makes.
constexpr int NearTenths = 4 * TenthsPerTurn;
struct EntryStep
{
	float lower;
	float step;
};
extern EntryStep nearSines[2 * NearTenths];
extern EntryStep nearCosines[2 * NearTenths];

// The whole tenths of a scaled angle, lowered by one below zero, and the fraction towards the
// next entry. Below zero the fraction is one more; adding +0 above zero turns only the -0 of
// -0 radians into +0, which leaves the interpolation unchanged.
inline int32_t LowerTenths(float a, float& fraction)
{
	const int32_t i = int32_t(a);
	const int32_t negative = -int32_t(a < 0.0f); // all bits set below zero
	fraction = (a - float(i)) + std::bit_cast<float>(negative & std::bit_cast<int32_t>(1.0f));
	return i + negative;
}

inline float InterpolateReduced(float a, int offset, int upperLimit)
{
	// Every angle takes the same steps in 32-bit integers, and its sign and the turn it lies in
	// enter the index as arithmetic, not as choices: the compiler made the choices branches
	// again, and with angles of both signs over several turns each of them was mispredicted
	// about every other call.
	float f;
	const int32_t k = LowerTenths(a, f);
	const int32_t negative = -int32_t(a < 0.0f);
	// Below zero the entry is the truncated remainder plus a turn, 1 .. 3600 (a whole number of
	// turns reads entry 3600): the floored remainder of k - 1, plus one. Above zero it is the
	// remainder, or the entry itself below upperLimit, a turn further on past a turn. The
	// remainder is taken of k moved up by whole turns so that it is never negative.
	constexpr uint32_t Lift = uint32_t(TenthsPerTurn) * 300000u; // more than a billion
	const uint32_t floored = (uint32_t(k + negative) + Lift) % uint32_t(TenthsPerTurn);
	const int32_t pastTurn = -int32_t(uint32_t(k - TenthsPerTurn) < uint32_t(upperLimit - TenthsPerTurn));
	const int32_t index = int32_t(floored) - negative + (pastTurn & TenthsPerTurn);
	const float* entry = entries + offset + index;
	return entry[0] + f * (entry[1] - entry[0]);
}

inline float Interpolate(float radians, const EntryStep* near, int offset, int upperLimit)
{
	const float a = radians * TenthsPerRadian;
	if (std::fabs(a) < float(NearTenths)) [[likely]]
	{
		float f;
		const EntryStep& entry = near[NearTenths + LowerTenths(a, f)];
		return entry.lower + f * entry.step;
	}
	if (!(std::fabs(a) < 1.0e9f)) [[unlikely]]
		return InterpolateFar(radians, offset, upperLimit);
	return InterpolateReduced(a, offset, upperLimit);
}

// The entry an angle's whole tenths of a degree name (truncated toward zero), reduced into one
// turn; offset picks the sine or the cosine. Angles below a billion tenths take 32-bit steps;
// the rest, NaN and infinity included, take NearestFar (NaN reads entry 0).
float NearestFar(float radians, int offset);

inline float Nearest(float radians, int offset)
{
	const float tenths = radians * 57.29578f * 10.0f;
	if (!(std::fabs(tenths) < 1.0e9f))
		return NearestFar(radians, offset);
	int32_t i = int32_t(tenths) % TenthsPerTurn;
	if (i < 0)
		i += TenthsPerTurn;
	return entries[offset + i];
}
}

// The entry at or below the angle's whole tenths, without interpolation.
inline float FastSinNearest(float radians)
{
	return L_SineTableDetail::Nearest(radians, 0);
}

inline float FastCosNearest(float radians)
{
	return L_SineTableDetail::Nearest(radians, L_SineTableDetail::CosineOffset);
}

#if L_HAVE_SSE
// FastSinNearest of four angles at once, the same entries; false (out untouched) when one of
// them is a billion tenths or more, or NaN, and must take FastSinNearest.
inline bool FastSinNearest4(__m128 radians, __m128& out)
{
	using namespace L_SineTableDetail;
	const __m128 tenths = _mm_mul_ps(_mm_mul_ps(radians, _mm_set1_ps(57.29578f)), _mm_set1_ps(10.0f));
	const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), tenths);
	if (_mm_movemask_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(1.0e9f))) != 0xF)
		return false;
	const __m128i whole = _mm_cvttps_epi32(tenths);
	// Whole turns by a quotient that may be one off (the float holds the tenths to 64 at
	// most), times 3600 as 4096 - 512 + 16, and the remainder moved into 0 .. 3599.
	const __m128i turns = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(whole), _mm_set1_ps(1.0f / float(TenthsPerTurn))));
	const __m128i turnTenths = _mm_add_epi32(_mm_sub_epi32(_mm_slli_epi32(turns, 12), _mm_slli_epi32(turns, 9)), _mm_slli_epi32(turns, 4));
	__m128i index = _mm_sub_epi32(whole, turnTenths);
	const __m128i turn = _mm_set1_epi32(TenthsPerTurn);
	index = _mm_add_epi32(index, _mm_and_si128(turn, _mm_cmplt_epi32(index, _mm_setzero_si128())));
	index = _mm_add_epi32(index, _mm_and_si128(turn, _mm_cmplt_epi32(index, _mm_setzero_si128())));
	index = _mm_sub_epi32(index, _mm_and_si128(turn, _mm_cmpgt_epi32(index, _mm_set1_epi32(TenthsPerTurn - 1))));
	alignas(16) int32_t at[4];
	_mm_store_si128(reinterpret_cast<__m128i*>(at), index);
	out = _mm_setr_ps(entries[at[0]], entries[at[1]], entries[at[2]], entries[at[3]]);
	return true;
}
#endif

// Linear interpolation between neighbouring entries.
inline float FastSin(float radians)
{
	return L_SineTableDetail::Interpolate(radians, L_SineTableDetail::nearSines, 0, 4499);
}

inline float FastCos(float radians)
{
	return L_SineTableDetail::Interpolate(radians, L_SineTableDetail::nearCosines, L_SineTableDetail::CosineOffset, L_SineTableDetail::TenthsPerTurn);
}
