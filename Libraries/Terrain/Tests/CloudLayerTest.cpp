// The cloud-shadow map on the recording device: the shade of a texel, the densities, the
// rewrite cadence and a layer whose creation failed.
#include "CloudLayer.h"
#include "SkyTestSupport.h"

namespace
{
// Writes red values into the first texels of the layer's source (shared with the layer).
void SetSourceReds(const CloudLayer& layer, const std::vector<uint8_t>& reds)
{
	L_Texture* source = L_TextureManager::GetObject(layer.GetSourceTexture());
	D3DLOCKED_RECT locked{};
	ASSERT_TRUE(source->Lock(locked, false));
	uint8_t* texel = static_cast<uint8_t*>(locked.pBits);
	for (size_t n = 0; n < reds.size(); ++n)
	{
		texel[4 * n] = 7; // blue and green play no part
		texel[4 * n + 1] = 9;
		texel[4 * n + 2] = reds[n];
	}
	source->Unlock();
}

uint32_t ShadowTexel(const CloudLayer& layer, uint32_t x, uint32_t y)
{
	L_Texture* shadow = L_TextureManager::GetObject(layer.GetTexture());
	D3DLOCKED_RECT locked{};
	if (!shadow->Lock(locked, true))
		return 0;
	uint32_t value;
	std::memcpy(&value, static_cast<uint8_t*>(locked.pBits) + size_t(y) * uint32_t(locked.Pitch) + x * 4, 4);
	shadow->Unlock();
	return value;
}

uint32_t Grey(uint32_t g)
{
	return 0xFF000000u + g * 0x010101u;
}
}

using CloudLayerTest = SkyTest;

TEST_F(CloudLayerTest, TexelShadeFollowsCoverageFalloffAndDensities)
{
	// grey = trunc(min + (1 - falloff^trunc(clamp(red - coverage x 255))) x (max - min))
	struct Case
	{
		float falloff, coverage, minDensity;
		uint8_t red;
		uint32_t grey;
	};
	const Case cases[] = {
		{0.99f, 0.0f, -1.0f, 255, 242}, // min + (1 - 0.99^255)(max - min) = 242.74
		{0.99f, 0.0f, -1.0f, 0, 96},
		{0.99f, 0.5f, -1.0f, 255, 210}, // level 127
		{0.99f, 1.0f, -1.0f, 200, 96}, // below zero: level 0
		{0.99f, 0.2f, -1.0f, 100, 157}, // level 49
		{0.5f, 0.0f, 0.0f, 3, 223}, // 255 x 0.875
		{1.0f, 0.0f, -1.0f, 255, 96}, // no falloff: the minimum everywhere
		{0.0f, 0.0f, -1.0f, 1, 255},
		{-3.0f, 0.0f, -1.0f, 1, 255}, // falloff clamped to 0
		{7.0f, 0.0f, -1.0f, 255, 96}}; // and to 1
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.falloff << " " << c.coverage << " " << int(c.red));
		CloudLayer layer;
		ASSERT_TRUE(layer.Create(c.falloff));
		if (c.minDensity >= 0.0f)
			layer.SetMinDensity(c.minDensity);
		SetSourceReds(layer, {c.red});
		layer.Update(100, c.coverage, true);
		EXPECT_EQ(ShadowTexel(layer, 0, 0), Grey(c.grey));
		EXPECT_EQ(layer.GetCoverage(), c.coverage);
	}
}

TEST_F(CloudLayerTest, HiddenCloudsLeaveTheMapWhite)
{
	CloudLayer layer;
	ASSERT_TRUE(layer.Create(0.99f));
	SetSourceReds(layer, {255, 30});
	layer.Update(10, 0.0f, true);
	ASSERT_EQ(ShadowTexel(layer, 0, 0), Grey(242));
	// Hiding shown clouds whitens the map at once, with no update between: a picture drawn
	// before the next rewrite shows no shadows.
	Log().Clear();
	EXPECT_TRUE(layer.SetVisible(false));
	EXPECT_EQ(Log().CountOf("UpdateTexture("), 1u);
	for (uint32_t y = 0; y < 32; y += 7)
		for (uint32_t x = 0; x < 32; x += 5)
			ASSERT_EQ(ShadowTexel(layer, x, y), 0xFFFFFFFFu);
	// Hidden again it has nothing to rewrite; updated, it stays white.
	EXPECT_FALSE(layer.SetVisible(false));
	EXPECT_EQ(Log().CountOf("UpdateTexture("), 1u);
	layer.Update(20, 0.0f, true);
	EXPECT_EQ(ShadowTexel(layer, 1, 0), 0xFFFFFFFFu);
	// Switching on rewrites at once, without an update.
	Log().Clear();
	EXPECT_FALSE(layer.SetVisible(true));
	EXPECT_EQ(ShadowTexel(layer, 0, 0), Grey(242));
	EXPECT_EQ(Log().CountOf("UpdateTexture("), 1u);
}

