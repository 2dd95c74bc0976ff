/*
 * Undoable edits of the document's camera paths, their nodes and the camera points. The actions
 * hold names, ids and copies of values, not pointers to the document's objects, and look their
 * target up at each Do and Undo, because undoing a deletion creates new objects. Do makes its own
 * change and then runs the child actions; Undo takes the children back first. Paths, nodes and
 * points share one registry of script names, so whatever adds, removes or renames one here must
 * change the registry with it. A target that is not found makes the step return false.
 */
#include "CameraActions.h"

#include "CCameraPathList.h"
#include "CCameraWaypointItem.h"
#include "CWedDoc.h"
#include "L_Camera.h"
#include "MarkerActions.h"
#include "UpdateHints.h"

#include <algorithm>

namespace
{
// "<format with %d>" with the lowest number from first on that no registered name has.
L_String FreeNumberedName(const CScriptNameRegistry& names, const char* format, uint32_t first)
{
	// The search starts at first and never looks below it. With first = 2 and the numbers 0 and 2
	// taken, the result is 3, not the free 1.
	L_String name;
	for (uint32_t n = first;; ++n)
	{
		name.Format(format, int(n));
		if (!names.IsInUse(name))
			return name;
	}
}

// The node's place in the path, or the node count when it is not there.
size_t IndexIn(const CCameraPath& path, const CCameraPathNode* node)
{
	return size_t(std::find(path.nodes.begin(), path.nodes.end(), node) - path.nodes.begin());
}

// Only the path's pointer goes; the node itself lives on, so the caller can put it back in another
// place.
void TakeOut(CCameraPath& path, const CCameraPathNode* node)
{
	path.nodes.erase(std::remove(path.nodes.begin(), path.nodes.end(), node), path.nodes.end());
}

// The node put right after another, first when there is none.
void PutAfter(CCameraPath& path, CCameraPathNode* node, const CCameraPathNode* after)
{
	// A node that is not in the path gives an index past the end, which min brings back to the
	// end. In a path of 3 nodes an unknown one gives 3 + 1 = 4, cut to 3, so the new node goes
	// last.
	const size_t at = after != nullptr ? IndexIn(path, after) + 1 : 0;
	path.nodes.insert(path.nodes.begin() + std::ptrdiff_t(std::min(at, path.nodes.size())), node);
}

// The rule of the new and the restored nodes: after the named node, first when the name is
// empty, last when no node of the path has it.
void InsertByName(CCameraPath& path, CCameraPathNode* node, const L_String& after)
{
	if (after.IsEmpty())
	{
		PutAfter(path, node, nullptr);
		return;
	}
	const CCameraPathNode* previous = CCameraPathList::FindNodeIn(path, after);
	if (previous != nullptr)
		PutAfter(path, node, previous);
	else
		path.nodes.push_back(node);
}

// Empty for the first node, and for a node that is not in the path. InsertByName reads an empty
// name as "put it first", so the name saved here leads a restored node back to its place.
L_String NameBefore(const CCameraPath& path, const CCameraPathNode& node)
{
	const size_t at = IndexIn(path, &node);
	return at != 0 && at < path.nodes.size() ? path.nodes[at - 1]->name : L_String();
}
}

// The base.

CCameraAction::CCameraAction(CWedDoc* document, UpdateHints* hints, const char* name)
	: CToolAction(document, hints, name, CameraHistoryCategory)
{
}

CCameraPathList& CCameraAction::Paths() const
{
	return GetDocument()->GetCameraPaths();
}

bool CCameraAction::HasWorld() const
{
	return GetDocument()->IsWorldLoaded();
}

void CCameraAction::Hint(int32_t code) const
{
	CToolAction::Hint(MarkerHintFamily, code);
}

CCameraPath* CCameraAction::FindPath(const L_String& name) const
{
	return Paths().FindPath(name);
}

// Null when either the path or the node is missing. Callers that also need the path can therefore
// test the node alone: a node found means that the path was found too.
CCameraPathNode* CCameraAction::FindNode(const L_String& pathName, const L_String& nodeName) const
{
	const CCameraPath* path = FindPath(pathName);
	return path != nullptr ? CCameraPathList::FindNodeIn(*path, nodeName) : nullptr;
}

// New Camera Path.

CNewCameraPathAction::CNewCameraPathAction(CWedDoc* document, UpdateHints* hints)
	: CCameraAction(document, hints, "New Camera Path"), m_id(document->NewItemId())
{
}

