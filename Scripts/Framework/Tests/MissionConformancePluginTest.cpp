// Every mission plug-in held to the one contract they share, whatever its own tests say: what
// Setup declares and arms, Skip, Abort and Save, its steps file run through the command, and the
// first game that file saves: its size, the round trip through a fresh copy, what Load declares
// and arms, refused versions, cuts at every byte and a storm of hostile events after the
// restore and after every refused cut. The table is written out from the missions'
// descriptions, one row per deliverable.
#include "L_Startup.h"
#include "MissionPluginTestSupport.h"
#include "RunCommand.h"
#include "ScriptHost.h"
#include "ScriptLoadPlugins.h"
#include "ScriptSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace MissionTest;

using Lines = std::vector<std::string>;

// Bytes of a saved block that repeat state the block also holds at its own place; a cut block
// may show them either way (the round trip still compares them).
struct MirroredBytes
{
	size_t begin;
	size_t end;
};

struct ConformanceRow
{
	const char* deliverable;
	Lines setupDeclarations; // console, mission type and campaign type, in Setup's order
	Lines loadDeclarations;
	// Every registration and countdown Setup arms, in order, the start timer among them. A name
	// in braces stands for its id in the fixture.
	Lines setupRegistrations;
	std::vector<int> restoreTimers;
	size_t blockSize;
	const char* ending; // the call that ends the steps file's run
	int endingTimes = 1; // how often the ending line shows at least
	std::vector<MirroredBytes> mirrored = {};
};

// Test names and failures show a row by its deliverable.
void PrintTo(const ConformanceRow& row, std::ostream* out)
{
	*out << row.deliverable;
}

const std::string StartTimer = "RegisterCountdownGameTimer(0, 0.1)";

Lines Campaign(const std::string& side, int missionType)
{
	return {"SetGameConsole" + side + "()", "SetMissionType(" + std::to_string(missionType) + ")",
		"SetCampaignType" + side + "()"};
}
Lines Tutorial(const std::string& side, int missionType)
{
	return {"SetGameConsole" + side + "()", "SetCampaignTypeTutorial()",
		"SetMissionType(" + std::to_string(missionType) + ")"};
}
// The learned registrations of a battle-gear hint list (no gear is bought before the mission).
Lines Gear(std::initializer_list<int> types)
{
	Lines lines;
	for (int type : types)
		lines.push_back("RegisterBattleGearLearned(0, " + std::to_string(type) + ")");
	return lines;
}
Lines Join(std::initializer_list<Lines> parts)
{
	Lines lines;
	for (const Lines& part : parts)
		lines.insert(lines.end(), part.begin(), part.end());
	return lines;
}

