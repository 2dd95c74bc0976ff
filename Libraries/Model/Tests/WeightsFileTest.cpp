/*
 * Checks that the weights loader accepts well-formed files and refuses damaged ones. A file is
 * held as bytes, some of them are overwritten, and the result is loaded through an in-memory file.
 * The tables depend on each other: positions refer to ranges of influences, and influences refer
 * to bones, which must lie below the pivot count. Byte offsets in the tests therefore follow the
 * layout of the sample: version at 8, the three counts from 12, then the tables.
 */
#include "L_File.h"
#include "L_WeightsDefinition.h"
#include "DamagedFiles.h"
#include "MemoryFileSupport.h"
#include "ModelSamples.h"
#include "ModelWriters.h"

#include <gtest/gtest.h>

namespace
{
bool LoadWeights(L_WeightsDefinition& weights, const Bytes& bytes, bool* closed = nullptr)
{
	// The file is local, so whether Load closed it has to be read before returning.
	L_File file;
	OpenBytes(file, bytes);
	const bool loaded = weights.Load(file);
	if (closed != nullptr)
		*closed = !file.IsOpen();
	return loaded;
}

// Version 5.0: two positions (one on bone 0, one blended over bones 1 and 0), three
// influences, two pivots.
const char* const WeightsFile =
	"514D5244 304C5754 0000A040"
	"02000000 03000000 02000000" // table A, table B, pivots
	"00000000 01000000 01000000 02000000" // ranges {0, 1}, {1, 2}
	"00000000 0000803F 01000000 0000803E 00000000 0000403F" // {0, 1.0} {1, 0.25} {0, 0.75}
	"00000000 00000000 00000000 0000803F 00000000 00000000 0000803F 0000803F";
}

TEST(WeightsFileTest, VersionFiveLoadsItsTables)
{
	L_WeightsDefinition weights;
	bool closed = false;
	ASSERT_TRUE(LoadWeights(weights, FromHex(WeightsFile), &closed));
	EXPECT_TRUE(closed);
	ASSERT_EQ(weights.GetPositionCount(), 2u);
	ASSERT_EQ(weights.GetInfluenceCount(), 3u);
	ASSERT_EQ(weights.GetPivotCount(), 2u);
	EXPECT_EQ(weights.GetRange(1).firstInfluence, 1u);
	EXPECT_EQ(weights.GetRange(1).influenceCount, 2u);
	EXPECT_EQ(weights.GetInfluence(1).bone, 1u);
	EXPECT_EQ(weights.GetInfluence(1).weight, 0.25f);
	EXPECT_EQ(weights.GetPivot(1).z, 1.0f);
}

TEST(WeightsFileTest, VersionsBelowOneFail)
{
	struct Case
	{
		const char* version;
		bool loads;
	};
	const Case cases[] = {{"6666663F", false}, {"0000807F", true}, {"0000C07F", false}, {"0000803F", true}};
	for (const Case& c : cases)
	{
		Bytes bytes = FromHex(WeightsFile);
		const Bytes version = FromHex(c.version);
		// The version takes the four bytes at offset 8; the rest of the file stays valid, so the
		// outcome depends on the version alone. The file must be closed after a refusal too.
		std::copy(version.begin(), version.end(), bytes.begin() + 8);
		L_WeightsDefinition weights;
		bool closed = false;
		EXPECT_EQ(LoadWeights(weights, bytes, &closed), c.loads) << c.version;
		EXPECT_TRUE(closed);
	}
}

TEST(WeightsFileTest, RangesAndBonesMustStayInsideTheTables)
{
	struct Case
	{
		size_t offset;
		uint8_t value;
	};
	const Case cases[] = {
		{32, 2}, // the second range starts at 2 and takes 2 of 3 influences
		{36, 3}, // the second range takes 3 from influence 1
		{48, 2}, // an influence names bone 2 of 2 pivots
		{24, 4}, // four pivots claimed, two present
	};
	for (const Case& c : cases)
	{
		Bytes bytes = FromHex(WeightsFile);
		// One byte is enough, because the numbers are stored low byte first and the values here
		// are small.
		bytes[c.offset] = c.value;
		L_WeightsDefinition weights;
		EXPECT_FALSE(LoadWeights(weights, bytes)) << c.offset;
	}
}

TEST(WeightsFileTest, EveryTruncationAndHugeCountFails)
{
	const Bytes whole = ModelWriters::WriteWeights(ModelSamples::LimbWeights(), 1.0f);
	// The same object takes the good file and then the damaged ones, so loading must also work on
	// an object already filled.
	L_WeightsDefinition weights;
	ASSERT_TRUE(LoadWeights(weights, whole));
	EXPECT_EQ(weights.GetPositionCount(), 4u);
	ExpectEveryTruncationFails(whole, [&weights](const Bytes& bytes)
		{ return LoadWeights(weights, bytes); });
	LoadWithEveryWordMadeHuge(whole, 12, [&weights](const Bytes& bytes)
		{ return LoadWeights(weights, bytes); });
	// Sets each of the three counts in turn to 0xFFFFFFFF, far more entries than the file holds.
	for (size_t offset : {size_t(12), size_t(16), size_t(20)})
	{
		Bytes damaged = whole;
		for (int i = 0; i < 4; ++i)
			damaged[offset + size_t(i)] = 0xFF;
		EXPECT_FALSE(LoadWeights(weights, damaged)) << offset;
	}
}
