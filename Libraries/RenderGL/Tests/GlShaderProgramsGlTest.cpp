// The shader slots' programs on the OpenGL backend (Mesa's llvmpipe), drawn by the rasterizer
// and read back: a 16 x 16 quad on the ground seen straight from above, a texel of each 16 x 16
// texture to every 4 x 4 pixels. Each kind of program is held against a reference the test
// draws or works out: the grey of a known texture, a flat normal map against the fixed-function
// look of the same stages, tilted normals against flat ones, clouds against the mask, and the
// vertex programs against the light their registers give.
#include "GlShaderPrograms.h"
#include "HeadlessGlRasterizer.h"
#include "L_Material.h"
#include "L_PixelShaderManager.h"
#include "L_ShaderPrograms.h"
#include "L_Texture.h"
#include "L_TextureManager.h"
#include "L_VertexBuffer.h"
#include "L_VertexFormat.h"
#include "L_VertexShaderManager.h"
#include "PixelChannels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t Frame = 64;
constexpr float Side = 16.0f;
constexpr uint32_t TextureEdge = 16;
constexpr uint32_t VertexColour = 0xFFC0C0C0u;

// The quad's layouts: four coordinate sets for the fixed-function vertex side, declarations D1
// (FVF 0x152) and D3 (0x3D2) for the vertex programs.
constexpr uint32_t FourSetFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | 4 * D3DFVF_TEX1;
constexpr uint32_t D1Fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr uint32_t D3Fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | 3 * D3DFVF_TEX1;

uint32_t Grey(uint32_t level)
{
	return 0xFF000000u | level << 16 | level << 8 | level;
}

// A unit normal as a normal map's texel.
uint32_t NormalTexel(float x, float y, float z)
{
	const float length = std::sqrt(x * x + y * y + z * z);
	const auto byte = [length](float value)
	{ return uint32_t(std::lround((value / length * 0.5f + 0.5f) * 255.0f)); };
	return 0xFF000000u | byte(x) << 16 | byte(y) << 8 | byte(z);
}

// a x b per channel, as a stage modulates; t of the way from a to b.
uint32_t Modulate(uint32_t a, uint32_t b)
{
	uint32_t out = 0xFF000000u;
	for (uint32_t shift : {0u, 8u, 16u})
		out |= uint32_t(float(a >> shift & 0xFF) * float(b >> shift & 0xFF) / 255.0f + 0.5f) << shift;
	return out;
}

uint32_t Channel(uint32_t colour, uint32_t shift)
{
	return colour >> shift & 0xFF;
}

uint32_t Brightness(uint32_t colour)
{
	return Channel(colour, 0) + Channel(colour, 8) + Channel(colour, 16);
}

