// The second light-side tutorial in the script host, against its world-name fixture. Expected
// traces are written out from the primer's description, not from the plug-in's code.
#include "L_Startup.h"
#include "MissionPluginTestSupport.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace MissionTest;

using Lines = std::vector<std::string>;

// Created units get ids from 1000: the worker, the guide, the second instructor, then goblins.
constexpr uint32_t WorkerId = 1000;
// Ids follow the order of creation in the start step: worker 1000, dialogue actor 4's unit 1001,
// actor 20's unit 1002. Creating another unit before these would shift every expected trace.
constexpr uint32_t GuideId = 1001;
constexpr uint32_t SecondActorId = 1002;
constexpr uint32_t FirstGoblinId = 1003;
// What the host answers for the first type-13 building of player 0.
constexpr uint32_t Type13BuildingId = 777;

// LookUps walks this array front to back, so its order is also the order in which the look-ups
// must show up in the trace.
const char* const Waypoints[] = {"WP_GAME_CAMERA_2", "WP_GOBLINS", "WP_WORKER", "WP_ARVENORS_2", "WP_ELF"};

// The saved block's fields in order with their widths, transcribed from the state table.
const SavedScalar SavedFields[] = {
	{"ScriptStateVersion", 4},
	{"WorkerUnit", 4},
	{"WorkerSelected", 1},
	{"Type13PlacementSeen", 1},
	{"Type13ConstructionSeen", 1},
	{"Type13Building", 4},
	{"Type13Selected", 1},
	{"TwoWorkersHired", 1},
	{"FourWorkersHired", 1},
	{"OreMined", 1},
	{"Type15PlacementSeen", 1},
	{"Type15ConstructionSeen", 1},
	{"FoodHarvested", 1},
	{"Type18PlacementSeen", 1},
	{"Type18ConstructionSeen", 1},
	{"Type14PlacementSeen", 1},
	{"Type14ConstructionSeen", 1},
	{"Type16Built", 1},
	{"SoldiersTrained", 1},
};
using Decoded = std::map<std::string, uint32_t>;

std::string Str(uint32_t value)
{
	return std::to_string(value);
}
// Dialogue actors and units are numbered apart: actor 4 gestures with unit 1001, and any other
// actor, here 20, with unit 1002.
uint32_t UnitOf(uint32_t actor)
{
	return actor == 4 ? GuideId : SecondActorId;
}
// A lesson line leaves three trace entries: a gesture by the speaker's own unit, the line with its
// last argument true, and a half-second wait. Say(4, 1880) therefore expects gesture 6 on unit
// 1001.
Lines Say(uint32_t actor, uint32_t line, uint32_t gesture = 6)
{
	return {"UnitPlayAnimationOnce(" + Str(UnitOf(actor)) + ", " + Str(gesture) + ", -1)",
		"DialoguePlayLine(" + Str(actor) + ", " + Str(line) + ", true, 2000, -1, -1, -1, true) -> 2000",
		"WaitSystemTime(0.5)"};
}
// Both ends count and lines go up in tens, so Range(20, 2200, 2210) is two lines and six trace
// entries.
Lines Range(uint32_t actor, uint32_t first, uint32_t last)
{
	Lines lines;
	for (uint32_t line = first; line <= last; line += 10)
		Add(lines, Say(actor, line));
	return lines;
}
// A line with a change of gesture: its third argument is false, and the same wait comes before and
// after the second gesture. Split(4, 1900, "1.2", 6, 7) gives gesture 6, the line, 1.2 s, gesture
// 7, 1.2 s. The wait is text so that it matches the trace's own spelling.
Lines Split(uint32_t actor, uint32_t line, const std::string& wait, uint32_t lead, uint32_t split)
{
	const std::string unit = Str(UnitOf(actor));
	return {"UnitPlayAnimationOnce(" + unit + ", " + Str(lead) + ", -1)",
		"DialoguePlayLine(" + Str(actor) + ", " + Str(line) + ", false, 2000, -1, -1, -1, true) -> 2000",
		"WaitSystemTime(" + wait + ")", "UnitPlayAnimationOnce(" + unit + ", " + Str(split) + ", -1)",
		"WaitSystemTime(" + wait + ")"};
}
// A reminder differs from a lesson line in its last argument, false, and in having no wait. Rows
// whose reminder does wait add that entry themselves.
Lines Remind(uint32_t actor, uint32_t line)
{
	return {"UnitPlayAnimationOnce(" + Str(UnitOf(actor)) + ", 6, -1)",
		"DialoguePlayLine(" + Str(actor) + ", " + Str(line) + ", true, 2000, -1, -1, -1, false) -> 2000"};
}
// Flattens the parts in argument order, which lets a step mix helper results with literal calls
// and still compare as one list.
Lines Join(std::initializer_list<Lines> parts)
{
	Lines lines;
	for (const Lines& part : parts)
		Add(lines, part);
	return lines;
}

