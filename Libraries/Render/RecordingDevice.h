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
// Bytes of one 4 x 4 block of a DXT format, 0 for every other format.
uint32_t FormatBytesPerBlock(D3DFORMAT format);

// The name every recording object carries in the log ("Texture3", "VertexBuffer1").
class RecordingName
{
public:
	explicit RecordingName(std::string name) : m_name(std::move(name)) {}
	virtual ~RecordingName() = default;
	const std::string& Name() const { return m_name; }

private:
	std::string m_name;
};

// The log name of a recording object, "null" for none.
const char* NameOf(RenderObject* object);

class RecordingSurface final : public RenderSurface, public RecordingName
{
public:
	RecordingSurface(RecordingLog& log, const char* name, const D3DSURFACE_DESC& desc);

	HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
	HRESULT LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags) override;
	HRESULT UnlockRect() override;

	// Bytes of one row of pixels, or of one row of blocks for a DXT format.
	uint32_t Pitch() const;
	uint32_t RowCount() const;
	// The CPU image, allocated at the first lock or read (RowCount() rows of Pitch() bytes).
	std::vector<uint8_t>& Pixels();
	bool IsLocked() const { return m_locked; }
	const D3DSURFACE_DESC& Desc() const { return m_desc; }

private:
	HRESULT OnRelease() override;

	RecordingLog& m_log;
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

// A texture's levels as surfaces, halved down to 1; a cube has six faces of levels.
class RecordingTexture final : public RenderTexture, public RecordingName
{
public:
	RecordingTexture(RecordingDevice& device, const std::string& name, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool);
	~RecordingTexture() override;

	uint32_t GetLevelCount() override { return uint32_t(m_levels.size()); }
	D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
	HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override;
	HRESULT GetSurfaceLevel(uint32_t level, RenderSurface** surface) override;
	HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags) override;
	HRESULT UnlockRect(uint32_t level) override;

	RecordingSurface* Level(uint32_t level) { return level < m_levels.size() ? m_levels[level] : nullptr; }
	D3DPOOL Pool() const { return m_pool; }

private:
	HRESULT OnRelease() override;

	RecordingDevice& m_device;
	D3DPOOL m_pool;
	std::vector<RecordingSurface*> m_levels;
};

class RecordingCubeTexture final : public RenderCubeTexture, public RecordingName
{
public:
	RecordingCubeTexture(RecordingDevice& device, const std::string& name, uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool);
	~RecordingCubeTexture() override;

	uint32_t GetLevelCount() override { return m_levelCount; }
	D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
	HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override;
	HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, RenderSurface** surface) override;
	HRESULT LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags) override;
	HRESULT UnlockRect(D3DCUBEMAP_FACES face, uint32_t level) override;

	RecordingSurface* Face(D3DCUBEMAP_FACES face, uint32_t level);

private:
	HRESULT OnRelease() override;

	RecordingDevice& m_device;
	D3DPOOL m_pool;
	uint32_t m_levelCount;
	std::vector<RecordingSurface*> m_surfaces; // face-major
};

// Vertex and index buffers: the bytes in memory.
class RecordingBufferData
{
public:
	RecordingBufferData(RecordingDevice& device, const std::string& name, uint32_t length, uint32_t usage, D3DPOOL pool);
	~RecordingBufferData();
	HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
	HRESULT Unlock();
	std::vector<uint8_t>& Bytes() { return m_bytes; }
	bool IsLocked() const { return m_locked; }
	uint32_t LastLockFlags() const { return m_lastFlags; }

	RecordingDevice& m_device;
	std::string m_name;
	uint32_t m_usage;
	D3DPOOL m_pool;
	std::vector<uint8_t> m_bytes;
	bool m_locked = false;
	uint32_t m_lastFlags = 0;
};

class RecordingVertexBuffer final : public RenderVertexBuffer, public RecordingName
{
public:
	RecordingVertexBuffer(RecordingDevice& device, const std::string& name, uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool)
		: RecordingName(name), m_data(device, name, length, usage, pool), m_fvf(fvf) {}
	HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override { return m_data.Lock(offset, size, data, flags); }
	HRESULT Unlock() override { return m_data.Unlock(); }
	HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
	RecordingBufferData& Data() { return m_data; }

private:
	HRESULT OnRelease() override;
	RecordingBufferData m_data;
	uint32_t m_fvf;
};

