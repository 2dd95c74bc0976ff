/*
 * Turns cursor input into marker edits. Moves keep a placement preview or a highlight up to date,
 * and a press acts on that state, not on its own cursor ray, so a move has to come before it.
 * Drags change the marker directly and only the release turns the result into an undo action;
 * placing, deleting and renaming build their actions at once. The free functions take the document
 * and hints as arguments, so they work without the tool, and the registration at the end hooks the
 * tool and its drawing into the view.
 */
#include "CMarkerTool.h"

#include "CLake.h"
#include "CLakeManager.h"
#include "CMarkerTypeList.h"
#include "CScriptNameRegistry.h"
#include "CWedDoc.h"
#include "L_Camera.h"
#include "L_Terrain.h"
#include "MarkerActions.h"
#include "ShellCommands.h"
#include "UpdateHints.h"
#include "ViewCamera.h"
#include "ViewFrame.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
void UpdateMarkerVisibility(CWedDoc& document)
{
	document.GetMarkers().UpdateVisibleItems(document.GetSettings().animateWorld != 0);
}

void DrawMarkers(CWedDoc& document)
{
	document.GetMarkers().DrawPlacementPreview();
}

void UpdateCameraPointVisibility(CWedDoc& document)
{
	document.GetCameraPoints().UpdateVisibleCameraPoints();
}

void DrawCameraPoints(CWedDoc& document)
{
	document.GetCameraPoints().DrawCameraPoints();
}

// Gives null both for a missing terrain and for one not yet created, so callers need a single
// check.
const L_Terrain* TerrainOf(CWedDoc& document)
{
	const L_Terrain* terrain = document.GetWorld().GetTerrain();
	return terrain != nullptr && terrain->IsCreated() ? terrain : nullptr;
}

// Limits x and y to the terrain's extent and leaves the height alone: x = -3 becomes 0, and x past
// the width becomes the width.
void ClampInto(const L_Terrain& terrain, L_Vector& position)
{
	position.x = std::clamp(position.x, 0.0f, terrain.GetWorldWidth());
	position.y = std::clamp(position.y, 0.0f, terrain.GetWorldHeight());
}
}

CMarkerItem* PlaceMarker(CWedDoc& document, UpdateHints* hints)
{
	CMarkerTypeList& markers = document.GetMarkers();
	const MarkerType* type = markers.GetType(markers.GetCurrentType());
	if (!markers.IsPreviewValid() || type == nullptr)
		return nullptr;
	if (!markers.HasRoomFor(markers.GetCurrentType()))
		return nullptr;
	// The action takes its marker id when it is built, before anything is created. If Do fails,
	// the unique_ptr frees the action and the history never sees it.
	auto action = std::make_unique<CPlaceMarkerAction>(&document, hints, markers.GetPreviewPosition());
	const uint32_t id = action->GetMarkerId();
	if (!action->Do())
		return nullptr;
	// Do has already run, so the history receives a finished action. Release gives up ownership
	// here, which is why the id was read earlier and the marker is looked up by it.
	document.GetHistory().AddHistoryEntry(action.release(), false);
	return markers.FindMarker(id);
}

bool RecordMoveMarker(CWedDoc& document, UpdateHints* hints, CMarkerItem& marker, const L_Vector& dragStart)
{
	if (!document.IsWorldLoaded())
		return false;
	L_Vector position;
	marker.GetPosition(position);
	// The marker already stands at the new spot, and the action reads that as its new position
	// when it is built. Only the old position has to be passed in.
	if (document.GetMarkers().CanPlaceAt(marker, position))
		return RecordAction(document, std::make_unique<CMoveMarkerAction>(&document, hints, marker, dragStart), false);
	// The drag start came from GetPosition and includes the height offset, which the setter adds
	// again. With a start height of 12 and an offset of 2, 10 is passed and the marker ends at 12.
	L_Vector back = dragStart;
	if (!marker.IsAbsoluteHeight())
		back.z -= marker.GetHeightOffset();
	marker.SetPosition(back);
	return false;
}

