#include "L_SineBatch.h"

#include "L_SineTable.h"

#include <cstdint>

namespace
{
using namespace L_SineTableDetail;

#if L_HAVE_SSE
// L_SineTableDetail::Interpolate of four angles, the same steps lane by lane; false (out
// untouched) when one of them must take InterpolateFar.
inline bool InterpolateFour(const float* radians, float* out, int offset, int upperLimit)
{
	const __m128 a = _mm_mul_ps(_mm_loadu_ps(radians), _mm_set1_ps(TenthsPerRadian));
	if (_mm_movemask_ps(_mm_cmplt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), a), _mm_set1_ps(1.0e9f))) != 0xF)
		return false;
	const __m128i i = _mm_cvttps_epi32(a);
	const __m128 negative = _mm_cmplt_ps(a, _mm_setzero_ps());
	const __m128 f = _mm_add_ps(_mm_sub_ps(a, _mm_cvtepi32_ps(i)), _mm_and_ps(negative, _mm_set1_ps(1.0f)));
	const __m128i negativeLanes = _mm_castps_si128(negative);
	const __m128i k = _mm_add_epi32(i, negativeLanes); // the mask is -1 where negative
	// k reduced into 0 .. 3599 by a quotient that may be one off either way (the float holds
	// k to 32 at most), times 3600 as 4096 - 512 + 16.
	const __m128i turns = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(k), _mm_set1_ps(1.0f / float(TenthsPerTurn))));
	const __m128i turnTenths = _mm_add_epi32(_mm_sub_epi32(_mm_slli_epi32(turns, 12), _mm_slli_epi32(turns, 9)), _mm_slli_epi32(turns, 4));
	const __m128i turn = _mm_set1_epi32(TenthsPerTurn), zero = _mm_setzero_si128();
	__m128i m = _mm_sub_epi32(k, turnTenths);
	m = _mm_add_epi32(m, _mm_and_si128(turn, _mm_cmplt_epi32(m, zero)));
	m = _mm_add_epi32(m, _mm_and_si128(turn, _mm_cmplt_epi32(m, zero)));
	m = _mm_sub_epi32(m, _mm_and_si128(turn, _mm_cmpgt_epi32(m, _mm_set1_epi32(TenthsPerTurn - 1))));
	// A negative angle reads entry m, or entry 3600 in place of 0 (a whole number of turns
	// below zero: the truncated remainder plus a turn); a positive one below the limit reads
	// its own entry, past it entry m.
	const __m128i negativeWrap = _mm_add_epi32(m, _mm_and_si128(turn, _mm_cmpeq_epi32(m, zero)));
	const __m128i direct = _mm_andnot_si128(negativeLanes, _mm_cmplt_epi32(k, _mm_set1_epi32(upperLimit)));
	__m128i index = _mm_or_si128(_mm_and_si128(negativeLanes, negativeWrap), _mm_andnot_si128(negativeLanes, m));
	index = _mm_or_si128(_mm_and_si128(direct, k), _mm_andnot_si128(direct, index));
	index = _mm_add_epi32(index, _mm_set1_epi32(offset));
	alignas(16) int32_t at[4];
	_mm_store_si128(reinterpret_cast<__m128i*>(at), index);
	// Each lane's two neighbouring entries in one 8-byte load, then split into lower and upper.
	auto pair = [](int32_t n) { return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(entries + n))); };
	const __m128 p01 = _mm_unpacklo_ps(pair(at[0]), pair(at[1])); // lower 0, lower 1, upper 0, upper 1
	const __m128 p23 = _mm_unpacklo_ps(pair(at[2]), pair(at[3]));
	const __m128 lower = _mm_movelh_ps(p01, p23), upper = _mm_movehl_ps(p23, p01);
	_mm_storeu_ps(out, _mm_add_ps(lower, _mm_mul_ps(f, _mm_sub_ps(upper, lower))));
	return true;
}
#endif

template <float (*Single)(float)>
void Batch(const float* radians, float* out, size_t count, int offset, int upperLimit)
{
	size_t n = 0;
#if L_HAVE_SSE
	for (; n + 4 <= count; n += 4)
		if (!InterpolateFour(radians + n, out + n, offset, upperLimit))
			for (size_t j = n; j < n + 4; ++j)
				out[j] = Single(radians[j]);
#else
	(void)offset, (void)upperLimit;
#endif
	for (; n < count; ++n)
		out[n] = Single(radians[n]);
}
} // namespace

void FastSinBatch(const float* radians, float* out, size_t count)
{
	Batch<FastSin>(radians, out, count, 0, 4499);
}

void FastCosBatch(const float* radians, float* out, size_t count)
{
	Batch<FastCos>(radians, out, count, CosineOffset, TenthsPerTurn);
}
