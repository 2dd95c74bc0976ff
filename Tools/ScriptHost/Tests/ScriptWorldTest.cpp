// The host's world model: fixtures, look-ups, created ids and what deaths and owners change.
#include "ScriptWorld.h"

#include <gtest/gtest.h>

TEST(ScriptWorld, FixtureGivesIdsInFileOrder)
{
	ScriptWorld world;
	std::string error;
	ASSERT_TRUE(world.LoadFixture(R"({"waypoints": ["WP_A", "WP_B"], "units": ["GUARD", {"name": "HERO",
		"type": 12, "player": 2}], "buildings": ["KEEP"], "cameraPaths": ["CP_END"]})",
		error))
		<< error;
	// Strict names make an unknown name fail; without this the CP_START look-up below would
	// succeed with a new id.
	world.SetStrictNames(true);
	uint32_t id = 0;
	EXPECT_TRUE(world.LookUp(ScriptNameSpace::Waypoint, "WP_B", id));
	// Waypoints are numbered from 1 in list order, apart from placed objects, which start at 100:
	// GUARD is 100 and HERO 101. A unit may be a bare string or an object with details.
	EXPECT_EQ(id, 2u);
	EXPECT_TRUE(world.LookUp(ScriptNameSpace::Object, "HERO", id));
	EXPECT_EQ(id, 101u);
	EXPECT_EQ(world.Find(id)->type, 12u);
	EXPECT_EQ(world.Find(id)->owner, 2u);
	EXPECT_EQ(world.Find(world.IdOf("KEEP"))->kind, ScriptEntityKind::Building);
	EXPECT_TRUE(world.LookUp(ScriptNameSpace::CameraPath, "CP_END", id));
	EXPECT_FALSE(world.LookUp(ScriptNameSpace::CameraPath, "CP_START", id));
	// A failed look-up overwrites the id, which still held the one for CP_END, so a stale id
	// cannot be mistaken for an answer.
	EXPECT_EQ(id, ScriptWorld::None);
}

TEST(ScriptWorld, BadFixturesAreRefusedWithWhatIsWrong)
{
	const struct
	{
		const char* fixture;
		const char* message; // a part of the error
	} cases[] = {
		{"", "not valid JSON: line 1, column 1"},
		{"{\"waypoints\": [\"WP_A\",\n  \"WP_B\" \"WP_C\"]}", "not valid JSON: line 2, column 15"},
		{"{\"units\": [\"A\"],}", "not valid JSON: line 1, column 17"},
		{"[1, 2]", "not a JSON object"},
		{"{\"waypoints\": \"abc\"}", "\"waypoints\" is not a list"},
		{"{\"cameraPaths\": {\"CP\": 1}}", "\"cameraPaths\" is not a list"},
		{"{\"units\": \"HERO\"}", "\"units\" is not a list"},
		{"{\"waypoints\": [1]}", "is not a string"},
		{"{\"units\": [{\"type\": 3}]}", "has no name"},
		{"{\"units\": [true]}", "has no name"},
		{"{\"units\": [{\"name\": \"A\", \"type\": \"12\"}]}", "no number"},
		{"{\"units\": [{\"name\": \"A\", \"player\": -1}]}", "no number"},
		{"{\"units\": [{\"name\": \"A\", \"type\": 4294967296}]}", "no number"},
	};
	for (const auto& c : cases)
	{
		// A new world for each case keeps one refused fixture from affecting the next.
		ScriptWorld world;
		std::string error;
		EXPECT_FALSE(world.LoadFixture(c.fixture, error)) << c.fixture;
		EXPECT_NE(error.find(c.message), std::string::npos) << c.fixture << ": " << error;
	}
	ScriptWorld world;
	std::string error;
	EXPECT_FALSE(world.LoadFixtureFile(TOVARA_SOURCE_DIR "/Tools", error));
	EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
}

