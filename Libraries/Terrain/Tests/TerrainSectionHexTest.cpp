// A version-104 terrain section of one cell, written out byte by byte: what the reader makes of
// each field is checked against the value the bytes spell, so the reader cannot only agree with
// its own writer. The vertex block is stored raw (packed size equal to the unpacked size); the
// material files come from the material writer.
#include "L_CompressedBlock.h"
#include "L_File.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "ShapedSections.h"
#include "TerrainTestSupport.h"

#include <cstring>
#include <vector>

namespace
{
void Append(std::vector<uint8_t>& out, const uint8_t* bytes, size_t size)
{
	out.insert(out.end(), bytes, bytes + size);
}

template <size_t N>
void Append(std::vector<uint8_t>& out, const uint8_t (&bytes)[N])
{
	Append(out, bytes, N);
}
}

class TerrainSectionHexTest : public TerrainTest
{
};

TEST_F(TerrainSectionHexTest, AHandWrittenOneCellSectionLoadsFieldByField)
{
	// The head: version, extents, origin, tile set and shadow colour.
	const uint8_t head[] = {
		0x68, 0x00, 0x00, 0x00, // version 104
		0x00, 0x00, 0x00, 0x40, // spacing 2.0
		0x00, 0x00, 0x20, 0x40, // width 2.5: one cell across (trunc(2.5 / 2))
		0x00, 0x00, 0x00, 0x40, // height 2.0: one cell down
		0x00, 0x00, 0x20, 0x41, // origin x 10.0
		0x00, 0x00, 0xA0, 0xC1, // origin y -20.0
		0x00, 0x00, 0x60, 0x40, // origin z 3.5
		0x00, 0x00, 0x80, 0x3F, // origin w 1.0
		0x00, //                   tile-set name: wide form flag
		0x00, 0x00, 0x00, 0x00, // tile-set name: no characters
		0xFF, 0xFF, 0xFF, 0xFF, // tile-set number -1 (none)
		0x60, 0x40, 0x20, 0xFF, // shadow colour 0xFF204060
	};
	// The vertex block's unpacked bytes: 2 × 2 vertices of 20 bytes, row by row.
	const uint8_t vertices[] = {
		0x00, 0x00, 0xC0, 0x3F, // vertex 0 height 1.5
		0x30, 0x20, 0x10, 0xFF, //          diffuse 0xFF102030
		0x00, 0x00, 0xFF, 0x80, //          specular 0x80FF0000
		0x2A, 0x00, 0x00, 0x00, //          shade word 42
		0x01, 0x00, 0x03, 0x00, //          water word 0x00030001
		0x00, 0x00, 0x10, 0xC0, // vertex 1 height -2.25
		0xFF, 0xFF, 0xFF, 0xFF, //          diffuse 0xFFFFFFFF
		0x00, 0x00, 0x00, 0x00, //          specular 0
		0x3F, 0x00, 0x00, 0x00, //          shade word 63
		0x00, 0x00, 0x00, 0x00, //          water word 0
		0x00, 0x00, 0x00, 0x00, // vertex 2 height 0.0
		0x80, 0x60, 0x40, 0x7F, //          diffuse 0x7F406080
		0x04, 0x03, 0x02, 0x01, //          specular 0x01020304
		0x00, 0x00, 0x00, 0x00, //          shade word 0
		0x00, 0x00, 0x00, 0x80, //          water word 0x80000000
		0x00, 0x00, 0x00, 0x41, // vertex 3 height 8.0
		0x00, 0x00, 0x00, 0xFF, //          diffuse 0xFF000000
		0xFF, 0xFF, 0xFF, 0xFF, //          specular 0xFFFFFFFF
		0x78, 0x56, 0x34, 0x12, //          shade word 0x12345678
		0xEF, 0xBE, 0xAD, 0xDE, //          water word 0xDEADBEEF
	};
	static_assert(sizeof vertices == 80);
	const uint8_t blockSizes[] = {
		0x50, 0x00, 0x00, 0x00, // packed size 80: the bytes follow raw
		0x50, 0x00, 0x00, 0x00, // unpacked size 80
	};
	const uint32_t crc = BlockCRC32(vertices, sizeof vertices);
	// Layers, coordinate sets, tile table, value grid, patch sizes and the first slot's stages.
	const uint8_t tables[] = {
		0x00, //                   not paletted
		0x02, 0x00, 0x00, 0x00, // layer count 2
		0x01, 0x00, 0x00, 0x00, // base-layer count 1
		0x66, 0x00, 0x00, 0x00, // layer 0: direct record version 102
		0x01, 0x00, 0x00, 0x00, //          cell width 1
		0x01, 0x00, 0x00, 0x00, //          cell height 1
		0x00, //                            kind 0 (base)
		0x01, //                            flag 1
		0x07, 0x00, 0x00, 0x00, //          cell (0, 0): texture 7
		0x66, 0x00, 0x00, 0x00, // layer 1: direct record version 102
		0x40, 0x00, 0x00, 0x00, //          cell width 64
		0x40, 0x00, 0x00, 0x00, //          cell height 64
		0x01, //                            kind 1
		0x00, //                            flag 0
		0xFF, 0xFF, 0xFF, 0xFF, //          cell (0, 0): no texture
		0x01, 0x00, 0x00, 0x00, // coordinate-set count 1
		0x65, 0x00, 0x00, 0x00, // set 0: record version 101
		0x01, 0x00, 0x00, 0x00, //        repeat width 1
		0x01, 0x00, 0x00, 0x00, //        repeat height 1
		0x02, 0x00, 0x00, 0x00, //        2 components
		0x00, 0x00, 0x00, 0x00, //        vertex slot 0
		0x00, 0x00, 0x00, 0x00, //        entry 0 u 0.0
		0x00, 0x00, 0x00, 0x00, //        entry 0 v 0.0
		0x00, 0x00, 0x80, 0x3F, //        entry 1 u 1.0
		0x00, 0x00, 0x00, 0x00, //        entry 1 v 0.0
		0x00, 0x00, 0x00, 0x00, //        entry 2 u 0.0
		0x00, 0x00, 0x80, 0x3F, //        entry 2 v 1.0
		0x00, 0x00, 0x40, 0x3F, //        entry 3 u 0.75
		0x00, 0x00, 0x00, 0xBF, //        entry 3 v -0.5
		0x01, //                          offsets present
		0x00, 0x00, 0x80, 0x3E, //        repeat 0 u offset 0.25
		0x00, 0x00, 0x00, 0x3E, //        repeat 0 v offset 0.125
		0x65, 0x00, 0x00, 0x00, // tile table: record version 101
		0x01, 0x00, 0x00, 0x00, //             cell width 1
		0x01, 0x00, 0x00, 0x00, //             cell height 1
		'A', 'B', 'C', 'D', //                 2 × 2 types (one per vertex), row by row
		0x64, 0x00, 0x00, 0x00, // value grid: record version 100
		0x01, 0x00, 0x00, 0x00, //             cell width 1
		0x01, 0x00, 0x00, 0x00, //             cell height 1
		0x39, 0x30, 0x00, 0x00, //             cell (0, 0): 12345
		0x02, 0x00, 0x00, 0x00, // patch width 2
		0x02, 0x00, 0x00, 0x00, // patch height 2
		0x09, 0x00, 0x00, 0x00, // tile width 9: not used, the layers give the tile size
		0x09, 0x00, 0x00, 0x00, // tile height 9
		0x02, 0x00, 0x00, 0x00, // material count 2
		0x02, 0x00, 0x00, 0x00, // slot 0: 2 stages
		0x00, 0x00, 0x00, 0x00, //         stage 0 layer 0
		0x00, 0x00, 0x00, 0x00, //         stage 0 set 0
		0x01, 0x00, 0x00, 0x00, //         stage 1 layer 1
		0xFF, 0xFF, 0xFF, 0xFF, //         stage 1 set -1
	};
	const uint8_t secondSlot[] = {
		0x01, 0x00, 0x00, 0x00, // slot 1: 1 stage
		0xFF, 0xFF, 0xFF, 0xFF, //         stage 0 layer -1
		0x00, 0x00, 0x00, 0x00, //         stage 0 set 0
	};

	L_Material first;
	first.diffuse.r = 0.25f;
	first.diffuse.g = 0.5f;
	first.power = 12.0f;
	first.SetStageColorOperation(1, 4);
	L_Material second;
	second.emissive.b = 0.125f;
	second.SetStageTexturePan(0, 0.5f, -0.25f);
	const std::vector<uint8_t> firstFile = MaterialFileBytes(first), secondFile = MaterialFileBytes(second);
	ASSERT_FALSE(firstFile.empty());
	ASSERT_FALSE(secondFile.empty());

	std::vector<uint8_t> section;
	Append(section, head);
	Append(section, blockSizes);
	Append(section, reinterpret_cast<const uint8_t*>(&crc), sizeof crc);
	Append(section, vertices);
	Append(section, tables);
	Append(section, firstFile.data(), firstFile.size());
	Append(section, secondSlot);
	Append(section, secondFile.data(), secondFile.size());

	L_Terrain& t = Terrain();
	L_File file;
	ASSERT_TRUE(file.OpenMemory(section.data(), section.size(), false));
	ASSERT_TRUE(t.Load(file));

	// Grid, spacing and origin.
	EXPECT_EQ(t.GetCellColumns(), 1u);
	EXPECT_EQ(t.GetCellRows(), 1u);
	EXPECT_EQ(t.GetSpacing(), 2.0f);
	EXPECT_EQ(t.GetInverseSpacing(), 0.5f);
	EXPECT_EQ(t.GetWorldWidth(), 2.5f);
	EXPECT_EQ(t.GetWorldHeight(), 2.0f);
	EXPECT_EQ(t.GetOrigin().x, 10.0f);
	EXPECT_EQ(t.GetOrigin().y, -20.0f);
	EXPECT_EQ(t.GetOrigin().z, 3.5f);
	EXPECT_EQ(t.GetOrigin().w, 1.0f);
	EXPECT_TRUE(t.GetTextureSetName().IsEmpty());
	EXPECT_EQ(t.GetTextureSetNumber(), -1);
	EXPECT_EQ(t.GetShadowColor().value, 0xFF204060u);

	// Heights and vertex words.
	struct Vertex
	{
		float height;
		uint32_t diffuse, specular, shade, water;
	};
	const Vertex expected[4] = {
		{1.5f, 0xFF102030u, 0x80FF0000u, 42u, 0x00030001u},
		{-2.25f, 0xFFFFFFFFu, 0u, 63u, 0u},
		{0.0f, 0x7F406080u, 0x01020304u, 0u, 0x80000000u},
		{8.0f, 0xFF000000u, 0xFFFFFFFFu, 0x12345678u, 0xDEADBEEFu},
	};
	ASSERT_EQ(t.GetVertexCount(), 4u);
	for (uint32_t n = 0; n < 4; ++n)
	{
		SCOPED_TRACE(n);
		const L_TerrainVertex& v = *t.GetVertex(n);
		EXPECT_EQ(v.height, expected[n].height);
		EXPECT_EQ(v.diffuse.value, expected[n].diffuse);
		EXPECT_EQ(v.specular.value, expected[n].specular);
		EXPECT_EQ(v.shade, expected[n].shade);
		EXPECT_EQ(v.water, expected[n].water);
	}

	// Layers.
	EXPECT_FALSE(t.IsPaletted());
	ASSERT_EQ(t.GetLayerCount(), 2u);
	EXPECT_EQ(t.GetBaseLayerCount(), 1u);
	EXPECT_EQ(t.GetTextureLayerWidth(0), 1u);
	EXPECT_EQ(t.GetTextureLayerHeight(0), 1u);
	EXPECT_EQ(t.GetLayerKind(0), 0);
	EXPECT_EQ(t.GetLayer(0).GetFlag(), 1);
	EXPECT_EQ(t.GetLayerTexture(0, 0, 0), 7);
	EXPECT_EQ(t.GetTextureLayerWidth(1), 64u);
	EXPECT_EQ(t.GetTextureLayerHeight(1), 64u);
	EXPECT_EQ(t.GetLayerKind(1), 1);
	EXPECT_EQ(t.GetLayer(1).GetFlag(), 0);
	EXPECT_EQ(t.GetLayerTexture(1, 0, 0), -1);

	// Coordinate sets.
	ASSERT_EQ(t.GetCoordinateSetCount(), 1u);
	L_TerrainTextureCoordinateSet& set = t.GetCoordinateSet(0);
	EXPECT_EQ(set.GetRepeatWidth(), 1u);
	EXPECT_EQ(set.GetRepeatHeight(), 1u);
	EXPECT_EQ(set.GetComponents(), 2u);
	EXPECT_EQ(set.GetVertexSlot(), 0u);
	ASSERT_EQ(set.GetEntryCount(), 4u);
	const float entries[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {0.75f, -0.5f}};
	for (uint32_t e = 0; e < 4; ++e)
		for (uint32_t c = 0; c < 2; ++c)
			EXPECT_EQ(set.GetCoordinate(e, c), entries[e][c]) << e << " " << c;
	EXPECT_TRUE(set.HasOffsets());
	ASSERT_EQ(set.GetRepeatCount(), 1u);
	EXPECT_EQ(set.GetOffsetU(0), 0.25f);
	EXPECT_EQ(set.GetOffsetV(0), 0.125f);

	// Tile table, value grid, patch and tile sizes.
	L_TerrainTileTable& tiles = t.GetTileTable();
	EXPECT_EQ(tiles.GetCellWidth(), 1u);
	EXPECT_EQ(tiles.GetCellHeight(), 1u);
	ASSERT_EQ(tiles.GetColumns(), 2u);
	ASSERT_EQ(tiles.GetRows(), 2u);
	EXPECT_EQ(tiles.GetTileType(0, 0), 'A');
	EXPECT_EQ(tiles.GetTileType(1, 0), 'B');
	EXPECT_EQ(tiles.GetTileType(0, 1), 'C');
	EXPECT_EQ(tiles.GetTileType(1, 1), 'D');
	L_TerrainValueGrid& values = t.GetValueGrid();
	EXPECT_EQ(values.GetCellWidth(), 1u);
	EXPECT_EQ(values.GetCellHeight(), 1u);
	ASSERT_EQ(values.GetColumns(), 1u);
	ASSERT_EQ(values.GetRows(), 1u);
	EXPECT_EQ(values.GetValue(0, 0), 12345);
	EXPECT_EQ(t.GetPatchWidth(), 2u);
	EXPECT_EQ(t.GetPatchHeight(), 2u);
	EXPECT_EQ(t.GetTileSize(), 1u);

	// Material slots: the two stored, then new ones from the manager up to ten.
	ASSERT_EQ(t.GetMaterialCount(), 2u);
	const L_TerrainMaterialSlot& slot0 = t.GetMaterialSlot(0);
	EXPECT_EQ(slot0.stageCount, 2u);
	EXPECT_EQ(slot0.stageLayer[0], 0);
	EXPECT_EQ(slot0.stageSet[0], 0);
	EXPECT_EQ(slot0.stageLayer[1], 1);
	EXPECT_EQ(slot0.stageSet[1], -1);
	const L_TerrainMaterialSlot& slot1 = t.GetMaterialSlot(1);
	EXPECT_EQ(slot1.stageCount, 1u);
	EXPECT_EQ(slot1.stageLayer[0], -1);
	EXPECT_EQ(slot1.stageSet[0], 0);
	ASSERT_NE(L_MaterialManager::GetMaterial(slot0.material), nullptr);
	ASSERT_NE(L_MaterialManager::GetMaterial(slot1.material), nullptr);
	EXPECT_TRUE(*L_MaterialManager::GetMaterial(slot0.material) == first);
	EXPECT_TRUE(*L_MaterialManager::GetMaterial(slot1.material) == second);
	HLMATERIAL fresh = L_MaterialManager::CreateMaterial();
	ASSERT_NE(fresh, nullptr);
	for (uint32_t n = 2; n < TerrainMaterialSlotCount; ++n)
	{
		SCOPED_TRACE(n);
		EXPECT_EQ(t.GetMaterialSlot(n).stageCount, 0u);
		ASSERT_NE(L_MaterialManager::GetMaterial(t.GetMaterialSlot(n).material), nullptr);
		EXPECT_TRUE(*L_MaterialManager::GetMaterial(t.GetMaterialSlot(n).material) == *L_MaterialManager::GetMaterial(fresh));
	}
	L_MaterialManager::ReleaseMaterial(fresh);

	// The whole section was read, and nothing less loads.
	uint64_t remaining = 1;
	ASSERT_TRUE(file.GetRemaining(remaining));
	EXPECT_EQ(remaining, 0u);
	section.pop_back();
	L_Terrain shorter;
	L_File cut;
	ASSERT_TRUE(cut.OpenMemory(section.data(), section.size(), false));
	EXPECT_FALSE(shorter.Load(cut));
}
