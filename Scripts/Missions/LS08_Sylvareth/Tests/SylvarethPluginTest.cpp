// Light-side mission 8 in the script host, against its world-name fixture. Expected traces are
// written out from the mission's description, not from the plug-in's code; the random draws are
// replayed with a generator seeded as the mission seeds its own, with the tick count the host
// gives at that moment.
#include "L_Random.h"
#include "MissionPluginTestSupport.h"
#include "SavedBlockBytes.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace MissionTest;

using Lines = std::vector<std::string>;

// Nothing is placed in the world: the first unit made by the opening is 1000.
constexpr uint32_t FirstCreatedId = 1000;
// Prints as -1 in the host's traces. The tests use it both as the id of a unit or building that
// does not exist and as the answer of a creation call that fails.
constexpr uint32_t None = ScriptWorld::None;

// The 93 names in the order of their slots; slot 35 has none and copies WP_ENEMY_PATH_2_B.
const char* const Waypoints[] = {"WP_ENEMY_SPAWN_1", "WP_ENEMY_PATH_1_A", "WP_ENEMY_PATH_1_B", "WP_ENEMY_PATH_1_C",
	"WP_ENEMY_SPAWN_2", "WP_ENEMY_PATH_2_A", "WP_ENEMY_PATH_2_B", "WP_ENEMY_PATH_2_C", "WP_ENEMY_SPAWN_3",
	"WP_ENEMY_PATH_3_A", "WP_ENEMY_PATH_3_B", "WP_ENEMY_PATH_3_C", "WP_CHOKE_1_TOWER_1", "WP_CHOKE_1_TOWER_2",
	"WP_CHOKE_2_TOWER_1", "WP_CHOKE_2_TOWER_2", "WP_CHOKE_3_TOWER_1", "WP_CHOKE_3_TOWER_2", "WP_THORNEL_SPAWN_1",
	"WP_THORNEL_ATTACKER_1", "WP_GAME_CAMERA", "WP_GATHER_WEST", "WP_GATHER_EAST", "WP_FLEEING_ORCS_1",
	"WP_FLEEING_ORCS_2", "WP_FLEEING_ORCS_3", "WP_FLEEING_ORCS_4", "WP_FLEEING_ORCS_5", "WP_FLEEING_ORCS_6",
	"WP_FLEEING_ORCS_7", "WP_FLEEING_ORCS_GO_1", "END_CIN_ORCS_LOOK_1", "WP_ORCS_FLEE_1", "WP_ORCS_FLEE_2",
	"WP_CHOKE_1_WARPOST", "WP_CHOKE_2_WARPOST", "WP_BASE_COUNT", "WP_CIN_TAVEREL", "WP_CIN_CORVANE", "WP_CIN_DORRAK",
	"WP_CIN_TOBBIN", "WP_CIN_PELLOW", "WP_CIN_BRISK", "WP_CIN_NIMBLE", "WP_CIN_HALVARD", "WP_TAVEREL", "WP_CORVANE",
	"WP_DORRAK", "WP_TOBBIN", "WP_PELLOW", "WP_BRISK", "WP_NIMBLE", "WP_HALVARD", "WP_CIN_ORC_1", "WP_CIN_ORC_2",
	"WP_CIN_ORC_3", "WP_CIN_ORC_4", "WP_CIN_ORC_5", "WP_CIN_ORC_6", "WP_CIN_ORC_7", "WP_CIN_ORC_8",
	"WP_ELVEN_KNIGHT_SPAWN", "WP_ELVEN_KNIGHT_GO", "WP_ELVEN_KNIGHT_GO_1", "WP_ELVEN_KNIGHT_GO_2",
	"WP_ELVEN_KNIGHT_GO_3", "WP_ELVEN_KNIGHT_GO_4", "WP_ELVEN_KNIGHT_GO_5", "WP_ELVEN_KNIGHT_GO_6",
	"WP_ELVEN_KNIGHT_GO_7", "WP_BANDREN_1", "WP_BANDREN_2", "WP_BANDREN_3", "WP_BANDREN_4", "WP_BANDREN_5",
	"WP_CIN_TAVEREL_2", "WP_CIN_CORVANE_2", "WP_CIN_DORRAK_2", "WP_CIN_TOBBIN_2", "WP_CIN_PELLOW_2", "WP_CIN_BRISK_2",
	"WP_CIN_NIMBLE_2", "WP_CIN_HALVARD_2", "WP_WORKER_1", "WP_WORKER_2", "WP_TREE_1", "WP_TREE_2",
	"WP_ORC_TREE_GUARDS_1", "WP_ORC_TREE_GUARDS_2", "WP_ORC_TREE_GUARDS_3", "WP_ORC_TREE_GUARDS_4", "WP_THORNEL_LOOK",
	"WP_MIDDLE_GUARDS"};
// The list is compared with the look-ups of Setup and of Load, both through WaypointOutLookUps, so
// its order is part of the expectation. The copied slot causes no look-up and therefore has no
// entry here. A name added to the mission must be inserted at its own place, not at the end.
static_assert(std::size(Waypoints) == 93);

// Each route's spawn, paths, tower site and warpost site (route 2's is WP_ENEMY_PATH_2_B).
struct RouteNames
{
	// Raiders and route parties walk a, then b, then c. Builder A is sent to tower, while the post
	// placer and the building counts use site.
	const char *spawn, *a, *b, *c, *tower, *site;
};
// Indexed by route number minus one. The site names do not follow the route numbers: route 3 uses
// WP_CHOKE_2_WARPOST, so a name must not be built from the route.
const RouteNames Routes[3] = {
	{"WP_ENEMY_SPAWN_1", "WP_ENEMY_PATH_1_A", "WP_ENEMY_PATH_1_B", "WP_ENEMY_PATH_1_C", "WP_CHOKE_1_TOWER_1",
		"WP_CHOKE_1_WARPOST"},
	{"WP_ENEMY_SPAWN_2", "WP_ENEMY_PATH_2_A", "WP_ENEMY_PATH_2_B", "WP_ENEMY_PATH_2_C", "WP_CHOKE_2_TOWER_1",
		"WP_ENEMY_PATH_2_B"},
	{"WP_ENEMY_SPAWN_3", "WP_ENEMY_PATH_3_A", "WP_ENEMY_PATH_3_B", "WP_ENEMY_PATH_3_C", "WP_CHOKE_3_TOWER_1",
		"WP_CHOKE_2_WARPOST"}};

// The company: name (for its waypoints) and unit type, in the order the opening makes them.
struct HeroNames
{
	// The tests build three waypoints from it: WP_CIN_ plus the name for the first cinematic
	// position, the same with _2 for the walk, and WP_ plus the name for the place where play
	// starts.
	const char* name;
	// Passed to UnitCreate as the type, for the cinematic unit and again for the one that replaces
	// it in play.
	uint32_t type;
};
// An entry's position is also its offset from the first id of its group. Halvard, the last at
// index 7, is unit 1015 in the cinematic and 1046 in play.
const HeroNames Company[8] = {
	{"CORVANE", 16},
	{"TAVEREL", 14},
	{"TOBBIN", 12},
	{"DORRAK", 15},
	{"PELLOW", 19},
	{"BRISK", 18},
	{"NIMBLE", 17},
	{"HALVARD", 13},
};
// Must stay in step with Company, because the enumerators are added to CinematicCompany and
// PlayCompany as well as used as indices into the table.
enum HeroIndex
{
	Corvane,
	Taverel,
	Tobbin,
	Dorrak,
	Pellow,
	Brisk,
	Nimble,
	Halvard
};

// Thirty types in the order the mission asks about them. The order is not numeric, and since the
// traces are compared line by line, sorting this list would break the timer 0 expectation.
const uint32_t BattleGearHintOrder[] = {5, 34, 13, 20, 37, 38, 21, 35, 39, 29, 36, 8, 30, 47, 18, 46, 7, 50, 0, 6, 19,
	27, 45, 10, 25, 44, 15, 43, 42, 40};

// The saved block, transcribed from the mission's state table, one value per field: 259 bytes,
// three route crews of 45 bytes, PendingObjective last.
const SavedField SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevel1", 1, 4},
	{"CinematicSoundLevel2", 1, 4},
	{"CinematicSoundLevel3", 1, 4},
	{"CinematicSoundLevel4", 1, 4},
	{"WaveStage", 1, 4},
	{"WaveTick", 1, 4},
	{"StageGoal1", 1, 4},
	{"StageGoal2", 1, 4},
	{"StageGoal3", 1, 4},
	{"StageGoal4", 1, 4},
	{"StageGoal5", 1, 4},
	{"Crew1BuilderA", 1, 4},
	{"Crew1BuilderB", 1, 4},
	{"Crew1GuardA", 1, 4},
	{"Crew1GuardB", 1, 4},
	{"Crew1Reserved1", 1, 4},
	{"Crew1Reserved2", 1, 4},
	{"Crew1Reserved3", 1, 4},
	{"Crew1Reserved4", 1, 4},
	{"Crew1PostPlacer", 1, 4},
	{"Crew1Tower", 1, 4},
	{"Crew1ReservedWord", 1, 4},
	{"Crew1WarpostPending", 1, 1},
	{"Crew2BuilderA", 1, 4},
	{"Crew2BuilderB", 1, 4},
	{"Crew2GuardA", 1, 4},
	{"Crew2GuardB", 1, 4},
	{"Crew2Reserved1", 1, 4},
	{"Crew2Reserved2", 1, 4},
	{"Crew2Reserved3", 1, 4},
	{"Crew2Reserved4", 1, 4},
	{"Crew2PostPlacer", 1, 4},
	{"Crew2Tower", 1, 4},
	{"Crew2ReservedWord", 1, 4},
	{"Crew2WarpostPending", 1, 1},
	{"Crew3BuilderA", 1, 4},
	{"Crew3BuilderB", 1, 4},
	{"Crew3GuardA", 1, 4},
	{"Crew3GuardB", 1, 4},
	{"Crew3Reserved1", 1, 4},
	{"Crew3Reserved2", 1, 4},
	{"Crew3Reserved3", 1, 4},
	{"Crew3Reserved4", 1, 4},
	{"Crew3PostPlacer", 1, 4},
	{"Crew3Tower", 1, 4},
	{"Crew3ReservedWord", 1, 4},
	{"Crew3WarpostPending", 1, 1},
	{"ThornelId", 1, 4},
	{"ThornelAttackerId1", 1, 4},
	{"ThornelAttackerId2", 1, 4},
	{"ThornelAttackerId3", 1, 4},
	{"ThornelAttackerId4", 1, 4},
	{"ThornelAttackerId5", 1, 4},
	{"ThornelAttackerId6", 1, 4},
	{"ThornelAttackerId7", 1, 4},
	{"ThornelFreed", 1, 1},
	{"AttackerDead1", 1, 1},
	{"AttackerDead2", 1, 1},
	{"AttackerDead3", 1, 1},
	{"AttackerDead4", 1, 1},
	{"AttackerDead5", 1, 1},
	{"AttackerDead6", 1, 1},
	{"AttackerDead7", 1, 1},
	{"ReservedFlag", 1, 1},
	{"TreeObjectId1", 1, 4},
	{"TreeObjectId2", 1, 4},
	{"TreeHeld1", 1, 4},
	{"TreeHeld2", 1, 4},
	{"ReservedTreeWord", 1, 4},
	{"PlayerBaseGone", 1, 1},
	{"TaverelId", 1, 4},
	{"HoldTimerWatched", 1, 1},
	{"FinalAssaultArmed", 1, 1},
	{"TreePartyBlocked1", 1, 1},
	{"TreePartyWaiting1", 1, 1},
	{"TreePartyBlocked2", 1, 1},
	{"TreePartyWaiting2", 1, 1},
	{"PendingObjective", 1, 4},
};
// Twelve leading fields, three crews of twelve and 31 after them make 79. The cut positions in the
// load test are indices into this table, so inserting a field shifts them too.
static_assert(std::size(SavedFields) == 79);
// 60 fields of four bytes and 19 of one byte: 240 + 19 = 259. The fields follow each other without
// padding.
constexpr size_t SavedBlockSize = 259;
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// A generator seeded as the mission seeds one, with a tick count.
struct Seeded : L_Random
{
	// Two generators with the same seed agree only while the same draws are made in the same
	// order, so each test must repeat the mission's draws exactly, including those whose result it
	// does not care about.
	explicit Seeded(uint32_t seed) { Seed(seed); }
};

