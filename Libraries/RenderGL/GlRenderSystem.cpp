/*
 * Answers Direct3D 9 adapter queries from fixed tables and the GL context, and creates the devices
 * that draw through that context. InstallGlRenderSystem stores the hook and the shader switch in
 * one file-wide record and registers a factory, which builds a system from that record when it is
 * called. Queries that read a live GL value make the hook's context current first and keep a
 * default when that fails, while CreateDevice refuses. Display modes and devices are offered on
 * adapter 0 alone.
 */
#include "GlRenderSystem.h"

#include "GlDevice.h"
#include "GlFormats.h"

#include <epoxy/gl.h>

#include <algorithm>

#include <cstdio>
#include <cstring>

namespace
{

// The window sizes offered as display modes; the desktop's own size is added to them.
const uint32_t g_modeSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}, {1920, 1080}};
constexpr uint32_t ModeSizeCount = sizeof(g_modeSizes) / sizeof(g_modeSizes[0]);

// What InstallGlRenderSystem was given.
struct Installed
{
	GlContextHook* hook = nullptr;
	bool shaders = true;
};
// The factory receives a pointer to this record, so it needs static storage: a system can be made
// long after the install call has returned.
Installed g_installed;

RenderSystem* MakeGlSystem(void* installed)
{
	const Installed& what = *static_cast<Installed*>(installed);
	// The hook can be dereferenced here because InstallGlRenderSystem registers this factory only
	// for a non-null one.
	return new GlRenderSystem(*what.hook, what.shaders);
}

} // namespace

GlRenderSystem::GlRenderSystem(GlContextHook& hook, bool shaders)
	: m_hook(hook), m_shaders(shaders)
{
}

bool GlRenderSystem::IsDisplayFormat(D3DFORMAT format) const
{
	return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5;
}

uint32_t GlRenderSystem::GetAdapterModeCount(uint32_t adapter, D3DFORMAT format)
{
	// A count of zero for another adapter or format also makes EnumAdapterModes reject every
	// index.
	return adapter == 0 && IsDisplayFormat(format) ? ModeSizeCount : 0;
}

HRESULT GlRenderSystem::EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* displayMode)
{
	if (displayMode == nullptr || mode >= GetAdapterModeCount(adapter, format))
		return D3DERR_INVALIDCALL;
	*displayMode = {g_modeSizes[mode][0], g_modeSizes[mode][1], 60, format};
	return D3D_OK;
}

HRESULT GlRenderSystem::GetAdapterIdentifier(uint32_t adapter, uint32_t, D3DADAPTER_IDENTIFIER9* identifier)
{
	if (adapter != 0 || identifier == nullptr)
		return D3DERR_INVALIDCALL;
	std::memset(identifier, 0, sizeof(*identifier));
	std::snprintf(identifier->Driver, sizeof(identifier->Driver), "OpenGL");
	// glGetString needs a current context; without one, or when it returns null, the description
	// falls back to "OpenGL".
	const char* renderer = m_hook.MakeCurrent() ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : nullptr;
	std::snprintf(identifier->Description, sizeof(identifier->Description), "%s", renderer != nullptr ? renderer : "OpenGL");
	std::snprintf(identifier->DeviceName, sizeof(identifier->DeviceName), "DISPLAY1");
	return D3D_OK;
}

HRESULT GlRenderSystem::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* displayMode)
{
	if (adapter != 0 || displayMode == nullptr)
		return D3DERR_INVALIDCALL;
	uint32_t width = 0;
	uint32_t height = 0;
	GetDesktopSize(width, height);
	*displayMode = {width, height, 60, D3DFMT_X8R8G8B8};
	return D3D_OK;
}

HRESULT GlRenderSystem::CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, bool)
{
	if (adapter != 0 || type != D3DDEVTYPE_HAL || !IsDisplayFormat(adapterFormat) || !IsDisplayFormat(backBufferFormat))
		return D3DERR_NOTAVAILABLE;
	return D3D_OK;
}

HRESULT GlRenderSystem::CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT, uint32_t usage, D3DRESOURCETYPE resourceType,
	D3DFORMAT checkFormat)
{
	if (adapter != 0 || type != D3DDEVTYPE_HAL)
		return D3DERR_NOTAVAILABLE;
	// Depth-stencil usage is settled by the format alone, before the texture format table and the
	// resource type are looked at.
	if ((usage & D3DUSAGE_DEPTHSTENCIL) != 0)
		return IsDepthFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
	const GlFormat* format = FindGlFormat(checkFormat);
	if (format == nullptr || (resourceType != D3DRTYPE_TEXTURE && resourceType != D3DRTYPE_CUBETEXTURE && resourceType != D3DRTYPE_SURFACE))
		return D3DERR_NOTAVAILABLE;
	if ((usage & D3DUSAGE_RENDERTARGET) != 0 && !IsRenderTargetFormat(*format))
		return D3DERR_NOTAVAILABLE;
	return D3D_OK;
}

