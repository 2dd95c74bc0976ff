/*
 * Creates, locks and binds Direct3D vertex buffers, and remembers which one each stream holds so
 * that repeated binds cost no device call. Records come from the handle pool or from the fixed
 * predefined array, and both go through the same Create, ReleaseBuffer and Restore. The shared
 * state is g_rasterizer.streams: whatever changes or frees a buffer clears its entries there, and
 * SetStreamSource fills them. A draw fills the buffer through Lock and Unlock, binds it with
 * SetStreamSource, then calls SetFVFFlags, which reads the format from stream 0.
 */
#include "L_VertexBuffer.h"

#include "L_Rasterizer.h"
#include "L_VertexShaderManager.h"
#include "RasterizerState.h"

constexpr uint32_t L_Rasterizer_VertexShaderSlots = L_VertexShaderManager::SlotCount;

namespace
{
L_ResourcePool<L_VertexBuffer, HLVERTEXBUFFER> g_pool;
L_VertexBuffer g_predefined[L_VertexBufferManager::PredefinedCount];

// A stream that held this buffer must bind it again: its contents or the buffer changed.
void ForgetStreams(const L_VertexBuffer* buffer)
{
	// SetStreamSource skips the device call when a stream already names this record. A stale entry
	// would leave the old device buffer bound after the record got a new one.
	for (L_VertexBuffer*& bound : g_rasterizer.streams)
		if (bound == buffer)
			bound = nullptr;
}

HLVERTEXBUFFER CreatePooled(uint32_t fvf, uint32_t stride, uint32_t vertexCount, bool dynamic, bool writeOnly)
{
	L_VertexBuffer* record = g_pool.FirstFree();
	if (record == nullptr)
		return nullptr;
	L_Rasterizer::WaitWhileDeviceLost();
	// The record is claimed by Use only after Create succeeds, so a failure takes nothing from the
	// pool.
	if (!record->Create(vertexCount, fvf, stride, dynamic, writeOnly))
		return nullptr;
	return g_pool.Use();
}
}

bool L_VertexBuffer::Create(uint32_t count, uint32_t format, uint32_t size, bool isDynamic, bool isWriteOnly)
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (device == nullptr)
		return false;
	// The arguments are copies, so Kill can clear the fields even when Restore passed those same
	// fields in. The old buffer is gone even if the new values are then refused.
	if (buffer != nullptr)
		Kill();
	// The byte size must fit the device's 32-bit length: a wrapped one would make a small
	// buffer that every lock of the whole count writes past.
	if (format == 0 || size == 0 || count == 0 || count > UINT32_MAX / size)
		return false;
	const uint32_t usage = (isDynamic ? D3DUSAGE_DYNAMIC : 0) | (isWriteOnly ? D3DUSAGE_WRITEONLY : 0);
	// Direct3D 9 does not allow dynamic usage in the managed pool, so dynamic buffers go to the
	// default pool.
	const HRESULT result = device->CreateVertexBuffer(count * size, usage, format, isDynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &buffer);
	if (FAILED(result))
	{
		buffer = nullptr;
		L_Rasterizer::ReportError(L_RasterizerError::VertexBufferCreate_CreateVertexBuffer, result);
		return false;
	}
	// The values are stored only on success. When Restore fails after ReleaseBuffer, the earlier
	// values therefore remain and Restore can be tried again.
	fvf = format;
	stride = size;
	vertexCount = count;
	dynamic = isDynamic;
	writeOnly = isWriteOnly;
	locked = false;
	return true;
}

void L_VertexBuffer::ReleaseBuffer()
{
	ForgetStreams(this);
	if (buffer == nullptr)
		return;
	const HRESULT result = buffer->Release();
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::VertexBufferReleaseBuffer_ReleaseVertexBuffer, result);
	buffer = nullptr;
	locked = false;
}

void L_VertexBuffer::Kill()
{
	// The release must come before the fields are reset, or the only pointer to the device buffer
	// would be lost.
	ReleaseBuffer();
	*this = L_VertexBuffer();
}

bool L_VertexBuffer::Restore()
{
	// A count of 0 marks a record that was never created or was killed, which is how RestoreAll
	// passes over unused predefined buffers.
	if (vertexCount == 0)
		return false;
	L_Rasterizer::WaitWhileDeviceLost();
	return Create(vertexCount, fvf, stride, dynamic, writeOnly);
}

void* L_VertexBuffer::Lock(uint32_t flags)
{
	return LockRange(0, vertexCount, flags);
}

void* L_VertexBuffer::LockRange(uint32_t first, uint32_t count, uint32_t flags)
{
	// A second lock is refused until Unlock clears the flag.
	if (buffer == nullptr || locked)
		return nullptr;
	L_Rasterizer::WaitWhileDeviceLost();
	// Discarding and no-overwrite mean something only to dynamic buffers.
	flags = dynamic ? flags | D3DLOCK_NOSYSLOCK : 0;
	// Subtracting avoids the wrap that first + count could have. With 100 vertices, first 90 and
	// count 20, 20 is more than the 10 left and the call returns null.
	if (first > vertexCount || count > vertexCount - first)
		return nullptr;
	if (g_rasterizer.streams[0] == this)
		g_rasterizer.streams[0] = nullptr;
	return Direct3DLock(first, count, flags);
}

