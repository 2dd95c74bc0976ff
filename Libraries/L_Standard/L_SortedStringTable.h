// A sorted array of names, searched by binary search without regard to case; its serial form
// (count, byte size, NUL-terminated UTF-16 strings) is how archives store their folder and file
// names.
#pragma once

#include "L_String.h"

#include <cstdint>

class L_SortedStringTable
{
public:
	L_SortedStringTable() = default;
	~L_SortedStringTable() { Free(); }
	L_SortedStringTable(const L_SortedStringTable&) = delete;
	L_SortedStringTable& operator=(const L_SortedStringTable&) = delete;

	// Building: copies the strings and sorts them, case-insensitively.
	void Build(const L_String* strings, uint32_t count);
	void Free();

	// Queries.
	bool Find(const L_String& name, uint32_t& index) const; // case-insensitive
	const L_String* GetAt(uint32_t index) const { return index < m_count ? &m_strings[index] : nullptr; }
	uint32_t GetCount() const { return m_count; }

	// Serial form.
	uint32_t GetBlockSize() const;
	bool WriteBlock(void* buffer, uint32_t capacity) const;
	// Trusts the stored order: the block is expected to be sorted already. On a false result the
	// strings read before the fault stay.
	bool ReadBlock(const void* data, uint32_t size);

	static constexpr uint32_t BLOCK_HEAD_SIZE = 8;

private:
	L_String* m_strings = nullptr;
	uint32_t m_count = 0;
};
