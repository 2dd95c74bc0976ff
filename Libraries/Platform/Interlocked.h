// Interlocked counters: atomic increment and decrement that return the new value, as the
// engine's nesting counters and reference counts expect.
#pragma once

#include <atomic>
#include <cstdint>

using InterlockedLong = std::atomic<int32_t>;

inline int32_t InterlockedIncrement(InterlockedLong& value) { return value.fetch_add(1) + 1; }
inline int32_t InterlockedDecrement(InterlockedLong& value) { return value.fetch_sub(1) - 1; }
inline int32_t InterlockedExchange(InterlockedLong& value, int32_t newValue) { return value.exchange(newValue); }