void DeleteSelectedMarkers(CWedDoc& document, UpdateHints* hints)
{
	CMarkerTypeList& markers = document.GetMarkers();
	markers.SetTypeToExpand(-1);
	bool merge = false;
	while (CMarkerItem* marker = markers.GetFirstSelected())
	{
		// Deselecting before the delete guarantees that the loop ends, even when an action fails
		// and its marker stays in the list.
		markers.DeselectMarker(marker);
		// The merge flag stays false until one delete succeeds, then later ones join that entry.
		// Three successful deletes pass false, true, true; if the first fails, the second opens
		// the entry.
		if (RecordAction(document, std::make_unique<CDeleteMarkerAction>(&document, hints, *marker), merge))
			merge = true;
	}
	// Ids are gathered first because each delete takes a point out of the list being walked.
	std::vector<uint32_t> points;
	for (const auto& point : document.GetCameraPoints().GetPoints())
		if (point->IsSelected())
			points.push_back(point->GetId());
	// Reset so that the camera points start an entry of their own instead of joining the markers'
	// one.
	merge = false;
	for (uint32_t id : points)
		if (const CCameraWaypointItem* point = document.GetCameraPoints().FindPoint(id))
			if (RecordAction(document, std::make_unique<CDeleteCameraPointsAction>(&document, hints, *point), merge))
				merge = true;
}

void DeselectWaypointLists(CWedDoc& document, UpdateHints* hints)
{
	document.GetCameraPoints().DeselectAll();
	if (hints != nullptr)
		hints->UpdateAllViews(nullptr, MarkerHintFamily, HintCameraPointsDeselected);
}

bool EditScriptName(CWedDoc& document, UpdateHints* hints, CCameraWaypointItem& point, const ScriptNamePrompt& ask,
	const ScriptNameRefusal& refuse)
{
	if (point.GetKind() != CWaypointItem::CameraPointKind || !ask)
		return false;
	L_String oldName;
	point.GetName(oldName);
	// With its own name out of the registry, the point can keep that name without it counting as
	// in use. Every path below must put a name back.
	document.GetScriptNames().Remove(oldName);
	L_String text;
	text.Copy(oldName);
	const L_String prompt("Enter Camerawaypoint scriptname");
	bool answered = false;
	// Ends on a cancel, an empty text or a free name. After a refusal the same text goes back to
	// the prompt, so the user can edit the refused name.
	while ((answered = ask(prompt, text)) && !text.IsEmpty() && document.GetScriptNames().IsInUse(text))
		if (refuse)
			refuse(NameInUseRefusal(text));
	bool renamed = false;
	if (answered && text != oldName)
		renamed = RecordAction(document, std::make_unique<CChangeCameraPointScriptNameAction>(&document, hints, point, oldName, text), false);
	// Covers a cancel, an unchanged name and a failed action alike. After a successful rename the
	// action itself has registered the new name.
	if (!renamed)
		document.GetScriptNames().Add(oldName);
	if (hints != nullptr)
		hints->UpdateAllViews(nullptr, MarkerHintFamily, HintCameraPointDeleted);
	return renamed;
}

void CMarkerTool::Press(const ToolInput& input)
{
	if (m_placeMode)
		PlaceMarkerAtCursor(input);
	else
		PickMarker(input);
}

void CMarkerTool::Release(const ToolInput&)
{
	if (!m_placeMode)
		EndMarkerDrag();
}

void CMarkerTool::Move(const ToolInput& input)
{
	if (m_placeMode)
		MoveMarkerPreview(input);
	else
		DragMarkers(input);
}

// Ends a drag the same way as a release. If both arrive, the second finds the dragging flag
// cleared and records nothing.
void CMarkerTool::EndDrag()
{
	if (!m_placeMode)
		EndMarkerDrag();
}

void CMarkerTool::DeleteSelection()
{
	DeleteSelectedMarkers(m_context.document, &m_context.hints);
}

// The input is ignored: the marker goes where the last move left the preview.
void CMarkerTool::PlaceMarkerAtCursor(const ToolInput&)
{
	PlaceMarker(m_context.document, &m_context.hints);
}

void CMarkerTool::MoveMarkerPreview(const ToolInput& input)
{
	const L_Vector eye = m_context.camera.Get().position;
	m_context.document.GetMarkers().UpdatePlacementPreview(input.hitPoint, eye, input.pickDirection);
}

void CMarkerTool::PickMarker(const ToolInput& input)
{
	CMarkerTypeList& markers = m_context.document.GetMarkers();
	if (markers.PickHighlighted(input.shift, input.ctrl))
	{
		// A further press during a drag must not overwrite the start, which undo and a refused
		// drop both return to.
		if (!m_dragging)
		{
			m_dragging = true;
			markers.GetFirstSelected()->GetPosition(m_dragStart);
		}
	}
	else
	{
		m_banding = true;
		m_bandX = input.cursorX;
		m_bandY = input.cursorY;
		// The band starts as an empty rectangle at the press point; the stored corner stays fixed
		// while moves stretch it.
		m_context.rubberBand.rectangle = L_ScreenRect{input.cursorX, input.cursorY, input.cursorX, input.cursorY};
		m_context.rubberBand.dragging[MarkerRubberBandFlag] = true;
	}
	markers.ShowSelection();
	m_context.hints.UpdateAllViews(nullptr, MarkerHintFamily, HintMarkerSelection);
}

