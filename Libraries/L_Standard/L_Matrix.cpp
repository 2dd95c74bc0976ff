/*
 * Builds, composes, multiplies and inverts 4 by 4 transforms. New matrices start as the identity,
 * and the From functions and the rotate and scale products count on that, because the setters they
 * call leave the other elements alone. Those products build a factor matrix and pass it to
 * Multiply as the left operand, with the object as both right operand and output. The degree forms
 * convert and hand over to the radian forms. Multiply and Invert have SSE twins that fall back to
 * the plain versions when L_HAVE_SSE is off.
 */
#include "L_Matrix.h"

#include "L_Quaternion.h"
#include "L_Simd.h"
#include "L_SineTable.h"

#include <cmath>
#include <cstring>

namespace
{
// Smallest determinant magnitude that Invert and InvertSSE accept. A uniform scale of 0.002 has
// determinant 8e-9 and is refused, although the matrix is not singular.
constexpr float InvertDeterminantLimit = 1.0e-8f;
constexpr float Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

void L_Matrix::SetIdentity()
{
	std::memcpy(m, Identity, sizeof m);
}

L_Matrix L_Matrix::FromTranslation(const L_Vector& t)
{
	L_Matrix result;
	result.SetTranslation(t);
	return result;
}

L_Matrix L_Matrix::FromQuaternion(const L_Quaternion& q)
{
	L_Matrix result;
	result.SetRotation(q);
	return result;
}

L_Matrix L_Matrix::FromTranslationRotation(const L_Vector& t, const L_Quaternion& q)
{
	L_Matrix result;
	result.SetTranslation(t);
	result.SetRotation(q);
	return result;
}

void QuaternionToMatrix(L_Matrix& matrix, const L_Quaternion& q)
{
	// The caller's matrix may hold anything, and SetRotation leaves row 3 and the last column
	// alone, so they are reset first.
	matrix.SetIdentity();
	matrix.SetRotation(q);
}

// The usual expansion of a unit quaternion; q is not normalised here, so another length would
// bring scale or shear into the rows. A quarter turn about z has w = z = 0.7071, which gives m[0]
// = 1 - 2 * 0.5 = 0 and m[1] = 2 * 0.5 = 1: the x axis goes to +y.
void L_Matrix::SetRotation(const L_Quaternion& q)
{
	const float w = q.w, x = q.x, y = q.y, z = q.z;
	m[0] = 1.0f - 2.0f * (y * y + z * z);
	m[1] = 2.0f * (x * y + w * z);
	m[2] = 2.0f * (x * z - w * y);
	m[4] = 2.0f * (x * y - w * z);
	m[5] = 1.0f - 2.0f * (x * x + z * z);
	m[6] = 2.0f * (y * z + w * x);
	m[8] = 2.0f * (x * z + w * y);
	m[9] = 2.0f * (y * z - w * x);
	m[10] = 1.0f - 2.0f * (x * x + y * y);
}

void L_Matrix::SetRotationTranslation(const L_Quaternion& q, const L_Vector& t)
{
	SetRotation(q);
	SetTranslation(t);
}

void L_Matrix::SetTranslation(const L_Vector& t)
{
	m[12] = t.x;
	m[13] = t.y;
	m[14] = t.z;
}

// Scales the position alone; rows 0 to 2 keep their length, unlike ScaleBy, which scales those
// rows and keeps the position.
void L_Matrix::ScaleTranslation(const L_Vector& v)
{
	m[12] *= v.x;
	m[13] *= v.y;
	m[14] *= v.z;
}

// Clears scale and shear along with the rotation, since all nine elements are overwritten; the
// translation stays.
void L_Matrix::ResetRotation()
{
	for (int row = 0; row < 3; ++row)
		for (int column = 0; column < 3; ++column)
			m[row * 4 + column] = row == column ? 1.0f : 0.0f;
}

// The axes are stored as given, neither normalised nor made perpendicular, so a caller that needs
// a pure rotation must pass an orthonormal set.
void L_Matrix::SetAxes(const L_Vector& xAxis, const L_Vector& yAxis, const L_Vector& zAxis)
{
	const L_Vector* axes[3] = {&xAxis, &yAxis, &zAxis};
	for (int row = 0; row < 3; ++row)
	{
		m[row * 4 + 0] = axes[row]->x;
		m[row * 4 + 1] = axes[row]->y;
		m[row * 4 + 2] = axes[row]->z;
	}
}

void L_Matrix::Transpose()
{
	// The inner loop starts past the diagonal so that each pair is exchanged once; a full range
	// would swap every pair back again.
	for (int row = 0; row < 4; ++row)
		for (int column = row + 1; column < 4; ++column)
		{
			const float swap = m[row * 4 + column];
			m[row * 4 + column] = m[column * 4 + row];
			m[column * 4 + row] = swap;
		}
}

// Axis-angle rotation, with the axis normalised in a copy, so its length does not matter. For axis
// (0, 0, 2) and a quarter turn, n is (0, 0, 1), c is about 0 and s and t about 1, giving m[1] = 1,
// m[4] = -1 and m[10] = 1, which agrees with SetRotationZ.
void L_Matrix::SetAxisRotation(const L_Vector& axis, float radians)
{
	const float c = FastCos(radians), s = FastSin(radians), t = 1.0f - c;
	L_Vector n = axis;
	n.Normalize();
	const float x = n.x, y = n.y, z = n.z;
	m[0] = t * x * x + c;
	m[1] = t * x * y + z * s;
	m[2] = t * x * z - y * s;
	m[4] = t * x * y - z * s;
	m[5] = t * y * y + c;
	m[6] = t * y * z + x * s;
	m[8] = t * x * z + y * s;
	m[9] = t * y * z - x * s;
	m[10] = t * z * z + c;
}

void L_Matrix::SetAxisRotationFloats(float x, float y, float z, float radians)
{
	SetAxisRotation(L_Vector(x, y, z), radians);
}

void L_Matrix::SetAxisRotationDegrees(const L_Vector& axis, float degrees)
{
	SetAxisRotation(axis, degrees * L_DegreesToRadians);
}

void L_Matrix::SetAxisRotationDegrees(float x, float y, float z, float degrees)
{
	SetAxisRotation(L_Vector(x, y, z), degrees * L_DegreesToRadians);
}

// Writes just the four elements that an x rotation changes from the identity. Row 0 and m[4] and
// m[8] keep their old values, so over an earlier rotation the result is a mixture unless
// ResetRotation runs first. The y and z forms behave likewise.
void L_Matrix::SetRotationX(float radians)
{
	const float c = FastCos(radians), s = FastSin(radians);
	m[5] = c;
	m[6] = s;
	m[9] = -s;
	m[10] = c;
}

void L_Matrix::SetRotationY(float radians)
{
	const float c = FastCos(radians), s = FastSin(radians);
	m[0] = c;
	m[2] = -s;
	m[8] = s;
	m[10] = c;
}

void L_Matrix::SetRotationZ(float radians)
{
	const float c = FastCos(radians), s = FastSin(radians);
	m[0] = c;
	m[1] = s;
	m[4] = -s;
	m[5] = c;
}

void L_Matrix::SetRotationZDegrees(float degrees)
{
	SetRotationZ(degrees * L_DegreesToRadians);
}

// The left factor has a zero translation and last column 0, 0, 0, 1, so row 3 of the product
// equals the old row 3: the object turns in place.
void L_Matrix::RotateByQuaternion(const L_Quaternion& q)
{
	Multiply(*this, FromQuaternion(q), *this);
}

void L_Matrix::RotateAboutAxis(const L_Vector& axis, float radians)
{
	L_Matrix r;
	r.SetAxisRotation(axis, radians);
	Multiply(*this, r, *this);
}

void L_Matrix::RotateAboutAxisDegrees(const L_Vector& axis, float degrees)
{
	RotateAboutAxis(axis, degrees * L_DegreesToRadians);
}

void L_Matrix::ScaleByVector(const L_Vector& v)
{
	ScaleBy(v.x, v.y, v.z);
}

void L_Matrix::ScaleBy(float sx, float sy, float sz)
{
	// As the left factor, the diagonal multiplies row 0 by sx, row 1 by sy and row 2 by sz. A zero
	// factor makes the determinant zero, and Invert then refuses the matrix.
	L_Matrix r;
	r.m[0] = sx;
	r.m[5] = sy;
	r.m[10] = sz;
	Multiply(*this, r, *this);
}

void L_Matrix::Multiply(L_Matrix& out, const L_Matrix& a, const L_Matrix& b)
{
	// The product is collected here first, because writing straight into out would overwrite
	// elements of a or b still to be read when out is one of them.
	float result[16];
	for (int row = 0; row < 4; ++row)
		for (int column = 0; column < 4; ++column)
			result[row * 4 + column] = a.m[row * 4 + 0] * b.m[0 + column] + a.m[row * 4 + 1] * b.m[4 + column] +
				a.m[row * 4 + 2] * b.m[8 + column] + a.m[row * 4 + 3] * b.m[12 + column];
	std::memcpy(out.m, result, sizeof result);
}

// Each row of the product is the sum of the four rows of b, weighted by the four elements of the
// same row of a.
void L_Matrix::MultiplySIMD(L_Matrix& out, const L_Matrix& a, const L_Matrix& b)
{
#if L_HAVE_SSE
	// b is read whole and each row of a before its row of out is written, so out may alias.
	const __m128 b0 = _mm_load_ps(b.m + 0), b1 = _mm_load_ps(b.m + 4);
	const __m128 b2 = _mm_load_ps(b.m + 8), b3 = _mm_load_ps(b.m + 12);
	for (int row = 0; row < 4; ++row)
	{
		const __m128 r = _mm_load_ps(a.m + row * 4);
		// The shuffle copies one element of the row into all four lanes, so a single
		// multiplication weights a whole row of b.
		__m128 sum = _mm_mul_ps(_mm_shuffle_ps(r, r, _MM_SHUFFLE(0, 0, 0, 0)), b0);
		sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(r, r, _MM_SHUFFLE(1, 1, 1, 1)), b1));
		sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(r, r, _MM_SHUFFLE(2, 2, 2, 2)), b2));
		sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 3, 3, 3)), b3));
		_mm_store_ps(out.m + row * 4, sum);
	}
