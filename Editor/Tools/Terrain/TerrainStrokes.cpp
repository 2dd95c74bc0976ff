/*
 * Turns one tick of a terrain tool into an undoable action, and holds the dropper and the refresh
 * that follows a height stroke. The Record functions differ only in the action type and the
 * parameters they pass to its Capture; the shared template does the rest.
 */
#include "TerrainStrokes.h"

#include "CLakeManager.h"
#include "CPaintTexturesAction.h"
#include "CPaintVertexColorAction.h"
#include "CSmoothVertexColorAction.h"
#include "CWedDoc.h"
#include "EditableTerrain.h"
#include "DocumentObserver.h"
#include "DocumentStrings.h"
#include "L_Terrain.h"
#include "MessagePresenter.h"
#include "TerrainHeightActions.h"

#include <memory>

namespace
{
// Capture must precede Do, which works from the captured state. The history receives the bare
// pointer by release, so the action must not be used here afterwards; an exception before that
// point frees it and leaves the history without an entry.
template <typename Action, typename... Parameters>
void Record(CWedDoc& document, bool merge, Parameters... parameters)
{
	auto action = std::make_unique<Action>();
	action->Capture(document, parameters...);
	action->Do();
	document.GetHistory().AddHistoryEntry(action.release(), merge);
}
} // namespace

void RecordPaintHeight(CWedDoc& document, bool raise, bool merge)
{
	Record<CPaintHeightAction>(document, merge, raise);
}

void RecordSmoothTerrain(CWedDoc& document, int32_t centreWeight, bool merge)
{
	Record<CSmoothTerrainAction>(document, merge, centreWeight);
}

void RecordRoughenTerrain(CWedDoc& document, float amount, bool merge)
{
	// Picks the Capture that seeds from the clock, so each recorded tick takes its own seed.
	Record<CRoughenTerrainAction>(document, merge, amount);
}

void RecordFlattenTerrain(CWedDoc& document, float target, bool merge)
{
	Record<CFlattenTerrainAction>(document, merge, target);
}

void RecordMoveSelectedVerts(CWedDoc& document, float delta, bool fine, bool merge)
{
	Record<CMoveSelectedVertsAction>(document, merge, delta, fine);
}

void RecordPaintTextures(CWedDoc& document, bool merge)
{
	Record<CPaintTexturesAction>(document, merge);
}

void RecordPaintVertexColor(CWedDoc& document, bool white, bool merge)
{
	Record<CPaintVertexColorAction>(document, merge, white);
}

void RecordSmoothVertexColor(CWedDoc& document, int32_t centreWeight, bool merge)
{
	Record<CSmoothVertexColorAction>(document, merge, centreWeight);
}

bool PickPaintColor(CWedDoc& document, float x, float y)
{
	const L_Terrain* terrain = EditableTerrain(&document);
	if (terrain == nullptr)
		return false;
	uint32_t column = 0, row = 0;
	terrain->WorldToNearestVertex(x, y, column, row);
	// The nearest vertex can lie outside the grid, so it is checked before the colour is read. The
	// indices are unsigned and need only the upper bound.
	if (column >= terrain->GetWidth() || row >= terrain->GetHeightInVertices())
		return false;
	L_Color color;
	terrain->GetDiffuseColor(column, row, color);
	// The terrain's colour has red and blue the other way round from the paint colour.
	document.SetPaintColor(color.SwapRedBlue());
	return true;
}

void RefreshAfterHeightStroke(CWedDoc& document)
{
	// The lakes are refreshed only on a terrain that has been created; the steps below run either
	// way.
	if (L_Terrain* terrain = document.IsWorldLoaded() ? document.GetWorld().GetTerrain() : nullptr; terrain != nullptr && terrain->IsCreated())
		document.GetLakes().RefreshAllLakes(*terrain);
	// Asked after the refresh, so that a lake that failed in it is reported with this stroke.
	if (document.GetLakes().TakeBodyFailure())
		PresentMessage(LakeNoSurfaceMessage, EditorMessageCaption, MB_OK | MB_ICONWARNING);
	document.RefreshPassabilityLayers();
	document.RefreshPassabilityLayer(document.GetShownPassabilityLayer());
	if (DocumentObserver* observer = document.GetObserver())
		observer->RefreshMinimap();
}