// One event of the tutorial's road, delivered from its registration.
struct RoadStep
{
	const char* name;
	// The event code, passed as a number just as the host delivers it.
	int code;
	uint32_t p1; // fired with this p1
};
// Entry i pairs with entry i of ExpectedRoad, and DriveTo(n) fires entries 0 to n - 1. Inserting
// an entry shifts the step counts used by the tests below.
const RoadStep Road[] = {
	{"2 place type 13", 3, WorkerId},
	{"3 build type 13", 91, 13},
	{"3b", 54, 0},
	{"4 select it", 27, 0},
	{"5 hire two workers", 11, Type13BuildingId},
	{"6 hire four", 98, 0},
	{"7 mine ore", 98, 0},
	{"8 place type 15", 100, 0},
	{"9 build type 15", 91, 15},
	{"9b", 54, 0},
	{"10 harvest food", 27, 0},
	{"11 place type 18", 101, 0},
	{"12 build type 18", 91, 18},
	{"12b", 54, 0},
	{"13 place type 14", 27, 0},
	{"14 build type 14", 91, 14},
	{"14b", 54, 0},
	{"15 build type 16", 27, 0},
	{"16 train soldiers", 27, 0},
	{"17 the camp", 99, 0},
	{"end", 23, 1},
};
constexpr size_t RoadLength = std::size(Road);

class LightSidePrimer2PluginTest : public MissionPluginTest
{
protected:
	LightSidePrimer2PluginTest()
		: MissionPluginTest(PRIMER_2_FIXTURE, PRIMER_2_PLUGIN)
	{
	}

	// The answer for the type-13 building has to be in place before any event runs, since the
	// fourth step of the road asks for it and then uses the id in its calls.
	void StartHost() override
	{
		MissionPluginTest::StartHost();
		// A fatal assertion in the base leaves just the base function, so without this check the
		// code would go on to use a host that may not have started.
		if (HasFatalFailure())
			return;
		host->Respond("BuildingGetFirstBuildingOfType", {double(Type13BuildingId)});
	}
	std::string Wp(const char* name) const { return Str(host->World().IdOf(name)); }

