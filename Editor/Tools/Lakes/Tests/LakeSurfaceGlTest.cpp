// The lakes' water as the view draws it, read back on the OpenGL backend (Mesa's llvmpipe): a
// flat 16 x 16 terrain with a round pond in the middle, seen straight from above, 8 pixels to a
// unit. Only the water is drawn, over a known background.
#include "CLakeManager.h"
#include "HeadlessGlRasterizer.h"
#include "L_Lake.h"
#include "L_LakeManager.h"
#include "L_Terrain.h"
#include "L_Texture.h"
#include "L_TextureManager.h"
#include "L_UVAnimation.h"
#include "PixelChannels.h"
#include "PondScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t Frame = 128;
constexpr uint32_t Cells = 16;
constexpr uint32_t Background = 0xFF204060u;
constexpr uint16_t LakeId = 1;
constexpr float WaterLevel = -1.0f;

// Channel by channel within a few steps of rounding.
bool Near(uint32_t actual, uint32_t expected)
{
	return NearChannels(actual, expected, 3);
}

// a x t + b x (1 - t), channel by channel.
uint32_t Mix(uint32_t a, float t, uint32_t b)
{
	return BlendChannels(a, t, b);
}

// a x b per channel, as a texture stage modulates.
uint32_t Modulate(uint32_t a, uint32_t b)
{
	uint32_t out = 0xFF000000u;
	for (uint32_t shift : {0u, 8u, 16u})
		out |= uint32_t(float(a >> shift & 0xFF) * float(b >> shift & 0xFF) / 255.0f + 0.5f) << shift;
	return out;
}

class LakeSurfaceGlTest : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(m_gl.Start(Frame));
		ASSERT_TRUE(L_Rasterizer::InitPredefinedBuffers());
		ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr));
		ASSERT_NO_FATAL_FAILURE(BuildPondTerrain(Cells, 4.0f, LakeId, WaterLevel, 127, m_terrain));

		m_lakes = std::make_unique<CLakeManager>();
		CLake* lake = m_lakes->AllocateLake(LakeId);
		ASSERT_NE(lake, nullptr);
		lake->SetWaterLevel(WaterLevel);
		m_lakes->RebuildLakeVertexLists(*m_terrain);
		ASSERT_FALSE(lake->Members().empty());
		ASSERT_FALSE(lake->Shore().empty());

		LookStraightDownOn(float(Cells));
	}

	void TearDown() override
	{
		if (m_lakes != nullptr)
		{
			m_lakes->RemoveAllLakes();
			m_lakes->SetWaterTextures({});
		}
		m_lakes.reset();
		for (HLTEXTURE texture : m_textures)
			L_TextureManager::ReleaseTexture(texture);
		m_terrain.reset();
		L_LakeManager::Kill();
		m_gl.Stop();
	}

	CLake& Lake() { return *m_lakes->GetLake(LakeId); }
	L_Lake& Body() { return *L_LakeManager::GetLake(Lake().GetSurface()); }

	// A 4 x 4 texture (or each face of a cube) of one colour.
	HLTEXTURE Solid(uint32_t colour, bool cube)
	{
		HLTEXTURE made = cube ? L_TextureManager::CreateCubeMap(4, D3DFMT_X8R8G8B8, false) : L_TextureManager::CreateTexture(4, 4, D3DFMT_X8R8G8B8, false);
		m_textures.push_back(made);
		L_Texture* object = L_TextureManager::GetObject(made);
		EXPECT_NE(object, nullptr);
		if (object == nullptr)
			return made;
		for (uint32_t face = 0; face < (cube ? 6u : 1u); ++face)
		{
			D3DLOCKED_RECT locked{};
			const bool ok = cube ? object->Lock(L_CUBE_MAP_SIDE(face), locked, false) : object->Lock(locked, false);
			EXPECT_TRUE(ok);
			if (!ok)
				continue;
			for (uint32_t y = 0; y < 4; ++y)
				for (uint32_t x = 0; x < 4; ++x)
					reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + size_t(y) * uint32_t(locked.Pitch))[x] = colour;
			if (cube)
				object->Unlock(L_CUBE_MAP_SIDE(face));
			else
				object->Unlock();
		}
		return made;
	}

	// The water drawn as the view draws it, alpha-blended over the background, read back.
	std::vector<uint32_t> DrawWater(bool outline = false)
	{
		return DrawWaterOver(Background, [&]
			{
				if (outline)
					m_lakes->DrawLakeHighlight(m_terrain.get(), LakeId, L_Color(0xFFFF00FFu));
				else
					m_lakes->UpdateReflections(); });
	}

	static uint32_t At(const std::vector<uint32_t>& pixels, float x, float y)
	{
		const uint32_t column = uint32_t(x * float(Frame) / float(Cells)), row = Frame - 1 - uint32_t(y * float(Frame) / float(Cells));
		return pixels[size_t(row) * Frame + column] | 0xFF000000u;
	}

	HeadlessGlRasterizer m_gl;
	std::unique_ptr<L_Terrain> m_terrain;
	std::unique_ptr<CLakeManager> m_lakes;
	std::vector<HLTEXTURE> m_textures;
};
} // namespace

