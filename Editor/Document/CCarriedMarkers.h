// The placed markers, carried as their world records until the marker items exist. A marker
// needs a name: a record without one is dropped.
#pragma once

#include "CCarriedKind.h"
#include "WorldRecords.h"

#include <vector>

struct CCarriedMarker
{
	MarkerRecord record; // NameIndex is not kept up to date: the name is
	L_String name;
	uint32_t id = 0;
};

class CCarriedMarkers : public CCarriedKind
{
public:
	void BuildFromWorld(World& world, CItemBuildContext& context) override;
	void AddNames(CNameList& names) const override;
	// Type by type, each type's markers in the order they were built.
	void Gather(World& world, const L_SortedStringTable& table) const override;
	void DeleteAll() override { m_items.clear(); }

	const std::vector<CCarriedMarker>& GetItems() const { return m_items; }
	uint32_t GetPlacedCount(uint32_t markerType) const;

private:
	std::vector<CCarriedMarker> m_items;
};
