// The placed sounds with their nodes, carried as their world records until the sound items
// exist. A sound needs a name: a record without one is dropped (its ids stay used).
#pragma once

#include "CCarriedKind.h"
#include "WorldRecords.h"

#include <vector>

struct CCarriedSoundNode
{
	L_Vector position;
	uint32_t id = 0;
};

struct CCarriedSound
{
	SoundRecord record; // NodeCount is the node list's; NameIndex is not kept up to date
	L_String name;
	uint32_t id = 0;
	std::vector<CCarriedSoundNode> nodes;
};

class CCarriedSounds : public CCarriedKind
{
public:
	void BuildFromWorld(World& world, CItemBuildContext& context) override;
	void AddNames(CNameList& names) const override;
	void Gather(World& world, const L_SortedStringTable& table) const override;
	void DeleteAll() override { m_items.clear(); }
	// Every node of every sound stands on the ground under it.
	void DropToTerrain(const L_Terrain& terrain) override;

	const std::vector<CCarriedSound>& GetItems() const { return m_items; }

private:
	std::vector<CCarriedSound> m_items; // by ascending id, as the sound list keeps them
};