const std::vector<ConformanceRow>& Rows()
{
	static const std::vector<ConformanceRow> rows = {
		{"LS07_Bridge_of_Caldrun", Campaign("Good", 0), Campaign("Good", 0), {StartTimer}, {10}, 216,
			"CinematicEndGame(true)"},
		{"LS03_Vorsk_Halden", Campaign("Good", 1), Campaign("Good", 1), {StartTimer}, {19}, 318,
			"CinematicEndGame(true)"},
		{"LS04_Vorsk_Halden", Campaign("Good", 2), Campaign("Good", 2), {StartTimer}, {19}, 602,
			"CinematicEndGame(true)"},
		{"LS05_Vorsk_Halden", Campaign("Good", 3), Campaign("Good", 3), {StartTimer}, {27}, 557,
			"CinematicEndGame(true)"},
		{"LS01_Ashen_Shelf", Campaign("Good", 4), Campaign("Good", 4), {StartTimer}, {5}, 160,
			"CinematicEndGame(true)"},
		{"LS02_Siege_of_the_Cobalt_Fells", Campaign("Good", 5), Campaign("Good", 5), {StartTimer}, {19}, 292,
			"CinematicEndGame(true)"},
		{"LS08_Sylvareth", Campaign("Good", 6), Campaign("Good", 6), {StartTimer}, {24}, 259, "CinematicEndGame(true)"},
		{"LS09_Purge_Of_Brayholt", Campaign("Good", 7), Campaign("Good", 7), {StartTimer}, {5}, 86,
			"CinematicEndGame(true)"},
		{"LS10_Pyrrhak", Campaign("Good", 8), Campaign("Good", 8), {StartTimer}, {5}, 110, "CinematicEndGame(true)"},
		{"DS01_Mouths_of_Veldrin", Campaign("Evil", 9), Campaign("Evil", 9),
			{"RegisterPlayerNearWaypoint(0, {WP_AMBUSH_PARTY_1}, 10)", "RegisterPlayerNearWaypoint(0, {WP_AMBUSH_PARTY_2}, 5)",
				"RegisterPlayerNearWaypoint(0, {WP_AMBUSH_2_TRIGGER}, 10)",
				"RegisterPlayerNearWaypoint(0, {WP_AMBUSH_PARTY_3A}, 10)",
				"RegisterPlayerNearWaypoint(0, {WP_AMBUSH_PARTY_3B}, 5)", "RegisterPlayerNearWaypoint(0, {WP_AMBUSH_PARTY_4}, 5)",
				"RegisterPlayerNearWaypoint(0, {WP_AMBUSH_PARTY_5}, 10)",
				"RegisterPlayerNearWaypoint(0, {WP_AMBUSH_PARTY_6}, 10)",
				"RegisterPlayerNearWaypoint(0, {WP_ARVENOR_CHECKPOINT}, 10)",
				"RegisterUnitTypeNearWaypoint(40, 5, {WP_END_MISSION}, 10)", "RegisterBuildingKilled({ARVENOR_TOWER_1})",
				"RegisterEverythingDead(0)", "RegisterUnitTypeNearWaypoint(21, 1, {WP_SLAVEMASTER_1}, 30)",
				"RegisterUnitTypeNearWaypoint(22, 1, {WP_SLAVEMASTER_1}, 30)",
				"RegisterUnitTypeNearWaypoint(49, 1, {WP_SLAVEMASTER_1}, 30)", "RegisterNumUnitsLost(0, 5, 4, -1)",
				"RegisterNumBuildingsBuilt(0, 1, 12)", "RegisterNumBuildingsBuilt(0, 1, 2)",
				"RegisterNumBuildingsBuilt(0, 1, 4)", "RegisterNumBuildingsBuilt(0, 1, 3)",
				"RegisterNumBuildingsBuilt(0, 1, 6)", "RegisterNumBuildingsBuilt(0, 1, 1)",
				"RegisterBuildingTypeIsConstructing(0, 12)", StartTimer},
			{10}, 130, "CinematicEndGame(true)"},
		{"DS02_Beacons_of_Arvenor", Campaign("Evil", 10), Campaign("Evil", 10), {StartTimer}, {13}, 129,
			"CinematicEndGame(true)"},
		{"DS03_Opening_the_Road", Campaign("Evil", 11), Campaign("Evil", 11),
			Join({{"RegisterEverythingDead(1)", "RegisterBuildingKilled({ELF_CAMP})",
					  "RegisterBuildingKilled({ELF_CAMP_UPGRADE})", "RegisterNumUnitsOnSide(0, 15, 0, 0, -1)",
					  "RegisterPlayerNearWaypoint(0, {WP_SPIDER_FIGHT}, 10)",
					  "RegisterUnitHealthBelowPercentage({ELFA_00}, 50.0)",
					  "RegisterUnitHealthBelowPercentage({ELFA_01}, 50.0)",
					  "RegisterUnitHealthBelowPercentage({ELFA_02}, 50.0)",
					  "RegisterUnitHealthBelowPercentage({ELFA_03}, 50.0)", "RegisterBuildingKilled({Good Keep Level 1 0})",
					  "RegisterBuildingKilled({Elven Sanctuary 0})", "RegisterBuildingKilled({Natures Haven 0})",
					  "RegisterBuildingKilled({Foundry 0})"},
				Gear({29, 36}), {StartTimer}}),
			{7}, 176, "CinematicEndGame(true)"},
		{"DS04_Gloom_Returns", Campaign("Evil", 12), Campaign("Evil", 12),
			Join({{"RegisterEverythingDead(0)", "RegisterUnitHealthBelowPercentage({BERTRAM}, 50.0)",
					  "RegisterPlayerNearWaypoint(0, {WP_WARNING}, 10)", "RegisterPlayerNearWaypoint(0, {WP_ENCOURGE}, 10)",
					  "RegisterPlayerNearWaypoint(0, {WP_GSPID_JOIN}, 12)",
					  "RegisterPlayerGainedPlaceOfPowerAtObject(0, {TEMPLE_00})",
					  "RegisterPlayerGainedPlaceOfPowerAtObject(0, {TEMPLE_01})",
					  "RegisterPlayerGainedPlaceOfPowerAtObject(0, {TEMPLE_02})",
					  "RegisterPlayerGainedPlaceOfPowerAtObject(0, {TEMPLE_03})",
					  "RegisterPlayerGainedPlaceOfPowerAtObject(0, {TEMPLE_04})"},
				Gear({29, 36, 8}), {StartTimer}}),
			{8}, 93, "CinematicEndGame(true)"},
		{"DS08_Nethel_Road", Campaign("Evil", 13), Campaign("Evil", 13), {StartTimer}, {13}, 382,
			"CinematicEndGame(true)"},
		{"DS09_Hidden_Scheme", Campaign("Evil", 14), Campaign("Evil", 14),
			{StartTimer, "RegisterCountdownGameTimer(6, 300.0)", "RegisterCountdownGameTimer(7, 700.0)"}, {5}, 57,
			"CinematicEndGame(true)"},
		{"DS05_Sweep_of_the_Gravenwood", Campaign("Evil", 15), Campaign("Evil", 15),
			{"RegisterAllBuildingsDead(3)", "RegisterBuildingHealthBelowPercentage({TROLL_1_DEN_1}, 50.0)",
				"RegisterAllBuildingsDead(4)", "RegisterBuildingHealthBelowPercentage({TROLL_2_DEN_1}, 50.0)",
				"RegisterAllBuildingsDead(5)", "RegisterBuildingHealthBelowPercentage({TROLL_3_DEN_1}, 50.0)",
				"RegisterAllBuildingsDead(2)", "RegisterAllBuildingsDead(1)", "RegisterEverythingDead(0)",
				"RegisterPlayerNearWaypoint(0, {WP_RANGER_TRAP_1}, 7)", "RegisterPlayerNearWaypoint(0, {WP_RANGER_TRAP_2}, 7)",
				"RegisterPlayerNearWaypoint(0, {WP_RANGER_TRAP_3}, 7)", "RegisterPlayerNearWaypoint(0, {WP_RANGER_TRAP_4}, 7)",
				"RegisterPlayerNearWaypoint(0, {WP_URSELING_CAMP}, 10)", "RegisterTechniqueLearned(0, 65)",
				"RegisterTechniqueLearned(0, 68)", StartTimer},
			{11}, 185, "CinematicEndGame(true)",
			// The 64-byte record holds the chiefs, dens, clans won, surrender lines, hint flags and the
			// first trap ranger; the single writes of the same state follow it.
			1, {{87, 133}}},
		{"DS06_Birth_of_the_Grathkai", Campaign("Evil", 16), Campaign("Evil", 16),
			{"RegisterAllBuildingsDead(1)", "RegisterEverythingDead(1)", "RegisterAllBuildingsDead(2)",
				"RegisterEverythingDead(2)", StartTimer},
			{22}, 447, "EndGame(true)",
			// The wild men's row carries 120 bytes that repeat the rows after it.
			1, {{52, 172}}},
		{"DS07_Vael_Skorra", Campaign("Evil", 17), Campaign("Evil", 17),
			Join({{"RegisterEverythingDead(0)", "RegisterAllBuildingsDead(1)",
					  "RegisterPlayerGainedPlaceOfPowerAtObject(0, {OBJECT_POP_TOWER})"},
				Gear({5, 34, 13, 20, 37, 38, 29, 36, 8}),
				// The first Thornel is the first unit Setup creates.
				{StartTimer, "RegisterUnitNearPlayerUnit(1000, 0, 5.0)"}}),
			{4}, 212, "CinematicEndGame(true)"},
		{"DS10_Kethra_Ilven", Campaign("Evil", 18), Campaign("Evil", 18),
			Join({{"RegisterEverythingDead(0)", "RegisterAllBuildingsDead(1)", "RegisterAllBuildingsDead(2)",
					  "RegisterAllBuildingsDead(3)", "RegisterNumBuildingsNearWaypoint(1, 0, {WP_WARPOST_1}, 6.0, 0, -1)",
					  "RegisterNumBuildingsNearWaypoint(1, 0, {WP_WARPOST_2}, 6.0, 0, -1)",
					  "RegisterNumBuildingsNearWaypoint(1, 0, {WP_WARPOST_3}, 6.0, 0, -1)",
					  "RegisterNumBuildingsNearWaypoint(1, 0, {WP_WARPOST_4}, 6.0, 0, -1)",
					  "RegisterNumBuildingsNearWaypoint(1, 0, {WP_WARPOST_5}, 6.0, 0, -1)",
					  "RegisterPlayerNearWaypoint(0, {WP_ACTIVATE_BASE_2_AND_3}, 10)"},
				Gear({5, 34, 13, 20, 37, 38, 21, 35, 39, 29, 36, 8, 30, 47, 18, 46}), {StartTimer}}),
			{6}, 148, "CinematicEndGame(true)"},
		{"Brandmere_Gorge", Campaign("Good", 19), Campaign("Good", 19),
			Join({{"RegisterObjectDestroyed({MAIN_GATE})", "RegisterObjectDestroyed({CULVERT_GATE})",
					  "RegisterObjectDestroyed({SIDE_GATE})", "RegisterTotalFatePoints(0, 4, 4)"},
				Gear({0, 6, 19, 27, 45, 10, 25, 44, 41, 15, 43, 42, 40}), {StartTimer}}),
			{15, 25}, 946, "EndGame(true)"},
		{"LS06_Kethra_Nethel", Campaign("Good", 20), Campaign("Good", 20),
			Join({{"RegisterBuildingHealthBelowPercentage({TOWER_POST_1}, 95.0)", "RegisterBuildingKilled({TOWER_POST_1})",
					  "RegisterBuildingHealthBelowPercentage({TOWER_POST_2}, 95.0)", "RegisterBuildingKilled({TOWER_POST_2})",
					  "RegisterBuildingHealthBelowPercentage({TOWER_POST_3}, 95.0)", "RegisterBuildingKilled({TOWER_POST_3})",
					  "RegisterBuildingHealthBelowPercentage({TOWER_POST_4}, 95.0)", "RegisterBuildingKilled({TOWER_POST_4})",
					  "RegisterEverythingDead(0)", "RegisterEverythingDead(1)",
					  "RegisterBuildingKilled({GRAVEYARD_1_WARPOST})", "RegisterBuildingKilled({GRAVEYARD_2_WARPOST})",
					  "RegisterPopulationReached(0, 30, 4)", "RegisterUnitHealthBelowPercentage({VORRHUN_KING}, 25.0)",
					  "RegisterPlayerGainedPlaceOfPowerAtObject(3, {ENERGY_ORB})",
					  "RegisterPlayerGainedPlaceOfPowerAtObject(3, {REFORM_ORB})",
					  "RegisterPlayerNearWaypoint(0, {WP_ENTRANCE}, 7)", "RegisterUnitKilled({VORRHUN_KING})",
					  "RegisterPlayerNearWaypoint(0, {WP_NEAR_TOWER}, 10)"},
				Gear({0, 6, 19, 27, 45, 10, 25, 44, 41, 15, 43, 42}), {StartTimer}}),
			{19}, 246, "CinematicEndGame(true)"},
		{"Light_Side_Primer_1", Tutorial("Good", 21), Tutorial("Good", -1), {StartTimer}, {}, 77, "EndGame(true)"},
		{"Light_Side_Primer_2", Tutorial("Good", 22), Tutorial("Good", -1), {StartTimer}, {}, 28, "EndGame(true)"},
		{"Light_Side_Primer_3", Tutorial("Good", 23), Tutorial("Good", -1), {StartTimer}, {}, 40, "EndGame(true)"},
		{"Dark_Side_Primer", Tutorial("Evil", 24), {"SetCampaignTypeTutorial()", "SetGameConsoleEvil()"}, {StartTimer},
			{}, 53, "EndGame(true)"},
		// The scene runs until the menu closes: its run ends on the second start of the scene.
		{"FrontScene", {}, {}, {StartTimer}, {}, 4, "@Event(0, 0, 0)", 2}};
	return rows;
}

