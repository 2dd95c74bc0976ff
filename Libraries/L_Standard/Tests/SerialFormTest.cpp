// The serial forms of L_String and L_BitArray, pinned by fixtures written by hand.
#include "L_BitArray.h"
#include "L_File.h"
#include "L_FixedString.h"
#include "L_Startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Spaces only group the digits for the reader. Digits are taken in pairs, so "00 03000000" gives
// the five bytes 00 03 00 00 00; an odd last digit would be dropped.
std::vector<uint8_t> Hex(const char* text)
{
	std::vector<uint8_t> bytes;
	std::string digits;
	for (const char* p = text; *p != 0; ++p)
		if (*p != ' ')
			digits.push_back(*p);
	for (size_t i = 0; i + 1 < digits.size(); i += 2)
		bytes.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
	return bytes;
}

// Copies the block out of the memory file, so the result does not depend on the file staying open.
std::vector<uint8_t> Written(L_File& file)
{
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	file.GetMemoryBlock(data, size);
	return std::vector<uint8_t>(data, data + size);
}

class SerialFormTest : public testing::Test
{
protected:
	void SetUp() override { EngineStartup(); }
	void TearDown() override { EngineShutdown(); }
};

// The form is a flag byte (0 wide, 1 narrow), a four-byte count with the low byte first, then that
// many units of two bytes or one. The count includes the terminator; an empty string has count 0
// and no units.
struct StringFixture
{
	const char* name;
	const char* hex;
	bool fixedCapacity3; // read into an L_FixedString<3> instead of a growable string
	bool accepted;
	// What the target must hold after the read; empty for each refused form.
	std::u16string text;
};

// For capacity 3 a count of 4 just fits, three characters and the terminator, while 5 is refused.
// Where the terminator is missing, the last of the three units gives way to a 0, so A B C reads as
// AB. The narrow byte 80 becomes U+20AC, and 02100000 is 4098, one above the limit.
const StringFixture StringFixtures[] = {
	{"empty", "00 00000000", false, true, u""},
	{"wide AB", "00 03000000 4100 4200 0000", false, true, u"AB"},
	{"narrow AB with a euro sign", "01 04000000 41 42 80 00", false, true, u"AB\u20AC"},
	{"wide, capacity exactly", "00 04000000 6100 6200 6300 0000", true, true, u"abc"},
	{"wide, too large for capacity 3", "00 05000000 6100 6200 6300 6400 0000", true, false, u""},
	{"narrow, too large for capacity 3", "01 05000000 61 62 63 64 00", true, false, u""},
	{"terminator missing in the file", "00 03000000 4100 4200 4300", false, true, u"AB"},
	{"flag neither 0 nor 1", "02 01000000 00", false, false, u""},
	{"count above 4097", "00 02100000", false, false, u""}};
}

TEST_F(SerialFormTest, StringsWriteTheirForm)
{
	struct Case
	{
		const char16_t* text;
		const char* hex;
	};
	// U+00E9 would fit into one byte but is still written in the wide form.
	for (const Case c : {Case{u"", "00 00000000"}, Case{u"AB", "00 03000000 4100 4200 0000"},
			 Case{u"\u00E9", "00 02000000 E900 0000"}})
	{
		L_File file;
		file.CreateMemory();
		ASSERT_TRUE(L_String(c.text).Write(file));
		EXPECT_EQ(Written(file), Hex(c.hex));
	}
	// This file was never opened, so the write has to report failure.
	L_File closed;
	EXPECT_FALSE(L_String("AB").Write(closed));
}

TEST_F(SerialFormTest, StringFixturesReadAndEveryTruncationFails)
{
	for (const StringFixture& fixture : StringFixtures)
	{
		const std::vector<uint8_t> bytes = Hex(fixture.hex);
		// Both targets start with text, so a refused read that left the old contents in place
		// would be noticed.
		L_String growable("previous");
		L_FixedString<3> fixed("xyz");
		// Read is called through the base type, so the fixed capacity must hold there as well.
		L_String& target = fixture.fixedCapacity3 ? static_cast<L_String&>(fixed) : growable;
		L_File file;
		ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size(), false));
		EXPECT_EQ(target.Read(file), fixture.accepted) << fixture.name;
		EXPECT_EQ(std::u16string(target.GetText()), fixture.text) << fixture.name;
		EXPECT_EQ(target.GetText()[target.GetLength()], 0) << fixture.name;

		// Cuts fall within the flag, the count and the units. Each must fail and leave the string
		// empty, not holding its previous or partial text.
		for (size_t cut = 0; fixture.accepted && cut < bytes.size(); ++cut)
		{
			L_String s("previous");
			L_File truncated;
			ASSERT_TRUE(truncated.OpenMemory(bytes.data(), cut, false));
			EXPECT_FALSE(s.Read(truncated)) << fixture.name << " cut at " << cut;
			EXPECT_EQ(s.GetLength(), 0u) << fixture.name << " cut at " << cut;
		}
	}
}

