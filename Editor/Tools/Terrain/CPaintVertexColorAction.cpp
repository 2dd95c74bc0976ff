/*
 * Blends terrain vertex colours towards a captured paint colour, storing enough to replay or
 * reverse the tick. Capture must run first, since Do and Undo work from its copies of the
 * footprint, colour, brush and selection. Do fills the parallel lists of old colours and indices
 * along with a patch snapshot, and Undo hands all three to the shared colour undo.
 */
#include "CPaintVertexColorAction.h"

#include "CWedDoc.h"
#include "EditableTerrain.h"
#include "VertexColorEdit.h"
#include "L_Color.h"

namespace
{
// The fixed part of the size the history charges for an entry of this kind.
constexpr uint32_t FixedSize = 18072;
constexpr float SelectedWeight = 1.0f;
} // namespace

CPaintVertexColorAction::CPaintVertexColorAction()
{
	SetName(L_String("Paint Vertex Color"));
	SetCategory(Category);
}

uint32_t CPaintVertexColorAction::TargetColor(uint32_t paintColor)
{
	// The red and blue bytes trade places: 0x00FF8040 has red 0x40, green 0x80 and blue 0xFF, and
	// becomes 0xFF4080FF.
	const uint32_t red = paintColor & 0xFF, green = (paintColor >> 8) & 0xFF, blue = (paintColor >> 16) & 0xFF;
	return 0xFF000000u | red << 16 | green << 8 | blue;
}

void CPaintVertexColorAction::Capture(CWedDoc& document, bool white)
{
	SetDocument(&document);
	m_footprint = document.GetFootprint();
	m_paintColor = white ? White : document.GetPaintColor();
	m_brush = document.GetBrush();
	m_selected.clear();
	// When no selected vertex lies under the brush the list stays empty, and Do then paints the
	// whole footprint.
	for (const FootprintVertex& selected : document.GetVertexSelection().GetList())
		if (CountVertexRecord(m_footprint.GetCount(), m_footprint.GetRecords(), selected))
			m_selected.push_back(selected);
}

bool CPaintVertexColorAction::Do()
{
	CWedDoc* document = GetDocument();
	L_Terrain* terrain = EditableTerrain(document);
	if (terrain == nullptr)
		return false;
	CTerrainEditContext& context = document->GetEditContext();
	context.ClearDirtyPatches();
	m_colors.clear();
	m_indices.clear();
	const L_Color target(TargetColor(m_paintColor));
	auto paint = [&](const FootprintVertex& record, float weight)
	{
		// A negative vertex number wraps to a huge index, so this one comparison rejects it too.
		const uint32_t index = uint32_t(record.vertex);
		if (index >= terrain->GetVertexCount())
			return;
		const L_Color old = terrain->GetVertex(index)->diffuse;
		m_colors.push_back(old.value);
		m_indices.push_back(index);
		L_Color towards, blended;
		// The two blends multiply: weight 0.5 and rate 0.5 move the colour a quarter of the way to
		// the target.
		L_Color::Lerp(towards, old, target, weight);
		L_Color::Lerp(blended, old, towards, m_brush.rate);
		terrain->SetDiffuseColor(index, blended);
		context.MarkPatchesDirty(uint32_t(record.column), uint32_t(record.row));
	};
	if (!m_selected.empty())
		for (const FootprintVertex& selected : m_selected)
			paint(selected, SelectedWeight);
	else if (m_footprint.IsEmpty())
		return false;
	else
		for (uint32_t n = 0; n < m_footprint.GetCount(); ++n)
			paint(m_footprint[n], m_footprint[n].weight);
	context.SaveDirtySets(m_snapshot);
	RebuildColoredPatches(context);
	document->SetModifiedFlag(true);
	DoChildren();
	return true;
}

bool CPaintVertexColorAction::Undo()
{
	// Children ran last in Do, so they are undone first.
	UndoChildren();
	CWedDoc* document = GetDocument();
	if (!UndoVertexColorEdit(*document, m_footprint, m_indices, m_colors, m_snapshot))
		return false;
	document->SetPaintColor(m_paintColor);
	document->GetBrush() = m_brush;
	document->SetModifiedFlag(true);
	return true;
}

uint32_t CPaintVertexColorAction::GetSize() const
{
	return FixedSize + 4 * (uint32_t(m_indices.size() + m_colors.size()) + GetSubActionCount() + m_brush.width * m_brush.height + m_snapshot.PatchCount() + m_snapshot.patchWords);
}
