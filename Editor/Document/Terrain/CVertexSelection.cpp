/*
 * Edits keep the list and the bits naming the same vertices, so a bit answers membership and the
 * list is searched only to replace or erase a record.
 */
#include "CVertexSelection.h"

#include <cstddef>

namespace
{
// One counter serves all selections, so separately changed ones never share a stamp; 0 is left to
// those never changed.
uint64_t g_lastGeneration = 0;
}

void CVertexSelection::Changed()
{
	m_generation = ++g_lastGeneration;
}

void CVertexSelection::Resize(uint32_t vertexCount)
{
	m_list.clear();
	m_bits.Resize(vertexCount);
	Changed();
}

void CVertexSelection::Free()
{
	std::vector<FootprintVertex>().swap(m_list);
	m_bits.Free();
	Changed();
}

FootprintVertex* CVertexSelection::Find(int32_t vertex)
{
	for (size_t index = m_list.size(); index-- > 0;)
		if (m_list[index].vertex == vertex)
			return &m_list[index];
	return nullptr;
}

void CVertexSelection::Select(const FootprintVertex& record)
{
	if (record.vertex < 0 || uint32_t(record.vertex) >= m_bits.GetBitCount())
		return;
	FootprintVertex selected = record;
	selected.weight = 1.0f;
	if (!m_bits.Test(uint32_t(record.vertex)))
	{
		m_bits.Set(uint32_t(record.vertex));
		m_list.push_back(selected);
		Changed();
		return;
	}
	if (FootprintVertex* stored = Find(record.vertex))
	{
		// An edge flag of 1 met by 0 becomes 0, and a later 1 cannot bring it back.
		selected.edge = uint8_t(stored->edge & record.edge);
		*stored = selected;
		Changed();
	}
}

void CVertexSelection::Deselect(int32_t vertex)
{
	if (!IsSelected(vertex))
		return;
	m_bits.Reset(uint32_t(vertex));
	Changed();
	for (size_t index = m_list.size(); index-- > 0;)
		if (m_list[index].vertex == vertex)
		{
			m_list.erase(m_list.begin() + std::ptrdiff_t(index));
			return;
		}
}
