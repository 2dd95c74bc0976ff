// The third light-side tutorial in the script host, against its world-name fixture. Expected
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

// Created ids count from 1000: the two instructors, five buildings, two workers, twenty
// soldiers, the goblin party and its twenty goblins.
constexpr uint32_t GuideId = 1000;
constexpr uint32_t SecondId = 1001;
constexpr uint32_t Type13Id = 1002;
constexpr uint32_t GoblinPartyId = 1029;
constexpr uint32_t FirstSpellGoblinId = 1050; // the spell lesson's six
constexpr uint32_t HeroId = 500; // what the game answers for the first type-12 unit

const char* const Waypoints[] = {"WP_GAME_CAMERA_2", "WP_BARRACKS", "WP_WORKERS", "WP_CAMP_1", "WP_CAMP_2",
	"WP_CAMP_3", "WP_ARVENORS_1", "WP_ARVENORS_2", "WP_GOBLINS", "WP_GOBLINS_3", "WP_PLACE_OF_POWER",
	"WP_POP_GUARDS_1", "WP_POP_GUARDS_2", "WP_GAME_CAMERA_3", "WP_ELF_2", "WP_ACTORS_FACE_2"};

// The saved block's fields in order with their widths, transcribed on their own.
const SavedScalar SavedFields[] = {
	{"ScriptStateVersion", 4},
	{"Type13Building", 4},
	{"Type13Selected", 1},
	{"GoblinParty", 4},
	{"HeroUnit", 4},
	{"HeroTrainingStarted", 1},
	{"HeroCountReached", 1},
	{"HeroSelected", 1},
	{"HeroDied", 1},
	{"GearLearned", 1},
	{"GearActivated", 1},
	{"GearDeactivated", 1},
	{"FatePowersUsed", 1},
	{"SpellTargetingSeen", 1},
	{"SpellHitSeen", 1},
	{"Reserved", 4},
	{"SpellGoblinsDead", 1},
	{"PlaceOfPowerObject", 4},
	{"PlaceOfPowerTaken", 4},
};
constexpr size_t BlockSize = 40;
using Decoded = std::map<std::string, uint32_t>;

std::string N(uint32_t value)
{
	return FormatTraceUnsigned(value);
}

// A line: the guide's gesture (6 unless given, 0 for none), the line, then a wait.
struct Said
{
	uint32_t actor;
	uint32_t line;
	int gesture = 6;
};
Lines Say(const Said& said, bool lesson = true, const char* wait = "0.5")
{
	Lines calls;
	if (said.gesture != 0)
		calls.push_back("UnitPlayAnimationOnce(" + N(GuideId) + ", " + std::to_string(said.gesture) + ", -1)");
	calls.push_back("DialoguePlayLine(" + N(said.actor) + ", " + N(said.line) + ", true, 2000, -1, -1, -1, " +
		(lesson ? "true" : "false") + ") -> 2000");
	calls.push_back(std::string("WaitSystemTime(") + wait + ")");
	return calls;
}
// Lines first to last of one actor, in steps of 10.
Lines Range(uint32_t actor, uint32_t first, uint32_t last)
{
	Lines calls;
	for (uint32_t line = first; line <= last; line += 10)
		Add(calls, Say({actor, line}));
	return calls;
}
Lines Join(std::initializer_list<Lines> parts)
{
	Lines lines;
	for (const Lines& part : parts)
		Add(lines, part);
	return lines;
}
std::string Timer(uint32_t timer, const char* seconds = "15.0")
{
	return "RegisterCountdownGameTimer(" + N(timer) + ", " + seconds + ")";
}

class LightSidePrimer3PluginTest : public MissionPluginTest
{
protected:
	LightSidePrimer3PluginTest()
		: MissionPluginTest(LIGHT_SIDE_PRIMER_3_FIXTURE, LIGHT_SIDE_PRIMER_3_PLUGIN)
	{
	}