TEST_F(LakeSurfaceGlTest, LevelZeroShowsTheModulatedSurfaceColourOverTheWetCellsOnly)
{
	m_lakes->SetWaterTextures({});
	Lake().SetSurfaceColor(L_Color(0xFFC08040u));
	ASSERT_TRUE(Lake().RefreshSurface(*m_terrain));
	ASSERT_EQ(Lake().GetDetailLevel(), 0);
	Body().SetLayerTextureObject(0, Solid(0xFF808080u, false));
	const std::vector<uint32_t> pixels = DrawWater();

	// Half translucent (127 of 255): the grey-modulated colour half over the background.
	const uint32_t water = Mix(Modulate(0xFFC08040u, 0xFF808080u), 127.0f / 255.0f, Background);
	for (const auto& point : {std::pair{8.0f, 8.0f}, std::pair{6.5f, 8.5f}, std::pair{9.25f, 7.25f}})
		EXPECT_TRUE(Near(At(pixels, point.first, point.second), water))
			<< point.first << "," << point.second << ": " << std::hex << At(pixels, point.first, point.second) << " for " << water;
	// Dry ground around the pond stays as it was.
	for (const auto& point : {std::pair{1.0f, 1.0f}, std::pair{14.5f, 8.0f}, std::pair{8.0f, 14.5f}, std::pair{2.0f, 2.5f}})
		EXPECT_EQ(At(pixels, point.first, point.second), Background) << point.first << "," << point.second;
}

TEST_F(LakeSurfaceGlTest, LevelOneBlendsTheEnvironmentMapByTheReflectivity)
{
	const LakeDeviceFacts facts = LakeDeviceFacts::FromDevice();
	ASSERT_TRUE(facts.cubeTextures && facts.x8r8g8b8Targets);
	const uint32_t sky = 0xFF20E0F0u;
	m_lakes->SetWaterTextures({Solid(sky, true), Solid(0xFF000000u, false)});
	Lake().SetSurfaceColor(L_Color(0xFFC08040u));
	Lake().SetReflectivity(0.75f);
	ASSERT_TRUE(Lake().RefreshSurface(*m_terrain));
	ASSERT_EQ(Lake().GetDetailLevel(), 1);
	Body().SetLayerTextureObject(0, Solid(0xFFFFFFFFu, false));
	const std::vector<uint32_t> pixels = DrawWater();

	// The texture factor's alpha carries the reflectivity: 0.75 of the sky over the surface,
	// the whole half translucent over the background.
	const float reflectivity = float(uint32_t(0.75 * 4294967296.0) >> 24) / 255.0f;
	const uint32_t water = Mix(Mix(sky, reflectivity, 0xFFC08040u), 127.0f / 255.0f, Background);
	EXPECT_TRUE(Near(At(pixels, 8.0f, 8.0f), water)) << std::hex << At(pixels, 8.0f, 8.0f) << " for " << water;
	EXPECT_EQ(At(pixels, 1.0f, 1.0f), Background);

	// No reflection at all shows the surface alone.
	Lake().SetReflectivity(0.0f);
	const uint32_t plain = Mix(0xFFC08040u, 127.0f / 255.0f, Background);
	const std::vector<uint32_t> still = DrawWater();
	EXPECT_TRUE(Near(At(still, 8.0f, 8.0f), plain)) << std::hex << At(still, 8.0f, 8.0f) << " for " << plain;
}

