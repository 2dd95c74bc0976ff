// The list sort over random lists, checked against an array model of the same quicksort: the
// order it leaves equal keys in is what saved region numbers depend on.
#include "L_PointerList.h"
#include "L_Startup.h"
#include "L_ValueList.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace
{
struct Item
{
	uint32_t key;
	int tag; // where it was inserted, to see where equal keys end up
};

// The tag takes no part, so items with equal keys are unordered and only the algorithm decides
// where they end up.
bool ListLess(const Item& a, const Item& b)
{
	return a.key < b.key;
}

// The algorithm on an array: positions instead of nodes, the same tests and swaps.
class ArrayModel
{
public:
	// Holds a reference, so Sort reorders the caller's own vector.
	ArrayModel(std::vector<Item>& items, bool ascending) : m_items(items), m_ascending(ascending) {}

	void Sort()
	{
		if (m_items.size() > 1)
			QuickSort(0, int(m_items.size()) - 1);
	}

private:
	int Cmp(int a, int b) const
	{
		return m_items[a].key < m_items[b].key ? -1 : m_items[a].key > m_items[b].key ? 1
																					  : 0;
	}
	// Strict in both directions: equal keys are never after one another, so the scans below stop
	// on them.
	bool After(int a, int b) const { return m_ascending ? Cmp(a, b) > 0 : Cmp(a, b) < 0; }
	void SwapIfDiffer(int a, int b)
	{
		// Leaves equal keys where they are. An unconditional swap would give the same key order
		// but different tags, and the model would no longer match the list.
		if (a != b && Cmp(a, b) != 0)
			std::swap(m_items[a], m_items[b]);
	}

	void QuickSort(int lo, int hi)
	{
		// Ten or more elements are partitioned; nine or fewer go to the insertion sort. The left
		// part recurses and the loop carries on with the right part.
		while (hi - lo > 8)
		{
			// These three tests order the first, second and last elements, leaving the median
			// second. Ascending keys 5, 9 and 7 become 5, 7 and 9, so 7 is the pivot.
			if (After(lo, lo + 1))
				std::swap(m_items[lo], m_items[lo + 1]);
			if (After(lo, hi))
				std::swap(m_items[lo], m_items[hi]);
			if (After(lo + 1, hi))
				std::swap(m_items[lo + 1], m_items[hi]);
			// Parks the pivot next to the end. If both keys are equal nothing moves, and the
			// element already there serves as pivot.
			SwapIfDiffer(lo + 1, hi - 1);
			const int p = hi - 1;
			// Both scans step before they test, so they begin at lo + 1 and hi - 2. The ordered
			// ends stop them: i halts at the pivot at the latest, j at lo.
			int i = lo, j = hi - 1;
			for (;;)
			{
				do
					++i;
				while (i <= hi && After(p, i));
				do
					--j;
				while (j >= lo && After(j, p));
				// When i equals j the loop goes round once more, so j can finish two below i. The
				// element between them equals the pivot and is already in place.
				if (j < i)
					break;
				SwapIfDiffer(i, j);
			}
			// Brings the pivot to its final position i, which neither remaining part includes.
			SwapIfDiffer(i, p);
			QuickSort(lo, j);
			lo = i + 1;
		}
		Insertion(lo, hi);
	}

	void Insertion(int lo, int hi)
	{
		// Each direction only moves an element past a strictly smaller or larger one, so equal
		// keys keep their order. Ascending grows the sorted run from the front, descending from
		// the back.
		if (m_ascending)
		{
			for (int k = lo + 1; k <= hi; ++k)
				for (int at = k; at > lo && Cmp(at - 1, at) > 0; --at)
					std::swap(m_items[at - 1], m_items[at]);
		}
		else
		{
			for (int k = hi - 1; k >= lo; --k)
				for (int at = k; at < hi && Cmp(at + 1, at) > 0; ++at)
					std::swap(m_items[at + 1], m_items[at]);
		}
	}

	std::vector<Item>& m_items;
	bool m_ascending;
};

class ListSortTest : public testing::Test
{
protected:
	void SetUp() override { EngineStartup(); }
	void TearDown() override { EngineShutdown(); }
};
}

