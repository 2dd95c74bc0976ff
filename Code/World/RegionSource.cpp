/*
 * Holds the inputs of the last region build and compares a new build's inputs with them, Take
 * storing what Matches later tests until Forget drops it.
 */
#include "RegionSource.h"

#include "PassabilityGrid.h"

bool RegionSource::SameBits(const L_BitArray& a, const L_BitArray& b)
{
	// The loop below runs to a's word count alone, so the lengths must agree first.
	if (a.GetBitCount() != b.GetBitCount())
		return false;
	for (uint32_t i = 0; i < a.GetWordCount(); ++i)
		if (a.GetWordOrClear(i) != b.GetWordOrClear(i))
			return false;
	return true;
}

// The scalar tests come first, so the word-by-word comparisons run only once those agree; the
// shape stamp is left out, so a reshaped surface can still match.
bool RegionSource::Matches(const PassabilityGrid& grid, const L_BitArray& roadblocks, int32_t sizeLimit, const L_Terrain& terrain) const
{
	// The spacing places the regions' centres; the cells alone cut them.
	return m_valid && m_sizeLimit == sizeLimit && m_columns == terrain.GetCellColumns() && m_rows == terrain.GetCellRows() &&
		m_spacing == terrain.GetSpacing() && SameBits(m_grid, grid.GetBits()) && SameBits(m_roadblocks, roadblocks);
}

void RegionSource::Take(const PassabilityGrid& grid, const L_BitArray& roadblocks, int32_t sizeLimit, const L_Terrain& terrain)
{
	m_grid = grid.GetBits();
	m_roadblocks = roadblocks;
	m_sizeLimit = sizeLimit;
	m_columns = terrain.GetCellColumns();
	m_rows = terrain.GetCellRows();
	m_spacing = terrain.GetSpacing();
	m_shape = terrain.GetShapeStamp();
	m_valid = true;
}

void RegionSource::Forget()
{
	// This alone makes Matches and IsOnSurface return false, so the sizes and stamp can stay as
	// they are.
	m_valid = false;
	m_grid.Free();
	m_roadblocks.Free();
}
