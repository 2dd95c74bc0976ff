// The first light-side tutorial in the script host, against its world-name fixture. Expected
// traces are written out from the primer's description, not from the plug-in's code.
#include "L_Startup.h"
#include "MissionPluginTestSupport.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace MissionTest;

using Lines = std::vector<std::string>;

// Created units get ids from 1000 in the order the lessons make them.
constexpr uint32_t GuideId = 1000;
// Made second in the opening, after the guide has taken 1000.
constexpr uint32_t SecondActorId = 1001;
// Made alone in the minimap lesson; the other four follow as 1003 to 1006 in the group lesson.
constexpr uint32_t FirstRecruitId = 1002;
constexpr uint32_t FirstGoblinId = 1007; // after the four recruits of the group lesson
// Four first-group goblins take 1007 to 1010, so the second group starts here. This holds only if
// no recruits were replaced in between.
constexpr uint32_t SecondGoblinId = 1011;

// Same order as the plug-in's table, because LookUps expects the name queries in exactly this
// sequence.
const char* const Waypoints[] = {"WP_GAME_CAMERA", "WP_ARVENOR_1", "WP_ARVENOR_2", "WP_GOBLINS", "WP_GOBLINS_2",
	"WP_ACTORS_SPAWN", "WP_ACTORS_SPAWN_2", "WP_ELF_GO", "WP_ACTOR_FACE"};

// The saved block's fields in order, each a scalar of its width: the primer's state table
// transcribed on its own, to decode what the plug-in writes.
const SavedScalar SavedFields[] = {
	{"ScriptStateVersion", 4},
	{"KeyboardScrollDone", 1},
	{"MinimapScrollDone", 1},
	{"RecruitIds0", 4},
	{"RecruitIds1", 4},
	{"RecruitIds2", 4},
	{"RecruitIds3", 4},
	{"RecruitIds4", 4},
	{"FirstRecruitSelected", 1},
	{"SelectedRecruitCount", 4},
	{"GroupSelectionDone", 1},
	{"DeselectionDone", 1},
	{"RunLessonDone", 1},
	{"RunOrderSeen", 1},
	{"FirstGoblinIds0", 4},
	{"FirstGoblinIds1", 4},
	{"FirstGoblinIds2", 4},
	{"FirstGoblinIds3", 4},
	{"FirstGoblinsReached", 1},
	{"FirstGoblinsLeft", 4},
	{"SecondGoblinIds0", 4},
	{"SecondGoblinIds1", 4},
	{"SecondGoblinIds2", 4},
	{"SecondGoblinIds3", 4},
	{"SecondGoblinsLeft", 4},
	{"AttackMoveUsed", 1},
};
using Decoded = std::map<std::string, uint32_t>;

std::string Str(uint32_t value)
{
	return std::to_string(value);
}

// One instruction: gesture of the speaker, the line waited for, half a second.
Lines Say(uint32_t actor, uint32_t line, uint32_t gesture = 6, uint32_t length = 2000)
{
	const uint32_t unit = actor == 4 ? GuideId : SecondActorId;
	// The 2000 inside the call is an argument the plug-in passes; length is the host's answer,
	// shown after the arrow. The two differ when a test changes the answer.
	return {"UnitPlayAnimationOnce(" + Str(unit) + ", " + Str(gesture) + ", -1)",
		"DialoguePlayLine(" + Str(actor) + ", " + Str(line) + ", true, 2000, -1, -1, -1, true) -> " + Str(length),
		"WaitSystemTime(0.5)"};
}
// Guide lines with the default gesture and length, both ends included, three calls for each line.
Lines SayRange(uint32_t first, uint32_t last)
{
	Lines lines;
	for (uint32_t line = first; line <= last; line += 10)
		for (const std::string& call : Say(4, line))
			lines.push_back(call);
	return lines;
}
// A line played without waiting, split by a gesture into two waits of the given text.
Lines Split(uint32_t actor, uint32_t line, const std::string& wait, uint32_t gesture, uint32_t length)
{
	// The wait comes in as text because traces are compared as strings: a line of 2000 ms split at
	// 0.0006 expects "1.2" twice.
	const uint32_t unit = actor == 4 ? GuideId : SecondActorId;
	return {"DialoguePlayLine(" + Str(actor) + ", " + Str(line) + ", false, 2000, -1, -1, -1, true) -> " + Str(length),
		"WaitSystemTime(" + wait + ")", "UnitPlayAnimationOnce(" + Str(unit) + ", " + Str(gesture) + ", -1)",
		"WaitSystemTime(" + wait + ")"};
}
// A reminder differs from Say in its last argument, false, and in the missing half-second wait.
Lines Remind(uint32_t line)
{
	return {"UnitPlayAnimationOnce(1000, 6, -1)", "DialoguePlayLine(4, " + Str(line) + ", true, 2000, -1, -1, -1, false) -> 2000"};
}
// Drives the plug-in through a host that records its calls as text. DriveTo brings a fresh host to
// a chosen lesson, a test then fires one or more events, and the recorded calls are compared with
// lists built by the helpers above.
class LightSidePrimer1PluginTest : public MissionPluginTest
{
protected:
	LightSidePrimer1PluginTest()
		: MissionPluginTest(PRIMER_1_FIXTURE, PRIMER_1_PLUGIN)
	{
	}

