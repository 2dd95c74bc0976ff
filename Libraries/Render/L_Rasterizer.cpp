/*
 * Runs the Direct3D 9 device: choosing a display mode, creating and resetting the device,
 * presenting frames, switching render targets, and sending camera, viewport and materials. The
 * functions work on one shared record, g_rasterizer, which keeps settings, matrices, viewport and
 * clear values so that ResetDevice can send them again after Direct3D has dropped its state. Init
 * comes first, since it creates the device and then starts the managers that use it; Kill takes
 * them down before the device. PresentScene notices a lost device and on a later call leads
 * through RestoreDevice to ResetDevice.
 */
#include "L_Rasterizer.h"

#include "D3DXMath.h"
#include "L_CPU.h"
#include "L_IndexBuffer.h"
#include "L_Light.h"
#include "L_MaterialLibrary.h"
#include "L_MaterialManager.h"
#include "L_PixelShaderManager.h"
#include "L_TextureManager.h"
#include "L_VertexBuffer.h"
#include "L_VertexDeclaration.h"
#include "L_VertexShaderManager.h"
#include "L_SineTable.h"
#include "L_SwapChainManager.h"
#include "RasterizerState.h"

#include <chrono>
#include <cmath>
#include <cstring>

RasterizerState g_rasterizer;

DeviceRestoredCallback L_Rasterizer::deviceRestoredCallback = nullptr;
void* L_Rasterizer::deviceRestoredUserData = nullptr;

namespace
{
// Sizes of the fixed display-mode indices 2 to 9.
const uint32_t g_fixedModeSizes[][2] = {
	{640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 960}, {1280, 1024}, {1600, 900}, {1600, 1200}};
// Modes 0 and 1 have no fixed size: GetDisplayModeSize takes it from the window or the desktop. A
// table row is therefore the mode minus 2, so mode 4 is row 2, 1024 by 768.
constexpr int32_t FirstFixedMode = 2;
constexpr int32_t LastFixedMode = 9;

// These are the rows of the depth, texture and cube format tables. The lookups hard-code X8R8G8B8
// as row 1, so reordering this array would make them read the wrong row.
const D3DFORMAT g_adapterFormats[2] = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
// PickDepthFormat tries these from left to right, so the order is also one of preference; the
// format with stencil bits comes last.
const D3DFORMAT g_depthFormatColumns[4] = {D3DFMT_D16, D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8};

// Sleeping time between two looks at the resetting flag.
constexpr auto ResetPollInterval = std::chrono::milliseconds(250);

// The device takes the engine's matrix as is: both are sixteen floats, row after row.
D3DMATRIX ToDevice(const L_Matrix& matrix)
{
	D3DMATRIX out;
	std::memcpy(out.m, matrix.m, sizeof(out.m));
	return out;
}

L_Vector Normalized(const L_Vector& v)
{
	const float length = v.Length();
	return length > 0.0f ? v * (1.0f / length) : v;
}

// Drops one reference and clears the caller's pointer even when the release reports a failure, so
// a second call on the same field does nothing.
void ReleaseSurface(RenderSurface*& surface, L_RasterizerError code)
{
	if (surface == nullptr)
		return;
	const HRESULT result = surface->Release();
	if (FAILED(result))
		L_Rasterizer::ReportError(code, result);
	surface = nullptr;
}

// Makes the texture surface just obtained (with result obtained) the render target; the codes
// report the two steps.
bool UseTargetSurface(HRESULT obtained, L_RasterizerError surfaceCode, L_RasterizerError targetCode)
{
	RasterizerState& r = g_rasterizer;
	if (FAILED(obtained))
	{
		r.textureTarget = nullptr;
		L_Rasterizer::ReportError(surfaceCode, obtained);
		return false;
	}
	const HRESULT result = r.device->SetRenderTarget(0, r.textureTarget);
	if (FAILED(result))
	{
		L_Rasterizer::ReportError(targetCode, result);
		return false;
	}
	return true;
}

// Undoes a start that failed half-way, so that the next Init begins from nothing.
void AbandonStart()
{
	RasterizerState& r = g_rasterizer;
	// Surfaces hold references to the device, so they go before it.
	L_Rasterizer::ReleaseBufferSurfaces();
	if (r.device != nullptr)
		L_Rasterizer::ReleaseDevice();
	if (r.system != nullptr)
		r.system->Release();
	r.system = nullptr;
	r.window = nullptr;
}

}

void L_Projection::Set(float fov, float aspectRatio, float nearDistance, float farDistance)
{
	fieldOfView = fov;
	aspect = aspectRatio;
	zNear = nearDistance;
	zFar = farDistance;
	orthoWidth = 0.0f;
	orthoHeight = 0.0f;
}

bool IsStencilFormat(D3DFORMAT depthFormat)
{
	return depthFormat == D3DFMT_D24S8;
}

// Life

bool L_Rasterizer::Init(const L_DisplaySettings& settings, WindowHandle deviceWindow)
{
	RasterizerState& r = g_rasterizer;
	ForgetShownErrors();
	r.system = CreateRenderSystem(D3D_SDK_VERSION);
	if (r.system == nullptr)
	{
		ReportError(L_RasterizerError::Init_CreateDirect3DObject, D3D_OK);
		return false;
	}
	// Modes 0 and 1 get their size from the window or desktop, which GetDisplayModeSize does just
	// for windowed settings. In full screen they would give 0 by 0, so they are refused along with
	// -1.
	if (settings.displayMode == -1 || (!settings.windowed && (settings.displayMode == 0 || settings.displayMode == 1)))
	{
		AbandonStart();
		return false;
	}

	r.settings = settings;
	r.window = deviceWindow;
	for (uint32_t& index : r.coordinateIndexMirror)
		index = 0;
	for (auto& pan : r.cache.texturePan)
		pan[0] = pan[1] = 0.0f;

	// This comes before the device because CreateDevice checks the full-screen mode and the depth
	// format against the tables filled here.
	InitDisplayModes();
	if (r.modeCount == 0)
	{
		ReportError(L_RasterizerError::InitDisplayModes_NoSupportedDisplayModesFound, D3D_OK);
		AbandonStart();
		return false;
	}
	if (!CreateDevice())
	{
		AbandonStart();
		return false;
	}

	InitFormatTables();
	L_SwapChainManager::Init();
	L_VertexBufferManager::Init();
	L_IndexBufferManager::Init();
	L_VertexDeclarationManager::Init();
	L_MaterialLibrary::Init();
	L_MaterialManager::Init();
	L_TextureManager::Init();
	L_LightManager::Init(true);
	L_PixelShaderManager::Init();
	L_VertexShaderManager::Init();
	ForgetBindings();
	InitMatrices();
	SetDefaultRenderStates();
	InitFog();
	return true;
}

