// The full 512 x 512 world of the world-file benchmarks as the 3D view's benchmarks open it:
// its placed items given the sample content's types (the document leaves out what has none).
#pragma once

#include "FullWorldBench.h"
#include "L_SortedStringTable.h"

#include <iterator>
#include <vector>

namespace FullWorldBench
{
// The fixture's placed items given the sample content's types, so that the document keeps
// them: objects named "Object 0000" on, units, buildings and objects in turn with their
// models; effects of the seven sample effects; decals of the two placeable decal types.
inline void GiveSampleTypes(World& world)
{
	static constexpr uint32_t UnitTypes[] = {0, 1}, BuildingTypes[] = {40}, ObjectTypes[] = {544, 545, 546, 547, 548};
	std::vector<L_String> names(world.PlacedObjects.GetCount());
	for (uint32_t i = 0; i < world.PlacedObjects.GetCount(); ++i)
	{
		names[i].Format("Object %04u", i);
		PlacedObjectRecord& object = world.PlacedObjects[i];
		object.NameIndex = int32_t(i); // the zero-padded names sort in this order
		switch (object.Kind)
		{
		case 0:
			object.TypeIndex = UnitTypes[i % std::size(UnitTypes)];
			break;
		case 1:
			object.TypeIndex = BuildingTypes[i % std::size(BuildingTypes)];
			break;
		default:
			object.TypeIndex = ObjectTypes[i % std::size(ObjectTypes)];
			break;
		}
	}
	L_SortedStringTable table;
	table.Build(names.data(), uint32_t(names.size()));
	world.SetStringTable(table);
	for (uint32_t i = 0; i < world.PlacedEffects.GetCount(); ++i)
	{
		world.PlacedEffects[i].EffectId0 = int32_t(1 + i % 7);
		world.PlacedEffects[i].NameIndex = -1;
	}
	for (uint32_t i = 0; i < world.PlacedDecals.GetCount(); ++i)
		world.PlacedDecals[i].TypeIndex = 1 + i % 2;
}

// The world's saved bytes. The full world runs the engine's rasterizer of its own: it is
// written before the view's starts.
inline std::vector<uint8_t> SampleTypedWorldBytes()
{
	FullWorld full;
	GiveSampleTypes(full.world);
	return full.SaveBytes();
}
} // namespace FullWorldBench
