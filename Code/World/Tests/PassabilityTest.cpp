// Passability layers on built terrains: the table, the slope and water rules, the painted
// masks, the blocked border, stray roadblocks and a table of one row.
#include "PassabilityGrid.h"
#include "WorldTestSupport.h"

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
// The depth function of the lake-basin tests: a fixed depth, and every point it was asked at.
float g_depth = 0.0f;
std::vector<std::pair<float, float>> g_asked;

float FixedDepth(float x, float y)
{
	g_asked.emplace_back(x, y);
	return g_depth;
}

// The grid as rows of '.' (passable) and '#', top row (highest y) first.
std::string Picture(const PassabilityGrid& grid)
{
	std::string text;
	for (uint32_t y = grid.GetHeight(); y-- > 0;)
	{
		for (uint32_t x = 0; x < grid.GetWidth(); ++x)
			text += grid.IsPassable(x, y) ? '.' : '#';
		text += '\n';
	}
	return text;
}

// A depth that changes from cell to cell, for grids built together and apart to agree on.
float PatchyDepth(float x, float y)
{
	g_asked.emplace_back(x, y);
	return float(uint32_t(x * 7.0f + y * 13.0f) % 5) * 0.3f;
}

uint32_t PassableCount(const PassabilityGrid& grid)
{
	return grid.GetBits().GetSetCount();
}
}

class PassabilityTest : public WorldTest
{
protected:
	// Two layers, as every world the editor makes has.
	void MakeLayers(float maxSlope0 = 45.0f, float maxDepth0 = 0.5f, float maxSlope1 = 45.0f, float maxDepth1 = 0.5f)
	{
		const PathingCategoryRecord rows[] = {Category("Ground", maxSlope0, maxDepth0), Category("Hover", maxSlope1, maxDepth1)};
		TheWorld().CreatePassabilityLayers(rows, 2);
	}
};

TEST_F(PassabilityTest, CreatingTheTableSizesMasksAndTakesTheRows)
{
	GiveTerrain(FlatField(8, 4));
	PathingCategoryRecord rows[] = {Category("Ground", 30.0f, 0.5f), PathingCategoryRecord(), Category("Hover", 60.0f, 9.0f)};
	rows[2].HasRegions = true;
	rows[2].MaxRegionSize = 16;
	World& world = TheWorld();
	world.CreatePassabilityLayers(rows, 3);
	ASSERT_EQ(world.GetPassabilityLayerCount(), 3u);
	const PassabilityLayer* ground = world.GetPassabilityLayer(0);
	ASSERT_NE(ground, nullptr);
	EXPECT_EQ(ground->Enabled, 1);
	EXPECT_EQ(ground->Name, L_String("Ground"));
	EXPECT_EQ(ground->CategoryIndex, 0u);
	EXPECT_EQ(ground->MaxSlope, 30.0f);
	EXPECT_EQ(ground->MaxWaterDepth, 0.5f);
	EXPECT_EQ(ground->AllowMask->GetBitCount(), 32u);
	EXPECT_EQ(ground->AllowMask->GetSetCount(), 32u);
	EXPECT_EQ(ground->ForceOpenMask->GetBitCount(), 32u);
	EXPECT_EQ(ground->ForceOpenMask->GetSetCount(), 0u);
	EXPECT_EQ(ground->RegionGraph, nullptr);
	EXPECT_NE(ground->Grid, nullptr);

	// A row id the table skips leaves a disabled layer with the new-table values.
	const PassabilityLayer* missing = world.GetPassabilityLayer(1);
	ASSERT_NE(missing, nullptr);
	EXPECT_EQ(missing->Enabled, 0);
	EXPECT_EQ(missing->CategoryIndex, 0xFFFFFFFFu);
	EXPECT_TRUE(missing->Name.IsEmpty());
	EXPECT_EQ(missing->Grid, nullptr);
	EXPECT_EQ(missing->AllowMask, nullptr);
	EXPECT_EQ(missing->MaxRegionSize, -1);
	EXPECT_EQ(world.GetPassabilityGrid(1), nullptr);

	// Layer 2 exists for the file but is not addressed.
	EXPECT_EQ(world.GetPassabilityLayer(2), nullptr);
	const PassabilityLayer* hover = world.GetPassabilityLayerAt(2);
	ASSERT_NE(hover, nullptr);
	EXPECT_NE(hover->RegionGraph, nullptr);
	EXPECT_EQ(hover->MaxRegionSize, 16);
	EXPECT_EQ(world.FindPassabilityLayer(L_String("Hover")), 2);
	EXPECT_EQ(world.FindPassabilityLayer(L_String("hover")), -1);
	EXPECT_EQ(world.FindPassabilityLayer(L_String("")), -1); // the disabled layer is not found

	ASSERT_NE(world.GetRoadblockMask(), nullptr);
	EXPECT_EQ(world.GetRoadblockMask()->GetSetCount(), 32u);

	// Refilled in place: painted masks start over.
	world.GetLayerAllowMask(0)->Reset(5);
	world.CreatePassabilityLayers(rows, 3);
	EXPECT_EQ(world.GetPassabilityLayer(0), ground);
	EXPECT_EQ(world.GetLayerAllowMask(0)->GetSetCount(), 32u);
}

