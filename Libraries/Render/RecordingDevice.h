// A device with no display: it keeps the state a fresh Direct3D 9 device has, records every
// call with its arguments in one log shared by the system and its device, holds CPU images of
// its surfaces, and lets a test inject failures, device loss, capabilities, adapter mode lists
// and format support. Rasterizer tests run on it, and headless programs draw into it.
#pragma once

#include "RenderDevice.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// The call log and the failure plan, shared by a recording system and everything it creates.
class RecordingLog
{
public:
	// Records one call (printf-style text, "Name(arguments)") when recording is on, and returns
	// the failure planned for it or D3D_OK.
	HRESULT Record(const char* format, ...) __attribute__((format(printf, 2, 3)));

	// A call whose text starts with prefix fails with result, the next times calls (-1: always).
	void FailCall(const std::string& prefix, HRESULT result, int times = 1);
	void ClearFailures() { m_failures.clear(); }

	void SetRecording(bool on) { m_recording = on; }
	// While muted nothing is recorded and no failure is spent: the recording objects' own
	// bookkeeping (a device freeing its buffers) is not the caller's doing.
	void Mute(bool muted) { m_muted += muted ? 1 : -1; }
	bool IsRecording() const { return m_recording; }
	void Clear() { m_calls.clear(); }
	const std::vector<std::string>& Calls() const { return m_calls; }
	// The recorded calls whose text starts with prefix, in order.
	std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
	size_t CountOf(const std::string& prefix) const;

private:
	struct Failure
	{
		std::string prefix;
		HRESULT result;
		int remaining;
	};

	bool m_recording = true;
	int m_muted = 0;
	std::vector<std::string> m_calls;
	std::vector<Failure> m_failures;
};

// Size of one pixel of an uncompressed format in bytes (0 for compressed and unknown formats).
uint32_t FormatBytesPerPixel(D3DFORMAT format);

class RecordingSurface final : public RenderSurface
{
public:
	RecordingSurface(RecordingLog& log, const char* name, const D3DSURFACE_DESC& desc);

	HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
	HRESULT LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags) override;
	HRESULT UnlockRect() override;

	const std::string& Name() const { return m_name; }
	uint32_t Pitch() const;
	// The CPU image, allocated at the first lock or read (rows of Pitch() bytes).
	std::vector<uint8_t>& Pixels();
	bool IsLocked() const { return m_locked; }

private:
	HRESULT OnRelease() override;

	RecordingLog& m_log;
	std::string m_name;
	D3DSURFACE_DESC m_desc;
	std::vector<uint8_t> m_pixels;
	bool m_locked = false;
};

class RecordingDevice;

class RecordingSwapChain final : public RenderSwapChain
{
public:
	RecordingSwapChain(RecordingDevice& device, const D3DPRESENT_PARAMETERS& parameters, uint32_t number);
	~RecordingSwapChain() override;

	HRESULT Present(const D3DRECT* source, const D3DRECT* destination, WindowHandle window, const void* dirty, uint32_t flags) override;
	HRESULT GetBackBuffer(uint32_t index, D3DBACKBUFFER_TYPE type, RenderSurface** surface) override;
	HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* parameters) override;

private:
	HRESULT OnRelease() override;

	RecordingDevice& m_device;
	D3DPRESENT_PARAMETERS m_parameters;
	uint32_t m_number;
	RecordingSurface* m_backBuffer;
};

class RecordingSystem;

class RecordingDevice final : public RenderDevice
{
public:
	RecordingDevice(RecordingSystem& system, D3DDEVTYPE type, uint32_t behaviourFlags, const D3DPRESENT_PARAMETERS& parameters);
	~RecordingDevice() override;

	// Device loss as a driver shows it: lost (Present and TestCooperativeLevel report
	// D3DERR_DEVICELOST), then resettable (D3DERR_DEVICENOTRESET) until a Reset succeeds.
	void LoseDevice() { m_cooperative = D3DERR_DEVICELOST; }
	void MakeResettable() { m_cooperative = D3DERR_DEVICENOTRESET; }

