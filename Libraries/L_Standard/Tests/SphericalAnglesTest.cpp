#include "L_ScalarMath.h"
#include "L_SineTable.h"
#include "L_SphericalAngles.h"
#include "MathTestSupport.h"

#include <cmath>

using SphericalAngles = EngineMathTest;

// The axes come out exactly where the table holds exact entries; elsewhere the vector matches
// the library's trigonometry within the table's interpolation error, and its length is the
// length asked for.
TEST_F(SphericalAngles, DirectionFromAnglesTable)
{
	struct Case
	{
		float length, azimuth, polar;
		L_Vector expected;
	};
	const Case cases[] = {
		{1.0f, 0.0f, 0.0f, {0.0f, 0.0f, 1.0f}},
		{1.0f, 0.0f, L_HalfPi, {1.0f, 0.0f, 0.0f}},
		{1.0f, L_HalfPi, L_HalfPi, {0.0f, 1.0f, 0.0f}},
		{2.0f, L_Pi, L_HalfPi, {-2.0f, 0.0f, 0.0f}},
		{3.0f, 0.0f, L_Pi, {0.0f, 0.0f, -3.0f}},
		{1.0f, 0.6f, 1.1f, {std::sin(1.1f) * std::cos(0.6f), std::sin(1.1f) * std::sin(0.6f), std::cos(1.1f)}},
		{0.0f, 1.0f, 1.0f, {0.0f, 0.0f, 0.0f}}};
	for (const Case& c : cases)
	{
		const L_Vector v = DirectionFromAngles({c.length, c.azimuth, c.polar});
		EXPECT_TRUE(v.IsNear(c.expected, 2e-5f * (c.length + 1.0f))) << c.length << " " << c.azimuth << " " << c.polar << ": " << v.x << " " << v.y << " " << v.z;
		EXPECT_NEAR(v.Length(), c.length, 1e-4f);
		EXPECT_EQ(v.w, 1.0f);
	}
	// Built from the table, not the library: the same numbers as FastSin and FastCos give.
	const L_Vector v = DirectionFromAngles({1.0f, 0.3f, 0.7f});
	EXPECT_EQ(v.x, FastSin(0.7f) * FastCos(0.3f));
	EXPECT_EQ(v.z, FastCos(0.7f));
}
