// The layer record of the world file's passability section: round trips, a hand-written 4 x 2
// layer with and without the force-open mask, a layer no category knows, and short reads.
#include "MemoryFileSupport.h"
#include "WorldTestSupport.h"

namespace
{
// The layer "Ground" of a 4 x 2 map: category 0, MaxWaterDepth 0.5, MaxSlope 45, a grid of
// cells 1, 3, 4 and 6, an allow mask with cell 2 painted impassable and cell 2 forced open.
const char* const GroundName = "00 07000000 4700 7200 6F00 7500 6E00 6400 0000"; // narrow flag, 7 units
const char* const LayerBody = "0000003F 00003442"
							  "01 04000000 02000000 04000000 08000000 5A000000" // grid
							  "01 07000000 08000000 FB000000"; // allow mask
const char* const GroundForceOpen = "01 01000000 08000000 04000000";
const char* const NoRegions = "00";

std::string RecordHex(const char* name, const char* forceOpen)
{
	return std::string("01 00000000") + name + LayerBody + forceOpen + NoRegions;
}

Bytes GroundRecord(bool withForceOpen)
{
	return FromHex(RecordHex(GroundName, withForceOpen ? GroundForceOpen : "").c_str());
}
}

class PassabilityLayerRecordTest : public WorldTest
{
protected:
	void SetUp() override
	{
		WorldTest::SetUp();
		MakeLayers();
	}

	void MakeLayers()
	{
		const PathingCategoryRecord rows[] = {Category("Ground", 30.0f, 1.0f), Category("Hover", 60.0f, 9.0f)};
		TheWorld().CreatePassabilityLayers(rows, 2);
	}

	bool Read(const Bytes& bytes, uint32_t version, uint64_t* consumed = nullptr)
	{
		L_File file;
		OpenBytes(file, bytes);
		const bool ok = TheWorld().ReadPassabilityLayerRecord(file, version);
		if (consumed != nullptr)
			file.Tell(*consumed);
		return ok;
	}

	Bytes Write(uint32_t layer, bool withForceOpen, bool* ok = nullptr)
	{
		return WriteToBytes([&](L_File& file)
			{ return WritePassabilityLayerRecord(file, *TheWorld().GetPassabilityLayerAt(layer), withForceOpen); },
			ok);
	}
};

TEST_F(PassabilityLayerRecordTest, HandWrittenLayerReadsInBothFormsAndWritesBackTheSame)
{
	struct Form
	{
		const char* name;
		uint32_t version;
		bool withForceOpen;
	} forms[] = {{"with the force-open mask", 125, true}, {"first version with it", 116, true}, {"older", 115, false}};
	for (const Form& form : forms)
	{
		SCOPED_TRACE(form.name);
		MakeLayers();
		const Bytes bytes = GroundRecord(form.withForceOpen);
		uint64_t consumed = 0;
		ASSERT_TRUE(Read(bytes, form.version, &consumed));
		EXPECT_EQ(consumed, bytes.size());
		const PassabilityLayer& layer = *TheWorld().GetPassabilityLayer(0);
		EXPECT_EQ(layer.Enabled, 1);
		EXPECT_EQ(layer.CategoryIndex, 0u);
		EXPECT_EQ(layer.MaxWaterDepth, 0.5f);
		EXPECT_EQ(layer.MaxSlope, 45.0f);
		ASSERT_NE(layer.Grid, nullptr);
		EXPECT_EQ(layer.Grid->GetWidth(), 4u);
		EXPECT_EQ(layer.Grid->GetHeight(), 2u);
		for (uint32_t cell = 0; cell < 8; ++cell)
			EXPECT_EQ(layer.Grid->IsPassable(cell % 4, cell / 4), ((0x5A >> cell) & 1) != 0) << cell;
		EXPECT_FALSE(layer.AllowMask->Test(2));
		EXPECT_EQ(layer.AllowMask->GetSetCount(), 7u);
		ASSERT_NE(layer.ForceOpenMask, nullptr);
		EXPECT_EQ(layer.ForceOpenMask->GetBitCount(), 8u);
		EXPECT_EQ(layer.ForceOpenMask->Test(2), form.withForceOpen); // an older file gets a clear mask
		EXPECT_EQ(layer.HasRegions, 0);
		EXPECT_EQ(Write(0, form.withForceOpen), bytes);
	}
	// A stored record without a force-open mask in a newer file: flag 0, the mask is made clear.
	MakeLayers();
	ASSERT_TRUE(Read(FromHex(RecordHex(GroundName, "00").c_str()), 125));
	EXPECT_EQ(TheWorld().GetLayerForceOpenMask(0)->GetBitCount(), 8u);
	EXPECT_EQ(TheWorld().GetLayerForceOpenMask(0)->GetSetCount(), 0u);
}

