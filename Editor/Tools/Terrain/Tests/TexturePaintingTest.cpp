// Texture painting on a small world with tilesets made here: the tiles a painted corner
// touches, the fix-up of neighbours when the set lacks a transition, the limits that make a
// painting fail without a trace on the terrain, border corners, selections, Undo, and the
// variants drawn from the document's generator.
#include "TerrainDocument.h"

#include "CPaintTexturesAction.h"
#include "MemoryArchive.h"
#include "TerrainStrokes.h"
#include "TileSetFixtures.h"

#include <memory>
#include <string>

namespace
{
constexpr int32_t WorldCells = 32;

// A snapshot of the terrain with one entry per tile corner, row by row; the defaulted equality
// lets a test compare the whole terrain in one expectation.
struct TileState
{
	std::vector<uint8_t> letters;
	std::vector<int32_t> textures;
	bool operator==(const TileState&) const = default;
};
} // namespace

class TexturePaintingTest : public TerrainDocumentTest
{
protected:
	void SetUp() override
	{
		TerrainDocumentTest::SetUp();
		m_terrain = &NewWorld(WorldCells);
		// The spacing in vertices between tile corners. Tests give positions as multiples of it,
		// so they don't depend on its value.
		m_tile = m_terrain->GetTextureLayerWidth(0);
	}

	// A set "T" of the letters and kinds whose every tile file exists (numbered by place),
	// with extra variant files; the whole terrain is then letter A.
	void UseSet(const std::vector<TextureRecord>& textures, const std::vector<std::string>& kinds,
		const std::vector<std::string>& variants = {})
	{
		MemoryArchive sets;
		sets.Add("T.ter", SetFile(1, textures, kinds));
		std::vector<CTileSetTexture> records;
		for (const TextureRecord& texture : textures)
			records.push_back({L_String(texture.name.c_str()), uint8_t(texture.letter), {}, 0, 0});
		// The listed names have the form "T_" + pattern + "_00.dds", for instance T_BBBB_00.dds. A
		// kind left out of the list has no files here, which is how a test takes a transition
		// away.
		std::vector<std::string> names;
		std::vector<L_String> patterns;
		for (const std::string& kind : kinds)
		{
			CTerrainTileSet::KindPatterns(L_String(kind.c_str()), records, patterns);
			for (const L_String& pattern : patterns)
				names.push_back(std::string("T_") + pattern.GetNarrow() + "_00.dds");
		}
		names.insert(names.end(), variants.begin(), variants.end());
		ListedTextures source(names);
		auto set = std::make_unique<CTerrainTileSet>();
		ASSERT_TRUE(set->LoadTextures(L_String("T"), &sets, source));
		Document().SetTileSet(std::move(set));
		// The set has to be handed to the document first: the local pointer is empty after the
		// move, so the set is read back from the document to cover the terrain with letter A.
		Document().GetEditContext().RandomizeTileVariants(*Document().GetTileSet(), 'A');
	}

	uint32_t Vertex(uint32_t x, uint32_t y) const { return x + y * m_terrain->GetWidth(); }
	uint8_t Letter(uint32_t x, uint32_t y) const { return m_terrain->GetTileTable().GetTileType(x, y); }
	uint32_t Key(uint32_t x, uint32_t y) const
	{
		// The key takes the corners of the row at y + m_tile first, left then right, then those of
		// the row at y. A lone B at (x, y) is thus the third letter for the tile starting there,
		// AABA, and the second for the tile one step back on both axes, ABAA.
		return CTileType::MakeKey(Letter(x, y + m_tile), Letter(x + m_tile, y + m_tile), Letter(x, y), Letter(x + m_tile, y));
	}
	int32_t Texture(uint32_t x, uint32_t y) const { return m_terrain->GetLayerTexture(0, x, y); }
	int32_t TypeTexture(uint32_t key) const
	{
		const CTileType* type = m_document->GetTileSet()->FindTileType(key);
		// -2 marks a key with no tile type, which ExpectEveryTileDrawn checks before it compares
		// textures.
		return type != nullptr ? type->textureIndex : -2;
	}