#else
	Multiply(out, a, b);
#endif
}

// The inverse by cofactors: the 2 by 2 determinants of rows 0-1 (s) and rows 2-3 (c) over the
// same column pairs (0 1, 0 2, 0 3, 1 2, 1 3, 2 3) give every cofactor and the determinant.
bool L_Matrix::Invert()
{
	// a is the matrix's own storage, so m must stay untouched until all of b has been computed
	// from it.
	const float* a = m;
	const float s0 = a[0] * a[5] - a[4] * a[1], s1 = a[0] * a[6] - a[4] * a[2], s2 = a[0] * a[7] - a[4] * a[3];
	const float s3 = a[1] * a[6] - a[5] * a[2], s4 = a[1] * a[7] - a[5] * a[3], s5 = a[2] * a[7] - a[6] * a[3];
	const float c0 = a[8] * a[13] - a[12] * a[9], c1 = a[8] * a[14] - a[12] * a[10], c2 = a[8] * a[15] - a[12] * a[11];
	const float c3 = a[9] * a[14] - a[13] * a[10], c4 = a[9] * a[15] - a[13] * a[11], c5 = a[10] * a[15] - a[14] * a[11];
	// Each product pairs a determinant of the upper rows with that of the two remaining columns in
	// the lower rows, for example s0 (columns 0 1) with c5 (columns 2 3).
	const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
	if (det > -InvertDeterminantLimit && det < InvertDeterminantLimit)
		return false;
	const float r = 1.0f / det;
	float b[16];
	b[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * r;
	b[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * r;
	b[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * r;
	b[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * r;
	b[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * r;
	b[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * r;
	b[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * r;
	b[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * r;
	b[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * r;
	b[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * r;
	b[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * r;
	b[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * r;
	b[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * r;
	b[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * r;
	b[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * r;
	b[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * r;
	std::memcpy(m, b, sizeof b);
	return true;
}

// Same method and same limit as Invert, worked on whole rows. The results can differ in the last
// bits, because the reciprocal here is a refined estimate and not a division.
bool L_Matrix::InvertSSE()
{
#if L_HAVE_SSE
	const __m128 r0 = _mm_load_ps(m + 0), r1 = _mm_load_ps(m + 4);
	const __m128 r2 = _mm_load_ps(m + 8), r3 = _mm_load_ps(m + 12);

	// The six 2 by 2 determinants of a pair of rows, in two registers: lanes 0 to 3 hold the
	// column pairs 01 02 03 12, lanes 0 and 1 of the second 13 23.
	auto pairDeterminants = [](__m128 upper, __m128 lower, __m128& first, __m128& second)
	{
		// ui and li take columns 0 0 0 1, uj and lj columns 1 2 3 2, so lane by lane they form the
		// pairs 01 02 03 12.
		const __m128 ui = _mm_shuffle_ps(upper, upper, _MM_SHUFFLE(1, 0, 0, 0));
		const __m128 uj = _mm_shuffle_ps(upper, upper, _MM_SHUFFLE(2, 3, 2, 1));
		const __m128 li = _mm_shuffle_ps(lower, lower, _MM_SHUFFLE(1, 0, 0, 0));
		const __m128 lj = _mm_shuffle_ps(lower, lower, _MM_SHUFFLE(2, 3, 2, 1));
		first = _mm_sub_ps(_mm_mul_ps(ui, lj), _mm_mul_ps(li, uj));
		// Lanes 2 and 3 repeat lanes 0 and 1 here, so sB holds s4 s5 s4 s5 and cB holds c4 c5 c4
		// c5.
		const __m128 ui2 = _mm_shuffle_ps(upper, upper, _MM_SHUFFLE(2, 1, 2, 1));
		const __m128 uj2 = _mm_shuffle_ps(upper, upper, _MM_SHUFFLE(3, 3, 3, 3));
		const __m128 li2 = _mm_shuffle_ps(lower, lower, _MM_SHUFFLE(2, 1, 2, 1));
		const __m128 lj2 = _mm_shuffle_ps(lower, lower, _MM_SHUFFLE(3, 3, 3, 3));
		second = _mm_sub_ps(_mm_mul_ps(ui2, lj2), _mm_mul_ps(li2, uj2));
	};
	__m128 sA, sB, cA, cB;
	pairDeterminants(r0, r1, sA, sB);
	pairDeterminants(r2, r3, cA, cB);

	// det = s0 c5 - s1 c4 + s2 c3 + s3 c2 - s4 c1 + s5 c0.
	const __m128 cReversedA = _mm_shuffle_ps(cB, cA, _MM_SHUFFLE(2, 3, 0, 1)); // c5 c4 c3 c2
	const __m128 cReversedB = _mm_shuffle_ps(cA, cA, _MM_SHUFFLE(0, 0, 0, 1)); // c1 c0
	__m128 terms = _mm_mul_ps(_mm_mul_ps(sA, cReversedA), _mm_setr_ps(1.0f, -1.0f, 1.0f, 1.0f));
	// The zero factors remove lanes 2 and 3, where the repeated s4 and s5 would otherwise add
	// false terms to the determinant.
	const __m128 tail = _mm_mul_ps(_mm_mul_ps(sB, cReversedB), _mm_setr_ps(-1.0f, 1.0f, 0.0f, 0.0f));
	terms = _mm_add_ps(terms, tail);
	// Adds neighbouring lanes, then the next line adds the two halves; only lane 0 of det is used
	// from there on.
	terms = _mm_add_ps(terms, _mm_shuffle_ps(terms, terms, _MM_SHUFFLE(2, 3, 0, 1)));
	const __m128 det = _mm_add_ss(terms, _mm_shuffle_ps(terms, terms, _MM_SHUFFLE(1, 0, 3, 2)));
	// Comparing squares covers both signs with one test: |det| < 1e-8 becomes det * det < 1e-16.
	const float limit = InvertDeterminantLimit * InvertDeterminantLimit;
	if (_mm_cvtss_f32(_mm_mul_ss(det, det)) < limit)
		return false;
	__m128 reciprocal = _mm_rcp_ss(det);
	// One Newton step, 2r - det * r * r, sharpens the coarse estimate. With det = 4 and r = 0.2499
	// it gives 0.4998 - 0.2498 = 0.25 to about seven digits.
	reciprocal = _mm_sub_ss(_mm_add_ss(reciprocal, reciprocal), _mm_mul_ss(det, _mm_mul_ss(reciprocal, reciprocal)));
	reciprocal = _mm_shuffle_ps(reciprocal, reciprocal, 0);

	// Columns of the matrix with their row pairs exchanged: (a1j, a0j, a3j, a2j).
	__m128 t0 = r0, t1 = r1, t2 = r2, t3 = r3;
	_MM_TRANSPOSE4_PS(t0, t1, t2, t3);
	const __m128 v0 = _mm_shuffle_ps(t0, t0, _MM_SHUFFLE(2, 3, 0, 1));
	const __m128 v1 = _mm_shuffle_ps(t1, t1, _MM_SHUFFLE(2, 3, 0, 1));
	const __m128 v2 = _mm_shuffle_ps(t2, t2, _MM_SHUFFLE(2, 3, 0, 1));
	const __m128 v3 = _mm_shuffle_ps(t3, t3, _MM_SHUFFLE(2, 3, 0, 1));
	const __m128 plus = _mm_setr_ps(1.0f, -1.0f, 1.0f, -1.0f);
	const __m128 minus = _mm_setr_ps(-1.0f, 1.0f, -1.0f, 1.0f);

	// (ck, ck, sk, sk) for k = 0 to 5.
	const __m128 cs01 = _mm_unpacklo_ps(cA, sA); // c0 s0 c1 s1
	const __m128 cs23 = _mm_unpackhi_ps(cA, sA); // c2 s2 c3 s3
	const __m128 cs45 = _mm_unpacklo_ps(cB, sB); // c4 s4 c5 s5
	const __m128 k0 = _mm_shuffle_ps(cs01, cs01, _MM_SHUFFLE(1, 1, 0, 0));
	const __m128 k1 = _mm_shuffle_ps(cs01, cs01, _MM_SHUFFLE(3, 3, 2, 2));
	const __m128 k2 = _mm_shuffle_ps(cs23, cs23, _MM_SHUFFLE(1, 1, 0, 0));
	const __m128 k3 = _mm_shuffle_ps(cs23, cs23, _MM_SHUFFLE(3, 3, 2, 2));
	const __m128 k4 = _mm_shuffle_ps(cs45, cs45, _MM_SHUFFLE(1, 1, 0, 0));
	const __m128 k5 = _mm_shuffle_ps(cs45, cs45, _MM_SHUFFLE(3, 3, 2, 2));

	// Makes one row of the inverse from three signed products of a column and a determinant, then
	// divides by det through the reciprocal.
	auto row = [&](__m128 sign0, __m128 va, __m128 ka, __m128 sign1, __m128 vb, __m128 kb, __m128 sign2, __m128 vc,
				   __m128 kc)
	{
		__m128 sum = _mm_mul_ps(_mm_mul_ps(sign0, va), ka);
		sum = _mm_add_ps(sum, _mm_mul_ps(_mm_mul_ps(sign1, vb), kb));
		sum = _mm_add_ps(sum, _mm_mul_ps(_mm_mul_ps(sign2, vc), kc));
		return _mm_mul_ps(sum, reciprocal);
	};
	// Lane 0 reads a[5] * c5 - a[6] * c4 + a[7] * c3, the same as b[0] in Invert; the lanes after
	// it match b[1] to b[3]. Changing a sign or an index in one version needs the same change in
	// the other.
	const __m128 out0 = row(plus, v1, k5, minus, v2, k4, plus, v3, k3);
	const __m128 out1 = row(minus, v0, k5, plus, v2, k2, minus, v3, k1);
	const __m128 out2 = row(plus, v0, k4, minus, v1, k2, plus, v3, k0);
	const __m128 out3 = row(minus, v0, k3, plus, v1, k1, minus, v2, k0);
	_mm_store_ps(m + 0, out0);
	_mm_store_ps(m + 4, out1);
	_mm_store_ps(m + 8, out2);
	_mm_store_ps(m + 12, out3);
	return true;
#else
	return Invert();
#endif
}

void L_Matrix::ToQuaternion(L_Quaternion& out) const
{
	// Rows 0 to 2 go in as the three axes; translation and last column play no part.
	out.FromAxes(L_Vector(m[0], m[1], m[2]), L_Vector(m[4], m[5], m[6]), L_Vector(m[8], m[9], m[10]));
	out.Normalize();
}

void L_Matrix::GetQuaternion(const L_Matrix& matrix, L_Quaternion& out)
{
	matrix.ToQuaternion(out);
}

void L_Matrix::Interpolate(const L_Matrix& a, const L_Matrix& b, L_Matrix& out, float t)
{
	L_Quaternion qa, qb, q;
	a.ToQuaternion(qa);
	b.ToQuaternion(qb);
	L_Quaternion::Slerp(q, qa, qb, t);
	// Both translations are copied and both quaternions taken before out is written, so out may be
	// a or b. Scale in the inputs is not carried over, since the 3 by 3 part is rebuilt from a
	// quaternion.
	L_Vector ta(a.m[12], a.m[13], a.m[14]), tb(b.m[12], b.m[13], b.m[14]), translation;
	LerpVector(tb, ta, translation, t);
	out.SetRotation(q);
	out.SetTranslation(translation);
}
