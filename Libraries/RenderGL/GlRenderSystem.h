// The render system of the OpenGL backend: adapter queries answered from the context, and
// devices that draw through the hook's context. InstallGlRenderSystem makes the rasterizer
// start on it. The shader versions it reports follow the context's GLSL, unless it is told to
// report none: then every shader slot stays empty and everything draws fixed-function, as on
// a driver without GLSL.
#pragma once

#include "GlContextHook.h"
#include "RenderDevice.h"

class GlRenderSystem final : public RenderSystem
{
public:
	explicit GlRenderSystem(GlContextHook& hook, bool shaders = true);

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
	bool m_shaders;
};

// The vertex and pixel shader versions a context with the given GLSL version text reports:
// 2.0 of both from GLSL 1.20 on, none below or for text that names no version.
void GlShaderVersions(const char* glslVersion, uint32_t& vertexVersion, uint32_t& pixelVersion);

// Makes CreateRenderSystem hand out OpenGL systems over hook (null restores the default), with
// or without shader support. The hook must outlive every system.
void InstallGlRenderSystem(GlContextHook* hook, bool shaders = true);