	TileState State() const
	{
		TileState state;
		// The loops run over every corner, including the last row and column, where a letter is
		// kept although no full tile need start there.
		for (uint32_t y = 0; y < m_terrain->GetHeightInVertices(); y += m_tile)
			for (uint32_t x = 0; x < m_terrain->GetWidth(); x += m_tile)
			{
				state.letters.push_back(Letter(x, y));
				state.textures.push_back(Texture(x, y));
			}
		return state;
	}

	// Every tile of the grid has a tile type and shows its texture.
	void ExpectEveryTileDrawn() const
	{
		// The bound is y + m_tile because Key reads the corner one tile further on. The check
		// accepts only the type's own texture, so it suits sets loaded without variant files.
		for (uint32_t y = 0; y + m_tile < m_terrain->GetHeightInVertices(); y += m_tile)
			for (uint32_t x = 0; x + m_tile < m_terrain->GetWidth(); x += m_tile)
			{
				ASSERT_NE(TypeTexture(Key(x, y)), -2) << x << "," << y;
				EXPECT_EQ(Texture(x, y), TypeTexture(Key(x, y))) << x << "," << y;
			}
	}

	void Paint(char letter, std::vector<std::pair<uint32_t, uint32_t>> corners)
	{
		Document().SetPaintTexture(uint8_t(letter), nullptr);
		CBrushFootprint& footprint = Document().GetFootprint();
		// The document's footprint outlives the call, so without clearing it the corners of an
		// earlier Paint would be painted again with the new letter.
		footprint.Clear();
		for (const auto& [x, y] : corners)
			footprint.Append({1.0f, int32_t(Vertex(x, y)), int32_t(x), int32_t(y), 0});
		RecordPaintTextures(Document(), false);
	}

	CPaintTexturesAction* LastAction()
	{
		// The result is null when the current history entry is not a texture painting, so tests
		// assert on it before using it.
		return dynamic_cast<CPaintTexturesAction*>(CUndoHistory::EntryOf(Document().GetHistory().GetCurrentNode()));
	}

	L_Terrain* m_terrain = nullptr;
	uint32_t m_tile = 0;
};

TEST_F(TexturePaintingTest, AnAvailableTransitionRetexturesOnlyTheCornersFourTiles)
{
	UseSet({{"Sand", 'A'}, {"Grass", 'B'}}, {"Primary", "Binary_AB"});
	const TileState before = State();
	const uint32_t x = 2 * m_tile, y = 3 * m_tile;
	Paint('B', {{x, y}});
	EXPECT_EQ(Letter(x, y), 'B');
	ExpectEveryTileDrawn();
	EXPECT_EQ(Texture(x, y), TypeTexture(CTileType::MakeKey('A', 'A', 'B', 'A')));
	EXPECT_EQ(Texture(x - m_tile, y - m_tile), TypeTexture(CTileType::MakeKey('A', 'B', 'A', 'A')));
	TileState after = State();
	size_t changedLetters = 0, changedTextures = 0;
	// Counting the differences over the whole terrain also proves that nothing else moved: one
	// letter changes, and the four tiles sharing that corner change texture.
	for (size_t n = 0; n < after.letters.size(); ++n)
	{
		changedLetters += after.letters[n] != before.letters[n];
		changedTextures += after.textures[n] != before.textures[n];
	}
	EXPECT_EQ(changedLetters, 1u);
	EXPECT_EQ(changedTextures, 4u);
	ASSERT_NE(LastAction(), nullptr);
	EXPECT_TRUE(LastAction()->Painted());
	EXPECT_TRUE(Document().IsModified());
}

