/*
 * Follows materials from file bytes to device states and use counts. Material files refer to
 * textures through the indexed table, so SetUp fills an archive of eight textures and builds the
 * table over it before a test reads or writes a material. Files are either written by L_Material
 * or put together by hand with Bytes and Header, and both kinds are read through ReadMaterial or
 * the library. The device tests compare the call log, which SetUp clears last.
 */
#include "RasterizerFixture.h"

#include "L_File.h"
#include "L_MaterialLibrary.h"
#include "L_MaterialManager.h"
#include "L_String.h"
#include "L_TextureManager.h"
#include "MemoryArchive.h"
#include "TextureWriters.h"

#include <cstring>

namespace
{
// Little-endian words of a hand-written file.
struct Bytes
{
	std::vector<uint8_t> data;
	void Word(uint32_t value)
	{
		// Low byte first: 0x80FF0033 is stored as 33 00 FF 80.
		for (int i = 0; i < 4; ++i)
			data.push_back(uint8_t(value >> (8 * i)));
	}
	void Float(float value)
	{
		uint32_t bits;
		std::memcpy(&bits, &value, 4);
		Word(bits);
	}
	void Text(const char* text)
	{
		// Exactly four characters and no terminator, so text must have at least four.
		for (int i = 0; i < 4; ++i)
			data.push_back(uint8_t(text[i]));
	}
};

// Twelve bytes: two tags of four characters and the version as a float. The body starts right
// after them.
Bytes Header(float version)
{
	Bytes file;
	file.Text("QMRD");
	file.Text("MATL");
	file.Float(version);
	return file;
}

// False when the memory cannot be opened as well as when the material refuses its contents.
bool ReadMaterial(L_Material& material, const std::vector<uint8_t>& bytes)
{
	L_File file;
	return file.OpenMemory(bytes.data(), bytes.size(), false) && material.ReadFromFile(file);
}

// Textures for the indexed table: member n is a small TGA.
void AddTextures(MemoryArchive& archive, uint32_t count)
{
	for (uint32_t i = 0; i < count; ++i)
		archive.Add(("Textures\\t" + std::to_string(i) + ".tga").c_str(), TextureWriters::WriteTga(TextureWriters::TestPattern(4, 4), 32, false));
}
}

class MaterialTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		AddTextures(m_textures, 8);
		L_TextureManager::InitTextureTable(8, &m_textures);
		Log().Clear();
	}

	void TearDown() override
	{
		L_TextureManager::FreeTextureTable();
		RasterizerTest::TearDown();
	}

	// The texture table is given a pointer to this archive, so it has to live until TearDown has
	// freed the table.
	MemoryArchive m_textures;
};