	// Setup and Load both resolve the waypoints, so both tests share this list. The ids come from
	// the fixture's world, not from constants.
	Lines LookUps() const
	{
		Lines lines;
		for (const char* name : Waypoints)
			lines.push_back("GetMapWaypointID(\"" + std::string(name) + "\") -> " + Wp(name));
		return lines;
	}
	// Actor 20 is loaded before actor 4, and the exact comparison makes that order part of the
	// expectation.
	static Lines Actors()
	{
		return {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(20)", "DialogueLoadActor(4)"};
	}
	// This turn carries its own 0.2 s wait, while FacesWorker has none. Where the primer waits
	// after facing the worker, the step spells the wait out.
	Lines FacesSecond() const { return {"UnitFaceUnit(1001, 1002, true)", "WaitGameTime(0.2)"}; }
	Lines FacesWorker() const { return {"UnitFaceWaypoint(1001, " + Wp("WP_WORKER") + ", true)"}; }

	// A fresh primer taken through the first steps of the road, with an empty trace.
	void DriveTo(size_t steps)
	{
		// A new host for each call, so a test may call DriveTo again and again without state
		// leaking from one case into the next.
		StartHost();
		host->Setup();
		// The start timer is armed with 0.1 s, so this advance makes it due and runs the start
		// step. DriveTo(0) ends here, with the worker created but not selected.
		host->Advance(0.1f);
		// FireArmed demands a matching registration, so a step that forgot to arm its successor
		// fails here under the name of the successor.
		for (size_t i = 0; i < steps; ++i)
			ASSERT_TRUE(host->FireArmed(Road[i].code, Road[i].p1)) << Road[i].name;
		// Drops what the setup and the driven steps recorded, so a following comparison sees just
		// the calls of the event under test.
		host->Trace().Clear();
	}

	// What each step of the road does, in order.
	std::vector<Lines> ExpectedRoad() const
	{
		const std::string wpWorker = Wp("WP_WORKER");
		std::vector<Lines> road;
		road.push_back(Join({{"RegisterBuildingPlacementStartedForType(13)"}, Say(4, 1880), Say(20, 2190), FacesSecond(),
			Range(20, 2200, 2210), Say(4, 1890, 95), Split(4, 1900, "1.2", 6, 7), FacesWorker(), Range(20, 2230, 2260),
			{"ResourceSetFood(0, 1000)", "ResourceSetOre(0, 1000)", "SetPlayerTechLevel(0, 1)",
				"EnableBuildingTypeGood(15, false)", "EnableBuildingTypeGood(18, false)",
				"EnableBuildingTypeGood(14, false)", "EnableBuildingTypeGood(16, false)",
				"EnableBuildingTypeGood(22, false)", "EnableBuildingTypeGood(23, false)"},
			Range(20, 2270, 2280), {"RegisterCountdownGameTimer(2, 30.0)"}}));
		road.push_back(Join({{"RegisterBuildingTypeIsConstructing(0, 13)"}, Range(20, 2300, 2340),
			{"RegisterCountdownGameTimer(3, 30.0)"}}));
		// This step ends on the built watch and arms no reminder, which is why the reminder table
		// has no row that opens after three steps.
		road.push_back(Join({Say(20, 2360), {"WaitSystemTime(5.0)"}, Say(20, 2370), {"RegisterNumBuildingsBuilt(0, 1, 13)"}}));
		// The building is looked up first because the watch and the protection both need its id.
		// Type 13 is disabled once that is done.
		road.push_back(Join({{"BuildingGetFirstBuildingOfType(0, 13, &777)", "RegisterBuildingSelected(777)",
								 "BuildingSetInvincible(777, true)", "EnableBuildingTypeGood(13, false)"},
			Say(20, 2380), {"RegisterCountdownGameTimer(4, 30.0)"}}));
		road.push_back(Join({Range(20, 2400, 2450), {"RegisterTotalWorkersHired(0, 2, 4)", "RegisterCountdownGameTimer(5, 30.0)"}}));
		// Timer 6 gets a first delay of 130 s, yet its reminder arms itself again at 30 s, as the
		// reminder table checks.
		road.push_back(Join({Range(20, 2470, 2520), {"RegisterTotalWorkersHired(0, 4, 4)", "RegisterCountdownGameTimer(6, 130.0)"}}));
		road.push_back(Join({Range(20, 2540, 2550), Say(4, 1920),
			{"UnitPlayAnimationOnce(1002, 6, -1)", "DialoguePlayLine(20, 2560, false, 2000, -1, -1, -1, true) -> 2000",
				"WaitSystemTime(2.0)"},
			FacesSecond(), Say(4, 1930, 66), Range(4, 1940, 1950), Say(20, 2570), Say(4, 1970, 95), FacesWorker(),
			{"WaitGameTime(0.2)"}, Range(4, 1980, 2010), {"RegisterPlayerMiningOre(0)", "RegisterCountdownGameTimer(7, 30.0)"}}));
		road.push_back(Join({{"RegisterBuildingPlacementStartedForType(15)", "EnableBuildingTypeGood(15, true)"},
			Range(4, 2030, 2100), {"RegisterCountdownGameTimer(8, 30.0)"}}));
		// Both watches for type 15 are set here, so the built report can arrive before the
		// construction report. EdgeCasesOfTheRoad relies on this.
		road.push_back(Join({{"RegisterBuildingTypeIsConstructing(0, 15)", "RegisterNumBuildingsBuilt(0, 1, 15)"},
			Range(4, 2110, 2130), {"RegisterCountdownGameTimer(9, 30.0)"}}));
		road.push_back(Say(4, 2160));
		road.push_back({"RegisterPlayerHarvestingFood(0)"});
		road.push_back(Join({{"RegisterBuildingPlacementStartedForType(18)", "EnableBuildingTypeGood(18, true)"},
			Range(4, 2200, 2220), {"RegisterCountdownGameTimer(11, 30.0)"}}));
		road.push_back(Join({{"RegisterBuildingTypeIsConstructing(0, 18)"}, Say(4, 2230), {"RegisterCountdownGameTimer(12, 30.0)"}}));
		road.push_back(Join({Say(4, 2250), {"RegisterNumBuildingsBuilt(0, 1, 18)"}}));
		road.push_back(Join({{"RegisterBuildingPlacementStartedForType(14)", "EnableBuildingTypeGood(14, true)"},
			Range(4, 2260, 2280), Say(20, 2580), Range(4, 2290, 2320), Range(20, 2590, 2740),
			{"RegisterCountdownGameTimer(13, 30.0)"}}));
		road.push_back(Join({{"RegisterBuildingTypeIsConstructing(0, 14)", "RegisterNumBuildingsBuilt(0, 1, 14)"},
			Range(20, 2750, 2780), {"RegisterCountdownGameTimer(14, 30.0)"}}));
		road.push_back(Say(20, 2790));
		road.push_back(Join({{"EnableBuildingTypeGood(16, true)"}, Range(20, 2800, 2820), Say(4, 2330),
			Range(20, 2830, 2840), Say(4, 2340), Range(20, 2850, 2900),
			{"RegisterNumBuildingsBuilt(0, 1, 16)", "RegisterCountdownGameTimer(15, 90.0)"}}));
		road.push_back(Join({{"RegisterTotalSoldiersTrained(0, 3, 4)"}, Say(20, 2910), Say(4, 2345), Range(20, 2930, 2970),
			{"RegisterCountdownGameTimer(16, 30.0)"}}));
		// No step between the start and this one creates a unit, so the ten goblins take ids 1003
		// to 1012, each put on guard right after it is made.
		Lines camp;
		for (uint32_t id = FirstGoblinId; id < FirstGoblinId + 10; ++id)
			Add(camp, {"UnitCreate(49, 1, &" + Str(id) + ", " + Wp("WP_GOBLINS") + ", true)", "UnitStandGuard(" + Str(id) + ", false, false)"});
		// The death watch on player 1 follows the tenth goblin, so the side already has its units
		// when the watch begins.
		road.push_back(Join({camp, {"RegisterAllUnitsDead(1)"}, Range(20, 2980, 3030), Say(4, 2350), Range(20, 3040, 3050),
			{"RegisterCountdownGameTimer(17, 90.0)"}}));
		road.push_back(Join({Range(20, 3060, 3100), Say(4, 2350), {"EndGame(true)"}}));
		return road;
	}
};

// The expected list is exact, so an extra, missing or moved call fails the test, not just a wrong
// argument.
TEST_F(LightSidePrimer2PluginTest, SetupDeclaresTheTutorialAtTechLevelFiveAndArmsOnlyTheStartTimer)
{
	host->Setup();
	Lines expected = {"@Setup", "EnableCheckForEndGame(false)", "FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)"};
	Add(expected, LookUps());
	Add(expected, Actors());
	Add(expected,
		{
			"UnitSetTypeEnabled(12, false)",
			"EnableSaveLoad(false)",
			"SetPlayerTechLevel(0, 5)",
			"EnableSky()",
			"SetSkyTexture(2848, 1956)",
			"ResourceSetFood(0, 0)",
			"ResourceSetOre(0, 0)",
			"SetGameConsoleGood()",
			"SetCampaignTypeTutorial()",
			"SetMissionType(22)",
			"RegisterCountdownGameTimer(0, 0.1)",
			"SetScriptStatus(-1)",
			"EnableFogOfWar()",
			"EnableShroud(true)",
			"PlayerSetName(0, 1249)",
			"PlayerSetName(1, 1248)",
			"PlayerOmitPlayerFromScoreReport(2)",
		});
	// Take hands over the trace with its marker lines such as @Setup, whereas the lists compared
	// with TakeCalls hold calls alone.
	ExpectExact(Take(), expected);
	// A count of one shows that nothing but timer 0 waits after Setup. The worker, the instructors
	// and the watches belong to the start step.
	EXPECT_EQ(host->Triggers().Pending().size(), 1u);
}

TEST_F(LightSidePrimer2PluginTest, StartPlacesTheActorsAndTeachesSelectingTheWorker)
{
	host->Setup();
	// Without this the setup calls checked by the previous test would stand in front of the @Event
	// marker.
	host->Trace().Clear();
	host->Advance(0.1f);
	const std::string wpWorker = Wp("WP_WORKER");
	Lines expected = {"@Event(0, 0, 0)", "CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.4, 0.2, 1.0, 0.8, 0.4)",
		"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DisableFogOfWar(false)",
		"GameCameraScrollToWayPoint(" + Wp("WP_GAME_CAMERA_2") + ", 0.0)", "UnitCreate(39, 0, &1000, " + wpWorker + ", true)",
		"UnitSetInvincible(1000, true)", "SetAllianceOn(0, 2)", "SetAllianceOn(2, 0)",
		"UnitCreate(84, 2, &1001, " + Wp("WP_GAME_CAMERA_2") + ", true)", "UnitCreate(83, 2, &1002, " + Wp("WP_ELF") + ", true)",
		"UnitFaceWaypoint(1001, " + wpWorker + ", true)", "UnitFaceWaypoint(1002, " + wpWorker + ", true)",
		"UnitSetInvincible(1001, true)", "UnitSetInvincible(1002, true)", "BuildingApplyBuildTimeMultiplier(0.33)",
		"CinematicFadeInAfterCinematic(1.0)", "AddNewMainObjective(1221, false)", "SetObjectiveDescriptionID(1221, 1222)",
		"MarkObjectiveAsPersistantUntilComplete(1221, true)"};
	// Gestures other than 6 are passed explicitly: 99, 95 and 7 here. The step closes with the
	// watch on the worker and the first reminder, in that order.
	Add(expected, Join({Say(4, 1800, 99), Say(20, 2180, 95), FacesSecond(), Split(4, 1810, "1.0", 66, 6), FacesWorker(), Say(4, 1820), Split(4, 1830, "1.2", 6, 7), Range(4, 1840, 1850), Say(4, 1860, 7), Say(4, 1870), {"RegisterUnitSelected(1000)", "RegisterCountdownGameTimer(1, 30.0)"}}));
	ExpectExact(Take(), expected);
}

// Walks one host through the whole road, so each event meets the state that the earlier ones left
// behind.
TEST_F(LightSidePrimer2PluginTest, TheStepsInOrder)
{
	const std::vector<Lines> road = ExpectedRoad();
	// Stops before the loop if the two tables differ in length, since road[i] would otherwise read
	// past the end.
	ASSERT_EQ(road.size(), RoadLength);
	DriveTo(0);
	for (size_t i = 0; i < RoadLength; ++i)
	{
		SCOPED_TRACE(Road[i].name);
		ASSERT_TRUE(host->FireArmed(Road[i].code, Road[i].p1));
		// Taking the calls also empties the trace, so the next round compares that step's calls
		// alone.
		ExpectExact(TakeCalls(), road[i]);
	}
}

TEST_F(LightSidePrimer2PluginTest, EdgeCasesOfTheRoad)
{
	// A type-13 placement before the worker is selected: nothing is armed for it yet.
	DriveTo(0);
	// FireArmed returns false when no registration matches. A raw event would be delivered
	// regardless and could not show this.
	EXPECT_FALSE(host->FireArmed(91));

	// Type 15 reported built before its construction event still starts the food lesson.
	DriveTo(9);
	// After nine steps the next entry on the road is the construction event, code 54. This fires
	// code 27 in its place.
	ASSERT_TRUE(host->FireArmed(27, 0));
	ExpectExact(TakeCalls(), {"RegisterPlayerHarvestingFood(0)"});
	std::vector<uint8_t> block;
	ASSERT_TRUE(host->Save(block));
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, block, fields));
	// The skipped construction event did not set this flag, so the built report must have done so.
	// That also silences the reminder tied to the construction.
	EXPECT_EQ(fields["Type15ConstructionSeen"], 1u);
	ASSERT_TRUE(host->FireArmed(101, 0));
	EXPECT_EQ(host->Trace().Calls().front(), "RegisterBuildingPlacementStartedForType(18)");
}