class GlShaderProgramsTest : public testing::Test
{
protected:
	void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(true)); }

	void TearDown() override { Stop(); }

	void Start(bool shaders, MessagePresenterFn presenter = nullptr)
	{
		ASSERT_NO_FATAL_FAILURE(m_gl.Start(Frame, shaders, presenter));
		LookStraightDownOn(Side);
		L_Rasterizer::SetCullMode(D3DCULL_NONE);
		L_Rasterizer::SetAmbientLightColor(L_Color(0xFF202020u));
		L_Rasterizer::EnableLighting(true);
		m_fourSets = Ground(FourSetFvf, 60);
		m_d1 = Ground(D1Fvf, 36);
		m_d3 = Ground(D3Fvf, 56);
	}

	void Stop()
	{
		for (HLTEXTURE texture : m_textures)
			L_TextureManager::ReleaseTexture(texture);
		m_textures.clear();
		for (HLVERTEXBUFFER buffer : {m_fourSets, m_d1, m_d3})
			L_VertexBufferManager::Release(buffer);
		m_fourSets = m_d1 = m_d3 = nullptr;
		m_gl.Stop();
	}

	// The quad in the layout of a format, every coordinate set u = x / 16, v = 1 - y / 16.
	static HLVERTEXBUFFER Ground(uint32_t fvf, uint32_t stride)
	{
		HLVERTEXBUFFER buffer = L_VertexBufferManager::CreateStatic(fvf, stride, 6, true);
		L_VertexBuffer* vertices = L_VertexBufferManager::GetObject(buffer);
		EXPECT_NE(vertices, nullptr);
		if (vertices == nullptr)
			return buffer;
		L_VertexFormat format;
		format.Set(fvf);
		uint8_t* data = static_cast<uint8_t*>(vertices->Lock(0));
		const float corners[6][2] = {{0, 0}, {Side, 0}, {0, Side}, {Side, 0}, {Side, Side}, {0, Side}};
		for (uint32_t i = 0; i < 6; ++i)
		{
			format.SetPositionX(data, i, corners[i][0]);
			format.SetPositionY(data, i, corners[i][1]);
			format.SetPositionZ(data, i, 0.0f);
			format.SetNormalX(data, i, 0.0f);
			format.SetNormalY(data, i, 0.0f);
			format.SetNormalZ(data, i, 1.0f);
			format.SetDiffuse(data, i, VertexColour);
			if (format.specularElement >= 0)
				format.SetSpecular(data, i, 0xFF000000u);
			for (int set = 0; set < 8 && format.HasTexCoordSet(set); ++set)
			{
				format.SetTexCoordX(data, i, set, corners[i][0] / Side);
				format.SetTexCoordY(data, i, set, 1.0f - corners[i][1] / Side);
			}
		}
		vertices->Unlock();
		return buffer;
	}

	// A 16 x 16 texture of texels texel(x, y), rows from the top.
	HLTEXTURE Texture(const std::function<uint32_t(uint32_t, uint32_t)>& texel)
	{
		HLTEXTURE made = L_TextureManager::CreateTexture(TextureEdge, TextureEdge, D3DFMT_A8R8G8B8, false);
		m_textures.push_back(made);
		L_Texture* object = L_TextureManager::GetObject(made);
		D3DLOCKED_RECT locked{};
		EXPECT_TRUE(object != nullptr && object->Lock(locked, false));
		if (object == nullptr)
			return made;
		for (uint32_t y = 0; y < TextureEdge; ++y)
			for (uint32_t x = 0; x < TextureEdge; ++x)
				reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + size_t(y) * uint32_t(locked.Pitch))[x] = texel(x, y);
		object->Unlock();
		return made;
	}

	HLTEXTURE Solid(uint32_t colour)
	{
		return Texture([colour](uint32_t, uint32_t)
			{ return colour; });
	}

	// A material on the pixel slot whose stages do, fixed-function, what its program does but
	// for the normal map: the look of the same stages where the slot is empty. Stage n reads
	// coordinate set n, as the device starts.
	static L_Material Look(uint32_t slot, const std::vector<HLTEXTURE>& textures)
	{
		L_Material material;
		material.pixelShader = slot;
		L_ShaderPrograms::SetFixedFunctionStages(slot, uint32_t(textures.size()), material);
		for (uint32_t stage = 0; stage < textures.size(); ++stage)
		{
			L_MaterialSampler& sampler = material.samplers[stage];
			sampler.texture = textures[stage];
			sampler.magFilter = sampler.minFilter = D3DTEXF_POINT;
			sampler.mipFilter = D3DTEXF_NONE;
			sampler.addressU = sampler.addressV = D3DTADDRESS_CLAMP;
		}
		return material;
	}

	static void SetLight(uint32_t index, float r, float g, float b, L_Vector direction)
	{
		D3DLIGHT9 light{};
		light.Type = D3DLIGHT_DIRECTIONAL;
		light.Diffuse = {r, g, b, 1.0f};
		light.Ambient = {0.05f, 0.05f, 0.05f, 1.0f};
		light.Direction = {direction.x, direction.y, direction.z};
		light.Range = 1000.0f;
		L_Rasterizer::GetDevice()->SetLight(index, &light);
		L_Rasterizer::GetDevice()->LightEnable(index, true);
	}

	// The frame after one draw of the quad with the material, the vertex slot selected (0: none).
	std::vector<uint32_t> Draw(const L_Material& material, uint32_t vertexSlot = 0)
	{
		L_Rasterizer::SetClearColor(L_Color(0xFF000000u));
		L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
		L_Rasterizer::BeginScene();
		L_Rasterizer::SetMaterialObject(material);
		L_VertexShaderManager::SetD3DVertexShader(vertexSlot);
		L_Rasterizer::DrawTriangleList(vertexSlot == 0 ? m_fourSets : vertexSlot >= 7 ? m_d3
																					  : m_d1,
			2);
		L_VertexShaderManager::ClearVertexShader();
		L_Rasterizer::EndScene();
		return BackBuffer();
	}

	// The pixel at the middle of texel (x, y) of the textures.
	static uint32_t AtTexel(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y)
	{
		const uint32_t scale = Frame / TextureEdge;
		return pixels[size_t(y * scale + scale / 2) * Frame + x * scale + scale / 2] | 0xFF000000u;
	}

	// Every texel's pixel within tolerance of the reference's.
	static testing::AssertionResult SameTexels(const std::vector<uint32_t>& actual, const std::vector<uint32_t>& reference, int tolerance)
	{
		for (uint32_t y = 0; y < TextureEdge; ++y)
			for (uint32_t x = 0; x < TextureEdge; ++x)
				if (!NearChannels(AtTexel(actual, x, y), AtTexel(reference, x, y), tolerance))
					return testing::AssertionFailure() << "texel " << x << "," << y << ": " << std::hex << AtTexel(actual, x, y) << " for "
													   << AtTexel(reference, x, y);
		return testing::AssertionSuccess();
	}

	HeadlessGlRasterizer m_gl;
	HLVERTEXBUFFER m_fourSets = nullptr, m_d1 = nullptr, m_d3 = nullptr;
	std::vector<HLTEXTURE> m_textures;
};

