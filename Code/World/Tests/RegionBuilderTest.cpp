// The region builder's steps.
#include "L_BitArray.h"
#include "L_PointerList.h"
#include "MemoryFileSupport.h"
#include "PassabilityGrid.h"
#include "RegionBuilder.h"
#include "Regions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <set>
#include <span>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
// A grid and roadblock mask from rows of '.' (passable), '#' (blocked) and 'R' (passable under a
// roadblock), the first row being row 0.
struct AsciiMap
{
	PassabilityGrid grid;
	L_BitArray roadblocks; // bit clear = roadblock

	explicit AsciiMap(const std::vector<std::string>& rows)
	{
		const uint32_t width = uint32_t(rows[0].size()), height = uint32_t(rows.size());
		L_BitArray bits;
		bits.Resize(width * height);
		roadblocks.Resize(width * height);
		roadblocks.SetAll();
		for (uint32_t y = 0; y < height; ++y)
			for (uint32_t x = 0; x < width; ++x)
			{
				bits.Set(x + y * width, rows[y][x] != '#');
				if (rows[y][x] == 'R')
					roadblocks.Reset(x + y * width);
			}
		Bytes bytes;
		AppendU32(bytes, width);
		AppendU32(bytes, height);
		const Bytes bitBytes = WriteToBytes([&](L_File& file)
			{ return bits.WriteToFile(file); });
		bytes.insert(bytes.end(), bitBytes.begin(), bitBytes.end());
		L_File file;
		OpenBytes(file, bytes);
		EXPECT_TRUE(grid.Load(file));
	}

	const std::vector<BuilderRegion>& Cut(RegionBuilder& builder, int32_t limit = -1)
	{
		builder.Begin(nullptr, grid, roadblocks, limit);
		builder.CutRectangles();
		return builder.GetRegions();
	}

	// The same cut by the plain search over every column for each rectangle.
	void PlainCut(RegionBuilder& builder, int32_t limit)
	{
		builder.Begin(nullptr, grid, roadblocks, limit);
		RegionRectangle found;
		for (bool roadblockPass : {true, false})
			while (builder.FindLargestRectangle(found, roadblockPass))
				builder.AssignRectangle(found, roadblockPass);
	}

	// The whole build, taken over by a Regions (spacing 1, ground 0).
	void Build(Regions& regions, int32_t limit = -1)
	{
		RegionBuilder builder;
		ASSERT_TRUE(builder.Build(nullptr, grid, roadblocks, limit));
		regions.Build(builder);
	}
};

// One line per region: id, columns, rows, group, meta-region.
std::string Dump(const Regions& regions)
{
	std::string text;
	for (const Region& r : regions.RegionList)
		text += std::to_string(r.Id) + " " + std::to_string(r.LowestColumn) + "-" + std::to_string(r.HighestColumn) +
			" " + std::to_string(r.LowestRow) + "-" + std::to_string(r.HighestRow) + " g" + std::to_string(r.Group) +
			" m" + std::to_string(r.MetaRegionId) + "\n";
	return text;
}

const std::vector<std::string> Corridor = {"##########", "#....R...#", "#....R...#", "#....R...#", "##########"};

std::vector<std::string> OpenArea(uint32_t side)
{
	std::vector<std::string> rows(side + 2, std::string(side + 2, '.'));
	for (std::string& row : rows)
		row.front() = row.back() = '#';
	rows.front() = rows.back() = std::string(side + 2, '#');
	return rows;
}

bool operator==(const RegionRectangle& a, const RegionRectangle& b)
{
	return a.LowestColumn == b.LowestColumn && a.HighestColumn == b.HighestColumn && a.LowestRow == b.LowestRow &&
		a.HighestRow == b.HighestRow;
}

// The score as the float unit computes it with every operation rounded toward zero.
uint32_t ScoreUnderTowardZero(uint32_t a, uint32_t b)
{
	const int previous = std::fegetround();
	std::fesetround(FE_TOWARDZERO);
	volatile float fa = float(a), fb = float(b);
	volatile float area = fa * fb;
	volatile float sum = fa + fb;
	volatile float sides = sum - 1.0f;
	volatile float half = 0.5f * sides;
	volatile float share = half / area;
	volatile float squareness = 1.0f - share;
	volatile float areaSquared = area * area;
	volatile float score = areaSquared * squareness;
	std::fesetround(previous);
	const uint32_t truncated = uint32_t(score);
	return truncated == 0 ? 1 : truncated;
}
}

TEST(RegionBuilderTest, ScoreRoundsEveryStepTowardZero)
{
	EXPECT_EQ(RegionBuilder::Score(3, 4), 108u);
	EXPECT_EQ(RegionBuilder::Score(2, 6), 101u); // exact arithmetic gives 102
	EXPECT_EQ(RegionBuilder::Score(6, 2), 101u);
	EXPECT_EQ(RegionBuilder::Score(1, 1), 1u); // 1 x 1 computes 0.5, truncated to 0
	for (uint32_t a = 1; a <= 64; ++a)
		for (uint32_t b = 1; b <= 64; ++b)
			ASSERT_EQ(RegionBuilder::Score(a, b), ScoreUnderTowardZero(a, b)) << a << " x " << b;
	// The process's rounding mode plays no part.
	std::fesetround(FE_UPWARD);
	const uint32_t upward = RegionBuilder::Score(2, 6);
	std::fesetround(FE_TONEAREST);
	EXPECT_EQ(upward, 101u);
}

