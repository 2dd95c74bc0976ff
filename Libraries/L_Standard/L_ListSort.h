// The engine's sort of a doubly linked chain of nodes, shared by L_PointerList and L_ValueList.
// It relinks nodes and never moves an element between nodes, so node handles stay valid. The
// exact order it leaves equal elements in is part of what the region numbering of saved worlds
// depends on, so it must not be replaced by another sort: a quicksort over positions with a
// median of three taken from the first, second and last elements, and an insertion sort for
// ranges of at most 9 elements. Elements that compare equal are never swapped.
#pragma once

#include <cstdint>
#include <vector>

// Counts of what a sort did, for tests that check which path a range took.
struct ListSortTrace
{
	uint32_t partitions = 0;
	uint32_t insertionRuns = 0;
};

// A chain: Node has next and prev pointers; head and tail are the list's ends. Compare(a, b)
// returns a negative, zero or positive int: positive means a sorts after b in ascending order.
// The sort works on an array of the chain's nodes in their positions, then links the chain
// again in the array's order: the same steps as on the chain itself (every comparison and
// every exchange of two positions), without walking the chain to reach a position or
// relinking four neighbours at each exchange.
// Item is what the array holds: the node itself, or a node with a key taken from it once
// (ListSortKeyed); ItemNode gives the node back and Compare compares two items.
template <typename Node>
struct ListSortKeyed
{
	float key;
	Node* node;
};

template <typename Node>
Node* ItemNode(Node* item)
{
	return item;
}

template <typename Node>
Node* ItemNode(const ListSortKeyed<Node>& item)
{
	return item.node;
}

template <typename Node, typename Compare, typename Item = Node*>
class L_ListSorter
{
public:
	L_ListSorter(Node*& head, Node*& tail, bool ascending, Compare& compare, ListSortTrace* trace)
		: m_head(head), m_tail(tail), m_ascending(ascending), m_compare(compare), m_trace(trace)
	{
	}

	// makeItem(node) gives a node's item.
	template <typename MakeItem>
	void Sort(uint32_t count, MakeItem makeItem)
	{
		if (count <= 1)
			return;
		// Lists sorted every frame (the effects' draw list) fit on the stack; a longer one takes
		// its array from the heap for the one sort.
		constexpr uint32_t StackItems = 4096;
		Item onStack[StackItems];
		std::vector<Item> onHeap;
		Item* items = onStack;
		if (count > StackItems)
		{
			onHeap.resize(count);
			items = onHeap.data();
		}
		uint32_t n = 0;
		Node* rest = m_head; // nodes past count (none in a sound list) stay after the sorted ones
		for (; rest != nullptr && n < count; rest = rest->next)
			items[n++] = makeItem(rest);
		if (n <= 1)
			return;
		m_items = items;
		if (m_ascending)
			QuickSort<true>(0, int(n) - 1);
		else
			QuickSort<false>(0, int(n) - 1);
		Node* previous = nullptr;
		for (uint32_t k = 0; k < n; ++k)
		{
			Node* node = ItemNode(items[k]);
			node->prev = previous;
			if (previous != nullptr)
				previous->next = node;
			previous = node;
		}
		previous->next = rest;
		m_head = ItemNode(items[0]);
		if (rest != nullptr)
			rest->prev = previous;
		else
			m_tail = previous;
	}

private:
	// a compares greater (less) than b: the compare's own answer, or the keyed compare's direct
	// float comparison, which answers the same.
	bool Greater(const Item& a, const Item& b)
	{
		if constexpr (requires { m_compare.Greater(a, b); })
			return m_compare.Greater(a, b);
		else
			return m_compare(a, b) > 0;
	}
	bool Less(const Item& a, const Item& b)
	{
		if constexpr (requires { m_compare.Less(a, b); })
			return m_compare.Less(a, b);
		else
			return m_compare(a, b) < 0;
	}
	// Ascending: a sorts after b. Descending mirrors it. The direction is a template argument
	// so that the scans compare without testing it at every step.
	template <bool Ascending>
	bool After(const Item& a, const Item& b)
	{
		return Ascending ? Greater(a, b) : Less(a, b);
	}
	template <bool Ascending>
	bool Before(const Item& a, const Item& b)
	{
		return After<Ascending>(b, a);
	}
	bool Differ(const Item& a, const Item& b)
	{
		if (ItemNode(a) == ItemNode(b))
			return false;
		if constexpr (requires { m_compare.Greater(a, b); })
			return m_compare.Greater(a, b) || m_compare.Less(a, b);
		else
			return m_compare(a, b) != 0;
	}

