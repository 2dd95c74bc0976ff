/*
 * Turns mouse ticks in terrain mode into history entries and draws the brush and selection
 * markers. Step dispatches on the current sub-tool and tells the recording functions whether the
 * tick continues a held press. The stroke kind noted while the button is down decides what
 * EndStroke refreshes, whether the release arrives through Step or EndDrag. RegisterTerrainTool
 * connects the tool, the footprint update and the two drawing functions to the view.
 */
#include "CTerrainTool.h"

#include "CLakeManager.h"
#include "CWedDoc.h"
#include "DocumentObserver.h"
#include "L_Matrix.h"
#include "L_Rasterizer.h"
#include "L_Terrain.h"
#include "ShellCommands.h"
#include "TerrainFootprint.h"
#include "TerrainStrokes.h"
#include "TerrainSubTools.h"
#include "UpdateHints.h"
#include "ViewFrame.h"

#include <memory>
#include <vector>

namespace
{
constexpr L_Color FootprintColor{0xFF00FF00u};
constexpr L_Color SelectionColor{0xFFFF0000u};
constexpr float FootprintRadius = 0.75f;
constexpr float SelectionRadius = 1.0f;
// Multiplies SelectionRadius, so a selection marker is drawn with a radius of 0.3 world units.
constexpr float SelectionScale = 0.3f;
// The sphere's latitude bands and segments around.
constexpr uint32_t SphereBands = 6;
constexpr uint32_t SphereSegments = 10;

std::unique_ptr<ViewTool> MakeTerrainTool(ViewToolContext& context)
{
	return std::make_unique<CTerrainTool>(context);
}

// Leaves its own world matrix set in the rasterizer, so the caller has to reset it after the last
// marker.
void DrawMarker(const L_Vector& at, float scale, float radius, L_Color color)
{
	L_Matrix world;
	world.ScaleBy(scale, scale, scale);
	world.SetTranslation(at);
	L_Rasterizer::SetWorldMatrix(world);
	L_Rasterizer::DrawWireSphere(SphereBands, radius, color, SphereSegments, SphereSegments);
}

// Gives null unless the world is loaded and its terrain created, so the drawing functions need
// just one test.
const L_Terrain* TerrainOf(CWedDoc& document)
{
	const L_Terrain* terrain = document.GetWorld().GetTerrain();
	return document.IsWorldLoaded() && terrain != nullptr && terrain->IsCreated() ? terrain : nullptr;
}
} // namespace

void CTerrainTool::Step(const ToolInput& input)
{
	CWedDoc& document = m_context.document;
	m_shiftHeld = input.shift;
	const bool down = input.left, released = !input.left && input.leftBefore;
	// False on the first tick of a press and true while the button stays down, so each press
	// starts a new entry and later ticks can join it.
	const bool merge = input.left && input.leftBefore;
	const float strength = document.GetBrush().rate;
	// Kept until EndStroke, because on the release tick the button is already up and nothing is
	// painted.
	if (down && KindOf(document.GetTerrainSubTool()) != StrokeKind::None)
		m_stroke = KindOf(document.GetTerrainSubTool());
	switch (document.GetTerrainSubTool())
	{
	// Selecting belongs to no stroke kind, so it returns without reaching the stroke end below.
	case SubToolSelectVertices:
		if (down)
			SelectFootprintVertices(document, input.ctrl);
		return;
	case SubToolRaiseHeight:
	case SubToolLowerHeight:
		if (down)
			RecordPaintHeight(document, document.GetTerrainSubTool() == SubToolRaiseHeight, merge);
		break;
	case SubToolSmoothHeight:
		// The centre weight falls as strength rises: strength 0.25 gives 75, and full strength
		// gives 0, which leaves the vertex itself out of the mean.
		if (down)
			RecordSmoothTerrain(document, int32_t((1.0f - strength) * 100.0f), merge);
		break;
	case SubToolRoughenHeight:
		if (down)
			RecordRoughenTerrain(document, document.GetRoughenAmount(), merge);
		break;
	case SubToolPushPullHeight:
		if (down)
			PushPull(input);
		break;
	case SubToolFlattenHeight:
		if (down)
			RecordFlattenTerrain(document, FlattenTarget(input, merge), merge);
		break;
	case SubToolPaintTextures:
		if (down)
			PaintTextures(input);
		break;
	case SubToolPaintColor:
		// Shift turns the brush into a dropper and takes precedence over Ctrl, which otherwise
		// asks for white. The stroke kind is already Surface here, so the release after a pick
		// refreshes the minimap as well.
		if (down && input.shift)
			PickColour(input);
		else if (down)
			RecordPaintVertexColor(document, input.ctrl, merge);
		break;
	case SubToolSmoothColor:
		if (down)
			RecordSmoothVertexColor(document, int32_t((1.0f - strength) * 100.0f), merge);
		break;
	case SubToolDropper:
		if (down)
			PickColour(input);
		return;
	default:
		return;
	}
	// Reached by the sub-tools that break out of the switch, on the first tick with the button up.
	if (released)
		EndStroke();
}