void L_Rasterizer::Kill()
{
	RasterizerState& r = g_rasterizer;
	// The managers go while the device is still there, since their resources belong to it. The
	// material library has to precede the texture manager, because its Kill hands the loaded
	// materials' textures back to that manager.
	L_SwapChainManager::Kill();
	L_VertexBufferManager::Kill();
	L_IndexBufferManager::Kill();
	L_VertexDeclarationManager::Kill();
	L_MaterialLibrary::Kill();
	L_MaterialManager::Kill();
	L_TextureManager::Kill();
	L_LightManager::Kill();
	L_PixelShaderManager::Kill();
	L_VertexShaderManager::Kill();
	ForgetBindings();
	ReleaseBufferSurfaces();
	ReleaseDevice();
	if (r.system != nullptr)
	{
		const HRESULT result = r.system->Release();
		if (FAILED(result))
			ReportError(L_RasterizerError::Kill_ReleaseDirect3D, result);
	}
	r.system = nullptr;
	r.window = nullptr;
	r.deviceLost = false;
	ForgetShownErrors();
}

// CreateDevice uses this test to choose between resetting and creating. It doesn't look at
// r.deviceLost, so a lost device still counts as ready.
bool L_Rasterizer::IsReady()
{
	const RasterizerState& r = g_rasterizer;
	return r.window != nullptr && r.system != nullptr && r.device != nullptr;
}

void L_Rasterizer::ReleaseDevice()
{
	RasterizerState& r = g_rasterizer;
	if (r.device == nullptr)
		return;
	const HRESULT result = r.device->Release();
	if (FAILED(result))
		ReportError(L_RasterizerError::ReleaseDevice_ReleaseDirect3DDevice, result);
	r.device = nullptr;
}

void L_Rasterizer::InitCapabilityTables()
{
	RasterizerState& r = g_rasterizer;
	// Both tables are emptied so that a second Init doesn't append to the first one's modes, and
	// so that an early return in InitDisplayModes leaves no depth format marked as supported.
	r.modeCount = 0;
	for (auto& row : r.depthFormats)
		for (bool& entry : row)
			entry = false;
}

void L_Rasterizer::InitDisplayModes()
{
	RasterizerState& r = g_rasterizer;
	InitCapabilityTables();
	for (D3DFORMAT adapterFormat : g_adapterFormats)
	{
		const uint32_t count = r.system->GetAdapterModeCount(D3DADAPTER_DEFAULT, adapterFormat);
		// The fixed sizes all differ, so one adapter mode adds at most one entry and this capacity
		// test keeps r.modes in bounds.
		for (uint32_t i = 0; i < count && r.modeCount < DisplayModeListCapacity; ++i)
		{
			D3DDISPLAYMODE mode{};
			const HRESULT result = r.system->EnumAdapterModes(D3DADAPTER_DEFAULT, adapterFormat, i, &mode);
			if (FAILED(result))
			{
				ReportError(L_RasterizerError::InitDisplayModes_EnumAdapterModes, result);
				continue;
			}
			if (mode.Format != D3DFMT_R5G6B5 && mode.Format != D3DFMT_X8R8G8B8)
				continue;
			for (int32_t index = FirstFixedMode; index <= LastFixedMode; ++index)
			{
				const uint32_t* size = g_fixedModeSizes[index - FirstFixedMode];
				// Adapters list a size once for each refresh rate. Searching the list built so far
				// keeps one entry: 1024 by 768 at 60 and 75 Hz gives a single mode 4.
				if (mode.Width == size[0] && mode.Height == size[1] && !IsDisplayModeSupported({index, mode.Format}))
					r.modes[r.modeCount++] = {index, mode.Format};
			}
		}
	}
	if (r.modeCount == 0)
		return;

	D3DADAPTER_IDENTIFIER9 identifier;
	const HRESULT result = r.system->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier);
	if (FAILED(result))
	{
		ReportError(L_RasterizerError::InitDisplayModes_GetAdapterIdentifier, result);
		return;
	}
	for (int row = 0; row < 2; ++row)
		for (int column = 0; column < 4; ++column)
		{
			const D3DFORMAT adapterFormat = g_adapterFormats[row];
			const D3DFORMAT depthFormat = g_depthFormatColumns[column];
			// A format counts if the adapter can make a depth surface of it and can also use that
			// surface together with a target in the row's format.
			r.depthFormats[row][column] =
				SUCCEEDED(r.system->CheckDeviceFormat(D3DADAPTER_DEFAULT, r.deviceType, adapterFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depthFormat)) &&
				SUCCEEDED(r.system->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, r.deviceType, adapterFormat, adapterFormat, depthFormat));
		}
}