// The id was drawn in the constructor, so a redo creates the path with the same id. The name is
// chosen anew at each Do, with the path count as the first number to try.
bool CNewCameraPathAction::Do()
{
	if (!HasWorld())
		return false;
	auto path = std::make_unique<CCameraPath>();
	path->id = m_id;
	path->name = FreeNumberedName(GetDocument()->GetScriptNames(), "Camera Path %d", Paths().GetPathCount());
	GetDocument()->GetScriptNames().Add(path->name);
	// Kept for Undo, which finds the path by it, and copied before the path is moved into the
	// list.
	m_name = path->name;
	Paths().AddPath(std::move(path));
	Hint(HintCameraPathsChanged);
	Touch();
	return DoChildren();
}

bool CNewCameraPathAction::Undo()
{
	// The children ran after this action's own change, so they are undone before it, while the
	// path they may refer to still exists.
	UndoChildren();
	if (!HasWorld())
		return false;
	CCameraPath* path = FindPath(m_name);
	if (path == nullptr)
		return false;
	GetDocument()->GetScriptNames().Remove(m_name);
	Paths().RemovePath(path);
	Hint(HintCameraPathDeleted);
	Touch();
	return true;
}

// Delete Camera Path.

CDeleteCameraPathAction::CDeleteCameraPathAction(CWedDoc* document, UpdateHints* hints, const CCameraPath& path)
	: CCameraAction(document, hints, "Delete Camera Path"), m_copy(path)
{
	// Copying the path copied only pointers to the document's nodes. Each is replaced by a private
	// copy held in m_nodes, so that m_copy stays valid once Do has removed the originals.
	for (CCameraPathNode*& node : m_copy.nodes)
	{
		m_nodes.push_back(std::make_unique<CCameraPathNode>(*node));
		node = m_nodes.back().get();
	}
}

bool CDeleteCameraPathAction::Do()
{
	if (!HasWorld())
		return false;
	CCameraPath* path = FindPath(m_copy.name);
	if (path == nullptr)
		return false;
	// A copy of the list, so that the loop does not walk path->nodes while nodes are being
	// removed.
	const std::vector<CCameraPathNode*> nodes = path->nodes;
	for (CCameraPathNode* node : nodes)
	{
		GetDocument()->GetScriptNames().Remove(node->name);
		Paths().RemoveNode(node);
	}
	GetDocument()->GetScriptNames().Remove(path->name);
	Paths().RemovePath(path);
	Hint(HintCameraPathDeleted);
	Touch();
	return DoChildren();
}

bool CDeleteCameraPathAction::Undo()
{
	UndoChildren();
	if (!HasWorld())
		return false;
	// Built from m_copy, which stays as it was, so the deletion can be redone and undone again.
	auto path = std::make_unique<CCameraPath>(m_copy);
	GetDocument()->GetScriptNames().Add(path->name);
	for (CCameraPathNode*& node : path->nodes)
	{
		// The new path still points at the action's private nodes. Through the reference each
		// pointer is changed to a fresh copy that the document's list owns; the order of the nodes
		// is kept.
		node = Paths().AddNode(std::make_unique<CCameraPathNode>(*node));
		GetDocument()->GetScriptNames().Add(node->name);
	}
	Paths().AddPath(std::move(path));
	Hint(HintCameraPathsChanged);
	Touch();
	return true;
}

// Change Camera Path Name and Change Camera Path Node Name.

CCameraRenameAction::CCameraRenameAction(CWedDoc* document, UpdateHints* hints, const char* name, const L_String& oldName,
	const L_String& newName, int32_t hint) : CCameraAction(document, hints, name), m_oldName(oldName), m_newName(newName), m_hint(hint)
{
}

// Serves both directions: Do passes old and new, Undo the reverse. FindNamed, which the derived
// class supplies, returns the address of the name inside the path or node, so the kind of object
// does not matter here.
bool CCameraRenameAction::Rename(const L_String& from, const L_String& to) const
{
	if (!HasWorld())
		return false;
	L_String* name = FindNamed(from);
	// Tested before the registry is touched, so a failed lookup changes nothing.
	if (name == nullptr)
		return false;
	GetDocument()->GetScriptNames().Remove(from);
	*name = to;
	GetDocument()->GetScriptNames().Add(to);
	Hint(m_hint);
	Touch();
	return true;
}