// Each row is checked twice on a fresh host: once with its step open, when it speaks and arms
// itself again, and once with the step done.
TEST_F(LightSidePrimer2PluginTest, RemindersRepeatWhileTheirStepIsOpen)
{
	struct Row
	{
		uint32_t timer;
		size_t open; // road steps taken while the reminder speaks
		size_t closed; // road steps after which it is silent
		Lines lines;
		// The delay the reminder gives itself when it repeats, which may differ from the delay
		// with which the road first armed it.
		float repeat;
	};
	const Lines half = {"WaitSystemTime(0.5)"};
	const Row rows[] = {
		{1, 0, 1, Remind(4, 1870), 30.0f},
		{2, 1, 2, Remind(20, 2290), 30.0f},
		{3, 2, 3, Remind(20, 2350), 30.0f},
		{4, 4, 5, Remind(20, 2390), 30.0f},
		{5, 5, 6, Remind(20, 2460), 30.0f},
		{6, 6, 7, Remind(20, 2530), 30.0f},
		{7, 7, 8, Remind(4, 2020), 30.0f},
		{8, 8, 9, Remind(4, 2100), 30.0f},
		{9, 9, 10, Join({Remind(4, 2140), half, Remind(4, 2150), half}), 30.0f},
		{10, 11, 12, Join({Remind(4, 2170), half, Remind(4, 2180), half}), 30.0f},
		{11, 12, 13, Join({Remind(4, 2220), half}), 30.0f},
		{12, 13, 14, Join({Remind(4, 2240), half}), 30.0f},
		{13, 15, 16, Join({Remind(20, 2740), half}), 30.0f},
		{14, 16, 17, Join({Remind(20, 2780), half}), 30.0f},
		{15, 18, 19, Join({Remind(20, 2900), half}), 90.0f},
		{16, 19, 20, Join({Remind(20, 2970), half}), 30.0f},
	};
	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.timer);
		DriveTo(row.open);
		// The raw event delivers the timer at once, so the row needs no 30 s of clock and no other
		// timer falls due in between.
		host->FireRaw(0, row.timer, 0);
		Lines expected = row.lines;
		char repeat[32];
		// The trace prints seconds with one decimal, so 30.0f has to become "30.0" to match.
		std::snprintf(repeat, sizeof repeat, "%.1f", double(row.repeat));
		expected.push_back("RegisterCountdownGameTimer(" + Str(row.timer) + ", " + repeat + ")");
		ExpectExact(TakeCalls(), expected);
		DriveTo(row.closed);
		host->FireRaw(0, row.timer, 0);
		// An empty list means no line and no new timer either, so a finished reminder dies out
		// instead of ticking on in silence.
		ExpectExact(TakeCalls(), {});
	}

	// Timers 15 and 17 repeat at 90 s as they are armed; 17 has no flag and goes on until the end.
	// The earlier steps' timers fall due too, silent since their steps are done. A reminder
	// arms itself again after its half-second wait, so each round is 90.5 s.
	DriveTo(RoadLength - 1);
	// Timer 17 fires at 90, 180.5 and 271 s and is armed again half a second after each. The third
	// round ends at 271.5 s and the fourth would begin at 361.5 s, so 272 s holds exactly three.
	host->Advance(272.0f);
	Lines seventeen;
	for (int i = 0; i < 3; ++i)
		Add(seventeen, Join({Remind(20, 3050), half, {"RegisterCountdownGameTimer(17, 90.0)"}}));
	ExpectExact(TakeCalls(), seventeen);
	DriveTo(18);
	// Two rounds of 90.5 s end at 181 s, just when the second re-arming is due.
	host->Advance(181.0f);
	Lines fifteen;
	for (int i = 0; i < 2; ++i)
		Add(fifteen, Join({Remind(20, 2900), half, {"RegisterCountdownGameTimer(15, 90.0)"}}));
	ExpectExact(TakeCalls(), fifteen);
}