const std::string MissionFolder = TOVARA_SOURCE_DIR "/Scripts/Missions/";

std::string FixturePath(const ConformanceRow& row)
{
	return MissionFolder + row.deliverable + "/" + row.deliverable + ".names.json";
}
std::string StepsPath(const ConformanceRow& row)
{
	return MissionFolder + row.deliverable + "/" + row.deliverable + ".steps";
}
std::string PluginPath(const ConformanceRow& row)
{
	return BuiltPluginPath(ALL_PLUGINS, row.deliverable);
}

bool IsDeclaration(const std::string& line)
{
	for (const char* method : {"SetGameConsoleGood(", "SetGameConsoleEvil(", "SetMissionType(", "SetCampaignTypeGood(",
			 "SetCampaignTypeEvil(", "SetCampaignTypeTutorial("})
		if (line.rfind(method, 0) == 0)
			return true;
	return false;
}
bool IsRegistration(const std::string& line)
{
	return line.rfind("Register", 0) == 0;
}
template <class Keep>
Lines Only(const Lines& lines, Keep keep)
{
	Lines kept;
	std::copy_if(lines.begin(), lines.end(), std::back_inserter(kept), keep);
	return kept;
}

struct RowFiles
{
	explicit RowFiles(const ConformanceRow& row) : fixture(FixturePath(row)), plugin(PluginPath(row)) {}
	std::string fixture;
	std::string plugin;
};

