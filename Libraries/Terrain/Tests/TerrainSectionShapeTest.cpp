// Terrain sections of every patch shape the tile trees hold, written by hand in each section
// version: non-square patches, patches of one tile and terrains without a base layer load
// with their values, cut into whole tiles that cover every cell once, pick, and save back to
// the same bytes. Shapes whose tiles cannot cover the grid load all the same and say which
// cells are not drawn; only patches the trees cannot hold are refused.
#include "L_File.h"
#include "L_TerrainPatch.h"
#include "ShapedSections.h"
#include "TerrainTestSupport.h"

#include <string>
#include <vector>

namespace
{
// How many tiles cover each cell, and whether each patch finds the tile under each of its
// cells.
void ExpectWholeTilesCoverEveryCellOnce(L_Terrain& t)
{
	const uint32_t W = t.GetCellColumns(), H = t.GetCellRows(), a = t.GetTileSize();
	std::vector<int> covered(size_t(W) * H, 0);
	L_TerrainQuadtree& tree = t.GetQuadtree();
	for (uint32_t p = 0; p < tree.GetPatchCount(); ++p)
	{
		L_TerrainPatch& patch = *tree.GetPatchByIndex(p);
		for (uint32_t n = 0; n < patch.GetTileCount(); ++n)
		{
			const L_TerrainTile& tile = patch.GetTile(n);
			ASSERT_LE(tile.GetFirstColumn() + a, patch.GetFirstColumn() + patch.GetWidth()) << "inside its patch";
			ASSERT_LE(tile.GetFirstRow() + a, patch.GetFirstRow() + patch.GetHeight()) << "inside its patch";
			for (uint32_t r = 0; r < a; ++r)
				for (uint32_t c = 0; c < a; ++c)
				{
					++covered[(tile.GetFirstColumn() + c) + size_t(tile.GetFirstRow() + r) * W];
					EXPECT_EQ(patch.FindTile(tile.GetColumn() + c, tile.GetRow() + r), int32_t(n));
				}
		}
	}
	for (uint32_t n = 0; n < covered.size(); ++n)
		ASSERT_EQ(covered[n], 1) << "cell " << n % W << "," << n / W;
}

struct Drawable
{
	const char* name;
	SectionShape shape;
	uint32_t tile, patchColumns, patchRows, tilesInFirstPatch;
};

SectionShape Section(uint32_t version, uint32_t columns, uint32_t rows, uint32_t patchWidth, uint32_t patchHeight, std::vector<SectionLayer> layers, uint32_t tile)
{
	SectionShape shape;
	shape.version = version;
	shape.columns = columns;
	shape.rows = rows;
	shape.patchWidth = patchWidth;
	shape.patchHeight = patchHeight;
	shape.layers = std::move(layers);
	shape.storedTile = tile;
	return shape;
}

// Two-cell tiles from a base layer of 2 beside a layer of 8 that takes no part in the tiles.
const std::vector<SectionLayer> TwoCellTiles = {{2, 0}, {8, 1}};
// Layers of kind 1 only: a tile is a whole patch.
const std::vector<SectionLayer> NoBaseLayer = {{4, 1}};
}

class TerrainSectionShapeTest : public TerrainTest
{
};