	// Waypoint ids are asked of the host's world, so expected traces hold no fixed numbers for
	// them.
	std::string Wp(const char* name) const { return Str(host->World().IdOf(name)); }
	uint32_t WpId(const char* name) const { return host->World().IdOf(name); }

	// Setup and Load both resolve the whole table, so both tests use this list.
	Lines LookUps() const
	{
		Lines lines;
		for (const char* name : Waypoints)
			lines.push_back("GetMapWaypointID(\"" + std::string(name) + "\") -> " + Wp(name));
		return lines;
	}
	// Speech and subtitles are switched on before the actors load, the second instructor ahead of
	// the guide.
	static Lines Actors()
	{
		return {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(20)", "DialogueLoadActor(4)"};
	}
	std::string Move(uint32_t unit, const char* waypoint) const
	{
		return "UnitMoveWaypoint(" + Str(unit) + ", " + Wp(waypoint) + ", true, false, false, true)";
	}

	// The opening and lesson 1, with every line answering length milliseconds.
	Lines ExpectedOpening(uint32_t length, const std::string& w5, const std::string& w6, const std::string& w7) const
	{
		// The event line reads code, p1, p2: code 0 is the countdown timer and p1 0 the start
		// timer. An & marks an argument that the call fills in, so &1000 is the id given to the
		// guide.
		Lines lines = {"@Event(0, 0, 0)", "CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.4, 0.2, 1.0, 0.8, 0.4)",
			"GameCameraDisableScrolling()", "DialogueEnableSpeech()", "DialogueEnableSubtitles()",
			"DisableFogOfWar(false)", "BuildingApplyBuildTimeMultiplier(0.33)", "CinematicFadeInAfterCinematic(1.0)",
			"SetAllianceOn(0, 2)", "SetAllianceOn(2, 0)",
			"UnitCreate(84, 2, &1000, " + Wp("WP_ACTORS_SPAWN_2") + ", true)", "UnitSetInvincible(1000, true)",
			"AddNewMainObjective(1221, false)", "SetObjectiveDescriptionID(1221, 1222)",
			"MarkObjectiveAsPersistantUntilComplete(1221, true)", Move(GuideId, "WP_GAME_CAMERA"), "WaitGameTime(3.0)",
			"UnitFaceWaypoint(1000, " + Wp("WP_ACTOR_FACE") + ", true)", "WaitGameTime(0.5)",
			"UnitCreate(83, 2, &1001, " + Wp("WP_ACTORS_SPAWN") + ", false)", "UnitSetInvincible(1001, true)",
			Move(SecondActorId, "WP_ELF_GO")};
		// From here the order of speakers matters as much as the line numbers, since gestures go
		// to different units.
		Add(lines, Say(4, 1000, 95, length));
		Add(lines, Split(4, 1010, w5, 6, length));
		Add(lines, Say(20, 0, 6, length));
		Add(lines, Say(20, 2010, 6, length));
		Add(lines, Split(4, 1030, w6, 66, length));
		Add(lines, {"UnitFaceWaypoint(1001, " + Wp("WP_ACTOR_FACE") + ", true)", "WaitGameTime(0.3)"});
		Add(lines, Say(20, 2020, 6, length));
		Add(lines, Say(20, 2030, 95, length));
		Add(lines, Split(20, 2040, w7, 7, length));
		Add(lines, Split(20, 2050, w7, 6, length));
		Add(lines, Say(4, 1050, 66, length));
		Add(lines, Say(20, 2060, 7, length));
		Add(lines, Split(4, 1080, w6, 7, length));
		Add(lines, Split(20, 2070, w7, 6, length));
		Add(lines, Say(20, 2090, 7, length));
		Add(lines, Split(4, 1110, w5, 7, length));
		// The lesson listens for scrolling before its three instructions are spoken, and the
		// reminder comes after them.
		Add(lines, {"GameCameraResetUserScrollWithKeyboardFlag()", "RegisterPlayerScrolledWithKeyboard()", "GameCameraEnableScrolling()"});
		Add(lines, Say(4, 1120, 6, length));
		Add(lines, Say(4, 1130, 6, length));
		Add(lines, Say(4, 1140, 95, length));
		lines.push_back("RegisterCountdownGameTimer(1, 30.0)");
		return lines;
	}

	// Stages of the primer, each from a fresh host with an empty trace at the end.
	enum class Stage
	{
		// The order is used: DriveTo compares stages with <, so a new stage must stand where it
		// falls in the course of the tutorial.
		Lesson1,
		Lesson2,
		Lesson3,
		Lesson4,
		Lesson5,
		Lesson6,
		FirstGoblins,
		GoblinsReached,
	};
	// Replays the tutorial from a new host up to the wanted stage, so tests and table rows share
	// no state.
	void DriveTo(Stage stage)
	{
		StartHost();
		host->Setup();
		// Runs out the 0.1 second start timer, which plays the opening and leaves the host in
		// Lesson1.
		host->Advance(0.1f);
		// Each stage is the one before with the event that ends it.
		struct Step
		{
			// The stage that this step helps to reach; it is fired when the wanted stage is this
			// one or a later one.
			Stage from;
			int code;
			uint32_t p1; // 0: any
		};
		// Lesson 5 needs three selections, since the third one starts it, and lesson 6 needs the
		// same three recruits deselected to bring the count back to 0. Codes 86 and 87 are
		// keyboard and minimap scrolling, 3 and 4 selecting and deselecting, 89 a run order, 28
		// nearness to a waypoint.
		const Step steps[] = {
			{Stage::Lesson2, 86, 0},
			{Stage::Lesson3, 87, 0},
			{Stage::Lesson4, 3, FirstRecruitId},
			{Stage::Lesson5, 3, FirstRecruitId + 1},
			{Stage::Lesson5, 3, FirstRecruitId + 2},
			{Stage::Lesson5, 3, FirstRecruitId + 3},
			{Stage::Lesson6, 4, FirstRecruitId + 1},
			{Stage::Lesson6, 4, FirstRecruitId + 2},
			{Stage::Lesson6, 4, FirstRecruitId + 3},
			{Stage::FirstGoblins, 89, FirstRecruitId + 2},
			{Stage::GoblinsReached, 28, 0},
		};
		for (const Step& step : steps)
		{
			// The steps are sorted by stage, so the first one beyond the wanted stage ends the
			// drive.
			if (stage < step.from)
				break;
			// Firing through the armed triggers also proves that the lesson before registered
			// them. A failed assertion here leaves DriveTo but not the test that called it.
			ASSERT_TRUE(step.p1 == 0 ? host->FireArmed(step.code) : host->FireArmed(step.code, step.p1));
		}
		// The caller then sees just the calls its own events cause.
		host->Trace().Clear();
	}
};

// Compares the complete trace of Setup, so an added, missing or reordered call fails.
TEST_F(LightSidePrimer1PluginTest, SetupDeclaresTheTutorialAndArmsOnlyTheStartTimer)
{
	host->Setup();
	Lines expected = {"@Setup", "EnableCheckForEndGame(false)", "FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)"};
	Add(expected, LookUps());
	Add(expected, Actors());
	Add(expected,
		{
			"EnableSaveLoad(false)",
			"EnableSky()",
			"SetSkyTexture(2848, 1956)",
			"ResourceSetFood(0, 5000)",
			"ResourceSetOre(0, 5000)",
			"SetGameConsoleGood()",
			"SetCampaignTypeTutorial()",
			"SetMissionType(21)",
			"RegisterCountdownGameTimer(0, 0.1)",
			"SetScriptStatus(-1)",
			"EnableFogOfWar()",
			"EnableShroud(true)",
			"SetPlayerTechLevel(0, 1)",
			"GameCameraScrollToWayPoint(" + Wp("WP_GAME_CAMERA") + ", 0.0)",
			"EnableAIFighting(1, false)",
			"EnableAIFreeUnitDefense(1, false)",
			"PlayerSetName(0, 1249)",
			"PlayerSetName(1, 1248)",
			"PlayerContributeScoreToAnotherPlayer(2, 0)",
		});
	ExpectExact(Take(), expected);
	// The single pending trigger is the start timer: no lesson event may be armed before the
	// opening.
	EXPECT_EQ(host->Triggers().Pending().size(), 1u);
}

// Two answers for the line length show that the waits are computed from it and are not constants.
TEST_F(LightSidePrimer1PluginTest, OpeningTeachesKeyboardScrollingWithSplitLinesTimedByTheirLength)
{
	struct Case
	{
		uint32_t length;
		const char *w5, *w6, *w7;
	};
	// 2000 ms times 0.0005, 0.0006 and 0.0007 gives 1.0, 1.2 and 1.4 seconds; 3000 ms gives 1.5,
	// 1.8 and 2.1.
	for (const Case& c : {Case{2000, "1.0", "1.2", "1.4"}, Case{3000, "1.5", "1.8", "2.1"}})
	{
		SCOPED_TRACE(c.length);
		StartHost();
		host->Respond("DialoguePlayLine", {double(c.length)});
		host->Setup();
		// Drops Setup's calls so that the trace begins with the timer event.
		host->Trace().Clear();
		host->Advance(0.1f);
		ExpectExact(Take(), ExpectedOpening(c.length, c.w5, c.w6, c.w7));
	}
}

// One event per row, from the stage before it. The deselect lesson takes several events to start
// and to end, so it has its own test below.
TEST_F(LightSidePrimer1PluginTest, EachLessonRow)
{
	struct Row
	{
		const char* name;
		Stage stage;
		int code;
		uint32_t p1; // fired armed with this p1, or any p1 when anyP1
		bool anyP1;
		Lines expected;
	};
	// Flag reset, registration and marker come before the talk, and the first recruit appears
	// late, after the second pause.
	Lines minimap = {"WaitGameTime(3.0)", "GameCameraResetUserClickOnMinimapFlag()",
		"RegisterPlayerScrolledMinimapWaypoint(" + Wp("WP_ARVENOR_1") + ", 20.0)",
		"AddMinimapMarker(" + Wp("WP_ARVENOR_1") + ", 1)"};
	Add(minimap, Say(4, 1160, 95));
	Add(minimap, Say(20, 2100));
	Add(minimap, SayRange(1170, 1180));
	Add(minimap, Say(4, 1140, 95));
	minimap.push_back("WaitGameTime(5.0)");
	Add(minimap, Say(4, 1190));
	Add(minimap, Say(4, 1140));
	Add(minimap, {"WaitGameTime(5.0)", "UnitCreate(7, 2, &1002, " + Wp("WP_ARVENOR_1") + ", true)"});
	Add(minimap, SayRange(1200, 1240));
	minimap.push_back("RegisterCountdownGameTimer(2, 30.0)");

	// The selection is registered after the lines, directly before the reminder.
	Lines selectOne = {"RemoveMinimapMarker(" + Wp("WP_ARVENOR_1") + ", 1)"};
	Add(selectOne, SayRange(1250, 1260));
	Add(selectOne, Say(4, 1140));
	selectOne.push_back("WaitGameTime(5.0)");
	Add(selectOne, SayRange(1270, 1300));
	Add(selectOne, {"RegisterUnitSelected(1002)", "RegisterCountdownGameTimer(3, 30.0)"});

	// Each of the four recruits is created and sent off before the next one. The selection is then
	// cleared, and the five registrations include the first recruit.
	Lines group = SayRange(1310, 1350);
	for (uint32_t id = FirstRecruitId + 1; id <= FirstRecruitId + 4; ++id)
		Add(group, {"UnitCreate(7, 2, &" + Str(id) + ", " + Wp("WP_ARVENOR_2") + ", true)", Move(id, "WP_ARVENOR_1")});
	group.push_back("UnitDeselectAll()");
	for (uint32_t id = FirstRecruitId; id <= FirstRecruitId + 4; ++id)
		group.push_back("RegisterUnitSelected(" + Str(id) + ")");
	Add(group, SayRange(1360, 1400));
	group.push_back("RegisterCountdownGameTimer(4, 30.0)");

	// The loss of all units is registered before the goblins exist, nearness to them after the
	// lines.
	Lines fight = Say(4, 1600, 22);
	fight.push_back("RegisterAllUnitsDead(0)");
	for (uint32_t id = FirstGoblinId; id < FirstGoblinId + 4; ++id)
		Add(fight, {"UnitCreate(49, 1, &" + Str(id) + ", " + Wp("WP_GOBLINS") + ", true)", "UnitStandGround(" + Str(id) + ", false, false)"});
	Add(fight, SayRange(1610, 1640));
	Add(fight, {"RegisterPlayerNearWaypoint(0, " + Wp("WP_GOBLINS") + ", 10)", "RegisterCountdownGameTimer(8, 30.0)"});

	// The kills are registered here and not when the goblins are created.
	Lines reached = SayRange(1650, 1670);
	for (uint32_t id = FirstGoblinId; id < FirstGoblinId + 4; ++id)
		reached.push_back("RegisterUnitKilled(" + Str(id) + ")");
	reached.push_back("RegisterCountdownGameTimer(10, 30.0)");

	// In these rows p1 0 with anyP1 false means player 0 exactly, unlike the 0 in DriveTo's steps.
	const Row rows[] = {
		{"lesson 2: minimap", Stage::Lesson1, 86, 0, true, minimap},
		{"lesson 3: select one", Stage::Lesson2, 87, 0, true, selectOne},
		{"lesson 4: select a group", Stage::Lesson3, 3, FirstRecruitId, false, group},
		{"lesson 6: first fight", Stage::Lesson6, 89, FirstRecruitId + 4, false, fight},
		{"goblins reached", Stage::FirstGoblins, 28, 0, false, reached},
		{"attack-move seen changes nothing but its flag", Stage::GoblinsReached, 90, FirstRecruitId, true, {}},
	};
	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		DriveTo(row.stage);
		// No attack-move order is registered while the first goblins live, so the event is fired
		// raw. The handler still accepts it, and an empty list shows that it makes no calls.
		if (row.code == 90)
			host->FireRaw(90, FirstRecruitId, 0);
		else
			ASSERT_TRUE(row.anyP1 ? host->FireArmed(row.code) : host->FireArmed(row.code, row.p1));
		ExpectExact(TakeCalls(), row.expected);
	}
}

