// The engine's one renderer: static operations and static state over one device of our device
// interface. It starts and stops the device, runs the frame (clear, begin, end, present),
// recovers a lost device, keeps the world, view and projection transforms with the viewport,
// filters redundant render states through its cache, and reports every device failure as a
// coded error. The resource managers keep their own pools and are started, reset and killed
// from here.
#pragma once

#include "L_Color.h"
#include "L_Frustum.h"
#include "L_Matrix.h"
#include "L_RasterizerError.h"
#include "L_ResourcePool.h"
#include "RenderDevice.h"

#include <cstdint>
#include <span>

class L_String;

// Start-up settings, copied into the rasterizer by Init (device creation writes back the
// windowed back-buffer format and any substituted mode or depth format).
struct L_DisplaySettings
{
	int32_t displayMode = 3; // index of the display-mode table; -1 is invalid
	D3DFORMAT backBufferFormat = D3DFMT_R5G6B5;
	D3DFORMAT depthFormat = D3DFMT_D16; // of the automatic depth-stencil buffer
	bool windowed = true;
	bool multisample = false; // asks for 2-sample multisampling
	bool referenceDevice = false; // the reference rasterizer and software vertex processing
	bool verticalSync = true;
	bool multithreaded = false;
	bool lockableBackBuffer = false;
};

struct L_Projection
{
	void Set(float fieldOfView, float aspect, float zNear, float zFar);

	float fieldOfView = 0.7853982f; // radians, horizontal
	float aspect = 1.25f; // width / height
	float zNear = 1.0f;
	float zFar = 1000.0f;
	float orthoWidth = 0.0f;
	float orthoHeight = 0.0f;
};

struct L_Viewport
{
	uint32_t X = 0, Y = 0, Width = 800, Height = 600;
	float MinZ = 0.0f, MaxZ = 1.0f;
};

// A display-mode list entry.
struct L_DisplayMode
{
	int32_t mode;
	D3DFORMAT format;
};

using DeviceRestoredCallback = void (*)(void* userData);

class L_VertexBuffer;
class L_IndexBuffer;
class L_VertexDeclaration;
class L_Texture;
class L_SwapChain;
class L_OrientedBox;
class L_HermiteSpline;
class L_Material;
class L_Light;
enum L_CUBE_MAP_SIDE : uint32_t;

// One tessellation of the unit sphere: unit vertices with their texture coordinates and a
// triangle list.
struct L_SphereMesh
{
	const L_Vector* vertices = nullptr;
	const float* u = nullptr;
	const float* v = nullptr;
	const uint16_t* indices = nullptr;
	uint32_t vertexCount = 0;
	uint32_t indexCount = 0;
};

// Buffers for drawing with a vertex declaration: the declaration, then one buffer per stream up
// to the first null slot.
struct L_StreamSet
{
	HLVERTEXDECLARATION declaration = nullptr;
	HLVERTEXBUFFER streams[16] = {};
};

class L_Rasterizer
{
public:
	// Life.
	static bool Init(const L_DisplaySettings& settings, WindowHandle deviceWindow);
	static void Kill();
	static bool IsReady();
	static bool CreateDevice(); // creates the device, or resets it when it exists
	static void ReleaseDevice();
	static void InitDisplayModes();
	static void InitCapabilityTables(); // forgets the display modes and the format tables

	// Display modes, sizes and formats.
	static void GetDisplayModeSize(int32_t mode, uint32_t& width, uint32_t& height);
	static void GetWindowClientSize(WindowHandle window, uint32_t& width, uint32_t& height);
	static void GetBufferSize(uint32_t& width, uint32_t& height);
	static bool IsDisplayModeSupported(const L_DisplayMode& mode);
	static bool IsDepthFormatSupported(D3DFORMAT backBufferFormat, D3DFORMAT depthFormat);
	static D3DFORMAT PickDepthFormat(D3DFORMAT backBufferFormat);
	static bool HasStencilBuffer();
	static const L_DisplaySettings& GetSettings();
	static const D3DCAPS9& GetCaps();
	static bool IsMultisampleSupported();
	static D3DDEVTYPE GetDeviceType();
	static uint32_t GetDisplayModeCount();
	static L_DisplayMode GetDisplayMode(uint32_t index);
	static RenderDevice* GetDevice();
	static WindowHandle GetDeviceWindow();

	// Frame.
	static void BeginScene();
	static void EndScene();
	static void ClearBuffers(uint32_t flags);
	static L_Color SetClearColor(L_Color color);
	static float SetClearDepth(float depth);
	static int32_t SetClearStencil(int32_t stencil);
	static void PresentScene();
	static bool GetBufferSurfaces();
	static void ReleaseBufferSurfaces();