TEST_F(PassabilityTest, WithoutTerrainOrTableNothingIsComputed)
{
	World& world = TheWorld();
	MakeLayers(); // no terrain: masks of no bits
	EXPECT_EQ(world.GetLayerAllowMask(0)->GetBitCount(), 0u);
	EXPECT_FALSE(world.ComputePassability(nullptr, 0));
	EXPECT_FALSE(world.ComputePassabilityLayer(0, nullptr, 0));
	EXPECT_FALSE(world.DropStrayRoadblocks());
	world.Reset();
	GiveTerrain(FlatField(4, 4));
	EXPECT_FALSE(world.ComputePassability(nullptr, 0));
	EXPECT_FALSE(world.ComputePassabilityLayer(0, nullptr, 0));
	EXPECT_FALSE(world.DropStrayRoadblocks());
}

TEST_F(PassabilityTest, AFlatDryMapPassesEverythingButTheBorderBand)
{
	GiveTerrain(FlatField(8, 5));
	MakeLayers();
	ASSERT_TRUE(TheWorld().ComputePassability(nullptr, 0));
	for (uint32_t layer = 0; layer < 2; ++layer)
	{
		const PassabilityGrid* grid = TheWorld().GetPassabilityGrid(layer);
		ASSERT_NE(grid, nullptr);
		EXPECT_EQ(grid->GetWidth(), 8u);
		EXPECT_EQ(grid->GetHeight(), 5u);
		EXPECT_EQ(Picture(*grid), "########\n"
								  "#......#\n"
								  "#......#\n"
								  "#......#\n"
								  "########\n");
	}
}

TEST_F(PassabilityTest, ARampCellPassesAtItsOwnSlopeAndBlocksOneFloatBelow)
{
	// Heights rise by 0.7 per column from column 3 on: the cells there slope by atan(0.7).
	TerrainWriters::TerrainField field = FlatField(8, 6);
	for (uint32_t r = 0; r <= 6; ++r)
		for (uint32_t c = 4; c <= 8; ++c)
			Height(field, c, r) = 0.7f * float(c - 3);
	GiveTerrain(field);
	MakeLayers();
	const L_Terrain& terrain = *TheWorld().GetTerrain();
	const float slope = PassabilityGrid::CellSlope(terrain, 4, 2);
	EXPECT_NEAR(slope, std::atan(0.7) * 57.29577951308232, 1e-3);
	EXPECT_LT(PassabilityGrid::CellSlope(terrain, 1, 2), 0.5f); // flat, by the engine's unit normals

	PassabilityLayer& layer = *TheWorld().GetPassabilityLayer(0);
	layer.MaxSlope = slope;
	ASSERT_TRUE(TheWorld().ComputePassability(nullptr, 0));
	const PassabilityGrid& grid = *TheWorld().GetPassabilityGrid(0);
	EXPECT_TRUE(grid.IsPassable(4, 2));
	EXPECT_TRUE(grid.IsPassable(1, 2));
	layer.MaxSlope = std::nextafter(slope, 0.0f);
	ASSERT_TRUE(TheWorld().ComputePassability(nullptr, 0));
	EXPECT_FALSE(grid.IsPassable(4, 2));
	EXPECT_TRUE(grid.IsPassable(1, 2));
	EXPECT_TRUE(grid.IsPassable(2, 2));
}

