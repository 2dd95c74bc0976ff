/*
 * Keeps the names shown in the panel's lists and turns commands on their rows into changes of the
 * document. New points and the path commands go through RecordAction, while planes are selected
 * and deleted directly in the document's list. Rows are plain indices into the document's lists,
 * so PointAt, PathAt and NodeAt check them on every call and give null for a row that is gone.
 * After an edit the name lists are filled again, and OnUpdate does the same for changes announced
 * by hints.
 */
#include "CameraPanelModel.h"

#include "CMarkerTool.h"
#include "CScriptNameRegistry.h"
#include "CWedDoc.h"
#include "CameraActions.h"
#include "CameraPathDialogModels.h"
#include "L_Camera.h"
#include "MarkerActions.h"
#include "UpdateHints.h"

#include <algorithm>
#include <memory>

void CameraPanelModel::InitialUpdate()
{
	// Points chosen in an earlier showing of the panel start unchosen, as the list does.
	if (m_document != nullptr)
	{
		DeselectWaypointLists(*m_document, m_hints);
		// Comes after the deselection, so that the bar does not go on showing a point that is no
		// longer chosen.
		m_document->GetCameraPoints().ShowSelectionInPropertiesBar();
	}
	RefillPlanes();
	RefillPointsAndPaths();
}

bool CameraPanelModel::OnUpdate(uint32_t family, int32_t code)
{
	if (m_document == nullptr)
		return false;
	if (family == MarkerHintFamily)
	{
		// Points and paths share one refill, so a hint about either renews both lists. Other codes
		// of the family change nothing shown here, and false spares the panel a redraw.
		switch (code)
		{
		case HintCameraPointsChanged:
		case HintCameraPointDeleted:
		case HintCameraPathsChanged:
		case HintCameraPathNodesChanged:
		case HintCameraPathDeleted:
		case HintCameraPathNodesReordered:
			RefillPointsAndPaths();
			return true;
		default:
			return false;
		}
	}
	// In the planes' family the rule is the reverse: every code refills except the one that is
	// singled out.
	if (family != HintFamilyCameraPlanes || code == HintLeavesPlanesAlone)
		return false;
	RefillPlanes();
	return true;
}

void CameraPanelModel::RefillPointsAndPaths()
{
	// Emptied before the document is tested, so a panel without a document shows empty lists
	// instead of old names.
	m_pointNames.clear();
	m_paths.clear();
	if (m_document == nullptr)
		return;
	for (const auto& point : m_document->GetCameraPoints().GetPoints())
	{
		L_String name;
		point->GetName(name);
		m_pointNames.push_back(name);
	}
	for (const auto& path : m_document->GetCameraPaths().GetPaths())
	{
		PathRow row;
		// The rows hold copied names, not pointers, so they stay readable after a path or node is
		// deleted, though out of date until the next refill.
		row.name = path->name;
		for (const CCameraPathNode* node : path->nodes)
			row.nodes.push_back(node->name);
		m_paths.push_back(row);
	}
}

CameraPanelModel::ReadOut CameraPanelModel::ReadCamera(const L_Camera* camera)
{
	ReadOut out;
	if (camera == nullptr)
	{
		// The six values keep their initial 0 here.
		out.eye = out.target = L_String("Error: No Camera");
		return out;
	}
	L_Vector eye, target, up;
	camera->Get(eye, target, up);
	out.eye.Format("(%.2f, %.2f, %.2f)", double(eye.x), double(eye.y), double(eye.z));
	out.target.Format("(%.2f, %.2f, %.2f)", double(target.x), double(target.y), double(target.z));
	const float values[6] = {eye.x, eye.y, eye.z, target.x, target.y, target.z};
	for (int i = 0; i < 6; ++i)
		out.values[i] = values[i];
	return out;
}

bool CameraPanelModel::PlaceCameraPoint(const L_Camera& camera)
{
	if (m_document == nullptr)
		return false;
	const bool placed = RecordAction(*m_document, std::make_unique<CPlaceCameraPointAction>(m_document, m_hints, camera), false);
	// Refilled whether or not the action went through; the answer is the action's own.
	RefillPointsAndPaths();
	return placed;
}

CCameraWaypointItem* CameraPanelModel::PointAt(int32_t row) const
{
	// The sign is tested before the cast to unsigned. The pointer returned still belongs to the
	// document's list, so it must not be kept across a deletion.
	if (m_document == nullptr || row < 0 || uint32_t(row) >= m_document->GetCameraPoints().GetCount())
		return nullptr;
	return m_document->GetCameraPoints().GetPoints()[size_t(row)].get();
}