class MissionConformance : protected RowFiles,
						   public MissionPluginTest,
						   public testing::WithParamInterface<ConformanceRow>
{
protected:
	MissionConformance()
		: RowFiles(GetParam()), MissionPluginTest(fixture.c_str(), plugin.c_str())
	{
	}

	void SetUp() override
	{
		ASSERT_FALSE(plugin.empty()) << "the build made no plug-in " << GetParam().deliverable;
		MissionPluginTest::SetUp();
	}
	void TearDown() override
	{
		if (!plugin.empty())
			MissionPluginTest::TearDown();
	}

	// The row's lines with every {name} replaced by its id in the fixture.
	Lines Resolved(const Lines& lines) const
	{
		Lines resolved;
		for (std::string line : lines)
		{
			for (size_t open; (open = line.find('{')) != std::string::npos;)
			{
				const size_t close = line.find('}', open);
				const std::string name = line.substr(open + 1, close - open - 1);
				EXPECT_NE(Num(name), ScriptWorld::None) << "the fixture has no " << name;
				line.replace(open, close - open + 1, Id(name));
			}
			resolved.push_back(line);
		}
		return resolved;
	}

	// Runs the row's steps file in process on the test's host; the games its save steps saved.
	std::vector<ScriptSavedGame> RunStepsFile()
	{
		const std::string path = StepsPath(GetParam());
		EXPECT_TRUE(std::filesystem::is_regular_file(path)) << "no steps file " << path;
		std::ostringstream printed;
		ScriptSteps steps(*host, printed);
		std::string error;
		EXPECT_TRUE(steps.RunStepsFile(path, error)) << error;
		EXPECT_FALSE(steps.SavedGames().empty()) << path << " saves no game";
		return steps.SavedGames();
	}

	// A few numbers of every kind the events carry: players and step numbers, the fixture's first
	// named and placed ids and its last placed one, the first created ids, and the extremes.
	std::vector<uint32_t> StormNumbers() const
	{
		std::vector<uint32_t> numbers = {0, 1, 2, 3, 5, 8, 13, 21, 34, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu,
			ScriptWorld::None, ScriptWorld::FirstPlacedId, 1000, 1001, 1010};
		uint32_t lastPlaced = ScriptWorld::FirstPlacedId;
		while (host->World().Find(lastPlaced + 1) != nullptr)
			++lastPlaced;
		numbers.push_back(lastPlaced);
		numbers.push_back((ScriptWorld::FirstPlacedId + lastPlaced) / 2);
		return numbers;
	}
};

