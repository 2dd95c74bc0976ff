// What the five terrain height actions share ("Paint Height", "Smooth Terrain", "Roughen
// Terrain", "Flatten Terrain", "Move Selected Verts"): each captures the brush footprint, the
// touched lakes and the vertex selection when it is made, stores the old height of every
// vertex it changes, keeps a lake repair as its child, and after every Do or Undo rebuilds the
// changed patches and lets placed things follow the ground. The kinds only choose the
// vertices and their new heights.
#pragma once

#include "CBrushFootprint.h"
#include "CEditBrush.h"
#include "CHistoryEntry.h"
#include "CTerrainEditContext.h"
#include "CVertexSelection.h"
#include "TerrainLakeRepair.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class L_Terrain;

class CTerrainHeightAction : public CHistoryEntry
{
public:
	static constexpr float MinHeight = -60.0f;
	static constexpr float MaxHeight = 60.0f;

	~CTerrainHeightAction() override;

	// Do puts the captured footprint, lakes and selection in place, changes the heights,
	// repairs the lakes, rebuilds what changed, lets placed things follow and puts the
	// designer's selection back; false (with the designer's selection back) when the document
	// has no world, the footprint is empty or the lake repair fails.
	bool Do() override;
	// Writes the old heights back and rebuilds exactly what Do rebuilt. The entry of a stroke,
	// undone or redone with its ticks, fills each patch's buffers once, after the last tick.
	bool Undo() override;

	// What was captured, and what the last Do stored.
	const CBrushFootprint& GetFootprint() const { return m_footprint; }
	const std::vector<float>& GetStoredHeights() const { return m_heights; }
	// The vertex of each stored height; none are kept for an edit of the whole grid, whose
	// heights are stored in index order.
	const std::vector<uint32_t>& GetStoredIndices() const { return m_indices; }
	size_t GetStoredIndexCount() const { return m_wholeGrid ? m_heights.size() : m_indices.size(); }

protected:
	CTerrainHeightAction(const char* name, int32_t category, bool keepsBrush);

	// The document's footprint, touched lakes and selection (and brush, for the kinds that
	// keep it).
	void CaptureCommon(CWedDoc& document);

	// The kind's change through ChangeVertex. False when there was nothing to change with.
	virtual bool ChangeHeights(L_Terrain& terrain) = 0;
	// The flags the lake repair captures with.
	virtual void LakeRepairFlags(bool& moveSelected, bool& selectionUsed) const = 0;

	// Visits the vertices a brush kind changes: the selected vertices under the footprint, in
	// selection order, or without a selection every footprint record.
	template <typename Visit>
	void VisitBrushedVertices(Visit&& visit) const;
	// Stores the vertex's old height and writes the new one, clamped; Do marks the changed
	// vertices dirty after the kind's change.
	void ChangeVertex(L_Terrain& terrain, int32_t column, int32_t row, float height);
	// Room for the old heights of that many vertices, so that a large change stores them
	// without growing its lists again and again.
	void ReserveChanges(size_t count);
	// For a kind whose change reaches every vertex of the grid, each new height made from the
	// old one alone (NewHeights, a row at a time): the heights change, and the old ones are
	// stored in index order (with no list of indices), in the rebuild's sweep over the grid
	// instead of in a walk of their own.
	void ChangeWholeGrid(L_Terrain& terrain);
	// Each old height replaced by its new one, clamped.
	virtual void NewHeights(std::span<float>) const {}
	static float ClampHeight(float height) { return std::clamp(height, MinHeight, MaxHeight); }

	bool HasSelection() const { return m_selection != nullptr && !m_selection->IsEmpty(); }
	const CVertexSelection& GetSelection() const { return *m_selection; }
	const CEditBrush& GetBrushCopy() const { return m_brush; }
	// The parts of GetSize every kind shares: the lists and bit arrays each kind keeps.
	uint32_t CommonListWords() const;
	uint32_t SelectionEntries() const { return m_selection != nullptr ? m_selection->GetCount() : 0; }
	uint32_t SelectionWords() const { return m_selection != nullptr ? m_selection->GetBits().GetWordCount() : 0; }
	uint32_t SavedBitWords() const { return m_snapshot.patchWords + 2 * m_snapshot.vertexWords; }
	uint32_t LakeRepairSize() const { return m_lakeRepair->GetSize(); }
	const CTerrainDirtySnapshot& GetSnapshot() const { return m_snapshot; }
	const std::vector<uint32_t>& GetLakes() const { return m_touchedLakes; }

private:
	// Puts the captured footprint and lakes into the document and the captured selection in
	// the designer's place; Leave puts the designer's back.
	bool Enter(CWedDoc& document);
	void Leave(CWedDoc& document);
	void Rebuild(CWedDoc& document, const L_Terrain::RowHeightEdit& edit = {});
	void DropPlacedThings(CWedDoc& document);

	CBrushFootprint m_footprint;
	std::vector<uint32_t> m_touchedLakes;
	// Shared between the ticks of a stroke while the designer's selection stays the same.
	std::shared_ptr<const CVertexSelection> m_selection;
	CVertexSelection m_designerSelection; // the designer's, aside while the action runs
	bool m_swapped = false;
	std::vector<float> m_heights; // old heights, in the order Do changed them
	std::vector<uint32_t> m_indices;
	bool m_wholeGrid = false; // ChangeWholeGrid: every vertex, in index order
	CTerrainDirtySnapshot m_snapshot;
	std::unique_ptr<CTerrainLakeRepair> m_lakeRepair;
	bool m_keepsBrush;
	CEditBrush m_brush;
};

template <typename Visit>
void CTerrainHeightAction::VisitBrushedVertices(Visit&& visit) const
{
	if (!HasSelection())
	{
		for (uint32_t index = 0; index < m_footprint.GetCount(); ++index)
			visit(m_footprint[index]);
		return;
	}
	// The footprint's rectangle first, so that only selected vertices near the brush pay for
	// the search through the footprint.
	int32_t lowColumn = INT32_MAX, lowRow = INT32_MAX, highColumn = INT32_MIN, highRow = INT32_MIN;
	for (uint32_t index = 0; index < m_footprint.GetCount(); ++index)
	{
		const FootprintVertex& record = m_footprint[index];
		lowColumn = record.column < lowColumn ? record.column : lowColumn;
		highColumn = record.column > highColumn ? record.column : highColumn;
		lowRow = record.row < lowRow ? record.row : lowRow;
		highRow = record.row > highRow ? record.row : highRow;
	}
	for (const FootprintVertex& selected : m_selection->GetList())
		if (selected.column >= lowColumn && selected.column <= highColumn && selected.row >= lowRow &&
			selected.row <= highRow && CountVertexRecord(m_footprint.GetCount(), m_footprint.GetRecords(), selected))
			visit(selected);
}
