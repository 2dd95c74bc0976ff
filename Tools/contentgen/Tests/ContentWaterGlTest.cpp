// The sample's rippled water as the editor draws it at detail level 2, on the OpenGL backend
// (Mesa's llvmpipe): a pond on a 16 x 16 terrain seen from above at a slant, opaque and almost
// wholly reflecting a known sky. Under the sample's ripple animation the reflection must stay
// close to the unrippled one, which a ripple map of one height gives, never fetch the sky from
// across the reflection's edge, and move from tick to tick.
#include "BuiltContent.h"
#include "CLakeManager.h"
#include "ContentTree.h"
#include "EffectContent.h"
#include "HeadlessGlRasterizer.h"
#include "L_Lake.h"
#include "L_LakeManager.h"
#include "L_Terrain.h"
#include "L_Texture.h"
#include "L_TextureManager.h"
#include "L_UVAnimation.h"
#include "PixelChannels.h"
#include "PondScene.h"
#include "SkyBox.h"
#include "WaterSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

namespace
{
constexpr uint32_t Frame = 128;
constexpr uint32_t Cells = 16;
constexpr uint32_t Background = 0xFF000000u;
constexpr uint16_t LakeId = 4;
constexpr float WaterLevel = -1.0f;
constexpr uint32_t SampleRipples = 125; // the reed pond's bump-map animation
// The sample's default sky box, face by face (+y, +x, -y, -x, top, bottom).
constexpr int32_t SampleSkyFaces[SkyBox::Faces] = {877, 878, 879, 880, 882, 883};
// The content's red effect sheet: no part of the sample sky looks like it.
constexpr int32_t MarkedFace = 110;

// A texture of the size whose texels the function gives, from (x, y).
template <typename Texel>
HLTEXTURE MakeTexture(uint32_t size, Texel texel)
{
	HLTEXTURE made = L_TextureManager::CreateTexture(size, size, D3DFMT_X8R8G8B8, false);
	L_Texture* object = L_TextureManager::GetObject(made);
	D3DLOCKED_RECT locked{};
	if (object == nullptr || !object->Lock(locked, false))
		return made;
	for (uint32_t y = 0; y < size; ++y)
		for (uint32_t x = 0; x < size; ++x)
			reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + size_t(y) * uint32_t(locked.Pitch))[x] = texel(x, y);
	object->Unlock();
	return made;
}

int Channel(uint32_t pixel, uint32_t shift)
{
	return int(pixel >> shift & 0xFF);
}

// The mean difference of two frames over the chosen pixels, per channel.
double MeanDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const std::vector<size_t>& pixels)
{
	uint64_t sum = 0;
	for (size_t at : pixels)
		for (uint32_t shift : {0u, 8u, 16u})
			sum += uint64_t(std::abs(Channel(a[at], shift) - Channel(b[at], shift)));
	return pixels.empty() ? 0.0 : double(sum) / double(3 * pixels.size());
}

// The chosen pixels of the rippled water whose colour the unrippled water shows nowhere.
size_t ForeignColours(const std::vector<uint32_t>& still, const std::vector<uint32_t>& rippled, const std::vector<size_t>& pixels)
{
	std::set<uint32_t> shown;
	for (size_t at : pixels)
		shown.insert(still[at]);
	size_t foreign = 0;
	for (size_t at : pixels)
	{
		bool found = false;
		for (auto colour = shown.begin(); colour != shown.end() && !found; ++colour)
			found = NearChannels(rippled[at], *colour, 8);
		foreign += found ? 0 : 1;
	}
	return foreign;
}
} // namespace