void CameraPanelModel::SelectPoints(const std::vector<int32_t>& rows)
{
	if (m_document == nullptr)
		return;
	CCameraPointList& list = m_document->GetCameraPoints();
	list.EndPropertyEdit();
	const auto& points = list.GetPoints();
	// Each point is written, chosen or not, so an empty rows clears the selection. A row beyond
	// the end matches no point and a row given twice does no harm.
	for (size_t n = 0; n < points.size(); ++n)
		points[n]->SetSelected(std::find(rows.begin(), rows.end(), int32_t(n)) != rows.end() ? 1 : 0);
	list.ShowSelectionInPropertiesBar();
}

bool CameraPanelModel::PointCamera(int32_t row, L_Vector& eye, L_Vector& target) const
{
	const CCameraWaypointItem* point = PointAt(row);
	// On false, eye and target keep what the caller had in them.
	if (point == nullptr)
		return false;
	point->GetPosition(eye);
	target = point->GetTarget();
	return true;
}

bool CameraPanelModel::DeleteSelectedPoints()
{
	if (m_document == nullptr)
		return false;
	// The count tells whether anything went: with 5 points of which 2 are deleted, 3 differs from
	// 5 and the answer is true.
	const uint32_t before = m_document->GetCameraPoints().GetCount();
	// Markers picked in the marker tool stay: the list's Delete is about its own points.
	m_document->GetMarkers().ClearSelection();
	DeleteSelectedMarkers(*m_document, m_hints);
	RefillPointsAndPaths();
	// The bar is told anew because the points it was showing may just have been deleted.
	m_document->GetCameraPoints().ShowSelectionInPropertiesBar();
	return m_document->GetCameraPoints().GetCount() != before;
}

bool CameraPanelModel::RenamePoint(int32_t row, const NamePrompt& ask, const std::function<void(const L_String& refusal)>& refuse)
{
	CCameraWaypointItem* point = PointAt(row);
	// Calling an empty std::function would throw, so a missing prompt ends here. A missing refuse
	// is not tested but passed on as it is.
	if (point == nullptr || !ask)
		return false;
	const bool renamed = EditScriptName(*m_document, m_hints, *point, ask, refuse);
	RefillPointsAndPaths();
	return renamed;
}

bool CameraPanelModel::NewCameraPath()
{
	if (m_document == nullptr)
		return false;
	const bool made = RecordAction(*m_document, std::make_unique<CNewCameraPathAction>(m_document, m_hints), false);
	RefillPointsAndPaths();
	return made;
}

CCameraPath* CameraPanelModel::PathAt(int32_t path) const
{
	// Paths belong to the document's list; the pointer is good for the work at hand and should be
	// asked for again after an action has run.
	if (m_document == nullptr || path < 0 || uint32_t(path) >= m_document->GetCameraPaths().GetPathCount())
		return nullptr;
	return m_document->GetCameraPaths().GetPaths()[size_t(path)].get();
}

CCameraPathNode* CameraPanelModel::NodeAt(int32_t path, int32_t node) const
{
	const CCameraPath* on = PathAt(path);
	if (on == nullptr || node < 0 || size_t(node) >= on->nodes.size())
		return nullptr;
	return on->nodes[size_t(node)];
}

void CameraPanelModel::SelectInTree(int32_t path, int32_t node)
{
	if (m_document == nullptr)
		return;
	// Flags are cleared on all paths and nodes first, so at most one item ends up selected.
	for (const auto& each : m_document->GetCameraPaths().GetPaths())
	{
		each->selected = 0;
		for (CCameraPathNode* member : each->nodes)
			member->selected = 0;
	}
	// A node index past the end selects nothing and does not fall back to its path: on a path of 3
	// nodes, (0, 1) selects the second node, (0, -1) the path and (0, 7) nothing.
	if (CCameraPathNode* selected = NodeAt(path, node))
		selected->selected = 1;
	else if (CCameraPath* selectedPath = node < 0 ? PathAt(path) : nullptr)
		selectedPath->selected = 1;
}

