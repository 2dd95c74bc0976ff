// Dark-side mission 9 in the script host, against its world-name fixture. Expected traces are
// written out from the mission's description, not from the plug-in's code.
#include "MissingIdCalls.h"
#include "MissionPluginTestSupport.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace MissionTest;

using Lines = std::vector<std::string>;

// Nothing is made before the opening: the two patrolling rangers are 1000 and 1001.
constexpr uint32_t FirstCreatedId = 1000;
// The save and patrol tests use these ids as event parameters and as saved values. They hold only
// while the opening makes its two rangers before any other unit: 1000 at WP_RANGER_POST_1, then
// 1001 at WP_RANGER_POST_2.
constexpr uint32_t Ranger1 = 1000;
constexpr uint32_t Ranger2 = 1001;

// The look-ups in resolve order: the first 22 through the out argument, the rest by result.
const char* const Waypoints[] = {"WP_GATE_GUARDS_SPAWN_1", "WP_BRAYHOLT_ARMY_SPAWN_1", "WP_BRAYHOLT_ARMY_SPAWN_2",
	"WP_BRAYHOLT_ARMY_SPAWN_3", "WP_BRAYHOLT_ARMY_SPAWN_4", "WP_BRAYHOLT_ARMY_SPAWN_5", "WP_BRAYHOLT_ARMY_SPAWN_6",
	"WP_BRAYHOLT_ARMY_SPAWN_7", "WP_BRAYHOLT_ARMY_SPAWN_8", "WP_BRAYHOLT_ARMY_SPAWN_9", "WP_BRAYHOLT_ARMY_SPAWN_10",
	"WP_BRAYHOLT_ARMY_SPAWN_11", "WP_BRAYHOLT_ARMY_SPAWN_12", "WP_BRAYHOLT_ARMY_SPAWN_13", "WP_RANGERS_SPAWN",
	"WP_RANGER_PATROL_1", "WP_RANGER_PATROL_2", "WP_FLEEING_ARMY", "WP_FLEEING_ARMY_DEST", "WP_BASE_GUARDS_1",
	"WP_BASE_GUARDS_2", "WP_TIRSHAM_RAIDERS", "WP_CIN_RANGERS", "WP_GAME_CAMERA", "WP_ZEYRAH", "WP_OSMER_RETREAT",
	"WP_OPEN_CIN_ARVENORS", "WP_SARRANI_SPAWN_1", "WP_SARRANI_SPAWN_2", "WP_SARRANI_GO_1", "WP_SARRANI_GO_2",
	"WP_ZEYRAH", "WP_ZEYRAH_GO", "WP_ASSASSIN_1", "WP_ASSASSIN_2", "WP_ASSASSIN_3", "WP_ASSASSIN_4",
	"WP_END_CIN_ZEYRAH", "WP_END_CIN_ORC_1", "WP_END_CIN_ORC_2", "WP_END_CIN_ORC_3", "WP_END_CIN_ORC_4",
	"WP_END_CIN_ORC_5", "WP_END_CIN_ORC_6", "WP_END_CIN_ORC_7", "WP_END_CIN_ORC_8", "WP_END_CIN_ORC_9",
	"WP_OBJ_HADRIC", "WP_OBJ_BASE", "WP_RANGER_POST_1", "WP_RANGER_POST_2", "WP_RANGER_GO_1", "WP_RANGER_GO_2",
	"WP_NEAR_HADRIC"};
// A lost comma between two names would still compile, because adjacent string literals join into
// one; the count catches that. WP_ZEYRAH counts twice: it is looked up as the 25th name and again
// as the 32nd.
static_assert(std::size(Waypoints) == 54);
// The split falls after WP_TIRSHAM_RAIDERS, so WP_CIN_RANGERS at index 22 is the first name looked
// up by result. A name added before that point must raise this number too.
constexpr size_t OutArgumentLookUps = 22;
// The order is part of the expected trace. UNIT_OSMER is looked up just before this list and the
// nine city archers after the garrison orders, so ExpectedSetup writes those itself.
const char* const SetupObjects[] = {"UNIT_GARRISON_RANGER_1", "TOWER_1", "UNIT_GARRISON_RANGER_2", "TOWER_2",
	"UNIT_GARRISON_RANGER_3", "TOWER_3", "UNIT_GARRISON_RANGER_4", "UNIT_GARRISON_RANGER_5", "TOWER_4", "TOWER_5",
	"TOWER_6", "TOWER_7", "UNIT_GARRISON_ARVENOR_1", "UNIT_GARRISON_ARVENOR_2", "UNIT_GARRISON_ARVENOR_3",
	"UNIT_GARRISON_ARVENOR_4", "UNIT_GARRISON_ARVENOR_5", "UNIT_GARRISON_ARVENOR_6", "UNIT_BASE_RANGER_1",
	"UNIT_BASE_RANGER_2"};
// Garrison orders follow this order, not that of the look-ups: the two base rangers go in ahead of
// the Arvenors although their names are resolved last. Towers 5 and 6 take four units each, the
// first four towers one each.
const std::pair<const char*, const char*> Garrisons[] = {
	{"UNIT_GARRISON_RANGER_1", "TOWER_1"},
	{"UNIT_GARRISON_RANGER_2", "TOWER_2"},
	{"UNIT_GARRISON_RANGER_3", "TOWER_3"},
	{"UNIT_GARRISON_RANGER_4", "TOWER_4"},
	{"UNIT_BASE_RANGER_1", "TOWER_5"},
	{"UNIT_BASE_RANGER_2", "TOWER_6"},
	{"UNIT_GARRISON_ARVENOR_1", "TOWER_6"},
	{"UNIT_GARRISON_ARVENOR_2", "TOWER_6"},
	{"UNIT_GARRISON_ARVENOR_3", "TOWER_6"},
	{"UNIT_GARRISON_ARVENOR_4", "TOWER_5"},
	{"UNIT_GARRISON_ARVENOR_5", "TOWER_5"},
	{"UNIT_GARRISON_ARVENOR_6", "TOWER_5"},
};
// Orcs 1, 2 and 6 have the speaking parts and are resolved first. This order matters for the
// look-up lines alone, since ExpectedOpeningCinematic files the ids by orc number.
const int OrcLookUpOrder[] = {1, 2, 6, 3, 4, 5, 7, 8, 9, 10};
// Each entry gives two trace lines in the opening, a query and a registration, so the 32 entries
// make 64 lines and their order counts.
const uint32_t BattleGearMaster[] = {5, 34, 13, 20, 37, 38, 21, 35, 39, 29, 36, 8, 30, 47, 18, 46, 12, 7, 50, 0, 6, 19,
	27, 45, 10, 25, 44, 41, 15, 43, 42, 40};

// The saved block, field by field with element count and width, transcribed from the mission's
// state table: 57 bytes, no count words.
const SavedField SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"OsmerId", 1, 4},
	{"Reserved", 2, 4},
	{"FleeSceneDone", 1, 1},
	{"BaseDestroyed", 1, 1},
	{"RangerSceneDone", 1, 1},
	{"TownArmyDestroyed", 1, 1},
	{"ReservedByte", 1, 1},
	{"Ranger1Id", 1, 4},
	{"Ranger2Id", 1, 4},
	{"Ranger1Goal", 1, 4},
	{"Ranger2Goal", 1, 4},
	{"PendingObjective", 1, 4},
};
// The sum of the table above: version 4, sound levels 16, Osmer 4, reserved 8, five single bytes
// 5, and five last numbers 20, which makes 57. A field added or widened there has to change this
// as well.
constexpr size_t SavedBlockSize = 57;
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// The Expected helpers build whole traces as text, and the tests compare them with what the host
// recorded. Ids of created units are predicted by counting in next, so the builders that create
// units must be called in the order in which the plug-in plays those scenes; a scene left out or
// built twice shifts every later id.
class HiddenSchemePluginTest : public MissionPluginTest
{
protected:
	HiddenSchemePluginTest()
		: MissionPluginTest(HIDDEN_SCHEME_FIXTURE, HIDDEN_SCHEME_PLUGIN)
	{
	}

