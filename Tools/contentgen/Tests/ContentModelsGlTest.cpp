// Every model the sample content's "Models" table names, on the OpenGL backend (Mesa's
// llvmpipe): it sets up from the archives as the editor hands them over, animates through two
// seconds of ticks and draws one frame without a GL error or a reported message; and the two
// stones draw with their shader materials, each held against its own fixed-function look.
#include "BuiltContent.h"
#include "ContentTree.h"
#include "HeadlessGlRasterizer.h"
#include "L_Animation.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"
#include "L_ClothSystem.h"
#include "L_MaterialLibrary.h"
#include "L_ModelDefinition.h"
#include "L_ModelInstance.h"
#include "L_ModelSystem.h"
#include "L_PixelShaderManager.h"
#include "L_Random.h"
#include "L_ResourceDatabase.h"
#include "L_TextureManager.h"
#include "MessagePresenter.h"
#include "SolidTexture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t Frame = 64;
constexpr uint32_t Clear = 0xFF203040;
// Two seconds of the editor's frame ticks.
constexpr uint32_t TickStep = 33;
constexpr uint32_t AnimatedTicks = 2000;
// The stones' stages: the normal map, and the clouded stone's cloud map.
constexpr uint32_t NormalStage = 0, CloudStage = 2, NoStage = ~0u;

std::vector<std::u16string>& Reported()
{
	static std::vector<std::u16string> messages;
	return messages;
}

void RecordMessage(const char16_t* text, const char16_t*, uint32_t)
{
	Reported().push_back(text);
}
}

class ContentModelsGlTest : public testing::Test
{
protected:
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(s_content.Build("content-models")); }
	static void TearDownTestSuite() { s_content.Remove(); }

	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(m_gl.Start(Frame));
		std::string error;
		ASSERT_TRUE(m_tree.Open(s_content.root, error)) << error;
		// The archives and tables as the editor hands them to the texture, material, cloth and
		// model systems.
		L_TextureManager::InitTextureTable(ContentIdLimit("Textures"), m_tree.GetArchive("Textures"));
		L_MaterialLibrary::InitMaterialTable(ContentIdLimit("Materials"), m_tree.GetArchive("Materials"), false);
		L_ClothSystem::Init(m_tree.GetArchive("Cloths"), m_tree.GetArchive("Materials"), L_ModelSystem::EditorParams.vertexFormat, false);
		L_ArchiveStreamSource* archives[L_ModelSystem::ArchiveSlotCount] = {};
		archives[L_ModelSystem::ArchiveModels] = m_tree.GetArchive("Models");
		archives[L_ModelSystem::ArchiveSkeletons] = m_tree.GetArchive("Skeletons");
		archives[L_ModelSystem::ArchiveMeshes] = m_tree.GetArchive("Meshes");
		archives[L_ModelSystem::ArchiveWeights] = m_tree.GetArchive("Weights");
		archives[L_ModelSystem::ArchiveTextures] = m_tree.GetArchive("Textures");
		archives[L_ModelSystem::ArchiveEffects] = m_tree.GetArchive("Effects");
		archives[L_ModelSystem::ArchiveMaterials] = m_tree.GetArchive("Materials");
		ASSERT_TRUE(m_system.Init(archives, L_ModelSystem::EditorParams, &m_random, &m_random, false));
		m_previousPresenter = SetMessagePresenter(RecordMessage);
		Reported().clear();
	}

	void TearDown() override
	{
		SetMessagePresenter(m_previousPresenter);
		m_system.Reset();
		L_ClothSystem::Shutdown();
		L_MaterialLibrary::FreeMaterialTable();
		L_TextureManager::FreeTextureTable();
		m_tree.Close();
		m_gl.Stop();
	}

	// One frame of the instance alone on the clear colour.
	void DrawFrame(L_ModelInstance& instance)
	{
		L_Rasterizer::SetClearColor(L_Color(Clear));
		L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
		L_Rasterizer::BeginScene();
		instance.Render(nullptr);
		m_system.FlushDrawList();
		L_Rasterizer::EndScene();
	}

	static BuiltContent s_content;
	HeadlessGlRasterizer m_gl;
	ContentTree m_tree;
	L_Random m_random;
	L_ModelSystem m_system;
	MessagePresenterFn m_previousPresenter = nullptr;
};

