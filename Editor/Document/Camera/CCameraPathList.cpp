/*
 * Owns paths and nodes in two separate vectors, joined by raw pointers in each path's node list
 * and in the selection. Nodes therefore enter the node list before a path refers to them, and the
 * references go when a node is removed. BuildFromWorld makes paths and nodes from the world's
 * records and rebuilds the curves, and Gather writes them back path by path.
 * CollectSelectedCameraPathNodes refreshes the selection that DrawCameraPaths draws, so it has to
 * run first.
 */
#include "CCameraPathList.h"

#include "CNameList.h"
#include "World.h"

#include <algorithm>

CCameraPath* CCameraPathList::FindPath(const L_String& name) const
{
	// Names are not checked for duplicates here; the first path in list order wins.
	for (const std::unique_ptr<CCameraPath>& path : m_paths)
		if (path->name == name)
			return path.get();
	return nullptr;
}

CCameraPath* CCameraPathList::AddPath(std::unique_ptr<CCameraPath> path)
{
	if (path == nullptr)
		return nullptr;
	m_paths.push_back(std::move(path));
	// The parameter is empty after the move, so the result comes from the list. It stays valid as
	// the vector grows, since only the owning pointers move.
	return m_paths.back().get();
}

std::unique_ptr<CCameraPath> CCameraPathList::RemovePath(const CCameraPath* path)
{
	// Compares addresses without reading through path, so a null pointer or a path held elsewhere
	// just gives null.
	const auto at = std::find_if(m_paths.begin(), m_paths.end(),
		[path](const std::unique_ptr<CCameraPath>& each)
		{ return each.get() == path; });
	if (at == m_paths.end())
		return nullptr;
	// Ownership is taken out first, so the erase destroys an empty pointer and not the path.
	std::unique_ptr<CCameraPath> taken = std::move(*at);
	m_paths.erase(at);
	return taken;
}

CCameraPathNode* CCameraPathList::FindNode(const L_String& name) const
{
	for (const std::unique_ptr<CCameraPathNode>& node : m_nodes)
		if (node->name == name)
			return node.get();
	return nullptr;
}

CCameraPathNode* CCameraPathList::AddNode(std::unique_ptr<CCameraPathNode> node)
{
	if (node == nullptr)
		return nullptr;
	m_nodes.push_back(std::move(node));
	return m_nodes.back().get();
}

// The paths' curves are not rebuilt here: a path that held the node keeps its key in the spline
// until the caller runs Rebuild.
std::unique_ptr<CCameraPathNode> CCameraPathList::RemoveNode(const CCameraPathNode* node)
{
	const auto at = std::find_if(m_nodes.begin(), m_nodes.end(),
		[node](const std::unique_ptr<CCameraPathNode>& each)
		{ return each.get() == node; });
	if (at == m_nodes.end())
		return nullptr;
	std::unique_ptr<CCameraPathNode> taken = std::move(*at);
	m_nodes.erase(at);
	// A path left referring to a freed node would draw and save through a dangling pointer.
	for (const std::unique_ptr<CCameraPath>& path : m_paths)
		path->nodes.erase(std::remove(path->nodes.begin(), path->nodes.end(), taken.get()), path->nodes.end());
	// The selection is drawn from until the next collection, so the node must leave it now.
	m_selected.erase(std::remove(m_selected.begin(), m_selected.end(), taken.get()), m_selected.end());
	return taken;
}

CCameraPathNode* CCameraPathList::FindNodeIn(const CCameraPath& path, const L_String& name)
{
	for (CCameraPathNode* node : path.nodes)
		if (node->name == name)
			return node;
	return nullptr;
}

void CCameraPathList::DeleteCameraPaths()
{
	// The selection and the paths, which point at nodes, go before the nodes are freed.
	m_selected.clear();
	m_paths.clear();
	for (const std::unique_ptr<CCameraPathNode>& node : m_nodes)
		node->Reset();
	m_nodes.clear();
}

void CCameraPathList::CollectSelectedCameraPathNodes()
{
	// Nodes are reached through the paths, so a node left behind by RemovePath is neither updated
	// nor collected, and a selected node shared by two paths is listed twice.
	m_selected.clear();
	for (const std::unique_ptr<CCameraPath>& path : m_paths)
		for (CCameraPathNode* node : path->nodes)
		{
			node->UpdateVisibility();
			if (node->selected != 0)
				m_selected.push_back(node);
		}
}

