/*
 * Creates, locks, binds and releases 16-bit index buffers, either in pooled records reached by
 * handle or in a fixed array reached by number. g_rasterizer.indices remembers the record bound
 * last so that SetIndices can skip a repeated bind; releasing or locking a record clears that
 * memory. ReleaseAll drops the device buffers but keeps each record's size and flags, from which
 * RestoreAll makes them again.
 */
#include "L_IndexBuffer.h"

#include "L_Rasterizer.h"
#include "RasterizerState.h"

namespace
{
L_ResourcePool<L_IndexBuffer, HLINDEXBUFFER> g_pool;
L_IndexBuffer g_predefined[L_IndexBufferManager::PredefinedCount];

HLINDEXBUFFER CreatePooled(uint32_t indexCount, bool dynamic, bool writeOnly)
{
	// The record is claimed by Use only after Create has succeeded, so a failure leaves the pool
	// as it was.
	L_IndexBuffer* record = g_pool.FirstFree();
	if (record == nullptr)
		return nullptr;
	L_Rasterizer::WaitWhileDeviceLost();
	if (!record->Create(indexCount, dynamic, writeOnly))
		return nullptr;
	return g_pool.Use();
}
}

bool L_IndexBuffer::Create(uint32_t count, bool isDynamic, bool isWriteOnly)
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (device == nullptr)
		return false;
	// Kill wipes the record, but the arguments are copies, so Restore can pass the record's own
	// fields.
	if (buffer != nullptr)
		Kill();
	// 16-bit indices: a count whose byte size wraps would make a small buffer.
	if (count == 0 || count > UINT32_MAX / 2)
		return false;
	const uint32_t usage = (isDynamic ? D3DUSAGE_DYNAMIC : 0) | (isWriteOnly ? D3DUSAGE_WRITEONLY : 0);
	// Direct3D keeps a system-memory copy of managed buffers, but does not allow dynamic usage in
	// that pool, so dynamic buffers go to the default pool, whose contents a device reset loses.
	const HRESULT result = device->CreateIndexBuffer(count * 2, usage, D3DFMT_INDEX16, isDynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &buffer);
	if (FAILED(result))
	{
		buffer = nullptr;
		L_Rasterizer::ReportError(L_RasterizerError::IndexBufferCreate_CreateIndexBuffer, result);
		return false;
	}
	indexCount = count;
	dynamic = isDynamic;
	writeOnly = isWriteOnly;
	locked = false;
	return true;
}

void L_IndexBuffer::ReleaseBuffer()
{
	// Otherwise a new buffer made in the same record would look bound already, and SetIndices
	// would skip it.
	if (g_rasterizer.indices == this)
		g_rasterizer.indices = nullptr;
	if (buffer == nullptr)
		return;
	const HRESULT result = buffer->Release();
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::IndexBufferReleaseBuffer_ReleaseIndexBuffer, result);
	buffer = nullptr;
	locked = false;
}

void L_IndexBuffer::Kill()
{
	// The device buffer must go first, because the assignment below drops the pointer to it.
	ReleaseBuffer();
	*this = L_IndexBuffer();
}

bool L_IndexBuffer::Restore()
{
	// A count of 0 marks a record that holds no buffer description, such as an unused predefined
	// one. When creation fails after ReleaseBuffer, the count and flags remain, so a later Restore
	// can try again.
	if (indexCount == 0)
		return false;
	L_Rasterizer::WaitWhileDeviceLost();
	return Create(indexCount, dynamic, writeOnly);
}

uint16_t* L_IndexBuffer::Lock(uint32_t flags)
{
	return LockRange(0, indexCount, flags);
}

uint16_t* L_IndexBuffer::LockRange(uint32_t first, uint32_t count, uint32_t flags)
{
	if (buffer == nullptr || locked)
		return nullptr;
	L_Rasterizer::WaitWhileDeviceLost();
	// Discard and no-overwrite locks are valid for dynamic buffers only, so a static buffer
	// ignores the caller's flags.
	flags = dynamic ? flags | D3DLOCK_NOSYSLOCK : 0;
	// Compared by subtraction because first + count could wrap. With 100 indices, a range of 20
	// from 90 fails, since 20 is more than the 10 left.
	if (first > indexCount || count > indexCount - first)
		return nullptr;
	// Forgetting the binding makes the next SetIndices send the buffer to the device again.
	if (g_rasterizer.indices == this)
		g_rasterizer.indices = nullptr;
	return Direct3DLock(first, count, flags);
}