TEST_F(CloudLayerTest, DensitySettersKeepMinimumBelowMaximum)
{
	struct Case
	{
		const char* name;
		bool setMinimum;
		float value;
		uint8_t minimum, maximum;
	};
	const Case cases[] = {
		{"minimum 1.0 raises nothing past 255", true, 1.0f, 255, 255},
		{"maximum 0.2 lowers the minimum", false, 0.2f, 51, 51},
		{"minimum 0.5", true, 0.5f, 127, 255},
		{"maximum above 1 is held at 255", false, 3.0f, 96, 255},
		{"minimum below 0 is 0", true, -2.0f, 0, 255}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		CloudLayer layer;
		ASSERT_TRUE(layer.Create(0.99f));
		EXPECT_EQ(layer.GetMinDensity(), 96);
		EXPECT_EQ(layer.GetMaxDensity(), 255);
		if (c.setMinimum)
			layer.SetMinDensity(c.value);
		else
			layer.SetMaxDensity(c.value);
		EXPECT_EQ(layer.GetMinDensity(), c.minimum);
		EXPECT_EQ(layer.GetMaxDensity(), c.maximum);
	}
}

TEST_F(CloudLayerTest, MapIsRewrittenEverySixthUpdateOrWhenForced)
{
	struct Case
	{
		const char* name;
		std::vector<bool> forced; // one entry per update
		std::vector<uint32_t> rewrites; // the updates (from 0) that rewrote the map
	};
	const Case cases[] = {
		{"twelve plain updates", std::vector<bool>(13, false), {0, 6, 12}},
		{"a forced update restarts the count", {false, false, true, false, false, false, false, false, false}, {0, 2, 8}},
		{"forced every time", {true, true, true}, {0, 1, 2}}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		CloudLayer layer;
		ASSERT_TRUE(layer.Create(0.99f));
		std::vector<uint32_t> rewrites;
		for (uint32_t n = 0; n < c.forced.size(); ++n)
		{
			Log().Clear();
			layer.Update(1000 + n * 40, 0.3f, c.forced[n]);
			EXPECT_EQ(layer.GetLastTime(), 1000 + n * 40);
			if (Log().CountOf("UpdateTexture(") == 1)
				rewrites.push_back(n);
		}
		EXPECT_EQ(rewrites, c.rewrites);
	}
}

TEST_F(CloudLayerTest, FailedCreateLeavesAnInertLayer)
{
	struct Case
	{
		const char* name;
		bool lowColourSource, noTable;
	};
	const Case cases[] = {{"a 16-bit source", true, false}, {"no texture table", false, true}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		SkyArchives other(c.lowColourSource);
		L_TextureManager::FreeTextureTable();
		if (!c.noTable)
			L_TextureManager::InitTextureTable(SkyTextureCount, &other.textures);
		CloudLayer layer;
		EXPECT_FALSE(layer.Create(0.99f));
		EXPECT_FALSE(layer.IsActive());
		EXPECT_EQ(layer.GetTexture(), nullptr);
		EXPECT_EQ(L_TextureManager::GetUseCount(CloudLayer::SourceTextureIndex), 0u);
		Log().Clear();
		layer.Update(500, 0.7f, true);
		EXPECT_TRUE(layer.SetVisible(false));
		EXPECT_TRUE(layer.SetVisible(true));
		EXPECT_TRUE(Log().Calls().empty());
		EXPECT_EQ(layer.GetLastTime(), 0u);
		EXPECT_EQ(layer.GetCoverage(), 0.0f);
		L_TextureManager::FreeTextureTable();
	}
	L_TextureManager::InitTextureTable(SkyTextureCount, &m_archives.textures);
	// A later Create that succeeds brings the layer to life.
	CloudLayer layer;
	EXPECT_TRUE(layer.Create(0.99f));
	EXPECT_TRUE(layer.IsActive());
}
