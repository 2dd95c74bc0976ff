/*
 * Exercises a linked list of untyped pointers through its public calls, checking node storage,
 * order, cursor movement and the results for absent arguments. Tests push addresses of fixture
 * integers, then read them back either by following node links or through GetFirst and GetNext.
 * Those two calls share one cursor inside the list, so removals and appends made during a walk
 * affect what the walk returns next.
 */
#include "L_PointerList.h"
#include "L_Startup.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class PointerListTest : public testing::Test
{
protected:
	// Each list is a local of a test body, so it is destroyed before TearDown shuts the engine
	// down.
	void SetUp() override { EngineStartup(); }
	void TearDown() override { EngineShutdown(); }

	std::vector<int> Values(L_PointerList& list)
	{
		std::vector<int> out;
		// Follows the node links because GetFirst and GetNext would move the cursor that some
		// tests are checking.
		for (L_PointerListNode* node = list.GetHead(); node != nullptr; node = node->next)
			out.push_back(*static_cast<int*>(node->value));
		return out;
	}

	// Each element equals its index, so the integers Values returns also tell which addresses the
	// list holds.
	int v[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
};
}

TEST_F(PointerListTest, BlocksAreSizedAtConstructionAndKeptByClear)
{
	L_PointerList list(0, 4);
	EXPECT_EQ(list.GetFirstBlockSize(), 1u) << "a first block of 0 is taken as 1";
	EXPECT_EQ(list.GetFirst(), nullptr);
	EXPECT_EQ(list.GetCursor(), nullptr);
	list.PushBack(&v[1]);
	EXPECT_EQ(list.GetBlocksAllocated(), 1u);
	list.PushBack(&v[2]);
	EXPECT_EQ(list.GetBlocksAllocated(), 2u);
	for (int i = 3; i < 6; ++i)
		list.PushBack(&v[i]);
	EXPECT_EQ(list.GetBlocksAllocated(), 2u) << "1 + 4 nodes";

	// Released nodes are reused, most recent first, without new blocks.
	L_PointerListNode* removed = list.Find(&v[3]);
	// All five nodes of the two blocks are in use here, so the next push can avoid a third block
	// only by taking the node released now.
	list.RemoveNode(removed);
	EXPECT_EQ(list.PushBack(&v[9]), removed);
	EXPECT_EQ(list.GetBlocksAllocated(), 2u);

	list.ReleaseAll();
	EXPECT_EQ(list.GetCount(), 0u);
	EXPECT_EQ(list.GetBlocksAllocated(), 2u);

	// Set only so that the check after Clear can see it dropped, while the block sizes stay.
	list.SetCompareFunction([](const void*, const void*)
		{ return 0; });
	list.Clear();
	EXPECT_EQ(list.GetBlocksAllocated(), 0u);
	EXPECT_EQ(list.GetFirstBlockSize(), 1u);
	EXPECT_EQ(list.GetLaterBlockSize(), 4u);
	EXPECT_EQ(list.GetCompareFunction(), nullptr);
}

TEST_F(PointerListTest, AddingAtEitherEndAndAroundNodes)
{
	L_PointerList list;
	L_PointerListNode* three = list.PushBack(&v[3]);
	list.PushFront(&v[1]);
	list.InsertBefore(&v[2], three);
	list.InsertAfter(&v[4], three);
	list.InsertBefore(&v[0], list.GetHead());
	list.InsertAfter(&v[5], list.GetTail());
	EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
	EXPECT_EQ(list.GetTail()->value, &v[5]);
	EXPECT_EQ(list.GetCount(), 6u);

	L_PointerListNode* node = nullptr;
	EXPECT_EQ(list.GetPrevNode(three, node), &v[2]);
	EXPECT_EQ(list.GetNextNode(three, node), &v[4]);
	EXPECT_EQ(list.GetLastNode(node), &v[5]);
	// The head has no predecessor, so the out parameter must be overwritten with null; it still
	// holds the tail from GetLastNode.
	EXPECT_EQ(list.GetPrevNode(list.GetHead(), node), nullptr);
	EXPECT_EQ(node, nullptr);
	EXPECT_EQ(list.GetLast(), &v[5]);
}

TEST_F(PointerListTest, InsertSortedPlacesEqualKeysAfterExistingOnes)
{
	struct Keyed
	{
		// InsertSorted gets only the item's address and no compare function is set, so the key has
		// to sit at the start of the struct.
		uint32_t key;
		int tag;
	};
	Keyed items[] = {{5, 0}, {1, 1}, {5, 2}, {3, 3}, {5, 4}};
	for (bool ascending : {true, false})
	{
		L_PointerList list;
		for (Keyed& item : items)
			list.InsertSorted(&item, ascending);
		std::vector<int> tags;
		for (void* value = list.GetFirst(); value != nullptr; value = list.GetNext())
			tags.push_back(static_cast<Keyed*>(value)->tag);
		// Ascending keys run 1, 3, 5, 5, 5 and descending 5, 5, 5, 3, 1. The fives keep tags 0, 2,
		// 4 both ways, so one result is not the reverse of the other.
		EXPECT_EQ(tags, ascending ? std::vector<int>({1, 3, 0, 2, 4}) : std::vector<int>({0, 2, 4, 3, 1}));
	}
}

