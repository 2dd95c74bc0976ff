// The engine's allocation entry points. Exhaustion is never returned to a caller: it goes
// through the fatal path with "Out of memory.". The executables route the global operator new
// here; plug-ins keep the allocator of the process that loads them.
#pragma once

#include <cstddef>

// malloc of size bytes (1 when size is 0); fatal on failure. Returns null only when a debugger
// continued past the fatal breakpoint.
void* EngineAllocate(size_t size);

// The release that matches EngineAllocate, in a form that can be handed out as a callback.
void FreeMemory(void* block);

// An aligned block (1 byte when size is 0); every caller asks for 16 for L_Vector data.
void* AlignedNew(size_t size, size_t alignment);
void AlignedFree(void* block);

// Tests make allocations fail on demand: the hook sees each request and returns true to fail it.
using AllocationFailureHook = bool (*)(size_t size);
AllocationFailureHook SetAllocationFailureHook(AllocationFailureHook hook);