TEST_F(MaterialTest, WrittenFileReadsBackFieldForField)
{
	// The values are scattered, some in last entries such as stage 15 and coordinate set 7, so
	// that a wrong offset or loop count shows up in the comparison.
	L_Material written;
	written.diffuse = {0.25f, 0.5f, 0.75f, 1.0f};
	written.emissive = {0.1f, 0.2f, 0.3f, 0.4f};
	written.power = 12.5f;
	written.ambientSource = D3DMCS_COLOR2;
	written.pixelShader = 3;
	written.SetStageDefaults(L_TextureManager::GetTexture(2), L_TextureManager::GetTexture(5));
	written.stages[3].constant = 0x11223344;
	written.stages[15].bumpScale = -2.5f;
	written.SetStageBumpMatrix01(2, 0.75f);
	written.samplers[7].texture = L_TextureManager::GetTexture(7);
	written.samplers[1].lodBias = -0.5f;
	written.samplers[1].srgb = 1;
	written.samplers[6].maxAnisotropy = 8;
	written.coordinateSets[7].wrap = 3;
	written.coordinateSets[2].generation = D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR;
	written.SetStageTexturePan(4, 0.125f, -0.25f);

	L_File file;
	ASSERT_TRUE(file.CreateMemory());
	ASSERT_TRUE(written.WriteToFile(file));
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	ASSERT_TRUE(file.GetMemoryBlock(data, size));
	EXPECT_EQ(size, 12u + 2360u);
	const std::vector<uint8_t> bytes(data, data + size);
	// The last four bytes are 3.0 as a little-endian float, 0x40400000. The tags and version
	// contain zero bytes, so they are compared by length, not as a string.
	EXPECT_EQ(std::memcmp(bytes.data(), "QMRDMATL\x00\x00\x40\x40", 12), 0);

	L_Material read;
	ASSERT_TRUE(ReadMaterial(read, bytes));
	// Textures come back through the indexed table, as the same handles with one more use.
	EXPECT_TRUE(read == written);
	// One use comes from GetTexture above and one from the read.
	EXPECT_EQ(L_TextureManager::GetUseCount(2), 2u);

	// Textures of samplers 8 to 15 are not read back.
	written.samplers[9].texture = L_TextureManager::GetTexture(4);
	ASSERT_TRUE(file.CreateMemory());
	ASSERT_TRUE(written.WriteToFile(file));
	// Fetched again, since the earlier pointer and size describe the first file.
	ASSERT_TRUE(file.GetMemoryBlock(data, size));
	ASSERT_TRUE(ReadMaterial(read, std::vector<uint8_t>(data, data + size)));
	EXPECT_EQ(read.samplers[9].texture, nullptr);
	EXPECT_FALSE(read == written);
}

