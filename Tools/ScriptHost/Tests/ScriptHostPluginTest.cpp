// The host driving a synthetic plug-in: exact traces, fresh globals per load, timers, waits,
// saved games and a storm of hostile events.
#include "L_Startup.h"
#include "PlatformTime.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test a host with the plug-in loaded but Setup not yet called, and a strict world that
// knows just the names Setup asks for. A test that expects errors must see them cleared before it
// ends, or use a host of its own, because TearDown accepts none.
class ScriptHostPluginTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		std::string error;
		// The ids follow from the lists: HERO is 100, WP_A 1, WP_B 2, CB_MAIN 1 and CP_A 1.
		ASSERT_TRUE(host.World().LoadFixture(R"({"units": [{"name": "HERO", "type": 7, "player": 0}],
			"waypoints": ["WP_A", "WP_B"], "cameraBoundaries": ["CB_MAIN"], "cameraPaths": ["CP_A"]})",
			error))
			<< error;
		// From here an unknown name is an error instead of quietly getting an id, so a misspelt
		// name fails the test.
		host.World().SetStrictNames(true);
		ASSERT_TRUE(host.LoadPlugin(HOST_TEST_PLUGIN)) << host.LastError();
	}

	void TearDown() override
	{
		EXPECT_TRUE(host.Errors().empty()) << host.Errors().front();
		// Unloads explicitly because the host member outlives TearDown, and the plug-in should be
		// gone before the engine shuts down.
		EXPECT_TRUE(host.UnloadPlugin()) << host.LastError();
		EngineShutdown();
	}

	// The trace from the first line equal to from on.
	std::vector<std::string> TraceFrom(const std::string& from)
	{
		const auto& lines = host.Trace().Lines();
		// When no line matches, the result is empty, and a comparison with expected lines then
		// fails.
		auto first = std::find(lines.begin(), lines.end(), from);
		return std::vector<std::string>(first, lines.end());
	}

	// Prints the whole trace on a mismatch, since actual may be only its tail.
	void ExpectExact(const std::vector<std::string>& actual, const std::vector<std::string>& expected)
	{
		std::string message;
		EXPECT_TRUE(ScriptTrace::MatchExact(actual, expected, message)) << message << "\n"
																		<< host.Trace().Text();
	}

	ScriptHost host;
};

TEST_F(ScriptHostPluginTest, SetupTraceIsExact)
{
	host.Setup();
	// An & marks a value written to an out-parameter, an arrow a returned one. Created ids run
	// through all kinds in one sequence: unit 1000, building 1001, war party 1002, effects 1003 to
	// 1005. BuildingSetInvincible gets true only if the unit was alive before UnitKill and dead
	// after it, so that line proves both answers reached the plug-in.
	ExpectExact(host.Trace().Lines(), {
										  "@Setup",
										  "SetCampaignScore(1)",
										  "GetObjectID(\"HERO\", &100)",
										  "GetMapWaypointID(\"WP_A\") -> 1",
										  "GetMapWaypointID(\"WP_B\", &2)",
										  "GetCameraBoundaryID(\"CB_MAIN\") -> 1",
										  "GetCameraBoundaryID(\"CB_MAIN\", &1)",
										  "SetActiveCameraBoundary(1)",
										  "UnitCreate(12, 1, &1000, 1, true)",
										  "BuildingCreateBuildingAtWaypoint(3, 1, 2, -26.0, true, true) -> 1001",
										  "CreateAssaultWarParty(1, &1002)",
										  "EffectPlayWayPoint(7, 1, 2.5, &1003)",
										  "EffectPlayWayPoint(7, 1, &1004)",
										  "EffectPlayPosition(9, (1.0, 2.0, 3.0), &1005)",
										  "GetWaypoint(1, &0.0, &0.0, &0.0)",
										  "UnitIsUnitAlive(1000) -> true",
										  "UnitKill(1000)",
										  "UnitIsUnitAlive(1000) -> false",
										  "BuildingSetInvincible(1001, true)",
										  "GetScriptStatus() -> 0",
										  "SoundGetMusicSystemVolume() -> 1.0",
										  "GetGameTime() -> 0",
										  "SoundSetMusicSystemVolume(1.0, 0.0)",
										  "SetScriptStatus(-1)",
										  "TextMessage(\"Hello\")",
										  "TextMessage(\"Hello\", 0xFFFF0000)",
										  "CameraFollowPath(\"CP_A\")",
										  "CameraFollowPath(\"CP_A\", 2.0, true)",
										  "SetSkyTexture(5)",
										  "SetSkyTexture(5, 6)",
										  "TimeOfDayChangeSunLightOverTime(0.04, (1.0, 0.5, 0.25, 1.0), 1.9, (0.0, 0.0, 0.0, 1.0), 660000)",
										  "SetMissionType(-1)",
										  "RegisterUnitKilled(100)",
										  "RegisterCountdownGameTimer(0, 0.1)",
									  });
	// The world model followed the calls.
	EXPECT_FALSE(host.World().IsAlive(1000));
	EXPECT_EQ(host.World().Find(1001)->owner, 1u);
	EXPECT_EQ(host.World().Find(1002)->kind, ScriptEntityKind::WarParty);
}

