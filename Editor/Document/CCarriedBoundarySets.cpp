/*
 * Carries the camera boundary sets from a loaded world to a saved one in a single list whose
 * element 0 is the default set from construction on. BuildFromWorld fills that element from the
 * world's own boundary and appends the user sets; Gather writes the list back in the same order.
 * Blank minimaps are held as empty vectors in between and become zero pixels again on the way out.
 */
#include "CCarriedBoundarySets.h"

#include "CNameList.h"
#include "World.h"

#include <algorithm>
#include <iterator>

// GetDefaultSet and Gather call front(), which is undefined on an empty vector, so the list must
// never shrink below one element.
CCarriedBoundarySets::CCarriedBoundarySets()
{
	m_sets.resize(1);
	m_sets.front().name.SetNarrow(DefaultSetName);
}

void CCarriedBoundarySets::CreateDefaultSet(CScriptNameRegistry& names)
{
	// Shrinking to one element keeps the default set's rectangle and minimap; only the user sets
	// go.
	RemoveUserSets();
	names.Add(m_sets.front().name);
}

namespace
{
// A minimap as carried: none when every pixel is 0, so that blank sets cost nothing.
void KeepMinimap(const uint16_t* pixels, std::vector<uint16_t>& minimap)
{
	if (std::all_of(pixels, pixels + MinimapPixelCount, [](uint16_t pixel)
			{ return pixel == 0; }))
		minimap.clear();
	else
		minimap.assign(pixels, pixels + MinimapPixelCount);
}

void WriteMinimap(const std::vector<uint16_t>& minimap, uint16_t* pixels)
{
	if (minimap.size() == MinimapPixelCount)
		std::copy(minimap.begin(), minimap.end(), pixels);
	else
		std::fill(pixels, pixels + MinimapPixelCount, uint16_t(0));
}
}

void CCarriedBoundarySets::DeleteAll()
{
	RemoveUserSets();
	GetDefaultSet().minimap.clear();
}

void CCarriedBoundarySets::BuildFromWorld(World& world, CItemBuildContext& context)
{
	CCarriedBoundarySet& defaultSet = GetDefaultSet();
	for (uint32_t side = 0; side < 4; ++side)
		defaultSet.rectangle[side] = world.CameraBoundary[side];
	// The map's own minimap is the default set's; a record of the default set, which an editor
	// writes with the same picture, gives only its rectangle.
	KeepMinimap(world.Minimap, defaultSet.minimap);
	if (world.CameraBoundaries.GetCount() == 0)
		return;
	for (const CameraBoundaryRecord& record : world.CameraBoundaries)
	{
		CCarriedBoundarySet set;
		CItemBuildContext::ResolveName(world, record.NameIndex, set.name);
		// Fetched again for each record, because the push_back below can move the array and leave
		// defaultSet dangling.
		CCarriedBoundarySet* target = &GetDefaultSet();
		if (!(set.name == target->name))
		{
			// Registering may change the name, so it comes after the comparison with the default
			// name and before the set is copied into the list.
			context.RegisterLoadedName(set.name);
			set.id = int32_t(context.NewItemId());
			KeepMinimap(record.Minimap, set.minimap);
			m_sets.push_back(set);
			// The rectangle has to go into the stored copy, as the local set is no longer read.
			target = &m_sets.back();
		}
		const float values[4] = {record.Left, record.Top, record.Right, record.Bottom};
		for (uint32_t side = 0; side < 4; ++side)
			target->rectangle[side] = values[side];
	}
	world.FreeCameraBoundaries();
}

void CCarriedBoundarySets::AddNames(CNameList& names) const
{
	for (const CCarriedBoundarySet& set : m_sets)
		names.Add(set.name);
}

void CCarriedBoundarySets::Gather(World& world, const L_SortedStringTable& table) const
{
	world.CameraBoundaries.Allocate(uint32_t(m_sets.size()));
	for (uint32_t i = 0; i < m_sets.size(); ++i)
	{
		const CCarriedBoundarySet& set = m_sets[i];
		CameraBoundaryRecord& record = world.CameraBoundaries[i];
		record.NameIndex = NameIndexIn(table, set.name);
		record.Left = set.rectangle[0];
		record.Top = set.rectangle[1];
		record.Right = set.rectangle[2];
		record.Bottom = set.rectangle[3];
		WriteMinimap(set.minimap, record.Minimap);
	}
	const float* rectangle = m_sets.front().rectangle;
	world.SetCameraBoundaryLeft(rectangle[0]);
	world.SetCameraBoundaryTop(rectangle[1]);
	world.SetCameraBoundaryRight(rectangle[2]);
	world.SetCameraBoundaryBottom(rectangle[3]);
	WriteMinimap(m_sets.front().minimap, world.Minimap);
}
