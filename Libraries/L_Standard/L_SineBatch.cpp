#include "L_SineBatch.h"

#include "L_SineTable.h"

#include <cstdint>

#if L_HAVE_SSE && defined(__GNUC__) && defined(__x86_64__)
#define L_SINE_BATCH_AVX2 1
#include <immintrin.h>
#else
#define L_SINE_BATCH_AVX2 0
#endif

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
	auto pair = [](int32_t n)
	{ return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(entries + n))); };
	const __m128 p01 = _mm_unpacklo_ps(pair(at[0]), pair(at[1])); // lower 0, lower 1, upper 0, upper 1
	const __m128 p23 = _mm_unpacklo_ps(pair(at[2]), pair(at[3]));
	const __m128 lower = _mm_movelh_ps(p01, p23), upper = _mm_movehl_ps(p23, p01);
	_mm_storeu_ps(out, _mm_add_ps(lower, _mm_mul_ps(f, _mm_sub_ps(upper, lower))));
	return true;
}
#endif

#if L_SINE_BATCH_AVX2
// InterpolateFour over eight angles, for processors with AVX2 (asked at run time: the build
// assumes SSE2 only). The same operations lane by lane, and no fused multiply-add, so the same
// bits.
__attribute__((target("avx2"))) bool InterpolateEight(const float* radians, float* out, int offset, int upperLimit)
{
	const __m256 a = _mm256_mul_ps(_mm256_loadu_ps(radians), _mm256_set1_ps(TenthsPerRadian));
	if (_mm256_movemask_ps(_mm256_cmp_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), a), _mm256_set1_ps(1.0e9f), _CMP_LT_OQ)) != 0xFF)
		return false;
	const __m256i i = _mm256_cvttps_epi32(a);
	const __m256 negative = _mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_LT_OQ);
	const __m256 f = _mm256_add_ps(_mm256_sub_ps(a, _mm256_cvtepi32_ps(i)), _mm256_and_ps(negative, _mm256_set1_ps(1.0f)));
	const __m256i negativeLanes = _mm256_castps_si256(negative);
	const __m256i k = _mm256_add_epi32(i, negativeLanes);
	const __m256i turns = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(k), _mm256_set1_ps(1.0f / float(TenthsPerTurn))));
	const __m256i turnTenths = _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(turns, 12), _mm256_slli_epi32(turns, 9)), _mm256_slli_epi32(turns, 4));
	const __m256i turn = _mm256_set1_epi32(TenthsPerTurn), zero = _mm256_setzero_si256();
	__m256i m = _mm256_sub_epi32(k, turnTenths);
	m = _mm256_add_epi32(m, _mm256_and_si256(turn, _mm256_cmpgt_epi32(zero, m)));
	m = _mm256_add_epi32(m, _mm256_and_si256(turn, _mm256_cmpgt_epi32(zero, m)));
	m = _mm256_sub_epi32(m, _mm256_and_si256(turn, _mm256_cmpgt_epi32(m, _mm256_set1_epi32(TenthsPerTurn - 1))));
	const __m256i negativeWrap = _mm256_add_epi32(m, _mm256_and_si256(turn, _mm256_cmpeq_epi32(m, zero)));
	const __m256i direct = _mm256_andnot_si256(negativeLanes, _mm256_cmpgt_epi32(_mm256_set1_epi32(upperLimit), k));
	__m256i index = _mm256_blendv_epi8(m, negativeWrap, negativeLanes);
	index = _mm256_blendv_epi8(index, k, direct);
	index = _mm256_add_epi32(index, _mm256_set1_epi32(offset));
	alignas(32) int32_t at[8];
	_mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
	const float* table = entries;
	const auto pair = [table](int32_t n) __attribute__((target("avx2"))) { return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + n))); };
	const __m128 p01 = _mm_unpacklo_ps(pair(at[0]), pair(at[1])), p23 = _mm_unpacklo_ps(pair(at[2]), pair(at[3]));
	const __m128 p45 = _mm_unpacklo_ps(pair(at[4]), pair(at[5])), p67 = _mm_unpacklo_ps(pair(at[6]), pair(at[7]));
	const __m256 lower = _mm256_set_m128(_mm_movelh_ps(p45, p67), _mm_movelh_ps(p01, p23));
	const __m256 upper = _mm256_set_m128(_mm_movehl_ps(p67, p45), _mm_movehl_ps(p23, p01));
	_mm256_storeu_ps(out, _mm256_add_ps(lower, _mm256_mul_ps(f, _mm256_sub_ps(upper, lower))));
	return true;
}

bool HasAvx2()
{
	static const bool has = __builtin_cpu_supports("avx2") != 0;
	return has;
}
#endif

template <float (*Single)(float)>
void Batch(const float* radians, float* out, size_t count, int offset, int upperLimit)
{
	size_t n = 0;
#if L_SINE_BATCH_AVX2
	if (HasAvx2())
		for (; n + 8 <= count; n += 8)
			if (!InterpolateEight(radians + n, out + n, offset, upperLimit))
				for (size_t j = n; j < n + 8; ++j)
					out[j] = Single(radians[j]);
#endif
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
