// The sample effects as the editor takes them, on the OpenGL backend (Mesa's llvmpipe): every
// effect of the Effects table loads through the caches from the built archives, runs two seconds
// of frames with something drawn, and gives every pooled object back when it is destroyed; the
// grass and the lakes find their animations by their numbers.
#include "../../../Libraries/RenderGL/Tests/HeadlessGlRasterizer.h"
#include "ContentBuilder.h"
#include "ContentTree.h"
#include "EffectContent.h"
#include "EffectCaches.h"
#include "EffectModelPool.h"
#include "EffectPoolSizes.h"
#include "EffectPools.h"
#include "Environment.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"
#include "L_EffectDefinition.h"
#include "L_EffectDrawQueue.h"
#include "L_EffectInstance.h"
#include "L_EffectSystem.h"
#include "L_Light.h"
#include "L_MaterialManager.h"
#include "L_ResourceDatabase.h"
#include "L_TextureManager.h"
#include "L_UVAnimation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t Frame = 64;
// The frame is cleared to this colour and each pixel read back is compared with it, alpha
// included, so any other value counts as something drawn.
constexpr L_Color Background{0xFF000000u};

// The row ids of a table, and the integer column of each, as the editor reads them.
std::vector<std::pair<int32_t, int32_t>> RowsWith(const char* table, const char* column)
{
	L_ResourceDatabase& database = GetResourceDatabase();
	const int32_t type = database.FindType(L_String(table));
	std::vector<std::pair<int32_t, int32_t>> rows;
	// An unknown table comes back as an empty list, not as a failure, so a caller that needs rows
	// has to check for them.
	if (type < 0 || !database.BeginRows(type))
		return rows;
	L_String name, value;
	// ReadRow fills the bound strings anew for each row, so both must stay alive until EndRows.
	database.BindName(&name);
	if (column != nullptr)
		database.BindColumn(database.FindColumn(type, L_String(column)), &value);
	database.SeekRows();
	while (database.ReadRow())
	{
		int32_t id = -1;
		database.FindRow(type, name, id);
		// The column arrives as text: "889" becomes 889, and text that is no number becomes 0, the
		// same value a caller gets when it asks for no column.
		rows.emplace_back(id, column != nullptr ? std::atoi(value.GetNarrow()) : 0);
	}
	database.EndRows();
	return rows;
}
} // namespace

class ContentEffectsGlTest : public testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		// mkdtemp writes the unique name over the X's, so the pattern has to be a writable array.
		char pattern[] = "/tmp/tovara-content-effects-XXXXXX";
		s_root = mkdtemp(pattern);
		ContentDescription description;
		std::string error;
		ASSERT_TRUE(ReadContentDescription(DefaultContentDescriptionFolder(), description, error)) << error;
		ASSERT_TRUE(BuildContent(description, s_root, error)) << error;
	}
	static void TearDownTestSuite()
	{
		std::filesystem::remove_all(s_root);
		L_ArchiveRegistry::Instance().Clear();
	}

	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(m_gl.Start(Frame));
		std::string error;
		ASSERT_TRUE(m_tree.Open(s_root, error)) << error;
		ASSERT_TRUE(OpenEffectContent(m_tree));
	}
	void TearDown() override
	{
		// SetUp is undone in reverse: the effect content came from the tree, so it closes while
		// the tree is still open, and the rasterizer stops last. GoogleTest runs this even after a
		// fatal failure in SetUp.
		CloseEffectContent();
		m_tree.Close();
		m_gl.Stop();
	}

	// Compares what is free with each pool's whole size, so a single object not given back shows
	// as a count one short. It holds only while no effect instance is alive.
	static void ExpectEveryPoolFull()
	{
		EXPECT_EQ(GetFreeEffectInstanceCount(), EffectPoolSizes::instances);
		EXPECT_EQ(GetFreeEmitterCount(), EffectPoolSizes::emitters);
		EXPECT_EQ(GetFreeSubEmitterCount(), EffectPoolSizes::subEmitters);
		EXPECT_EQ(GetFreeSpriteCount(), EffectPoolSizes::sprites);
		EXPECT_EQ(GetFreeTrailCount(), EffectPoolSizes::trails);
		EXPECT_EQ(GetFreeProjectileCount(), EffectPoolSizes::projectiles);
		EXPECT_EQ(GetFreeLightCount(), EffectPoolSizes::lights);
		EXPECT_EQ(GetFreeEffectModelCount(), EffectModelCount);
		EXPECT_EQ(EffectDrawQueue().GetFreeCount(), EffectPoolSizes::batches);
	}

	static std::string s_root;
	HeadlessGlRasterizer m_gl;
	ContentTree m_tree;
};

std::string ContentEffectsGlTest::s_root;

