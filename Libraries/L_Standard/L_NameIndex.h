// A hash index over names that live elsewhere (an array of L_String, a table's rows): finds the
// first position whose name equals a text, case-sensitively, as a front-to-back search would,
// without walking the array. The index keeps positions only, so the owner may move or copy its
// strings freely; it must rebuild the index when positions change.
#pragma once

#include "L_String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class L_NameIndex
{
public:
	static uint32_t Hash(const L_String& name);

	void Clear(); // forgets every position and frees the table
	void Reserve(uint32_t count); // room for count names without rehashing

	// nameAt(position) returns the const L_String& held at that position.
	// Find: the indexed position whose name equals name, or -1.
	template <typename NameAt>
	int32_t Find(const L_String& name, NameAt nameAt) const;
	// Insert: indexes position unless an equal name is indexed already (the earlier position
	// keeps answering, as a front-to-back search finds the first); false then.
	template <typename NameAt>
	bool Insert(uint32_t position, NameAt nameAt);

	uint32_t GetCount() const { return m_count; }

private:
	void Grow();
	void Rehash(size_t size); // a power of two above twice the count

	// Each slot holds the name's hash in its high half and position + 1 in its low half;
	// 0 marks an empty slot. The size is a power of two, at most half full.
	std::vector<uint64_t> m_slots;
	uint32_t m_count = 0;
};

template <typename NameAt>
int32_t L_NameIndex::Find(const L_String& name, NameAt nameAt) const
{
	if (m_slots.empty())
		return -1;
	const uint32_t hash = Hash(name);
	const size_t mask = m_slots.size() - 1;
	for (size_t at = hash & mask;; at = (at + 1) & mask)
	{
		const uint64_t slot = m_slots[at];
		if (slot == 0)
			return -1;
		if (uint32_t(slot >> 32) == hash)
		{
			const uint32_t position = uint32_t(slot) - 1;
			if (nameAt(position) == name)
				return int32_t(position);
		}
	}
}

template <typename NameAt>
bool L_NameIndex::Insert(uint32_t position, NameAt nameAt)
{
	if ((uint64_t(m_count) + 1) * 2 > m_slots.size())
		Grow();
	const L_String& name = nameAt(position);
	const uint32_t hash = Hash(name);
	const size_t mask = m_slots.size() - 1;
	size_t at = hash & mask;
	for (;; at = (at + 1) & mask)
	{
		const uint64_t slot = m_slots[at];
		if (slot == 0)
			break;
		if (uint32_t(slot >> 32) == hash && nameAt(uint32_t(slot) - 1) == name)
			return false;
	}
	m_slots[at] = (uint64_t(hash) << 32) | (uint64_t(position) + 1);
	++m_count;
	return true;
}
