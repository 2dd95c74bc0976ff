// "Paint Vertex Color": one tick of the colour brush. The vertices under the brush (or the
// selected ones under it) blend towards the paint colour by their brush weight and the brush's
// strength; Undo writes the old colours back and makes the stroke's colour and brush the
// document's again.
#pragma once

#include "CBrushFootprint.h"
#include "CEditBrush.h"
#include "CHistoryEntry.h"
#include "CTerrainEditContext.h"

#include <cstdint>
#include <vector>

class CWedDoc;

class CPaintVertexColorAction final : public CHistoryEntry
{
public:
	static constexpr int32_t Category = 8;
	static constexpr uint32_t White = 0xFFFFFFFFu;

	CPaintVertexColorAction();

	// The footprint, the brush, the selected vertices under the footprint, and the paint colour
	// (red in the low byte), white when Ctrl is held.
	void Capture(CWedDoc& document, bool white);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override;

	// The painted colour as the terrain stores it: 0xAARRGGBB with alpha 255.
	static uint32_t TargetColor(uint32_t paintColor);
	uint32_t GetPaintColor() const { return m_paintColor; }
	const std::vector<uint32_t>& GetStoredIndices() const { return m_indices; }

private:
	CBrushFootprint m_footprint;
	uint32_t m_paintColor = White;
	CEditBrush m_brush;
	// The selected vertices under the footprint when the stroke was made, so that a redo
	// paints the same vertices whatever the selection is then.
	std::vector<FootprintVertex> m_selected;
	std::vector<uint32_t> m_colors; // old colours, in the order Do changed them
	std::vector<uint32_t> m_indices;
	CTerrainDirtySnapshot m_snapshot;
};