	// A fresh primer past step 1, paused so that reminders fall due only when a test says so.
	void StartPrimer()
	{
		StartHost();
		host->Setup();
		host->Advance(0.1f);
		host->SetPaused(true);
		host->RespondWith("UnitGetFirstUnitOfType", [](ScriptCall& call)
			{
				if (call.UnsignedArgument(1) == 12)
					call.SetOut(0, HeroId); });
		host->Trace().Clear();
	}
	std::string Id(const std::string& name) const { return N(host->World().IdOf(name)); }
	Lines LookUpWaypoints() const
	{
		Lines lines;
		for (const char* name : Waypoints)
			lines.push_back("GetMapWaypointID(\"" + std::string(name) + "\", &" + Id(name) + ")");
		return lines;
	}
	static Lines Actors() { return {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(4)", "DialogueLoadActor(20)"}; }
	static Lines Switches()
	{
		return {"UnitSetTypeEnabled(12, false)", "EnableAIArmageddon(1, false)", "EnableAIFreeUnitDefense(1, false)",
			"EnableSaveLoad(false)", "EnableGlobalSpellType(0, 1, false)", "EnableGlobalSpellType(0, 3, false)",
			"EnableGlobalSpellType(0, 5, false)", "EnableGlobalSpellType(0, 6, false)",
			"EnableGlobalSpellType(0, 4, false)"};
	}
	Lines ExpectedStepOne() const
	{
		Lines lines = {"UnitCreate(84, 2, &1000, " + Id("WP_GAME_CAMERA_3") + ", false)", "UnitSetInvincible(1000, true)",
			"UnitCreate(83, 2, &1001, " + Id("WP_ELF_2") + ", false)", "UnitSetInvincible(1001, true)",
			"AddNewMainObjective(1221, false)", "SetObjectiveDescriptionID(1221, 1222)",
			"MarkObjectiveAsPersistantUntilComplete(1221, true)"};
		uint32_t id = Type13Id;
		for (const auto& [type, waypoint] : std::vector<std::pair<int, const char*>>{{13, "WP_GAME_CAMERA_2"},
				 {16, "WP_BARRACKS"}, {14, "WP_CAMP_1"}, {14, "WP_CAMP_2"}, {14, "WP_CAMP_3"}})
			lines.push_back("BuildingCreateBuildingAtWaypoint(" + std::to_string(type) + ", 0, " + Id(waypoint) +
				", 0.0, true, true) -> " + N(id++));
		lines.push_back("UnitCreate(39, 0, &" + N(id) + ", " + Id("WP_WORKERS") + ", true)");
		lines.push_back("UnitSetInvincible(" + N(id++) + ", true)");
		lines.push_back("UnitCreate(39, 0, &" + N(id++) + ", " + Id("WP_WORKERS") + ", true)");
		for (const char* waypoint : {"WP_ARVENORS_1", "WP_ARVENORS_2"})
			for (int i = 0; i < 10; ++i)
				lines.push_back("UnitCreate(7, 0, &" + N(id++) + ", " + Id(waypoint) + ", true)");
		const std::string party = N(id++);
		EXPECT_EQ(party, N(GoblinPartyId));
		lines.push_back("CreateAssaultWarParty(1, &" + party + ")");
		for (int i = 0; i < 20; ++i, ++id)
			Add(lines, {"UnitCreate(49, 1, &" + N(id) + ", " + Id("WP_GOBLINS") + ", true)", "UnitStandGuard(" + N(id) + ", true, false)", "AddUnitToWarParty(1, " + party + ", " + N(id) + ")"});
		Add(lines, {"RegisterAIWarPartyDisbanded(1, " + party + ")", "CinematicFadeInAfterCinematic(1.0)"});
		Add(lines, Join({Say({4, 2370}), Say({20, 3110}), {"UnitFaceUnit(1000, 1001, true)", "WaitGameTime(0.2)"}, Say({4, 2380}), Say({4, 2390}), Say({20, 3120, 95}), {"UnitFaceWaypoint(1000, " + Id("WP_ACTORS_FACE_2") + ", true)", "WaitGameTime(0.2)"}, Range(4, 2400, 2490)}));
		return lines;
	}
};

TEST_F(LightSidePrimer3PluginTest, SetupAndTheArmy)
{
	host->Setup();
	Lines setup = {"@Setup", "EnableCheckForEndGame(false)", "FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)"};
	Add(setup, LookUpWaypoints());
	Add(setup, Actors());
	Add(setup, Switches());
	Add(setup,
		{
			"EnableSky()",
			"SetSkyTexture(2848, 1956)",
			"ResourceSetFood(0, 1000)",
			"ResourceSetOre(0, 1000)",
			"SetGameConsoleGood()",
			"SetCampaignTypeTutorial()",
			"SetMissionType(23)",
			"RegisterCountdownGameTimer(0, 0.1)",
			"SetScriptStatus(-1)",
			"EnableFogOfWar()",
			"EnableShroud(true)",
			"SetAllianceOn(0, 2)",
			"SetAllianceOn(2, 0)",
			"SetPlayerTechLevel(0, 1)",
			"GameCameraScrollToWayPoint(" + Id("WP_GAME_CAMERA_3") + ", 0.0)",
			"PlayerSetName(0, 1249)",
			"PlayerSetName(1, 1248)",
			"PlayerOmitPlayerFromScoreReport(2)",
		});
	ExpectExact(Take(), setup);

	host->Advance(0.1f);
	Lines start = {"@Event(0, 0, 0)", "CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.4, 0.2, 1.0, 0.8, 0.4)",
		"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DisableFogOfWar(false)"};
	Add(start, ExpectedStepOne());
	ExpectExact(Take(), start);
}

// Steps 2 to 10 and the end, each from its report, fired raw in order on one primer.
TEST_F(LightSidePrimer3PluginTest, StepsFollowTheirReports)
{
	StartPrimer();
	host->Respond("ResourceGetPower", {0});
	host->Respond("UnitBattleGearGetPowerPurchaseCost", {30});
	host->Respond("GlobalSpellGetCost", {40});
	const std::string hero = N(HeroId);
	Lines spell = Join({{"EnableGlobalSpellType(0, 4, true)", "RegisterFatePowerTargettingStartedForType(4)"}, Range(4, 2960, 2990)});
	for (uint32_t goblin = FirstSpellGoblinId; goblin < FirstSpellGoblinId + 6; ++goblin)
		Add(spell, {"UnitCreate(49, 1, &" + N(goblin) + ", " + Id("WP_GOBLINS_3") + ", true)", "UnitStandGround(" + N(goblin) + ", true, false)", "RegisterUnitAffectedBySpellType(" + N(goblin) + ", 39)", "RegisterUnitKilled(" + N(goblin) + ")"});
	Add(spell, Join({Range(4, 3000, 3030), {"ResourceGetPower(0, &0)", "GlobalSpellGetCost(4, &40)", "ResourceAddPower(0, 40)", Timer(8)}}));

	const struct
	{
		int code;
		uint32_t p1, p2;
		Lines calls;
	} rows[] = {
		{77, 1, GoblinPartyId + 1, {}}, // another party
		{77, 1, GoblinPartyId, Join({{"EnableAIFighting(1, false)", "ResourceAddPower(0, 2)", "RegisterBuildingSelected(1002)"}, Range(4, 2520, 2600), {Timer(1)}})},
		{11, Type13Id + 1, 0, {}},
		{11, Type13Id, 0, Join({{"UnitSetTypeEnabled(12, true)", "RegisterUnitTrainingStartedForType(0, 12)", "RegisterNumUnitsOnSide(0, 1, 0, 0, 12)"}, Range(4, 2610, 2640), {Timer(2)}})},
		{93, 0, 12, Say({4, 2660})},
		{43, 0, 1, {}},
		{43, 0, 0, Join({{"UnitGetFirstUnitOfType(0, 12, &" + hero + ")", "RegisterUnitKilled(" + hero + ")", "RegisterUnitSelected(" + hero + ")"}, Say({4, 2670}), {Timer(3)}})},
		{3, HeroId, 0, Join({{"RegisterBattleGearLearned(0, 7)"}, Range(4, 2680, 2720), {"ResourceGetPower(0, &0)", "UnitBattleGearGetPowerPurchaseCost(7) -> 30", "ResourceAddPower(0, 30)", Timer(4)}})},
		{76, 0, 7, Join({{"RegisterBattleGearActivated(" + hero + ", 7)"}, Range(4, 2740, 2780), {Timer(5)}})},
		{94, HeroId, 7, Join({{"RegisterBattleGearDeactivated(" + hero + ", 7)"}, Range(4, 2800, 2830), {Timer(6)}})},
		{95, HeroId, 7, Join({{"CinematicFadeInAfterCinematic(1.0)", "RegisterFatePowersActivated()"}, Range(4, 2880, 2940), {Timer(7)}})},
		{102, 0, 0, spell},
		{96, 4, 0, Say({4, 3050})},
	};
	for (const auto& row : rows)
	{
		SCOPED_TRACE(testing::Message() << "event " << row.code << ", " << row.p1 << ", " << row.p2);
		host->FireRaw(row.code, row.p1, row.p2);
		ExpectExact(TakeCalls(), row.calls);
	}

	// The first hit arms timer 9; its lines arm the goblins' reminder.
	host->Respond("UnitGetPosition", {10.0, 20.0});
	host->FireRaw(97, FirstSpellGoblinId, 0);
	TakeCalls();
	host->FireRaw(0, 9, 0);
	ExpectExact(TakeCalls(), Join({Range(4, 3070, 3100), {Timer(10)}}));

	// The six goblins die; the last one opens the place of power.
	for (uint32_t goblin = FirstSpellGoblinId; goblin < FirstSpellGoblinId + 5; ++goblin)
		host->FireRaw(5, goblin, 0);
	host->Trace().Clear();
	host->FireRaw(5, FirstSpellGoblinId + 5, 0);
	const uint32_t object = FirstSpellGoblinId + 6 + 1; // after the one effect
	Lines place = Join({Say({4, 3130}), Say({20, 3130}), Say({20, 3140}), Say({4, 3140})});
	Add(place, {"ObjectCreate(260, 1, &" + N(object) + ", " + Id("WP_PLACE_OF_POWER") + ", 30.0)", "AddMinimapMarker(" + Id("WP_PLACE_OF_POWER") + ", 4)", "RegisterPlayerGainedPlaceOfPowerAtObject(0, " + N(object) + ")"});
	uint32_t guard = object + 1;
	for (const char* waypoint : {"WP_POP_GUARDS_1", "WP_POP_GUARDS_2"})
		for (int i = 0; i < 3; ++i)
			place.push_back("UnitCreate(49, 1, &" + N(guard++) + ", " + Id(waypoint) + ", true)");
	Add(place, Join({Range(20, 3150, 3200), {Timer(11, "45.0")}}));
	ExpectExact(TakeCalls(), place);

	host->FireRaw(67, 0, object);
	ExpectExact(TakeCalls(), Join({Range(20, 3220, 3260), Range(20, 3290, 3330), Say({4, 3160}), Say({4, 3170}, true, "2.0"), {"EndGame(true)"}}));
	host->FireRaw(67, 0, object); // reported again: the primer has ended
	ExpectExact(TakeCalls(), {});

	std::vector<uint8_t> block;
	ASSERT_TRUE(host->Save(block));
	ASSERT_EQ(block.size(), BlockSize);
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, block, fields));
	const Decoded expected = {
		{"ScriptStateVersion", 1},
		{"Type13Building", Type13Id},
		{"Type13Selected", 1},
		{"GoblinParty", GoblinPartyId},
		{"HeroUnit", HeroId},
		{"HeroTrainingStarted", 1},
		{"HeroCountReached", 1},
		{"HeroSelected", 1},
		{"HeroDied", 0},
		{"GearLearned", 1},
		{"GearActivated", 1},
		{"GearDeactivated", 1},
		{"FatePowersUsed", 1},
		{"SpellTargetingSeen", 1},
		{"SpellHitSeen", 1},
		{"Reserved", 0},
		{"SpellGoblinsDead", 1},
		{"PlaceOfPowerObject", object},
		{"PlaceOfPowerTaken", 1},
	};
	EXPECT_EQ(fields, expected);
}

