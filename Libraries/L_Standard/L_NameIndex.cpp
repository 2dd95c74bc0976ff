#include "L_NameIndex.h"

uint32_t L_NameIndex::Hash(const L_String& name)
{
	// FNV-1a taking a whole UTF-16 unit per step: names are mostly ASCII, so a step per byte
	// would spend half its work on zeros.
	uint32_t hash = 2166136261u;
	const char16_t* text = name.GetText();
	for (uint32_t i = 0; i < name.GetLength(); ++i)
		hash = (hash ^ text[i]) * 16777619u;
	return hash;
}

void L_NameIndex::Clear()
{
	std::vector<uint64_t>().swap(m_slots);
	m_count = 0;
}

void L_NameIndex::Reserve(uint32_t count)
{
	size_t size = m_slots.empty() ? 16 : m_slots.size();
	while (uint64_t(count) * 2 > size)
		size *= 2;
	if (size > m_slots.size())
		Rehash(size);
}

void L_NameIndex::Grow()
{
	Rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
}

void L_NameIndex::Rehash(size_t size)
{
	std::vector<uint64_t> old;
	old.swap(m_slots);
	m_slots.assign(size, 0);
	const size_t mask = m_slots.size() - 1;
	for (uint64_t slot : old)
	{
		if (slot == 0)
			continue;
		size_t at = uint32_t(slot >> 32) & mask;
		while (m_slots[at] != 0)
			at = (at + 1) & mask;
		m_slots[at] = slot;
	}
}
