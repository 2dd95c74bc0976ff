// The engine's list of elements stored by value inside pooled, doubly linked nodes. Nodes come
// from blocks that are freed only by clearing, resetting or destroying the list; a node is a
// stable handle to its element (sorting relinks nodes, it never moves elements). The element
// type supplies its constructor, destructor and assignment; a new block constructs all its
// elements and freeing a block destroys them.
//
// What an element type may declare, as free functions found beside it:
//   bool ListLess(const T& a, const T& b)        the sort order (default: operator<)
//   uint32_t ListKeyOf(const T& element)          the u32 key of searches (default: first u32)
//   const L_String& ListNameOf(const T& element)  the name of FindByName
//   uint32_t ListElementHeapBytes(const T&)       heap bytes the element owns (default: 0)
#pragma once

#include "L_ListNodePool.h"
#include "L_ListSort.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

class L_String;

namespace ListElementDefaults
{
template <typename T>
uint32_t ListKeyOf(const T& element)
{
	static_assert(sizeof(T) >= sizeof(uint32_t), "the key of an element is its first u32");
	uint32_t key;
	std::memcpy(&key, static_cast<const void*>(&element), sizeof key);
	return key;
}

template <typename T>
bool ListLess(const T& a, const T& b)
{
	return a < b;
}

template <typename T>
uint32_t ListElementHeapBytes(const T&)
{
	return 0;
}

// Picks the element type's own declaration when it has one, the default otherwise.
template <typename T>
uint32_t KeyOf(const T& element)
{
	return ListKeyOf(element);
}

template <typename T>
int Compare(const T& a, const T& b)
{
	return ListLess(a, b) ? -1 : ListLess(b, a) ? 1
												: 0;
}

template <typename T>
uint32_t HeapBytesOf(const T& element)
{
	return ListElementHeapBytes(element);
}
}

template <typename T>
class L_ValueList
{
public:
	struct Node
	{
		Node* next = nullptr;
		Node* prev = nullptr;
		T element{};
	};

	// Storage.
	L_ValueList() = default;
	L_ValueList(uint32_t firstBlockSize, uint32_t laterBlockSize) : m_pool(firstBlockSize, laterBlockSize) {}
	L_ValueList(const L_ValueList& source) { Copy(source); }
	L_ValueList& operator=(const L_ValueList& source)
	{
		Copy(source);
		return *this;
	}
	~L_ValueList()
	{
		Clear();
		m_pool.ZeroBlockSizes();
	}
	void Reset(uint32_t firstBlockSize, uint32_t laterBlockSize)
	{
		Clear();
		m_pool.SetBlockSizes(firstBlockSize, laterBlockSize);
	}
	void Clear()
	{
		FreeBlocks();
		m_head = m_tail = m_cursor = nullptr;
		m_count = 0;
	}
	void FreeBlocks() { m_pool.FreeBlocks(); }
	void Copy(const L_ValueList& source);

	// Adding; each returns the new node.
	Node* PushBack(const T& element);
	Node* PushFront(const T& element);
	Node* InsertBefore(const T& element, Node* node); // a null node appends
	Node* InsertAfter(const T& element, Node* node); // a null node prepends
	Node* InsertSorted(const T& element, bool ascending); // by key; equal keys keep their order

	// The cursor walk; each returns a pointer to the element inside its node, null at the end.
	T* GetFirst();
	T* GetNext();
	T* GetFirst(Node*& node);
	T* GetNext(Node*& node); // node in: the current one; out: the next
	T* GetLast(Node*& node);
	Node* GetFirstCopy(T& out);
	Node* GetNextCopy(T& out, Node*& node);
	Node* GetHead() const { return m_head; }
	Node* GetTail() const { return m_tail; }
	Node* GetCursor() const { return m_cursor; }
	static T* ElementOf(Node* node) { return node != nullptr ? &node->element : nullptr; }

