// Textures and texture stages on the OpenGL device: compressed texels, cube faces, stage
// operations, the alpha test and texture coordinate transforms, read back as pixels.
#include "GlTestSupport.h"

#include "TextureCodecs.h"

namespace
{

// BindVertices copies these structs byte for byte and passes sizeof as the stride, so the fields
// must stay in the order CubeFvf describes: position, rhw, then the coordinates.
struct CubeVertex
{
	float x, y, z, rhw;
	float u, v, w;
};
// The two bits from bit 16 give the size of coordinate set 0: 1 there means three floats, while 0
// would mean two and w would be skipped.
constexpr uint32_t CubeFvf = D3DFVF_XYZRHW | D3DFVF_TEX1 | (1u << 16); // one set of three

// Four corners of the whole frame with the same texture coordinates.
std::vector<TexturedScreenVertex> FrameQuad(uint32_t color, float u0, float v0, float u1, float v1)
{
	const float size = float(FrameSize);
	// Strip order: top left, top right, bottom left, bottom right. With rhw 1 the positions are
	// already pixels.
	return {{0, 0, 0.5f, 1, color, u0, v0}, {size, 0, 0.5f, 1, color, u1, v0}, {0, size, 0.5f, 1, color, u0, v1},
		{size, size, 0.5f, 1, color, u1, v1}};
}

} // namespace

class GlTextureTest : public GlDeviceTest
{
protected:
	void SetUp() override
	{
		GlDeviceTest::SetUp();
		SetState(D3DRS_LIGHTING, 0);
		// Every quad lies at z 0.5 and the tests draw over the same pixels again and again without
		// clearing depth, so depth must not decide what shows.
		SetState(D3DRS_ZENABLE, 0);
	}

	void DrawFrameQuad(uint32_t color = 0xFFFFFFFF, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1)
	{
		BindVertices(FrameQuad(color, u0, v0, u1, v1), TexturedScreenFvf);
		ASSERT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
	}
};

// Draws the block through the device and compares it with what DecodeDxtBlock makes of the same
// bytes. The ends are little-endian 5:6:5 words, 0xF800 and 0x001F; the first being the larger
// selects the four-colour palette, without which index 3 would not be a mix.
TEST_F(GlTextureTest, Dxt1TexelsMatchTheCpuDecoder)
{
	// Red and blue ends, one palette index per row: 0, 1, 2/3-1/3 and 1/3-2/3 mixes.
	const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
	RenderTexture* texture = nullptr;
	ASSERT_EQ(Device().CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture), D3D_OK);
	Keep(texture);
	D3DLOCKED_RECT locked;
	ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
	// The pitch counts a row of 4 x 4 blocks, not a row of texels: one DXT1 block is 8 bytes, so a
	// single copy fills the level.
	EXPECT_EQ(locked.Pitch, 8);
	std::memcpy(locked.pBits, block, sizeof(block));
	texture->UnlockRect(0);

	uint32_t expected[16];
	DecodeDxtBlock(D3DFMT_DXT1, block, expected);
	Device().SetTexture(0, texture);
	SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
	DrawFrameQuad();
	const std::vector<uint32_t> pixels = ReadBackBuffer();
	// Each texel covers 64 / 4 = 16 pixels, and 8 + 16 * n is the middle of texel n, away from its
	// neighbours. Row 2, column 1 is read at pixel (24, 40).
	for (uint32_t row = 0; row < 4; ++row)
		for (uint32_t column = 0; column < 4; ++column)
			EXPECT_TRUE(ColorNear(pixels[(8 + 16 * row) * FrameSize + 8 + 16 * column], expected[row * 4 + column], 3))
				<< "texel " << column << ", " << row;
	// Element 8 is row 2, column 0, with index 2: red 255 * 2/3 = 170 (0xAA) and blue 255 / 3 = 85
	// (0x55).
	EXPECT_TRUE(ColorNear(expected[8], 0xFFAA0055, 2)); // the oracle agrees with the palette rule
}