// Checks the count behind the group and deselect lessons: what raises it, what lowers it, and that
// the lesson ends at 0.
TEST_F(LightSidePrimer1PluginTest, GroupSelectionCountsEverySelectionAndDeselectionsLowerIt)
{
	const uint32_t recruit2 = FirstRecruitId + 1;
	Lines third = {"WaitSystemTime(0.5)"};
	Add(third, Say(4, 1420));
	Add(third, Say(20, 2110));
	Add(third, SayRange(1430, 1450));
	// The registration of the deselection comes last, after the lines of the new lesson, and names
	// the recruit just selected.
	Add(third, {"RegisterCountdownGameTimer(5, 30.0)", "RegisterUnitDeselected(" + Str(recruit2) + ")"});

	// Recruit 2 selected three times: the third starts the deselect lesson.
	DriveTo(Stage::Lesson4);
	// The first selection uses the trigger armed by the lesson and spends it. The next two are
	// fired raw, since no deselection has armed it again.
	ASSERT_TRUE(host->FireArmed(3, recruit2));
	ExpectExact(TakeCalls(), {"RegisterUnitDeselected(" + Str(recruit2) + ")"});
	host->FireRaw(3, recruit2, 0);
	host->FireRaw(3, recruit2, 0);
	ExpectExact(TakeCalls(), [&]
		{ Lines l = {"RegisterUnitDeselected(" + Str(recruit2) + ")"}; Add(l, third); return l; }());

	// A deselection before the lesson lowers the count and arms the selection again, so two
	// selections and a deselection leave the lesson waiting for a third.
	DriveTo(Stage::Lesson4);
	// Two different recruits bring the count to 2; the deselection takes it to 1, selecting again
	// to 2, and a third recruit to 3.
	host->FireRaw(3, recruit2, 0);
	host->FireRaw(3, recruit2 + 1, 0);
	host->Trace().Clear();
	ASSERT_TRUE(host->FireArmed(4, recruit2));
	ExpectExact(TakeCalls(), {"RegisterUnitSelected(" + Str(recruit2) + ")"});
	ASSERT_TRUE(host->FireArmed(3, recruit2));
	ExpectExact(TakeCalls(), {"RegisterUnitDeselected(" + Str(recruit2) + ")"});
	host->FireRaw(3, recruit2 + 2, 0);
	Lines thirdOf4 = third;
	// The rest of the expected calls is the same; only the recruit whose deselection gets armed
	// differs.
	thirdOf4.back() = "RegisterUnitDeselected(" + Str(recruit2 + 2) + ")";
	ExpectExact(TakeCalls(), thirdOf4);

	// The deselect lesson ends when the count is back at 0: the recruits become the player's.
	ASSERT_TRUE(host->FireArmed(4, recruit2));
	// With the one before it this lowers the count from 3 to 1, which must not end the lesson yet.
	ASSERT_TRUE(host->FireArmed(4, recruit2 + 1));
	host->Trace().Clear();
	ASSERT_TRUE(host->FireArmed(4, recruit2 + 2));
	// The selection is armed again before the handler sees that the count is 0, so this call
	// precedes the hand-over.
	Lines done = {"RegisterUnitSelected(" + Str(recruit2 + 2) + ")"};
	for (uint32_t id = FirstRecruitId; id <= FirstRecruitId + 4; ++id)
		done.push_back("UnitChangePlayer(" + Str(id) + ", 0)");
	Add(done, SayRange(1460, 1480));
	for (uint32_t id = FirstRecruitId; id <= FirstRecruitId + 4; ++id)
		done.push_back("RegisterUnitHasRunOrder(" + Str(id) + ")");
	done.push_back("RegisterCountdownGameTimer(6, 30.0)");
	ExpectExact(TakeCalls(), done);
	// Selections and deselections are ignored from now on.
	host->FireRaw(3, recruit2, 0);
	host->FireRaw(4, recruit2, 0);
	ExpectExact(TakeCalls(), {});
}