TEST_F(PointerListTest, RemovingTheCursorNodeMovesTheCursorOn)
{
	L_PointerList list;
	for (int i = 0; i < 5; ++i)
		list.PushBack(&v[i]);
	EXPECT_EQ(list.GetFirst(), &v[0]);
	EXPECT_EQ(list.GetNext(), &v[1]);
	list.RemoveCurrent();
	EXPECT_EQ(list.GetCursor()->value, &v[2]);
	list.RemoveNode(list.Find(&v[2]));
	EXPECT_EQ(list.GetCursor()->value, &v[3]);
	EXPECT_EQ(Values(list), (std::vector<int>{0, 3, 4}));

	// Puts the cursor on the tail, which has no successor to move to when popped.
	EXPECT_EQ(list.GetLast(), &v[4]);
	EXPECT_EQ(list.PopBack(), &v[4]);
	EXPECT_EQ(list.GetCursor()->value, &v[3]) << "popping the cursor's tail moves it back";
	EXPECT_EQ(list.PopFront(), &v[0]);
	EXPECT_EQ(list.PopFront(), &v[3]);
	EXPECT_EQ(list.PopFront(), nullptr);
	EXPECT_EQ(list.PopBack(), nullptr);
	EXPECT_TRUE(list.IsEmpty());
}

// Calls whose argument must be present are safe when it is not.
TEST_F(PointerListTest, AbsentArgumentsAndWalkingPastTheEndAreHarmless)
{
	L_PointerList list;
	list.PushBack(&v[1]);
	list.RemoveValue(&v[7]);
	EXPECT_EQ(list.GetCount(), 1u);
	EXPECT_EQ(list.GetNextAfter(&v[7]), nullptr);
	EXPECT_EQ(list.Find(nullptr), nullptr);
	EXPECT_EQ(list.GetFirst(), &v[1]);
	EXPECT_EQ(list.GetNext(), nullptr);
	EXPECT_EQ(list.GetNext(), nullptr);
	// The walk has already run off the end, so there is no current node and the count stays 1.
	list.RemoveCurrent();
	list.RemoveNode(nullptr);
	EXPECT_EQ(list.GetCount(), 1u);
	EXPECT_EQ(list.GetNextAfter(&v[1]), nullptr);
}

TEST_F(PointerListTest, WalkVisitsElementsAppendedDuringTheWalk)
{
	L_PointerList list;
	list.PushBack(&v[0]);
	std::vector<int> seen;
	for (void* value = list.GetFirst(); value != nullptr; value = list.GetNext())
	{
		const int i = *static_cast<int*>(value);
		seen.push_back(i);
		// Appending stops at 3, which bounds the walk: 0 adds 1, 1 adds 2, 2 adds 3.
		if (i < 3)
			list.PushBack(&v[i + 1]);
	}
	EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));

	L_PointerList copy;
	copy.Copy(list);
	EXPECT_EQ(Values(copy), seen);
	EXPECT_EQ(copy.EstimateMemory(), 4u * sizeof(L_PointerListNode));
}

TEST_F(PointerListTest, ListWithoutLaterBlocksHoldsOnlyItsFirstBlock)
{
	// The first block holds two nodes and a later size of 0 forbids another, so the third push
	// must end the process. The death test runs the block in a child process.
	EXPECT_DEATH(
		{
			L_PointerList list(2, 0);
			list.PushBack(&v[0]);
			list.PushBack(&v[1]);
			list.PushBack(&v[2]);
		},
		"may not grow");
}

TEST_F(PointerListTest, TypedViewHandsOutTheElementType)
{
	L_TypedPointerList<int> list(4, 4);
	list.PushBack(&v[2]);
	list.PushFront(&v[1]);
	EXPECT_EQ(list.GetFirst(), &v[1]);
	EXPECT_EQ(list.GetNext(), &v[2]);
	EXPECT_EQ(list.GetNext(), nullptr);
	EXPECT_EQ(L_TypedPointerList<int>::ValueOf(list.GetTail()), &v[2]);
	EXPECT_EQ(list.GetLast(), &v[2]);
	EXPECT_EQ(list.PopBack(), &v[2]);
	EXPECT_EQ(list.PopFront(), &v[1]);
	EXPECT_EQ(list.PopFront(), nullptr);
}
