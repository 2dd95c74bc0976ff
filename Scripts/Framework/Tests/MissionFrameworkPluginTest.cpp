// The framework's steps as a plug-in runs them in the host: FrameworkTestPlugin runs one step per
// start-timer number (p2 is its argument) and reports its state as SetCampaignScore calls.
#include "FrameworkTestPlugin/FrameworkTestSteps.h"
#include "L_Startup.h"
#include "SavedBlockBytes.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

using Lines = std::vector<std::string>;

// The saved block: version, the count word covering both arrays, first[3], second[3], a flag
// byte, the pending objective, the section number.
using Block = SavedBlockBytes;

// The state StepSetState(5) gives, as the report shows it, and its saved block.
const Lines StateFive = {"SetCampaignScore(5)", "SetCampaignScore(6)", "SetCampaignScore(7)", "SetCampaignScore(15)",
	"SetCampaignScore(16)", "SetCampaignScore(17)", "SetCampaignScore(5)", "SetCampaignScore(105)",
	"SetCampaignScore(2)"};
// A freshly loaded plug-in's state.
const Lines StateFresh = {"SetCampaignScore(0)", "SetCampaignScore(0)", "SetCampaignScore(0)", "SetCampaignScore(0)",
	"SetCampaignScore(0)", "SetCampaignScore(0)", "SetCampaignScore(0)", "SetCampaignScore(-1)",
	"SetCampaignScore(1)"};

// Builds by hand the block that StepSetState(5) should save, with count elements in both arrays.
// With count 3 that is 4 + 4 + 12 + 12 + 1 + 4 + 4 = 41 bytes. Other counts give blocks for the
// load tests: count 5 adds 8 and 9 to the first array, 18 and 19 to the second.
Block BlockFive(uint32_t count)
{
	Block block;
	block.U32(1).U32(count);
	for (uint32_t i = 0; i < count; ++i)
		block.U32(5 + i);
	for (uint32_t i = 0; i < count; ++i)
		block.U32(15 + i);
	block.Byte(5).U32(105).U32(2);
	return block;
}

// Gives each test a plug-in that is loaded, set up and past its start timer, with an empty trace.
// The helpers turn one step or one restore into a list of lines to compare.
class MissionFrameworkPluginTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		// The order matters: the expected traces give WP_A, WP_B and WP_C the IDs 1, 2 and 3.
		for (const char* name : {"WP_A", "WP_B", "WP_C"})
			host.World().AddName(ScriptNameSpace::Waypoint, name);
		host.World().SetStrictNames(true);
		ASSERT_TRUE(host.LoadPlugin(FRAMEWORK_TEST_PLUGIN)) << host.LastError();
		host.Setup();
		// Setup arms timer 0 for 0.1 seconds, so this lets it fire now. The Clear after it keeps
		// that event out of what a test compares.
		host.Advance(0.1f);
		host.Trace().Clear();
	}
	void TearDown() override
	{
		// Errors the host has gathered fail the test even when its own expectations held. They are
		// read before the plug-in is unloaded.
		for (const std::string& error : host.Errors())
			ADD_FAILURE() << error;
		host.UnloadPlugin();
		EngineShutdown();
	}

	// The calls a step made, without its entry line.
	Lines RunStep(uint32_t step, uint32_t argument)
	{
		host.Trace().Clear();
		// Event 0 is the start timer, and its first parameter picks the step. Clearing before and
		// after it keeps one step's calls out of the next comparison.
		host.FireRaw(0, step, argument);
		Lines calls = host.Trace().Calls();
		host.Trace().Clear();
		return calls;
	}

	void ExpectLines(const Lines& actual, const Lines& expected)
	{
		std::string message;
		EXPECT_TRUE(ScriptTrace::MatchExact(actual, expected, message)) << message;
	}

	// Saves the running game, restores it with the given block in place of the saved one, and
	// returns the state report. The report also runs after a refused load, which is how tests see
	// the fields that were read before the failure.
	Lines SavedGameReport(const std::vector<uint8_t>& block, bool loads)
	{
		ScriptSavedGame saved;
		EXPECT_TRUE(host.SaveGame(saved));
		host.Trace().Clear();
		EXPECT_EQ(host.RestoreGame(saved, block), loads);
		// A refused load stops before the waypoint lookups and mission setup that a good load
		// makes, so the entry line stands alone.
		if (!loads)
			ExpectLines(host.Trace().Lines(), {"@Load"});
		return RunStep(StepReport, 0);
	}

	ScriptHost host;
};