TEST_F(PassabilityTest, EveryCellAgreesWithItsOwnSlopeWhateverTheLimit)
{
	// Each column steeper than the last, so the cells' slopes spread across the limits below;
	// every inner cell must pass exactly when its own slope is at most the limit, also for
	// limits a float away from a cell's slope and at the ends of the range.
	const uint32_t columns = 40, rows = 4;
	TerrainWriters::TerrainField field = FlatField(columns, rows);
	for (uint32_t r = 0; r <= rows; ++r)
		for (uint32_t c = 0; c <= columns; ++c)
			Height(field, c, r) = 0.045f * float(c * c) + 0.01f * float(r);
	GiveTerrain(field);
	MakeLayers();
	const L_Terrain& terrain = *TheWorld().GetTerrain();
	std::vector<float> limits = {0.0f, 0.5f, 1.0f, 179.0f, 180.0f, 200.0f, -1.0f};
	for (uint32_t c = 1; c + 1 < columns; c += 3)
	{
		const float slope = PassabilityGrid::CellSlope(terrain, c, 1);
		limits.insert(limits.end(), {slope, std::nextafter(slope, 0.0f), std::nextafter(slope, 90.0f), slope + 0.01f});
	}
	PassabilityLayer& layer = *TheWorld().GetPassabilityLayer(0);
	for (const float limit : limits)
	{
		SCOPED_TRACE(limit);
		layer.MaxSlope = limit;
		ASSERT_TRUE(TheWorld().ComputePassability(nullptr, 0));
		const PassabilityGrid& grid = *TheWorld().GetPassabilityGrid(0);
		for (uint32_t r = 1; r + 1 < rows; ++r)
			for (uint32_t c = 1; c + 1 < columns; ++c)
				ASSERT_EQ(grid.IsPassable(c, r), PassabilityGrid::CellSlope(terrain, c, r) <= limit) << c << ", " << r;
	}
}

TEST_F(PassabilityTest, LakeCellsAskTheDepthFunctionAtTheirCentres)
{
	// A basin: vertices (2..4, 2..3) carry lake 3, so cells (2..4, 2..3) are lake cells by their
	// lower-left vertex. Spacing 2 puts the centres at odd world coordinates.
	TerrainWriters::TerrainField field = FlatField(8, 6, 2.0f);
	for (uint32_t r = 2; r <= 3; ++r)
		for (uint32_t c = 2; c <= 4; ++c)
			field.water[c + r * 9] = 3u << 16 | 0x00FF; // bits 0-15 are not a lake
	field.water[1 + 1 * 9] = 0x00FF;
	GiveTerrain(field);
	MakeLayers(45.0f, 0.5f, 45.0f, 0.25f);

	g_depth = 0.5f;
	g_asked.clear();
	ASSERT_TRUE(TheWorld().ComputePassability(FixedDepth, 0));
	// Once per lake cell: both layers take the depth of the one ask.
	ASSERT_EQ(g_asked.size(), 6u);
	for (uint32_t i = 0; i < 6; ++i)
	{
		const uint32_t x = 2 + i % 3, y = 2 + i / 3;
		EXPECT_EQ(g_asked[i].first, (float(x) + 0.5f) * 2.0f);
		EXPECT_EQ(g_asked[i].second, (float(y) + 0.5f) * 2.0f);
	}
	// Depth equal to the layer's maximum passes; deeper blocks.
	EXPECT_EQ(PassableCount(*TheWorld().GetPassabilityGrid(0)), 24u);
	EXPECT_EQ(Picture(*TheWorld().GetPassabilityGrid(1)), "########\n"
														  "#......#\n"
														  "#.###..#\n"
														  "#.###..#\n"
														  "#......#\n"
														  "########\n");
}

