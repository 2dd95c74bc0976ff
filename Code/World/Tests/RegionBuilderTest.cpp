// The region builder's steps.
#include "RegionBuilder.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>

namespace
{
// The score as the float unit computes it with every operation rounded toward zero.
uint32_t ScoreUnderTowardZero(uint32_t a, uint32_t b)
{
	const int previous = std::fegetround();
	std::fesetround(FE_TOWARDZERO);
	volatile float fa = float(a), fb = float(b);
	volatile float area = fa * fb;
	volatile float sum = fa + fb;
	volatile float sides = sum - 1.0f;
	volatile float half = 0.5f * sides;
	volatile float share = half / area;
	volatile float squareness = 1.0f - share;
	volatile float areaSquared = area * area;
	volatile float score = areaSquared * squareness;
	std::fesetround(previous);
	const uint32_t truncated = uint32_t(score);
	return truncated == 0 ? 1 : truncated;
}
}

TEST(RegionBuilderTest, ScoreRoundsEveryStepTowardZero)
{
	EXPECT_EQ(RegionBuilder::Score(3, 4), 108u);
	EXPECT_EQ(RegionBuilder::Score(2, 6), 101u); // exact arithmetic gives 102
	EXPECT_EQ(RegionBuilder::Score(6, 2), 101u);
	EXPECT_EQ(RegionBuilder::Score(1, 1), 1u); // 1 x 1 computes 0.5, truncated to 0
	for (uint32_t a = 1; a <= 64; ++a)
		for (uint32_t b = 1; b <= 64; ++b)
			ASSERT_EQ(RegionBuilder::Score(a, b), ScoreUnderTowardZero(a, b)) << a << " x " << b;
	// The process's rounding mode plays no part.
	std::fesetround(FE_UPWARD);
	const uint32_t upward = RegionBuilder::Score(2, 6);
	std::fesetround(FE_TONEAREST);
	EXPECT_EQ(upward, 101u);
}
