/*
 * Builds a small two-entry archive in memory, cuts it short or overwrites chosen fields, writes
 * the result to a temporary folder and checks how L_Archive takes it. Damage to the headers or
 * tables has to make Open fail, while damage to one entry's data shows only when that entry is
 * opened. The layout filled in by BuildV3xArchive gives the offsets of the fields to overwrite.
 */
#include "ArchiveTestSupport.h"
#include "CompressionSamples.h"
#include "L_Archive.h"
#include "L_CompressedBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
// One packed entry inside a folder and one raw entry at the top level, so both ways of storing
// data occur. The tests below count on this order: entry 0 is the packed one, entry 1 the raw one.
std::vector<V3xMember> SmallArchive()
{
	return {
		{"Folder\\packed.txt", CompressionSamples::Text(600, 1), true},
		{"raw.bin", Bytes("raw bytes"), false}};
}

// Reads every entry; false at the first that cannot be read.
bool ReadsEveryEntry(L_Archive& archive)
{
	for (uint32_t number = 0; number < archive.GetEntryCount(); ++number)
	{
		std::vector<uint8_t> data(archive.GetEntry(number)->unpackedSize);
		if (!archive.ReadEntryData(number, data.data(), uint32_t(data.size())) || archive.OpenEntryByIndex(number) == nullptr)
			return false;
	}
	return true;
}

// The caller makes sure that offset + 4 lies within bytes. The value is stored in the machine's
// own byte order.
void PutU32(std::vector<uint8_t>& bytes, uint64_t offset, uint32_t value)
{
	std::memcpy(bytes.data() + offset, &value, 4);
}
}

TEST(ArchiveDamageTest, EveryTruncationFailsCleanly)
{
	std::vector<uint8_t> whole;
	std::string error;
	ASSERT_TRUE(BuildV3xArchive(SmallArchive(), whole, error));
	TemporaryFolder folder;
	const std::string path = folder / "Cut.V3X";
	// Stops one byte short of the whole, so each file lacks at least its last byte; length 0 gives
	// an empty file.
	for (size_t length = 0; length < whole.size(); ++length)
	{
		folder.WriteFile("Cut.V3X", std::vector<uint8_t>(whole.begin(), whole.begin() + long(length)));
		L_Archive archive;
		const bool opened = archive.Open(EnginePath(path), false);
		// The tables may all be there while entry data is cut: then reading an entry fails.
		EXPECT_FALSE(opened && ReadsEveryEntry(archive)) << "cut at " << length;
	}
	// The uncut bytes must open and read, or the loop above would also pass with an archive that
	// was bad from the start.
	folder.WriteFile("Cut.V3X", whole);
	L_Archive archive;
	ASSERT_TRUE(archive.Open(EnginePath(path), false));
	EXPECT_TRUE(ReadsEveryEntry(archive));
}

TEST(ArchiveDamageTest, DamagedHeadersAndTablesFailToOpen)
{
	V3xLayout layout;
	std::vector<uint8_t> good;
	std::string error;
	ASSERT_TRUE(BuildV3xArchive(SmallArchive(), good, error, &layout));

	struct Case
	{
		const char* what;
		std::function<void(std::vector<uint8_t>&)> damage;
	};
	// Entries are 40 bytes long, with the folder index at + 4 and the file index at + 8. There is
	// one folder and there are two files, so folder index 1 and file index 2 are the first values
	// past their tables. 0xFFFFFFFE is -2, just below the -1 that means no folder.
	const std::vector<Case> cases = {
		{"wrong magic", [](std::vector<uint8_t>& b)
			{ b[0] = 'X'; }},
		{"wrong tag", [](std::vector<uint8_t>& b)
			{ b[4] = 'M'; }},
		{"no end of the free text", [&](std::vector<uint8_t>& b)
			{ std::fill(b.begin() + 12, b.end(), uint8_t('t')); }},
		{"format version 5", [&](std::vector<uint8_t>& b)
			{ PutU32(b, layout.archiveHeader, 5); }},
		{"format version 7", [&](std::vector<uint8_t>& b)
			{ PutU32(b, layout.archiveHeader, 7); }},
		{"entry count beyond the file", [&](std::vector<uint8_t>& b)
			{ PutU32(b, layout.archiveHeader + 4, 0x10000000); }},
		{"folder index past the table", [&](std::vector<uint8_t>& b)
			{ PutU32(b, layout.entryTable + 4, 1); }},
		{"folder index below -1", [&](std::vector<uint8_t>& b)
			{ PutU32(b, layout.entryTable + 4, 0xFFFFFFFE); }},
		{"file index past the table", [&](std::vector<uint8_t>& b)
			{ PutU32(b, layout.entryTable + 40 + 8, 2); }},
		{"folder names with a bad CRC", [&](std::vector<uint8_t>& b)
			{ b[layout.folderNames + 8] ^= 1; }},
		{"file names with a bad CRC", [&](std::vector<uint8_t>& b)
			{ b[layout.fileNames + 8] ^= 1; }},
		{"name block longer than the file", [&](std::vector<uint8_t>& b)
			{ PutU32(b, layout.fileNames, 0x7FFFFFFF); }},
		{"name block unpacking to more than it can", [&](std::vector<uint8_t>& b)
			{ PutU32(b, layout.folderNames + 4, 0xFFFFFFFF); }},
		{"index map beyond the file", [&](std::vector<uint8_t>& b)
			{ PutU32(b, layout.indexMap, 0x40000000); }}};
	TemporaryFolder folder;
	for (const Case& c : cases)
	{
		// A new copy for each case, so that damages do not add up.
		std::vector<uint8_t> bytes = good;
		c.damage(bytes);
		folder.WriteFile("Damaged.V3X", bytes);
		L_Archive archive;
		EXPECT_FALSE(archive.Open(EnginePath(folder / "Damaged.V3X"), false)) << c.what;
		EXPECT_FALSE(archive.IsOpen()) << c.what;
	}
}

TEST(ArchiveDamageTest, DamagedEntryDataFailsOnlyThatEntry)
{
	V3xLayout layout;
	std::vector<uint8_t> bytes;
	std::string error;
	ASSERT_TRUE(BuildV3xArchive(SmallArchive(), bytes, error, &layout));
	L_ArchiveEntry packed;
	std::memcpy(&packed, bytes.data() + layout.entryTable, sizeof(packed));
	ASSERT_NE(packed.packed, 0u);
	// Two 32-bit sizes come before the CRC, hence + 8. XOR with a nonzero value changes the byte
	// whatever it held.
	bytes[packed.offset + 8] ^= 0x55; // the block's CRC

	L_ArchiveEntry raw;
	std::memcpy(&raw, bytes.data() + layout.entryTable + 40, sizeof(raw));
	// The entry is 9 bytes long and only 2 are left from here.
	raw.offset = bytes.size() - 2; // runs past the end of the file
	std::memcpy(bytes.data() + layout.entryTable + 40, &raw, sizeof(raw));

	TemporaryFolder folder;
	folder.WriteFile("Entries.V3X", bytes);
	L_Archive archive;
	// The tables are still sound, so the archive opens; the damage is met entry by entry.
	ASSERT_TRUE(archive.Open(EnginePath(folder / "Entries.V3X"), false));
	EXPECT_EQ(archive.OpenEntryByName(L_String("Folder\\packed.txt")), nullptr);
	EXPECT_EQ(archive.OpenEntryByName(L_String("raw.bin")), nullptr);
	EXPECT_EQ(archive.GetOpenStreamCount(), 0u);
}