	// A fresh mission past the opening and the step after it (1.2 s in), with an empty trace.
	void StartMission()
	{
		// A new host each time lets a test call this once per table row or loop pass without flags
		// or units carrying over.
		StartHost();
		host->Setup();
		// Setup armed timer 0 for 0.1 s, and its event plays the whole opening inside this call.
		host->Advance(0.1f);
		// The opening ends by arming timer 2 for 1.1 s, so this runs the resume step. That step
		// must be over before a test begins, or its music and sound calls would turn up in the
		// test's trace.
		host->Advance(1.1f);
		host->Trace().Clear();
		// 2 rangers, 7 + 9 base guards and a cast of 6 + 4 + 1 make 29, so the next unit a test
		// sees created is 1029. This has to follow any change to the units made in
		// ExpectedOpening.
		next = FirstCreatedId + 29; // rangers, base guards, the opening's cast
	}

	// Pieces of expected traces.
	Lines LookUpWaypoints() const
	{
		// Setup and load both resolve the full list, so both expected traces take it from here.
		const std::vector<std::string> names(std::begin(Waypoints), std::end(Waypoints));
		Lines lines = WaypointOutLookUps(std::vector<std::string>(names.begin(), names.begin() + OutArgumentLookUps));
		Add(lines, WaypointLookUps(std::vector<std::string>(names.begin() + OutArgumentLookUps, names.end())));
		return lines;
	}
	static Lines Actors()
	{
		Lines lines = {"DialogueEnableSpeech()", "DialogueEnableSubtitles()"};
		// These are the actors whose lines the scenes play: 34 for the unit made at WP_ZEYRAH, 7,
		// 32 and 31 for orcs 1, 2 and 6, and 22 for the defeat line.
		for (int actor : {34, 22, 7, 32, 31})
			lines.push_back("DialogueLoadActor(" + std::to_string(actor) + ")");
		return lines;
	}
	// Objects are resolved through an out argument, which the trace shows with an ampersand before
	// the id that came back.
	std::string LookUp(const std::string& name) const { return "GetObjectID(" + Quote(name) + ", &" + Id(name) + ")"; }
	// The bare line with no pause after it, for places where another call follows at once, as in
	// the defeat or before a portrait is hidden.
	static std::string Whole(uint32_t actor, uint32_t line)
	{
		return "DialoguePlayLine(" + std::to_string(actor) + ", " + std::to_string(line) +
			", true, 2000, -1, -1, -1, true) -> 2000";
	}
	// The usual form of a spoken line: the half-second pause belongs to it, so a scene that puts a
	// call between the two has to spell them out, as ExpectedRangerAmbush does with UnitHide.
	static Lines Line(uint32_t actor, uint32_t line) { return {Whole(actor, line), "WaitSystemTime(0.5)"}; }
	static std::string Anim(const std::string& unit, int animation)
	{
		return "UnitPlayAnimationOnce(" + unit + ", " + std::to_string(animation) + ", -1)";
	}
	// A gesture and a line of the same unit's actor.
	static Lines Gesture(const std::string& unit, int animation, uint32_t actor, uint32_t line)
	{
		Lines lines = {Anim(unit, animation)};
		Add(lines, Line(actor, line));
		return lines;
	}
	static std::string Camera(const std::string& name)
	{
		return "CameraMoveToCamWaypoint(" + Quote(name) + ", 0.0, true, true)";
	}
	// The side is pasted into the call names, so "Left" gives
	// DialogueFadeLeftPortraitBackgroundToAlpha and its fellows. The actor is set between the two
	// fades, before the unit's portrait comes up.
	static Lines Show(const char* side, uint32_t actor, const std::string& unit)
	{
		const std::string s = side;
		return {"DialogueFade" + s + "PortraitBackgroundToAlpha(500, 0.5, false, 0)",
			"DialogueSet" + s + "PortraitActor(" + std::to_string(actor) + ", " + unit + ")",
			"DialogueFade" + s + "PortraitUnitToAlpha(1000, 1.0, false, 0)"};
	}
	// When speakers change, the opening shows the new side first and hides the old one afterwards,
	// so Show comes before Hide in those places.
	static Lines Hide(const char* side)
	{
		const std::string s = side;
		return {"DialogueFade" + s + "PortraitBackgroundToAlpha(1000, 0.0, false, 0)",
			"DialogueFade" + s + "PortraitUnitToAlpha(1000, 0.0, false, 0)"};
	}
	// The four leading values are out arguments, and the host hands back 1.0 for each. They return
	// as the first four arguments of CinematicRestoreSound in the resume step and as
	// CinematicSoundLevels in the saved block. The opening passes settings of its own; the later
	// scenes use the default.
	static std::string PrepareSound(const char* settings = "0.4, 0.2, 1.0, 0.8, 0.4")
	{
		return std::string("CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, ") + settings + ")";
	}
	// The resume step and timer 5 after a load share this sequence. Unlike NextTrack it stops and
	// clears the playlist before adding the track.
	static Lines Music17() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(17)", "MusicStartMusic()"}; }
	static Lines NextTrack(int track)
	{
		return {"MusicAddToPlaylist(" + std::to_string(track) + ")", "MusicSetPlaylistNext()", "MusicStartMusic()"};
	}
	// Only the run flag varies; the walkers at the end of the opening pass false.
	std::string Move(const std::string& unit, const char* waypoint, bool run = true) const
	{
		return "UnitMoveWaypoint(" + unit + ", " + Id(waypoint) + (run ? ", true" : ", false") + ", false, false, true)";
	}
	static std::string Timer(uint32_t timer, const char* seconds)
	{
		return "RegisterCountdownGameTimer(" + std::to_string(timer) + ", " + seconds + ")";
	}
	// A unit made with the next created id.
	std::string Create(uint32_t type, uint32_t player, const char* waypoint)
	{
		// Each call uses up one id, so it must be made once per unit and in trace order. Calls
		// inside a braced list are evaluated from left to right, which keeps that order.
		return "UnitCreate(" + std::to_string(type) + ", " + std::to_string(player) + ", &" + Str(next++) + ", " +
			Id(waypoint) + ", true)";
	}
	// The id most recently handed out by Create. Read it before the next Create call, or it names
	// the wrong unit.
	std::string Last() const { return Str(next - 1); }
	// Units made at a waypoint, each standing guard at once.
	Lines Guards(uint32_t type, uint32_t player, const char* waypoint, int count)
	{
		Lines lines;
		for (int i = 0; i < count; ++i)
		{
			// Create and guard order alternate unit by unit. Making all units first and posting
			// them afterwards would give the same ids but a different trace.
			lines.push_back(Create(type, player, waypoint));
			lines.push_back("UnitStandGuard(" + Last() + ", false, false)");
		}
		return lines;
	}
	// Saving is shut off before the line is spoken and comes back on only after EndGame.
	static Lines Defeat()
	{
		return {"EnableSaveLoad(false)", Whole(22, 1320), "EndGame(false)", "EnableSaveLoad(true)"};
	}