// Makes a device when there is none and resets the one there is, settling r.settings on the way:
// mode, back-buffer format and depth format may be replaced. True means that the buffer surfaces
// are held too.
bool L_Rasterizer::CreateDevice()
{
	RasterizerState& r = g_rasterizer;
	L_DisplaySettings& settings = r.settings;
	if (r.system == nullptr)
		return false;

	// A full-screen mode that the adapter didn't list gives way to the first listed one; with an
	// empty list it becomes mode 3, 800 by 600, in 16-bit colour. Windowed modes aren't checked.
	if (!settings.windowed && !IsDisplayModeSupported({settings.displayMode, settings.backBufferFormat}))
	{
		const L_DisplayMode first = r.modeCount > 0 ? r.modes[0] : L_DisplayMode{3, D3DFMT_R5G6B5};
		settings.displayMode = first.mode;
		settings.backBufferFormat = first.format;
	}
	if (!IsDepthFormatSupported(settings.backBufferFormat, settings.depthFormat))
		settings.depthFormat = PickDepthFormat(settings.backBufferFormat);

	uint32_t qualityLevels = 0;
	r.multisampleSupported = SUCCEEDED(r.system->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, r.deviceType,
		settings.backBufferFormat, settings.windowed, D3DMULTISAMPLE_2_SAMPLES, &qualityLevels));
	r.system->GetDeviceCaps(D3DADAPTER_DEFAULT, r.deviceType, &r.caps);

	// Falls from hardware to reference to software. With referenceDevice set the hardware check is
	// skipped, and D3DDEVTYPE_SW stays if no check succeeds.
	D3DDEVTYPE type = D3DDEVTYPE_SW;
	if (!settings.referenceDevice &&
		SUCCEEDED(r.system->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, settings.backBufferFormat, settings.backBufferFormat, settings.windowed)))
		type = D3DDEVTYPE_HAL;
	else if (SUCCEEDED(r.system->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, settings.backBufferFormat, settings.backBufferFormat, settings.windowed)))
		type = D3DDEVTYPE_REF;
	r.deviceType = type;

	constexpr uint32_t hardwareCaps = D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT;
	// Comparing with the whole mask demands all three bits: a device that rasterizes in hardware
	// but lacks hardware transform and lighting gets software vertex processing.
	uint32_t behaviour = !settings.referenceDevice && (r.caps.DevCaps & hardwareCaps) == hardwareCaps
		? D3DCREATE_HARDWARE_VERTEXPROCESSING
		: D3DCREATE_SOFTWARE_VERTEXPROCESSING;
	if (settings.multithreaded)
		behaviour |= D3DCREATE_MULTITHREADED;

	uint32_t width = 0, height = 0;
	GetDisplayModeSize(settings.displayMode, width, height);
	if (settings.windowed)
	{
		D3DDISPLAYMODE desktop{};
		const HRESULT result = r.system->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
		if (FAILED(result))
		{
			ReportError(L_RasterizerError::Init_GetCurrentDisplayMode, result);
			return false;
		}
		settings.backBufferFormat = desktop.Format;
	}
	// The size is zero, for instance, for mode 0 while the window's client area is empty, or for a
	// mode outside 0 to 9.
	if (width == 0 || height == 0)
	{
		ReportError(L_RasterizerError::Init_InvalidFrameBufferSize, D3D_OK);
		return false;
	}

	D3DPRESENT_PARAMETERS parameters{};
	parameters.BackBufferWidth = width;
	parameters.BackBufferHeight = height;
	parameters.BackBufferFormat = settings.backBufferFormat;
	parameters.BackBufferCount = 1;
	// Quality 0 exists for every multisample type a device reports as supported.
	parameters.MultiSampleType = settings.multisample && r.multisampleSupported ? D3DMULTISAMPLE_2_SAMPLES : D3DMULTISAMPLE_NONE;
	parameters.MultiSampleQuality = 0;
	parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
	parameters.hDeviceWindow = r.window;
	parameters.Windowed = settings.windowed;
	parameters.EnableAutoDepthStencil = true;
	parameters.AutoDepthStencilFormat = settings.depthFormat;
	parameters.Flags = settings.lockableBackBuffer ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
	parameters.FullScreen_RefreshRateInHz = 0;
	parameters.PresentationInterval = settings.verticalSync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;

	// An existing device is reset rather than replaced. Reset fails while default-pool resources
	// are still held, which is why ResetDevice releases them before it calls here.
	if (IsReady())
	{
		const HRESULT result = r.device->Reset(&parameters);
		if (FAILED(result))
		{
			ReportError(L_RasterizerError::CreateDevice_Reset, result);
			return false;
		}
	}
	else
	{
		const HRESULT result = r.system->CreateDevice(D3DADAPTER_DEFAULT, type, r.window, behaviour, &parameters, &r.device);
		if (FAILED(result))
		{
			r.device = nullptr;
			ReportError(L_RasterizerError::CreateDevice_CreateDeviceForDirect3D, result);
			return false;
		}
	}
	// Direct3D 9 may change the floating-point control word when it creates a device without
	// D3DCREATE_FPU_PRESERVE, so this comes afterwards.
	SetFPUControl();
	return GetBufferSurfaces();
}

// Display modes, sizes and formats

void L_Rasterizer::GetDisplayModeSize(int32_t mode, uint32_t& width, uint32_t& height)
{
	const RasterizerState& r = g_rasterizer;
	// Zero is the answer for an unknown mode and for modes 0 and 1 in full screen; CreateDevice
	// takes it as an error.
	width = height = 0;
	if (mode == 0)
	{
		if (r.settings.windowed)
			GetWindowClientSize(r.window, width, height);
	}
	else if (mode == 1)
	{
		if (r.settings.windowed)
			GetDesktopSize(width, height);
	}
	else if (mode >= FirstFixedMode && mode <= LastFixedMode)
	{
		width = g_fixedModeSizes[mode - FirstFixedMode][0];
		height = g_fixedModeSizes[mode - FirstFixedMode][1];
	}
}

void L_Rasterizer::GetWindowClientSize(WindowHandle window, uint32_t& width, uint32_t& height)
{
	// In full screen the arguments are left as they came, so GetDisplayModeSize and GetBufferSize
	// set them to zero first.
	if (!g_rasterizer.settings.windowed)
		return;
	::GetWindowClientSize(window, width, height);
}

void L_Rasterizer::GetBufferSize(uint32_t& width, uint32_t& height)
{
	const RasterizerState& r = g_rasterizer;
	width = height = 0;
	const L_SwapChain* swapChain = GetHandleObject(r.swapChain);
	if (r.settings.windowed)
		GetWindowClientSize(swapChain != nullptr ? swapChain->window : r.window, width, height);
	else
		GetDisplayModeSize(r.settings.displayMode, width, height);
}

bool L_Rasterizer::IsDisplayModeSupported(const L_DisplayMode& mode)
{
	const RasterizerState& r = g_rasterizer;
	for (uint32_t i = 0; i < r.modeCount; ++i)
		if (r.modes[i].mode == mode.mode && r.modes[i].format == mode.format)
			return true;
	return false;
}

bool L_Rasterizer::IsDepthFormatSupported(D3DFORMAT backBufferFormat, D3DFORMAT depthFormat)
{
	// Formats outside the tables fall to index 0: another back-buffer format is looked up as
	// R5G6B5, another depth format as D16.
	const int row = backBufferFormat == D3DFMT_X8R8G8B8 ? 1 : 0;
	int column = 0;
	for (int i = 0; i < 4; ++i)
		if (g_depthFormatColumns[i] == depthFormat)
			column = i;
	return g_rasterizer.depthFormats[row][column];
}

D3DFORMAT L_Rasterizer::PickDepthFormat(D3DFORMAT backBufferFormat)
{
	for (D3DFORMAT depthFormat : g_depthFormatColumns)
		if (IsDepthFormatSupported(backBufferFormat, depthFormat))
			return depthFormat;
	return D3DFMT_D16;
}

