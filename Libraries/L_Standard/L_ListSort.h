// The engine's sort of a doubly linked chain of nodes, shared by L_PointerList and L_ValueList.
// It relinks nodes and never moves an element between nodes, so node handles stay valid. The
// exact order it leaves equal elements in is part of what the region numbering of saved worlds
// depends on, so it must not be replaced by another sort: a quicksort over positions with a
// median of three taken from the first, second and last elements, and an insertion sort for
// ranges of at most 9 elements. Elements that compare equal are never swapped.
#pragma once

#include <cstdint>

// Counts of what a sort did, for tests that check which path a range took.
struct ListSortTrace
{
	uint32_t partitions = 0;
	uint32_t insertionRuns = 0;
};

// A chain: Node has next and prev pointers; head and tail are the list's ends. Compare(a, b)
// returns a negative, zero or positive int: positive means a sorts after b in ascending order.
template <typename Node, typename Compare>
class L_ListSorter
{
public:
	L_ListSorter(Node*& head, Node*& tail, bool ascending, Compare& compare, ListSortTrace* trace)
		: m_head(head), m_tail(tail), m_ascending(ascending), m_compare(compare), m_trace(trace)
	{
	}

	void Sort(uint32_t count)
	{
		if (count > 1)
			QuickSort(m_head, m_tail, 0, int(count) - 1);
	}

	// Exchanges the places of two nodes in the chain, adjacent or not, ends included.
	static void SwapNodes(Node*& head, Node*& tail, Node* a, Node* b)
	{
		if (a == b || a == nullptr || b == nullptr)
			return;
		if (b->next == a)
		{
			Node* t = a;
			a = b;
			b = t;
		}
		Node* aPrev = a->prev;
		Node* bNext = b->next;
		if (a->next == b)
		{
			(aPrev != nullptr ? aPrev->next : head) = b;
			(bNext != nullptr ? bNext->prev : tail) = a;
			b->prev = aPrev;
			b->next = a;
			a->prev = b;
			a->next = bNext;
			return;
		}
		Node* aNext = a->next;
		Node* bPrev = b->prev;
		(aPrev != nullptr ? aPrev->next : head) = b;
		(aNext != nullptr ? aNext->prev : tail) = b;
		(bPrev != nullptr ? bPrev->next : head) = a;
		(bNext != nullptr ? bNext->prev : tail) = a;
		a->prev = bPrev;
		a->next = bNext;
		b->prev = aPrev;
		b->next = aNext;
	}

private:
	// Ascending: a sorts after b. Descending mirrors it.
	bool After(Node* a, Node* b) { return m_ascending ? m_compare(a, b) > 0 : m_compare(a, b) < 0; }
	bool Before(Node* a, Node* b) { return After(b, a); }
	bool Differ(Node* a, Node* b) { return a != b && m_compare(a, b) != 0; }

	// Swaps the nodes and the two variables that name the positions, which keep their places.
	void Swap(Node*& a, Node*& b)
	{
		SwapNodes(m_head, m_tail, a, b);
		Node* t = a;
		a = b;
		b = t;
	}

	void QuickSort(Node* first, Node* last, int lo, int hi)
	{
		for (;;)
		{
			if (first == nullptr || last == nullptr)
				return;
			if (hi - lo <= 8)
			{
				InsertionSort(first, last, lo, hi);
				return;
			}
			if (m_trace != nullptr)
				++m_trace->partitions;
			Node* second = first->next;
			if (After(first, second))
				Swap(first, second);
			if (After(first, last))
				Swap(first, last);
			if (After(second, last))
				Swap(second, last);
			Node* pivot = last->prev; // position hi - 1
			if (Differ(second, pivot))
				Swap(second, pivot); // pivot names the median, now at hi - 1

			int i = lo, j = hi - 1;
			Node* atI = first;
			Node* atJ = pivot;
			for (;;)
			{
				do
				{
					++i;
					atI = atI->next;
				} while (i <= hi && Before(atI, pivot));
				do
				{
					--j;
					atJ = atJ->prev;
				} while (j >= lo && After(atJ, pivot));
				if (j < i)
					break;
				if (Differ(atI, atJ))
					Swap(atI, atJ);
			}
			// The pivot's value is final at i (an equal element is not swapped); the left part is
			// sorted by recursion, the right part by the loop. Neither touches the other.
			if (Differ(atI, pivot))
				Swap(atI, pivot);
			QuickSort(first, atJ, lo, j);
			first = atI->next;
			lo = i + 1;
		}
	}

	void InsertionSort(Node* first, Node* last, int lo, int hi)
	{
		if (hi <= lo)
			return;
		if (m_trace != nullptr)
			++m_trace->insertionRuns;
		if (m_ascending)
		{
			Node* next = first->next;
			for (int k = lo + 1; k <= hi; ++k)
			{
				Node* node = next;
				next = node->next;
				for (int at = k; at > lo && m_compare(node->prev, node) > 0; --at)
					SwapNodes(m_head, m_tail, node->prev, node);
			}
		}
		else
		{
			Node* next = last->prev;
			for (int k = hi - 1; k >= lo; --k)
			{
				Node* node = next;
				next = node->prev;
				for (int at = k; at < hi && m_compare(node->next, node) > 0; ++at)
					SwapNodes(m_head, m_tail, node, node->next);
			}
		}
	}

	Node*& m_head;
	Node*& m_tail;
	bool m_ascending;
	Compare& m_compare;
	ListSortTrace* m_trace;
};

template <typename Node, typename Compare>
void SortListNodes(Node*& head, Node*& tail, uint32_t count, bool ascending, Compare compare, ListSortTrace* trace)
{
	L_ListSorter<Node, Compare>(head, tail, ascending, compare, trace).Sort(count);
}
