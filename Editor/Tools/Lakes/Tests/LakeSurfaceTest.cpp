#include "L_Lake.h"
#include "L_LakeManager.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "L_Texture.h"
#include "L_TextureManager.h"
#include "L_UVAnimation.h"
#include "LakeFixture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// A device that offers every level, as the recording device does with its capabilities forced.
constexpr LakeDeviceFacts AllFacts{true, true, true, true, true, true};

class LakeSurfaceTest : public LakeDocumentTest
{
protected:
	void SetUp() override
	{
		LakeDocumentTest::SetUp();
		m_facts = AllFacts;
		CLake::ForceDeviceFacts(&m_facts);
		m_water.cubeMap = L_TextureManager::CreateCubeMap(128, D3DFMT_X8R8G8B8, true);
		m_water.bumpTarget = L_TextureManager::CreateTexture(64, 64, D3DFMT_X8R8G8B8, true);
		ASSERT_NE(m_water.cubeMap, nullptr);
		ASSERT_NE(m_water.bumpTarget, nullptr);
		Lakes().SetWaterTextures(m_water);
	}

	void TearDown() override
	{
		Lakes().RemoveAllLakes();
		Lakes().ReleaseWaterSurface();
		Lakes().SetWaterTextures({});
		CLake::ForceDeviceFacts(nullptr);
		for (HLTEXTURE texture : {m_water.cubeMap, m_water.bumpTarget, m_heights})
			L_TextureManager::ReleaseTexture(texture);
		LakeDocumentTest::TearDown();
	}

	// A 32-bit texture whose first byte per texel is the height given, row by row.
	HLTEXTURE Heights(uint32_t width, uint32_t height, const uint8_t* values)
	{
		L_TextureManager::ReleaseTexture(m_heights);
		m_heights = L_TextureManager::CreateTexture(width, height, D3DFMT_A8R8G8B8, false);
		L_Texture* texture = L_TextureManager::GetObject(m_heights);
		D3DLOCKED_RECT locked{};
		EXPECT_TRUE(texture != nullptr && texture->Lock(locked, false));
		for (uint32_t y = 0; y < height; ++y)
			for (uint32_t x = 0; x < width; ++x)
			{
				uint8_t* texel = static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch) + x * 4;
				texel[0] = values[y * width + x];
				texel[1] = texel[2] = 0xEE; // only the first byte counts
				texel[3] = 0xFF;
			}
		texture->Unlock();
		return m_heights;
	}

	// A pond over members 6..9 x 6..9 with a body, its layers 0 and 2 at the grid factors.
	CLake& Pond(uint32_t factorU = 1, uint32_t factorV = 1)
	{
		L_Terrain& terrain = Ground(4, 12, 4, 12, 2.0f);
		Footprint(5, 10, 5, 10);
		CLake& lake = *Lakes().NewLake();
		LakeVertexRecord undo;
		lake.CreateFromFootprint(LakeGrid(terrain), Document().GetFootprint().GetRecords(), Document().GetFootprint().GetCount(), undo);
		lake.Look().LakeValue116 = factorU;
		lake.Look().LakeValue120 = factorV;
		EXPECT_TRUE(lake.RefreshSurface(terrain));
		EXPECT_NE(Body(lake), nullptr);
		return lake;
	}

	// A scrolling bump animation over the height texture, a whole texture a second across.
	void ScrollingBump(CLake& lake)
	{
		const uint8_t flat[4] = {0, 0, 0, 0};
		m_bump.SetTexture(Heights(2, 2, flat));
		m_bump.playMode = L_UVAnimation::PlayScroll;
		m_bump.scrollU = 1.0f;
		lake.UseBumpAnimation(m_bump);
	}

	static L_Lake* Body(const CLake& lake) { return L_LakeManager::GetLake(lake.GetSurface()); }
	static L_Material& Look(const CLake& lake) { return *L_MaterialManager::GetMaterial(Body(lake)->GetMaterial()); }
	static HLTEXTURE LayerTexture(const CLake& lake, uint32_t n) { return Body(lake)->GetLayer(n).GetTileTexture(0, 0); }

	LakeDeviceFacts m_facts;
	LakeWaterTextures m_water;
	HLTEXTURE m_heights = nullptr;
	L_UVAnimation m_bump;
};

