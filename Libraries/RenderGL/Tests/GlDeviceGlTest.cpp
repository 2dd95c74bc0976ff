// The OpenGL device's frame, targets, rasterization conventions and stencil, on llvmpipe.
#include "DeviceDefaultState.h"
#include "GlRasterState.h"
#include "GlTestSupport.h"
#include "L_ShaderPrograms.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <bit>

namespace
{

// Packed as alpha, red, green, blue from the top byte down, all opaque. Checks that mask with
// 0xFFFFFF leave the alpha byte out of the comparison.
constexpr uint32_t Red = 0xFFFF0000;
constexpr uint32_t Green = 0xFF00FF00;
constexpr uint32_t Blue = 0xFF0000FF;
constexpr uint32_t Black = 0xFF000000;

} // namespace

// Red goes over the whole frame first, then blue and green through a smaller viewport, so red
// pixels at the end show where the later clears did not reach.
TEST_F(GlDeviceTest, ClearFillsTheViewportAndTheRectanglesInsideIt)
{
	ASSERT_EQ(Device().Clear(0, nullptr, D3DCLEAR_TARGET, Red, 1.0f, 0), D3D_OK);
	// Covers x 16..35 and y 8..17.
	const D3DVIEWPORT9 viewport = {16, 8, 20, 10, 0.0f, 1.0f};
	Device().SetViewport(&viewport);
	ASSERT_EQ(Device().Clear(0, nullptr, D3DCLEAR_TARGET, Blue, 1.0f, 0), D3D_OK);
	// A rectangle reaching out of the viewport is cut to it.
	const D3DRECT rect = {30, 0, 50, 10};
	// The rectangle spans x 30..49 and y 0..9; cut to the viewport it leaves x 30..35 and y 8..9.
	ASSERT_EQ(Device().Clear(1, &rect, D3DCLEAR_TARGET, Green, 1.0f, 0), D3D_OK);

	const std::vector<uint32_t> pixels = ReadBackBuffer();
	auto at = [&](uint32_t x, uint32_t y)
	{ return pixels[y * FrameSize + x]; };
	EXPECT_EQ(at(16, 8) & 0xFFFFFF, Blue & 0xFFFFFF);
	EXPECT_EQ(at(29, 17) & 0xFFFFFF, Blue & 0xFFFFFF);
	EXPECT_EQ(at(30, 8) & 0xFFFFFF, Green & 0xFFFFFF);
	EXPECT_EQ(at(35, 9) & 0xFFFFFF, Green & 0xFFFFFF);
	// Row 10 is the first below the cut rectangle, so the blue of the viewport clear must still be
	// there.
	EXPECT_EQ(at(35, 10) & 0xFFFFFF, Blue & 0xFFFFFF);
	// The first four points lie one pixel beyond the left, top, right and bottom edges. The last,
	// (40, 5), is inside the green rectangle but outside the viewport, so it fails if the
	// rectangle is not cut.
	for (auto outside : {std::pair{15u, 8u}, {16u, 7u}, {36u, 17u}, {16u, 18u}, {40u, 5u}})
		EXPECT_EQ(at(outside.first, outside.second) & 0xFFFFFF, Red & 0xFFFFFF) << outside.first << ", " << outside.second;
}

// The device starts with a depth-stencil surface, so the first clear works. Once that is taken
// away a depth clear is an error, while a colour clear still goes through.
TEST_F(GlDeviceTest, DepthAndStencilClearsNeedADepthBuffer)
{
	EXPECT_EQ(Device().Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0), D3D_OK);
	ASSERT_EQ(Device().SetDepthStencilSurface(nullptr), D3D_OK);
	EXPECT_EQ(Device().Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
	EXPECT_EQ(Device().Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
}

// Direct3D 9 puts pixel centres on whole coordinates and GL puts them on halves, so without a
// correction by the device the edges could land a pixel off.
TEST_F(GlDeviceTest, ScreenRectangleCoversTheSamePixelsAsOnDirect3D)
{
	Device().Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Black, 1.0f, 0);
	SetState(D3DRS_LIGHTING, 0);
	DrawRectangle(8, 8, 24, 20, Green);
	const std::vector<uint32_t> pixels = ReadBackBuffer();
	auto lit = [&](uint32_t x, uint32_t y)
	{ return (pixels[y * FrameSize + x] & 0xFFFFFF) == (Green & 0xFFFFFF); };
	// Pixel centres sit on integer coordinates: the rectangle covers x 8..23 and y 8..19.
	EXPECT_TRUE(lit(8, 8));
	EXPECT_TRUE(lit(23, 8));
	EXPECT_TRUE(lit(8, 19));
	EXPECT_TRUE(lit(23, 19));
	// The four misses sit just outside the left, top, right and bottom edges: the left and top
	// edges belong to the rectangle, the right and bottom ones do not.
	EXPECT_FALSE(lit(7, 8));
	EXPECT_FALSE(lit(8, 7));
	EXPECT_FALSE(lit(24, 19));
	EXPECT_FALSE(lit(23, 20));
	// Counting the whole frame catches stray or lost pixels that the corner probes miss: 16
	// columns by 12 rows is 192.
	int count = 0;
	for (uint32_t pixel : pixels)
		count += (pixel & 0xFFFFFF) == (Green & 0xFFFFFF);
	EXPECT_EQ(count, 16 * 12);
}

