// The block records' field writers and readers: stored sizes, zero padding whatever the memory
// holds, a hand-written block, round trips and short reads.
#include "MemoryFileSupport.h"
#include "WorldRecordIo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
// Every byte of a record set to a value that shows where it went, padding included.
template <typename Record>
void Scribble(Record& record)
{
	// The cast to void* tells the compiler that overwriting a class object byte by byte is
	// intended.
	std::memset(static_cast<void*>(&record), 0xA5, sizeof record);
}

// The std::function members hide the record type, so cases for different records fit in one vector
// and run through the same loops.
struct BlockCase
{
	const char* name;
	uint32_t bytes;
	std::function<bool(L_File&)> writeScribbled; // a record of 0xA5 bytes with its padding
	std::function<bool(L_File&)> readBack; // reads and writes again into a second file
	std::vector<std::pair<uint32_t, uint32_t>> padding; // offset, length
};

// Both lambdas capture the function pointers by value, so they stay usable after this call
// returns.
template <typename Record>
BlockCase MakeCase(const char* name, uint32_t bytes, bool (*write)(L_File&, const Record&), bool (*read)(L_File&, Record&),
	std::vector<std::pair<uint32_t, uint32_t>> padding)
{
	BlockCase c;
	c.name = name;
	c.bytes = bytes;
	c.writeScribbled = [write](L_File& file)
	{
		Record record;
		Scribble(record);
		return write(file, record);
	};
	// True only if the read and the write after it both succeed; the second file is dropped
	// without comparing its bytes.
	c.readBack = [write, read](L_File& file)
	{
		Record record;
		if (!read(file, record))
			return false;
		L_File out;
		out.CreateMemory();
		return write(out, record);
	};
	c.padding = std::move(padding);
	return c;
}

// Padding is given in stored offsets: {73, 7} covers bytes 73 to 79. An empty list demands that
// every stored byte comes from a field.
std::vector<BlockCase> Cases()
{
	return {MakeCase<MarkerRecord>("marker", MarkerRecordBytes, WriteMarkerRecord, ReadMarkerRecord, {{8, 8}}),
		MakeCase<PlayerRecord>("player", PlayerRecordBytes, WritePlayerRecord, ReadPlayerRecord, {{73, 7}}),
		MakeCase<PlacedEffectRecord>("placed effect", PlacedEffectRecordBytes, WritePlacedEffectRecord,
			ReadPlacedEffectRecord, {{8, 8}, {81, 15}}),
		MakeCase<SoundRecord>("sound", SoundRecordBytes, WriteSoundRecord, ReadSoundRecord, {}),
		MakeCase<SoundNodeRecord>("sound node", SoundNodeRecordBytes, WriteSoundNodeRecord, ReadSoundNodeRecord, {}),
		MakeCase<CameraWaypointRecord>("camera waypoint", CameraWaypointRecordBytes, WriteCameraWaypointRecord,
			ReadCameraWaypointRecord, {{4, 12}}),
		MakeCase<PlacedObjectRecord>("placed object block", PlacedObjectBlockBytes, WritePlacedObjectBlock,
			ReadPlacedObjectBlock, {})};
}
}

TEST(WorldRecordIoTest, BlocksHaveTheirStoredSizesAndZeroPadding)
{
	for (const BlockCase& c : Cases())
	{
		SCOPED_TRACE(c.name);
		bool ok = false;
		const Bytes bytes = WriteToBytes(c.writeScribbled, &ok);
		ASSERT_TRUE(ok);
		// Must stop the test on a mismatch, since the loop below indexes bytes up to c.bytes.
		ASSERT_EQ(bytes.size(), c.bytes);
		std::vector<bool> isPadding(c.bytes, false);
		for (const auto& [offset, length] : c.padding)
			for (uint32_t i = 0; i < length; ++i)
				isPadding[offset + i] = true;
		// 0xA5 inside padding would mean that memory contents reached the file; any other value
		// outside it, that a field was not stored whole.
		for (uint32_t i = 0; i < c.bytes; ++i)
			EXPECT_EQ(bytes[i], isPadding[i] ? 0x00 : 0xA5) << "byte " << i;
	}
}

TEST(WorldRecordIoTest, EveryShortReadFails)
{
	for (const BlockCase& c : Cases())
	{
		SCOPED_TRACE(c.name);
		const Bytes bytes = WriteToBytes(c.writeScribbled);
		L_File whole;
		OpenBytes(whole, bytes);
		// The full block has to pass first, or the failures below would prove nothing about
		// length.
		EXPECT_TRUE(c.readBack(whole));
		// Cuts that end inside padding must fail too, so a reader has to consume the padding and
		// not just skip storing it.
		for (size_t size = 0; size < bytes.size(); ++size)
		{
			const Bytes cut(bytes.begin(), bytes.begin() + long(size));
			L_File file;
			OpenBytes(file, cut);
			EXPECT_FALSE(c.readBack(file)) << size;
		}
	}
}

TEST(WorldRecordIoTest, MarkerRecordReadsAHandWrittenBlock)
{
	// Numbers are little-endian, so FEFFFFFF is -2. The block has five 12-byte parameter slots,
	// two of them in use: 8 + 8 + 16 + 4 + 60 = 96 bytes. The padding is nonzero so that carrying
	// it through would show.
	const Bytes bytes = FromHex(
		"03000000 FEFFFFFF 1111111111111111" // type 3, name -2, padding (skipped)
		"0000803F 00000040 00004040 0000803F" // position (1, 2, 3, 1)
		"02000000" // two parameters
		"00000000 0A000000 0B000000"
		"01000000 0C000000 0D000000"
		"00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000");
	ASSERT_EQ(bytes.size(), MarkerRecordBytes);
	L_File file;
	OpenBytes(file, bytes);
	MarkerRecord record;
	ASSERT_TRUE(ReadMarkerRecord(file, record));
	EXPECT_EQ(record.MarkerType, 3u);
	EXPECT_EQ(record.NameIndex, -2);
	EXPECT_TRUE(record.Position.IsEqual(L_Vector(1.0f, 2.0f, 3.0f, 1.0f)));
	EXPECT_EQ(record.ParameterCount, 2u);
	// The second slot starts at byte 36 + 12 = 48, which checks the step between slots; 0C and 0D
	// are 12 and 13.
	EXPECT_EQ(record.Parameters[1].ParameterIndex, 1u);
	EXPECT_EQ(record.Parameters[1].Value0, 12u);
	EXPECT_EQ(record.Parameters[1].Value1, 13u);

	// Written back, the padding is zero.
	Bytes expected = bytes;
	std::fill(expected.begin() + 8, expected.begin() + 16, 0);
	// Comparing the whole block also requires the three unused slots to come back as zeros.
	EXPECT_EQ(WriteToBytes([&](L_File& out)
				  { return WriteMarkerRecord(out, record); }),
		expected);
}
