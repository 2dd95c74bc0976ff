// The world's region build: both layers, the roadblock group numbers carried over from layer
// 0's previous regions, the conflict message, the region id limit and the region heights.
#include "MemoryFileSupport.h"
#include "RegionBuilder.h"
#include "WorldTestSupport.h"

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{
float Dry(float, float)
{
	return 0.0f;
}

// The roadblock regions of a graph as "columns:group" in id order.
std::string RoadblockGroups(const Regions& regions)
{
	std::string text;
	for (const Region& region : regions.RegionList)
		if (region.Group != -1)
			text += std::to_string(region.LowestColumn) + "-" + std::to_string(region.HighestColumn) + ":" +
				std::to_string(region.Group) + " ";
	return text;
}

void SetGroupAtColumn(Regions& regions, uint32_t column, int32_t group)
{
	for (Region& region : regions.RegionList)
		if (region.Group != -1 && region.LowestColumn == column)
			region.Group = group;
}
}

class WorldRegionsTest : public WorldTest
{
protected:
	// Two layers with regions; the second with the given size limit.
	void MakeLayers(int32_t secondLimit = -1)
	{
		PathingCategoryRecord rows[] = {Category("Ground", 45.0f, 0.5f), Category("Hover", 45.0f, 0.5f)};
		rows[0].HasRegions = rows[1].HasRegions = true;
		rows[1].MaxRegionSize = secondLimit;
		TheWorld().CreatePassabilityLayers(rows, 2);
	}

	Regions& LayerRegions(uint32_t layer) { return *TheWorld().GetPassabilityLayer(layer)->RegionGraph; }

	// Roadblocks on the given columns over rows 1 to 3 (the corridor's), all others lifted.
	void PaintRoadblocks(const std::vector<uint32_t>& columns)
	{
		L_BitArray& mask = *TheWorld().GetRoadblockMask();
		const uint32_t width = TheWorld().GetTerrain()->GetCellColumns();
		mask.SetAll();
		for (uint32_t x : columns)
			for (uint32_t y = 1; y <= 3; ++y)
				mask.Reset(x + y * width);
	}

	size_t ConflictMessages() const
	{
		size_t count = 0;
		for (const PresentedMessage& message : PresentedMessages())
			count += message.text.find(u"reset to 0") != std::u16string::npos ? 1 : 0;
		return count;
	}
};

TEST_F(WorldRegionsTest, NoRegionsWithoutTerrainOrTable)
{
	EXPECT_FALSE(TheWorld().BuildRegions(Dry));
	GiveTerrain(FlatField(6, 5));
	EXPECT_FALSE(TheWorld().BuildRegions(Dry));
}

TEST_F(WorldRegionsTest, BothLayersAreBuiltAndTheGraphSurvivesTheFile)
{
	GiveTerrain(FlatField(10, 5));
	MakeLayers(3);
	PaintRoadblocks({5});
	ASSERT_TRUE(TheWorld().BuildRegions(Dry));
	// Layer 0: the corridor inside the blocked border, cut at the roadblock.
	const Regions& ground = LayerRegions(0);
	ASSERT_EQ(ground.GetRegionCount(), 3u);
	EXPECT_EQ(ground.GetRegion(0).LowestColumn, 1u);
	EXPECT_EQ(ground.GetRegion(0).HighestColumn, 4u);
	EXPECT_EQ(RoadblockGroups(ground), "5-5:0 ");
	EXPECT_EQ(ground.MetaRegions.size(), 3u);
	// Layer 1 under its limit of 3: no side longer than 3 cells.
	ASSERT_GT(LayerRegions(1).GetRegionCount(), 3u);
	for (const Region& region : LayerRegions(1).RegionList)
	{
		EXPECT_LE(region.HighestColumn - region.LowestColumn, 2u);
		EXPECT_LE(region.HighestRow - region.LowestRow, 2u);
	}
	// Flat ground: every region height is 0 after the mean is taken off.
	ASSERT_EQ(TheWorld().RegionHeights.GetCount(), 3u);
	for (float height : TheWorld().RegionHeights)
		EXPECT_EQ(height, 0.0f);
	EXPECT_FALSE(TheWorld().OldGroupGrid.IsPresent());
	// Save, load, save: the same bytes.
	bool saved = false;
	const Bytes bytes = WriteToBytes([&](L_File& file)
		{ return ground.Save(file); },
		&saved);
	ASSERT_TRUE(saved);
	Regions loaded;
	L_File file;
	OpenBytes(file, bytes);
	ASSERT_TRUE(loaded.Load(file)) << loaded.GetLoadError();
	EXPECT_EQ(WriteToBytes([&](L_File& out)
				  { return loaded.Save(out); }),
		bytes);
}