bool L_Rasterizer::HasStencilBuffer()
{
	return IsStencilFormat(g_rasterizer.settings.depthFormat);
}

const L_DisplaySettings& L_Rasterizer::GetSettings()
{
	return g_rasterizer.settings;
}

const D3DCAPS9& L_Rasterizer::GetCaps()
{
	return g_rasterizer.caps;
}

bool L_Rasterizer::IsMultisampleSupported()
{
	return g_rasterizer.multisampleSupported;
}

D3DDEVTYPE L_Rasterizer::GetDeviceType()
{
	return g_rasterizer.deviceType;
}

uint32_t L_Rasterizer::GetDisplayModeCount()
{
	return g_rasterizer.modeCount;
}

L_DisplayMode L_Rasterizer::GetDisplayMode(uint32_t index)
{
	return index < g_rasterizer.modeCount ? g_rasterizer.modes[index] : L_DisplayMode{-1, D3DFMT_UNKNOWN};
}

RenderDevice* L_Rasterizer::GetDevice()
{
	return g_rasterizer.device;
}

WindowHandle L_Rasterizer::GetDeviceWindow()
{
	return g_rasterizer.window;
}

void L_Rasterizer::InitFormatTables()
{
	RasterizerState& r = g_rasterizer;
	// The order has to be that of L_Texture::FormatColumn, whose result indexes these tables in
	// SupportsTextureFormat and SupportsCubeMapFormat. A format added to one must be added to the
	// other at the same place.
	static const D3DFORMAT columns[29] = {
		D3DFMT_R8G8B8,
		D3DFMT_A8R8G8B8,
		D3DFMT_X8R8G8B8,
		D3DFMT_R5G6B5,
		D3DFMT_X1R5G5B5,
		D3DFMT_A1R5G5B5,
		D3DFMT_A4R4G4B4,
		D3DFMT_A8,
		D3DFMT_R3G3B2,
		D3DFMT_A8R3G3B2,
		D3DFMT_X4R4G4B4,
		D3DFMT_A2B10G10R10,
		D3DFMT_G16R16,
		D3DFMT_A8P8,
		D3DFMT_P8,
		D3DFMT_L8,
		D3DFMT_A8L8,
		D3DFMT_A4L4,
		D3DFMT_V8U8,
		D3DFMT_Q8W8V8U8,
		D3DFMT_V16U16,
		D3DFMT_L6V5U5,
		D3DFMT_X8L8V8U8,
		D3DFMT_A2W10V10U10,
		D3DFMT_DXT1,
		D3DFMT_DXT2,
		D3DFMT_DXT3,
		D3DFMT_DXT4,
		D3DFMT_DXT5,
	};
	for (int row = 0; row < 2; ++row)
		for (int column = 0; column < 29; ++column)
		{
			r.textureFormats[row][column] = SUCCEEDED(r.system->CheckDeviceFormat(r.caps.AdapterOrdinal, r.caps.DeviceType,
				g_adapterFormats[row], 0, D3DRTYPE_TEXTURE, columns[column]));
			r.cubeFormats[row][column] = SUCCEEDED(r.system->CheckDeviceFormat(r.caps.AdapterOrdinal, r.caps.DeviceType,
				g_adapterFormats[row], 0, D3DRTYPE_CUBETEXTURE, columns[column]));
		}
}

bool L_Rasterizer::SupportsTextureFormat(D3DFORMAT adapterFormat, D3DFORMAT format)
{
	const int column = L_Texture::FormatColumn(format);
	return g_rasterizer.textureFormats[adapterFormat == D3DFMT_X8R8G8B8 ? 1 : 0][column >= 0 ? column : 0];
}

bool L_Rasterizer::SupportsCubeMapFormat(D3DFORMAT adapterFormat, D3DFORMAT format)
{
	const int column = L_Texture::FormatColumn(format);
	return g_rasterizer.cubeFormats[adapterFormat == D3DFMT_X8R8G8B8 ? 1 : 0][column >= 0 ? column : 0];
}

bool L_Rasterizer::SupportsCurrentTextureFormat(D3DFORMAT format)
{
	return SupportsTextureFormat(g_rasterizer.settings.backBufferFormat, format);
}

bool L_Rasterizer::SupportsRenderTargetFormat(D3DFORMAT format)
{
	const RasterizerState& r = g_rasterizer;
	if (r.system == nullptr)
		return false;
	return SUCCEEDED(r.system->CheckDeviceFormat(r.caps.AdapterOrdinal, r.caps.DeviceType, r.settings.backBufferFormat,
		D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, format));
}

L_Texture* L_Rasterizer::GetHandleObject(HLTEXTURE handle)
{
	return L_TextureManager::GetObject(handle);
}

// Frame

void L_Rasterizer::BeginScene()
{
	RenderDevice* device = g_rasterizer.device;
	if (device == nullptr)
		return;
	const HRESULT result = device->BeginScene();
	if (FAILED(result))
		ReportError(L_RasterizerError::BeginScene_BeginScene, result);
}

void L_Rasterizer::EndScene()
{
	RenderDevice* device = g_rasterizer.device;
	if (device == nullptr)
		return;
	const HRESULT result = device->EndScene();
	if (FAILED(result))
		ReportError(L_RasterizerError::EndScene_EndScene, result);
}

void L_Rasterizer::ClearBuffers(uint32_t flags)
{
	const RasterizerState& r = g_rasterizer;
	if (r.device == nullptr)
		return;
	// Bits other than these are dropped, and stencil too when the depth format has none: Clear
	// fails if asked for a missing stencil buffer, and colour and depth would then stay uncleared
	// as well.
	flags &= D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
	if (!HasStencilBuffer())
		flags &= ~D3DCLEAR_STENCIL;
	if (flags == 0)
		return;
	const HRESULT result = r.device->Clear(0, nullptr, flags, r.clearColor, r.clearDepth, r.clearStencil);
	if (FAILED(result))
		ReportError(L_RasterizerError::ClearBuffers_Clear, result);
}

L_Color L_Rasterizer::SetClearColor(L_Color color)
{
	const L_Color previous = g_rasterizer.clearColor;
	g_rasterizer.clearColor = color.value;
	return previous;
}

float L_Rasterizer::SetClearDepth(float depth)
{
	const float previous = g_rasterizer.clearDepth;
	g_rasterizer.clearDepth = depth < 0.0f ? 0.0f : (depth > 1.0f ? 1.0f : depth);
	return previous;
}