// The attack clock's stages: parties per stage, composition, the delay range of the next tick
// while the stage goes on and the delay after its last tick.
struct StageRow
{
	// Also the number of clock ticks in the stage, as each tick sends one party.
	int parties;
	// Middle index into PartyTypes. The value 2 also switches the party size from a draw of 2 to 3
	// units to a fixed 10.
	int composition;
	// The closing delay is fixed and takes no draw. Where low equals high, as in the first two
	// stages, the test still calls RangeFloat so that its generator stays level with the
	// mission's.
	float low, high, closing;
};
// The rows add up to 10 + 10 + 10 + 10 + 12 = 52 parties. The one-second closing delay of the last
// row brings on a 53rd tick that sends nothing.
const StageRow StageTable[5] = {
	{10, 0, 15.0f, 15.0f, 240.0f},
	{10, 1, 15.0f, 15.0f, 240.0f},
	{10, 1, 20.0f, 25.0f, 240.0f},
	{10, 1, 20.0f, 25.0f, 240.0f},
	{12, 2, 5.0f, 10.0f, 1.0f},
};
// Unit types X, Y, Z of a route's party by composition.
const uint32_t PartyTypes[3][3][3] = {{{49, 49, 49}, {22, 21, 22}, {51, 22, 22}},
	{{49, 21, 49}, {22, 21, 51}, {49, 22, 22}}, {{49, 49, 49}, {22, 21, 21}, {51, 22, 22}}};

// Handed to the host before Setup and to a Seeded in the test, which is what lets the drawn
// delays, routes and sizes be predicted.
constexpr uint32_t SetupSeed = 777000;

// Builds expected traces as text and keeps a model of the host's id counter in next. The helpers
// that create something take their id from that counter as the line is built, so they must be
// called in the order in which the mission creates things. Expecting two creations in the wrong
// order gives wrong ids in both lines and in those that refer to them.
class SylvarethPluginTest : public MissionPluginTest
{
protected:
	SylvarethPluginTest()
		: MissionPluginTest(SYLVARETH_FIXTURE, SYLVARETH_PLUGIN)
	{
	}

	// A fresh mission from a known tick count, past timer 0 and the resume step after it, with
	// an empty trace and the ids counted on from the last unit timer 0 made.
	void StartMission(uint32_t seed = SetupSeed)
	{
		// Gives the test a new plug-in and world, so a test can call StartMission again and begin
		// from the same ids.
		StartHost();
		// Must come before Setup, where the mission seeds its generator from the tick count.
		host->SetTickCount(seed);
		host->Setup();
		// Setup arms timer 0 with 0.1 s, so this step plays the whole opening.
		host->Advance(0.1f);
		// Timer 17, the resume step, is armed at the end of the opening with 1.1 s. Passing it
		// here keeps its music and objective calls out of the traces the tests look at.
		host->Advance(1.1f);
		host->Trace().Clear();
		// Holds as long as the opening makes exactly the units counted by the constants below. The
		// timer 0 test checks that sum.
		next = AfterTimer0;
	}
	// The tick count the next step will seed a generator with.
	void SetTickNow(uint32_t tick) { host->SetTickCount(tick - uint32_t(host->SystemTimeMs())); }

	// The ids timer 0 makes, in order.
	static constexpr uint32_t Thornel1 = FirstCreatedId;
	// The creature and its seven attackers come first, taking 1000 to 1007, so the company starts
	// at 1008.
	static constexpr uint32_t CinematicCompany = Thornel1 + 8;
	// After the eight heroes: 1016.
	static constexpr uint32_t CinematicOrcs = CinematicCompany + 8;
	// One knight for each of the seven orcs, starting at 1023.
	static constexpr uint32_t CinematicKnights = CinematicOrcs + 7;
	// Created after the seven fighting knights, and the last unit of the cinematic: 1030.
	static constexpr uint32_t KnightLeader = CinematicKnights + 7;
	// The creature is made twice. The first one goes with DeleteAllUnits after the cinematic, and
	// this is the id of the second, 1031, which the mission keeps and watches.
	static constexpr uint32_t Thornel = KnightLeader + 1;
	// Skips the second creature and its seven attackers: 1039.
	static constexpr uint32_t PlayCompany = Thornel + 8;
	// 1047, the first of five knights that stay for play.
	static constexpr uint32_t PlayKnights = PlayCompany + 8;
	// 1052, the first of five workers.
	static constexpr uint32_t Workers = PlayKnights + 5;
	// 1057, the first of the tree and middle guards.
	static constexpr uint32_t Guards = Workers + 5;
	// Three guard posts of 5 + 4 + 2 + 1 units make 36, so the crews start at 1093.
	static constexpr uint32_t Crews = Guards + 36;
	// Three crews of five end at 1107, which leaves 1108 as the next id.
	static constexpr uint32_t AfterTimer0 = Crews + 15;
	// Counts from 1 to match the saved field names. Attacker(1) is 1032, directly after the
	// creature, and Attacker(7) is 1038.
	static uint32_t Attacker(int i) { return Thornel + uint32_t(i); } // 1 to 7
	static uint32_t CrewMember(int route, int member) // BuilderA, BuilderB, GuardA, GuardB, PostPlacer
	{
		// Routes count from 1 and members from 0, in creation order. CrewMember(2, 0) is 1093 + 5
		// = 1098 and CrewMember(3, 4) is 1107.
		return Crews + uint32_t(5 * (route - 1) + member);
	}
	// The unit made for play, 1040. The cinematic one, 1009, no longer exists when the later
	// cinematics show this portrait.
	static uint32_t TaverelUnit() { return PlayCompany + Taverel; }

	// Pieces of expected traces.
	static std::string N(uint32_t value) { return Str(value); }
	static std::string I(int value) { return std::to_string(value); }
	// Uses the formatter of the traces themselves, so a drawn float can be compared as text
	// without a tolerance.
	static std::string F(float value) { return FormatTraceFloat(value); }
	static Lines Actors()
	{
		// Shared by Setup and Load, which both have to switch on speech and load the actors again.
		Lines lines = {"DialogueEnableSpeech()", "DialogueEnableSubtitles()"};
		for (int actor : {25, 5, 23, 14, 8, 20, 7, 31})
			lines.push_back("DialogueLoadActor(" + I(actor) + ")");
		return lines;
	}
	static Lines Availability()
	{
		// Each of the five buildings loses unit 39 and gets unit 37 at index 0 in its place,
		// matching the two type switches before them.
		Lines lines = {"UnitSetTypeEnabled(11, false)", "UnitSetTypeEnabled(39, false)", "UnitSetTypeEnabled(37, true)"};
		for (int building : {13, 29, 30, 31, 36})
			Add(lines, {"BuildingRemoveUnit(" + I(building) + ", 39)", "BuildingAddUnitToIndex(" + I(building) + ", 37, 0)"});
		Add(lines, {"EnableTechnique(6, false)", "EnableTechnique(17, false)", "EnableTechnique(27, false)"});
		return lines;
	}
	Lines LoadTrace() const
	{
		// Load repeats the look-ups, actors, availability and campaign settings of Setup, but
		// places nothing and does not disable type 53 again. Timer 24 then restarts the music 0.1
		// s later.
		Lines lines = {"@Load"};
		Add(lines, WaypointOutLookUps(Waypoints));
		Add(lines, Actors());
		Add(lines, Availability());
		Add(lines, {"SetGameConsoleGood()", "SetMissionType(6)", "SetCampaignTypeGood()", "RegisterCountdownGameTimer(24, 0.1)"});
		return lines;
	}
	static Lines Music2() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(2)", "MusicStartMusic()"}; }
	static std::string Timer(uint32_t timer, float seconds)
	{
		return "RegisterCountdownGameTimer(" + N(timer) + ", " + F(seconds) + ")";
	}
	static std::string Camera(const char* name)
	{
		return "CameraMoveToCamWaypoint(" + Quote(name) + ", 0.0, true, true)";
	}
	static std::string PrepareSound(const char* levels)
	{
		// The first four arguments are outputs. The mission keeps what the host writes there, here
		// 1.0 each, saves it as the CinematicSoundLevel fields and hands it back to
		// CinematicRestoreSound in the resume step.
		return std::string("CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, ") + levels + ")";
	}
	static Lines Show(const char* side, uint32_t actor, uint32_t unit)
	{
		// The side is spliced into the function names, so it must be exactly Left or Right.
		const std::string s = side;
		return {"DialogueFade" + s + "PortraitBackgroundToAlpha(250, 1.0, false, 0)",
			"DialogueSet" + s + "PortraitActor(" + N(actor) + ", " + N(unit) + ")",
			"DialogueFade" + s + "PortraitUnitToAlpha(500, 1.0, false, 0)"};
	}
	static Lines Hide(const char* side)
	{
		// Both parts fade over 500 ms here, while Show brings the background in over 250 ms. When
		// speakers change, the mission shows the new side before it hides the old one.
		const std::string s = side;
		return {"DialogueFade" + s + "PortraitBackgroundToAlpha(500, 0.0, false, 0)",
			"DialogueFade" + s + "PortraitUnitToAlpha(500, 0.0, false, 0)"};
	}
	static std::string Anim(uint32_t unit, int animation)
	{
		return "UnitPlayAnimationOnce(" + N(unit) + ", " + I(animation) + ", -1)";
	}
	// A line waited for, with the animation first (none when negative).
	static Lines Waiting(uint32_t actor, uint32_t line, uint32_t unit = None, int animation = -1)
	{
		// With no animation the unit is not used and may stay None. The half second after the line
		// belongs to the pattern, so lines followed by something else are written out by hand in
		// the tests.
		Lines lines;
		if (animation >= 0)
			lines.push_back(Anim(unit, animation));
		Add(lines, {"DialoguePlayLine(" + N(actor) + ", " + N(line) + ", true, 2000, -1, -1, -1, true) -> 2000", "WaitSystemTime(0.5)"});
		return lines;
	}
	static std::string Timed(uint32_t actor, uint32_t line, uint32_t ms, uint32_t length)
	{
		// The false flag is what separates it from Waiting: the call gives back the line's length
		// and the mission does its own waiting, often with other work in between.
		return "DialoguePlayLine(" + N(actor) + ", " + N(line) + ", false, " + N(ms) + ", -1, -1, -1, true) -> " + N(length);
	}
	std::string Move(uint32_t unit, const char* waypoint, const char* flags = "true, false, false, true") const
	{
		// The third flag is false on the first leg of a route and true on the legs added after it,
		// as in the raiders' walk.
		return "UnitMoveWaypoint(" + N(unit) + ", " + Id(waypoint) + ", " + flags + ")";
	}
	// A unit made with the next created id.
	std::string Create(uint32_t type, uint32_t player, const std::string& waypoint)
	{
		// Takes the next id as a side effect. Tests often put Create and then Last inside one
		// braced list, which is sound because C++ evaluates the items of a braced list from left
		// to right. In ordinary function arguments that order would not be guaranteed.
		return "UnitCreate(" + N(type) + ", " + N(player) + ", &" + N(next++) + ", " + Id(waypoint) + ", true)";
	}
	// Means the latest id of any kind, so read it right after Create. War parties, buildings and
	// sounds use up ids too.
	uint32_t Last() const { return next - 1; }
	// A war party takes its id from the same counter as units. Callers copy next before calling
	// this, because the units created afterwards move Last on.
	std::string Party(uint32_t player) { return "CreateAssaultWarParty(" + N(player) + ", &" + N(next++) + ")"; }