TEST_F(ScriptHostPluginTest, EachLoadStartsFromFreshGlobals)
{
	host.Setup();
	ASSERT_TRUE(host.ReloadPlugin()) << host.LastError();
	// Cleared so that index 1 below is the line right after the new @Setup.
	host.Trace().Clear();
	host.Setup();
	// Had the old globals survived the reload, the counter would give 2.
	EXPECT_EQ(host.Trace().Lines()[1], "SetCampaignScore(1)");
}

TEST_F(ScriptHostPluginTest, GettersAndCopyReturnThePluginsEntryPoints)
{
	// The plug-in's own exported members, called as the game would call them.
	using Getter = void* (*)(BattleScriptInterface*);
	using Assign = BattleScriptInterface& (*)(BattleScriptInterface*, const BattleScriptInterface*);
	// Mangled names of the Itanium C++ ABI. The order must match entries below, since the loop
	// pairs them by index. The member functions are called through plain pointers that take the
	// object as first argument, which is how this ABI passes it.
	const char* getters[] = {"_ZN21BattleScriptInterface12GetSetupFuncEv", "_ZN21BattleScriptInterface12GetEventFuncEv",
		"_ZN21BattleScriptInterface11GetSkipFuncEv", "_ZN21BattleScriptInterface12GetAbortFuncEv",
		"_ZN21BattleScriptInterface11GetSaveFuncEv", "_ZN21BattleScriptInterface11GetLoadFuncEv"};
	const char* entries[] = {"Setup", "Event", "Skip", "Abort", "Save", "Load"};
	// The copy assignment operator, which returns its left side; the check below compares that
	// address.
	auto assign = reinterpret_cast<Assign>(host.Plugin().Symbol("_ZN21BattleScriptInterfaceaSERKS_"));
	ASSERT_NE(assign, nullptr);
	BattleScriptInterface copy;
	EXPECT_EQ(&assign(&copy, &host.Interface()), &copy);
	for (int i = 0; i < 6; ++i)
	{
		auto getter = reinterpret_cast<Getter>(host.Plugin().Symbol(getters[i]));
		ASSERT_NE(getter, nullptr) << getters[i];
		void* entry = host.Plugin().Symbol(entries[i]);
		EXPECT_EQ(getter(&host.Interface()), entry) << entries[i];
		// The copy must give the same entry points as the interface it was assigned from.
		EXPECT_EQ(getter(&copy), entry) << entries[i];
	}
	EXPECT_EQ(ScriptHost::FromInterface(&copy), &host); // the game's words came along
}

TEST_F(ScriptHostPluginTest, TimersFireInDueOrderAndWaitsNeverReenter)
{
	host.Setup();
	// Timer 0 fires at 100 ms and arms timer 1 twice for 1100 and timer 2 for 300. Step 2 arms
	// timer 3 for 600 and waits until 2300, so timers 3, 1 and 1 are all overdue when it returns.
	host.Advance(3.0f);
	// Timer 1 armed twice fires twice; the wait in step 2 moves the clock past timers 3 and 1,
	// which come only after step 2 has returned, in due order then arming order.
	ExpectExact(TraceFrom("@Event(0, 0, 0)"), {
												  "@Event(0, 0, 0)",
												  "RegisterCountdownGameTimer(1, 1.0)",
												  "RegisterCountdownGameTimer(1, 1.0)",
												  "RegisterCountdownGameTimer(2, 0.2)",
												  "@Event(0, 2, 0)",
												  "RegisterCountdownGameTimer(3, 0.3)",
												  "WaitGameTime(2.0)",
												  "TextMessage(\"waited\")",
												  "@Event(0, 3, 0)",
												  "SetCampaignScore(3)",
												  "@Event(0, 1, 0)",
												  "SetCampaignScore(101)",
												  "@Event(0, 1, 0)",
												  "SetCampaignScore(102)",
											  });
	// The two seconds waited inside the step are part of the three advanced, not added to them.
	EXPECT_EQ(host.GameTimeMs(), 3000);
}