// Draws the same triangle in both windings under each cull mode, clearing in between, and looks at
// one pixel inside it.
TEST_F(GlDeviceTest, CullModesRemoveTheFacesThatWindTheirWay)
{
	struct Case
	{
		uint32_t cull;
		bool clockwiseDrawn;
		bool counterClockwiseDrawn;
	};
	const Case cases[] = {
		{D3DCULL_NONE, true, true},
		{D3DCULL_CCW, true, false}, // the default: clockwise faces are the front
		{D3DCULL_CW, false, true}};
	SetState(D3DRS_LIGHTING, 0);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.cull);
		SetState(D3DRS_CULLMODE, c.cull);
		for (bool clockwise : {true, false})
		{
			Device().Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Black, 1.0f, 0);
			// On the screen (y down) top-left, top-right, bottom-left turns clockwise.
			std::vector<ScreenVertex> triangle = {{4, 4, 0.5f, 1, Green}, {60, 4, 0.5f, 1, Green}, {4, 60, 0.5f, 1, Green}};
			// Exchanging two corners reverses the winding but keeps the area, so the probe at (10,
			// 10) is inside either way.
			if (!clockwise)
				std::swap(triangle[1], triangle[2]);
			BindVertices(triangle, ScreenFvf);
			ASSERT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
			const bool drawn = (Pixel(10, 10) & 0xFFFFFF) == (Green & 0xFFFFFF);
			EXPECT_EQ(drawn, clockwise ? c.clockwiseDrawn : c.counterClockwiseDrawn) << (clockwise ? "clockwise" : "counter-clockwise");
		}
	}
}

// Direct3D colours a flat triangle by its first vertex, while GL by default takes the last, which
// here would give blue. The three probes lie towards the three corners, so a blend between them
// would show too.
TEST_F(GlDeviceTest, FlatShadingTakesTheFirstVertexColour)
{
	Device().Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Black, 1.0f, 0);
	SetState(D3DRS_LIGHTING, 0);
	SetState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
	BindVertices(std::vector<ScreenVertex>{{0, 0, 0.5f, 1, Red}, {64, 0, 0.5f, 1, Green}, {0, 64, 0.5f, 1, Blue}}, ScreenFvf);
	ASSERT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
	EXPECT_TRUE(ColorNear(Pixel(2, 2), Red, 0));
	EXPECT_TRUE(ColorNear(Pixel(40, 4), Red, 0));
	EXPECT_TRUE(ColorNear(Pixel(4, 40), Red, 0));

	SetState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
	ASSERT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
	// At (40, 4) the green vertex weighs about 40 / 64, so its channel is near 159; under flat
	// shading it would be 0.
	EXPECT_GT(Channel(Pixel(40, 4), 8), 128); // towards the green corner
}

// The overlap of the first two rectangles, x and y 16..31, tells whether the farther blue one was
// rejected.
TEST_F(GlDeviceTest, DepthTestKeepsTheNearerSurface)
{
	Device().Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Black, 1.0f, 0);
	SetState(D3DRS_LIGHTING, 0);
	DrawRectangle(0, 0, 32, 32, Red, 0.25f);
	DrawRectangle(16, 16, 48, 48, Blue, 0.75f);
	EXPECT_TRUE(ColorNear(Pixel(20, 20), Red, 0));
	EXPECT_TRUE(ColorNear(Pixel(40, 40), Blue, 0));
	// With the test turned round, green at 0.5 passes over red's 0.25 but fails against blue's
	// 0.75, which also shows that the blue draw wrote its depth.
	SetState(D3DRS_ZFUNC, D3DCMP_GREATER);
	DrawRectangle(0, 0, 64, 64, Green, 0.5f);
	EXPECT_TRUE(ColorNear(Pixel(20, 20), Green, 0)); // behind red's 0.25
	EXPECT_TRUE(ColorNear(Pixel(40, 40), Blue, 0));
}

// Two overlapping strips of opposite winding change the stencil count without touching the colour,
// then one rectangle over the whole frame darkens where the count is not zero. The probes cover a
// count of one, a count that cancels out, a wrapped count and no count.
TEST_F(GlDeviceTest, StencilCountsAVolumeAndTheDarkeningPassShadesWhereItIsNotZero)
{
	Device().Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFFC8C8C8, 1.0f, 0);
	SetState(D3DRS_LIGHTING, 0);
	// Both windings must reach the stencil test; with the default culling the counter-clockwise
	// strip would be dropped and nothing would be subtracted.
	SetState(D3DRS_CULLMODE, D3DCULL_NONE);
	// Counting pass: front (clockwise) faces add one, back faces take one away, with wrapping.
	SetState(D3DRS_ZWRITEENABLE, 0);
	// The counting faces must leave no mark in the picture; only their stencil results matter.
	SetState(D3DRS_COLORWRITEENABLE, 0);
	SetState(D3DRS_STENCILENABLE, 1);
	// Lets one set of states serve both windings: the plain stencil states apply to clockwise
	// faces and the CCW ones to the others.
	SetState(D3DRS_TWOSIDEDSTENCILMODE, 1);
	SetState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
	SetState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
	SetState(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
	SetState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_DECR);
	// Front face over x 0..31, back face (counter-clockwise strip) over x 16..47, both y 0..31.
	DrawRectangle(0, 0, 32, 32, Black);
	BindVertices(std::vector<ScreenVertex>{{16, 0, 0.5f, 1, 0}, {16, 32, 0.5f, 1, 0}, {48, 0, 0.5f, 1, 0}, {48, 32, 0.5f, 1, 0}}, ScreenFvf);
	ASSERT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);

	// Darkening pass where the count is not zero.
	SetState(D3DRS_TWOSIDEDSTENCILMODE, 0);
	SetState(D3DRS_COLORWRITEENABLE, 0xF);
	SetState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
	SetState(D3DRS_STENCILREF, 0);
	// The darkening pass reads the count and must not change it.
	SetState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
	SetState(D3DRS_ALPHABLENDENABLE, 1);
	SetState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
	SetState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
	SetState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
	// The blend below uses the source alpha, so stage 0 has to pass on the alpha of the vertex
	// colour.
	SetStage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
	SetStage(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
	DrawRectangle(0, 0, 64, 64, 0x80000000);

	const uint32_t lit = 0xFFC8C8C8;
	// The grey is 0xC8, or 200. Black at alpha 0x80, which is 128 / 255, leaves 200 * (1 - 0.502),
	// about 100 or 0x64.
	const uint32_t shaded = 0xFF646464;
	EXPECT_TRUE(ColorNear(Pixel(8, 8), shaded)); // count 1
	EXPECT_TRUE(ColorNear(Pixel(24, 8), lit)); // entered and left: 0
	EXPECT_TRUE(ColorNear(Pixel(40, 8), shaded)); // 0 - 1 wraps to 255, not 0
	// This point is below both strips and the next one is to the right of both, so neither was
	// counted and the grey stays.
	EXPECT_TRUE(ColorNear(Pixel(8, 40), lit));
	EXPECT_TRUE(ColorNear(Pixel(56, 8), lit));
}

