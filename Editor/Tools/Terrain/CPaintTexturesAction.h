// "Paint Textures": one tick of the texture brush. The tile corners under the brush (or the
// selected ones) take the paint letter, the painter fixes their neighbours and retextures the
// touched tiles; Undo writes every old letter and texture back and reselects the letter. A
// tick whose fix-up fails leaves the terrain as it was but is still recorded.
#pragma once

#include "CBrushFootprint.h"
#include "CHistoryEntry.h"
#include "PaintTerrainTextures.h"

#include <cstdint>
#include <vector>

class CWedDoc;

class CPaintTexturesAction final : public CHistoryEntry
{
public:
	static constexpr int32_t Category = 6;

	CPaintTexturesAction();

	void Capture(CWedDoc& document); // the footprint and the document's paint letter
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override;

	uint8_t GetPaintLetter() const { return m_letter; }
	const std::vector<TextureUndoRecord>& GetRecords() const { return m_records; }
	bool Painted() const { return m_painted; } // the last Do's fix-up succeeded

private:
	bool Restore();

	CBrushFootprint m_footprint;
	uint8_t m_letter = 0;
	std::vector<TextureUndoRecord> m_records;
	bool m_painted = false;
};
