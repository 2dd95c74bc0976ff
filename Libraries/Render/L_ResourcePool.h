// A fixed pool of resource records handed out as handles: the records sit on a free list and
// a used list (L_PointerList), and a handle is the record's node on the used list, valid until
// the record goes back. Every renderer manager keeps one.
#pragma once

#include "L_PointerList.h"

// Handles of the renderer's resources: distinct pointer types, so that a texture handle is
// never passed where a buffer handle is expected. Each points at a used-list node.
struct L_TextureHandleNode;
struct L_VertexBufferHandleNode;
struct L_IndexBufferHandleNode;
struct L_VertexDeclarationHandleNode;
struct L_MaterialHandleNode;
struct L_LightHandleNode;
struct L_SwapChainHandleNode;
using HLTEXTURE = L_TextureHandleNode*;
using HLVERTEXBUFFER = L_VertexBufferHandleNode*;
using HLINDEXBUFFER = L_IndexBufferHandleNode*;
using HLVERTEXDECLARATION = L_VertexDeclarationHandleNode*;
using HLMATERIAL = L_MaterialHandleNode*;
using HLLIGHT = L_LightHandleNode*;
using HLSWAPCHAIN = L_SwapChainHandleNode*;

template <typename T, typename Handle>
class L_ResourcePool
{
public:
	L_ResourcePool() = default;
	~L_ResourcePool() { Free(); }
	L_ResourcePool(const L_ResourcePool&) = delete;
	L_ResourcePool& operator=(const L_ResourcePool&) = delete;

	// count records, all reset and free.
	void Create(uint32_t count)
	{
		Free();
		m_records = new T[count];
		m_count = count;
		m_free.Reset(count, count);
		m_used.Reset(count, count);
		for (uint32_t i = 0; i < count; ++i)
			m_free.PushBack(&m_records[i]);
	}

	void Free()
	{
		m_free.Clear();
		m_used.Clear();
		delete[] m_records;
		m_records = nullptr;
		m_count = 0;
	}

	// The record the next handle will get, null when the pool is exhausted.
	T* FirstFree() const { return m_free.GetHead() != nullptr ? static_cast<T*>(m_free.GetHead()->value) : nullptr; }

	// Moves the first free record to the used list and returns its handle.
	Handle Use()
	{
		L_PointerListNode* node = m_free.GetHead();
		if (node == nullptr)
			return nullptr;
		void* record = node->value;
		m_free.RemoveNode(node);
		return reinterpret_cast<Handle>(m_used.PushBack(record));
	}

	// Returns the handle's record to the free list; the handle is dead afterwards. A handle
	// returned twice finds its node already emptied and is ignored, not unlinked again.
	void Unuse(Handle handle)
	{
		L_PointerListNode* node = Node(handle);
		void* record = node != nullptr ? node->value : nullptr;
		if (record == nullptr)
			return;
		m_used.RemoveNode(node);
		m_free.PushBack(record);
	}

	static T* ObjectOf(Handle handle) { return handle != nullptr ? static_cast<T*>(Node(handle)->value) : nullptr; }
	static L_PointerListNode* Node(Handle handle) { return reinterpret_cast<L_PointerListNode*>(handle); }

	// The used records, in the order they were handed out.
	template <typename Visit>
	void ForEachUsed(Visit visit)
	{
		for (L_PointerListNode* node = m_used.GetHead(); node != nullptr;)
		{
			L_PointerListNode* next = node->next;
			visit(reinterpret_cast<Handle>(node), *static_cast<T*>(node->value));
			node = next;
		}
	}

	// Sorts the used list with the engine's list sort; handles stay valid (they are nodes).
	void SortUsed(L_ListCompareFunction compare, bool ascending)
	{
		m_used.SetCompareFunction(compare);
		m_used.Sort(ascending);
	}

	uint32_t UsedCount() const { return m_used.GetCount(); }
	uint32_t FreeCount() const { return m_free.GetCount(); }
	uint32_t Capacity() const { return m_count; }
	bool IsCreated() const { return m_records != nullptr; }

private:
	T* m_records = nullptr;
	uint32_t m_count = 0;
	L_PointerList m_free;
	L_PointerList m_used;
};