int32_t L_Rasterizer::SetClearStencil(int32_t stencil)
{
	const int32_t previous = int32_t(g_rasterizer.clearStencil);
	// Clamped to the range of eight stencil bits: 300 becomes 255 and -1 becomes 0.
	g_rasterizer.clearStencil = uint32_t(stencil < 0 ? 0 : (stencil > 255 ? 255 : stencil));
	return previous;
}

void L_Rasterizer::PresentScene()
{
	RasterizerState& r = g_rasterizer;
	if (r.device == nullptr)
		return;
	// A lost device is polled once per call. D3DERR_DEVICELOST means that it can't be reset yet,
	// so the frame is given up; D3DERR_DEVICENOTRESET or success leads on to the reset, and then
	// to presenting below.
	if (r.deviceLost)
	{
		const HRESULT level = r.device->TestCooperativeLevel();
		if (level != D3DERR_DEVICENOTRESET && FAILED(level))
			return;
		RestoreDevice();
		r.deviceLost = false;
	}
	// With a swap chain current, its window gets the frame and the device's own back buffer isn't
	// presented. A handle that no longer resolves presents nothing.
	if (r.swapChain != nullptr)
	{
		if (L_SwapChain* swapChain = GetHandleObject(r.swapChain))
			swapChain->PresentScene();
		return;
	}
	const HRESULT result = r.device->Present(nullptr, nullptr, nullptr, nullptr);
	// Loss is recorded and not reported: it happens in normal use, for example on switching away
	// from full screen, and the next call deals with it.
	if (result == D3DERR_DEVICELOST || result == D3DERR_DEVICENOTRESET)
		r.deviceLost = true;
	else if (FAILED(result))
		ReportError(L_RasterizerError::PresentScene_Present, result);
}

bool L_Rasterizer::GetBufferSurfaces()
{
	// The three calls each add a reference, so ReleaseBufferSurfaces must run before the next
	// reset. After a failure, surfaces already fetched stay in the record for it to release.
	RasterizerState& r = g_rasterizer;
	HRESULT result = r.device->GetRenderTarget(0, &r.frameBuffer);
	if (FAILED(result))
	{
		r.frameBuffer = nullptr;
		ReportError(L_RasterizerError::GetBufferSurfaces_GetFrameBufferSurface, result);
		return false;
	}
	result = r.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &r.backBuffer);
	if (FAILED(result))
	{
		r.backBuffer = nullptr;
		ReportError(L_RasterizerError::GetBufferSurfaces_GetBackBufferSurface, result);
		return false;
	}
	result = r.device->GetDepthStencilSurface(&r.depthSurface);
	if (FAILED(result))
	{
		r.depthSurface = nullptr;
		ReportError(L_RasterizerError::GetBufferSurfaces_GetZBufferSurface, result);
		return false;
	}
	return true;
}

void L_Rasterizer::ReleaseBufferSurfaces()
{
	RasterizerState& r = g_rasterizer;
	ReleaseSurface(r.frameBuffer, L_RasterizerError::ReleaseBufferSurfaces_ReleaseFrameBufferSurface);
	ReleaseSurface(r.backBuffer, L_RasterizerError::ReleaseBufferSurfaces_ReleaseBackBufferSurface);
	ReleaseSurface(r.depthSurface, L_RasterizerError::ReleaseBufferSurfaces_ReleaseZBufferSurface);
	ReleaseSurface(r.textureTarget, L_RasterizerError::TextureReleaseBuffer_ReleaseTexture);
}

// Device loss

void L_Rasterizer::RestoreDevice()
{
	RasterizerState& r = g_rasterizer;
	if (!IsReady())
		return;
	ResetDevice({r.settings.displayMode, r.settings.backBufferFormat});
	if (deviceRestoredCallback != nullptr)
		deviceRestoredCallback(deviceRestoredUserData);
	if (r.settings.windowed)
	{
		L_Viewport viewport = r.viewport;
		::GetWindowClientSize(r.window, viewport.Width, viewport.Height);
		SetViewport(viewport);
	}
}

void L_Rasterizer::ResetDevice(const L_DisplayMode& mode)
{
	RasterizerState& r = g_rasterizer;
	if (!IsReady())
		return;
	// This id lets the thread's own calls pass WaitWhileDeviceLost; without it the restoring steps
	// below could wait for a flag that is lowered after them.
	r.resettingThread = std::this_thread::get_id();
	r.resetting = true;

	// Direct3D 9 refuses to reset a device while default-pool resources or additional swap chains
	// exist, so their holders let go first.
	ReleaseBufferSurfaces();
	L_SwapChainManager::ReleaseAll();
	L_VertexBufferManager::ReleaseAll();
	L_IndexBufferManager::ReleaseAll();
	L_TextureManager::ReleaseAllBuffers();
	L_LightManager::SuspendLights();

	r.settings.displayMode = mode.mode;
	r.settings.backBufferFormat = mode.format;
	CreateDevice();

	L_SwapChainManager::RestoreAll();
	L_VertexBufferManager::RestoreAll();
	// The predefined buffers come back empty, so no cached shape is in them any more.
	ResetShapeCache();
	L_IndexBufferManager::RestoreAll();
	L_TextureManager::RestoreAllBuffers();
	L_LightManager::RestoreLights();

	// What the caller set and a reset must not lose: the ambient light, the fog and the
	// alpha-test reference go back to the device after the defaults.
	const RenderStateCache kept = r.cache;
	SetDefaultRenderStates();
	SetAmbientLightColor(kept.ambientColor);
	SetAmbientLightIntensity(kept.ambientIntensity);
	RestoreFogAfterReset(kept);
	// The reset put the device back to its default states, so what the material code remembers
	// having sent is no longer true.
	L_Material::ResetDeviceState();

	for (uint32_t& index : r.coordinateIndexMirror)
		index = 0;
	// The largest float equals no ordinary pan, so the remembered value can't be mistaken for what
	// is now on the device.
	for (auto& pan : r.cache.texturePan)
		pan[0] = pan[1] = 3.4028235e38f;
	ForgetBindings();
	L_VertexShaderManager::ForgetSelection();
	L_PixelShaderManager::ForgetSelection();

	// The transforms went with the device state and are sent again from the record. The arguments
	// refer to fields that the setters write, so a setter must read them before changing them.
	SetWorldMatrix(r.world);
	SetViewMatrix(r.eye, r.target, r.up);
	if (r.orthographic)
		SetOrthographicProjectionMatrix(r.projectionRecord);
	else
		SetProjectionMatrix(r.projectionRecord);

	L_Viewport viewport = r.viewport;
	// Origin and depth range are kept; the size follows the buffer, whose mode may have changed.
	GetBufferSize(viewport.Width, viewport.Height);
	SetViewport(viewport);

	SetClearDepth(r.clearDepth);
	SetClearStencil(int32_t(r.clearStencil));
	// The kept reference is a byte, turned back into the 0 to 1 fraction that the setter takes:
	// 128 becomes about 0.502. A number above 255 is no reference, and 0.1 is used. The cache
	// entry is marked unset first, so it can't pass for the new value.
	const uint64_t alphaReference = kept.values[CachedAlphaReference];
	r.cache.values[CachedAlphaReference] = UnsetRenderState;
	SetAlphaTestCompareValue(alphaReference <= 255 ? float(alphaReference) * 0.003921569f : 0.1f);

	r.resetting = false;
	r.resettingThread = std::thread::id();
}