// Follows both groups from the first kill to EndGame and checks that nothing is said until a
// group's fourth kill.
TEST_F(LightSidePrimer1PluginTest, GoblinFightsEndInAWin)
{
	DriveTo(Stage::GoblinsReached);
	// The second group's waypoint plays nothing before the group exists: nothing is armed for it.
	EXPECT_FALSE(host->FireArmed(28));
	// Three armed kills leave one to go. They make no calls, so the list compared below starts
	// with the attack-move lesson.
	for (uint32_t id = FirstGoblinId; id < FirstGoblinId + 3; ++id)
		ASSERT_TRUE(host->FireArmed(5, id));
	host->FireRaw(5, FirstGoblinId, 0); // a goblin already counted counts again, as the game reports it
	Lines attackMove;
	for (uint32_t id = FirstRecruitId; id <= FirstRecruitId + 4; ++id)
		attackMove.push_back("RegisterUnitHasAttackMoveOrder(" + Str(id) + ")");
	Add(attackMove, SayRange(1680, 1700));
	for (uint32_t id = SecondGoblinId; id < SecondGoblinId + 4; ++id)
		Add(attackMove, {"UnitCreate(49, 1, &" + Str(id) + ", " + Wp("WP_GOBLINS_2") + ", true)", "UnitStandGround(" + Str(id) + ", false, false)"});
	Add(attackMove, SayRange(1710, 1730));
	attackMove.push_back("RegisterPlayerNearWaypoint(0, " + Wp("WP_GOBLINS_2") + ", 10)");
	for (uint32_t id = SecondGoblinId; id < SecondGoblinId + 4; ++id)
		attackMove.push_back("RegisterUnitKilled(" + Str(id) + ")");
	attackMove.push_back("RegisterCountdownGameTimer(9, 30.0)");
	ExpectExact(TakeCalls(), attackMove);

	// The attack-move lesson has now registered the second waypoint, so the same code that was
	// refused above fires.
	ASSERT_TRUE(host->FireArmed(28));
	// No half-second wait follows this line, unlike the other instructions.
	ExpectExact(TakeCalls(), {"UnitPlayAnimationOnce(1000, 6, -1)", "DialoguePlayLine(4, 1740, true, 2000, -1, -1, -1, true) -> 2000"});

	for (uint32_t id = SecondGoblinId; id < SecondGoblinId + 3; ++id)
		ASSERT_TRUE(host->FireArmed(5, id));
	// Three kills of the second group pass silently; the fourth starts the closing lines.
	ExpectExact(TakeCalls(), {});
	ASSERT_TRUE(host->FireArmed(5, SecondGoblinId + 3));
	Lines ending = SayRange(1750, 1780);
	Add(ending, Say(20, 2160));
	Add(ending, Say(4, 1790));
	// The win is declared after the last line has been played.
	ending.push_back("EndGame(true)");
	ExpectExact(TakeCalls(), ending);
}

