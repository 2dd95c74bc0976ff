// The step language against the synthetic plug-in: answers once and always, saved blocks printed
// and loaded from hex or a file, and a clear message for every step it cannot run.
#include "L_Startup.h"
#include "L_String.h"
#include "ScriptHost.h"
#include "ScriptSteps.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
class ScriptStepsPluginTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		std::string error;
		ASSERT_TRUE(host.World().LoadFixture(R"({"units": [{"name": "HERO", "type": 7, "player": 0}],
			"waypoints": ["WP_A", "Script Waypoint 0"]})",
			error))
			<< error;
		ASSERT_TRUE(host.LoadPlugin(HOST_TEST_PLUGIN)) << host.LastError();
		host.Setup();
		steps.PrintTrace();
		printed.str("");
	}
	void TearDown() override
	{
		EXPECT_TRUE(host.UnloadPlugin()) << host.LastError();
		EngineShutdown();
	}

	void Run(const std::string& line)
	{
		std::string error;
		EXPECT_TRUE(steps.Run(line, error)) << line << ": " << error;
	}
	// The lines printed since the last call.
	std::vector<std::string> Printed()
	{
		std::vector<std::string> lines;
		std::istringstream text(printed.str());
		for (std::string line; std::getline(text, line);)
			lines.push_back(line);
		printed.str("");
		return lines;
	}

	ScriptHost host;
	std::ostringstream printed;
	ScriptSteps steps{host, printed};
};

using Lines = std::vector<std::string>;
}

TEST_F(ScriptStepsPluginTest, AnswersOnceComeBeforeTheStandingAnswer)
{
	Run("answer GetScriptStatus 5");
	Run("answer once GetScriptStatus 7");
	Run("answer once GetScriptStatus -1 # queued behind the 7");
	for (int i = 0; i < 3; ++i)
		Run("skip");
	EXPECT_EQ(Printed(), (Lines{"@Skip", "GetScriptStatus() -> 7", "@Skip", "GetScriptStatus() -> -1", "@Skip", "GetScriptStatus() -> 5"}));
	// Names stand for their ids, true and false for flags; an out-parameter comes before the result.
	Run("answer UnitIsUnitAlive false");
	Run("answer once GetObjectID HERO");
	EXPECT_FALSE(host.Interface().UnitIsUnitAlive(100));
	unsigned int id = 0;
	host.Interface().GetObjectID(L_String("ANYTHING"), id);
	EXPECT_EQ(id, host.World().IdOf("HERO"));
}

TEST_F(ScriptStepsPluginTest, FireAndRawTakeNumbersOrQuotedNames)
{
	Run("fire 5 HERO");
	Run("raw 28 -1 \"Script Waypoint 0\"");
	EXPECT_EQ(Printed(), (Lines{"@Event(5, 100, 0)", "EndGame(false)", "@Event(28, -1, 2)"}));
}

// Units named by what they are, not by the ids the host happened to give: a placed unit by its
// script name, a created one by its place among the units created (other kinds count apart).
TEST_F(ScriptStepsPluginTest, UnitsAreNamedByScriptNameOrCreationOrder)
{
	ScriptWorld& world = host.World();
	// What the plug-in's Setup created comes first.
	const uint32_t units = world.CreatedCount(ScriptEntityKind::Unit);
	const uint32_t parties = world.CreatedCount(ScriptEntityKind::WarParty);
	auto nth = [](uint32_t n)
	{ return std::to_string(n); };
	world.Create(ScriptEntityKind::Effect, 1, 0);
	const uint32_t first = world.Create(ScriptEntityKind::Unit, 7, 0);
	const uint32_t party = world.Create(ScriptEntityKind::WarParty, 0, 3);
	world.Create(ScriptEntityKind::Sound, 2, 0);
	const uint32_t second = world.Create(ScriptEntityKind::Unit, 8, 1);
	Run("raw 5 created " + nth(units + 2) + " unit HERO");
	Run("raw 77 created " + nth(units + 1) + " created party " + nth(parties + 1) + " # a comment after them");
	Run("answer once UnitGetFirstUnitOfType created unit " + nth(units + 2));
	unsigned int id = 0;
	host.Interface().UnitGetFirstUnitOfType(0, 7, id);
	EXPECT_EQ(id, second);
	EXPECT_EQ(Printed(), (Lines{"@Event(5, " + std::to_string(second) + ", 100)", "@Event(77, " + std::to_string(first) + ", " + std::to_string(party) + ")"}));
}

TEST_F(ScriptStepsPluginTest, SavedBlockPrintsAsHexAndLoadsFromHexOrAFile)
{
	Run("save");
	Run("block");
	Lines lines = Printed();
	ASSERT_FALSE(lines.empty());
	// Version 1, the hero (100), one event seen (none yet: 0), timer 1 fired 0 times, hero alive.
	EXPECT_EQ(lines.back(), "block 17 bytes: 01000000 64000000 00000000 00000000 00");
	EXPECT_EQ(lines.front(), "@Save");

	// A block from a report: three events seen, timer 1 fired twice, the hero dead.
	Run("load 01000000 64000000 03000000 02000000 01");
	EXPECT_EQ(Printed().front(), "@Load");
	Run("fire 5 HERO"); // the hero is remembered dead: no second EndGame
	EXPECT_EQ(Printed(), (Lines{"@Event(5, 100, 0)"}));
	Run("save");
	Run("block");
	EXPECT_EQ(Printed().back(), "block 17 bytes: 01000000 64000000 04000000 02000000 01");

	// The same bytes from a file beside the steps.
	const std::string folder = TOVARA_BINARY_DIR;
	std::ofstream(folder + "/ScriptSteps.block", std::ios::binary).write("\1\0\0\0\x64\0\0\0\7\0\0\0\0\0\0\0\0", 17);
	steps.SetBaseFolder(folder);
	Run("loadfile ScriptSteps.block");
	Run("block");
	EXPECT_EQ(Printed().back(), "block 17 bytes: 01000000 64000000 07000000 00000000 00");
}