	Lines ExpectedSetup() const
	{
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)"};
		for (const char* player : {"1", "2"})
		{
			// The same five AI switches are turned off for player 1 and on for player 2, ten lines
			// in all. p is declared before on because on is worked out from it.
			const std::string p = player, on = p == "1" ? "false)" : "true)";
			for (const char* what : {"Building", "Fighting", "Training", "Harvesting", "FreeUnitDefense"})
				lines.push_back(std::string("EnableAI") + what + "(" + p + ", " + on);
		}
		Add(lines,
			{
				"EnableAIExpansion(2, false)",
				"AIUseCustomProfile(2)",
				"AIProfileSetDifficulty(2, 0)",
				"AIProfileSetAggressivenessAlpha(2, 0.5)",
				"AIProfileSetTacticsAlpha(2, 1.0)",
				"AIProfileSetScoutingAlpha(2, 0.5)",
				"AIProfileSetHarassmentAlpha(2, 0.5)",
				"AIProfileSetUsesBattleGear(2, true)",
				"AIProfileSetUsesHeroes(2, false)",
				"LimitAIBuildings(2, 17, 0)",
				"LimitAIBuildings(2, 20, 0)",
				"LimitAIBuildings(2, 22, 0)",
				"FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)",
			});
		Add(lines, LookUpWaypoints());
		Add(lines, Actors());
		// The type is disabled and Osmer resolved before the other objects; his guard order comes
		// only after all twelve garrison orders.
		Add(lines, {"UnitSetTypeEnabled(36, false)", LookUp("UNIT_OSMER")});
		for (const char* name : SetupObjects)
			lines.push_back(LookUp(name));
		for (const auto& [unit, tower] : Garrisons)
			lines.push_back("UnitGarrisonBuilding(" + Id(unit) + ", " + Id(tower) + ", false, false)");
		lines.push_back("UnitStandGuard(" + Id("UNIT_OSMER") + ", false, false)");
		// The nine archers are all looked up before the first of them is given an order, hence two
		// loops and not one.
		for (int i = 1; i <= 9; ++i)
			lines.push_back(LookUp("UNIT_CITY_ARCHER_" + std::to_string(i)));
		for (int i = 1; i <= 9; ++i)
			lines.push_back("UnitStandGuard(" + Id("UNIT_CITY_ARCHER_" + std::to_string(i)) + ", false, false)");
		// Timer 0 starts the opening 0.1 s into play, and timers 6 and 7 bring the two raids at
		// 300 and 700 s. The script status of -1 set here is what Skip later reads back.
		Add(lines,
			{
				"EnableSky()",
				"SetSkyTexture(2848, 1956)",
				"ResourceSetFood(0, 350)",
				"ResourceSetOre(0, 350)",
				"ResourceSetFood(2, 300)",
				"ResourceSetOre(2, 300)",
				"SetGameConsoleEvil()",
				"SetMissionType(14)",
				"SetCampaignTypeEvil()",
				"RegisterCountdownGameTimer(0, 0.1)",
				"SetScriptStatus(-1)",
				"EnableFogOfWar()",
				"SetPlayerTechLevel(0, 5)",
				"EnableShroud(true)",
				"PlayerSetNameAsProfileName(0)",
				"PlayerSetName(1, 1103)",
				"PlayerContributeScoreToAnotherPlayer(2, 1)",
				"PlayerContributeScoreToAnotherPlayer(3, 1)",
				Timer(6, "300.0"),
				Timer(7, "700.0"),
			});
		return lines;
	}

	// The opening cinematic, with the music volume the host reports and half of it.
	Lines ExpectedOpeningCinematic(const std::vector<std::string>& g, const std::vector<std::string>& h,
		const std::string& z, const std::string& volume, const std::string& half) const
	{
		// Eleven slots for ten orcs, so that o[1] is orc 1 and the numbers match the world names;
		// slot 0 stays empty and is not used.
		std::vector<std::string> o(11);
		for (int i = 1; i <= 10; ++i)
			o[size_t(i)] = Id("OPEN_CIN_ORC_" + std::to_string(i));
		Lines lines = {PrepareSound("0.35, 0.2, 1.0, 0.7, 0.4"), "MusicClearPlaylist()", "MusicAddToPlaylist(55)",
			"MusicAddToPlaylist(17)", "MusicStartMusic()", "CameraEnable()", Camera("CWP_OPEN_CIN_SHOT_1")};
		for (int number : OrcLookUpOrder)
			lines.push_back(LookUp("OPEN_CIN_ORC_" + std::to_string(number)));
		lines.push_back("CinematicBegin(1.0, true)");
		Add(lines, Show("Left", 7, o[1]));
		Add(lines, Gesture(o[1], 66, 7, 1100));
		Add(lines, Gesture(o[1], 6, 7, 1110));
		Add(lines, Show("Right", 32, o[2]));
		Add(lines, Hide("Left"));
		Add(lines, Gesture(o[2], 6, 32, 1050));
		Add(lines, Show("Left", 31, o[6]));
		Add(lines, Hide("Right"));
		Add(lines, Gesture(o[6], 99, 31, 1050));
		Add(lines, Gesture(o[6], 99, 31, 1060));
		Add(lines, Show("Right", 7, o[1]));
		Add(lines, Hide("Left"));
		Add(lines, Gesture(o[1], 7, 7, 1120));
		Add(lines, Show("Left", 32, o[2]));
		Add(lines, Hide("Right"));
		Add(lines, Gesture(o[2], 66, 32, 1060));
		Add(lines, Show("Right", 7, o[1]));
		Add(lines, Hide("Left"));
		for (const std::string& unit : g)
			lines.push_back(Move(unit, "WP_GAME_CAMERA"));
		Add(lines, Gesture(o[1], 95, 7, 1130));
		Add(lines, Show("Left", 31, o[6]));
		Add(lines, Hide("Right"));
		for (const std::string& unit : g)
			lines.push_back("UnitAttackPlayerUnit(" + unit + ", 0, false)");
		// No half-second pause here: the portrait is hidden at once and the strike shots begin.
		lines.push_back(Whole(31, 1070));
		Add(lines, Hide("Left"));
		// strike only returns its line, so it can stand inside a list, while fall appends its
		// three lines to the trace itself.
		auto strike = [&](const std::string& unit, const std::string& target)
		{ return "UnitBattleGearActivateTargetUnit(" + unit + ", 11, " + target + ", true, false, true)"; };
		// The units were made invincible when the scene was staged, so that is lifted before each
		// kill. The wait sets the rhythm: 0.1 s between falls and longer after the last of each
		// group.
		auto fall = [&](const std::string& unit, const char* wait)
		{ Add(lines, {"UnitSetInvincible(" + unit + ", false)", "UnitKill(" + unit + ")", std::string("WaitGameTime(") + wait + ")"}); };
		// Four strikes cover six victims: h[0] aims at g[1], and h[1] and h[2] both at g[3], h[3]
		// at g[4]. The falls below are ordered separately for all six, whichever unit was aimed
		// at.
		Add(lines, {Camera("CWP_OPEN_CIN_SHOT_2"), Move(h[0], "WP_SARRANI_GO_1"), Move(h[1], "WP_SARRANI_GO_1"), "WaitGameTime(1.0)", "UnitEnableGlobalUnitDamage(true)", strike(h[0], g[1]), "WaitGameTime(0.2)", strike(h[1], g[3]), "WaitGameTime(2.0)", Camera("CWP_OPEN_CIN_SHOT_1"), "WaitGameTime(0.2)"});
		fall(g[0], "0.1");
		fall(g[1], "0.1");
		fall(g[2], "1.0");
		Add(lines, {Camera("CWP_OPEN_CIN_SHOT_4"), Move(h[2], "WP_SARRANI_GO_2"), Move(h[3], "WP_SARRANI_GO_2"), "WaitGameTime(1.0)", "UnitEnableGlobalUnitDamage(true)", strike(h[2], g[3]), "WaitGameTime(0.1)", strike(h[3], g[4]), "WaitGameTime(2.0)", Camera("CWP_OPEN_CIN_SHOT_1"), "WaitGameTime(0.1)"});
		fall(g[3], "0.1");
		fall(g[4], "0.1");
		fall(g[5], "2.5");
		// The second and third assassins go to each other's posts here.
		Add(lines,
			{
				Camera("CWP_OPEN_CIN_SHOT_9"),
				Move(z, "WP_ZEYRAH_GO", false),
				"WaitGameTime(3.0)",
				Move(h[0], "WP_ASSASSIN_1", false),
				Move(h[1], "WP_ASSASSIN_3", false),
				Move(h[2], "WP_ASSASSIN_2", false),
				Move(h[3], "WP_ASSASSIN_4", false),
				"WaitGameTime(3.0)",
				"UnitFaceWaypoint(" + z + ", " + Id("WP_GAME_CAMERA") + ", true)",
			});
		// The facing orders and looped animations are issued group by group, not unit by unit: the
		// four of h face, then animate, and after them the ten orcs do the same.
		for (const std::string& unit : h)
			lines.push_back("UnitFaceUnit(" + unit + ", " + z + ", true)");
		for (const std::string& unit : h)
			lines.push_back("UnitPlayAnimationLooped(" + unit + ", 35, 0)");
		for (int i = 1; i <= 10; ++i)
			lines.push_back("UnitFaceUnit(" + o[size_t(i)] + ", " + z + ", true)");
		for (int i = 1; i <= 10; ++i)
			lines.push_back("UnitPlayAnimationLooped(" + o[size_t(i)] + ", 35, 0)");
		Add(lines, Show("Left", 34, z));
		// The volume is read here, in mid-scene, and lowered for the long speech. Both numbers
		// come in as text because they must match the trace's formatting, such as "0.8" and "0.4".
		Add(lines, {"SoundGetMusicSystemVolume() -> " + volume, "SoundSetMusicSystemVolume(" + half + ", 2.0)"});
		// The pairs are an animation and a line number; the unit and the actor stay the same
		// through the whole speech.
		for (const auto& [animation, line] : {std::pair{6, 990}, std::pair{95, 992}, std::pair{95, 993}, std::pair{6, 995}, std::pair{7, 1000}})
			Add(lines, Gesture(z, animation, 34, uint32_t(line)));
		lines.push_back(Camera("CWP_OPEN_CIN_SHOT_6"));
		Add(lines, Gesture(z, 95, 34, 1010));
		lines.push_back(Camera("CWP_OPEN_CIN_SHOT_7"));
		Add(lines, Gesture(z, 7, 34, 1015));
		lines.push_back(Camera("CWP_OPEN_CIN_SHOT_8"));
		Add(lines, Gesture(z, 6, 34, 1020));
		lines.push_back("UnitFaceUnit(" + z + ", " + h[0] + ", true)");
		for (const auto& [animation, line] : {std::pair{6, 1025}, std::pair{95, 1030}, std::pair{6, 1040}, std::pair{6, 1050}, std::pair{95, 1060}})
			Add(lines, Gesture(z, animation, 34, uint32_t(line)));
		Add(lines, Hide("Left"));
		lines.push_back("CinematicEnd(1.0)");
		// Animation 35 was looped on these fourteen units above; playing it once now, after the
		// cinematic has ended, follows in the same order, h before the orcs.
		for (const std::string& unit : h)
			lines.push_back("UnitPlayAnimationOnce(" + unit + ", 35, 0)");
		for (int i = 1; i <= 10; ++i)
			lines.push_back("UnitPlayAnimationOnce(" + o[size_t(i)] + ", 35, 0)");
		return lines;
	}

	Lines ExpectedOpening(const std::string& volume, const std::string& half)
	{
		// The opening is the first to create anything, so the count starts over here. The ids come
		// out as 1000 and 1001 for the rangers, 1002 to 1017 for the guards, 1018 to 1023 for g,
		// 1024 to 1027 for h and 1028 for z.
		next = FirstCreatedId;
		Lines lines = {"@Event(0, 0, 0)"};
		// The rangers at their posts.
		Add(lines, {Create(47, 1, "WP_RANGER_POST_1"), "UnitStandGuard(" + Str(Ranger1) + ", false, false)", Create(47, 1, "WP_RANGER_POST_2"), "UnitStandGuard(" + Str(Ranger2) + ", false, false)", Timer(3, "20.0"), Timer(4, "20.0")});
		Add(lines, Guards(48, 2, "WP_BASE_GUARDS_2", 7));
		Add(lines, Guards(7, 2, "WP_BASE_GUARDS_1", 9));
		lines.push_back("CinematicFadeOutBeforeCinematic(1.0)");
		std::vector<std::string> g, h;
		for (int i = 0; i < 6; ++i)
		{
			lines.push_back(Create(7, 1, "WP_OPEN_CIN_ARVENORS"));
			g.push_back(Last());
		}
		// Two units per spawn point, and the order fixes the parts: the first two move to
		// WP_SARRANI_GO_1 in the cinematic, the other two to WP_SARRANI_GO_2.
		for (const char* spawn : {"WP_SARRANI_SPAWN_1", "WP_SARRANI_SPAWN_1", "WP_SARRANI_SPAWN_2", "WP_SARRANI_SPAWN_2"})
		{
			lines.push_back(Create(25, 0, spawn));
			h.push_back(Last());
		}
		lines.push_back(Create(1, 0, "WP_ZEYRAH"));
		const std::string z = Last();
		// Players 0 and 1 are made neutral to each other for the scene, in both directions; the
		// pair of SetPlayerNeutralOff calls after the cinematic undoes it.
		Add(lines, {"SetPlayerNeutralOn(1, 0)", "SetPlayerNeutralOn(0, 1)", "PlayerAddTechnique(0, 19)"});
		for (const std::string& unit : g)
			lines.push_back("UnitSetInvincible(" + unit + ", true)");
		Add(lines, ExpectedOpeningCinematic(g, h, z, volume, half));
		// The invincibility is lifted once more for all six, although each fall did so already,
		// and only then are they deleted. Two loops, because the trace has all six of one call
		// before the first of the other.
		for (const std::string& unit : g)
			lines.push_back("UnitSetInvincible(" + unit + ", false)");
		for (const std::string& unit : g)
			lines.push_back("UnitDelete(" + unit + ")");
		Add(lines, {"SetPlayerNeutralOff(1, 0)", "SetPlayerNeutralOff(0, 1)", "UnitSetWaypoint(" + z + ", " + Id("WP_ZEYRAH_GO") + ", false)", "UnitFaceWaypoint(" + z + ", " + Id("WP_GAME_CAMERA") + ", true)"});
		// Here each of the four goes to the post of its own number, so h[1] ends at WP_ASSASSIN_2
		// although the cinematic walked it to WP_ASSASSIN_3.
		for (int i = 0; i < 4; ++i)
			lines.push_back("UnitSetWaypoint(" + h[size_t(i)] + ", " + Id("WP_ASSASSIN_" + std::to_string(i + 1)) + ", true)");
		// Timer 2 is armed last in this block and, at 1.1 s, falls due first: it runs the resume
		// step. Timers 8, 9 and 1 bring hints at 15, 30 and 60 s.
		Add(lines,
			{
				"UnitAddToGlobalHeroPortrait(" + z + ")",
				"GameCameraScrollToWayPoint(" + Id("WP_GAME_CAMERA") + ", 0.0)",
				"AddNewMainObjective(811, false)",
				"SetObjectiveDescriptionID(811, 812)",
				"AddNewMainObjective(813, false)",
				"SetObjectiveDescriptionID(813, 814)",
				"SetObjectiveType(811, 0)",
				"SetObjectiveWaypoint(811, " + Id("WP_OBJ_HADRIC") + ")",
				"SetObjectiveType(813, 0)",
				"SetObjectiveWaypoint(813, " + Id("WP_OBJ_BASE") + ")",
				"CinematicFadeInAfterCinematic(1.0)",
				Timer(1, "60.0"),
				Timer(8, "15.0"),
				Timer(9, "30.0"),
				Timer(2, "1.1"),
			});
		// The mission's triggers.
		const std::string osmer = Id("UNIT_OSMER");
		// These registrations arm the events that tests deliver with FireArmed: 5 for Osmer's
		// death and 22 for the buildings of players 2 and 0.
		Add(lines, {"RegisterUnitKilled(" + osmer + ")", "RegisterAllBuildingsDead(2)", "UnitEnableLOS(" + osmer + ")", "RegisterAllBuildingsDead(0)", "RegisterPlayerVisibleNearWaypoint(0, " + Id("WP_CIN_RANGERS") + ", 65.0, 1)"});
		// The host answers false to each query, so every gear gets its registration. The two calls
		// alternate gear by gear.
		for (uint32_t type : BattleGearMaster)
		{
			lines.push_back("PlayerHasPlayerPurchasedBattleGear(0, " + std::to_string(type) + ") -> false");
			lines.push_back("RegisterBattleGearLearned(0, " + std::to_string(type) + ")");
		}
		lines.push_back("RegisterPlayerNearWaypoint(0, " + Id("WP_NEAR_HADRIC") + ", 30)");
		return lines;
	}

	// The ending takes ten ids, one for z and nine for the orcs, starting wherever next stands.
	// The scenes before it must therefore have been built first, or next set by hand.
	Lines ExpectedVictory()
	{
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", PrepareSound()};
		Add(lines, NextTrack(54));
		// Clearing the map comes before the cast is created, so that the new units are not swept
		// away with the old.
		Add(lines, {"CameraEnable()", "DeleteAllUnits()", Create(1, 0, "WP_END_CIN_ZEYRAH")});
		const std::string z = Last();
		std::vector<std::string> e;
		const int types[] = {22, 22, 21, 22, 22, 21, 22, 22, 21};
		// The unit types repeat as 22, 22, 21 over the nine orc waypoints.
		for (int i = 0; i < 9; ++i)
		{
			const std::string at = "WP_END_CIN_ORC_" + std::to_string(i + 1);
			lines.push_back(Create(uint32_t(types[i]), 0, at.c_str()));
			e.push_back(Last());
		}
		lines.push_back("UnitFaceUnit(" + z + ", " + e[0] + ", true)");
		for (const std::string& unit : e)
			lines.push_back("UnitFaceUnit(" + unit + ", " + z + ", true)");
		Add(lines, {Camera("CWP_END_CIN_SHOT_1"), "CinematicBegin(1.0, true)"});
		Add(lines, Show("Left", 34, z));
		Add(lines, Gesture(z, 6, 34, 1160));
		// Written out without Gesture because the portrait is hidden straight after the line, with
		// no pause.
		Add(lines, {Anim(z, 99), Whole(34, 1170)});
		Add(lines, Hide("Left"));
		Add(lines,
			{
				Anim(e[0], 99),
				Anim(e[1], 99),
				"SoundPlaySpeechFXEvent(12, 22, true, -1.0)",
				"WaitGameTime(0.2)",
				Anim(e[2], 99),
				Anim(e[3], 99),
				"SoundPlaySpeechFXEvent(17, 21, true, -1.0)",
				"WaitGameTime(0.2)",
				Anim(e[4], 99),
				Anim(e[5], 99),
				Anim(e[6], 99),
				Anim(e[7], 99),
				"WaitGameTime(0.2)",
				"SoundPlaySpeechFXEvent(12, 22, true, -1.0)",
				Anim(e[8], 99),
				"WaitGameTime(1.0)",
				"CinematicEnd(1.0)",
				"CinematicEndGame(true)",
			});
		return lines;
	}

	// Osmer's death scene; the base razed before it skips line 1150 and ends the mission inside.
	Lines ExpectedFleeScene(bool baseRazed)
	{
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", "DeleteAllUnitsForPlayer(1)"};
		std::vector<std::string> army;
		// The pairs are a unit type and a count: 6 + 5 + 8 + 3 makes an army of 22. Played
		// straight after StartMission it takes ids 1029 to 1050, and the unit made at WP_ZEYRAH is
		// 1051.
		for (const auto& [type, count] : {std::pair{2, 6}, std::pair{7, 5}, std::pair{48, 8}, std::pair{4, 3}})
		{
			for (int i = 0; i < count; ++i)
			{
				lines.push_back(Create(uint32_t(type), 1, "WP_FLEEING_ARMY"));
				army.push_back(Last());
			}
		}
		lines.push_back(PrepareSound());
		Add(lines, NextTrack(56));
		Add(lines, {"CameraEnable()", Camera("CWP_FLEE_CIN_SHOT_1"), "CinematicBegin(1.0, true)"});
		for (const std::string& unit : army)
			lines.push_back(Move(unit, "WP_FLEEING_ARMY_DEST"));
		Add(lines, {"WaitGameTime(2.0)", Create(1, 0, "WP_ZEYRAH")});
		const std::string z = Last();
		Add(lines, Show("Left", 34, z));
		for (uint32_t line : {1120u, 1130u, 1140u})
			Add(lines, Gesture(z, 6, 34, line));
		Add(lines, Hide("Left"));
		// The portrait is already hidden when this line comes, so it plays after Hide and not with
		// the three above.
		if (!baseRazed)
			Add(lines, Gesture(z, 6, 34, 1150));
		Add(lines, {"CinematicEnd(1.0)", "UnitDelete(" + z + ")"});
		for (const std::string& unit : army)
			lines.push_back("UnitDelete(" + unit + ")");
		// With the base gone the ending follows directly, without a fade-in and without arming
		// timer 2. The ten ids of its cast continue from this scene's units.
		if (baseRazed)
			Add(lines, ExpectedVictory());
		else
			Add(lines, {"CinematicFadeInAfterCinematic(1.0)", "MarkObjectiveAsComplete(811)", "RemoveMinimapMarker(" + Id("WP_OBJ_HADRIC") + ", 0)", Timer(2, "1.1")});
		return lines;
	}

	Lines ExpectedRangerAmbush()
	{
		const std::string osmer = Id("UNIT_OSMER");
		Lines lines = {"AddHintText(190)", "CinematicFadeOutBeforeCinematic(1.0)", PrepareSound()};
		Add(lines, NextTrack(56));
		// The old rangers attack while still on the map; they are deleted only after the
		// cinematic, together with Osmer.
		Add(lines, {"CameraEnable()", Camera("CWP_OPEN_CIN_SHOT_7"), "UnitAttackPlayerUnit(" + Str(Ranger1) + ", 0, false)", "UnitAttackPlayerUnit(" + Str(Ranger2) + ", 0, false)", "CinematicBegin(1.0, true)", Move(osmer, "WP_OSMER_RETREAT"), Create(1, 0, "WP_ZEYRAH")});
		const std::string z = Last();
		Add(lines, Show("Left", 34, z));
		// Osmer is hidden between the spoken line and its pause, so Gesture, which keeps the two
		// together, does not fit.
		Add(lines, {Anim(z, 6), Whole(34, 1070), "UnitHide(" + osmer + ", true, true)", "WaitSystemTime(0.5)"});
		for (uint32_t line : {1080u, 1090u, 1100u})
			Add(lines, Gesture(z, 6, 34, line));
		Add(lines, Hide("Left"));
		Add(lines, {"CinematicEnd(1.0)", "UnitDelete(" + z + ")", "UnitDelete(" + osmer + ")", "UnitDelete(" + Str(Ranger1) + ")", "UnitDelete(" + Str(Ranger2) + ")"});
		// Nine new rangers, 2 + 2 + 2 + 1 + 2, at five places. After StartMission the scene's
		// speaker is 1029 and they are 1030 to 1038.
		Add(lines, Guards(47, 1, "WP_RANGERS_SPAWN", 2));
		Add(lines, Guards(47, 1, "WP_BRAYHOLT_ARMY_SPAWN_9", 2));
		Add(lines, Guards(47, 1, "WP_BRAYHOLT_ARMY_SPAWN_2", 2));
		Add(lines, Guards(47, 1, "WP_FLEEING_ARMY", 1));
		Add(lines, Guards(47, 1, "WP_BRAYHOLT_ARMY_SPAWN_11", 2));
		// Once these units stand, the death of all of player 1's units is registered: event 23 now
		// takes the place of Osmer's death. The marker goes, but objective 811 is not marked
		// complete yet.
		Add(lines, {"CinematicFadeInAfterCinematic(1.0)", "RegisterAllUnitsDead(1)", "RemoveMinimapMarker(" + Id("WP_OBJ_HADRIC") + ", 0)", Timer(2, "1.1")});
		return lines;
	}

	// The ranger ambush as the game would report it: both numbers are the game's, so it is
	// fired raw with the ones the mission tests for.
	void SpringTheAmbush() { host->FireRaw(81, 0, Num("WP_CIN_RANGERS")); }

	// Load resolves waypoints and actors again but looks up no units; the ids of Osmer and the
	// rangers come back with the saved block. The one thing it registers is timer 5, which
	// restarts the music.
	Lines ExpectedLoad() const
	{
		Lines lines = {"@Load"};
		Add(lines, LookUpWaypoints());
		Add(lines, Actors());
		Add(lines, {"UnitSetTypeEnabled(36, false)", "SetGameConsoleEvil()", "SetMissionType(14)", "SetCampaignTypeEvil()", Timer(5, "0.1")});
		return lines;
	}

	// The order and its trigger go together: without the registration no arrival event would come,
	// and the ranger would not turn round.
	Lines SendRanger(uint32_t ranger, const char* goal) const
	{
		return {"UnitGuardWaypoint(" + Str(ranger) + ", " + Id(goal) + ", false, false)",
			"RegisterUnitNearWaypoint(" + Str(ranger) + ", " + Id(goal) + ", 8)"};
	}

	// Must stay in step with the host's own counter: Create raises it, StartMission and
	// ExpectedOpening set it.
	uint32_t next = FirstCreatedId;
};

