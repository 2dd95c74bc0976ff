#include "L_Random.h"
#include "L_Timer.h"
#include "PlatformTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>
#include <sstream>
#include <thread>

namespace
{
// A reference MT19937 whose state is the engine's seeding of the given seed: the library
// generator reads a state of 624 words and twists it before its first output, as the engine's
// first draw does.
std::mt19937 ReferenceWithEngineSeeding(uint32_t seed)
{
	std::ostringstream text;
	uint32_t x = seed | 1u;
	for (int i = 0; i < 624; ++i)
	{
		text << x << ' ';
		x *= 69069u;
	}
	std::mt19937 reference;
	std::istringstream input(text.str());
	input >> reference;
	return reference;
}
}

TEST(Random, MatchesAnIndependentMersenneTwisterForSeveralSeeds)
{
	for (uint32_t seed : {12345u, 1u, 4357u, 0xFFFFFFFFu, 2024u})
	{
		L_Random random;
		random.Seed(seed);
		std::mt19937 reference = ReferenceWithEngineSeeding(seed);
		for (int i = 0; i < 2000; ++i) // three reloads
			ASSERT_EQ(random.Next(), reference()) << "seed " << seed << " draw " << i;
	}
	L_Random constructed;
	std::mt19937 reference = ReferenceWithEngineSeeding(12345);
	EXPECT_EQ(constructed.Next(), reference());
}

TEST(Random, SeedIsMadeOddAndDrawsAreCounted)
{
	L_Random a, b;
	a.Seed(12344);
	b.Seed(12345);
	for (int i = 0; i < 10; ++i)
		EXPECT_EQ(a.Next(), b.Next());
	EXPECT_EQ(a.DrawCount(), 10u);

	EXPECT_EQ(a.NextBelow(0), 0u);
	EXPECT_EQ(a.RangeInt(5, 5), 5);
	EXPECT_EQ(a.DrawCount(), 10u) << "neither draws";
	a.NextBelow(7);
	a.RangeFloat(0, 1);
	EXPECT_EQ(a.DrawCount(), 12u);
	a.Seed(3);
	EXPECT_EQ(a.DrawCount(), 0u);
}

TEST(Random, RangesIncludeBothEnds)
{
	L_Random random;
	bool seen[2] = {};
	int lowest = 100, highest = -100;
	for (int i = 0; i < 2000; ++i)
	{
		const int bit = random.RangeInt(0, 1);
		ASSERT_TRUE(bit == 0 || bit == 1);
		seen[bit] = true;
		const int value = random.RangeInt(-3, 3);
		lowest = std::min(lowest, value);
		highest = std::max(highest, value);
		const float f = random.RangeFloat(2.0f, 4.0f);
		ASSERT_GE(f, 2.0f);
		ASSERT_LE(f, 4.0f);
		ASSERT_LT(random.NextBelow(10), 10u);
	}
	EXPECT_TRUE(seen[0] && seen[1]);
	EXPECT_EQ(lowest, -3);
	EXPECT_EQ(highest, 3);
	// The full int range wraps its span to 0 in unsigned arithmetic: NextBelow(0) answers 0.
	EXPECT_EQ(random.RangeInt(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()), std::numeric_limits<int>::min());
}

TEST(Timer, TickDifferencesAcrossTheWrap)
{
	EXPECT_EQ(TickDifference(10, 25), 15u);
	EXPECT_EQ(TickDifference(0xFFFFFFF0u, 16), 31u); // one less than the plain difference
	EXPECT_EQ(TickDelta64(5, 10), 5);
	EXPECT_EQ(TickDelta64(10, 5), int64_t((uint64_t(1) << 63) - 6));
}

TEST(Timer, CountsWholeMillisecondsFromStart)
{
	// Each reading is bracketed by the monotonic clock read around it, so the bounds hold however
	// long a busy machine takes between two lines. A reading may be one more than the bracket: both
	// sides are whole milliseconds cut from finer counts.
	const uint64_t before = MonotonicMilliseconds();
	L_Timer timer;
	const int64_t first = timer.GetTime();
	EXPECT_GE(first, 0);
	EXPECT_LE(first, int64_t(MonotonicMilliseconds() - before) + 1);
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	const int64_t later = timer.GetTime();
	EXPECT_GE(later - first, 29) << "a sleep lasts at least as long as asked";
	const uint64_t restarted = MonotonicMilliseconds();
	timer.Start();
	const int64_t fresh = timer.GetTime();
	EXPECT_LE(fresh, int64_t(MonotonicMilliseconds() - restarted) + 1);
	timer.Stop();
	EXPECT_EQ(timer.ReadMilliseconds(), 0) << "a stopped timer has no rate";
	EXPECT_EQ(timer.GetTime(), 0);
}