TEST_F(TerrainSectionShapeTest, EveryShapeTheTileTreesHoldLoadsPicksAndSavesBack)
{
	std::vector<Drawable> cases;
	for (uint32_t version : {103u, 104u})
	{
		cases.push_back({"8 x 4 patches over 2-cell tiles", Section(version, 16, 8, 8, 4, TwoCellTiles, 2), 2, 2, 2, 8});
		cases.push_back({"8 x 2 patches over 2-cell tiles", Section(version, 16, 8, 8, 2, TwoCellTiles, 2), 2, 2, 4, 4});
		cases.push_back({"2 x 8 patches over 2-cell tiles", Section(version, 8, 16, 2, 8, TwoCellTiles, 2), 2, 4, 2, 4});
		cases.push_back({"one-tile patches", Section(version, 8, 6, 2, 2, TwoCellTiles, 2), 2, 4, 3, 1});
		cases.push_back({"no base layer: one tile a patch", Section(version, 16, 8, 8, 8, NoBaseLayer, 8), 8, 2, 1, 1});
		cases.push_back({"a narrower last patch", Section(version, 12, 8, 8, 4, TwoCellTiles, 2), 2, 2, 2, 8});
	}
	// The fixed layers of the oldest versions make 4-cell tiles.
	for (uint32_t version : {100u, 101u, 102u})
	{
		cases.push_back({"8 x 4 patches over 4-cell tiles", Section(version, 16, 8, 8, 4, {}, 4), 4, 2, 2, 2});
		cases.push_back({"16 x 4 patches over 4-cell tiles", Section(version, 16, 8, 16, 4, {}, 4), 4, 1, 2, 4});
		cases.push_back({"one-tile patches", Section(version, 8, 8, 4, 4, {}, 4), 4, 2, 2, 1});
	}
	for (const Drawable& c : cases)
	{
		SCOPED_TRACE(std::string(c.name) + ", version " + std::to_string(c.shape.version));
		const std::vector<uint8_t> bytes = ShapedSection(c.shape);
		L_Terrain loaded;
		ASSERT_TRUE(LoadBytes(loaded, bytes));
		EXPECT_EQ(loaded.GetCellColumns(), c.shape.columns);
		EXPECT_EQ(loaded.GetCellRows(), c.shape.rows);
		EXPECT_EQ(loaded.GetPatchWidth(), c.shape.patchWidth);
		EXPECT_EQ(loaded.GetPatchHeight(), c.shape.patchHeight);
		EXPECT_EQ(loaded.GetTileSize(), c.tile);
		EXPECT_EQ(loaded.GetVerticesPerTile(), (c.tile + 1) * (c.tile + 1));
		EXPECT_EQ(loaded.GetQuadtree().GetPatchColumns(), c.patchColumns);
		EXPECT_EQ(loaded.GetQuadtree().GetPatchRows(), c.patchRows);
		EXPECT_EQ(loaded.GetQuadtree().GetPatchByIndex(0)->GetTileCount(), c.tilesInFirstPatch);
		EXPECT_EQ(loaded.GetUndrawnCellCount(), 0u);
		L_String message;
		EXPECT_FALSE(loaded.DescribeUndrawnCells(message));
		ExpectWholeTilesCoverEveryCellOnce(loaded);
		// The values the bytes spell.
		EXPECT_EQ(loaded.GetVertexHeightXY(3, 5), ShapedHeight(3, 5));
		EXPECT_EQ(loaded.GetVertexWaterWord(1, 1), 0x00030002u);
		EXPECT_EQ(loaded.GetTileTable().GetTileType(2, 0), 'B');
		EXPECT_EQ(loaded.GetValueGrid().GetValue(1, 0), 1);
		EXPECT_EQ(loaded.GetLayerCount(), c.shape.version >= 103 ? c.shape.layers.size() : 3u);
		EXPECT_EQ(loaded.GetShadowColor().value, c.shape.version >= 102 ? 0xFF204060u : L_Color(L_Color::DarkGrey).value);

		// Picking reads the grid, whatever the patches.
		L_Vector hit, normal;
		ASSERT_TRUE(loaded.IntersectRay(L_Vector(5.25f, 3.5f, 100.0f), L_Vector(0.0f, 0.0f, -1.0f), hit, &normal));
		EXPECT_NEAR(hit.z, 5.25f * 0.25f + 3.5f * 0.5f, 1e-4f);
		EXPECT_GT(normal.z, 0.0f);

		// The newest version saves back to its own bytes; 103 to the same section in 104; the
		// oldest to a section that loads and saves again to itself.
		const std::vector<uint8_t> saved = Saved(loaded);
		ASSERT_FALSE(saved.empty());
		if (c.shape.version == 104)
		{
			EXPECT_TRUE(saved == bytes);
		}
		else if (c.shape.version == 103)
		{
			SectionShape newest = c.shape;
			newest.version = 104;
			EXPECT_TRUE(saved == ShapedSection(newest));
		}
		else
		{
			L_Terrain again;
			ASSERT_TRUE(LoadBytes(again, saved));
			EXPECT_EQ(again.GetPatchWidth(), c.shape.patchWidth);
			EXPECT_EQ(again.GetPatchHeight(), c.shape.patchHeight);
			EXPECT_TRUE(Saved(again) == saved);
		}
	}
}