// Renders into a texture, checks it through a system-memory copy, then draws it onto the back
// buffer. The red corner shows in both steps whether rows keep their top-down order, since GL
// counts framebuffer rows from the bottom.
TEST_F(GlDeviceTest, RenderToTextureReadsBackAndSamples)
{
	RenderTexture* target = nullptr;
	ASSERT_EQ(Device().CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
	Keep(target);
	RenderSurface* targetSurface = nullptr;
	ASSERT_EQ(target->GetSurfaceLevel(0, &targetSurface), D3D_OK);
	RenderSurface* backBuffer = nullptr;
	// The call hands over a reference, which also lets the test put the back buffer back as the
	// target later; it is released at the end.
	Device().GetRenderTarget(0, &backBuffer);

	// A viewport unlike the target's size makes it visible that SetRenderTarget resets the
	// viewport to the whole of the new target.
	const D3DVIEWPORT9 small = {4, 4, 8, 8, 0.0f, 1.0f};
	Device().SetViewport(&small);
	ASSERT_EQ(Device().SetRenderTarget(0, targetSurface), D3D_OK);
	D3DVIEWPORT9 viewport;
	Device().GetViewport(&viewport);
	EXPECT_EQ(viewport.X, 0u);
	EXPECT_EQ(viewport.Width, 32u);
	EXPECT_EQ(viewport.Height, 32u);
	SetState(D3DRS_LIGHTING, 0);
	Device().Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Green, 1.0f, 0);
	DrawRectangle(0, 0, 16, 16, Red);

	// Read back through a system-memory copy.
	RenderTexture* copy = nullptr;
	ASSERT_EQ(Device().CreateTexture(32, 32, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy), D3D_OK);
	Keep(copy);
	RenderSurface* copySurface = nullptr;
	copy->GetSurfaceLevel(0, &copySurface);
	ASSERT_EQ(Device().GetRenderTargetData(targetSurface, copySurface), D3D_OK);
	const std::vector<uint32_t> pixels = ReadSurface(copySurface);
	EXPECT_TRUE(ColorNear(pixels[0], Red, 0));
	// Index y * 32 + x: (15, 15) is the last red pixel, (16, 16) is past its corner, and 31 is the
	// right end of the top row. A copy turned upside down would have green at index 0.
	EXPECT_TRUE(ColorNear(pixels[15 * 32 + 15], Red, 0));
	EXPECT_TRUE(ColorNear(pixels[16 * 32 + 16], Green, 0));
	EXPECT_TRUE(ColorNear(pixels[31], Green, 0));
	copySurface->Release();

	// Drawn onto the back buffer, the target's top-left quarter lands top left.
	ASSERT_EQ(Device().SetRenderTarget(0, backBuffer), D3D_OK);
	Device().Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Black, 1.0f, 0);
	Device().SetTexture(0, target);
	// The vertices carry a colour of 0, so stage 0 must take the texture alone or the picture
	// would depend on it.
	SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
	// Coordinates 0 to 1 stretch the 32-texel target over 64 pixels, so its 16x16 red corner fills
	// x and y 0..31 on the screen.
	BindVertices(std::vector<TexturedScreenVertex>{{0, 0, 0.5f, 1, 0, 0, 0}, {64, 0, 0.5f, 1, 0, 1, 0}, {0, 64, 0.5f, 1, 0, 0, 1},
					 {64, 64, 0.5f, 1, 0, 1, 1}},
		TexturedScreenFvf);
	ASSERT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
	EXPECT_TRUE(ColorNear(Pixel(4, 4), Red, 0));
	EXPECT_TRUE(ColorNear(Pixel(60, 60), Green, 0));
	Device().SetTexture(0, nullptr);
	targetSurface->Release();
	backBuffer->Release();
}

