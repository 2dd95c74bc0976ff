// The sample decal types as the editor takes them, on the OpenGL backend (Mesa's llvmpipe): the
// document's reader finds every row of "Decals" with the material and texture it names in the
// built archives, and a decal of each type, set up as the editor sets it up, darkens the ground
// under it and nothing beyond its edge.
#include "BuiltContent.h"
#include "CDecalTypeTable.h"
#include "ContentTree.h"
#include "DecalSetup.h"
#include "HeadlessGlRasterizer.h"
#include "L_Archive.h"
#include "L_DecalPool.h"
#include "L_MaterialLibrary.h"
#include "L_MaterialManager.h"
#include "L_Terrain.h"
#include "L_TextureManager.h"
#include "TerrainWriters.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr uint32_t Frame = 64; // pixels over 16 units: 4 a unit
constexpr uint32_t Ground = 0xFF60A0E0; // bright enough that any decal darkens it
constexpr float Centre = 8.0f;

uint32_t Channel(uint32_t pixel, uint32_t shift)
{
	return pixel >> shift & 0xFF;
}
}

class ContentDecalsGlTest : public testing::Test
{
protected:
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(s_content.Build("content-decals")); }
	static void TearDownTestSuite() { s_content.Remove(); }

	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(m_gl.Start(Frame));
		std::string error;
		ASSERT_TRUE(m_tree.Open(s_content.root, error)) << error;
		L_TextureManager::InitTextureTable(ContentIdLimit("Textures"), m_tree.GetArchive("Textures"));
		L_MaterialLibrary::InitMaterialTable(ContentIdLimit("Materials"), m_tree.GetArchive("Materials"), false);
	}
	void TearDown() override
	{
		L_MaterialLibrary::FreeMaterialTable();
		L_TextureManager::FreeTextureTable();
		m_tree.Close();
		m_gl.Stop();
	}

	static BuiltContent s_content;
	HeadlessGlRasterizer m_gl;
	ContentTree m_tree;
};

BuiltContent ContentDecalsGlTest::s_content;

TEST_F(ContentDecalsGlTest, EveryDecalTypeLoadsItsLookAndDraws)
{
	CDecalTypeTable types(GetResourceDatabase());
	ASSERT_TRUE(types.ReadTypeTable());
	ASSERT_EQ(types.GetCount(), ContentIdLimit("Decals"));
	uint32_t present = 0, withMaterial = 0;
	for (const CDecalType& type : types.GetRecords())
		if (type.present != 0)
		{
			++present;
			withMaterial += type.material != DecalDefaultMaterial ? 1 : 0;
		}
	EXPECT_EQ(present, ContentRowIds("Decals").size());
	EXPECT_GT(withMaterial, 0u);

	TerrainWriters::TerrainBuild build;
	build.columns = build.rows = 16;
	TerrainWriters::TerrainField field;
	ASSERT_TRUE(TerrainWriters::BuildTerrainField(build, field));
	L_Terrain terrain;
	ASSERT_TRUE(TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), terrain));

	L_Projection projection;
	projection.aspect = 1.0f;
	projection.orthoWidth = projection.orthoHeight = 16.0f;
	projection.zNear = 1.0f;
	projection.zFar = 200.0f;
	L_Rasterizer::SetOrthographicProjectionMatrix(projection);
	L_Rasterizer::SetViewMatrix(L_Vector(Centre, Centre, 100.0f), L_Vector(Centre, Centre, 0.0f), L_Vector(0.0f, 1.0f, 0.0f));
	L_Rasterizer::EnableLighting(false);
	L_Rasterizer::EnableAlphaBlend(true);

	for (uint32_t index = 0; index < types.GetCount(); ++index)
	{
		const CDecalType& type = *types.GetRecord(index);
		if (type.present == 0)
			continue;
		SCOPED_TRACE(type.name.GetNarrow());
		L_DecalPool pool;
		ASSERT_TRUE(pool.Create(2, 722, 10000, nullptr, nullptr, false, true));
		pool.clearMarks = 1;
		L_Decal& decal = *L_DecalPool::GetDecal(pool.Allocate(0));
		// Shadows are what the non-placeable rows are for; they take the object's place.
		const DecalUse use = type.editorPlaceable != 0 ? DecalUse::Placed : DecalUse::Shadow;
		const HLMATERIAL created = SetUpDecal(decal, type, use, DecalSetupContext{&terrain, nullptr}, nullptr, nullptr);
		// A row's library material and texture load from the archives.
		if (type.material != DecalDefaultMaterial)
		{
			EXPECT_EQ(L_MaterialLibrary::GetUseCount(type.material), 1u);
		}
		EXPECT_NE(decal.stageTextures[0], nullptr);
		decal.SetPosition(L_Vector(Centre, Centre, 0.0f, 1.0f));
		decal.Update(0);
		decal.marked = 1;

		L_Rasterizer::SetClearColor(L_Color(Ground));
		L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
		L_Rasterizer::BeginScene();
		pool.Draw();
		L_Rasterizer::EndScene();
		const std::vector<uint32_t> pixels = BackBuffer();
		ASSERT_EQ(pixels.size(), size_t(Frame) * Frame);
		const uint32_t middle = pixels[size_t(Frame / 2) * Frame + Frame / 2];
		// Every sample decal is dark: its middle takes a good part of the blue out of the ground.
		EXPECT_LT(Channel(middle, 0), Channel(Ground, 0) * 3 / 4) << std::hex << middle;
		// Its edge ends within its end size: a corner of the frame is untouched.
		EXPECT_EQ(pixels[0] | 0xFF000000u, Ground) << std::hex << pixels[0];

		pool.Reset();
		if (created != nullptr)
			L_MaterialManager::ReleaseMaterial(created);
		if (type.material != DecalDefaultMaterial)
		{
			EXPECT_EQ(L_MaterialLibrary::GetUseCount(type.material), 0u) << "given back";
		}
	}
}