TEST_F(ListSortTest, ValueListSortMatchesTheModelAndKeepsNodes)
{
	std::mt19937 random(7);
	for (int size = 0; size <= 200; ++size)
	{
		for (bool ascending : {true, false})
		{
			// Size 6 draws keys from 0 to 3, size 7 from 0 to 7.
			const uint32_t keyRange = size % 3 == 0 ? 4 : uint32_t(size) + 1; // many duplicates or few
			std::vector<Item> items;
			L_ValueList<Item> list(16, 16);
			std::vector<L_ValueList<Item>::Node*> nodes;
			for (int i = 0; i < size; ++i)
			{
				items.push_back({uint32_t(random() % keyRange), i});
				nodes.push_back(list.PushBack(items.back()));
			}
			// From here on items holds the expected order, tags included.
			ArrayModel(items, ascending).Sort();
			list.Sort(ascending);

			ASSERT_EQ(list.GetCount(), uint32_t(size));
			size_t at = 0;
			L_ValueList<Item>::Node* previous = nullptr;
			for (Item* item = list.GetFirst(); item != nullptr; item = list.GetNext(), ++at)
			{
				ASSERT_LT(at, items.size());
				EXPECT_EQ(item->tag, items[at].tag) << "size " << size << " ascending " << ascending << " at " << at;
				// Walking forward also checks the back links, and the last node visited must be
				// the tail.
				EXPECT_EQ(list.GetCursor()->prev, previous);
				previous = list.GetCursor();
				if (at > 0)
				{
					EXPECT_TRUE(ascending ? items[at - 1].key <= item->key : items[at - 1].key >= item->key);
				}
			}
			EXPECT_EQ(at, size_t(size));
			EXPECT_EQ(list.GetTail(), previous);
			for (int i = 0; i < size; ++i)
				EXPECT_EQ(nodes[size_t(i)]->element.tag, i) << "each element stays in its node";
		}
	}
}

// Sorting by keys read once leaves every list in the order of the compare function that
// answers (a > b) - (a < b) about the same keys, equal keys and both directions included.
TEST_F(ListSortTest, SortingByKeyGivesTheCompareFunctionsOrder)
{
	std::mt19937 random(5);
	// The sizes sit on both sides of the step from nine to ten elements, where partitioning
	// begins.
	for (int size : {0, 1, 2, 9, 10, 11, 57, 200, 5000})
		for (bool ascending : {true, false})
		{
			// Sized once before any address is taken, so the pointers in both lists stay valid.
			std::vector<float> keys(size_t(size) + 1);
			L_PointerList byCompare, byKey;
			for (int i = 0; i < size; ++i)
			{
				// Only 40 different keys, 0 to 19.5, so the longer lists hold many equal ones.
				keys[size_t(i)] = float(random() % 40) * 0.5f;
				byCompare.PushBack(&keys[size_t(i)]);
				byKey.PushBack(&keys[size_t(i)]);
			}
			byCompare.SetCompareFunction([](const void* a, const void* b)
				{
				const float x = *static_cast<const float*>(a), y = *static_cast<const float*>(b);
				return int(x > y) - int(x < y); });
			ListSortTrace compareTrace, keyTrace;
			byCompare.Sort(ascending, &compareTrace);
			byKey.SortByKey(
				ascending, [](const void* value)
				{ return *static_cast<const float*>(value); },
				&keyTrace);
			// Equal counts show that both sorts split the list alike, not merely that they agree
			// on the result.
			EXPECT_EQ(keyTrace.partitions, compareTrace.partitions);
			EXPECT_EQ(keyTrace.insertionRuns, compareTrace.insertionRuns);
			size_t at = 0;
			const L_PointerList::Node* other = byCompare.GetHead();
			for (const L_PointerList::Node* node = byKey.GetHead(); node != nullptr; node = node->next, other = other->next, ++at)
			{
				ASSERT_NE(other, nullptr);
				// Compares addresses rather than keys, so two equal keys in swapped places would
				// fail.
				EXPECT_EQ(node->value, other->value) << size << " " << ascending << " at " << at;
				EXPECT_TRUE(node->next == nullptr || node->next->prev == node) << "linked both ways";
			}
			EXPECT_EQ(at, size_t(size));
			EXPECT_EQ(byKey.GetTail() != nullptr ? byKey.GetTail()->value : nullptr, byCompare.GetTail() != nullptr ? byCompare.GetTail()->value : nullptr);
		}
}