TEST(RegionBuilderTest, ScoreNeverFallsAsASideGrows)
{
	// The search skips a column whose last score cannot beat its pick, which holds only while a
	// smaller rectangle never outscores one around it: checked over every shape of the largest
	// maps, up to where the score saturates.
	for (uint32_t a = 1; a <= 1024; ++a)
	{
		uint32_t previous = 0;
		for (uint32_t b = 1; b <= 1024; ++b)
		{
			const uint32_t score = RegionBuilder::Score(a, b);
			ASSERT_GE(score, previous) << a << " x " << b;
			ASSERT_EQ(score, RegionBuilder::Score(b, a)) << a << " x " << b;
			previous = score;
		}
	}
}

TEST(RegionBuilderTest, RectanglesAreCutRoadblocksFirstAndUnderTheSizeLimit)
{
	RegionBuilder builder;
	// No passable cell: no region.
	EXPECT_TRUE(AsciiMap({"###", "###"}).Cut(builder).empty());
	// An open area inside the border is one region.
	const auto& open = AsciiMap(OpenArea(5)).Cut(builder);
	ASSERT_EQ(open.size(), 1u);
	EXPECT_TRUE((open[0].Bounds == RegionRectangle{1, 5, 1, 5}));
	// With limit 8 the first candidate cut on both sides is taken: the highest columns, the
	// lowest rows.
	AsciiMap area(OpenArea(20));
	const auto& limited = area.Cut(builder, 8);
	ASSERT_FALSE(limited.empty());
	EXPECT_TRUE((limited[0].Bounds == RegionRectangle{13, 20, 1, 8}));
	for (const BuilderRegion& region : limited)
	{
		EXPECT_LE(region.Bounds.HighestColumn - region.Bounds.LowestColumn, 7u);
		EXPECT_LE(region.Bounds.HighestRow - region.Bounds.LowestRow, 7u);
	}
	// A corridor with a roadblock on column 5: the roadblock column first, then the wider side.
	const auto& corridor = AsciiMap(Corridor).Cut(builder);
	ASSERT_EQ(corridor.size(), 3u);
	EXPECT_TRUE((corridor[0].Bounds == RegionRectangle{5, 5, 1, 3}));
	EXPECT_EQ(corridor[0].Group, 0);
	EXPECT_TRUE((corridor[1].Bounds == RegionRectangle{1, 4, 1, 3}));
	EXPECT_TRUE((corridor[2].Bounds == RegionRectangle{6, 8, 1, 3}));
	EXPECT_EQ(corridor[2].Group, -1);
}

TEST(RegionBuilderTest, EachRectangleHasTheBestScoreAndTheyTileThePassableCells)
{
	std::mt19937 random(47);
	for (int trial = 0; trial < 20; ++trial)
	{
		SCOPED_TRACE(trial);
		const uint32_t side = 24;
		std::vector<std::string> rows(side, std::string(side, '.'));
		const uint32_t blockedPercent = 10 + 10 * uint32_t(trial % 5);
		for (std::string& row : rows)
			for (char& cell : row)
				cell = random() % 100 < blockedPercent ? '#' : '.';
		AsciiMap map(rows);
		RegionBuilder builder;
		builder.Begin(nullptr, map.grid, map.roadblocks, -1);
		std::vector<int> owner(side * side, -1);
		RegionRectangle found;
		int count = 0;
		while (builder.FindLargestRectangle(found, false))
		{
			// The best score over every free rectangle, by brute force.
			uint32_t best = 0;
			for (uint32_t y0 = 0; y0 < side; ++y0)
				for (uint32_t x0 = 0; x0 < side; ++x0)
					for (uint32_t y1 = y0; y1 < side; ++y1)
						for (uint32_t x1 = x0; x1 < side; ++x1)
						{
							bool free = true;
							for (uint32_t y = y0; y <= y1 && free; ++y)
								for (uint32_t x = x0; x <= x1 && free; ++x)
									free = rows[y][x] == '.' && owner[x + y * side] == -1;
							if (!free)
								break; // wider rectangles from x0 hold this one
							best = std::max(best, RegionBuilder::Score(x1 - x0 + 1, y1 - y0 + 1));
						}
			ASSERT_EQ(RegionBuilder::Score(found.HighestColumn - found.LowestColumn + 1,
						  found.HighestRow - found.LowestRow + 1),
				best);
			for (uint32_t y = found.LowestRow; y <= found.HighestRow; ++y)
				for (uint32_t x = found.LowestColumn; x <= found.HighestColumn; ++x)
				{
					ASSERT_EQ(rows[y][x], '.');
					ASSERT_EQ(owner[x + y * side], -1);
					owner[x + y * side] = count;
				}
			builder.AssignRectangle(found, false);
			++count;
		}
		for (uint32_t cell = 0; cell < side * side; ++cell)
			EXPECT_EQ(owner[cell] != -1, rows[cell / side][cell % side] == '.') << cell;
	}
}