TEST_F(SerialFormTest, LongestStringsRoundTrip)
{
	// 4096 characters and the terminator give 4097, the largest count a read accepts.
	L_String longest(std::string(4096, 'q').c_str());
	L_File file;
	file.CreateMemory();
	ASSERT_TRUE(longest.Write(file));
	ASSERT_TRUE(file.Seek(0));
	L_String back;
	ASSERT_TRUE(back.Read(file));
	EXPECT_TRUE(back == longest);

	// The same valid bytes are refused by a target that is too small for them.
	ASSERT_TRUE(file.Seek(0));
	L_FixedString<260> path;
	EXPECT_FALSE(path.Read(file));
}

TEST_F(SerialFormTest, BitArraysWriteAndReadTheirForm)
{
	// An empty array still writes its two counts, the set bits and then the bits, and no words.
	L_BitArray empty;
	L_File file;
	file.CreateMemory();
	ASSERT_TRUE(empty.WriteToFile(file));
	EXPECT_EQ(Written(file), Hex("00000000 00000000"));

	// 33 bits take two words. Clearing bit 1 leaves 32 set (20000000) and makes the first word
	// FFFFFFFD. The second word is written as all ones although only its lowest bit belongs to the
	// array.
	L_BitArray bits;
	bits.Resize(33);
	bits.SetAll();
	bits.Reset(1);
	L_File full;
	full.CreateMemory();
	ASSERT_TRUE(bits.WriteToFile(full));
	EXPECT_EQ(Written(full), Hex("20000000 21000000 FDFFFFFF FFFFFFFF"));

	// Two set bits are claimed in 48 bits. The words are 5, bits 0 and 2, and 0000FF00, bits 40 to
	// 47, so ten are really set and the stored 2 can be told from a recount.
	const std::vector<uint8_t> bytes = Hex("02000000 30000000 05000000 00FF0000");
	L_File in;
	ASSERT_TRUE(in.OpenMemory(bytes.data(), bytes.size(), false));
	L_BitArray read;
	// A size from before the read must give way to the one in the file.
	read.Resize(5);
	ASSERT_TRUE(read.ReadFromFile(in));
	EXPECT_EQ(read.GetBitCount(), 48u);
	EXPECT_EQ(read.GetSetCount(), 2u) << "the set count is taken as stored";
	EXPECT_TRUE(read.Test(0));
	EXPECT_TRUE(read.Test(2));
	EXPECT_TRUE(read.Test(32 + 8));
	EXPECT_FALSE(read.Test(1));

	for (size_t cut = 0; cut < bytes.size(); ++cut)
	{
		L_File truncated;
		ASSERT_TRUE(truncated.OpenMemory(bytes.data(), cut, false));
		L_BitArray partial;
		EXPECT_FALSE(partial.ReadFromFile(truncated)) << "cut at " << cut;
		EXPECT_EQ(partial.GetBitCount(), 0u);
		EXPECT_EQ(partial.GetWords(), nullptr);
	}
}

TEST_F(SerialFormTest, ABitArrayReadAgainTakesTheNewContentsInItsOwnStorage)
{
	const std::vector<uint8_t> first = Hex("02000000 30000000 05000000 00FF0000");
	// 40 bits need two words just as 48 do, so the storage can be reused. The only set bit is 39,
	// bit 7 of the second word.
	const std::vector<uint8_t> second = Hex("01000000 28000000 00000000 80000000");
	L_File in;
	ASSERT_TRUE(in.OpenMemory(first.data(), first.size(), false));
	L_BitArray bits;
	ASSERT_TRUE(bits.ReadFromFile(in));
	const uint32_t* storage = bits.GetWords();

	L_File again;
	ASSERT_TRUE(again.OpenMemory(second.data(), second.size(), false));
	ASSERT_TRUE(bits.ReadFromFile(again));
	EXPECT_EQ(bits.GetWords(), storage);
	EXPECT_EQ(bits.GetBitCount(), 40u);
	EXPECT_EQ(bits.GetSetCount(), 1u);
	EXPECT_FALSE(bits.Test(0));
	EXPECT_TRUE(bits.Test(32 + 7));

	// A short read after a good one leaves nothing of either.
	L_File truncated;
	// One byte short: both counts can be read, and only the last word is incomplete.
	ASSERT_TRUE(truncated.OpenMemory(first.data(), first.size() - 1, false));
	EXPECT_FALSE(bits.ReadFromFile(truncated));
	EXPECT_EQ(bits.GetBitCount(), 0u);
	EXPECT_EQ(bits.GetSetCount(), 0u);
	EXPECT_EQ(bits.GetWords(), nullptr);
}

TEST_F(SerialFormTest, BitArrayCountsThatDoNotFitAreRefused)
{
	struct Case
	{
		const char* name;
		const char* hex;
	};
	// The first case would need 512 MiB of words with four bytes left to read. The second has its
	// whole word, so only the comparison of 9 set bits with 8 bits can refuse it.
	for (const Case c : {Case{"four billion bits in 12 bytes", "00000000 FFFFFFFF 00000000"},
			 Case{"more set bits than bits", "09000000 08000000 FF000000"}})
	{
		const std::vector<uint8_t> bytes = Hex(c.hex);
		L_File file;
		ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size(), false));
		L_BitArray bits;
		EXPECT_FALSE(bits.ReadFromFile(file)) << c.name;
		EXPECT_EQ(bits.GetWords(), nullptr) << c.name;
	}
}
