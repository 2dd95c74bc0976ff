/*
 * Exercises the block-allocated linked list: insertion, lookup by key and name, binary search,
 * copying, the memory estimate and reuse after a reset. Record serves the tests by key. Named
 * serves those by name and heap size, for which the list calls the two free functions declared
 * beside it.
 */
#include "L_FixedString.h"
#include "L_Startup.h"
#include "L_String.h"
#include "L_ValueList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Record
{
	uint32_t id;
	float weight;
};

struct Named
{
	L_String name;
	int value = 0;
};

const L_String& ListNameOf(const Named& element)
{
	return element.name;
}

// Calls the overload for strings, not itself; the int adds no heap.
uint32_t ListElementHeapBytes(const Named& element)
{
	return ListElementHeapBytes(element.name);
}

class ValueListTest : public testing::Test
{
protected:
	void SetUp() override { EngineStartup(); }
	void TearDown() override { EngineShutdown(); }
};

std::vector<uint32_t> Ids(L_ValueList<Record>& list)
{
	std::vector<uint32_t> ids;
	// GetFirst and GetNext share a cursor inside the list, so two such walks over one list must
	// not be nested. The forms that take a node keep the position with the caller.
	for (Record* r = list.GetFirst(); r != nullptr; r = list.GetNext())
		ids.push_back(r->id);
	return ids;
}
}

TEST_F(ValueListTest, AddingFindingAndRemovingByKey)
{
	L_ValueList<Record> list(4, 4);
	L_ValueList<Record>::Node* two = list.PushBack({2, 0.5f});
	list.PushFront({1, 0.0f});
	list.InsertBefore({5, 0.0f}, two);
	list.InsertAfter({7, 0.0f}, two);
	list.InsertAfter({9, 0.0f}, list.GetTail());
	EXPECT_EQ(Ids(list), (std::vector<uint32_t>{1, 5, 2, 7, 9}));

	EXPECT_EQ(list.FindByKey(2), two);
	EXPECT_EQ(list.FindByKey(3), nullptr);
	L_ValueList<Record>::Node* found = nullptr;
	Record key{7, 0.0f};
	EXPECT_EQ(list.Find(key, found)->id, 7u);
	Record copy{};
	EXPECT_EQ(list.FindCopy(Record{2, 0.0f}, copy), two);
	EXPECT_FLOAT_EQ(copy.weight, 0.5f);
	EXPECT_EQ(list.GetElement(two), &two->element);

	list.RemoveMatching(5);
	// Removing an absent key changes nothing.
	list.RemoveMatching(42);
	EXPECT_EQ(Ids(list), (std::vector<uint32_t>{1, 2, 7, 9}));
	EXPECT_EQ(list.GetElement(list.FindByKey(5)), nullptr);
	list.RemoveNode(two);
	EXPECT_EQ(list.GetElement(two), nullptr) << "a removed node is no longer in the list";
	Record front{};
	EXPECT_TRUE(list.PopFront(front));
	EXPECT_EQ(front.id, 1u);
	EXPECT_EQ(Ids(list), (std::vector<uint32_t>{7, 9}));
}

TEST_F(ValueListTest, BinarySearchFindsEveryKeyAndRejectsAbsentOnes)
{
	for (uint32_t count = 0; count <= 9; ++count)
	{
		for (bool ascending : {true, false})
		{
			L_ValueList<Record> list;
			// The keys are 10, 20 up to 10 * count, stored in rising or falling order, because
			// BinarySearch relies on the order it is told.
			for (uint32_t i = 0; i < count; ++i)
				list.PushBack({ascending ? 10 * (i + 1) : 10 * (count - i), 0.0f});
			for (uint32_t i = 1; i <= count; ++i)
			{
				L_ValueList<Record>::Node* node = nullptr;
				EXPECT_TRUE(list.BinarySearch(10 * i, node, ascending)) << count << " " << i;
				ASSERT_NE(node, nullptr);
				EXPECT_EQ(node->element.id, 10 * i);
			}
			// 0 and 5 lie below the smallest key and the last value above the largest, so both
			// ends of the search are tried.
			for (uint32_t absent : {0u, 5u, 10 * count + 5})
			{
				L_ValueList<Record>::Node* node = &*list.GetHead();
				// A failed search must also set the caller's node to null.
				EXPECT_FALSE(list.BinarySearch(absent, node, ascending));
				EXPECT_EQ(node, nullptr);
			}
		}
	}
}

TEST_F(ValueListTest, CopiesOwnTheirElementsAndTheEstimateCountsTheirHeap)
{
	L_ValueList<Named> list;
	Named a;
	a.name.SetNarrow("alpha");
	a.value = 1;
	list.PushBack(a);
	Named b;
	b.name.SetNarrow(std::string(100, 'b').c_str());
	list.PushBack(b);

	L_ValueList<Named> copy(list);
	list.GetFirst()->name.SetNarrow("changed");
	EXPECT_EQ(copy.FindByName(L_String("alpha"))->element.value, 1);
	EXPECT_EQ(copy.FindByName(L_String("changed")), nullptr);

	const uint32_t nodeBytes = 2 * uint32_t(sizeof(L_ValueList<Named>::Node));
	// Each string counts its capacity plus a terminator at two bytes a unit: 65 * 2 = 130 and 101
	// * 2 = 202.
	EXPECT_EQ(copy.EstimateMemory(), nodeBytes + (64 + 1) * 2 + (100 + 1) * 2);
	copy.GetFirst()->name.GetNarrow();
	// The narrow copy adds one byte a unit: 65 * 3 = 195.
	EXPECT_EQ(copy.EstimateMemory(), nodeBytes + (64 + 1) * 3 + (100 + 1) * 2) << "with its narrow copy";

	L_ValueList<uint32_t> plain;
	plain.PushBack(1);
	EXPECT_EQ(plain.EstimateMemory(), uint32_t(sizeof(L_ValueList<uint32_t>::Node)));
}

TEST_F(ValueListTest, ResetAndDestructionReleaseEveryElement)
{
	// Under ASan a lost element buffer is a leak report.
	L_ValueList<L_String> list(2, 2);
	for (int i = 0; i < 7; ++i)
		list.PushBack(L_String("element %d", i));
	// Seven elements at two to a block need four blocks.
	EXPECT_EQ(list.GetBlocksAllocated(), 4u);
	L_ValueList<L_String>::Node* node = nullptr;
	int visited = 0;
	for (L_String* s = list.GetFirst(node); s != nullptr; s = list.GetNext(node))
		++visited;
	EXPECT_EQ(visited, 7);
	list.Reset(0, 8);
	EXPECT_EQ(list.GetCount(), 0u);
	// The first block size of 0 was raised to 1.
	EXPECT_EQ(list.GetFirstBlockSize(), 1u);
	EXPECT_EQ(list.GetLaterBlockSize(), 8u);
	list.PushBack(L_String("again"));
	EXPECT_EQ(*list.GetFirst(), L_String("again"));
}