TEST(RegionBuilderTest, BuildsNumberTheRegionsBySizeAndGroupThemIntoMetaRegions)
{
	struct Case
	{
		const char* name;
		std::vector<std::string> rows;
		const char* regions;
		uint32_t metaRegions;
		uint32_t connectedPairs; // set bits of each reachability matrix
	};
	const Case cases[] = {
		{"no passable cell", {"###", "###"}, "", 0, 0},
		{"one region inside the border", OpenArea(5), "0 1-5 1-5 g-1 m0\n", 1, 1},
		// The roadblock column splits the corridor: the ordinary sides do not touch.
		{"corridor with a roadblock", Corridor, "0 1-4 1-3 g-1 m0\n1 6-8 1-3 g-1 m1\n2 5-5 1-3 g0 m2\n", 3, 9},
		// Equal sizes keep the order of creation; the corner makes them neighbours.
		{"corner contact", {"######", "#..###", "#..###", "###..#", "###..#", "######"},
			"0 3-4 3-4 g-1 m0\n1 1-2 1-2 g-1 m0\n", 1, 1},
		// Touching roadblock regions share a meta-region, ordinary ones another.
		{"roadblock regions touching", {"#####", "#RR.#", "#R..#", "#####"},
			"0 1-2 1-1 g0 m0\n1 3-3 1-2 g-1 m1\n2 1-1 2-2 g0 m0\n3 2-2 2-2 g-1 m1\n", 2, 4},
		// Both gates reach each other through meta-region 0, whose walk came first.
		{"two gates on one area", {"#######", "#R...R#", "#######"}, "0 2-4 1-1 g-1 m0\n1 5-5 1-1 g0 m1\n2 1-1 1-1 g0 m2\n",
			3, 9}};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.name);
		Regions regions;
		AsciiMap(test.rows).Build(regions);
		EXPECT_EQ(Dump(regions), test.regions);
		ASSERT_EQ(regions.MetaRegions.size(), test.metaRegions);
		for (uint32_t i = 0; i < test.metaRegions; ++i)
			EXPECT_EQ(regions.MetaRegions[i].Id, i);
		EXPECT_EQ(regions.Reachability->GetBitCount(), test.metaRegions * test.metaRegions);
		EXPECT_EQ(regions.OpenReachability->GetBitCount(), test.metaRegions * test.metaRegions);
		EXPECT_EQ(regions.Reachability->GetSetCount(), test.connectedPairs);
		EXPECT_EQ(regions.OpenReachability->GetSetCount(), test.connectedPairs);
		EXPECT_EQ(regions.Grid.GetRowCount(), test.rows.size());
	}
}

TEST(RegionBuilderTest, TheCorridorGraphHasItsNeighboursPortalsCentresAndColours)
{
	Regions regions;
	AsciiMap(Corridor).Build(regions);
	ASSERT_EQ(regions.GetRegionCount(), 3u);
	const Region &west = regions.GetRegion(0), &east = regions.GetRegion(1), &gate = regions.GetRegion(2);
	EXPECT_EQ(west.CellCount, 12u);
	EXPECT_EQ(east.CellCount, 9u);
	EXPECT_EQ(gate.CellCount, 3u);
	// Centres: the mean cell centre, 0.075 above the ground.
	EXPECT_TRUE(west.Centre.IsEqual(L_Vector(3.0f, 2.5f, 0.075f, 1.0f)));
	EXPECT_TRUE(east.Centre.IsEqual(L_Vector(7.5f, 2.5f, 0.075f, 1.0f)));
	EXPECT_TRUE(gate.Centre.IsEqual(L_Vector(5.5f, 2.5f, 0.075f, 1.0f)));
	// The gate found the west side first, so the east side heads its list. Cells are y * 10 + x.
	const auto cells = [&](const RegionNeighbour& n)
	{
		const std::span<const uint16_t> values = regions.GetCells(n);
		return std::vector<uint16_t>(values.begin(), values.end());
	};
	const std::span<const RegionNeighbour> gateNeighbours = regions.GetNeighbours(gate);
	ASSERT_EQ(gateNeighbours.size(), 2u);
	EXPECT_EQ(gateNeighbours[0].Id, 1u);
	EXPECT_EQ(cells(gateNeighbours[0]), (std::vector<uint16_t>{16, 26, 36}));
	EXPECT_FLOAT_EQ(gateNeighbours[0].Distance, 2.0f);
	EXPECT_EQ(gateNeighbours[1].Id, 0u);
	EXPECT_EQ(cells(gateNeighbours[1]), (std::vector<uint16_t>{14, 24, 34}));
	EXPECT_FLOAT_EQ(gateNeighbours[1].Distance, 2.5f);
	ASSERT_EQ(regions.GetNeighbours(west).size(), 1u);
	EXPECT_EQ(regions.GetNeighbours(west)[0].Id, 2u);
	EXPECT_EQ(cells(regions.GetNeighbours(west)[0]), (std::vector<uint16_t>{15, 25, 35}));
	ASSERT_EQ(regions.GetNeighbours(east).size(), 1u);
	// Portals: the side the neighbour lies on, from its top end down.
	const auto segment = [](const RegionPortal& p)
	{ return std::vector<float>{float(p.Id), p.X0, p.Y0, p.X1, p.Y1}; };
	EXPECT_EQ(segment(regions.GetPortals(gate)[0]), (std::vector<float>{1, 6, 4, 6, 1})); // right
	EXPECT_EQ(segment(regions.GetPortals(gate)[1]), (std::vector<float>{0, 5, 4, 5, 1})); // left
	EXPECT_EQ(segment(regions.GetPortals(west)[0]), (std::vector<float>{2, 5, 4, 5, 1}));
	EXPECT_EQ(segment(regions.GetPortals(east)[0]), (std::vector<float>{2, 6, 4, 6, 1}));
	// Meta-regions: west, east, gate; the gate links the two sides.
	const auto metaNeighbours = [&](uint32_t id)
	{
		const std::span<const uint32_t> ids = regions.GetNeighbours(regions.MetaRegions[id]);
		return std::vector<uint32_t>(ids.begin(), ids.end());
	};
	EXPECT_EQ(metaNeighbours(0), (std::vector<uint32_t>{2}));
	EXPECT_EQ(metaNeighbours(1), (std::vector<uint32_t>{2}));
	EXPECT_EQ(metaNeighbours(2), (std::vector<uint32_t>{1, 0}));
	EXPECT_EQ(regions.MetaRegions[2].Group, 0);
	EXPECT_EQ(regions.Reachability->GetSetCount(), 9u);
	EXPECT_EQ(regions.OpenReachability->GetSetCount(), 9u);
	// Colours, alpha one half: the gate has the most neighbours and takes the first colour; the
	// sides each take the next of the rotation.
	EXPECT_EQ(gate.Colour.value, 0x7FFF8000u); // orange
	EXPECT_EQ(west.Colour.value, 0x7F00FF00u); // green
	EXPECT_EQ(east.Colour.value, 0x7F0000FFu); // blue
	// The run-length grid of row 1: border, west, gate, east, border.
	const std::span<const uint16_t> row = regions.Grid.GetRow(1);
	EXPECT_EQ(std::vector<uint16_t>(row.begin(), row.end()), (std::vector<uint16_t>{0xFFFF, 0, 0, 3, 2, 0, 1, 2, 0xFFFF, 0}));
}

