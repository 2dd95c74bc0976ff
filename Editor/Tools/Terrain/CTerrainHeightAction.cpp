#include "CTerrainHeightAction.h"

#include "CReseatIndex.h"
#include "CWedDoc.h"
#include "EditableTerrain.h"
#include "L_Terrain.h"

#include <algorithm>
#include <utility>

namespace
{
// The selection the last action captured: the ticks of a stroke share it while the designer's
// selection stays the same, so a large selection is not copied on every tick.
std::weak_ptr<const CVertexSelection> g_lastCapturedSelection;

std::shared_ptr<const CVertexSelection> ShareSelection(const CVertexSelection& selection)
{
	std::shared_ptr<const CVertexSelection> shared = g_lastCapturedSelection.lock();
	if (shared == nullptr || shared->GetGeneration() != selection.GetGeneration() ||
		shared->GetBitCount() != selection.GetBitCount())
	{
		shared = std::make_shared<const CVertexSelection>(selection);
		g_lastCapturedSelection = shared;
	}
	return shared;
}

// A stroke's entry undone or redone walks every tick: the patches each tick dirtied are
// refilled once, after the last tick, instead of at every tick.
class StrokeRefillHold
{
public:
	StrokeRefillHold(CWedDoc* document, bool stroke)
		: m_context(document != nullptr && stroke ? &document->GetEditContext() : nullptr)
	{
		if (m_context != nullptr)
			m_context->HoldRefills();
	}
	~StrokeRefillHold()
	{
		if (m_context != nullptr)
			m_context->ReleaseRefills();
	}
	StrokeRefillHold(const StrokeRefillHold&) = delete;
	StrokeRefillHold& operator=(const StrokeRefillHold&) = delete;

private:
	CTerrainEditContext* m_context;
};
} // namespace

CTerrainHeightAction::CTerrainHeightAction(const char* name, int32_t category, bool keepsBrush)
	: m_lakeRepair(MakeTerrainLakeRepair()), m_keepsBrush(keepsBrush)
{
	SetName(L_String(name));
	SetCategory(category);
}

CTerrainHeightAction::~CTerrainHeightAction() = default;

void CTerrainHeightAction::CaptureCommon(CWedDoc& document)
{
	SetDocument(&document);
	m_footprint = document.GetFootprint();
	m_touchedLakes = document.GetTouchedLakes();
	m_selection = ShareSelection(document.GetVertexSelection());
	if (m_keepsBrush)
		m_brush = document.GetBrush();
}

bool CTerrainHeightAction::Enter(CWedDoc& document)
{
	if (EditableTerrain(&document) == nullptr)
		return false;
	document.GetFootprint() = m_footprint;
	document.GetTouchedLakes() = m_touchedLakes;
	// Equal stamps mean equal selections: nothing to put in place.
	CVertexSelection& designer = document.GetVertexSelection();
	m_swapped = designer.GetGeneration() != m_selection->GetGeneration();
	if (m_swapped)
	{
		m_designerSelection = *m_selection;
		std::swap(designer, m_designerSelection);
	}
	return true;
}

void CTerrainHeightAction::Leave(CWedDoc& document)
{
	if (m_swapped)
	{
		std::swap(document.GetVertexSelection(), m_designerSelection);
		m_designerSelection.Free();
		m_swapped = false;
	}
}

void CTerrainHeightAction::ChangeVertex(L_Terrain& terrain, int32_t column, int32_t row, float height)
{
	const uint32_t index = uint32_t(column) + uint32_t(row) * terrain.GetWidth();
	m_heights.push_back(terrain.GetVertexHeight(index));
	m_indices.push_back(index);
	terrain.SetHeightByIndex(index, ClampHeight(height));
}

void CTerrainHeightAction::ReserveChanges(size_t count)
{
	m_heights.reserve(count);
	m_indices.reserve(count);
}

void CTerrainHeightAction::ChangeWholeGrid(L_Terrain& terrain)
{
	// The heights' indices are their places: no list of them is kept.
	m_wholeGrid = true;
	m_heights.resize(terrain.GetVertexCount());
}

void CTerrainHeightAction::Rebuild(CWedDoc& document, const L_Terrain::RowHeightEdit& edit)
{
	document.GetEditContext().RebuildDirty(edit);
}

