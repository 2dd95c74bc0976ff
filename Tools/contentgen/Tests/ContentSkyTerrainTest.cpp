// The sample content as the terrain and the sky take it, on a rasterizer over the recording
// device: a new world's terrain on each terrain set finds its 'G' tiles; the sky box, the dome
// and the cloud layer find their fixed textures and the dome's material.
#include "../../../Libraries/Render/Tests/RasterizerFixture.h"

#include "BuiltContent.h"
#include "CloudLayer.h"
#include "L_ClothInstance.h"
#include "L_File.h"
#include "ContentBuilder.h"
#include "ContentTree.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"
#include "L_MaterialManager.h"
#include "L_Path.h"
#include "L_ResourceDatabase.h"
#include "L_Terrain.h"
#include "L_TerrainManager.h"
#include "L_TextureManager.h"
#include "SkyBox.h"
#include "SkyDome.h"
#include "TerrainWriters.h"

#include <filesystem>

// Builds the sample content once for the suite and runs each test against a fresh rasterizer with
// that content opened. SetUp passes archives from the content tree to the texture, sky dome and
// terrain managers through static calls, so the tests reach them by handle or index without
// passing the tree along. That state outlives a test object, which is why TearDown has to undo it
// each time. The tests then create terrain, sky, cloud and cloth objects and check that what these
// refer to resolves in the archives.
class ContentSkyTerrainTest : public RasterizerTest
{
protected:
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(s_content.Build("content-sky")); }
	static void TearDownTestSuite() { s_content.Remove(); }

	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		std::string error;
		ASSERT_TRUE(m_tree.Open(s_content.root, error)) << error;
		// The editor sizes the texture table by the Textures rows and hands the archives over.
		L_TextureManager::InitTextureTable(ContentIdLimit("Textures"), m_tree.GetArchive("Textures"));
		SkyDome::SetMaterialArchive(m_tree.GetArchive("Materials"));
		L_ArchiveStreamSource* archives[L_TerrainManager::ArchiveCount] = {};
		// Only the last slot gets an archive; the empty initializer leaves the others null.
		archives[L_TerrainManager::ArchiveCount - 1] = m_tree.GetArchive("TerrainSets");
		L_TerrainManager::Init(archives);
	}

	void TearDown() override
	{
		// The managers were given archives that come from m_tree, so they are shut down or cleared
		// before the tree closes, and the rasterizer goes last.
		L_TerrainManager::Kill();
		SkyDome::SetMaterialArchive(nullptr);
		L_TextureManager::FreeTextureTable();
		m_tree.Close();
		RasterizerTest::TearDown();
	}

	static BuiltContent s_content;
	ContentTree m_tree;
};

BuiltContent ContentSkyTerrainTest::s_content;

TEST_F(ContentSkyTerrainTest, ANewWorldTerrainOnEachSetFindsItsGTiles)
{
	L_ResourceDatabase& database = GetResourceDatabase();
	const int32_t type = database.FindType(L_String("TerrainSets"));
	L_String rowName, fileName;
	std::vector<std::pair<int32_t, L_String>> sets;
	database.BeginRows(type);
	database.BindName(&rowName);
	database.BindColumn(database.FindColumn(type, L_String("Filename")), &fileName);
	database.SeekRows();
	while (database.ReadRow())
	{
		int32_t id = -1;
		// The bound columns give only the row's name and file name, so the id takes a second
		// lookup by that name.
		database.FindRow(type, rowName, id);
		// fileName is the bound buffer that the next ReadRow fills again, so the extension is cut
		// from a copy.
		L_String name(fileName);
		RemoveExtension(name);
		sets.emplace_back(id, name);
	}
	database.EndRows();
	// Without the exact count, an empty table would let the loop below pass with nothing checked.
	ASSERT_EQ(sets.size(), 2u);

	TerrainWriters::TerrainBuild build;
	build.columns = build.rows = 64;
	TerrainWriters::TerrainField field;
	ASSERT_TRUE(TerrainWriters::BuildTerrainField(build, field));
	// One 64 x 64 field serves both sets; only the tile set name and number differ between the two
	// terrains.
	for (const auto& [id, name] : sets)
	{
		L_TerrainDesc desc = TerrainWriters::TerrainDescFor(field);
		desc.tileSetName.Copy(name);
		desc.tileSetNumber = id;
		const HLTERRAIN handle = L_TerrainManager::CreateTerrain(desc);
		ASSERT_NE(handle, nullptr);
		L_Terrain* terrain = L_TerrainManager::GetTerrain(handle);
		terrain->SetTextureSetName(name, id);
		EXPECT_NE(terrain->GetTileSetEntry('G'), nullptr) << name.GetNarrow();
		L_TerrainManager::DeleteTerrain(handle);
	}
}

