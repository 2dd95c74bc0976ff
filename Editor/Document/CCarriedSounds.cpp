/*
 * Splits the world's one flat node array into a node list per sound on load, and joins the lists
 * again on save. The split relies on sounds and nodes being in the same order, so Gather writes
 * both in one walk over the items.
 */
#include "CCarriedSounds.h"

#include "CNameList.h"
#include "L_Terrain.h"
#include "World.h"

void CCarriedSounds::BuildFromWorld(World& world, CItemBuildContext& context)
{
	if (world.Sounds.GetCount() == 0)
		return;
	// The nodes of sound i follow those of the sounds before it; the reader checked that the
	// counts add up, and the walk stays within the node array all the same.
	uint32_t nextNode = 0;
	for (const SoundRecord& record : world.Sounds)
	{
		CCarriedSound sound;
		sound.record = record;
		sound.id = context.NewItemId();
		for (uint32_t n = 0; n < record.NodeCount && nextNode < world.SoundNodes.GetCount(); ++n)
			sound.nodes.push_back({world.SoundNodes[nextNode++].Position, context.NewItemId()});
		// Set to the nodes really taken, so that the count saved later matches the nodes Gather
		// writes.
		sound.record.NodeCount = uint32_t(sound.nodes.size());
		// Tested only after the nodes are read: a dropped sound with 2 nodes must still move
		// nextNode on by 2, or the next sound would get its nodes.
		if (!CItemBuildContext::ResolveName(world, record.NameIndex, sound.name))
			continue;
		context.RegisterLoadedName(sound.name);
		m_items.push_back(sound);
	}
	world.FreeSounds();
}

void CCarriedSounds::AddNames(CNameList& names) const
{
	for (const CCarriedSound& sound : m_items)
		names.Add(sound.name);
}

void CCarriedSounds::Gather(World& world, const L_SortedStringTable& table) const
{
	// The flat array is allocated once, so its full size is summed first.
	uint32_t nodeCount = 0;
	for (const CCarriedSound& sound : m_items)
		nodeCount += uint32_t(sound.nodes.size());
	world.Sounds.Allocate(uint32_t(m_items.size()));
	world.SoundNodes.Allocate(nodeCount);
	uint32_t nextNode = 0;
	for (uint32_t i = 0; i < m_items.size(); ++i)
	{
		world.Sounds[i] = m_items[i].record;
		world.Sounds[i].NameIndex = NameIndexIn(table, m_items[i].name);
		for (const CCarriedSoundNode& node : m_items[i].nodes)
			world.SoundNodes[nextNode++].Position = node.position;
	}
}

void CCarriedSounds::DropToTerrain(const L_Terrain& terrain)
{
	for (CCarriedSound& sound : m_items)
		for (CCarriedSoundNode& node : sound.nodes)
			node.position.z = terrain.GetHeightAt(node.position.x, node.position.y);
}
