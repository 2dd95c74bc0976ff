// An owned array of records with its count, as the world keeps each kind of record between a
// load and the document's build, and between the gather and the save. Elements are
// value-initialised, so plain records start zeroed, padding included.
#pragma once

#include <cstdint>

template <typename T>
class WorldArray
{
public:
	WorldArray() = default;
	~WorldArray() { Free(); }
	WorldArray(const WorldArray&) = delete;
	WorldArray& operator=(const WorldArray&) = delete;

	// Replaces the contents by count fresh elements; 0 leaves the array absent.
	void Allocate(uint32_t count)
	{
		Free();
		if (count == 0)
			return;
		m_items = new T[count]();
		m_count = count;
	}
	void Free()
	{
		delete[] m_items;
		m_items = nullptr;
		m_count = 0;
	}

	bool IsPresent() const { return m_items != nullptr; }
	uint32_t GetCount() const { return m_count; }
	T* GetItems() { return m_items; }
	const T* GetItems() const { return m_items; }
	T& operator[](uint32_t index) { return m_items[index]; }
	const T& operator[](uint32_t index) const { return m_items[index]; }
	T* begin() { return m_items; }
	T* end() { return m_items + m_count; }
	const T* begin() const { return m_items; }
	const T* end() const { return m_items + m_count; }

private:
	T* m_items = nullptr;
	uint32_t m_count = 0;
};
