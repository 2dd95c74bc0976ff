// Switching tilesets on a world of the sample content's "Grassland" set (Sand A, Grass G) to
// its "Rocky" set (Rock B, Grass G): the wizard's pages and mapping, the switch and the remap
// of letters and textures, a target that cannot be read, and the history after a switch.
#include "TerrainDocument.h"

#include "ProgressSink.h"
#include "SwitchTilesetsModel.h"
#include "TerrainStrokes.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{
// What the progress window would show: each stage's text, and "end".
class ProgressRecorder : public ProgressSink
{
public:
	void Begin(const char16_t*, uint32_t) override {}
	void Stage(uint32_t, const char16_t* text) override { shown.emplace_back(text); }
	void End() override { shown.emplace_back(u"end"); }

	std::vector<std::u16string> shown;
};
} // namespace

class SwitchTilesetsTest : public TerrainDocumentTest
{
protected:
	void SetUp() override
	{
		TerrainDocumentTest::SetUp();
		m_prompts.answers.defaultTile = 'G';
		m_terrain = &NewWorld(16);
		m_tile = m_terrain->GetTextureLayerWidth(0);
		ASSERT_NE(Document().GetTileSet(), nullptr);
		// New gives every corner the default tile and every tile its texture.
		const CTileType* grass = Document().GetTileSet()->FindTileType(CTileType::PrimaryKey('G'));
		ASSERT_NE(grass, nullptr);
		ASSERT_GE(grass->textureIndex, 0);
		for (uint32_t y = 0; y < m_terrain->GetHeightInVertices(); y += m_tile)
			for (uint32_t x = 0; x < m_terrain->GetWidth(); x += m_tile)
				ASSERT_EQ(Letter(x, y), 'G');
		ASSERT_EQ(m_terrain->GetLayerTexture(0, m_tile, m_tile), grass->textureIndex);
	}

	uint8_t Letter(uint32_t x, uint32_t y) const { return m_terrain->GetTileTable().GetTileType(x, y); }
	int32_t RockyTarget(const SwitchTilesetsModel& model) const
	{
		for (size_t n = 0; n < model.GetTargetNames().size(); ++n)
			if (std::string(model.GetTargetNames()[n].GetNarrow()) == "Rocky")
				return int32_t(n);
		return -1;
	}
	// The corner (x, y) painted with Sand through a stroke.
	void PaintSand(uint32_t x, uint32_t y)
	{
		Document().SetPaintTexture('A', nullptr);
		Document().GetFootprint().Clear();
		Document().GetFootprint().Append({1.0f, int32_t(x + y * m_terrain->GetWidth()), int32_t(x), int32_t(y), 0});
		RecordPaintTextures(Document(), false);
	}

	void TearDown() override
	{
		SetProgressSink(nullptr);
		TerrainDocumentTest::TearDown();
	}

	L_Terrain* m_terrain = nullptr;
	uint32_t m_tile = 0;
};

TEST_F(SwitchTilesetsTest, FinishWaitsForEveryRowAndMapsByName)
{
	SwitchTilesetsModel model(Document());
	ASSERT_TRUE(model.HasSource());
	EXPECT_EQ(std::string(model.GetSourceName().GetNarrow()), "Grassland");
	EXPECT_FALSE(model.CanGoNext());
	const int32_t rocky = RockyTarget(model);
	ASSERT_GE(rocky, 0);
	model.SelectTarget(rocky);
	EXPECT_TRUE(model.CanGoNext());
	model.ShowPage2();
	ASSERT_EQ(model.GetRowCount(), 2u);
	ASSERT_EQ(model.GetTargetTextures().size(), 2u);
	TilesetMapping mapping;
	EXPECT_FALSE(model.CanFinish());
	EXPECT_FALSE(model.Finish(mapping));
	model.ChooseRow(0, 0); // Sand -> Rock
	EXPECT_FALSE(model.CanFinish());
	model.ChooseRow(1, 1); // Grass -> Grass
	ASSERT_TRUE(model.Finish(mapping));
	ASSERT_EQ(mapping.size(), 2u);
	EXPECT_EQ(mapping[0], std::make_pair(uint8_t('A'), uint8_t('B')));
	EXPECT_EQ(mapping[1], std::make_pair(uint8_t('G'), uint8_t('G')));

	// Back and forth without a change keeps the rows; another target rebuilds them.
	model.ShowPage2();
	EXPECT_EQ(model.GetRowChoice(0), 0);
	model.SelectTarget(rocky == 0 ? 1 : 0);
	model.ShowPage2();
	EXPECT_EQ(model.GetRowChoice(0), -1);
	EXPECT_FALSE(model.CanFinish());
}

TEST_F(SwitchTilesetsTest, NamesMatchWithoutRegardToCase)
{
	const std::vector<CTileSetTexture> source = {{L_String("Sand"), 'A', {}, 0, 0}, {L_String("Grass"), 'G', {}, 0, 0}};
	const std::vector<CTileSetTexture> target = {{L_String("ROCK"), 'B', {}, 0, 0}, {L_String("grass"), 'G', {}, 0, 0}};
	TilesetMapping mapping;
	ASSERT_TRUE(SwitchTilesetsModel::MapByNames(source, target,
		{{L_String("SAND"), L_String("rock")}, {L_String("grass"), L_String("Grass")}}, mapping));
	EXPECT_EQ(mapping, (TilesetMapping{{'A', 'B'}, {'G', 'G'}}));
	EXPECT_FALSE(SwitchTilesetsModel::MapByNames(source, target, {{L_String("Snow"), L_String("rock")}}, mapping));
}