TEST_F(WorldRegionsTest, RoadblockGroupsCarryOverAndConflictsShowOneMessagePerBuild)
{
	GiveTerrain(FlatField(10, 5));
	MakeLayers();
	PaintRoadblocks({3, 5});
	ASSERT_TRUE(TheWorld().BuildRegions(Dry));
	EXPECT_EQ(RoadblockGroups(LayerRegions(0)), "5-5:0 3-3:0 ");
	SetGroupAtColumn(LayerRegions(0), 3, 3);
	SetGroupAtColumn(LayerRegions(0), 5, 5);
	// Unchanged roadblocks keep their numbers, and layer 1 takes layer 0's.
	ASSERT_TRUE(TheWorld().BuildRegions(Dry));
	EXPECT_EQ(RoadblockGroups(LayerRegions(0)), "5-5:5 3-3:3 ");
	EXPECT_EQ(RoadblockGroups(LayerRegions(1)), "5-5:5 3-3:3 ");
	EXPECT_EQ(ConflictMessages(), 0u);
	// Joined into one region over groups 3 and 5: group 0 in both layers, one message.
	PaintRoadblocks({3, 4, 5});
	ASSERT_TRUE(TheWorld().BuildRegions(Dry));
	EXPECT_EQ(RoadblockGroups(LayerRegions(0)), "3-5:0 ");
	EXPECT_EQ(RoadblockGroups(LayerRegions(1)), "3-5:0 ");
	ASSERT_EQ(ConflictMessages(), 1u);
	EXPECT_EQ(PresentedMessages().back().caption, u"TovaraEditor");
	// A region over group 3 and cells of no group keeps 3.
	SetGroupAtColumn(LayerRegions(0), 3, 3);
	PaintRoadblocks({3, 4, 5, 6});
	ASSERT_TRUE(TheWorld().BuildRegions(Dry));
	EXPECT_EQ(RoadblockGroups(LayerRegions(0)), "3-6:3 ");
	EXPECT_EQ(ConflictMessages(), 1u);
	// The message belongs to the build: the next conflicting build shows it again.
	PaintRoadblocks({3, 6});
	ASSERT_TRUE(TheWorld().BuildRegions(Dry));
	EXPECT_EQ(RoadblockGroups(LayerRegions(0)), "6-6:3 3-3:3 ");
	SetGroupAtColumn(LayerRegions(0), 6, 5);
	PaintRoadblocks({3, 4, 5, 6});
	ASSERT_TRUE(TheWorld().BuildRegions(Dry));
	EXPECT_EQ(RoadblockGroups(LayerRegions(0)), "3-6:0 ");
	EXPECT_EQ(ConflictMessages(), 2u);
}

TEST_F(WorldRegionsTest, ALayerNeedingRegionIdFFFFKeepsItsPreviousRegions)
{
	GiveTerrain(FlatField(400, 400));
	MakeLayers();
	const uint32_t width = 400;
	PaintRoadblocks({5});
	ASSERT_TRUE(TheWorld().BuildRegions(Dry));
	SetGroupAtColumn(LayerRegions(0), 5, 7);
	const uint32_t previous = LayerRegions(1).GetRegionCount();
	// Layer 1 painted as a checkerboard: more than 65535 cells of one region each.
	L_BitArray& allow = *TheWorld().GetLayerAllowMask(1);
	for (uint32_t y = 0; y < width; ++y)
		for (uint32_t x = (y & 1); x < width; x += 2)
			allow.Reset(x + y * width);
	PresentedMessages().clear();
	EXPECT_FALSE(TheWorld().BuildRegions(Dry));
	ASSERT_EQ(PresentedMessages().size(), 1u);
	EXPECT_NE(PresentedMessages()[0].text.find(u"65535"), std::u16string::npos);
	EXPECT_EQ(LayerRegions(1).GetRegionCount(), previous);
	// Layer 0, rebuilt before the failure, keeps its new regions with their numbers.
	EXPECT_EQ(RoadblockGroups(LayerRegions(0)), "5-5:7 ");
	EXPECT_EQ(TheWorld().RegionHeights.GetCount(), LayerRegions(0).GetRegionCount());
	EXPECT_FALSE(TheWorld().OldGroupGrid.IsPresent());
}

