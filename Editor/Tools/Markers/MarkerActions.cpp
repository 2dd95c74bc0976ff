/*
 * Carries out and reverses edits of markers and camera points. Each action stores ids, positions,
 * names or whole copies when it is built, so that it can run again later whatever the user has
 * selected since. Do makes its own change and then runs the child actions; Undo reverses the
 * children first and its own change last. Item lists and the script name registry belong to the
 * document and have to change together, or a name would stay taken or appear free wrongly.
 */
#include "MarkerActions.h"

#include "CMarkerTypeList.h"
#include "CWedDoc.h"
#include "UpdateHints.h"

CMarkerTypeList& CMarkerAction::Markers() const
{
	return GetDocument()->GetMarkers();
}

// Place Marker.

CPlaceMarkerAction::CPlaceMarkerAction(CWedDoc* document, UpdateHints* hints, const L_Vector& position) : CMarkerAction(document, hints, "Place Marker"), m_position(position),
																										  m_id(document->NewItemId()), m_type(document->GetMarkers().GetCurrentType())
{
	// Type and id are fixed here, not in Do: a marker placed as type 3 is redone as type 3 even if
	// the current type is 5 by then.
	m_position.w = 1.0f;
}

bool CPlaceMarkerAction::Do()
{
	// A redone place makes its marker again under the same id, so later actions find it.
	CMarkerItem* marker = Markers().CreateMarker(m_type, m_id);
	// Leaves before the position, hints and modified mark are touched, so a failed placement has
	// nothing to undo.
	if (marker == nullptr)
		return false;
	marker->SetPosition(m_position);
	Markers().ShowSelection();
	Hint(HintMarkerPlaced);
	Touch();
	return DoChildren();
}

bool CPlaceMarkerAction::Undo()
{
	UndoChildren();
	// A marker that is already gone is no error; the document is then not marked as modified, but
	// the views are still told.
	if (CMarkerItem* marker = Markers().FindMarker(m_id))
	{
		Markers().DeleteMarker(marker);
		Touch();
	}
	Markers().ShowSelection();
	Hint(HintMarkerDeleted);
	return true;
}

// Move Marker.

CMoveMarkerAction::CMoveMarkerAction(CWedDoc* document, UpdateHints* hints, const CMarkerItem& marker,
	const L_Vector& oldPosition) : CMarkerAction(document, hints, "Move Marker"), m_id(marker.GetId()), m_oldPosition(oldPosition)
{
	// Read from the marker as it stands, so the action must be built after the drag has moved it
	// and before anything sends it back.
	marker.GetPosition(m_newPosition);
}

bool CMoveMarkerAction::MoveTo(const L_Vector& position) const
{
	CMarkerItem* marker = Markers().FindMarker(m_id);
	if (marker == nullptr)
		return false;
	// The position setter adds the height offset again.
	L_Vector ground = position;
	// Stored positions include the offset: with a stored height of 15 and an offset of 3, 12 is
	// passed and the setter restores 15.
	if (!marker->IsAbsoluteHeight())
		ground.z -= marker->GetHeightOffset();
	marker->SetPosition(ground);
	Touch();
	return true;
}

bool CMoveMarkerAction::Do()
{
	// On the first run after a drag this sets the marker to where it already stands; the call
	// matters for a redo.
	MoveTo(m_newPosition);
	return DoChildren();
}

bool CMoveMarkerAction::Undo()
{
	UndoChildren();
	// Only a move that found its marker is announced. Do sends no hint of its own.
	if (MoveTo(m_oldPosition))
		Hint(HintMarkerMoveUndone);
	return true;
}

// Delete Marker.

CDeleteMarkerAction::CDeleteMarkerAction(CWedDoc* document, UpdateHints* hints, const CMarkerItem& marker) : CMarkerAction(document, hints, "Delete Marker"), m_copy(std::make_unique<CMarkerItem>())
{
	// The copy needs no model of its own: Undo makes one for the marker it brings back.
	m_copy->CopyFrom(marker, nullptr);
}

bool CDeleteMarkerAction::Do()
{
	if (!GetDocument()->IsWorldLoaded())
		return false;
	CMarkerItem* marker = Markers().FindMarker(m_copy->GetId());
	if (marker == nullptr)
		return false;
	// The type is read while the marker still exists, so this has to come before the delete.
	Markers().SetTypeToExpand(marker->GetMarkerType());
	Markers().DeleteMarker(marker);
	Markers().ShowSelection();
	Hint(HintMarkerDeleted);
	Touch();
	return DoChildren();
}

bool CDeleteMarkerAction::Undo()
{
	UndoChildren();
	// The list gets a fresh marker and the stored copy stays with the action, so delete and undo
	// can alternate any number of times.
	auto marker = std::make_unique<CMarkerItem>();
	marker->CopyFrom(*m_copy, &GetDocument()->GetModelList());
	// The copy was taken from the marker as it was, so both flags are cleared to bring it back
	// unselected and not highlighted.
	marker->SetSelected(0);
	marker->SetHighlighted(0);
	L_String name;
	marker->GetName(name);
	// Ownership passes to the list only when it accepts the marker. Otherwise the unique_ptr frees
	// it and its name is not registered.
	if (Markers().AddMarker(marker.get()))
	{
		marker.release();
		GetDocument()->GetScriptNames().Add(name);
		Touch();
	}
	Markers().ShowSelection();
	Hint(HintMarkerPlaced);
	return true;
}

