// The node storage shared by L_PointerList and L_ValueList: nodes come in blocks (the first of
// one size, every later one of another) and go back to a free chain, never to the heap, until
// the blocks are freed. The most recently released node is reused first.
#pragma once

#include "L_Fatal.h"

#include <cstdint>

template <typename Node>
class L_ListNodePool
{
public:
	L_ListNodePool() = default;
	L_ListNodePool(uint32_t firstBlockSize, uint32_t laterBlockSize) { SetBlockSizes(firstBlockSize, laterBlockSize); }
	~L_ListNodePool() { FreeBlocks(); }
	L_ListNodePool(const L_ListNodePool&) = delete;
	L_ListNodePool& operator=(const L_ListNodePool&) = delete;

	// A first block of 0 is taken as 1; a later block of 0 means no block after the first.
	void SetBlockSizes(uint32_t firstBlockSize, uint32_t laterBlockSize)
	{
		m_firstBlockSize = firstBlockSize != 0 ? firstBlockSize : 1;
		m_laterBlockSize = laterBlockSize;
	}
	void ZeroBlockSizes() { m_firstBlockSize = m_laterBlockSize = 0; }

	// A node with clear links; a full pool that may not grow goes through the fatal path.
	Node* Alloc()
	{
		if (m_freeHead == nullptr)
			Grow();
		Node* node = m_freeHead;
		if (node == nullptr)
			return nullptr;
		m_freeHead = node->next;
		(m_freeHead != nullptr ? m_freeHead->prev : m_freeTail) = nullptr;
		node->next = node->prev = nullptr;
		return node;
	}

	void Release(Node* node)
	{
		node->prev = nullptr;
		node->next = m_freeHead;
		(m_freeHead != nullptr ? m_freeHead->prev : m_freeTail) = node;
		m_freeHead = node;
	}

	// Frees every block (running the nodes' destructors) and forgets the free chain.
	void FreeBlocks()
	{
		while (m_blocks != nullptr)
		{
			Block* next = m_blocks->next;
			delete[] m_blocks->nodes;
			delete m_blocks;
			m_blocks = next;
		}
		m_freeHead = m_freeTail = nullptr;
		m_blocksAllocated = 0;
	}

	uint32_t GetBlocksAllocated() const { return m_blocksAllocated; }
	uint32_t GetFirstBlockSize() const { return m_firstBlockSize; }
	uint32_t GetLaterBlockSize() const { return m_laterBlockSize; }

private:
	struct Block
	{
		Block* next;
		Block* prev;
		Node* nodes;
	};

	// A new block goes to the head of the block chain; its nodes join the free chain in order.
	void Grow()
	{
		const uint32_t size = m_blocksAllocated == 0 ? m_firstBlockSize : m_laterBlockSize;
		if (size == 0)
		{
			FatalError(u"A list is full and may not grow.", "L_ListNodePool::Grow");
			return;
		}
		Block* block = new Block{m_blocks, nullptr, new Node[size]};
		if (m_blocks != nullptr)
			m_blocks->prev = block;
		m_blocks = block;
		++m_blocksAllocated;
		for (uint32_t i = 0; i < size; ++i)
		{
			Node* node = &block->nodes[i];
			node->prev = m_freeTail;
			node->next = nullptr;
			(m_freeTail != nullptr ? m_freeTail->next : m_freeHead) = node;
			m_freeTail = node;
		}
	}

	Node* m_freeHead = nullptr;
	Node* m_freeTail = nullptr;
	Block* m_blocks = nullptr;
	uint32_t m_blocksAllocated = 0;
	uint32_t m_firstBlockSize = 128;
	uint32_t m_laterBlockSize = 128;
};