TEST_F(LightSidePrimer3PluginTest, AHeroDyingBeforeTheGearIsPutAwaySkipsToFatePowers)
{
	StartPrimer();
	host->FireRaw(43, 0, 0);
	host->FireRaw(94, HeroId, 7);
	host->Trace().Clear();
	host->Respond("UnitGetType", {12});
	host->FireRaw(5, HeroId, 0);
	ExpectExact(TakeCalls(), Join({{"UnitGetType(" + N(HeroId) + ", &12)"}, Range(4, 2850, 2870), {"CinematicFadeInAfterCinematic(1.0)", "RegisterFatePowersActivated()"}}));
	// The deactivation reminder is silent from now on.
	host->FireRaw(0, 6, 0);
	ExpectExact(TakeCalls(), {});

	// Another type's death, or the hero's after the lesson, does nothing.
	StartPrimer();
	host->Respond("UnitGetType", {7});
	host->FireRaw(5, 1010, 0);
	ExpectExact(TakeCalls(), {"UnitGetType(1010, &7)"});
	host->FireRaw(95, HeroId, 7);
	host->Respond("UnitGetType", {12});
	host->Trace().Clear();
	host->FireRaw(5, HeroId, 0);
	ExpectExact(TakeCalls(), {});
}

TEST_F(LightSidePrimer3PluginTest, PowerTopUpAddsExactlyWhatIsMissing)
{
	const struct
	{
		uint32_t power, cost;
		Lines added;
	} rows[] = {{10, 30, {"ResourceAddPower(0, 20)"}}, {30, 30, {}}, {31, 30, {}}, {0, 50, {"ResourceAddPower(0, 50)"}}};
	for (const auto& row : rows)
	{
		SCOPED_TRACE(testing::Message() << row.power << " of " << row.cost);
		StartPrimer();
		host->Respond("ResourceGetPower", {double(row.power)});
		host->Respond("UnitBattleGearGetPowerPurchaseCost", {double(row.cost)});
		host->Respond("GlobalSpellGetCost", {double(row.cost)});
		// The gear reminder tops up after its line, and so does the spell reminder.
		for (const auto& [timer, cost] : {std::pair<uint32_t, std::string>{4, "UnitBattleGearGetPowerPurchaseCost(7) -> " + N(row.cost)}, {8, "GlobalSpellGetCost(4, &" + N(row.cost) + ")"}})
		{
			host->FireRaw(0, timer, 0);
			Lines calls = Say({4, timer == 4 ? 2730u : 3040u}, false);
			Add(calls, {"ResourceGetPower(0, &" + N(row.power) + ")", cost});
			Add(calls, row.added);
			calls.push_back(Timer(timer));
			ExpectExact(TakeCalls(), calls);
		}
	}
}