// Covers both halves of a reminder: that it arms itself again while its lesson runs, and that it
// neither speaks nor arms again afterwards.
TEST_F(LightSidePrimer1PluginTest, RemindersRepeatEveryThirtySecondsUntilTheirFlagIsSet)
{
	// A player who never scrolls hears line 1150 every 30 seconds.
	DriveTo(Stage::Lesson1);
	// 95 seconds hold the expiries at 30, 60 and 90 and stop short of the one at 120.
	host->Advance(95.0f);
	Lines three;
	for (int i = 0; i < 3; ++i)
	{
		three.push_back("@Event(0, 1, 0)");
		Add(three, Remind(1150));
		three.push_back("RegisterCountdownGameTimer(1, 30.0)");
	}
	ExpectExact(Take(), three);

	// Each timer fired raw: it speaks while its flag is 0 and dies once it is set.
	struct Row
	{
		uint32_t timer;
		Stage running; // its flag is 0
		Stage done; // its flag is set
		Lines lines;
	};
	// The deselect reminder has two lines, with the pause between them and none after the second.
	Lines deselect = Remind(1440);
	deselect.push_back("WaitSystemTime(0.5)");
	Add(deselect, Remind(1450));
	// Timer 7 is not armed by a lesson, so a raw event is the way to reach its row. Timer 9 is
	// tested after the loop, because no stage stands for its lesson.
	const Row rows[] = {
		{1, Stage::Lesson1, Stage::Lesson2, Remind(1150)},
		{2, Stage::Lesson2, Stage::Lesson3, Remind(1240)},
		{3, Stage::Lesson3, Stage::Lesson4, Remind(1300)},
		{4, Stage::Lesson4, Stage::Lesson5, Remind(1410)},
		{5, Stage::Lesson5, Stage::Lesson6, deselect},
		{6, Stage::Lesson6, Stage::FirstGoblins, Remind(1480)},
		{7, Stage::Lesson6, Stage::FirstGoblins, Remind(1530)},
		{8, Stage::FirstGoblins, Stage::GoblinsReached, Remind(1640)},
		{10, Stage::GoblinsReached, Stage::GoblinsReached, Remind(1670)},
	};
	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.timer);
		DriveTo(row.running);
		host->FireRaw(0, row.timer, 0);
		Lines expected = row.lines;
		expected.push_back("RegisterCountdownGameTimer(" + Str(row.timer) + ", 30.0)");
		ExpectExact(TakeCalls(), expected);
		// The fight reminder depends on the goblins left and not on a flag, so four kills end it
		// instead of a later stage.
		if (row.timer == 10)
		{
			for (uint32_t id = FirstGoblinId; id < FirstGoblinId + 4; ++id)
				host->FireRaw(5, id, 0);
		}
		else
			DriveTo(row.done);
		// Those kills also start the attack-move lesson, and its calls must not count as the
		// timer's.
		host->Trace().Clear();
		host->FireRaw(0, row.timer, 0);
		ExpectExact(TakeCalls(), {});
	}

	// Timer 9 runs until an attack-move order is seen.
	DriveTo(Stage::GoblinsReached);
	// Four raw kills open the attack-move lesson, which puts the flag of timer 9 at 0.
	for (uint32_t id = FirstGoblinId; id < FirstGoblinId + 4; ++id)
		host->FireRaw(5, id, 0);
	host->Trace().Clear();
	host->FireRaw(0, 9, 0);
	Lines nine = Remind(1730);
	nine.push_back("RegisterCountdownGameTimer(9, 30.0)");
	ExpectExact(TakeCalls(), nine);
	host->FireRaw(90, FirstRecruitId + 3, 0);
	host->FireRaw(0, 9, 0);
	ExpectExact(TakeCalls(), {});
}

