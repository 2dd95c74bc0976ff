// Whether this build can use the SSE routines at all. The math code still asks the processor
// switches of L_CPU.h at run time; on a build without SSE every SSE routine is its scalar
// counterpart, so callers never need to know. Defining L_NO_SSE builds the scalar forms here too.
#pragma once

#if defined(__SSE2__) && !defined(L_NO_SSE)
#define L_HAVE_SSE 1
#include <emmintrin.h>
#else
#define L_HAVE_SSE 0
#endif
