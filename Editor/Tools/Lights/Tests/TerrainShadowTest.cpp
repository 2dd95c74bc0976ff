/*
 * Checks the terrain shadow bake in steps, from the smoothing of a hand-made mask to the levels
 * stored in the terrain's vertices. A wall across the flat world gives a shadow whose place is
 * known, and LevelAt reads the result back from each vertex's packed shade. The same bake is then
 * run through the dialog's model and over the sample level, where it must reproduce the levels
 * already stored.
 */
#include "LightFixture.h"

#include "L_Terrain.h"
#include "L_TerrainVertex.h"
#include "TerrainShadows.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace
{
// The pairs are column and row, stored row by row: in 5 columns, (1, 3) is element 3 * 5 + 1 = 16.
// They are not checked, so each must lie inside the mask.
ShadowMask MaskOf(uint32_t columns, uint32_t rows, std::initializer_list<std::pair<uint32_t, uint32_t>> shadowed)
{
	ShadowMask mask;
	mask.columns = columns;
	mask.rows = rows;
	mask.shadowed.assign(size_t(columns) * rows, 0);
	for (const auto& [c, r] : shadowed)
		mask.shadowed[size_t(r) * columns + c] = 1;
	return mask;
}
}

class TerrainShadowTest : public LightDocumentTest
{
protected:
	uint32_t LevelAt(uint32_t c, uint32_t r)
	{
		const L_Terrain& terrain = *Document().GetWorld().GetTerrain();
		// The level shares the shade value with other bits. A full shadow counts as 64 in
		// ShadowLevelAt but reads back as 63, the highest level the tests find in a vertex.
		return (terrain.GetVertex(r * terrain.GetWidth() + c)->shade & TerrainShadowMask) >> TerrainShadowShift;
	}

	// A wall of height 10 cells along the column, from the first row to the last.
	void RaiseWall(uint32_t column)
	{
		L_Terrain& terrain = *Document().GetWorld().GetTerrain();
		for (uint32_t r = 0; r < terrain.GetHeightInVertices(); ++r)
			terrain.SetHeight(column, r, 10.0f * terrain.GetSpacing());
		// The cell planes come from the heights, so they are built again once all heights are set.
		terrain.BuildCellPlanes();
	}
};

TEST_F(TerrainShadowTest, SmoothingCountsTheShadowedVerticesAroundEachOne)
{
	struct Case
	{
		ShadowMask mask;
		uint32_t column, row, smoothing;
		float level;
		const char* what;
	};
	// The level is 64 times the shadowed share of a square of 2 * smoothing + 1 vertices a side.
	// In the third case (0, 0) lies outside the 3 by 3 square, so 4 of 9 count. At the corner with
	// smoothing 2 the divisor stays 25 although only 9 vertices are on the map, giving 23.04.
	const Case cases[] = {
		{MaskOf(5, 5, {{2, 2}}), 2, 2, 0, 64.0f, "smoothing 0: full"},
		{MaskOf(5, 5, {{2, 2}}), 1, 2, 0, 0.0f, "lit: none"},
		{MaskOf(5, 5, {{2, 2}, {1, 1}, {3, 3}, {1, 3}, {0, 0}}), 2, 2, 1, 64.0f * 4.0f / 9.0f, "4 of 9"},
		{MaskOf(5, 5, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}), 0, 0, 2, 64.0f * 9.0f / 25.0f,
			"a corner: beyond the map counts as lit"},
	};
	for (const Case& c : cases)
		EXPECT_FLOAT_EQ(ShadowLevelAt(c.mask, c.column, c.row, c.smoothing), c.level) << c.what;
}