// Holds a caller on another thread until a running reset ends. It tests r.resetting and not
// r.deviceLost, so a lost device that isn't being reset yet blocks nobody.
void L_Rasterizer::WaitWhileDeviceLost()
{
	// The reset itself re-creates resources through the very operations that wait here.
	const RasterizerState& r = g_rasterizer;
	while (r.resetting && r.resettingThread.load() != std::this_thread::get_id())
		std::this_thread::sleep_for(ResetPollInterval);
}

bool L_Rasterizer::IsDeviceLost()
{
	return g_rasterizer.deviceLost;
}

bool L_Rasterizer::IsResetting()
{
	return g_rasterizer.resetting;
}

// Render targets

bool L_Rasterizer::SetRenderTarget(HLTEXTURE handle)
{
	RasterizerState& r = g_rasterizer;
	L_Texture* texture = GetHandleObject(handle);
	if (texture == nullptr || texture->kind == L_Texture::KindDepthBuffer || r.device == nullptr)
		return false;
	uint32_t width = 0, height = 0;
	GetDisplayModeSize(r.settings.displayMode, width, height);
	RenderTexture* drawn = texture->GetDrawTexture();
	// The depth buffer stays the one made with the back buffer, and Direct3D 9 wants it at least
	// as large as the colour target. So a 1024 by 1024 texture is refused in an 800 by 600 mode.
	if (texture->width > width || texture->height > height || drawn == nullptr)
		return false;
	// The old surface has to be given back before GetSurfaceLevel overwrites r.textureTarget, or
	// its reference would leak.
	ReleaseSurface(r.textureTarget, L_RasterizerError::TextureReleaseBuffer_ReleaseTexture);
	return UseTargetSurface(drawn->GetSurfaceLevel(0, &r.textureTarget), L_RasterizerError::SetRenderTarget_GetTextureSurface, L_RasterizerError::SetRenderTarget_SetRenderTarget);
}

bool L_Rasterizer::SetRenderTarget(HLTEXTURE handle, L_CUBE_MAP_SIDE side)
{
	RasterizerState& r = g_rasterizer;
	L_Texture* texture = GetHandleObject(handle);
	if (texture == nullptr || texture->cubeTexture == nullptr || r.device == nullptr)
		return false;
	uint32_t width = 0, height = 0;
	GetDisplayModeSize(r.settings.displayMode, width, height);
	// Cube faces are square, so the one width is held against both sides.
	if (texture->width > width || texture->width > height)
		return false;
	ReleaseSurface(r.textureTarget, L_RasterizerError::TextureReleaseBuffer_ReleaseTexture);
	return UseTargetSurface(texture->cubeTexture->GetCubeMapSurface(D3DCUBEMAP_FACES(side), 0, &r.textureTarget),
		L_RasterizerError::SetRenderTargetCubeSide_GetCubeMapSurface, L_RasterizerError::SetRenderTargetCubeSide_SetRenderTarget);
}

bool L_Rasterizer::RestoreRenderTarget()
{
	RasterizerState& r = g_rasterizer;
	if (r.device == nullptr)
		return false;
	ReleaseSurface(r.textureTarget, L_RasterizerError::TextureReleaseBuffer_ReleaseTexture);
	const HRESULT result = r.device->SetRenderTarget(0, r.frameBuffer);
	if (FAILED(result))
		ReportError(L_RasterizerError::RestoreRenderTarget_RestoreRenderTarget, result);
	r.swapChain = nullptr;
	return RestoreZBuffer();
}

bool L_Rasterizer::SetSwapChain(HLSWAPCHAIN handle)
{
	RasterizerState& r = g_rasterizer;
	L_SwapChain* swapChain = GetHandleObject(handle);
	if (swapChain == nullptr || r.device == nullptr)
		return false;
	// Both paths below hand the surface back. That can follow SetRenderTarget directly, because
	// the device keeps its own reference to a current target.
	RenderSurface* backBuffer = swapChain->LockBackBuffer();
	if (backBuffer == nullptr)
		return false;
	const HRESULT result = r.device->SetRenderTarget(0, backBuffer);
	if (FAILED(result))
	{
		ReportError(L_RasterizerError::SetSwapChain_SetRenderTarget, result);
		swapChain->UnlockBackBuffer(backBuffer);
		return false;
	}
	swapChain->UnlockBackBuffer(backBuffer);
	// Stored before SetViewport, which sends nothing while the current handle fails to resolve; a
	// dead handle left here would hold back the new viewport.
	r.swapChain = handle;
	SetViewport(swapChain->viewport);
	return true;
}

HLSWAPCHAIN L_Rasterizer::GetSwapChain()
{
	return g_rasterizer.swapChain;
}

L_SwapChain* L_Rasterizer::GetHandleObject(HLSWAPCHAIN handle)
{
	return L_SwapChainManager::GetObject(handle);
}

bool L_Rasterizer::RestoreZBuffer()
{
	RasterizerState& r = g_rasterizer;
	if (r.device == nullptr)
		return false;
	const HRESULT result = r.device->SetDepthStencilSurface(r.depthSurface);
	if (FAILED(result))
	{
		ReportError(L_RasterizerError::RestoreZBuffer_SetDepthStencilBuffer, result);
		return false;
	}
	return true;
}

// Transforms