bool CCameraRenameAction::Do()
{
	if (!Rename(m_oldName, m_newName))
		return false;
	return DoChildren();
}

bool CCameraRenameAction::Undo()
{
	UndoChildren();
	return Rename(m_newName, m_oldName);
}

CChangeCameraPathNameAction::CChangeCameraPathNameAction(CWedDoc* document, UpdateHints* hints, const L_String& oldName,
	const L_String& newName) : CCameraRenameAction(document, hints, "Change Camera Path Name", oldName, newName, HintCameraPathsChanged)
{
}

L_String* CChangeCameraPathNameAction::FindNamed(const L_String& name) const
{
	CCameraPath* path = FindPath(name);
	return path != nullptr ? &path->name : nullptr;
}

// New Camera Path Node.

CNewCameraPathNodeAction::CNewCameraPathNodeAction(CWedDoc* document, UpdateHints* hints, const L_String& pathName,
	const L_String& after, const L_Vector& position, const L_Vector& target) : CCameraAction(document, hints, "New Camera Path Node"),
																			   m_position(position), m_target(target),
																			   m_orientation(CCameraPathNode::OrientationOf(position, target)),
																			   m_pathName(pathName), m_after(after), m_id(document->NewItemId())
{
	// Both are points, so w is set to 1 whatever the caller's vectors held.
	m_position.w = m_target.w = 1.0f;
}

bool CNewCameraPathNodeAction::Do()
{
	if (!HasWorld())
		return false;
	CCameraPath* path = FindPath(m_pathName);
	if (path == nullptr)
		return false;
	auto node = std::make_unique<CCameraPathNode>();
	node->id = m_id;
	node->position = m_position;
	node->target = m_target;
	node->orientation = m_orientation;
	// The count taken as the first number is that of the whole list of paths, not of this path,
	// since node names must be unique across the registry.
	node->name = FreeNumberedName(GetDocument()->GetScriptNames(), "CPNode %d", Paths().GetNodeCount());
	GetDocument()->GetScriptNames().Add(node->name);
	m_name = node->name;
	// The list takes ownership and returns the plain pointer that goes into the path. m_name was
	// taken before this, as node is empty after the move.
	InsertByName(*path, Paths().AddNode(std::move(node)), m_after);
	// Rebuilt after each change to a path's nodes, here and in the actions below, once the nodes
	// are in their final order.
	path->Rebuild(true);
	Hint(HintCameraPathNodesChanged);
	Touch();
	return DoChildren();
}

bool CNewCameraPathNodeAction::Undo()
{
	UndoChildren();
	if (!HasWorld())
		return false;
	CCameraPath* path = FindPath(m_pathName);
	// If the path can no longer be found by its name, the node is looked for among all nodes; path
	// is then null and the rebuild below is skipped.
	CCameraPathNode* node = path != nullptr ? CCameraPathList::FindNodeIn(*path, m_name) : Paths().FindNode(m_name);
	if (node == nullptr)
		return false;
	// The name is read from the node, so it has to leave the registry before the node is removed.
	GetDocument()->GetScriptNames().Remove(node->name);
	Paths().RemoveNode(node)->Reset();
	if (path != nullptr)
		path->Rebuild(true);
	Hint(HintCameraPathNodesReordered);
	Touch();
	return true;
}

// Delete Camera Path Node.

CDeleteCameraPathNodeAction::CDeleteCameraPathNodeAction(CWedDoc* document, UpdateHints* hints, const CCameraPath& path,
	const CCameraPathNode& node) : CCameraAction(document, hints, "Delete Camera Path Node"), m_copy(node), m_pathName(path.name),
								   m_before(NameBefore(path, node))
{
}

// The copy of the node and the name of the one before it were taken at construction, when the node
// was still in its path; Undo needs both.
bool CDeleteCameraPathNodeAction::Do()
{
	if (!HasWorld())
		return false;
	CCameraPath* path = FindPath(m_pathName);
	CCameraPathNode* node = FindNode(m_pathName, m_copy.name);
	if (node == nullptr)
		return false;
	GetDocument()->GetScriptNames().Remove(node->name);
	Paths().RemoveNode(node)->Reset();
	path->Rebuild(true);
	Hint(HintCameraPathNodesReordered);
	Touch();
	return DoChildren();
}

