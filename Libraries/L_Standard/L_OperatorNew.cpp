// The program's global operator new and delete: every allocation of the executable goes through
// the engine allocator, so that running out of memory ends in the fatal box.
#include "L_Memory.h"

#include <new>

void* operator new(size_t size) { return EngineAllocate(size); }
void* operator new[](size_t size) { return EngineAllocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return EngineAllocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return EngineAllocate(size); }
void* operator new(size_t size, std::align_val_t alignment) { return AlignedNew(size, size_t(alignment)); }
void* operator new[](size_t size, std::align_val_t alignment) { return AlignedNew(size, size_t(alignment)); }

void operator delete(void* block) noexcept { FreeMemory(block); }
void operator delete[](void* block) noexcept { FreeMemory(block); }
void operator delete(void* block, size_t) noexcept { FreeMemory(block); }
void operator delete[](void* block, size_t) noexcept { FreeMemory(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { FreeMemory(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { FreeMemory(block); }
void operator delete(void* block, std::align_val_t) noexcept { AlignedFree(block); }
void operator delete[](void* block, std::align_val_t) noexcept { AlignedFree(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { AlignedFree(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { AlignedFree(block); }