// Takes the handlers outside the normal run of lessons: replacing lost recruits, event 88, timer 7
// and event 29.
TEST_F(LightSidePrimer1PluginTest, EventsNothingArms)
{
	// 23: five new recruits of the player replace the old ones.
	DriveTo(Stage::FirstGoblins);
	// This one is armed by the first fight, so it is fired through its trigger.
	ASSERT_TRUE(host->FireArmed(23));
	Lines recruits = {"GameCameraScrollToWayPoint(" + Wp("WP_ARVENOR_1") + ", 0.0)", "GameCameraDisableScrolling()"};
	// The second goblins do not exist at this stage, so the new recruits take the ids from 1011
	// on.
	const uint32_t firstNew = SecondGoblinId;
	for (uint32_t id = firstNew; id < firstNew + 5; ++id)
		Add(recruits, {"UnitCreate(7, 0, &" + Str(id) + ", " + Wp("WP_ARVENOR_2") + ", true)", Move(id, "WP_ARVENOR_1")});
	Add(recruits, {"GameCameraEnableScrolling()", "RegisterAllUnitsDead(0)"});
	ExpectExact(TakeCalls(), recruits);
	host->FireRaw(90, firstNew + 4, 0); // the new ones are the recruits now
	// Player 1 is the goblins' side; their losses bring no recruits.
	host->FireRaw(23, 1, 0);
	ExpectExact(TakeCalls(), {});

	// 88 for a recruit with 4 or 29 asks for the run order again; anything else does nothing.
	struct Row
	{
		uint32_t p1, p2;
		bool registers;
	};
	// The rows cover both accepted values of p2, one other value, and a unit that is no recruit.
	for (const Row& row : {Row{FirstRecruitId, 4, true}, Row{FirstRecruitId + 4, 29, true}, Row{FirstRecruitId, 5, false},
			 Row{GuideId, 4, false}})
	{
		SCOPED_TRACE(testing::Message() << row.p1 << ", " << row.p2);
		// A fresh host for each row, because an accepted 88 clears the run order flag.
		DriveTo(Stage::FirstGoblins);
		host->FireRaw(88, row.p1, row.p2);
		Lines expected;
		if (row.registers)
		{
			for (uint32_t id = FirstRecruitId; id <= FirstRecruitId + 4; ++id)
				expected.push_back("RegisterUnitHasRunOrder(" + Str(id) + ")");
			expected.push_back("RegisterCountdownGameTimer(6, 30.0)");
		}
		ExpectExact(TakeCalls(), expected);
	}

	// Raw timer 7 plays 1530 while no run order was seen (88 cleared the flag again).
	host->FireRaw(88, FirstRecruitId, 4);
	// The last row left the first fight begun and its 88 ignored, so the flag was still set until
	// the 88 just fired cleared it. Timer 7 speaks only with the flag at 0.
	host->Trace().Clear();
	host->FireRaw(0, 7, 0);
	Lines seven = Remind(1530);
	seven.push_back("RegisterCountdownGameTimer(7, 30.0)");
	ExpectExact(TakeCalls(), seven);

	// 29 ends the game won, once.
	host->FireRaw(29, 0, 0);
	// No closing lines belong to this path. The second 29 does nothing because the ending has
	// already been taken.
	ExpectExact(TakeCalls(), {"EndGame(true)"});
	host->FireRaw(29, 0, 0);
	ExpectExact(TakeCalls(), {});
}

