/*
 * Checks two binary forms byte by byte: the twelve-byte data header and the block of a sorted
 * string table. Expected bytes are built by hand, apart from the code under test, so a mistake
 * shared by writer and reader cannot hide. The table tests build from unsorted strings, look
 * entries up, write and read the block, and then feed in damaged blocks that must be refused.
 */
#include "L_DataHeader.h"
#include "L_File.h"
#include "L_SortedStringTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A block written by hand: count, byte size, then UTF-16 strings with their 0 units.
std::vector<uint8_t> Block(const std::vector<std::u16string>& strings, int64_t sizeAdjust = 0)
{
	// Room for the two head fields, which are filled in last, when the final size is known.
	std::vector<uint8_t> block(8);
	for (const std::u16string& s : strings)
	{
		for (char16_t c : s)
		{
			// Low byte first, as the block stores its units.
			block.push_back(uint8_t(c));
			block.push_back(uint8_t(c >> 8));
		}
		block.push_back(0);
		block.push_back(0);
	}
	const uint32_t count = uint32_t(strings.size());
	// The size covers the head as well. The adjustment is added in 64 bits so that it can be
	// negative: one string "a" makes 12 bytes, and -6 turns the stored size into 6.
	const uint32_t size = uint32_t(int64_t(block.size()) + sizeAdjust);
	std::memcpy(block.data(), &count, 4);
	std::memcpy(block.data() + 4, &size, 4);
	return block;
}

std::vector<std::u16string> Contents(const L_SortedStringTable& table)
{
	std::vector<std::u16string> strings;
	for (uint32_t i = 0; i < table.GetCount(); ++i)
		strings.emplace_back(table.GetAt(i)->GetText());
	return strings;
}

// The source strings are gone when this returns, while the tests go on reading the table, so Build
// must keep its own copies.
void BuildFrom(L_SortedStringTable& table, const std::vector<const char16_t*>& texts)
{
	std::vector<L_String> strings;
	for (const char16_t* text : texts)
		strings.emplace_back(text);
	table.Build(strings.data(), uint32_t(strings.size()));
}
}

TEST(DataHeaderTest, ChecksMagicAndTagAsBytesInFileOrder)
{
	const L_DataHeader material = MakeDataHeader("MATL", 2.5f);
	// Magic, tag, then the float 2.5, which is 0x40200000 and stored low byte first.
	const uint8_t expected[12] = {'Q', 'M', 'R', 'D', 'M', 'A', 'T', 'L', 0x00, 0x00, 0x20, 0x40};
	EXPECT_EQ(std::memcmp(&material, expected, 12), 0);
	EXPECT_TRUE(CheckDataHeader(material, "MATL"));
	// The same four letters reversed: a tag compared as a number in the wrong byte order would get
	// through here.
	EXPECT_FALSE(CheckDataHeader(material, "LTAM"));
	EXPECT_FALSE(CheckDataHeader(material, nullptr));
	L_DataHeader otherMagic = material;
	otherMagic.magic[3] = 'X';
	EXPECT_FALSE(CheckDataHeader(otherMagic, "MATL"));
}

TEST(DataHeaderTest, WritesTwelveBytesAndReadsThemBack)
{
	L_File file;
	ASSERT_TRUE(file.CreateMemory());
	ASSERT_TRUE(WriteDataHeader(file, MakeDataHeader("0LMS", 1.0f)));
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	ASSERT_TRUE(file.GetMemoryBlock(data, size));
	ASSERT_EQ(size, 12u);
	// The expected text contains 0 bytes, so it is compared by length and not as a string. 1.0 is
	// 0x3F800000.
	EXPECT_EQ(std::memcmp(data, "QMRD0LMS\x00\x00\x80\x3F", 12), 0);
	ASSERT_TRUE(file.Seek(0));
	L_DataHeader read;
	ASSERT_TRUE(ReadDataHeader(file, read));
	EXPECT_TRUE(CheckDataHeader(read, "0LMS"));
	EXPECT_FALSE(ReadDataHeader(file, read)); // nothing left
}

TEST(SortedStringTableTest, BuildSortsWithoutRegardToCaseAndFindIgnoresCase)
{
	L_SortedStringTable table;
	BuildFrom(table, {u"b", u"A", u"c"});
	EXPECT_EQ(Contents(table), (std::vector<std::u16string>{u"A", u"b", u"c"}));
	// Starts outside the table, so the later check shows that Find really set it.
	uint32_t index = 99;
	EXPECT_TRUE(table.Find(L_String(u"B"), index));
	EXPECT_EQ(index, 1u);
	EXPECT_FALSE(table.Find(L_String(u"d"), index));
	// Valid indices run from 0 to 2; the first one past the end gives null.
	EXPECT_EQ(table.GetAt(3), nullptr);
}

