#include "ScriptSavedState.h"

#include "L_File.h"
#include "L_Startup.h"
#include "SavedBlockBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

class ScriptSavedStateTest : public testing::Test
{
protected:
	void SetUp() override { EngineStartup(); }
	void TearDown() override { EngineShutdown(); }
};

using Block = SavedBlockBytes;

bool OpenBlock(L_File& file, const Block& block)
{
	return file.OpenMemory(block.bytes.data(), block.bytes.size(), false);
}

// Fields of a small mission: a count word covering two arrays of 3, a byte array, a trailing id.
struct Fields
{
	uint32_t first[3] = {0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA};
	uint32_t second[3] = {0xBBBBBBBB, 0xBBBBBBBB, 0xBBBBBBBB};
	uint8_t flags[2] = {0xCC, 0xCC};
	uint32_t last = 0xDDDDDDDD;
};

bool ReadFields(L_File& file, Fields& fields)
{
	ScriptStateReader reader(file);
	uint32_t count = 0;
	if (!reader.Version())
		return false;
	reader.CountWord(count);
	reader.CountedArray(fields.first, count);
	reader.CountedArray(fields.second, count);
	reader.Array(fields.flags);
	reader.Value(fields.last);
	return reader.Ok();
}

TEST_F(ScriptSavedStateTest, CountWordsAgainstCapacity)
{
	struct Case
	{
		const char* name;
		uint32_t count;
		bool ok;
		uint32_t firstTail; // first[2] after the read
		uint32_t secondHead; // second[0]
		uint32_t last;
	};
	// Each array is saved with `count` elements 1, 2, 3, ...; the fields that follow must be read
	// from their own places whatever the count says.
	const Case cases[] = {
		{"count equals capacity", 3, true, 3, 1, 0x12345678},
		{"count below capacity leaves the rest", 2, true, 0xAAAAAAAA, 1, 0x12345678},
		{"count zero reads nothing", 0, true, 0xAAAAAAAA, 0xBBBBBBBB, 0x12345678},
		{"surplus is skipped", 5, true, 3, 1, 0x12345678}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		Block block;
		block.U32(1).U32(c.count);
		for (int array = 0; array < 2; ++array)
			for (uint32_t i = 0; i < c.count; ++i)
				block.U32(i + 1);
		block.Byte(7).Byte(8).U32(0x12345678);

		L_File file;
		ASSERT_TRUE(OpenBlock(file, block));
		Fields fields;
		EXPECT_EQ(ReadFields(file, fields), c.ok);
		EXPECT_EQ(fields.first[2], c.firstTail);
		EXPECT_EQ(fields.second[0], c.secondHead);
		EXPECT_EQ(fields.flags[1], 8);
		EXPECT_EQ(fields.last, c.last);
	}
}

TEST_F(ScriptSavedStateTest, HostileCountFailsWithoutReadingPastTheFile)
{
	for (uint32_t count : {4u, 0x40000000u, 0xFFFFFFFFu})
	{
		SCOPED_TRACE(count);
		Block block;
		block.U32(1).U32(count).U32(1).U32(2).U32(3); // far fewer elements than the count says
		L_File file;
		ASSERT_TRUE(OpenBlock(file, block));
		Fields fields;
		EXPECT_FALSE(ReadFields(file, fields));
		EXPECT_EQ(fields.first[2], 3u); // the capacity was read
		EXPECT_EQ(fields.second[0], 0xBBBBBBBBu); // nothing after the failure
		EXPECT_EQ(fields.last, 0xDDDDDDDDu);
	}
}

TEST_F(ScriptSavedStateTest, VersionOtherThanOneIsRefusedBeforeAnyField)
{
	for (uint32_t version : {0u, 2u, 0xFFFFFFFFu})
	{
		SCOPED_TRACE(version);
		Block block;
		block.U32(version).U32(3).U32(1).U32(2).U32(3);
		L_File file;
		ASSERT_TRUE(OpenBlock(file, block));
		Fields fields;
		EXPECT_FALSE(ReadFields(file, fields));
		EXPECT_EQ(fields.first[0], 0xAAAAAAAAu);
	}
}