void L_Rasterizer::InitMatrices()
{
	RasterizerState& r = g_rasterizer;
	SetWorldMatrix(L_Matrix());
	// The start view stands 5 units back on -Y, looking along +Y with Z up. SetProjectionMatrix
	// follows and rebuilds the frustum, so it ends up made from both.
	SetViewMatrix({0.0f, -5.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
	SetProjectionMatrix(L_Projection());
	D3DVIEWPORT9 viewport{};
	const HRESULT result = r.device->GetViewport(&viewport);
	if (FAILED(result))
	{
		ReportError(L_RasterizerError::InitMatrices_GetViewport, result);
		return;
	}
	r.viewport = {viewport.X, viewport.Y, viewport.Width, viewport.Height, viewport.MinZ, viewport.MaxZ};
}

void L_Rasterizer::SetWorldMatrix(const L_Matrix& matrix)
{
	RasterizerState& r = g_rasterizer;
	r.world = matrix;
	if (r.device == nullptr)
		return;
	const D3DMATRIX sent = ToDevice(r.world);
	const HRESULT result = r.device->SetTransform(D3DTS_WORLD, &sent);
	if (FAILED(result))
		ReportError(L_RasterizerError::SetWorldMatrix_SetTransform, result);
}

void L_Rasterizer::SetViewMatrix(const L_Vector& eye, const L_Vector& target, const L_Vector& up)
{
	RasterizerState& r = g_rasterizer;
	// A target nearer than the near distance is refused and the old view stays in force. With
	// zNear above 0 this also catches an eye equal to the target, which gives no direction to look
	// in.
	const float zNear = r.projectionRecord.zNear;
	if (eye.DistanceSquared(target) < zNear * zNear)
		return;
	D3DXMatrixLookAtRH(&r.view, eye, target, up);
	if (r.device != nullptr)
	{
		const D3DMATRIX sent = ToDevice(r.view);
		const HRESULT result = r.device->SetTransform(D3DTS_VIEW, &sent);
		if (FAILED(result))
			ReportError(L_RasterizerError::SetViewMatrixWithParameters_SetTransform, result);
	}
	r.eye = eye;
	r.target = target;
	r.up = up;
	UpdateFrustum();
	UpdateViewBasis();
}

void L_Rasterizer::SetViewMatrixFromDirection(const L_Vector& eye, const L_Vector& direction, const L_Vector& up)
{
	if (direction.LengthSquared() == 0.0f)
		return;
	// The target is placed zNear + 1 away so that it passes SetViewMatrix's distance test: with a
	// near distance of 2 it lies 3 off, and 9 is not below 4.
	const L_Vector reach = Normalized(direction) * (g_rasterizer.projectionRecord.zNear + 1.0f);
	SetViewMatrix(eye, eye + reach, up);
}

// Sends the current projection to the device; a refusal is reported and the matrix kept.
static void SendProjection()
{
	RasterizerState& r = g_rasterizer;
	if (r.device == nullptr)
		return;
	const D3DMATRIX sent = ToDevice(r.projection);
	const HRESULT result = r.device->SetTransform(D3DTS_PROJECTION, &sent);
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::SetProjectionMatrixWithParameters_SetTransform, result);
}

void L_Rasterizer::SetProjectionMatrix(const L_Projection& projection)
{
	RasterizerState& r = g_rasterizer;
	// D3DXMatrixPerspectiveFovRH takes the angle as vertical, giving m[5] = cot(fov/2) and m[0] =
	// m[5]/aspect. Multiplying both by the aspect makes it horizontal: for 90 degrees and aspect
	// 4/3, m[0] goes from 0.75 to 1 and m[5] from 1 to 1.333.
	D3DXMatrixPerspectiveFovRH(&r.projection, projection.fieldOfView, projection.aspect, projection.zNear, projection.zFar);
	// The engine's field of view is horizontal.
	r.projection.m[0] *= projection.aspect;
	r.projection.m[5] *= projection.aspect;
	SendProjection();
	r.projectionRecord = projection;
	r.orthographic = false;
	// The near plane's half width is zNear times the tangent of half the angle, and the height
	// follows from the aspect. At 90 degrees, zNear 1 and aspect 4/3 they are 1 and 0.75.
	const float half = projection.fieldOfView * 0.5f;
	r.nearHalfWidth = projection.zNear * FastSin(half) / FastCos(half);
	r.nearHalfHeight = r.nearHalfWidth / projection.aspect;
	UpdateFrustum();
}

void L_Rasterizer::SetOrthographicProjectionMatrix(const L_Projection& projection)
{
	RasterizerState& r = g_rasterizer;
	D3DXMatrixOrthoRH(&r.projection, projection.orthoWidth, projection.orthoHeight, projection.zNear, projection.zFar);
	r.projection.m[0] *= projection.aspect;
	r.projection.m[5] *= projection.aspect;
	SendProjection();
	r.projectionRecord = projection;
	r.orthographic = true;
	r.nearHalfWidth = projection.orthoWidth * 0.5f;
	r.nearHalfHeight = projection.orthoHeight * 0.5f;
}

void L_Rasterizer::SetViewport(const L_Viewport& viewport)
{
	RasterizerState& r = g_rasterizer;
	r.viewport = viewport;
	if (r.viewport.Width == 0)
		r.viewport.Width = 1;
	if (r.viewport.Height == 0)
		r.viewport.Height = 1;
	// The viewport is remembered above even when it isn't sent: without a device, or while the
	// current swap chain's handle no longer resolves.
	if (r.device == nullptr || (r.swapChain != nullptr && GetHandleObject(r.swapChain) == nullptr))
		return;
	const D3DVIEWPORT9 sent = {r.viewport.X, r.viewport.Y, r.viewport.Width, r.viewport.Height, r.viewport.MinZ, r.viewport.MaxZ};
	const HRESULT result = r.device->SetViewport(&sent);
	if (FAILED(result))
		ReportError(L_RasterizerError::SetViewport_SetViewport, result);
}

const L_Matrix& L_Rasterizer::GetWorldMatrix()
{
	return g_rasterizer.world;
}

const L_Matrix& L_Rasterizer::GetViewMatrix()
{
	return g_rasterizer.view;
}

const L_Matrix& L_Rasterizer::GetProjectionMatrix()
{
	return g_rasterizer.projection;
}

const L_Projection& L_Rasterizer::GetProjection()
{
	return g_rasterizer.projectionRecord;
}

const L_Viewport& L_Rasterizer::GetViewport()
{
	return g_rasterizer.viewport;
}

void L_Rasterizer::GetViewMatrixParameters(L_Vector& eye, L_Vector& target, L_Vector& up)
{
	eye = g_rasterizer.eye;
	target = g_rasterizer.target;
	up = g_rasterizer.up;
}

void L_Rasterizer::GetViewUpVector(L_Vector& up)
{
	const float* m = g_rasterizer.view.m;
	// Direct3D multiplies row vectors from the left, so the camera's axes are the columns of the
	// view matrix: column 0 is right and column 1 up.
	up = {m[1], m[5], m[9]};
}

void L_Rasterizer::GetViewForwardVector(L_Vector& forward)
{
	const float* m = g_rasterizer.view.m;
	// In a right-handed view the camera looks down its negative z axis, so column 2 points back at
	// the viewer and is negated.
	forward = {-m[2], -m[6], -m[10]};
}

void L_Rasterizer::GetNearPlaneHalfExtents(float& halfWidth, float& halfHeight)
{
	halfWidth = g_rasterizer.nearHalfWidth;
	halfHeight = g_rasterizer.nearHalfHeight;
}

void L_Rasterizer::UpdateFrustum()
{
	RasterizerState& r = g_rasterizer;
	r.frustum.Build(r.view, r.eye, r.projectionRecord.zNear, r.projectionRecord.zFar, r.nearHalfWidth, r.nearHalfHeight);
}

void L_Rasterizer::UpdateViewBasis()
{
	RasterizerState& r = g_rasterizer;
	GetViewForwardVector(r.basisForward);
	GetViewUpVector(r.basisUp);
	r.basisRight.Cross(r.basisForward, r.basisUp);
	const L_Vector towardViewer = r.basisForward * -1.0f;
	r.billboard.SetIdentity();
	// Shapes turned by this matrix face the camera: their X runs right, their Y toward the viewer
	// and their Z up the screen.
	r.billboard.SetAxes(r.basisRight, towardViewer, r.basisUp);
}

const L_Vector& L_Rasterizer::GetCameraEye()
{
	return g_rasterizer.eye;
}

const L_Matrix& L_Rasterizer::GetBillboardRotation()
{
	return g_rasterizer.billboard;
}

void L_Rasterizer::GetViewBasis(L_Vector& right, L_Vector& forward, L_Vector& up)
{
	right = g_rasterizer.basisRight;
	forward = g_rasterizer.basisForward;
	up = g_rasterizer.basisUp;
}

const L_Frustum& L_Rasterizer::GetFrustum()
{
	return g_rasterizer.frustum;
}

void L_Rasterizer::GetPickDirection(const L_ScreenRect& rectangle, L_Vector& direction, int32_t x, int32_t y)
{
	const RasterizerState& r = g_rasterizer;
	const float w = float(rectangle.right - rectangle.left) * 0.5f;
	const float h = float(rectangle.bottom - rectangle.top) * 0.5f;
	L_Vector forward;
	GetViewForwardVector(forward);
	// A rectangle without width or height would divide by zero below; the view direction is the
	// answer then.
	if (w == 0.0f || h == 0.0f)
	{
		direction = forward;
		return;
	}
	// The pixel is counted from the rectangle's own corner. In one 800 wide, w is 400, so x = 0
	// gives -1 and x = 600 gives 0.5 of the half width. y is negated because pixels count
	// downwards while the view's up axis points up.
	const float sx = r.nearHalfWidth * (float(x) - w) / w;
	const float sy = r.nearHalfHeight * -(float(y) - h) / h;
	const float* m = r.view.m;
	const L_Vector column0 = {m[0], m[4], m[8]};
	const L_Vector column1 = {m[1], m[5], m[9]};
	// The sum runs from the eye to the picked point on the near plane, in world space, since the
	// two columns are the camera's right and up axes.
	direction = Normalized(forward * r.projectionRecord.zNear + column0 * sx + column1 * sy);
}

void L_Rasterizer::GetSelectionVolume(L_Frustum& volume, const L_ScreenRect& rectangle)
{
	const RasterizerState& r = g_rasterizer;
	uint32_t width = 0, height = 0;
	GetBufferSize(width, height);
	volume.BuildClipVolume(rectangle, int(width), int(height), r.view, r.eye, r.projectionRecord.zNear,
		r.projectionRecord.zFar, r.nearHalfWidth, r.nearHalfHeight);
}

bool L_Rasterizer::IsSphereInFrustum(const L_Vector& centre, float radius)
{
	return L_Frustum::IsSphereVisible(centre, g_rasterizer.frustum.planes, radius);
}

bool L_Rasterizer::TestSphereInFrustum(const L_Vector& centre, bool& whollyInside, float radius)
{
	return L_Frustum::ClassifySphere(centre, g_rasterizer.frustum, whollyInside, radius);
}

// Texture transforms and materials

void L_Rasterizer::SetTextureTransform(uint32_t stage, const L_Matrix& matrix)
{
	RasterizerState& r = g_rasterizer;
	if (stage >= TextureStageCount || r.device == nullptr)
		return;
	// The new matrix need not be a pan, so this stage's remembered pan is replaced by a number
	// that no ordinary pan equals.
	r.cache.texturePan[stage][0] = r.cache.texturePan[stage][1] = 3.4028235e38f;
	const D3DMATRIX sent = ToDevice(matrix);
	const HRESULT result = r.device->SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + stage), &sent);
	if (FAILED(result))
		ReportError(L_RasterizerError::SetTextureTransform_SetTransform, result);
}

