// A growable array of unique names, compared case-sensitively: the editor's registry of script
// names, the list from which a world's string table is built, and the string pool of the
// resource database while a table loads. Names keep the index at which they were added until
// one before them is removed.
#pragma once

#include "L_NameIndex.h"
#include "L_String.h"

#include <cstdint>

class CNameList
{
public:
	// Life cycle. A zero capacity or growth step counts as 1.
	CNameList(uint32_t initialCapacity = 4, uint32_t growthStep = 4);
	~CNameList();
	CNameList(const CNameList&) = delete;
	CNameList& operator=(const CNameList&) = delete;

	void Reset(uint32_t initialCapacity, uint32_t growthStep); // new sizes, then Allocate
	void Allocate(); // empty, at the initial capacity
	void Free(); // no array; every field 0

	// Names.
	bool Find(const L_String& name, uint32_t& index) const; // index unchanged when absent
	uint32_t Add(const L_String& name); // the index of an equal name, else of the added copy
	bool Remove(const L_String& name); // later names move down one index

	// Access.
	uint32_t GetCount() const { return m_count; }
	uint32_t GetCapacity() const { return m_capacity; }
	uint32_t GetInitialCapacity() const { return m_initialCapacity; }
	uint32_t GetGrowthStep() const { return m_growthStep; }
	const L_String& operator[](uint32_t index) const { return m_names[index]; } // index < count

private:
	void FreeArray();
	void RebuildIndex();

	L_String* m_names = nullptr;
	uint32_t m_capacity = 0;
	uint32_t m_initialCapacity = 0;
	uint32_t m_growthStep = 0;
	uint32_t m_count = 0;
	// Look-ups would otherwise be a walk of the array, which made loading a large string pool
	// quadratic.
	L_NameIndex m_index;
};