HRESULT GlRenderSystem::CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT, D3DFORMAT depthFormat)
{
	return adapter == 0 && type == D3DDEVTYPE_HAL && IsDepthFormat(depthFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT GlRenderSystem::CheckDeviceMultiSampleType(uint32_t, D3DDEVTYPE, D3DFORMAT, bool, D3DMULTISAMPLE_TYPE multiSample, uint32_t* qualityLevels)
{
	// The level count is written even when the sample type is then refused.
	if (qualityLevels != nullptr)
		*qualityLevels = 1;
	return multiSample == D3DMULTISAMPLE_NONE ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT GlRenderSystem::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
	if (adapter != 0 || caps == nullptr)
		return D3DERR_INVALIDCALL;
	*caps = D3DCAPS9{};
	caps->DeviceType = type;
	caps->DevCaps = D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT;
	// Every stream is bound at its own offset, so the terrain keeps its geometry in per-patch
	// streams.
	caps->DevCaps2 = D3DDEVCAPS2_STREAMOFFSET;
	caps->RasterCaps = D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_FOGRANGE;
	caps->TextureCaps = D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
	// This value stands when the context cannot be made current.
	GLint maxSize = 4096;
	if (m_hook.MakeCurrent())
		glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
	// The inner max runs on the signed value: -1 would turn into 4294967295 as unsigned and clamp
	// to the upper edge, whereas this way it becomes 1. A driver limit above
	// GlDevice::MaxTextureEdge is cut down to it.
	caps->MaxTextureWidth = caps->MaxTextureHeight = std::clamp(uint32_t(std::max(maxSize, 1)), 1u, GlDevice::MaxTextureEdge);
	caps->MaxAnisotropy = 16;
	caps->MaxTextureBlendStages = TextureStageCount;
	caps->MaxSimultaneousTextures = TextureStageCount;
	caps->MaxActiveLights = 8;
	caps->MaxPointSize = 64.0f;
	caps->MaxPrimitiveCount = 0xFFFFFF;
	caps->MaxVertexIndex = 0xFFFFFF;
	caps->MaxStreams = GlDevice::StreamCount;
	caps->MaxStreamStride = 255;
	caps->VertexShaderVersion = 0;
	caps->PixelShaderVersion = 0;
	// Both versions stay 0, meaning no shaders, when shaders are switched off or no context can be
	// made current.
	if (m_shaders && m_hook.MakeCurrent())
		GlShaderVersions(reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)), caps->VertexShaderVersion,
			caps->PixelShaderVersion);
	return D3D_OK;
}

HRESULT GlRenderSystem::CreateDevice(uint32_t adapter, D3DDEVTYPE type, WindowHandle window, uint32_t behaviourFlags,
	D3DPRESENT_PARAMETERS* parameters, RenderDevice** device)
{
	if (adapter != 0 || parameters == nullptr || device == nullptr)
		return D3DERR_INVALIDCALL;
	// The order matters: epoxy_gl_version reads the current context, so MakeCurrent has to succeed
	// first. It returns ten times the major version plus the minor, so 45 asks for GL 4.5, which
	// the "#version 450 core" shaders need.
	if (type != D3DDEVTYPE_HAL || !m_hook.MakeCurrent() || epoxy_gl_version() < 45)
		return D3DERR_NOTAVAILABLE;
	GlDevice* created = new GlDevice(m_hook, window, behaviourFlags, *parameters);
	if (!created->Create())
	{
		// A device that fails to start is given up through Release, and the caller's device
		// pointer is not written.
		created->Release();
		return D3DERR_NOTAVAILABLE;
	}
	*parameters = created->PresentParameters();
	*device = created;
	return D3D_OK;
}

void GlShaderVersions(const char* glslVersion, uint32_t& vertexVersion, uint32_t& pixelVersion)
{
	// Cleared first, so that the early return below reports no shaders.
	vertexVersion = pixelVersion = 0;
	unsigned major = 0, minor = 0;
	// Only the leading numbers count: "4.50 vendor text" gives 4 and 50, while text that starts
	// with a word gives no match. "1.20" passes the test below and "1.10" does not.
	if (glslVersion == nullptr || std::sscanf(glslVersion, "%u.%u", &major, &minor) != 2)
		return;
	// Minor versions are written in two digits ("1.20", "4.50").
	if (major > 1 || (major == 1 && minor >= 20))
	{
		vertexVersion = D3DVS_VERSION(2, 0);
		pixelVersion = D3DPS_VERSION(2, 0);
	}
}

void InstallGlRenderSystem(GlContextHook* hook, bool shaders)
{
	g_installed.hook = hook;
	g_installed.shaders = shaders;
	// A null hook takes the factory away again. Systems already made hold their own hook reference
	// and shader flag, so a later install does not change them.
	SetRenderSystemFactory(hook != nullptr ? &MakeGlSystem : nullptr, &g_installed);
}