TEST_F(WorldRegionsTest, RegionHeightsSampleTenByTenFromTheLowCornerLessTheMean)
{
	// Ground rising one unit per vertex column, spacing 2.
	TerrainWriters::TerrainField field = FlatField(12, 6, 2.0f);
	for (uint32_t r = 0; r <= field.rows; ++r)
		for (uint32_t c = 0; c <= field.columns; ++c)
			Height(field, c, r) = float(c);
	GiveTerrain(field);
	Regions regions;
	regions.RegionList.resize(2);
	// One column wide: all samples on its left edge, height 3 (its centre would give 3.5).
	regions.RegionList[0].LowestColumn = regions.RegionList[0].HighestColumn = 3;
	regions.RegionList[0].LowestRow = 1;
	regions.RegionList[0].HighestRow = 4;
	// Columns 5 to 8: samples at 5 + 0.3 k for k = 0 to 9, mean 6.35.
	regions.RegionList[1].LowestColumn = 5;
	regions.RegionList[1].HighestColumn = 8;
	regions.RegionList[1].LowestRow = regions.RegionList[1].HighestRow = 2;
	TheWorld().ComputeRegionHeights(&regions);
	ASSERT_EQ(TheWorld().RegionHeights.GetCount(), 2u);
	EXPECT_NEAR(TheWorld().RegionHeights[0], 3.0f - 4.675f, 1e-4f);
	EXPECT_NEAR(TheWorld().RegionHeights[1], 6.35f - 4.675f, 1e-4f);
	// No regions: the heights stay.
	Regions empty;
	TheWorld().ComputeRegionHeights(&empty);
	TheWorld().ComputeRegionHeights(nullptr);
	EXPECT_EQ(TheWorld().RegionHeights.GetCount(), 2u);
}

// Samples that repeat a point are not asked of the terrain again, and regions are visited in
// row order rather than by id; the heights must still be the ten-by-ten sums of every sample,
// in order, to the bit, on ground uneven both ways, with the mean taken in id order. Random
// rectangles in any id order follow the fixed shapes, some reaching past the grid as a file's
// regions may.
TEST_F(WorldRegionsTest, RegionHeightsAreThePlainSampleSumsWhateverTheRegionShape)
{
	TerrainWriters::TerrainField field = FlatField(16, 12, 2.0f);
	for (uint32_t r = 0; r <= field.rows; ++r)
		for (uint32_t c = 0; c <= field.columns; ++c)
			Height(field, c, r) = float((c * 7 + r * 13) % 11) * 0.37f + float(r % 3) * 5.1f - float(c % 4) * 2.3f;
	GiveTerrain(field);
	const struct
	{
		uint32_t lowColumn, highColumn, lowRow, highRow;
	} shapes[] = {{4, 4, 7, 7}, {3, 3, 1, 9}, {2, 13, 5, 5}, {1, 14, 2, 10}, {0, 1, 10, 11}, {15, 15, 0, 11}};
	Regions regions;
	regions.RegionList.resize(std::size(shapes) + 300);
	for (size_t i = 0; i < std::size(shapes); ++i)
	{
		Region& region = regions.RegionList[i];
		region.LowestColumn = shapes[i].lowColumn;
		region.HighestColumn = shapes[i].highColumn;
		region.LowestRow = shapes[i].lowRow;
		region.HighestRow = shapes[i].highRow;
	}
	std::mt19937 random(86);
	std::uniform_int_distribution<uint32_t> column(0, 17), row(0, 13), size(0, 5);
	for (size_t i = std::size(shapes); i < regions.RegionList.size(); ++i)
	{
		Region& region = regions.RegionList[i];
		region.LowestColumn = column(random);
		region.HighestColumn = region.LowestColumn + (i % 3 == 0 ? 0 : size(random));
		region.LowestRow = row(random);
		region.HighestRow = region.LowestRow + (i % 5 == 0 ? 0 : size(random));
	}
	TheWorld().ComputeRegionHeights(&regions);
	ASSERT_EQ(TheWorld().RegionHeights.GetCount(), regions.RegionList.size());

	const L_Terrain& terrain = *TheWorld().GetTerrain();
	const float s = terrain.GetSpacing();
	std::vector<float> expected;
	float total = 0.0f;
	for (const Region& region : regions.RegionList)
	{
		const float x0 = s * float(region.LowestColumn), x1 = s * float(region.HighestColumn);
		const float y0 = s * float(region.LowestRow), y1 = s * float(region.HighestRow);
		float sum = 0.0f;
		for (uint32_t k = 0; k < 10; ++k)
			for (uint32_t m = 0; m < 10; ++m)
				sum += terrain.GetHeightAt(x0 + float(k) * 0.1f * (x1 - x0), y0 + float(m) * 0.1f * (y1 - y0));
		expected.push_back(sum * 0.01f);
		total += expected.back();
	}
	for (size_t i = 0; i < expected.size(); ++i)
		EXPECT_EQ(TheWorld().RegionHeights[uint32_t(i)], expected[i] - total / float(expected.size())) << i;
}