	// Finding.
	Node* FindByKey(uint32_t key) const;
	template <typename K>
	T* Find(const K& keyObject, Node*& node) const;
	template <typename K>
	Node* FindCopy(const K& keyObject, T& out);
	Node* FindByName(const L_String& name) const;
	T* GetElement(Node* node) const { return ContainsNode(node) ? &node->element : nullptr; }
	bool ContainsNode(const Node* node) const;
	bool BinarySearch(uint32_t key, Node*& node, bool ascending) const;
	bool IsEmpty() const { return m_count == 0; }
	uint32_t GetCount() const { return m_count; }
	uint32_t GetBlocksAllocated() const { return m_pool.GetBlocksAllocated(); }
	uint32_t GetFirstBlockSize() const { return m_pool.GetFirstBlockSize(); }
	uint32_t GetLaterBlockSize() const { return m_pool.GetLaterBlockSize(); }
	// Bytes the list holds for its elements: its nodes in use and what their elements own.
	uint32_t EstimateMemory() const;

	// Removing. Removing the cursor's node moves the cursor to the next node.
	void RemoveNode(Node* node);
	void RemoveCurrent() { RemoveNode(m_cursor); }
	void RemoveMatching(uint32_t key) { RemoveNode(FindByKey(key)); } // nothing when absent
	bool PopFront(T& out);

	// Sorting by the element type's order.
	void Sort(bool ascending, ListSortTrace* trace = nullptr);

private:
	void Link(Node* node, Node* before); // before null: at the tail
	Node* NodeAt(uint32_t position, Node* from, uint32_t fromPosition) const;

	Node* m_head = nullptr;
	Node* m_tail = nullptr;
	L_ListNodePool<Node> m_pool;
	Node* m_cursor = nullptr;
	uint32_t m_count = 0;
};

template <typename T>
void L_ValueList<T>::Copy(const L_ValueList& source)
{
	if (&source == this)
		return;
	Reset(source.GetFirstBlockSize(), source.GetLaterBlockSize());
	for (Node* node = source.m_head; node != nullptr; node = node->next)
		PushBack(node->element);
}

template <typename T>
void L_ValueList<T>::Link(Node* node, Node* before)
{
	node->next = before;
	node->prev = before != nullptr ? before->prev : m_tail;
	(node->prev != nullptr ? node->prev->next : m_head) = node;
	(before != nullptr ? before->prev : m_tail) = node;
	++m_count;
}

template <typename T>
typename L_ValueList<T>::Node* L_ValueList<T>::PushBack(const T& element)
{
	Node* node = m_pool.Alloc();
	if (node == nullptr)
		return nullptr;
	node->element = element;
	Link(node, nullptr);
	return node;
}

template <typename T>
typename L_ValueList<T>::Node* L_ValueList<T>::PushFront(const T& element)
{
	return InsertBefore(element, m_head);
}

template <typename T>
typename L_ValueList<T>::Node* L_ValueList<T>::InsertBefore(const T& element, Node* before)
{
	Node* node = m_pool.Alloc();
	if (node == nullptr)
		return nullptr;
	node->element = element;
	Link(node, before);
	return node;
}

template <typename T>
typename L_ValueList<T>::Node* L_ValueList<T>::InsertAfter(const T& element, Node* after)
{
	return InsertBefore(element, after != nullptr ? after->next : m_head);
}

template <typename T>
typename L_ValueList<T>::Node* L_ValueList<T>::InsertSorted(const T& element, bool ascending)
{
	const uint32_t key = ListElementDefaults::KeyOf(element);
	Node* node = m_head;
	for (; node != nullptr; node = node->next)
	{
		const uint32_t other = ListElementDefaults::KeyOf(node->element);
		if (ascending ? other > key : other < key)
			break;
	}
	return InsertBefore(element, node);
}

template <typename T>
T* L_ValueList<T>::GetFirst()
{
	m_cursor = m_head;
	return ElementOf(m_cursor);
}

template <typename T>
T* L_ValueList<T>::GetNext()
{
	if (m_cursor != nullptr)
		m_cursor = m_cursor->next;
	return ElementOf(m_cursor);
}

template <typename T>
T* L_ValueList<T>::GetFirst(Node*& node)
{
	node = m_cursor = m_head;
	return ElementOf(node);
}

template <typename T>
T* L_ValueList<T>::GetNext(Node*& node)
{
	node = m_cursor = node != nullptr ? node->next : nullptr;
	return ElementOf(node);
}

template <typename T>
T* L_ValueList<T>::GetLast(Node*& node)
{
	node = m_cursor = m_tail;
	return ElementOf(node);
}

template <typename T>
typename L_ValueList<T>::Node* L_ValueList<T>::GetFirstCopy(T& out)
{
	m_cursor = m_head;
	if (m_cursor != nullptr)
		out = m_cursor->element;
	return m_cursor;
}