std::vector<std::u16string>& Reports()
{
	static std::vector<std::u16string> reports;
	return reports;
}

void Report(const char16_t* text, const char16_t*, uint32_t)
{
	Reports().push_back(text);
}
} // namespace

TEST(GlShaderVersions, GlslFromOneTwentyCountsAsShaderModelTwo)
{
	struct Case
	{
		const char* glsl;
		uint32_t version; // of both kinds, 2.0 or none
	};
	const Case cases[] = {{"4.50", 0x0200}, {"1.20", 0x0200}, {"3.30 NVIDIA via Cg compiler", 0x0200}, {"1.10", 0}, {"0.99", 0},
		{"", 0}, {"none", 0}, {nullptr, 0}};
	for (const Case& c : cases)
	{
		uint32_t vertex = 1, pixel = 1;
		GlShaderVersions(c.glsl, vertex, pixel);
		EXPECT_EQ(vertex, c.version != 0 ? D3DVS_VERSION(2, 0) : 0u) << (c.glsl != nullptr ? c.glsl : "null");
		EXPECT_EQ(pixel, c.version != 0 ? D3DPS_VERSION(2, 0) : 0u) << (c.glsl != nullptr ? c.glsl : "null");
	}
}

TEST_F(GlShaderProgramsTest, EverySlotIsFilledWithShadersAndNoneWithout)
{
	EXPECT_EQ(L_Rasterizer::GetCaps().VertexShaderVersion, D3DVS_VERSION(2, 0));
	EXPECT_EQ(L_Rasterizer::GetCaps().PixelShaderVersion, D3DPS_VERSION(2, 0));
	for (uint32_t slot = 1; slot < L_ShaderPrograms::SlotCount; ++slot)
	{
		EXPECT_TRUE(L_VertexShaderManager::HasSlot(slot)) << slot;
		EXPECT_TRUE(L_PixelShaderManager::HasSlot(slot)) << slot;
	}

	// Switched off: no versions, no slots, and a material that names a slot looks exactly as
	// the fixed-function stages of the same material did with shaders on.
	L_Material look = Look(3, {Solid(NormalTexel(0, 0, 1)), Texture([](uint32_t x, uint32_t y)
																{ return Grey(x * 16 + y); })});
	look.pixelShader = 0;
	SetLight(0, 0.5f, 0.4f, 0.3f, L_Vector(-1.0f, 0.0f, -1.0f));
	const std::vector<uint32_t> fixed = Draw(look);
	Stop();
	ASSERT_NO_FATAL_FAILURE(Start(false));
	EXPECT_EQ(L_Rasterizer::GetCaps().VertexShaderVersion, 0u);
	EXPECT_EQ(L_Rasterizer::GetCaps().PixelShaderVersion, 0u);
	for (uint32_t slot = 1; slot < L_ShaderPrograms::SlotCount; ++slot)
	{
		EXPECT_FALSE(L_VertexShaderManager::HasSlot(slot)) << slot;
		EXPECT_FALSE(L_PixelShaderManager::HasSlot(slot)) << slot;
	}
	look = Look(3, {Solid(NormalTexel(0, 0, 1)), Texture([](uint32_t x, uint32_t y)
													 { return Grey(x * 16 + y); })});
	SetLight(0, 0.5f, 0.4f, 0.3f, L_Vector(-1.0f, 0.0f, -1.0f));
	EXPECT_EQ(Draw(look), fixed);
}

