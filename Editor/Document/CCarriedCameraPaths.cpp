/*
 * Takes camera paths and their nodes out of a loaded world, holding each record beside the names
 * that its indices stood for. On save the records go back with new indices, looked up in the
 * save's table. Names of nodes are matched to the record's node list by position, so the two must
 * stay in the same order.
 */
#include "CCarriedCameraPaths.h"

#include "CNameList.h"
#include "World.h"

#include <algorithm>

namespace
{
// For example 1.5 becomes 1 and -3 becomes -1, while 0.25 stays as it is.
float HeldToUnit(float value)
{
	return std::clamp(value, -1.0f, 1.0f);
}

// A name is taken, and registered, only when the record has one.
void TakeOptionalName(const World& world, int32_t nameIndex, CItemBuildContext& context, L_String& name)
{
	if (CItemBuildContext::ResolveName(world, nameIndex, name))
		context.RegisterLoadedName(name);
}
}

void CCarriedCameraPaths::BuildFromWorld(World& world, CItemBuildContext& context)
{
	if (world.CameraPaths.GetCount() == 0)
		return;
	for (const CameraPathRecord& record : world.CameraPaths)
	{
		CCarriedCameraPath path;
		path.record = record;
		// A path takes its id before its nodes: with the counter at 10, a path of two nodes gets
		// 11 and the nodes 12 and 13.
		path.id = context.NewItemId();
		TakeOptionalName(world, record.NameIndex, context, path.name);
		L_ValueList<CameraPathNodeRecord>& nodes = path.record.Nodes;
		L_ValueList<CameraPathNodeRecord>::Node* node = nullptr;
		for (CameraPathNodeRecord* entry = nodes.GetFirst(node); entry != nullptr; entry = nodes.GetNext(node))
		{
			CCarriedPathNode carried;
			carried.id = context.NewItemId();
			TakeOptionalName(world, entry->NameIndex, context, carried.name);
			entry->Tension = HeldToUnit(entry->Tension);
			entry->Continuity = HeldToUnit(entry->Continuity);
			entry->Bias = HeldToUnit(entry->Bias);
			path.nodes.push_back(carried);
		}
		m_items.push_back(path);
	}
	world.FreeCameraPaths();
}

void CCarriedCameraPaths::AddNames(CNameList& names) const
{
	for (const CCarriedCameraPath& path : m_items)
	{
		names.Add(path.name);
		for (const CCarriedPathNode& node : path.nodes)
			names.Add(node.name);
	}
}

void CCarriedCameraPaths::Gather(World& world, const L_SortedStringTable& table) const
{
	if (m_items.empty())
		return;
	world.CameraPaths.Allocate(uint32_t(m_items.size()));
	for (uint32_t i = 0; i < m_items.size(); ++i)
	{
		const CCarriedCameraPath& path = m_items[i];
		CameraPathRecord& record = world.CameraPaths[i];
		record = path.record;
		// Set after the whole record is copied, since the copy brings along the index from the
		// loaded world's strings.
		record.NameIndex = NameIndexIn(table, path.name);
		L_ValueList<CameraPathNodeRecord>::Node* node = nullptr;
		uint32_t n = 0;
		// The test on n keeps the walk from reading past path.nodes should the record's list be
		// longer.
		for (CameraPathNodeRecord* entry = record.Nodes.GetFirst(node); entry != nullptr && n < path.nodes.size();
			 entry = record.Nodes.GetNext(node), ++n)
			entry->NameIndex = NameIndexIn(table, path.nodes[n].name);
	}
}