// A build over cells its regions were cut from keeps them. On random edits (heights, painted
// masks, roadblocks, group numbers the designer typed, and builds with nothing changed) each
// build must leave exactly what a build that cuts every layer anew leaves: the same regions and
// region heights to the byte. The builds with nothing cut anew must not ask for a layer.
TEST_F(WorldRegionsTest, KeptRegionsAreThoseACutAnewWouldMake)
{
	constexpr uint32_t Columns = 24, Rows = 18;
	TerrainWriters::TerrainField field = FlatField(Columns, Rows);
	for (uint32_t r = 0; r <= Rows; ++r)
		for (uint32_t c = 0; c <= Columns; ++c)
			Height(field, c, r) = float((c * 5 + r * 3) % 7) * 0.4f;
	GiveTerrain(field);
	MakeLayers(4);
	L_Terrain& terrain = *TheWorld().GetTerrain();
	uint32_t asked = 0;
	const auto count = [](void* user, uint32_t, const L_String&)
	{ ++*static_cast<uint32_t*>(user); };
	const auto state = [&]
	{
		Bytes bytes;
		for (uint32_t layer : {0u, 1u})
		{
			const Bytes saved = WriteToBytes([&](L_File& file)
				{ return LayerRegions(layer).Save(file); });
			bytes.insert(bytes.end(), saved.begin(), saved.end());
		}
		for (float height : TheWorld().RegionHeights)
		{
			const uint8_t* raw = reinterpret_cast<const uint8_t*>(&height);
			bytes.insert(bytes.end(), raw, raw + sizeof(float));
		}
		return bytes;
	};
	ASSERT_TRUE(TheWorld().BuildRegions(Dry));

	std::mt19937 random(125);
	std::uniform_int_distribution<uint32_t> edit(0, 5), column(0, Columns - 1), row(0, Rows - 1);
	uint32_t keptBuilds = 0;
	for (int round = 0; round < 60; ++round)
	{
		bool cellsMayChange = true;
		switch (edit(random))
		{
		case 0: // a hill raised or lowered: the slopes decide cells, the heights the centres
			for (uint32_t r = row(random) / 2, end = r + 4; r < end && r <= Rows; ++r)
				for (uint32_t c = column(random) / 2, last = c + 4; c < last && c <= Columns; ++c)
					terrain.SetHeightByIndex(c + r * (Columns + 1), float(edit(random)) * 0.9f);
			terrain.BuildCellPlanes();
			break;
		case 1:
			TheWorld().GetLayerAllowMask(edit(random) % 2)->Set(column(random) + row(random) * Columns, edit(random) != 0);
			break;
		case 2:
			TheWorld().GetRoadblockMask()->Set(column(random) + row(random) * Columns, edit(random) == 0);
			break;
		case 3: // the whole ground raised: mostly the same cells (rounding may tip a slope) on
			// other heights
			for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
				terrain.SetHeightByIndex(n, terrain.GetVertexHeight(n) + 0.25f);
			terrain.BuildCellPlanes();
			break;
		case 4: // a roadblock numbered by the designer
			for (Region& region : LayerRegions(0).RegionList)
				if (region.Group >= 0)
				{
					region.Group = int32_t(edit(random)) + 1;
					break;
				}
			cellsMayChange = false;
			break;
		default: // a save after an edit elsewhere
			cellsMayChange = false;
			break;
		}
		asked = 0;
		ASSERT_TRUE(TheWorld().BuildRegions(Dry, count, &asked));
		const Bytes kept = state();
		if (!cellsMayChange)
		{
			EXPECT_EQ(asked, 0u) << "round " << round;
			++keptBuilds;
		}
		for (uint32_t layer : {0u, 1u})
			TheWorld().GetPassabilityLayer(layer)->RegionsBuiltFrom.Forget();
		asked = 0;
		ASSERT_TRUE(TheWorld().BuildRegions(Dry, count, &asked));
		EXPECT_EQ(asked, 2u);
		TheWorld().ComputeRegionHeights(&LayerRegions(0)); // as every cut measures them
		ASSERT_EQ(state(), kept) << "round " << round;
	}
	EXPECT_GT(keptBuilds, 10u);
}