TEST_F(ScriptHostPluginTest, ZeroDelayTimerFallsDueAtTheNextMillisecond)
{
	// FireRaw delivers without any registration. This first delivery comes at 0 ms and re-arms the
	// timer, which then fires at each of the milliseconds 1 to 5: six in all, with one more left
	// pending.
	host.FireRaw(BSE_COUNTDOWN_GAME_TIMER, 4, 0);
	host.Advance(0.005f);
	const auto& lines = host.Trace().Lines();
	EXPECT_EQ(std::count(lines.begin(), lines.end(), "@Event(0, 4, 0)"), 6);
	EXPECT_EQ(host.Triggers().Count(BSE_COUNTDOWN_GAME_TIMER), 1u);
}

TEST_F(ScriptHostPluginTest, PausedGameClockHoldsGameTimers)
{
	host.Setup();
	host.SetPaused(true);
	host.Advance(5.0f);
	EXPECT_EQ(host.Trace().Lines().back(), "RegisterCountdownGameTimer(0, 0.1)");
	EXPECT_EQ(host.GameTimeMs(), 0);
	// Only the system clock moves during a pause, so timer 0 still has its full 0.1 s to go.
	EXPECT_EQ(host.SystemTimeMs(), 5000);
	host.SetPaused(false);
	host.Advance(0.1f);
	// Timer 0 has fired and armed timer 1 twice and timer 2 once.
	EXPECT_EQ(host.Triggers().Count(BSE_COUNTDOWN_GAME_TIMER), 3u);
}

TEST_F(ScriptHostPluginTest, AWaitForGameTimeWhilePausedEndsOnlyAfterTheGameResumes)
{
	host.SetPaused(true);
	host.FireRaw(BSE_COUNTDOWN_GAME_TIMER, 2, 0); // arms timer 3 at 0.3 s, then waits 2 s of game time
	EXPECT_EQ(host.GameTimeMs(), 0);
	EXPECT_EQ(host.SystemTimeMs(), 0);
	// The wait is owed rather than served. The call has already returned to the plug-in, so
	// "waited" is not among the lines traced after the resume.
	EXPECT_EQ(host.HeldGameWaitMs(), 2000);
	host.Advance(5.0f);
	EXPECT_EQ(host.GameTimeMs(), 0) << "a paused game's clock stands still";
	// The one pending timer is timer 3, due at 300 ms of game time.
	EXPECT_EQ(host.Triggers().Count(BSE_COUNTDOWN_GAME_TIMER), 1u);

	host.Trace().Clear();
	// Resuming serves the held wait at once: game time goes from 0 to 2000, system time from 5000
	// to 7000, and timer 3 falls due on the way.
	host.SetPaused(false);
	EXPECT_EQ(host.HeldGameWaitMs(), 0);
	EXPECT_EQ(host.GameTimeMs(), 2000);
	EXPECT_EQ(host.SystemTimeMs(), 7000);
	ExpectExact(host.Trace().Lines(), {"@Event(0, 3, 0)", "SetCampaignScore(3)"});

	// Running, the same wait moves both clocks at once.
	host.FireRaw(BSE_COUNTDOWN_GAME_TIMER, 2, 0);
	EXPECT_EQ(host.GameTimeMs(), 4000);
	EXPECT_EQ(host.SystemTimeMs(), 9000);
}

TEST_F(ScriptHostPluginTest, TickCountIsTheSetStartPlusTheSystemClock)
{
	host.SetTickCount(123456);
	host.FireRaw(BSE_COUNTDOWN_GAME_TIMER, 5, 0);
	host.Advance(1.5f);
	host.FireRaw(BSE_COUNTDOWN_GAME_TIMER, 5, 0);
	// 123456 plus the 1500 ms wait gives 124956. The advance adds another 1500 for 126456, and the
	// second wait ends at 127956.
	ExpectExact(host.Trace().Lines(), {"@Event(0, 5, 0)", "SetCampaignScore(123456)", "WaitSystemTime(1.5)", "SetCampaignScore(124956)", "@Event(0, 5, 0)", "SetCampaignScore(126456)", "WaitSystemTime(1.5)", "SetCampaignScore(127956)"});
	// The program's own GetTickCount is the host's while a plug-in is held.
	EXPECT_EQ(GetTickCount(), 127956u);
}