TEST_F(SwitchTilesetsTest, TheSwitchRemapsLettersAndTexturesAndStartsTheHistoryAgain)
{
	PaintSand(2 * m_tile, 2 * m_tile);
	ASSERT_TRUE(Document().GetHistory().CanUndo());
	Document().SetModifiedFlag(false);
	ProgressRecorder progress;
	SetProgressSink(&progress);
	ASSERT_TRUE(SwitchTilesets(Document(), L_String("Rocky"), {{'A', 'B'}, {'G', 'G'}}, nullptr));
	EXPECT_EQ(progress.shown, (std::vector<std::u16string>{u"Loading the tileset", u"Replacing the tiles", u"end"}));
	const CTerrainTileSet* rocky = Document().GetTileSet();
	ASSERT_NE(rocky, nullptr);
	EXPECT_EQ(std::string(rocky->GetName().GetNarrow()), "Rocky");
	EXPECT_EQ(std::string(m_terrain->GetTextureSetName().GetNarrow()), "Rocky");
	EXPECT_EQ(Letter(2 * m_tile, 2 * m_tile), 'B');
	EXPECT_EQ(Letter(m_tile, m_tile), 'G');
	// Rocky has only primary tiles: a tile of rock and grass has none and shows no texture.
	EXPECT_EQ(m_terrain->GetLayerTexture(0, 2 * m_tile, 2 * m_tile), -1);
	EXPECT_EQ(m_terrain->GetLayerTexture(0, 5 * m_tile, 5 * m_tile), rocky->FindTileType(CTileType::PrimaryKey('G'))->textureIndex);
	EXPECT_TRUE(Document().IsModified());
	EXPECT_FALSE(Document().GetHistory().CanUndo());
}

TEST_F(SwitchTilesetsTest, TheRemapDrawsVariantsInTileOrderAndLeavesUnknownKeysWithoutTexture)
{
	PaintSand(2 * m_tile, 2 * m_tile);
	constexpr unsigned Seed = 7;
	std::srand(Seed);
	ASSERT_TRUE(SwitchTilesets(Document(), L_String("Rocky"), {{'A', 'B'}, {'G', 'G'}}, nullptr));
	const CTerrainTileSet* rocky = Document().GetTileSet();
	ASSERT_NE(rocky, nullptr);

	// The same draws again, one per tile of a type with variants, rows outer.
	std::srand(Seed);
	size_t unknown = 0;
	std::set<int32_t> grassShown;
	for (uint32_t y = 0; y < m_terrain->GetCellRows(); y += m_tile)
		for (uint32_t x = 0; x < m_terrain->GetCellColumns(); x += m_tile)
		{
			const int32_t texture = m_terrain->GetLayerTexture(0, x, y);
			const CTileType* type = rocky->FindTileType(m_terrain->GetTileTable().GetCornerKey(x, y));
			if (type == nullptr)
			{
				++unknown;
				EXPECT_EQ(texture, -1) << x << "," << y;
				continue;
			}
			const CTileType* chosen = type->variants.empty() ? type : type->ChooseVariant(std::rand() % 100);
			ASSERT_NE(chosen, nullptr);
			EXPECT_EQ(texture, chosen->textureIndex) << x << "," << y;
			if (type->key == CTileType::PrimaryKey('G'))
				grassShown.insert(texture);
		}
	// The sand corner's four tiles mix rock and grass, which Rocky has no tiles for.
	EXPECT_EQ(unknown, 4u);
	ASSERT_FALSE(rocky->FindTileType(CTileType::PrimaryKey('G'))->variants.empty());
	EXPECT_EQ(grassShown.size(), 2u) << "both of Grass's textures are drawn";
}

TEST_F(SwitchTilesetsTest, AnUnreadableTargetChangesNothing)
{
	PaintSand(2 * m_tile, 2 * m_tile);
	const CTerrainTileSet* before = Document().GetTileSet();
	const int32_t texture = m_terrain->GetLayerTexture(0, 2 * m_tile, 2 * m_tile);
	ProgressRecorder progress;
	SetProgressSink(&progress);
	EXPECT_FALSE(SwitchTilesets(Document(), L_String("NoSuchSet"), {{'A', 'B'}}, nullptr));
	EXPECT_EQ(progress.shown, (std::vector<std::u16string>{u"Loading the tileset", u"end"}));
	EXPECT_EQ(Document().GetTileSet(), before);
	EXPECT_EQ(Letter(2 * m_tile, 2 * m_tile), 'A');
	EXPECT_EQ(m_terrain->GetLayerTexture(0, 2 * m_tile, 2 * m_tile), texture);
	EXPECT_TRUE(Document().GetHistory().CanUndo());
}

TEST_F(SwitchTilesetsTest, AnEmptyMappingTurnsEveryCornerIntoLetterZero)
{
	ASSERT_TRUE(SwitchTilesets(Document(), L_String("Rocky"), {}, nullptr));
	for (uint32_t y = 0; y < m_terrain->GetHeightInVertices(); y += m_tile)
		for (uint32_t x = 0; x < m_terrain->GetWidth(); x += m_tile)
			ASSERT_EQ(Letter(x, y), 0);
	EXPECT_EQ(m_terrain->GetLayerTexture(0, 0, 0), -1);
}
