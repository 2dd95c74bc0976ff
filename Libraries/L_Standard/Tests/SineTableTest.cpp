#include "L_ScalarMath.h"
#include "L_SineTable.h"
#include "MathTestSupport.h"

#include <cmath>
#include <limits>

using SineTable = EngineMathTest;

TEST_F(SineTable, KnownValues)
{
	EXPECT_EQ(FastSin(0.0f), 0.0f);
	EXPECT_NEAR(FastSin(L_HalfPi), 1.0f, 1e-6f);
	EXPECT_NEAR(FastSin(-L_HalfPi), -1.0f, 1e-6f);
	EXPECT_EQ(FastCos(0.0f), 1.0f);
	EXPECT_NEAR(FastSin(100.0f), std::sin(100.0), 1e-3);
	EXPECT_EQ(SinTenths(-1), SinTenths(3599));
	EXPECT_NEAR(SinTenths(3599), std::sin(359.9 * M_PI / 180.0), 1e-6);
	EXPECT_EQ(SinTenths(3600), SinTenths(0));
	EXPECT_EQ(SinTenths(-3600), SinTenths(0));
	EXPECT_EQ(SinTenths(7201), SinTenths(1));
	EXPECT_EQ(CosTenths(0), 1.0f);
	EXPECT_EQ(SinTenths(std::numeric_limits<int>::min()), SinTenths(std::numeric_limits<int>::min() % 3600 + 3600));
	EXPECT_EQ(FastSinNearest(0.00174f), 0.0f); // 0.997 tenths truncate to entry 0
	EXPECT_EQ(FastCosNearest(0.00174f), 1.0f);
}

// The table is read at two neighbouring entries; the largest error over many turns in both
// directions stays that of linear interpolation plus the float rounding of the scaled angle.
TEST_F(SineTable, MaximumErrorOverTwentyTurnsEachWay)
{
	double sinError = 0.0, cosError = 0.0;
	const double limit = 20.0 * M_PI;
	for (double x = -limit; x <= limit; x += 0.0003)
	{
		const float f = float(x);
		sinError = std::fmax(sinError, std::fabs(FastSin(f) - std::sin(double(f))));
		cosError = std::fmax(cosError, std::fabs(FastCos(f) - std::cos(double(f))));
	}
	RecordProperty("FastSinMaxError", std::to_string(sinError));
	RecordProperty("FastCosMaxError", std::to_string(cosError));
	EXPECT_LT(sinError, 1.5e-5);
	EXPECT_LT(cosError, 1.5e-5);
}

// Angles just above -2 pi take the cosine's lower neighbour at the table's last entry; any
// argument at all stays inside the table (ASan watches the reads).
TEST_F(SineTable, ExtremeArgumentsStayInsideTheTable)
{
	for (float x = -6.2838f; x < -6.2825f; x += 1e-6f)
	{
		EXPECT_NEAR(FastCos(x), std::cos(x), 1e-4f) << x;
		EXPECT_NEAR(FastSin(x), std::sin(x), 1e-4f) << x;
	}
	const float extremes[] = {1e9f, -1e9f, 3.4e38f, -3.4e38f, 1e20f, -7.3e12f, std::numeric_limits<float>::denorm_min()};
	for (float x : extremes)
	{
		EXPECT_LE(std::fabs(FastSin(x)), 1.0f) << x;
		EXPECT_LE(std::fabs(FastCos(x)), 1.0f) << x;
		EXPECT_LE(std::fabs(FastSinNearest(x)), 1.0f) << x;
		EXPECT_LE(std::fabs(FastCosNearest(x)), 1.0f) << x;
	}
	EXPECT_TRUE(std::isnan(FastSin(NAN)));
	EXPECT_TRUE(std::isnan(FastCos(INFINITY)));
	EXPECT_LE(std::fabs(FastSinNearest(NAN)), 1.0f);
}