TEST_F(GlShaderProgramsTest, GrayScaleIsTheTexturesLuminanceToOneLevel)
{
	const auto colour = [](uint32_t x, uint32_t y)
	{ return 0xFF000000u | (x * 17) << 16 | (y * 17) << 8 | ((x * 7 + y * 11) % 16) * 17; };
	const std::vector<uint32_t> pixels = Draw(Look(1, {Texture(colour)}));
	for (uint32_t y = 0; y < TextureEdge; ++y)
		for (uint32_t x = 0; x < TextureEdge; ++x)
		{
			const uint32_t texel = colour(x, y);
			const double grey = 0.30 * Channel(texel, 16) + 0.59 * Channel(texel, 8) + 0.11 * Channel(texel, 0);
			const uint32_t pixel = AtTexel(pixels, x, y);
			for (uint32_t shift : {0u, 8u, 16u})
				EXPECT_LE(std::fabs(double(Channel(pixel, shift)) - grey), 1.0) << x << "," << y << ": " << std::hex << pixel;
		}
}

TEST_F(GlShaderProgramsTest, AFlatNormalMapLooksAsTheFixedFunctionStagesForEveryLightCount)
{
	// Four coloured lights from four sides: each program takes its own number of them per pixel.
	SetLight(0, 0.20f, 0.15f, 0.10f, L_Vector(-1.0f, 0.0f, -1.0f));
	SetLight(1, 0.10f, 0.20f, 0.05f, L_Vector(0.5f, 1.0f, -1.0f));
	SetLight(2, 0.05f, 0.10f, 0.20f, L_Vector(0.0f, -1.0f, -2.0f));
	SetLight(3, 0.15f, 0.05f, 0.15f, L_Vector(1.0f, 0.2f, -0.5f));
	const auto pattern = [](uint32_t x, uint32_t y)
	{ return 0xFF000000u | (255 - x * 8) << 16 | (128 + y * 8) << 8 | (x * y % 256); };
	for (uint32_t slot = 2; slot <= 10; ++slot)
	{
		const HLTEXTURE flat = Solid(NormalTexel(0, 0, 1)), diffuse = Texture(pattern);
		std::vector<HLTEXTURE> textures = slot == 2 ? std::vector<HLTEXTURE>{diffuse, flat} : std::vector<HLTEXTURE>{flat, diffuse};
		if (slot >= 7)
			textures.insert(textures.end(), {Texture([](uint32_t x, uint32_t)
												 { return x < 8 ? 0xFF406080u : 0xFFFFFFFFu; }),
												Texture([](uint32_t, uint32_t y)
													{ return y < 8 ? 0xFFFFFFFFu : 0xFF000000u; })});
		L_Material look = Look(slot, textures);
		const std::vector<uint32_t> shaded = Draw(look);
		look.pixelShader = 0;
		EXPECT_TRUE(SameTexels(shaded, Draw(look), 2)) << "slot " << slot;
	}
}