// Checks what a reset renews and what it keeps: buffers take the new size, states go back to
// defaults, default-pool contents are zeroed and managed contents stay.
TEST_F(GlDeviceTest, ResetResizesTheBuffersAndEmptiesDefaultPoolTextures)
{
	RenderTexture* target = nullptr;
	ASSERT_EQ(Device().CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
	Keep(target);
	RenderTexture* managed = MakeTexture(1, 1, {Blue});
	RenderSurface* surface = nullptr;
	target->GetSurfaceLevel(0, &surface);
	// The target is filled with red so that a zero after the reset can only come from the reset,
	// and it stays bound so that the reset also has to put the back buffer in its place.
	Device().SetRenderTarget(0, surface);
	Device().Clear(0, nullptr, D3DCLEAR_TARGET, Red, 1.0f, 0);
	surface->Release();

	D3DPRESENT_PARAMETERS parameters = Device().PresentParameters();
	parameters.BackBufferWidth = 32;
	parameters.BackBufferHeight = 16;
	ASSERT_EQ(Device().Reset(&parameters), D3D_OK);
	RenderSurface* back = nullptr;
	// Asks for the bound target, not the back buffer, so the 32x16 size also shows that the 8x8
	// texture is no longer bound.
	Device().GetRenderTarget(0, &back);
	D3DSURFACE_DESC desc;
	back->GetDesc(&desc);
	EXPECT_EQ(desc.Width, 32u);
	EXPECT_EQ(desc.Height, 16u);
	back->Release();
	D3DVIEWPORT9 viewport;
	Device().GetViewport(&viewport);
	EXPECT_EQ(viewport.Width, 32u);
	EXPECT_EQ(viewport.Height, 16u);
	uint32_t lighting = 0;
	Device().GetRenderState(D3DRS_LIGHTING, &lighting);
	// Lighting is on in a default Direct3D 9 device, so 1 is the value a reset must leave.
	EXPECT_EQ(lighting, 1u);

	target->GetSurfaceLevel(0, &surface);
	// The format has an alpha channel, so the whole word is compared, alpha included.
	EXPECT_EQ(ReadSurface(surface)[0], 0u);
	surface->Release();
	managed->GetSurfaceLevel(0, &surface);
	// A managed texture has a CPU image and takes no part in the clearing, so its one blue texel
	// survives.
	EXPECT_EQ(ReadSurface(surface)[0], Blue);
	surface->Release();
}

TEST_F(GlDeviceTest, ShadersComeFromTheStreamsThatNameASlotAndTheSwitchReportsNone)
{
	// A stream that names no slot of this kind, or a version above 2.0, makes nothing.
	const uint32_t bare[] = {0xFFFE0101, 0x0000FFFF};
	// Takes the first five tokens of a valid vertex stream and raises just the version, so the
	// version alone must cause the refusal.
	uint32_t third[5];
	std::copy(L_ShaderPrograms::VertexProgram(3), L_ShaderPrograms::VertexProgram(3) + 5, third);
	third[0] = D3DVS_VERSION(3, 0);
	// The last entry is a valid stream of the other kind: a pixel program offered as a vertex
	// program.
	for (const uint32_t* tokens : {static_cast<const uint32_t*>(bare), static_cast<const uint32_t*>(third), L_ShaderPrograms::PixelProgram(1)})
	{
		// Starts as a non-null value that is not a real object, so the test can see that a failed
		// call writes null.
		RenderVertexShader* shader = reinterpret_cast<RenderVertexShader*>(1);
		EXPECT_EQ(Device().CreateVertexShader(tokens, &shader), D3DERR_INVALIDCALL);
		EXPECT_EQ(shader, nullptr);
	}
	RenderPixelShader* refused = reinterpret_cast<RenderPixelShader*>(1);
	EXPECT_EQ(Device().CreatePixelShader(L_ShaderPrograms::VertexProgram(2), &refused), D3DERR_INVALIDCALL);
	EXPECT_EQ(refused, nullptr);

	RenderVertexShader* reflection = nullptr;
	RenderPixelShader* grey = nullptr;
	ASSERT_EQ(Device().CreateVertexShader(L_ShaderPrograms::VertexProgram(2), &reflection), D3D_OK);
	ASSERT_EQ(Device().CreatePixelShader(L_ShaderPrograms::PixelProgram(1), &grey), D3D_OK);
	// Keep returns the object it is given and takes over its release, so the test needs no Release
	// of its own.
	EXPECT_EQ(Device().SetVertexShader(Keep(reflection)), D3D_OK);
	EXPECT_EQ(Device().SetPixelShader(Keep(grey)), D3D_OK);
	EXPECT_EQ(Device().SetVertexShader(nullptr), D3D_OK);
	EXPECT_EQ(Device().SetPixelShader(nullptr), D3D_OK);

	// The flag of the render system decides whether the caps report shader model 2.0 or none; the
	// texture size limit must hold either way.
	for (bool shaders : {true, false})
	{
		GlRenderSystem system(SharedContext(), shaders);
		D3DCAPS9 caps;
		ASSERT_EQ(system.GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
		EXPECT_EQ(caps.VertexShaderVersion, shaders ? D3DVS_VERSION(2, 0) : 0u);
		EXPECT_EQ(caps.PixelShaderVersion, shaders ? D3DPS_VERSION(2, 0) : 0u);
		EXPECT_GE(caps.MaxTextureWidth, 2048u);
	}
}

// The frame must still be readable after a present that has no window to show it in.
TEST_F(GlDeviceTest, PresentWithoutAWindowKeepsTheFrame)
{
	Device().Clear(0, nullptr, D3DCLEAR_TARGET, Green, 1.0f, 0);
	EXPECT_EQ(Device().Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
	EXPECT_TRUE(ColorNear(Pixel(1, 1), Green, 0));
	EXPECT_EQ(Device().TestCooperativeLevel(), D3D_OK);
}

// Made without the fixture because the test must release the device itself while its resources are
// still alive.
TEST(GlDeviceLife, TexturesAndBuffersMayOutliveTheDevice)
{
	ASSERT_TRUE(SharedContext().Create()) << SharedContext().Error();
	GlRenderSystem* system = new GlRenderSystem(SharedContext());
	D3DPRESENT_PARAMETERS parameters{};
	parameters.BackBufferWidth = parameters.BackBufferHeight = 16;
	parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
	parameters.Windowed = true;
	RenderDevice* device = nullptr;
	ASSERT_EQ(system->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device), D3D_OK);
	RenderTexture* managed = nullptr;
	RenderTexture* target = nullptr;
	RenderVertexBuffer* buffer = nullptr;
	ASSERT_EQ(device->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
	ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
	ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer), D3D_OK);
	// Zero levels asked for a full chain: 4x4, 2x2 and 1x1.
	EXPECT_EQ(managed->GetLevelCount(), 3u);
	// Both objects are bound when the device goes, so the device has to drop its bindings without
	// ending the references the test holds.
	device->SetTexture(0, managed);
	device->SetStreamSource(0, buffer, 0, 16);
	device->Release();
	// The bindings went with the device; the objects still lock and release.
	D3DLOCKED_RECT locked;
	ASSERT_EQ(managed->LockRect(1, &locked, nullptr, 0), D3D_OK);
	// Level 1 is 2x2, and two pixels of four bytes make a row of 8.
	EXPECT_EQ(locked.Pitch, 8);
	EXPECT_EQ(managed->UnlockRect(1), D3D_OK);
	void* data = nullptr;
	EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
	EXPECT_EQ(buffer->Unlock(), D3D_OK);
	// Destroying these after the device must not touch the device; a texture's storage has had its
	// device pointer cleared by then.
	managed->Release();
	target->Release();
	buffer->Release();
	system->Release();
}

// A reset replaces the depth buffer, and GL may give the new one the name of the old. The target's
// framebuffer was built with the old one, so it must notice the change by generation and attach
// the new buffer.
TEST_F(GlDeviceTest, TargetsShareTheDepthBufferMadeByAReset)
{
	RenderTexture* target = nullptr;
	ASSERT_EQ(Device().CreateTexture(FrameSize, FrameSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
	Keep(target);
	RenderSurface* surface = nullptr;
	target->GetSurfaceLevel(0, &surface);
	SetState(D3DRS_LIGHTING, 0);
	Device().SetRenderTarget(0, surface); // the target's framebuffer takes the first depth buffer
	Device().Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Black, 1.0f, 0);

	D3DPRESENT_PARAMETERS parameters = Device().PresentParameters();
	// The same sizes are passed back in, so the new depth buffer still fits the target.
	ASSERT_EQ(Device().Reset(&parameters), D3D_OK);
	// Depth 0 in the new buffer, through the back buffer; then the target must see it too.
	Device().Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
	// The reset turned lighting back on.
	Device().SetRenderState(D3DRS_LIGHTING, 0);
	Device().SetRenderTarget(0, surface);
	// Clears the colour alone: clearing depth too would wipe out the 0 that the test looks for.
	Device().Clear(0, nullptr, D3DCLEAR_TARGET, Black, 1.0f, 0);
	DrawRectangle(0, 0, 64, 64, Green, 0.5f);
	// Green at depth 0.5 fails against the stored 0, so the centre stays black. With the old
	// buffer still attached, holding 1.0, the rectangle would show.
	EXPECT_TRUE(ColorNear(ReadSurface(surface)[32 * FrameSize + 32], Black, 0));
	surface->Release();
}

TEST_F(GlDeviceTest, SizesBeyondTheDevicesLimitAreRefused)
{
	GLint reported = 0;
	// The limit differs between drivers, so it is asked for rather than assumed.
	glGetIntegerv(GL_MAX_TEXTURE_SIZE, &reported);
	const uint32_t limit = uint32_t(reported);
	ASSERT_GE(limit, 2048u);
	RenderTexture* texture = nullptr;
	// One row of the largest size the device reports works; one past it, or a size whose
	// bytes do not fit in 32 bits, is refused in every pool rather than locking a short copy.
	ASSERT_EQ(Device().CreateTexture(std::min(limit, GlDevice::MaxTextureEdge), 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
	Keep(texture);
	for (D3DPOOL pool : {D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM, D3DPOOL_DEFAULT})
	{
		texture = nullptr;
		EXPECT_EQ(Device().CreateTexture(limit + 1, 1, 1, 0, D3DFMT_A8R8G8B8, pool, &texture), D3DERR_INVALIDCALL) << pool;
		// 65536 * 65536 * 4 bytes is 2 to the 34th, which becomes 0 in 32-bit arithmetic and would
		// look like a tiny image.
		EXPECT_EQ(Device().CreateTexture(65536, 65536, 1, 0, D3DFMT_A8R8G8B8, pool, &texture), D3DERR_INVALIDCALL) << pool;
		EXPECT_EQ(texture, nullptr);
	}
	RenderCubeTexture* cube = nullptr;
	EXPECT_EQ(Device().CreateCubeTexture(65536, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3DERR_INVALIDCALL);
	RenderSurface* depth = nullptr;
	// The width is 1048576; the height is small, so the refusal has to come from the edge and not
	// from the total size.
	EXPECT_EQ(Device().CreateDepthStencilSurface(1u << 20, 4, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, false, &depth), D3DERR_INVALIDCALL);
	EXPECT_EQ(depth, nullptr);
}

// Bad draws must be turned down before they reach GL, including those whose ranges overflow 32
// bits. The good draws at the end show that the refusals left the device usable.
TEST_F(GlDeviceTest, DrawsWithoutTheirVertexBufferAreRefused)
{
	SetState(D3DRS_LIGHTING, 0);
	Device().Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Black, 1.0f, 0);
	// No buffer on the stream the format reads: GL would take the offsets as client addresses.
	Device().SetFVF(ScreenFvf);
	Device().SetStreamSource(0, nullptr, 0, sizeof(ScreenVertex));
	EXPECT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
	// A range past the end of the buffer bound.
	DrawRectangle(0, 0, 64, 64, Green);
	// Two strip triangles from vertex 1 need vertices 1..4, but the rectangle left four in the
	// buffer, 0..3.
	EXPECT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);
	// Three times 0x7FFFFFFF vertices is more than 32 bits can count.
	EXPECT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0x7FFFFFFF), D3DERR_INVALIDCALL);
	// 0xFFFFFFFF plus the four vertices needed wraps to 3, which a 32-bit range check would
	// accept.
	EXPECT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLESTRIP, 0xFFFFFFFF, 2), D3DERR_INVALIDCALL);
	// Indexed draws: no index buffer, then indices past its end.
	EXPECT_EQ(Device().DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1), D3DERR_INVALIDCALL);
	RenderIndexBuffer* indices = nullptr;
	ASSERT_EQ(Device().CreateIndexBuffer(6 * sizeof(uint16_t), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
	Keep(indices);
	void* data = nullptr;
	ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
	// Two triangles that share the edge between vertices 1 and 2, both clockwise on the screen.
	const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
	std::memcpy(data, quad, sizeof quad);
	indices->Unlock();
	Device().SetIndices(indices);
	// Two triangles from index 3 need indices 3..8, and the buffer ends at 5.
	EXPECT_EQ(Device().DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2), D3DERR_INVALIDCALL);
	// The start plus three indices wraps to 2 in 32 bits, so this also has to be caught by a wider
	// check.
	EXPECT_EQ(Device().DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0xFFFFFFFF, 1), D3DERR_INVALIDCALL);
	EXPECT_EQ(Device().DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 0x7FFFFFFF), D3DERR_INVALIDCALL);
	// In range, both draw.
	Device().Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Black, 1.0f, 0);
	EXPECT_EQ(Device().DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
	EXPECT_TRUE(ColorNear(Pixel(32, 32), Green, 0));
	EXPECT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
}

