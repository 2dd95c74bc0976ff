// The rasterizer started on the OpenGL system: its start, frame and reset, and textures loaded
// by the engine's own readers, drawn and read back as pixels.
#include "GlTestSupport.h"

#include "L_File.h"
#include "L_HermiteSpline.h"
#include "L_OrientedBox.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "L_String.h"
#include "L_Texture.h"
#include "MessagePresenter.h"
#include "TextureCodecs.h"
#include "TextureWriters.h"

namespace
{

// The presenter is a plain function with no context argument, so what it records has to live in
// storage shared by all tests. SetUp empties it, so a test sees only its own messages.
std::vector<std::u16string>& Messages()
{
	static std::vector<std::u16string> messages;
	return messages;
}

void RecordMessage(const char16_t* text, const char16_t*, uint32_t)
{
	// The text is copied into a string, so the caller's pointer need not outlive the call. It must
	// be non-null and end in a zero.
	Messages().push_back(text);
}

// Only its address is used, as the window handle given to Init; the size comes from the headless
// display.
int g_window = 0;

} // namespace

// Starts the engine's rasterizer on the shared OpenGL context for each test. The render system,
// the headless display size and the message presenter are global settings, so TearDown puts them
// back for whatever runs next.
class GlRasterizerTest : public testing::Test
{
protected:
	// The order matters: the presenter is swapped first so that reports during startup are
	// recorded, and the render system and window size are in place before Init creates the device
	// from them.
	void SetUp() override
	{
		EngineStartup();
		Messages().clear();
		m_previousPresenter = SetMessagePresenter(RecordMessage);
		ASSERT_TRUE(SharedContext().Create()) << SharedContext().Error();
		InstallGlRenderSystem(&SharedContext());
		SetHeadlessDisplaySize(64, 64); // the window of a windowed device
		m_settings.displayMode = 1;
		m_settings.windowed = true;
		// The stencil bits of this format are what the HasStencilBuffer check relies on.
		m_settings.depthFormat = D3DFMT_D24S8;
		ASSERT_TRUE(L_Rasterizer::Init(m_settings, &g_window));
	}

	// Undoes SetUp in reverse: the texture goes while its device still exists, and the render
	// system is removed only after the rasterizer has shut down. GoogleTest also runs this when
	// SetUp stops at a failed ASSERT.
	void TearDown() override
	{
		m_texture.Kill();
		L_Rasterizer::Kill();
		InstallGlRenderSystem(nullptr);
		SetHeadlessDisplaySize(HeadlessDisplayWidth, HeadlessDisplayHeight);
		SetMessagePresenter(m_previousPresenter);
	}

	RenderDevice& Device() { return *L_Rasterizer::GetDevice(); }

	// The back buffer's pixel at (x, y), as A8R8G8B8.
	uint32_t Pixel(uint32_t x, uint32_t y)
	{
		RenderSurface* back = nullptr;
		Device().GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
		D3DSURFACE_DESC desc;
		back->GetDesc(&desc);
		const std::vector<uint32_t> pixels = ReadSurfacePixels(back);
		// GetBackBuffer hands out a reference, which has to be given back.
		back->Release();
		// The row length comes from the surface itself, since the back buffer is not the same size
		// in every test.
		return pixels[size_t(y) * desc.Width + x];
	}