TEST_F(MaterialTest, OlderVersionsFillTheFirstFourStages)
{
	for (const float version : {1.0f, 2.0f})
	{
		// Version 2 holds each of the four colours as four floats, where version 1 packs one into
		// a word: 48 bytes more. It also adds three words to each of four stages, another 48,
		// which explains 612 against 516.
		const bool two = version == 2.0f;
		Bytes file = Header(version);
		if (two)
			for (int i = 0; i < 16; ++i)
				file.Float(0.5f);
		else
			for (int i = 0; i < 4; ++i)
				file.Word(0x80FF0033); // alpha 0x80, red 0xFF, green 0, blue 0x33
		file.Float(7.0f);
		for (uint32_t word : {2u, 1u, 1u, 2u, 4u}) // sources, pixel shader
			file.Word(word);
		for (uint32_t stage = 0; stage < 4; ++stage)
		{
			// Only stage 1 names a texture, number 3; 0xFFFFFFFF stands for none.
			file.Word(stage == 1 ? 3 : 0xFFFFFFFF); // texture table index
			// Each stage gets its own run of numbers, so a shifted read is noticed: stage 2 holds
			// 30 to 38, from colorOp to resultArg.
			for (uint32_t op = 0; op < 9; ++op)
				file.Word(10 + stage * 10 + op);
			file.Word(2); // address U
			file.Word(3); // address V
			file.Word(1); // address W
			file.Word(D3DTTFF_COUNT2); // transform flags
			// Runs against the stage number, so that stage 0 gets 3 and the two cannot be
			// confused.
			file.Word(3 - stage); // coordinate index
			file.Word(0xFF00FF00); // border colour
			file.Word(1); // mag
			file.Word(3); // min
			if (two)
			{
				file.Word(2); // mip
				file.Float(-1.5f); // lod bias
				file.Word(4); // max mip level
			}
			file.Float(4.75f); // anisotropy, truncated
			file.Float(0.5f); // bump scale
			file.Float(0.25f); // bump offset
			for (int i = 0; i < 4; ++i)
				file.Float(float(i));
			file.Word(D3DTSS_TCI_SPHEREMAP);
			// Differs per stage: stage 2 gets 0.3.
			file.Float(0.1f * float(stage + 1));
			file.Float(0.2f);
		}
		// The file has seven wrap values for eight coordinate sets, so the last set must keep its
		// default.
		for (uint32_t set = 0; set < 7; ++set)
			file.Word(set + 1);
		ASSERT_EQ(file.data.size(), 12u + (two ? 612u : 516u));

		L_Material material;
		ASSERT_TRUE(ReadMaterial(material, file.data)) << version;
		SCOPED_TRACE(version);
		if (two)
			EXPECT_EQ(material.diffuse.r, 0.5f);
		else
		{
			EXPECT_FLOAT_EQ(material.diffuse.r, 1.0f);
			EXPECT_FLOAT_EQ(material.diffuse.g, 0.0f);
			// The factor is about 1 / 255: 0x33 is 51 and becomes 0.2.
			EXPECT_FLOAT_EQ(material.diffuse.b, 0x33 * 0.003921569f);
			EXPECT_FLOAT_EQ(material.diffuse.a, 0x80 * 0.003921569f);
		}
		EXPECT_EQ(material.power, 7.0f);
		EXPECT_EQ(material.diffuseSource, 2u);
		EXPECT_EQ(material.pixelShader, 4u);
		EXPECT_EQ(material.stages[2].colorOp, 30u);
		EXPECT_EQ(material.stages[2].resultArg, 38u);
		EXPECT_EQ(material.stages[0].texCoordIndex, 3u);
		EXPECT_EQ(material.samplers[3].addressV, 3u);
		EXPECT_EQ(material.samplers[0].maxAnisotropy, 4u);
		// Version 1 has no mip filter or lod bias, so these keep their defaults, linear and 0.
		EXPECT_EQ(material.samplers[0].mipFilter, two ? 2u : uint32_t(D3DTEXF_LINEAR));
		EXPECT_EQ(material.samplers[0].lodBias, two ? -1.5f : 0.0f);
		EXPECT_EQ(material.stages[1].bump11, 3.0f);
		EXPECT_EQ(material.coordinateSets[1].generation, D3DTSS_TCI_SPHEREMAP);
		// Panning goes to the coordinate set with the stage's own number, not the one its
		// coordinate index names: stage 2 has index 1, yet its 0.3 is found in set 2.
		EXPECT_FLOAT_EQ(material.coordinateSets[2].panU, 0.3f);
		EXPECT_EQ(material.coordinateSets[3].transformFlags, uint32_t(D3DTTFF_COUNT2));
		EXPECT_EQ(material.coordinateSets[6].wrap, 7u);
		EXPECT_NE(material.samplers[1].texture, nullptr);
		EXPECT_EQ(material.samplers[0].texture, nullptr);
		// Beyond the file: defaults.
		const L_Material defaults;
		EXPECT_EQ(material.coordinateSets[7].wrap, 0u);
		EXPECT_EQ(material.coordinateSets[4].transformFlags, 0u);
		EXPECT_EQ(material.stages[4].colorOp, defaults.stages[4].colorOp);
		EXPECT_EQ(material.samplers[5].magFilter, defaults.samplers[5].magFilter);
		// Each read takes a use of texture 3; it is given back before the next version is read.
		L_TextureManager::ReleaseTexture(material.samplers[1].texture);
	}
}

TEST_F(MaterialTest, VersionsAndDamagedFiles)
{
	L_Material material;
	// A value other than the default, to show that the read below resets it.
	material.power = 3.0f;
	// Between the known versions, and without any body: the read succeeds and yields a default
	// material.
	Bytes newer = Header(2.5f);
	EXPECT_TRUE(ReadMaterial(material, newer.data));
	EXPECT_TRUE(material == L_Material());

	// The body has full length here, so it is the version alone that gets the file refused.
	Bytes older = Header(0.5f);
	older.data.resize(older.data.size() + 2360);
	EXPECT_FALSE(ReadMaterial(material, older.data));

	Bytes wrongTag = Header(3.0f);
	wrongTag.data[4] = 'X';
	wrongTag.data.resize(wrongTag.data.size() + 2360);
	EXPECT_FALSE(ReadMaterial(material, wrongTag.data));

	Bytes shortBody = Header(3.0f);
	// One byte short of the 2360 a version 3 body needs.
	shortBody.data.resize(shortBody.data.size() + 2359);
	EXPECT_FALSE(ReadMaterial(material, shortBody.data));
	Bytes cut = Header(3.0f);
	// Ends inside the first tag.
	cut.data.resize(2);
	EXPECT_FALSE(ReadMaterial(material, cut.data));
	// Failed reads must not leave a texture in use.
	EXPECT_EQ(L_TextureManager::GetUsedCount(), 0u);
}

