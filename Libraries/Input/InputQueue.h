// A first-in first-out queue of input records with a fixed capacity. The window system can
// deliver records far faster than anyone drains them (a mouse moved for an hour), so a queue
// never grows past its capacity: Push makes room by dropping the oldest record, TryPush refuses
// the new one. Once full, a queue reuses its own nodes and allocates nothing more.
#pragma once

#include "L_ValueList.h"

#include <cstdint>

template <typename T>
class InputQueue
{
public:
	explicit InputQueue(uint32_t capacity) { SetCapacity(capacity); }
	// Empties the queue and gives it a new capacity (at least 1).
	void SetCapacity(uint32_t capacity);

	// Adding: Push drops the oldest record when full; TryPush returns false and keeps the queue.
	void Push(const T& record);
	bool TryPush(const T& record);

	// Taking: false when empty.
	bool Pop(T& out) { return m_records.PopFront(out); }
	void Clear() { m_records.Clear(); }

	uint32_t GetCount() const { return m_records.GetCount(); }
	uint32_t GetCapacity() const { return m_capacity; }
	bool IsFull() const { return m_records.GetCount() >= m_capacity; }
	uint32_t GetDropped() const { return m_dropped; } // records lost to a full queue since creation
	uint32_t GetBlocksAllocated() const { return m_records.GetBlocksAllocated(); }

private:
	L_ValueList<T> m_records;
	uint32_t m_capacity = 1;
	uint32_t m_dropped = 0;
};

template <typename T>
void InputQueue<T>::SetCapacity(uint32_t capacity)
{
	m_capacity = capacity != 0 ? capacity : 1;
	// Small queues take one block of their own size; large ones grow in blocks as they fill.
	const uint32_t blockSize = m_capacity < 128 ? m_capacity : 128;
	m_records.Reset(blockSize, blockSize);
}

template <typename T>
void InputQueue<T>::Push(const T& record)
{
	if (IsFull())
	{
		T oldest;
		m_records.PopFront(oldest);
		++m_dropped;
	}
	m_records.PushBack(record);
}

template <typename T>
bool InputQueue<T>::TryPush(const T& record)
{
	if (IsFull())
	{
		++m_dropped;
		return false;
	}
	m_records.PushBack(record);
	return true;
}
