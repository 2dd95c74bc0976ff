// The camera paths with their nodes, carried as their world records until the camera path
// items exist. A path or node without a name keeps an empty name, which is not registered.
#pragma once

#include "CCarriedKind.h"
#include "WorldRecords.h"

#include <vector>

struct CCarriedPathNode
{
	L_String name;
	uint32_t id = 0;
};

struct CCarriedCameraPath
{
	CameraPathRecord record; // the nodes' tension, continuity and bias held to -1..1
	L_String name;
	uint32_t id = 0;
	std::vector<CCarriedPathNode> nodes; // one per node of the record, in order
};

class CCarriedCameraPaths : public CCarriedKind
{
public:
	void BuildFromWorld(World& world, CItemBuildContext& context) override;
	// Each path, then its nodes.
	void AddNames(CNameList& names) const override;
	// Without camera paths the world's array is left as it is.
	void Gather(World& world, const L_SortedStringTable& table) const override;
	void DeleteAll() override { m_items.clear(); }

	const std::vector<CCarriedCameraPath>& GetItems() const { return m_items; }

private:
	std::vector<CCarriedCameraPath> m_items;
};
