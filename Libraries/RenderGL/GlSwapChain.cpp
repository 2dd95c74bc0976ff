/*
 * Keeps one single-level render-target texture as the back buffer and gives its surface to the
 * device to show. The texture is made once in the constructor and one reference to it is held
 * until the destructor.
 */
#include "GlSwapChain.h"

#include "GlDevice.h"
#include "GlSurface.h"
#include "GlTexture.h"

GlSwapChain::GlSwapChain(GlDevice& device, const D3DPRESENT_PARAMETERS& parameters)
	: m_device(device), m_parameters(parameters)
{
	const GlFormat* format = FindGlFormat(parameters.BackBufferFormat);
	// A known four-byte format is used as asked; others fall back to X8R8G8B8, while the stored
	// parameters still report the format requested.
	m_backBuffer = new GlTexture(device, parameters.BackBufferWidth, parameters.BackBufferHeight, 1, D3DUSAGE_RENDERTARGET,
		format != nullptr && format->bytesPerPixel == 4 ? *format : *FindGlFormat(D3DFMT_X8R8G8B8), D3DPOOL_DEFAULT);
}

GlSwapChain::~GlSwapChain()
{
	m_backBuffer->Release();
}

HRESULT GlSwapChain::Present(const D3DRECT*, const D3DRECT*, WindowHandle window, const void*, uint32_t)
{
	m_device.PresentSurface(m_backBuffer->Storage().Surface(0, 0), window != nullptr ? window : m_parameters.hDeviceWindow);
	return D3D_OK;
}

HRESULT GlSwapChain::GetBackBuffer(uint32_t index, D3DBACKBUFFER_TYPE, RenderSurface** surface)
{
	if (surface == nullptr || index != 0)
		return D3DERR_INVALIDCALL;
	return m_backBuffer->GetSurfaceLevel(0, surface);
}

HRESULT GlSwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* parameters)
{
	if (parameters == nullptr)
		return D3DERR_INVALIDCALL;
	*parameters = m_parameters;
	return D3D_OK;
}