	// What the device holds now.
	uint32_t RenderState(D3DRENDERSTATETYPE state) const { return m_renderStates[state]; }
	uint32_t TextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type) const { return m_stageStates[stage][type]; }
	uint32_t SamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type) const { return m_samplerStates[sampler][type]; }
	D3DMATRIX Transform(D3DTRANSFORMSTATETYPE state) const;
	const D3DVIEWPORT9& Viewport() const { return m_viewport; }
	const D3DMATERIAL9& Material() const { return m_material; }
	const D3DPRESENT_PARAMETERS& PresentParameters() const { return m_parameters; }
	D3DDEVTYPE DeviceType() const { return m_type; }
	uint32_t BehaviourFlags() const { return m_behaviourFlags; }
	RenderSurface* CurrentRenderTarget() const { return m_renderTarget; }
	RenderSurface* CurrentDepthStencil() const { return m_depthStencil; }
	uint32_t ClearColor() const { return m_clearColor; }
	bool InScene() const { return m_inScene; }
	RecordingLog& Log();

	// RenderDevice.
	HRESULT TestCooperativeLevel() override;
	HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
	HRESULT BeginScene() override;
	HRESULT EndScene() override;
	HRESULT Clear(uint32_t rectCount, const D3DRECT* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
	HRESULT Present(const D3DRECT* source, const D3DRECT* destination, WindowHandle window, const void* dirty) override;
	HRESULT GetRenderTarget(uint32_t index, RenderSurface** surface) override;
	HRESULT SetRenderTarget(uint32_t index, RenderSurface* surface) override;
	HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type, RenderSurface** surface) override;
	HRESULT GetDepthStencilSurface(RenderSurface** surface) override;
	HRESULT SetDepthStencilSurface(RenderSurface* surface) override;
	HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, RenderSwapChain** swapChain) override;
	HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) override;
	HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) override;
	HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) override;
	HRESULT GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t* value) override;
	HRESULT SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) override;
	HRESULT GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* value) override;
	HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
	HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
	HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
	HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
	HRESULT SetMaterial(const D3DMATERIAL9* material) override;
	HRESULT SetLight(uint32_t index, const D3DLIGHT9* light) override;
	HRESULT LightEnable(uint32_t index, bool enable) override;

	// Default-pool objects alive besides the device's own buffers; a Reset fails while any is.
	void AddDefaultPoolObject() { ++m_defaultPoolObjects; }
	void RemoveDefaultPoolObject() { --m_defaultPoolObjects; }
	bool IsLost() const { return m_cooperative != D3D_OK; }
	// Drops a reference held by one of the device's own objects, without a record.
	void ReleaseQuietly();

private:
	HRESULT OnRelease() override;
	void SetDefaultState();
	void CreateBuffers();
	void ReleaseBuffers();

	RecordingSystem& m_system;
	D3DDEVTYPE m_type;
	uint32_t m_behaviourFlags;
	D3DPRESENT_PARAMETERS m_parameters;
	HRESULT m_cooperative = D3D_OK;
	bool m_quietRelease = false;
	bool m_inScene = false;
	int m_defaultPoolObjects = 0;
	uint32_t m_swapChainsCreated = 0;
	uint32_t m_clearColor = 0;

	RecordingSurface* m_backBuffer = nullptr;
	RecordingSurface* m_depthBuffer = nullptr;
	RenderSurface* m_renderTarget = nullptr; // not counted: the device's binding
	RenderSurface* m_depthStencil = nullptr;

	uint32_t m_renderStates[RenderStateCount];
	uint32_t m_stageStates[TextureStageCount][TextureStageStateCount];
	uint32_t m_samplerStates[SamplerCount][SamplerStateCount];
	std::map<uint32_t, D3DMATRIX> m_transforms;
	D3DVIEWPORT9 m_viewport;
	D3DMATERIAL9 m_material;
	std::map<uint32_t, D3DLIGHT9> m_lights;
	std::set<uint32_t> m_enabledLights;
};

class RecordingSystem final : public RenderSystem
{
public:
	// A system with one adapter like a common desktop: 16- and 32-bit modes at the usual
	// sizes, an X8R8G8B8 desktop of the headless display size, every depth format, hardware
	// transform and lighting, 8 texture stages.
	RecordingSystem();
	~RecordingSystem() override;

	RecordingLog& Log() { return m_log; }
	// The device created last, while it lives.
	RecordingDevice* Device() const { return m_device; }

	// What the adapter offers.
	void SetAdapterModes(D3DFORMAT format, const std::vector<D3DDISPLAYMODE>& modes) { m_modes[format] = modes; }
	void SetDesktopMode(const D3DDISPLAYMODE& mode) { m_desktop = mode; }
	D3DCAPS9& Caps() { return m_caps; }
	void SetDeviceTypeAvailable(D3DDEVTYPE type, bool available);
	void SetMultiSampleAvailable(bool available) { m_multiSample = available; }
	// CheckDeviceFormat answers false for a (usage, resource type, format) refused here.
	void SetFormatSupported(uint32_t usage, D3DRESOURCETYPE resourceType, D3DFORMAT format, bool supported);
	void SetDepthStencilMatch(D3DFORMAT adapterFormat, D3DFORMAT depthFormat, bool matches);

	// RenderSystem.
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
	friend class RecordingDevice;
	HRESULT OnRelease() override;

	RecordingLog m_log;
	RecordingDevice* m_device = nullptr;
	bool m_quietRelease = false;
	std::map<uint32_t, std::vector<D3DDISPLAYMODE>> m_modes;
	D3DDISPLAYMODE m_desktop;
	D3DCAPS9 m_caps;
	std::set<uint32_t> m_unavailableTypes;
	bool m_multiSample = true;
	std::set<std::tuple<uint32_t, uint32_t, uint32_t>> m_refusedFormats;
	std::set<std::pair<uint32_t, uint32_t>> m_refusedDepthMatches;
};
