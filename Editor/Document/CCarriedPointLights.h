// The point lights, carried as their world records until the light items exist. A light needs
// a name: a record without one is dropped before it takes an id. Keyframes are kept sorted by
// time, as the lights evaluate them.
#pragma once

#include "CCarriedKind.h"
#include "WorldRecords.h"

#include <vector>

struct CCarriedPointLight
{
	PointLightRecord record; // keyframes by ascending time; NameIndex is not kept up to date
	L_String name;
	uint32_t id = 0;
};

class CCarriedPointLights : public CCarriedKind
{
public:
	void BuildFromWorld(World& world, CItemBuildContext& context) override;
	void AddNames(CNameList& names) const override;
	// The keyframes go back in reverse order, as the world file has always stored them.
	void Gather(World& world, const L_SortedStringTable& table) const override;
	void DeleteAll() override { m_items.clear(); }
	// Every light stands its height offset above the ground under it.
	void DropToTerrain(const L_Terrain& terrain) override;

	const std::vector<CCarriedPointLight>& GetItems() const { return m_items; }

	// Keyframes put in front of one another in stored order, then sorted by ascending time,
	// equal times keeping that order.
	static void SortKeyframes(L_ValueList<LightKeyframeRecord>& keyframes);

private:
	std::vector<CCarriedPointLight> m_items;
};