void* L_VertexBuffer::Direct3DLock(uint32_t first, uint32_t count, uint32_t flags)
{
	// Direct3D takes a zero offset with a zero size as a request for the whole buffer, so an empty
	// range is turned away here.
	if (count == 0 || buffer == nullptr)
		return nullptr;
	void* data = nullptr;
	// Vertices become bytes: first 10 and count 4 with a stride of 32 lock 128 bytes from byte
	// 320. The range is not checked here; LockRange does that before calling.
	const HRESULT result = buffer->Lock(first * stride, count * stride, &data, flags);
	if (FAILED(result))
	{
		L_Rasterizer::ReportError(L_RasterizerError::VertexBufferDirect3DLock_LockVertexBuffer, result);
		return nullptr;
	}
	locked = true;
	return data;
}

void L_VertexBuffer::Unlock()
{
	if (!locked || buffer == nullptr)
		return;
	const HRESULT result = buffer->Unlock();
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::VertexBufferUnlock_UnlockVertexBuffer, result);
	locked = false;
}

void L_VertexBuffer::SetStreamSource(uint32_t stream)
{
	if (stream > 15 || g_rasterizer.streams[stream] == this)
		return;
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (device == nullptr)
		return;
	g_rasterizer.streams[stream] = this;
	const HRESULT result = device->SetStreamSource(stream, buffer, 0, stride);
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::VertexBufferSetStreamSource_SetStreamSource, result);
}

void L_VertexBuffer::SetFVFFlags()
{
	RasterizerState& r = g_rasterizer;
	// While a shader slot is selected its declaration feeds the device.
	if ((r.vertexShaderSlot > 0 && r.vertexShaderSlot < L_Rasterizer_VertexShaderSlots) || r.device == nullptr)
		return;
	// Slot 0 and the forgotten slot, 12, both get here, and clearing the shader puts the device on
	// the fixed pipeline.
	HRESULT result = r.device->SetVertexShader(nullptr);
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::VertexBufferSetFVFFlags_SetVertexShader, result);
	// Stream 0 must be bound first. LockRange clears its entry when it locks that buffer, and
	// without a new bind the format here would be 0.
	const uint32_t format = r.streams[0] != nullptr ? r.streams[0]->fvf : 0;
	if (r.fvf == format)
		return;
	result = r.device->SetFVF(format);
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::VertexBufferSetFVFFlags_SetFVF, result);
	// SetFVF replaces the device's current vertex declaration, so the remembered one no longer
	// holds.
	r.declaration = nullptr;
	r.fvf = format;
}

// L_VertexBufferManager

void L_VertexBufferManager::Init()
{
	g_pool.Create(PoolSize);
	for (L_VertexBuffer*& stream : g_rasterizer.streams)
		stream = nullptr;
}

void L_VertexBufferManager::Kill()
{
	g_pool.ForEachUsed([](HLVERTEXBUFFER, L_VertexBuffer& record)
		{ record.Kill(); });
	g_pool.Free();
	for (L_VertexBuffer& record : g_predefined)
		record.Kill();
}

HLVERTEXBUFFER L_VertexBufferManager::CreateDynamic(uint32_t fvf, uint32_t stride, uint32_t vertexCount, bool writeOnly)
{
	return CreatePooled(fvf, stride, vertexCount, true, writeOnly);
}

HLVERTEXBUFFER L_VertexBufferManager::CreateStatic(uint32_t fvf, uint32_t stride, uint32_t vertexCount, bool writeOnly)
{
	return CreatePooled(fvf, stride, vertexCount, false, writeOnly);
}

void L_VertexBufferManager::Release(HLVERTEXBUFFER handle)
{
	// While the rasterizer is not ready the handle stays in use and its record is left alone.
	if (g_pool.ObjectOf(handle) == nullptr || !L_Rasterizer::IsReady())
		return;
	g_pool.ObjectOf(handle)->Kill();
	g_pool.Unuse(handle);
}

// Static buffers are released here too, so after RestoreAll their owners must fill them again as
// well as the dynamic ones.
void L_VertexBufferManager::ReleaseAll()
{
	g_pool.ForEachUsed([](HLVERTEXBUFFER, L_VertexBuffer& record)
		{ record.ReleaseBuffer(); });
	for (L_VertexBuffer& record : g_predefined)
		record.ReleaseBuffer();
}

void L_VertexBufferManager::RestoreAll()
{
	g_pool.ForEachUsed([](HLVERTEXBUFFER, L_VertexBuffer& record)
		{ record.Restore(); });
	for (L_VertexBuffer& record : g_predefined)
		record.Restore();
}

bool L_VertexBufferManager::CreatePredefined(uint32_t number, uint32_t vertexCount, uint32_t fvf, uint32_t stride)
{
	if (number >= PredefinedCount)
		return false;
	L_Rasterizer::WaitWhileDeviceLost();
	// Predefined buffers are always dynamic and write-only; creating a number again replaces its
	// buffer.
	return g_predefined[number].Create(vertexCount, fvf, stride, true, true);
}

L_VertexBuffer* L_VertexBufferManager::GetPredefined(uint32_t number)
{
	// The record is returned even if no buffer was created for it; locking it then gives null.
	return number < PredefinedCount ? &g_predefined[number] : nullptr;
}

L_VertexBuffer* L_VertexBufferManager::GetObject(HLVERTEXBUFFER handle)
{
	return g_pool.ObjectOf(handle);
}

uint32_t L_VertexBufferManager::GetUsedCount()
{
	return g_pool.UsedCount();
}