TEST_F(HiddenSchemePluginTest, SetupLooksUpEveryNameInOrderAndArmsTheStartAndRaidTimers)
{
	host->Setup();
	ExpectExact(Take(), ExpectedSetup());
	// Nothing moves before the start timer: the first 0.09 s deliver nothing.
	host->Advance(0.09f);
	// The start timer is due at 0.1 s, so an early delivery would show up here.
	ExpectExact(Take(), {});
}

TEST_F(HiddenSchemePluginTest, OpeningHalvesTheMusicVolumeItReadsAndTheResumeStepShowsObjective811)
{
	host->Setup();
	host->Trace().Clear();
	// The answer must be in place before the clock moves, since the opening reads the volume
	// inside the next Advance. 0.8 is expected to be set as 0.4.
	host->Respond("SoundGetMusicSystemVolume", {0.8});
	host->Advance(0.1f);
	// The opening's waits outlast the rangers' first rest: both set off as soon as it returns.
	Lines opening = ExpectedOpening("0.8", "0.4");
	// Event code 0 is a timer and its first parameter the timer's number, so these are timers 3
	// and 4.
	Add(opening, {"@Event(0, 3, 0)"});
	Add(opening, SendRanger(Ranger1, "WP_RANGER_GO_1"));
	Add(opening, {"@Event(0, 4, 0)"});
	Add(opening, SendRanger(Ranger2, "WP_RANGER_GO_2"));
	ExpectExact(Take(), opening);
	host->Advance(1.1f);
	// Only this first resume step opens the objectives screen. Later ones just restore sound and
	// music; by then the pending objective is 0xFFFFFFFF, as the saved-block test shows.
	Lines resume = {"@Event(0, 2, 0)", "SetCurrentHighlightedObjective(811)", "PopObjectivesScreen()", "CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music17());
	ExpectExact(Take(), resume);
}

TEST_F(HiddenSchemePluginTest, EachRowOfTheTimerTable)
{
	StartMission();
	// Both raids are built before anything fires: the first takes ids 1029 to 1034, the second
	// 1035 to 1040. The row for timer 6 must therefore stay ahead of the one for timer 7.
	Lines raid;
	for (int i = 0; i < 6; ++i)
	{
		raid.push_back(Create(48, 3, "WP_TIRSHAM_RAIDERS"));
		raid.push_back(Move(Last(), "WP_GAME_CAMERA"));
	}
	Lines secondRaid;
	for (int i = 0; i < 6; ++i)
	{
		secondRaid.push_back(Create(48, 3, "WP_TIRSHAM_RAIDERS"));
		secondRaid.push_back(Move(Last(), "WP_GAME_CAMERA"));
	}
	Lines resume = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music17());
	// All rows share one mission. The rows for timers 3 and 4 repeat the rangers' first goals,
	// because neither has arrived anywhere yet, and the last two are numbers that must do nothing.
	const struct
	{
		uint32_t timer;
		Lines calls;
	} rows[] = {
		{1, {"AddHintText(1030)"}},
		{2, resume},
		{3, SendRanger(Ranger1, "WP_RANGER_GO_1")},
		{4, SendRanger(Ranger2, "WP_RANGER_GO_2")},
		{5, Music17()},
		{6, raid},
		{7, secondRaid},
		{8, {"AddNewUnitHint(1)"}},
		{9, {"AddNewBattleGearHint(39)"}},
		{10, {}},
		{0xFFFFFFFFu, {}},
	};
	for (const auto& row : rows)
	{
		SCOPED_TRACE(row.timer);
		host->FireRaw(0, row.timer, 0);
		ExpectExact(TakeCalls(), row.calls);
	}
}