TEST_F(TexturePaintingTest, AMissingThreeLetterTileMakesTheNeighboursGiveWay)
{
	UseSet({{"Sand", 'A'}, {"Grass", 'B'}, {"Rock", 'C'}}, {"Primary", "Binary_AB", "Binary_AC", "Binary_BC"});
	const uint32_t x = 3 * m_tile, y = 3 * m_tile;
	Paint('B', {{x, y}});
	// The tiles starting at (x, y) and (x, y - m_tile) would now hold A, B and C together, and the
	// set has kinds of at most two letters. The new C must stay, so the older B has to go.
	Paint('C', {{x + m_tile, y}});
	ASSERT_TRUE(LastAction()->Painted());
	EXPECT_EQ(Letter(x + m_tile, y), 'C');
	ExpectEveryTileDrawn();
	// The painter can only have made it by changing corners it was not given.
	EXPECT_NE(Letter(x, y), 'B');
}

TEST_F(TexturePaintingTest, AFailedFixUpLeavesTheTerrainAsItWasButIsRecorded)
{
	// Without transitions every painted inner corner queues four tiles; ten of them overflow.
	UseSet({{"Sand", 'A'}, {"Grass", 'B'}}, {"Primary"});
	const TileState before = State();
	const uint32_t entries = Document().GetHistory().GetEntries().GetCount();
	std::vector<std::pair<uint32_t, uint32_t>> corners;
	// The corners lie at 1, 3 and 5 tiles across and 1, 3, 5 and 7 down. Being two apart, no two
	// share a tile, so the twelve of them queue 48 tiles.
	for (uint32_t n = 1; n <= 3; ++n)
		for (uint32_t m = 1; m <= 4; ++m)
			corners.emplace_back(2 * n * m_tile - m_tile, 2 * m * m_tile - m_tile);
	Paint('B', corners);
	EXPECT_EQ(State(), before);
	// The failed painting still adds one history entry, and Painted() on that entry tells it from
	// one that changed the terrain.
	EXPECT_EQ(Document().GetHistory().GetEntries().GetCount(), entries + 1);
	ASSERT_NE(LastAction(), nullptr);
	EXPECT_FALSE(LastAction()->Painted());
	EXPECT_EQ(Document().GetEditContext().GetPaintedMarks().GetSetCount(), 0u);
}

TEST_F(TexturePaintingTest, ABorderCornerIsPaintedWithoutFixUp)
{
	UseSet({{"Sand", 'A'}, {"Grass", 'B'}}, {"Primary", "Binary_AB"});
	Paint('B', {{0, 2 * m_tile}});
	EXPECT_EQ(Letter(0, 2 * m_tile), 'B');
	// A corner at x = 0 touches only two tiles. It is the third letter of the tile starting at it,
	// AABA, and the first of the tile one row back, BAAA.
	EXPECT_EQ(Texture(0, 2 * m_tile), TypeTexture(CTileType::MakeKey('A', 'A', 'B', 'A')));
	EXPECT_EQ(Texture(0, m_tile), TypeTexture(CTileType::MakeKey('B', 'A', 'A', 'A')));
	ExpectEveryTileDrawn();
}

TEST_F(TexturePaintingTest, ASelectionPaintsOnlyItsCornersAndOffGridVerticesAreSkipped)
{
	UseSet({{"Sand", 'A'}, {"Grass", 'B'}}, {"Primary", "Binary_AB"});
	const uint32_t x = 4 * m_tile, y = 4 * m_tile;
	Document().GetVertexSelection().Select({1.0f, int32_t(Vertex(x, y)), int32_t(x), int32_t(y), 0});
	// This vertex sits one step beside a tile corner, so it has no letter of its own to paint and
	// must be passed over without stopping the stroke.
	Document().GetVertexSelection().Select({1.0f, int32_t(Vertex(x + 1, y)), int32_t(x + 1), int32_t(y), 0});
	// With a selection present the footprint's corners are ignored, so both of these must still
	// read A afterwards.
	Paint('B', {{m_tile, m_tile}, {2 * m_tile, m_tile}});
	EXPECT_EQ(Letter(x, y), 'B');
	EXPECT_EQ(Letter(m_tile, m_tile), 'A');
	EXPECT_EQ(Letter(2 * m_tile, m_tile), 'A');
	ExpectEveryTileDrawn();
}

