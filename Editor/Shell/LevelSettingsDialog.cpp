/*
 * Copies a world's map settings into editable fields and writes them back on acceptance. Open
 * keeps the document, and Accept writes through its world pointer, so that world has to stay alive
 * in between. Game types travel as a bit mask: Open expands it into selected flags and Accept
 * rebuilds it, which sorting cannot disturb because each item carries its own index.
 */
#include "LevelSettingsDialog.h"

#include "L_Terrain.h"
#include "World.h"

#include <algorithm>

void LevelSettingsDialog::Open(const MapSettingsDocument& document)
{
	m_document = document;
	m_gameTypes.clear();
	useTextResources = false;
	nameTextId.Clear();
	descriptionTextId.Clear();
	const World* world = document.world;
	if (world == nullptr)
		return;
	const L_Terrain* terrain = world->GetTerrain();
	m_width.Format("%.5f", terrain != nullptr ? double(terrain->GetWorldWidth()) : 0.0);
	m_depth.Format("%.5f", terrain != nullptr ? double(terrain->GetWorldHeight()) : 0.0);
	mapName.Copy(world->MapName);
	description.Copy(world->MapDescription);
	if (document.gameModes != nullptr)
	{
		const CIdIndexedTable<DatabaseNameRecord>& modes = *document.gameModes;
		for (uint32_t position = 0; position < modes.GetRowCount(); ++position)
		{
			const DatabaseNameRecord& mode = modes.GetRow(position);
			if (mode.present == 0)
				continue;
			const uint32_t index = modes.GetRowId(position);
			// The range test comes first, since shifting by the operand's width or more is
			// undefined. A mask of 5 selects indexes 0 and 2.
			const bool selected = index < GameTypeBits && (world->GameTypes >> index & 1u) != 0;
			m_gameTypes.push_back({mode.text, index, selected});
		}
		// The list box sorts its items, as the system's list boxes do, without regard to case.
		std::stable_sort(m_gameTypes.begin(), m_gameTypes.end(), [](const GameTypeItem& a, const GameTypeItem& b)
			{ return a.name.Compare(b.name, false) < 0; });
	}
	if (world->MapNameTextId != 0)
	{
		useTextResources = true;
		nameTextId.SetUnsigned(world->MapNameTextId);
		descriptionTextId.SetUnsigned(world->MapDescriptionTextId);
	}
}

void LevelSettingsDialog::Accept()
{
	World* world = m_document.world;
	if (world == nullptr)
		return;
	uint32_t mask = 0;
	for (const GameTypeItem& item : m_gameTypes)
		if (item.selected && item.mode < GameTypeBits)
			mask |= 1u << item.mode;
	// The ids are read whole as unsigned numbers, so every stored id comes back as it was.
	const uint32_t nameId = useTextResources ? nameTextId.ToUnsigned() : 0;
	// With the switch off both ids are stored as 0, and a name id of 0 leaves it off at the next
	// Open.
	const uint32_t descriptionId = useTextResources ? descriptionTextId.ToUnsigned() : 0;
	// This has to be compared before the assignments below, after which nothing would differ.
	const bool changed = world->MapName != mapName || world->MapDescription != description ||
		world->MapNameTextId != nameId || world->MapDescriptionTextId != descriptionId || world->GameTypes != mask;
	world->MapName.Copy(mapName);
	world->MapDescription.Copy(description);
	world->MapNameTextId = nameId;
	world->MapDescriptionTextId = descriptionId;
	// The narrowing loses nothing, because only bits 0 to 15 can have been set above.
	world->GameTypes = uint16_t(mask);
	if (changed && m_document.markModified)
		m_document.markModified();
}