TEST(RegionBuilderTest, CornerContactGivesAPortalOfLengthZero)
{
	Regions regions;
	AsciiMap({"######", "#..###", "#..###", "###..#", "###..#", "######"}).Build(regions);
	const Region& upper = regions.GetRegion(0); // columns 3-4, rows 3-4
	ASSERT_EQ(regions.GetNeighbours(upper).size(), 1u);
	const std::span<const uint16_t> cells = regions.GetCells(regions.GetNeighbours(upper)[0]);
	EXPECT_EQ(std::vector<uint16_t>(cells.begin(), cells.end()), (std::vector<uint16_t>{2 * 6 + 2}));
	const RegionPortal& below = regions.GetPortals(upper)[0];
	EXPECT_EQ(std::vector<float>({below.X0, below.Y0, below.X1, below.Y1}), std::vector<float>({3, 3, 3, 3}));
	const RegionPortal& above = regions.GetPortals(regions.GetRegion(1))[0];
	EXPECT_EQ(std::vector<float>({above.X0, above.Y0, above.X1, above.Y1}), std::vector<float>({3, 3, 3, 3}));
}

TEST(RegionBuilderTest, NeighbourCellsStaySixteenBitAndWrapOnLargeMaps)
{
	// 300 x 300 cells: the cell (11, 250) is 75011, stored as 75011 - 65536.
	std::vector<std::string> rows(300, std::string(300, '#'));
	rows[250][10] = '.';
	rows[250][11] = 'R';
	Regions regions;
	AsciiMap(rows).Build(regions);
	ASSERT_EQ(regions.GetRegionCount(), 2u);
	const Region& ordinary = regions.GetRegion(0).Group == -1 ? regions.GetRegion(0) : regions.GetRegion(1);
	ASSERT_EQ(regions.GetNeighbours(ordinary).size(), 1u);
	const std::span<const uint16_t> cells = regions.GetCells(regions.GetNeighbours(ordinary)[0]);
	EXPECT_EQ(std::vector<uint16_t>(cells.begin(), cells.end()), (std::vector<uint16_t>{uint16_t(75011 - 65536)}));
}

TEST(RegionBuilderTest, RenumberingSortsWithTheEngineListSort)
{
	// Equal keys end in the order the engine's quicksort leaves them, not a stable order
	// (which would give 0, 6, 11, 12, 1, 3, ...).
	const std::vector<uint32_t> keys = {2, 1, 0, 1, 0, 0, 2, 1, 1, 1, 0, 2, 2, 0};
	EXPECT_EQ(RegionBuilder::SortDescending(keys), (std::vector<uint32_t>{0, 12, 11, 6, 3, 8, 7, 1, 9, 4, 10, 2, 5, 13}));

	// Longer lists, many keys equal (a world's regions: thousands of one cell), against the
	// engine list itself sorting objects whose first word is the key.
	std::mt19937 random(31);
	for (const uint32_t count : {9u, 10u, 700u, 5000u, 30000u})
		for (const uint32_t range : {2u, 40u, 100000u})
		{
			SCOPED_TRACE(testing::Message() << count << " keys below " << range);
			std::vector<uint32_t> many(count);
			for (uint32_t& key : many)
				key = random() % range;
			struct Keyed
			{
				uint32_t Key, Index;
			};
			std::vector<Keyed> items(count);
			L_PointerList list(128, 128);
			for (uint32_t i = 0; i < count; ++i)
			{
				items[i] = {many[i], i};
				list.PushBack(&items[i]);
			}
			list.Sort(false);
			std::vector<uint32_t> expected;
			for (const L_PointerListNode* node = list.GetHead(); node != nullptr; node = node->next)
				expected.push_back(static_cast<const Keyed*>(node->value)->Index);
			ASSERT_EQ(RegionBuilder::SortDescending(many), expected);
		}
}

