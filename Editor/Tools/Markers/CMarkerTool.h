// The marker tool of the 3D view. In place mode the preview follows the cursor to the nearest
// spot the current type's rule allows, and a click places a marker there. In select mode a
// press on a marker picks it and starts a drag of the first selected marker, which the type's
// rule judges only at the release (a refused spot sends it back, with no history entry); a
// press elsewhere starts a rubber band. Delete takes away the selected markers, then the
// selected camera points.
#pragma once

#include "L_String.h"
#include "L_Vector.h"
#include "ViewTool.h"

#include <cstdint>
#include <functional>

class CCameraWaypointItem;
class CMarkerItem;
class CWedDoc;
class UpdateHints;

class CMarkerTool final : public ViewTool
{
public:
	CMarkerTool(ViewToolContext& context, bool placeMode) : m_context(context), m_placeMode(placeMode) {}

	void Press(const ToolInput& input) override;
	void Release(const ToolInput& input) override;
	void Move(const ToolInput& input) override;
	void EndDrag() override;
	// Selecting picks along the ray and bands on the screen, over the sky too.
	bool StepsWithoutGround() const override { return !m_placeMode; }
	void DeleteSelection() override;

	void PlaceMarkerAtCursor(const ToolInput& input);
	void MoveMarkerPreview(const ToolInput& input);
	void PickMarker(const ToolInput& input);
	void DragMarkers(const ToolInput& input);
	void EndMarkerDrag();
	bool IsDragging() const { return m_dragging; }

private:
	ViewToolContext& m_context;
	bool m_placeMode;
	bool m_dragging = false;
	bool m_banding = false;
	L_Vector m_dragStart;
	int32_t m_bandX = 0, m_bandY = 0;
};

// The rubber-band flag the marker tool raises while it drags a rectangle.
inline constexpr uint32_t MarkerRubberBandFlag = 1;

// Records "Place Marker" of the current type at the preview position: nothing without a valid
// preview; refused, with the message, when the type has its most markers. The new marker, or
// null.
CMarkerItem* PlaceMarker(CWedDoc& document, UpdateHints* hints);
// Keeps a dragged marker where it stands, one "Move Marker" entry, when its type's rule allows
// the spot; else sends it back to where the drag started, with no entry.
bool RecordMoveMarker(CWedDoc& document, UpdateHints* hints, CMarkerItem& marker, const L_Vector& dragStart);
// The selected markers, each a "Delete Marker" of one entry; then the selected camera points,
// each a "Delete Camera Points" of another.
void DeleteSelectedMarkers(CWedDoc& document, UpdateHints* hints);
// Clears the selection of the camera points and tells the views.
void DeselectWaypointLists(CWedDoc& document, UpdateHints* hints);

// Shows the prompt with the text to edit: true on OK, the text then what was typed.
using ScriptNamePrompt = std::function<bool(const L_String& prompt, L_String& text)>;
// Shows why a typed name was refused before the prompt comes again.
using ScriptNameRefusal = std::function<void(const L_String& refusal)>;
// A camera point's rename (a right click in the camera panel's list): asks for the new name
// with "Enter Camerawaypoint scriptname", the point's own name taken out of the registry while
// it is asked. A name another item holds is refused ("<name> is already being used, please
// enter another.") and asked for again; an empty name is allowed. A different name is one
// "Change CameraPoint ScriptName" entry; the same name or a cancel gives the old name back to
// the registry. Hint 31 follows either way. True when renamed; nothing at all for an item that
// is not a camera point.
bool EditScriptName(CWedDoc& document, UpdateHints* hints, CCameraWaypointItem& point, const ScriptNamePrompt& ask,
	const ScriptNameRefusal& refuse = {});

// Registers the tool for both edit sub-modes of the markers mode and its parts of the frame.
void RegisterMarkerTool();