TEST_F(LightSidePrimer3PluginTest, SpellHitsAndGoblinDeaths)
{
	StartPrimer();
	host->FireRaw(102, 0, 0);
	host->Respond("UnitGetPosition", {10.0, 20.0});
	host->Trace().Clear();
	// A stranger staggers but gets no effect; the first hit arms timer 9, later ones do not.
	host->FireRaw(97, 1010, 0);
	ExpectExact(TakeCalls(), {"UnitGetPosition(1010, &10.0, &20.0)", "UnitPlayAnimationLooped(1010, 35, -1)", Timer(9, "0.5")});
	const uint32_t third = FirstSpellGoblinId + 2;
	const uint32_t effect = FirstSpellGoblinId + 6;
	host->FireRaw(97, third, 0);
	ExpectExact(TakeCalls(), {"UnitGetPosition(" + N(third) + ", &10.0, &20.0)", "UnitPlayAnimationLooped(" + N(third) + ", 35, -1)", "EffectPlayPosition(226, (10.0, 20.0, 0.0), &" + N(effect) + ")"});

	// The hit goblin's effect goes with it; the others have none and still count.
	host->FireRaw(5, third, 0);
	ExpectExact(TakeCalls(), {"EffectKillEffect(" + N(effect) + ")"});
	host->FireRaw(5, third, 0); // reported twice: counted once
	for (uint32_t goblin = FirstSpellGoblinId; goblin < FirstSpellGoblinId + 6; ++goblin)
	{
		if (goblin == third)
			continue;
		host->Trace().Clear();
		host->FireRaw(5, goblin, 0);
		const Lines calls = TakeCalls();
		if (goblin < FirstSpellGoblinId + 5)
			EXPECT_TRUE(calls.empty()) << calls[0];
		else
			ASSERT_FALSE(calls.empty());
	}
	std::vector<uint8_t> block;
	ASSERT_TRUE(host->Save(block));
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, block, fields));
	EXPECT_EQ(fields["SpellGoblinsDead"], 1u);
}