	Lines ExpectedSetup() const
	{
		// The AI switches for player 1 and the black screen come before the first look-up.
		// Fighting and free unit defence are turned on again by the last stage of the attack
		// clock.
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)", "EnableAIBuilding(1, false)", "EnableAIFighting(1, false)",
			"EnableAITraining(1, false)", "EnableAIHarvesting(1, false)", "EnableAIFreeUnitDefense(1, false)",
			"FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)"};
		Add(lines, WaypointOutLookUps(Waypoints));
		Add(lines, Actors());
		Add(lines, Availability());
		Add(lines,
			{
				"UnitSetTypeEnabled(53, false)",
				"EnableSky()",
				"SetSkyTexture(2848, 1956)",
				"GetObjectID(\"OBJECT_TREE_1\", &" + Id("OBJECT_TREE_1") + ")",
				"GetObjectID(\"OBJECT_TREE_2\", &" + Id("OBJECT_TREE_2") + ")",
				"ResourceSetFood(0, 350)",
				"ResourceSetOre(0, 350)",
				"SetGameConsoleGood()",
				"SetMissionType(6)",
				"SetCampaignTypeGood()",
				"RegisterCountdownGameTimer(0, 0.1)",
				"SetScriptStatus(-1)",
				"EnableFogOfWar()",
				"EnableShroud(true)",
				"SetPlayerTechLevel(0, 4)",
				"GameCameraScrollToWayPoint(" + Id("WP_GAME_CAMERA") + ", 0.0)",
				"PlayerSetNameAsProfileName(0)",
				"PlayerSetName(1, 1104)",
			});
		for (int player = 3; player <= 6; ++player)
			lines.push_back("PlayerContributeScoreToAnotherPlayer(" + I(player) + ", 1)");
		lines.push_back("PlayerOmitPlayerFromScoreReport(2)");
		// An alliance has a direction, so each pair gives two calls. Of the fifteen pairs among
		// players 1 to 6 only 1-2, 1-3 and 2-3 are absent here.
		const int pairs[][2] = {{1, 4}, {1, 5}, {1, 6}, {3, 4}, {3, 5}, {3, 6}, {2, 4}, {2, 5}, {2, 6}, {4, 5}, {4, 6}, {5, 6}};
		for (const auto& pair : pairs)
			Add(lines, {"SetAllianceOn(" + I(pair[0]) + ", " + I(pair[1]) + ")", "SetAllianceOn(" + I(pair[1]) + ", " + I(pair[0]) + ")"});
		return lines;
	}

	Lines SetUpThornel()
	{
		// Copied before Create moves the counter on, since the attack orders below need the
		// creature's id.
		const uint32_t thornel = next;
		// Alliance and neutrality between players 1 and 2 go off in both directions before the
		// units exist. The creature cannot be hurt yet; that lasts until player 0 comes near.
		Lines lines = {"SetAllianceOff(1, 2)", "SetAllianceOff(2, 1)", "SetPlayerNeutralOff(2, 1)", "SetPlayerNeutralOff(1, 2)", Create(53, 2, "WP_THORNEL_SPAWN_1"), "RegisterUnitKilled(" + N(thornel) + ")", "UnitSetInvincible(" + N(thornel) + ", true)"};
		for (int i = 1; i <= 7; ++i)
		{
			lines.push_back(Create(22, 1, "WP_THORNEL_ATTACKER_1"));
			lines.push_back("RegisterUnitKilled(" + N(Last()) + ")");
			// Just the first two attackers get an order to attack the creature. The order follows
			// the kill watch and precedes the invincibility, and the trace depends on that.
			if (i <= 2)
				lines.push_back("UnitAttackUnit(" + N(Last()) + ", " + N(thornel) + ", false)");
			lines.push_back("UnitSetInvincible(" + N(Last()) + ", true)");
		}
		// Raises event 28 for player 0, which makes the creature and its attackers vulnerable.
		// Because the opening runs this set-up twice, the watch is registered twice as well.
		lines.push_back("RegisterPlayerNearWaypoint(0, " + Id("WP_THORNEL_SPAWN_1") + ", 14)");
		return lines;
	}

	// The opening cinematic, the line 1610 answered with the given length.
	Lines OpeningCinematic(uint32_t length1610)
	{
		// Offsets into the cinematic company. PlayOpening has a lambda of the same name that
		// returns the ids of the play company instead.
		auto hero = [](int index)
		{ return CinematicCompany + uint32_t(index); };
		const uint32_t corvane = hero(Corvane), taverel = hero(Taverel), dorrak = hero(Dorrak);
		Lines lines = {PrepareSound("3.0, 0.6, 0.3, 0.2, 1.0, 0.6, 0.4"), "MusicClearPlaylist()", "MusicAddToPlaylist(64)", "MusicAddToPlaylist(2)", "MusicStartMusic()", "CameraEnable()", "CameraFollowUnit(" + N(dorrak) + ", 0.0)", "UnitGroupClear()"};
		// Neither this order nor the walking order below is the creation order, so looping over
		// Company would give a different trace.
		for (int index : {Corvane, Taverel, Dorrak, Tobbin, Pellow, Brisk, Nimble, Halvard})
			lines.push_back("UnitGroupAddUnit(" + N(hero(index)) + ")");
		lines.push_back("UnitGroupMoveWaypoint(" + Id("WP_BANDREN_1") + ", true, false, false, true)");
		// The first move of the group starts a new path and these four extend it, which shows in
		// the third flag.
		for (int n = 2; n <= 5; ++n)
			lines.push_back("UnitGroupMoveWaypoint(" + Id("WP_BANDREN_" + I(n)) + ", true, false, true, true)");
		lines.push_back("CinematicBegin(1.0, true)");
		Add(lines, Show("Left", 25, corvane));
		Add(lines, Waiting(25, 1000));
		Add(lines, Show("Right", 5, taverel));
		Add(lines, Hide("Left"));
		Add(lines, Waiting(5, 1600));
		Add(lines, Show("Left", 25, corvane));
		Add(lines, Hide("Right"));
		Add(lines, Waiting(25, 1010));
		Add(lines, Hide("Left"));
		lines.push_back(Camera("CWP_OPEN_CIN_SHOT_2"));
		const int walk[] = {Corvane, Dorrak, Taverel, Tobbin, Pellow, Brisk, Nimble, Halvard};
		// Each hero is first put on its _2 waypoint and then sent to its starting place. All eight
		// are placed before the first one moves.
		for (int index : walk)
			lines.push_back("UnitSetWaypoint(" + N(hero(index)) + ", " + Id(std::string("WP_CIN_") + Company[index].name + "_2") + ", false)");
		for (int index : walk)
			Add(lines, {Move(hero(index), (std::string("WP_") + Company[index].name).c_str()), "UnitStandGround(" + N(hero(index)) + ", false, true)"});
		lines.push_back("WaitGameTime(5.0)");
		Add(lines, Show("Left", 25, corvane));
		Add(lines, Waiting(25, 1020, corvane, 7));
		// Players 0 and 1 are neutral from here until just before the cinematic ends, where the
		// same pair of calls turns it off.
		Add(lines, {"SetPlayerNeutralOn(0, 1)", "SetPlayerNeutralOn(1, 0)"});
		// Starts at WP_CIN_ORC_2, so orc number i, counted from 0, stands at waypoint i + 2. The
		// knights use the same sum to appear next to their orcs.
		for (int n = 2; n <= 8; ++n)
		{
			lines.push_back(Create(22, 1, "WP_CIN_ORC_" + I(n)));
			lines.push_back(Move(Last(), "WP_TOBBIN", "false, false, false, false"));
		}
		for (int i = 0; i < 7; ++i)
			lines.push_back("UnitSetHealth(" + N(CinematicOrcs + uint32_t(i)) + ", 1)");
		Add(lines, Show("Right", 14, dorrak));
		Add(lines, Hide("Left"));
		// Not built with Waiting, because here the portraits change between the line and its
		// half-second pause.
		Add(lines, {"WaitGameTime(1.0)", Anim(dorrak, 6), "DialoguePlayLine(14, 1280, true, 2000, -1, -1, -1, true) -> 2000"});
		Add(lines, Show("Left", 5, taverel));
		Add(lines, Hide("Right"));
		Add(lines, {"WaitSystemTime(0.5)", "UnitEnableGlobalUnitDamage(true)"});
		// Knight i appears at the waypoint of orc i and attacks that orc: 1023 attacks 1016, and
		// so on up to 1029 and 1022.
		for (int i = 0; i < 7; ++i)
		{
			lines.push_back(Create(3, 0, "WP_CIN_ORC_" + I(i + 2)));
			lines.push_back("UnitAttackUnit(" + N(Last()) + ", " + N(CinematicOrcs + uint32_t(i)) + ", false)");
		}
		// However long the line, the fight lasts 6 s.
		const float spoken = float(length1610) / 1000.0f;
		Add(lines, {Anim(taverel, 7), Timed(5, 1610, 1000, length1610), "WaitSystemTime(" + F(spoken) + ")"});
		Add(lines, Hide("Left"));
		// A line of 3000 ms gives waits of 3 s and 3 s. One of 8000 ms gives a single wait of 8 s
		// and no second call at all, not a wait of zero.
		if (spoken < 6.0f)
			lines.push_back("WaitSystemTime(" + F(6.0f - spoken) + ")");
		// Sent for each orc whatever the fight has done, so the scene goes on the same way every
		// time.
		for (int i = 0; i < 7; ++i)
			lines.push_back("UnitKill(" + N(CinematicOrcs + uint32_t(i)) + ")");
		for (int i = 0; i < 7; ++i)
			lines.push_back(Move(CinematicKnights + uint32_t(i), ("WP_ELVEN_KNIGHT_GO_" + I(i + 1)).c_str(), "false, false, false, true"));
		// The leader must be created here, after the orcs and knights, or KnightLeader would name
		// another unit.
		Add(lines, {Camera("CWP_OPEN_CIN_SHOT_3"), Create(3, 0, "WP_ELVEN_KNIGHT_SPAWN"), Move(KnightLeader, "WP_ELVEN_KNIGHT_GO", "false, false, false, true"), "WaitGameTime(4.0)"});
		for (int index : {Taverel, Corvane, Dorrak, Halvard, Tobbin, Pellow, Brisk, Nimble})
			lines.push_back("UnitFaceUnit(" + N(hero(index)) + ", " + N(KnightLeader) + ", true)");
		for (int i = 0; i < 7; ++i)
			lines.push_back("UnitFaceUnit(" + N(CinematicKnights + uint32_t(i)) + ", " + N(KnightLeader) + ", true)");
		// The loop of animation 35 is ended after the cinematic by playing the same animation once
		// on each of these seven knights.
		for (int i = 0; i < 7; ++i)
			lines.push_back("UnitPlayAnimationLooped(" + N(CinematicKnights + uint32_t(i)) + ", 35, 0)");

		const uint32_t leader = KnightLeader;
		Add(lines, Show("Left", 8, leader));
		auto speak = [&](uint32_t actor, uint32_t line, int animation)
		{
			// Chooses the animated unit from the actor: 8 is the leader, 25 is Corvane, and any
			// other actor counts as Taverel. A further speaker would need a case of its own.
			const uint32_t unit = actor == 8 ? leader : actor == 25 ? corvane
																	: taverel;
			Add(lines, Waiting(actor, line, unit, animation));
		};
		// Changes speaker: the new portrait fades in on the left before the right one fades out.
		// The right lambda below mirrors it.
		auto left = [&](uint32_t actor, uint32_t unit)
		{
			Add(lines, Show("Left", actor, unit));
			Add(lines, Hide("Right"));
		};
		auto right = [&](uint32_t actor, uint32_t unit)
		{
			Add(lines, Show("Right", actor, unit));
			Add(lines, Hide("Left"));
		};
		speak(8, 4200, 95);
		speak(8, 4210, 6);
		right(25, corvane);
		speak(25, 1030, 95);
		speak(25, 1040, 6);
		left(8, leader);
		speak(8, 4220, 6);
		speak(8, 4240, 7);
		lines.push_back(Camera("CWP_OPEN_CIN_SHOT_4"));
		speak(8, 4250, 6);
		speak(8, 4260, 7);
		lines.push_back(Camera("CWP_OPEN_CIN_SHOT_5"));
		speak(8, 4270, 95);
		speak(8, 4280, 95);
		lines.push_back(Camera("CWP_OPEN_CIN_SHOT_3"));
		speak(8, 4290, 7);
		speak(8, 4300, 7);
		speak(8, 4360, 7);
		right(25, corvane);
		speak(25, 1050, 95);
		left(5, taverel);
		speak(5, 1650, 95);
		lines.push_back(Camera("CWP_THORNEL_CIN_SHOT_1"));
		// Animation -1 means none: the camera is at the creature for these two lines, and Taverel
		// is not animated.
		speak(5, 1660, -1);
		speak(5, 1670, -1);
		lines.push_back(Camera("CWP_OPEN_CIN_SHOT_2"));
		speak(5, 1690, 6);
		right(25, corvane);
		speak(25, 1060, 95);
		speak(25, 1070, 6);
		Add(lines, Hide("Right"));
		Add(lines, {"SetPlayerNeutralOff(0, 1)", "SetPlayerNeutralOff(1, 0)", "CinematicEnd(1.0)"});
		for (int i = 0; i < 7; ++i)
			lines.push_back("UnitPlayAnimationOnce(" + N(CinematicKnights + uint32_t(i)) + ", 35, 0)");
		return lines;
	}

	Lines PlayOpening(uint32_t length1610)
	{
		// The first creature and its attackers exist already at this point, which is why the
		// cinematic company starts at 1008.
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)"};
		for (const HeroNames& hero : Company)
			lines.push_back(Create(hero.type, 0, std::string("WP_CIN_") + hero.name));
		Add(lines, OpeningCinematic(length1610));
		// Removes the cinematic units and the first creature with its attackers. What the player
		// needs is created again below with new ids, so an id kept from before this line would be
		// stale.
		lines.push_back("DeleteAllUnits()");
		Add(lines, SetUpThornel());
		for (const HeroNames& hero : Company)
			lines.push_back(Create(hero.type, 0, std::string("WP_") + hero.name));
		auto hero = [](int index)
		{ return PlayCompany + uint32_t(index); };
		// Five of the eight heroes get a portrait, in an order of its own.
		for (int index : {Tobbin, Taverel, Dorrak, Corvane, Halvard})
			lines.push_back("UnitAddToGlobalHeroPortrait(" + N(hero(index)) + ")");
		lines.push_back(Create(3, 0, "WP_ELVEN_KNIGHT_GO"));
		for (int i = 1; i <= 4; ++i)
			lines.push_back(Create(3, 0, "WP_ELVEN_KNIGHT_GO_" + I(i)));
		lines.push_back(Create(37, 0, "WP_WORKER_1"));
		// The first worker stands at WP_WORKER_1 and the other four share WP_WORKER_2.
		for (int i = 0; i < 4; ++i)
			lines.push_back(Create(37, 0, "WP_WORKER_2"));
		const std::string first = N(PlayKnights);
		Add(lines, {"UnitFaceUnit(" + first + ", " + N(hero(Corvane)) + ", false)", "UnitFaceUnit(" + N(hero(Corvane)) + ", " + first + ", false)"});
		for (int index : {Taverel, Dorrak, Halvard, Tobbin, Pellow, Brisk, Nimble})
			lines.push_back("UnitFaceUnit(" + N(hero(index)) + ", " + first + ", false)");
		// Of the five workers just the first and the last are turned towards the first knight.
		Add(lines, {"UnitFaceUnit(" + N(Workers) + ", " + first + ", false)", "UnitFaceUnit(" + N(Workers + 4) + ", " + first + ", false)"});
		for (uint32_t i = 1; i <= 4; ++i)
			lines.push_back("UnitFaceUnit(" + N(PlayKnights + 1) + ", " + N(PlayKnights + i) + ", false)");
		const struct
		{
			int count;
			uint32_t type;
			const char* at;
		} guards[] = {
			{5, 22, "WP_ORC_TREE_GUARDS_1"},
			{4, 21, "WP_ORC_TREE_GUARDS_2"},
			{2, 28, "WP_ORC_TREE_GUARDS_1"},
			{1, 52, "WP_ORC_TREE_GUARDS_2"},
			{5, 22, "WP_ORC_TREE_GUARDS_3"},
			{4, 21, "WP_ORC_TREE_GUARDS_4"},
			{2, 28, "WP_ORC_TREE_GUARDS_3"},
			{1, 52, "WP_ORC_TREE_GUARDS_4"},
			{5, 22, "WP_MIDDLE_GUARDS"},
			{4, 21, "WP_MIDDLE_GUARDS"},
			{2, 28, "WP_MIDDLE_GUARDS"},
			{1, 52, "WP_MIDDLE_GUARDS"},
		};
		// Row by row in table order. The twelve rows make 36 units, the step from Guards to Crews.
		for (const auto& row : guards)
			for (int i = 0; i < row.count; ++i)
				lines.push_back(Create(row.type, 1, row.at));
		// Timers 16, 25, 26, 27 and 21 show hints and 17 is the resume step. They count from the
		// end of the opening, so the length of the cinematic does not shift them against each
		// other.
		Add(lines,
			{
				"AddNewMainObjective(755, false)",
				"SetObjectiveDescriptionID(755, 758)",
				"AddNewChildObjective(755, 1184, false)",
				"AddNewChildObjective(755, 1185, false)",
				"AddNewChildObjective(755, 1186, false)",
				"SetObjectiveDescriptionID(1186, 1187)",
				"AddMinimapMarker(" + Id("WP_TREE_1") + ", 1)",
				"AddMinimapMarker(" + Id("WP_TREE_2") + ", 1)",
				"AddNewMainObjective(759, false)",
				"SetObjectiveDescriptionID(759, 760)",
				"SetObjectiveType(759, 0)",
				"SetObjectiveWaypoint(759, " + Id("WP_THORNEL_SPAWN_1") + ")",
				"CinematicFadeInAfterCinematic(1.0)",
				Timer(16, 50.0f),
				Timer(26, 60.0f),
				Timer(25, 120.0f),
				Timer(27, 20.0f),
				Timer(17, 1.1f),
				Timer(21, 300.0f),
			});
		return lines;
	}

	Lines RegisterMissionEvents() const
	{
		const std::string tree1 = Id("OBJECT_TREE_1"), tree2 = Id("OBJECT_TREE_2");
		// Timers 4, 5 and 6 send the raiders, and timer 8 is the first tick of the attack clock.
		// The three drawn timers come just before these calls and the crews just after them.
		Lines lines = {
			Timer(4, 240.0f),
			Timer(5, 480.0f),
			Timer(6, 720.0f),
			"RegisterEverythingDead(0)",
			Timer(8, 60.0f),
			"RegisterPlayerGainedPlaceOfPowerAtObject(0, " + tree1 + ")",
			"RegisterPlayerGainedPlaceOfPowerAtObject(0, " + tree2 + ")",
			"EnableAIFighting(3, true)",
			"RegisterNumBuildingsNearWaypoint(0, 0, " + Id("WP_BASE_COUNT") + ", 75.0, 0, -1)",
			"RegisterNumUnitsOnSide(0, 1, 0, 0, 20)",
		};
		// The mission asks about each type before it watches for it. The host answers false here,
		// so each of the thirty is registered.
		for (uint32_t type : BattleGearHintOrder)
			Add(lines, {"PlayerHasPlayerPurchasedBattleGear(0, " + N(type) + ") -> false", "RegisterBattleGearLearned(0, " + N(type) + ")"});
		Add(lines, {"RegisterObjectInLOS(" + tree1 + ", 0)", "RegisterObjectInLOS(" + tree2 + ", 0)", "RegisterPlayerNearWaypoint(0, " + Id("WP_ORC_TREE_GUARDS_2") + ", 5)"});
		return lines;
	}

	// The crews of timer 0, each site free for its post.
	Lines DeployChokeCrews()
	{
		// The three crews are all created before the first site is looked at. That gives the
		// placers the ids 1097, 1102 and 1107 whatever the sites hold.
		Lines lines = {"ResourceSetFood(1, 10000)", "ResourceSetOre(1, 10000)"};
		for (const RouteNames& route : Routes)
		{
			// Both guards of a crew are told to guard builder A, so its id is kept before the
			// later units move the counter on.
			const uint32_t builderA = next;
			Add(lines, {Create(40, 1, route.spawn), Create(40, 1, route.spawn), Create(22, 1, route.spawn), "UnitGuardUnit(" + N(Last()) + ", " + N(builderA) + ", true, false)", Create(22, 1, route.spawn), "UnitGuardUnit(" + N(Last()) + ", " + N(builderA) + ", true, false)", Create(50, 1, route.spawn)});
		}
		for (int r = 0; r < 3; ++r)
		{
			const std::string site = Id(Routes[r].site);
			// Both counts must be zero before a post is ordered. The mission then watches the site
			// for a building of player 1, its own post, and for one of player 0, and sends the
			// placer last.
			Add(lines, {"BuildingGetNumBuildingsNearWaypoint(0, " + site + ", 2.0, &0)", "BuildingGetNumBuildingsNearWaypoint(1, " + site + ", 2.0, &0)"});
			Add(lines, {"RegisterNumBuildingsNearWaypoint(1, 1, " + site + ", 2.0, 4, -1)", "RegisterNumBuildingsNearWaypoint(1, 0, " + site + ", 2.0, 4, -1)", "UnitPlaceWarpost(" + N(CrewMember(r + 1, 4)) + ", " + site + ", 1.0, true, false, true)"});
		}
		return lines;
	}

	// A route party as SendRouteParty makes it, drawing its size from the generator.
	Lines RouteParty(L_Random& random, int route, int composition)
	{
		const RouteNames& names = Routes[route - 1];
		// Routes 1, 2 and 3 belong to players 4, 5 and 6. Player 3 is left to the tree parties.
		const uint32_t player = uint32_t(3 + route);
		const uint32_t party = next;
		Lines lines = {Party(player)};
		// Callers pass the route as a drawn argument, and arguments are evaluated before the body
		// runs, so the route is drawn before the size, as the mission does it.
		const int n = composition < 2 ? random.RangeInt(2, 3) : random.RangeInt(10, 10);
		// Half of the party is type X, half type Y, and an odd unit is type Z. Two units give 1,
		// 1, 0, three give 1, 1, 1 and ten give 5, 5, 0, so the third type appears only in parties
		// of three.
		const int counts[3] = {n / 2, n / 2, n - 2 * (n / 2)};
		for (int kind = 0; kind < 3; ++kind)
			for (int i = 0; i < counts[kind]; ++i)
				Add(lines, {Create(PartyTypes[route - 1][composition][kind], player, names.spawn), "AddUnitToWarParty(" + N(player) + ", " + N(party) + ", " + N(Last()) + ")"});
		const std::string p = N(player) + ", " + N(party) + ", ";
		// The party is deployed at the end of its route first and then given the three legs. Just
		// the first leg has false as its last flag.
		Add(lines, {"DeployWarPartyToWayPoint(" + p + Id(names.c) + ")", "AIWarPartyMoveToWaypoint(" + p + Id(names.a) + ", true, true, false)", "AIWarPartyMoveToWaypoint(" + p + Id(names.b) + ", true, true, true)", "AIWarPartyMoveToWaypoint(" + p + Id(names.c) + ", true, true, true)"});
		return lines;
	}

	// A tree party of player 3 from the tree's spawn, with the tick count it seeds from.
	Lines TreeParty(int tree, uint32_t seed, bool held)
	{
		// Each tree party has a generator of its own, so it neither uses nor disturbs the draws of
		// the attack clock.
		Seeded random(seed);
		// Three draws in this order, even where the range holds a single number. The party has
		// three or four units, as only the second count varies.
		const int a = random.RangeInt(1, 1), b = random.RangeInt(1, 2), c = random.RangeInt(1, 1);
		// Tree 1 is attacked from route 1's spawn and tree 2 from route 2's.
		const char* spawn = Routes[tree - 1].spawn;
		const std::string object = Id("OBJECT_TREE_" + I(tree));
		const uint32_t party = next;
		Lines lines = {Party(3)};
		for (const auto& [count, type] : {std::pair{a, 49u}, std::pair{b, 49u}, std::pair{c, 22u}})
			for (int i = 0; i < count; ++i)
				Add(lines, {Create(type, 3, spawn), "AddUnitToWarParty(3, " + N(party) + ", " + N(Last()) + ")"});
		Add(lines, {"DeployWarPartyToObject(3, " + N(party) + ", " + object + ")", "AIWarPartyGuardObject(3, " + N(party) + ", " + object + ", false, true, true)"});
		// A held tree arms timer 19 or 20 for its next party, after a fourth draw from the same
		// generator. For a tree that is not held no timer is set, and the chain of parties ends.
		if (held)
			lines.push_back(Timer(uint32_t(18 + tree), random.RangeFloat(20.0f, 30.0f)));
		return lines;
	}

	Lines GatherWatch() const
	{
		return {"RegisterNumUnitsNearWaypoint(10, 1, " + Id("WP_GATHER_EAST") + ", 10.0, 0, 4, -1)",
			"RegisterNumUnitsNearWaypoint(10, 1, " + Id("WP_GATHER_WEST") + ", 10.0, 0, 4, -1)"};
	}
	static Lines Defeat()
	{
		// Saving is off while the narrator speaks and the game is ended, and on again afterwards.
		return {"EnableSaveLoad(false)", "DialoguePlayLine(23, 1150, true, 8000, -1, -1, -1, true) -> 2000", "EndGame(false)", "EnableSaveLoad(true)"};
	}

	// Stage 3 of the clock, its first tick just past (two stages of ten ticks and the pauses after
	// them); routes 1 and 2 have their posts and route 2's tower is begun; player 0 came near the
	// creature, attackers 2 and 5 are dead; tree 1 is held and player 0's base is gone.
	void DriveIntoStage3()
	{
		// The clock's first tick falls at 60 s, nine more follow at 15 s, and 240 s lead to the
		// next stage. Two such stages put the first tick of stage 3 at 810 s. StartMission has
		// already used 1.1 s, and half a second is added to be past it: 809.4 s in all.
		host->Advance(60.0f + 9 * 15.0f + 240.0f + 9 * 15.0f + 240.0f - 1.1f + 0.5f);
		// Both calls ask for the same armed event. The first answers the watch at route 1's site
		// and the second the one at route 2's.
		ASSERT_TRUE(host->FireArmed(41, 1));
		ASSERT_TRUE(host->FireArmed(41, 1));
		// Makes the next count report the post that builder A needs to find before a tower is
		// begun.
		host->RespondOnce("BuildingGetNumBuildingsNearWaypoint", {1});
		host->Trace().Clear();
		ASSERT_TRUE(host->FireArmed(38, CrewMember(2, 0)));
		const Lines tower = TakeCalls();
		// The first call is that count and the second creates the tower. Raiders and parties have
		// used an unknown number of ids by now, so the tower's id is read from the trace and not
		// taken from next.
		ASSERT_GE(tower.size(), 2u);
		const size_t arrow = tower[1].rfind("-> ");
		ASSERT_NE(arrow, std::string::npos) << tower[1];
		stage3Tower = uint32_t(std::stoul(tower[1].substr(arrow + 3)));
		ASSERT_TRUE(host->FireArmed(28, 0));
		// Sent raw, so no unit has to die in the world. Two deaths of seven leave the creature
		// captive and give the saved flags a pattern that shows their order.
		host->FireRaw(5, Attacker(2), 0);
		host->FireRaw(5, Attacker(5), 0);
		host->FireRaw(67, 0, Num("OBJECT_TREE_1"));
		host->FireRaw(41, 0, Num("WP_BASE_COUNT"));
		host->Trace().Clear();
	}

	// Mirrors the host's counter and must be moved for whatever the host creates. After time has
	// been advanced past raiders or parties it is out of step until it is set again.
	uint32_t next = FirstCreatedId;
	// Filled by DriveIntoStage3 for the comparison of the saved crew fields.
	uint32_t stage3Tower = None;
};