TEST_F(ScriptHostPluginTest, ClearAllEventsDropsEveryRegistrationAndTimerButKeepsTheSwitches)
{
	host.Setup(); // RegisterUnitKilled(hero), timer 0
	host.FireRaw(BSE_COUNTDOWN_GAME_TIMER, 6, 0); // RegisterUnitSelected(hero), code 5 switched off
	// Switching a code off does not drop its registration, which still counts here.
	EXPECT_EQ(host.Triggers().Count(BSE_UNIT_KILLED), 1u);
	EXPECT_EQ(host.Triggers().Count(BSE_UNIT_SELECTED), 1u);
	EXPECT_EQ(host.Triggers().Count(BSE_COUNTDOWN_GAME_TIMER), 1u);

	host.FireRaw(BSE_COUNTDOWN_GAME_TIMER, 7, 0); // ClearAllEvents(63)
	EXPECT_EQ(host.Trace().Lines().back(), "ClearAllEvents(63)");
	// The argument 63 does not limit the call: registrations of other codes and the timer go as
	// well.
	EXPECT_TRUE(host.Triggers().Pending().empty());
	// The switch set in step 6 outlives the clearing.
	EXPECT_FALSE(host.Triggers().IsEnabled(BSE_UNIT_KILLED));
	host.Advance(1.0f);
	EXPECT_EQ(host.Trace().Lines().back(), "ClearAllEvents(63)") << "the cleared timer never fires";
}

TEST_F(ScriptHostPluginTest, ArmedEventBringsTheRegisteredNumbersOnce)
{
	host.Setup();
	uint32_t hero = host.World().IdOf("HERO");
	// FireArmed needs a registration with this number. The miss returns false and leaves the
	// hero's registration armed for the next line.
	EXPECT_FALSE(host.FireArmed(BSE_UNIT_KILLED, hero + 1));
	ASSERT_TRUE(host.FireArmed(BSE_UNIT_KILLED, hero));
	// With no number given, any pending registration of the code would do, but none is left.
	EXPECT_FALSE(host.FireArmed(BSE_UNIT_KILLED)); // consumed
	ExpectExact(TraceFrom("@Event(5, 100, 0)"), {"@Event(5, 100, 0)", "EndGame(false)"});
}

TEST_F(ScriptHostPluginTest, SavedGameRestoresIntoAFreshInstanceWithPendingTimers)
{
	host.Setup();
	host.Advance(0.1f); // timers 1, 1 and 2 pending
	ScriptSavedGame saved;
	ASSERT_TRUE(host.SaveGame(saved));
	// Four 4-byte words and the one-byte flag that the plug-in's Save writes.
	EXPECT_EQ(saved.block.size(), 17u);
	// Uses up the timers in the first run, so those seen after the restore can only come from the
	// saved game.
	host.Advance(5.0f); // the original run goes on and uses its timers up
	host.Trace().Clear();

	ASSERT_TRUE(host.RestoreGame(saved));
	std::vector<uint8_t> reloaded;
	ASSERT_TRUE(host.Save(reloaded));
	EXPECT_EQ(reloaded, saved.block) << "save, fresh load and save again give the same bytes";
	// The save was taken at 100 ms, so timer 9 is due at 200 and timer 2 at 300. Step 2 waits
	// until 2300, by which time timer 3, due at 600, and both timers 1, due at 1100, are late and
	// follow in that order.
	host.Advance(3.0f);
	std::string message;
	EXPECT_TRUE(ScriptTrace::MatchInOrder(host.Trace().Lines(), {
																	"@Load",
																	"SetCampaignScore(1)", // a fresh instance: its load counter starts again
																	"RegisterCountdownGameTimer(9, 0.1)",
																	"@Event(0, 9, 0)",
																	"@Event(0, 2, 0)",
																	"@Event(0, 3, 0)",
																	"@Event(0, 1, 0)",
																	"SetCampaignScore(101)",
																	"@Event(0, 1, 0)",
																	"SetCampaignScore(102)",
																},
		message))
		<< message << "\n"
		<< host.Trace().Text();

	// The restored run goes on from the saved values: version, hero, six events seen (one before
	// the save, five after), timer 1 fired twice, hero alive.
	std::vector<uint8_t> again;
	ASSERT_TRUE(host.Save(again));
	std::vector<uint8_t> expected;
	for (uint32_t word : {1u, host.World().IdOf("HERO"), 6u, 2u})
		for (uint8_t byte : BlockWord(word))
			expected.push_back(byte);
	// The last byte is the hero's dead flag, written as a single byte rather than a word.
	expected.push_back(0);
	EXPECT_EQ(again, expected);
}