TEST_F(ContentSkyTerrainTest, TheSkyAndTheCloudsFindTheirTexturesAndMaterial)
{
	SkyBox box;
	ASSERT_TRUE(box.Create());
	for (uint32_t face = 0; face < SkyBox::Faces; ++face)
	{
		// A newly created box shows texture 877 on all its faces until SetFaceTextures gives each
		// its own.
		EXPECT_EQ(box.GetFaceTextureIndex(face), 877);
		EXPECT_NE(box.GetFaceTexture(face), nullptr) << face;
	}
	// The run skips 881, which the dome uses for its stage 0 below.
	box.SetFaceTextures({877, 878, 879, 880, 882, 883});
	for (uint32_t face = 0; face < SkyBox::Faces; ++face)
	{
		L_Texture* texture = L_TextureManager::GetObject(box.GetFaceTexture(face));
		ASSERT_NE(texture, nullptr) << face;
		// Each face has both clear blue and white cloud over a fair share of it: a flat sky
		// leaves a water's rippled reflection nothing to bend.
		D3DLOCKED_RECT locked{};
		ASSERT_TRUE(texture->Lock(locked, true)) << face;
		uint32_t clear = 0, cloud = 0;
		for (uint32_t y = 0; y < texture->height; ++y)
			for (uint32_t x = 0; x < texture->width; ++x)
			{
				// Rows lie Pitch bytes apart, which can be more than width * 4, so the row is
				// found in bytes and only then indexed as 32-bit texels.
				const uint32_t texel = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + size_t(y) * uint32_t(locked.Pitch))[x];
				// The mask drops the top byte, and the blue must match exactly. Its red is 0x60,
				// or 96, far under the 200 that counts as cloud, so no texel is counted twice.
				clear += (texel & 0xFFFFFFu) == 0x6096E6u ? 1 : 0;
				cloud += (texel >> 16 & 0xFFu) >= 200u ? 1 : 0;
			}
		texture->Unlock();
		const uint32_t texels = texture->width * texture->height;
		// At least a fifth must be clear and a sixth cloud, multiplied out to avoid rounding:
		// 65536 texels would need 13108 clear and 10923 cloud.
		EXPECT_GE(clear * 5, texels) << face;
		EXPECT_GE(cloud * 6, texels) << face;
	}
	box.Kill();

	SkyDome dome;
	ASSERT_TRUE(dome.Create());
	EXPECT_EQ(dome.GetStageTextureIndex(0), 881);
	EXPECT_EQ(dome.GetStageTextureIndex(1), 1579);
	EXPECT_NE(dome.GetStageTexture(0), nullptr);
	EXPECT_NE(dome.GetStageTexture(1), nullptr);
	const L_Material* look = L_MaterialManager::GetMaterial(dome.GetMaterial());
	ASSERT_NE(look, nullptr);
	EXPECT_EQ(look->stages[1].colorOp, uint32_t(D3DTOP_BLENDFACTORALPHA)); // the dome's own, from entry 18
	dome.Kill();

	CloudLayer clouds;
	ASSERT_TRUE(clouds.Create(0.5f));
	L_Texture* source = L_TextureManager::GetObject(clouds.GetSourceTexture());
	ASSERT_NE(source, nullptr);
	EXPECT_EQ(source->format, D3DFMT_A8R8G8B8);
	D3DLOCKED_RECT locked{};
	EXPECT_TRUE(source->Lock(locked, true));
	source->Unlock();
	clouds.Kill();
	EXPECT_TRUE(PresentedMessages().empty());
}

TEST_F(ContentSkyTerrainTest, EveryTextureAndClothLoadsOnTheDevice)
{
	L_Archive* textures = m_tree.GetArchive("Textures");
	uint32_t loaded = 0;
	for (uint32_t number = 0; number < textures->GetEntryCount(); ++number)
	{
		// Texture numbers may have gaps, so a missing entry is skipped, not failed.
		if (!textures->EntryExists(number))
			continue;
		const HLTEXTURE texture = L_TextureManager::GetTexture(number);
		EXPECT_NE(texture, nullptr) << number;
		L_TextureManager::ReleaseTexture(texture);
		++loaded;
	}
	// Guards against a nearly empty archive, whose skipped entries would otherwise let the loop
	// pass.
	EXPECT_GT(loaded, 30u);

	L_Archive* cloths = m_tree.GetArchive("Cloths");
	// Unlike the textures, cloths may have no gaps: the first number that does not open ends the
	// test.
	for (uint32_t number = 0; number < cloths->GetEntryCount(); ++number)
	{
		L_File file;
		ASSERT_TRUE(file.OpenArchiveEntry(cloths, number));
		L_ClothInstance cloth;
		EXPECT_TRUE(cloth.Load(file, m_tree.GetArchive("Materials"), 0x212)) << L_ClothInstance::GetLoadError();
	}
	EXPECT_TRUE(PresentedMessages().empty());
}
