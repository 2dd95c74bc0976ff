/*
 * Carries camera points as whole records from load to save, with the name held apart as text. Each
 * record read becomes an item, and Gather writes the items in list order.
 */
#include "CCarriedCameraPoints.h"

#include "CNameList.h"
#include "World.h"

void CCarriedCameraPoints::BuildFromWorld(World& world, CItemBuildContext& context)
{
	if (world.CameraWaypoints.GetCount() == 0)
		return;
	for (const CameraWaypointRecord& record : world.CameraWaypoints)
	{
		CCarriedCameraPoint point;
		point.record = record;
		point.id = context.NewItemId();
		// The result is not tested: a record without a string goes on with an empty name, which is
		// registered like the others.
		CItemBuildContext::ResolveName(world, record.NameIndex, point.name);
		context.RegisterLoadedName(point.name);
		m_items.push_back(point);
	}
	world.FreeCameraWaypoints();
}

void CCarriedCameraPoints::AddNames(CNameList& names) const
{
	for (const CCarriedCameraPoint& point : m_items)
		names.Add(point.name);
}

void CCarriedCameraPoints::Gather(World& world, const L_SortedStringTable& table) const
{
	if (m_items.empty())
		return;
	world.CameraWaypoints.Allocate(uint32_t(m_items.size()));
	for (uint32_t i = 0; i < m_items.size(); ++i)
	{
		world.CameraWaypoints[i] = m_items[i].record;
		world.CameraWaypoints[i].NameIndex = NameIndexIn(table, m_items[i].name);
	}
}
