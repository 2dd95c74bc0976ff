// The fuzz targets' seeds of real size, gathered from a built sample-content tree: each framed
// as its target reads it, so that the target's reader takes it whole (the forms inside a world
// file as the bytes the sample levels hold), and refused when the target's largest input is too
// small for it.
#include "BuiltContent.h"
#include "ContentFuzzSeeds.h"
#include "ContentLevels.h"
#include "ContentTree.h"
#include "L_Archive.h"
#include "L_BitArray.h"
#include "L_CompressedBlock.h"
#include "L_File.h"
#include "L_FixedString.h"
#include "L_HermiteSpline.h"
#include "L_KeyframePath.h"
#include "L_LakeManager.h"
#include "L_Path.h"
#include "L_ResourceDatabase.h"
#include "L_SortedStringTable.h"
#include "Regions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
	std::ofstream out(path, std::ios::binary);
	out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

L_String EnginePath(const std::string& path)
{
	L_String out;
	ProgramPath(path.c_str(), out);
	return out;
}

// The seed as a memory file, for a reader to take.
struct SeedFile
{
	explicit SeedFile(const ContentFuzzSeed& seed) { file.OpenMemory(seed.bytes.data(), seed.bytes.size(), false); }

	// The reader took the seed whole.
	bool AtEnd()
	{
		uint64_t remaining = 1;
		return file.GetRemaining(remaining) && remaining == 0;
	}

	L_File file;
};
} // namespace

class ContentFuzzSeedsTest : public testing::Test
{
protected:
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(s_content.Build("content-fuzz-seeds")); }
	static void TearDownTestSuite() { s_content.Remove(); }

	std::vector<ContentFuzzSeed> Gather(const char* target, uint32_t maxLength)
	{
		std::vector<ContentFuzzSeed> seeds;
		std::string error;
		EXPECT_TRUE(GatherContentFuzzSeeds(target, s_content.root, maxLength, seeds, error)) << error;
		EXPECT_FALSE(seeds.empty()) << target;
		return seeds;
	}

	// The seed's bytes stand in a sample level file as they are: the form and size the level
	// stores, not one written afresh.
	bool InALevelFile(const ContentFuzzSeed& seed) const
	{
		for (const ContentLevel& level : s_content.description.levels)
		{
			std::string path = s_content.root + "/" + level.file;
			std::replace(path.begin(), path.end(), '\\', '/');
			std::ifstream in(path, std::ios::binary);
			const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
			if (std::search(file.begin(), file.end(), seed.bytes.begin(), seed.bytes.end()) != file.end())
				return true;
		}
		return false;
	}

	static BuiltContent s_content;
};

BuiltContent ContentFuzzSeedsTest::s_content;

TEST_F(ContentFuzzSeedsTest, EachSeedIsFramedAsItsTargetReadsIt)
{
	// The archive target writes a data header with its own free text before the input.
	const std::vector<ContentFuzzSeed> archives = Gather("ArchiveFuzz", 1u << 19);
	ASSERT_EQ(archives.size(), 1u);
	static const uint8_t prefix[] = {'Q', 'M', 'R', 'D', 'L', 'V', '3', 'X', 0, 0, 0x80, 0x3F, 'x', 0x1A};
	std::vector<uint8_t> file(std::begin(prefix), std::end(prefix));
	file.insert(file.end(), archives[0].bytes.begin(), archives[0].bytes.end());
	const std::string archivePath = s_content.root + "/seed.V3X";
	WriteFile(archivePath, file.data(), file.size());
	L_Archive archive;
	ASSERT_TRUE(archive.Open(EnginePath(archivePath), false)) << archive.GetOpenFailure();
	EXPECT_EQ(archives[0].name, "sample-Textures");
	EXPECT_GT(archive.GetEntryCount(), 40u);

	// The block target reads the block header, then the stream: it unpacks with its CRC.
	const std::vector<ContentFuzzSeed> blocks = Gather("CompressedBlockFuzz", 1u << 17);
	ASSERT_GT(blocks[0].bytes.size(), sizeof(L_BlockHeader));
	L_BlockHeader header;
	std::memcpy(&header, blocks[0].bytes.data(), sizeof(header));
	std::vector<uint8_t> unpacked(header.unpackedSize);
	EXPECT_EQ(DecompressBlock(blocks[0].bytes.data() + sizeof(header), uint32_t(blocks[0].bytes.size() - sizeof(header)), unpacked.data(),
				  uint32_t(unpacked.size()), header),
		header.unpackedSize);

	// The database target reads an index's length, the index, then the table of type "Fuzz".
	const std::vector<ContentFuzzSeed> tables = Gather("ResourceDatabaseFuzz", 1u << 14);
	uint32_t indexLength = 0;
	std::memcpy(&indexLength, tables[0].bytes.data(), 4);
	ASSERT_LT(size_t(indexLength) + 4, tables[0].bytes.size());
	WriteFile(s_content.root + "/Fuzz.rdx", tables[0].bytes.data() + 4, indexLength);
	WriteFile(s_content.root + "/Fuzz.rtb", tables[0].bytes.data() + 4 + indexLength, tables[0].bytes.size() - 4 - indexLength);
	L_ResourceDatabase database;
	ASSERT_TRUE(database.Load(EnginePath(s_content.root + "/Fuzz.rdx")));
	EXPECT_GT(database.GetRowCount(database.FindType(L_String("Fuzz"))), 10);

	// Targets that read several forms take a selector byte first: the texture target 0 for a
	// TGA, 1 for a DDS.
	const std::vector<ContentFuzzSeed> textures = Gather("TextureFileFuzz", 1u << 16);
	ASSERT_EQ(textures.size(), 2u);
	EXPECT_EQ(textures[0].bytes[0], 0);
	EXPECT_EQ(textures[1].bytes[0], 1);
	EXPECT_EQ(std::memcmp(textures[1].bytes.data() + 1, "DDS ", 4), 0);
}

