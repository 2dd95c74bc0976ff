#include "L_SortedStringTable.h"

#include "L_WideString.h"

#include <cstring>
#include <utility>

namespace
{
int CompareNoCase(const L_String& a, const L_String& b)
{
	return WideCompareNoCase(a.GetText(), b.GetText());
}
}

void L_SortedStringTable::Free()
{
	delete[] m_strings;
	m_strings = nullptr;
	m_count = 0;
}

// A Shell sort with halving gaps. Names that differ only in case keep the order this sort gives
// them, so every writer of tables must sort through here.
void L_SortedStringTable::Build(const L_String* strings, uint32_t count)
{
	Free();
	if (strings == nullptr || count == 0)
		return;
	m_strings = new L_String[count];
	m_count = count;
	for (uint32_t i = 0; i < count; ++i)
		m_strings[i] = strings[i];
	for (uint32_t gap = count / 2; gap > 0; gap /= 2)
	{
		for (uint32_t i = gap; i < count; ++i)
		{
			for (uint32_t j = i; j >= gap && CompareNoCase(m_strings[j], m_strings[j - gap]) < 0; j -= gap)
				std::swap(m_strings[j], m_strings[j - gap]);
		}
	}
}

bool L_SortedStringTable::Find(const L_String& name, uint32_t& index) const
{
	if (m_count == 0)
		return false;
	uint32_t low = 0;
	uint32_t high = m_count - 1;
	while (low != high && high - low != 1)
	{
		const uint32_t middle = (low + high) / 2;
		const int order = CompareNoCase(name, m_strings[middle]);
		if (order == 0)
		{
			index = middle;
			return true;
		}
		if (order < 0)
			high = middle;
		else
			low = middle;
	}
	if (CompareNoCase(name, m_strings[low]) == 0)
	{
		index = low;
		return true;
	}
	if (CompareNoCase(name, m_strings[high]) == 0)
	{
		index = high;
		return true;
	}
	return false;
}

uint32_t L_SortedStringTable::GetBlockSize() const
{
	uint32_t size = BLOCK_HEAD_SIZE;
	for (uint32_t i = 0; i < m_count; ++i)
		size += 2 * (m_strings[i].GetLength() + 1);
	return size;
}

bool L_SortedStringTable::WriteBlock(void* buffer, uint32_t capacity) const
{
	const uint32_t size = GetBlockSize();
	if (buffer == nullptr || capacity < size)
		return false;
	uint8_t* out = static_cast<uint8_t*>(buffer);
	std::memcpy(out, &m_count, 4);
	std::memcpy(out + 4, &size, 4);
	out += BLOCK_HEAD_SIZE;
	for (uint32_t i = 0; i < m_count; ++i)
	{
		const uint32_t bytes = 2 * (m_strings[i].GetLength() + 1); // with the terminating 0 unit
		std::memcpy(out, m_strings[i].GetText(), bytes);
		out += bytes;
	}
	return true;
}

bool L_SortedStringTable::ReadBlock(const void* data, uint32_t size)
{
	Free();
	if (data == nullptr || size < BLOCK_HEAD_SIZE)
		return false;
	const uint8_t* bytes = static_cast<const uint8_t*>(data);
	uint32_t count;
	uint32_t blockSize;
	std::memcpy(&count, bytes, 4);
	std::memcpy(&blockSize, bytes + 4, 4);
	if (blockSize > size || blockSize < BLOCK_HEAD_SIZE)
		return false;
	// Every string takes at least its 0 unit, so a count the bytes cannot hold is refused before
	// anything is allocated.
	const uint32_t units = (blockSize - BLOCK_HEAD_SIZE) / 2;
	if (count > units)
		return false;
	if (count == 0)
		return true;

	m_strings = new L_String[count];
	m_count = count;
	const uint8_t* unitBytes = bytes + BLOCK_HEAD_SIZE;
	char16_t text[L_String::MaxCapacity + 1];
	uint32_t position = 0;
	for (uint32_t i = 0; i < count; ++i)
	{
		// Strings longer than a string can hold are cut, as assigning them would.
		uint32_t length = 0;
		for (; position + length < units; ++length)
		{
			char16_t unit;
			std::memcpy(&unit, unitBytes + 2 * (position + length), 2);
			if (unit == 0)
				break;
			if (length < L_String::MaxCapacity)
				text[length] = unit;
		}
		if (position + length == units)
			return false; // no terminating 0 unit left
		const uint32_t kept = length < L_String::MaxCapacity ? length : L_String::MaxCapacity;
		text[kept] = 0;
		m_strings[i].SetWide(text, kept);
		position += length + 1;
	}
	return true;
}
