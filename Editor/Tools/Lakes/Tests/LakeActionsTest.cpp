/*
 * Runs lake edits on a small world and compares the terrain and the lakes before an edit, after it
 * and after its undo. A test cuts a hollow, lays a footprint over it and lets the brush make lake
 * 1 from it, with the inner vertices as members and the border as shore. The edit under test then
 * goes through the document's history, straight through an action's Do and Undo, or, for a
 * placement, through a repair object. The vertices' water words and the lake manager's own lists
 * both describe a lake, so an undo has to put back both.
 */
#include "CLakeTool.h"
#include "LakeActions.h"
#include "LakeFixture.h"
#include "ObjectActions.h"
#include "TerrainHeightActions.h"

namespace
{
// Heights and water words of every vertex.
std::vector<std::pair<float, uint32_t>> Water(const L_Terrain& terrain)
{
	// Taking the whole terrain, not just the footprint, shows a change that strays outside the
	// lake. Heights compare exactly, so an undo has to put back the same floats.
	std::vector<std::pair<float, uint32_t>> out;
	for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
		out.emplace_back(terrain.GetVertex(n)->height, terrain.GetVertex(n)->water);
	return out;
}

class LakeActionsTest : public LakeDocumentTest
{
protected:
	void SetUp() override
	{
		LakeDocumentTest::SetUp();
		InstallLakeRepair();
	}
	void TearDown() override
	{
		// Both makers are cleared before the base tears down, since one left set would reach tests
		// that run later.
		SetTerrainLakeRepairMaker(nullptr);
		SetPlacementLakeRepairMaker(nullptr);
		LakeDocumentTest::TearDown();
	}
	CUndoHistory& History() { return Document().GetHistory(); }
};

TEST_F(LakeActionsTest, UndoingPaintLakesReleasesTheLakeItMadeAndRestoresEveryVertex)
{
	L_Terrain& terrain = Ground(4, 12, 4, 12, 2.0f);
	const std::vector<uint8_t> before = VertexBytes(terrain);
	Footprint(5, 10, 5, 10);
	Document().GetBrush().rate = 0.5f; // the bed is carved too
	MakeLakeFromBrush(Document(), false);
	MakeLakeFromBrush(Document(), true); // the stroke's second tick grows the same lake
	ASSERT_EQ(Lakes().GetLakesInUse().size(), 1u);
	EXPECT_FLOAT_EQ(terrain.GetVertexHeightXY(7, 7), 0.5f);
	// One undo takes back both brush calls, as the second joined the first's step; with a step for
	// each tick the lake would still stand here.
	History().OnEditUndo();
	EXPECT_TRUE(Lakes().GetLakesInUse().empty());
	EXPECT_EQ(VertexBytes(terrain), before);
	History().OnEditRedo();
	ASSERT_NE(Lakes().GetLake(1), nullptr);
	// The 6 x 6 footprint less its 20 border vertices leaves 16 members.
	EXPECT_EQ(Lakes().GetLake(1)->Members().size(), 16u);
}

TEST_F(LakeActionsTest, UndoingAMergeBringsTheAbsorbedLakeBack)
{
	L_Terrain& terrain = Ground(1, 15, 1, 15, 2.0f);
	Footprint(1, 6, 1, 6);
	MakeLakeFromBrush(Document(), false);
	Footprint(9, 14, 9, 14);
	// With lake 1 no longer listed as touched, this footprint starts a lake of its own, which gets
	// id 2.
	Document().GetTouchedLakes().clear();
	MakeLakeFromBrush(Document(), false);
	// Name and level are set past the history, so the next undo takes back the merge alone and
	// must restore values that a newly made lake would not have.
	Lakes().GetLake(2)->SetName(L_String("East"));
	Lakes().GetLake(2)->SetWaterLevel(1.25f);
	const auto water = Water(terrain);
	// Columns and rows 4..11 overlap the members of both lakes, 2..5 and 10..13.
	Footprint(4, 11, 4, 11);
	Document().GetTouchedLakes() = {1, 2};
	MakeLakeFromBrush(Document(), false);
	ASSERT_EQ(Lakes().GetLake(2), nullptr);
	History().OnEditUndo();
	ASSERT_NE(Lakes().GetLake(2), nullptr);
	EXPECT_EQ(Lakes().GetLake(2)->GetName(), L_String("East"));
	EXPECT_FLOAT_EQ(Lakes().GetLake(2)->GetWaterLevel(), 1.25f);
	EXPECT_EQ(Lakes().GetLake(2)->Members().size(), 16u);
	EXPECT_EQ(Water(terrain), water);
}

TEST_F(LakeActionsTest, SetWaterLevelRaisesTheShoreAndUndoPutsItBack)
{
	L_Terrain& terrain = Ground(4, 12, 4, 12, 2.0f);
	Footprint(5, 10, 5, 10);
	MakeLakeFromBrush(Document(), false);
	const auto water = Water(terrain);
	CSetWaterLevelAction action;
	action.Init(Document(), 1, 4.0f);
	ASSERT_TRUE(action.Do());
	// Vertex (5, 7) is on the footprint's border and so is shore; at 2 it would lie under a level
	// of 4, so it is raised to 0.5 above it.
	EXPECT_FLOAT_EQ(terrain.GetVertexHeightXY(5, 7), 4.5f);
	EXPECT_FLOAT_EQ(Lakes().GetLake(1)->GetWaterLevel(), 4.0f);
	ASSERT_TRUE(action.Undo());
	EXPECT_EQ(Water(terrain), water);
	EXPECT_FLOAT_EQ(Lakes().GetLake(1)->GetWaterLevel(), 1.5f);
	CSetWaterLevelAction gone;
	gone.Init(Document(), 9, 1.0f);
	EXPECT_FALSE(gone.Do());
}

TEST_F(LakeActionsTest, ChangeLakePropertiesSetsTheStateAndUndoPutsTheOldOneBack)
{
	Ground(4, 12, 4, 12, 2.0f);
	Footprint(5, 10, 5, 10);
	MakeLakeFromBrush(Document(), false);
	CLake state(*Lakes().GetLake(1));
	state.SetName(L_String("Mere"));
	state.SetReflectivity(0.9f);
	state.SetDampening(0.3f);
	CChangeLakePropertiesAction action;
	action.Init(Document(), 1, state);
	// Cleared here so that the flag seen below can come only from Do.
	Document().SetModifiedFlag(false);
	ASSERT_TRUE(action.Do());
	EXPECT_TRUE(Document().IsModified());
	// The reference serves across Do and Undo because the action changes the lake in place; it is
	// not used after the release below.
	const CLake& lake = *Lakes().GetLake(1);
	EXPECT_EQ(lake.GetName(), L_String("Mere"));
	EXPECT_FLOAT_EQ(lake.Look().Reflectivity, 0.9f);
	EXPECT_FLOAT_EQ(lake.GetRipples().dampening, 0.3f);
	EXPECT_EQ(lake.Members().size(), 16u);
	ASSERT_TRUE(action.Undo());
	EXPECT_EQ(lake.GetName(), L_String("Lake 1"));
	EXPECT_FLOAT_EQ(lake.Look().Reflectivity, 0.5f);
	EXPECT_FLOAT_EQ(lake.GetRipples().dampening, 0.05f);
	Lakes().ReleaseLake(Lakes().GetLake(1));
	EXPECT_FALSE(action.Do());
}

TEST_F(LakeActionsTest, RoughenRedoRepeatsAndColourRedoKeepsItsSize)
{
	L_Terrain& terrain = Ground(4, 12, 4, 12, 2.0f);
	Footprint(5, 10, 5, 10);
	MakeLakeFromBrush(Document(), false);
	CRoughenWaterTranslucencyAction roughen;
	roughen.Capture(Document(), 1.0f, 4242);
	ASSERT_TRUE(roughen.Do());
	const auto first = Water(terrain);
	ASSERT_TRUE(roughen.Undo());
	ASSERT_TRUE(roughen.Do());
	EXPECT_EQ(Water(terrain), first);
	bool changed = false;
	for (uint32_t n = 0; n < Document().GetFootprint().GetCount(); ++n)
	{
		// Bits 8 to 15 of the word hold the translucency; 0.01 of 255 is 2.55, cut to 2.
		const uint32_t byte = (terrain.GetVertex(uint32_t(Document().GetFootprint()[n].vertex))->water >> 8) & 0xFF;
		EXPECT_GE(byte, 2u); // never below 0.01
		changed = changed || byte != 127u;
	}
	EXPECT_TRUE(changed);

	terrain.SetHeight(7, 7, 0.5f); // a metre under the water
	CColorLakeBottomAction colour;
	colour.Init(Document(), 1);
	ASSERT_TRUE(colour.Do());
	const uint32_t size = colour.GetSize();
	// 16 cells have 17 vertices a row, so 7 * 17 + 7 is vertex (7, 7).
	EXPECT_NE(terrain.GetVertex(7 * 17 + 7)->diffuse.value, 0xFFFFFFFFu);
	ASSERT_TRUE(colour.Undo());
	EXPECT_EQ(terrain.GetVertex(7 * 17 + 7)->diffuse.value, 0xFFFFFFFFu);
	ASSERT_TRUE(colour.Do());
	// A redo that recorded its vertices a second time would make the action grow.
	EXPECT_EQ(colour.GetSize(), size);
}

TEST_F(LakeActionsTest, AHeightStrokeAcrossAShoreAndItsUndoRestoreEveryRecord)
{
	L_Terrain& terrain = Ground(4, 12, 4, 12, 2.0f);
	Footprint(5, 10, 5, 10);
	MakeLakeFromBrush(Document(), false);
	const auto water = Water(terrain);
	// Lowering the east shore lets the water out over the low ground beyond it.
	Footprint(10, 12, 6, 9);
	// Set after Footprint, which puts the rate back to 0.
	Document().GetBrush().rate = 3.0f;
	Document().GetTouchedLakes() = {1};
	CPaintHeightAction lower;
	lower.Capture(Document(), false);
	ASSERT_TRUE(lower.Do());
	// Column 10 was shore; lowered under the level of 1.5 it becomes a member, and the lake's id
	// reaches column 11.
	EXPECT_EQ(Word(10, 7) & 3u, LakeWord::Member);
	EXPECT_EQ(LakeWord::Id(Word(11, 7)), 1u);
	ASSERT_TRUE(lower.Undo());
	EXPECT_EQ(Water(terrain), water);
	EXPECT_EQ(Lakes().GetLake(1)->Members().size(), 16u);
	EXPECT_EQ(Lakes().GetLake(1)->Shore().size(), 20u);
}

// A terrain-linked placement that raises a wall across a lake splits it; undoing it, as the
// placement does (the fill's records first, then its own, then the lakes), puts back every
// water word, including those of the part the split moved to a new lake.
TEST_F(LakeActionsTest, APlacementThatSplitsALakeUndoesTheSplitWhole)
{
	InstallPlacementLakeRepair();
	L_Terrain& terrain = Ground(2, 14, 5, 8, 2.0f);
	Footprint(2, 14, 5, 8);
	MakeLakeFromBrush(Document(), false);
	const auto water = Water(terrain);
	const size_t members = Lakes().GetLake(1)->Members().size();

	std::unique_ptr<CPlacementLakeRepair> repair = MakePlacementLakeRepair(Document());
	ASSERT_NE(repair, nullptr);
	std::vector<uint32_t> wall;
	std::vector<L_TerrainVertex> before;
	for (uint32_t c = 7; c <= 8; ++c)
		for (uint32_t r = 6; r <= 7; ++r)
		{
			wall.push_back(r * terrain.GetWidth() + c);
			// The whole vertex is copied before its height changes, so the copy also holds the
			// water word from before the split.
			before.push_back(*terrain.GetVertex(wall.back()));
			terrain.SetHeightByIndex(wall.back(), 4.0f);
		}
	// The four wall vertices at 4 stand above the level of 1.5 and block both member rows, 6 and
	// 7, which leaves columns 3..6 and 9..13 apart.
	repair->Apply(Document(), wall);
	ASSERT_EQ(Lakes().GetLakesInUse().size(), 2u);
	EXPECT_NE(LakeWord::Id(Word(4, 6)), LakeWord::Id(Word(11, 6)));

	repair->Revert(Document());
	for (size_t n = 0; n < wall.size(); ++n)
		*terrain.GetVertex(wall[n]) = before[n];
	repair->RestoreLakes(Document());
	EXPECT_EQ(Water(terrain), water);
	ASSERT_EQ(Lakes().GetLakesInUse().size(), 1u);
	EXPECT_EQ(Lakes().GetLake(1)->Members().size(), members);
}
} // namespace
