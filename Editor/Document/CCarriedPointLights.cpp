/*
 * Carries the named point lights from load to save and keeps each one's keyframes in ascending
 * time while they are held. SortKeyframes on load and the reversed copy in Gather belong together:
 * changing one alone alters the order of keyframes in the saved world.
 */
#include "CCarriedPointLights.h"

#include "CNameList.h"
#include "L_Terrain.h"
#include "World.h"

#include <algorithm>

void CCarriedPointLights::SortKeyframes(L_ValueList<LightKeyframeRecord>& keyframes)
{
	std::vector<LightKeyframeRecord> sorted;
	LightKeyframeRecord keyframe;
	// Inserting at the front reverses the stored order, which decides ties: stored keyframes a and
	// b, both at time 5, end up as b, a. Gather's reversal then writes them as a, b again.
	for (auto* node = keyframes.GetFirstCopy(keyframe); node != nullptr; node = keyframes.GetNextCopy(keyframe, node))
		sorted.insert(sorted.begin(), keyframe);
	std::stable_sort(
		sorted.begin(), sorted.end(), [](const LightKeyframeRecord& a, const LightKeyframeRecord& b)
		{ return a.Time < b.Time; });
	keyframes.Clear();
	for (const LightKeyframeRecord& entry : sorted)
		keyframes.PushBack(entry);
}

void CCarriedPointLights::BuildFromWorld(World& world, CItemBuildContext& context)
{
	if (world.PointLights.GetCount() == 0)
		return;
	for (const PointLightRecord& record : world.PointLights)
	{
		CCarriedPointLight light;
		if (!CItemBuildContext::ResolveName(world, record.NameIndex, light.name))
			continue;
		light.record = record;
		SortKeyframes(light.record.Keyframes);
		context.RegisterLoadedName(light.name);
		light.id = context.NewItemId();
		m_items.push_back(light);
	}
	world.FreePointLights();
}

void CCarriedPointLights::AddNames(CNameList& names) const
{
	for (const CCarriedPointLight& light : m_items)
		names.Add(light.name);
}

void CCarriedPointLights::Gather(World& world, const L_SortedStringTable& table) const
{
	world.PointLights.Allocate(uint32_t(m_items.size()));
	for (uint32_t i = 0; i < m_items.size(); ++i)
	{
		PointLightRecord& record = world.PointLights[i];
		record.NameIndex = NameIndexIn(table, m_items[i].name);
		record.Position = m_items[i].record.Position;
		record.HeightOffset = m_items[i].record.HeightOffset;
		// The list must be empty before the loop, which only adds to it.
		record.Keyframes.Clear();
		const L_ValueList<LightKeyframeRecord>& keyframes = m_items[i].record.Keyframes;
		for (auto* node = keyframes.GetHead(); node != nullptr; node = node->next)
			record.Keyframes.PushFront(node->element);
	}
}

void CCarriedPointLights::DropToTerrain(const L_Terrain& terrain)
{
	for (CCarriedPointLight& light : m_items)
	{
		L_Vector& position = light.record.Position;
		// The old z is overwritten, so repeated calls do not add up: ground at 10 with an offset
		// of 2.5 gives 12.5 each time.
		position.z = terrain.GetHeightAt(position.x, position.y) + light.record.HeightOffset;
	}
}