// The faces differ in colour, so a swapped pair shows. The two split faces also catch a flip: +X
// one from top to bottom, +Z one from left to right.
TEST_F(GlTextureTest, CubeFacesKeepTheirDirectionsAndOrientation)
{
	RenderCubeTexture* cube = nullptr;
	ASSERT_EQ(Device().CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
	Keep(cube);
	// +X: top half red, bottom half green; +Z: left half magenta, right half orange.
	auto fill = [&](D3DCUBEMAP_FACES face, auto colorAt)
	{
		D3DLOCKED_RECT locked;
		ASSERT_EQ(cube->LockRect(face, 0, &locked, nullptr, 0), D3D_OK);
		// Rows are stepped by the pitch, which need not equal the 16 bytes of four texels.
		for (uint32_t y = 0; y < 4; ++y)
			for (uint32_t x = 0; x < 4; ++x)
				reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * uint32_t(locked.Pitch))[x] = colorAt(x, y);
		cube->UnlockRect(face, 0);
	};
	fill(D3DCUBEMAP_FACE_POSITIVE_X, [](uint32_t, uint32_t y)
		{ return y < 2 ? 0xFFFF0000u : 0xFF00FF00u; });
	fill(D3DCUBEMAP_FACE_NEGATIVE_X, [](uint32_t, uint32_t)
		{ return 0xFF00FFFFu; });
	fill(D3DCUBEMAP_FACE_POSITIVE_Y, [](uint32_t, uint32_t)
		{ return 0xFF0000FFu; });
	fill(D3DCUBEMAP_FACE_NEGATIVE_Y, [](uint32_t, uint32_t)
		{ return 0xFFFFFFFFu; });
	fill(D3DCUBEMAP_FACE_POSITIVE_Z, [](uint32_t x, uint32_t)
		{ return x < 2 ? 0xFFFF00FFu : 0xFFFF8000u; });
	fill(D3DCUBEMAP_FACE_NEGATIVE_Z, [](uint32_t, uint32_t)
		{ return 0xFFFFFF00u; });

	Device().SetTexture(0, cube);
	SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
	struct Case
	{
		float x, y, z;
		uint32_t color;
	};
	// On +X, t = (1 - y / x) / 2, so y = 0.5 gives 0.25, in the red top half, and y = -0.5 gives
	// 0.75, in the green one. On +Z, s = (1 + x / z) / 2, so x = -0.5 gives 0.25, the magenta left
	// half.
	const Case cases[] = {
		{1, 0.5f, 0, 0xFFFF0000}, // +X, upper half: t runs down the face as -y
		{1, -0.5f, 0, 0xFF00FF00}, // +X, lower half
		{-1, 0, 0, 0xFF00FFFF},
		{0, 1, 0, 0xFF0000FF},
		{0, -1, 0, 0xFFFFFFFF},
		{-0.5f, 0, 1, 0xFFFF00FF}, // +Z: s runs along +x
		{0.5f, 0, 1, 0xFFFF8000},
		{0, 0, -1, 0xFFFFFF00}};
	for (const Case& c : cases)
	{
		const float size = float(FrameSize);
		// All four corners carry the same direction, so interpolation leaves it constant and any
		// pixel of the frame will do.
		BindVertices(std::vector<CubeVertex>{{0, 0, 0.5f, 1, c.x, c.y, c.z}, {size, 0, 0.5f, 1, c.x, c.y, c.z},
						 {0, size, 0.5f, 1, c.x, c.y, c.z}, {size, size, 0.5f, 1, c.x, c.y, c.z}},
			CubeFvf);
		ASSERT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
		EXPECT_TRUE(ColorNear(Pixel(32, 32), c.color, 0)) << c.x << ", " << c.y << ", " << c.z;
	}
}