	// Device loss. The lost flag is set by a present and read from any thread.
	static void RestoreDevice();
	static void ResetDevice(const L_DisplayMode& mode);
	static void WaitWhileDeviceLost();
	static bool IsDeviceLost();
	static bool IsResetting();

	// Render targets. A texture target may not be larger than the display mode.
	static bool SetRenderTarget(HLTEXTURE texture);
	static bool SetRenderTarget(HLTEXTURE texture, L_CUBE_MAP_SIDE side);
	static bool RestoreRenderTarget();
	static bool RestoreZBuffer();
	// Draws into a swap chain's back buffer with its viewport; the depth buffer stays the
	// device's. RestoreRenderTarget goes back to the device's own back buffer.
	static bool SetSwapChain(HLSWAPCHAIN handle);
	static HLSWAPCHAIN GetSwapChain();
	static L_SwapChain* GetHandleObject(HLSWAPCHAIN handle);

	// Transforms.
	static void InitMatrices();
	static void SetWorldMatrix(const L_Matrix& matrix);
	static void SetViewMatrix(const L_Vector& eye, const L_Vector& target, const L_Vector& up);
	static void SetViewMatrixFromDirection(const L_Vector& eye, const L_Vector& direction, const L_Vector& up);
	static void SetProjectionMatrix(const L_Projection& projection); // perspective
	static void SetOrthographicProjectionMatrix(const L_Projection& projection);
	static void SetViewport(const L_Viewport& viewport);
	static const L_Matrix& GetWorldMatrix();
	static const L_Matrix& GetViewMatrix();
	static const L_Matrix& GetProjectionMatrix();
	static const L_Projection& GetProjection();
	static const L_Viewport& GetViewport();
	static void GetViewMatrixParameters(L_Vector& eye, L_Vector& target, L_Vector& up);
	static void GetViewUpVector(L_Vector& up); // the view matrix's second column
	static void GetViewForwardVector(L_Vector& forward); // its third column, negated
	static void GetNearPlaneHalfExtents(float& halfWidth, float& halfHeight);
	static void UpdateFrustum();
	static void UpdateViewBasis();
	static void GetViewBasis(L_Vector& right, L_Vector& forward, L_Vector& up);
	static const L_Frustum& GetFrustum();
	// What camera-facing geometry reads: the eye of the last view, and the billboard rotation
	// whose rows are the side axis, the direction toward the viewer and the camera's up axis.
	static const L_Vector& GetCameraEye();
	static const L_Matrix& GetBillboardRotation();

	// Any transform of a texture stage 0 to 7 (code 87). The stage's pan cache is forgotten, so
	// the next pan reaches the device.
	static void SetTextureTransform(uint32_t stage, const L_Matrix& matrix);

	// Materials: a handle of the material manager or the library, or the default material.
	static void SetMaterial(HLMATERIAL material);
	static void SetMaterialObject(const L_Material& material);
	static void SetDefaultMaterial();
	static void SetAsCurrentMaterialTextureOnly(uint32_t stage, const L_Material& material);
	static L_Material* GetHandleObject(HLMATERIAL handle);
	static L_Light* GetHandleObject(HLLIGHT handle);
	// Three lines from the world origin along x (red), y (green) and z (blue).
	static void DrawScreenLine(float length);

	// Picking and culling. rectangle is {left, top, right, bottom} of the view in client pixels.
	static void GetPickDirection(const L_ScreenRect& rectangle, L_Vector& direction, int32_t x, int32_t y);
	static void GetSelectionVolume(L_Frustum& volume, const L_ScreenRect& rectangle);
	static bool IsSphereInFrustum(const L_Vector& centre, float radius);
	static bool TestSphereInFrustum(const L_Vector& centre, bool& whollyInside, float radius);

	// Texture formats the adapter supports, for the adapter formats R5G6B5 (any format but
	// X8R8G8B8) and X8R8G8B8.
	static void InitFormatTables();
	static bool SupportsTextureFormat(D3DFORMAT adapterFormat, D3DFORMAT format);
	static bool SupportsCubeMapFormat(D3DFORMAT adapterFormat, D3DFORMAT format);
	static bool SupportsCurrentTextureFormat(D3DFORMAT format); // for the settings' back buffer
	static bool SupportsTextureFormat(D3DFORMAT format) { return SupportsCurrentTextureFormat(format); }
	static bool SupportsRenderTargetFormat(D3DFORMAT format); // asks the adapter
	static L_Texture* GetHandleObject(HLTEXTURE handle);