TEST_F(MaterialTest, StageSettersKeepTheirLimits)
{
	L_Material material;
	// Operation 22 is not accepted for alpha and is replaced by D3DTOP_SELECTARG1, while
	// D3DTOP_MODULATE passes.
	material.SetStageAlphaOperation(0, 22);
	EXPECT_EQ(material.stages[0].alphaOp, uint32_t(D3DTOP_SELECTARG1));
	material.SetStageAlphaOperation(0, D3DTOP_MODULATE);
	EXPECT_EQ(material.stages[0].alphaOp, uint32_t(D3DTOP_MODULATE));
	// Bump matrix values are limited to the range -8 to 7.99.
	material.SetStageBumpMatrix00(1, 9.5f);
	material.SetStageBumpMatrix11(1, -20.0f);
	EXPECT_EQ(material.stages[1].bump00, 7.99f);
	EXPECT_EQ(material.stages[1].bump11, -8.0f);
	// A pan needs the texture transform, so the setter switches it on by itself.
	material.SetStageTexturePan(2, 0.5f, 0.0f);
	EXPECT_EQ(material.coordinateSets[2].transformFlags, uint32_t(D3DTTFF_COUNT2));
	// v is already 0, so with u at 0 too no pan is left and the transform is switched off again.
	material.SetStageTexturePanU(2, 0.0f);
	EXPECT_EQ(material.coordinateSets[2].transformFlags, uint32_t(D3DTTFF_DISABLE));
	// Both start at 1, so the zeros below must have been written by the getter.
	float u = 1.0f, v = 1.0f;
	material.GetStageTexturePan(2, u, v);
	EXPECT_EQ(u, 0.0f);
	EXPECT_EQ(v, 0.0f);
}

TEST_F(MaterialTest, SetAsCurrentSendsOnlyWhatChanged)
{
	// A default material: stage 0's two operations, its texture state, then both passes stop.
	const L_Material defaults;
	defaults.SetAsCurrentMaterial();
	const std::vector<std::string> first = {
		"SetMaterial()",
		"SetTextureStageState(0, 1, 1)",
		"SetTextureStageState(0, 4, 2)",
		"SetTexture(0, null)",
		"SetTextureStageState(0, 24, 0)",
		"SetRenderState(128, 0)", "SetRenderState(129, 0)", "SetRenderState(130, 0)", "SetRenderState(131, 0)",
		"SetRenderState(132, 0)", "SetRenderState(133, 0)", "SetRenderState(134, 0)", "SetRenderState(135, 0)"};
	EXPECT_EQ(Log().Calls(), first);
	Log().Clear();
	defaults.SetAsCurrentMaterial();
	// SetMaterial goes out on each call; stage, texture and render states are held back while they
	// equal what was sent before.
	EXPECT_EQ(Log().Calls(), std::vector<std::string>{"SetMaterial()"});

	// One textured stage: its arguments and samplers; then one change sends one state.
	L_Material textured;
	textured.SetSingleTexture(L_TextureManager::GetTexture(1));
	textured.SetAsCurrentMaterial();
	Log().Clear();
	textured.stages[0].colorArg2 = D3DTA_TFACTOR;
	textured.SetAsCurrentMaterial();
	EXPECT_EQ(Log().Calls(), (std::vector<std::string>{"SetMaterial()", "SetTextureStageState(0, 3, 3)"}));

	// A reset forgets the device's image: everything goes out again.
	L_Rasterizer::ResetDevice({L_Rasterizer::GetSettings().displayMode, L_Rasterizer::GetSettings().backBufferFormat});
	Log().Clear();
	textured.SetAsCurrentMaterial();
	// The prefix matches a real texture only, not the null sent for an empty stage.
	EXPECT_EQ(Log().CountOf("SetTexture(0, Texture"), 1u);
	EXPECT_EQ(Log().CountOf("SetSamplerState(0, "), 12u); // no MIPMAPLODBIAS without the capability
	EXPECT_TRUE(PresentedMessages().empty());

	// Releasing a texture a stage still shows unbinds it.
	Log().Clear();
	L_TextureManager::ReleaseTexture(textured.samplers[0].texture);
	EXPECT_EQ(Log().CountOf("SetTexture(0, null)"), 1u);
}

