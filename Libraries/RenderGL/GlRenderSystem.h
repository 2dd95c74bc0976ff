// The render system of the OpenGL backend: adapter queries answered from the context, and
// devices that draw through the hook's context. InstallGlRenderSystem makes the rasterizer
// start on it.
#pragma once

#include "GlContextHook.h"
#include "RenderDevice.h"

class GlRenderSystem final : public RenderSystem
{
public:
	explicit GlRenderSystem(GlContextHook& hook);

	uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) override;
	HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* displayMode) override;
	HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* identifier) override;
	HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* displayMode) override;
	HRESULT CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, bool windowed) override;
	HRESULT CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
	HRESULT CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) override;
	HRESULT CheckDeviceMultiSampleType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT format, bool windowed, D3DMULTISAMPLE_TYPE multiSample, uint32_t* qualityLevels) override;
	HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
	HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, WindowHandle window, uint32_t behaviourFlags, D3DPRESENT_PARAMETERS* parameters, RenderDevice** device) override;

private:
	bool IsDisplayFormat(D3DFORMAT format) const;

	GlContextHook& m_hook;
};

// Makes CreateRenderSystem hand out OpenGL systems over hook (null restores the default).
// The hook must outlive every system.
void InstallGlRenderSystem(GlContextHook* hook);
