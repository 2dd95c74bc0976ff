// Index buffers of 16-bit indices, pooled by L_IndexBufferManager or predefined, like the
// vertex buffers.
#pragma once

#include "L_ResourcePool.h"
#include "RenderDevice.h"

// One buffer and the description needed to make it again. A null buffer with a nonzero indexCount
// means released but restorable; Kill clears both.
class L_IndexBuffer
{
public:
	bool Create(uint32_t indexCount, bool dynamic, bool writeOnly);
	void Kill();
	bool Restore();
	void ReleaseBuffer();

	uint16_t* Lock(uint32_t flags);
	// first and count are in indices, not bytes. Null when the range does not fit or the buffer is
	// already locked.
	uint16_t* LockRange(uint32_t first, uint32_t count, uint32_t flags);
	void Unlock();
	uint16_t* Direct3DLock(uint32_t first, uint32_t count, uint32_t flags);

	void SetIndices();

	RenderIndexBuffer* buffer = nullptr;
	uint32_t indexCount = 0;
	bool dynamic = false;
	bool writeOnly = false;
	bool locked = false;
};

// Pooled buffers are known by handle and predefined ones by number; ReleaseAll and RestoreAll
// cover both.
class L_IndexBufferManager
{
public:
	static constexpr uint32_t PoolSize = 2048;
	static constexpr uint32_t PredefinedCount = 10;

	static void Init();
	static void Kill();
	static HLINDEXBUFFER CreateDynamic(uint32_t indexCount, bool writeOnly);
	static HLINDEXBUFFER CreateStatic(uint32_t indexCount, bool writeOnly);
	static void Release(HLINDEXBUFFER handle);
	static void ReleaseAll();
	static void RestoreAll();
	static bool CreatePredefined(uint32_t number, uint32_t indexCount);
	static L_IndexBuffer* GetPredefined(uint32_t number);
	static L_IndexBuffer* GetObject(HLINDEXBUFFER handle);
	static uint32_t GetUsedCount();
};