std::vector<CameraPanelModel::MenuItem> CameraPanelModel::PopupFor(int32_t path, int32_t node) const
{
	if (node < 0)
	{
		if (PathAt(path) == nullptr)
			return {};
		// The ampersand marks the letter that serves as the item's access key in a Windows menu.
		return {{CommandInsertNodeAtEnd, "Insert Node At &End"}, {CommandInsertNodeAtFront, "Insert Node At &Front"},
			{CommandPreviewPath, "&Preview Path"}, {CommandDeletePath, "&Delete Path"}, {CommandPathProperties, "Properties"}};
	}
	if (NodeAt(path, node) == nullptr)
		return {};
	std::vector<MenuItem> items = {{CommandInsertNodeAfter, "Insert Node After"}};
	if (node > 0)
		items.push_back({CommandMoveUp, "Move Up"});
	// PathAt cannot be null here, since NodeAt has just found a node on that path. A path with a
	// single node gets neither move.
	if (size_t(node) + 1 < PathAt(path)->nodes.size())
		items.push_back({CommandMoveDown, "Move Down"});
	items.push_back({CommandMoveNodeToCamera, "Move Node To Camera"});
	items.push_back({CommandDeleteNode, "Delete Node"});
	items.push_back({CommandNodeProperties, "Properties"});
	return items;
}

bool CameraPanelModel::Offers(int32_t command, int32_t path, int32_t node) const
{
	// Built from the popup itself, so that greying out and the menu follow one rule. RunCommand
	// has its own checks: it answers false for the preview and the properties, though they are
	// offered.
	const std::vector<MenuItem> items = PopupFor(path, node);
	return std::any_of(items.begin(), items.end(), [command](const MenuItem& item)
		{ return item.command == command; });
}

bool CameraPanelModel::RunCommand(int32_t command, int32_t path, int32_t node, const L_Camera& camera)
{
	CCameraPath* on = PathAt(path);
	if (on == nullptr)
		return false;
	CCameraPathNode* at = NodeAt(path, node);
	// An index past the end makes both false: node 9 of a path of 3 is no path row, and at is
	// null. Every case below asks for one of the two, so such a row runs no command.
	const bool pathRow = node < 0, nodeRow = at != nullptr;
	L_Vector eye, target, up;
	camera.Get(eye, target, up);
	std::unique_ptr<CHistoryEntry> action;
	switch (command)
	{
	case CommandInsertNodeAtEnd:
		// The action places the node after the one named. An empty name means first, which is also
		// right for a path without nodes.
		if (pathRow)
			action = std::make_unique<CNewCameraPathNodeAction>(m_document, m_hints, on->name,
				on->nodes.empty() ? L_String() : on->nodes.back()->name, eye, target);
		break;
	case CommandInsertNodeAtFront:
		// The empty name puts the node before those already there.
		if (pathRow)
			action = std::make_unique<CNewCameraPathNodeAction>(m_document, m_hints, on->name, L_String(), eye, target);
		break;
	case CommandInsertNodeAfter:
		if (nodeRow)
			action = std::make_unique<CNewCameraPathNodeAction>(m_document, m_hints, on->name, at->name, eye, target);
		break;
	case CommandMoveUp:
		// The popup's limits are checked again, because a command may arrive without the popup
		// having offered it.
		if (nodeRow && node > 0)
			action = std::make_unique<CMoveCameraPathNodeUpAction>(m_document, m_hints, *on, *at);
		break;
	case CommandMoveDown:
		// On a path of 3 nodes, node 1 passes (2 < 3) and node 2 does not (3 < 3).
		if (nodeRow && size_t(node) + 1 < on->nodes.size())
			action = std::make_unique<CMoveCameraPathNodeDownAction>(m_document, m_hints, *on, *at);
		break;
	case CommandMoveNodeToCamera:
		if (nodeRow)
			action = std::make_unique<CMoveCameraPathNodeAction>(m_document, m_hints, *on, *at, eye, target);
		break;
	case CommandDeleteNode:
		if (nodeRow)
			action = std::make_unique<CDeleteCameraPathNodeAction>(m_document, m_hints, *on, *at);
		break;
	case CommandDeletePath:
		if (pathRow)
			action = std::make_unique<CDeleteCameraPathAction>(m_document, m_hints, *on);
		break;
	default:
		break;
	}
	// Reached by a command that is not run here or does not fit the row: nothing is recorded and
	// the lists stay as they are.
	if (action == nullptr)
		return false;
	// After this call on and at may point to something the action has deleted, so neither is used
	// again.
	const bool done = RecordAction(*m_document, std::move(action), false);
	RefillPointsAndPaths();
	return done;
}