uint16_t* L_IndexBuffer::Direct3DLock(uint32_t first, uint32_t count, uint32_t flags)
{
	// Direct3D takes an offset and size of 0 as a request for the whole buffer, so an empty range
	// is turned away here.
	if (count == 0 || buffer == nullptr)
		return nullptr;
	void* data = nullptr;
	const HRESULT result = buffer->Lock(first * 2, count * 2, &data, flags);
	if (FAILED(result))
	{
		L_Rasterizer::ReportError(L_RasterizerError::IndexBufferDirect3DLock_LockIndexBuffer, result);
		return nullptr;
	}
	locked = true;
	return static_cast<uint16_t*>(data);
}

void L_IndexBuffer::Unlock()
{
	if (!locked || buffer == nullptr)
		return;
	const HRESULT result = buffer->Unlock();
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::IndexBufferUnlock_UnlockIndexBuffer, result);
	// Cleared even when the device reports an error, so that the record can be locked again.
	locked = false;
}

void L_IndexBuffer::SetIndices()
{
	if (g_rasterizer.indices == this)
		return;
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (device == nullptr)
		return;
	g_rasterizer.indices = this;
	const HRESULT result = device->SetIndices(buffer);
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::IndexBufferSetIndices_SetIndices, result);
}

// L_IndexBufferManager

void L_IndexBufferManager::Init()
{
	g_pool.Create(PoolSize);
	g_rasterizer.indices = nullptr;
}

void L_IndexBufferManager::Kill()
{
	// Records give up their device buffers before the pool that holds them is freed.
	g_pool.ForEachUsed([](HLINDEXBUFFER, L_IndexBuffer& record)
		{ record.Kill(); });
	g_pool.Free();
	for (L_IndexBuffer& record : g_predefined)
		record.Kill();
}

HLINDEXBUFFER L_IndexBufferManager::CreateDynamic(uint32_t indexCount, bool writeOnly)
{
	return CreatePooled(indexCount, true, writeOnly);
}

HLINDEXBUFFER L_IndexBufferManager::CreateStatic(uint32_t indexCount, bool writeOnly)
{
	return CreatePooled(indexCount, false, writeOnly);
}

void L_IndexBufferManager::Release(HLINDEXBUFFER handle)
{
	// While the rasterizer is not ready the call does nothing, and the handle stays in use.
	if (g_pool.ObjectOf(handle) == nullptr || !L_Rasterizer::IsReady())
		return;
	g_pool.ObjectOf(handle)->Kill();
	g_pool.Unuse(handle);
}

void L_IndexBufferManager::ReleaseAll()
{
	// Handles stay valid, since the records remain in use and lose just their device buffers.
	g_pool.ForEachUsed([](HLINDEXBUFFER, L_IndexBuffer& record)
		{ record.ReleaseBuffer(); });
	for (L_IndexBuffer& record : g_predefined)
		record.ReleaseBuffer();
}

void L_IndexBufferManager::RestoreAll()
{
	g_pool.ForEachUsed([](HLINDEXBUFFER, L_IndexBuffer& record)
		{ record.Restore(); });
	for (L_IndexBuffer& record : g_predefined)
		record.Restore();
}

bool L_IndexBufferManager::CreatePredefined(uint32_t number, uint32_t indexCount)
{
	if (number >= PredefinedCount)
		return false;
	L_Rasterizer::WaitWhileDeviceLost();
	// Predefined buffers are dynamic and write-only; creating a number again replaces its earlier
	// buffer.
	return g_predefined[number].Create(indexCount, true, true);
}

L_IndexBuffer* L_IndexBufferManager::GetPredefined(uint32_t number)
{
	return number < PredefinedCount ? &g_predefined[number] : nullptr;
}

L_IndexBuffer* L_IndexBufferManager::GetObject(HLINDEXBUFFER handle)
{
	return g_pool.ObjectOf(handle);
}

uint32_t L_IndexBufferManager::GetUsedCount()
{
	return g_pool.UsedCount();
}