TEST(RegionBuilderTest, ABuildThatNeedsRegionIdFFFFStops)
{
	// A checkerboard: every passable cell is a region of its own.
	const auto checkerboard = [](uint32_t width, uint32_t height, uint32_t skipped)
	{
		std::vector<std::string> rows(height, std::string(width, '#'));
		uint32_t count = 0;
		for (uint32_t y = 0; y < height; ++y)
			for (uint32_t x = (y & 1); x < width; x += 2)
				if (count++ >= skipped)
					rows[y][x] = '.';
		return rows;
	};
	RegionBuilder builder;
	// 65535 regions take ids 0 to 0xFFFE.
	AsciiMap most(checkerboard(512, 256, 1));
	ASSERT_TRUE(builder.Build(nullptr, most.grid, most.roadblocks, -1));
	EXPECT_EQ(builder.GetRegions().size(), 65535u);
	EXPECT_EQ(builder.GetRegions().back().Id, 0xFFFEu);
	EXPECT_EQ(builder.GetMetaRegions().size(), 1u); // the diagonals join them
	// One more would need 0xFFFF, the id of no region.
	AsciiMap tooMany(checkerboard(512, 256, 0));
	EXPECT_FALSE(builder.Build(nullptr, tooMany.grid, tooMany.roadblocks, -1));
	EXPECT_TRUE(builder.GetRegions().empty());
}

namespace
{
// Connected components by union-find.
struct Components
{
	std::vector<uint32_t> parent;

	explicit Components(uint32_t count) : parent(count)
	{
		for (uint32_t i = 0; i < count; ++i)
			parent[i] = i;
	}
	uint32_t Root(uint32_t i) const
	{
		while (parent[i] != i)
			i = parent[i];
		return i;
	}
	void Join(uint32_t a, uint32_t b) { parent[Root(a)] = Root(b); }
};
}

// Brute force on random maps with roadblocks: the rectangles tile the passable cells (roadblock
// cells in roadblock regions), ids go by size, neighbour entries are the 8-neighbour contacts,
// meta-regions are the connected components of one group kind, reachability is their closure,
// and the column-cached search cuts exactly the rectangles of the plain one.
TEST(RegionBuilderTest, RandomMapsAgreeWithBruteForce)
{
	std::mt19937 random(4711);
	for (int trial = 0; trial < 24; ++trial)
	{
		SCOPED_TRACE(trial);
		// Wide and tall maps: the search keeps its runs column by column.
		const uint32_t width = 19 + 5 * uint32_t(trial % 3), height = 31 - 6 * uint32_t(trial % 3);
		std::vector<std::string> rows(height, std::string(width, '.'));
		const uint32_t blockedPercent = 10 + 8 * uint32_t(trial % 5);
		for (std::string& row : rows)
			for (char& cell : row)
			{
				const uint32_t roll = random() % 100;
				cell = roll < blockedPercent ? '#' : roll < blockedPercent + 8 ? 'R'
																			   : '.';
			}
		const int32_t limits[] = {-1, 3, 5, 8};
		const int32_t limit = limits[trial % 4];
		AsciiMap map(rows);

		// The plain search, rectangle by rectangle, against the cached one of the build.
		RegionBuilder plain;
		map.PlainCut(plain, limit);
		RegionBuilder cached;
		cached.Begin(nullptr, map.grid, map.roadblocks, limit);
		ASSERT_TRUE(cached.CutRectangles());
		ASSERT_EQ(cached.GetRegions().size(), plain.GetRegions().size());
		for (size_t i = 0; i < plain.GetRegions().size(); ++i)
			ASSERT_TRUE(cached.GetRegions()[i].Bounds == plain.GetRegions()[i].Bounds) << i;

		RegionBuilder builder;
		ASSERT_TRUE(builder.Build(nullptr, map.grid, map.roadblocks, limit));
		const std::vector<BuilderRegion>& regions = builder.GetRegions();
		const auto idAt = [&](int32_t x, int32_t y) -> uint32_t
		{ return x < 0 || y < 0 || x >= int32_t(width) || y >= int32_t(height) ? 0xFFFF : builder.GetId(uint32_t(x), uint32_t(y)); };
		for (uint32_t y = 0; y < height; ++y)
			for (uint32_t x = 0; x < width; ++x)
			{
				const uint32_t id = idAt(int32_t(x), int32_t(y));
				ASSERT_EQ(id == 0xFFFF, rows[y][x] == '#') << x << "," << y;
				if (id == 0xFFFF)
					continue;
				const RegionRectangle& r = regions[id].Bounds;
				ASSERT_TRUE(x >= r.LowestColumn && x <= r.HighestColumn && y >= r.LowestRow && y <= r.HighestRow);
				ASSERT_EQ(regions[id].Group, rows[y][x] == 'R' ? 0 : -1);
			}
		for (size_t i = 0; i < regions.size(); ++i)
		{
			ASSERT_EQ(regions[i].Id, i);
			if (i > 0)
			{
				ASSERT_GE(regions[i - 1].CellCount, regions[i].CellCount);
			}
			ASSERT_LE(int32_t(regions[i].Bounds.HighestColumn - regions[i].Bounds.LowestColumn), limit == -1 ? 99 : limit - 1);
			ASSERT_LE(int32_t(regions[i].Bounds.HighestRow - regions[i].Bounds.LowestRow), limit == -1 ? 99 : limit - 1);
		}

		// Neighbour entries: for each region, each other region's cells that touch one of its
		// cells, diagonals included.
		for (const BuilderRegion& region : regions)
		{
			std::set<std::pair<uint32_t, std::pair<int32_t, int32_t>>> expected, actual;
			const RegionRectangle& r = region.Bounds;
			for (uint32_t y = r.LowestRow; y <= r.HighestRow; ++y)
				for (uint32_t x = r.LowestColumn; x <= r.HighestColumn; ++x)
					for (int32_t dy = -1; dy <= 1; ++dy)
						for (int32_t dx = -1; dx <= 1; ++dx)
						{
							const int32_t nx = int32_t(x) + dx, ny = int32_t(y) + dy;
							const uint32_t g = idAt(nx, ny);
							if (g != 0xFFFF && g != region.Id)
								expected.insert({g, {nx, ny}});
						}
			std::set<uint32_t> entryIds;
			for (const BuilderNeighbourEntry& entry : region.Neighbours)
			{
				ASSERT_TRUE(entryIds.insert(entry.Id).second) << "one entry per neighbour";
				for (const RegionCell& cell : entry.Cells)
					ASSERT_TRUE(actual.insert({entry.Id, {cell.X, cell.Y}}).second) << "cells listed once";
			}
			ASSERT_EQ(actual, expected) << region.Id;
		}

		// Meta-regions: the components of touching regions of one group.
		Components components(uint32_t(regions.size()));
		for (const BuilderRegion& region : regions)
			for (const BuilderNeighbourEntry& entry : region.Neighbours)
				if (regions[entry.Id].Group == region.Group)
					components.Join(entry.Id, region.Id);
		const std::vector<BuilderMetaRegion>& metas = builder.GetMetaRegions();
		for (const BuilderRegion& a : regions)
		{
			ASSERT_LT(a.MetaRegionId, metas.size());
			ASSERT_EQ(metas[a.MetaRegionId].Group, a.Group);
			for (const BuilderRegion& b : regions)
				ASSERT_EQ(a.MetaRegionId == b.MetaRegionId, components.Root(a.Id) == components.Root(b.Id)) << a.Id << " " << b.Id;
		}
		// Reachability: meta-regions joined by any chain of touching regions, both matrices.
		Components joined(uint32_t(metas.size()));
		for (const BuilderRegion& region : regions)
			for (const BuilderNeighbourEntry& entry : region.Neighbours)
				joined.Join(regions[entry.Id].MetaRegionId, region.MetaRegionId);
		const uint32_t m = uint32_t(metas.size());
		for (uint32_t a = 0; a < m; ++a)
			for (uint32_t b = 0; b < m; ++b)
			{
				ASSERT_EQ(builder.GetReachability().Test(a * m + b), joined.Root(a) == joined.Root(b)) << a << " " << b;
				ASSERT_EQ(builder.GetOpenReachability().Test(a * m + b), joined.Root(a) == joined.Root(b));
			}
	}
}