TEST_F(LakeSurfaceTest, BumpBytesAreTheSlopesToTheNeighboursWithTheEdgesStandingIn)
{
	const uint8_t heights[12] = {
		10, 20, 5, 40, //
		0, 1, 30, 30, //
		50, 0, 0, 7, //
	};
	CLake& lake = *Lakes().NewLake();
	ASSERT_TRUE(lake.BuildBumpTexture(Heights(4, 3, heights)));
	L_Texture* bump = L_TextureManager::GetObject(lake.GetBumpTexture());
	ASSERT_NE(bump, nullptr);
	EXPECT_EQ(bump->format, D3DFMT_X8L8V8U8);
	D3DLOCKED_RECT locked{};
	ASSERT_TRUE(bump->Lock(locked, true));
	const auto texel = [&](uint32_t x, uint32_t y)
	{
		const uint8_t* t = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch) + x * 4;
		return std::array<int, 4>{int(int8_t(t[0])), int(int8_t(t[1])), t[2], t[3]};
	};
	struct Case
	{
		uint32_t x, y;
		std::array<int, 4> bytes; // du, dv (signed), luminance, 0
	};
	const Case cases[] = {
		{0, 0, {-10, 10, 63, 0}}, // the left neighbour is the texel itself, so is the one above
		{2, 0, {15, -25, 63, 0}}, // a dip below both sides slopes from the left only
		{3, 0, {-35, 10, 63, 0}}, // the right neighbour is the texel itself
		{1, 1, {-30, 20, 127, 0}}, // heights up to 1 are flat water
		{0, 2, {50, -50, 63, 0}}, // the row below the last is the last
		{2, 2, {-7, 30, 127, 0}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(texel(c.x, c.y), c.bytes) << c.x << "," << c.y;
	bump->Unlock();

	// Without the format, or from a texture that is not 32-bit, there is no bump texture.
	m_facts.x8l8v8u8Textures = false;
	EXPECT_FALSE(lake.BuildBumpTexture(m_heights));
	EXPECT_EQ(lake.GetBumpTexture(), nullptr);
	m_facts.x8l8v8u8Textures = true;
	EXPECT_FALSE(lake.BuildBumpTexture(m_water.cubeMap));
	EXPECT_EQ(lake.GetBumpTexture(), nullptr);
}

TEST_F(LakeSurfaceTest, DetailLevelsFallBackToWhatTheDeviceAndTheLakeAllow)
{
	CLake& lake = Pond();
	// Without a bump map the body's build stops at reflections.
	EXPECT_EQ(lake.GetDetailLevel(), 1);
	EXPECT_EQ(LayerTexture(lake, 1), m_water.cubeMap);
	EXPECT_EQ(Body(lake)->GetLayer(1).kind, 3u);
	EXPECT_EQ(Body(lake)->GetLayer(1).enabled, 1);
	EXPECT_EQ(Body(lake)->GetLayer(2).enabled, 0);
	EXPECT_EQ(Look(lake).stages[1].colorOp, uint32_t(D3DTOP_BLENDFACTORALPHA));

	ScrollingBump(lake);
	lake.SetDetailLevel(2);
	ASSERT_EQ(lake.GetDetailLevel(), 2);
	// The bump map moved to slot 1, the reflection with two coordinates to slot 2.
	EXPECT_EQ(LayerTexture(lake, 1), lake.GetBumpTexture());
	EXPECT_EQ(LayerTexture(lake, 2), m_water.bumpTarget);
	EXPECT_EQ(Body(lake)->GetLayer(2).kind, 2u);
	EXPECT_EQ(Body(lake)->GetLayer(2).enabled, 1);
	const L_MaterialStage& bump = Look(lake).stages[1];
	EXPECT_EQ(bump.colorOp, uint32_t(D3DTOP_BUMPENVMAP));
	EXPECT_FLOAT_EQ(bump.bumpScale, 4.0f);
	EXPECT_EQ(Look(lake).stages[2].colorOp, uint32_t(D3DTOP_BLENDFACTORALPHA));
	EXPECT_EQ(Look(lake).stages[3].colorOp, uint32_t(D3DTOP_DISABLE));

	// The same level again touches nothing, not even the mesh.
	const L_Material before = Look(lake);
	Log().Clear();
	lake.SetDetailLevel(2);
	EXPECT_TRUE(Log().Calls().empty());
	EXPECT_TRUE(Look(lake) == before);

	// Clearing the bump animation falls back, and the slots go back with three coordinates.
	lake.SetBumpMapAnimation(-1);
	EXPECT_EQ(lake.GetBumpTexture(), nullptr);
	EXPECT_EQ(lake.GetDetailLevel(), 1);
	EXPECT_EQ(LayerTexture(lake, 1), m_water.cubeMap);
	EXPECT_EQ(Body(lake)->GetLayer(1).kind, 3u);
	EXPECT_EQ(Body(lake)->GetLayer(2).enabled, 0);

	// A device without the bump format gives 1 for 2; one without cube maps gives 0.
	ScrollingBump(lake);
	m_facts.x8l8v8u8Textures = false;
	lake.SetDetailLevel(2);
	EXPECT_EQ(lake.GetDetailLevel(), 1);
	m_facts.cubeTextures = false;
	lake.SetDetailLevel(2);
	EXPECT_EQ(lake.GetDetailLevel(), 0);
	EXPECT_EQ(Body(lake)->GetLayer(1).enabled, 0);
	EXPECT_EQ(Look(lake).stages[1].colorOp, uint32_t(D3DTOP_DISABLE));
	// A request above 2 counts as 2.
	m_facts = AllFacts;
	lake.SetDetailLevel(7);
	EXPECT_EQ(lake.GetDetailLevel(), 2);
	// Without the water surface's textures nothing reflects.
	Lakes().SetWaterTextures({});
	EXPECT_EQ(lake.GetDetailLevel(), 0);
}

TEST_F(LakeSurfaceTest, ALevelTwoTickRewritesEveryBumpCoordinateOfTheFactoredGrid)
{
	CLake& lake = Pond(2, 3);
	ScrollingBump(lake);
	lake.SetDetailLevel(2);
	ASSERT_EQ(lake.GetDetailLevel(), 2);
	const L_LakeLayer& layer = Body(lake)->GetLayer(1);
	ASSERT_EQ(layer.vertexColumns, 8u * 2 + 1);
	ASSERT_EQ(layer.vertexRows, 8u * 3 + 1);
	std::vector<float> before(layer.values, layer.values + size_t(layer.vertexColumns) * layer.vertexRows * 2);
	// The first corner's u at the left and the opposite one's at the right.
	EXPECT_NE(layer.GetValues(0, 0)[0], layer.GetValues(16, 0)[0]);

	lake.Animate(250); // a quarter of the texture scrolled
	uint32_t moved = 0;
	for (uint32_t j = 0; j < layer.vertexRows; ++j)
		for (uint32_t i = 0; i < layer.vertexColumns; ++i)
		{
			const float* now = layer.GetValues(i, j);
			const float* was = &before[(size_t(i) + size_t(j) * layer.vertexColumns) * 2];
			const float du = std::fmod(now[0] - was[0] + 1.0f, 1.0f);
			moved += std::fabs(du - 0.25f) < 1e-4f && now[1] == was[1] ? 1 : 0;
		}
	EXPECT_EQ(moved, (8u * 2 + 1) * (8u * 3 + 1));
	// Back below level 2 (as a save goes), the bump layer holds the animation's first rectangle
	// again, whatever time it had reached: a world saved twice is saved alike.
	lake.SetDetailLevel(0);
	ASSERT_EQ(lake.GetDetailLevel(), 0);
	const L_LakeLayer& resting = Body(lake)->GetLayer(2);
	EXPECT_TRUE(std::equal(before.begin(), before.end(), resting.values));
	// Layer 0 spans the surface animation's texture once over its own grid.
	const L_LakeLayer& surface = Body(lake)->GetLayer(0);
	EXPECT_EQ(surface.tileColumns, 16u);
	EXPECT_EQ(surface.tileRows, 24u);
}

TEST_F(LakeSurfaceTest, ARippleMakerOverALakeDisturbsItsWater)
{
	CLake& lake = Pond();
	const std::vector<LakeRippleMaker> makers = {{7.0f, 7.0f, 1.5f, 0.5f}, {1.0f, 1.0f, 1.5f, 0.5f}};
	Lakes().Animate(100, makers);
	EXPECT_LT(Body(lake)->GetRippleHeightAt(7.0f, 7.0f), 0.0f);
	EXPECT_EQ(Body(lake)->GetAnimationTime(), 100u);
}

TEST_F(LakeSurfaceTest, TheCubeMapTransformIsTheInverseViewRotationWithYAndZExchanged)
{
	L_Matrix view;
	view.SetAxisRotation(L_Vector(0.0f, 0.6f, 0.8f, 0.0f), 0.9f);
	view.m[12] = 5.0f; // the translation is left out
	view.m[13] = -6.0f;
	view.m[14] = 7.0f;
	const L_Matrix transform = CLakeManager::ReflectionTransform(view);
	// A rotation's inverse is its transpose.
	const int columnFrom[3] = {0, 2, 1};
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 3; ++c)
			EXPECT_NEAR(transform.m[r * 4 + c], view.m[columnFrom[c] * 4 + r], 1e-5f) << r << "," << c;
	EXPECT_NEAR(transform.m[15], 1.0f, 1e-6f);
	EXPECT_NEAR(transform.m[12], 0.0f, 1e-6f);
}