// A failed reset leaves the device alive but without buffers: each call below must return an error
// code, and a later reset with good parameters must bring it back to work.
TEST_F(GlDeviceTest, AResetToAnImpossibleSizeFailsAndTheNextResetRecovers)
{
	D3DPRESENT_PARAMETERS good = Device().PresentParameters();
	D3DPRESENT_PARAMETERS huge = good;
	// 1048576 pixels wide, chosen so that the back buffer cannot be made.
	huge.BackBufferWidth = 1u << 20;
	EXPECT_NE(Device().Reset(&huge), D3D_OK);
	// The device has no buffers now: it says so instead of touching them.
	EXPECT_EQ(Device().TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
	EXPECT_EQ(Device().Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
	RenderSurface* back = nullptr;
	EXPECT_EQ(Device().GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3DERR_INVALIDCALL);
	EXPECT_EQ(Device().Clear(0, nullptr, D3DCLEAR_TARGET, Green, 1.0f, 0), D3DERR_INVALIDCALL);
	RenderSwapChain* chain = nullptr;
	EXPECT_EQ(Device().CreateAdditionalSwapChain(&huge, &chain), D3DERR_INVALIDCALL);

	// Uses the parameters saved before the failure, then clears and reads a pixel to show that the
	// new buffers really work.
	ASSERT_EQ(Device().Reset(&good), D3D_OK);
	EXPECT_EQ(Device().TestCooperativeLevel(), D3D_OK);
	Device().Clear(0, nullptr, D3DCLEAR_TARGET, Green, 1.0f, 0);
	EXPECT_TRUE(ColorNear(Pixel(1, 1), Green, 0));
}

// Covers the edges of what may be locked in a buffer and in a compressed texture, and that each
// resource takes one lock at a time.
TEST_F(GlDeviceTest, LocksStayInsideTheirResources)
{
	RenderVertexBuffer* buffer = nullptr;
	// 80 bytes hold four screen vertices of 20 bytes each.
	ASSERT_EQ(Device().CreateVertexBuffer(80, D3DUSAGE_DYNAMIC, ScreenFvf, D3DPOOL_DEFAULT, &buffer), D3D_OK);
	Keep(buffer);
	void* data = nullptr;
	struct Range
	{
		uint32_t offset, size;
		HRESULT result;
	};
	// An empty range at the very end, 80+0, is allowed; 79+2 runs one byte over and 81+0 starts
	// past the end. In the last one 0xFFFFFFF0 + 0x20 wraps to 0x10, which would look in range in
	// 32 bits.
	for (const Range& range : {Range{0, 80, D3D_OK}, Range{80, 0, D3D_OK}, Range{79, 1, D3D_OK}, Range{79, 2, D3DERR_INVALIDCALL},
			 Range{81, 0, D3DERR_INVALIDCALL}, Range{0xFFFFFFF0u, 0x20, D3DERR_INVALIDCALL}})
	{
		EXPECT_EQ(buffer->Lock(range.offset, range.size, &data, 0), range.result) << range.offset << "+" << range.size;
		// A refused lock leaves the buffer unlocked, so there is an unlock to do just for those
		// that worked.
		if (range.result == D3D_OK)
		{
			EXPECT_EQ(buffer->Unlock(), D3D_OK);
		}
	}
	ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
	EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL); // already locked
	EXPECT_EQ(buffer->Unlock(), D3D_OK);
	EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);

	RenderTexture* texture = nullptr;
	ASSERT_EQ(Device().CreateTexture(8, 8, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture), D3D_OK);
	Keep(texture);
	D3DLOCKED_RECT locked;
	ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
	// Kept to measure the next lock against: a managed texture's CPU image stays in place between
	// locks.
	uint8_t* const base = static_cast<uint8_t*>(locked.pBits);
	EXPECT_EQ(locked.Pitch, 16); // two 8-byte blocks a row of blocks
	texture->UnlockRect(0);
	const D3DRECT blockRect = {4, 4, 8, 8};
	ASSERT_EQ(texture->LockRect(0, &locked, &blockRect, 0), D3D_OK);
	EXPECT_EQ(static_cast<uint8_t*>(locked.pBits), base + 16 + 8); // second block row, second block
	// Still locked from the call before, so even the same level cannot be locked again.
	EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
	texture->UnlockRect(0);
	// In turn: one pixel too wide, a negative left edge, no width, and right and bottom edges
	// before the left and top.
	for (const D3DRECT& rect : {D3DRECT{0, 0, 9, 8}, D3DRECT{-1, 0, 4, 4}, D3DRECT{4, 4, 4, 8}, D3DRECT{4, 4, 0, 0}})
		EXPECT_EQ(texture->LockRect(0, &locked, &rect, 0), D3DERR_INVALIDCALL) << rect.x1 << "," << rect.y1 << "," << rect.x2 << "," << rect.y2;
	// The level count is itself one past the last valid level.
	EXPECT_EQ(texture->LockRect(texture->GetLevelCount(), &locked, nullptr, 0), D3DERR_INVALIDCALL);
	// None of the refused locks may have marked the level as locked, so there is nothing to
	// unlock.
	EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
}

