// Clocks: the millisecond tick count and the high-resolution counter, both on the monotonic
// clock. The tick count is truncated to 32 bits so that it wraps like the original's and the
// engine's unsigned tick differences keep working across the wrap.
#pragma once

#include <cstdint>

// Exported under its plain name: plug-ins import it from the program that loads them.
extern "C" uint32_t GetTickCount();

// Where GetTickCount takes its answer from: the monotonic clock unless a program installs a
// source of its own (the stand-in game host gives its plug-ins a clock it moves). Installing a
// null source, or removing the context that is installed, goes back to the monotonic clock.
// Both live beside GetTickCount, in executables only.
using TickCountSource = uint32_t (*)(void* context);
void InstallTickCountSource(TickCountSource source, void* context);
void RemoveTickCountSource(void* context); // only when context's source is the installed one

// Counter in ticks of QueryPerformanceFrequency; always succeeds on Linux.
bool QueryPerformanceCounter(int64_t* count);
bool QueryPerformanceFrequency(int64_t* frequency);

// Milliseconds of the monotonic clock before truncation; the tick count is this value modulo 2^32.
uint64_t MonotonicMilliseconds();