	// Handles, bindings and draws. Every draw does nothing for a primitive count of 0 or a
	// handle without a record; the FVF forms bind stream 0 and unbind the others.
	static bool InitPredefinedBuffers();
	static L_VertexBuffer* GetHandleObject(HLVERTEXBUFFER handle);
	static L_IndexBuffer* GetHandleObject(HLINDEXBUFFER handle);
	static L_VertexDeclaration* GetHandleObject(HLVERTEXDECLARATION handle);
	static bool SetStreamSource(uint32_t stream, HLVERTEXBUFFER handle);
	static bool SetIndices(HLINDEXBUFFER handle);
	static void ClearStreamSource(uint32_t stream);
	static void ClearStreamSourcesFrom(uint32_t firstStream); // stops at the first unbound stream
	static void SetStreamSources(const L_StreamSet& streams);
	static void SetVertexDeclaration(HLVERTEXDECLARATION handle);
	static void ForgetBindings(); // after a device reset: the next draw binds everything again
	static void DrawTriangleList(HLVERTEXBUFFER vertices, uint32_t primitiveCount);
	static void DrawIndexedTriangleList(HLVERTEXBUFFER vertices, HLINDEXBUFFER indices, uint32_t startIndex, uint32_t primitiveCount);
	static void DrawTriangleList(uint32_t primitiveCount, HLVERTEXBUFFER vertices, HLINDEXBUFFER indices, uint32_t startIndex, uint32_t minIndex, uint32_t vertexCount);
	static void DrawIndexedTriangleListDecl(const L_StreamSet& streams, uint32_t primitiveCount, HLINDEXBUFFER indices, uint32_t startIndex);
	static void DrawTriangleList(const L_StreamSet& streams, uint32_t primitiveCount, HLINDEXBUFFER indices, uint32_t startIndex, uint32_t minIndex, uint32_t vertexCount);
	static void DrawIndexedTriangleStrip(HLVERTEXBUFFER vertices, HLINDEXBUFFER indices, uint32_t startIndex, uint32_t primitiveCount);
	static void DrawTriangleStrip(uint32_t primitiveCount, HLVERTEXBUFFER vertices, HLINDEXBUFFER indices, uint32_t startIndex, uint32_t minIndex, uint32_t vertexCount);
	static void DrawTriangleStrip(const L_StreamSet& streams, uint32_t primitiveCount, HLINDEXBUFFER indices, uint32_t startIndex, uint32_t minIndex, uint32_t vertexCount);
	// The record forms, for the predefined buffers.
	static void DrawLineList(L_VertexBuffer& vertices, uint32_t primitiveCount);
	static void DrawLineList(L_VertexBuffer& vertices, L_IndexBuffer& indices, uint32_t primitiveCount);
	static void DrawLineStrip(L_VertexBuffer& vertices, uint32_t primitiveCount);
	static void DrawTriangleList(L_VertexBuffer& vertices, uint32_t primitiveCount);
	static void DrawTriangleList(uint32_t primitiveCount, L_VertexBuffer& vertices, L_IndexBuffer& indices);
	static void DrawTriangleStrip(L_VertexBuffer& vertices, uint32_t primitiveCount);

	// Shapes, in model space under the current world matrix, render states and (unless a
	// material is given) material. Spheres and capsules redraw their last shape without
	// rewriting their buffer while parameters and colour stay; ResetShapeCache forgets it.
	static void InitSphereMeshes(); // levels 1 to 4, once per run
	static L_SphereMesh GetSphereMesh(int32_t level);
	static void ResetShapeCache();
	static void DrawScreenRectangle(L_Color color, float x, float y, float width, float height, HLMATERIAL material);
	static void DrawLine3D(const L_Vector& a, const L_Vector& b, L_Color color);
	static void DrawLine3DTwoColors(const L_Vector& a, const L_Vector& b, L_Color colorA, L_Color colorB);
	static void DrawTriangle3D(const L_Vector& p0, const L_Vector& p1, const L_Vector& p2, L_Color color);
	static void DrawBox(const L_OrientedBox& box, L_Color color);
	static void DrawSolidBox(const L_OrientedBox& box, L_Color color, HLMATERIAL material);
	// At most 512 lines: a sphere asking for more is cut at the buffer's end.
	static void DrawWireSphere(uint32_t bands, float radius, L_Color color, uint32_t meridians, uint32_t segments);
	// The same sphere scaled by scale about each of the centres, in as few draws as a buffer of
	// 65,536 vertices allows: the lines' points are placed here, the world matrix applies to
	// all of them. Nothing is kept between calls.
	static void DrawWireSpheres(uint32_t bands, float radius, L_Color color, uint32_t meridians, uint32_t segments, float scale,
		std::span<const L_Vector> centres);
	static void DrawSolidSphere(int32_t level, float radius, L_Color color, HLMATERIAL material);
	static void DrawWireCapsule(float radius, float length, uint32_t segments, L_Color color); // along x
	static void DrawSpline(uint32_t steps, const L_HermiteSpline& spline, L_Color color);
	// Cylinders along z, caps at 0 and height from the base, else at -height/2 and height/2;
	// 3 to 126 segments wire (5 lines each), 3 to 254 solid (4 triangles each).
	static void DrawWireCylinder(uint32_t segments, float radius, float height, L_Color color, bool fromBase);
	static void DrawSolidCylinder(uint32_t segments, float radius, float height, L_Color color, bool fromBase, HLMATERIAL material);
	// Grids in the plane z = 0 centred on the origin, cells of spacing a side: 1 to 255 cells
	// a side wire (one line per row and column edge), 1 to 64 solid (two triangles a cell).
	static void DrawWireGrid(uint32_t columns, uint32_t rows, float spacing, L_Color color);
	static void DrawSolidGrid(uint32_t columns, L_Color color, uint32_t rows, float spacing, HLMATERIAL material);

