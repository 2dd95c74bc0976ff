// The device interface over OpenGL 4.5 (compatibility profile). It draws into framebuffer
// objects of its own and leaves the window system to its hook: the back buffer is a texture,
// and a present copies it into the framebuffer the hook gives. Clip control keeps Direct3D's
// upper-left origin and 0..1 depth, so memory rows, viewports and projection matrices read as
// they do there; the fixed-function pipeline is generated GLSL keyed by the state that shapes it.
#pragma once

#include "GlContextHook.h"
#include "GlFixedFunction.h"
#include "GlRasterState.h"
#include "GlShaderCache.h"
#include "RenderDevice.h"

#include <map>
#include <set>
#include <vector>

class GlSurface;
class GlTexture;
class GlTextureStorage;
class GlVertexBuffer;
class GlIndexBuffer;
class GlVertexDeclaration;
class GlSwapChain;
class GlVertexShader;
class GlPixelShader;

// What a draw hands GL, for a tool that watches the draws (a benchmark replays a frame's draws
// in plain GL to see what the device adds). Pointers are the device's own, valid during the call.
struct GlDrawView
{
	uint32_t mode = 0; // GL primitive mode
	uint32_t count = 0; // indices, or vertices without an index buffer
	const uint8_t* indices = nullptr; // from the first index drawn; null: vertices from firstVertex
	uint32_t indexBytes = 0; // 2 or 4
	int32_t baseVertex = 0;
	uint32_t firstVertex = 0;
	const D3DVERTEXELEMENT9* elements = nullptr;
	uint32_t elementCount = 0;
	const uint8_t* streams[16] = {}; // each stream's bytes from its offset
	uint32_t strides[16] = {};
	uint32_t textures[8] = {}; // GL names of the stages' textures, 0 for none
	const uint32_t* renderStates = nullptr; // RenderStateCount entries, as set
	const GlRasterState* raster = nullptr; // what GL has of them
	const float* worldViewProjection = nullptr; // 16, as the shaders take it
};

class GlDrawObserver
{
public:
	virtual ~GlDrawObserver() = default;
	virtual void Drawn(const GlDrawView& draw) = 0;
};

class GlDevice final : public RenderDevice
{
public:
	// The largest texture edge the device takes even where GL allows more: a level's byte count
	// (at most four bytes a pixel) then stays inside 32 bits.
	static constexpr uint32_t MaxTextureEdge = 16384;
	// As many as GL 4.5 guarantees vertex buffer bindings, and as the engine's vertex
	// declarations may name: the models' draw list gives each element a stream of its own.
	static constexpr uint32_t StreamCount = 16;
	// The float registers of vertex shader 2.0.
	static constexpr uint32_t VertexRegisterCount = 256;

	// Vertex processing is always the GL pipeline's: the behaviour flags change nothing.
	GlDevice(GlContextHook& hook, WindowHandle window, uint32_t behaviourFlags, const D3DPRESENT_PARAMETERS& parameters);
	~GlDevice() override;

	// Makes the GL objects and the buffers; false when the context cannot hold them.
	bool Create();

	GlContextHook& Hook() { return m_hook; }
	const D3DPRESENT_PARAMETERS& PresentParameters() const { return m_parameters; }
	GlShaderCache& ShaderCache() { return m_shaderCache; }
	// Told of every draw that reaches GL (null: none); not owned.
	void SetDrawObserver(GlDrawObserver* observer) { m_observer = observer; }
	// Textures register themselves: a reset empties those of the default pool, and a texture
	// that outlives the device is told so.
	void TrackTexture(GlTextureStorage* texture, bool alive);
	// Copies a colour surface into a window's framebuffer through the hook (swap chains too).
	void PresentSurface(GlSurface* surface, WindowHandle window);

	// Life and loss. A GL context is not lost the way a Direct3D device is; a reset rebuilds
	// the buffers at the new size.
	HRESULT TestCooperativeLevel() override;
	HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;

