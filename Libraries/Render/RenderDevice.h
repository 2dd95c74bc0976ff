// Our device interface: the calls the rasterizer makes of a Direct3D 9 style device, as
// abstract classes that a backend implements (the recording device for tests and headless
// runs, OpenGL for the display). Calls take and return the same values a Direct3D 9 device
// would, so the rasterizer's checks, reports and recovery read the same on every backend.
//
// Objects are reference counted. Whoever receives an object from a Create or Get call holds
// one reference and gives it back with Release, whose result is the backend's verdict on the
// release (the object is let go either way).
#pragma once

#include "RenderTypes.h"

class RenderObject
{
public:
	void AddRef() { ++m_references; }
	HRESULT Release();
	uint32_t GetReferenceCount() const { return m_references; }

protected:
	RenderObject() = default;
	virtual ~RenderObject() = default;
	// Called on every Release before the count drops; a backend may report a failure here.
	virtual HRESULT OnRelease() { return D3D_OK; }

private:
	RenderObject(const RenderObject&) = delete;
	RenderObject& operator=(const RenderObject&) = delete;

	uint32_t m_references = 1;
};

inline HRESULT RenderObject::Release()
{
	const HRESULT result = OnRelease();
	if (--m_references == 0)
		delete this;
	return result;
}

class RenderSurface : public RenderObject
{
public:
	virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
	// rect null locks the whole surface.
	virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags) = 0;
	virtual HRESULT UnlockRect() = 0;
};

// What a texture stage can hold: a two-dimensional or a cube texture.
class RenderBaseTexture : public RenderObject
{
public:
	virtual uint32_t GetLevelCount() = 0;
	virtual D3DRESOURCETYPE GetType() = 0;
};

class RenderTexture : public RenderBaseTexture
{
public:
	virtual HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) = 0;
	virtual HRESULT GetSurfaceLevel(uint32_t level, RenderSurface** surface) = 0;
	virtual HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags) = 0;
	virtual HRESULT UnlockRect(uint32_t level) = 0;
};

class RenderCubeTexture : public RenderBaseTexture
{
public:
	virtual HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) = 0;
	virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, RenderSurface** surface) = 0;
	virtual HRESULT LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags) = 0;
	virtual HRESULT UnlockRect(D3DCUBEMAP_FACES face, uint32_t level) = 0;
};

class RenderVertexBuffer : public RenderObject
{
public:
	// offset and size in bytes; a size of 0 locks to the end.
	virtual HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
	virtual HRESULT Unlock() = 0;
	virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

class RenderIndexBuffer : public RenderObject
{
public:
	virtual HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
	virtual HRESULT Unlock() = 0;
	virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

class RenderVertexDeclaration : public RenderObject
{
public:
	// The elements up to and including the end marker; count gets their number.
	virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, uint32_t* count) = 0;
};

class RenderVertexShader : public RenderObject
{
};

class RenderPixelShader : public RenderObject
{
};

class RenderSwapChain : public RenderObject
{
public:
	// All four arguments are null in the engine's calls; they are kept for the shape.
	virtual HRESULT Present(const D3DRECT* source, const D3DRECT* destination, WindowHandle window, const void* dirty, uint32_t flags) = 0;
	virtual HRESULT GetBackBuffer(uint32_t index, D3DBACKBUFFER_TYPE type, RenderSurface** surface) = 0;
	virtual HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* parameters) = 0;
};

class RenderDevice : public RenderObject
{
public:
	// Life and loss.
	virtual HRESULT TestCooperativeLevel() = 0;
	virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;

	// Frame.
	virtual HRESULT BeginScene() = 0;
	virtual HRESULT EndScene() = 0;
	virtual HRESULT Clear(uint32_t rectCount, const D3DRECT* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil) = 0;
	virtual HRESULT Present(const D3DRECT* source, const D3DRECT* destination, WindowHandle window, const void* dirty) = 0;

