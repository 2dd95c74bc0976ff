/*
 * Checks vector, angle and trigonometric functions against hand-worked or standard-library
 * results. Many cases give w an odd value such as 5 or 7, because the scalar and SSE forms differ
 * in whether they keep it or write it. Exact forms are compared with zero or tiny tolerances,
 * estimates with wider ones. VectorPaths and ScopedSimdPath select the path for functions that
 * follow the switch, while functions with SSE in their names are called directly.
 */
#include "L_Matrix.h"
#include "L_ScalarMath.h"
#include "L_Vector.h"
#include "MathTestSupport.h"

#include <cmath>

namespace
{
// Leaves w out, so a test that cares about w checks it separately. A tolerance of 0 demands exact
// equality.
void ExpectVector(const L_Vector& v, float x, float y, float z, float tolerance)
{
	EXPECT_NEAR(v.x, x, tolerance);
	EXPECT_NEAR(v.y, y, tolerance);
	EXPECT_NEAR(v.z, z, tolerance);
}
}

TEST(Vector, NewVectorsCarryWOneAndInPlaceOperationsKeepW)
{
	const L_Vector a(1, 2, 3, 7), b(4, 5, 6, 9);
	EXPECT_EQ((a + b).w, 1.0f);
	EXPECT_EQ((a - b).w, 1.0f);
	EXPECT_EQ((a * 2.0f).w, 1.0f);
	EXPECT_EQ(a.Negated().w, 1.0f);
	L_Vector c = a;
	c += b;
	c *= 2.0f;
	c /= 4.0f;
	// Cross replaces x, y and z, so the sums before it matter only for w. By components: 2*6 - 3*5
	// = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
	c.Cross(a, b);
	EXPECT_EQ(c.w, 7.0f);
	ExpectVector(c, -3.0f, 6.0f, -3.0f, 0.0f);
	// The operator ignores w; IsEqual compares it.
	EXPECT_TRUE(L_Vector(1, 2, 3, 5) == L_Vector(1, 2, 3, 6));
	EXPECT_FALSE(L_Vector(1, 2, 3, 5).IsEqual(L_Vector(1, 2, 3, 6)));
}

TEST(Vector, IsNearTakesTheToleranceAsAbsolute)
{
	const L_Vector a(1, 1, 1), b(1.005f, 0.995f, 1.0f);
	EXPECT_TRUE(a.IsNear(b, 0.01f));
	// The sign of the tolerance is dropped: offsets of 0.005 pass at -0.01 just as at 0.01.
	EXPECT_TRUE(a.IsNear(b, -0.01f));
	EXPECT_FALSE(a.IsNear(b, 0.001f));
}

TEST(Vector, NormalizeForms)
{
	// The last two inputs have squared lengths of 3e-6 and 1.4e11, so the estimates are tried far
	// from 1 in both directions.
	struct Case
	{
		L_Vector in;
		float x, y, z;
	} cases[] = {{{3, 0, 4}, 0.6f, 0.0f, 0.8f}, {{0, -2, 0}, 0.0f, -1.0f, 0.0f}, {{1e-3f, 1e-3f, 1e-3f}, 0.57735f, 0.57735f, 0.57735f},
		{{1e5f, -2e5f, 3e5f}, 0.267261f, -0.534522f, 0.801784f}};
	for (const Case& c : cases)
	{
		L_Vector two = c.in, one = c.in;
		two.w = one.w = 5.0f;
		two.Normalize();
		one.NormalizeApprox();
		// The bit estimate with two Newton steps is good to about 5e-6, with one to about 2e-3.
		ExpectVector(two, c.x, c.y, c.z, 1e-5f);
		ExpectVector(one, c.x, c.y, c.z, 2e-3f);
		EXPECT_EQ(two.w, 5.0f);
		EXPECT_EQ(one.w, 5.0f);
	}
	// A zero vector has no direction, so both forms must leave it whole, w included, rather than
	// divide by zero.
	L_Vector zero(0, 0, 0, 5);
	zero.Normalize();
	zero.NormalizeApprox();
	EXPECT_TRUE(zero.IsEqual(L_Vector(0, 0, 0, 5)));
	L_Vector v(3, 0, 4);
	// From length 5 to 10 doubles each component.
	v.SetLength(10.0f);
	ExpectVector(v, 6.0f, 0.0f, 8.0f, 1e-5f);
	v = L_Vector(0, 0, 0);
	v.SetLength(10.0f);
	EXPECT_TRUE(v.IsZero());
}

