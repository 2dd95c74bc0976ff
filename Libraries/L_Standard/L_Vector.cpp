/*
 * Normalises and transforms vectors in scalar and SSE forms, finds the closest point on a segment,
 * measures angles, and reads and writes vectors. NormalizeSIMD and TransformPointFast pick a form
 * by SIMDVectorPath, and the forms differ in what they do to w. The directed angle starts from the
 * unsigned one and corrects it by the sign of the cross product; heading and pitch are two such
 * directed angles.
 */
#include "L_Vector.h"

#include "L_CPU.h"
#include "L_File.h"
#include "L_Matrix.h"
#include "L_Simd.h"

void L_Vector::NormalizeSSE()
{
	if (IsZero())
		return;
#if L_HAVE_SSE
	const __m128 v = _mm_load_ps(&x);
	const __m128 squares = _mm_mul_ps(v, v);
	// Only lanes 0, 1 and 2 are summed, so w does not count towards the length: (3, 0, 4) gives
	// 25, a factor near 0.2 and about (0.6, 0, 0.8).
	__m128 s = _mm_add_ss(squares, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(1, 1, 1, 1)));
	s = _mm_add_ss(s, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(2, 2, 2, 2)));
	const __m128 r = _mm_rsqrt_ps(_mm_shuffle_ps(s, s, 0));
	_mm_store_ps(&x, _mm_mul_ps(v, r));
#else
	Scale(1.0f / Length());
#endif
	w = 1.0f;
}

void L_Vector::NormalizeSIMD()
{
	if (SIMDVectorPath)
		NormalizeSSE();
	else
		Normalize();
}

void L_Vector::TransformPoint(const L_Matrix& matrix)
{
	const float* m = matrix.m;
	// Copies, because x and y are overwritten while later lines still need their old values.
	const float ox = x, oy = y, oz = z;
	x = ox * m[0] + oy * m[4] + oz * m[8] + m[12];
	y = ox * m[1] + oy * m[5] + oz * m[9] + m[13];
	z = ox * m[2] + oy * m[6] + oz * m[10] + m[14];
}

void L_Vector::TransformPointSSE(const L_Matrix& matrix)
{
#if L_HAVE_SSE
	const float* m = matrix.m;
	__m128 result = _mm_mul_ps(_mm_set1_ps(x), _mm_load_ps(m + 0));
	result = _mm_add_ps(result, _mm_mul_ps(_mm_set1_ps(y), _mm_load_ps(m + 4)));
	result = _mm_add_ps(result, _mm_mul_ps(_mm_set1_ps(z), _mm_load_ps(m + 8)));
	// The old w is not read: the point counts as having w = 1, so the translation row is added
	// whole.
	result = _mm_add_ps(result, _mm_load_ps(m + 12));
	_mm_store_ps(&x, result);
#else
	const float* m = matrix.m;
	const float ox = x, oy = y, oz = z;
	TransformPoint(matrix);
	w = ox * m[3] + oy * m[7] + oz * m[11] + m[15];
#endif
}

void L_Vector::TransformPointFast(const L_Matrix& matrix)
{
	if (SIMDVectorPath)
		TransformPointSSE(matrix);
	else
		TransformPoint(matrix);
}

void L_Vector::ProjectOnSegment(const L_Vector& a, const L_Vector& b, const L_Vector& p, L_Vector& out)
{
	const L_Vector v = b - a;
	// d is the position along the segment times its squared length: for a = (0,0,0), b = (10,0,0),
	// p = (3,4,0) it is 30 of 100, so out is (3,0,0). When a equals b, d is 0 and the first branch
	// avoids a division by zero.
	const float d = v.Dot(p - a);
	if (d <= 0.0f)
		out = a;
	else if (d >= v.LengthSquared())
		out = b;
	else
		out = a + v * (d / v.LengthSquared());
}

void LerpVector(const L_Vector& a, const L_Vector& b, L_Vector& out, float t)
{
	t = ClampUnit(t);
	out.x = a.x + t * (b.x - a.x);
	out.y = a.y + t * (b.y - a.y);
	out.z = a.z + t * (b.z - a.z);
}

namespace
{
// Steps shared by both angle functions; false when the answer is already in angle.
bool UnsignedAngle(const L_Vector& a, const L_Vector& b, bool fast, float& angle)
{
	if (a.IsZero() || b.IsZero())
	{
		angle = L_HalfPi;
		return false;
	}
	if (a.IsNear(b, 0.01f))
	{
		angle = 0.0f;
		return false;
	}
	if (a.IsNear(b.Negated(), 0.01f))
	{
		angle = L_Pi;
		return false;
	}
	const float lengths = a.Length() * b.Length();
	// Tiny components can square to zero in a float although IsZero was false.
	if (lengths == 0.0f)
	{
		angle = L_HalfPi;
		return false;
	}
	float c = a.Dot(b) / lengths;
	// Rounding can push the quotient just past 1 or -1, where acos yields NaN.
	c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
	angle = fast ? ArcCosine(c) : std::acos(c);
	return true;
}
}

float AngleBetweenVectors(const L_Vector& a, const L_Vector& b, bool fast)
{
	float angle;
	UnsignedAngle(a, b, fast, angle);
	return angle;
}

float L_Vector::AngleBetween(const L_Vector& a, const L_Vector& b, bool fast)
{
	float theta;
	if (!UnsignedAngle(a, b, fast, theta))
		return theta;
	const L_Vector n = CrossProduct(a, b);
	constexpr float threshold = 0.0001f;
	// z decides the turn unless it is nearly zero: from (0,1,0) to (1,0,0) n.z is -1, so pi/2
	// becomes 3 pi/2.
	if (std::fabs(n.z) >= threshold)
		return n.z < 0.0f ? L_TwoPi - theta : theta;
	if (std::fabs(n.x) >= threshold)
		return n.x > 0.0f ? L_TwoPi - theta : theta;
	return n.y > 0.0f ? L_TwoPi - theta : theta;
}

void L_Vector::GetHeadingPitch(float& heading, float& pitch, bool fast) const
{
	if (IsZero())
		return;
	L_Vector horizontal = *this;
	horizontal.z = 0.0f;
	heading = AngleBetween(EngineAxisY, horizontal, fast);
	pitch = AngleBetween(*this, horizontal, fast);
}

bool WriteVector(L_File& file, const L_Vector& v)
{
	const float values[4] = {v.x, v.y, v.z, v.w};
	return file.Write(values, sizeof values, 1);
}

bool ReadVector(L_File& file, L_Vector& v)
{
	// Read into a local first, so a failed read leaves v as it was.
	float values[4];
	if (!file.Read(values, sizeof values, 1))
		return false;
	v = L_Vector(values[0], values[1], values[2], values[3]);
	return true;
}