	// Buffers and targets.
	virtual HRESULT GetRenderTarget(uint32_t index, RenderSurface** surface) = 0;
	virtual HRESULT SetRenderTarget(uint32_t index, RenderSurface* surface) = 0;
	virtual HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type, RenderSurface** surface) = 0;
	virtual HRESULT GetDepthStencilSurface(RenderSurface** surface) = 0;
	virtual HRESULT SetDepthStencilSurface(RenderSurface* surface) = 0;
	virtual HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, RenderSwapChain** swapChain) = 0;

	// States, transforms and viewport.
	virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) = 0;
	virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) = 0;
	virtual HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) = 0;
	virtual HRESULT GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t* value) = 0;
	virtual HRESULT SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) = 0;
	virtual HRESULT GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* value) = 0;
	virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
	virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
	virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
	virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
	virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
	virtual HRESULT SetLight(uint32_t index, const D3DLIGHT9* light) = 0;
	virtual HRESULT LightEnable(uint32_t index, bool enable) = 0;

	// Resources.
	virtual HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool, RenderTexture** texture) = 0;
	virtual HRESULT CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool, RenderCubeTexture** texture) = 0;
	virtual HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, uint32_t quality, bool discard, RenderSurface** surface) = 0;
	virtual HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool, RenderVertexBuffer** buffer) = 0;
	virtual HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool, RenderIndexBuffer** buffer) = 0;
	virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, RenderVertexDeclaration** declaration) = 0;
	virtual HRESULT CreateVertexShader(const uint32_t* tokens, RenderVertexShader** shader) = 0;
	virtual HRESULT CreatePixelShader(const uint32_t* tokens, RenderPixelShader** shader) = 0;
	// Copies between pools: system memory to default, render target to system memory.
	virtual HRESULT UpdateTexture(RenderBaseTexture* source, RenderBaseTexture* destination) = 0;
	virtual HRESULT UpdateSurface(RenderSurface* source, const D3DRECT* sourceRect, RenderSurface* destination, const D3DPOINT* destinationPoint) = 0;
	virtual HRESULT GetRenderTargetData(RenderSurface* renderTarget, RenderSurface* destination) = 0;

	// Bindings and drawing.
	virtual HRESULT SetTexture(uint32_t stage, RenderBaseTexture* texture) = 0;
	virtual HRESULT SetStreamSource(uint32_t stream, RenderVertexBuffer* buffer, uint32_t offset, uint32_t stride) = 0;
	virtual HRESULT SetIndices(RenderIndexBuffer* buffer) = 0;
	virtual HRESULT SetFVF(uint32_t fvf) = 0;
	virtual HRESULT SetVertexDeclaration(RenderVertexDeclaration* declaration) = 0;
	virtual HRESULT SetVertexShader(RenderVertexShader* shader) = 0;
	virtual HRESULT SetPixelShader(RenderPixelShader* shader) = 0;
	virtual HRESULT SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4Count) = 0;
	virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) = 0;
	virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) = 0;
};

class RenderSystem : public RenderObject
{
public:
	virtual uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) = 0;
	virtual HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* displayMode) = 0;
	virtual HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
	virtual HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* displayMode) = 0;
	virtual HRESULT CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, bool windowed) = 0;
	virtual HRESULT CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
	virtual HRESULT CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) = 0;
	virtual HRESULT CheckDeviceMultiSampleType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT format, bool windowed, D3DMULTISAMPLE_TYPE multiSample, uint32_t* qualityLevels) = 0;
	virtual HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
	virtual HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, WindowHandle window, uint32_t behaviourFlags, D3DPRESENT_PARAMETERS* parameters, RenderDevice** device) = 0;
};

// The system the rasterizer starts on, in place of Direct3DCreate9. A program installs the
// factory of its backend; without one, a quiet recording system (no display, nothing logged)
// is created, so world and editor code runs headless.
using RenderSystemFactory = RenderSystem* (*)(void* userData);
void SetRenderSystemFactory(RenderSystemFactory factory, void* userData);
RenderSystem* CreateRenderSystem(uint32_t sdkVersion);