TEST_F(LightSidePrimer2PluginTest, TechLevelIsFiveUntilTheWorkerIsSelected)
{
	host->Setup();
	host->Advance(0.1f);
	// Long enough for the 30 s reminder to come round several times, showing that waiting alone
	// does not change the tech level.
	host->Advance(100.0f);
	Lines calls = host->Trace().Calls();
	// The trace has not been cleared since Setup, so the one match is Setup's own call.
	EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetPlayerTechLevel(0, 5)"), 1);
	EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetPlayerTechLevel(0, 1)"), 0);
	host->Trace().Clear();
	ASSERT_TRUE(host->FireArmed(3, WorkerId));
	calls = host->Trace().Calls();
	EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetPlayerTechLevel(0, 1)"), 1);
}

TEST_F(LightSidePrimer2PluginTest, SavedBlockDecodesToTheDrivenState)
{
	DriveTo(13); // the type-18 building placed, not yet under construction
	std::vector<uint8_t> block;
	ASSERT_TRUE(host->Save(block));
	// Three fields of four bytes and sixteen of one byte make 12 + 16 = 28, so the block has no
	// padding.
	ASSERT_EQ(block.size(), 28u);
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, block, fields));
	const Decoded expected = {
		{"ScriptStateVersion", 1},
		{"WorkerUnit", WorkerId},
		{"WorkerSelected", 1},
		{"Type13PlacementSeen", 1},
		{"Type13ConstructionSeen", 1},
		{"Type13Building", Type13BuildingId},
		{"Type13Selected", 1},
		{"TwoWorkersHired", 1},
		{"FourWorkersHired", 1},
		{"OreMined", 1},
		{"Type15PlacementSeen", 1},
		{"Type15ConstructionSeen", 1},
		{"FoodHarvested", 1},
		{"Type18PlacementSeen", 1},
		{"Type18ConstructionSeen", 0},
		{"Type14PlacementSeen", 0},
		{"Type14ConstructionSeen", 0},
		{"Type16Built", 0},
		{"SoldiersTrained", 0},
	};
	// Comparing whole maps also catches a field that was added to or dropped from the saved table.
	EXPECT_EQ(fields, expected);
}

