/*
 * Keeps untyped pointers in a doubly linked list whose nodes come from a pool; the objects pointed
 * to are never freed here. The Get calls share one cursor, which removal moves off a node before
 * that node goes back to the pool. Insertions, removals, clearing and sorting raise m_changes.
 * Sorting orders by a comparison function, by a caller's float key, or by the number in an
 * object's first four bytes.
 */
#include "L_PointerList.h"

#include <cstring>

namespace
{
int CompareObjectKeys(const void* a, const void* b)
{
	const uint32_t ka = ListKeyOfObject(a), kb = ListKeyOfObject(b);
	// Compared rather than subtracted: the difference of two 32-bit unsigned keys need not fit an
	// int.
	return ka < kb ? -1 : ka > kb ? 1
								  : 0;
}
}

uint32_t ListKeyOfObject(const void* object)
{
	uint32_t key;
	// The key is the object's first four bytes, so the object must not be null and must be at
	// least that large. memcpy reads them without assuming a type or alignment.
	std::memcpy(&key, object, sizeof key);
	return key;
}

L_PointerList::L_PointerList() = default;

L_PointerList::L_PointerList(uint32_t firstBlockSize, uint32_t laterBlockSize) : m_pool(firstBlockSize, laterBlockSize) {}

L_PointerList::~L_PointerList()
{
	Clear();
	m_pool.ZeroBlockSizes();
}

void L_PointerList::Reset(uint32_t firstBlockSize, uint32_t laterBlockSize)
{
	Clear();
	m_pool.SetBlockSizes(firstBlockSize, laterBlockSize);
}

void L_PointerList::FreeBlocks()
{
	// Touches the pool alone. Head, tail, cursor and count keep their values, so a caller must
	// reset them as Clear does.
	m_pool.FreeBlocks();
}

void L_PointerList::Clear()
{
	FreeBlocks();
	m_head = m_tail = nullptr;
	m_cursor = nullptr;
	m_count = 0;
	++m_changes;
	// The comparison function goes too, so after Clear, Reset or Copy a Sort uses the object keys
	// again; ReleaseAll keeps it.
	m_compare = nullptr;
}

void L_PointerList::ReleaseAll()
{
	while (m_head != nullptr)
	{
		Node* node = m_head;
		// Read before the release, after which the node belongs to the pool.
		m_head = node->next;
		ReleaseNode(node);
	}
	m_tail = nullptr;
	m_cursor = nullptr;
	m_count = 0;
	++m_changes;
}

void L_PointerList::Copy(const L_PointerList& source)
{
	if (&source == this)
		return;
	Reset(source.GetFirstBlockSize(), source.GetLaterBlockSize());
	for (Node* node = source.m_head; node != nullptr; node = node->next)
		PushBack(node->value);
}

L_PointerList::Node* L_PointerList::AllocNode(void* value)
{
	Node* node = m_pool.Alloc();
	if (node != nullptr)
		node->value = value;
	return node;
}

void L_PointerList::ReleaseNode(Node* node)
{
	node->value = nullptr;
	m_pool.Release(node);
}

void L_PointerList::LinkTail(Node* node)
{
	// In an empty list the tail is null, and the node becomes the head as well.
	node->next = nullptr;
	node->prev = m_tail;
	(m_tail != nullptr ? m_tail->next : m_head) = node;
	m_tail = node;
}

void L_PointerList::LinkHead(Node* node)
{
	node->prev = nullptr;
	node->next = m_head;
	(m_head != nullptr ? m_head->prev : m_tail) = node;
	m_head = node;
}

void L_PointerList::Unlink(Node* node)
{
	// The cursor must not stay on a node about to be released. After RemoveCurrent it already
	// stands on the following node, and GetNext goes on to the one after that.
	if (m_cursor == node)
		m_cursor = node->next;
	(node->prev != nullptr ? node->prev->next : m_head) = node->next;
	(node->next != nullptr ? node->next->prev : m_tail) = node->prev;
	node->next = node->prev = nullptr;
}

L_PointerList::Node* L_PointerList::PushBack(void* value)
{
	Node* node = AllocNode(value);
	if (node == nullptr)
		return nullptr;
	LinkTail(node);
	++m_count;
	++m_changes;
	return node;
}

L_PointerList::Node* L_PointerList::PushFront(void* value)
{
	Node* node = AllocNode(value);
	if (node == nullptr)
		return nullptr;
	LinkHead(node);
	++m_count;
	++m_changes;
	return node;
}

L_PointerList::Node* L_PointerList::InsertBefore(void* value, Node* before)
{
	if (before == nullptr)
		return PushBack(value);
	if (before == m_head)
		return PushFront(value);
	// The head was handled above, so before has a predecessor.
	Node* node = AllocNode(value);
	if (node == nullptr)
		return nullptr;
	node->next = before;
	node->prev = before->prev;
	before->prev->next = node;
	before->prev = node;
	++m_count;
	++m_changes;
	return node;
}