TEST(Vector, NormalizeSseSetsWAndLeavesZeroAlone)
{
	L_Vector zero(0, 0, 0, 5);
	zero.NormalizeSSE();
	EXPECT_TRUE(zero.IsEqual(L_Vector(0, 0, 0, 5)));
	// Unlike Normalize, this form writes w = 1, but only when there is a length to divide by.
	L_Vector v(3, 0, 4, 5);
	v.NormalizeSSE();
	ExpectVector(v, 0.6f, 0.0f, 0.8f, SseTolerance);
	EXPECT_EQ(v.w, 1.0f);
}

TEST(Vector, InvSqrtApprox3ScalesByTheInverseLength)
{
	float x = 3, y = 0, z = 4;
	// The last argument is the squared length, 9 + 16 = 25, so each component is scaled by 1/5.
	InvSqrtApprox3(x, y, z, 25.0f);
	EXPECT_NEAR(x, 0.6f, 1e-5f);
	EXPECT_NEAR(z, 0.8f, 1e-5f);
}

class VectorPaths : public SimdPathTest
{
};
INSTANTIATE_SIMD_PATHS(VectorPaths);

TEST_P(VectorPaths, NormalizeSimdAndTransformPointFastFollowTheSwitch)
{
	L_Vector v(3, 0, 4, 5);
	v.NormalizeSIMD();
	ExpectVector(v, 0.6f, 0.0f, 0.8f, Simd() ? SseTolerance : 1e-5f);
	EXPECT_EQ(v.w, Simd() ? 1.0f : 5.0f);

	L_Matrix m;
	m.SetRotationZ(L_HalfPi);
	m.SetTranslation(L_Vector(10, 20, 30));
	m.m[3] = 0.5f; // a projective column shows which form ran
	// The quarter turn takes (1, 0, 0) to (0, 1, 0), and the translation gives (10, 21, 30). The
	// SSE form computes w as 1 * 0.5 + 1 = 1.5; the scalar form keeps 9. Neither multiplies the
	// translation by the incoming w.
	L_Vector p(1, 0, 0, 9);
	p.TransformPointFast(m);
	ExpectVector(p, 10.0f, 21.0f, 30.0f, 1e-4f);
	EXPECT_EQ(p.w, Simd() ? 1.5f : 9.0f);
}

TEST(Vector, TransformPointSseWritesWFromTheLastColumn)
{
	L_Matrix m;
	m.SetTranslation(L_Vector(1, 2, 3));
	// The incoming w of 7 must not scale the translation: 4 + 1 = 5 in both forms.
	L_Vector scalar(4, 5, 6, 7), sse(4, 5, 6, 7);
	scalar.TransformPoint(m);
	sse.TransformPointSSE(m);
	ExpectVector(scalar, 5, 7, 9, 0);
	ExpectVector(sse, 5, 7, 9, 0);
	EXPECT_EQ(scalar.w, 7.0f);
	EXPECT_EQ(sse.w, 1.0f);
}

TEST(Vector, AngleBetween)
{
	// Angles run over a full turn, so swapping the side of the second vector turns a quarter into
	// three quarters. A zero vector on either side gives a quarter turn.
	struct Case
	{
		L_Vector a, b;
		float expected;
	} cases[] = {
		{EngineAxisY, {-1, 0, 0}, L_HalfPi},
		{EngineAxisY, {1, 0, 0}, 3.0f * L_HalfPi},
		{EngineAxisY, {0, 0, 0}, L_HalfPi},
		{{0, 0, 0}, EngineAxisY, L_HalfPi},
		{{1, 1, 1}, {1.009f, 0.991f, 1.0f}, 0.0f},
		{{1, 1, 1}, {-1.005f, -1, -1}, L_Pi},
		{EngineAxisZ, {0, -1, 0}, L_TwoPi - L_HalfPi}, // the cross product along +x turns it
		{EngineAxisZ, {0, 1, 0}, L_HalfPi},
		{{0, 0, 1}, {1, 0, 0}, L_TwoPi - L_HalfPi}, // along +y
		{{1, 0, 0}, {0, 0, 1}, L_HalfPi}};
	for (const Case& c : cases)
	{
		EXPECT_NEAR(L_Vector::AngleBetween(c.a, c.b, false), c.expected, 1e-5f);
		ScopedSimdPath sse(true);
		EXPECT_NEAR(L_Vector::AngleBetween(c.a, c.b, true), c.expected, 4e-3f);
	}
	// The true angle is about 0.007, so an exact 0 shows that nearly parallel vectors snap
	// together.
	EXPECT_EQ(L_Vector::AngleBetween({1, 1, 1}, {1.009f, 0.991f, 1.0f}, false), 0.0f);
	// This function has no turning direction: the pair that gave three quarters of a turn above
	// gives one quarter here.
	EXPECT_NEAR(AngleBetweenVectors(EngineAxisY, {1, 0, 0}, false), L_HalfPi, 1e-6f);
}

