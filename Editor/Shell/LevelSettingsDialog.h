// The Level Settings dialog without its window: the map's name and description, its size, the
// game types it supports and the text-resource ids the game may show instead of the plain texts.
// The id controls are hidden; the ids pass through unchanged when the world has a name id.
#pragma once

#include "L_String.h"
#include "MapSettingsDocument.h"

#include <cstdint>
#include <vector>

class LevelSettingsDialog
{
public:
	// The mask holds 16 game types: a mode at a list index past them can be selected but sets
	// no bit (folding it onto a lower bit would claim a mode the map was not made for).
	static constexpr uint32_t GameTypeBits = 16;

	struct GameTypeItem
	{
		L_String name;
		uint32_t mode; // the game mode's list index
		bool selected;
	};

	// Opening: the world's values and the valid game modes sorted by name. Without a world
	// nothing is filled and Accept writes nothing.
	void Open(const MapSettingsDocument& document);

	// The controls.
	L_String mapName;
	L_String description;
	const L_String& GetWidthText() const { return m_width; }
	const L_String& GetDepthText() const { return m_depth; }
	std::vector<GameTypeItem>& GetGameTypes() { return m_gameTypes; }
	bool useTextResources = false;
	bool AreTextIdsEnabled() const { return useTextResources; }
	L_String nameTextId;
	L_String descriptionTextId;

	// OK: the world takes the values; the document is marked modified when any changed.
	void Accept();

private:
	MapSettingsDocument m_document;
	L_String m_width;
	L_String m_depth;
	std::vector<GameTypeItem> m_gameTypes;
};