	// A screen quad from (0, 0) to (size, size) showing texture 0 from its (0, 0) corner.
	void DrawTexturedSquare(RenderTexture* texture, float size)
	{
		RenderVertexBuffer* buffer = nullptr;
		// Positions are in pixels, in strip order: top left, top right, bottom left, bottom right.
		// The texture spans the square once, so an 8 texel wide texture at size 64 gives each
		// texel 8 pixels.
		const TexturedScreenVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {size, 0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
			{0, size, 0.5f, 1, 0xFFFFFFFF, 0, 1}, {size, size, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
		ASSERT_EQ(Device().CreateVertexBuffer(sizeof(quad), 0, TexturedScreenFvf, D3DPOOL_MANAGED, &buffer), D3D_OK);
		void* data = nullptr;
		buffer->Lock(0, 0, &data, 0);
		std::memcpy(data, quad, sizeof(quad));
		buffer->Unlock();
		Device().SetStreamSource(0, buffer, 0, sizeof(TexturedScreenVertex));
		Device().SetFVF(TexturedScreenFvf);
		Device().SetTexture(0, texture);
		// The first argument is the texture by default, so the white vertex colour plays no part.
		Device().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
		Device().SetRenderState(D3DRS_LIGHTING, 0);
		Device().SetRenderState(D3DRS_ZENABLE, 0);
		Device().SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE); // the engine culls clockwise faces
		EXPECT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
		// Unbound before returning, so the device does not go on using a texture the test is about
		// to destroy or the buffer released below.
		Device().SetTexture(0, nullptr);
		Device().SetStreamSource(0, nullptr, 0, 0);
		buffer->Release();
	}

	L_DisplaySettings m_settings;
	L_Texture m_texture;
	MessagePresenterFn m_previousPresenter = nullptr;
};

TEST_F(GlRasterizerTest, StartsFramesAndResetsWithoutAReport)
{
	EXPECT_EQ(L_Rasterizer::GetDeviceType(), D3DDEVTYPE_HAL);
	EXPECT_TRUE(L_Rasterizer::HasStencilBuffer());
	// Windowed: the back buffer takes the window's size, the headless one here.
	uint32_t width = 0, height = 0;
	L_Rasterizer::GetBufferSize(width, height);
	EXPECT_EQ(width, 64u);
	EXPECT_EQ(height, 64u);

	L_Rasterizer::SetClearColor(L_Color(0xFF204060));
	L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
	L_Rasterizer::BeginScene();
	L_Rasterizer::EndScene();
	L_Rasterizer::PresentScene();
	EXPECT_FALSE(L_Rasterizer::IsDeviceLost());
	EXPECT_TRUE(ColorNear(Pixel(5, 5), 0xFF204060, 0));

	// A windowed device takes its size from the window, so the new size must be set before the
	// reset for the back buffer to shrink from 64 to 32.
	SetHeadlessDisplaySize(32, 32);
	L_Rasterizer::ResetDevice({1, D3DFMT_X8R8G8B8});
	EXPECT_TRUE(L_Rasterizer::IsReady());
	RenderSurface* back = nullptr;
	Device().GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
	D3DSURFACE_DESC desc;
	back->GetDesc(&desc);
	// The description is a copy, so it can still be read after the surface is released.
	back->Release();
	EXPECT_EQ(desc.Width, 32u);
	// Covers startup, the frame and the reset together, as nothing clears the list in between.
	EXPECT_TRUE(Messages().empty());
}

TEST_F(GlRasterizerTest, TgaQuadShowsTheFilesTopRowAtTheTop)
{
	// Top row red, bottom row blue, at both depths (the engine reads bottom-origin files only).
	TextureWriters::Image image;
	image.width = 2;
	image.height = 2;
	image.pixels = {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF};
	// Pure red and blue use only channel values of zero or full, which survive 16-bit storage
	// exactly, so the comparison can do without a tolerance at every depth.
	for (uint32_t bits : {16u, 24u, 32u})
	{
		const std::vector<uint8_t> bytes = TextureWriters::WriteTga(image, bits, false);
		L_File file;
		ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size(), false));
		ASSERT_TRUE(m_texture.ReadTgaFile(file, false));
		L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET);
		DrawTexturedSquare(m_texture.GetDrawTexture(), 64);
		EXPECT_TRUE(ColorNear(Pixel(32, 8), 0xFFFF0000, 0)) << bits;
		EXPECT_TRUE(ColorNear(Pixel(32, 56), 0xFF0000FF, 0)) << bits;
		// The same texture object is loaded again in the next pass, so it is emptied first.
		m_texture.Kill();
	}
	EXPECT_TRUE(Messages().empty());
}

TEST_F(GlRasterizerTest, DdsDrawsAsTheCpuDecoderReadsIt)
{
	const TextureWriters::Image pattern = TextureWriters::TestPattern(8, 8);
	const std::vector<uint8_t> bytes = TextureWriters::WriteDds({pattern}, 1);
	L_File file;
	ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size(), false));
	ASSERT_TRUE(m_texture.LoadFromFileData(file, L_String("pattern.dds"), false));
	EXPECT_EQ(m_texture.format, D3DFMT_DXT1); // the GL system offers DXT: no CPU decode
	L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET);
	DrawTexturedSquare(m_texture.GetDrawTexture(), 64);
	uint32_t decoded[16];
	// A DDS file starts with a 4-byte magic and a 124-byte header, so the first block begins at
	// byte 128.
	DecodeDxtBlock(D3DFMT_DXT1, bytes.data() + 128, decoded); // the top-left block
	// Each texel covers 8 by 8 pixels and is sampled near its middle: texel (3, 3) at pixel (28,
	// 28). The tolerance of 3 allows for graphics drivers rounding the interpolated block colours
	// differently from the CPU decoder.
	for (uint32_t y = 0; y < 4; ++y)
		for (uint32_t x = 0; x < 4; ++x)
			EXPECT_TRUE(ColorNear(Pixel(4 + 8 * x, 4 + 8 * y), decoded[y * 4 + x], 3)) << x << ", " << y;
}