TEST_F(ScriptHostPluginTest, DamagedBlocksMakeLoadFail)
{
	host.Setup();
	ScriptSavedGame saved;
	ASSERT_TRUE(host.SaveGame(saved));
	// Load accepts version 1 only, and the version is the first word, hence offset 0.
	for (uint32_t version : {0u, 2u, 0xFFFFFFFFu})
		EXPECT_FALSE(host.RestoreGame(saved, PatchBlock(saved.block, 0, BlockWord(version)))) << version;
	// Sizes 0 and 3 cut the version, 4 ends just before the hero's id, and the last leaves out
	// only the final flag.
	for (size_t size : {size_t(0), size_t(3), size_t(4), saved.block.size() - 1})
		EXPECT_FALSE(host.RestoreGame(saved, TruncateBlock(saved.block, size))) << size;
	// A patch reaching past the end makes the block longer: two bytes patched at 1 with two more
	// give three.
	EXPECT_EQ(PatchBlock({1, 2}, 1, {7, 8}), (std::vector<uint8_t>{1, 7, 8}));
	// The failed loads must not spoil the saved game or the host, so the intact block still loads.
	EXPECT_TRUE(host.RestoreGame(saved));
}

// A restore in place puts the globals back as they were at load, without a reload: the load
// counter starts again as in a fresh instance, and a cut block stops Load after its last whole
// field.
TEST_F(ScriptHostPluginTest, RestoreInPlaceStartsFromTheGlobalsKeptAtLoad)
{
	// Taken before Setup, so this block holds the plug-in's untouched globals, with a hero id of
	// 0.
	ScriptSavedGame start;
	ASSERT_TRUE(host.SaveGame(start));
	EXPECT_FALSE(host.RestoreGameInPlace(start, start.block)) << "nothing kept yet";
	EXPECT_EQ(host.Errors().size(), 1u);
	// Must come before Setup: the globals kept are those of this moment, and a later call would
	// keep a load counter already at 1.
	ASSERT_TRUE(host.KeepPluginGlobals()) << host.LastError();
	host.Setup();
	host.Advance(0.1f);
	ScriptSavedGame saved;
	ASSERT_TRUE(host.SaveGame(saved));
	host.Advance(5.0f);

	// The second round shows that a restore also works after the plug-in has run on from an
	// earlier one.
	for (int round = 0; round < 2; ++round)
	{
		ASSERT_TRUE(host.RestoreGameInPlace(start, saved.block));
		// The error recorded at the first attempt is gone, so a restore starts with an empty list.
		// TearDown relies on that.
		EXPECT_TRUE(host.Errors().empty());
		std::vector<uint8_t> again;
		ASSERT_TRUE(host.Save(again));
		EXPECT_EQ(again, saved.block);
		std::string message;
		EXPECT_TRUE(ScriptTrace::MatchInOrder(host.Trace().Lines(),
			{"@Load", "SetCampaignScore(1)", "RegisterCountdownGameTimer(9, 0.1)", "@Save"}, message))
			<< message << "\n"
			<< host.Trace().Text();
		host.Advance(3.0f);
	}
	// Version, hero, events seen and timer count, then the flag: a cut inside the third word
	// stops after the second.
	EXPECT_FALSE(host.RestoreGameInPlace(start, TruncateBlock(saved.block, 10)));
	// Words one and two end at byte 8, and the cut leaves only two bytes of the third.
	EXPECT_EQ(host.LoadStoppedAt(), 8u);
	// The stopped Load had already read the hero's id into the globals, so equal blocks below show
	// that the reset undid a partial load.
	ASSERT_TRUE(host.ResetInPlace(start));
	std::vector<uint8_t> fresh;
	ASSERT_TRUE(host.Save(fresh));
	EXPECT_EQ(fresh, start.block);
}