	// Frame.
	HRESULT BeginScene() override;
	HRESULT EndScene() override;
	HRESULT Clear(uint32_t rectCount, const D3DRECT* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
	HRESULT Present(const D3DRECT* source, const D3DRECT* destination, WindowHandle window, const void* dirty) override;

	// Buffers and targets.
	HRESULT GetRenderTarget(uint32_t index, RenderSurface** surface) override;
	HRESULT SetRenderTarget(uint32_t index, RenderSurface* surface) override;
	HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type, RenderSurface** surface) override;
	HRESULT GetDepthStencilSurface(RenderSurface** surface) override;
	HRESULT SetDepthStencilSurface(RenderSurface* surface) override;
	HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, RenderSwapChain** swapChain) override;

	// States, transforms and viewport.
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

	// Resources.
	HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool, RenderTexture** texture) override;
	HRESULT CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool, RenderCubeTexture** texture) override;
	HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, uint32_t quality, bool discard, RenderSurface** surface) override;
	HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool, RenderVertexBuffer** buffer) override;
	HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool, RenderIndexBuffer** buffer) override;
	HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, RenderVertexDeclaration** declaration) override;
	// The slots' programs (GlShaderPrograms), by the name their tokens carry; a program that
	// does not build fails here, as a driver refuses a shader it cannot compile.
	HRESULT CreateVertexShader(const uint32_t* tokens, RenderVertexShader** shader) override;
	HRESULT CreatePixelShader(const uint32_t* tokens, RenderPixelShader** shader) override;
	HRESULT UpdateTexture(RenderBaseTexture* source, RenderBaseTexture* destination) override;
	HRESULT UpdateSurface(RenderSurface* source, const D3DRECT* sourceRect, RenderSurface* destination, const D3DPOINT* destinationPoint) override;
	HRESULT GetRenderTargetData(RenderSurface* renderTarget, RenderSurface* destination) override;

	// Bindings and drawing.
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

private:
	struct Stream
	{
		GlVertexBuffer* buffer = nullptr;
		uint32_t offset = 0;
		uint32_t stride = 0;
	};

	bool CreateBuffers();
	void ReleaseBuffers();
	void SetDefaultState();
	void ApplySamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type);
	void BindTarget();
	void ApplyViewport();
	void ApplyRenderStates();
	void BindVertexInput();
	void UpdateConstants();
	GlFixedFunctionInputs ProgramInputs();
	bool BuildsProgram(GlFixedFunctionInputs inputs);
	bool PrepareDraw();
	const D3DMATRIX& Matrix(uint32_t state) const;
	template <class T>
	static void Rebind(T*& slot, T* object);
	bool FitsTextureSize(uint32_t width, uint32_t height) const;
	bool StreamsHold(uint64_t vertexEnd) const;
	void TellObserver(uint32_t mode, uint32_t count, uint32_t startIndex, int32_t baseVertex, uint32_t firstVertex);

	GlContextHook& m_hook;
	WindowHandle m_window;
	D3DPRESENT_PARAMETERS m_parameters;
	bool m_inScene = false;

	// GL objects of the device.
	uint32_t m_vertexArray = 0;
	uint32_t m_constantBuffer = 0;
	uint32_t m_registerBuffer = 0;
	uint32_t m_samplers[TextureStageCount] = {};
	uint32_t m_maxTextureSize = 0;
	uint32_t m_maxRenderbufferSize = 0;
	GlShaderCache m_shaderCache;
	uint32_t m_program = 0;

	// The device's own buffers and the current bindings (each binding holds a reference).
	GlTexture* m_backBufferTexture = nullptr;
	GlSurface* m_autoDepthStencil = nullptr;
	GlSurface* m_renderTarget = nullptr;
	GlSurface* m_depthStencil = nullptr;
	RenderBaseTexture* m_textures[TextureStageCount] = {};
	Stream m_streams[StreamCount];
	GlIndexBuffer* m_indices = nullptr;
	GlVertexDeclaration* m_declaration = nullptr;
	GlVertexShader* m_vertexShader = nullptr;
	GlPixelShader* m_pixelShader = nullptr;
	uint32_t m_fvf = 0;
	std::vector<D3DVERTEXELEMENT9> m_fvfElements;
	std::set<GlTextureStorage*> m_liveTextures;

	// Direct3D state as set.
	uint32_t m_renderStates[RenderStateCount];
	uint32_t m_stageStates[TextureStageCount][TextureStageStateCount];
	uint32_t m_samplerStates[SamplerCount][SamplerStateCount];
	std::map<uint32_t, D3DMATRIX> m_transforms;
	D3DVIEWPORT9 m_viewport;
	D3DMATERIAL9 m_material;
	float m_registers[VertexRegisterCount][4] = {};
	std::map<uint32_t, D3DLIGHT9> m_lights;
	std::set<uint32_t> m_enabledLights;

	// What must reach GL before the next draw.
	bool m_targetDirty = true;
	bool m_viewportDirty = true;
	bool m_statesDirty = true;
	bool m_inputDirty = true;
	bool m_keyDirty = true;
	bool m_constantsDirty = true;
	uint32_t m_registersDirtyFirst = 0, m_registersDirtyEnd = VertexRegisterCount; // registers not yet uploaded
	GlVertexLayout m_layout;
	uint32_t m_enabledAttributes = 0;
	uint32_t m_streamsUsed = 0;
	GlFixedFunctionConstants m_constants;
	GlRasterState m_raster; // what GL was last given, while m_rasterKnown
	bool m_rasterKnown = false;
	GlDrawObserver* m_observer = nullptr;
};