TEST_F(ScriptStepsPluginTest, StepsItCannotRunSayWhy)
{
	const struct
	{
		const char* step;
		const char* message; // a part of the error
	} cases[] = {
		{"advance -5", "usage: advance"},
		{"advance", "usage: advance"},
		{"advance 5 seconds", "usage: advance"},
		{"advance 5x", "usage: advance"},
		{"advance nan", "usage: advance"},
		{"pause now", "usage: pause"},
		{"fire", "usage: fire"},
		{"fire -3", "usage: fire"},
		{"fire 5 NOBODY", "neither a number nor a script name"},
		{"fire 5 4294967296", "not a 32-bit whole number"},
		{"fire 77", "nothing armed"},
		{"raw 5 1", "usage: raw"},
		{"raw 5 1 2.5", "not a 32-bit whole number"},
		{"answer GetScriptStatus", "usage: answer"},
		{"answer once", "usage: answer"},
		{"answer NoSuchMethod 1", "no interface method is called NoSuchMethod"},
		{"answer GetScriptStatus lots", "neither a number nor a script name"},
		{"load", "usage: load"},
		{"load 0100000", "usage: load"},
		{"load 01 0G", "usage: load"},
		{"load 0 1", "usage: load"},
		{"load 02000000", "Load returned false"},
		{"loadfile", "usage: loadfile"},
		{"loadfile NoSuchFile.block", "cannot open"},
		{"raw 5 \"HERO", "no closing quote"},
		{"jump 3", "unknown step"},
		{"fire 5 unit", "usage: unit NAME"},
		{"fire 5 unit WP_A", "no unit of the fixture is called WP_A"},
		{"fire 5 unit NOBODY", "no unit of the fixture is called NOBODY"},
		{"fire 5 created", "usage: created [KIND] N"},
		{"fire 5 created 0", "usage: created [KIND] N"},
		{"fire 5 created 1.5", "usage: created [KIND] N"},
		{"fire 5 created party", "usage: created [KIND] N"},
		{"fire 5 created 1000", "units, not 1000"},
		{"raw 77 0 created party 1000", "war parties, not 1000"},
	};
	for (const auto& c : cases)
	{
		std::string error;
		EXPECT_FALSE(steps.Run(c.step, error)) << c.step;
		EXPECT_NE(error.find(c.message), std::string::npos) << c.step << ": " << error;
	}
	std::string error;
	for (const char* nothing : {"", "   ", "# a comment", "\t# another"})
		EXPECT_TRUE(steps.Run(nothing, error)) << nothing;
}

TEST(ScriptStepsHex, BlocksRoundTripThroughHex)
{
	const std::vector<uint8_t> block = {0x01, 0x00, 0xAB, 0xFF, 0x7E};
	EXPECT_EQ(BlockToHex(block), "0100ABFF 7E");
	std::vector<uint8_t> back;
	ASSERT_TRUE(BlockFromHex("0100abFF\t7e", back));
	EXPECT_EQ(back, block);
	EXPECT_TRUE(BlockFromHex("", back));
	EXPECT_TRUE(back.empty());
	for (const char* bad : {"0", "0 1", "0x01", "zz"})
		EXPECT_FALSE(BlockFromHex(bad, back)) << bad;
}

// A steps file run in process as the command runs it: Setup first, every save kept with the host
// as it stood, and a failing step named by file and line with the steps after it left unrun.
TEST(ScriptStepsFile, RunsInProcessKeepingEverySavedGame)
{
	EngineStartup();
	{
		ScriptHost host;
		ASSERT_TRUE(host.LoadPlugin(HOST_TEST_PLUGIN)) << host.LastError();
		std::ostringstream printed;
		ScriptSteps steps(host, printed);
		const std::string path = std::string(TOVARA_BINARY_DIR) + "/ScriptStepsFile.steps";
		std::ofstream(path) << "advance 0.05\nsave\nfire 5 100\nsave\njump 3\nsave\n";
		std::string error;
		EXPECT_FALSE(steps.RunStepsFile(path, error));
		EXPECT_EQ(error, path + ":5: unknown step: jump 3 (ScriptHost --help lists the steps)");
		EXPECT_EQ(printed.str().rfind("@Setup\n", 0), 0u) << printed.str();

		ASSERT_EQ(steps.SavedGames().size(), 2u);
		EXPECT_EQ(steps.SavedGames()[0].gameMs, 50);
		EXPECT_NE(steps.SavedGames()[0].block, steps.SavedGames()[1].block); // the kill came between
		EXPECT_EQ(steps.SavedGames()[1].block, steps.Block());

		EXPECT_FALSE(steps.RunStepsFile(TOVARA_BINARY_DIR, error));
		EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
		EXPECT_TRUE(host.UnloadPlugin()) << host.LastError();
	}
	EngineShutdown();
}
