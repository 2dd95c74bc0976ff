/*
 * Derives milliseconds and the performance counter from one CLOCK_MONOTONIC reading in
 * nanoseconds, which changes to the wall clock do not move.
 */
#include "PlatformTime.h"

#include <ctime>

namespace
{
constexpr int64_t NanosecondsPerSecond = 1000000000;

int64_t MonotonicNanoseconds()
{
	timespec now{};
	clock_gettime(CLOCK_MONOTONIC, &now);
	// Widened before multiplying; signed 64-bit nanoseconds last about 292 years.
	return int64_t(now.tv_sec) * NanosecondsPerSecond + now.tv_nsec;
}
}

uint64_t MonotonicMilliseconds()
{
	return uint64_t(MonotonicNanoseconds() / 1000000);
}

bool QueryPerformanceCounter(int64_t* count)
{
	if (count == nullptr)
		return false;
	*count = MonotonicNanoseconds();
	return true;
}

bool QueryPerformanceFrequency(int64_t* frequency)
{
	if (frequency == nullptr)
		return false;
	*frequency = NanosecondsPerSecond;
	return true;
}