TEST(Vector, HeadingAndPitch)
{
	// Starting at -1 shows that a zero vector leaves the heading unwritten.
	float heading = -1, pitch = -1;
	L_Vector(0, 0, 0).GetHeadingPitch(heading, pitch, false);
	EXPECT_EQ(heading, -1.0f);
	L_Vector(-1, 0, 1).GetHeadingPitch(heading, pitch, false);
	EXPECT_NEAR(heading, L_HalfPi, 1e-5f);
	EXPECT_NEAR(pitch, L_Pi / 4.0f, 1e-5f);
	L_Vector(0, 0, 5).GetHeadingPitch(heading, pitch, false);
	EXPECT_NEAR(heading, L_HalfPi, 1e-6f);
	EXPECT_NEAR(pitch, L_HalfPi, 1e-6f);
}

TEST(Vector, LerpClampsAndProjectOnSegmentClampsToTheEnds)
{
	const L_Vector a(0, 0, 0), b(10, 20, 30);
	// The fraction is clamped to 0..1, so 2 lands on b and -1 on a, while the output's own w of 4
	// survives.
	L_Vector out(0, 0, 0, 4);
	LerpVector(a, b, out, 2.0f);
	EXPECT_TRUE(out.IsEqual(L_Vector(10, 20, 30, 4)));
	LerpVector(a, b, out, -1.0f);
	EXPECT_TRUE(out == a);
	LerpVector(a, b, out, 0.5f);
	ExpectVector(out, 5, 10, 15, 0);

	// One point before the start, one past the end, and one beside the segment that drops straight
	// onto it.
	struct Case
	{
		L_Vector p;
		L_Vector expected;
	} cases[] = {{{-5, 0, 0}, {0, 0, 0}}, {{15, 3, 0}, {10, 0, 0}}, {{4, 7, -2}, {4, 0, 0}}};
	for (const Case& c : cases)
	{
		L_Vector::ProjectOnSegment({0, 0, 0}, {10, 0, 0}, c.p, out);
		ExpectVector(out, c.expected.x, c.expected.y, c.expected.z, 1e-6f);
	}
}

TEST(ScalarMath, ArcCosineFollowsTheSwitches)
{
	{
		ScopedSimdPath scalar(false);
		// Steps of 0.125 are exact in binary, so the loop reaches both -1 and 1.
		for (float x = -1.0f; x <= 1.0f; x += 0.125f)
			EXPECT_EQ(ArcCosine(x), std::acos(x));
	}
	ScopedSimdPath sse(true);
	for (float x = -0.999f; x <= 0.999f; x += 0.037f)
		EXPECT_NEAR(ArcCosine(x), std::acos(x), 2e-3f) << x;
	// The sweep stops short of the ends, so they are checked here.
	EXPECT_NEAR(ArcCosineSSE(1.0f), 0.0f, 1e-6f);
	EXPECT_NEAR(ArcCosineSSE(-1.0f), L_Pi, 1e-3f);
}

TEST(ScalarMath, SseAtanAndFourLaneSine)
{
	for (float x = -50.0f; x <= 50.0f; x += 0.173f)
		EXPECT_NEAR(SSEAtan(x), std::atan(x), 1e-3f) << x;
	EXPECT_TRUE(std::isnan(SSEAtan(NAN)));

	// Different values in the lanes would expose a lane mix-up.
	const float in[4] = {0.0f, L_HalfPi, L_Pi, -L_HalfPi};
	float out[4], mmx[4];
	SSESin4(in, out);
	SSESin4MMX(in, mmx);
	const float expected[4] = {0, 1, 0, -1};
	for (int i = 0; i < 4; ++i)
	{
		EXPECT_NEAR(out[i], expected[i], 2e-4f); // the polynomial's own error at a quarter turn
		EXPECT_EQ(out[i], mmx[i]);
	}
	for (float x = -20.0f; x <= 20.0f; x += 0.01f)
	{
		// The fourth lane is only filler, so the check below covers three.
		const float lanes[4] = {x, -x, x * 0.5f, 0.0f};
		SSESin4(lanes, out);
		for (int i = 0; i < 3; ++i)
			EXPECT_NEAR(out[i], std::sin(lanes[i]), 2e-4f) << lanes[i];
	}
}
