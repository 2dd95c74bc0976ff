// Clocks: the millisecond tick count and the high-resolution counter, both on the monotonic
// clock. The tick count is truncated to 32 bits so that it wraps like the original's and the
// engine's unsigned tick differences keep working across the wrap.
#pragma once

#include <cstdint>

// Exported under its plain name: plug-ins import it from the program that loads them.
extern "C" uint32_t GetTickCount();

// Counter in ticks of QueryPerformanceFrequency; always succeeds on Linux.
bool QueryPerformanceCounter(int64_t* count);
bool QueryPerformanceFrequency(int64_t* frequency);

// Milliseconds of the monotonic clock before truncation; the tick count is this value modulo 2^32.
uint64_t MonotonicMilliseconds();