L_Material* L_Rasterizer::GetHandleObject(HLMATERIAL handle)
{
	// A material handle comes from the material manager or from the library.
	L_Material* material = L_MaterialManager::GetMaterial(handle);
	// The library is asked when the manager doesn't know the handle, so null here means that
	// neither pool does.
	return material != nullptr ? material : L_MaterialLibrary::GetMaterialObject(handle);
}

void L_Rasterizer::SetMaterial(HLMATERIAL handle)
{
	const L_Material* material = GetHandleObject(handle);
	// A null or dead handle still changes the device: it gets the default material, so the
	// previous draw's look doesn't carry over.
	if (material != nullptr)
		material->SetAsCurrentMaterial();
	else
		SetDefaultMaterial();
}

void L_Rasterizer::SetMaterialObject(const L_Material& material)
{
	material.SetAsCurrentMaterial();
}

void L_Rasterizer::SetDefaultMaterial()
{
	const L_Material defaults;
	defaults.SetAsCurrentMaterial();
}

void L_Rasterizer::SetAsCurrentMaterialTextureOnly(uint32_t stage, const L_Material& material)
{
	material.SetAsCurrentMaterialTextureOnly(stage);
}

L_Light* L_Rasterizer::GetHandleObject(HLLIGHT handle)
{
	return L_LightManager::GetLight(handle);
}
