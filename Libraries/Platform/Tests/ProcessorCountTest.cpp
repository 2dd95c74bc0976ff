// The processors a process may run on: its affinity mask, not the machine's count, which is
// what a process held to a few processors (taskset, a container, a CI slot) would otherwise
// start a thread for each of.
#include "ProcessorCount.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
// The first count processors of those the calling thread may run on now; false when it may run
// on fewer.
bool FirstProcessorsAllowed(int count, cpu_set_t& held)
{
	CPU_ZERO(&held);
	cpu_set_t mine;
	CPU_ZERO(&mine);
	if (sched_getaffinity(0, sizeof mine, &mine) != 0)
		return false;
	for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&held) < count; ++cpu)
		if (CPU_ISSET(cpu, &mine))
			CPU_SET(cpu, &held);
	return CPU_COUNT(&held) == count;
}

// The process held to the processors before anything in it asked for the count, then the count
// it asks for, on stderr, where the parent reads it.
[[noreturn]] void HoldThenReportUsableProcessors(const cpu_set_t& held)
{
	if (sched_setaffinity(0, sizeof held, &held) != 0)
	{
		std::fputs("the process could not be held\n", stderr);
		std::_Exit(1);
	}
	std::fprintf(stderr, "usable processors: %u\n", UsableProcessorCount());
	std::_Exit(0);
}
} // namespace

TEST(ProcessorCount, TheAffinityMaskDecidesAndTheMachinesCountStandsInWhenItCannot)
{
	const struct
	{
		const char* name;
		ProcessorReadings readings;
		uint32_t processors;
	} cases[] = {
		{"held to one of eight", {true, {0x1}, 8}, 1},
		{"held to two that are not the first", {true, {0x30}, 8}, 2},
		{"every one of eight", {true, {0xFF}, 8}, 8},
		{"processors past the first word", {true, {0x0, 0x1, 0x8000000000000000u}, 256}, 2},
		{"a mask that could not be read", {false, {0x1}, 8}, 8},
		{"a mask that names none", {true, {0x0, 0x0}, 6}, 6},
		{"nothing known", {false, {}, 0}, 1},
	};
	for (const auto& c : cases)
		EXPECT_EQ(MapProcessorReadings(c.readings), c.processors) << c.name;
}

// The reading is the calling thread's mask, which the threads it starts inherit: a thread held
// to one processor counts one, however many the machine has.
TEST(ProcessorCount, AThreadHeldToOneProcessorCountsOne)
{
	uint32_t counted = 0;
	int held = -1;
	// Held to the first processor it may run on now.
	const auto holdToOneAndCount = [&]
	{
		cpu_set_t one;
		if (!FirstProcessorsAllowed(1, one))
			return;
		held = sched_setaffinity(0, sizeof one, &one);
		counted = MapProcessorReadings(ReadProcessorReadings());
	};
	std::thread(holdToOneAndCount).join();
	ASSERT_EQ(held, 0);
	EXPECT_EQ(counted, 1u);
}

// The count the whole run uses is read once, the first time it is asked, so only a process that
// has not asked yet shows what it makes of its mask: a fresh copy of this program (the death
// test's child, started anew from the program file) held to one processor, then to two, before
// it asks. Where this process may run on one processor only, the hold to two cannot be made.
TEST(ProcessorCountDeathTest, TheCountIsTheProcessorsTheProcessIsHeldToInAFreshProcess)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	for (const int count : {1, 2})
	{
		cpu_set_t held;
		if (!FirstProcessorsAllowed(count, held))
		{
			ASSERT_GT(count, 1) << "the mask of the processors this process may run on could not be read";
			GTEST_SKIP() << "this process may run on one processor only: the hold to two is not tried";
		}
		EXPECT_EXIT(HoldThenReportUsableProcessors(held), testing::ExitedWithCode(0), "^usable processors: " + std::to_string(count) + "\n$")
			<< "held to " << count;
	}
}
