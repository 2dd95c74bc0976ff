/*
 * Checks how the bit array keeps its count of set bits, its 32-bit words and its bounds in step.
 * Bits are changed one at a time, all at once or a word at a time, and after each kind of change
 * the count must cover only bits below the array's size. Storage may hold more than that, so
 * several tests compare raw words with the count.
 */
#include "L_BitArray.h"

#include <gtest/gtest.h>

TEST(BitArrayTest, SetCountFollowsEveryChange)
{
	L_BitArray bits;
	bits.Resize(70);
	// 70 bits need three words, since two hold only 64.
	EXPECT_EQ(bits.GetWordCount(), 3u);
	bits.Set(3, true);
	bits.Set(3, true);
	EXPECT_EQ(bits.GetSetCount(), 1u) << "setting a set bit changes nothing";
	bits.Reset(4);
	EXPECT_EQ(bits.GetSetCount(), 1u) << "clearing a clear bit changes nothing";
	bits.Set(69);
	EXPECT_TRUE(bits.Test(69));
	EXPECT_TRUE(bits.Any());
	bits.Set(3, false);
	EXPECT_EQ(bits.GetSetCount(), 1u);
	EXPECT_FALSE(bits.Test(3));
	bits.ClearAll();
	EXPECT_EQ(bits.GetSetCount(), 0u);
	EXPECT_FALSE(bits.Test(69));
}

TEST(BitArrayTest, SetAllFillsWholeWords)
{
	L_BitArray bits;
	bits.Resize(33);
	bits.SetAll();
	// Both words are full in storage, 64 bits, yet the count stops at the 33 that belong to the
	// array.
	EXPECT_EQ(bits.GetSetCount(), 33u);
	ASSERT_EQ(bits.GetWordCount(), 2u);
	EXPECT_EQ(bits.GetWords()[0], 0xFFFFFFFFu);
	EXPECT_EQ(bits.GetWords()[1], 0xFFFFFFFFu);
}

TEST(BitArrayTest, AssignmentKeepsALargerStorage)
{
	L_BitArray small;
	small.Resize(10);
	small.Set(9);
	L_BitArray large;
	large.Resize(100);
	// Kept to show that assigning 10 bits to a 100-bit array reuses its storage.
	const uint32_t* storage = large.GetWords();
	large = small;
	EXPECT_EQ(large.GetBitCount(), 10u);
	EXPECT_EQ(large.GetWords(), storage);
	EXPECT_TRUE(large.Test(9));
	EXPECT_EQ(large.GetSetCount(), 1u);

	L_BitArray copy(large);
	EXPECT_EQ(copy.GetBitCount(), 10u);
	EXPECT_TRUE(copy.Test(9));
	small.Resize(0);
	EXPECT_EQ(small.GetWords(), nullptr);
	EXPECT_EQ(small.GetBitCount(), 0u);
}

TEST(BitArrayTest, IndicesOutsideTheArrayAreIgnored)
{
	L_BitArray bits;
	// Before the first Resize the array has no bits, so even index 0 is out of range.
	bits.Set(0);
	EXPECT_FALSE(bits.Test(0));
	bits.Resize(8);
	bits.Set(8);
	bits.Set(1000);
	EXPECT_FALSE(bits.Test(8));
	EXPECT_EQ(bits.GetSetCount(), 0u);
}

TEST(BitArrayTest, WordPassesKeepTheTailAndCountLikeSetAndReset)
{
	L_BitArray bits;
	bits.Resize(40); // one whole word and 8 bits of the next
	bits.SetAll(); // the tail of the last word is set too
	bits.Reset(3);
	bits.UpdateWords([](uint32_t i, uint32_t word)
		{ return i == 0 ? (word & 0xFFFF0000u) | 0x8u : 0u; });
	EXPECT_EQ(bits.GetSetCount(), 17u); // 16 kept, bit 3 turned on, the 8 of word 1 off
	EXPECT_TRUE(bits.Test(3));
	EXPECT_FALSE(bits.Test(4));
	EXPECT_FALSE(bits.Test(39));
	EXPECT_EQ(bits.GetWords()[1], 0xFFFFFF00u) << "bits past the count keep theirs";

	// Words of a shorter array read clear past its count, as Test reads them.
	L_BitArray shorter;
	shorter.Resize(36);
	shorter.SetAll();
	EXPECT_EQ(shorter.GetWordOrClear(0), 0xFFFFFFFFu);
	// Of 36 bits, 4 fall in word 1, so the filled tail is masked off and 0xF remains.
	EXPECT_EQ(shorter.GetWordOrClear(1), 0xFu);
	EXPECT_EQ(shorter.GetWordOrClear(2), 0u);
	EXPECT_EQ(L_BitArray().GetWordOrClear(0), 0u);
}