TEST(SortedStringTableTest, FindsEveryEntryOfTablesOfManySizes)
{
	for (uint32_t count : {1u, 2u, 3u, 4u, 5u, 17u, 100u, 1000u})
	{
		// The multiplier scatters the numbers, and as 100003 is prime no two of them are equal.
		// From index 13 on they wrap (13 gives 2944), so larger tables arrive unsorted.
		std::vector<L_String> strings;
		for (uint32_t i = 0; i < count; ++i)
			strings.emplace_back("Name_%05u.MAT", (i * 7919u) % 100003u);
		L_SortedStringTable table;
		table.Build(strings.data(), count);
		// Strictly less, which holds because the names are distinct.
		for (uint32_t i = 0; i + 1 < count; ++i)
			ASSERT_LT(table.GetAt(i)->Compare(*table.GetAt(i + 1), false), 0);
		for (const L_String& s : strings)
		{
			// Searching with a lowered copy makes each hit depend on ignoring case.
			L_String lower(s);
			lower.ToLower();
			uint32_t index;
			ASSERT_TRUE(table.Find(lower, index)) << count;
			ASSERT_EQ(table.GetAt(index)->Compare(s), 0);
		}
		uint32_t index;
		// Two misses: a name that was not generated, and the empty string, which sorts before all
		// the names.
		EXPECT_FALSE(table.Find(L_String("Name_99999.MAT"), index));
		EXPECT_FALSE(table.Find(L_String(""), index));
	}
}

TEST(SortedStringTableTest, WritesTheBlockAndReadsItBack)
{
	L_SortedStringTable table;
	BuildFrom(table, {u"zeta", u"", u"Alpha"});
	// The empty string is a real entry: it sorts first and takes just its 0 unit. The block has 8
	// + 2 + 12 + 10 = 32 bytes.
	const std::vector<uint8_t> expected = Block({u"", u"Alpha", u"zeta"});
	ASSERT_EQ(table.GetBlockSize(), expected.size());
	std::vector<uint8_t> written(expected.size());
	// One byte too few is refused, and so is a null destination whatever size is claimed.
	EXPECT_FALSE(table.WriteBlock(written.data(), uint32_t(written.size() - 1)));
	EXPECT_FALSE(table.WriteBlock(nullptr, 1000));
	ASSERT_TRUE(table.WriteBlock(written.data(), uint32_t(written.size())));
	EXPECT_EQ(written, expected);

	L_SortedStringTable read;
	ASSERT_TRUE(read.ReadBlock(written.data(), uint32_t(written.size())));
	EXPECT_EQ(Contents(read), (std::vector<std::u16string>{u"", u"Alpha", u"zeta"}));

	L_SortedStringTable empty;
	EXPECT_EQ(empty.GetBlockSize(), 8u);
	std::vector<uint8_t> emptyBlock(8);
	ASSERT_TRUE(empty.WriteBlock(emptyBlock.data(), 8));
	EXPECT_EQ(emptyBlock, Block({}));
	// This table still holds three strings, so reading an empty block must also clear it.
	EXPECT_TRUE(read.ReadBlock(emptyBlock.data(), 8));
	EXPECT_EQ(read.GetCount(), 0u);
}

TEST(SortedStringTableTest, DamagedBlocksAreRefused)
{
	// The last two bytes go and the stored size is corrected from 20 to 18, so the missing 0 unit
	// is the only thing wrong.
	std::vector<uint8_t> missingFinalZero = Block({u"ab", u"cd"});
	missingFinalZero.resize(missingFinalZero.size() - 2);
	uint32_t size = uint32_t(missingFinalZero.size());
	std::memcpy(missingFinalZero.data() + 4, &size, 4);

	// Each string needs at least its 0 unit, so this count would take 2 GiB, while four bytes
	// follow the head.
	std::vector<uint8_t> hugeCount = Block({u"a"});
	const uint32_t count = 0x40000000;
	std::memcpy(hugeCount.data(), &count, 4);

	struct Case
	{
		const char* what;
		std::vector<uint8_t> block;
		// Passed apart from the vector's own size, so a case can offer fewer bytes than the block
		// has.
		uint32_t size;
	};
	// This block has 16 bytes. The case adjusted by 2 claims 18 while 16 are passed, and must not
	// be read past its end.
	const std::vector<uint8_t> good = Block({u"a", u"b"});
	const std::vector<Case> cases = {
		{"below the head", good, 7},
		{"own size beyond the data", Block({u"a", u"b"}, 2), uint32_t(good.size())},
		{"own size below the head", Block({u"a"}, -6), 8},
		{"missing final 0 unit", missingFinalZero, size},
		{"count the bytes cannot hold", hugeCount, uint32_t(hugeCount.size())}};
	for (const Case& c : cases)
	{
		L_SortedStringTable table;
		EXPECT_FALSE(table.ReadBlock(c.block.data(), c.size)) << c.what;
	}
	L_SortedStringTable table;
	EXPECT_FALSE(table.ReadBlock(nullptr, 100));
}