TEST_F(LightSidePrimer2PluginTest, SaveFreshLoadSaveIsByteIdenticalAndLoadLeavesTheFlags)
{
	DriveTo(13); // type 18 under construction: one of the flags Setup resets is 1
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// Load must add no trigger of its own, so the count taken here has to hold after the restore.
	const size_t pending = host->Triggers().Pending().size();
	host->Trace().Clear();
	ASSERT_TRUE(host->RestoreGame(saved));
	// The block holds no instructor: the game is asked for player 2's guide and second instructor.
	Lines load = {"@Load"};
	Add(load, LookUps());
	Add(load, {"UnitGetFirstUnitOfType(2, 84, &" + Str(GuideId) + ")", "UnitGetFirstUnitOfType(2, 83, &" + Str(SecondActorId) + ")"});
	Add(load, Actors());
	// Load repeats the locks and the tech level but passes -1 as the mission type, where Setup
	// passes 22. It sets no resources and arms no timer.
	Add(load, {"UnitSetTypeEnabled(12, false)", "EnableSaveLoad(false)", "SetPlayerTechLevel(0, 5)", "SetGameConsoleGood()", "SetCampaignTypeTutorial()", "SetMissionType(-1)"});
	ExpectExact(Take(), load);
	EXPECT_EQ(host->Triggers().Pending().size(), pending);
	std::vector<uint8_t> again;
	ASSERT_TRUE(host->Save(again));
	// Saving straight after the load shows that each field went back where it came from and that
	// Load itself changed none of them.
	EXPECT_EQ(again, saved.block);

	// The instructors found again gesture and turn; before, a fresh copy's unit 0 did.
	host->FireRaw(0, 13, 0);
	ExpectExact(TakeCalls(), Join({Remind(20, 2740), {"WaitSystemTime(0.5)", "RegisterCountdownGameTimer(13, 30.0)"}}));
}