TEST_F(GlDeviceTest, ADiscardingLockOfPartOfABufferKeepsTheRest)
{
	SetState(D3DRS_LIGHTING, 0);
	Device().Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Black, 1.0f, 0);
	const std::vector<ScreenVertex> quad = {{0, 0, 0.5f, 1, Green}, {64, 0, 0.5f, 1, Green}, {0, 64, 0.5f, 1, Green}, {64, 64, 0.5f, 1, Green}};
	RenderVertexBuffer* buffer = nullptr;
	ASSERT_EQ(Device().CreateVertexBuffer(80, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, ScreenFvf, D3DPOOL_DEFAULT, &buffer), D3D_OK);
	Keep(buffer);
	void* data = nullptr;
	ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
	std::memcpy(data, quad.data(), 80);
	buffer->Unlock();
	// Only the second vertex is written again; the driver's fresh store must still hold the others.
	ASSERT_EQ(buffer->Lock(20, 20, &data, D3DLOCK_DISCARD), D3D_OK);
	// Bytes 20..39 are the second vertex, rewritten with the values it had, so the picture should
	// be as if the second lock had not happened.
	std::memcpy(data, &quad[1], 20);
	buffer->Unlock();
	Device().SetStreamSource(0, buffer, 0, sizeof(ScreenVertex));
	Device().SetFVF(ScreenFvf);
	ASSERT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
	// Both probes lie near the third and fourth vertices, which the discarding lock did not write;
	// they turn green if those vertices were kept.
	EXPECT_TRUE(ColorNear(Pixel(4, 60), Green, 0));
	EXPECT_TRUE(ColorNear(Pixel(60, 60), Green, 0));
}