namespace
{
// Every region's neighbour entries as the plain walk finds them: each border cell in row order
// looks at its eight neighbours and the cells of other regions are listed in the order met,
// each neighbour's entry made where it is first met, the newest entry first.
struct PlainEntry
{
	uint32_t Id = 0;
	std::vector<RegionCell> Cells;
};

std::vector<std::vector<PlainEntry>> PlainNeighbours(const RegionBuilder& builder)
{
	const uint32_t w = builder.GetWidth(), h = builder.GetHeight();
	std::vector<std::vector<PlainEntry>> all;
	for (const BuilderRegion& region : builder.GetRegions())
	{
		std::vector<PlainEntry> entries;
		std::set<std::pair<uint32_t, uint32_t>> seen;
		const RegionRectangle& r = region.Bounds;
		for (uint32_t y = r.LowestRow; y <= r.HighestRow; ++y)
			for (uint32_t x = r.LowestColumn; x <= r.HighestColumn; ++x)
				for (int32_t dy = -1; dy <= 1; ++dy)
					for (int32_t dx = -1; dx <= 1; ++dx)
					{
						const uint32_t nx = x + uint32_t(dx), ny = y + uint32_t(dy);
						if (nx >= w || ny >= h)
							continue;
						const uint32_t g = builder.GetId(nx, ny);
						if (g == RegionBuilder::NoRegion || g == region.Id || !seen.insert({nx, ny}).second)
							continue;
						auto entry = std::find_if(entries.begin(), entries.end(), [g](const PlainEntry& e)
							{ return e.Id == g; });
						if (entry == entries.end())
							entry = entries.insert(entry, PlainEntry{g, {}});
						entry->Cells.push_back({int32_t(nx), int32_t(ny)});
					}
		std::reverse(entries.begin(), entries.end());
		all.push_back(std::move(entries));
	}
	return all;
}
}

namespace
{
// The display colours as the plain rule gives them: regions with the most neighbours first,
// each takes the palette's next colour in turn that no neighbour has, Black when all eight are
// around it.
std::vector<uint32_t> PlainColours(const RegionBuilder& builder)
{
	L_Color palette[] = {L_Color::Orange, L_Color::Green, L_Color::Blue, L_Color::Cyan, L_Color::Magenta,
		L_Color::Yellow, L_Color::White, L_Color::Grey, L_Color::Black};
	for (L_Color& colour : palette)
		colour.SetAlpha(0.5f);
	const std::vector<BuilderRegion>& regions = builder.GetRegions();
	std::vector<L_Color> colours(regions.size());
	std::vector<uint32_t> keys;
	for (const BuilderRegion& region : regions)
		keys.push_back(uint32_t(region.Neighbours.size()));
	uint32_t rotation = 0;
	for (uint32_t index : RegionBuilder::SortDescending(keys))
	{
		bool taken[8] = {};
		for (const BuilderNeighbourEntry& entry : regions[index].Neighbours)
			for (uint32_t i = 0; i < 8; ++i)
				taken[i] = taken[i] || colours[entry.Id] == palette[i];
		if (std::count(taken, taken + 8, true) == 8)
		{
			colours[index] = palette[8];
			continue;
		}
		uint32_t i = rotation;
		rotation = (rotation + 1) % 8;
		while (taken[i])
			i = (i + 1) % 8;
		colours[index] = palette[i];
	}
	std::vector<uint32_t> values;
	for (const L_Color& colour : colours)
		values.push_back(colour.value);
	return values;
}
}

