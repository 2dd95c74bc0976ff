// The document's camera paths, every node of every path, and the nodes the last frame found
// selected. The list owns both paths and nodes; a path's own node list only refers to nodes
// owned here, so freeing a node goes through this list, which also takes it out of every path
// that still refers to it. Paths and nodes are found by their script names: the undo actions
// hold names, never pointers, so they still find an object deleted and made again by others.
// It carries the paths to and from the world's camera path records; a path or node without a
// name keeps an empty one, which is not registered.
#pragma once

#include "CCameraPath.h"
#include "CCameraPathNode.h"
#include "CCarriedKind.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCameraPathList final : public CCarriedKind
{
public:
	// Paths, in list order (built or added).
	const std::vector<std::unique_ptr<CCameraPath>>& GetPaths() const { return m_paths; }
	uint32_t GetPathCount() const { return uint32_t(m_paths.size()); }
	CCameraPath* FindPath(const L_String& name) const;
	CCameraPath* AddPath(std::unique_ptr<CCameraPath> path); // at the end
	// Takes the path out of the list; the caller owns it. Its nodes stay in the node list.
	std::unique_ptr<CCameraPath> RemovePath(const CCameraPath* path);

	// Every node of every path, in the order they were added.
	const std::vector<std::unique_ptr<CCameraPathNode>>& GetNodes() const { return m_nodes; }
	uint32_t GetNodeCount() const { return uint32_t(m_nodes.size()); }
	CCameraPathNode* FindNode(const L_String& name) const;
	CCameraPathNode* AddNode(std::unique_ptr<CCameraPathNode> node); // at the end
	// Takes the node out of the node list, the selected list and every path; the caller owns it.
	std::unique_ptr<CCameraPathNode> RemoveNode(const CCameraPathNode* node);
	// The node of that name in the path, or null.
	static CCameraPathNode* FindNodeIn(const CCameraPath& path, const L_String& name);

	// The document's upkeep: delete every path and node; the selected nodes of this frame (each
	// node's visibility brought up to date on the way); draw the selected nodes, then the paths.
	void DeleteCameraPaths();
	void CollectSelectedCameraPathNodes();
	void DrawCameraPaths() const;
	const std::vector<CCameraPathNode*>& GetSelectedNodes() const { return m_selected; }

	// CCarriedKind. Each built path is rebuilt with its velocity table from its nodes.
	void BuildFromWorld(World& world, CItemBuildContext& context) override;
	// Each path, then its nodes.
	void AddNames(CNameList& names) const override;
	// Without camera paths the world's array is left as it is.
	void Gather(World& world, const L_SortedStringTable& table) const override;
	void DeleteAll() override { DeleteCameraPaths(); }

private:
	std::vector<std::unique_ptr<CCameraPath>> m_paths;
	std::vector<std::unique_ptr<CCameraPathNode>> m_nodes;
	std::vector<CCameraPathNode*> m_selected;
};
