/*
 * Carries markers from load to save as records with their names as text. Items stay in load order
 * in the list, and only Gather groups them by type, so ids and saved positions need not run in the
 * same order.
 */
#include "CCarriedMarkers.h"

#include "CNameList.h"
#include "World.h"

#include <algorithm>

void CCarriedMarkers::BuildFromWorld(World& world, CItemBuildContext& context)
{
	if (world.Markers.GetCount() == 0)
		return;
	for (const MarkerRecord& record : world.Markers)
	{
		CCarriedMarker marker;
		marker.record = record;
		marker.id = context.NewItemId();
		// The id is already taken here, so a dropped record leaves a gap: with the counter at 4,
		// an unnamed record uses 5 and the next marker gets 6.
		if (!CItemBuildContext::ResolveName(world, record.NameIndex, marker.name))
			continue;
		context.RegisterLoadedName(marker.name);
		m_items.push_back(marker);
	}
	world.FreeMarkers();
}

void CCarriedMarkers::AddNames(CNameList& names) const
{
	for (const CCarriedMarker& marker : m_items)
		names.Add(marker.name);
}

uint32_t CCarriedMarkers::GetPlacedCount(uint32_t markerType) const
{
	return uint32_t(std::count_if(m_items.begin(), m_items.end(),
		[markerType](const CCarriedMarker& marker)
		{ return marker.record.MarkerType == markerType; }));
}

void CCarriedMarkers::Gather(World& world, const L_SortedStringTable& table) const
{
	std::vector<const CCarriedMarker*> order;
	for (const CCarriedMarker& marker : m_items)
		order.push_back(&marker);
	// Sorting pointers leaves m_items untouched. Types 2, 1, 2 are written as the second marker,
	// then the first, then the third.
	std::stable_sort(order.begin(), order.end(),
		[](const CCarriedMarker* a, const CCarriedMarker* b)
		{ return a->record.MarkerType < b->record.MarkerType; });
	world.Markers.Allocate(uint32_t(order.size()));
	for (uint32_t i = 0; i < order.size(); ++i)
	{
		world.Markers[i] = order[i]->record;
		world.Markers[i].NameIndex = NameIndexIn(table, order[i]->name);
	}
}
