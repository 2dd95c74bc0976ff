/*
 * Smooths vertex colours under the brush with a 3 by 3 kernel, writing straight into the terrain
 * as it goes. Capture copies the footprint, centre weight and brush; Do computes from the first
 * two, while the brush serves Undo and the size estimate. Each Do refills the old colours, indices
 * and dirty snapshot that Undo needs to restore the terrain and rebuild its patches.
 */
#include "CSmoothVertexColorAction.h"

#include "CWedDoc.h"
#include "EditableTerrain.h"
#include "VertexColorEdit.h"
#include "L_Color.h"

#include <algorithm>

namespace
{
constexpr uint32_t FixedSize = 18072;
constexpr float ByteScale = 1.0f / 255.0f;
} // namespace

CSmoothVertexColorAction::CSmoothVertexColorAction()
{
	SetName(L_String("Smooth Vertex Color"));
	SetCategory(Category);
}

void CSmoothVertexColorAction::Capture(CWedDoc& document, int32_t centreWeight)
{
	SetDocument(&document);
	m_footprint = document.GetFootprint();
	m_centreWeight = centreWeight;
	m_brush = document.GetBrush();
	// Only the selection's sizes are kept, for GetSize; Do smooths the footprint whatever is
	// selected.
	m_selectionEntries = document.GetVertexSelection().GetCount();
	m_selectionWords = document.GetVertexSelection().GetBits().GetWordCount();
}

bool CSmoothVertexColorAction::Do()
{
	CWedDoc* document = GetDocument();
	L_Terrain* terrain = EditableTerrain(document);
	if (terrain == nullptr)
		return false;
	document->GetFootprint() = m_footprint;
	CTerrainEditContext& context = document->GetEditContext();
	context.ClearDirtyPatches();
	context.ClearDirtyVertices();
	// A redo records the old colours afresh, so the lists must not keep entries from the previous
	// run.
	m_colors.clear();
	m_indices.clear();
	if (m_footprint.IsEmpty())
		return false;
	const int32_t columns = int32_t(terrain->GetWidth()), rows = int32_t(terrain->GetHeightInVertices());
	// The eight neighbours weigh 1 each, so the kernel sums to the centre weight plus 8. A weight
	// of 50 divides by 58: a full red vertex among black ones keeps 50/58, about 0.86, of its red.
	const float divisor = float(m_centreWeight) + 8.0f;
	for (uint32_t n = 0; n < m_footprint.GetCount(); ++n)
	{
		const FootprintVertex& record = m_footprint[n];
		if (record.column < 0 || record.row < 0 || record.column >= columns || record.row >= rows)
			continue;
		const uint32_t index = uint32_t(record.column + record.row * columns);
		const L_Color own = terrain->GetVertex(index)->diffuse;
		// The old colour is stored before the write below, paired by position with its index.
		m_colors.push_back(own.value);
		m_indices.push_back(index);
		float red = 0.0f, green = 0.0f, blue = 0.0f;
		for (int32_t dy = -1; dy <= 1; ++dy)
			for (int32_t dx = -1; dx <= 1; ++dx)
			{
				const int32_t column = record.column + dx, row = record.row + dy;
				// Off the grid a neighbour counts with the vertex's own colour.
				const bool inside = column >= 0 && row >= 0 && column < columns && row < rows;
				const L_Color color = inside ? terrain->GetVertex(uint32_t(column + row * columns))->diffuse : own;
				const float kernel = dx == 0 && dy == 0 ? float(m_centreWeight) : 1.0f;
				red += kernel * float(color.GetRed()) * ByteScale;
				green += kernel * float(color.GetGreen()) * ByteScale;
				blue += kernel * float(color.GetBlue()) * ByteScale;
			}
		// A centre weight of -8 cancels the neighbours' sum; the vertex then turns black instead
		// of dividing by zero.
		if (divisor == 0.0f)
			red = green = blue = 0.0f;
		else
		{
			red /= divisor;
			green /= divisor;
			blue /= divisor;
		}
		terrain->SetDiffuseColor(
			index, L_Color(std::clamp(red, 0.0f, 1.0f), std::clamp(green, 0.0f, 1.0f), std::clamp(blue, 0.0f, 1.0f), 1.0f));
		context.MarkPatchesDirty(uint32_t(record.column), uint32_t(record.row));
		context.MarkVertexDirty(uint32_t(record.column), uint32_t(record.row));
	}
	context.SaveDirtySets(m_snapshot);
	RebuildColoredPatches(context);
	document->SetModifiedFlag(true);
	DoChildren();
	return true;
}

bool CSmoothVertexColorAction::Undo()
{
	UndoChildren();
	CWedDoc* document = GetDocument();
	if (!UndoVertexColorEdit(*document, m_footprint, m_indices, m_colors, m_snapshot))
		return false;
	document->GetBrush() = m_brush;
	document->SetModifiedFlag(true);
	return true;
}

uint32_t CSmoothVertexColorAction::GetSize() const
{
	// Everything after the fixed part is counted in four-byte words. A selection entry counts as
	// five, so three selected vertices add 60 bytes.
	return FixedSize + 4 * (uint32_t(m_colors.size() + m_indices.size()) + 5 * m_selectionEntries + GetSubActionCount() + m_selectionWords + m_brush.width * m_brush.height + m_snapshot.PatchCount() + m_snapshot.patchWords);
}