	void Swap(int a, int b)
	{
		const Item t = m_items[a];
		m_items[a] = m_items[b];
		m_items[b] = t;
	}

	template <bool Ascending>
	void QuickSort(int lo, int hi)
	{
		Item* at = m_items;
		for (;;)
		{
			if (hi - lo <= 8)
			{
				InsertionSort<Ascending>(lo, hi);
				return;
			}
			if (m_trace != nullptr)
				++m_trace->partitions;
			if (After<Ascending>(at[lo], at[lo + 1]))
				Swap(lo, lo + 1);
			if (After<Ascending>(at[lo], at[hi]))
				Swap(lo, hi);
			if (After<Ascending>(at[lo + 1], at[hi]))
				Swap(lo + 1, hi);
			if (Differ(at[lo + 1], at[hi - 1]))
				Swap(lo + 1, hi - 1); // the median, now at hi - 1
			const Item pivot = at[hi - 1];

			// The ends bound both scans: at[hi] does not sort before the pivot and at[lo] not
			// after it, and neither moves while the scans run between them.
			int i = lo, j = hi - 1;
			for (;;)
			{
				do
					++i;
				while (i <= hi && Before<Ascending>(at[i], pivot));
				do
					--j;
				while (j >= lo && After<Ascending>(at[j], pivot));
				if (j < i)
					break;
				if (Differ(at[i], at[j]))
					Swap(i, j);
			}
			// The pivot's value is final at i (an equal element is not swapped); the left part is
			// sorted by recursion, the right part by the loop. Neither touches the other.
			if (i <= hi && Differ(at[i], pivot))
				Swap(i, hi - 1);
			QuickSort<Ascending>(lo, j);
			lo = i + 1;
		}
	}

	template <bool Ascending>
	void InsertionSort(int lo, int hi)
	{
		if (hi <= lo)
			return;
		if (m_trace != nullptr)
			++m_trace->insertionRuns;
		Item* at = m_items;
		if constexpr (Ascending)
		{
			for (int k = lo + 1; k <= hi; ++k)
			{
				const Item node = at[k];
				int to = k;
				for (; to > lo && Greater(at[to - 1], node); --to)
					at[to] = at[to - 1];
				at[to] = node;
			}
		}
		else
		{
			for (int k = hi - 1; k >= lo; --k)
			{
				const Item node = at[k];
				int to = k;
				for (; to < hi && Greater(at[to + 1], node); ++to)
					at[to] = at[to + 1];
				at[to] = node;
			}
		}
	}

	Node*& m_head;
	Node*& m_tail;
	bool m_ascending;
	Compare& m_compare;
	ListSortTrace* m_trace;
	Item* m_items = nullptr;
};

template <typename Node, typename Compare>
void SortListNodes(Node*& head, Node*& tail, uint32_t count, bool ascending, Compare compare, ListSortTrace* trace)
{
	L_ListSorter<Node, Compare>(head, tail, ascending, compare, trace).Sort(count, [](Node* node)
		{ return node; });
}

// The same sort ordered by a float key that keyOf takes from each node once, compared as
// (a > b) - (a < b): the order of a compare function that answers so about the same keys.
template <typename Node, typename KeyOf>
void SortListNodesByKey(Node*& head, Node*& tail, uint32_t count, bool ascending, KeyOf keyOf, ListSortTrace* trace)
{
	struct
	{
		int operator()(const ListSortKeyed<Node>& a, const ListSortKeyed<Node>& b) const { return int(a.key > b.key) - int(a.key < b.key); }
		bool Greater(const ListSortKeyed<Node>& a, const ListSortKeyed<Node>& b) const { return a.key > b.key; }
		bool Less(const ListSortKeyed<Node>& a, const ListSortKeyed<Node>& b) const { return a.key < b.key; }
	} compare;
	L_ListSorter<Node, decltype(compare), ListSortKeyed<Node>>(head, tail, ascending, compare, trace)
		.Sort(count, [&keyOf](Node* node)
			{ return ListSortKeyed<Node>{keyOf(node), node}; });
}