// If Setup armed a second trigger the list would have two entries, so a stray watch is caught even
// though it would also show in the trace.
TEST_F(SylvarethPluginTest, SetupIsExactAndArmsOnlyTheStartTimer)
{
	host->Setup();
	ExpectExact(Take(), ExpectedSetup());
	ASSERT_EQ(host->Triggers().Pending().size(), 1u);
	EXPECT_EQ(host->Triggers().Pending()[0].armedBy, "RegisterCountdownGameTimer(0, 0.1)");
}

// Timer 0 as one exact trace, the schedule drawn from the generator seeded in Setup; the waits
// after line 1610 add up to at least 6 s whether the line is short or long.
TEST_F(SylvarethPluginTest, TimerZeroIsExactAndTheFightAfterLine1610LastsSixSeconds)
{
	// One length below the six seconds of the fight and one above, to take both branches of the
	// extra wait.
	for (uint32_t length : {3000u, 8000u})
	{
		SCOPED_TRACE(length);
		StartHost();
		host->SetTickCount(SetupSeed);
		host->Setup();
		host->Trace().Clear();
		host->RespondWith("DialoguePlayLine", [length](ScriptCall& call)
			{
				if (call.UnsignedArgument(1) == 1610)
					call.SetResult(length); });
		// The host is new in each round, so the model of its counter has to start again as well.
		next = FirstCreatedId;
		host->Advance(0.1f);

		Seeded random(SetupSeed);
		Lines expected = {"@Event(0, 0, 0)"};
		Add(expected, SetUpThornel());
		Add(expected, PlayOpening(length));
		// Drawn in timer order, after the opening and before the events are registered. These are
		// the first three draws from Setup's generator, which the attack clock test has to skip.
		for (uint32_t timer : {1u, 2u, 3u})
		{
			const float low[] = {180.0f, 480.0f, 720.0f}, high[] = {300.0f, 600.0f, 900.0f};
			expected.push_back(Timer(timer, random.RangeFloat(low[timer - 1], high[timer - 1])));
		}
		Add(expected, RegisterMissionEvents());
		Add(expected, DeployChokeCrews());
		ExpectExact(Take(), expected);
		// Ties the trace to the id constants: a unit added to the opening shows up here, and the
		// constants then need the same change.
		EXPECT_EQ(next, AfterTimer0);

		// The resume step highlights the main objective; the goals were drawn without a draw.
		host->ClearResponses();
		host->Advance(1.1f);
		Lines resume = {"@Event(0, 17, 0)", "SetCurrentHighlightedObjective(755)", "PopObjectivesScreen()", "CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
		Add(resume, Music2());
		ExpectExact(Take(), resume);
		// The ids saved must be those of the second creature and of the Taverel made for play, not
		// of the units deleted after the cinematic.
		const Decoded fields = SavedNow(SavedFields);
		for (int stage = 1; stage <= 5; ++stage)
			EXPECT_EQ(fields.at("StageGoal" + I(stage)), std::vector<uint32_t>{stage < 5 ? 10u : 12u});
		EXPECT_EQ(fields.at("TaverelId"), std::vector<uint32_t>{TaverelUnit()});
		EXPECT_EQ(fields.at("ThornelId"), std::vector<uint32_t>{Thornel});
	}
}

// Sends the cases one after another into the same mission, so state carries over. A new case has
// to fit what the earlier ones have already changed, such as player 0's defeat or the loss of its
// base.
TEST_F(SylvarethPluginTest, EachRowOfTheDispatchTable)
{
	StartMission();
	const uint32_t tree1 = Num("OBJECT_TREE_1"), tree2 = Num("OBJECT_TREE_2");
	const uint32_t builderA2 = CrewMember(2, 0), builderB1 = CrewMember(1, 1), placer3 = CrewMember(3, 4);
	// One event with its two parameters and the exact calls it must cause. An empty list says that
	// the event has to be ignored.
	struct Case
	{
		const char* name;
		int code;
		uint32_t p1, p2;
		Lines calls;
	};
	// StartMission has already run the first resume step, which used up the pending objective.
	// What remains is the sound levels and the music.
	Lines resume = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music2());
	const std::string spawn1 = Id("WP_ENEMY_SPAWN_1"), spawn2 = Id("WP_ENEMY_SPAWN_2"), spawn3 = Id("WP_ENEMY_SPAWN_3");
	const Case cases[] = {
		{"0: timers 1, 2, 3 and 7 have no step", 0, 7, 0, {}},
		{"0: a timer of no step", 0, 99, 0, {}},
		{"0: hint of unit 16", 0, 16, 0, {"AddNewUnitHint(16)"}},
		{"0: the resume step with nothing pending", 0, 17, 0, resume},
		{"0: hint of the creature", 0, 18, 0, {"AddNewUnitHint(53)"}},
		{"0: hint 1197, then 1217 in 180 s", 0, 21, 0, {"AddHintText(1197)", Timer(23, 180.0f)}},
		{"0: hint of the last stage", 0, 22, 0, {"AddHintText(1214)"}},
		{"0: the later hint", 0, 23, 0, {"AddHintText(1217)"}},
		{"0: the restore timer", 0, 24, 0, Music2()},
		{"0: gear 12", 0, 25, 0, {"AddNewBattleGearHint(12)"}},
		{"0: gear 41", 0, 26, 0, {"AddNewBattleGearHint(41)"}},
		{"0: hint of unit 12", 0, 27, 0, {"AddNewUnitHint(12)"}},
		{"1: no system timers", 1, 24, 0, {}},
		{"5: a unit nobody watches", 5, 5, 0, {}},
		{"5: the none id", 5, None, 0, {}},
		{"24: another player's defeat", 24, 1, 0, {}},
		{"24: player 0 loses", 24, 0, 0, Defeat()},
		{"28: another player at the creature", 28, 1, Num("WP_THORNEL_SPAWN_1"), {}},
		{"28: player 0 at the tree guards", 28, 0, Num("WP_ORC_TREE_GUARDS_2"), {"PlayerRevealLOSAtPosition(0, 26.0, 183.0, 0.0, 5, true)"}},
		{"28: player 0 elsewhere", 28, 0, Num("WP_TREE_1"), {}},
		{"38: builder B of route 1 home", 38, builderB1, Num("WP_ENEMY_SPAWN_1"), {"UnitDelete(" + N(builderB1) + ")"}},
		{"38: post placer of route 3 home", 38, placer3, Num("WP_ENEMY_SPAWN_3"), {"UnitDelete(" + N(placer3) + ")"}},
		{"38: a crew member at another route's spawn", 38, builderA2, Num("WP_ENEMY_SPAWN_1"), {}},
		{"38: a guard is never deleted", 38, CrewMember(1, 2), Num("WP_ENEMY_SPAWN_1"), {}},
		{"38: the none id", 38, None, Num("WP_ENEMY_SPAWN_1"), {}},
		{"40: the west gathering", 40, Num("WP_GATHER_WEST"), Num("WP_GATHER_WEST"), {"UnitMoveAllUnitsInRadiusWaypoint(1, " + Id("WP_GATHER_WEST") + ", 15.0, " + Id("WP_ENEMY_PATH_1_B") + ", true, false)"}},
		{"40: the east gathering", 40, Num("WP_GATHER_EAST"), Num("WP_GATHER_EAST"), {"UnitMoveAllUnitsInRadiusWaypoint(1, " + Id("WP_GATHER_EAST") + ", 15.0, " + Id("WP_ENEMY_PATH_3_C") + ", true, false)"}},
		{"40: another waypoint", 40, Num("WP_TREE_1"), Num("WP_TREE_1"), {}},
		{"41: player 0 at route 2's site (the copied slot)", 41, 0, Num("WP_ENEMY_PATH_2_B"), {Move(CrewMember(2, 4), "WP_ENEMY_SPAWN_2")}},
		{"41: player 3 at route 1's site", 41, 3, Num("WP_CHOKE_1_WARPOST"), {}},
		{"41: player 1 at the base count", 41, 1, Num("WP_BASE_COUNT"), {}},
		{"41: player 0's base gone", 41, 0, Num("WP_BASE_COUNT"), {}},
		{"43: the side empty", 43, 0, 0, {"AddNewUnitHint(20)"}},
		{"43: another count", 43, 0, 1, {}},
		{"67: another player takes a tree", 67, 3, tree1, {}},
		{"67: player 0 takes another object", 67, 0, Num("WP_TREE_1"), {}},
		{"69: another player loses a tree", 69, 3, tree2, {}},
		{"72: a building that is no tower", 72, 5, 0, {}},
		{"72: the none id", 72, None, 0, {}},
		{"73: tree 1 out of sight", 73, tree1, 0, {"PlayerIsObjectInLOS(0, " + N(tree1) + ") -> false", "RegisterObjectInLOS(" + N(tree1) + ", 0)"}},
		{"76: player 0 learned gear", 76, 0, 13, {"AddNewBattleGearHint(13)"}},
		{"76: another player learned gear", 76, 1, 13, {}},
		{"105: another time remaining", 105, 40000, 0, {}},
		{"a code this mission does not handle", 23, 0, 0, {}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Delivers the event whether or not anything is armed for it, so cases for other players
		// and unknown ids can be tried as well.
		host->FireRaw(c.code, c.p1, c.p2);
		ExpectExact(TakeCalls(), c.calls);
	}

	// Trees in sight complete their objectives; for another player they only stop being watched.
	host->Respond("PlayerIsObjectInLOS", {1});
	const struct
	{
		uint32_t object, player;
		Lines calls;
	} seen[] = {
		{tree1, 0, {"MarkObjectiveAsComplete(1184)"}},
		{tree2, 0, {"MarkObjectiveAsComplete(1185)"}},
		{tree1, 3, {}},
		{5, 0, {}},
	};
	for (const auto& c : seen)
	{
		host->FireRaw(73, c.object, c.player);
		Lines calls = {"PlayerIsObjectInLOS(" + N(c.player) + ", " + N(c.object) + ") -> true"};
		Add(calls, c.calls);
		ExpectExact(TakeCalls(), calls);
	}
}

// Raiders walk their route, or attack at once once player 0's base is gone.
TEST_F(SylvarethPluginTest, RaidersWalkTheirRoutesUntilTheBaseIsGone)
{
	StartMission();
	// The base stays gone once it is reported, so the false round has to come first.
	for (bool baseGone : {false, true})
	{
		SCOPED_TRACE(baseGone);
		if (baseGone)
		{
			host->FireRaw(41, 0, Num("WP_BASE_COUNT"));
			Take();
		}
		// Timer 4 and timer 6 run the same step, so the difference between the two rounds comes
		// from the base alone.
		host->FireRaw(0, baseGone ? 6 : 4, 0);
		Lines expected;
		for (const RouteNames& route : Routes)
		{
			expected.push_back(Create(52, 1, route.spawn));
			// One unit of type 52 per route. It either gets three legs, the second and third added
			// to the first, or a single order against player 0.
			if (baseGone)
				expected.push_back("UnitAttackPlayerUnit(" + N(Last()) + ", 0, false)");
			else
				Add(expected, {Move(Last(), route.a, "false, false, false, false"), Move(Last(), route.b, "false, false, true, false"), Move(Last(), route.c, "false, false, true, false")});
		}
		ExpectExact(TakeCalls(), expected);
	}
}

// The clock for a set tick count: 10, 10, 10, 10 and 12 parties, the last of each stage on its
// closing tick, one more tick after 1 s, then nothing; every delay, route and size drawn as a
// generator of the same seed draws them.
TEST_F(SylvarethPluginTest, TheAttackClockSendsItsPartiesDrawForDraw)
{
	StartMission();
	// Starts from the seed of Setup, because the clock goes on with the mission's own generator
	// and not with a new one.
	Seeded random(SetupSeed);
	// Only the number of draws matters here, so the range can be anything. Leaving one out would
	// shift each later delay, route and size.
	for (int i = 0; i < 3; ++i)
		random.RangeFloat(0.0f, 1.0f); // the schedule's three delays
	for (int stage = 1; stage <= 5; ++stage)
	{
		const StageRow& row = StageTable[stage - 1];
		for (int tick = 1; tick <= row.parties; ++tick)
		{
			SCOPED_TRACE(testing::Message() << "stage " << stage << " tick " << tick);
			// Fires the armed timer 8 at once, without waiting out its delay, so the raiders and
			// hints due in that time do not mix into the trace.
			ASSERT_TRUE(host->FireArmed(0, 8));
			Lines expected;
			// On a closing tick the fixed pause replaces the drawn delay, so the next draw is
			// already the route. The party is sent all the same.
			const bool closing = tick == row.parties;
			if (closing)
			{
				if (stage == 4)
					expected.push_back("AddHintText(1213)");
				expected.push_back(Timer(8, row.closing));
				if (stage == 1)
					expected.push_back(Timer(7, 60.0f));
			}
			else
				expected.push_back(Timer(8, random.RangeFloat(row.low, row.high)));
			// Stages 4 and 5 both register the two gathering watches on their first tick.
			if (tick == 1 && stage >= 4)
				Add(expected, GatherWatch());
			if (tick == 1 && stage == 5)
				expected.push_back(Timer(22, 70.0f));
			// Repeated on each tick of the last stage, not just on the first.
			if (stage == 5)
				Add(expected, {"EnableAIFighting(1, true)", "EnableAIFreeUnitDefense(1, true)"});
			Add(expected, RouteParty(random, random.RangeInt(1, 3), row.composition));
			ExpectExact(TakeCalls(), expected);
		}
	}
	// The 53rd tick only counts; nothing is armed after it.
	ASSERT_TRUE(host->FireArmed(0, 8));
	ExpectExact(TakeCalls(), {});
	EXPECT_FALSE(host->FireArmed(0, 8));
	const Decoded fields = SavedNow(SavedFields);
	EXPECT_EQ(fields.at("WaveStage"), std::vector<uint32_t>{6});
	EXPECT_EQ(fields.at("WaveTick"), std::vector<uint32_t>{1});
	// Timer 7 was armed at the end of stage 1 and has no step; timer 22 shows its hint.
	ASSERT_TRUE(host->FireArmed(0, 7));
	ASSERT_TRUE(host->FireArmed(0, 22));
	ExpectExact(TakeCalls(), {"AddHintText(1214)"});
}

// Posts, towers and the crews' way home, route by route.
TEST_F(SylvarethPluginTest, RouteCrewsPlantPostsRaiseTowersAndGoHome)
{
	// A site holding a building of player 0 or 1 at timer 0 gets no post, and no tower ever.
	StartHost();
	host->SetTickCount(SetupSeed);
	host->Setup();
	// Two answers per site, player 0 first. Route 1 has a building of player 0, route 2 has two of
	// player 1, and route 3 is free.
	host->RespondQueue("BuildingGetNumBuildingsNearWaypoint", {{1}, {0}, {0}, {2}, {0}, {0}});
	host->Advance(0.1f);
	Lines calls = TakeCalls();
	// Seven calls: two counts for route 2 and then the two counts, two watches and one order for
	// route 3.
	const Lines tail(calls.end() - 7, calls.end());
	const std::string site3 = Id("WP_CHOKE_2_WARPOST");
	ExpectExact(tail,
		{
			"BuildingGetNumBuildingsNearWaypoint(0, " + Id("WP_ENEMY_PATH_2_B") + ", 2.0, &0)",
			"BuildingGetNumBuildingsNearWaypoint(1, " + Id("WP_ENEMY_PATH_2_B") + ", 2.0, &2)",
			"BuildingGetNumBuildingsNearWaypoint(0, " + site3 + ", 2.0, &0)",
			"BuildingGetNumBuildingsNearWaypoint(1, " + site3 + ", 2.0, &0)",
			"RegisterNumBuildingsNearWaypoint(1, 1, " + site3 + ", 2.0, 4, -1)",
			"RegisterNumBuildingsNearWaypoint(1, 0, " + site3 + ", 2.0, 4, -1)",
			"UnitPlaceWarpost(" + N(CrewMember(3, 4)) + ", " + site3 + ", 1.0, true, false, true)",
		});
	// Route 1's second count stands directly before route 2's first, so nothing was registered or
	// ordered for route 1.
	EXPECT_EQ(calls[calls.size() - 8], "BuildingGetNumBuildingsNearWaypoint(1, " + Id("WP_CHOKE_1_WARPOST") + ", 2.0, &0)");
	Decoded fields = SavedNow(SavedFields);
	EXPECT_EQ(fields.at("Crew1WarpostPending"), std::vector<uint32_t>{0});
	EXPECT_EQ(fields.at("Crew2WarpostPending"), std::vector<uint32_t>{0});
	EXPECT_EQ(fields.at("Crew3WarpostPending"), std::vector<uint32_t>{1});
	// Only route 3 watches its site for the post.
	ASSERT_TRUE(host->FireArmed(41, 1));
	Take();
	EXPECT_FALSE(host->FireArmed(41, 1));

	// Every route's post stands; route 1's tower site is reached without a post, the others with.
	StartMission();
	for (int route = 1; route <= 3; ++route)
	{
		SCOPED_TRACE(route);
		const RouteNames& names = Routes[route - 1];
		const uint32_t builderA = CrewMember(route, 0), builderB = CrewMember(route, 1), placer = CrewMember(route, 4);
		// The watches fire in the order they were registered, which is route by route, so each
		// round of the loop gets its own site.
		ASSERT_TRUE(host->FireArmed(41, 1));
		ExpectExact(TakeCalls(), {Move(builderA, names.tower), Move(placer, names.spawn), "RegisterUnitNearWaypoint(" + N(placer) + ", " + Id(names.spawn) + ", 8)", "RegisterUnitNearWaypoint(" + N(builderA) + ", " + Id(names.tower) + ", 2)"});
		// Route 1 plays the case of a post that is gone by the time the builder arrives.
		const bool post = route != 1;
		host->RespondOnce("BuildingGetNumBuildingsNearWaypoint", {post ? 1.0 : 0.0});
		ASSERT_TRUE(host->FireArmed(38, builderA));
		const std::string count = "BuildingGetNumBuildingsNearWaypoint(1, " + Id(names.site) + ", 2.0, &" + (post ? "1" : "0") + ")";
		// Without a post builder A turns round and is watched at its spawn. Builder B gets no
		// order.
		if (!post)
		{
			ExpectExact(TakeCalls(), {count, Move(builderA, names.spawn), "RegisterUnitNearWaypoint(" + N(builderA) + ", " + Id(names.spawn) + ", 8)"});
			// The field is 0 before builder A reaches the site, so None shows that the mission has
			// recorded the missing tower.
			EXPECT_EQ(SavedNow(SavedFields).at("Crew1Tower"), std::vector<uint32_t>{None});
			continue;
		}
		// A building uses an id like a unit does, so the counter must move on for route 3 to be
		// right: route 2's tower is 1108 and route 3's 1109.
		const uint32_t tower = next++;
		ExpectExact(TakeCalls(),
			{
				count,
				"BuildingCreateBuildingAtWaypoint(7, 1, " + Id(names.tower) + ", 1.0, false, true) -> " + N(tower),
				"UnitConstructBuilding(" + N(builderA) + ", " + N(tower) + ", true, false, true)",
				"UnitConstructBuilding(" + N(builderB) + ", " + N(tower) + ", true, false, true)",
				"RegisterBuildingHasBeenFullyConstructed(" + N(tower) + ")",
			});
		// Finished: the guards garrison it and the builders go home; route 3's second builder
		// is watched within 5.
		ASSERT_TRUE(host->FireArmed(72, tower));
		const std::string radiusB = route == 3 ? "5" : "8";
		ExpectExact(TakeCalls(),
			{
				"UnitGarrisonBuilding(" + N(CrewMember(route, 2)) + ", " + N(tower) + ", false, false)",
				"UnitGarrisonBuilding(" + N(CrewMember(route, 3)) + ", " + N(tower) + ", false, false)",
				Move(builderA, names.spawn),
				Move(builderB, names.spawn),
				"RegisterUnitNearWaypoint(" + N(builderA) + ", " + Id(names.spawn) + ", 8)",
				"RegisterUnitNearWaypoint(" + N(builderB) + ", " + Id(names.spawn) + ", " + radiusB + ")",
			});
		// Home, each crew member is deleted.
		for (uint32_t member : {placer, builderA, builderB})
		{
			ASSERT_TRUE(host->FireArmed(38, member));
			ExpectExact(TakeCalls(), {"UnitDelete(" + N(member) + ")"});
		}
	}
	// Route 1's builder, sent home without a tower, is deleted there too.
	ASSERT_TRUE(host->FireArmed(38, CrewMember(1, 0)));
	ExpectExact(TakeCalls(), {"UnitDelete(" + N(CrewMember(1, 0)) + ")"});
	// Player 0 taking a site calls its post placer home with no watch.
	host->FireRaw(41, 0, Num("WP_CHOKE_1_WARPOST"));
	// Contrast with the placer's way home after its post is planted, where a watch at the spawn is
	// registered too.
	ExpectExact(TakeCalls(), {Move(CrewMember(1, 4), "WP_ENEMY_SPAWN_1")});
	EXPECT_EQ(SavedNow(SavedFields).at("Crew1WarpostPending"), std::vector<uint32_t>{0});
}

// The trees, step by step: hints, the hold timer and its watches, and the parties of player 3,
// each drawn from a generator seeded with the tick count of its moment.
TEST_F(SylvarethPluginTest, TreesHoldTimerAndTreeParties)
{
	StartMission();
	const std::string tree1 = Id("OBJECT_TREE_1"), tree2 = Id("OBJECT_TREE_2");
	// Entry 0 is unused, so that the index is the tree's number.
	const uint32_t object[3] = {0, Num("OBJECT_TREE_1"), Num("OBJECT_TREE_2")};
	uint32_t seed = 4100;
	// Reads seed and next at the moment it is called, so it has to run after the seed of its step
	// has been set.
	auto gained = [&](int tree, uint32_t hint, const Lines& holdTimer)
	{
		Lines lines = {"AddHintText(" + N(hint) + ")", "RegisterPlayerLostPlaceOfPowerAtObject(0, " + Id("OBJECT_TREE_" + I(tree)) + ")"};
		Add(lines, holdTimer);
		Add(lines, TreeParty(tree, seed, true));
		return lines;
	};
	// Losing a tree watches for it to be gained again and stops the script timer, even though the
	// other tree may still be held.
	auto lost = [&](int tree)
	{
		return Lines{"RegisterPlayerGainedPlaceOfPowerAtObject(0, " + Id("OBJECT_TREE_" + I(tree)) + ")", "TimerStopScriptTimer()", "AddHintText(1165)"};
	};
	// The first start also registers the two timer watches. A later start leaves them out while
	// they still stand, and after the assault has come it renews the watch at 50000 alone.
	const Lines firstStart = {"TimerStartScriptTimer(3)", "RegisterScriptTimerCompleted()", "RegisterScriptTimerHasSpecificTimeRemaining(50000)"};
	const Lines restart = {"TimerStartScriptTimer(3)"};
	const Lines rearmed = {"TimerStartScriptTimer(3)", "RegisterScriptTimerHasSpecificTimeRemaining(50000)"};
	// The expected calls are a function because they contain ids and draws that are known only
	// when the step's turn comes. Building them all beforehand would use the wrong seed and take
	// the ids too early.
	struct Step
	{
		const char* name;
		int code;
		uint32_t p1, p2;
		std::function<Lines()> calls;
	};
	// A single story: each step depends on the trees and flags left by the one before, so steps
	// cannot be moved or dropped on their own.
	const Step steps[] = {
		{"tree 1 taken alone", 67, 0, object[1], [&]
			{ return gained(1, 1163, {}); }},
		{"its next party", 0, 19, 0, [&]
			{ return TreeParty(1, seed, true); }},
		{"tree 2 taken: the hold timer starts", 67, 0, object[2], [&]
			{ return gained(2, 1164, firstStart); }},
		{"tree 1 lost", 69, 0, object[1], [&]
			{ return lost(1); }},
		{"a party for tree 1 not held is the last", 0, 19, 0, [&]
			{ return TreeParty(1, seed, false); }},
		{"so the next one stays home", 0, 19, 0, []
			{ return Lines{}; }},
		{"tree 1 retaken: the timer starts again, no watch again", 67, 0, object[1], [&]
			{ return gained(1, 1164, restart); }},
		{"the final assault", 105, 50000, 0, [&]
			{
				Lines lines;
				// Both trees are attacked, each by a party of 1 + 3 + 3 + 3 = 10 units. Nothing is
				// drawn, so the seed of this step does not matter.
				for (int tree : {1, 2})
				{
					const uint32_t party = next;
					lines.push_back(Party(3));
					for (const auto& [count, type] : {std::pair{1, 52u}, std::pair{3, 28u}, std::pair{3, 21u}, std::pair{3, 22u}})
						for (int i = 0; i < count; ++i)
							Add(lines, {Create(type, 3, Routes[tree - 1].spawn), "AddUnitToWarParty(3, " + N(party) + ", " + N(Last()) + ")"});
					const std::string t = tree == 1 ? tree1 : tree2;
					Add(lines, {"DeployWarPartyToObject(3, " + N(party) + ", " + t + ")", "AIWarPartyGuardObject(3, " + N(party) + ", " + t + ", false, true, true)"});
				}
				return lines;
			}},
		{"tree 2 lost", 69, 0, object[2], [&]
			{ return lost(2); }},
		{"tree 2 retaken: the 50000 watch again", 67, 0, object[2], [&]
			{ return gained(2, 1164, rearmed); }}};
	for (const Step& step : steps)
	{
		SCOPED_TRACE(step.name);
		seed += 17;
		// The host's tick count grows with its system time, so the helper subtracts the time
		// already passed. The subtraction may wrap, which unsigned arithmetic undoes when the host
		// adds the time again.
		SetTickNow(seed);
		host->FireRaw(step.code, step.p1, step.p2);
		ExpectExact(TakeCalls(), step.calls());
	}

	// An assault whose second party cannot be made leaves the next start without the watch.
	host->RespondQueue("CreateAssaultWarParty", {{7}, {double(None)}});
	host->FireRaw(105, 50000, 0);
	const Lines assault = TakeCalls();
	ASSERT_FALSE(assault.empty());
	EXPECT_EQ(assault.front(), "CreateAssaultWarParty(3, &7)");
	EXPECT_EQ(assault.back(), "CreateAssaultWarParty(3, &-1)");
	host->ClearResponses();
	host->FireRaw(69, 0, object[1]);
	Take();
	// The tree is lost and taken again with the other still held, so the hold timer starts once
	// more. It follows the hint and the new watch for losing the tree, hence index 2.
	host->FireRaw(67, 0, object[1]);
	const Lines retaken = TakeCalls();
	ASSERT_GE(retaken.size(), 3u);
	EXPECT_EQ(retaken[2], "TimerStartScriptTimer(3)");
	// In contrast to the retaking after the complete assault, the watch at 50000 is not registered
	// again, in line with FinalAssaultArmed being 0 below.
	EXPECT_EQ(std::count(retaken.begin(), retaken.end(), "RegisterScriptTimerHasSpecificTimeRemaining(50000)"), 0);
	const Decoded fields = SavedNow(SavedFields);
	EXPECT_EQ(fields.at("TreeHeld1"), std::vector<uint32_t>{1});
	EXPECT_EQ(fields.at("TreeHeld2"), std::vector<uint32_t>{1});
	EXPECT_EQ(fields.at("HoldTimerWatched"), std::vector<uint32_t>{1});
	EXPECT_EQ(fields.at("FinalAssaultArmed"), std::vector<uint32_t>{0});
}

// The creature: freed only alive and after all seven attackers died; dying first removes its
// marker and leaves the objective open.
TEST_F(SylvarethPluginTest, TheCreatureIsFreedOnlyAliveAfterItsSevenAttackers)
{
	StartMission();
	// Uses the watch at the creature's spawn. From here the fight can be lost as well as won,
	// because both sides are vulnerable.
	ASSERT_TRUE(host->FireArmed(28, 0));
	Lines near = {"UnitSetInvincible(" + N(Thornel) + ", false)"};
	for (int i = 1; i <= 7; ++i)
		near.push_back("UnitSetInvincible(" + N(Attacker(i)) + ", false)");
	Add(near, {"SetAllianceOn(0, 2)", "SetAllianceOn(2, 0)"});
	ExpectExact(TakeCalls(), near);
	// Each death makes the mission ask whether the creature lives, but six deaths change nothing
	// else.
	for (int i = 1; i <= 6; ++i)
	{
		host->FireRaw(5, Attacker(i), 0);
		ExpectExact(TakeCalls(), {"UnitIsUnitAlive(" + N(Thornel) + ") -> true"});
	}
	// The old creature of the first run is no longer watched.
	host->FireRaw(5, Thornel1, 0);
	ExpectExact(TakeCalls(), {});
	host->FireRaw(5, Attacker(7), 0);
	// The creature changes sides and its type is enabled before the short cinematic begins. The
	// objective, the hint and the technique follow after it, with timer 18 for the unit hint ten
	// seconds later.
	Lines freed = {
		"UnitIsUnitAlive(" + N(Thornel) + ") -> true",
		"UnitChangePlayer(" + N(Thornel) + ", 0)",
		"UnitSetTypeEnabled(53, true)",
		"CinematicFadeOutBeforeCinematic(1.0)",
		"WaitGameTime(1.0)",
		PrepareSound("3.0, 0.6, 0.3, 0.2, 1.0, 0.6, 0.4"),
		"MusicAddToPlaylist(63)",
		"MusicSetPlaylistNext()",
		"MusicStartMusic()",
		"CameraEnable()",
		Camera("CWP_THORNEL_CIN_SHOT_1"),
		"CinematicBegin(1.0, true)",
		"UnitFaceWaypoint(" + N(Thornel) + ", " + Id("WP_THORNEL_LOOK") + ", true)",
		"WaitGameTime(1.0)",
	};
	Add(freed, Show("Left", 5, TaverelUnit()));
	Add(freed, {Timed(5, 1750, 2000, 2000), "WaitSystemTime(1.4)", "SoundPlaySpeechFXEvent(4, 53, true, -1.0)", "WaitSystemTime(0.6)", "WaitGameTime(1.0)"});
	Add(freed, Hide("Left"));
	Add(freed, {"CinematicEnd(1.0)", "CinematicFadeInAfterCinematic(1.0)", Timer(17, 1.1f), "MarkObjectiveAsComplete(759)", "AddHintText(1162)", "PlayerAddTechnique(0, 52)", Timer(18, 10.0f)});
	ExpectExact(TakeCalls(), freed);
	// Freed once; its death afterwards shows nothing; the resume step has no objective.
	host->FireRaw(5, Attacker(7), 0);
	host->FireRaw(5, Thornel, 0);
	ExpectExact(TakeCalls(), {});
	// Runs timer 17 again, which the cinematic armed with 1.1 s. Timer 18 and the hints of the
	// opening are not due yet.
	host->Advance(1.1f);
	Lines resume = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music2());
	ExpectExact(TakeCalls(), resume);

	// Dead before its attackers: the marker goes, hint 1202, and it is never freed.
	StartMission();
	// Three attackers die while the creature still lives, so the count has begun when it is
	// killed.
	for (int i = 1; i <= 3; ++i)
		host->FireRaw(5, Attacker(i), 0);
	Take();
	// The raw event alone does not change the world. The unit has to be dead there too, or the
	// later questions would still be answered with true.
	host->World().Kill(Thornel);
	host->FireRaw(5, Thornel, 0);
	ExpectExact(TakeCalls(), {"RemoveMinimapMarker(" + Id("WP_THORNEL_SPAWN_1") + ", 0)", "AddHintText(1202)"});
	// The remaining deaths complete the seven, yet the creature is not freed, because the last
	// question is answered with false.
	for (int i = 4; i <= 7; ++i)
	{
		host->FireRaw(5, Attacker(i), 0);
		ExpectExact(TakeCalls(), {"UnitIsUnitAlive(" + N(Thornel) + ") -> false"});
	}
	EXPECT_EQ(SavedNow(SavedFields).at("ThornelFreed"), std::vector<uint32_t>{0});
}