bool CDeleteCameraPathNodeAction::Undo()
{
	UndoChildren();
	if (!HasWorld())
		return false;
	CCameraPath* path = FindPath(m_pathName);
	if (path == nullptr)
		return false;
	CCameraPathNode* node = Paths().AddNode(std::make_unique<CCameraPathNode>(m_copy));
	GetDocument()->GetScriptNames().Add(node->name);
	// Goes back after the node that preceded it, or first if it was first. If no node has that
	// name now, it goes last.
	InsertByName(*path, node, m_before);
	path->Rebuild(true);
	Hint(HintCameraPathNodesChanged);
	Touch();
	return true;
}

// Change Camera Path Node Name: the node is looked for in its path only.

CChangeCameraPathNodeNameAction::CChangeCameraPathNodeNameAction(CWedDoc* document, UpdateHints* hints, const L_String& pathName,
	const L_String& oldName, const L_String& newName)
	: CCameraRenameAction(document, hints, "Change Camera Path Node Name", oldName, newName, HintCameraPathNodesChanged),
	  m_pathName(pathName)
{
}

// Returning null for a missing path or node makes Rename fail before it changes anything.
L_String* CChangeCameraPathNodeNameAction::FindNamed(const L_String& name) const
{
	CCameraPathNode* node = FindNode(m_pathName, name);
	return node != nullptr ? &node->name : nullptr;
}

// Move Camera Path Node.

CMoveCameraPathNodeAction::CMoveCameraPathNodeAction(CWedDoc* document, UpdateHints* hints, const CCameraPath& path,
	const CCameraPathNode& node, const L_Vector& position, const L_Vector& target)
	: CCameraAction(document, hints, "Move Camera Path Node"), m_pathName(path.name), m_nodeName(node.name),
	  m_old{node.position, node.target, node.orientation}, m_new{position, target, CCameraPathNode::OrientationOf(position, target)}
{
	m_new.position.w = m_new.target.w = 1.0f;
}

// Do and Undo differ only in the Place they pass. Position, target and orientation are set
// together, as the orientation was worked out from the other two and must match them.
bool CMoveCameraPathNodeAction::MoveTo(const Place& place) const
{
	if (!HasWorld())
		return false;
	CCameraPath* path = FindPath(m_pathName);
	CCameraPathNode* node = FindNode(m_pathName, m_nodeName);
	if (node == nullptr)
		return false;
	node->position = place.position;
	node->target = place.target;
	node->orientation = place.orientation;
	path->Rebuild(true);
	Touch();
	return true;
}

bool CMoveCameraPathNodeAction::Do()
{
	if (!MoveTo(m_new))
		return false;
	return DoChildren();
}

bool CMoveCameraPathNodeAction::Undo()
{
	UndoChildren();
	return MoveTo(m_old);
}

// Move Camera Path Node Down.

CMoveCameraPathNodeDownAction::CMoveCameraPathNodeDownAction(CWedDoc* document, UpdateHints* hints, const CCameraPath& path,
	const CCameraPathNode& node) : CCameraAction(document, hints, "Move Camera Path Node Down"), m_nodeName(node.name),
								   m_pathName(path.name), m_before(NameBefore(path, node))
{
}

bool CMoveCameraPathNodeDownAction::Do()
{
	CCameraPath* path = FindPath(m_pathName);
	CCameraPathNode* node = FindNode(m_pathName, m_nodeName);
	if (node == nullptr)
		return false;
	const size_t at = IndexIn(*path, node);
	// Found before the node is taken out, because the indices behind it shift then. Moving node 1
	// of 1 2 3: next is 2, the removal leaves 2 3, and putting 1 after 2 gives 2 1 3.
	CCameraPathNode* next = at + 1 < path->nodes.size() ? path->nodes[at + 1] : nullptr;
	// The last node has no next one. The order then stays as it is, but the path is still rebuilt,
	// the hint sent and the children run.
	if (next != nullptr)
	{
		m_passed = next->name;
		TakeOut(*path, node);
		PutAfter(*path, node, next);
	}
	path->Rebuild(true);
	Hint(HintCameraPathNodesReordered);
	Touch();
	return DoChildren();
}