L_PointerList::Node* L_PointerList::InsertAfter(void* value, Node* after)
{
	if (after == nullptr)
		return PushFront(value);
	if (after == m_tail)
		return PushBack(value);
	return InsertBefore(value, after->next);
}

L_PointerList::Node* L_PointerList::InsertSorted(void* value, bool ascending)
{
	// Expects a list already in this order by object key; m_compare plays no part.
	const uint32_t key = ListKeyOfObject(value);
	for (Node* node = m_head; node != nullptr; node = node->next)
	{
		const uint32_t other = ListKeyOfObject(node->value);
		// The strict test puts a value behind those with an equal key: a 3 added to 1, 3, 5
		// ascending lands just before the 5.
		if (ascending ? other > key : other < key)
			return InsertBefore(value, node);
	}
	return PushBack(value);
}

void* L_PointerList::GetFirst()
{
	m_cursor = m_head;
	return m_cursor != nullptr ? m_cursor->value : nullptr;
}

void* L_PointerList::GetFirstNode(Node*& node)
{
	node = m_cursor = m_head;
	return node != nullptr ? node->value : nullptr;
}

void* L_PointerList::GetLast()
{
	m_cursor = m_tail;
	return m_cursor != nullptr ? m_cursor->value : nullptr;
}

void* L_PointerList::GetLastNode(Node*& node)
{
	node = m_cursor = m_tail;
	return node != nullptr ? node->value : nullptr;
}

void* L_PointerList::GetNext()
{
	if (m_cursor != nullptr)
		m_cursor = m_cursor->next;
	return m_cursor != nullptr ? m_cursor->value : nullptr;
}

void* L_PointerList::GetNextAfter(const void* value)
{
	// With duplicates the first occurrence counts. A value not found leaves the cursor where it
	// was.
	Node* node = Find(value);
	if (node == nullptr)
		return nullptr;
	m_cursor = node->next;
	return m_cursor != nullptr ? m_cursor->value : nullptr;
}

void* L_PointerList::GetNextNode(Node* node, Node*& next)
{
	// A null node gives a null result and clears the cursor.
	next = m_cursor = node != nullptr ? node->next : nullptr;
	return next != nullptr ? next->value : nullptr;
}

void* L_PointerList::GetPrevNode(Node* node, Node*& previous)
{
	previous = m_cursor = node != nullptr ? node->prev : nullptr;
	return previous != nullptr ? previous->value : nullptr;
}

L_PointerList::Node* L_PointerList::Find(const void* value) const
{
	// Null never matches, even if a null pointer was stored.
	if (value == nullptr)
		return nullptr;
	for (Node* node = m_head; node != nullptr; node = node->next)
		if (node->value == value)
			return node;
	return nullptr;
}

void* L_PointerList::FindNodeOf(const void* value, Node*& node) const
{
	node = Find(value);
	return node != nullptr ? node->value : nullptr;
}

uint32_t L_PointerList::EstimateMemory() const
{
	// Counts the linked nodes only, not spare ones in the pool.
	return m_count * uint32_t(sizeof(Node));
}

void L_PointerList::RemoveNode(Node* node)
{
	if (node == nullptr || m_count == 0)
		return;
	Unlink(node);
	ReleaseNode(node);
	--m_count;
	++m_changes;
}

void L_PointerList::RemoveValue(const void* value)
{
	// Removes the first occurrence only; a value not in the list changes nothing.
	RemoveNode(Find(value));
}

void L_PointerList::RemoveCurrent()
{
	RemoveNode(m_cursor);
}

void* L_PointerList::PopFront()
{
	Node* node = m_head;
	if (node == nullptr)
		return nullptr;
	void* value = node->value;
	RemoveNode(node);
	return value;
}

void* L_PointerList::PopBack()
{
	Node* node = m_tail;
	if (node == nullptr)
		return nullptr;
	void* value = node->value;
	// Steps back, since Unlink would move the cursor to the next node, which is null at the tail.
	if (m_cursor == node)
		m_cursor = node->prev;
	Node* cursor = m_cursor;
	RemoveNode(node);
	m_cursor = cursor;
	return value;
}

void L_PointerList::Sort(bool ascending, ListSortTrace* trace)
{
	++m_changes;
	// A function in m_compare takes precedence over the object keys.
	const L_ListCompareFunction compare = m_compare != nullptr ? m_compare : CompareObjectKeys;
	SortListNodes(
		m_head, m_tail, m_count, ascending,
		[compare](const Node* a, const Node* b)
		{ return compare(a->value, b->value); },
		trace);
}

void L_PointerList::SortByKey(bool ascending, float (*keyOf)(const void* value), ListSortTrace* trace)
{
	++m_changes;
	// Orders by keyOf alone; m_compare is not consulted.
	SortListNodesByKey(
		m_head, m_tail, m_count, ascending, [keyOf](const Node* node)
		{ return keyOf(node->value); },
		trace);
}