// Does not use the fixture, whose SetUp already lets the start timer fire.
TEST(MissionFrameworkStartTest, SetupArmsOnlyTheStartTimer)
{
	EngineStartup();
	{
		// The inner block destroys the host before EngineShutdown runs.
		ScriptHost host;
		ASSERT_TRUE(host.LoadPlugin(FRAMEWORK_TEST_PLUGIN)) << host.LastError();
		host.Setup();
		// 0.09 seconds is just short of the 0.1 second timer, so the trace holds Setup's own calls
		// and no event. The further 0.01 below reaches it.
		host.Advance(0.09f);
		std::string message;
		EXPECT_TRUE(ScriptTrace::MatchExact(host.Trace().Lines(), {"@Setup", "RegisterCountdownGameTimer(0, 0.1)"}, message))
			<< message;
		host.Advance(0.01f);
		EXPECT_EQ(host.Trace().Lines().back(), "@Event(0, 0, 0)");
	}
	EngineShutdown();
}

TEST_F(MissionFrameworkPluginTest, CommonStepsMakeTheirCallsInOrder)
{
	struct Case
	{
		const char* name;
		uint32_t step, argument;
		Lines calls;
	};
	// Some arguments pack several values. For StepPlayerAI each bit is one switch, in call order:
	// 0x15 is binary 10101, so building, fighting and free unit defense are on. For StepDeclare,
	// 0x100 selects evil and the low part is the mission type, here 9. For StepResume, 0xFFFFFFFF
	// is -1, no pending objective.
	const Case cases[] = {
		{"waypoint table, slot by slot", StepWaypoints, 0,
			{"GetMapWaypointID(\"WP_A\") -> 1", "GetMapWaypointID(\"WP_B\") -> 2", "GetMapWaypointID(\"WP_C\") -> 3",
				"SetCampaignScore(1)", "SetCampaignScore(2)", "SetCampaignScore(3)"}},
		{"dialogue actors", StepActors, 0,
			{"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(14)", "DialogueLoadActor(23)"}},
		{"player AI all off", StepPlayerAI, 0,
			{"EnableAIBuilding(1, false)", "EnableAITraining(1, false)", "EnableAIFighting(1, false)",
				"EnableAIHarvesting(1, false)", "EnableAIFreeUnitDefense(1, false)"}},
		{"player AI mixed", StepPlayerAI, 0x15,
			{"EnableAIBuilding(1, true)", "EnableAITraining(1, false)", "EnableAIFighting(1, true)",
				"EnableAIHarvesting(1, false)", "EnableAIFreeUnitDefense(1, true)"}},
		{"AI profile", StepAIProfile, 1,
			{"AIUseCustomProfile(3)", "AIProfileSetDifficulty(3, 1)", "AIProfileSetAggressivenessAlpha(3, 0.5)",
				"AIProfileSetTacticsAlpha(3, 0.25)", "AIProfileSetScoutingAlpha(3, 1.0)",
				"AIProfileSetHarassmentAlpha(3, 0.1)", "AIProfileSetUsesBattleGear(3, true)",
				"AIProfileSetUsesHeroes(3, false)"}},
		{"AI profile without the heroes call", StepAIProfile, 0,
			{"AIUseCustomProfile(3)", "AIProfileSetDifficulty(3, 1)", "AIProfileSetAggressivenessAlpha(3, 0.5)",
				"AIProfileSetTacticsAlpha(3, 0.25)", "AIProfileSetScoutingAlpha(3, 1.0)",
				"AIProfileSetHarassmentAlpha(3, 0.1)", "AIProfileSetUsesBattleGear(3, true)"}},
		{"resume with a pending objective", StepResume, 1096,
			{"CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.4, 0.2, 1.0, 0.8, 0.4)",
				"SetCurrentHighlightedObjective(1096)", "PopObjectivesScreen()",
				"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)", "MusicStopMusic()", "MusicClearPlaylist()",
				"MusicAddToPlaylist(9)", "MusicStartMusic()", "SetCampaignScore(-1)"}},
		{"resume with none pending only restores sound and music", StepResume, 0xFFFFFFFFu,
			{"CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.4, 0.2, 1.0, 0.8, 0.4)",
				"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)", "MusicStopMusic()", "MusicClearPlaylist()",
				"MusicAddToPlaylist(9)", "MusicStartMusic()", "SetCampaignScore(-1)"}},
		{"good campaign mission", StepDeclare, 4,
			{"SetGameConsoleGood()", "SetMissionType(4)", "SetCampaignTypeGood()"}},
		{"evil campaign mission", StepDeclare, 0x100 | 9,
			{"SetGameConsoleEvil()", "SetMissionType(9)", "SetCampaignTypeEvil()"}}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		ExpectLines(RunStep(c.step, c.argument), c.calls);
	}
}