bool CameraPanelModel::AfterPropertiesDialog(int32_t path, int32_t node, const ScriptNameChange& name, bool valuesChanged)
{
	const CCameraPath* on = PathAt(path);
	// A negative node stands for the path's own dialog; any other must still exist.
	if (on == nullptr || (node >= 0 && NodeAt(path, node) == nullptr))
		return false;
	bool changed = false;
	if (name.IsRename())
	{
		// The dialog left the new name registered and the old one gone; the action finds the
		// item by its old name and keeps the registry as it is.
		std::unique_ptr<CHistoryEntry> action;
		// A node is looked up by its path's name and its own, so the node's action needs both; a
		// path's own name is enough.
		if (node < 0)
			action = std::make_unique<CChangeCameraPathNameAction>(m_document, m_hints, name.oldName, name.newName);
		else
			action = std::make_unique<CChangeCameraPathNodeNameAction>(m_document, m_hints, on->name, name.oldName, name.newName);
		changed = RecordAction(*m_document, std::move(action), false);
	}
	if (valuesChanged)
	{
		// The values were stored by the dialog, so only the modified flag is left to set. They
		// make no history entry, unlike the name.
		m_document->SetModifiedFlag(true);
		changed = true;
	}
	RefillPointsAndPaths();
	return changed;
}

bool CameraPanelModel::DeleteRow(int32_t path, int32_t node)
{
	// The Delete key needs no camera; the commands it runs take none.
	const L_Camera unused;
	// Any negative node deletes the whole path, so a caller must not pass -1 for a node it failed
	// to find. RunCommand reads the camera, but neither deletion uses the result.
	return RunCommand(node < 0 ? CommandDeletePath : CommandDeleteNode, path, node, unused);
}

bool CameraPanelModel::JumpFor(int32_t path, int32_t node, L_Vector& eye, L_Vector& target) const
{
	const CCameraPath* on = PathAt(path);
	// A path row stands for its first node. An empty path gives null and so false, with eye and
	// target left alone.
	const CCameraPathNode* at = node < 0 ? (on != nullptr && !on->nodes.empty() ? on->nodes.front() : nullptr) : NodeAt(path, node);
	if (at == nullptr)
		return false;
	eye = at->position;
	target = at->target;
	return true;
}

void CameraPanelModel::RefillPlanes()
{
	m_planeNames.clear();
	if (m_document == nullptr)
		return;
	L_ValueList<CCameraPlane>& planes = m_document->GetCameraPlanes();
	// Planes are kept in a linked list, so they are walked by next, not by index.
	for (L_ValueList<CCameraPlane>::Node* node = planes.GetHead(); node != nullptr; node = node->next)
		m_planeNames.push_back(node->element.name);
}

void CameraPanelModel::TellViews()
{
	// The sender is passed so that the panel's own hint goes past it, which is why DeletePlanes
	// refills for itself. Code 0 is not the one that leaves planes alone, so OnUpdate refills on
	// it.
	if (m_hints != nullptr)
		m_hints->UpdateAllViews(m_sender, HintFamilyCameraPlanes, 0);
}

void CameraPanelModel::SelectPlane(const L_String& name)
{
	if (m_document == nullptr)
		return;
	L_ValueList<CCameraPlane>& planes = m_document->GetCameraPlanes();
	// The walk does not stop at the first match, so planes sharing the name are selected together
	// and the rest lose their flag. The document is not marked modified for it.
	for (L_ValueList<CCameraPlane>::Node* node = planes.GetHead(); node != nullptr; node = node->next)
		node->element.selected = node->element.name.Compare(name, true) == 0 ? 1 : 0;
	TellViews();
}

bool CameraPanelModel::DeletePlanes(const std::vector<L_String>& selectedNames)
{
	if (m_document == nullptr || selectedNames.empty())
		return false;
	L_ValueList<CCameraPlane>& planes = m_document->GetCameraPlanes();
	bool deleted = false;
	// Each entry takes one plane, so names that occur twice work out: with planes A, B, A, one
	// entry A removes the first A, and two entries A leave just B.
	for (auto name = selectedNames.rbegin(); name != selectedNames.rend(); ++name)
		for (L_ValueList<CCameraPlane>::Node* node = planes.GetHead(); node != nullptr; node = node->next)
			if (node->element.name.Compare(*name, true) == 0)
			{
				planes.RemoveNode(node);
				deleted = true;
				// The walk has to end here, since the loop would otherwise read next from the node
				// just removed. The following entry starts again from the head.
				break;
			}
	// Names that match no plane leave the document unmodified; the refill and the hint follow in
	// either case.
	if (deleted)
		m_document->SetModifiedFlag(true);
	RefillPlanes();
	TellViews();
	return deleted;
}
