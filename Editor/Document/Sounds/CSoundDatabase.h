// The sound events a designer can place and the sound effects they play: the rows of
// "SoundEvents" and "SoundEffects", read when the document opens its tables and held for the
// whole program, indexed by row id. The sound panel, the creation of placed sounds and the
// sound system's event resolver read them.
#pragma once

#include "CIdIndexedTable.h"
#include "L_String.h"

#include <cstdint>

class CSoundList;
class ItemHost;
class L_ResourceDatabase;

struct SoundEventRecord
{
	static constexpr uint32_t EffectSlots = 10;

	L_String rowName;
	L_String Name; // what the panel lists and placed sounds are named after
	float MinVolume = 0.0f;
	float MaxVolume = 0.0f;
	uint8_t Looping = 0;
	int32_t Priority = 0;
	uint8_t Persistent = 0;
	float MinDelay = 0.0f;
	float MaxDelay = 0.0f;
	int32_t MaxSimultaneous = 0;
	uint8_t EditorPlaceable = 0;
	int32_t SoundEffects[EffectSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}; // -1 none
	float ChanceToPlay = 0.0f;
	uint32_t effectCount = 0; // the slots that are not -1
	uint8_t present = 0;
};

struct SoundEffectRecord
{
	L_String rowName;
	L_String Filename;
	uint8_t Conversion = 0;
	uint8_t present = 0;
};

class CSoundDatabase
{
public:
	// Initialises the document's sound list and reads both tables; false when the resource
	// database is not open (the document's opening of its tables then fails). A table without
	// rows is empty and still succeeds.
	static bool Load(CSoundList& sounds, ItemHost* document);
	// Deletes every placed sound, frees both tables and shuts the list down. The sound system
	// itself is stopped by the view that started it.
	static bool Free(CSoundList& sounds);

	static bool ReadSoundEvents(L_ResourceDatabase& database);
	static bool ReadSoundEffects(L_ResourceDatabase& database);

	static const CIdIndexedTable<SoundEventRecord>& GetEvents();
	static const CIdIndexedTable<SoundEffectRecord>& GetEffects();
	// The row of a placeable choice: null for -1, an id past the table or a row not read.
	static const SoundEventRecord* FindEvent(int32_t event);
};
