// An additional swap chain on the one device: its own back buffer for an extra window (the
// editor's 3-D view, the minimap, previews), drawn into and presented separately while the
// device belongs to the main window. Records live in L_SwapChainManager's pool.
#pragma once

#include "L_Rasterizer.h"

class L_SwapChain
{
public:
	// Life. Init takes the window's client size (0 becomes 1), cut to the device window's.
	bool Init(WindowHandle window);
	void Clear(); // Kill, and forget the window and size
	bool Create(D3DPRESENT_PARAMETERS& parameters);
	void Kill(); // releases the swap chain, keeps window and size
	bool Restore(); // re-creates it at the kept size after a device reset
	void Resize(); // the window's client size again, uncut

	// Frame.
	void PresentScene();
	RenderSurface* LockBackBuffer(); // a reference the caller gives back with UnlockBackBuffer
	void UnlockBackBuffer(RenderSurface* surface);

	WindowHandle window = nullptr;
	uint32_t width = 0;
	uint32_t height = 0;
	L_Viewport viewport;
	RenderSwapChain* swapChain = nullptr;

private:
	D3DPRESENT_PARAMETERS PresentParameters() const;
};
