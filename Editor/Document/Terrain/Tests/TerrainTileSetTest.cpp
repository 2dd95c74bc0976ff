// The terrain tileset: what each version of the set file holds, the tile types its kinds
// give, the variants and their weights, and files that must fail without harm. The files are
// written here byte by byte, so a reader and a writer that share a fault cannot agree.
#include "CTerrainTileSet.h"
#include "MemoryArchive.h"
#include "TileSetFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const std::vector<TextureRecord> TexturesAB = {{"Sand", 'A'}, {"Grass", 'B'}};
} // namespace

TEST(TerrainTileSetTest, KindsGiveTheirTileTypesSortedByKey)
{
	const struct
	{
		std::vector<TextureRecord> textures;
		std::vector<std::string> kinds;
		size_t types;
	} cases[] = {
		{TexturesAB, {"Primary", "Binary_AB"}, 16},
		{TexturesAB, {"Primary", "Binary_AB", "Xeno"}, 16}, // an unknown kind adds none
		{{{"Sand", 'A'}, {"Grass", 'B'}, {"Rock", 'C'}}, {"Ternary_ABC"}, 36},
		{TexturesAB, {}, 0},
	};
	for (const auto& c : cases)
	{
		MemoryArchive sets;
		sets.Add("Set.ter", SetFile(1, c.textures, c.kinds));
		ListedTextures none({});
		CTerrainTileSet set;
		ASSERT_TRUE(set.LoadTextures(L_String("Set"), &sets, none));
		ASSERT_EQ(set.GetTileTypes().size(), c.types) << c.kinds.size();
		for (size_t n = 1; n < set.GetTileTypes().size(); ++n)
			EXPECT_LT(set.GetTileTypes()[n - 1].key, set.GetTileTypes()[n].key);
	}

	MemoryArchive sets;
	sets.Add("Set.ter", SetFile(1, {{"Grass", 'B'}, {"Sand", 'A'}}, {"Primary", "Binary_AB"}));
	ListedTextures none({});
	CTerrainTileSet set;
	ASSERT_TRUE(set.LoadTextures(L_String("Set.ter"), &sets, none));
	EXPECT_EQ(std::string(set.GetName().GetNarrow()), "Set");
	ASSERT_EQ(set.GetTextures().size(), 2u); // by letter, whatever the file's order
	EXPECT_EQ(set.GetTextures()[0].letter, 'A');
	// Binary pattern 3 is a a b b: UL and UR a, LL and LR b.
	const CTileType* aabb = set.FindTileType(CTileType::MakeKey('A', 'A', 'B', 'B'));
	ASSERT_NE(aabb, nullptr);
	EXPECT_EQ(std::string(aabb->path.GetNarrow()), "Binary_AB\\Set_AABB_00.dds");
	EXPECT_EQ(aabb->textureIndex, -1); // a missing texture fails nothing
	EXPECT_NE(set.FindTileType(CTileType::PrimaryKey('B')), nullptr);
	EXPECT_EQ(set.FindTileType(CTileType::MakeKey('A', 'B', 'B', 'A')) != nullptr, true);
	EXPECT_EQ(set.FindTileType(CTileType::PrimaryKey('C')), nullptr);
}

TEST(TerrainTileSetTest, EachVersionReadsItsOwnFields)
{
	const struct
	{
		uint32_t version;
		int32_t number;
		const char* title;
		const char* secondName;
		uint32_t firstValue, secondValue;
	} cases[] = {
		{1, -1, "", "", 0, 0},
		{2, -1, "", "Grass_Detail", 101, 0},
		{3, -1, "", "Grass_Detail", 101, 201},
		{4, 7, "Seven", "Grass_Detail", 101, 201},
	};
	for (const auto& c : cases)
	{
		MemoryArchive sets;
		sets.Add("Set.ter", SetFile(c.version, TexturesAB, {"Primary"}));
		std::vector<CTileSetTexture> textures;
		ASSERT_TRUE(CTerrainTileSet::ReadFromFile(L_String("Set"), textures, &sets)) << c.version;
		ASSERT_EQ(textures.size(), 2u);
		EXPECT_EQ(std::string(textures[1].name.GetNarrow()), "Grass");
		EXPECT_EQ(textures[1].letter, 'B');
		EXPECT_EQ(std::string(textures[1].secondName.GetNarrow()), c.secondName) << c.version;
		EXPECT_EQ(textures[1].firstValue, c.firstValue) << c.version;
		EXPECT_EQ(textures[1].secondValue, c.secondValue) << c.version;

		ListedTextures none({});
		CTerrainTileSet set;
		ASSERT_TRUE(set.LoadTextures(L_String("Set"), &sets, none));
		EXPECT_EQ(set.GetNumber(), c.number);
		EXPECT_EQ(std::string(set.GetTitle().GetNarrow()), c.title);
	}
}

