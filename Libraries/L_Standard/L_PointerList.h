// The engine's list of untyped pointers: doubly linked nodes taken from a private pool that
// grows in blocks and gives nothing back to the heap until the list is cleared or destroyed,
// so adding and removing in a frame costs no allocation. A node is a stable handle to its
// value (sorting relinks nodes). The cursor serves the first/next walk; a null value ends a
// walk, so the values are never null.
#pragma once

#include "L_ListNodePool.h"
#include "L_ListSort.h"

#include <cstdint>

struct L_PointerListNode
{
	L_PointerListNode* next;
	L_PointerListNode* prev;
	void* value;
};

// compare(a, b) > 0 means a sorts after b in ascending order.
using L_ListCompareFunction = int (*)(const void* a, const void* b);

class L_PointerList
{
public:
	using Node = L_PointerListNode;

	// Storage. A first block of 0 is taken as 1; a later block of 0 means the list never holds
	// more than its first block (a fatal error otherwise).
	L_PointerList();
	L_PointerList(uint32_t firstBlockSize, uint32_t laterBlockSize);
	~L_PointerList();
	L_PointerList(const L_PointerList&) = delete;
	L_PointerList& operator=(const L_PointerList&) = delete;
	void Reset(uint32_t firstBlockSize, uint32_t laterBlockSize);
	void Clear(); // frees the blocks and drops the compare function; block sizes stay
	void ReleaseAll(); // every node back to the free chain, blocks kept
	void FreeBlocks();
	void Copy(const L_PointerList& source);

	// Adding; each returns the new node.
	Node* PushBack(void* value);
	Node* PushFront(void* value);
	Node* InsertBefore(void* value, Node* node); // a null node appends
	Node* InsertAfter(void* value, Node* node); // a null node prepends
	// Keyed by the first u32 of the object pointed to, compared unsigned; equal keys keep the
	// order of insertion.
	Node* InsertSorted(void* value, bool ascending);

	// The cursor walk. GetNext after the end keeps returning null.
	void* GetFirst();
	void* GetFirstNode(Node*& node);
	void* GetLast();
	void* GetLastNode(Node*& node);
	void* GetNext();
	void* GetNextAfter(const void* value); // null when value is absent
	void* GetNextNode(Node* node, Node*& next);
	void* GetPrevNode(Node* node, Node*& previous);
	Node* GetHead() const { return m_head; }
	Node* GetTail() const { return m_tail; }
	Node* GetCursor() const { return m_cursor; }

	// Queries.
	Node* Find(const void* value) const;
	void* FindNodeOf(const void* value, Node*& node) const;
	bool IsEmpty() const { return m_count == 0; }
	uint32_t GetCount() const { return m_count; }
	uint32_t GetBlocksAllocated() const { return m_pool.GetBlocksAllocated(); }
	uint32_t GetFirstBlockSize() const { return m_pool.GetFirstBlockSize(); }
	uint32_t GetLaterBlockSize() const { return m_pool.GetLaterBlockSize(); }
	uint32_t EstimateMemory() const; // the nodes in use, in bytes
	// Grows with every change of the chain (a node added or removed, a sort, an emptying), so
	// an owner of something built from the list can tell that it is out of date.
	uint32_t GetChangeCount() const { return m_changes; }

	// Removing. Removing the cursor's node moves the cursor to the next node.
	void RemoveNode(Node* node);
	void RemoveValue(const void* value); // nothing when absent
	void RemoveCurrent();
	void* PopFront();
	void* PopBack();

	// Sorting, by the compare function (or, without one, by the first u32 of each object).
	void SetCompareFunction(L_ListCompareFunction compare) { m_compare = compare; }
	L_ListCompareFunction GetCompareFunction() const { return m_compare; }
	void Sort(bool ascending, ListSortTrace* trace = nullptr);
	// The same order as a compare function answering (ka > kb) - (ka < kb) about the values'
	// keys, each key read once: for lists sorted every frame by a distance.
	void SortByKey(bool ascending, float (*keyOf)(const void* value), ListSortTrace* trace = nullptr);

private:
	Node* AllocNode(void* value);
	void ReleaseNode(Node* node);
	void LinkTail(Node* node);
	void LinkHead(Node* node);
	void Unlink(Node* node);

	Node* m_head = nullptr;
	Node* m_tail = nullptr;
	L_ListNodePool<Node> m_pool;
	uint32_t m_count = 0;
	Node* m_cursor = nullptr;
	L_ListCompareFunction m_compare = nullptr;
	uint32_t m_changes = 0;
};

// Reads the u32 sort key at the start of an object.
uint32_t ListKeyOfObject(const void* object);

// A typed view of a pointer list, for code that keeps objects of one type.
template <typename T>
class L_TypedPointerList : public L_PointerList
{
public:
	using L_PointerList::L_PointerList;
	Node* PushBack(T* value) { return L_PointerList::PushBack(value); }
	Node* PushFront(T* value) { return L_PointerList::PushFront(value); }
	T* GetFirst() { return static_cast<T*>(L_PointerList::GetFirst()); }
	T* GetNext() { return static_cast<T*>(L_PointerList::GetNext()); }
	T* GetLast() { return static_cast<T*>(L_PointerList::GetLast()); }
	T* PopFront() { return static_cast<T*>(L_PointerList::PopFront()); }
	T* PopBack() { return static_cast<T*>(L_PointerList::PopBack()); }
	static T* ValueOf(const Node* node) { return node != nullptr ? static_cast<T*>(node->value) : nullptr; }
};
