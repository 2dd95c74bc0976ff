// What the camera panel (F8) shows and does, without a window: the list of the document's
// camera planes, refilled whenever the planes change (hint family 43), selecting by name and
// deleting by name; the read-out of the view's camera; the camera points' list with "Place
// Camera Point"; and the camera paths' tree (a row per path with its nodes), its popup menus and
// their commands, each an undo action. Points and paths are refilled on the camera hints of
// family 5. Rows are addressed by index: path p, node n (-1 for the path itself).
#pragma once

#include "L_String.h"
#include "L_Vector.h"

#include <cstdint>
#include <functional>
#include <vector>

class CCameraPath;
class CCameraPathNode;
class CCameraWaypointItem;
class CWedDoc;
class HintReceiver;
class L_Camera;
class UpdateHints;
struct ScriptNameChange;

class CameraPanelModel
{
public:
	static constexpr uint32_t HintFamilyCameraPlanes = 43;
	static constexpr int32_t HintLeavesPlanesAlone = 39; // a code of the family that refills nothing

	// sender: the panel, which its own hints pass by.
	CameraPanelModel(CWedDoc* document, UpdateHints* hints, HintReceiver* sender)
		: m_document(document), m_hints(hints), m_sender(sender)
	{
	}

	// The path tree's commands (its two popups) and the panel's buttons.
	enum Command : int32_t
	{
		CommandPlaceCameraPoint = 1012,
		CommandNewCameraPath = 1414,
		CommandInsertNodeAtEnd = 32848,
		CommandInsertNodeAtFront = 32849,
		CommandPreviewPath = 32850,
		CommandDeletePath = 32851,
		CommandPathProperties = 32852,
		CommandInsertNodeAfter = 32853,
		CommandMoveUp = 32854,
		CommandMoveDown = 32855,
		CommandMoveNodeToCamera = 32856,
		CommandDeleteNode = 32857,
		CommandNodeProperties = 32858,
	};
	struct MenuItem
	{
		int32_t command;
		const char* text;
	};
	struct PathRow
	{
		L_String name;
		std::vector<L_String> nodes; // in flight order
	};
	// The view camera as the panel reads it out: eye and target as "(x, y, z)" to two places,
	// and the six numbers of the edits (eye x, y, z, target x, y, z).
	struct ReadOut
	{
		L_String eye, target;
		float values[6] = {};
	};
	// The widest eye or target the panel makes room for: a map is at most 512 m a side, so a
	// camera over it reads out within this (one far beyond it shows its read-out in part).
	static constexpr const char* WidestReadOut = "(-888.88, -888.88, -888.88)";

	// The first showing: no camera point chosen; the plane list, the camera points and the path
	// tree filled.
	void InitialUpdate();
	// True when a list was refilled and must be shown again.
	bool OnUpdate(uint32_t family, int32_t code);

	// Camera planes, in the document's order (the panel's list sorts them by name).
	const std::vector<L_String>& GetPlaneNames() const { return m_planeNames; }
	// The focused entry: every plane of that name (case-sensitive) is selected, every other one
	// not; the other views hear of it.
	void SelectPlane(const L_String& name);
	// The Delete key over the selected entries: for each entry, last to first, the first plane
	// of its name goes. Nothing for no entry. The list is refilled, the document modified and
	// the views told. False when nothing was deleted.
	bool DeletePlanes(const std::vector<L_String>& selectedNames);

	// The read-out; "Error: No Camera" in both texts without a camera.
	static ReadOut ReadCamera(const L_Camera* camera);

	// Camera points, in the document's order.
	const std::vector<L_String>& GetPointNames() const { return m_pointNames; }
	// A new camera point where the camera stands, looking where it looks; one history entry.
	bool PlaceCameraPoint(const L_Camera& camera);
	// The list's selected rows: an edit still open in the Properties bar is ended first, so that
	// it goes to the point it was typed for; then each point takes its row's state and the bar
	// shows the first selected point, or nothing when none is.
	void SelectPoints(const std::vector<int32_t>& rows);
	// Where a double click on a row puts the camera: the point's position, at its target.
	bool PointCamera(int32_t row, L_Vector& eye, L_Vector& target) const;
	// The Delete key in the list: the selected points go as one "Delete Camera Points" entry.
	// False when none was selected.
	bool DeleteSelectedPoints();
	// Shows the prompt with the text to edit: true on OK, the text then what was typed.
	using NamePrompt = std::function<bool(const L_String& prompt, L_String& text)>;
	// A right click on a row: the point's new name is asked for, and asked again after refuse
	// was shown the refusal while another item holds the typed name. A different free name is
	// one "Change CameraPoint ScriptName" entry. True when renamed.
	bool RenamePoint(int32_t row, const NamePrompt& ask, const std::function<void(const L_String& refusal)>& refuse);

	// Camera paths.
	const std::vector<PathRow>& GetPaths() const { return m_paths; }
	bool NewCameraPath();
	// The tree's selected row: its path or node alone gets its selected flag (-1, -1: none).
	void SelectInTree(int32_t path, int32_t node);
	// The popup of a path row, or of a node row (no "Move Up" on a first node, no "Move Down"
	// on a last); empty for no row.
	std::vector<MenuItem> PopupFor(int32_t path, int32_t node) const;
	// Whether the row's popup offers the command; the window greys out the others.
	bool Offers(int32_t command, int32_t path, int32_t node) const;
	// A popup command on a row as one history entry; the new nodes and the move to the camera
	// take the camera's eye and target. False when it changed nothing. The preview and the two
	// properties dialogs belong to the view and are not run here.
	bool RunCommand(int32_t command, int32_t path, int32_t node, const L_Camera& camera);
	// The Delete key over a row: the path, or the node.
	bool DeleteRow(int32_t path, int32_t node);
	// Where a double click on a row puts the camera: a path's first node, or a node, from its
	// position at its target. False for an empty path or no row.
	bool JumpFor(int32_t path, int32_t node, L_Vector& eye, L_Vector& target) const;
	// The path or node a row stands for; nullptr for none.
	CCameraPath* PathAt(int32_t path) const;
	CCameraPathNode* NodeAt(int32_t path, int32_t node) const;
	// After a properties dialog's OK on a row (node -1: the path's dialog): a new name is one
	// history entry, stored values mark the document modified. False when nothing changed.
	bool AfterPropertiesDialog(int32_t path, int32_t node, const ScriptNameChange& name, bool valuesChanged);

private:
	void RefillPlanes();
	void RefillPointsAndPaths();
	void TellViews();
	CCameraWaypointItem* PointAt(int32_t row) const;

	CWedDoc* m_document;
	UpdateHints* m_hints;
	HintReceiver* m_sender;
	std::vector<L_String> m_planeNames;
	std::vector<L_String> m_pointNames;
	std::vector<PathRow> m_paths;
};