TEST_F(ContentEffectsGlTest, EverySampleEffectRunsTwoSecondsAndGivesItsObjectsBack)
{
	const auto effects = RowsWith("Effects", nullptr);
	ASSERT_FALSE(effects.empty());
	L_Rasterizer::SetViewMatrix(L_Vector(0.0f, -12.0f, 4.0f), L_Vector(0.0f, 0.0f, 1.0f), L_Vector(0.0f, 0.0f, 1.0f));
	HLLIGHT sun = L_LightManager::CreateLight(D3DLIGHT_DIRECTIONAL);
	// The light travels away from the camera and downwards, so it falls on the sides the camera
	// sees.
	L_LightManager::GetLight(sun)->SetDirection({0.0f, 1.0f, -0.5f});
	L_LightManager::GetLight(sun)->SetDiffuseColor(L_Color(0xFFFFFFFF));
	L_LightManager::GetLight(sun)->enabled = 1;
	L_LightManager::ActivateLight(sun);
	for (const auto& [id, unused] : effects)
	{
		SCOPED_TRACE(id);
		L_PointerListNode* definition = AcquireEffectDefinition(uint32_t(id));
		ASSERT_NE(definition, nullptr);
		L_EffectSystem system;
		L_PointerListNode* handle = system.CreateInstance(definition, false);
		ASSERT_NE(handle, nullptr);
		static_cast<L_EffectInstance*>(handle->value)->Start(1000);
		uint32_t framesDrawn = 0;
		// Time starts at the value given to Start and moves on 40 a frame: 1000, 1040 and so on to
		// 3000, which makes 51 frames.
		for (uint32_t now = 1000; now <= 3000; now += 40)
		{
			system.Update(now);
			L_Rasterizer::SetClearColor(Background);
			L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
			L_Rasterizer::BeginScene();
			system.Draw(now);
			L_Rasterizer::EndScene();
			// Pixels are read back only at 1200, 1600, 2000, 2400 and 2800. Each of these adds at
			// most one to framesDrawn, so the count ends between 0 and 5, and an effect passes if
			// it shows in one of them.
			if (now % 400 == 0)
			{
				const std::vector<uint32_t> pixels = BackBuffer();
				for (uint32_t pixel : pixels)
					if (pixel != Background.value)
					{
						++framesDrawn;
						break;
					}
			}
		}
		EXPECT_GT(framesDrawn, 0u);
		// The instance was made from the definition, so it goes first; the pools are counted once
		// both are given back.
		system.DestroyInstance(handle);
		ReleaseEffectDefinitionNode(definition);
		ExpectEveryPoolFull();
	}
	L_LightManager::DeactivateLight(sun);
	L_LightManager::ReleaseLight(sun);
}

TEST_F(ContentEffectsGlTest, GrassAndLakeAnimationsAreFoundByTheirNumbers)
{
	bool listed = false;
	for (const auto& [id, uva] : RowsWith("GrassUVAs", "UVA"))
		listed |= id == 889 && uva == 889;
	EXPECT_TRUE(listed);
	for (const uint32_t number : {889u, 119u})
	{
		L_PointerListNode* node = AcquireUVAnimation(number);
		ASSERT_NE(node, nullptr) << number;
		const L_UVAnimation* animation = static_cast<const L_UVAnimation*>(node->value);
		// The number asked for must be the animation's index in its archive, not merely one that
		// finds some animation.
		EXPECT_EQ(animation->archiveIndex, int32_t(number));
		EXPECT_NE(animation->texture, nullptr) << number;
		ReleaseUVAnimation(node);
	}
	// The grass takes its animation by number through its own settings: a new world's 889, and
	// 119 for the -1 a world may store.
	for (const auto& [stored, expected] : {std::pair{889, 889}, std::pair{-1, 119}})
	{
		GrassSettings settings;
		settings.uvAnimation = stored;
		// The second pass applies -1 over the 889 still in place, so it also shows that new
		// settings replace the earlier animation.
		ASSERT_TRUE(Environment::ApplyGrassSettings(nullptr, settings, 0)) << stored;
		const L_UVAnimation* grass = Environment::GetUVAnimation();
		ASSERT_NE(grass, nullptr) << stored;
		EXPECT_EQ(grass->archiveIndex, expected);
		// The grass material must draw with the texture of the very animation chosen, or the two
		// would have parted.
		EXPECT_EQ(L_MaterialManager::GetMaterial(Environment::GetMaterial())->samplers[0].texture, grass->texture) << stored;
	}
	// The environment keeps its grass animation and material after the loop, so it lets go of them
	// here, before TearDown closes the effect content.
	Environment::Kill();
	for (const auto& [id, unused] : RowsWith("TextureAnimations", nullptr))
	{
		L_PointerListNode* node = AcquireTextureAnimation(uint32_t(id));
		EXPECT_NE(node, nullptr) << id;
		ReleaseTextureAnimation(node);
	}
}