BuiltContent ContentModelsGlTest::s_content;

TEST_F(ContentModelsGlTest, EveryModelSetsUpAnimatesAndDraws)
{
	const std::vector<int32_t> models = ContentRowIds("Models");
	ASSERT_FALSE(models.empty());
	L_Projection projection;
	projection.Set(0.9f, 1.0f, 0.5f, 100.0f);
	L_Rasterizer::SetProjectionMatrix(projection);
	L_Rasterizer::SetViewMatrix(L_Vector(0.0f, -6.0f, 2.0f), L_Vector(0.0f, 0.0f, 1.0f), L_Vector(0.0f, 0.0f, 1.0f));
	while (glGetError() != GL_NO_ERROR)
	{
	}
	for (int32_t id : models)
	{
		SCOPED_TRACE(id);
		L_ModelInstance instance;
		ASSERT_TRUE(instance.Setup(uint32_t(id), &m_system, 0, nullptr, nullptr));
		const L_ModelDefinition* definition = instance.GetDefinition();
		ASSERT_NE(definition, nullptr);
		// The first group the definition maps plays; its children and cloth come on with it.
		for (int32_t group = 0; group < int32_t(definition->groupMap.size()); ++group)
			if (definition->groupMap[size_t(group)] >= 0)
			{
				EXPECT_GE(instance.SetAnimationGroup(group, 0, false, false, true), 0);
				break;
			}
		if (!definition->groupMap.empty())
		{
			EXPECT_NE(instance.GetCurrentAnimation(), nullptr);
		}
		for (uint32_t tick = 0; tick <= AnimatedTicks; tick += TickStep)
			instance.SetWorldMatrix(tick, L_Matrix(), false);

		DrawFrame(instance);
		EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
		uint32_t drawn = 0;
		for (uint32_t pixel : BackBuffer())
			drawn += (pixel | 0xFF000000u) != Clear ? 1 : 0;
		EXPECT_GT(drawn, 0u) << "nothing of the model reached the frame";
		instance.Release();
	}
	EXPECT_TRUE(Reported().empty()) << std::string(Reported().front().begin(), Reported().front().end());
}