TEST_F(SylvarethPluginTest, VictoryPlaysTheEndingAndDefeatTheNarratorsLine)
{
	// Lost, the mission is over: the trees held after it win nothing.
	StartMission();
	// Uses the watch the mission registered for player 0 losing everything. The two raw events
	// after it show that an ended mission plays neither an ending nor a second defeat.
	ASSERT_TRUE(host->FireArmed(24, 0));
	ExpectExact(TakeCalls(), Defeat());
	host->FireRaw(82, 0, 0);
	host->FireRaw(24, 0, 0);
	ExpectExact(TakeCalls(), {});

	StartMission();
	host->FireRaw(82, 0, 0);
	// The ending's waits let the hint timers of the opening fall due after it: compare the
	// event's own lines.
	Lines ending = Take();
	// Starts at the second line, because the first is the event's own marker. The next line
	// beginning with @ belongs to a timer that fell due.
	const auto after = std::find_if(ending.begin() + 1, ending.end(), [](const std::string& line)
		{ return line[0] == '@'; });
	ending.erase(after, ending.end());
	Lines expected = {
		"@Event(82, 0, 0)",
		"MarkObjectiveAsComplete(1186)",
		"MarkObjectiveAsComplete(755)",
		"CinematicFadeOutBeforeCinematic(1.0)",
		PrepareSound("3.0, 0.6, 0.3, 0.4, 1.0, 0.6, 0.8"),
		"MusicAddToPlaylist(62)",
		"MusicSetPlaylistNext()",
		"MusicStartMusic()",
		"CameraEnable()",
		Camera("CWP_END_CIN_SHOT_1"),
		"DeleteAllUnitsForPlayer(1)",
		"DeleteAllUnitsForPlayer(3)",
		"DeleteAllUnitsForPlayer(0)",
	};
	// Player 0's units are deleted as well, but ids are not used again, so the first orc here is
	// 1108.
	const uint32_t first = next;
	for (uint32_t type : {22, 21, 22, 28, 21, 28, 22, 22, 21, 22})
		Add(expected, {Create(type, 1, "WP_FLEEING_ORCS_1"), Move(Last(), "WP_FLEEING_ORCS_GO_1", "false, false, false, true")});
	Add(expected, {"CinematicBegin(1.0, true)", "WaitGameTime(2.0)"});
	// Nine pauses between ten units; the last unit has none after it.
	const char* pauses[] = {"0.1", "0.2", "0.1", "0.3", "0.1", "0.1", "0.2", "0.1", "0.2"};
	for (uint32_t i = 0; i < 10; ++i)
	{
		expected.push_back("UnitStandGuard(" + N(first + i) + ", false, false)");
		if (i < 9)
			expected.push_back(std::string("WaitGameTime(") + pauses[i] + ")");
	}
	// A playing sound takes an id too. It is kept because the same sound is stopped at the very
	// end, and skipping it would shift the ids of all the crowds.
	const uint32_t sound = next++;
	Add(expected, {"SoundPlaySound(204, 0.6, 2.0) -> " + N(sound), "WaitGameTime(2.0)"});
	Add(expected, Show("Left", 7, first));
	Add(expected, Waiting(7, 5100, first, 6));
	Add(expected, Waiting(7, 5110, first, 7));
	Add(expected, Hide("Left"));
	for (uint32_t i = 0; i < 10; ++i)
		expected.push_back(Move(first + i, "WP_ORCS_FLEE_1"));
	expected.push_back("WaitSystemTime(0.5)");
	Add(expected, Show("Left", 7, first));
	Add(expected, {Anim(first, 7), Timed(7, 5120, 1000, 2000), "WaitSystemTime(0.5)"});
	// Crowds of 6, 9 and 7 units, 22 in all, each unit turned to the look point as soon as it is
	// made.
	const struct
	{
		int point;
		std::vector<uint32_t> types;
	} crowds[] = {{2, {21, 22, 22, 22, 28, 21}}, {3, {22, 21, 22, 28, 21, 28, 22, 22, 22}}, {4, {22, 28, 21, 21, 22, 28, 22}}};
	for (const auto& crowd : crowds)
		for (uint32_t type : crowd.types)
			Add(expected, {Create(type, 1, "WP_FLEEING_ORCS_" + I(crowd.point)), "UnitFaceWaypoint(" + N(Last()) + ", " + Id("END_CIN_ORCS_LOOK_1") + ", true)"});
	// The fourth unit from the end of the last crowd. The crowds take 1119 to 1140, so this is
	// 1137, of type 21. Changing the last crowd moves the speaker.
	const uint32_t chief = next - 4;
	Add(expected, {Camera("CWP_END_CIN_SHOT_2"), "WaitGameTime(2.0)"});
	for (int n = 2; n <= 4; ++n)
		expected.push_back("UnitMoveAllUnitsInRadiusWaypoint(1, " + Id("WP_FLEEING_ORCS_" + I(n)) + ", 50.0, " + Id("WP_ORCS_FLEE_2") + ", true, true)");
	Add(expected, Show("Left", 31, chief));
	// Player 1's units are deleted again before the third shot, so its speaker is a new unit.
	Add(expected, {Anim(chief, 95), "DialoguePlayLine(31, 5010, true, 2000, -1, -1, -1, true) -> 2000", "WaitGameTime(2.0)", "DeleteAllUnitsForPlayer(1)", Camera("CWP_END_CIN_SHOT_3"), Create(22, 1, "WP_ORCS_FLEE_1")});
	const uint32_t speaker = Last();
	expected.push_back(Create(16, 0, "WP_CORVANE"));
	const uint32_t corvane = Last();
	Add(expected, Show("Left", 7, speaker));
	Add(expected, {Anim(speaker, 7), Timed(7, 5140, 2000, 2000)});
	// The streams, as type at n and the wait after: W for a tenth of the line, or game seconds.
	const struct
	{
		uint32_t type;
		int point;
		const char* wait; // "" none, "W", or game seconds
	} streamA[] = {{22, 5, ""}, {22, 5, "W"}, {28, 6, ""}, {21, 6, "W"}, {22, 7, "W"}, {22, 7, "W"}, {22, 5, "W"},
		{51, 6, "W"}, {52, 7, ""}, {22, 5, ""}, {22, 5, "W"}, {51, 5, "W"}, {21, 6, "W"}, {51, 7, ""}, {52, 5, "W"},
		{22, 5, ""}, {22, 5, ""}},
	  streamB[] = {{21, 6, "0.1"}, {22, 7, "0.1"}, {22, 7, "1.0"}, {22, 5, "0.3"}, {51, 6, "0.5"}, {52, 7, ""}, {22, 5, ""},
		  {22, 5, "0.8"}, {51, 5, "0.2"}, {21, 6, "0.5"}, {51, 7, ""}, {52, 5, ""}, {28, 6, ""}};
	// The 17 units of the first run, remembered because the second run deletes them one at a time.
	std::vector<uint32_t> madeA;
	// Makes one unit and sends it off, then waits. In the second run of streamA the unit made by
	// the same entry in the first run is deleted just before its successor appears.
	auto entry = [&](const auto& e, bool deletePrevious, size_t index)
	{
		if (deletePrevious)
			expected.push_back("UnitDelete(" + N(madeA[index]) + ")");
		Add(expected, {Create(e.type, 1, "WP_FLEEING_ORCS_" + I(e.point)), Move(Last(), "WP_ORCS_FLEE_1")});
		const std::string wait = e.wait;
		if (wait == "W")
			expected.push_back("WaitSystemTime(0.2)"); // a tenth of the 2000 ms line
		else if (!wait.empty())
			expected.push_back("WaitGameTime(" + wait + ")");
	};
	for (size_t i = 0; i < std::size(streamA); ++i)
	{
		entry(streamA[i], false, i);
		madeA.push_back(Last());
		// Entry 14 is the last that waits, so the spoken line is over and its portrait can go. The
		// last two entries follow without a pause.
		if (i == 14)
			Add(expected, Hide("Left"));
	}
	expected.push_back("WaitSystemTime(0.5)");
	Add(expected, Show("Right", 25, corvane));
	expected.push_back(Timed(25, 1080, 2000, 2000));
	// The delete flag is off for this run, so the index has no effect. It must stay that way, as
	// streamB has no record of its own.
	for (size_t i = 0; i < std::size(streamB); ++i)
		entry(streamB[i], false, i);
	for (size_t i = 0; i < std::size(streamA); ++i)
		entry(streamA[i], true, i);
	expected.push_back("WaitGameTime(1.0)");
	Add(expected, Hide("Right"));
	// The sound fades over 2 s after the cinematic has ended and before the game is closed.
	Add(expected, {"CinematicEnd(1.0)", "SoundStopSound(" + N(sound) + ", 2.0)", "CinematicEndGame(true)"});
	ExpectExact(ending, expected);

	// Won, neither a second report nor a defeat plays anything.
	host->Trace().Clear();
	host->FireRaw(82, 0, 0);
	host->FireRaw(24, 0, 0);
	ExpectExact(TakeCalls(), {});
}