template <typename T>
typename L_ValueList<T>::Node* L_ValueList<T>::GetNextCopy(T& out, Node*& node)
{
	node = m_cursor = node != nullptr ? node->next : nullptr;
	if (node != nullptr)
		out = node->element;
	return node;
}

template <typename T>
typename L_ValueList<T>::Node* L_ValueList<T>::FindByKey(uint32_t key) const
{
	for (Node* node = m_head; node != nullptr; node = node->next)
		if (ListElementDefaults::KeyOf(node->element) == key)
			return node;
	return nullptr;
}

template <typename T>
template <typename K>
T* L_ValueList<T>::Find(const K& keyObject, Node*& node) const
{
	node = FindByKey(ListElementDefaults::KeyOf(keyObject));
	return ElementOf(node);
}

template <typename T>
template <typename K>
typename L_ValueList<T>::Node* L_ValueList<T>::FindCopy(const K& keyObject, T& out)
{
	Node* node = FindByKey(ListElementDefaults::KeyOf(keyObject));
	m_cursor = node;
	if (node != nullptr)
		out = node->element;
	return node;
}

template <typename T>
typename L_ValueList<T>::Node* L_ValueList<T>::FindByName(const L_String& name) const
{
	for (Node* node = m_head; node != nullptr; node = node->next)
		if (ListNameOf(node->element) == name)
			return node;
	return nullptr;
}

template <typename T>
bool L_ValueList<T>::ContainsNode(const Node* node) const
{
	if (node == nullptr)
		return false;
	for (const Node* at = m_head; at != nullptr; at = at->next)
		if (at == node)
			return true;
	return false;
}

template <typename T>
typename L_ValueList<T>::Node* L_ValueList<T>::NodeAt(uint32_t position, Node* from, uint32_t fromPosition) const
{
	for (; from != nullptr && fromPosition < position; ++fromPosition)
		from = from->next;
	return from;
}

template <typename T>
bool L_ValueList<T>::BinarySearch(uint32_t key, Node*& node, bool ascending) const
{
	node = nullptr;
	if (m_count == 0)
		return false;
	uint32_t lo = 0, hi = m_count - 1;
	Node* loNode = m_head;
	if (hi >= 2)
	{
		// Each probe walks the chain from the low end: the search saves comparisons, not steps.
		while (lo != hi && hi - lo != 1)
		{
			const uint32_t mid = (lo + hi) / 2;
			Node* midNode = NodeAt(mid, loNode, lo);
			const uint32_t midKey = ListElementDefaults::KeyOf(midNode->element);
			if (midKey == key)
			{
				node = midNode;
				return true;
			}
			if (ascending ? key < midKey : key > midKey)
				hi = mid;
			else
			{
				lo = mid;
				loNode = midNode;
			}
		}
	}
	for (const uint32_t position : {lo, hi})
	{
		Node* probe = NodeAt(position, m_head, 0);
		if (probe != nullptr && ListElementDefaults::KeyOf(probe->element) == key)
		{
			node = probe;
			return true;
		}
	}
	return false;
}

template <typename T>
uint32_t L_ValueList<T>::EstimateMemory() const
{
	uint32_t bytes = m_count * uint32_t(sizeof(Node));
	for (const Node* node = m_head; node != nullptr; node = node->next)
		bytes += ListElementDefaults::HeapBytesOf(node->element);
	return bytes;
}

template <typename T>
void L_ValueList<T>::RemoveNode(Node* node)
{
	if (node == nullptr || m_count == 0)
		return;
	if (m_cursor == node)
		m_cursor = node->next;
	(node->prev != nullptr ? node->prev->next : m_head) = node->next;
	(node->next != nullptr ? node->next->prev : m_tail) = node->prev;
	m_pool.Release(node);
	--m_count;
}

template <typename T>
bool L_ValueList<T>::PopFront(T& out)
{
	if (m_head == nullptr)
		return false;
	out = m_head->element;
	RemoveNode(m_head);
	return true;
}

template <typename T>
void L_ValueList<T>::Sort(bool ascending, ListSortTrace* trace)
{
	SortListNodes(
		m_head, m_tail, m_count, ascending,
		[](const Node* a, const Node* b)
		{ return ListElementDefaults::Compare(a->element, b->element); },
		trace);
}