class ContentWaterGlTest : public testing::Test
{
protected:
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(s_content.Build("content-water")); }
	static void TearDownTestSuite() { s_content.Remove(); }

	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(m_gl.Start(Frame));
		std::string error;
		ASSERT_TRUE(m_tree.Open(s_content.root, error)) << error;
		ASSERT_TRUE(OpenEffectContent(m_tree));
		ASSERT_TRUE(L_Rasterizer::InitPredefinedBuffers());
		ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr));

		ASSERT_NO_FATAL_FAILURE(BuildPondTerrain(Cells, 5.0f, LakeId, WaterLevel, 255, m_terrain));

		m_white = MakeTexture(4, [](uint32_t, uint32_t)
			{ return 0xFFFFFFFFu; });
		m_level = MakeTexture(16, [](uint32_t, uint32_t)
			{ return 0xFF808080u; });
		m_lakes = std::make_unique<CLakeManager>();
		CLake* lake = m_lakes->AllocateLake(LakeId);
		ASSERT_NE(lake, nullptr);
		lake->SetWaterLevel(WaterLevel);
		lake->SetReflectivity(0.99f);
		m_lakes->RebuildLakeVertexLists(*m_terrain);

		// From the south, high above and looking down at a slant, as the editor's view starts.
		L_Projection projection;
		projection.Set(0.7853982f, 1.0f, 1.0f, 200.0f);
		L_Rasterizer::SetProjectionMatrix(projection);
		L_Rasterizer::SetViewMatrix(L_Vector(8.0f, -3.0f, 11.0f), L_Vector(8.0f, 8.0f, -1.0f), L_Vector(0.0f, 0.0f, 1.0f));
		L_Rasterizer::SetWorldMatrix(L_Matrix());
	}

	void TearDown() override
	{
		if (m_lakes != nullptr)
		{
			m_lakes->RemoveAllLakes();
			m_lakes->SetWaterTextures({});
		}
		m_lakes.reset();
		m_surface.Kill();
		m_box.Kill();
		for (HLTEXTURE texture : {m_white, m_level, m_sky, m_cube})
			if (texture != nullptr)
				L_TextureManager::ReleaseTexture(texture);
		m_terrain.reset();
		L_LakeManager::Kill();
		CloseEffectContent();
		m_tree.Close();
		m_gl.Stop();
	}

	CLake& Lake() { return *m_lakes->GetLake(LakeId); }

	// The water surface's textures as the lakes get them, and the lake built over them.
	void Reflect(HLTEXTURE cube, HLTEXTURE flat)
	{
		m_lakes->SetWaterTextures({cube, flat});
		ASSERT_TRUE(Lake().RefreshSurface(*m_terrain));
	}

	// A sky box of the content's textures drawn into the water surface, as the editor's view
	// draws its sky.
	void ReflectTheSkyBox(const int32_t (&faces)[SkyBox::Faces])
	{
		ASSERT_TRUE(m_box.Create());
		m_box.SetEnabled(true);
		m_box.SetFaceTextures(faces);
		m_surface.skyBox = &m_box;
		ASSERT_TRUE(m_surface.CreateBuffers() && m_surface.CreateTextures(128));
		m_surface.UpdateEnvironmentMap();
		Reflect(m_surface.GetCubeMap(), m_surface.GetFlatTexture());
	}

	// The bump map of a ripple animation of the test's own, or of the sample's when none, with
	// the lake back at level 2 on it.
	void RippleBy(const L_UVAnimation* own)
	{
		if (own != nullptr)
			Lake().UseBumpAnimation(*own);
		else
			Lake().SetBumpMapAnimation(int32_t(SampleRipples));
		Lake().SetDetailLevel(2);
		ASSERT_EQ(Lake().GetDetailLevel(), 2);
	}

	// The water at the time, drawn as the view draws it over black, read back.
	std::vector<uint32_t> DrawWaterAt(uint32_t time)
	{
		m_lakes->Animate(time, {});
		std::vector<uint32_t> pixels = DrawWaterOver(Background, [&]
			{
				L_LakeManager::GetLake(Lake().GetSurface())->SetLayerTextureObject(0, m_white);
				m_lakes->UpdateReflections(); });
		for (uint32_t& pixel : pixels)
			pixel |= 0xFF000000u;
		return pixels;
	}

	// The unrippled water and the water under the sample's ripples, at the same time, and the
	// pixels that are water in both, a few pixels in from its edge.
	void DrawStillAndRippled(std::vector<uint32_t>& still, std::vector<uint32_t>& rippled, std::vector<size_t>& water)
	{
		L_UVAnimation level;
		level.SetTexture(m_level);
		level.playMode = L_UVAnimation::PlayScroll;
		ASSERT_NO_FATAL_FAILURE(RippleBy(&level));
		still = DrawWaterAt(1000);
		ASSERT_NO_FATAL_FAILURE(RippleBy(nullptr));
		rippled = DrawWaterAt(1000);
		constexpr int Margin = 3, Size = int(Frame);
		const auto wet = [&](int x, int y)
		{ return x >= 0 && y >= 0 && x < Size && y < Size && still[size_t(y) * Frame + size_t(x)] != Background && rippled[size_t(y) * Frame + size_t(x)] != Background; };
		water.clear();
		for (int y = 0; y < Size; ++y)
			for (int x = 0; x < Size; ++x)
			{
				bool inner = true;
				for (int dy = -Margin; dy <= Margin && inner; ++dy)
					for (int dx = -Margin; dx <= Margin && inner; ++dx)
						inner = wet(x + dx, y + dy);
				if (inner)
					water.push_back(size_t(y) * Frame + size_t(x));
			}
		ASSERT_GT(water.size(), size_t(Frame * Frame / 8)) << "too little water in sight";
	}

	static BuiltContent s_content;
	HeadlessGlRasterizer m_gl;
	ContentTree m_tree;
	std::unique_ptr<L_Terrain> m_terrain;
	std::unique_ptr<CLakeManager> m_lakes;
	SkyBox m_box;
	WaterSurface m_surface;
	HLTEXTURE m_white = nullptr, m_level = nullptr, m_sky = nullptr, m_cube = nullptr;
};