TEST_P(MissionConformance, SetupDeclaresAndArmsOnlyItsOwnAndSkipAbortAndSaveKeepTheContract)
{
	const ConformanceRow& row = GetParam();
	host->Setup();
	const Lines setup = EntryCalls(Take(), "@Setup");
	EXPECT_EQ(Only(setup, IsDeclaration), row.setupDeclarations);
	EXPECT_EQ(Only(setup, IsRegistration), Resolved(row.setupRegistrations));

	host->Skip();
	const Lines skip = Take();
	ASSERT_EQ(skip.size(), 2u) << Joined(skip);
	EXPECT_EQ(skip[0], "@Skip");
	EXPECT_EQ(skip[1].rfind("GetScriptStatus() -> ", 0), 0u) << skip[1];

	host->Abort();
	if (std::string(row.deliverable) == "FrontScene")
		ExpectExact(Take(), {"@Abort", "TextMessage(\"Abort!\")"});
	else
		ExpectExact(Take(),
			{"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)",
				"BuildingEnableGlobalBuildingDamage(true)"});

	std::vector<uint8_t> block;
	EXPECT_TRUE(host->Save(block));
	ExpectExact(Take(), {"@Save"});
	EXPECT_EQ(block.size(), row.blockSize);
}

TEST_P(MissionConformance, StepsFileRunsThroughTheCommandToItsEnding)
{
	const ConformanceRow& row = GetParam();
	ASSERT_TRUE(std::filesystem::is_regular_file(StepsPath(row))) << "no steps file " << StepsPath(row);
	Lines lines;
	const std::string command = ShellQuoted(SCRIPT_HOST_PROGRAM) + " " + ShellQuoted(plugin) + " --fixture " +
		ShellQuoted(fixture) + " --strict --script " + ShellQuoted(StepsPath(row)) + " 2>&1";
	ASSERT_EQ(RunCommand(command, lines), 0) << JoinedLines(lines);
	for (const std::string& line : lines)
		EXPECT_NE(line.rfind("ScriptHost:", 0), 0u) << line;

	// The row's ending is the last ending call of the run.
	const Lines endings = {"EndGame(true)", "EndGame(false)", "CinematicEndGame(true)", "CinematicEndGame(false)",
		row.ending};
	const auto last = std::find_if(lines.rbegin(), lines.rend(), [&](const std::string& line)
		{ return std::find(endings.begin(), endings.end(), line) != endings.end(); });
	ASSERT_NE(last, lines.rend()) << "the run has no ending\n"
								  << JoinedLines(lines);
	EXPECT_EQ(*last, row.ending);
	EXPECT_GE(std::count(lines.begin(), lines.end(), std::string(row.ending)), row.endingTimes);
}