TEST_F(SylvarethPluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	// The status is the -1 that Setup stored. Skip reads it and does nothing more here.
	host->Skip();
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	// Abort can come while a cinematic or the defeat has a switch turned off, so it turns them on
	// whatever their present state. None of them was off in this test.
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

TEST_F(SylvarethPluginTest, SavedBlockDecodesToTheDrivenState)
{
	// Moves many fields away from zero, so that swapped or shifted fields give a difference.
	StartMission();
	DriveIntoStage3();
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ASSERT_EQ(saved.block.size(), SavedBlockSize);
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));

	// Fields not listed here are 0.
	const uint32_t one = 0x3F800000u; // 1.0f, the levels the host hands back
	// FinalAssaultArmed is 1 although no assault has taken place. HoldTimerWatched stays 0, as one
	// tree alone does not start the hold timer.
	std::map<std::string, uint32_t> expected = {
		{"ScriptStateVersion", 1},
		{"WaveStage", 3},
		{"WaveTick", 1},
		{"ThornelId", Thornel},
		{"TreeObjectId1", Num("OBJECT_TREE_1")},
		{"TreeObjectId2", Num("OBJECT_TREE_2")},
		{"TreeHeld1", 1},
		{"AttackerDead2", 1},
		{"AttackerDead5", 1},
		{"PlayerBaseGone", 1},
		{"TaverelId", TaverelUnit()},
		{"FinalAssaultArmed", 1},
		{"PendingObjective", None},
	};
	for (int level = 1; level <= 4; ++level)
		expected["CinematicSoundLevel" + I(level)] = one;
	for (int stage = 1; stage <= 5; ++stage)
		expected["StageGoal" + I(stage)] = stage < 5 ? 10 : 12;
	// In the order of CrewMember's second argument, so the loop index serves for both. The saved
	// order is different, with four reserved words before the placer.
	const char* members[] = {"BuilderA", "BuilderB", "GuardA", "GuardB", "PostPlacer"};
	for (int route = 1; route <= 3; ++route)
	{
		const std::string crew = "Crew" + I(route);
		for (int member = 0; member < 5; ++member)
			expected[crew + members[member]] = CrewMember(route, member);
		// Still set for routes 1 and 2, whose posts already stand. In these tests it is cleared
		// only when a building keeps the post from being planted or player 0 takes the site.
		expected[crew + "WarpostPending"] = 1;
	}
	expected["Crew2Tower"] = stage3Tower;
	for (int i = 1; i <= 7; ++i)
		expected["ThornelAttackerId" + I(i)] = Attacker(i);
	for (const SavedField& field : SavedFields)
	{
		const auto known = expected.find(field.name);
		// Also compares the reserved fields and the ones not mentioned, so a value written to the
		// wrong place is noticed.
		EXPECT_EQ(fields[field.name], std::vector<uint32_t>{known == expected.end() ? 0u : known->second}) << field.name;
	}
}