TEST_F(GlRasterizerTest, TextureRenderTargetTakesTheDrawing)
{
	ASSERT_TRUE(m_texture.Create(32, 32, D3DFMT_X8R8G8B8, true, 1));
	RenderSurface* surface = nullptr;
	ASSERT_EQ(m_texture.texture->GetSurfaceLevel(0, &surface), D3D_OK);
	RenderSurface* back = nullptr;
	// Kept so that the back buffer can be made the target again; a texture must not be sampled
	// while it is being drawn to.
	Device().GetRenderTarget(0, &back);
	ASSERT_EQ(Device().SetRenderTarget(0, surface), D3D_OK);
	Device().Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
	Device().SetRenderTarget(0, back);
	// Acts on the back buffer, which is the target again, so the green in the texture stays.
	L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET);
	DrawTexturedSquare(m_texture.texture, 16);
	EXPECT_TRUE(ColorNear(Pixel(8, 8), 0xFF00FF00, 0));
	surface->Release();
	back->Release();
}

// Culling is left as the engine sets it, unlike in DrawTexturedSquare, so a rectangle wound the
// wrong way would vanish and fail here.
TEST_F(GlRasterizerTest, EngineScreenRectangleCoversItsPixelsUnderTheEngineCulling)
{
	ASSERT_TRUE(L_Rasterizer::InitPredefinedBuffers());
	L_Rasterizer::SetClearColor(L_Color(0xFF000000));
	L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
	L_Rasterizer::BeginScene();
	L_Rasterizer::DrawScreenRectangle(L_Color(0xFF00FF00), 8.0f, 8.0f, 16.0f, 12.0f, nullptr);
	L_Rasterizer::EndScene();
	RenderSurface* back = nullptr;
	Device().GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
	const std::vector<uint32_t> pixels = ReadSurfacePixels(back);
	back->Release();
	int covered = 0;
	// Compares every pixel in both directions: a gap inside or a spill outside fails. The
	// rectangle spans columns 8 to 23 and rows 8 to 19, so a shift of one pixel shows at its
	// edges.
	for (uint32_t y = 0; y < 64; ++y)
		for (uint32_t x = 0; x < 64; ++x)
		{
			// The mask drops alpha, which does not matter here.
			const bool green = (pixels[y * 64 + x] & 0xFFFFFF) == 0x00FF00;
			const bool inside = x >= 8 && x < 24 && y >= 8 && y < 20;
			EXPECT_EQ(green, inside) << x << ", " << y;
			covered += green;
		}
	EXPECT_EQ(covered, 16 * 12);
	EXPECT_TRUE(Messages().empty());
}

TEST_F(GlRasterizerTest, EngineShapesDrawWithoutAFailureReport)
{
	// The shape draws of the recording device's tests, here checked only for what the GL
	// device answers: each buffer range the engine draws (up to a full strip buffer) is valid.
	ASSERT_TRUE(L_Rasterizer::InitPredefinedBuffers());
	L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
	L_Rasterizer::BeginScene();
	for (int level : {1, 4})
		L_Rasterizer::DrawSolidSphere(level, 2.0f, L_Color(0xFF808080), nullptr);
	L_Rasterizer::DrawWireSphere(40, 1.0f, L_Color(0xFF00FF00), 20, 40);
	for (uint32_t segments : {40u, 12u, 3u})
	{
		// Reset before each capsule so that none starts from what the previous segment count left
		// in the cache.
		L_Rasterizer::ResetShapeCache();
		L_Rasterizer::DrawWireCapsule(0.5f, 3.0f, segments, L_Color(0xFFFFFF00));
	}
	L_OrientedBox box;
	box.extent = {1.0f, 2.0f, 3.0f};
	L_Rasterizer::DrawBox(box, L_Color(0xFFFF0000));
	L_Rasterizer::DrawSolidBox(box, L_Color(0xFFFF0000), nullptr);
	L_Rasterizer::DrawLine3DTwoColors({0, 0, 0}, {1, 2, 3}, L_Color(0xFF0000FF), L_Color(0xFFFF0000));
	L_Rasterizer::DrawTriangle3D({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, L_Color(0xFFFFFFFF));
	L_HermiteSpline spline;
	spline.AddKey({0, 0, 0});
	spline.AddKey({10, 0, 0});
	spline.AddKey({10, 10, 0});
	// Tangents depend on neighbouring keys, so they are computed once all keys are in.
	spline.ComputeTangents(false);
	L_Rasterizer::DrawSpline(600, spline, L_Color(0xFFFFFFFF)); // fills its buffer, then goes on
	L_Rasterizer::EndScene();
	// Any report fails the test and the first one is printed. Each UTF-16 unit is narrowed to a
	// char, so only ASCII text stays readable.
	EXPECT_TRUE(Messages().empty()) << (Messages().empty() ? "" : std::string(Messages().front().begin(), Messages().front().end()));
}