bool CMoveCameraPathNodeDownAction::Undo()
{
	UndoChildren();
	CCameraPath* path = FindPath(m_pathName);
	CCameraPathNode* node = FindNode(m_pathName, m_nodeName);
	if (node == nullptr)
		return false;
	// The node that was before it, looked for only ahead of the node: a node it has passed
	// cannot be the one.
	const CCameraPathNode* before = nullptr;
	// With no name saved, before stays null and PutAfter puts the node first. For 1 3 2 after node
	// 2 moved down, the saved name is that of 1, and 2 goes back between 1 and 3.
	if (!m_before.IsEmpty())
		for (const CCameraPathNode* each : path->nodes)
		{
			if (each == node)
				break;
			if (each->name == m_before)
			{
				before = each;
				break;
			}
		}
	TakeOut(*path, node);
	PutAfter(*path, node, before);
	path->Rebuild(true);
	Hint(HintCameraPathNodesReordered);
	Touch();
	return true;
}

// Move Camera Path Node Up.

CMoveCameraPathNodeUpAction::CMoveCameraPathNodeUpAction(CWedDoc* document, UpdateHints* hints, const CCameraPath& path,
	const CCameraPathNode& node) : CCameraAction(document, hints, "Move Camera Path Node Up"), m_nodeName(node.name),
								   m_pathName(path.name), m_before(NameBefore(path, node))
{
}

bool CMoveCameraPathNodeUpAction::Do()
{
	CCameraPath* path = FindPath(m_pathName);
	CCameraPathNode* node = FindNode(m_pathName, m_nodeName);
	if (node == nullptr)
		return false;
	const size_t at = IndexIn(*path, node);
	// Going up one place means standing after the node two before. In 1 2 3, node 3 goes after 1,
	// giving 1 3 2. At index 1 there is no such node, and null puts it first.
	CCameraPathNode* twoBefore = at >= 2 ? path->nodes[at - 2] : nullptr;
	TakeOut(*path, node);
	PutAfter(*path, node, twoBefore);
	path->Rebuild(true);
	Hint(HintCameraPathNodesReordered);
	Touch();
	return DoChildren();
}

bool CMoveCameraPathNodeUpAction::Undo()
{
	UndoChildren();
	CCameraPath* path = FindPath(m_pathName);
	CCameraPathNode* node = FindNode(m_pathName, m_nodeName);
	if (node == nullptr)
		return false;
	const size_t at = IndexIn(*path, node);
	CCameraPathNode* next = at + 1 < path->nodes.size() ? path->nodes[at + 1] : nullptr;
	// Steps down past the node that now follows: in 1 3 2, node 3 goes after 2, giving 1 2 3.
	if (next != nullptr)
	{
		TakeOut(*path, node);
		PutAfter(*path, node, next);
	}
	path->Rebuild(true);
	Hint(HintCameraPathNodesReordered);
	Touch();
	return true;
}

// Place Camera Point.

CPlaceCameraPointAction::CPlaceCameraPointAction(CWedDoc* document, UpdateHints* hints, const L_Camera& camera)
	: CCameraAction(document, hints, "Place Camera Point"), m_id(document->NewItemId())
{
	// The camera is read once, here, so a redo places the point where the camera stood when the
	// action was made, even if it has moved since.
	camera.Get(m_eye, m_target, m_up);
	m_eye.w = m_target.w = 1.0f;
}

bool CPlaceCameraPointAction::Do()
{
	if (!HasWorld())
		return false;
	auto point = std::make_unique<CCameraWaypointItem>();
	point->SetId(m_id);
	point->SetPosition(m_eye);
	point->SetTarget(m_target);
	// Numbering starts at the count of camera points: with 4 points the first name tried is
	// "CamWayPt 4".
	const L_String name = FreeNumberedName(GetDocument()->GetScriptNames(), "CamWayPt %d", GetDocument()->GetCameraPoints().GetCount());
	point->SetName(name);
	GetDocument()->GetScriptNames().Add(name);
	GetDocument()->GetCameraPoints().AddPoint(std::move(point));
	Hint(HintCameraPointsChanged);
	Touch();
	return DoChildren();
}

bool CPlaceCameraPointAction::Undo()
{
	UndoChildren();
	if (!HasWorld())
		return false;
	// Found by id, unlike paths and nodes, so a change of the point's name does not hide it.
	// RemovePoint hands over ownership, and the point is destroyed when this function returns.
	std::unique_ptr<CCameraWaypointItem> point = GetDocument()->GetCameraPoints().RemovePoint(m_id);
	if (point == nullptr)
		return false;
	L_String name;
	// The name is asked of the removed point rather than remembered, so the registry loses the one
	// it bears now.
	point->GetName(name);
	GetDocument()->GetScriptNames().Remove(name);
	Hint(HintCameraPointDeleted);
	Touch();
	return true;
}
