/*
 * Holds the sound event and sound effect rows in two program-wide tables and fills them from the
 * resource database. Load prepares the document's sound list, empties both tables and reads
 * events, then effects; Free undoes this. The lookups hand out pointers and references into the
 * tables, so a record is good until the next Load or Free.
 */
#include "CSoundDatabase.h"

#include "CSoundList.h"
#include "CTableReader.h"
#include "L_ResourceDatabase.h"

namespace
{
// The tables are never destroyed: a document that outlives main (a test rig's) frees them in
// its destructor, after the function-local statics made later would be gone.
CIdIndexedTable<SoundEventRecord>& Events()
{
	// Made at the first call; later calls return the same table.
	static auto* events = new CIdIndexedTable<SoundEventRecord>;
	return *events;
}

CIdIndexedTable<SoundEffectRecord>& Effects()
{
	static auto* effects = new CIdIndexedTable<SoundEffectRecord>;
	return *effects;
}

// Column numbers, in the order they are asked for.
enum EventColumn : uint32_t
{
	// These number the names passed to ReadIdIndexedTable, so the two orders must change together.
	ColumnName,
	ColumnMinVolume,
	ColumnMaxVolume,
	ColumnLooping,
	ColumnPriority,
	ColumnPersistent,
	ColumnMinDelay,
	ColumnMaxDelay,
	ColumnMaxSimultaneous,
	ColumnEditorPlaceable,
	ColumnSoundEffect1,
	// The effect slots take columns 10 to 19, which puts this one at 20, the last of the 21 names.
	// A change of EffectSlots needs the same change in the name list.
	ColumnChanceToPlay = ColumnSoundEffect1 + SoundEventRecord::EffectSlots
};

// Follows the order of the two names in ReadSoundEffects.
enum EffectColumn : uint32_t
{
	ColumnFilename,
	ColumnConversion
};
}

bool CSoundDatabase::Load(CSoundList& sounds, ItemHost* document)
{
	// The list is initialised before anything can fail, and both tables are emptied so that no row
	// of an earlier load remains.
	sounds.Init(document);
	Events().Free();
	Effects().Free();
	L_ResourceDatabase& database = GetResourceDatabase();
	// When the events cannot be read the effects are not tried and their table stays empty.
	if (!ReadSoundEvents(database))
		return false;
	return ReadSoundEffects(database);
}

bool CSoundDatabase::Free(CSoundList& sounds)
{
	// A list that was not initialised has nothing to free, which counts as success.
	if (!sounds.IsInitialised())
		return true;
	// The placed sounds go while the event rows they refer to by id still exist.
	sounds.DeleteAllItems();
	Events().Free();
	Effects().Free();
	sounds.Shutdown();
	return true;
}

bool CSoundDatabase::ReadSoundEvents(L_ResourceDatabase& database)
{
	return ReadIdIndexedTable(database, Events(), "SoundEvents",
		{"Name", "MinVolume", "MaxVolume", "Looping", "Priority", "Persistent", "MinDelay", "MaxDelay", "MaxSimultaneous",
			"EditorPlaceable", "SoundEffect1", "SoundEffect2", "SoundEffect3", "SoundEffect4", "SoundEffect5",
			"SoundEffect6", "SoundEffect7", "SoundEffect8", "SoundEffect9", "SoundEffect10", "ChanceToPlay"},
		[](SoundEventRecord& record, const CTableReader& row)
		{
			record.Name = row.GetText(ColumnName);
			record.MinVolume = row.GetFloat(ColumnMinVolume);
			record.MaxVolume = row.GetFloat(ColumnMaxVolume);
			record.Looping = row.GetFlag(ColumnLooping);
			record.Priority = row.GetInt(ColumnPriority);
			record.Persistent = row.GetFlag(ColumnPersistent);
			record.MinDelay = row.GetFloat(ColumnMinDelay);
			record.MaxDelay = row.GetFloat(ColumnMaxDelay);
			record.MaxSimultaneous = row.GetInt(ColumnMaxSimultaneous);
			record.EditorPlaceable = row.GetFlag(ColumnEditorPlaceable);
			record.effectCount = 0;
			for (uint32_t slot = 0; slot < SoundEventRecord::EffectSlots; ++slot)
			{
				// A slot the table has no column for names no effect, not effect 0.
				record.SoundEffects[slot] = row.HasColumn(ColumnSoundEffect1 + slot) ? row.GetInt(ColumnSoundEffect1 + slot) : -1;
				// Counts used slots, not the last used position: 5, -1, 7 and the rest -1 gives 2,
				// so a reader of SoundEffects must still skip the gaps.
				if (record.SoundEffects[slot] != -1)
					++record.effectCount;
			}
			record.ChanceToPlay = row.GetFloat(ColumnChanceToPlay);
		});
}

bool CSoundDatabase::ReadSoundEffects(L_ResourceDatabase& database)
{
	return ReadIdIndexedTable(database, Effects(), "SoundEffects", {"Filename", "Conversion"},
		[](SoundEffectRecord& record, const CTableReader& row)
		{
			record.Filename = row.GetText(ColumnFilename);
			record.Conversion = row.GetFlag(ColumnConversion);
		});
}

const CIdIndexedTable<SoundEventRecord>& CSoundDatabase::GetEvents()
{
	return Events();
}

const CIdIndexedTable<SoundEffectRecord>& CSoundDatabase::GetEffects()
{
	return Effects();
}

const SoundEventRecord* CSoundDatabase::FindEvent(int32_t event)
{
	// Tested before the cast, which would turn -1 into 4294967295.
	if (event < 0)
		return nullptr;
	const SoundEventRecord* record = Events().Find(uint32_t(event));
	// Ids may have gaps, so an entry inside the table can still be one no row was read into.
	return record != nullptr && record->present != 0 ? record : nullptr;
}