TEST_F(HiddenSchemePluginTest, EachRowOfTheEventTable)
{
	StartMission();
	// Taken once, ahead of the loop that starts a mission per row, so the rows rely on the world
	// names resolving to the same ids in each new host.
	const std::string hadric = Id("WP_OBJ_HADRIC"), base = Id("WP_OBJ_BASE");
	const uint32_t nearHadric = Num("WP_NEAR_HADRIC"), cinRangers = Num("WP_CIN_RANGERS");
	// Each row on a mission of its own, so that no flag of an earlier row leaks in.
	const struct
	{
		const char* name;
		int code;
		uint32_t p1, p2;
		Lines calls;
	} rows[] = {
		{"base razed", 22, 2, 0, {"MarkObjectiveAsComplete(813)", "RemoveMinimapMarker(" + base + ", 0)"}},
		{"player 0's buildings gone", 22, 0, 0, Defeat()},
		{"another player's buildings", 22, 1, 0, {}},
		{"the town's units dead", 23, 1, 0, {"MarkObjectiveAsComplete(811)", "RemoveMinimapMarker(" + hadric + ", 0)"}},
		{"another player's units", 23, 2, 0, {}},
		{"near Osmer", 28, 0, nearHadric, {"AddHintText(1198)"}},
		{"another player near Osmer", 28, 1, nearHadric, {}},
		{"player 0 elsewhere", 28, 0, cinRangers, {}},
		{"battle gear learned", 76, 0, 12, {"AddNewBattleGearHint(12)"}},
		{"battle gear of another player", 76, 1, 12, {}},
		{"another unit killed", 5, Ranger1, 0, {}},
		{"another player seen at the rangers", 81, 1, cinRangers, {}},
		{"player 0 seen elsewhere", 81, 0, nearHadric, {}},
		{"a unit near no end of its walk", 38, Ranger1, nearHadric, {}},
		{"an event the mission does not handle", 24, 0, 0, {}},
	};
	for (const auto& row : rows)
	{
		SCOPED_TRACE(row.name);
		// Without this, the "base razed" row would leave its flag set, and the row for the town's
		// units would then play the ending as well.
		StartMission();
		host->FireRaw(row.code, row.p1, row.p2);
		ExpectExact(TakeCalls(), row.calls);
	}
}

