// The brush footprint: records of the brush's positive weights cut to the grid, the centre
// rounded or snapped to tile corners, the edge flags, and the vertex selection it feeds.
#include "CVertexSelection.h"
#include "TerrainFootprint.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Brush
{
	uint32_t width, height;
	std::vector<float> weights;

	Brush(uint32_t w, uint32_t h, float weight = 1.0f) : width(w), height(h), weights(size_t(w) * h, weight) {}
	FootprintBrush Shape() const { return {width, height, weights.data()}; }
	// Each weight tells its place: 1000 + row x 100 + column.
	static Brush Numbered(uint32_t w, uint32_t h)
	{
		Brush brush(w, h);
		for (uint32_t r = 0; r < h; ++r)
			for (uint32_t c = 0; c < w; ++c)
				brush.weights[r * w + c] = float(1000 + r * 100 + c);
		return brush;
	}
};

CBrushFootprint Build(const FootprintGrid& grid, const Brush& brush, float x, float y, uint32_t tileSize = 0)
{
	CBrushFootprint footprint;
	BuildBrushFootprint(grid, brush.Shape(), x, y, tileSize, footprint);
	return footprint;
}

constexpr FootprintGrid Grid65{65, 65, 1.0f};
} // namespace

TEST(BrushFootprintTest, AFullBrushGivesARecordPerVertexRowByRow)
{
	const CBrushFootprint footprint = Build(Grid65, Brush(30, 30), 32.0f, 32.0f);
	ASSERT_EQ(footprint.GetCount(), 900u);
	EXPECT_EQ(footprint.GetCount(), CBrushFootprint::MaxRecords);
	// Centre 32, first column and row 32 - 15.
	EXPECT_EQ(footprint[0].column, 17);
	EXPECT_EQ(footprint[0].row, 17);
	EXPECT_EQ(footprint[0].vertex, 17 * 65 + 17);
	EXPECT_EQ(footprint[899].column, 46);
	EXPECT_EQ(footprint[899].row, 46);
	for (uint32_t n = 1; n < footprint.GetCount(); ++n)
		ASSERT_GT(footprint[n].vertex, footprint[n - 1].vertex);
}

TEST(BrushFootprintTest, ABrushIsCutToTheGridAndReadByItsOwnWidth)
{
	const struct
	{
		const char* name;
		FootprintGrid grid;
		float x, y;
		uint32_t count;
		int32_t firstColumn, firstRow;
		float firstWeight; // tells which cell of the brush the first record read
	} cases[] = {
		// A brush larger than a 9 x 9 grid: 9 x 9 of it, centred, from cell (0, 0).
		{"larger than the grid", {9, 9, 1.0f}, 4.0f, 4.0f, 81, 0, 0, 1000.0f},
		// Centred at column 0: only the right half, from brush column 30 div 2.
		{"centred at column 0", Grid65, 0.0f, 32.0f, 15 * 30, 0, 17, 1015.0f},
		// Centred at row 0: the upper half, from brush row 15.
		{"centred at row 0", Grid65, 32.0f, 0.0f, 15 * 30, 17, 0, 2500.0f},
		// At the far corner only the lower-left quarter (and the centre's row and column).
		{"at the far corner", Grid65, 64.0f, 64.0f, 16 * 16, 49, 49, 1000.0f},
		// Half a spacing of 0.5 is one vertex.
		{"a spacing of two units", {65, 65, 0.5f}, 64.0f, 64.0f, 900, 17, 17, 1000.0f},
		// Wholly off the grid.
		{"beyond the grid", Grid65, 200.0f, 32.0f, 0, 0, 0, 0.0f},
	};
	const Brush brush = Brush::Numbered(30, 30);
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.name);
		const CBrushFootprint footprint = Build(test.grid, brush, test.x, test.y);
		ASSERT_EQ(footprint.GetCount(), test.count);
		if (test.count == 0)
			continue;
		EXPECT_EQ(footprint[0].column, test.firstColumn);
		EXPECT_EQ(footprint[0].row, test.firstRow);
		EXPECT_EQ(footprint[0].weight, test.firstWeight);
		for (uint32_t n = 0; n < footprint.GetCount(); ++n)
		{
			ASSERT_LT(footprint[n].column, int32_t(test.grid.verticesPerRow));
			ASSERT_LT(footprint[n].row, int32_t(test.grid.vertexRows));
			ASSERT_EQ(footprint[n].vertex, footprint[n].row * int32_t(test.grid.verticesPerRow) + footprint[n].column);
		}
	}
}

