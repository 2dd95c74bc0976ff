#include "L_ScalarMath.h"
#include "L_SineBatch.h"
#include "L_SineTable.h"
#include "MathTestSupport.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

using SineTable = EngineMathTest;

namespace
{
// The single call as it was written before its sign and turn became arithmetic: each value it
// gave is pinned, bit for bit, by the comparisons below.
float ReferenceInterpolate(float radians, int offset, int upperLimit)
{
	using namespace L_SineTableDetail;
	const float a = radians * TenthsPerRadian;
	if (!(std::fabs(a) < 1.0e9f))
		return InterpolateFar(radians, offset, upperLimit);
	const int32_t i = int32_t(a);
	const bool negative = a < 0.0f;
	const float fraction = a - float(i);
	const float f = negative ? fraction + 1.0f : fraction;
	const int32_t k = i - int32_t(negative);
	const int32_t wrapped = k % TenthsPerTurn + (negative ? TenthsPerTurn : 0);
	const int32_t direct = negative ? k + TenthsPerTurn : k;
	const bool inRange = negative ? k > -TenthsPerTurn : k < upperLimit;
	const float* entry = entries + offset + (inRange ? direct : wrapped);
	return entry[0] + f * (entry[1] - entry[0]);
}

uint32_t Bits(float v)
{
	return std::bit_cast<uint32_t>(v);
}

// Angles on both sides of every turn boundary, of the sine's direct-read limit (where the
// index takes its other route) and of the four turns the near table covers, a dense sweep,
// and the far angles that leave the fast steps.
std::vector<float> BoundaryAngles()
{
	std::vector<float> angles;
	const int boundaries[] = {-14401, -14400, -14399, -10801, -7200, -3601, -3600, -3599, -1, 0, 1, 3599, 3600, 4498, 4499, 4500, 7199, 7200, 14399, 14400, 1000000};
	const float fractions[] = {-0.999f, -0.5f, -0.01f, 0.0f, 0.01f, 0.5f, 0.999f};
	for (int tenths : boundaries)
		for (float fraction : fractions)
			angles.push_back((float(tenths) + fraction) / L_SineTableDetail::TenthsPerRadian);
	for (float x = -130.0f; x < 130.0f; x += 0.0137f)
		angles.push_back(x);
	const float far[] = {NAN, INFINITY, -INFINITY, 1e9f, -2e6f, 3.4e38f, -0.0f, std::numeric_limits<float>::denorm_min()};
	for (size_t n = 0; n < std::size(far); ++n)
		angles.insert(angles.begin() + std::ptrdiff_t(n * 5), far[n]); // each in a group of its own
	return angles;
}
} // namespace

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

// The single calls give the values they always gave, bit for bit: the boundary angles, every
// angle whose scaled value is a whole number of tenths or next to one from -3 to 3 turns and
// from 9 to 15 turns, the largest angles the integer steps take, the smallest ones of either
// sign, and a stride through all floats.
TEST_F(SineTable, SingleCallsKeepTheirValues)
{
	using L_SineTableDetail::TenthsPerRadian;
	std::vector<float> angles = BoundaryAngles();
	for (int tenths = -10900; tenths <= 10900; ++tenths)
		for (const int turns : {0, 12})
		{
			const float exact = float(tenths + turns * 3600) / TenthsPerRadian;
			angles.insert(angles.end(), {exact, std::nextafter(exact, -INFINITY), std::nextafter(exact, INFINITY)});
		}
	for (const float tenths : {1.0e9f, 999999936.0f, 8388608.0f, 8388607.5f, 16777216.0f, 2147483520.0f})
		for (const float sign : {1.0f, -1.0f})
		{
			const float x = sign * tenths / TenthsPerRadian;
			angles.insert(angles.end(), {x, std::nextafter(x, 0.0f), std::nextafter(x, sign * INFINITY)});
		}
	for (const float x : {1e-30f, -1e-30f, -1e-3f, 1e-3f, -std::numeric_limits<float>::denorm_min(), -1.0f / TenthsPerRadian})
		angles.push_back(x);
	// And a stride through every float of both signs, NaNs and infinities among them.
	for (uint64_t pattern = 0; pattern <= 0xFFFFFFFFu; pattern += 4093)
		angles.push_back(std::bit_cast<float>(uint32_t(pattern)));
	for (const float x : angles)
	{
		ASSERT_EQ(Bits(FastSin(x)), Bits(ReferenceInterpolate(x, 0, 4499))) << x;
		ASSERT_EQ(Bits(FastCos(x)), Bits(ReferenceInterpolate(x, L_SineTableDetail::CosineOffset, 3600))) << x;
	}
}

// The batch forms give each angle's single-call value, bit for bit, also for counts that leave
// a tail.
TEST_F(SineTable, BatchFormsGiveTheSingleCallValues)
{
	const std::vector<float> angles = BoundaryAngles();
	for (const size_t count : {angles.size(), angles.size() - 1, size_t(3), size_t(0)})
	{
		std::vector<float> sines(count + 1, 7.0f), cosines(count + 1, 7.0f);
		FastSinBatch(angles.data(), sines.data(), count);
		FastCosBatch(angles.data(), cosines.data(), count);
		for (size_t n = 0; n < count; ++n)
		{
			ASSERT_EQ(Bits(sines[n]), Bits(FastSin(angles[n]))) << angles[n];
			ASSERT_EQ(Bits(cosines[n]), Bits(FastCos(angles[n]))) << angles[n];
		}
		EXPECT_EQ(sines[count], 7.0f); // nothing written past the count
		EXPECT_EQ(cosines[count], 7.0f);
	}
	// Batches of four take the four-wide steps even where eight-wide ones are available.
	for (size_t n = 0; n + 4 <= angles.size(); n += 4)
	{
		float four[4];
		FastCosBatch(angles.data() + n, four, 4);
		for (size_t j = 0; j < 4; ++j)
			ASSERT_EQ(Bits(four[j]), Bits(FastCos(angles[n + j]))) << angles[n + j];
		FastSinBatch(angles.data() + n, four, 4);
		for (size_t j = 0; j < 4; ++j)
			ASSERT_EQ(Bits(four[j]), Bits(FastSin(angles[n + j]))) << angles[n + j];
	}
	std::vector<float> inPlace = angles; // the output may overwrite the input
	FastSinBatch(inPlace.data(), inPlace.data(), inPlace.size());
	for (size_t n = 0; n < angles.size(); ++n)
		ASSERT_EQ(Bits(inPlace[n]), Bits(FastSin(angles[n]))) << angles[n];
}