TEST_F(TerrainSectionShapeTest, ShapesWhoseTilesLeaveCellsOutLoadAndSayWhichAreNotDrawn)
{
	const struct
	{
		const char* name;
		SectionShape shape;
		uint64_t undrawn;
		const char* message;
	} cases[] = {
		{"no base layer under patches that are not square: the tile is taller than the patch",
			Section(104, 16, 8, 8, 4, NoBaseLayer, 8), 128,
			"128 of the terrain's 128 cells are not drawn: they lie outside the whole tiles of 8 cells that its patches of 8 x 4 "
			"cells hold."},
		{"patches of two and a half tiles", Section(104, 10, 8, 5, 4, TwoCellTiles, 2), 16,
			"16 of the terrain's 80 cells are not drawn: they lie outside the whole tiles of 2 cells that its patches of 5 x 4 "
			"cells hold."},
		{"a grid of half a tile more", Section(104, 9, 8, 4, 4, TwoCellTiles, 2), 8,
			"8 of the terrain's 72 cells are not drawn: they lie outside the whole tiles of 2 cells that its patches of 4 x 4 "
			"cells hold."},
		{"patches eight tiles long and one wide", Section(104, 16, 8, 16, 2, TwoCellTiles, 2), 128,
			"The terrain is not drawn: its patches of 16 x 2 cells are too long for their width in tiles of 2 cells."},
		{"tiles no draw reaches", Section(104, 16, 16, 300, 300, NoBaseLayer, 300), 256,
			"The terrain is not drawn: its tiles of 300 cells a side hold more vertices than one draw reaches."},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::vector<uint8_t> bytes = ShapedSection(c.shape);
		L_Terrain loaded;
		ASSERT_TRUE(LoadBytes(loaded, bytes));
		EXPECT_EQ(loaded.GetUndrawnCellCount(), c.undrawn);
		L_String message;
		ASSERT_TRUE(loaded.DescribeUndrawnCells(message));
		EXPECT_EQ(message.GetNarrow(), std::string(c.message));
		// The whole terrain is there to edit, pick and save.
		EXPECT_EQ(loaded.GetVertexHeightXY(3, 5), ShapedHeight(3, 5));
		L_Vector hit;
		EXPECT_TRUE(loaded.IntersectRay(L_Vector(2.5f, 2.5f, 100.0f), L_Vector(0.0f, 0.0f, -1.0f), hit, nullptr));
		EXPECT_TRUE(Saved(loaded) == bytes);
		// Culling and drawing pass over what is not there.
		L_Frustum everything;
		loaded.ResetDrawLists(everything);
		loaded.Render();
		EXPECT_EQ(loaded.GetVisibleTiles().GetCount() * loaded.GetTileSize() * loaded.GetTileSize(),
			uint64_t(loaded.GetCellColumns()) * loaded.GetCellRows() - c.undrawn);
	}
}

TEST_F(TerrainSectionShapeTest, PatchesTheTreesCannotHoldAreRefused)
{
	const struct
	{
		const char* name;
		uint32_t patchWidth, patchHeight;
	} cases[] = {{"no patch width", 0, 4}, {"no patch height", 8, 0}, {"wider than any grid", 4097, 4}, {"taller than any grid", 4, 8192}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		L_Terrain loaded;
		EXPECT_FALSE(LoadBytes(loaded, ShapedSection(Section(104, 16, 8, c.patchWidth, c.patchHeight, TwoCellTiles, 2))));
		EXPECT_FALSE(loaded.IsCreated());
	}
}

TEST_F(TerrainSectionShapeTest, CreateMakesTheSameShapes)
{
	const struct
	{
		const char* name;
		int32_t patchWidth, patchHeight;
		uint8_t kind;
		uint32_t tile;
		uint64_t undrawn;
	} cases[] = {
		{"8 x 4 patches", 8, 4, 0, 2, 0},
		{"8 x 2 patches", 8, 2, 0, 2, 0},
		{"one-tile patches", 2, 2, 0, 2, 0},
		{"no base layer", 8, 8, 1, 8, 0},
		{"no base layer under 8 x 4 patches", 8, 4, 1, 8, 128},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		L_TerrainDesc desc = FlatDesc(16.0f, 8.0f, 1.0f, 2, 8);
		desc.SetLayerParameter(0, c.kind);
		desc.patchWidth = c.patchWidth;
		desc.patchHeight = c.patchHeight;
		ASSERT_TRUE(Terrain().Create(desc));
		EXPECT_EQ(Terrain().GetTileSize(), c.tile);
		EXPECT_EQ(Terrain().GetUndrawnCellCount(), c.undrawn);
		if (c.undrawn == 0)
			ExpectWholeTilesCoverEveryCellOnce(Terrain());
		Terrain().Kill();
	}
}
