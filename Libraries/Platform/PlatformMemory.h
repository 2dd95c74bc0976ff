// Aligned heap blocks, in place of _aligned_malloc and _aligned_free.
#pragma once

#include <cstddef>

// Null on failure; alignment must be a power of two.
void* AlignedAlloc(size_t size, size_t alignment);
void AlignedRelease(void* block);