TEST_F(LightSidePrimer3PluginTest, RemindersRepeatUntilTheirFlagIsSet)
{
	// Timer, what it plays, and the report that ends it.
	const struct
	{
		uint32_t timer;
		Lines lines;
		int code;
		uint32_t p1, p2;
	} rows[] = {
		{1, Say({4, 2600}, false), 11, Type13Id, 0},
		{2, Say({4, 2650}, false), 93, 0, 12},
		{3, Say({4, 2670}, false), 3, HeroId, 0},
		{4, Join({Say({4, 2730}, false), {"ResourceGetPower(0, &0)", "UnitBattleGearGetPowerPurchaseCost(7) -> 0"}}), 76, 0, 7},
		{5, Say({4, 2790}, false), 94, 0, 7},
		{6, Say({4, 2840, 0}, false), 95, 0, 7},
		{7, Say({4, 2950}, false), 102, 0, 0},
		{8, Join({Say({4, 3040}, false), {"ResourceGetPower(0, &0)", "GlobalSpellGetCost(4, &0)"}}), 96, 4, 0},
		{10, Join({Say({4, 3090}, false), Say({4, 3100}, false)}), 67, 0, 0},
	};
	for (const auto& row : rows)
	{
		SCOPED_TRACE(row.timer);
		StartPrimer();
		host->FireRaw(43, 0, 0); // the hero's id
		host->Trace().Clear();
		host->FireRaw(0, row.timer, 0);
		Lines calls = row.lines;
		calls.push_back(Timer(row.timer));
		ExpectExact(TakeCalls(), calls);
		if (row.timer == 10)
		{
			// The goblins' reminder ends with the last of them.
			host->FireRaw(102, 0, 0);
			for (uint32_t goblin = FirstSpellGoblinId; goblin < FirstSpellGoblinId + 6; ++goblin)
				host->FireRaw(5, goblin, 0);
		}
		else
			host->FireRaw(row.code, row.p1, row.p2);
		host->Trace().Clear();
		host->FireRaw(0, row.timer, 0);
		ExpectExact(TakeCalls(), {});
	}

	// The place of power's reminder comes every 45 s of game time until it is taken.
	StartPrimer();
	host->SetPaused(false);
	host->FireRaw(0, 11, 0);
	ExpectExact(TakeCalls(), Join({Say({20, 3210}, false), {Timer(11, "45.0")}}));
	host->Advance(45.5f);
	EXPECT_EQ(Take().front(), "@Event(0, 11, 0)");
	host->FireRaw(67, 0, 0);
	host->Trace().Clear();
	host->Advance(46.0f);
	ExpectExact(Take(), {"@Event(0, 11, 0)"});
}