TEST_F(GlShaderProgramsTest, ANormalTurnedTowardsTheLightIsBrighterThanAFlatOne)
{
	// The frame's x is +u and its y down the frame +v: normals turned half way along +u on the
	// left and -u on the right, or along +v on the top half and -v on the bottom.
	const auto alongU = [](uint32_t x, uint32_t)
	{ return NormalTexel(x < 8 ? 1.0f : -1.0f, 0.0f, 1.0f); };
	const auto alongV = [](uint32_t, uint32_t y)
	{ return NormalTexel(0.0f, y < 8 ? 1.0f : -1.0f, 1.0f); };
	struct Case
	{
		const char* light;
		L_Vector direction; // the way the light shines
		std::function<uint32_t(uint32_t, uint32_t)> normals;
		uint32_t towardsX, towardsY, awayX, awayY; // texels turned towards the light and away
	};
	const Case cases[] = {{"from +x", L_Vector(-1.0f, 0.0f, -1.0f), alongU, 4, 4, 12, 4},
		{"from -y, down the frame", L_Vector(0.0f, 1.0f, -1.0f), alongV, 12, 4, 12, 12}};
	for (uint32_t slot : {2u, 3u, 6u, 7u})
		for (const Case& c : cases)
		{
			SetLight(0, 0.6f, 0.6f, 0.6f, c.direction);
			const HLTEXTURE white = Solid(0xFFFFFFFFu);
			const auto textures = [&](HLTEXTURE normals)
			{ return slot == 2 ? std::vector<HLTEXTURE>{white, normals} : std::vector<HLTEXTURE>{normals, white}; };
			const std::vector<uint32_t> turned = Draw(Look(slot, textures(Texture(c.normals))));
			const std::vector<uint32_t> flat = Draw(Look(slot, textures(Solid(NormalTexel(0, 0, 1)))));
			const uint32_t plain = Brightness(AtTexel(flat, c.towardsX, c.towardsY));
			EXPECT_GT(Brightness(AtTexel(turned, c.towardsX, c.towardsY)), plain + 60) << "slot " << slot << ", light " << c.light;
			EXPECT_LT(Brightness(AtTexel(turned, c.awayX, c.awayY)) + 60, plain) << "slot " << slot << ", light " << c.light;
		}
}