TEST_F(LightSidePrimer1PluginTest, SavedBlockDecodesToTheDrivenState)
{
	DriveTo(Stage::GoblinsReached);
	// One kill brings the first counter from 4 to 3, which tells it apart from the untouched
	// second counter.
	host->FireRaw(5, FirstGoblinId + 1, 0);
	std::vector<uint8_t> block;
	ASSERT_TRUE(host->Save(block));
	// 17 fields of four bytes and 9 of one byte: 68 + 9 = 77.
	ASSERT_EQ(block.size(), 77u);
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, block, fields));
	// The count is 0 after three selections and three deselections. The second group has no ids
	// yet, though its counter already holds the 4 from Setup.
	const Decoded expected = {
		{"ScriptStateVersion", 1},
		{"KeyboardScrollDone", 1},
		{"MinimapScrollDone", 1},
		{"RecruitIds0", 1002},
		{"RecruitIds1", 1003},
		{"RecruitIds2", 1004},
		{"RecruitIds3", 1005},
		{"RecruitIds4", 1006},
		{"FirstRecruitSelected", 1},
		{"SelectedRecruitCount", 0},
		{"GroupSelectionDone", 1},
		{"DeselectionDone", 1},
		{"RunLessonDone", 1},
		{"RunOrderSeen", 1},
		{"FirstGoblinIds0", 1007},
		{"FirstGoblinIds1", 1008},
		{"FirstGoblinIds2", 1009},
		{"FirstGoblinIds3", 1010},
		{"FirstGoblinsReached", 1},
		{"FirstGoblinsLeft", 3},
		{"SecondGoblinIds0", 0},
		{"SecondGoblinIds1", 0},
		{"SecondGoblinIds2", 0},
		{"SecondGoblinIds3", 0},
		{"SecondGoblinsLeft", 4},
		{"AttackMoveUsed", 0},
	};
	EXPECT_EQ(fields, expected);
}

TEST_F(LightSidePrimer1PluginTest, SaveFreshLoadSaveIsByteIdenticalAndLoadArmsNothing)
{
	DriveTo(Stage::GoblinsReached);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// Noted before the restore, to compare with what is armed afterwards.
	const size_t pending = host->Triggers().Pending().size();
	host->Trace().Clear();
	ASSERT_TRUE(host->RestoreGame(saved));
	// The block holds no instructor: the game is asked for player 2's guide and second instructor.
	Lines load = {"@Load"};
	Add(load, LookUps());
	// The numbers after the & are the ids the game answers with, the same instructors as before
	// the save.
	Add(load, {"UnitGetFirstUnitOfType(2, 84, &" + Str(GuideId) + ")", "UnitGetFirstUnitOfType(2, 83, &" + Str(SecondActorId) + ")"});
	Add(load, Actors());
	// Load declares the mission type as -1 where Setup passes 21.
	Add(load, {"EnableSaveLoad(false)", "SetGameConsoleGood()", "SetCampaignTypeTutorial()", "SetMissionType(-1)", "EnableFogOfWar()", "DisableFogOfWar(false)"});
	ExpectExact(Take(), load);
	// The trace shows no registration by Load, so an equal number means that the pending triggers
	// came back with the saved game.
	EXPECT_EQ(host->Triggers().Pending().size(), pending);

	std::vector<uint8_t> again;
	ASSERT_TRUE(host->Save(again));
	// Saving straight after loading must give the same bytes, which shows that no saved field is
	// lost or changed on the way.
	EXPECT_EQ(again, saved.block);

	// The guide found again gestures; before, a fresh copy's unit 0 did.
	host->FireRaw(0, 10, 0);
	// Remind expects the gesture from unit 1000, so this fails if Load did not find the guide.
	Lines ten = Remind(1670);
	ten.push_back("RegisterCountdownGameTimer(10, 30.0)");
	ExpectExact(TakeCalls(), ten);
}