TEST_F(LakeSurfaceGlTest, LevelTwoRipplesTheReflectionAndTheRipplesMove)
{
	// Rings of heights for the bump map, scrolling a texture a second; a sky texture of stripes,
	// so that a moved reflection shows.
	HLTEXTURE heights = L_TextureManager::CreateTexture(16, 16, D3DFMT_A8R8G8B8, false);
	m_textures.push_back(heights);
	L_Texture* heightObject = L_TextureManager::GetObject(heights);
	D3DLOCKED_RECT locked{};
	ASSERT_TRUE(heightObject != nullptr && heightObject->Lock(locked, false));
	for (uint32_t y = 0; y < 16; ++y)
		for (uint32_t x = 0; x < 16; ++x)
			reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + size_t(y) * uint32_t(locked.Pitch))[x] =
				0xFF000000u | ((x * 5 + y * 3) % 8) * 32;
	heightObject->Unlock();
	L_UVAnimation bump;
	bump.SetTexture(heights);
	bump.playMode = L_UVAnimation::PlayScroll;
	bump.scrollU = 1.0f;
	HLTEXTURE sky = L_TextureManager::CreateTexture(64, 64, D3DFMT_X8R8G8B8, false);
	m_textures.push_back(sky);
	L_Texture* skyObject = L_TextureManager::GetObject(sky);
	ASSERT_TRUE(skyObject != nullptr && skyObject->Lock(locked, false));
	for (uint32_t y = 0; y < 64; ++y)
		for (uint32_t x = 0; x < 64; ++x)
			reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + size_t(y) * uint32_t(locked.Pitch))[x] =
				(x / 4 + y / 4) % 2 != 0 ? 0xFFF0F0F0u : 0xFF101010u;
	skyObject->Unlock();
	m_lakes->SetWaterTextures({Solid(0xFF20E0F0u, true), sky});
	Lake().SetSurfaceColor(L_Color(0xFFC08040u));
	Lake().SetReflectivity(0.75f);
	Lake().UseBumpAnimation(bump);
	ASSERT_TRUE(Lake().RefreshSurface(*m_terrain));
	ASSERT_EQ(Lake().GetDetailLevel(), 2);
	Body().SetLayerTextureObject(0, Solid(0xFFFFFFFFu, false));

	Lake().Animate(1000);
	const std::vector<uint32_t> first = DrawWater();
	Lake().Animate(1250);
	const std::vector<uint32_t> second = DrawWater();
	// The water is drawn, the dry ground is not, and the ripples moved between the two frames.
	uint32_t water = 0, moved = 0;
	for (float y = 6.0f; y <= 10.0f; y += 0.25f)
		for (float x = 6.0f; x <= 10.0f; x += 0.25f)
		{
			water += At(first, x, y) != Background ? 1 : 0;
			moved += At(first, x, y) != At(second, x, y) ? 1 : 0;
		}
	EXPECT_EQ(water, 17u * 17u);
	EXPECT_GT(moved, 17u * 17u / 4);
	EXPECT_EQ(At(first, 1.0f, 1.0f), Background);
}

TEST_F(LakeSurfaceGlTest, TheChosenLakesShoreIsOutlinedInMagenta)
{
	const std::vector<uint32_t> pixels = DrawWater(true);
	// Every magenta pixel lies by a shore vertex; the water's middle has none.
	const float spacing = m_terrain->GetSpacing();
	const uint32_t columns = m_terrain->GetWidth();
	uint32_t magenta = 0, astray = 0;
	for (uint32_t row = 0; row < Frame; ++row)
		for (uint32_t column = 0; column < Frame; ++column)
		{
			if ((pixels[size_t(row) * Frame + column] | 0xFF000000u) != 0xFFFF00FFu)
				continue;
			++magenta;
			const float x = (float(column) + 0.5f) * float(Cells) / float(Frame), y = (float(Frame - 1 - row) + 0.5f) * float(Cells) / float(Frame);
			bool near = false;
			for (uint32_t index : Lake().Shore())
				near = near || (std::fabs(float(index % columns) * spacing - x) < 0.5f && std::fabs(float(index / columns) * spacing - y) < 0.5f);
			astray += near ? 0 : 1;
		}
	EXPECT_GE(magenta, uint32_t(Lake().Shore().size()));
	EXPECT_EQ(astray, 0u);
	EXPECT_EQ(At(pixels, 8.0f, 8.0f), Background);
}