TEST_F(PassabilityTest, PaintedMasksOverruleTheRulesUnlessIgnored)
{
	// Column 5 is a cliff; cell (2, 2) is painted impassable and (5, 2) forced open.
	TerrainWriters::TerrainField field = FlatField(8, 5);
	for (uint32_t r = 0; r <= 5; ++r)
		for (uint32_t c = 6; c <= 8; ++c)
			Height(field, c, r) = 10.0f;
	GiveTerrain(field);
	MakeLayers();
	World& world = TheWorld();
	world.GetLayerAllowMask(0)->Reset(2 + 2 * 8);
	world.GetLayerForceOpenMask(0)->Set(5 + 2 * 8);
	world.GetLayerForceOpenMask(0)->Set(0 + 2 * 8); // the border band blocks even a forced cell
	world.GetLayerAllowMask(1)->Reset(3 + 3 * 8);

	struct Case
	{
		const char* name;
		uint8_t ignoreMasks;
		const char* layer0;
		const char* layer1;
	} cases[] = {{"with masks", 0,
					 "########\n"
					 "#....#.#\n"
					 "#.#....#\n"
					 "#....#.#\n"
					 "########\n",
					 "########\n"
					 "#..#.#.#\n"
					 "#....#.#\n"
					 "#....#.#\n"
					 "########\n"},
		{"ignoring masks", 1,
			"########\n"
			"#....#.#\n"
			"#....#.#\n"
			"#....#.#\n"
			"########\n",
			"########\n"
			"#....#.#\n"
			"#....#.#\n"
			"#....#.#\n"
			"########\n"}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(world.ComputePassability(nullptr, c.ignoreMasks));
		EXPECT_EQ(Picture(*world.GetPassabilityGrid(0)), c.layer0);
		EXPECT_EQ(Picture(*world.GetPassabilityGrid(1)), c.layer1);
	}
	// One layer alone, forced open: only that grid changes.
	ASSERT_TRUE(world.ComputePassabilityLayer(0, nullptr, 0));
	EXPECT_FALSE(world.GetPassabilityGrid(0)->IsPassable(2, 2));
	EXPECT_TRUE(world.GetPassabilityGrid(0)->IsPassable(5, 2));
	EXPECT_TRUE(world.GetPassabilityGrid(1)->IsPassable(3, 3));
}

TEST_F(PassabilityTest, MarginsBlockWholeCellsAndStayOnTheGrid)
{
	GiveTerrain(FlatField(10, 8));
	MakeLayers();
	World& world = TheWorld();
	struct Case
	{
		float left, top, right, bottom;
		uint32_t passable;
	} cases[] = {
		{0.0f, 0.0f, 0.0f, 0.0f, 8 * 6}, // 0 counts as one cell
		{0.9f, 0.9f, 0.9f, 0.9f, 8 * 6},
		{1.0f, 1.0f, 1.0f, 1.0f, 8 * 6},
		{2.7f, 1.0f, 1.0f, 1.0f, 7 * 6}, // 2.7 blocks two
		{1.0f, 2.7f, 0.0f, 3.2f, 8 * 3},
		{-3.0f, 0.0f, 0.0f, 0.0f, 8 * 6}, // a negative margin stored without a terrain
		{40.0f, 1.0f, 1.0f, 1.0f, 0}, // wider than the map
		{1.0f, 1.0f, 1.0f, 1.0e9f, 0},
		{std::nanf(""), 1.0f, 1.0f, 1.0f, 8 * 6}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.left << " " << c.top << " " << c.right << " " << c.bottom);
		// Stored directly, as a file or a world without terrain may hold them.
		world.PassabilityBoundary[0] = c.left;
		world.PassabilityBoundary[1] = c.top;
		world.PassabilityBoundary[2] = c.right;
		world.PassabilityBoundary[3] = c.bottom;
		ASSERT_TRUE(world.ComputePassability(nullptr, 0));
		EXPECT_EQ(PassableCount(*world.GetPassabilityGrid(0)), c.passable);
	}
	// Which side is which: Top is high y, Right high x.
	world.PassabilityBoundary[0] = 1.0f;
	world.PassabilityBoundary[1] = 3.0f;
	world.PassabilityBoundary[2] = 2.0f;
	world.PassabilityBoundary[3] = 1.0f;
	ASSERT_TRUE(world.ComputePassability(nullptr, 0));
	EXPECT_EQ(Picture(*world.GetPassabilityGrid(0)), "##########\n"
													 "##########\n"
													 "##########\n"
													 "#.......##\n"
													 "#.......##\n"
													 "#.......##\n"
													 "#.......##\n"
													 "##########\n");
}