namespace
{
// The cached cut against the plain search, rectangle by rectangle, and the whole build's
// neighbour lists and colours against the plain walk and rule.
// The cut and the build go through a builder kept from the caller's earlier maps, as a world
// keeps one: what its storage held before must not reach this map's regions.
void ExpectTheCutAndNeighboursOfThePlainSearch(const std::vector<std::string>& rows, int32_t limit, RegionBuilder& kept)
{
	AsciiMap map(rows);
	RegionBuilder plain;
	map.PlainCut(plain, limit);
	const std::vector<BuilderRegion>& regions = map.Cut(kept, limit);
	ASSERT_EQ(regions.size(), plain.GetRegions().size());
	for (size_t i = 0; i < regions.size(); ++i)
	{
		ASSERT_TRUE(regions[i].Bounds == plain.GetRegions()[i].Bounds) << i;
		ASSERT_EQ(regions[i].Group, plain.GetRegions()[i].Group) << i;
	}

	RegionBuilder& built = kept;
	ASSERT_TRUE(built.Build(nullptr, map.grid, map.roadblocks, limit));
	const std::vector<uint32_t> colours = PlainColours(built);
	for (const BuilderRegion& region : built.GetRegions())
		ASSERT_EQ(region.Colour.value, colours[region.Id]) << region.Id;
	const std::vector<std::vector<PlainEntry>> expected = PlainNeighbours(built);
	for (const BuilderRegion& region : built.GetRegions())
	{
		const std::vector<PlainEntry>& want = expected[region.Id];
		ASSERT_EQ(region.Neighbours.size(), want.size()) << region.Id;
		for (size_t e = 0; e < want.size(); ++e)
		{
			ASSERT_EQ(region.Neighbours[e].Id, want[e].Id) << region.Id;
			ASSERT_EQ(region.Neighbours[e].Cells.size(), want[e].Cells.size()) << region.Id;
			for (size_t k = 0; k < want[e].Cells.size(); ++k)
				ASSERT_TRUE(region.Neighbours[e].Cells[k].X == want[e].Cells[k].X && region.Neighbours[e].Cells[k].Y == want[e].Cells[k].Y)
					<< region.Id << " " << e << " " << k;
		}
	}
}
}

// Larger maps of round blocked patches, where many columns are stale at once and the pick
// often passes columns by, and a rescan takes only a column's changed rows.
TEST(RegionBuilderTest, PatchedMapsCutAsThePlainSearch)
{
	struct Case
	{
		uint32_t width, height, patches;
		int32_t limit;
	};
	// The last two: so many patches that the columns fall into many stretches, each rescanned
	// on its own.
	const Case cases[] = {{96, 80, 12, -1}, {96, 80, 12, 16}, {70, 110, 30, 7}, {120, 40, 0, 9}, {128, 128, 160, -1}, {128, 128, 160, 6}};
	std::mt19937 random(99);
	RegionBuilder kept;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.limit);
		std::vector<std::string> rows(c.height, std::string(c.width, '.'));
		for (uint32_t i = 0; i < c.patches; ++i)
		{
			const int32_t cx = int32_t(random() % c.width), cy = int32_t(random() % c.height), r = 1 + int32_t(random() % 9);
			const char fill = i % 4 == 0 ? 'R' : '#';
			for (int32_t y = cy - r; y <= cy + r; ++y)
				for (int32_t x = cx - r; x <= cx + r; ++x)
					if (x >= 0 && y >= 0 && x < int32_t(c.width) && y < int32_t(c.height) && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
						rows[size_t(y)][size_t(x)] = fill;
		}
		ExpectTheCutAndNeighboursOfThePlainSearch(rows, c.limit, kept);
	}
}

// Maps of single cells blocked or under roadblocks at random: columns of many short stretches,
// where a cut mostly changes stretches other than the one a column's result came from, and
// both passes have cells.
TEST(RegionBuilderTest, ScatteredMapsCutAsThePlainSearch)
{
	struct Case
	{
		uint32_t width, height, blockedPercent, roadblockPercent;
		int32_t limit;
	};
	const Case cases[] = {{64, 48, 10, 0, -1}, {64, 48, 35, 10, -1}, {64, 48, 35, 10, 4}, {80, 40, 55, 5, 6}, {48, 64, 20, 30, 3},
		{33, 70, 5, 60, 12}};
	std::mt19937 random(2027);
	RegionBuilder kept;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " limit " << c.limit);
		std::vector<std::string> rows(c.height, std::string(c.width, '.'));
		for (std::string& row : rows)
			for (char& cell : row)
			{
				const uint32_t roll = random() % 100;
				cell = roll < c.blockedPercent ? '#' : roll < c.blockedPercent + c.roadblockPercent ? 'R'
																									: '.';
			}
		ExpectTheCutAndNeighboursOfThePlainSearch(rows, c.limit, kept);
	}
}

// Under a size limit a column's result is its first stretch cut on both sides, whatever the
// score of a stretch before it that is cut on one side only, even one whose score passes 2^31.
TEST(RegionBuilderTest, AColumnTakesItsStretchCutOnBothSidesBeforeATallerOneOfAnyScore)
{
	// Column 0: rows 0 to 2999 run 16 cells (16 x 3000 is cut on its rows alone), row 3000 is
	// blocked, and the rows below run 17 cells (cut on both sides), 17 only in column 0.
	std::vector<std::string> rows(3100, std::string(17, '#'));
	for (uint32_t y = 0; y < 3000; ++y)
		rows[y].replace(0, 16, 16, '.');
	for (uint32_t y = 3001; y < rows.size(); ++y)
		rows[y] = std::string(17, '.');
	ASSERT_GT(RegionBuilder::Score(16, 3000), 0x80000000u);
	RegionBuilder kept;
	ExpectTheCutAndNeighboursOfThePlainSearch(rows, 16, kept);
}

