/*
 * Checks that the sound tables load by row id and that ResolveSoundEvent copies a loaded row into
 * emitter parameters. Each test loads small tables written as text through the base fixture, then
 * asks CSoundDatabase or the resolver what became of them. The fixture's sound list is handed to
 * both Load and Free, and its initialised flag shows which of the two came last.
 */
#include "CSoundDatabase.h"
#include "CSoundList.h"
#include "SoundEventCallbacks.h"
#include "TableDatabase.h"

namespace
{
// Only three effect columns are listed, so loading also has to cope with the effect slots that
// have no column.
const std::vector<std::string> EventColumns = {"Name:string", "MinVolume:real", "MaxVolume:real", "Looping:integer",
	"Priority:integer", "Persistent:integer", "MinDelay:real", "MaxDelay:real", "MaxSimultaneous:integer",
	"EditorPlaceable:string", "SoundEffect1:integer", "SoundEffect2:integer", "SoundEffect3:integer",
	"ChanceToPlay:real"};

// Row 0 is not placeable and names effects 3, none, 7; row 1 is missing; row 2 is placeable
// with "2" and loops.
std::string SoundTables()
{
	return Table("SoundEvents", EventColumns,
			   {R"({"id": 0, "name": "EV_WIND", "values": {"Name": "Wind", "MinVolume": 0.25, "MaxVolume": 0.75, "EditorPlaceable": "0", "SoundEffect1": 3, "SoundEffect2": -1, "SoundEffect3": 7, "ChanceToPlay": 0.5}})",
				   R"({"id": 2, "name": "EV_BIRDS", "values": {"Name": "Birds", "MinVolume": 0.5, "MaxVolume": 1.0, "Looping": 1, "Priority": 4, "Persistent": 1, "MinDelay": 1.5, "MaxDelay": 3.0, "MaxSimultaneous": 2, "EditorPlaceable": "2", "SoundEffect1": 1, "SoundEffect2": -1, "SoundEffect3": -1, "ChanceToPlay": 1.0}})"}) +
		"," +
		Table("SoundEffects", {"Filename:string", "Conversion:integer"},
			{R"({"id": 1, "name": "FX_BIRDS", "values": {"Filename": "Birds.wav", "Conversion": 1}})"});
}

class SoundDatabaseTest : public TableDatabaseTest
{
protected:
	void TearDown() override
	{
		// CSoundDatabase is reached through static functions, so what a test loaded is released
		// here instead of being left for the next one. It goes before the base fixture takes down
		// its own part.
		CSoundDatabase::Free(m_sounds);
		TableDatabaseTest::TearDown();
	}

	CSoundList m_sounds;
};
}

TEST_F(SoundDatabaseTest, RowsAreReadByIdWithEffectCountsAndPlaceableFlags)
{
	LoadTables(SoundTables());
	ASSERT_TRUE(CSoundDatabase::Load(m_sounds, nullptr));
	EXPECT_TRUE(m_sounds.IsInitialised());

	const CIdIndexedTable<SoundEventRecord>& events = CSoundDatabase::GetEvents();
	// The limit is the highest id plus one, not the number of rows: ids 0 and 2 give 3.
	EXPECT_EQ(events.GetIdLimit(), 3u);
	const SoundEventRecord& wind = events[0];
	EXPECT_EQ(wind.present, 1);
	EXPECT_EQ(wind.effectCount, 2u) << "3, -1 and 7: the -1 does not count";
	EXPECT_EQ(wind.EditorPlaceable, 0) << "\"0\" is not placeable";
	const SoundEventRecord& birds = events[2];
	EXPECT_EQ(birds.EditorPlaceable, 1) << "\"2\" counts as set";
	EXPECT_EQ(birds.effectCount, 1u) << "the columns the table lacks name no effect";
	EXPECT_EQ(events[1].present, 0) << "an id without a row";
	EXPECT_EQ(CSoundDatabase::GetEffects()[1].Filename.GetText(), std::u16string(u"Birds.wav"));
	EXPECT_EQ(CSoundDatabase::GetEffects()[1].Conversion, 1);
}

TEST_F(SoundDatabaseTest, ResolverFillsTheParametersOfARowAndRefusesTheRest)
{
	LoadTables(SoundTables());
	ASSERT_TRUE(CSoundDatabase::Load(m_sounds, nullptr));
	L_SoundEventParameters parameters;
	ASSERT_TRUE(ResolveSoundEvent(2, &parameters));
	EXPECT_EQ(parameters.sounds[0], 1);
	EXPECT_EQ(parameters.sounds[1], -1);
	EXPECT_FLOAT_EQ(parameters.volumeMinimum, 0.5f);
	EXPECT_FLOAT_EQ(parameters.volumeMaximum, 1.0f);
	EXPECT_EQ(parameters.looping, 1);
	EXPECT_EQ(parameters.repeat, 1);
	EXPECT_EQ(parameters.priority, 4u);
	EXPECT_FLOAT_EQ(parameters.repeatDelayMinimum, 1.5f);
	EXPECT_FLOAT_EQ(parameters.repeatDelayMaximum, 3.0f);
	EXPECT_EQ(parameters.limit, 2);
	EXPECT_FLOAT_EQ(parameters.probability, 1.0f);

	// These are no event, the gap between rows 0 and 2, the first id past the limit of 3, and one
	// far beyond it.
	for (int32_t event : {-1, 1, 3, 1000})
		EXPECT_FALSE(ResolveSoundEvent(event, &parameters)) << event << ": none, absent or past the end";
}

TEST_F(SoundDatabaseTest, EmptyTablesLoadAndAClosedDatabaseFails)
{
	// This has to run before LoadTables, while the test has not yet given the fixture a database.
	EXPECT_FALSE(CSoundDatabase::Load(m_sounds, nullptr)) << "no database open";

	// A table without rows is not an error: Load succeeds and leaves nothing to resolve. The
	// effects table here also lacks its Conversion column.
	LoadTables(Table("SoundEvents", EventColumns, {}) + "," + Table("SoundEffects", {"Filename:string"}, {}));
	ASSERT_TRUE(CSoundDatabase::Load(m_sounds, nullptr));
	EXPECT_TRUE(CSoundDatabase::GetEvents().IsEmpty());
	L_SoundEventParameters parameters;
	EXPECT_FALSE(ResolveSoundEvent(0, &parameters));

	CSoundDatabase::Free(m_sounds);
	EXPECT_FALSE(m_sounds.IsInitialised());
}