TEST_F(PassabilityTest, RoadblocksSurviveOnlyWhereLayerZeroPasses)
{
	GiveTerrain(FlatField(8, 6));
	MakeLayers();
	World& world = TheWorld();
	world.GetLayerAllowMask(0)->Reset(2 + 2 * 8); // layer 0 painted impassable
	world.GetLayerAllowMask(1)->Reset(4 + 2 * 8); // only layer 1
	L_BitArray& roadblocks = *world.GetRoadblockMask();
	for (uint32_t cell : {2u + 2 * 8, 4u + 2 * 8, 3u + 3 * 8, 0u})
		roadblocks.Reset(cell);
	ASSERT_TRUE(world.ComputePassability(nullptr, 0));
	EXPECT_TRUE(roadblocks.Test(2 + 2 * 8)); // dropped: layer 0 blocks it
	EXPECT_TRUE(roadblocks.Test(0)); // dropped: the border
	EXPECT_FALSE(roadblocks.Test(4 + 2 * 8)); // kept: only layer 1 blocks it
	EXPECT_FALSE(roadblocks.Test(3 + 3 * 8)); // kept: open ground
	EXPECT_EQ(roadblocks.GetSetCount(), 46u);

	// The allow mask alone drops a roadblock too, before any grid is computed again.
	world.GetLayerAllowMask(0)->Reset(3 + 3 * 8);
	ASSERT_TRUE(world.DropStrayRoadblocks());
	EXPECT_TRUE(roadblocks.Test(3 + 3 * 8));
}

TEST_F(PassabilityTest, ATableOfOneRowBuildsOneLayerAndSkipsTheSecond)
{
	GiveTerrain(FlatField(6, 6));
	World& world = TheWorld();
	const PathingCategoryRecord row = Category("Ground", 45.0f, 0.5f);
	world.CreatePassabilityLayers(&row, 1);
	EXPECT_EQ(world.GetPassabilityLayerCount(), 1u);
	EXPECT_NE(world.GetPassabilityLayer(0), nullptr);
	EXPECT_EQ(world.GetPassabilityLayer(1), nullptr);
	EXPECT_EQ(world.GetPassabilityGrid(1), nullptr);
	EXPECT_EQ(world.GetLayerAllowMask(1), nullptr);
	EXPECT_EQ(world.GetLayerForceOpenMask(1), nullptr);
	EXPECT_TRUE(world.ComputePassability(nullptr, 0));
	EXPECT_TRUE(world.ComputePassabilityLayer(1, nullptr, 0));
	EXPECT_EQ(PassableCount(*world.GetPassabilityGrid(0)), 16u);

	// A table of another size is built again.
	MakeLayers();
	EXPECT_EQ(world.GetPassabilityLayerCount(), 2u);
	EXPECT_NE(world.GetPassabilityGrid(1), nullptr);
}

