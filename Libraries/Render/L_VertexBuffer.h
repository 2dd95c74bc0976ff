// Vertex buffers: a record per device buffer with its format, kept in a pool by
// L_VertexBufferManager (handles) or used directly as the rasterizer's predefined buffers. The
// record keeps what it needs to re-create the buffer empty after a device reset.
#pragma once

#include "L_ResourcePool.h"
#include "RenderDevice.h"

class L_VertexBuffer
{
public:
	bool Create(uint32_t vertexCount, uint32_t fvf, uint32_t stride, bool dynamic, bool writeOnly);
	void Kill(); // releases and clears the record
	bool Restore(); // re-creates an empty buffer from the kept values
	void ReleaseBuffer(); // releases the device buffer, keeps the values

	// Lock results point at the first vertex asked for; null on failure.
	void* Lock(uint32_t flags);
	void* LockRange(uint32_t first, uint32_t count, uint32_t flags);
	void Unlock();
	void* Direct3DLock(uint32_t first, uint32_t count, uint32_t flags);

	void SetStreamSource(uint32_t stream);
	void SetFVFFlags();

	RenderVertexBuffer* buffer = nullptr;
	uint32_t fvf = 0;
	uint32_t stride = 0;
	uint32_t vertexCount = 0;
	bool dynamic = false;
	bool writeOnly = false;
	bool locked = false;
};

class L_VertexBufferManager
{
public:
	static constexpr uint32_t PoolSize = 8192;
	static constexpr uint32_t PredefinedCount = 26;

	static void Init();
	static void Kill();
	static HLVERTEXBUFFER CreateDynamic(uint32_t fvf, uint32_t stride, uint32_t vertexCount, bool writeOnly);
	static HLVERTEXBUFFER CreateStatic(uint32_t fvf, uint32_t stride, uint32_t vertexCount, bool writeOnly);
	static void Release(HLVERTEXBUFFER handle);
	static void ReleaseAll();
	static void RestoreAll();
	static bool CreatePredefined(uint32_t number, uint32_t vertexCount, uint32_t fvf, uint32_t stride);
	static L_VertexBuffer* GetPredefined(uint32_t number);
	static L_VertexBuffer* GetObject(HLVERTEXBUFFER handle);
	static uint32_t GetUsedCount();
};
