// What the Level Settings and player dialogs edit: the world's header, the ten player slots and
// the database lists they offer, with the two things the document does after a change. The
// program takes them from its document (Of); tests give their own lists.
#pragma once

#include "CIdIndexedTable.h"
#include "CPlayerSettings.h"
#include "DocumentTableRecords.h"

#include <functional>

class CWedDoc;
class World;

struct MapSettingsDocument
{
	World* world = nullptr;
	CPlayerSettings* players = nullptr; // CPlayerSettings::PlayerSlotCount of them
	const CIdIndexedTable<DatabaseNameRecord>* gameModes = nullptr;
	const CIdIndexedTable<DatabaseNameRecord>* clans = nullptr;
	const CIdIndexedTable<TeamColorRecord>* teamColors = nullptr;
	std::function<void()> applyTeamColors; // every unit and building takes its player's colour
	std::function<void()> markModified; // closing then asks to save

	static MapSettingsDocument Of(CWedDoc& document);
};
