/*
 * Checks how lakes are made from a brush footprint and how they are repaired after the ground
 * under them changes. The tests lay down flat ground, set a footprint and call MakeLakeFromBrush,
 * then compare lake objects with the water words of the terrain vertices. The repair tests then
 * reshape the ground and run a smoothing action for the lakes named as touched. The last test
 * drives the translucency smoothing action alone, without any lake.
 */
#include "CLakeTool.h"
#include "LakeActions.h"
#include "LakeFixture.h"

namespace
{
class LakeWaterFillTest : public LakeDocumentTest
{
protected:
	// The lake repair of a height stroke over the footprint, for the lakes under it.
	void Repair(std::vector<uint32_t> lakes)
	{
		// The action gets no lake list as an argument, so the touched lakes must be in the
		// document before Capture.
		Document().GetTouchedLakes() = lakes;
		CSmoothLakeAction repair;
		repair.Capture(Document(), false, false);
		ASSERT_TRUE(repair.Do());
	}
};

TEST_F(LakeWaterFillTest, WaterTakesTheFirstFreeLakeHalfBelowItsLowestShore)
{
	L_Terrain& terrain = Ground(4, 12, 4, 12, 2.0f);
	terrain.SetHeight(5, 5, 3.0f); // a member higher than the water is lowered to it
	Footprint(5, 10, 5, 10);
	MakeLakeFromBrush(Document(), false);
	ASSERT_EQ(Lakes().GetLakesInUse().size(), 1u);
	const CLake& lake = *Lakes().GetLakesInUse()[0];
	EXPECT_EQ(lake.GetId(), 1u);
	EXPECT_EQ(lake.GetName(), L_String("Lake 1"));
	EXPECT_FLOAT_EQ(lake.GetWaterLevel(), 1.5f);
	// The mask drops bits 8 to 15, the translucency byte, and leaves the lake id in the high half
	// and the member or shore flag in the low byte.
	EXPECT_EQ(Word(7, 7) & 0xFFFF00FFu, (1u << 16) | LakeWord::Member);
	EXPECT_EQ(Word(5, 7) & 0xFFFF00FFu, (1u << 16) | LakeWord::Shore);
	EXPECT_EQ(Word(4, 7) & 0xFFFF00FFu, 0u);
	// The footprint is 6 by 6 vertices: the inner 4 by 4 are the 16 members, and the 36 - 16 = 20
	// around them are the shore.
	EXPECT_EQ(lake.Members().size(), 16u);
	EXPECT_EQ(lake.Shore().size(), 20u);
	EXPECT_FLOAT_EQ(terrain.GetVertexHeightXY(6, 6), 1.5f);
	EXPECT_TRUE(Document().IsModified());
}

TEST_F(LakeWaterFillTest, PaintingAcrossTwoLakesMergesThemAtTheLowerLevel)
{
	L_Terrain& terrain = Ground(1, 15, 1, 15, 2.0f);
	for (uint32_t r = 9; r <= 14; ++r)
		for (uint32_t c = 9; c <= 14; ++c)
			terrain.SetHeight(c, r, 1.0f);
	Footprint(1, 6, 1, 6);
	MakeLakeFromBrush(Document(), false);
	Footprint(9, 14, 9, 14);
	// An emptied list keeps the first lake out of the second stroke.
	Document().GetTouchedLakes().clear();
	MakeLakeFromBrush(Document(), false);
	ASSERT_EQ(Lakes().GetLakesInUse().size(), 2u);
	Footprint(4, 11, 4, 11);
	Document().GetTouchedLakes() = {1, 2};
	MakeLakeFromBrush(Document(), false);
	ASSERT_EQ(Lakes().GetLakesInUse().size(), 1u);
	const CLake& lake = *Lakes().GetLakesInUse()[0];
	EXPECT_EQ(lake.GetId(), 1u);
	// The lakes stood at 2.0 - 0.5 = 1.5 and 1.0 - 0.5 = 0.5.
	EXPECT_FLOAT_EQ(lake.GetWaterLevel(), 0.5f);
	EXPECT_EQ(LakeWord::Id(Word(12, 12)), 1u);
	// Only one id is taken, so the merged lake's id went back to the pool.
	EXPECT_EQ(Lakes().GetFreeCount(), CLakeManager::PoolSize - 1);
}

TEST_F(LakeWaterFillTest, RaisedBottomCutsTheLakeInTwoWithTheSameLook)
{
	L_Terrain& terrain = Ground(2, 14, 5, 8, 2.0f);
	Footprint(2, 14, 5, 8);
	MakeLakeFromBrush(Document(), false);
	// A changed value shows that the split-off part copies the look of its source.
	Lakes().GetLake(1)->Look().Reflectivity = 0.25f;
	// Two columns across the middle rise above the water.
	terrain.SetHeight(7, 6, 4.0f);
	// Rows 6 and 7 are the whole inner width, so raising both closes each column from shore to
	// shore.
	terrain.SetHeight(7, 7, 4.0f);
	terrain.SetHeight(8, 6, 4.0f);
	terrain.SetHeight(8, 7, 4.0f);
	Footprint(7, 8, 6, 7);
	Repair({1});
	ASSERT_EQ(Lakes().GetLakesInUse().size(), 2u);
	const CLake& part = *Lakes().GetLake(2);
	EXPECT_EQ(part.GetName(), L_String("Lake 2"));
	EXPECT_FLOAT_EQ(part.GetWaterLevel(), Lakes().GetLake(1)->GetWaterLevel());
	EXPECT_FLOAT_EQ(part.Look().Reflectivity, 0.25f);
	EXPECT_NE(LakeWord::Id(Word(4, 6)), LakeWord::Id(Word(11, 6)));
	EXPECT_EQ(Word(7, 6) & 3u, LakeWord::Shore);
	// The lists mirror the words.
	for (const CLake* lake : Lakes().GetLakesInUse())
		for (uint32_t member : lake->Members())
			EXPECT_EQ(terrain.GetVertex(member)->water & 0xFFFF00FFu, (lake->GetId() << 16) | LakeWord::Member);
}

TEST_F(LakeWaterFillTest, AShoreOpenedToWideLowGroundDrains)
{
	L_Terrain& terrain = Ground(4, 8, 4, 8, 3.0f);
	Footprint(4, 8, 4, 8);
	MakeLakeFromBrush(Document(), false);
	const float level = Lakes().GetLake(1)->GetWaterLevel();
	// Low ground all around the bowl, past twice the footprint; one shore vertex sinks into it.
	for (uint32_t r = 0; r <= 16; ++r)
		for (uint32_t c = 0; c <= 16; ++c)
			if (LakeWord::Id(Word(c, r)) == 0)
				terrain.SetHeight(c, r, 0.0f);
	// This vertex belongs to the lake, so the loop above skipped it.
	terrain.SetHeight(4, 6, 0.0f);
	Footprint(4, 4, 6, 6);
	Repair({1});
	ASSERT_NE(Lakes().GetLake(1), nullptr);
	EXPECT_LT(Lakes().GetLake(1)->GetWaterLevel(), level);
	// The water must not have spread over the low ground to the corner.
	EXPECT_EQ(LakeWord::Id(Word(0, 0)), 0u);
}

TEST_F(LakeWaterFillTest, ALakeLosingEveryShoreGoesAndFreesItsId)
{
	L_Terrain& terrain = Ground(4, 7, 4, 7, 2.0f);
	Footprint(4, 7, 4, 7);
	MakeLakeFromBrush(Document(), false);
	// The whole lake rises above its water.
	for (uint32_t r = 4; r <= 7; ++r)
		for (uint32_t c = 4; c <= 7; ++c)
			terrain.SetHeight(c, r, 9.0f);
	Footprint(4, 7, 4, 7);
	Repair({1});
	EXPECT_TRUE(Lakes().GetLakesInUse().empty());
	// Taken after the emptiness check, because NewLake itself puts a lake in use.
	EXPECT_EQ(Lakes().NewLake()->GetId(), 1u);
	for (uint32_t r = 4; r <= 7; ++r)
		for (uint32_t c = 4; c <= 7; ++c)
			EXPECT_EQ(LakeWord::Id(Word(c, r)), 0u);
}

TEST_F(LakeWaterFillTest, SmoothingAtRateZeroDividesByThirtyTwo)
{
	NewWorld(16);
	L_Terrain& terrain = *Document().GetWorld().GetTerrain();
	for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
		terrain.GetVertex(n)->water = 255u << 8;
	// A world of 16 cells has 17 vertices a side, so row 8, column 8 is index 144.
	terrain.GetVertex(8 * 17 + 8)->water = 0; // the centre, weight 0
	Footprint(8, 8, 8, 8);
	CSmoothWaterTranslucencyAction action;
	action.Capture(Document(), 0);
	ASSERT_TRUE(action.Do());
	// The ring of 16 at weight 1 and of 8 at weight 2, all opaque, the centre weighted 0:
	// 32 / 32. A divisor of rate + 32 with the centre counted would give less.
	EXPECT_EQ((Word(8, 8) >> 8) & 0xFF, 255u);
	// A neighbour outside the one-vertex footprint keeps its exact word.
	EXPECT_EQ(Word(8, 9), 255u << 8);
	EXPECT_TRUE(action.Undo());
	EXPECT_EQ(Word(8, 8), 0u);
}
} // namespace