TEST(BrushFootprintTest, TheCentreRoundsOrSnapsToTileCorners)
{
	const struct
	{
		float at;
		uint32_t tileSize;
		int32_t centre;
	} cases[] = {
		{11.4f, 0, 11},
		{11.5f, 0, 12},
		{11.9f, 8, 8},
		{12.0f, 8, 16},
		{3.9f, 8, 0},
		{16.0f, 8, 16},
	};
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.at);
		SCOPED_TRACE(test.tileSize);
		const CBrushFootprint footprint = Build(Grid65, Brush(1, 1), test.at, test.at, test.tileSize);
		ASSERT_EQ(footprint.GetCount(), 1u);
		EXPECT_EQ(footprint[0].column, test.centre);
		EXPECT_EQ(footprint[0].row, test.centre);
	}
}

TEST(BrushFootprintTest, EdgesAreTheFirstAndLastOfEveryRowAndColumn)
{
	// A 5 x 4 brush with holes: weights of 0 leave no record.
	Brush brush(5, 4);
	const char* shape[] = {
		".XXX.",
		"XXXXX",
		"XXXXX",
		"..X..",
	};
	for (uint32_t r = 0; r < 4; ++r)
		for (uint32_t c = 0; c < 5; ++c)
			brush.weights[r * 5 + c] = shape[r][c] == 'X' ? 1.0f : 0.0f;
	const CBrushFootprint footprint = Build(Grid65, brush, 10.0f, 10.0f);
	ASSERT_EQ(footprint.GetCount(), 14u);
	// 1 on the edge, 0 inside, row by row as the records are stored.
	const char* expected[] = {
		"111",
		"10001",
		"11011",
		"1",
	};
	uint32_t n = 0;
	for (const char* row : expected)
		for (const char* flag = row; *flag != 0; ++flag, ++n)
			EXPECT_EQ(footprint[n].edge, uint8_t(*flag - '0')) << "record " << n;

	// A single row is all edge.
	const CBrushFootprint line = Build(Grid65, Brush(7, 1), 10.0f, 10.0f);
	ASSERT_EQ(line.GetCount(), 7u);
	for (uint32_t index = 0; index < line.GetCount(); ++index)
		EXPECT_EQ(line[index].edge, 1u);
}

TEST(BrushFootprintTest, CountVertexRecordSearchesTheFirstCountRecords)
{
	const CBrushFootprint footprint = Build(Grid65, Brush(3, 3), 10.0f, 10.0f);
	FootprintVertex probe;
	probe.vertex = footprint[8].vertex;
	EXPECT_TRUE(CountVertexRecord(9, footprint.GetRecords(), probe));
	EXPECT_FALSE(CountVertexRecord(8, footprint.GetRecords(), probe));
	probe.vertex = 0;
	EXPECT_FALSE(CountVertexRecord(9, footprint.GetRecords(), probe));
}

TEST(BrushFootprintTest, SelectingKeepsOneRecordPerVertexWithTheEdgeOfBoth)
{
	CVertexSelection selection;
	selection.Resize(65 * 65);
	const FootprintVertex inner{0.4f, 100, 35, 1, 0}, onEdge{0.7f, 100, 35, 1, 1}, other{0.2f, 7, 7, 0, 1};
	const struct
	{
		FootprintVertex first, second;
		uint8_t edge;
	} cases[] = {{onEdge, onEdge, 1}, {onEdge, inner, 0}, {inner, onEdge, 0}, {inner, inner, 0}};
	for (const auto& test : cases)
	{
		selection.Resize(65 * 65);
		selection.Select(test.first);
		selection.Select(other);
		const uint64_t before = selection.GetGeneration();
		selection.Select(test.second);
		ASSERT_EQ(selection.GetCount(), 2u);
		EXPECT_EQ(selection.GetList()[0].vertex, 100);
		EXPECT_EQ(selection.GetList()[0].edge, test.edge);
		EXPECT_EQ(selection.GetList()[0].weight, 1.0f);
		EXPECT_NE(selection.GetGeneration(), before);
	}
	selection.Deselect(100);
	EXPECT_FALSE(selection.IsSelected(100));
	ASSERT_EQ(selection.GetCount(), 1u);
	EXPECT_EQ(selection.GetList()[0].vertex, 7);
	EXPECT_EQ(selection.GetBits().GetSetCount(), 1u);
	selection.Deselect(100); // not selected: nothing
	EXPECT_EQ(selection.GetCount(), 1u);
	// A vertex outside the terrain is never selected.
	selection.Select(FootprintVertex{1.0f, 65 * 65, 0, 65, 0});
	EXPECT_EQ(selection.GetCount(), 1u);
}