TEST_F(GlShaderProgramsTest, TheCloudMapDarkensWhereTheMaskIsWhite)
{
	SetLight(0, 0.5f, 0.5f, 0.5f, L_Vector(0.0f, 0.0f, -1.0f));
	const uint32_t cloud = 0xFF406080u;
	for (uint32_t slot = 7; slot <= 10; ++slot)
	{
		const std::vector<HLTEXTURE> textures = {Solid(NormalTexel(0, 0, 1)), Solid(0xFFFFFFFFu),
			Texture([cloud](uint32_t x, uint32_t)
				{ return x < 8 ? cloud : 0xFFFFFFFFu; }),
			Texture([](uint32_t, uint32_t y)
				{ return y < 8 ? 0xFFFFFFFFu : 0xFF000000u; })};
		const std::vector<uint32_t> pixels = Draw(Look(slot, textures));
		const uint32_t clear = AtTexel(pixels, 12, 12);
		// Under the cloud and the mask (top left) darker by the cloud; elsewhere as the clear sky.
		EXPECT_TRUE(NearChannels(AtTexel(pixels, 4, 4), Modulate(clear, cloud), 2)) << "slot " << slot << std::hex << " " << AtTexel(pixels, 4, 4);
		for (const auto& at : {std::pair{12u, 4u}, std::pair{4u, 12u}})
			EXPECT_TRUE(NearChannels(AtTexel(pixels, at.first, at.second), clear, 1)) << "slot " << slot;
		EXPECT_GT(Brightness(clear), 200u);
	}

	// Program 11's clouds fade with the distance from the eye (100 here) towards the fog's end.
	L_Rasterizer::EnableFog(true);
	L_Rasterizer::SetFogMode(D3DFOG_NONE); // fog without a factor: only the fade radius
	const std::vector<HLTEXTURE> faded = {Solid(0xFFFFFFFFu), Solid(cloud)};
	const std::vector<uint32_t> clear = Draw(Look(11, {Solid(0xFFFFFFFFu), Solid(0xFFFFFFFFu)}));
	struct Case
	{
		float fogEnd;
		float cloudLeft; // how much of the cloud's darkening stays
	};
	for (const Case& c : {Case{50.0f, 0.0f}, Case{200.0f, 0.5f}, Case{1e6f, 1.0f}})
	{
		L_Rasterizer::SetFogDistances(0.0f, c.fogEnd);
		const uint32_t shade = BlendChannels(cloud, c.cloudLeft, 0xFFFFFFFFu);
		EXPECT_TRUE(NearChannels(AtTexel(Draw(Look(11, faded)), 8, 8), Modulate(AtTexel(clear, 8, 8), shade), 2)) << c.fogEnd;
	}
	L_Rasterizer::EnableFog(false);
	EXPECT_TRUE(NearChannels(AtTexel(Draw(Look(11, faded)), 8, 8), Modulate(AtTexel(clear, 8, 8), cloud), 2));
}

TEST_F(GlShaderProgramsTest, VertexProgramsLightByTheirRegisters)
{
	// The vertex lights hang far above the quad, so every one lights it fully; the pixel lights'
	// colours are the enabled lights', their ways straight up.
	const float ambient = 0.2f, vertexLight = 0.1f;
	const float pixelColours[4] = {0.12f, 0.08f, 0.10f, 0.06f};
	for (uint32_t k = 0; k < 4; ++k)
		SetLight(k, pixelColours[k], pixelColours[k], pixelColours[k], L_Vector(0.0f, 0.0f, -1.0f));
	L_Matrix clip;
	L_Matrix::Multiply(clip, L_Rasterizer::GetViewMatrix(), L_Rasterizer::GetProjectionMatrix());
	clip.Transpose();
	const L_Vector above(8.0f, 8.0f, 100000.0f);
	struct Case
	{
		uint32_t vertexSlot, pixelSlot, vertexLights, pixelLights;
	};
	const Case cases[] = {{1, 2, 0, 1}, {3, 3, 4, 1}, {4, 4, 3, 2}, {5, 5, 2, 3}, {6, 6, 1, 4}, {7, 7, 0, 1}, {8, 8, 3, 2}, {9, 9, 2, 3},
		{10, 10, 1, 4}, {11, 11, 0, 1}};
	const uint32_t pattern = 0xFFE0C0A0u;
	for (const Case& c : cases)
	{
		L_VertexShaderManager::SetConstant(0, clip);
		L_Matrix rows; // the world rows: the identity
		L_VertexShaderManager::SetConstant(4, rows);
		L_VertexShaderManager::SetConstant(9, L_Vector(8.0f, 8.0f, 100.0f)); // the camera, for the test program
		L_VertexShaderManager::SetConstant(10, L_Vector(ambient, ambient, ambient));
		for (uint32_t k = 0; k < 4; ++k)
		{
			L_VertexShaderManager::SetConstant(11 + k, above);
			L_VertexShaderManager::SetConstant(21 + k, L_Vector(vertexLight, vertexLight, vertexLight));
		}
		for (uint32_t k = 0; k < 4; ++k)
			L_VertexShaderManager::SetConstant(15 + k, c.vertexSlot == 11 ? L_Vector(0.0f, 0.0f, 1.0f) : above);
		const HLTEXTURE flat = Solid(NormalTexel(0, 0, 1)), diffuse = Solid(pattern), white = Solid(0xFFFFFFFFu);
		std::vector<HLTEXTURE> textures;
		if (c.pixelSlot == 2)
			textures = {diffuse, flat};
		else if (c.pixelSlot == 11)
			textures = {diffuse, white};
		else
			textures = {flat, diffuse, white, white};
		const std::vector<uint32_t> pixels = Draw(Look(c.pixelSlot, textures), c.vertexSlot);

		float light = ambient + vertexLight * float(c.vertexLights);
		for (uint32_t k = 0; k < c.pixelLights; ++k)
			light += pixelColours[k];
		uint32_t expected = 0xFF000000u;
		for (uint32_t shift : {0u, 8u, 16u})
		{
			const float lit = std::min(1.0f, float(Channel(VertexColour, shift)) / 255.0f * light);
			expected |= uint32_t(std::lround(lit * float(Channel(pattern, shift)))) << shift;
		}
		EXPECT_TRUE(NearChannels(AtTexel(pixels, 8, 8), expected, 2))
			<< "vertex " << c.vertexSlot << ", pixel " << c.pixelSlot << std::hex << ": " << AtTexel(pixels, 8, 8) << " for " << expected;
		EXPECT_TRUE(NearChannels(AtTexel(pixels, 1, 14), expected, 2)) << "vertex " << c.vertexSlot;
	}
}