void CCameraPathList::DrawCameraPaths() const
{
	for (const CCameraPathNode* node : m_selected)
		node->Draw();
	for (const std::unique_ptr<CCameraPath>& path : m_paths)
		path->Draw();
}

void CCameraPathList::BuildFromWorld(World& world, CItemBuildContext& context)
{
	if (world.CameraPaths.GetCount() == 0)
		return;
	for (CameraPathRecord& record : world.CameraPaths)
	{
		auto path = std::make_unique<CCameraPath>();
		path->id = context.NewItemId();
		if (CItemBuildContext::ResolveName(world, record.NameIndex, path->name))
			context.RegisterLoadedName(path->name);
		path->SetSplineType(record.SplineType);
		path->SetDuration(record.TotalTime);
		path->useVelocityCurve = record.ArcLengthFlag;
		path->interpolateRotation = record.PathFlag1;
		// The record's member names differ from their use here: VelocityPath carries the rotation
		// track and TargetSpline the velocity curve. Gather must keep the same pairing.
		path->SetLoadedCurves(record.PositionSpline, record.VelocityPath, record.TargetSpline);
		// The cursor that GetFirst sets and GetNext moves on through the record's node list.
		L_ValueList<CameraPathNodeRecord>::Node* at = nullptr;
		for (const CameraPathNodeRecord* entry = record.Nodes.GetFirst(at); entry != nullptr; entry = record.Nodes.GetNext(at))
		{
			auto node = std::make_unique<CCameraPathNode>();
			node->id = context.NewItemId();
			if (CItemBuildContext::ResolveName(world, entry->NameIndex, node->name))
				context.RegisterLoadedName(node->name);
			node->position = entry->Position;
			node->target = entry->Target;
			node->orientation = entry->Orientation;
			node->radius = entry->NodeValue;
			// The setters clamp to -1..1, so a loaded value of 1.5 becomes 1 and is saved as 1.
			node->SetTension(entry->Tension);
			node->SetContinuity(entry->Continuity);
			node->SetBias(entry->Bias);
			// The node list takes ownership and returns the plain pointer that the path keeps.
			path->nodes.push_back(AddNode(std::move(node)));
		}
		// Replaces the loaded position and rotation curves with ones made from the nodes. The
		// loaded velocity curve stays and is sampled into the table, so this must come after
		// SetLoadedCurves.
		path->Rebuild(true);
		m_paths.push_back(std::move(path));
	}
	world.FreeCameraPaths();
}

void CCameraPathList::AddNames(CNameList& names) const
{
	for (const std::unique_ptr<CCameraPath>& path : m_paths)
	{
		names.Add(path->name);
		for (const CCameraPathNode* node : path->nodes)
			names.Add(node->name);
	}
}

void CCameraPathList::Gather(World& world, const L_SortedStringTable& table) const
{
	if (m_paths.empty())
		return;
	world.CameraPaths.Allocate(uint32_t(m_paths.size()));
	for (uint32_t i = 0; i < m_paths.size(); ++i)
	{
		const CCameraPath& path = *m_paths[i];
		CameraPathRecord& record = world.CameraPaths[i];
		// Starts from a default record, so the node list is filled from its initial state.
		record = CameraPathRecord();
		record.NameIndex = NameIndexIn(table, path.name);
		record.ArcLengthFlag = path.useVelocityCurve;
		record.PathFlag1 = path.interpolateRotation;
		record.SplineType = path.GetSplineType();
		record.TotalTime = path.GetDuration();
		record.PositionSpline = path.GetPositionSpline();
		record.VelocityPath = path.GetRotationTrack();
		record.TargetSpline = path.GetVelocityCurve();
		// Records follow the flight order, which loading restores by appending them in turn.
		for (const CCameraPathNode* node : path.nodes)
		{
			CameraPathNodeRecord entry;
			entry.NameIndex = NameIndexIn(table, node->name);
			entry.Position = node->position;
			entry.Target = node->target;
			entry.Orientation = node->orientation;
			// NodeValue carries the radius, as in BuildFromWorld.
			entry.NodeValue = node->radius;
			entry.Tension = node->tension;
			entry.Continuity = node->continuity;
			entry.Bias = node->bias;
			record.Nodes.PushBack(entry);
		}
	}
}
