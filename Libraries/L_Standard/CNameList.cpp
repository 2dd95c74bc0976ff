/*
 * Keeps unique names in one array that grows by a fixed step, with a hash-like look-up beside it
 * in m_index. The look-up deals in array positions and reads the names through a callback, so it
 * must be kept in step with m_names whenever positions change.
 */
#include "CNameList.h"

CNameList::CNameList(uint32_t initialCapacity, uint32_t growthStep)
{
	Reset(initialCapacity, growthStep);
}

CNameList::~CNameList()
{
	FreeArray();
}

void CNameList::Reset(uint32_t initialCapacity, uint32_t growthStep)
{
	m_initialCapacity = initialCapacity == 0 ? 1 : initialCapacity;
	m_growthStep = growthStep == 0 ? 1 : growthStep;
	Allocate();
}

void CNameList::Allocate()
{
	FreeArray();
	// Add can arrive here after Free has zeroed both sizes; a step of 0 would never let the array
	// grow.
	if (m_initialCapacity == 0) // after Free
		m_initialCapacity = 1;
	if (m_growthStep == 0)
		m_growthStep = 1;
	m_names = new L_String[m_initialCapacity];
	m_capacity = m_initialCapacity;
	m_count = 0;
}

void CNameList::Free()
{
	FreeArray();
	m_capacity = 0;
	m_initialCapacity = 0;
	m_growthStep = 0;
	m_count = 0;
}

void CNameList::FreeArray()
{
	delete[] m_names;
	m_names = nullptr;
	m_index.Clear();
}

bool CNameList::Find(const L_String& name, uint32_t& index) const
{
	const int32_t found = m_index.Find(name, [this](uint32_t i) -> const L_String&
		{ return m_names[i]; });
	if (found < 0)
		return false;
	index = uint32_t(found);
	return true;
}

uint32_t CNameList::Add(const L_String& name)
{
	uint32_t index;
	if (Find(name, index))
		return index;
	if (m_names == nullptr)
		Allocate();
	if (m_count == m_capacity)
	{
		// Growth keeps every position, so m_index stays valid and needs no rebuild.
		const uint32_t capacity = m_capacity + m_growthStep;
		L_String* names = new L_String[capacity];
		for (uint32_t i = 0; i < m_count; ++i)
			names[i].Copy(m_names[i]);
		delete[] m_names;
		m_names = names;
		m_capacity = capacity;
	}
	// The name must be in its slot before Insert, whose callback may read it by that position.
	m_names[m_count].Copy(name);
	m_index.Insert(m_count, [this](uint32_t i) -> const L_String&
		{ return m_names[i]; });
	return m_count++;
}

bool CNameList::Remove(const L_String& name)
{
	uint32_t index;
	if (!Find(name, index))
		return false;
	L_String* names = new L_String[m_capacity];
	for (uint32_t i = 0, to = 0; i < m_count; ++i)
		if (i != index)
			names[to++].Copy(m_names[i]);
	delete[] m_names;
	m_names = names;
	--m_count;
	// Names behind the removed one moved down, so their stored positions are out of date.
	RebuildIndex();
	return true;
}

void CNameList::RebuildIndex()
{
	m_index.Clear();
	m_index.Reserve(m_count);
	for (uint32_t i = 0; i < m_count; ++i)
		m_index.Insert(i, [this](uint32_t k) -> const L_String&
			{ return m_names[k]; });
}