class RecordingIndexBuffer final : public RenderIndexBuffer, public RecordingName
{
public:
	RecordingIndexBuffer(RecordingDevice& device, const std::string& name, uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool)
		: RecordingName(name), m_data(device, name, length, usage, pool), m_format(format) {}
	HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override { return m_data.Lock(offset, size, data, flags); }
	HRESULT Unlock() override { return m_data.Unlock(); }
	HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
	RecordingBufferData& Data() { return m_data; }

private:
	HRESULT OnRelease() override;
	RecordingBufferData m_data;
	D3DFORMAT m_format;
};

class RecordingVertexDeclaration final : public RenderVertexDeclaration, public RecordingName
{
public:
	RecordingVertexDeclaration(RecordingDevice& device, const std::string& name, const D3DVERTEXELEMENT9* elements);
	~RecordingVertexDeclaration() override;
	HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, uint32_t* count) override;
	const std::vector<D3DVERTEXELEMENT9>& Elements() const { return m_elements; }

private:
	HRESULT OnRelease() override;
	RecordingDevice& m_device;
	std::vector<D3DVERTEXELEMENT9> m_elements; // with the end marker
};

class RecordingVertexShader final : public RenderVertexShader, public RecordingName
{
public:
	RecordingVertexShader(RecordingDevice& device, const std::string& name);
	~RecordingVertexShader() override;

private:
	HRESULT OnRelease() override;
	RecordingDevice& m_device;
};

class RecordingPixelShader final : public RenderPixelShader, public RecordingName
{
public:
	RecordingPixelShader(RecordingDevice& device, const std::string& name);
	~RecordingPixelShader() override;

private:
	HRESULT OnRelease() override;
	RecordingDevice& m_device;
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
	HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool, RenderTexture** texture) override;
	HRESULT CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool, RenderCubeTexture** texture) override;
	HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, uint32_t quality, bool discard, RenderSurface** surface) override;
	HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool, RenderVertexBuffer** buffer) override;
	HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool, RenderIndexBuffer** buffer) override;
	HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, RenderVertexDeclaration** declaration) override;
	HRESULT CreateVertexShader(const uint32_t* tokens, RenderVertexShader** shader) override;
	HRESULT CreatePixelShader(const uint32_t* tokens, RenderPixelShader** shader) override;
	HRESULT UpdateTexture(RenderBaseTexture* source, RenderBaseTexture* destination) override;
	HRESULT UpdateSurface(RenderSurface* source, const D3DRECT* sourceRect, RenderSurface* destination, const D3DPOINT* destinationPoint) override;
	HRESULT GetRenderTargetData(RenderSurface* renderTarget, RenderSurface* destination) override;
	HRESULT SetTexture(uint32_t stage, RenderBaseTexture* texture) override;
	HRESULT SetStreamSource(uint32_t stream, RenderVertexBuffer* buffer, uint32_t offset, uint32_t stride) override;
	HRESULT SetIndices(RenderIndexBuffer* buffer) override;
	HRESULT SetFVF(uint32_t fvf) override;
	HRESULT SetVertexDeclaration(RenderVertexDeclaration* declaration) override;
	HRESULT SetVertexShader(RenderVertexShader* shader) override;
	HRESULT SetPixelShader(RenderPixelShader* shader) override;
	HRESULT SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4Count) override;
	HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) override;
	HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) override;

	// Bindings in force.
	RenderBaseTexture* BoundTexture(uint32_t stage) const { return stage < SamplerCount ? m_textures[stage] : nullptr; }
	RenderVertexBuffer* BoundStream(uint32_t stream) const { return stream < 16 ? m_streams[stream] : nullptr; }
	RenderIndexBuffer* BoundIndices() const { return m_indices; }
	uint32_t FVF() const { return m_fvf; }
	RenderVertexDeclaration* BoundDeclaration() const { return m_declaration; }
	RenderVertexShader* BoundVertexShader() const { return m_vertexShader; }
	RenderPixelShader* BoundPixelShader() const { return m_pixelShader; }
	const float* VertexShaderConstant(uint32_t reg) const { return reg < 256 ? m_vertexConstants[reg] : nullptr; }
	// A name for the next object of a kind: "Texture1", "Texture2", ...
	std::string NextName(const char* kind);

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
	// Bindings are not counted either: the recording device never reads through them.
	RenderBaseTexture* m_textures[SamplerCount] = {};
	RenderVertexBuffer* m_streams[16] = {};
	RenderIndexBuffer* m_indices = nullptr;
	uint32_t m_fvf = 0;
	RenderVertexDeclaration* m_declaration = nullptr;
	RenderVertexShader* m_vertexShader = nullptr;
	RenderPixelShader* m_pixelShader = nullptr;
	float m_vertexConstants[256][4] = {};
	std::map<std::string, uint32_t> m_nameCounts;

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