void CTerrainTool::EndDrag()
{
	// The button came up over the sky: no step saw the release.
	EndStroke();
}

// Shape strokes move vertices and Surface strokes change only their look. A new sub-tool that
// records strokes needs a case here, or EndStroke will refresh nothing for it.
CTerrainTool::StrokeKind CTerrainTool::KindOf(int32_t subTool)
{
	switch (subTool)
	{
	case SubToolRaiseHeight:
	case SubToolLowerHeight:
	case SubToolSmoothHeight:
	case SubToolRoughenHeight:
	case SubToolPushPullHeight:
	case SubToolFlattenHeight:
		return StrokeKind::Shape;
	case SubToolPaintTextures:
	case SubToolPaintColor:
	case SubToolSmoothColor:
		return StrokeKind::Surface;
	default:
		return StrokeKind::None;
	}
}

void CTerrainTool::PaintTextures(const ToolInput& input)
{
	// A held button paints again only once the cursor moved to another corner on both axes,
	// so that a still brush does not stack entries.
	const bool pressed = !input.leftBefore;
	if (pressed || (input.hitPoint.x != m_lastPainted.x && input.hitPoint.y != m_lastPainted.y))
	{
		// The press itself starts a fresh entry; later paints of the same hold ask to be merged.
		RecordPaintTextures(m_context.document, !pressed);
		if (DocumentObserver* observer = m_context.document.GetObserver())
			observer->InvalidateView();
	}
	// Updated on every tick, painted or not, so the test above compares with the previous tick.
	// Moving from (8, 8) to (12, 8) and then to (12, 12) paints nothing, while going straight to
	// (12, 12) does.
	m_lastPainted = input.hitPoint;
}

void CTerrainTool::PickColour(const ToolInput& input)
{
	// The views are told only when a colour was really picked.
	if (PickPaintColor(m_context.document, input.hitPoint.x, input.hitPoint.y))
		m_context.hints.UpdateAllViews(nullptr, DropperHintFamily, DropperHintCode);
}

void CTerrainTool::EndStroke()
{
	// The kind is cleared before any refresh, so a second call for the same stroke, from Step or
	// EndDrag, does nothing.
	const StrokeKind stroke = m_stroke;
	m_stroke = StrokeKind::None;
	if (stroke == StrokeKind::None)
		return;
	// Paint changes no shape: only the minimap follows.
	if (stroke == StrokeKind::Shape)
		RefreshAfterHeightStroke(m_context.document);
	else if (DocumentObserver* observer = m_context.document.GetObserver())
		observer->RefreshMinimap();
	++m_strokeEnds;
}

void CTerrainTool::PushPull(const ToolInput& input)
{
	// One entry per press, one move per tick: moving the mouse up raises the selection.
	CWedDoc& document = m_context.document;
	const float strength = document.GetBrush().rate;
	// Only the sign of the mouse movement counts, not its distance: with strength 0.5, moving up
	// by 1 or by 20 both give +0.5. A tick without vertical movement still records, with a delta
	// of 0.
	const float delta = input.dy < 0 ? strength : input.dy > 0 ? -strength
															   : 0.0f;
	RecordMoveSelectedVerts(document, delta, input.shift, input.left && input.leftBefore);
}

float CTerrainTool::FlattenTarget(const ToolInput& input, bool merge)
{
	CWedDoc& document = m_context.document;
	// A height constraint wins on every tick. Otherwise the press fixes the target: starting at
	// height 3.5 and dragging over ground at 10 still flattens to 3.5.
	if (document.IsConstrainedToHeight())
		m_flattenTarget = document.GetConstrainHeight();
	else if (!merge)
		m_flattenTarget = input.hitPoint.z;
	return m_flattenTarget;
}

