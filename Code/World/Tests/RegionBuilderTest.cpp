// The region builder's steps.
#include "L_BitArray.h"
#include "MemoryFileSupport.h"
#include "PassabilityGrid.h"
#include "RegionBuilder.h"

#include <gtest/gtest.h>

#include <cfenv>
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
};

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
	const auto& corridor = AsciiMap({"##########", "#....R...#", "#....R...#", "#....R...#", "##########"}).Cut(builder);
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
