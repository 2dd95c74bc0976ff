// The fuzz targets' seeds of real size, gathered from a built sample-content tree: each framed
// as its target reads it, so that the target's reader takes it whole, and refused when the
// target's largest input is too small for it.
#include "BuiltContent.h"
#include "ContentFuzzSeeds.h"
#include "ContentTree.h"
#include "L_Archive.h"
#include "L_CompressedBlock.h"
#include "L_Path.h"
#include "L_ResourceDatabase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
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

TEST_F(ContentFuzzSeedsTest, ARealFileLongerThanTheTargetsLargestInputIsRefused)
{
	std::vector<ContentFuzzSeed> seeds;
	std::string error;
	EXPECT_FALSE(GatherContentFuzzSeeds("ArchiveFuzz", s_content.root, 65536, seeds, error));
	EXPECT_NE(error.find("raise MAX_LEN"), std::string::npos) << error;
	EXPECT_FALSE(GatherContentFuzzSeeds("NoSuchFuzz", s_content.root, 65536, seeds, error));
	EXPECT_NE(error.find("NoSuchFuzz"), std::string::npos) << error;
}