TEST_F(ScriptSavedStateTest, TruncatedBlockReplacesExactlyTheWholeFieldsBeforeTheCut)
{
	// version, count, first[3], second[3], flags[2], last: 4 + 4 + 12 + 12 + 2 + 4 bytes.
	Block full;
	full.U32(1).U32(3).U32(1).U32(2).U32(3).U32(4).U32(5).U32(6).Byte(7).Byte(8).U32(9);
	struct Case
	{
		size_t size;
		bool firstRead, secondRead, flagsRead;
	};
	const Case cases[] = {
		{0, false, false, false}, {3, false, false, false}, {8, false, false, false},
		{19, false, false, false}, {20, true, false, false}, {31, true, false, false},
		{33, true, true, false}, {34, true, true, true}, {37, true, true, true}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.size);
		Block block = full;
		block.Cut(c.size);
		L_File file;
		ASSERT_TRUE(OpenBlock(file, block));
		Fields fields;
		EXPECT_FALSE(ReadFields(file, fields));
		EXPECT_EQ(fields.first[0], c.firstRead ? 1u : 0xAAAAAAAAu);
		EXPECT_EQ(fields.first[2], c.firstRead ? 3u : 0xAAAAAAAAu);
		EXPECT_EQ(fields.second[2], c.secondRead ? 6u : 0xBBBBBBBBu);
		EXPECT_EQ(fields.flags[0], c.flagsRead ? 7 : 0xCC);
		EXPECT_EQ(fields.last, 0xDDDDDDDDu);
	}
}

TEST_F(ScriptSavedStateTest, WriterMatchesTheHandWrittenBlockAndStopsWhenRefused)
{
	Fields fields;
	for (uint32_t i = 0; i < 3; ++i)
	{
		fields.first[i] = i + 1;
		fields.second[i] = i + 4;
	}
	fields.flags[0] = 7;
	fields.flags[1] = 8;
	fields.last = 9;

	L_File file;
	ASSERT_TRUE(file.CreateMemory());
	ScriptStateWriter writer(file);
	writer.Version();
	writer.CountWord(3);
	writer.CountedArray(fields.first, 3); // written whole, as the field lists Save shares with Load call it
	writer.CountedArray(fields.second, 3);
	writer.Array(fields.flags);
	writer.Value(fields.last);
	ASSERT_TRUE(writer.Ok());
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	ASSERT_TRUE(file.GetMemoryBlock(data, size));
	Block expected;
	expected.U32(1).U32(3).U32(1).U32(2).U32(3).U32(4).U32(5).U32(6).Byte(7).Byte(8).U32(9);
	EXPECT_EQ(std::vector<uint8_t>(data, data + size), expected.bytes);

	// A file that refuses writes: the first write fails and the writer stays failed.
	L_File readOnly;
	ASSERT_TRUE(OpenBlock(readOnly, expected));
	ScriptStateWriter refused(readOnly);
	EXPECT_FALSE(refused.Version());
	EXPECT_FALSE(refused.Value(fields.last));
	EXPECT_FALSE(refused.Ok());
}

TEST_F(ScriptSavedStateTest, ARequiredValueThatDoesNotHoldStopsTheReadThere)
{
	// A field list whose layout is fixed for a count of 3: any other count ends the read.
	auto read = [](L_File& file, Fields& fields)
	{
		ScriptStateReader reader(file);
		uint32_t count = 0;
		if (!reader.Version())
			return false;
		reader.Value(fields.last);
		reader.CountWord(count);
		reader.Require(count == 3);
		reader.CountedArray(fields.first, count);
		return reader.Ok();
	};
	for (uint32_t count : {2u, 3u, 4u})
	{
		SCOPED_TRACE(count);
		Block block;
		block.U32(1).U32(9).U32(count).U32(1).U32(2).U32(3).U32(4);
		L_File file;
		ASSERT_TRUE(OpenBlock(file, block));
		Fields fields;
		EXPECT_EQ(read(file, fields), count == 3);
		EXPECT_EQ(fields.last, 9u); // read before the count
		EXPECT_EQ(fields.first[0], count == 3 ? 1u : 0xAAAAAAAAu);
	}

	// The writer passes on a value that holds and stays failed after one that does not.
	L_File file;
	ASSERT_TRUE(file.CreateMemory());
	ScriptStateWriter writer(file);
	EXPECT_TRUE(writer.Require(true));
	EXPECT_FALSE(writer.Require(false));
	EXPECT_FALSE(writer.Value(uint32_t(3)));
	EXPECT_FALSE(writer.Ok());
}

TEST_F(ScriptSavedStateTest, ByteArraysFollowTheSameCountRules)
{
	Block block;
	block.U32(4).Byte(1).Byte(2).Byte(3).Byte(4).U32(0x55);
	L_File file;
	ASSERT_TRUE(OpenBlock(file, block));
	uint32_t count = 0;
	uint8_t flags[2] = {0, 0};
	uint32_t after = 0;
	ASSERT_TRUE(file.ReadU32(count));
	ASSERT_TRUE(ReadScriptByteArray(file, flags, 2, count));
	ASSERT_TRUE(file.ReadU32(after));
	EXPECT_EQ(flags[0], 1);
	EXPECT_EQ(flags[1], 2);
	EXPECT_EQ(after, 0x55u);
}

} // namespace