TEST_F(LakeSurfaceTest, TheWaterSurfaceReflectsTheSkyThroughA128CubeWhereTheDeviceCan)
{
	Lakes().SetWaterTextures({});
	CLake& lake = Pond();
	ASSERT_EQ(lake.GetDetailLevel(), 0);
	const int32_t tiled = Document().GetTables().FindTexture(L_String("TEXTURE_SKYBOX_TILED02"));
	ASSERT_NE(tiled, -1);
	const auto init = [&]
	{ return Lakes().Init(Document().GetTables(), Document().GetSkyBox(), Document().GetSkyDome()); };

	// Without render targets of the cube's format there is nothing to reflect.
	m_facts.x8r8g8b8Targets = false;
	EXPECT_TRUE(init());
	EXPECT_EQ(Lakes().GetWaterSurfaceTexture(), tiled);
	EXPECT_FALSE(Lakes().HasEnvironmentMap());
	EXPECT_EQ(Lakes().GetWaterSurface().GetCubeMap(), nullptr);
	EXPECT_EQ(lake.GetDetailLevel(), 0);

	m_facts = AllFacts;
	EXPECT_TRUE(init());
	const WaterSurface& surface = Lakes().GetWaterSurface();
	ASSERT_TRUE(Lakes().HasEnvironmentMap());
	EXPECT_EQ(surface.GetSize(), 128u);
	EXPECT_EQ(surface.skyBox, &Document().GetSkyBox());
	EXPECT_EQ(surface.skyDome, &Document().GetSkyDome());
	EXPECT_EQ(lake.GetDetailLevel(), 1);
	EXPECT_EQ(LayerTexture(lake, 1), surface.GetCubeMap());
	// Each frame the sky goes into the six faces, then the unwrapped square.
	Log().Clear();
	Lakes().UpdateEnvironmentMap();
	EXPECT_EQ(Log().CountOf("BeginScene("), 7u);

	// No still image: the lakes stop reflecting and the frame draws no sky for them.
	Lakes().SetWaterSurfaceTexture(-1);
	EXPECT_EQ(Lakes().GetWaterSurfaceTexture(), -1);
	EXPECT_FALSE(Lakes().HasEnvironmentMap());
	EXPECT_EQ(lake.GetDetailLevel(), 0);
	Log().Clear();
	Lakes().UpdateEnvironmentMap();
	EXPECT_EQ(Log().CountOf("BeginScene("), 0u);

	// The view's end hands every texture back; the lakes no longer name them.
	EXPECT_TRUE(init());
	ASSERT_EQ(lake.GetDetailLevel(), 1);
	Lakes().ReleaseWaterSurface();
	EXPECT_EQ(surface.GetCubeMap(), nullptr);
	EXPECT_EQ(CLake::GetWaterTextures().cubeMap, nullptr);
	EXPECT_EQ(lake.GetDetailLevel(), 0);
}
} // namespace