// A block written by hand loads field by field: route 2's crew and the trees come from it.
TEST_F(SylvarethPluginTest, AWrittenBlockLoadsFieldByField)
{
	SavedBlockBytes block;
	block.U32(1);
	// Words and bytes count up, so no two fields of the same width hold the same value and an
	// exchange of two fields cannot pass unseen.
	uint32_t word = 0x01020300u;
	uint8_t byte = 0x11;
	for (const SavedField& field : SavedFields)
	{
		if (std::string(field.name) == "ScriptStateVersion")
			continue;
		for (int i = 0; i < field.count; ++i)
		{
			// The 19 flags get 0x11 to 0x23. They have to come back unchanged, so a load that
			// turned them into 0 or 1 would fail the comparison below.
			if (field.width == 1)
				block.Byte(byte++);
			else
				block.U32(word++);
		}
	}
	ASSERT_EQ(block.bytes.size(), SavedBlockSize);
	host->Trace().Clear();
	// Load runs on a plug-in that has not been through Setup, so what the mission knows afterwards
	// comes from the block and the look-ups.
	ASSERT_TRUE(host->Load(block.bytes));
	ExpectExact(Take(), LoadTrace());
	std::vector<uint8_t> again;
	ASSERT_TRUE(host->Save(again));
	EXPECT_EQ(again, block.bytes);
	host->Trace().Clear();

	// Route 2's post placer (its ninth word) is sent home when player 0 takes its site.
	const Decoded fields = SavedNow(SavedFields);
	// Thirty words lie between the version and this one, so its value is 0x0102031E. The order to
	// that id shows that the placer is read from the right place in the second crew.
	const uint32_t placer2 = fields.at("Crew2PostPlacer")[0];
	host->FireRaw(41, 0, Num("WP_ENEMY_PATH_2_B"));
	ExpectExact(TakeCalls(), {Move(placer2, "WP_ENEMY_SPAWN_2")});
}

