/*
 * Sends plain and aligned requests down one path: the test hook may refuse, then the heap is
 * asked, and a null block ends in the fatal error. Blocks must return through the release of their
 * own pair, FreeMemory or AlignedFree.
 */
#include "L_Memory.h"

#include "L_Fatal.h"
#include "PlatformMemory.h"

#include <atomic>
#include <cstdlib>

namespace
{
std::atomic<AllocationFailureHook> g_failureHook{nullptr};

bool ShouldFail(size_t size)
{
	AllocationFailureHook hook = g_failureHook.load(std::memory_order_relaxed);
	return hook != nullptr && hook(size);
}

// The fatal steps written out in place: when a debugger continues, the allocation returns null.
void* OutOfMemory()
{
	FatalError(u"Out of memory.", "EngineAllocate");
	return nullptr;
}
}

void* EngineAllocate(size_t size)
{
	// Done before the hook runs, so a hook sees 1 for an empty request.
	if (size == 0)
		size = 1;
	void* block = ShouldFail(size) ? nullptr : std::malloc(size);
	return block != nullptr ? block : OutOfMemory();
}

void FreeMemory(void* block)
{
	std::free(block);
}

void* AlignedNew(size_t size, size_t alignment)
{
	if (size == 0)
		size = 1;
	void* block = ShouldFail(size) ? nullptr : AlignedAlloc(size, alignment);
	return block != nullptr ? block : OutOfMemory();
}

void AlignedFree(void* block)
{
	AlignedRelease(block);
}

AllocationFailureHook SetAllocationFailureHook(AllocationFailureHook hook)
{
	// Returns the previous hook, so a test can put it back.
	return g_failureHook.exchange(hook);
}