void CMarkerTool::DragMarkers(const ToolInput& input)
{
	CWedDoc& document = m_context.document;
	CMarkerTypeList& markers = document.GetMarkers();
	if (m_banding)
	{
		if (input.left)
		{
			// Sorts the corners so that a band may be pulled in any direction: a press at
			// (200,150) with the cursor at (120,300) gives (120,150)-(200,300).
			const L_ScreenRect rectangle{std::min(m_bandX, input.cursorX), std::min(m_bandY, input.cursorY),
				std::max(m_bandX, input.cursorX), std::max(m_bandY, input.cursorY)};
			m_context.rubberBand.rectangle = rectangle;
			markers.SelectInRect(rectangle, input.shift);
			m_context.hints.UpdateAllViews(nullptr, MarkerHintFamily, HintMarkerSelection);
		}
		else
		{
			// A move with the button up ends the band, so it does not depend on a release having
			// arrived.
			m_context.rubberBand.Clear();
			m_banding = false;
		}
		// Banding excludes dragging and highlighting, also on the move that ends the band.
		return;
	}
	CMarkerItem* marker = markers.GetFirstSelected();
	const L_Terrain* terrain = TerrainOf(document);
	// Without a drag, a selected marker or a created terrain, the move falls through to the
	// highlight update below.
	if (input.left && m_dragging && marker != nullptr && terrain != nullptr)
	{
		const MarkerType* type = markers.GetType(marker->GetMarkerType());
		L_Vector position;
		marker->GetPosition(position);
		L_Vector surface;
		const L_Vector eye = m_context.camera.Get().position;
		// A walkable point under the cursor wins over the type's own rule. Failing that, the
		// marker moves by the change of the hit point.
		if (markers.FindWalkablePoint(eye, input.pickDirection, surface))
		{
			ClampInto(*terrain, surface);
			marker->SetPosition(surface);
		}
		else if (type != nullptr && type->limitToWater != 0)
		{
			// Only x and y follow the cursor; the height is read from the terrain after clamping,
			// so the lookup stays inside its extent.
			position.x += input.hitChange.x;
			position.y += input.hitChange.y;
			ClampInto(*terrain, position);
			position.z = terrain->GetHeightAt(position.x, position.y);
			// On a lake the marker floats at the water's level.
			const uint32_t lakeId = LakeWord::Id(terrain->GetWaterFlagsAt(position.x, position.y));
			if (const CLake* lake = lakeId != 0 ? document.GetLakes().GetLake(lakeId) : nullptr)
				position.z = lake->GetWaterLevel();
			marker->SetPosition(position);
		}
		else
		{
			// The height offset is taken off and the setter adds it back.
			position = position + input.hitChange;
			position.w = 1.0f;
			if (!marker->IsAbsoluteHeight())
				position.z -= marker->GetHeightOffset();
			ClampInto(*terrain, position);
			marker->SetPosition(position);
		}
		markers.ShowSelection();
		return;
	}
	// This highlight is what the next press picks from.
	const L_Vector eye = m_context.camera.Get().position;
	markers.UpdateHighlight(eye, input.pickDirection, eye);
}

void CMarkerTool::EndMarkerDrag()
{
	CMarkerTypeList& markers = m_context.document.GetMarkers();
	// The selection can be empty by now, so it is checked again before the move is recorded. The
	// flags are cleared in either case.
	if (m_dragging && markers.GetFirstSelected() != nullptr)
		RecordMoveMarker(m_context.document, &m_context.hints, *markers.GetFirstSelected(), m_dragStart);
	m_dragging = false;
	m_banding = false;
}

// One class serves both sub-modes, while the four frame parts are plain functions that need no
// tool instance.
void RegisterMarkerTool()
{
	RegisterViewTool(ModeMarkers, CWedDoc::SubModePlace, &MakeViewTool<CMarkerTool, true>);
	RegisterViewTool(ModeMarkers, CWedDoc::SubModeSelect, &MakeViewTool<CMarkerTool, false>);
	RegisterViewFramePart(ViewFrameStep::MarkerVisibility, &UpdateMarkerVisibility);
	RegisterViewFramePart(ViewFrameStep::MarkerPreview, &DrawMarkers);
	RegisterViewFramePart(ViewFrameStep::CameraPointVisibility, &UpdateCameraPointVisibility);
	RegisterViewFramePart(ViewFrameStep::CameraPoints, &DrawCameraPoints);
}