// A game saved before the instructors are made finds none on loading: the lines of a lesson the
// game reports then are spoken without a gesture, and nothing is ordered to a missing unit.
TEST_F(LightSidePrimer1PluginTest, LoadedBeforeTheInstructorsCameTheLinesGoWithoutGestures)
{
	// The start timer has not run yet, so the instructors have not been created when the game is
	// saved.
	host->Setup();
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ASSERT_TRUE(host->RestoreGame(saved));
	// -1 is the host's answer when the player has no unit of that type.
	ExpectInOrder(Take(), {"UnitGetFirstUnitOfType(2, 84, &-1)", "UnitGetFirstUnitOfType(2, 83, &-1)"});
	host->FireRaw(86, 0, 0);
	const Lines calls = EntryCalls(Take(), "@Event(86, 0, 0)");
	// Without this check an empty list would pass the loop below and prove nothing.
	ASSERT_FALSE(calls.empty());
	// rfind with position 0 matches at the start of the string only, so it tests for a prefix.
	for (const std::string& call : calls)
		EXPECT_EQ(call.rfind("UnitPlayAnimationOnce", 0), std::string::npos) << call;
}

// A refused block must cause no calls to the game. What was read before a cut is kept, which
// saving again makes visible.
TEST_F(LightSidePrimer1PluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	DriveTo(Stage::GoblinsReached);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	Decoded driven;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, driven));

	// One below and one above the accepted version 1.
	for (uint32_t version : {0u, 2u})
	{
		SCOPED_TRACE(version);
		std::vector<uint8_t> block = saved.block;
		// The version is stored low byte first, so changing the first byte is enough for small
		// numbers.
		block[0] = uint8_t(version);
		host->Trace().Clear();
		EXPECT_FALSE(host->RestoreGame(saved, block));
		ExpectExact(Take(), {"@Load"});
	}

	// Offset just after each field: 4, 5, 6, 10 and so on up to 77.
	std::vector<size_t> ends;
	size_t at = 0;
	for (const SavedScalar& field : SavedFields)
		ends.push_back(at += size_t(field.width));
	struct Cut
	{
		size_t fields; // whole fields before the cut, the version included
		size_t extra; // bytes of the next field
	};
	// The cuts run from an empty block to one that lacks just the last field, 76 bytes. Cut{4, 3}
	// keeps 10 bytes of whole fields and 3 of the second recruit id, 13 in all; Cut{14, 2} ends
	// inside the first goblin id, at 37.
	for (const Cut cut : {Cut{0, 0}, Cut{1, 0}, Cut{3, 0}, Cut{4, 3}, Cut{9, 0}, Cut{14, 2}, Cut{19, 0}, Cut{25, 0}})
	{
		SCOPED_TRACE(testing::Message() << cut.fields << " fields and " << cut.extra << " bytes");
		// With no whole fields there is no entry before the cut to read, hence the separate 0.
		const size_t size = (cut.fields == 0 ? 0 : ends[cut.fields - 1]) + cut.extra;
		host->Trace().Clear();
		EXPECT_FALSE(host->RestoreGame(saved, std::vector<uint8_t>(saved.block.begin(), saved.block.begin() + long(size))));
		ExpectExact(Take(), {"@Load"});
		std::vector<uint8_t> after;
		ASSERT_TRUE(host->Save(after));
		Decoded fields;
		ASSERT_TRUE(DecodeSavedBlock(SavedFields, after, fields));
		// A fresh library holds zeros; the fields before the cut are the driven ones.
		for (size_t i = 1; i < std::size(SavedFields); ++i)
		{
			const char* name = SavedFields[i].name;
			// A field cut in the middle counts as not read and stays 0. The version is left out
			// because Save writes it itself.
			EXPECT_EQ(fields[name], i < cut.fields ? driven[name] : 0u) << name;
		}
	}
}

// Has no expectations about calls: it passes if the handlers get through these events and the time
// after them without crashing.
TEST_F(LightSidePrimer1PluginTest, HostileEventsRunClean)
{
	DriveTo(Stage::GoblinsReached);
	// Small numbers reach the timers, players and the values 88 looks for; the large ones are the
	// edges of signed and unsigned 32-bit numbers. Unit and waypoint ids let the events get past
	// the handlers' checks.
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 29, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu,
		GuideId, FirstRecruitId, FirstGoblinId, SecondGoblinId};
	for (const char* name : Waypoints)
		numbers.push_back(WpId(name));
	// The range includes the event codes used in the tests above, the highest of which is 90. With
	// 29 numbers each code gets 841 pairs, about 93,000 events in all.
	for (int code = 0; code <= 110; ++code)
	{
		for (uint32_t p1 : numbers)
			for (uint32_t p2 : numbers)
				host->FireRaw(code, p1, p2);
		// Cleared after each code so that the trace does not grow over the whole run.
		host->Trace().Clear();
	}
	// Twenty reminder periods, so that timers armed by the events get to expire in whatever state
	// was left.
	host->Advance(600.0f);
	host->Trace().Clear();
}

} // namespace
