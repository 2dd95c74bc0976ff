// CNameList: unique case-sensitive names, stable indices, growth by steps, and a hash index
// that must answer exactly as a front-to-back search of the array.
#include "CNameList.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{

L_String Name(const char* text)
{
	return L_String(text);
}

} // namespace

TEST(CNameList, AddKeepsOneCopyOfEachNameCaseSensitively)
{
	CNameList names(4, 4);
	// The empty text is a name like any other and takes index 2. Adding a name already held
	// returns its first index, so five calls leave a count of 3.
	EXPECT_EQ(names.Add(Name("Gate")), 0u);
	EXPECT_EQ(names.Add(Name("gate")), 1u);
	EXPECT_EQ(names.Add(Name("")), 2u);
	EXPECT_EQ(names.Add(Name("Gate")), 0u);
	EXPECT_EQ(names.Add(Name("")), 2u);
	EXPECT_EQ(names.GetCount(), 3u);

	// No name here has index 77, so the failed lookup below shows that Find leaves the index
	// untouched.
	uint32_t index = 77;
	EXPECT_TRUE(names.Find(Name("gate"), index));
	EXPECT_EQ(index, 1u);
	index = 77;
	EXPECT_FALSE(names.Find(Name("GATE"), index));
	EXPECT_EQ(index, 77u) << "an absent name leaves the index alone";
	EXPECT_TRUE(names[0] == Name("Gate"));
}

TEST(CNameList, GrowsByItsStepAndKeepsIndices)
{
	CNameList names(4, 4);
	// Reset replaces the sizes given to the constructor. The first 100 names fill the array
	// exactly; the 101st makes it grow by one step of 10, to 110.
	names.Reset(100, 10);
	EXPECT_EQ(names.GetCapacity(), 100u);
	for (int i = 0; i < 100; ++i)
		ASSERT_EQ(names.Add(L_String("n%d", i)), uint32_t(i));
	EXPECT_EQ(names.GetCapacity(), 100u);
	EXPECT_EQ(names.Add(Name("n100")), 100u);
	EXPECT_EQ(names.GetCapacity(), 110u);
	for (int i = 0; i <= 100; ++i)
	{
		uint32_t index = 0;
		ASSERT_TRUE(names.Find(L_String("n%d", i), index));
		EXPECT_EQ(index, uint32_t(i));
		EXPECT_TRUE(names[i] == L_String("n%d", i));
	}
}

TEST(CNameList, RemoveMovesLaterNamesDown)
{
	CNameList names(2, 1);
	names.Add(Name("a"));
	names.Add(Name("b"));
	names.Add(Name("c"));
	// Taken after the third name has outgrown the initial 2, so the later check shows that Remove
	// keeps the storage.
	const uint32_t capacity = names.GetCapacity();
	EXPECT_FALSE(names.Remove(Name("x")));
	EXPECT_EQ(names.GetCount(), 3u);
	EXPECT_TRUE(names.Remove(Name("a")));
	EXPECT_EQ(names.GetCount(), 2u);
	EXPECT_EQ(names.GetCapacity(), capacity);
	uint32_t index = 9;
	EXPECT_FALSE(names.Find(Name("a"), index));
	EXPECT_TRUE(names.Find(Name("b"), index));
	EXPECT_EQ(index, 0u);
	EXPECT_TRUE(names.Find(Name("c"), index));
	EXPECT_EQ(index, 1u);
	// A removed name comes back at the end, at index 2, and not at its old index 0.
	EXPECT_EQ(names.Add(Name("a")), 2u);
}

TEST(CNameList, SizesFollowResetAllocateAndFree)
{
	// Zero sizes are raised to 1; a step of 0 would add no room for the second name.
	CNameList names(0, 0);
	EXPECT_EQ(names.GetInitialCapacity(), 1u);
	EXPECT_EQ(names.GetGrowthStep(), 1u);
	EXPECT_EQ(names.GetCapacity(), 1u);
	names.Add(Name("a"));
	names.Add(Name("b"));
	EXPECT_EQ(names.GetCapacity(), 2u);

	// Allocate drops the names and goes back from capacity 2 to the initial 1, while Free also
	// zeroes the initial capacity and the step.
	names.Allocate();
	EXPECT_EQ(names.GetCount(), 0u);
	EXPECT_EQ(names.GetCapacity(), 1u);
	uint32_t index;
	EXPECT_FALSE(names.Find(Name("a"), index));

	names.Free();
	EXPECT_EQ(names.GetCount(), 0u);
	EXPECT_EQ(names.GetCapacity(), 0u);
	EXPECT_EQ(names.GetInitialCapacity(), 0u);
	EXPECT_EQ(names.GetGrowthStep(), 0u);
	EXPECT_FALSE(names.Find(Name("a"), index));
	EXPECT_EQ(names.Add(Name("a")), 0u) << "a freed list takes names again";
}

TEST(CNameList, IndexAnswersAsALinearSearch)
{
	// Short names from a small alphabet give many repeats; removals shift indices.
	std::mt19937 random(7);
	CNameList names(3, 2);
	std::vector<std::string> mirror;
	// The reference answer is the position of the name in the mirror, or -1 when it is absent.
	auto linear = [&mirror](const std::string& name) -> int
	{
		for (size_t i = 0; i < mirror.size(); ++i)
			if (mirror[i] == name)
				return int(i);
		return -1;
	};
	for (int step = 0; step < 3000; ++step)
	{
		std::string text;
		// One to three letters out of three give 3 + 9 + 27 = 39 possible names, and a and A
		// differ only in case.
		for (int k = int(random() % 3); k >= 0; --k)
			text.push_back("aAb"[random() % 3]);
		const L_String name(text.c_str());
		const int expected = linear(text);
		if (random() % 5 == 0)
		{
			ASSERT_EQ(names.Remove(name), expected >= 0);
			if (expected >= 0)
				mirror.erase(mirror.begin() + expected);
		}
		else
		{
			const uint32_t added = names.Add(name);
			if (expected < 0)
			{
				mirror.push_back(text);
				ASSERT_EQ(added, mirror.size() - 1);
			}
			else
			{
				ASSERT_EQ(added, uint32_t(expected));
			}
		}
		ASSERT_EQ(names.GetCount(), mirror.size());
	}
}
