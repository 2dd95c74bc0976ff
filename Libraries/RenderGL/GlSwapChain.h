// An additional swap chain: a back buffer of its own that presents into another window.
#pragma once

#include "RenderDevice.h"

class GlDevice;
class GlTexture;

class GlSwapChain final : public RenderSwapChain
{
public:
	GlSwapChain(GlDevice& device, const D3DPRESENT_PARAMETERS& parameters);
	~GlSwapChain() override;

	HRESULT Present(const D3DRECT* source, const D3DRECT* destination, WindowHandle window, const void* dirty, uint32_t flags) override;
	HRESULT GetBackBuffer(uint32_t index, D3DBACKBUFFER_TYPE type, RenderSurface** surface) override;
	HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* parameters) override;

private:
	GlDevice& m_device;
	D3DPRESENT_PARAMETERS m_parameters;
	GlTexture* m_backBuffer;
};