TEST_F(ContentFuzzSeedsTest, TheWorldFileFormsArePiecesOfTheLevelsThatTheirTargetsReadersTakeWhole)
{
	const ContentLevel& sample = s_content.description.levels.front();
	const std::vector<ContentFuzzSeed> lakes = Gather("LakeFuzz", 8192);
	const std::vector<ContentFuzzSeed> regions = Gather("RegionsFuzz", 8192);
	const std::vector<ContentFuzzSeed> splines = Gather("SplineFuzz", 4096);
	const std::vector<ContentFuzzSeed> serial = Gather("SerialFormFuzz", 4096);
	const std::vector<ContentFuzzSeed> tables = Gather("SortedStringTableFuzz", 4096);
	for (const std::vector<ContentFuzzSeed>* seeds : {&lakes, &regions, &splines, &tables})
		for (const ContentFuzzSeed& seed : *seeds)
			EXPECT_TRUE(InALevelFile(seed)) << seed.name;

	// A lake body loads into a lake of the manager.
	ASSERT_EQ(lakes.size(), 1u);
	{
		ContentLevelEngine engine;
		std::string error;
		ASSERT_TRUE(engine.Start(error)) << error;
		L_Lake* lake = L_LakeManager::GetLake(L_LakeManager::AllocateLake());
		ASSERT_NE(lake, nullptr);
		SeedFile in(lakes[0]);
		EXPECT_TRUE(lake->Load(in.file));
		EXPECT_TRUE(in.AtEnd());
		lake->Kill();
	}

	// The region graph of a layer of the map's cells.
	ASSERT_EQ(regions.size(), 1u);
	{
		SeedFile in(regions[0]);
		Regions graph;
		EXPECT_TRUE(graph.Load(in.file)) << graph.GetLoadError();
		EXPECT_TRUE(in.AtEnd());
		EXPECT_EQ(graph.Width, sample.size);
		EXPECT_FALSE(graph.RegionList.empty());
	}

	// The target reads its input as a Hermite spline and as a keyframe path: one seed of each.
	ASSERT_EQ(splines.size(), 2u);
	{
		SeedFile spline(splines[0]), path(splines[1]);
		L_HermiteSpline positions;
		L_KeyframePath rotations;
		EXPECT_TRUE(positions.Load(spline.file));
		EXPECT_TRUE(spline.AtEnd());
		EXPECT_TRUE(rotations.Load(path.file));
		EXPECT_TRUE(path.AtEnd());
	}

	// A string, a string of at most 15 characters and a mask of the map's cells, in the order the
	// target reads them.
	ASSERT_EQ(serial.size(), 1u);
	{
		SeedFile in(serial[0]);
		L_String text;
		L_FixedString<15> name;
		L_BitArray mask;
		ASSERT_TRUE(text.Read(in.file));
		EXPECT_TRUE(std::any_of(s_content.description.levels.begin(), s_content.description.levels.end(), [&](const ContentLevel& level)
			{ return level.description == text.GetNarrow(); }))
			<< text.GetNarrow();
		EXPECT_TRUE(name.Read(in.file));
		EXPECT_FALSE(name.IsEmpty());
		ASSERT_TRUE(mask.ReadFromFile(in.file));
		EXPECT_EQ(mask.GetBitCount(), sample.size * sample.size);
		EXPECT_TRUE(in.AtEnd());
	}

	// The string table is the block its section stores after the block's size.
	ASSERT_EQ(tables.size(), 1u);
	L_SortedStringTable table;
	ASSERT_TRUE(table.ReadBlock(tables[0].bytes.data(), uint32_t(tables[0].bytes.size())));
	EXPECT_EQ(table.GetBlockSize(), tables[0].bytes.size());
	uint32_t index = 0;
	EXPECT_TRUE(table.Find(L_String(sample.cameraPaths.front().name.c_str()), index));
}

TEST_F(ContentFuzzSeedsTest, ARealFileLongerThanTheTargetsLargestInputIsRefused)
{
	std::vector<ContentFuzzSeed> seeds;
	std::string error;
	EXPECT_FALSE(GatherContentFuzzSeeds("ArchiveFuzz", s_content.root, 65536, seeds, error));
	EXPECT_NE(error.find("raise MAX_LEN"), std::string::npos) << error;
	EXPECT_FALSE(GatherContentFuzzSeeds("NoSuchFuzz", s_content.root, 65536, seeds, error));
	EXPECT_NE(error.find("NoSuchFuzz"), std::string::npos) << error;
}