TEST_F(HiddenSchemePluginTest, RangersSwapGoalsAndRestTwentySecondsAtEachEnd)
{
	StartMission();
	// Sent to their far ends when the opening returned (see the opening's trace).
	// Each arrival turns the ranger round; its next leg starts after 20 s of rest, no sooner.
	const struct
	{
		uint32_t ranger;
		const char* at;
		uint32_t timer;
		const char* next;
	} legs[] = {
		{Ranger1, "WP_RANGER_GO_1", 3, "WP_RANGER_POST_1"},
		{Ranger2, "WP_RANGER_GO_2", 4, "WP_RANGER_POST_2"},
		{Ranger1, "WP_RANGER_POST_1", 3, "WP_RANGER_GO_1"},
		{Ranger2, "WP_RANGER_POST_2", 4, "WP_RANGER_GO_2"},
	};
	for (const auto& leg : legs)
	{
		SCOPED_TRACE(leg.at);
		// The arrival comes from the trigger that SendRanger's orders registered, which supplies
		// the waypoint; the trace line below proves it was the right one.
		ASSERT_TRUE(host->FireArmed(38, leg.ranger));
		ExpectExact(Take(), {"@Event(38, " + Str(leg.ranger) + ", " + Id(leg.at) + ")", Timer(leg.timer, "20.0")});
		// 19.9 s plus the 0.1 s below make exactly the 20 s of rest, so an order given too early
		// or too late fails on one side or the other.
		host->Advance(19.9f);
		for (const std::string& call : TakeCalls()) // hints may fall due meanwhile
			EXPECT_EQ(call.find("UnitGuardWaypoint"), std::string::npos) << call;
		// Four rests add up to 80 s, in which the hint timers of 15, 30 and 60 s fall due, so the
		// orders are looked for in sequence and not as the whole trace.
		host->Advance(0.1f);
		ExpectInOrder(TakeCalls(), SendRanger(leg.ranger, leg.next));
	}
	// Rangers reported at each other's ends, or at the wrong end, are not turned.
	for (const auto& [ranger, at] : {std::pair{Ranger1, "WP_RANGER_POST_2"}, std::pair{Ranger2, "WP_RANGER_GO_1"}})
	{
		// Both rangers are under way to their own WP_RANGER_GO points here, so neither reported
		// place is the goal held for that ranger and no timer may be armed.
		host->FireRaw(38, ranger, Num(at));
		ExpectExact(TakeCalls(), {});
	}
}

