// The terrain vertices the designer selected for the height tools: a list of footprint records
// in the order they were chosen (weight 1 each) and one bit per terrain vertex, always naming
// the same set.
#pragma once

#include "CBrushFootprint.h"
#include "L_BitArray.h"

#include <cstdint>
#include <vector>

class CVertexSelection
{
public:
	// Sized for a terrain of vertexCount vertices, nothing selected; Free forgets the terrain.
	void Resize(uint32_t vertexCount);
	void Free();

	// A vertex not yet selected is appended; a selected one takes the new record in its place,
	// on the edge only when it was on the edge both times. The stored weight is always 1.
	void Select(const FootprintVertex& record);
	// Nothing for a vertex that is not selected.
	void Deselect(int32_t vertex);
	bool IsSelected(int32_t vertex) const { return vertex >= 0 && m_bits.Test(uint32_t(vertex)); }

	const std::vector<FootprintVertex>& GetList() const { return m_list; }
	const L_BitArray& GetBits() const { return m_bits; }
	uint32_t GetCount() const { return uint32_t(m_list.size()); }
	bool IsEmpty() const { return m_list.empty(); }
	uint32_t GetBitCount() const { return m_bits.GetBitCount(); }
	// A stamp that changes with every change and travels with copies: two selections of the
	// same stamp hold the same vertices, so an undo action that captured one need not copy it
	// back while the designer's is still the same.
	uint64_t GetGeneration() const { return m_generation; }

private:
	void Changed();

	// The list's entry of a selected vertex, searched from the newest.
	FootprintVertex* Find(int32_t vertex);

	std::vector<FootprintVertex> m_list;
	L_BitArray m_bits;
	uint64_t m_generation = 0;
};
