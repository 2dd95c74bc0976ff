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
// The steps of L_SineTableDetail::Interpolate over a register of angles, the same lane by lane,
// written once over the lane type's operations: four angles in SSE registers, eight in AVX2
// ones. Both do the same operations in the same order, with no fused multiply-add, so that
// both give the single call's bits. The eight-lane form is never a function of its own but
// inlined whole into one with the AVX2 target, so the warning that its AVX registers would
// pass between functions of different targets does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <typename Lanes>
inline bool InterpolateLanes(const float* radians, float* out, int offset, int upperLimit)
{
	using F = typename Lanes::Floats;
	using I = typename Lanes::Ints;
	const F a = Lanes::Mul(Lanes::Load(radians), Lanes::Set(TenthsPerRadian));
	if (!Lanes::AllBelow(Lanes::AndNot(Lanes::Set(-0.0f), a), Lanes::Set(1.0e9f)))
		return false;
	const I i = Lanes::Truncate(a);
	const F negative = Lanes::Below(a, Lanes::Set(0.0f));
	const F f = Lanes::Add(Lanes::Sub(a, Lanes::ToFloat(i)), Lanes::And(negative, Lanes::Set(1.0f)));
	const I negativeLanes = Lanes::AsInts(negative);
	const I k = Lanes::AddInt(i, negativeLanes); // the mask is -1 where negative
	// k reduced into 0 .. 3599 by a quotient that may be one off either way (the float holds
	// k to 32 at most), times 3600 as 4096 - 512 + 16.
	const I turns = Lanes::Truncate(Lanes::Mul(Lanes::ToFloat(k), Lanes::Set(1.0f / float(TenthsPerTurn))));
	const I turnTenths = Lanes::AddInt(Lanes::SubInt(Lanes::template ShiftLeft<12>(turns), Lanes::template ShiftLeft<9>(turns)), Lanes::template ShiftLeft<4>(turns));
	const I turn = Lanes::SetInt(TenthsPerTurn), zero = Lanes::SetInt(0);
	I m = Lanes::SubInt(k, turnTenths);
	m = Lanes::AddInt(m, Lanes::AndInt(turn, Lanes::GreaterInt(zero, m)));
	m = Lanes::AddInt(m, Lanes::AndInt(turn, Lanes::GreaterInt(zero, m)));
	m = Lanes::SubInt(m, Lanes::AndInt(turn, Lanes::GreaterInt(m, Lanes::SetInt(TenthsPerTurn - 1))));
	// A negative angle reads entry m, or entry 3600 in place of 0 (a whole number of turns
	// below zero: the truncated remainder plus a turn); a positive one below the limit reads
	// its own entry, past it entry m.
	const I negativeWrap = Lanes::AddInt(m, Lanes::AndInt(turn, Lanes::EqualInt(m, zero)));
	const I direct = Lanes::AndNotInt(negativeLanes, Lanes::GreaterInt(Lanes::SetInt(upperLimit), k));
	I index = Lanes::Select(negativeLanes, negativeWrap, m);
	index = Lanes::Select(direct, k, index);
	index = Lanes::AddInt(index, Lanes::SetInt(offset));
	F lower, upper;
	Lanes::Neighbours(index, lower, upper);
	Lanes::Store(out, Lanes::Add(lower, Lanes::Mul(f, Lanes::Sub(upper, lower))));
	return true;
}
#pragma GCC diagnostic pop

// Each lane's two neighbouring entries in one 8-byte load, four lanes split into lower and
// upper.
inline void NeighboursOfFour(const int32_t* at, __m128& lower, __m128& upper)
{
	auto pair = [](int32_t n)
	{ return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(entries + n))); };
	const __m128 p01 = _mm_unpacklo_ps(pair(at[0]), pair(at[1])); // lower 0, lower 1, upper 0, upper 1
	const __m128 p23 = _mm_unpacklo_ps(pair(at[2]), pair(at[3]));
	lower = _mm_movelh_ps(p01, p23);
	upper = _mm_movehl_ps(p23, p01);
}

