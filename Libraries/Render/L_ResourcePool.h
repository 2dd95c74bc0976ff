// A fixed pool of resource records handed out as handles: the records sit on a free list and
// a used list (L_PointerList), and a handle names a record's slot and the generation of its
// use, valid until the record goes back. Every renderer manager keeps one.
#pragma once

#include "L_PointerList.h"

#include <cstdint>

// Handles of the renderer's resources: distinct pointer types, so that a texture handle is
// never passed where a buffer handle is expected. The value is no address: it packs the slot,
// the pool's tag and the slot's generation (L_ResourcePool::Encode), and null is none.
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
	// The tag tells apart pools that hand out the same handle type (the two material pools).
	explicit L_ResourcePool(uint8_t tag = 0) : m_tag(tag) {}
	~L_ResourcePool() { Free(); }
	L_ResourcePool(const L_ResourcePool&) = delete;
	L_ResourcePool& operator=(const L_ResourcePool&) = delete;

	static constexpr uint32_t MaxRecords = (1u << 24) - 1; // the slot field of a handle

	// count records (at most MaxRecords), all reset and free. Handles of an earlier Create are
	// stale from now on only as far as the generations tell; managers drop them at Kill.
	void Create(uint32_t count)
	{
		Free();
		count = count < MaxRecords ? count : MaxRecords;
		m_records = new T[count];
		m_slots = new Slot[count];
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
		delete[] m_slots;
		m_records = nullptr;
		m_slots = nullptr;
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
		T* record = static_cast<T*>(node->value);
		m_free.RemoveNode(node);
		const uint32_t index = uint32_t(record - m_records);
		m_slots[index].node = m_used.PushBack(record);
		return Encode(index, m_slots[index].generation);
	}

	// Returns the handle's record to the free list; the handle is dead afterwards. A dead
	// handle (released already, also when its record has been handed out again since) is
	// ignored.
	void Unuse(Handle handle)
	{
		uint32_t index = 0;
		if (!Resolve(handle, index))
			return;
		Slot& slot = m_slots[index];
		m_used.RemoveNode(slot.node);
		slot.node = nullptr;
		// The next use gets a new generation, so the handles of this one never match again. A
		// slot that has run through every generation is retired rather than wrap around.
		if (++slot.generation != 0)
			m_free.PushBack(&m_records[index]);
	}

	// The handle's record; null for null, a dead handle, or another pool's handle.
	T* ObjectOf(Handle handle) const
	{
		uint32_t index = 0;
		return Resolve(handle, index) ? &m_records[index] : nullptr;
	}

	// The used records, in the order they were handed out (or sorted), with their handles.
	template <typename Visit>
	void ForEachUsed(Visit visit)
	{
		for (L_PointerListNode* node = m_used.GetHead(); node != nullptr;)
		{
			L_PointerListNode* next = node->next;
			T& record = *static_cast<T*>(node->value);
			const uint32_t index = uint32_t(&record - m_records);
			visit(Encode(index, m_slots[index].generation), record);
			node = next;
		}
	}

	// Sorts the used list with the engine's list sort; handles name slots, so they stay valid.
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
	static_assert(sizeof(Handle) == sizeof(uint64_t), "a handle packs 64 bits");

	// Per record: the generation of its current (or next) use, and its used-list node while in use.
	struct Slot
	{
		uint32_t generation = 1;
		L_PointerListNode* node = nullptr;
	};

	// Bits 0 to 23: slot + 1 (so no handle is null); 24 to 31: the pool's tag; 32 to 63: the
	// generation.
	Handle Encode(uint32_t index, uint32_t generation) const
	{
		const uint64_t bits = uint64_t(generation) << 32 | uint64_t(m_tag) << 24 | (index + 1);
		return reinterpret_cast<Handle>(uintptr_t(bits));
	}
	bool Resolve(Handle handle, uint32_t& index) const
	{
		const uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(handle));
		index = uint32_t(bits & MaxRecords) - 1; // null gives an index no pool has
		return index < m_count && uint8_t(bits >> 24) == m_tag && m_slots[index].generation == uint32_t(bits >> 32) &&
			m_slots[index].node != nullptr;
	}

	uint8_t m_tag;
	T* m_records = nullptr;
	Slot* m_slots = nullptr;
	uint32_t m_count = 0;
	L_PointerList m_free;
	L_PointerList m_used;
};