TEST_F(HiddenSchemePluginTest, OsmerKilledFirstPlaysTheFleeSceneAndShutsTheAmbush)
{
	StartMission();
	ASSERT_TRUE(host->FireArmed(5, Num("UNIT_OSMER")));
	ExpectExact(TakeCalls(), ExpectedFleeScene(false));
	// Timer 2, armed at the end of the flee scene, brings the same resume step as after the
	// opening, but with no objective to show.
	host->Advance(1.1f);
	Lines resume = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music17());
	ExpectExact(TakeCalls(), resume);

	// The ambush cannot follow, nor the flee scene again; the base razed now wins, once.
	SpringTheAmbush();
	// Fired raw, so that the event reaches the plug-in whether or not its trigger is still armed;
	// it is the mission's own flag that must stop it.
	host->FireRaw(5, Num("UNIT_OSMER"), 0);
	ExpectExact(TakeCalls(), {});
	ASSERT_TRUE(host->FireArmed(22, 2));
	Lines victory = {"MarkObjectiveAsComplete(813)", "RemoveMinimapMarker(" + Id("WP_OBJ_BASE") + ", 0)"};
	Add(victory, ExpectedVictory());
	ExpectExact(TakeCalls(), victory);
	// After the win a second report of the razed base still marks its objective but plays no
	// ending, and the loss of player 0's own buildings no longer counts as a defeat.
	host->FireRaw(22, 2, 0);
	host->FireRaw(22, 0, 0);
	ExpectExact(TakeCalls(), {"MarkObjectiveAsComplete(813)", "RemoveMinimapMarker(" + Id("WP_OBJ_BASE") + ", 0)"});
}

// The ambush sprung before the start of play made the patrol turns and deletes no ranger (there is
// none yet); sprung after it, the patrol's rest timers still due order its deleted rangers no more,
// and a second sighting plays nothing.
TEST_F(HiddenSchemePluginTest, TheAmbushOrdersOnlyRangersThatAreThere)
{
	host->Setup();
	// Before the opening there are no ranger ids to act on. The scene may play, but none of its
	// calls may name a unit that does not exist.
	host->FireRaw(81, 0, Num("WP_CIN_RANGERS"));
	for (const std::string& call : TakeCalls())
		EXPECT_FALSE(TakesAMissingId(call)) << call;

	StartMission();
	SpringTheAmbush();
	ExpectExact(TakeCalls(), ExpectedRangerAmbush());
	// Repeats the sighting, then fires both rest timers for the two rangers the scene has deleted.
	// None of the three may cause a call.
	host->FireRaw(81, 0, Num("WP_CIN_RANGERS"));
	for (uint32_t timer : {3u, 4u})
		host->FireRaw(0, timer, 0);
	ExpectExact(TakeCalls(), {});
}

TEST_F(HiddenSchemePluginTest, WithTheBaseRazedOsmersDeathWinsFromInsideTheFleeScene)
{
	StartMission();
	ASSERT_TRUE(host->FireArmed(22, 2));
	// With Osmer alive and no ambush, the razed base marks its objective and does not yet win.
	ExpectExact(TakeCalls(), {"MarkObjectiveAsComplete(813)", "RemoveMinimapMarker(" + Id("WP_OBJ_BASE") + ", 0)"});
	ASSERT_TRUE(host->FireArmed(5, Num("UNIT_OSMER")));
	// No line 1150, no fade back in, no objective 811 of its own: the ending plays at once.
	ExpectExact(TakeCalls(), ExpectedFleeScene(true));
}