TEST_F(TexturePaintingTest, UndoRestoresLettersTexturesAndThePaintLetter)
{
	UseSet({{"Sand", 'A'}, {"Grass", 'B'}, {"Rock", 'C'}}, {"Primary", "Binary_AB", "Binary_AC", "Binary_BC"});
	const uint32_t x = 3 * m_tile, y = 3 * m_tile;
	Paint('B', {{x, y}});
	const TileState before = State();
	Paint('C', {{x + m_tile, y}, {x + m_tile, y + m_tile}});
	const TileState painted = State();
	ASSERT_NE(painted, before);
	// The paint letter is moved off C and the modified flag cleared, so that the checks after Undo
	// can only pass if Undo itself sets both.
	Document().SetPaintTexture('A', nullptr);
	Document().SetModifiedFlag(false);
	ASSERT_TRUE(Document().GetHistory().CanUndo());
	Document().GetHistory().OnEditUndo();
	EXPECT_EQ(State(), before);
	EXPECT_EQ(Document().GetPaintTexture(), 'C');
	EXPECT_EQ(Document().GetPaintTextureEntry(), Document().GetTileSet()->FindTileType(CTileType::PrimaryKey('C')));
	EXPECT_TRUE(Document().IsModified());
	ASSERT_TRUE(Document().GetHistory().CanRedo());
	Document().GetHistory().OnEditRedo();
	// Only the letters are compared after Redo; the textures are left out of this expectation.
	EXPECT_EQ(State().letters, painted.letters);
}

TEST_F(TexturePaintingTest, VariantsComeFromTheDocumentsGenerator)
{
	UseSet({{"Sand", 'A'}, {"Grass", 'B'}}, {"Primary", "Binary_AB"},
		{"T_BBBB_01.dds", "T_BBBB_02.dds", "T_BBBB_03.dds"});
	std::vector<std::pair<uint32_t, uint32_t>> block;
	// Corners 2 to 6 on both axes make 25 painted corners, which enclose 4 by 4 tiles whose
	// corners are all B.
	for (uint32_t y = 2; y <= 6; ++y)
		for (uint32_t x = 2; x <= 6; ++x)
			block.emplace_back(x * m_tile, y * m_tile);
	Document().GetRandom().Seed(77);
	Paint('B', block);
	const TileState first = State();
	ASSERT_TRUE(Document().GetHistory().CanUndo());
	Document().GetHistory().OnEditUndo();
	// Undo brings back the same starting terrain and the seed the same generator state, so the
	// second stroke must draw the same variants. Without reseeding, the draws would go on from
	// where the first stroke left off.
	Document().GetRandom().Seed(77);
	Paint('B', block);
	EXPECT_EQ(State(), first);
	// The inner tiles are all B: each shows the type's texture or one of its variants.
	const CTileType* b = Document().GetTileSet()->FindTileType(CTileType::PrimaryKey('B'));
	ASSERT_EQ(b->variants.size(), 3u);
	bool variantShown = false;
	// The loops stop before 6 because the tile starting at 5 already reaches corner 6; a tile
	// starting at 6 would have corners outside the block.
	for (uint32_t y = 2; y < 6; ++y)
		for (uint32_t x = 2; x < 6; ++x)
		{
			const int32_t texture = Texture(x * m_tile, y * m_tile);
			bool known = texture == b->textureIndex;
			for (const CTileType& variant : b->variants)
				known = known || texture == variant.textureIndex;
			EXPECT_TRUE(known) << x << "," << y;
			variantShown = variantShown || texture != b->textureIndex;
		}
	// At least one of the sixteen tiles must differ from the type's own texture, or a painter that
	// ignored variants would pass. The fixed seed keeps the outcome repeatable.
	EXPECT_TRUE(variantShown);
}
