// The camera points, carried as their world records until the camera point items exist. A
// camera point keeps a record without a name, with an empty name.
#pragma once

#include "CCarriedKind.h"
#include "WorldRecords.h"

#include <vector>

struct CCarriedCameraPoint
{
	CameraWaypointRecord record; // NameIndex is not kept up to date: the name is
	L_String name;
	uint32_t id = 0;
};

class CCarriedCameraPoints : public CCarriedKind
{
public:
	void BuildFromWorld(World& world, CItemBuildContext& context) override;
	void AddNames(CNameList& names) const override;
	// Without camera points the world's array is left as it is.
	void Gather(World& world, const L_SortedStringTable& table) const override;
	void DeleteAll() override { m_items.clear(); }

	const std::vector<CCarriedCameraPoint>& GetItems() const { return m_items; }

private:
	std::vector<CCarriedCameraPoint> m_items;
};