TEST_F(GlTextureTest, StageOperationsCombineTextureDiffuseAndFactor)
{
	struct Case
	{
		const char* name;
		uint32_t op, arg1, arg2;
		uint32_t factor;
		// Worked out on 0 to 255 channels and clamped. Modulate 2x: red 2 * 200 * 192 / 255 = 301,
		// clamped to 0xFF; green 2 * 100 * 64 / 255 = 50 (0x32). Add signed subtracts a half:
		// green 100 + 64 - 127.5 = 36.5, stored as 0x24. Blend by factor alpha weighs the texel by
		// 0x40 / 255 = 0.25: red 200 * 0.25 + 192 * 0.75 = 194 (0xC2).
		uint32_t expected;
	};
	// Texel (200, 100, 40), diffuse (192, 64, 128).
	const Case cases[] = {
		{"modulate 2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFFFFFFFF, 0xFFFF3228},
		{"blend by factor alpha", D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x40FFFFFF, 0xFFC2496A},
		{"modulate by factor", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0xFF808080, 0xFF643214},
		{"complement", D3DTOP_SELECTARG1, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, D3DTA_CURRENT, 0xFFFFFFFF, 0xFF3FBF7F},
		{"add signed", D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFFFFFFFF, 0xFFFF2429},
		{"blend texture alpha", D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFFFFFFFF, 0xFFC76031}, // texel alpha 230
	};
	// With a single texel, the coordinates across the quad make no difference to the colour read.
	Device().SetTexture(0, MakeTexture(1, 1, {0xE6C86428}));
	for (const Case& c : cases)
	{
		// Stage states persist from draw to draw, so each case sets the operation and both
		// arguments, even those it does not use.
		SetStage(0, D3DTSS_COLOROP, c.op);
		SetStage(0, D3DTSS_COLORARG1, c.arg1);
		SetStage(0, D3DTSS_COLORARG2, c.arg2);
		SetState(D3DRS_TEXTUREFACTOR, c.factor);
		DrawFrameQuad(0xFFC04080);
		EXPECT_TRUE(ColorNear(Pixel(32, 32), c.expected, 2)) << c.name;
	}
}

TEST_F(GlTextureTest, AlphaTestComparesWithTheReference)
{
	struct Case
	{
		uint32_t func;
		uint32_t alpha;
		bool drawn;
	};
	// The alphas 24, 25 and 26 lie on and beside the reference 25. Only equality tells
	// GREATEREQUAL from GREATER, so both are tried with 25.
	const Case cases[] = {
		{D3DCMP_GREATEREQUAL, 25, true}, {D3DCMP_GREATEREQUAL, 24, false}, {D3DCMP_GREATER, 25, false},
		{D3DCMP_GREATER, 26, true}, {D3DCMP_LESS, 24, true}, {D3DCMP_EQUAL, 25, true},
		{D3DCMP_NEVER, 255, false}};
	// Colour and alpha both come from the vertex, so the alpha tested is the one given to
	// DrawFrameQuad and no texture is needed.
	SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
	SetStage(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
	SetStage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
	SetStage(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
	SetState(D3DRS_ALPHATESTENABLE, 1);
	SetState(D3DRS_ALPHAREF, 25);
	for (const Case& c : cases)
	{
		// Black marks a rejected quad. Without this clear, the white left by an earlier case would
		// pass for a drawn one.
		Device().Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
		SetState(D3DRS_ALPHAFUNC, c.func);
		DrawFrameQuad((c.alpha << 24) | 0x00FFFFFF);
		EXPECT_EQ((Pixel(32, 32) & 0xFFFFFF) == 0xFFFFFF, c.drawn) << "function " << c.func << ", alpha " << c.alpha;
	}
}

// A row vector times the matrix gives u' = u + 0.5 * (coordinate number c.row). Row 2 meets the
// padded 1: 0.25 + 0.5 = 0.75, the centre of the blue texel. Row 3 meets the padded 0: u stays
// 0.25, the centre of the red one.
TEST_F(GlTextureTest, TwoDimensionalCoordinatesArePaddedWithOneThenZero)
{
	Device().SetTexture(0, MakeTexture(2, 1, {0xFFFF0000, 0xFF0000FF}));
	SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
	// COUNT2 turns the stage's transform on and passes two of its results to the sampler.
	SetStage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
	struct Case
	{
		int row;
		uint32_t expected;
	};
	// (u, v, 1, 0): a translation in the third row moves u, one in the fourth row does not.
	for (const Case& c : {Case{2, 0xFF0000FFu}, Case{3, 0xFFFF0000u}})
	{
		D3DMATRIX matrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
		matrix.m[c.row][0] = 0.5f;
		Device().SetTransform(D3DTS_TEXTURE0, &matrix);
		// Equal coordinates at every corner make the whole frame sample one point, moved by the
		// matrix alone.
		DrawFrameQuad(0xFFFFFFFF, 0.25f, 0.5f, 0.25f, 0.5f);
		EXPECT_TRUE(ColorNear(Pixel(32, 32), c.expected, 0)) << "row " << c.row;
	}
}

TEST_F(GlTextureTest, SixteenBitAndLuminanceFormatsReadAsTheirChannels)
{
	struct Case
	{
		D3DFORMAT format;
		uint32_t bytes; // one texel
		// A full field widens to 0xFF whatever its bits: the top five of 0xF800 give red 0xFF.
		// Luminance is repeated in red, green and blue, so A8L8 0xFF40 reads as 0x404040 with
		// alpha 0xFF.
		uint32_t expected;
	};
	const Case cases[] = {
		{D3DFMT_R5G6B5, 0xF800, 0xFFFF0000},
		{D3DFMT_X1R5G5B5, 0x03E0, 0xFF00FF00},
		{D3DFMT_A4R4G4B4, 0xF00F, 0xFF0000FF},
		{D3DFMT_L8, 0x80, 0xFF808080},
		{D3DFMT_A8L8, 0xFF40, 0xFF404040}};
	SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
	for (const Case& c : cases)
	{
		RenderTexture* texture = nullptr;
		ASSERT_EQ(Device().CreateTexture(1, 1, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK);
		Keep(texture);
		D3DLOCKED_RECT locked;
		ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
		// Copies the low bytes of the 32-bit value, which come first in memory on a little-endian
		// machine: one for L8, two for the other formats.
		std::memcpy(locked.pBits, &c.bytes, c.format == D3DFMT_L8 ? 1 : 2);
		texture->UnlockRect(0);
		Device().SetTexture(0, texture);
		DrawFrameQuad();
		EXPECT_TRUE(ColorNear(Pixel(32, 32), c.expected, 1)) << "format " << c.format;
	}
}

// Clears two faces to different colours through their surfaces, then samples the cube along +Y and
// -X, which shows that each clear reached its own face.
TEST_F(GlTextureTest, CubeFacesAreRenderTargets)
{
	RenderCubeTexture* cube = nullptr;
	ASSERT_EQ(Device().CreateCubeTexture(8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &cube), D3D_OK);
	Keep(cube);
	RenderSurface* back = nullptr;
	// Held so that the back buffer can be made the target again after the faces; the reference is
	// released below.
	Device().GetRenderTarget(0, &back);
	const std::pair<D3DCUBEMAP_FACES, uint32_t> faces[] = {{D3DCUBEMAP_FACE_POSITIVE_Y, 0xFF0000FF}, {D3DCUBEMAP_FACE_NEGATIVE_X, 0xFFFF0000}};
	for (const auto& [face, color] : faces)
	{
		RenderSurface* surface = nullptr;
		ASSERT_EQ(cube->GetCubeMapSurface(face, 0, &surface), D3D_OK);
		ASSERT_EQ(Device().SetRenderTarget(0, surface), D3D_OK);
		Device().Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
		surface->Release();
	}
	// Must come before the cube is sampled: a face cannot be drawn into and read at once, and
	// Pixel reads the back buffer.
	ASSERT_EQ(Device().SetRenderTarget(0, back), D3D_OK);
	back->Release();
	Device().SetTexture(0, cube);
	SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
	for (const auto& [direction, color] : {std::pair{CubeVertex{0, 0, 0.5f, 1, 0, 1, 0}, 0xFF0000FFu}, {CubeVertex{0, 0, 0.5f, 1, -1, 0, 0}, 0xFFFF0000u}})
	{
		std::vector<CubeVertex> quad(4, direction);
		// All four vertices start at the top left. Corners 1 and 3 move to the right edge, 2 and 3
		// to the bottom, which gives FrameQuad's strip order.
		quad[1].x = quad[3].x = float(FrameSize);
		quad[2].y = quad[3].y = float(FrameSize);
		BindVertices(quad, CubeFvf);
		ASSERT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
		EXPECT_TRUE(ColorNear(Pixel(32, 32), color, 0));
	}
	Device().SetTexture(0, nullptr);
}

TEST_F(GlTextureTest, UpdateTextureCopiesMatchingLevelsAndRefusesOtherSizes)
{
	// An 8x8 staging chain into a 4x4 texture: the source's second level becomes the top.
	RenderTexture* source = nullptr;
	// Zero levels asks for the full chain: 8, 4, 2 and 1 texels wide.
	ASSERT_EQ(Device().CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source), D3D_OK);
	Keep(source);
	D3DLOCKED_RECT locked;
	ASSERT_EQ(source->LockRect(1, &locked, nullptr, 0), D3D_OK);
	// Each texel holds its own position, row in red and column in blue, so a shifted or transposed
	// copy shows.
	for (uint32_t row = 0; row < 4; ++row)
		for (uint32_t column = 0; column < 4; ++column)
			reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + row * uint32_t(locked.Pitch))[column] = 0xFF000000u | row << 16 | column;
	source->UnlockRect(1);
	RenderTexture* target = nullptr;
	ASSERT_EQ(Device().CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
	Keep(target);
	ASSERT_EQ(Device().UpdateTexture(source, target), D3D_OK);
	RenderSurface* top = nullptr;
	ASSERT_EQ(target->GetSurfaceLevel(0, &top), D3D_OK);
	const std::vector<uint32_t> pixels = ReadSurface(top);
	top->Release();
	// ReadSurface returns no pixels when the lock fails, so the size is checked before indexing.
	ASSERT_EQ(pixels.size(), 16u);
	// Row 2, column 3 is element 11: red 2, blue 3.
	EXPECT_EQ(pixels[2 * 4 + 3], 0xFF020003u);

	// The same width but another height, or a destination larger than any source level.
	for (auto [width, height] : {std::pair{4u, 8u}, std::pair{16u, 16u}, std::pair{8u, 4u}})
	{
		RenderTexture* other = nullptr;
		ASSERT_EQ(Device().CreateTexture(width, height, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &other), D3D_OK);
		Keep(other);
		EXPECT_EQ(Device().UpdateTexture(source, other), D3DERR_INVALIDCALL) << width << "x" << height;
	}
}