TEST_F(ListSortTest, PointerListSortUsesItsCompareFunction)
{
	std::mt19937 random(11);
	for (int size : {0, 1, 2, 9, 10, 11, 57, 200})
	{
		for (bool ascending : {true, false})
		{
			std::vector<Item> storage(size_t(size) + 1);
			std::vector<Item> model;
			L_PointerList list;
			for (int i = 0; i < size; ++i)
			{
				storage[size_t(i)] = {uint32_t(random() % 6), i};
				// The model sorts copies while the list sorts pointers into storage, so neither
				// sort disturbs the other.
				model.push_back(storage[size_t(i)]);
				list.PushBack(&storage[size_t(i)]);
			}
			ArrayModel(model, ascending).Sort();
			list.SetCompareFunction([](const void* a, const void* b)
				{
				const auto* x = static_cast<const Item*>(a);
				const auto* y = static_cast<const Item*>(b);
				return x->key < y->key ? -1 : x->key > y->key ? 1 : 0; });
			list.Sort(ascending);
			size_t at = 0;
			for (void* value = list.GetFirst(); value != nullptr; value = list.GetNext(), ++at)
				EXPECT_EQ(static_cast<Item*>(value)->tag, model[at].tag) << size << " " << ascending;
			EXPECT_EQ(at, size_t(size));
		}
	}
}

TEST_F(ListSortTest, NineElementsTakeOnlyTheInsertionPath)
{
	struct Case
	{
		int size;
		uint32_t partitions;
	};
	// With nine elements hi - lo is 8 and nothing is partitioned; with ten it is 9, and one
	// partition leaves parts small enough for insertion.
	for (const Case c : {Case{9, 0}, Case{10, 1}})
	{
		L_ValueList<Item> list;
		// Keys go in from size down to 1, all different, so the sorted list must read 1, 2, 3 and
		// so on.
		for (int i = 0; i < c.size; ++i)
			list.PushBack({uint32_t(c.size - i), i});
		ListSortTrace trace;
		list.Sort(true, &trace);
		EXPECT_EQ(trace.partitions, c.partitions) << c.size;
		EXPECT_GE(trace.insertionRuns, 1u);
		uint32_t expected = 1;
		for (Item* item = list.GetFirst(); item != nullptr; item = list.GetNext())
			EXPECT_EQ(item->key, expected++);
	}
}

TEST_F(ListSortTest, InsertionSortIsStableInBothDirections)
{
	for (bool ascending : {true, false})
	{
		L_ValueList<Item> list;
		const uint32_t keys[] = {2, 1, 2, 1, 3, 2};
		for (int i = 0; i < 6; ++i)
			list.PushBack({keys[i], i});
		list.Sort(ascending);
		std::vector<int> tags;
		for (Item* item = list.GetFirst(); item != nullptr; item = list.GetNext())
			tags.push_back(item->tag);
		// Key 2 has tags 0, 2 and 5, and they keep that order both ways; descending is therefore
		// not the ascending list reversed.
		EXPECT_EQ(tags, ascending ? std::vector<int>({1, 3, 0, 2, 5, 4}) : std::vector<int>({4, 0, 2, 5, 1, 3}));
	}
}
