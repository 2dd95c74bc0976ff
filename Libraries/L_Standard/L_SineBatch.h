// The table sine and cosine of many angles at once: every output is the value FastSin or
// FastCos gives for its angle, bit for bit, but four angles share each step, which a loop of
// single calls cannot reach. For loops that need a whole row of sines (a grid's columns, a
// ring's corners).
#pragma once

#include <cstddef>

// out[i] = FastSin(radians[i]) for i below count; out may be radians itself.
void FastSinBatch(const float* radians, float* out, size_t count);
// out[i] = FastCos(radians[i]) for i below count; out may be radians itself.
void FastCosBatch(const float* radians, float* out, size_t count);
