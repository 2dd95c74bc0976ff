#include "L_NameIndex.h"

uint32_t L_NameIndex::Hash(const L_String& name)
{
	// FNV-1a over the UTF-16 units.
	uint32_t hash = 2166136261u;
	const char16_t* text = name.GetText();
	for (uint32_t i = 0; i < name.GetLength(); ++i) {
		hash = (hash ^ (text[i] & 0xFF)) * 16777619u;
		hash = (hash ^ (text[i] >> 8)) * 16777619u;
	}
	return hash;
}

void L_NameIndex::Clear()
{
	std::vector<uint64_t>().swap(m_slots);
	m_count = 0;
}

void L_NameIndex::Reserve(uint32_t count)
{
	while (uint64_t(count) * 2 > m_slots.size())
		Grow();
}

void L_NameIndex::Grow()
{
	std::vector<uint64_t> old;
	old.swap(m_slots);
	m_slots.assign(old.empty() ? 16 : old.size() * 2, 0);
	const size_t mask = m_slots.size() - 1;
	for (uint64_t slot : old) {
		if (slot == 0)
			continue;
		size_t at = uint32_t(slot >> 32) & mask;
		while (m_slots[at] != 0)
			at = (at + 1) & mask;
		m_slots[at] = slot;
	}
}