namespace
{
// What GL does with the raster state now: only the values that take effect (a disabled
// test's function or a disabled blend's factors are left out).
std::vector<float> EffectiveRasterState()
{
	// One flat list of numbers, so two states can be compared whole. A value is read after its
	// switch was found on, so lists for different switches may differ in length.
	std::vector<float> out;
	auto integers = [&out](GLenum name, int count)
	{
		// Four entries because GL writes all the values of a name, whatever count is recorded; the
		// colour mask has four.
		GLint values[4] = {};
		glGetIntegerv(name, values);
		for (int n = 0; n < count; ++n)
			out.push_back(float(values[n]));
	};
	auto floats = [&out](GLenum name, int count)
	{
		GLfloat values[4] = {};
		glGetFloatv(name, values);
		out.insert(out.end(), values, values + count);
	};
	auto enabled = [&out](GLenum capability)
	{
		const bool on = glIsEnabled(capability) == GL_TRUE;
		// The switch itself is recorded too, so a test wrongly left on or off shows as a
		// difference.
		out.push_back(on ? 1.0f : 0.0f);
		return on;
	};
	if (enabled(GL_DEPTH_TEST))
		integers(GL_DEPTH_FUNC, 1);
	integers(GL_DEPTH_WRITEMASK, 1);
	integers(GL_FRONT_FACE, 1);
	if (enabled(GL_CULL_FACE))
		integers(GL_CULL_FACE_MODE, 1);
	integers(GL_POLYGON_MODE, 1);
	if (enabled(GL_BLEND))
	{
		for (GLenum name : {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA})
			integers(name, 1);
		floats(GL_BLEND_COLOR, 4);
	}
	if (enabled(GL_STENCIL_TEST))
		for (GLenum name : {GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_VALUE_MASK, GL_STENCIL_FAIL, GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS,
				 GL_STENCIL_BACK_FUNC, GL_STENCIL_BACK_REF, GL_STENCIL_BACK_VALUE_MASK, GL_STENCIL_BACK_FAIL, GL_STENCIL_BACK_PASS_DEPTH_FAIL,
				 GL_STENCIL_BACK_PASS_DEPTH_PASS, GL_STENCIL_WRITEMASK})
			integers(name, 1);
	// Red, green, blue and alpha have separate flags, recorded whether or not blending is on.
	integers(GL_COLOR_WRITEMASK, 4);
	if (enabled(GL_POLYGON_OFFSET_FILL))
	{
		floats(GL_POLYGON_OFFSET_FACTOR, 1);
		floats(GL_POLYGON_OFFSET_UNITS, 1);
	}
	floats(GL_POINT_SIZE, 1);
	return out;
}
} // namespace