TEST_F(GlShaderProgramsTest, AProgramThatFailsToBuildIsReportedAndItsSlotDrawsFixedFunction)
{
	const L_Material plain = Look(3, {Solid(NormalTexel(0.5f, 0, 1)), Solid(0xFF808080u)});
	L_Material reference = plain;
	reference.pixelShader = 0;
	SetLight(0, 0.5f, 0.5f, 0.5f, L_Vector(-1.0f, 0.0f, -1.0f));
	const std::vector<uint32_t> fixed = Draw(reference);
	Stop();

	Reports().clear();
	GlShaderPrograms::ReplaceBodyForTests(L_ShaderPrograms::Kind::Pixel, 3, "\treturn not a colour;\n");
	GlShaderPrograms::ReplaceBodyForTests(L_ShaderPrograms::Kind::Vertex, 5, "\tgl_Position = nothing;\n");
	Start(true, Report);
	GlShaderPrograms::ReplaceBodyForTests(L_ShaderPrograms::Kind::Pixel, 3, nullptr);
	GlShaderPrograms::ReplaceBodyForTests(L_ShaderPrograms::Kind::Vertex, 5, nullptr);
	ASSERT_EQ(Reports().size(), 2u);
	EXPECT_NE(Reports()[0].find(u"L_PixelShaderManager::LoadPixelShader -- CreatePixelShader() failed."), std::u16string::npos);
	EXPECT_NE(Reports()[1].find(u"L_VertexShaderManager::LoadVertexShader -- CreateVertexShader() failed."), std::u16string::npos);
	EXPECT_FALSE(L_PixelShaderManager::HasSlot(3));
	EXPECT_FALSE(L_VertexShaderManager::HasSlot(5));
	EXPECT_TRUE(L_PixelShaderManager::HasSlot(4));
	EXPECT_TRUE(L_VertexShaderManager::HasSlot(4));

	L_Material look = Look(3, {Solid(NormalTexel(0.5f, 0, 1)), Solid(0xFF808080u)});
	SetLight(0, 0.5f, 0.5f, 0.5f, L_Vector(-1.0f, 0.0f, -1.0f));
	EXPECT_EQ(Draw(look), fixed);
}