bool CTerrainTool::ShowsBrushFootprint() const
{
	// With Shift held the colour brush picks instead of painting, so no footprint is shown.
	return !(m_shiftHeld && m_context.document.GetTerrainSubTool() == SubToolPaintColor);
}

void RegisterTerrainTool()
{
	RegisterViewTool(ModeTerrain, AnySubMode, &MakeTerrainTool);
	RegisterFootprintUpdate(&UpdateBrushFootprint);
	RegisterViewFramePart(ViewFrameStep::BrushFootprint, &DrawBrushFootprint);
	RegisterViewFramePart(ViewFrameStep::SelectedVertices, &DrawSelectedVertices);
}

void DrawBrushFootprint(CWedDoc& document)
{
	const L_Terrain* terrain = TerrainOf(document);
	const CBrushFootprint& footprint = document.GetFootprint();
	if (terrain == nullptr || footprint.IsEmpty())
		return;
	// The frame step is not tied to this tool, so the mode is checked here; lakes and passability
	// show the footprint too.
	const int32_t mode = document.GetToolMode();
	if (mode != int32_t(ModeTerrain) && mode != int32_t(ModeLakes) && mode != int32_t(ModePassability))
		return;
	if (mode == int32_t(ModeTerrain))
	{
		const int32_t subTool = document.GetTerrainSubTool();
		// Neither of these sub-tools works through the footprint: the dropper reads the hit point
		// and push-pull moves the selection.
		if (subTool == SubToolDropper || subTool == SubToolPushPullHeight)
			return;
	}
	// The lake tools that fill and drain show the brush on the water.
	const bool onWater = mode == int32_t(ModeLakes) && document.GetLakeSubTool() >= 1 && document.GetLakeSubTool() <= 3;
	const float spacing = terrain->GetSpacing();
	for (uint32_t index = 0; index < footprint.GetCount(); ++index)
	{
		const FootprintVertex& record = footprint[index];
		// Written as a negated test so that a NaN weight is skipped along with zero and negative
		// ones.
		if (!(record.weight > 0.0f))
			continue;
		L_Vector at(float(record.column) * spacing, float(record.row) * spacing,
			terrain->GetVertexHeightXY(uint32_t(record.column), uint32_t(record.row)));
		// The marker starts at ground height, so adding the depth lifts it to the water's surface.
		if (onWater)
			at.z += CLakeManager::GetWaterDepthAt(at.x, at.y);
		// Marker size follows the weight: at spacing 4, weight 1 gives scale 2 and a radius of
		// 1.5, and weight 0.5 gives half that.
		DrawMarker(at, record.weight * spacing * 0.5f, FootprintRadius, FootprintColor);
	}
	L_Rasterizer::SetWorldMatrix(L_Matrix());
}

void DrawSelectedVertices(CWedDoc& document)
{
	const L_Terrain* terrain = TerrainOf(document);
	if (terrain != nullptr && !document.GetVertexSelection().IsEmpty())
		DrawSelectionMarkers(*terrain, document.GetVertexSelection().GetList());
}

void DrawSelectionMarkers(const L_Terrain& terrain, std::span<const FootprintVertex> selected)
{
	// A whole map selected holds hundreds of thousands of markers: only those the view can show
	// are written, all of them in a few draws. The list keeps its storage from frame to frame.
	static std::vector<L_Vector> shown;
	shown.clear();
	const float spacing = terrain.GetSpacing();
	for (const FootprintVertex& vertex : selected)
	{
		const L_Vector at(float(vertex.column) * spacing, float(vertex.row) * spacing,
			terrain.GetVertexHeightXY(uint32_t(vertex.column), uint32_t(vertex.row)));
		// Tests with the radius actually drawn, 1.0 times 0.3, so a marker partly inside the
		// view's edge is kept.
		if (L_Rasterizer::IsSphereInFrustum(at, SelectionRadius * SelectionScale))
			shown.push_back(at);
	}
	// The gathered positions are already in world space, so the batch needs an identity matrix; a
	// leftover marker matrix would shift and scale them all.
	L_Rasterizer::SetWorldMatrix(L_Matrix());
	L_Rasterizer::DrawWireSpheres(SphereBands, SelectionRadius, SelectionColor, SphereSegments, SphereSegments, SelectionScale, shown);
}
