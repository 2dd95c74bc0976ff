/*
 * Hands out texture handles from a fixed pool and, for textures loaded by number, shares one
 * handle among its users. Each creating call passes a small function to HandOut, which runs it on
 * the first free record and claims that record only on success. GetTexture adds a table of use
 * counts on top, and ReleaseTexture undoes both. The pool, table, archive pointer and scratch
 * buffer are file-wide state: Init must come before handles are asked for, and InitTextureTable
 * before GetTexture can return one. Around a device reset, ReleaseAllBuffers comes first and
 * RestoreAllBuffers after it.
 */
#include "L_TextureManager.h"

#include "L_CriticalSection.h"
#include "L_Rasterizer.h"
#include "L_String.h"

#include <vector>

namespace
{
struct TableSlot
{
	uint32_t uses;
	HLTEXTURE handle;
};

L_ResourcePool<L_Texture, HLTEXTURE> g_pool;
std::vector<TableSlot> g_table;
L_ArchiveStreamSource* g_archive = nullptr;
uint8_t* g_scratch = nullptr;
uint32_t g_scratchWidth = 0, g_scratchHeight = 0;
L_TextureManager::ForgetTextureCallback g_forget = nullptr;

L_CriticalSection& TextureLock()
{
	// A function-local static is built on the first call, so the lock is ready even for code that
	// runs during static initialization.
	static L_CriticalSection lock;
	return lock;
}

// Takes the first free record through operation; the record stays free when it fails.
template <typename Operation>
HLTEXTURE HandOut(bool locked, Operation operation)
{
	L_Texture* record = g_pool.FirstFree();
	if (record == nullptr)
		return nullptr;
	// The wait comes before the lock, so a loader held up here does not keep the others out.
	L_Rasterizer::WaitWhileDeviceLost();
	bool made;
	if (locked)
	{
		L_CriticalSectionLock hold(TextureLock());
		made = operation(*record);
	}
	else
		made = operation(*record);
	if (!made)
	{
		// A failed operation may leave the record partly filled; it is cleared because it stays
		// free for a later caller.
		record->Kill();
		return nullptr;
	}
	return g_pool.Use();
}

uint32_t ClampEdge(uint32_t edge)
{
	// 0 becomes 1 and 5000 becomes 4096, so the scratch buffer is never empty and peaks at 4096 *
	// 4096 * 4 = 67108864 bytes.
	return edge == 0 ? 1 : (edge > L_TextureManager::MaxScratchEdge ? L_TextureManager::MaxScratchEdge : edge);
}

bool IsDefaultPool(const L_Texture& texture)
{
	// Direct3D 9 refuses to reset a device while default-pool resources exist, so these kinds must
	// be released before it and made again after.
	return texture.renderTarget || texture.kind == L_Texture::KindDepthBuffer || texture.dynamic;
}
}

void L_TextureManager::Init()
{
	Kill();
	g_pool.Create(PoolSize);
	ReserveScratchBuffer(ScratchEdge, ScratchEdge);
}

void L_TextureManager::Kill()
{
	g_pool.ForEachUsed([](HLTEXTURE, L_Texture& record)
		{ record.Kill(); });
	g_pool.Free();
	FreeScratchBuffer();
	// The table may outlive the pool; its handles died with it.
	for (TableSlot& slot : g_table)
		slot = {0, nullptr};
}

void L_TextureManager::InitTextureTable(uint32_t count, L_ArchiveStreamSource* archive)
{
	FreeTextureTable();
	g_archive = archive;
	g_table.assign(count, TableSlot{0, nullptr});
}

// Drops only the slots and the borrowed archive pointer; textures already handed out stay in the
// pool until they are released or Kill runs.
void L_TextureManager::FreeTextureTable()
{
	g_table.clear();
	g_table.shrink_to_fit();
	g_archive = nullptr;
}

HLTEXTURE L_TextureManager::LoadTexture(const L_String& fileName)
{
	return HandOut(true, [&](L_Texture& record)
		{ return record.LoadFromFile(fileName, g_archive); });
}

HLTEXTURE L_TextureManager::GetTexture(uint32_t index)
{
	if (index >= g_table.size() || g_archive == nullptr)
		return nullptr;
	TableSlot& slot = g_table[index];
	// Three calls for one index load once and leave uses at 3. A failed load leaves the slot
	// empty, so the next call tries again.
	if (slot.handle != nullptr)
	{
		++slot.uses;
		return slot.handle;
	}
	HLTEXTURE handle = HandOut(true, [&](L_Texture& record)
		{ return record.LoadFromArchive(index, g_archive); });
	if (handle != nullptr)
		slot = {1, handle};
	return handle;
}