namespace
{
// FNV-1a over everything a build gives: the id grid, each region with its neighbour entries and
// their cells, the meta-regions and both reachability matrices.
struct BuildHash
{
	uint64_t value = 14695981039346656037ull;

	void Add(uint64_t word)
	{
		for (int i = 0; i < 8; ++i)
		{
			value ^= (word >> (8 * i)) & 0xFF;
			value *= 1099511628211ull;
		}
	}
	void AddFloat(float f) { Add(std::bit_cast<uint32_t>(f)); }

	explicit BuildHash(const RegionBuilder& builder)
	{
		const size_t cells = size_t(builder.GetWidth()) * builder.GetHeight();
		for (size_t i = 0; i < cells; ++i)
			Add(builder.GetIds()[i]);
		for (const BuilderRegion& region : builder.GetRegions())
		{
			const RegionRectangle& r = region.Bounds;
			for (const uint32_t v : {region.Id, region.MetaRegionId, region.Colour.value, region.CellCount, r.LowestColumn,
					 r.HighestColumn, r.LowestRow, r.HighestRow, uint32_t(region.Group), uint32_t(region.Neighbours.size())})
				Add(v);
			for (const float f : {region.Centre.x, region.Centre.y, region.Centre.z, region.Centre.w})
				AddFloat(f);
			for (const BuilderNeighbourEntry& entry : region.Neighbours)
			{
				Add(entry.Id);
				Add(entry.Cells.size());
				for (const RegionCell& cell : entry.Cells)
					Add(uint64_t(uint32_t(cell.X)) << 32 | uint32_t(cell.Y));
			}
		}
		for (const BuilderMetaRegion& meta : builder.GetMetaRegions())
		{
			for (const uint32_t v : {meta.Id, uint32_t(meta.Group), uint32_t(meta.Open), uint32_t(meta.Neighbours.size())})
				Add(v);
			for (const uint32_t m : meta.Neighbours)
				Add(m);
		}
		for (const L_BitArray* matrix : {&builder.GetReachability(), &builder.GetOpenReachability()})
			for (uint32_t i = 0; i < matrix->GetWordCount(); ++i)
				Add(matrix->GetWordOrClear(i));
	}
};

// A map of w x h cells: round patches (a quarter of them roadblocks) painted over a share of
// it, then single cells blocked or under roadblocks at random.
std::vector<std::string> MixedMap(uint32_t seed, uint32_t w, uint32_t h, uint32_t patchPercent, uint32_t scatterPercent, uint32_t roadblockPercent)
{
	std::mt19937 random(seed);
	std::vector<std::string> rows(h, std::string(w, '.'));
	uint64_t painted = 0;
	for (uint32_t i = 0; painted * 100 < uint64_t(w) * h * patchPercent; ++i)
	{
		const int32_t cx = int32_t(random() % w), cy = int32_t(random() % h), r = 1 + int32_t(random() % 12);
		const char fill = i % 4 == 0 ? 'R' : '#';
		for (int32_t y = cy - r; y <= cy + r; ++y)
			for (int32_t x = cx - r; x <= cx + r; ++x)
				if (x >= 0 && y >= 0 && x < int32_t(w) && y < int32_t(h) && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
				{
					char& cell = rows[size_t(y)][size_t(x)];
					painted += cell == '.';
					cell = fill;
				}
	}
	for (std::string& row : rows)
		for (char& cell : row)
		{
			const uint32_t roll = random() % 100;
			if (roll < scatterPercent)
				cell = '#';
			else if (roll < scatterPercent + roadblockPercent)
				cell = 'R';
		}
	return rows;
}
}

// Large maps of every kind the cut meets (open ground under a size limit, patches, scattered
// cells, roadblocks in both passes), each build's whole output against its value from the
// first, plain-scanning form of the builder. The plain search is too slow to be the oracle on
// maps of this size.
TEST(RegionBuilderTest, LargeMapsBuildAsTheyAlwaysHave)
{
	struct Case
	{
		uint32_t seed, width, height, patchPercent, scatterPercent, roadblockPercent;
		int32_t limit;
		uint64_t hash;
	};
	const Case cases[] = {
		{1, 512, 512, 0, 0, 0, 16, 0x9570fc47fedfca6eull},
		{2, 512, 512, 25, 0, 0, -1, 0x912dcd8a34349524ull},
		{3, 512, 512, 40, 1, 2, -1, 0x5375f4cb691b723cull},
		{4, 512, 512, 0, 28, 2, -1, 0xde9ed20336de5331ull},
		{5, 512, 384, 15, 10, 20, 12, 0xa634be984e31a1d3ull},
		{6, 300, 520, 30, 3, 0, 24, 0x70bf2a6f9c477e81ull},
		{7, 520, 200, 5, 50, 10, -1, 0xc3d85f469227c434ull},
	};
	RegionBuilder kept;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.seed);
		const AsciiMap map(MixedMap(c.seed, c.width, c.height, c.patchPercent, c.scatterPercent, c.roadblockPercent));
		ASSERT_TRUE(kept.Build(nullptr, map.grid, map.roadblocks, c.limit));
		EXPECT_EQ(BuildHash(kept).value, c.hash) << kept.GetRegions().size() << " regions";
	}
}
