// The pool of additional swap chains, handed out as HLSWAPCHAIN handles. Swap chains exist only
// when the device is windowed; around a device reset all of them are released and re-created.
#pragma once

#include "L_SwapChain.h"

class L_SwapChainManager
{
public:
	static constexpr uint32_t PoolSize = 512;

	static void Init(); // nothing outside windowed mode
	static void Kill();
	static HLSWAPCHAIN CreateSwapChain(WindowHandle window); // null when it cannot be made
	// Releasing the rasterizer's current swap chain sends drawing back to the device's own
	// back buffer, so no one keeps a handle that is gone.
	static void ReleaseSwapChain(HLSWAPCHAIN handle);
	static void ReleaseAll();
	static void RestoreAll();
	static L_SwapChain* GetObject(HLSWAPCHAIN handle);
	static uint32_t GetUsedCount();
};
