#include "RealTimeWait.h"
#include "StreamTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
void CountTick(void* user)
{
	static_cast<std::atomic<int>*>(user)->fetch_add(1);
}

// Waits for the timer thread to have run at least count ticks.
bool WaitForTicks(const std::atomic<int>& ticks, int count)
{
	return WaitUntil([&]
		{ return ticks.load() >= count; });
}
}

TEST(StreamTimer, TicksOncePerPeriodOfTheInjectedClock)
{
	ManualTimerClock clock(1000);
	StreamTimer timer(clock);
	std::atomic<int> ticks{0};
	ASSERT_TRUE(timer.Start(40, &CountTick, &ticks));
	EXPECT_FALSE(timer.Start(40, &CountTick, &ticks)) << "already running";

	// The pauses below only give a wrong tick the chance to happen; at any speed a right timer
	// passes them.
	clock.Advance(39);
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_EQ(ticks.load(), 0);
	clock.Advance(1);
	EXPECT_TRUE(WaitForTicks(ticks, 1));
	clock.Advance(40);
	EXPECT_TRUE(WaitForTicks(ticks, 2));
	// A clock that jumps far ahead gives one late tick, not a burst of catch-up ticks.
	clock.Advance(400);
	EXPECT_TRUE(WaitForTicks(ticks, 3));
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_LE(ticks.load(), 4);

	timer.Stop();
	EXPECT_FALSE(timer.IsRunning());
	const int stopped = ticks.load();
	clock.Advance(400);
	std::this_thread::sleep_for(std::chrono::milliseconds(10));
	EXPECT_EQ(ticks.load(), stopped);
}

TEST(StreamTimer, RunsOnTheSteadyClockAndRefusesBadArguments)
{
	StreamTimer timer;
	std::atomic<int> ticks{0};
	EXPECT_FALSE(timer.Start(0, &CountTick, &ticks));
	EXPECT_FALSE(timer.Start(5, nullptr, &ticks));
	ASSERT_TRUE(timer.Start(5, &CountTick, &ticks));
	EXPECT_TRUE(WaitForTicks(ticks, 3));
	timer.Stop();
	timer.Stop();

	EXPECT_EQ(StreamTimer::ClampPeriod(0), StreamTimer::MinimumPeriod);
	EXPECT_EQ(StreamTimer::ClampPeriod(40), 40u);
	EXPECT_EQ(StreamTimer::ClampPeriod(0xFFFFFFFF), StreamTimer::MaximumPeriod);
}