TEST_F(MaterialTest, ManagerAndLibraryHandOutAndCount)
{
	HLMATERIAL created = L_MaterialManager::CreateMaterial();
	ASSERT_NE(created, nullptr);
	L_Material* material = L_MaterialManager::GetMaterial(created);
	EXPECT_EQ(material->stages[0].colorOp, uint32_t(D3DTOP_MODULATE));
	EXPECT_EQ(material->stages[2].colorArg2, D3DTA_CURRENT);
	// The handle leads to the same object through the manager and through the rasterizer's general
	// lookup.
	EXPECT_EQ(L_Rasterizer::GetHandleObject(created), material);
	L_MaterialManager::ReleaseMaterial(created);
	EXPECT_EQ(L_MaterialManager::GetUsedCount(), 0u);

	// A material file in an archive of materials, whose stage 0 texture is texture 6.
	L_Material stored;
	stored.SetSingleTexture(L_TextureManager::GetTexture(6));
	L_File file;
	ASSERT_TRUE(file.CreateMemory());
	ASSERT_TRUE(stored.WriteToFile(file));
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	ASSERT_TRUE(file.GetMemoryBlock(data, size));
	// Gives back the use taken for writing, so that later counts of texture 6 show only what the
	// library holds.
	L_TextureManager::ReleaseTexture(stored.samplers[0].texture);
	MemoryArchive materials;
	materials.Add("Materials\\m.mat", std::vector<uint8_t>(data, data + size));

	L_MaterialLibrary::InitMaterialTable(4, &materials, true);
	// Requests for material 3 are answered with material 0, and their uses are counted there.
	L_MaterialLibrary::SetRemap(3, 0);
	HLMATERIAL first = L_MaterialLibrary::GetMaterial(0);
	HLMATERIAL second = L_MaterialLibrary::GetMaterial(3); // remapped to 0
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first, second);
	EXPECT_EQ(L_MaterialLibrary::GetUseCount(0), 2u);
	// The archive has a single entry, so there is no material 1 to load.
	EXPECT_EQ(L_MaterialLibrary::GetMaterial(1), nullptr);
	// Two uses of the material but one of its texture: the second request shares the loaded
	// material and does not read it again.
	EXPECT_EQ(L_TextureManager::GetUseCount(6), 1u);
	EXPECT_TRUE(*L_MaterialLibrary::GetMaterialObject(first) == *L_MaterialLibrary::GetMaterialObject(second));
	L_MaterialLibrary::ReleaseMaterial(first);
	EXPECT_EQ(L_MaterialLibrary::GetUsedCount(), 1u);
	// The texture stays until the last use of the material is gone.
	EXPECT_EQ(L_TextureManager::GetUseCount(6), 1u);
	L_MaterialLibrary::ReleaseMaterial(second);
	EXPECT_EQ(L_MaterialLibrary::GetUsedCount(), 0u);
	EXPECT_EQ(L_TextureManager::GetUseCount(6), 0u);
	// Has to happen while the local archive still exists and before TearDown frees the texture
	// table.
	L_MaterialLibrary::FreeMaterialTable();
}