TEST_F(PassabilityTest, GridsBuiltTogetherAgreeWithEachCellJudgedAlone)
{
	// Rough hills with scattered lake vertices, on a grid whose cell count is no multiple of 32;
	// the grids differ in their limits (one below a degree, one at a cell's own slope, one past
	// every slope) and in their masks (random, shorter than the grid, none).
	const uint32_t columns = 37, rows = 23;
	std::mt19937 random(86);
	std::uniform_real_distribution<float> rise(0.0f, 1.6f);
	TerrainWriters::TerrainField field = FlatField(columns, rows);
	for (uint32_t r = 0; r <= rows; ++r)
		for (uint32_t c = 0; c <= columns; ++c)
		{
			Height(field, c, r) = rise(random);
			if (random() % 4 == 0)
				field.water[c + r * (columns + 1)] = (1u + random() % 3) << 16 | (random() & 0xFFu);
		}
	GiveTerrain(field);
	const L_Terrain& terrain = *TheWorld().GetTerrain();
	const uint32_t cells = columns * rows;

	auto randomMask = [&](uint32_t bits, uint32_t keepOneIn)
	{
		auto mask = std::make_unique<L_BitArray>();
		mask->Resize(bits);
		for (uint32_t i = 0; i < bits; ++i)
			mask->Set(i, random() % keepOneIn != 0);
		return mask;
	};
	const auto allowMost = randomMask(cells, 5), allowShort = randomMask(cells - 40, 3), forceSome = randomMask(cells, 2);
	const float ownSlope = PassabilityGrid::CellSlope(terrain, 10, 10);
	PassabilityGrid grids[5];
	const PassabilityGrid::Rules rules[] = {{&grids[0], 45.0f, 0.5f, nullptr, nullptr},
		{&grids[1], 0.5f, 100.0f, allowMost.get(), nullptr}, {&grids[2], ownSlope, 0.0f, allowShort.get(), forceSome.get()},
		{&grids[3], 200.0f, 0.9f, allowMost.get(), forceSome.get()}, {&grids[4], 30.0f, 0.3f, nullptr, forceSome.get()}};

	g_asked.clear();
	PassabilityGrid::BuildTogether(terrain, rules, PatchyDepth);
	// A lake cell asks once at most, whichever grids need its depth.
	const std::set<std::pair<float, float>> distinct(g_asked.begin(), g_asked.end());
	EXPECT_EQ(distinct.size(), g_asked.size());
	EXPECT_FALSE(g_asked.empty());

	for (const PassabilityGrid::Rules& rule : rules)
	{
		SCOPED_TRACE(rule.maxSlope);
		const PassabilityGrid& grid = *rule.grid;
		ASSERT_EQ(grid.GetWidth(), columns);
		ASSERT_EQ(grid.GetHeight(), rows);
		uint32_t passable = 0;
		for (uint32_t y = 0; y < rows; ++y)
			for (uint32_t x = 0; x < columns; ++x)
			{
				const uint32_t cell = x + y * columns;
				bool open = rule.forceOpenMask != nullptr && rule.forceOpenMask->Test(cell);
				if (!open && (rule.allowMask == nullptr || rule.allowMask->Test(cell)) &&
					PassabilityGrid::CellSlope(terrain, x, y) <= rule.maxSlope)
				{
					const bool lake = (terrain.GetVertexWaterWord(x, y) & 0xFFFF0000u) != 0;
					open = !lake || PatchyDepth((float(x) + 0.5f), (float(y) + 0.5f)) <= rule.maxWaterDepth;
				}
				ASSERT_EQ(grid.IsPassable(x, y), open) << x << ", " << y;
				passable += open ? 1 : 0;
			}
		EXPECT_EQ(grid.GetBits().GetSetCount(), passable);

		// Built alone, the grid is the same.
		PassabilityGrid alone;
		alone.Build(terrain, rule.maxSlope, rule.maxWaterDepth, PatchyDepth, rule.allowMask, rule.forceOpenMask);
		ASSERT_EQ(alone.GetBits().GetWordCount(), grid.GetBits().GetWordCount());
		for (uint32_t word = 0; word < grid.GetBits().GetWordCount(); ++word)
			ASSERT_EQ(alone.GetBits().GetWords()[word], grid.GetBits().GetWords()[word]) << word;
	}
}
