/*
 * Uses posix_memalign, whose blocks free can release; it rejects alignments below a pointer's
 * size, so those are raised.
 */
#include "PlatformMemory.h"

#include <cstdlib>

void* AlignedAlloc(size_t size, size_t alignment)
{
	if (alignment < sizeof(void*))
		alignment = sizeof(void*);
	void* block = nullptr;
	if (posix_memalign(&block, alignment, size) != 0)
		return nullptr;
	return block;
}

void AlignedRelease(void* block)
{
	std::free(block);
}
