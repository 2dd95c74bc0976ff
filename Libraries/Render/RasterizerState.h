// The rasterizer's static state, shared by the files that implement L_Rasterizer. Not for
// other code: everything here is reached through L_Rasterizer's operations.
#pragma once

#include "L_Rasterizer.h"

class L_VertexBuffer;
class L_IndexBuffer;
class L_VertexDeclaration;

#include <atomic>
#include <thread>

// The render states the cache filters, one slot each.
enum CachedRenderState : uint32_t
{
	CachedZEnable,
	CachedZWrites,
	CachedZCompare,
	CachedZBias,
	CachedAlphaBlend,
	CachedAlphaTest,
	CachedAlphaCompare,
	CachedAlphaReference,
	CachedFillMode,
	CachedShadeMode,
	CachedCullMode,
	CachedNormalizeNormals,
	CachedDiffuseSource,
	CachedSpecularSource,
	CachedAmbientSource,
	CachedEmissiveSource,
	CachedSourceBlend,
	CachedDestinationBlend,
	CachedDithering,
	CachedSpecular,
	CachedLineAntialiasing,
	CachedClipping,
	CachedVertexColoring,
	CachedTextureFactor,
	CachedAntialiasing,
	CachedLighting,
	CachedColorWrites,
	CachedStencilEnable,
	CachedStencilCompare,
	CachedStencilReference,
	CachedStencilFail,
	CachedStencilZFail,
	CachedStencilPass,
	CachedFogEnable,
	CachedRangeFog,
	CachedFogColor,
	CachedFogMode,
	CachedFogStart,
	CachedFogEnd,
	CachedStateCount
};

// A cache slot holds a 32-bit value; this one matches none, so the next set always goes out.
constexpr uint64_t UnsetRenderState = ~uint64_t(0);

struct RenderStateCache
{
	uint64_t values[CachedStateCount];
	bool fogTableModeSent; // the vertex-fog switch also turns table fog off, once
	uint32_t ambientColor; // as the caller gave it
	float ambientIntensity;
	uint64_t ambientSent; // the last D3DRS_AMBIENT value, or unset
	float texturePan[TexturePanStages][2];
};

struct RasterizerState
{
	WindowHandle window = nullptr;
	RenderSystem* system = nullptr;
	RenderDevice* device = nullptr;

	L_DisplaySettings settings;
	D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
	D3DCAPS9 caps{};
	bool multisampleSupported = false;
	L_DisplayMode modes[DisplayModeListCapacity]{};
	uint32_t modeCount = 0;
	bool depthFormats[2][4]{}; // rows R5G6B5, X8R8G8B8; columns D16, D32, D24X8, D24S8
	bool textureFormats[2][29]{}; // rows as above; columns as L_Texture::FormatColumn
	bool cubeFormats[2][29]{};

	RenderSurface* frameBuffer = nullptr;
	RenderSurface* backBuffer = nullptr;
	RenderSurface* depthSurface = nullptr;
	RenderSurface* textureTarget = nullptr;
	HLSWAPCHAIN swapChain = nullptr; // drawn into and presented, or null for the device's own

	// Set by a present from the render thread, read by resource loaders on others.
	std::atomic<bool> deviceLost{false};
	std::atomic<bool> resetting{false};
	std::atomic<std::thread::id> resettingThread{};

	uint32_t clearColor = 0;
	float clearDepth = 1.0f;
	uint32_t clearStencil = 0;

	L_Matrix world, view, projection;
	L_Vector eye, target, up;
	L_Projection projectionRecord;
	bool orthographic = false;
	L_Viewport viewport;
	L_Frustum frustum;
	float nearHalfWidth = 0.0f, nearHalfHeight = 0.0f;
	L_Vector basisRight, basisForward, basisUp;
	L_Matrix billboard;

	uint32_t coordinateIndexMirror[CoordinateIndexMirrorSize]{};

	// Bindings last sent, so that repeated draws from the same buffers cost no device calls.
	L_VertexBuffer* streams[16]{};
	L_IndexBuffer* indices = nullptr;
	uint64_t fvf = UnsetRenderState; // unset: none sent
	L_VertexDeclaration* declaration = nullptr;
	uint32_t vertexShaderSlot = 0; // the selected slot, 0 for none, 12 forgotten
	int32_t pixelShaderSlot = 0; // -1: forgotten, the next selection is sent
	RenderStateCache cache{};
};

extern RasterizerState g_rasterizer;

// After a reset the device's fog is its own default whatever the cache says: sends every fog
// setting of kept (the cache before the reset) again.
void RestoreFogAfterReset(const RenderStateCache& kept);
