/*
 * Turns brush dabs and clear requests into history entries. Two templates share one sequence:
 * check that the request can be carried out, build the action, capture, run it, then give it to
 * the document's history. The recording functions select the action type and, for painting,
 * whether a shown layer is required. The stroke steps pick a recording function by the document's
 * paint mode, and the release recomputes the layers.
 */
#include "PassabilityStrokes.h"

#include "CPassabilityClearAction.h"
#include "CPassabilityPaintAction.h"
#include "CWedDoc.h"
#include "L_Terrain.h"

#include <memory>

namespace
{
bool HasWorld(CWedDoc& document)
{
	const L_Terrain* terrain = document.GetWorld().GetTerrain();
	return document.IsWorldLoaded() && terrain != nullptr && terrain->IsCreated();
}

// Returns false before building an action, so a refused dab leaves the masks and the history
// alone. A dab that is accepted returns true even if no cell changed.
template <typename Action>
bool RecordPaint(CWedDoc& document, uint8_t value, bool merge, bool needsLayer)
{
	if (!HasWorld(document) || document.GetFootprint().IsEmpty() ||
		(needsLayer && document.GetShownPassabilityLayer() < 0))
		return false;
	auto action = std::make_unique<Action>();
	action->Capture(document, value);
	action->Do();
	// release() gives up the unique_ptr's ownership only here, so an exception in Capture or Do
	// would still free the action.
	document.GetHistory().AddHistoryEntry(action.release(), merge);
	return true;
}

template <typename Action>
bool RecordClear(CWedDoc& document)
{
	const int32_t layer = document.GetShownPassabilityLayer();
	if (!HasWorld(document) || layer < 0)
		return false;
	auto action = std::make_unique<Action>();
	action->Capture(document, layer);
	action->Do();
	document.GetHistory().AddHistoryEntry(action.release(), false);
	return true;
}

void PaintDab(CWedDoc& document, bool ctrl, bool merge)
{
	// The value says paint or erase, not the bit to store: painting impassability with 1 clears
	// the allow bit.
	const uint8_t value = ctrl ? 0 : 1;
	switch (document.GetPassabilityPaintMode())
	{
	case CWedDoc::PaintImpassability:
		RecordPaintImpassability(document, value, merge);
		break;
	case CWedDoc::PaintPassability:
		RecordPaintPassability(document, value, merge);
		break;
	case CWedDoc::PaintRoadblocks:
		RecordPaintRoadblocks(document, value, merge);
		break;
	default:
		break;
	}
}
} // namespace

bool RecordPaintImpassability(CWedDoc& document, uint8_t value, bool merge)
{
	return RecordPaint<CPaintImpassabilityAction>(document, value, merge, true);
}

bool RecordPaintPassability(CWedDoc& document, uint8_t value, bool merge)
{
	return RecordPaint<CPaintPassabilityAction>(document, value, merge, true);
}

bool RecordPaintRoadblocks(CWedDoc& document, uint8_t value, bool merge)
{
	return RecordPaint<CPaintRoadblocksAction>(document, value, merge, false);
}

bool RecordClearImpassability(CWedDoc& document)
{
	return RecordClear<CClearImpassabilityAction>(document);
}

bool RecordClearPassability(CWedDoc& document)
{
	return RecordClear<CClearPassabilityAction>(document);
}

void PassabilityStrokeStart(CWedDoc& document, bool ctrl)
{
	PaintDab(document, ctrl, false);
}

void PassabilityStrokeContinue(CWedDoc& document, bool ctrl)
{
	PaintDab(document, ctrl, true);
}

void PassabilityStrokeEnd(CWedDoc& document)
{
	document.RefreshPassabilityLayers();
	document.RefreshPassabilityLayer(document.GetShownPassabilityLayer());
}