TEST_F(ScriptHostPluginTest, HostileEventStormRunsClean)
{
	host.Setup();
	host.Advance(0.2f);
	const uint32_t numbers[] = {0xFFFFFFFFu, 0u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu};
	// 112 codes with 25 pairs of numbers make 2800 events, including codes below and above those
	// the plug-in handles. For the timer code only p1 = 0 matches a step, and its five deliveries
	// arm 15 more timers.
	for (int code = -1; code <= 110; ++code)
		for (uint32_t p1 : numbers)
			for (uint32_t p2 : numbers)
				host.FireRaw(code, p1, p2);
	// The largest and the smallest int as event codes.
	host.FireRaw(0x7FFFFFFF, 1, 1);
	host.FireRaw(int(0x80000000u), 1, 1);
	host.Advance(10.0f);
	// The advance has to work off most of the armed timers rather than let them pile up.
	EXPECT_TRUE(host.Triggers().Pending().size() < 10u);
}

TEST_F(ScriptHostPluginTest, ConfiguredAnswersOverrideTheDefaults)
{
	host.Respond("GetGameTime", {1234});
	// One queued answer is used per call. With both true, the plug-in finds the unit alive after
	// UnitKill and passes false to BuildingSetInvincible.
	host.RespondQueue("UnitIsUnitAlive", {{1}, {1}}); // the second call would be false by default
	host.RespondWith("GetWaypoint", [](ScriptCall& call)
		{
		// The index counts out-parameters only, so 0 is x although the waypoint id is the call's
		// first argument.
		call.SetOut(0, 1.5);
		call.SetOut(1, -2.0);
		call.SetOut(2, 0.25); });
	host.Setup();
	std::string message;
	EXPECT_TRUE(ScriptTrace::MatchInOrder(host.Trace().Lines(), {
																	"GetWaypoint(1, &1.5, &-2.0, &0.25)",
																	"UnitIsUnitAlive(1000) -> true",
																	"UnitKill(1000)",
																	"UnitIsUnitAlive(1000) -> true",
																	"BuildingSetInvincible(1001, false)",
																	"GetGameTime() -> 1234",
																},
		message))
		<< message << "\n"
		<< host.Trace().Text();
}

TEST_F(ScriptHostPluginTest, StrictNamesReportUnknownNames)
{
	// A host of its own with an empty world, because the fixture's host must end without errors.
	ScriptHost strict;
	strict.World().SetStrictNames(true);
	ASSERT_TRUE(strict.LoadPlugin(HOST_TEST_PLUGIN)) << strict.LastError();
	strict.Setup();
	ASSERT_FALSE(strict.Errors().empty());
	EXPECT_EQ(strict.Errors().front(), "GetObjectID: unknown name \"HERO\"");
	EXPECT_EQ(strict.Trace().Lines()[2], "GetObjectID(\"HERO\", &-1)");
}
}

TEST(ScriptHostRunaway, StepsThatNeverLetTheClocksCatchUpStopWithAnError)
{
	EngineStartup();
	{
		ScriptHost host;
		ASSERT_TRUE(host.LoadPlugin(HOST_TEST_PLUGIN)) << host.LastError();
		// Step 10 re-arms itself for 1 s and then waits 2 s, so it is overdue each time it returns
		// and would go on without end.
		host.FireRaw(BSE_COUNTDOWN_GAME_TIMER, 10, 0); // due again before its wait ends, and so on
		ASSERT_EQ(host.Errors().size(), 1u);
		EXPECT_NE(host.Errors()[0].find("timers fall due faster than their steps end"), std::string::npos);
		// A reference to the live trace, so the count further down also sees lines added later.
		const auto& lines = host.Trace().Lines();
		EXPECT_LE(std::count(lines.begin(), lines.end(), "@Event(0, 10, 0)"), 10002);

		host.FireRaw(BSE_COUNTDOWN_GAME_TIMER, 4, 0); // arms itself at once: never delivered now
		host.Advance(1.0f);
		// The one line is the raw delivery itself. The timer it armed stays undelivered once the
		// host has stopped.
		EXPECT_EQ(std::count(lines.begin(), lines.end(), "@Event(0, 4, 0)"), 1);
		// Stopping is reported once, and further advances add no error.
		EXPECT_EQ(host.Errors().size(), 1u);
		EXPECT_TRUE(host.UnloadPlugin()) << host.LastError();
	}
	EngineShutdown();
}