void CTerrainHeightAction::DropPlacedThings(CWedDoc& document)
{
	L_Terrain& terrain = *document.GetWorld().GetTerrain();
	// The catalogue re-seats only what stands on the vertices changed; their rectangle is
	// widened by one, since the planes of the cells around a vertex changed with it.
	if (m_wholeGrid)
	{
		const TerrainVertexRect everything{0, 0, terrain.GetCellColumns(), terrain.GetCellRows()};
		document.GetCatalog().DropItemsToTerrain(terrain, std::span<const TerrainVertexRect>(&everything, 1));
	}
	else if (!m_indices.empty())
	{
		const uint32_t perRow = terrain.GetWidth();
		TerrainVertexRect edited{UINT32_MAX, UINT32_MAX, 0, 0};
		for (uint32_t index : m_indices)
		{
			const uint32_t column = index % perRow, row = index / perRow;
			edited.firstColumn = std::min(edited.firstColumn, column);
			edited.firstRow = std::min(edited.firstRow, row);
			edited.lastColumn = std::max(edited.lastColumn, column);
			edited.lastRow = std::max(edited.lastRow, row);
		}
		edited.firstColumn = edited.firstColumn > 0 ? edited.firstColumn - 1 : 0;
		edited.firstRow = edited.firstRow > 0 ? edited.firstRow - 1 : 0;
		edited.lastColumn = std::min(edited.lastColumn + 1, terrain.GetCellColumns());
		edited.lastRow = std::min(edited.lastRow + 1, terrain.GetCellRows());
		document.GetCatalog().DropItemsToTerrain(terrain, std::span<const TerrainVertexRect>(&edited, 1));
	}
	document.GetSounds().DropToTerrain(terrain);
	document.GetPointLights().DropToTerrain(terrain);
}

bool CTerrainHeightAction::Do()
{
	CWedDoc* document = GetDocument();
	const StrokeRefillHold hold(document, GetSubActionCount() != 0);
	if (EditableTerrain(document) == nullptr || !Enter(*document))
		return false;
	CTerrainEditContext& context = document->GetEditContext();
	context.ClearDirtyPatches();
	context.ClearDirtyVertices();
	m_heights.clear();
	m_indices.clear();
	m_wholeGrid = false;
	if (!ChangeHeights(*document->GetWorld().GetTerrain()))
	{
		Leave(*document);
		return false;
	}
	// Marked once the kind is done, in the order it changed them; a whole-map edit marks the
	// whole grid at once.
	if (m_wholeGrid)
		context.MarkWholeGridDirty();
	else
		context.MarkVerticesDirty(m_indices);
	bool moveSelected = false, selectionUsed = false;
	LakeRepairFlags(moveSelected, selectionUsed);
	m_lakeRepair->Capture(*document, moveSelected, selectionUsed);
	if (!m_lakeRepair->Do())
	{
		Leave(*document);
		return false;
	}
	context.SaveDirtySets(m_snapshot);
	// The sweep calls the edit for rows of several bands at once: each call keeps only its own
	// row's old heights, in their places.
	if (m_wholeGrid)
		Rebuild(*document,
			[this](uint32_t first, std::span<float> heights)
			{
				const size_t count = first < m_heights.size() ? std::min(heights.size(), m_heights.size() - first) : 0;
				std::copy_n(heights.begin(), count, m_heights.begin() + first);
				NewHeights(heights.first(count));
			});
	else
		Rebuild(*document);
	DropPlacedThings(*document);
	document->SetModifiedFlag(true);
	Leave(*document);
	DoChildren();
	return true;
}

bool CTerrainHeightAction::Undo()
{
	const StrokeRefillHold hold(GetDocument(), GetSubActionCount() != 0);
	UndoChildren();
	CWedDoc* document = GetDocument();
	if (EditableTerrain(document) == nullptr || !Enter(*document))
		return false;
	if (!m_lakeRepair->Undo())
	{
		Leave(*document);
		return false;
	}
	if (m_wholeGrid)
	{
		document->GetEditContext().RestoreDirtySets(m_snapshot);
		Rebuild(*document,
			[this](uint32_t first, std::span<float> heights)
			{
				for (size_t k = 0; k < heights.size() && first + k < m_heights.size(); ++k)
					heights[k] = m_heights[first + k];
			});
	}
	else
	{
		L_Terrain& terrain = *document->GetWorld().GetTerrain();
		const uint32_t vertices = terrain.GetVertexCount();
		for (size_t n = 0; n < m_indices.size(); ++n)
			if (m_indices[n] < vertices)
				terrain.SetHeightByIndex(m_indices[n], m_heights[n]);
		document->GetEditContext().RestoreDirtySets(m_snapshot);
		Rebuild(*document);
	}
	if (m_keepsBrush)
		document->GetBrush() = m_brush;
	document->SetModifiedFlag(true);
	Leave(*document);
	DropPlacedThings(*document);
	return true;
}

uint32_t CTerrainHeightAction::CommonListWords() const
{
	return uint32_t(m_touchedLakes.size()) + 5 * SelectionEntries() + SelectionWords() + GetSubActionCount() +
		uint32_t(m_heights.size() + GetStoredIndexCount()) + m_snapshot.PatchCount() + m_snapshot.patchWords +
		m_snapshot.CellCount() + m_snapshot.VertexCount() + 2 * m_snapshot.vertexWords;
}
