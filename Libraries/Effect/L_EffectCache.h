// A reference-counted cache of objects loaded from the entries of one archive, keyed by the entry
// number (the row of the resource in its database table), over a fixed pool of those objects.
// The pool's objects wait in a free list; a loaded object sits in the used list, and its node
// there is the handle acquirers keep (its value is the object). A slot per entry holds the
// reference count and the node of the object loaded for it.
//
// Objects of index -1 (blank definitions) live in the used list without a slot and end at their
// first release. A released node no longer holds its object, so releasing it again does nothing;
// a holder drops its handle after releasing it. Rebuilding or freeing the pool empties every slot,
// so no slot outlives the nodes it points to.
#pragma once

#include "L_File.h"
#include "L_PointerList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The place of object in the pool array [first, first + size), or size when it lies outside.
template <typename T>
uint32_t PoolPositionOf(const T* first, uint32_t size, const T* object)
{
	const std::less<const T*> before;
	if (first == nullptr || object == nullptr || before(object, first) || !before(object, first + size))
		return size;
	return uint32_t(object - first);
}

template <typename T>
class L_EffectCache
{
public:
	using Node = L_PointerListNode;
	// What an object does when it leaves the used list: give back what it bound and reset.
	using ResetFunction = void (*)(T& object);

	explicit L_EffectCache(ResetFunction reset) : m_reset(reset) {}
	~L_EffectCache() { FreePool(); }
	L_EffectCache(const L_EffectCache&) = delete;
	L_EffectCache& operator=(const L_EffectCache&) = delete;

	// The slot table: entryCount empty slots over the archive (0 leaves no table).
	void SetTable(uint32_t entryCount, L_ArchiveStreamSource* archive)
	{
		m_archive = archive;
		m_slots.assign(entryCount, Slot{});
		m_slots.shrink_to_fit();
	}
	void FreeTable()
	{
		m_slots.clear();
		m_slots.shrink_to_fit();
	}
	uint32_t GetEntryCount() const { return uint32_t(m_slots.size()); }

	// The pool: size objects with their defaults, all free; 0 builds nothing.
	void InitPool(uint32_t size)
	{
		FreePool();
		if (size == 0)
			return;
		m_used.Reset(size, size);
		m_free.Reset(size, size);
		m_objects = std::make_unique<T[]>(size);
		m_nodes.assign(size, nullptr);
		m_size = size;
		for (uint32_t i = 0; i < size; ++i)
			m_free.PushBack(&m_objects[i]);
	}
	void FreePool()
	{
		for (Node* node = m_used.GetHead(); node != nullptr; node = node->next)
			m_reset(*static_cast<T*>(node->value));
		// The slots point into the used list, which goes now.
		for (Slot& slot : m_slots)
			slot = Slot{};
		m_used.Clear();
		m_free.Clear();
		m_objects.reset();
		m_nodes.clear();
		m_nodes.shrink_to_fit();
		m_size = 0;
	}

	Node* Acquire(uint32_t index)
	{
		if (index >= m_slots.size() || m_archive == nullptr)
			return nullptr;
		Slot& slot = m_slots[index];
		if (slot.node != nullptr)
		{
			++slot.references;
			return slot.node;
		}
		T* object = static_cast<T*>(m_free.PopFront());
		if (object == nullptr)
			return nullptr;
		if (!object->Load(index, m_archive))
		{
			// A failed read may leave a part of the file behind.
			m_reset(*object);
			m_free.PushFront(object);
			return nullptr;
		}
		slot.node = Use(*object);
		slot.references = 1;
		return slot.node;
	}

	// An object outside the table (index -1), reset.
	Node* AcquireBlank()
	{
		T* object = static_cast<T*>(m_free.PopFront());
		if (object == nullptr)
			return nullptr;
		m_reset(*object);
		return Use(*object);
	}

	void Release(Node* node)
	{
		const uint32_t position = PositionOf(node);
		if (position == m_size || m_nodes[position] != node)
			return;
		T& object = m_objects[position];
		if (object.archiveIndex != -1 && uint32_t(object.archiveIndex) < m_slots.size())
		{
			Slot& slot = m_slots[uint32_t(object.archiveIndex)];
			if (slot.node == node && slot.references > 1)
			{
				--slot.references;
				return;
			}
			if (slot.node == node)
				slot = Slot{};
		}
		m_reset(object);
		m_nodes[position] = nullptr;
		m_used.RemoveNode(node);
		m_free.PushBack(&object);
	}
	void ReleaseIndex(uint32_t index)
	{
		if (index < m_slots.size())
			Release(m_slots[index].node);
	}

	// Queries, for tests and tools.
	uint32_t GetReferences(uint32_t index) const { return index < m_slots.size() ? m_slots[index].references : 0; }
	Node* GetSlotNode(uint32_t index) const { return index < m_slots.size() ? m_slots[index].node : nullptr; }
	uint32_t GetPoolSize() const { return m_size; }
	uint32_t GetFreeCount() const { return m_free.GetCount(); }
	uint32_t GetUsedCount() const { return m_used.GetCount(); }

private:
	struct Slot
	{
		uint32_t references = 0;
		Node* node = nullptr;
	};

	Node* Use(T& object)
	{
		Node* node = m_used.PushBack(&object);
		m_nodes[uint32_t(&object - m_objects.get())] = node;
		return node;
	}

	// The object's place in the pool, or the pool size for a node that holds none of its objects.
	uint32_t PositionOf(const Node* node) const
	{
		if (node == nullptr)
			return m_size;
		return PoolPositionOf<T>(m_objects.get(), m_size, static_cast<const T*>(node->value));
	}

	ResetFunction m_reset;
	L_ArchiveStreamSource* m_archive = nullptr;
	std::vector<Slot> m_slots;
	std::unique_ptr<T[]> m_objects;
	std::vector<Node*> m_nodes; // each object's used-list node, null while free
	uint32_t m_size = 0;
	L_PointerList m_used;
	L_PointerList m_free;
};