// The device sends GL only the raster state calls whose values changed since the last draw;
// from any state to any other, GL must end where the whole state sent at once puts it.
TEST_F(GlDeviceTest, RasterStateChangesLeaveGlAsTheWholeStateWould)
{
	// The values each state may take in the random walk. Render states are raw 32-bit words, so
	// the float ones are stored by their bits.
	const std::pair<D3DRENDERSTATETYPE, std::vector<uint32_t>> choices[] = {
		{D3DRS_ZENABLE, {D3DZB_FALSE, D3DZB_TRUE}},
		{D3DRS_ZFUNC, {D3DCMP_LESSEQUAL, D3DCMP_ALWAYS, D3DCMP_GREATER}},
		{D3DRS_ZWRITEENABLE, {0, 1}},
		{D3DRS_CULLMODE, {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW}},
		{D3DRS_FILLMODE, {D3DFILL_SOLID, D3DFILL_WIREFRAME}},
		{D3DRS_ALPHABLENDENABLE, {0, 1}},
		{D3DRS_SRCBLEND, {D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLEND_BOTHINVSRCALPHA}},
		{D3DRS_DESTBLEND, {D3DBLEND_INVSRCALPHA, D3DBLEND_ONE, D3DBLEND_ZERO}},
		{D3DRS_BLENDOP, {D3DBLENDOP_ADD, D3DBLENDOP_REVSUBTRACT}},
		{D3DRS_SEPARATEALPHABLENDENABLE, {0, 1}},
		{D3DRS_SRCBLENDALPHA, {D3DBLEND_ONE, D3DBLEND_ZERO}},
		{D3DRS_BLENDFACTOR, {0xFFFFFFFF, 0x80402010}},
		{D3DRS_STENCILENABLE, {0, 1}},
		{D3DRS_STENCILFUNC, {D3DCMP_ALWAYS, D3DCMP_EQUAL}},
		{D3DRS_STENCILREF, {0, 3}},
		{D3DRS_STENCILPASS, {D3DSTENCILOP_KEEP, D3DSTENCILOP_INCR}},
		{D3DRS_TWOSIDEDSTENCILMODE, {0, 1}},
		{D3DRS_CCW_STENCILPASS, {D3DSTENCILOP_KEEP, D3DSTENCILOP_DECR}},
		{D3DRS_STENCILWRITEMASK, {0xFFFFFFFF, 0x0F}},
		{D3DRS_COLORWRITEENABLE, {0xF, 0x7, 0x0}},
		{D3DRS_DEPTHBIAS, {0, std::bit_cast<uint32_t>(-0.0005f)}},
		{D3DRS_SLOPESCALEDEPTHBIAS, {0, std::bit_cast<uint32_t>(1.5f)}},
		{D3DRS_POINTSIZE, {std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(4.0f)}},
	};
	// A fixed seed gives the same walk in each run, so a failing step can be repeated.
	uint32_t seed = 12345;
	auto next = [&seed]
	{
		seed = seed * 1664525u + 1013904223u;
		// The low bits of such a generator repeat quickly, the lowest simply alternating, so they
		// are dropped before the modulo picks a value.
		return seed >> 8;
	};
	// Sets every listed state anew and leaves the others at their defaults.
	auto randomStates = [&](uint32_t(&states)[RenderStateCount])
	{
		for (const auto& [state, values] : choices)
			states[state] = values[next() % values.size()];
	};
	uint32_t states[RenderStateCount] = {};
	uint32_t stages[TextureStageCount][TextureStageStateCount] = {};
	uint32_t samplers[SamplerCount][SamplerStateCount] = {};
	SetDefaultDeviceStates(states, stages, samplers, true);
	randomStates(states);
	GlRasterState previous = GlRasterState::From(states, true);
	// With no previous state everything is sent, which gives the walk a known start whatever
	// earlier drawing left in GL.
	previous.Apply(nullptr);
	for (int step = 0; step < 200; ++step)
	{
		randomStates(states);
		// The second argument is false at steps 0, 7, 14 and so on, so changes into and out of
		// that case are covered as well.
		const GlRasterState state = GlRasterState::From(states, step % 7 != 0);
		// Sends just the difference from the state GL holds now, which is why previous must match
		// the last full send.
		state.Apply(&previous);
		const std::vector<float> changed = EffectiveRasterState();
		// The same state sent whole gives the reference. If the difference left out a needed call,
		// this changes GL and the two readings differ.
		state.Apply(nullptr);
		ASSERT_EQ(changed, EffectiveRasterState()) << "step " << step;
		// GL has just received this state whole, so it is a true base for the next difference and
		// no step depends on earlier differences.
		previous = state;
	}
}