	// Coded errors: the table text, the result's sentence and the driver hint, shown through
	// the message presenter under "L_Rasterizer Error". A report that was shown already (the
	// same code and result, as a failing call repeats every frame) is not shown again until
	// the rasterizer starts anew.
	static void ReportError(L_RasterizerError code, HRESULT result);
	static const char* GetErrorText(uint32_t code); // code above the table: code 40's text
	static void ForgetShownErrors();

	// Render-state cache: each setter returns the value in force before the call and reaches
	// the device only when the value changes.
	static bool EnableZBuffer(bool enable);
	static bool EnableZWrites(bool enable);
	static uint32_t SetZCompare(uint32_t compare);
	static uint32_t SetZBias(uint32_t bias);
	static bool EnableAlphaBlend(bool enable);
	static bool EnableAlphaTest(bool enable);
	static uint32_t SetAlphaCompare(uint32_t compare);
	static float SetAlphaTestCompareValue(float fraction);
	// The alpha-test reference in force, as a fraction of 255 (0 before any was set).
	static float GetAlphaTestCompareValue();
	static uint32_t SetFillMode(uint32_t mode);
	static uint32_t SetShadeMode(uint32_t mode);
	static uint32_t SetCullMode(uint32_t mode);
	static bool EnableNormalizingNormals(bool enable);
	static uint32_t SetDiffuseSource(uint32_t source);
	static uint32_t SetSpecularSource(uint32_t source);
	static uint32_t SetAmbientSource(uint32_t source);
	static uint32_t SetEmissiveSource(uint32_t source);
	static void SetBlendModes(uint32_t source, uint32_t destination);
	static void SetBlendModes(uint32_t source, uint32_t destination, uint32_t& previousSource, uint32_t& previousDestination);
	static bool EnableDithering(bool enable);
	static bool EnableSpecular(bool enable);
	static bool EnableLineAntialiasing(bool enable);
	static bool EnableClipping(bool enable);
	static bool EnableVertexColoring(bool enable);
	static uint32_t SetTextureFactor(uint32_t factor);
	static bool EnableAntialiasing(bool enable);
	static bool EnableLighting(bool enable);
	static bool EnableColorWrites(bool enable);
	static L_Color SetAmbientLightColor(L_Color color);
	static float SetAmbientLightIntensity(float intensity);
	static bool EnableStencilBuffer(bool enable);
	static uint32_t SetStencilCompare(uint32_t compare);
	static uint32_t SetStencilRef(uint32_t reference);
	static uint32_t SetOnStencilFailMode(uint32_t operation);
	static uint32_t SetOnStencilZFailMode(uint32_t operation);
	static uint32_t SetOnStencilPassMode(uint32_t operation);
	static void SetTexturePan(uint32_t stage, float u, float v);
	static void SetDefaultRenderStates();
	// Marks every cached render state unset, so the next setter of each reaches the device.
	static void ResetStateCache();

	// Fog, cached like the render states.
	static bool EnableFog(bool enable);
	static bool EnableRangeFog(bool enable);
	static void SetFogColor(L_Color color, L_Color* previous = nullptr);
	static uint32_t SetFogMode(uint32_t mode);
	static void SetFogDistances(float start, float end, float* previousStart = nullptr, float* previousEnd = nullptr);
	static void InitFog();

	// The device-restored callback: the owner of the scene sets both directly.
	static DeviceRestoredCallback deviceRestoredCallback;
	static void* deviceRestoredUserData;
};

bool IsStencilFormat(D3DFORMAT depthFormat);

// Appends the sentence for a device result to text; nothing for results it does not know.
void GetDirect3DErrorText(HRESULT result, L_String& text);
// The sentence itself (with its leading blank), or null.
const char* GetDirect3DErrorSentence(HRESULT result);

constexpr uint32_t DisplayModeListCapacity = 32;
constexpr uint32_t CoordinateIndexMirrorSize = 16;
constexpr uint32_t TexturePanStages = 16;