TEST_F(MissionFrameworkPluginTest, BattleGearHintsSkipWhatPlayerZeroAlreadyOwns)
{
	// The order in which the step must ask about the types; its argument says how many entries to
	// take from the front. The owned types 34, 0 and 40 stand at indexes 1, 19 and 31, so count 3
	// meets one of them and count 32 meets all three.
	const uint32_t masterOrder[32] = {5, 34, 13, 20, 37, 38, 21, 35, 39, 29, 36, 8, 30, 47, 18, 46, 12, 7, 50, 0, 6,
		19, 27, 45, 10, 25, 44, 41, 15, 43, 42, 40};
	auto purchased = [](uint32_t type)
	{ return type == 34 || type == 0 || type == 40; };
	// Argument 1 of the call is the type. The responder holds purchased by reference, so it is
	// valid only while this test body runs.
	host.RespondWith("PlayerHasPlayerPurchasedBattleGear",
		[&](ScriptCall& call)
		{ call.SetResult(purchased(call.UnsignedArgument(1)) ? 1 : 0); });
	for (uint32_t count : {0u, 3u, 32u})
	{
		SCOPED_TRACE(count);
		Lines expected;
		for (uint32_t i = 0; i < count; ++i)
		{
			const std::string type = std::to_string(masterOrder[i]);
			const bool owned = purchased(masterOrder[i]);
			expected.push_back("PlayerHasPlayerPurchasedBattleGear(0, " + type + ") -> " + (owned ? "true" : "false"));
			// An owned type is still asked about, but gets no registration.
			if (!owned)
				expected.push_back("RegisterBattleGearLearned(0, " + type + ")");
		}
		ExpectLines(RunStep(StepBattleGearHints, count), expected);
	}
	// RunStep clears the trace but not the trigger records, so the sum runs over all three rounds;
	// count 0 adds nothing.
	EXPECT_EQ(host.Triggers().Count(76), 2u + 29u); // of 3 one owned, of 32 three owned
}

// Saving and loading are off from before the first line until after EndGame, in both forms of the
// defeat.
const Lines DefeatOneLine = {"EnableSaveLoad(false)", "DialoguePlayLine(23, 1000, true, 8000, -1, -1, -1, true) -> 2000",
	"EndGame(false)", "EnableSaveLoad(true)"};
const Lines DefeatTwoLines = {"EnableSaveLoad(false)",
	"DialoguePlayLine(23, 1000, true, 2000, -1, -1, -1, true) -> 2000", "WaitGameTime(0.4)",
	"DialoguePlayLine(23, 1010, true, 0, -1, -1, -1, true) -> 2000", "EndGame(false)", "EnableSaveLoad(true)"};

