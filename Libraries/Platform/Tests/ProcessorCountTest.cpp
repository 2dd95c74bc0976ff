// The processors a process may run on: its affinity mask, not the machine's count, which is
// what a process held to a few processors (taskset, a container, a CI slot) would otherwise
// start a thread for each of.
#include "ProcessorCount.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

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
		cpu_set_t mine;
		CPU_ZERO(&mine);
		if (sched_getaffinity(0, sizeof mine, &mine) != 0)
			return;
		int first = 0;
		while (first < CPU_SETSIZE && !CPU_ISSET(first, &mine))
			++first;
		cpu_set_t one;
		CPU_ZERO(&one);
		CPU_SET(first, &one);
		held = sched_setaffinity(0, sizeof one, &one);
		counted = MapProcessorReadings(ReadProcessorReadings());
	};
	std::thread(holdToOneAndCount).join();
	ASSERT_EQ(held, 0);
	EXPECT_EQ(counted, 1u);
}
