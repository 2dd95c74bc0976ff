// "Smooth Vertex Color": one tick of the colour smoother. Every vertex under the brush takes
// the weighted mean of its colour (the centre weight) and its eight neighbours' (1 each), row
// by row, each result seen by the vertices after it; the result is always opaque.
#pragma once

#include "CBrushFootprint.h"
#include "CEditBrush.h"
#include "CHistoryEntry.h"
#include "CTerrainEditContext.h"

#include <cstdint>
#include <vector>

class CWedDoc;

class CSmoothVertexColorAction final : public CHistoryEntry
{
public:
	static constexpr int32_t Category = 8;

	CSmoothVertexColorAction();

	// centreWeight: (1 - strength) x 100, truncated.
	void Capture(CWedDoc& document, int32_t centreWeight);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override;

private:
	CBrushFootprint m_footprint;
	int32_t m_centreWeight = 0;
	CEditBrush m_brush;
	uint32_t m_selectionEntries = 0, m_selectionWords = 0; // what the designer had selected
	std::vector<uint32_t> m_colors;
	std::vector<uint32_t> m_indices;
	CTerrainDirtySnapshot m_snapshot;
};