TEST_F(ContentModelsGlTest, TheStonesDrawWithTheirShaderMaterials)
{
	// The carved stone's normal map and the clouded stone's cloud map, lit from above the
	// camera's left. Each stone is held against its own fixed-function look (its material's
	// stages, drawn with the slots emptied), inside its silhouette: its program draws the same
	// outline; with its normal map made flat, it draws what the stages draw to within rounding
	// in every pixel; with its own normal map, the carving lightens or darkens a good part of
	// it; and the clouded stone's clouds darken it where its mask lets them, lightening nowhere.
	L_Projection projection;
	projection.Set(0.6f, 1.0f, 0.5f, 100.0f);
	L_Rasterizer::SetProjectionMatrix(projection);
	L_Rasterizer::SetViewMatrix(L_Vector(1.2f, -2.5f, 1.6f), L_Vector(0.0f, 0.0f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f));
	D3DLIGHT9 sun{};
	sun.Type = D3DLIGHT_DIRECTIONAL;
	sun.Diffuse = {0.8f, 0.8f, 0.8f, 1.0f};
	sun.Direction = {0.6f, 0.5f, -0.8f};
	L_Rasterizer::GetDevice()->SetLight(0, &sun);
	L_Rasterizer::GetDevice()->LightEnable(0, true);
	L_Rasterizer::EnableLighting(true);
	L_Rasterizer::SetAmbientLightColor(L_Color(0xFF404040u));

	// Flat normals, and clouds that darken nothing.
	const HLTEXTURE flatNormals = SolidTexture(0xFF8080FFu), clearSky = SolidTexture(0xFFFFFFFFu);

	// One frame of the stone, with one stage's texture put in place of its own.
	const auto draw = [&](uint32_t model, uint32_t expectedShader, uint32_t stage = NoStage, HLTEXTURE texture = nullptr)
	{
		L_ModelInstance instance;
		EXPECT_TRUE(instance.Setup(model, &m_system, 0, nullptr, nullptr));
		instance.SetWorldMatrix(0, L_Matrix(), false);
		const L_Material* material = L_MaterialLibrary::GetMaterialObject(instance.GetMaterial());
		EXPECT_TRUE(material != nullptr && material->pixelShader == expectedShader) << model;
		for (uint32_t s = 0; s < (expectedShader == 7 ? 4u : 2u); ++s)
			EXPECT_NE(instance.GetStageTexture(s), nullptr) << model << " stage " << s;
		if (stage != NoStage)
			instance.SetStageTextureHandle(texture, stage);
		DrawFrame(instance);
		instance.Release();
		return BackBuffer();
	};
	struct Stone
	{
		uint32_t model, shader;
		std::vector<uint32_t> shaded, flat, cloudless, stages;
	};
	Stone stones[] = {{2006, 3, {}, {}, {}, {}}, {2007, 7, {}, {}, {}, {}}};
	for (Stone& stone : stones)
	{
		stone.shaded = draw(stone.model, stone.shader);
		stone.flat = draw(stone.model, stone.shader, NormalStage, flatNormals);
		if (stone.shader == 7)
			stone.cloudless = draw(stone.model, stone.shader, CloudStage, clearSky);
	}
	L_PixelShaderManager::Kill();
	L_PixelShaderManager::ForgetSelection();
	for (Stone& stone : stones)
		stone.stages = draw(stone.model, stone.shader);
	for (HLTEXTURE texture : {flatNormals, clearSky})
		L_TextureManager::ReleaseTexture(texture);

	const auto channel = [](uint32_t colour, uint32_t shift)
	{ return int32_t(colour >> shift & 0xFF); };
	// The pixels of the silhouette where every channel of a is within tolerance of b, is more
	// than it lighter than b in one, and is more than it darker in one; and the pixels whose
	// being in a's outline differs from being in the silhouette.
	struct Comparison
	{
		uint32_t within = 0, lighter = 0, darker = 0, outside = 0;
	};
	for (const Stone& stone : stones)
	{
		SCOPED_TRACE(stone.model);
		std::vector<bool> silhouette(stone.stages.size());
		uint32_t area = 0;
		for (size_t i = 0; i < silhouette.size(); ++i)
		{
			silhouette[i] = (stone.stages[i] | 0xFF000000u) != Clear;
			area += silhouette[i] ? 1 : 0;
		}
		ASSERT_GT(area, Frame * Frame / 10) << "the stone fills a good part of the frame";
		const auto compare = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t tolerance)
		{
			Comparison result;
			for (size_t i = 0; i < a.size(); ++i)
			{
				result.outside += ((a[i] | 0xFF000000u) != Clear) != silhouette[i] ? 1 : 0;
				if (!silhouette[i])
					continue;
				bool lighter = false, darker = false;
				for (uint32_t shift : {0u, 8u, 16u})
				{
					const int32_t difference = channel(a[i], shift) - channel(b[i], shift);
					lighter = lighter || difference > tolerance;
					darker = darker || difference < -tolerance;
				}
				result.within += lighter || darker ? 0 : 1;
				result.lighter += lighter ? 1 : 0;
				result.darker += darker ? 1 : 0;
			}
			return result;
		};
		const Comparison flat = compare(stone.flat, stone.stages, 2);
		EXPECT_EQ(flat.outside, 0u) << "the program draws the stone's outline";
		EXPECT_EQ(flat.within, area) << "the program draws the stages' look but for the normal map";
		const Comparison carving = compare(stone.shaded, stone.flat, 12);
		EXPECT_EQ(carving.outside, 0u);
		EXPECT_GT(area - carving.within, area / 4) << "the normal map tilts the light";
		if (stone.shader == 7)
		{
			const Comparison clouds = compare(stone.shaded, stone.cloudless, 2);
			EXPECT_GT(clouds.darker, area / 10) << "the clouds darken the stone";
			EXPECT_EQ(clouds.lighter, 0u) << "the clouds lighten nothing";
		}
	}
	EXPECT_TRUE(Reported().empty()) << std::string(Reported().front().begin(), Reported().front().end());
}
