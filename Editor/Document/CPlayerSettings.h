// One player slot of a world, as the player dialogs edit it and the world's player section
// stores it. The document holds PlayerSlotCount of them.
#pragma once

#include "L_FixedString.h"
#include "L_Vector.h"

#include <cstdint>

class CPlayerSettings
{
public:
	static constexpr uint32_t PlayerSlotCount = 10;
	enum Control : int32_t
	{
		ControlHuman = 0,
		ControlAI = 1
	};
	// As the alliances dialog offers them: "A", "E", "N".
	enum Stance : int32_t
	{
		StanceAllied = 0,
		StanceEnemy = 1,
		StanceNeutral = 2
	};

	// Index -1, clan and team colour 0, start at (0, 0, 0), AI control, no name, neutral towards
	// everyone, not in use. The w of the start position stays.
	void Reset();

	L_Vector startPosition{0.0f, 0.0f, 0.0f, 1.0f};
	int32_t playerIndex = -1; // the slot number once loaded
	int32_t clan = 0; // row of "Clans"
	L_FixedString<260> name; // not carried by the world record
	int32_t teamColor = 0; // row of "TeamColors"
	int32_t secondWord = 0; // not carried by the world record
	int32_t control = ControlAI;
	int32_t stances[PlayerSlotCount] = {StanceNeutral, StanceNeutral, StanceNeutral, StanceNeutral, StanceNeutral,
		StanceNeutral, StanceNeutral, StanceNeutral, StanceNeutral, StanceNeutral};
	uint8_t inUse = 0; // the slot takes part in the map
};
