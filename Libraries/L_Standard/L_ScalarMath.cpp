/*
 * Approximates arctangent, arccosine and sine in single precision, trading accuracy for speed.
 * Arccosine is reduced to an arctangent, which is a continued fraction built on reciprocal
 * estimates; the sine folds its angles into one quadrant and evaluates an odd polynomial. Without
 * SSE the same formulas run on plain arithmetic.
 */
#include "L_ScalarMath.h"

#include "L_CPU.h"
#include "L_Simd.h"

#include <cmath>

namespace
{
#if L_HAVE_SSE
// A hardware estimate good to about 12 bits, with no refinement step, so results differ slightly
// from the division used without SSE.
inline float Reciprocal(float value)
{
	return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(value)));
}

inline float ReciprocalSqrt(float value)
{
	return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(value)));
}
#else
inline float Reciprocal(float value)
{
	return 1.0f / value;
}

inline float ReciprocalSqrt(float value)
{
	return 1.0f / std::sqrt(value);
}
#endif

// The continued fraction of atan on [-1, 1], each division through the reciprocal estimate.
float AtanFraction(float x)
{
	const float z = x * x;
	float t = -0.09164612f * Reciprocal(z + 1.2797564f);
	t = -1.3956946f * Reciprocal(t + z + 2.197217f);
	t = -94.39393f * Reciprocal(t + z + 6.8193064f);
	return 12.888383f * x * Reciprocal(t + z + 28.205206f);
}
}

float SSEAtan(float x)
{
	// The fraction only holds on [-1, 1]; beyond it, atan(x) = ±pi/2 - atan(1/x). The negated test
	// sends NaN down the direct path.
	if (!(std::fabs(x) > 1.0f))
		return AtanFraction(x);
	const float a = AtanFraction(Reciprocal(x));
	return std::copysign(L_HalfPi, x) - a;
}

float ArcCosineSSE(float x)
{
	// r is tan(acos(x) / 2), hence the doubling. At x = 1 the reciprocal is infinite and r is 0,
	// giving 0; at x = -1 r is infinite, giving pi.
	const float r = ReciprocalSqrt((1.0f + x) * Reciprocal(1.0f - x));
	return 2.0f * SSEAtan(r);
}

float ArcCosine(float x)
{
	if (SIMDScalarPathSSE2 || SIMDScalarPath)
		return ArcCosineSSE(x);
	return std::acos(x);
}

void SSESin4(const float in[4], float out[4])
{
#if L_HAVE_SSE
	const __m128 x = _mm_loadu_ps(in);
	const __m128 signMask = _mm_castsi128_ps(_mm_set1_epi32(int(0x80000000u)));
	const __m128 sign = _mm_and_ps(x, signMask);
	// Measures the angle in quarter turns: 2.0 becomes 1.273, so quadrant k = 1 and f = 0.273,
	// mirrored to 0.727, whose sine is 0.909.
	const __m128 a = _mm_mul_ps(_mm_andnot_ps(signMask, x), _mm_set1_ps(0.63661975f));
	const __m128i k = _mm_cvttps_epi32(a);
	// A quotient too large for 32 bits converts to the lowest integer; the limit then holds f at 1
	// instead of feeding the polynomial a huge value.
	__m128 f = _mm_min_ps(_mm_sub_ps(a, _mm_cvtepi32_ps(k)), _mm_set1_ps(1.0f));
	const __m128i one = _mm_set1_epi32(1);
	const __m128 odd = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(k, one), one));
	f = _mm_or_ps(_mm_and_ps(odd, _mm_sub_ps(_mm_set1_ps(1.0f), f)), _mm_andnot_ps(odd, f));
	// Bit 1 of k marks the negative half turn; shifting by 30 puts it on the float's sign bit.
	const __m128 quadrantSign = _mm_castsi128_ps(_mm_slli_epi32(_mm_and_si128(k, _mm_set1_epi32(2)), 30));
	const __m128 z = _mm_mul_ps(f, f);
	__m128 p = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(-0.004681754f), z), _mm_set1_ps(0.079692625f));
	p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(-0.6459641f));
	p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(1.5707964f));
	p = _mm_mul_ps(p, f);
	_mm_storeu_ps(out, _mm_xor_ps(p, _mm_xor_ps(sign, quadrantSign)));
#else
	for (int lane = 0; lane < 4; ++lane)
	{
		const float x = in[lane];
		const bool negative = std::signbit(x);
		const float a = std::fabs(x) * 0.63661975f;
		const int32_t k = int32_t(a);
		float f = a - float(k);
		if (f > 1.0f)
			f = 1.0f;
		if (k & 1)
			f = 1.0f - f;
		const bool flip = negative != ((k & 2) != 0);
		const float z = f * f;
		const float p = (((-0.004681754f * z + 0.079692625f) * z - 0.6459641f) * z + 1.5707964f) * f;
		out[lane] = flip ? -p : p;
	}
#endif
}

void SSESin4MMX(const float in[4], float out[4])
{
	SSESin4(in, out);
}