HLTEXTURE L_TextureManager::CreateTexture(uint32_t width, uint32_t height, D3DFORMAT format, bool renderTarget)
{
	return HandOut(true, [&](L_Texture& record)
		{ return record.Create(width, height, format, renderTarget, 1); });
}

HLTEXTURE L_TextureManager::CreateDynamicTexture(uint32_t width, uint32_t height, D3DFORMAT format)
{
	return HandOut(true, [&](L_Texture& record)
		{ return record.CreateDynamic(width, height, format); });
}

HLTEXTURE L_TextureManager::CreateCubeMap(uint32_t edge, D3DFORMAT format, bool renderTarget)
{
	return HandOut(false, [&](L_Texture& record)
		{ return record.CreateCubeMap(edge, format, renderTarget); });
}

void L_TextureManager::ReleaseTexture(HLTEXTURE handle)
{
	if (handle == nullptr || !L_Rasterizer::IsReady())
		return;
	L_Texture* record = g_pool.ObjectOf(handle);
	if (record == nullptr)
		return;
	// A negative tableIndex marks a texture outside the table. For a shared one, releases take
	// uses from 3 to 2 to 1, and the next release empties the slot and goes on to free the record.
	if (record->tableIndex >= 0 && uint32_t(record->tableIndex) < g_table.size())
	{
		TableSlot& slot = g_table[uint32_t(record->tableIndex)];
		if (slot.uses > 1)
		{
			--slot.uses;
			return;
		}
		slot = {0, nullptr};
	}
	record->Kill();
	// The callback runs before Unuse, so caches drop the handle while the pool cannot yet give it
	// to a new texture.
	if (g_forget != nullptr)
		g_forget(handle);
	g_pool.Unuse(handle);
}

L_Texture* L_TextureManager::GetObject(HLTEXTURE handle)
{
	return g_pool.ObjectOf(handle);
}

uint32_t L_TextureManager::GetUseCount(uint32_t index)
{
	return index < g_table.size() ? g_table[index].uses : 0;
}

uint32_t L_TextureManager::GetUsedCount()
{
	return g_pool.UsedCount();
}

void L_TextureManager::ReleaseAllBuffers()
{
	g_pool.ForEachUsed([](HLTEXTURE, L_Texture& record)
		{
		if (IsDefaultPool(record))
			record.ReleaseBuffer(); });
}

void L_TextureManager::RestoreAllBuffers()
{
	g_pool.ForEachUsed([](HLTEXTURE, L_Texture& record)
		{
		if (!IsDefaultPool(record))
			return;
		L_Rasterizer::WaitWhileDeviceLost();
		// The cube map test must come first: a render-target cube map would otherwise reach the
		// last branch and come back as a flat texture.
		if (record.kind == L_Texture::KindCubeMap)
			record.CreateCubeMap(record.width, record.format, record.renderTarget);
		else if (record.kind == L_Texture::KindDepthBuffer)
			record.CreateZBuffer(record.depthFormat, record.width, record.height);
		else if (record.dynamic)
			record.CreateDynamic(record.width, record.height, record.format);
		else
			record.Create(record.width, record.height, record.format, record.renderTarget, 1); });
}

void L_TextureManager::ReserveScratchBuffer(uint32_t width, uint32_t height)
{
	width = ClampEdge(width);
	height = ClampEdge(height);
	// Both edges must fit, not just the total size. With 512 x 512 held, asking for 1024 x 256
	// replaces the buffer, which loses its contents and makes earlier GetScratchBuffer pointers
	// invalid.
	if (g_scratch != nullptr && g_scratchWidth >= width && g_scratchHeight >= height)
		return;
	FreeScratchBuffer();
	g_scratch = new uint8_t[size_t(width) * height * 4];
	g_scratchWidth = width;
	g_scratchHeight = height;
}

void L_TextureManager::FreeScratchBuffer()
{
	delete[] g_scratch;
	g_scratch = nullptr;
	g_scratchWidth = g_scratchHeight = 0;
}

uint8_t* L_TextureManager::GetScratchBuffer()
{
	return g_scratch;
}

void L_TextureManager::GetScratchSize(uint32_t& width, uint32_t& height)
{
	width = g_scratchWidth;
	height = g_scratchHeight;
}

void L_TextureManager::SetForgetTextureCallback(ForgetTextureCallback callback)
{
	g_forget = callback;
}