// The type-13 report says the building stands; a game that finds none has nothing to watch, and
// the lesson goes on without the watch.
TEST_F(LightSidePrimer2PluginTest, ABuildingTheGameDoesNotFindIsNotWatched)
{
	DriveTo(3);
	// This has to follow DriveTo, because DriveTo starts a new host whose answer is 777 again.
	host->Respond("BuildingGetFirstBuildingOfType", {double(ScriptWorld::None)});
	host->FireRaw(27, 0, 13);
	// Compared with the ordinary step, the selection watch and the protection of the building are
	// gone, while the type lock, the line and timer 4 remain.
	ExpectExact(TakeCalls(),
		Join({{"BuildingGetFirstBuildingOfType(0, 13, &-1)", "EnableBuildingTypeGood(13, false)"}, Say(20, 2380),
			{"RegisterCountdownGameTimer(4, 30.0)"}}));
}

// The camp's last goblin ends the primer; the game reporting it again plays nothing more.
TEST_F(LightSidePrimer2PluginTest, TheCampDestroyedEndsThePrimerOnce)
{
	DriveTo(RoadLength);
	host->FireRaw(23, 1, 0);
	ExpectExact(TakeCalls(), {});
}

TEST_F(LightSidePrimer2PluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	DriveTo(13);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	Decoded driven;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, driven));
	// The driven block carries version 1, so 0 and 2 are its neighbours on either side.
	for (uint32_t version : {0u, 2u})
	{
		SCOPED_TRACE(version);
		std::vector<uint8_t> block = saved.block;
		// The low byte of the version comes first and the others are zero, so changing this one
		// byte changes the whole number.
		block[0] = uint8_t(version);
		host->Trace().Clear();
		EXPECT_FALSE(host->RestoreGame(saved, block));
		// The marker stands alone: a refused load must stop before it looks up waypoints or
		// touches the game.
		ExpectExact(Take(), {"@Load"});
	}
	std::vector<size_t> ends;
	size_t at = 0;
	for (const SavedScalar& field : SavedFields)
		ends.push_back(at += size_t(field.width));
	struct Cut
	{
		size_t fields;
		size_t extra;
	};
	// Cut{5, 3} keeps 11 + 3 = 14 bytes, one short of the end of Type13Building, so that field
	// must stay 0. Cut{18, 0} lacks just the final byte.
	for (const Cut cut : {Cut{0, 0}, Cut{1, 0}, Cut{1, 2}, Cut{5, 0}, Cut{5, 3}, Cut{14, 0}, Cut{18, 0}})
	{
		SCOPED_TRACE(testing::Message() << cut.fields << " fields and " << cut.extra << " bytes");
		// With no whole field there is no previous end to look up, hence the separate case for 0.
		const size_t size = (cut.fields == 0 ? 0 : ends[cut.fields - 1]) + cut.extra;
		host->Trace().Clear();
		EXPECT_FALSE(host->RestoreGame(saved, std::vector<uint8_t>(saved.block.begin(), saved.block.begin() + long(size))));
		ExpectExact(Take(), {"@Load"});
		std::vector<uint8_t> after;
		// A save is how the test sees inside the script: it shows which fields the failed load had
		// already taken over.
		ASSERT_TRUE(host->Save(after));
		Decoded fields;
		ASSERT_TRUE(DecodeSavedBlock(SavedFields, after, fields));
		// Starts at 1 to leave out the version. Fields before the cut must match the driven state,
		// and those from the cut on must be zero.
		for (size_t i = 1; i < std::size(SavedFields); ++i)
		{
			const char* name = SavedFields[i].name;
			EXPECT_EQ(fields[name], i < cut.fields ? driven[name] : 0u) << name;
		}
	}
}

TEST_F(LightSidePrimer2PluginTest, HostileEventsRunClean)
{
	DriveTo(10);
	// Eighteen numbers and five waypoint ids make 23 values, so each code gets 529 pairs, or
	// 58,719 events over the 111 codes. Real ids are mixed in so that some events pass the checks
	// on ids.
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 4, 5, 11, 13, 14, 15, 16, 18, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu,
		WorkerId, GuideId, Type13BuildingId};
	for (const char* name : Waypoints)
		numbers.push_back(host->World().IdOf(name));
	// The game stays paused: raw events arm the same reminders hundreds of times over, and
	// that many copies of reminders that wait after their lines would keep the clock running
	// ahead of them forever. Raw timers are part of the storm all the same.
	host->SetPaused(true);
	for (int code = 0; code <= 110; ++code)
	{
		for (uint32_t p1 : numbers)
			for (uint32_t p2 : numbers)
				host->FireRaw(code, p1, p2);
		// Nothing is compared here, and clearing after each code keeps the trace from growing
		// through the whole run.
		host->Trace().Clear();
	}
	host->Trace().Clear();
}

} // namespace