TEST_F(PassabilityLayerRecordTest, ComputedLayersRoundTripByteForByte)
{
	GiveTerrain(FlatField(8, 6));
	MakeLayers();
	World& world = TheWorld();
	world.GetLayerAllowMask(0)->Reset(10);
	world.GetLayerForceOpenMask(1)->Set(20);
	ASSERT_TRUE(world.ComputePassability(nullptr, 0));
	const Bytes first = Write(0, true), second = Write(1, true);

	MakeLayers(); // fresh masks, same grids
	world.GetPassabilityGrid(0)->Clear();
	ASSERT_TRUE(Read(first, 125));
	ASSERT_TRUE(Read(second, 125));
	EXPECT_EQ(Write(0, true), first);
	EXPECT_EQ(Write(1, true), second);
	EXPECT_FALSE(world.GetLayerAllowMask(0)->Test(10));
	EXPECT_TRUE(world.GetLayerForceOpenMask(1)->Test(20));
}

TEST_F(PassabilityLayerRecordTest, ALayerNoCategoryKnowsIsReadAndDropped)
{
	World& world = TheWorld();
	// "Swim" in place of "Ground", followed by a second record that must still be found.
	Bytes bytes = FromHex(RecordHex("00 05000000 5300 7700 6900 6D00 0000", GroundForceOpen).c_str());
	const Bytes ground = GroundRecord(true);
	bytes.insert(bytes.end(), ground.begin(), ground.end());

	L_File file;
	OpenBytes(file, bytes);
	world.GetLayerAllowMask(1)->Resize(3);
	ASSERT_TRUE(world.ReadPassabilityLayerRecord(file, 125));
	// Nothing of the current layers changed.
	EXPECT_EQ(world.GetPassabilityLayer(0)->MaxSlope, 30.0f);
	EXPECT_EQ(world.GetPassabilityLayer(1)->MaxSlope, 60.0f);
	EXPECT_EQ(world.GetPassabilityGrid(0)->GetWidth(), 0u);
	EXPECT_EQ(world.FindPassabilityLayer(L_String("Swim")), -1);
	// The next record starts where the dropped one ended.
	ASSERT_TRUE(world.ReadPassabilityLayerRecord(file, 125));
	EXPECT_EQ(world.GetPassabilityLayer(0)->MaxSlope, 45.0f);
	uint64_t remaining = 1;
	file.GetRemaining(remaining);
	EXPECT_EQ(remaining, 0u);
}

TEST_F(PassabilityLayerRecordTest, EveryTruncationFailsCleanly)
{
	for (bool withForceOpen : {true, false})
	{
		const Bytes bytes = GroundRecord(withForceOpen);
		for (size_t size = 0; size < bytes.size(); ++size)
		{
			MakeLayers();
			EXPECT_FALSE(Read(Bytes(bytes.begin(), bytes.begin() + long(size)), withForceOpen ? 125 : 100)) << size;
		}
	}
	// A grid whose bits do not fill width x height is refused.
	std::string hex = RecordHex(GroundName, GroundForceOpen);
	hex.replace(hex.find("04000000 02000000"), 17, "04000000 03000000");
	MakeLayers();
	EXPECT_FALSE(Read(FromHex(hex.c_str()), 125));
}

TEST_F(PassabilityLayerRecordTest, ALayerWithRegionsCarriesItsGraph)
{
	// MaxRegionSize 16 and a graph of no region over the 4 x 2 grid.
	const std::string withRegions = std::string("01 00000000") + GroundName + LayerBody + GroundForceOpen +
		"01 10000000 65000000 04000000 02000000 00000000 00000000 01 00000000 00000000 00000000 00000000"
		"04000000 02000000 04000000 04000000 FFFF 0300 FFFF 0300";
	const Bytes bytes = FromHex(withRegions.c_str());
	uint64_t consumed = 0;
	ASSERT_TRUE(Read(bytes, 125, &consumed));
	EXPECT_EQ(consumed, bytes.size());
	const PassabilityLayer& layer = *TheWorld().GetPassabilityLayer(0);
	EXPECT_EQ(layer.HasRegions, 1);
	EXPECT_EQ(layer.MaxRegionSize, 16);
	ASSERT_NE(layer.RegionGraph, nullptr);
	EXPECT_EQ(layer.RegionGraph->Width, 4u);
	EXPECT_EQ(layer.RegionGraph->Grid.GetRowCount(), 2u);
	EXPECT_EQ(Write(0, true), bytes);
	// A bad graph fails the record.
	for (size_t size = bytes.size() - 60; size < bytes.size(); ++size)
	{
		MakeLayers();
		EXPECT_FALSE(Read(Bytes(bytes.begin(), bytes.begin() + long(size)), 125)) << size;
	}
}

TEST_F(PassabilityLayerRecordTest, ALayerAskingForRegionsItDoesNotHoldCannotBeWritten)
{
	PassabilityLayer& layer = *TheWorld().GetPassabilityLayer(0);
	layer.HasRegions = 1;
	layer.RegionGraph.reset();
	bool ok = true;
	Write(0, true, &ok);
	EXPECT_FALSE(ok);
}