TEST_F(LightSidePrimer3PluginTest, SkipAndAbortAreTheCommonOnes)
{
	StartPrimer();
	host->Skip();
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

void DriveIntoPlay(ScriptHost& host)
{
	host.FireRaw(11, Type13Id, 0);
	host.FireRaw(43, 0, 0);
	host.FireRaw(3, HeroId, 0);
	host.FireRaw(94, HeroId, 7);
	host.Trace().Clear();
}

TEST_F(LightSidePrimer3PluginTest, SaveFreshLoadSaveIsByteIdenticalAndArmsNothing)
{
	StartPrimer();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	host->Trace().Clear();
	ASSERT_TRUE(host->RestoreGame(saved));
	// The block holds no instructor: the game is asked for player 2's guide and second instructor.
	Lines load = {"@Load"};
	Add(load, LookUpWaypoints());
	Add(load, {"UnitGetFirstUnitOfType(2, 84, &" + N(GuideId) + ")", "UnitGetFirstUnitOfType(2, 83, &" + N(SecondId) + ")"});
	Add(load, Actors());
	Add(load, Switches());
	Add(load, {"SetGameConsoleGood()", "SetCampaignTypeTutorial()", "SetMissionType(-1)"});
	ExpectExact(Take(), load);
	std::vector<uint8_t> again;
	ASSERT_TRUE(host->Save(again));
	EXPECT_EQ(again, saved.block);

	// The guide found again gestures; before, a fresh copy's unit 0 did.
	host->FireRaw(0, 7, 0);
	ExpectExact(TakeCalls(), Join({Say({4, 2950}, false), {Timer(7)}}));
}

// The six goblins of the spell lesson are in no block. A game loaded while they stand asks for
// the goblin nearest their waypoint and follows them one by one: the one it knows falling, it
// asks for the next, and when none is left the place of power opens.
TEST_F(LightSidePrimer3PluginTest, LoadedDuringTheSpellLessonTheGoblinsAreFollowedOneByOne)
{
	StartPrimer();
	host->FireRaw(95, HeroId, 7);
	host->FireRaw(102, 0, 0);
	const uint32_t goblin[6] = {FirstSpellGoblinId, FirstSpellGoblinId + 1, FirstSpellGoblinId + 2,
		FirstSpellGoblinId + 3, FirstSpellGoblinId + 4, FirstSpellGoblinId + 5};
	host->FireRaw(5, goblin[0], 0);
	host->FireRaw(5, goblin[3], 0);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	const std::string near = "UnitGetFirstUnitOfTypeNearWaypoint(49, " + Id("WP_GOBLINS_3") + ", 1, 20.0, &";
	host->RespondQueue("UnitGetFirstUnitOfTypeNearWaypoint",
		{{double(goblin[1])}, {double(goblin[2])}, {double(goblin[4])}, {double(goblin[5])}});
	host->Trace().Clear();
	ASSERT_TRUE(host->RestoreGame(saved));
	ExpectInOrder(Take(), {"UnitGetFirstUnitOfType(2, 83, &" + N(SecondId) + ")", near + N(goblin[1]) + ")", "DialogueEnableSpeech()"});

	// A goblin not followed yet, or one dead before the save, counts nothing.
	for (uint32_t other : {goblin[2], goblin[0]})
	{
		host->FireRaw(5, other, 0);
		ExpectExact(TakeCalls(), {});
	}
	const struct
	{
		uint32_t falls, next;
	} chain[] = {{goblin[1], goblin[2]}, {goblin[2], goblin[4]}, {goblin[4], goblin[5]}};
	for (const auto& link : chain)
	{
		host->FireRaw(5, link.falls, 0);
		ExpectExact(TakeCalls(), {near + N(link.next) + ")"});
	}
	host->FireRaw(5, goblin[5], 0);
	const Lines place = TakeCalls();
	ASSERT_FALSE(place.empty());
	EXPECT_EQ(place[0], near + "-1)");
	ExpectInOrder(place, {"AddMinimapMarker(" + Id("WP_PLACE_OF_POWER") + ", 4)", Timer(11, "45.0")});
}

// The war party of the first fight may not be made: its goblins stand guard, and nothing is
// added to or asked of a party that is not there. Nor is a hero the game does not find watched.
TEST_F(LightSidePrimer3PluginTest, APartyOrHeroTheGameDoesNotGiveGetsNoCalls)
{
	StartHost();
	host->Respond("CreateAssaultWarParty", {double(ScriptWorld::None)});
	host->Setup();
	host->Advance(0.1f);
	for (const std::string& call : host->Trace().Calls())
		EXPECT_TRUE(call.rfind("CreateAssaultWarParty", 0) == 0 || call.find("WarParty") == std::string::npos) << call;
	host->Trace().Clear();
	host->SetPaused(true);
	host->FireRaw(43, 0, 0);
	ExpectExact(TakeCalls(), Join({{"UnitGetFirstUnitOfType(0, 12, &-1)"}, Say({4, 2670}), {Timer(3)}}));
	for (int code : {76, 94})
	{
		host->FireRaw(code, 0, 7);
		for (const std::string& call : TakeCalls())
			EXPECT_EQ(call.find("-1, 7)"), std::string::npos) << call;
	}
}

TEST_F(LightSidePrimer3PluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartPrimer();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	Decoded driven;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, driven));
	for (uint32_t version : {0u, 2u})
	{
		SCOPED_TRACE(version);
		host->Trace().Clear();
		EXPECT_FALSE(host->RestoreGame(saved, PatchBlock(saved.block, 0, BlockWord(version))));
		ExpectExact(Take(), {"@Load"});
	}
	std::vector<size_t> ends;
	size_t at = 0;
	for (const SavedScalar& field : SavedFields)
		ends.push_back(at += size_t(field.width));
	struct Cut
	{
		size_t fields; // whole fields before the cut, the version included
		size_t extra; // bytes of the next field (shorter than it)
	};
	for (const Cut cut : {Cut{0, 2}, Cut{1, 0}, Cut{1, 3}, Cut{3, 2}, Cut{5, 0}, Cut{15, 3}, Cut{18, 0}, Cut{18, 3}})
	{
		const size_t size = (cut.fields == 0 ? 0 : ends[cut.fields - 1]) + cut.extra;
		SCOPED_TRACE(testing::Message() << cut.fields << " fields and " << cut.extra << " bytes");
		host->Trace().Clear();
		EXPECT_FALSE(host->RestoreGame(saved, TruncateBlock(saved.block, size)));
		ExpectExact(Take(), {"@Load"});
		std::vector<uint8_t> after;
		ASSERT_TRUE(host->Save(after));
		Decoded fields;
		ASSERT_TRUE(DecodeSavedBlock(SavedFields, after, fields));
		for (size_t i = 1; i < std::size(SavedFields); ++i)
		{
			const char* name = SavedFields[i].name;
			EXPECT_EQ(fields[name], i < cut.fields ? driven[name] : 0u) << name;
		}
	}
}

// Paused: repeated reports start reminder chains the game would never start twice.
TEST_F(LightSidePrimer3PluginTest, HostileEventsRunClean)
{
	StartPrimer();
	host->Respond("UnitGetType", {12});
	const std::vector<uint32_t> numbers = {0, 1, 4, 7, 9, 11, 12, 0x7FFFFFFFu, 0xFFFFFFFFu, GuideId, Type13Id,
		GoblinPartyId, HeroId, FirstSpellGoblinId, FirstSpellGoblinId + 5};
	for (int code = 0; code <= 110; ++code)
	{
		for (uint32_t p1 : numbers)
			for (uint32_t p2 : numbers)
				host->FireRaw(code, p1, p2);
		host->Trace().Clear();
	}
}

} // namespace