// The defeat plays in full once; a second one, however it comes, plays nothing, until a fresh
// copy of the plug-in is loaded.
TEST_F(MissionFrameworkPluginTest, DefeatEndsTheMissionOnce)
{
	ExpectLines(RunStep(StepDefeatOneLine, 0), DefeatOneLine);
	// Uses the other step on purpose: both forms share one guard, so a one-line defeat also blocks
	// the two-line one.
	ExpectLines(RunStep(StepDefeatTwoLines, 0), {});
	ExpectLines(RunStep(StepDefeatOneLine, 0), {});
	ASSERT_TRUE(host.ReloadPlugin()) << host.LastError();
	ExpectLines(RunStep(StepDefeatTwoLines, 0), DefeatTwoLines);
}

// Fires event 24 directly, with the player as its first parameter. Other players must neither
// cause the defeat nor use it up, since player 0 still gets it in full afterwards.
TEST_F(MissionFrameworkPluginTest, DefeatOnlyForPlayerZero)
{
	for (uint32_t player : {1u, 7u, 0xFFFFFFFFu})
	{
		host.FireRaw(24, player, 0);
		EXPECT_TRUE(host.Trace().Calls().empty()) << player;
	}
	host.FireRaw(24, 0, 0);
	ExpectLines(host.Trace().Calls(), DefeatTwoLines);
	host.Trace().Clear();
	host.FireRaw(24, 0, 0);
	ExpectLines(host.Trace().Calls(), {});
}

TEST_F(MissionFrameworkPluginTest, DeveloperKeysWrapAroundTheFourSections)
{
	struct Case
	{
		int key;
		uint32_t section;
	};
	// Key 63 goes forward and 64 back. The rows depend on each other: a fresh plug-in starts in
	// section 1, so four steps forward give 2, 3, 4, 1, and the first step back wraps from 1 to 4.
	const Case cases[] = {{63, 2}, {63, 3}, {63, 4}, {63, 1}, {64, 4}, {64, 3}, {64, 2}, {64, 1}, {64, 4}};
	for (const Case& c : cases)
	{
		host.Trace().Clear();
		host.FireRaw(c.key, 0, 0);
		ExpectLines(host.Trace().Calls(), {"SetCampaignScore(" + std::to_string(c.section) + ")"});
	}

	// A section number out of range, as a saved block may bring it: next goes to the first
	// section, previous to the last.
	const size_t sectionAt = BlockFive(3).bytes.size() - 4;
	// The values test both ends: 0 minus one and 0xFFFFFFFF plus one wrap in unsigned arithmetic,
	// while 7 is still out of range after a step either way.
	for (uint32_t outside : {0u, 5u, 7u, 0xFFFFFFFFu})
	{
		for (const Case& c : {Case{63, 1}, Case{64, 4}})
		{
			SCOPED_TRACE(testing::Message() << "section " << outside << ", key " << c.key);
			// The block is loaded again for each key, because the first key press already brings
			// the section back into range.
			ASSERT_TRUE(host.Load(PatchBlock(BlockFive(3).bytes, sectionAt, BlockWord(outside))));
			host.Trace().Clear();
			host.FireRaw(c.key, 0, 0);
			ExpectLines(host.Trace().Calls(), {"SetCampaignScore(" + std::to_string(c.section) + ")"});
		}
	}
}