TEST_F(TerrainShadowTest, AWallCastsABandAwayFromTheSunAndWorkersAgreeWithOneThread)
{
	L_Terrain& terrain = *Document().GetWorld().GetTerrain();
	RaiseWall(40);
	CGlobalIllumination& global = Lights().GetGlobalIllumination();
	global.SetTimeOfDay(global.GetSunrise(), true); // the sun over the east edge
	const L_Vector towardsSun = ShadowBakeDirection(global, terrain.GetWorldWidth(), terrain.GetWorldHeight());
	EXPECT_GT(towardsSun.x, 0.0f);
	EXPECT_GT(towardsSun.z, 0.0f);

	const ShadowMask one = ComputeShadowMask(terrain, towardsSun, 1);
	const ShadowMask many = ComputeShadowMask(terrain, towardsSun, 4);
	// Splitting the work among threads must not change a single vertex.
	EXPECT_EQ(one.shadowed, many.shadowed);

	Document().SetModifiedFlag(false);
	// The colour is given with alpha 0 and must be stored with alpha 255.
	ASSERT_TRUE(BakeTerrainShadows(Document(), 0, L_Color(20, 30, 40, 0), 3));
	EXPECT_TRUE(Document().IsModified());
	EXPECT_EQ(terrain.GetShadowColor(), L_Color(20, 30, 40, 255));
	const uint32_t row = 20;
	EXPECT_EQ(LevelAt(39, row), 63u) << "right behind the wall";
	EXPECT_EQ(LevelAt(35, row), 63u);
	EXPECT_EQ(LevelAt(20, row), 0u) << "beyond the shadow's reach";
	for (uint32_t c = 41; c < 63; ++c)
		EXPECT_EQ(LevelAt(c, row), 0u) << "on the sun's side: " << c;

	// Smoothed, the band's edge fades; cleared, every level is 0 again.
	ASSERT_TRUE(BakeTerrainShadows(Document(), 4, L_Color::Black, 2));
	// Smoothing 4 averages 9 by 9 vertices. Around column 39 that takes in columns 41 to 43 on the
	// sun's side, so the level drops below full without reaching 0.
	EXPECT_LT(LevelAt(39, row), 63u);
	EXPECT_GT(LevelAt(39, row), 0u);
	ASSERT_TRUE(ClearTerrainShadows(Document()));
	for (uint32_t c : {35u, 39u})
		EXPECT_EQ(LevelAt(c, row), 0u);
}

TEST_F(TerrainShadowTest, TheDialogStepsItsLevelWithinItsRangeAndBakesOnlyWhenConfirmed)
{
	ShadowDialogModel dialog(&Document());
	EXPECT_EQ(dialog.GetSmoothing(), 2u);
	struct Step
	{
		int32_t delta;
		bool moved;
		uint32_t level;
	};
	// The new level is the old one less the delta. From 3, a delta of -5 would give 8 and is held
	// at 4, which still counts as moved; only a step starting at an end and pointing outwards
	// returns false.
	for (const Step& step : {Step{-1, true, 3}, Step{-5, true, 4}, Step{-1, false, 4}, Step{9, true, 0}, Step{1, false, 0}})
	{
		EXPECT_EQ(dialog.StepSmoothing(step.delta), step.moved) << step.delta;
		EXPECT_EQ(dialog.GetSmoothing(), step.level) << step.delta;
	}

	RaiseWall(40);
	Lights().GetGlobalIllumination().SetTimeOfDay(0.25f, true);
	Document().SetModifiedFlag(false);
	EXPECT_FALSE(dialog.Start(false));
	EXPECT_EQ(LevelAt(39, 20), 0u) << "No changes nothing";
	EXPECT_FALSE(Document().IsModified());
	// The steps above left the smoothing at 0, so the vertex beside the wall gets the full level.
	EXPECT_TRUE(dialog.Start(true, 2));
	EXPECT_EQ(LevelAt(39, 20), 63u);
}

// The content builder bakes the sample level through the same bake, so opening it shows the
// shadows that "Calculate shadows..." with the dialog's first values gives it: some vertices
// shadowed, most lit, and a bake again changes none of them.
TEST_F(TerrainShadowTest, TheSampleLevelOpensWithTheShadowsTheEditorsBakeGivesIt)
{
	ASSERT_TRUE(Document().OnOpenDocument(L_String(TOVARA_SAMPLE_CONTENT "/Levels/Sample.wor")));
	const L_Terrain& terrain = *Document().GetWorld().GetTerrain();
	const auto levels = [&]
	{
		std::vector<uint32_t> all;
		for (uint32_t r = 0; r < terrain.GetHeightInVertices(); ++r)
			for (uint32_t c = 0; c < terrain.GetWidth(); ++c)
				all.push_back(LevelAt(c, r));
		return all;
	};
	const std::vector<uint32_t> shipped = levels();
	const auto shadowed = std::count_if(shipped.begin(), shipped.end(), [](uint32_t level)
		{ return level != 0; });
	EXPECT_GT(shadowed, 0);
	EXPECT_LT(shadowed, std::ssize(shipped) / 2);

	ShadowDialogModel dialog(&Document());
	// The model is untouched, so it bakes with smoothing 2 and black.
	ASSERT_TRUE(dialog.Start(true));
	EXPECT_EQ(levels(), shipped);
}