// Saved in stage 3, restored into a fresh plug-in: the same block again, timer 24 restarts the
// music, and the clock goes on with a generator that starts from its constructor's seed.
TEST_F(SylvarethPluginTest, SaveFreshLoadSaveIsByteIdenticalAndTheClockGoesOnUnseeded)
{
	StartMission();
	DriveIntoStage3();
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// Timer 24 is armed at the end of Load. Its music is expected as a trace of its own after the
	// restore.
	Lines restore = {"@Event(0, 24, 0)"};
	Add(restore, Music2());
	ExpectRestoredAlike(saved, LoadTrace(), restore);

	// The second tick of stage 3, drawn from a generator seeded with 12345 like the fresh one.
	L_Random fresh;
	ASSERT_TRUE(host->FireArmed(0, 8));
	const Lines calls = TakeCalls();
	ASSERT_GE(calls.size(), 2u);
	const size_t at = calls[1].find('&');
	ASSERT_NE(at, std::string::npos);
	// The id follows the ampersand in the call that creates the party, which is the second one
	// after the timer. Reading it puts the counter right after the long advance.
	next = uint32_t(std::stoul(calls[1].substr(at + 1)));
	Lines expected = {Timer(8, fresh.RangeFloat(20.0f, 25.0f))};
	// Stage 3 uses composition 1. Its tick draws the delay first, then the route and the size, as
	// before the save.
	Add(expected, RouteParty(fresh, fresh.RangeInt(1, 3), 1));
	ExpectExact(calls, expected);
	EXPECT_EQ(SavedNow(SavedFields).at("WaveTick"), std::vector<uint32_t>{2});
}

TEST_F(SylvarethPluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartMission();
	DriveIntoStage3();
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ExpectOtherVersionsRefused(saved);

	// What a freshly loaded plug-in holds before Setup: all zero.
	std::vector<uint8_t> fresh;
	StartHost();
	ASSERT_TRUE(host->Save(fresh));
	ASSERT_EQ(fresh.size(), SavedBlockSize);
	// The first four bytes are left out because they hold the version, which is not zero.
	EXPECT_EQ(std::vector<uint8_t>(fresh.begin() + 4, fresh.end()), std::vector<uint8_t>(SavedBlockSize - 4, 0));
	// Each pair gives a field's index in SavedFields and how many of its bytes are still there.
	// The pair {78, 3} ends one byte short of the complete block. One-byte fields appear only with
	// 0, as they can be cut before but not inside.
	ExpectCutBlocksReplaceOnlyWholeFields(SavedFields, saved, fresh,
		{{0, 0}, {0, 3}, {1, 0}, {4, 2}, {5, 1}, {7, 3}, {11, 0}, {12, 2}, {19, 1}, {22, 3}, {23, 0}, {33, 2}, {35, 0},
			{47, 0}, {48, 1}, {55, 3}, {56, 0}, {57, 0}, {62, 0}, {64, 0}, {65, 2}, {67, 1}, {69, 3}, {70, 0}, {71, 1},
			{73, 0}, {77, 0}, {78, 3}});
}

TEST_F(SylvarethPluginTest, HostileEventsInStage3RunClean)
{
	StartMission();
	DriveIntoStage3();
	// Mixes the limits of signed and unsigned numbers with timer numbers and ids in use, and with
	// AfterTimer0 + 3, an id given out after the opening. Real ids are needed so that the events
	// get past the mission's first comparisons.
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 17, 19, 20, 24, 50000, 0x7FFFFFFFu, 0x80000000u,
		0xFFFFFFFEu, None, FirstCreatedId, Thornel, Attacker(7), CrewMember(1, 0), CrewMember(3, 4), AfterTimer0 + 3};
	// Objects and waypoints the mission compares events with, including the spot that serves both
	// as route 2's path and as its post site.
	for (const char* name : {"OBJECT_TREE_1", "OBJECT_TREE_2", "WP_ENEMY_PATH_2_B", "WP_CHOKE_1_WARPOST",
			 "WP_BASE_COUNT", "WP_GATHER_WEST", "WP_THORNEL_SPAWN_1", "WP_ENEMY_SPAWN_3"})
		numbers.push_back(Num(name));
	FireEveryEvent(numbers);
}

} // namespace