// Change Marker.

CChangeMarkerAction::CChangeMarkerAction(CWedDoc* document, UpdateHints* hints, const CMarkerItem& before,
	const CMarkerItem& after) : CMarkerAction(document, hints, "Change Marker")
{
	m_before.CopyFrom(before, nullptr);
	m_after.CopyFrom(after, nullptr);
}

// Works in both directions: Do goes from before to after, Undo passes the same two copies swapped.
// The marker is looked up by the id of the first.
bool CChangeMarkerAction::Apply(const CMarkerItem& from, const CMarkerItem& to)
{
	CMarkerItem* marker = Markers().FindMarker(from.GetId());
	if (marker == nullptr)
		return false;
	L_String oldName, newName;
	from.GetName(oldName);
	to.GetName(newName);
	// The values change in place: the marker keeps its model and its place in the lists.
	const bool selected = marker->IsSelected();
	const bool highlighted = marker->IsHighlighted();
	CMarkerItem::CopyItemData(to, *marker);
	marker->GetValues() = to.GetValues();
	marker->SetSelected(selected ? 1 : 0);
	marker->SetHighlighted(highlighted ? 1 : 0);
	// The registry is touched only for a real rename, old name out before the new one goes in.
	if (!(oldName == newName))
	{
		GetDocument()->GetScriptNames().Remove(oldName);
		GetDocument()->GetScriptNames().Add(newName);
		marker->SetName(newName);
	}
	Hint(HintMarkerChanged);
	Touch();
	return true;
}

bool CChangeMarkerAction::Do()
{
	Apply(m_before, m_after);
	return DoChildren();
}

bool CChangeMarkerAction::Undo()
{
	UndoChildren();
	Apply(m_after, m_before);
	return true;
}

// Delete Camera Points.

CDeleteCameraPointsAction::CDeleteCameraPointsAction(CWedDoc* document, UpdateHints* hints,
	const CCameraWaypointItem& point) : CMarkerAction(document, hints, "Delete Camera Points", CameraHistoryCategory)
{
	m_copy.CopyCameraPoint(point);
}

bool CDeleteCameraPointsAction::Do()
{
	// Removal hands the point over to this function, which destroys it on return. Undo therefore
	// rebuilds it from the stored copy.
	std::unique_ptr<CCameraWaypointItem> point = GetDocument()->GetCameraPoints().RemovePoint(m_copy.GetId());
	if (point == nullptr)
		return false;
	L_String name;
	point->GetName(name);
	// Frees the name for other items while the point is deleted; Undo registers it again.
	GetDocument()->GetScriptNames().Remove(name);
	GetDocument()->GetCameraPoints().ShowSelectionInPropertiesBar();
	Hint(HintCameraPointDeleted);
	Touch();
	return DoChildren();
}

bool CDeleteCameraPointsAction::Undo()
{
	UndoChildren();
	auto point = std::make_unique<CCameraWaypointItem>();
	// Copied, not moved, so the action keeps its own version for the next redo and undo.
	point->CopyCameraPoint(m_copy);
	L_String name;
	point->GetName(name);
	GetDocument()->GetScriptNames().Add(name);
	// Back at its place in the list, so a save writes the points in the order they had.
	GetDocument()->GetCameraPoints().RestorePoint(std::move(point));
	GetDocument()->GetCameraPoints().ShowSelectionInPropertiesBar();
	Hint(HintCameraPointsChanged);
	Touch();
	return true;
}

// Change CameraPoint ScriptName.

CChangeCameraPointScriptNameAction::CChangeCameraPointScriptNameAction(CWedDoc* document, UpdateHints* hints,
	const CCameraWaypointItem& point, const L_String& oldName, const L_String& newName) : CMarkerAction(document, hints, "Change CameraPoint ScriptName"), m_id(point.GetId()), m_oldName(oldName),
																						  m_newName(newName)
{
}

bool CChangeCameraPointScriptNameAction::Rename(const L_String& from, const L_String& to) const
{
	CCameraWaypointItem* point = GetDocument()->GetCameraPoints().FindPoint(m_id);
	if (point == nullptr)
		return false;
	L_String current;
	point->GetName(current);
	// Takes out the name the point holds now. On the first run EditScriptName has already removed
	// it; on an undo or redo it is there, added by the previous pass.
	GetDocument()->GetScriptNames().Remove(current);
	point->SetName(to);
	GetDocument()->GetScriptNames().Add(to);
	GetDocument()->GetCameraPoints().ShowSelectionInPropertiesBar();
	Hint(HintCameraPointsChanged);
	Touch();
	return true;
}

bool CChangeCameraPointScriptNameAction::Do()
{
	Rename(m_oldName, m_newName);
	return DoChildren();
}

// Swaps the two names: a change from "a" to "b" is undone by registering "a" again and taking out
// "b". A missing point is skipped and the undo still succeeds.
bool CChangeCameraPointScriptNameAction::Undo()
{
	UndoChildren();
	Rename(m_newName, m_oldName);
	return true;
}
