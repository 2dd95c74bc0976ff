/*
 * Runs one additional Direct3D swap chain for a window, from creation to presentation. Init
 * measures the window and sends the stored size through PresentParameters into Create; Restore and
 * Resize take the same path, so width and height decide the size of what gets built. Kill has to
 * come before another Create, because Create overwrites the swapChain pointer. Failures go to
 * L_Rasterizer::ReportError, while a lost device found in PresentScene only raises the shared
 * deviceLost flag.
 */
#include "L_SwapChain.h"

#include "RasterizerState.h"

namespace
{
void AtLeastOne(uint32_t& value)
{
	if (value == 0)
		value = 1;
}
}

bool L_SwapChain::Init(WindowHandle newWindow)
{
	Clear();
	window = newWindow;
	::GetWindowClientSize(window, width, height);
	// The swap chain shares the device's depth buffer, so it may never be larger than the
	// device window.
	uint32_t deviceWidth = 0, deviceHeight = 0;
	::GetWindowClientSize(L_Rasterizer::GetDeviceWindow(), deviceWidth, deviceHeight);
	if (width == 0)
		width = 1;
	else if (width > deviceWidth)
		width = deviceWidth;
	// With a device window 720 high, a client height of 900 becomes 720 and a height of 0 becomes
	// 1.
	if (height == 0)
		height = 1;
	else if (height > deviceHeight)
		height = deviceHeight;
	// The cut above can itself give 0 when the device window has an empty client area: 300 is cut
	// to 0, then raised to 1 here.
	AtLeastOne(width);
	AtLeastOne(height);

	D3DPRESENT_PARAMETERS parameters = PresentParameters();
	if (!Create(parameters))
		return false;
	viewport.Width = width;
	viewport.Height = height;
	return true;
}

void L_SwapChain::Clear()
{
	Kill();
	window = nullptr;
	width = height = 0;
}

D3DPRESENT_PARAMETERS L_SwapChain::PresentParameters() const
{
	// Zero-initialised, so fields not set below, such as the multisample quality, are 0.
	D3DPRESENT_PARAMETERS parameters{};
	parameters.BackBufferWidth = width;
	parameters.BackBufferHeight = height;
	parameters.BackBufferFormat = L_Rasterizer::GetSettings().backBufferFormat;
	parameters.BackBufferCount = 1;
	parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
	// Discard leaves the back buffer undefined after a present, so each frame has to be drawn in
	// full.
	parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
	parameters.hDeviceWindow = window;
	parameters.Windowed = true;
	parameters.EnableAutoDepthStencil = false; // the device's own depth buffer serves
	parameters.Flags = 0;
	parameters.FullScreen_RefreshRateInHz = 0;
	parameters.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
	return parameters;
}

bool L_SwapChain::Create(D3DPRESENT_PARAMETERS& parameters)
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (device == nullptr)
		return false;
	// Direct3D reads a zero size in windowed mode as "use the window's client size", which would
	// part the buffer from the stored width and height.
	AtLeastOne(parameters.BackBufferWidth);
	AtLeastOne(parameters.BackBufferHeight);
	const HRESULT result = device->CreateAdditionalSwapChain(&parameters, &swapChain);
	if (FAILED(result))
	{
		swapChain = nullptr;
		L_Rasterizer::ReportError(L_RasterizerError::SwapChainCreate_CreateAdditionalSwapChain, result);
		return false;
	}
	return true;
}

void L_SwapChain::Kill()
{
	if (swapChain == nullptr)
		return;
	const HRESULT result = swapChain->Release();
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::SwapChainKill_ReleaseAdditionalSwapChain, result);
	swapChain = nullptr;
}

bool L_SwapChain::Restore()
{
	// Expects Kill to have run before the reset; window, width and height survive it.
	D3DPRESENT_PARAMETERS parameters = PresentParameters();
	return Create(parameters);
}

void L_SwapChain::Resize()
{
	uint32_t newWidth = 0, newHeight = 0;
	::GetWindowClientSize(window, newWidth, newHeight);
	AtLeastOne(newWidth);
	AtLeastOne(newHeight);
	width = newWidth;
	height = newHeight;
	// The old chain goes first, since Create would overwrite the only pointer to it.
	Kill();
	D3DPRESENT_PARAMETERS parameters = PresentParameters();
	Create(parameters);
	viewport.Width = width;
	viewport.Height = height;
}

void L_SwapChain::PresentScene()
{
	if (swapChain == nullptr)
		return;
	// Null rectangles and a null window present the whole back buffer to the window given at
	// creation.
	const HRESULT result = swapChain->Present(nullptr, nullptr, nullptr, nullptr, 0);
	if (result == D3DERR_DEVICELOST || result == D3DERR_DEVICENOTRESET)
		g_rasterizer.deviceLost = true;
	else if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::SwapChainPresentScene_Present, result);
}

RenderSurface* L_SwapChain::LockBackBuffer()
{
	if (swapChain == nullptr)
		return nullptr;
	RenderSurface* surface = nullptr;
	// GetBackBuffer adds a reference, and a surface still held would make a device reset fail.
	const HRESULT result = swapChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface);
	if (FAILED(result))
	{
		L_Rasterizer::ReportError(L_RasterizerError::SwapChainLockBackBuffer_GetBackBuffer, result);
		return nullptr;
	}
	return surface;
}

void L_SwapChain::UnlockBackBuffer(RenderSurface* surface)
{
	if (surface == nullptr)
		return;
	const HRESULT result = surface->Release();
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::SwapChainUnlockBackBuffer_Release, result);
}