TEST(TerrainTileSetTest, VariantsShareTheWeightsAndKeepTheirOwnTextures)
{
	MemoryArchive sets;
	sets.Add("Set.ter", SetFile(1, TexturesAB, {"Primary"}));
	ListedTextures textures({"Set_AAAA_00.dds", "set_aaaa_02.dds", "Set_AAAA_01.dds", "Set_BBBB_00.dds", "Set_BBBB_01.dds"});
	CTerrainTileSet set;
	ASSERT_TRUE(set.LoadTextures(L_String("Set"), &sets, textures));

	const CTileType* a = set.FindTileType(CTileType::PrimaryKey('A'));
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(a->textureIndex, 0);
	EXPECT_EQ(a->weight, 34u);
	ASSERT_EQ(a->variants.size(), 2u); // in the order found, the type's own file left out
	EXPECT_EQ(a->variants[0].textureIndex, 1);
	EXPECT_EQ(a->variants[1].textureIndex, 2);
	EXPECT_EQ(a->variants[0].key, CTileType::PrimaryKey('A')); // lower-case names key upper-case
	EXPECT_EQ(a->variants[0].weight + a->variants[1].weight, 66u);
	EXPECT_EQ(std::string(a->variants[1].path.GetNarrow()), "Primary\\Set_AAAA_01.dds");

	const CTileType* b = set.FindTileType(CTileType::PrimaryKey('B'));
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(b->weight, 50u);
	ASSERT_EQ(b->variants.size(), 1u);
	EXPECT_EQ(b->variants[0].weight, 50u);

	// The variant choice walks the type, then its variants, by running totals.
	EXPECT_EQ(a->ChooseVariant(0), a);
	EXPECT_EQ(a->ChooseVariant(34), a);
	EXPECT_EQ(a->ChooseVariant(35), &a->variants[0]);
	EXPECT_EQ(a->ChooseVariant(100), &a->variants[1]);
	EXPECT_EQ(a->ChooseVariant(101), nullptr);
}

TEST(TerrainTileSetTest, BadFilesFailAndLeaveTheSetEmpty)
{
	std::vector<std::vector<uint8_t>> files;
	files.push_back(SetBytes().U32(0).U32(0).U32(0).bytes);
	files.push_back(SetBytes().U32(5).U32(0).U32(0).bytes);
	files.push_back(SetBytes().U32(1).U32(0xFFFFFFFFu).bytes); // textures the file cannot hold
	files.push_back(SetBytes().U32(1).U32(0).U32(0xFFFFFFFFu).bytes); // kinds
	files.push_back(SetBytes().U32(4).U32(1).Byte(1).U32(0xFFFFFFFFu).bytes); // a title too long
	// Every truncation of a good version-4 file.
	const std::vector<uint8_t> good = SetFile(4, TexturesAB, {"Primary", "Binary_AB"});
	for (size_t size = 0; size < good.size(); ++size)
		files.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(size));

	for (size_t n = 0; n < files.size(); ++n)
	{
		MemoryArchive sets;
		sets.Add("Set.ter", files[n]);
		ListedTextures none({});
		CTerrainTileSet set;
		EXPECT_FALSE(set.LoadTextures(L_String("Set"), &sets, none)) << n;
		EXPECT_TRUE(set.GetTileTypes().empty()) << n;
		EXPECT_TRUE(set.GetTextures().empty()) << n;
		EXPECT_EQ(set.GetNumber(), -1) << n;
	}

	MemoryArchive sets;
	sets.Add("Set.ter", good);
	ListedTextures none({});
	CTerrainTileSet set;
	EXPECT_TRUE(set.LoadTextures(L_String("Set"), &sets, none));
	EXPECT_FALSE(set.LoadTextures(L_String("Missing"), &sets, none));
	EXPECT_TRUE(set.GetTileTypes().empty()); // a failed load leaves nothing of the last
	std::vector<CTileSetTexture> textures{CTileSetTexture{}};
	EXPECT_FALSE(CTerrainTileSet::ReadFromFile(L_String("Missing"), textures, &sets));
	EXPECT_TRUE(textures.empty());
}
