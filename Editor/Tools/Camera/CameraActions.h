// The undo actions of camera paths, their nodes and the placing of camera points. Paths and
// nodes are found by their script names and camera points by their ids, never through pointers
// kept from an earlier step, so an action still works after others deleted and made again what
// it refers to. What an action must make again (a deleted path with its nodes, a deleted node)
// it keeps as a private copy. Every action marks the document modified both ways; the path
// and node actions rebuild the path they changed. Deleting and renaming camera points are the
// marker tool's actions.
#pragma once

#include "CCameraPath.h"
#include "CCameraPathNode.h"
#include "CToolAction.h"
#include "L_Quaternion.h"
#include "L_String.h"
#include "L_Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCameraPathList;
class L_Camera;
class UpdateHints;

// The camera panel's hints for paths and nodes, of the family the camera points' hints share.
enum CameraPathHint : int32_t
{
	HintCameraPathsChanged = 40, // a path came, or was renamed
	HintCameraPathNodesChanged = 41, // a node came, or was renamed
	HintCameraPathDeleted = 44,
	HintCameraPathNodesReordered = 45, // a node went, or changed its place
};

class CCameraAction : public CToolAction
{
protected:
	CCameraAction(CWedDoc* document, UpdateHints* hints, const char* name);
	CCameraPathList& Paths() const;
	bool HasWorld() const; // an action changes nothing without a world
	void Hint(int32_t code) const;
	// The path and its node of those names, or null.
	CCameraPath* FindPath(const L_String& name) const;
	CCameraPathNode* FindNode(const L_String& pathName, const L_String& nodeName) const;
};

class CNewCameraPathAction final : public CCameraAction
{
public:
	CNewCameraPathAction(CWedDoc* document, UpdateHints* hints);
	// "Camera Path n", n from the number of paths upward past the names in use.
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 28; }
	const L_String& GetPathName() const { return m_name; }

private:
	uint32_t m_id;
	L_String m_name; // the name the last Do gave
};

class CDeleteCameraPathAction final : public CCameraAction
{
public:
	CDeleteCameraPathAction(CWedDoc* document, UpdateHints* hints, const CCameraPath& path);
	bool Do() override;
	// The path comes back at the end of the list with its nodes, names and order.
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 16; }

private:
	CCameraPath m_copy; // refers to m_nodes
	std::vector<std::unique_ptr<CCameraPathNode>> m_nodes;
};

// A path's or a node's new script name: the registry gives up the old name and takes the new
// one, both ways; the item is found by the name it has at each Do and Undo.
class CCameraRenameAction : public CCameraAction
{
public:
	bool Do() override;
	bool Undo() override;

protected:
	CCameraRenameAction(CWedDoc* document, UpdateHints* hints, const char* name, const L_String& oldName, const L_String& newName,
		int32_t hint);
	// The name of the item now called name, or null.
	virtual L_String* FindNamed(const L_String& name) const = 0;

private:
	bool Rename(const L_String& from, const L_String& to) const;

	L_String m_oldName;
	L_String m_newName;
	int32_t m_hint;
};

class CChangeCameraPathNameAction final : public CCameraRenameAction
{
public:
	CChangeCameraPathNameAction(CWedDoc* document, UpdateHints* hints, const L_String& oldName, const L_String& newName);
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 48; }

private:
	L_String* FindNamed(const L_String& name) const override;
};

class CNewCameraPathNodeAction final : public CCameraAction
{
public:
	// The node stands at position looking at target; it goes after the node named after, or
	// first when after is empty, or last when the path has no node of that name.
	CNewCameraPathNodeAction(CWedDoc* document, UpdateHints* hints, const L_String& pathName, const L_String& after,
		const L_Vector& position, const L_Vector& target);
	// "CPNode n", n from the number of nodes of every path upward past the names in use.
	bool Do() override;
	bool Undo() override; // false when the node is not found
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 116; }
	const L_String& GetNodeName() const { return m_name; }

private:
	L_Vector m_position;
	L_Vector m_target;
	L_Quaternion m_orientation;
	L_String m_pathName;
	L_String m_after;
	uint32_t m_id;
	L_String m_name; // the name the last Do gave
};

class CDeleteCameraPathNodeAction final : public CCameraAction
{
public:
	CDeleteCameraPathNodeAction(CWedDoc* document, UpdateHints* hints, const CCameraPath& path, const CCameraPathNode& node);
	bool Do() override; // false when the path has no node of the name
	// The node comes back after the node that was before it, first when there was none.
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 56; }

private:
	CCameraPathNode m_copy;
	L_String m_pathName;
	L_String m_before; // empty for a first node
};

class CChangeCameraPathNodeNameAction final : public CCameraRenameAction
{
public:
	CChangeCameraPathNodeNameAction(CWedDoc* document, UpdateHints* hints, const L_String& pathName, const L_String& oldName,
		const L_String& newName);
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 68; }

private:
	L_String* FindNamed(const L_String& name) const override;

	L_String m_pathName;
};

class CMoveCameraPathNodeAction final : public CCameraAction
{
public:
	// From where the node stands now to position looking at target.
	CMoveCameraPathNodeAction(CWedDoc* document, UpdateHints* hints, const CCameraPath& path, const CCameraPathNode& node,
		const L_Vector& position, const L_Vector& target);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 144; }

private:
	struct Place
	{
		L_Vector position;
		L_Vector target;
		L_Quaternion orientation;
	};
	bool MoveTo(const Place& place) const;

	L_String m_pathName;
	L_String m_nodeName;
	Place m_old;
	Place m_new;
};

// A node one place towards the end (Down) or the start (Up) of its path. Neither looks for a
// world: the order of a path's nodes is all they touch.
class CMoveCameraPathNodeDownAction final : public CCameraAction
{
public:
	CMoveCameraPathNodeDownAction(CWedDoc* document, UpdateHints* hints, const CCameraPath& path, const CCameraPathNode& node);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 88; }

private:
	L_String m_nodeName;
	L_String m_pathName;
	L_String m_before; // the node before it when the action was made; empty for a first node
	L_String m_passed; // the node it went past, set by Do
};

class CMoveCameraPathNodeUpAction final : public CCameraAction
{
public:
	CMoveCameraPathNodeUpAction(CWedDoc* document, UpdateHints* hints, const CCameraPath& path, const CCameraPathNode& node);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 88; }

private:
	L_String m_nodeName;
	L_String m_pathName;
	L_String m_before;
};

class CPlaceCameraPointAction final : public CCameraAction
{
public:
	// At the camera's eye, looking at its target, as the camera stands now.
	CPlaceCameraPointAction(CWedDoc* document, UpdateHints* hints, const L_Camera& camera);
	// "CamWayPt n", n from the number of camera points upward past the names in use.
	bool Do() override;
	bool Undo() override; // false when no camera point has the id
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 60; }
	uint32_t GetPointId() const { return m_id; }

private:
	uint32_t m_id;
	L_Vector m_eye;
	L_Vector m_target;
	L_Vector m_up;
};
