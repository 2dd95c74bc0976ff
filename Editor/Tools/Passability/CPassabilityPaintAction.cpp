/*
 * Turns one brush footprint into bit changes in a passability mask and can take exactly those
 * changes back. Capture copies the footprint, shown layer and value out of the document, so later
 * changes there don't alter the dab. Do walks the footprint, flips the bits that differ and
 * records them in m_changed; Undo walks that record.
 */
#include "CPassabilityPaintAction.h"

#include "CWedDoc.h"
#include "L_Terrain.h"

CPassabilityPaintAction::CPassabilityPaintAction(const char* name, PassabilityMask mask) : m_mask(mask)
{
	SetName(L_String(name));
	SetCategory(mask == PassabilityMask::Roadblock ? RoadblockCategory : LayerCategory);
}

void CPassabilityPaintAction::Capture(CWedDoc& document, uint8_t value)
{
	SetDocument(&document);
	m_footprint = document.GetFootprint();
	m_changed.Clear();
	m_layer = document.GetShownPassabilityLayer();
	m_value = value;
}

// The roadblock mask belongs to the world, so it is chosen before the layer test and works even
// when no layer is shown (m_layer is -1).
L_BitArray* CPassabilityPaintAction::FindMask() const
{
	World& world = GetDocument()->GetWorld();
	if (m_mask == PassabilityMask::Roadblock)
		return world.GetRoadblockMask();
	if (m_layer < 0)
		return nullptr;
	return m_mask == PassabilityMask::Allow ? world.GetLayerAllowMask(uint32_t(m_layer))
											: world.GetLayerForceOpenMask(uint32_t(m_layer));
}

void CPassabilityPaintAction::RefreshDisplay() const
{
	CWedDoc& document = *GetDocument();
	if (m_mask == PassabilityMask::Roadblock)
		document.RefreshRoadblockDisplay();
	else
		document.RefreshPassabilityLayer(document.GetShownPassabilityLayer());
}

bool CPassabilityPaintAction::Do()
{
	CWedDoc* document = GetDocument();
	const L_Terrain* terrain = document != nullptr ? document->GetWorld().GetTerrain() : nullptr;
	if (terrain == nullptr || !terrain->IsCreated() || m_footprint.IsEmpty())
		return false;
	document->GetEditContext().ClearDirtyPatches();
	L_BitArray* mask = FindMask();
	if (mask == nullptr)
		return false;

	const int32_t width = int32_t(terrain->GetCellColumns()), height = int32_t(terrain->GetCellRows());
	const bool wanted = WantedBit();
	m_changed.Clear();
	auto paint = [&](const FootprintVertex& record)
	{
		// The far column and row of vertices have no cell.
		if (record.column < 0 || record.row < 0 || record.column >= width || record.row >= height)
			return;
		// Cells are stored row by row: with 100 cell columns, column 3 of row 2 is bit 3 + 2 * 100
		// = 203.
		const uint32_t cell = uint32_t(record.column + record.row * width);
		// Skipping cells that already hold the wanted bit keeps m_changed to real flips, which
		// Undo relies on. A cell that comes up twice is recorded once, since the first visit has
		// set it.
		if (cell >= mask->GetBitCount() || mask->Test(cell) == wanted)
			return;
		mask->Set(cell, wanted);
		m_changed.Append(record);
	};
	const CVertexSelection& selection = document->GetVertexSelection();
	if (!selection.IsEmpty())
	{
		// With a vertex selection, only selected vertices that also lie in the footprint are
		// painted.
		for (const FootprintVertex& selected : selection.GetList())
			if (CountVertexRecord(m_footprint.GetCount(), m_footprint.GetRecords(), selected))
				paint(selected);
	}
	else
	{
		for (uint32_t index = 0; index < m_footprint.GetCount(); ++index)
			paint(m_footprint[index]);
	}

	RefreshDisplay();
	document->SetModifiedFlag(true);
	DoChildren();
	return true;
}

bool CPassabilityPaintAction::Undo()
{
	UndoChildren();
	CWedDoc* document = GetDocument();
	const L_Terrain* terrain = document != nullptr ? document->GetWorld().GetTerrain() : nullptr;
	if (terrain == nullptr || !terrain->IsCreated())
		return false;
	L_BitArray* mask = FindMask();
	if (mask == nullptr)
		return false;
	document->GetEditContext().ClearDirtyPatches();
	const int32_t width = int32_t(terrain->GetCellColumns());
	// Each recorded cell was flipped to the wanted bit, so its old value is the opposite one and
	// need not be stored. Painting impassability (value 1) wants false, so its undo sets true.
	const bool restored = !WantedBit();
	for (uint32_t index = 0; index < m_changed.GetCount(); ++index)
		mask->Set(uint32_t(m_changed[index].column + m_changed[index].row * width), restored);
	RefreshDisplay();
	document->SetModifiedFlag(true);
	return true;
}
