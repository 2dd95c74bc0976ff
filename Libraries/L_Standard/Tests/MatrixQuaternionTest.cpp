/*
 * Checks the matrix and quaternion routines against each other and against turns small enough to
 * work out by hand. Random rotations and matrices go through two routes, such as scalar and SSE or
 * matrix and quaternion, and the results must agree within a tolerance suited to the less exact
 * route. Hand-made cases fix the conventions: which factor acts first, which way a positive angle
 * turns, and which end of an interpolation is 0. The engine is started for each test because the
 * rotation setters read its sine table.
 */
#include "L_Matrix.h"
#include "L_Quaternion.h"
#include "L_Random.h"
#include "L_Rotation2D.h"
#include "MathTestSupport.h"

#include <cmath>

namespace
{
void ExpectMatrixNear(const L_Matrix& a, const L_Matrix& b, float tolerance)
{
	// A tolerance of 0 asks for equal values, which the tests use where a routine must leave
	// elements alone.
	for (int i = 0; i < 16; ++i)
		EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

void ExpectVectorNear(const L_Vector& v, float x, float y, float z, float tolerance)
{
	EXPECT_NEAR(v.x, x, tolerance);
	EXPECT_NEAR(v.y, y, tolerance);
	EXPECT_NEAR(v.z, z, tolerance);
}

// Same rotation: q or -q.
void ExpectSameRotation(const L_Quaternion& a, const L_Quaternion& b, float tolerance)
{
	// Expects unit quaternions. The dot product is the cosine of half the angle between the
	// rotations, so it reacts weakly to small errors: a tolerance of 1e-5 still admits about 0.009
	// radians.
	EXPECT_NEAR(std::fabs(a.Dot(b)), 1.0f, tolerance) << a.w << " " << a.x << " " << a.y << " " << a.z << " vs " << b.w
													  << " " << b.x << " " << b.y << " " << b.z;
}

L_Quaternion RandomRotation(L_Random& random)
{
	L_Quaternion q(random.RangeFloat(-1, 1), random.RangeFloat(-1, 1), random.RangeFloat(-1, 1), random.RangeFloat(-1, 1));
	q.Normalize();
	return q;
}

L_Matrix RandomMatrix(L_Random& random)
{
	// Fills all sixteen elements, so the inverse and product are tried on general matrices and not
	// just on rotations with a translation.
	L_Matrix m;
	for (float& element : m.m)
		element = random.RangeFloat(-3, 3);
	return m;
}
}

using Matrix = EngineMathTest;

TEST_F(Matrix, InvertRefusesNearSingularAndInvertsTranslation)
{
	for (const bool sse : {false, true})
	{
		// A new matrix is the identity, so this one element sets the whole determinant. Inversion
		// must refuse it and leave the matrix as it was.
		L_Matrix flat;
		flat.m[0] = 5e-9f; // determinant 5e-9
		const L_Matrix before = flat;
		EXPECT_FALSE(sse ? flat.InvertSSE() : flat.Invert());
		ExpectMatrixNear(flat, before, 0.0f);

		L_Matrix move = L_Matrix::FromTranslation(L_Vector(1, 2, 3));
		ASSERT_TRUE(sse ? move.InvertSSE() : move.Invert());
		ExpectMatrixNear(move, L_Matrix::FromTranslation(L_Vector(-1, -2, -3)), sse ? SseTolerance : 1e-6f);
	}
}

TEST_F(Matrix, InverseTimesMatrixIsIdentityOnBothPaths)
{
	L_Random random;
	random.Seed(7);
	for (int i = 0; i < 200; ++i)
	{
		const L_Matrix m = RandomMatrix(random);
		L_Matrix scalar = m, sse = m;
		// Both paths must also agree on which matrices they refuse; a refused one has no inverse
		// to compare.
		const bool invertible = scalar.Invert();
		ASSERT_EQ(sse.InvertSSE(), invertible);
		if (!invertible)
			continue;
		L_Matrix product;
		L_Matrix::Multiply(product, m, scalar);
		ExpectMatrixNear(product, L_Matrix(), 2e-3f);
		// The SSE inverse refines a 12-bit reciprocal once: compare relative to the result.
		for (int e = 0; e < 16; ++e)
			EXPECT_NEAR(sse.m[e], scalar.m[e], 1e-4f * (1.0f + std::fabs(scalar.m[e])) * 10.0f);
	}
}

TEST_F(Matrix, MultiplyAllowsAliasingAndTheSseProductAgrees)
{
	L_Random random;
	for (int i = 0; i < 50; ++i)
	{
		const L_Matrix a = RandomMatrix(random), b = RandomMatrix(random);
		// The aliased copies serve as both operand and result. A product that stored elements
		// before reading all its inputs would differ from the separate one.
		L_Matrix separate, aliasA = a, aliasB = b, simd, simdAlias = a;
		L_Matrix::Multiply(separate, a, b);
		L_Matrix::Multiply(aliasA, aliasA, b);
		L_Matrix::Multiply(aliasB, a, aliasB);
		L_Matrix::MultiplySIMD(simd, a, b);
		L_Matrix::MultiplySIMD(simdAlias, simdAlias, b);
		ExpectMatrixNear(aliasA, separate, 0.0f);
		ExpectMatrixNear(aliasB, separate, 0.0f);
		ExpectMatrixNear(simd, separate, 1e-4f);
		ExpectMatrixNear(simdAlias, separate, 1e-4f);
	}
	// a acts first.
	L_Matrix turn, move = L_Matrix::FromTranslation(L_Vector(5, 0, 0)), both;
	turn.SetRotationZ(L_HalfPi);
	// The point (1, 0, 0) turns to (0, 1, 0) and then moves to (5, 1, 0). With the factors the
	// other way round it would end at (0, 6, 0).
	L_Matrix::Multiply(both, turn, move);
	L_Vector p(1, 0, 0);
	p.TransformPoint(both);
	ExpectVectorNear(p, 5, 1, 0, 1e-5f);
}

TEST_F(Matrix, PartialSettersWriteOnlyTheirElements)
{
	L_Matrix m = L_Matrix::FromTranslation(L_Vector(4, 5, 6));
	// Only the rotation part is written and then reset, so the translation must come through
	// unchanged.
	m.SetRotationZ(1.0f);
	m.ResetRotation();
	ExpectMatrixNear(m, L_Matrix::FromTranslation(L_Vector(4, 5, 6)), 0.0f);

	L_Matrix rz;
	rz.SetRotationZ(L_HalfPi);
	L_Vector p(1, 0, 0);
	p.TransformPoint(rz);
	ExpectVectorNear(p, 0, 1, 0, 1e-6f);

	L_Matrix rx, ry;
	rx.SetRotationX(L_HalfPi);
	ry.SetRotationY(L_HalfPi);
	// Positive quarter turns take y to z about the x axis, and x to -z about the y axis.
	L_Vector y(0, 1, 0), x(1, 0, 0);
	y.TransformPoint(rx);
	x.TransformPoint(ry);
	ExpectVectorNear(y, 0, 0, 1, 1e-6f);
	ExpectVectorNear(x, 0, 0, -1, 1e-6f);

	L_Matrix t;
	// Elements are stored as four groups of four, so transposing swaps index 4a + b with 4b + a: 1
	// with 4, 12 with 3, and 14 with 11.
	t.m[1] = 1;
	t.m[12] = 2;
	t.m[14] = 3;
	t.Transpose();
	EXPECT_EQ(t.m[4], 1.0f);
	EXPECT_EQ(t.m[3], 2.0f);
	EXPECT_EQ(t.m[11], 3.0f);

	L_Matrix scaled = L_Matrix::FromTranslation(L_Vector(1, 1, 1));
	// ScaleBy leaves the translation alone: element 13 starts at 1, stays 1 here, and becomes 20
	// in the next call. Were it scaled by both, it would be 60.
	scaled.ScaleBy(2, 3, 4);
	scaled.ScaleTranslation(L_Vector(10, 20, 30));
	EXPECT_EQ(scaled.m[0], 2.0f);
	EXPECT_EQ(scaled.m[10], 4.0f);
	EXPECT_EQ(scaled.m[13], 20.0f); // the scale acts first, in the object's frame
}

TEST_F(Matrix, AxisRotationAgreesWithTheQuaternionAndActsFirst)
{
	// The axis has length 3.74, not 1, so both routines must normalise it to arrive at the same
	// rotation.
	const L_Vector axis(1, 2, 3);
	L_Matrix fromAxis;
	fromAxis.SetAxisRotation(axis, 0.7f);
	L_Quaternion q;
	L_Quaternion::FromAxisAngle(axis, q, 0.7f);
	L_Matrix fromQuaternion = L_Matrix::FromQuaternion(q);
	ExpectMatrixNear(fromAxis, fromQuaternion, 1e-5f);

	L_Matrix degrees;
	degrees.SetAxisRotationDegrees(1, 2, 3, 0.7f * L_RadiansToDegrees);
	ExpectMatrixNear(degrees, fromAxis, 1e-5f);

	// M := R M: the rotation turns the point before M moves it.
	L_Matrix m = L_Matrix::FromTranslation(L_Vector(10, 0, 0));
	// The point goes from (1, 0, 0) to (0, 1, 0) and then to (10, 1, 0). A rotation acting last
	// would give (0, 11, 0).
	m.RotateAboutAxis(EngineAxisZ, L_HalfPi);
	L_Vector p(1, 0, 0);
	p.TransformPoint(m);
	ExpectVectorNear(p, 10, 1, 0, 1e-5f);
}

TEST_F(Matrix, QuaternionRoundTripsIncludingTheHalfTurn)
{
	L_Matrix halfTurn;
	// At a half turn w is 0, so a conversion that divides by w breaks down; the axis has to come
	// from the matrix diagonal instead.
	halfTurn.SetRotationZ(L_Pi);
	L_Quaternion q;
	halfTurn.ToQuaternion(q);
	// Normalisation runs on the bit estimate, good to about 5e-6.
	EXPECT_NEAR(q.w, 0.0f, 1e-5f);
	EXPECT_NEAR(std::fabs(q.z), 1.0f, 1e-5f);
	ExpectMatrixNear(L_Matrix::FromQuaternion(q), halfTurn, 5e-5f);

	L_Random random;
	for (int i = 0; i < 500; ++i)
	{
		const L_Quaternion original = RandomRotation(random);
		L_Matrix m;
		QuaternionToMatrix(m, original);
		L_Quaternion back, viaGet;
		m.ToQuaternion(back);
		L_Matrix::GetQuaternion(m, viaGet);
		// The conversion may return the negated quaternion, which is why the sign is ignored here.
		// The two conversion routines, however, must give the identical w.
		ExpectSameRotation(back, original, 1e-5f);
		EXPECT_EQ(back.w, viaGet.w);
		// The row-vector product equals Rotate.
		L_Vector v(0.3f, -1.2f, 2.0f), w = v;
		v.TransformPoint(m);
		L_Quaternion::Rotate(original, w);
		ExpectVectorNear(v, w.x, w.y, w.z, 5e-5f);
	}
}

TEST_F(Matrix, InterpolateRunsFromBToA)
{
	L_Matrix a = L_Matrix::FromTranslation(L_Vector(10, 0, 0)), b;
	// Setting the rotation keeps the translation of 10, so a both turns and moves while b stays
	// the identity.
	a.SetRotationZ(L_HalfPi);
	L_Matrix out;
	L_Matrix::Interpolate(a, b, out, 0.0f);
	ExpectMatrixNear(out, b, 1e-5f);
	L_Matrix::Interpolate(a, b, out, 1.0f);
	ExpectMatrixNear(out, a, 1e-5f);
	L_Matrix::Interpolate(a, b, out, 0.5f);
	EXPECT_NEAR(out.m[12], 5.0f, 1e-6f);
	// Halfway is a turn of 45 degrees, whose cosine is 0.707. Averaging the matrix elements
	// directly would give 0.5.
	EXPECT_NEAR(out.m[0], std::cos(L_Pi / 4), 1e-4f);
}

using Quaternion = EngineMathTest;

TEST_F(Quaternion, ConstructionEdgeCases)
{
	L_Quaternion q(0.3f, 0.3f, 0.3f, 0.3f);
	// An axis of zero length has no direction, so the result is the identity and not the 0.3
	// values already in q.
	QuaternionFromAxisAngle(0, 0, 0, 2.0f, q);
	EXPECT_EQ(q.w, 1.0f);
	EXPECT_EQ(q.x, 0.0f);
	q.Clear();
	q.Normalize();
	EXPECT_EQ(q.w, 1.0f);

	// The identity has no axis of its own. ToAxisAngle answers with z and angle 0, and the 7 in
	// the fourth component is expected to survive.
	L_Vector axis(5, 5, 5, 7);
	float angle = 3;
	L_Quaternion::ToAxisAngle(axis, L_Quaternion(), angle);
	EXPECT_TRUE(axis.IsEqual(L_Vector(0, 0, 1, 7)));
	EXPECT_EQ(angle, 0.0f);

	// The length of the axis does not scale the angle: length 2 with angle 1 comes back as a unit
	// axis and 1.
	L_Quaternion::FromAxisAngle(L_Vector(0, 0, 2), q, 1.0f);
	L_Quaternion::ToAxisAngle(axis, q, angle);
	ExpectVectorNear(axis, 0, 0, 1, 1e-5f);
	EXPECT_NEAR(angle, 1.0f, 1e-4f);

	// Products clamp w so that a later arc cosine is defined.
	L_Quaternion big(1.5f, 0, 0, 0), r(1.0f, 0, 0, 0);
	// The product goes into the second argument; its w would be 1.5 without the clamp.
	L_Quaternion::MultiplyInto(big, r);
	EXPECT_EQ(r.w, 1.0f);
}

TEST_F(Quaternion, YawPitchAndWorldAxis)
{
	L_Quaternion q;
	L_Quaternion::FromYawPitch(q, L_HalfPi, 0.0f);
	L_Vector forward = EngineAxisY;
	L_Quaternion::Rotate(q, forward);
	// A yaw of 90 degrees takes y to -x, which is counter-clockwise seen from above.
	ExpectVectorNear(forward, -1, 0, 0, 1e-5f);

	L_Quaternion::FromYawPitchDegrees(q, 30.0f, 20.0f);
	float yaw, pitch;
	L_Quaternion::GetYawPitchDegrees(q, yaw, pitch, false);
	EXPECT_NEAR(yaw, 30.0f, 0.01f);
	EXPECT_NEAR(pitch, 20.0f, 0.01f);

	// A turn about a world axis after q equals the world rotation times q.
	L_Random random;
	for (int i = 0; i < 100; ++i)
	{
		L_Quaternion start = RandomRotation(random), turned = start;
		L_Quaternion::RotateAboutWorldAxis(EngineAxisZ, turned, 0.5f);
		L_Quaternion world, expected = start;
		L_Quaternion::FromAxisAngle(EngineAxisZ, world, 0.5f);
		L_Quaternion::PreMultiplyInto(world, expected);
		ExpectSameRotation(turned, expected, 1e-4f);
	}
}

// A suite of its own, so that its tests run once for each SIMD setting while the other suites run
// once with the switches start-up chose.
class Slerp : public SimdPathTest
{
};
INSTANTIATE_SIMD_PATHS(Slerp);

TEST_P(Slerp, EndsClampAndShortestPath)
{
	L_Quaternion q0, q1;
	L_Quaternion::FromAxisAngle(EngineAxisZ, q0, 0.2f);
	L_Quaternion::FromAxisAngle(EngineAxisZ, q1, 1.4f);
	const float tolerance = Simd() ? SseTolerance : 1e-5f;
	// Both functions take the end for 1 before the end for 0, so q1 comes first in each call.
	for (auto* slerp : {&L_Quaternion::Slerp, &L_Quaternion::SlerpFast})
	{
		L_Quaternion out;
		slerp(out, q1, q0, 0.0f);
		ExpectSameRotation(out, q0, 1e-5f);
		EXPECT_NEAR(out.w, q0.w, tolerance);
		slerp(out, q1, q0, 1.0f);
		EXPECT_NEAR(out.Dot(q1), 1.0f, tolerance);
		// A parameter of 2 is clamped and must give q1, not a turn beyond it.
		slerp(out, q1, q0, 2.0f);
		EXPECT_NEAR(out.Dot(q1), 1.0f, tolerance);
		slerp(out, q1, q0, 0.5f);
		L_Quaternion middle;
		// Halfway between 0.2 and 1.4 is 0.8.
		L_Quaternion::FromAxisAngle(EngineAxisZ, middle, 0.8f);
		EXPECT_NEAR(out.Dot(middle), 1.0f, tolerance);

		L_Quaternion far = q1;
		far.Negate();
		slerp(out, far, q0, 1.0f);
		EXPECT_NEAR(out.Dot(far), -1.0f, tolerance); // -far: the short way round
		// Equal ends have no angle between them, so weights divided by its sine would be 0 / 0.
		slerp(out, q0, q0, 0.3f);
		EXPECT_NEAR(out.Dot(q0), 1.0f, 1e-5f);
	}
}

TEST_F(Quaternion, SlerpShortestExtrapolatesWithoutClamping)
{
	L_Quaternion a, b, out;
	L_Quaternion::FromAxisAngle(EngineAxisZ, a, 1.0f);
	L_Quaternion::FromAxisAngle(EngineAxisZ, b, 0.5f);
	// Here a belongs to 1 and b to 0, and each unit adds 0.5 radians: -1 gives 0.5 - 0.5 = 0, and
	// 2 gives 1.5.
	L_Quaternion::SlerpShortest(a, b, out, -1.0f);
	L_Quaternion expected;
	L_Quaternion::FromAxisAngle(EngineAxisZ, expected, 0.0f);
	EXPECT_NEAR(out.Dot(expected), 1.0f, 1e-4f);
	L_Quaternion::SlerpShortest(a, b, out, 2.0f);
	L_Quaternion::FromAxisAngle(EngineAxisZ, expected, 1.5f);
	EXPECT_NEAR(out.Dot(expected), 1.0f, 1e-4f);
	L_Quaternion negated = a;
	negated.Negate();
	L_Quaternion::SlerpShortest(negated, b, out, 1.0f);
	// No fabs: the result must be a itself, on the same side as b, and not the negated input.
	EXPECT_NEAR(out.Dot(a), 1.0f, 1e-5f);
}

TEST_F(Quaternion, Rotation2DTurnsCounterClockwise)
{
	L_Rotation2D r;
	r.FromAngleDegrees(90.0f);
	float x = 1, y = 0;
	// Changes x and y in place, so the new y has to use the old x. Worked out from the new x,
	// which is about 0, it would be 0 instead of 1.
	r.Apply(x, y);
	EXPECT_NEAR(x, 0.0f, 1e-6f);
	EXPECT_NEAR(y, 1.0f, 1e-6f);
	EXPECT_EQ(r.negativeSine, -r.sine);
}