TEST_F(MissionFrameworkPluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	// With status 0, skipping makes no call beyond reading it.
	host.Skip();
	ExpectLines(host.Trace().Lines(), {"@Skip", "GetScriptStatus() -> 0"});
	host.Trace().Clear();
	host.Abort();
	ExpectLines(host.Trace().Lines(),
		{"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

TEST_F(MissionFrameworkPluginTest, SaveAndFreshLoadReproduceTheStateAndContinueOnTheRestoreTimer)
{
	RunStep(StepSetState, 5);
	ScriptSavedGame saved;
	ASSERT_TRUE(host.SaveGame(saved));
	// Compares the plug-in's bytes with the block built by hand, so a change in field order or
	// size shows up here.
	EXPECT_EQ(saved.block, BlockFive(3).bytes);

	host.Trace().Clear();
	ASSERT_TRUE(host.RestoreGame(saved));
	// Stops short of timer 20, so these are the load's own calls. The waypoint IDs are looked up
	// again, as the block does not hold them; music waits for the timer.
	host.Advance(0.09f);
	ExpectLines(host.Trace().Lines(),
		{"@Load", "GetMapWaypointID(\"WP_A\") -> 1", "GetMapWaypointID(\"WP_B\") -> 2", "GetMapWaypointID(\"WP_C\") -> 3",
			"SetGameConsoleGood()", "SetMissionType(4)", "SetCampaignTypeGood()", "RegisterCountdownGameTimer(20, 0.1)"});
	host.Trace().Clear();
	host.Advance(0.01f);
	ExpectLines(host.Trace().Lines(),
		{"@Event(0, 20, 0)", "MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(9)", "MusicStartMusic()"});
	ExpectLines(RunStep(StepReport, 0), StateFive);

	std::vector<uint8_t> again;
	ASSERT_TRUE(host.Save(again));
	// Saving the restored game must give the same bytes, so nothing was lost or changed on the
	// way.
	EXPECT_EQ(again, saved.block);
}

TEST_F(MissionFrameworkPluginTest, LoadReadsCountedArraysSafely)
{
	// Makes the running copy differ from a fresh one. A 0 in a later report then shows that the
	// restore began from fresh values and not from the old state.
	RunStep(StepSetState, 5);
	struct Case
	{
		const char* name;
		std::vector<uint8_t> block;
		bool loads;
		Lines report;
	};
	Lines countTwo = StateFive;
	countTwo[2] = countTwo[5] = "SetCampaignScore(0)"; // the third elements keep their fresh value
	// Five elements for arrays that hold three: 8, 9, 18 and 19 must be read past, or the flag,
	// pending objective and section would be taken from the wrong bytes.
	Block surplus = BlockFive(5);
	// The count claims far more elements than the three that follow. Those three fill the first
	// array, then skipping the rest runs off the end and the load fails, so the other fields stay
	// fresh.
	Block hostile;
	hostile.U32(1).U32(0xFFFFFFFFu).U32(5).U32(6).U32(7);
	Lines hostileReport = StateFresh;
	hostileReport[0] = "SetCampaignScore(5)";
	hostileReport[1] = "SetCampaignScore(6)";
	hostileReport[2] = "SetCampaignScore(7)";
	const Case cases[] = {
		{"one count word covers both arrays", BlockFive(2).bytes, true, countTwo},
		{"a surplus is skipped and the fields after it stay in place", surplus.bytes, true, StateFive},
		{"a count beyond the file fails after the capacity", hostile.bytes, false, hostileReport}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		ExpectLines(SavedGameReport(c.block, c.loads), c.report);
	}
}

TEST_F(MissionFrameworkPluginTest, LoadRefusesOtherVersionsAndKeepsTheFieldsBeforeACut)
{
	for (uint32_t version : {0u, 2u})
	{
		Block block = BlockFive(3);
		// The first byte is the low byte of the version word, so this turns version 1 into 0 or 2.
		// The version is checked before any field is taken, hence the fresh report.
		block.bytes[0] = uint8_t(version);
		ExpectLines(SavedGameReport(block.bytes, false), StateFresh);
	}

	// Field ends in the block: version 4, count 8, first 20, second 32, flag 33, pending 37,
	// section 41. A cut inside a field leaves that field as it was.
	struct Case
	{
		size_t size;
		size_t replaced; // report lines taken from the saved state
	};
	// An array counts as one field. At 31 bytes two elements of the second array are complete, yet
	// none is taken and only the first array's 3 lines change. At 36 and 40 the cut falls inside
	// the pending objective and the section.
	const Case cases[] = {{0, 0}, {4, 0}, {10, 0}, {20, 3}, {31, 3}, {32, 6}, {33, 7}, {36, 7}, {37, 8}, {40, 8}};
	const std::vector<uint8_t> full = BlockFive(3).bytes;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.size);
		Lines expected = StateFresh;
		// The report lists the fields in block order, so the first lines come from the saved state
		// and the rest stay fresh.
		for (size_t i = 0; i < c.replaced; ++i)
			expected[i] = StateFive[i];
		ExpectLines(SavedGameReport(std::vector<uint8_t>(full.begin(), full.begin() + long(c.size)), false), expected);
	}
}

} // namespace