BuiltContent ContentWaterGlTest::s_content;

TEST_F(ContentWaterGlTest, TheSampleSkyKeepsItsColoursUnderTheRipples)
{
	ASSERT_NO_FATAL_FAILURE(ReflectTheSkyBox(SampleSkyFaces));
	std::vector<uint32_t> still, rippled;
	std::vector<size_t> water;
	ASSERT_NO_FATAL_FAILURE(DrawStillAndRippled(still, rippled, water));

	// Every rippled colour is one the unrippled water shows: no band of another part of the sky.
	EXPECT_LE(ForeignColours(still, rippled, water), water.size() / 200) << "of " << water.size();
	// The sample's clouds show the bend; a throw across the sky would change the water by tens.
	const double bend = MeanDifference(still, rippled, water);
	EXPECT_GT(bend, 0.25) << "the sample sky shows no bend of the ripples";
	EXPECT_LT(bend, 8.0) << "the ripples scatter the sample sky";
}

TEST_F(ContentWaterGlTest, TheRipplesNeverFetchTheSkyFromAcrossTheReflectionsEdge)
{
	// Seen so, the water reads the reflection at its rim, and the ripples push some look-ups
	// past the edge. The face of the box that lies across that edge is marked: the unrippled
	// water does not show it, and the rippled water must not either. A sampler that wrapped
	// instead of clamping would fetch it there; the sample's own faces differ too little to
	// tell.
	int32_t faces[SkyBox::Faces];
	std::copy(std::begin(SampleSkyFaces), std::end(SampleSkyFaces), faces);
	faces[0] = MarkedFace;
	ASSERT_NO_FATAL_FAILURE(ReflectTheSkyBox(faces));
	std::vector<uint32_t> still, rippled;
	std::vector<size_t> water;
	ASSERT_NO_FATAL_FAILURE(DrawStillAndRippled(still, rippled, water));

	const auto marked = [](uint32_t pixel)
	{ return Channel(pixel, 16) > Channel(pixel, 0) + 40; };
	ASSERT_EQ(std::count_if(water.begin(), water.end(), [&](size_t at)
				  { return marked(still[at]); }),
		0)
		<< "the unrippled water shows the marked face";
	EXPECT_LE(ForeignColours(still, rippled, water), water.size() / 200) << "of " << water.size();
}

TEST_F(ContentWaterGlTest, TheRipplesBendASmoothSkyALittleAndMoveEveryTick)
{
	// A sky whose colours change smoothly everywhere, across the texture's edges too (its
	// coordinates wrap), so that any bend of the reflection shows as a small change.
	constexpr float Turn = 6.2831853f / 128.0f;
	m_sky = MakeTexture(128, [](uint32_t x, uint32_t y)
		{
			const auto level = [](float wave) { return uint32_t(std::lround(128.0f + 100.0f * wave)); };
			return 0xFF000000u | level(std::cos(float(x) * Turn)) << 16 | level(std::sin(float(y) * Turn)) << 8 | level(std::cos(float(x + y) * Turn)); });
	m_cube = L_TextureManager::CreateCubeMap(4, D3DFMT_X8R8G8B8, false);
	ASSERT_NO_FATAL_FAILURE(Reflect(m_cube, m_sky));
	std::vector<uint32_t> still, rippled;
	std::vector<size_t> water;
	ASSERT_NO_FATAL_FAILURE(DrawStillAndRippled(still, rippled, water));
	const double bend = MeanDifference(still, rippled, water);
	EXPECT_GT(bend, 0.25) << "the ripples do not bend the reflection";
	EXPECT_LT(bend, 4.0) << "the ripples scatter the reflection";

	const std::vector<uint32_t> later = DrawWaterAt(1250);
	size_t moved = 0;
	for (size_t at : water)
		moved += later[at] != rippled[at] ? 1 : 0;
	EXPECT_GT(moved, water.size() / 4) << "of " << water.size();
}