struct SseLanes
{
	using Floats = __m128;
	using Ints = __m128i;
	static constexpr size_t Count = 4;
	static Floats Load(const float* p) { return _mm_loadu_ps(p); }
	static void Store(float* p, Floats v) { _mm_storeu_ps(p, v); }
	static Floats Set(float v) { return _mm_set1_ps(v); }
	static Ints SetInt(int32_t v) { return _mm_set1_epi32(v); }
	static Floats Add(Floats a, Floats b) { return _mm_add_ps(a, b); }
	static Floats Sub(Floats a, Floats b) { return _mm_sub_ps(a, b); }
	static Floats Mul(Floats a, Floats b) { return _mm_mul_ps(a, b); }
	static Floats And(Floats a, Floats b) { return _mm_and_ps(a, b); }
	static Floats AndNot(Floats a, Floats b) { return _mm_andnot_ps(a, b); }
	static Floats Below(Floats a, Floats b) { return _mm_cmplt_ps(a, b); }
	static bool AllBelow(Floats a, Floats b) { return _mm_movemask_ps(_mm_cmplt_ps(a, b)) == 0xF; }
	static Ints Truncate(Floats a) { return _mm_cvttps_epi32(a); }
	static Floats ToFloat(Ints a) { return _mm_cvtepi32_ps(a); }
	static Ints AsInts(Floats a) { return _mm_castps_si128(a); }
	static Ints AddInt(Ints a, Ints b) { return _mm_add_epi32(a, b); }
	static Ints SubInt(Ints a, Ints b) { return _mm_sub_epi32(a, b); }
	static Ints AndInt(Ints a, Ints b) { return _mm_and_si128(a, b); }
	static Ints AndNotInt(Ints a, Ints b) { return _mm_andnot_si128(a, b); }
	static Ints GreaterInt(Ints a, Ints b) { return _mm_cmpgt_epi32(a, b); }
	static Ints EqualInt(Ints a, Ints b) { return _mm_cmpeq_epi32(a, b); }
	template <int Bits>
	static Ints ShiftLeft(Ints a)
	{
		return _mm_slli_epi32(a, Bits);
	}
	static Ints Select(Ints mask, Ints set, Ints clear) { return _mm_or_si128(_mm_and_si128(mask, set), _mm_andnot_si128(mask, clear)); }
	static void Neighbours(Ints index, Floats& lower, Floats& upper)
	{
		alignas(16) int32_t at[4];
		_mm_store_si128(reinterpret_cast<__m128i*>(at), index);
		NeighboursOfFour(at, lower, upper);
	}
};
#endif

#if L_SINE_BATCH_AVX2
// Eight lanes, for processors with AVX2 (asked at run time: the build assumes SSE2 only). The
// operations carry the AVX2 target and are inlined, with InterpolateLanes, into the one
// function that has it.
#define L_AVX2 __attribute__((target("avx2")))
struct Avx2Lanes
{
	using Floats = __m256;
	using Ints = __m256i;
	static constexpr size_t Count = 8;
	L_AVX2 static Floats Load(const float* p) { return _mm256_loadu_ps(p); }
	L_AVX2 static void Store(float* p, Floats v) { _mm256_storeu_ps(p, v); }
	L_AVX2 static Floats Set(float v) { return _mm256_set1_ps(v); }
	L_AVX2 static Ints SetInt(int32_t v) { return _mm256_set1_epi32(v); }
	L_AVX2 static Floats Add(Floats a, Floats b) { return _mm256_add_ps(a, b); }
	L_AVX2 static Floats Sub(Floats a, Floats b) { return _mm256_sub_ps(a, b); }
	L_AVX2 static Floats Mul(Floats a, Floats b) { return _mm256_mul_ps(a, b); }
	L_AVX2 static Floats And(Floats a, Floats b) { return _mm256_and_ps(a, b); }
	L_AVX2 static Floats AndNot(Floats a, Floats b) { return _mm256_andnot_ps(a, b); }
	L_AVX2 static Floats Below(Floats a, Floats b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
	L_AVX2 static bool AllBelow(Floats a, Floats b) { return _mm256_movemask_ps(_mm256_cmp_ps(a, b, _CMP_LT_OQ)) == 0xFF; }
	L_AVX2 static Ints Truncate(Floats a) { return _mm256_cvttps_epi32(a); }
	L_AVX2 static Floats ToFloat(Ints a) { return _mm256_cvtepi32_ps(a); }
	L_AVX2 static Ints AsInts(Floats a) { return _mm256_castps_si256(a); }
	L_AVX2 static Ints AddInt(Ints a, Ints b) { return _mm256_add_epi32(a, b); }
	L_AVX2 static Ints SubInt(Ints a, Ints b) { return _mm256_sub_epi32(a, b); }
	L_AVX2 static Ints AndInt(Ints a, Ints b) { return _mm256_and_si256(a, b); }
	L_AVX2 static Ints AndNotInt(Ints a, Ints b) { return _mm256_andnot_si256(a, b); }
	L_AVX2 static Ints GreaterInt(Ints a, Ints b) { return _mm256_cmpgt_epi32(a, b); }
	L_AVX2 static Ints EqualInt(Ints a, Ints b) { return _mm256_cmpeq_epi32(a, b); }
	template <int Bits>
	L_AVX2 static Ints ShiftLeft(Ints a)
	{
		return _mm256_slli_epi32(a, Bits);
	}
	L_AVX2 static Ints Select(Ints mask, Ints set, Ints clear) { return _mm256_blendv_epi8(clear, set, mask); }
	L_AVX2 static void Neighbours(Ints index, Floats& lower, Floats& upper)
	{
		alignas(32) int32_t at[8];
		_mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
		__m128 lower0, upper0, lower1, upper1;
		NeighboursOfFour(at, lower0, upper0);
		NeighboursOfFour(at + 4, lower1, upper1);
		lower = _mm256_set_m128(lower1, lower0);
		upper = _mm256_set_m128(upper1, upper0);
	}
};

L_AVX2 __attribute__((flatten)) bool InterpolateEight(const float* radians, float* out, int offset, int upperLimit)
{
	return InterpolateLanes<Avx2Lanes>(radians, out, offset, upperLimit);
}
#undef L_AVX2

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
		if (!InterpolateLanes<SseLanes>(radians + n, out + n, offset, upperLimit))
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