TEST(ScriptWorld, LenientNamesAnswerConsistently)
{
	ScriptWorld world;
	uint32_t first = 0, again = 0;
	// Names are lenient by default: an unknown one is given an id on first use and must keep it,
	// so that repeated look-ups agree.
	EXPECT_TRUE(world.LookUp(ScriptNameSpace::Waypoint, "WP_NEW", first));
	EXPECT_TRUE(world.LookUp(ScriptNameSpace::Waypoint, "WP_NEW", again));
	EXPECT_EQ(first, again);
}

TEST(ScriptWorld, DeathsAndOwnersFollowTheCalls)
{
	ScriptWorld world;
	world.SetFirstCreatedId(5000);
	uint32_t a = world.Create(ScriptEntityKind::Unit, 12, 1);
	uint32_t b = world.Create(ScriptEntityKind::Unit, 13, 1);
	uint32_t keep = world.Create(ScriptEntityKind::Building, 3, 1);
	EXPECT_EQ(a, 5000u);
	// None as the type means any type, so the units of type 12 and 13 both count; the next line
	// narrows the search to 13 and finds b.
	EXPECT_EQ(world.CountAlive(ScriptEntityKind::Unit, 1, ScriptWorld::None), 2u);
	EXPECT_EQ(world.FirstAlive(ScriptEntityKind::Unit, 1, 13), b);
	world.Kill(a);
	EXPECT_FALSE(world.IsAlive(a));
	world.ChangeOwner(b, 2);
	// Player 1 has no living unit left: a is dead and b now belongs to player 2.
	EXPECT_EQ(world.CountAlive(ScriptEntityKind::Unit, 1, ScriptWorld::None), 0u);
	world.ConvertPlayer(1, 3);
	EXPECT_EQ(world.Find(keep)->owner, 3u);
	// None for the last two arguments lifts those filters, but the kind still applies, so b dies
	// and the building survives.
	world.KillAll(ScriptEntityKind::Unit, ScriptWorld::None, ScriptWorld::None);
	EXPECT_FALSE(world.IsAlive(b));
	EXPECT_TRUE(world.IsAlive(keep));
	EXPECT_FALSE(world.IsAlive(12345)); // unknown ids are not alive
}

TEST(ScriptWorld, NewIdsNeverReuseAnIdInUseOrNone)
{
	// A created start inside the placed range, and one just below the none value.
	ScriptWorld world;
	uint32_t hero = world.AddPlaced("HERO", ScriptEntityKind::Unit, 7, 0);
	// Starting at the hero's own id forces a clash; Create has to move on to a free id and leave
	// the hero's record as it was.
	world.SetFirstCreatedId(hero);
	uint32_t created = world.Create(ScriptEntityKind::Building, 3, 1);
	EXPECT_NE(created, hero);
	EXPECT_EQ(world.Find(hero)->kind, ScriptEntityKind::Unit);
	EXPECT_EQ(world.Find(hero)->name, "HERO");
	// Placed names counting up into the created ids pass over them too.
	world.SetFirstCreatedId(hero + 2);
	uint32_t next = world.Create(ScriptEntityKind::Unit, 1, 1);
	uint32_t placed = world.AddPlaced("GUARD", ScriptEntityKind::Unit);
	uint32_t placedAgain = world.AddPlaced("SCOUT", ScriptEntityKind::Unit);
	EXPECT_NE(placed, next);
	EXPECT_NE(placedAgain, next);
	// A created entity has no name, so an empty one here shows that neither placed unit took over
	// its record.
	EXPECT_EQ(world.Find(next)->name, "");

	world.SetFirstCreatedId(ScriptWorld::None - 1);
	uint32_t last = world.Create(ScriptEntityKind::Effect, 0, 0);
	// The id after None - 1 would be None itself, which means no entity, so the count has to step
	// over it and still give a usable id.
	uint32_t wrapped = world.Create(ScriptEntityKind::Effect, 0, 0);
	EXPECT_EQ(last, ScriptWorld::None - 1);
	EXPECT_NE(wrapped, ScriptWorld::None);
	EXPECT_TRUE(world.IsAlive(wrapped));
}