TEST_F(HiddenSchemePluginTest, SeenNearTheRangersFirstSpringsTheAmbushAndTheTownMustDie)
{
	for (bool baseFirst : {false, true})
	{
		SCOPED_TRACE(baseFirst ? "base razed first" : "town dead first");
		StartMission();
		SpringTheAmbush();
		ExpectExact(TakeCalls(), ExpectedRangerAmbush());
		// Lets the ambush's timer 2 run out, so that its resume step does not mix with the calls
		// checked below.
		host->Advance(1.1f);
		host->Trace().Clear();
		// Osmer is gone: his death scene and the hint near him no longer come.
		host->FireRaw(5, Num("UNIT_OSMER"), 0);
		host->FireRaw(28, 0, Num("WP_NEAR_HADRIC"));
		ExpectExact(TakeCalls(), {});

		const Lines baseRazed = {"MarkObjectiveAsComplete(813)", "RemoveMinimapMarker(" + Id("WP_OBJ_BASE") + ", 0)"};
		const Lines townDead = {"MarkObjectiveAsComplete(811)", "RemoveMinimapMarker(" + Id("WP_OBJ_HADRIC") + ", 0)"};
		// Event 22 with player 2 is the razed base, event 23 with player 1 the dead town.
		// Whichever comes first only marks its own objective.
		ASSERT_TRUE(host->FireArmed(baseFirst ? 22 : 23, baseFirst ? 2 : 1));
		ExpectExact(TakeCalls(), baseFirst ? baseRazed : townDead);
		ASSERT_TRUE(host->FireArmed(baseFirst ? 23 : 22, baseFirst ? 1 : 2));
		// The second event marks the remaining objective and goes straight on to the ending, whose
		// cast takes ids from 1039, after the ambush's ten units.
		Lines victory = baseFirst ? townDead : baseRazed;
		Add(victory, ExpectedVictory());
		ExpectExact(TakeCalls(), victory);
	}
}

TEST_F(HiddenSchemePluginTest, LosingEveryBuildingLosesWhateverElseStands)
{
	StartMission();
	ASSERT_TRUE(host->FireArmed(22, 0));
	ExpectExact(TakeCalls(), Defeat());
}

TEST_F(HiddenSchemePluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	host->Skip();
	// The status is the -1 that Setup stored; Skip reads it and changes nothing.
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

// Ranger 1 turned at his far end, the base razed, then the ambush; saved before its resume step.
void DriveThroughTheAmbush(ScriptHost& host)
{
	// A failed assertion here returns from this helper only and the calling test goes on, so look
	// for the first failure reported. The turn has to come before the ambush, which deletes the
	// ranger.
	ASSERT_TRUE(host.FireArmed(38, Ranger1));
	ASSERT_TRUE(host.FireArmed(22, 2));
	host.FireRaw(81, 0, host.World().IdOf("WP_CIN_RANGERS"));
	host.Trace().Clear();
}

TEST_F(HiddenSchemePluginTest, SavedBlockDecodesToTheDrivenState)
{
	StartMission();
	DriveThroughTheAmbush(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ASSERT_EQ(saved.block.size(), SavedBlockSize);
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	// The decoder yields raw bits, so the float levels are compared by their IEEE 754 pattern.
	const uint32_t one = 0x3F800000u; // 1.0f, the levels the host hands back
	// Ids and goals outlive their units: Osmer and both rangers are deleted by now, yet their
	// numbers are still saved. Ranger 1 has turned and holds WP_RANGER_POST_1, while ranger 2 is
	// still bound for WP_RANGER_GO_2.
	const Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"CinematicSoundLevels", {one, one, one, one}},
		{"OsmerId", {Num("UNIT_OSMER")}},
		{"Reserved", {0, 0}},
		{"FleeSceneDone", {0}},
		{"BaseDestroyed", {1}},
		{"RangerSceneDone", {1}},
		{"TownArmyDestroyed", {0}},
		{"ReservedByte", {0}},
		{"Ranger1Id", {Ranger1}},
		{"Ranger2Id", {Ranger2}},
		{"Ranger1Goal", {Num("WP_RANGER_POST_1")}},
		{"Ranger2Goal", {Num("WP_RANGER_GO_2")}},
		{"PendingObjective", {0xFFFFFFFFu}},
	};
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;
}

TEST_F(HiddenSchemePluginTest, SaveFreshLoadSaveIsByteIdenticalAndTheTownStillMustDie)
{
	StartMission();
	DriveThroughTheAmbush(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// The first event after a load is timer 5, which restarts the music.
	Lines restore = {"@Event(0, 5, 0)"};
	Add(restore, Music17());
	ExpectRestoredAlike(saved, ExpectedLoad(), restore);
	host->Advance(1.0f); // the ambush's resume step
	host->Trace().Clear();

	// The flags came back: Osmer's death and the hint stay shut, and the town's death wins.
	host->FireRaw(5, Num("UNIT_OSMER"), 0);
	host->FireRaw(28, 0, Num("WP_NEAR_HADRIC"));
	ExpectExact(TakeCalls(), {});
	// The drive helper builds no expected trace, so next never counted the ambush's units and is
	// set by hand: 1000 + 29 + 1 + 9 = 1039, the first id of the ending's cast.
	next = FirstCreatedId + 29 + 1 + 9; // the ambush's Zeyrah and nine rangers
	// The base was razed before the save, so the town's death is the last condition and wins at
	// once. Load did not register this trigger itself, so its being armed shows that it came back
	// with the saved game.
	ASSERT_TRUE(host->FireArmed(23, 1));
	Lines victory = {"MarkObjectiveAsComplete(811)", "RemoveMinimapMarker(" + Id("WP_OBJ_HADRIC") + ", 0)"};
	Add(victory, ExpectedVictory());
	ExpectExact(TakeCalls(), victory);
}

TEST_F(HiddenSchemePluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartMission();
	DriveThroughTheAmbush(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ExpectOtherVersionsRefused(saved);

	// What a freshly loaded plug-in holds before Setup: all zero.
	std::vector<uint8_t> fresh;
	// A new host without Setup, so the block it saves holds the values that fields beyond a cut
	// must keep.
	StartHost();
	ASSERT_TRUE(host->Save(fresh));
	ASSERT_EQ(fresh.size(), SavedBlockSize);
	// Each pair is a count of whole fields and the bytes that follow into the next one. {1, 9}
	// cuts after 4 + 9 = 13 bytes: the version is whole, while the sound levels, 9 of 16 bytes in,
	// must stay as they were.
	ExpectCutBlocksReplaceOnlyWholeFields(SavedFields, saved, fresh,
		{{0, 0}, {0, 2}, {1, 0}, {1, 9}, {2, 0}, {2, 3}, {3, 5}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {9, 3},
			{11, 2}, {12, 0}, {13, 1}, {13, 3}});
}

TEST_F(HiddenSchemePluginTest, HostileEventsAfterTheAmbushRunClean)
{
	StartMission();
	DriveThroughTheAmbush(*host);
	// Small numbers hit timer numbers, players and event parameters the mission tests for; the
	// large ones are the limits of signed and unsigned 32-bit values. Ranger1 and Ranger2 are ids
	// of units the ambush has already deleted.
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 99, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu,
		0xFFFFFFFFu, Ranger1, Ranger2};
	for (const char* name : {"UNIT_OSMER", "WP_CIN_RANGERS", "WP_NEAR_HADRIC", "WP_RANGER_POST_1", "WP_RANGER_GO_2"})
		numbers.push_back(Num(name));
	FireEveryEvent(numbers);
}

TEST_F(HiddenSchemePluginTest, HostileEventsBeforeTheOpeningRunClean)
{
	host->Setup();
	// At this point Osmer and the waypoints are resolved but the rangers are not made, so events
	// that lead to ranger orders or scenes meet ids that are not set yet.
	FireEveryEvent({0, 1, 2, 5, 22, 81, 0xFFFFFFFFu, Num("UNIT_OSMER"), Num("WP_CIN_RANGERS")});
}

} // namespace