TEST_P(MissionConformance, FirstSavedGameRoundTripsAndLoadDeclaresAndArmsOnlyTheRestoreTimers)
{
	const ConformanceRow& row = GetParam();
	const std::vector<ScriptSavedGame> games = RunStepsFile();
	ASSERT_FALSE(games.empty());
	const ScriptSavedGame& saved = games.front();
	EXPECT_EQ(saved.block.size(), row.blockSize);

	host->Trace().Clear();
	ASSERT_TRUE(host->RestoreGame(saved));
	const Lines load = EntryCalls(Take(), "@Load");
	EXPECT_EQ(Only(load, IsDeclaration), row.loadDeclarations);
	Lines restoreTimers;
	for (int timer : row.restoreTimers)
		restoreTimers.push_back("RegisterCountdownGameTimer(" + std::to_string(timer) + ", 0.1)");
	EXPECT_EQ(Only(load, IsRegistration), restoreTimers);

	std::vector<uint8_t> again;
	ASSERT_TRUE(host->Save(again));
	EXPECT_EQ(again, saved.block);

	// Another version is refused before anything is read or called. (The saved game's own timers
	// may fall due at once, so no time passes here.)
	for (uint32_t version : {0u, 2u})
	{
		host->Trace().Clear();
		EXPECT_FALSE(host->RestoreGame(saved, PatchBlock(saved.block, 0, BlockWord(version)))) << version;
		ExpectExact(Take(), {"@Load"});
	}
}

