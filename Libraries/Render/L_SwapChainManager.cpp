/*
 * Lends swap chain records from a fixed pool by handle; around a device reset, ReleaseAll goes
 * before and RestoreAll after.
 */
#include "L_SwapChainManager.h"

#include "RasterizerState.h"

namespace
{
L_ResourcePool<L_SwapChain, HLSWAPCHAIN> g_pool;
}

void L_SwapChainManager::Init()
{
	if (!L_Rasterizer::GetSettings().windowed)
		return;
	Kill();
	g_pool.Create(PoolSize);
}

void L_SwapChainManager::Kill()
{
	// Clear runs while the records still exist, since freeing the pool comes next.
	g_pool.ForEachUsed([](HLSWAPCHAIN, L_SwapChain& record)
		{ record.Clear(); });
	g_pool.Free();
	g_rasterizer.swapChain = nullptr;
}

HLSWAPCHAIN L_SwapChainManager::CreateSwapChain(WindowHandle window)
{
	L_SwapChain* record = g_pool.FirstFree();
	if (!L_Rasterizer::GetSettings().windowed || record == nullptr)
		return nullptr;
	L_Rasterizer::WaitWhileDeviceLost();
	// The slot is claimed by Use only after Init succeeds, so a failed window leaves the record
	// free.
	if (!record->Init(window))
	{
		record->Clear();
		return nullptr;
	}
	return g_pool.Use();
}

void L_SwapChainManager::ReleaseSwapChain(HLSWAPCHAIN handle)
{
	L_SwapChain* record = GetObject(handle);
	if (record == nullptr || !L_Rasterizer::IsReady())
		return;
	// Drawing is redirected while the chain still exists.
	if (g_rasterizer.swapChain == handle)
		L_Rasterizer::RestoreRenderTarget();
	record->Clear();
	g_pool.Unuse(handle);
}

void L_SwapChainManager::ReleaseAll()
{
	// Kill rather than Clear, because RestoreAll needs the window and size.
	g_pool.ForEachUsed([](HLSWAPCHAIN, L_SwapChain& record)
		{ record.Kill(); });
}

void L_SwapChainManager::RestoreAll()
{
	g_pool.ForEachUsed([](HLSWAPCHAIN, L_SwapChain& record)
		{ record.Restore(); });
}

L_SwapChain* L_SwapChainManager::GetObject(HLSWAPCHAIN handle)
{
	return g_pool.IsCreated() ? g_pool.ObjectOf(handle) : nullptr;
}

uint32_t L_SwapChainManager::GetUsedCount()
{
	return g_pool.UsedCount();
}