// A block cut at any byte is refused with no call, and the game then saves the cut block's bytes
// up to a point no later than the cut and the state it had before after that point. The plug-in
// holds a fresh game's state first (Setup's), so most fields differ from the saved game's.
TEST_P(MissionConformance, BlockCutAtEveryByteReplacesNothingPastTheCut)
{
	const ConformanceRow& row = GetParam();
	const std::vector<ScriptSavedGame> games = RunStepsFile();
	ASSERT_FALSE(games.empty());
	const ScriptSavedGame& saved = games.front();

	ASSERT_TRUE(host->ReloadPlugin()) << host->LastError();
	host->Setup();
	std::vector<uint8_t> fresh;
	ASSERT_TRUE(host->Save(fresh));
	ASSERT_TRUE(host->RestoreGame(saved, fresh));

	auto masked = [&row](std::vector<uint8_t> block)
	{
		for (const MirroredBytes& bytes : row.mirrored)
			std::fill(block.begin() + long(std::min(bytes.begin, block.size())),
				block.begin() + long(std::min(bytes.end, block.size())), uint8_t(0));
		return block;
	};
	const std::vector<uint8_t> cutFrom = masked(saved.block);
	std::vector<uint8_t> before;
	ASSERT_TRUE(host->Save(before));
	before = masked(before);
	for (size_t cut = 0; cut < saved.block.size(); ++cut)
	{
		host->Trace().Clear();
		EXPECT_FALSE(host->Load(TruncateBlock(saved.block, cut))) << "cut at " << cut;
		const Lines load = Take();
		std::vector<uint8_t> after;
		ASSERT_TRUE(host->Save(after));
		after = masked(after);
		ASSERT_EQ(after.size(), cutFrom.size());

		size_t taken = 0;
		while (taken < cut && after[taken] == cutFrom[taken])
			++taken;
		const bool earlierAfter = std::equal(after.begin() + long(taken), after.end(), before.begin() + long(taken));
		if (load != Lines{"@Load"} || !earlierAfter)
		{
			ADD_FAILURE() << "cut at " << cut << ": the block's bytes are taken up to " << taken
						  << ", and after that the save differs from the state before the load\nLoad made:\n"
						  << Joined(load) << "saved " << BlockToHex(saved.block) << "\nbefore " << BlockToHex(before)
						  << "\nafter  " << BlockToHex(after);
			break;
		}
		before = after;
	}
	host->Trace().Clear();
}

TEST_P(MissionConformance, HostileEventsAfterTheRestoreRunClean)
{
	const std::vector<ScriptSavedGame> games = RunStepsFile();
	ASSERT_FALSE(games.empty());
	ASSERT_TRUE(host->RestoreGame(games.front()));
	host->Advance(0.1f);
	host->Trace().Clear();
	FireEveryEvent(StormNumbers());
	// Stray timer events can leave every reminder of a mission armed at once, each with more to
	// say than the time between its calls, which no game can cause: the host then stops
	// delivering timers, and says so. That stop is the host's guard; any other error is a fault.
	for (const std::string& error : host->Errors())
		EXPECT_EQ(error.rfind("timers fall due faster than their steps end", 0), 0u) << error;
	host.reset();
	StartHost();
}

// A refused cut leaves the fields before it from the saved game and the rest from a fresh game's
// (Setup's): a mix no Save writes, which the events that follow must meet soundly too. Each code
// comes with every storm number once (the second number rotating), then ten minutes of play;
// a cut that leaves the same state as the cut before it is not stormed again.
TEST_P(MissionConformance, HostileEventsAfterEveryRefusedCutRunClean)
{
	const std::vector<ScriptSavedGame> games = RunStepsFile();
	ASSERT_FALSE(games.empty());
	const ScriptSavedGame& saved = games.front();
	ASSERT_TRUE(host->ReloadPlugin()) << host->LastError();
	ASSERT_TRUE(host->KeepPluginGlobals()) << host->LastError();
	host->Setup();
	std::vector<uint8_t> fresh;
	ASSERT_TRUE(host->Save(fresh));
	const std::vector<uint32_t> numbers = StormNumbers();
	std::vector<uint8_t> stormed;
	for (size_t cut = 0; cut < saved.block.size(); ++cut)
	{
		ASSERT_TRUE(host->RestoreGameInPlace(saved, fresh));
		ASSERT_FALSE(host->Load(TruncateBlock(saved.block, cut))) << "cut at " << cut;
		std::vector<uint8_t> state;
		ASSERT_TRUE(host->Save(state));
		if (state == stormed)
			continue;
		stormed = state;
		for (int code = 0; code <= 110; ++code)
			for (size_t i = 0; i < numbers.size(); ++i)
				host->FireRaw(code, numbers[i], numbers[(i + size_t(code)) % numbers.size()]);
		host->Advance(600.0f);
		for (const std::string& error : host->Errors())
			EXPECT_EQ(error.rfind("timers fall due faster than their steps end", 0), 0u) << "cut at " << cut << ": " << error;
	}
	host.reset();
	StartHost();
}

INSTANTIATE_TEST_SUITE_P(EveryMission, MissionConformance, testing::ValuesIn(Rows()),
	[](const testing::TestParamInfo<ConformanceRow>& info)
	{ return std::string(info.param.deliverable); });

} // namespace
