// Dark-side mission 8 in the script host, against its world-name fixture. Expected traces are
// written out from the mission's description, not from the plug-in's code; the random steps are
// checked against a generator seeded with the tick count the host gives at that moment.
#include "L_Random.h"
#include "MissionPluginTestSupport.h"
#include "SavedBlockBytes.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

using namespace MissionTest;

using Lines = std::vector<std::string>;

// Nothing is created before the road: the first unit made after the opening is 1000.
constexpr uint32_t FirstCreatedId = 1000;

// The order and the repeats belong to the expected trace, since Setup and Load are both checked
// against this list entry by entry. WP_ALLIED_ORC_ARMY_GO, WP_LIGHT_ARMY_SPAWN_1 and
// WP_SKIRM_4_REINFORCEMENTS each stand here twice, so the 63 entries hold 60 different names;
// sorting the list or removing the doubles breaks both expectations.
const char* const Waypoints[] = {"WP_FLEEING_ORC_1", "WP_FLEEING_ORC_2", "WP_TIRSHAM_CHASER_1", "WP_TIRSHAM_CHASER_2",
	"WP_FLEEING_ORC_GOTO_1", "WP_FLEEING_ORC_FACE", "WP_GAME_CAMERA", "WP_BARRICADE_1_ARCHERS_ATTACK",
	"WP_SKIRM_1_START", "WP_SKIRM_2_START", "WP_VRH_KING_GO", "WP_TROLL_1_GO", "WP_BREAKTHRU_ORC_1",
	"WP_BREAKTHRU_ORC_13", "WP_BREAKTHRU_ORC_14", "WP_ALLIED_ORC_ARMY_GO", "WP_LIGHT_ARMY_SPAWN_1", "WP_SKIRM_3_START",
	"WP_SKIRM_3_ORCS", "WP_SKIRM_3_ARVENORS", "WP_SKIRM_3_ARVENORS_GO", "WP_SKIRM_3_ORCS_GO", "WP_SKIRM_4_START",
	"WP_SKIRM_4_ORCS", "WP_SKIRM_4_ARVENORS", "WP_SKIRM_4_REINFORCEMENTS", "WP_SKIRM_5_START", "WP_SKIRM_5_ORCS",
	"WP_SKIRM_5_ARVENORS", "WP_SKIRM_6_START", "WP_SKIRM_6_ORCS", "WP_SKIRM_6_ARVENORS", "WP_SKIRM_4_REINFORCEMENTS",
	"WP_ROADBLOCK_RESPONDERS", "WP_VAEL_REINFORCEMENTS_1", "WP_VAEL_REINFORCEMENTS_2", "WP_VAEL_REINFORCEMENTS_3",
	"WP_SEND_REINFORCEMENTS_1", "WP_SEND_REINFORCEMENTS_2", "WP_RANDOM_PATROL_1", "WP_RANDOM_PATROL_1_SPAWN",
	"WP_ALLIED_ORC_ARMY_GO", "WP_LIGHT_ARMY_SPAWN_1", "WP_LIGHT_ARMY_SPAWN_2", "WP_LIGHT_ARMY_SPAWN_3",
	"WP_LIGHT_ARMY_SPAWN_4", "WP_LIGHT_ARMY_SPAWN_5", "WP_LIGHT_ARMY_SPAWN_6", "WP_LIGHT_ARMY_SPAWN_7",
	"WP_LIGHT_ARMY_SPAWN_8", "WP_LIGHT_ARMY_LOOK_1", "WP_LIGHT_ARMY_LOOK_2", "WP_BASE_HARASSER_1",
	"WP_BASE_HARASSERS_GO_1", "WP_BASE_HARASSER_3", "WP_BASE_HARASSERS_GO_2", "WP_BASE_HARASSER_5", "WP_MURGASH_SPAWN",
	"WP_GRATH_SPAWN", "WP_MURGASH_GO", "WP_GRATH_GO", "WP_ARCHERS_HAVEN", "WP_OBJ_BASE"};
// An entry lost or merged while editing stops the build here, instead of showing up later as a
// shifted trace in several tests.
static_assert(std::size(Waypoints) == 63);
// ExpectedOpening walks this list three times: for the look-ups, for the looped animation before
// the scene and for the single animation after it. The two spellings, with spaces and with
// underscores, are literal world names and must stay as they are.
const char* const OpeningCast[] = {"UNIT_TROLL_1", "Orc Slasher 7", "ORC_SLASHER_2", "Orc Slasher 4",
	"UNIT_ORC_GRUNT_1", "Orc Slasher 6", "ORC_SLASHER_3", "Orc Bowman 1", "Orc Bowman 0", "Orc Bowman 11",
	"Orc Bowman 2", "Orc Bowman 5"};
// 32 types in the order in which the mission asks about them. Each one gives two trace lines in
// ExpectedMissionTriggers, 64 in all, so the order counts as much as the content.
const uint32_t BattleGearMaster[] = {5, 34, 13, 20, 37, 38, 21, 35, 39, 29, 36, 8, 30, 47, 18, 46, 12, 7, 50, 0, 6, 19,
	27, 45, 10, 25, 44, 41, 15, 43, 42, 40};

// The saved block, field by field with element count and width, transcribed from the mission's
// state table: 382 bytes, no count words.
const SavedField SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"ReservedWords", 4, 4},
	{"OrcLeaderId", 1, 4},
	{"OrcGruntId", 1, 4},
	{"BarricadeArcherIds", 3, 4},
	{"BarricadeArvenorIds", 2, 4},
	{"Skirmish1ArvenorIds", 4, 4},
	{"Skirmish1OrcIds", 4, 4},
	{"Skirmish2ArvenorIds", 3, 4},
	{"Skirmish2OrcIds", 3, 4},
	{"TrollId", 1, 4},
	{"Skirmish3OrcIds", 5, 4},
	{"Skirmish3ArvenorIds", 3, 4},
	{"Skirmish4OrcIds", 3, 4},
	{"Skirmish4ArvenorIds", 4, 4},
	{"Skirmish4ReinforcementIds", 2, 4},
	{"Skirmish5OrcIds", 7, 4},
	{"Skirmish5ArvenorIds", 8, 4},
	{"Skirmish6OrcIds", 4, 4},
	{"Skirmish6ArvenorIds", 6, 4},
	{"Skirmish6ReinforcementIds", 3, 4},
	{"Roadblock1Id", 1, 4},
	{"Roadblock1Down", 1, 1},
	{"Roadblock2Id", 1, 4},
	{"Roadblock3Id", 1, 4},
	{"ReservedBytes", 4, 1},
	{"ReservedRepeat", 2, 1},
	{"Skirmish3Down", 3, 1},
	{"Skirmish4Down", 6, 1},
	{"Skirmish5Down", 8, 1},
	{"Skirmish6Down", 9, 1},
	{"Skirmish1Left", 1, 4},
	{"Skirmish2Left", 1, 4},
	{"WraithKingId", 1, 4},
	{"OrcSlasher2Id", 1, 4},
	{"OrcSlasher3Id", 1, 4},
	{"DefeatBlocked", 1, 1},
	{"HarasserPointReached", 1, 1},
	{"OrcMaskId", 1, 4},
	{"PatrolSpawnReached", 1, 1},
	{"MaskRetaken", 1, 1},
	{"MaskGuardSent", 1, 1},
	{"PendingObjective", 1, 4},
};
// The rows above hold 86 four-byte elements and 38 single bytes: 86 * 4 + 38 = 382. A change to a
// count or width in the table has to change this number too.
constexpr size_t SavedBlockSize = 382;
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// A generator seeded as the mission seeds each random step, with the tick count of its moment.
struct Seeded : L_Random
{
	// Seeding in the constructor lets a temporary such as Seeded(seed).RangeInt(2, 4) stand for
	// the first draw after a seeding. Keeping one object and drawing again stands for a step that
	// goes on with the same generator; the two give different numbers, so each expectation has to
	// pick the right form.
	explicit Seeded(uint32_t seed) { Seed(seed); }
};

// A tick count whose generator's first draws give n = RangeInt(5, 6) and then this mix.
uint32_t SeedForMix(int mix)
{
	// There is no upper bound: the search ends only when a seed fits, so mix has to be 0, 1 or 2.
	// Any other value would loop forever.
	for (uint32_t seed = 1;; ++seed)
	{
		// Each candidate needs its own generator, because the draws of the previous candidate
		// would otherwise move the sequence on.
		Seeded random(seed);
		// The value is thrown away, but the draw must happen: the mission draws the count first,
		// and the mix is the second number of the sequence.
		random.RangeInt(5, 6);
		if (random.RangeInt(0, 2) == mix)
			return seed;
	}
}

// Tests fire events into the host and compare the calls it recorded with traces built by the
// helpers here. Helpers that create units also advance the counter next, so an expected trace has
// to be built in the order in which the mission makes its units, and built once per event;
// building it twice shifts every later id.
class NethelRoadPluginTest : public MissionPluginTest
{
protected:
	NethelRoadPluginTest()
		: MissionPluginTest(NETHEL_ROAD_FIXTURE, NETHEL_ROAD_PLUGIN)
	{
	}

	// A fresh mission past the opening and the step after it, with an empty trace.
	void StartMission()
	{
		// A new host for each call, so a test may start the mission several times, as the loops
		// over skirmishes and harasser mixes do. Resetting next at the end belongs to that,
		// because the new world numbers its units from 1000 again.
		StartHost();
		host->Setup();
		// Setup arms timer 0 at 0.1 s, and this step lets it run the whole opening.
		host->Advance(0.1f);
		// The opening ends by arming timer 11 at 1.1 s; that is the resume step, and once it has
		// run no objective is pending.
		host->Advance(1.1f);
		host->Trace().Clear();
		next = FirstCreatedId;
	}
	// The tick count the next step will seed its generator with.
	void SetTickNow(uint32_t tick) { host->SetTickCount(tick - uint32_t(host->SystemTimeMs())); }

	// Pieces of expected traces.
	Lines LookUpWaypoints() const { return WaypointLookUps(Waypoints); }
	// Shared by the Setup and Load expectations, because the actors are loaded again after a load.
	// Actors 32 and 33 are loaded although none of the traces here gives them a line.
	static Lines Actors()
	{
		Lines lines = {"DialogueEnableSpeech()", "DialogueEnableSubtitles()"};
		for (int actor : {37, 7, 22, 32, 33, 28, 21})
			lines.push_back("DialogueLoadActor(" + std::to_string(actor) + ")");
		return lines;
	}
	// Expected after Load as well as after Setup, so the lock on both types is set again in a
	// loaded game.
	static Lines LockedTypes() { return {"UnitSetTypeEnabled(1, false)", "UnitSetTypeEnabled(36, false)"}; }
	// The id after the ampersand is the one the world holds for the name, so a comparison checks
	// the answer of the look-up as well as the name asked for.
	std::string LookUp(const std::string& name) const { return "GetObjectID(" + Quote(name) + ", &" + Id(name) + ")"; }
	static std::string Numbered(const char* prefix, int number) { return prefix + std::to_string(number); }

	// Differs from Timed in the third argument, true here and false there. The 2000 after the
	// arrow is the length in ms that the host answers with.
	static std::string Whole(uint32_t actor, uint32_t line)
	{
		return "DialoguePlayLine(" + std::to_string(actor) + ", " + std::to_string(line) +
			", true, 2000, -1, -1, -1, true) -> 2000";
	}
	static std::string Timed(uint32_t actor, uint32_t line, uint32_t ms = 2000)
	{
		return "DialoguePlayLine(" + std::to_string(actor) + ", " + std::to_string(line) + ", false, " +
			std::to_string(ms) + ", -1, -1, -1, true) -> 2000";
	}
	// The usual form of a spoken line in both scenes: the line itself, then half a second of
	// pause. Lines written with Whole or Timed alone are the ones where the scene does something
	// else in place of that pause.
	static Lines Line(uint32_t actor, uint32_t line) { return {Whole(actor, line), "WaitSystemTime(0.5)"}; }
	static std::string Camera(const char* name)
	{
		return "CameraMoveToCamWaypoint(" + Quote(name) + ", 0.0, true, true)";
	}
	// The side is spliced into the call names, so it must be exactly Left or Right. The actor is
	// set between the two fades, before the unit's portrait becomes visible. On a change of
	// speaker the scenes show the new side first and hide the old one after it.
	static Lines Show(const char* side, uint32_t actor, const std::string& unit)
	{
		const std::string s = side;
		return {"DialogueFade" + s + "PortraitBackgroundToAlpha(250, 1.0, false, 0)",
			"DialogueSet" + s + "PortraitActor(" + std::to_string(actor) + ", " + unit + ")",
			"DialogueFade" + s + "PortraitUnitToAlpha(500, 1.0, false, 0)"};
	}
	static Lines Hide(const char* side)
	{
		const std::string s = side;
		return {"DialogueFade" + s + "PortraitBackgroundToAlpha(500, 0.0, false, 0)",
			"DialogueFade" + s + "PortraitUnitToAlpha(500, 0.0, false, 0)"};
	}
	// The last argument is fixed at -1. Calls that pass 0 or 2 there, such as animation 35 for the
	// troll and the grunt, are written out in full where they occur.
	static std::string Anim(const std::string& unit, int animation)
	{
		return "UnitPlayAnimationOnce(" + unit + ", " + std::to_string(animation) + ", -1)";
	}
	// The four values marked with an ampersand are levels the host hands back. The same 1.0s
	// return in CinematicRestoreSound at the resume step and as CinematicSoundLevels in the saved
	// block.
	static std::string PrepareSound()
	{
		return "CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.4, 0.2, 1.0, 0.8, 0.4)";
	}
	// Expected at the resume step after the opening and again on timer 13 after a load, which is
	// how the road music comes back in both cases.
	static Lines Music30() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(30)", "MusicStartMusic()"}; }
	// Covers only moves with the flags true, false, false, false. Scene walks and the moves of the
	// reinforcements use other flags and are spelled out where they are expected.
	std::string Move(const std::string& unit, const char* waypoint) const
	{
		return "UnitMoveWaypoint(" + unit + ", " + Id(waypoint) + ", true, false, false, false)";
	}
	// A unit made with the next created id.
	std::string Create(uint32_t type, uint32_t player, const char* waypoint)
	{
		// Takes the next id as a side effect, so the order of calls decides the ids. Inside a
		// braced list the elements are evaluated from left to right, which is why a Create
		// followed by Last() in the same list names the unit just made.
		return "UnitCreate(" + std::to_string(type) + ", " + std::to_string(player) + ", &" + Str(next++) + ", " +
			Id(waypoint) + ", true)";
	}
	// Valid only right after a Create. A war party takes an id from the same counter, so after the
	// first step of MaskGuard this would name the party and not a unit.
	std::string Last() const { return Str(next - 1); }
	// The seconds go through FormatTraceFloat, so a delay drawn from a generator is compared as
	// formatted text.
	static std::string Timer(uint32_t timer, float seconds)
	{
		return "RegisterCountdownGameTimer(" + std::to_string(timer) + ", " + FormatTraceFloat(seconds) + ")";
	}
	// Keeps the order of the ids given. The orcs change sides this way up to twice: to player 2
	// when their skirmish starts and to player 0 when they are freed.
	Lines PassTo(const std::vector<uint32_t>& orcs, uint32_t player) const
	{
		Lines lines;
		for (uint32_t orc : orcs)
			lines.push_back("UnitChangePlayer(" + Str(orc) + ", " + std::to_string(player) + ")");
		return lines;
	}
	// Numbering starts at 1: Named("UNIT_SKIRM_2_ORC_", 3) gives the ids of UNIT_SKIRM_2_ORC_1 to
	// _3 in that order. The ids come from the world, so this works for placed units only; units
	// created later are read from the saved block or counted with next.
	std::vector<uint32_t> Named(const char* prefix, int count) const
	{
		std::vector<uint32_t> ids;
		for (int i = 1; i <= count; ++i)
			ids.push_back(Num(Numbered(prefix, i)));
		return ids;
	}

	// The look-ups come in several blocks with other calls between them, and some names are asked
	// for more than once, so the blocks can't be merged. The ids found at the very start, towers
	// and garrison units, are used only by the last four calls.
	Lines ExpectedSetup() const
	{
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)"};
		for (const char* name : {"TOWER_1", "TOWER_2", "TOWER_3", "UNIT_GARRISON_RANGER_1", "UNIT_GARRISON_RANGER_2",
				 "UNIT_GARRISON_ARVENOR_1", "UNIT_GARRISON_ARVENOR_2"})
			lines.push_back(LookUp(name));
		Add(lines, LookUpWaypoints());
		Add(lines, Actors());
		Add(lines, LockedTypes());
		lines.push_back("FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)");
		Add(lines, {LookUp("UNIT_ORC_LEADER"), LookUp("UNIT_ORC_GRUNT_1")});
		// These ids fill the arrays of the saved block from BarricadeArcherIds to Skirmish2OrcIds,
		// in the same order and with the same counts.
		const struct
		{
			const char* prefix;
			int count;
		} groups[] = {
			{"UNIT_BARRICADE_1_ARCHER_", 3},
			{"UNIT_BARRICADE_1_ARVENOR_", 2},
			{"UNIT_SKIRM_1_ARVENOR_", 4},
			{"UNIT_SKIRM_1_ORC_", 4},
			{"UNIT_SKIRM_2_ARVENOR_", 3},
			{"UNIT_SKIRM_2_ORC_", 3},
		};
		for (const auto& group : groups)
			for (int i = 1; i <= group.count; ++i)
				lines.push_back(LookUp(Numbered(group.prefix, i)));
		// The orcs of skirmish 2 start out under player 1. They go to player 2 when player 0
		// reaches WP_SKIRM_2_START and to player 0 when their three opponents are dead.
		Add(lines, PassTo(Named("UNIT_SKIRM_2_ORC_", 3), 1));
		for (const char* name : {"OBJECT_ORC_MASK", "UNIT_TROLL_1", "UNIT_VRH_KING", "ORC_SLASHER_2", "ORC_SLASHER_3"})
			lines.push_back(LookUp(name));
		// The three barricade archers are looked up here a second time, now each followed at once
		// by its guard order; the 13 cliff archers get the same treatment.
		for (const auto& [prefix, count] : {std::pair{"UNIT_BARRICADE_1_ARCHER_", 3}, std::pair{"UNIT_CLIFF_ARCHER_", 13}})
		{
			for (int i = 1; i <= count; ++i)
			{
				const std::string name = Numbered(prefix, i);
				Add(lines, {LookUp(name), "UnitStandGuard(" + Id(name) + ", false, false)"});
			}
		}
		for (const char* name : {"OBJECT_ROADBLOCK_1", "OBJECT_ROADBLOCK_2", "OBJECT_ROADBLOCK_3"})
			lines.push_back(LookUp(name));
		// Roadblocks 1 and 2 start impassable, and the fall of each one is expected to open it
		// again. There is no such call for roadblock 3.
		Add(lines,
			{
				"SetAllianceOn(0, 2)",
				"SetAllianceOn(2, 0)",
				"ShareLOS(2, 0, false)",
				"SetGameConsoleEvil()",
				"SetMissionType(13)",
				"SetCampaignTypeEvil()",
				"ResourceSetFood(0, 350)",
				"ResourceSetOre(0, 350)",
				"SetRoadblockPassability(1, false)",
				"SetRoadblockPassability(2, false)",
				"EnableSky()",
				"SetSkyTexture(2514, 2515)",
			});
		// The same five switches for each player, all off except fighting for player 4. Player 1
		// stays passive until roadblock 2 falls and its switches are set anew.
		for (const char* player : {"1", "4", "7"})
		{
			const std::string p = player;
			Add(lines, {"EnableAIFighting(" + p + (p == "4" ? ", true)" : ", false)"), "EnableAITraining(" + p + ", false)", "EnableAIBuilding(" + p + ", false)", "EnableAIHarvesting(" + p + ", false)", "EnableAIFreeUnitDefense(" + p + ", false)"});
		}
		// Timer 0 is armed in the middle of this block and leads to the opening. It can't run
		// inside Setup, so the names, scores and garrisons that follow are in place before the
		// scene starts.
		Add(lines,
			{
				"SetAllianceOn(1, 7)",
				"SetAllianceOn(7, 1)",
				"SetAllianceOn(4, 7)",
				"SetAllianceOn(7, 4)",
				"SetAllianceOff(7, 2)",
				"SetAllianceOff(2, 7)",
				"SetPlayerNeutralOff(7, 2)",
				"SetPlayerNeutralOff(2, 7)",
				"SetAllianceOff(7, 0)",
				"SetAllianceOff(0, 7)",
				"SetPlayerNeutralOff(7, 0)",
				"SetPlayerNeutralOff(0, 7)",
				"RegisterCountdownGameTimer(0, 0.1)",
				"PlayerSetNameAsProfileName(0)",
				"PlayerSetName(1, 1105)",
				"PlayerSetName(2, 1106)",
				"PlayerContributeScoreToAnotherPlayer(4, 1)",
				"PlayerContributeScoreToAnotherPlayer(7, 1)",
				"PlayerOmitPlayerFromScoreReport(3)",
				"PlayerOmitPlayerFromScoreReport(5)",
				"PlayerOmitPlayerFromScoreReport(6)",
			});
		// Three of the four units go into TOWER_3 and one into TOWER_1. TOWER_2 is looked up at
		// the start of Setup but gets none.
		for (const auto& [unit, tower] : {std::pair{"UNIT_GARRISON_RANGER_1", "TOWER_1"}, std::pair{"UNIT_GARRISON_RANGER_2", "TOWER_3"}, std::pair{"UNIT_GARRISON_ARVENOR_1", "TOWER_3"}, std::pair{"UNIT_GARRISON_ARVENOR_2", "TOWER_3"}})
			lines.push_back("UnitGarrisonBuilding(" + Id(unit) + ", " + Id(tower) + ", false, false)");
		return lines;
	}

	// Waits inside a spoken line are shares of the 2000 ms the host answers with, so a different
	// answer in the support code would change every wait that is worked out here.
	Lines ExpectedOpeningCinematic() const
	{
		const std::string leader = Id("UNIT_ORC_LEADER"), grunt = Id("UNIT_ORC_GRUNT_1"), king = Id("UNIT_VRH_KING");
		Lines lines = {PrepareSound(), "MusicClearPlaylist()", "MusicAddToPlaylist(71)", "MusicAddToPlaylist(30)",
			"MusicStartMusic()", "CameraEnable()", Camera("CWP_OPEN_CIN_SHOT_1"), "CinematicBegin(1.0, true)"};
		Add(lines, Show("Left", 37, leader));
		lines.push_back(Anim(leader, 6));
		Add(lines, Line(37, 1020));
		lines.push_back(Anim(leader, 95));
		Add(lines, Line(37, 1025));
		// 80 % and 20 % of the 2000 ms line, then half a second.
		Add(lines, {"UnitPlayAnimationOnce(" + Id("UNIT_TROLL_1") + ", 35, 2)", Anim(leader, 6), Timed(37, 1030), "WaitSystemTime(1.6)", Anim(leader, 95), "WaitSystemTime(0.4)", "WaitSystemTime(0.5)"});
		Add(lines, Show("Right", 7, grunt));
		Add(lines, Hide("Left"));
		// The first line of the grunt is split at 60 %: 1.2 s, a new animation, then 0.8 s, which
		// together make the 2000 ms of the line. No pause of half a second follows this one.
		Add(lines, {Camera("CWP_OPEN_CIN_SHOT_4"), "UnitPlayAnimationOnce(" + grunt + ", 35, 0)", "UnitFaceUnit(" + grunt + ", " + leader + ", true)", Anim(grunt, 6), Timed(7, 1000), "WaitSystemTime(1.2)", Anim(grunt, 6), "WaitSystemTime(0.8)", Anim(grunt, 6)});
		Add(lines, Line(7, 1010));
		lines.push_back(Anim(grunt, 66));
		Add(lines, Line(7, 1020));
		Add(lines, Show("Left", 37, leader));
		Add(lines, Hide("Right"));
		// Half of the line is 1 s; the grunt's end takes the other half and half a second more.
		Add(lines, {Anim(leader, 7), Timed(37, 1040, 6000), "WaitSystemTime(1.0)", "UnitChangePlayer(" + leader + ", 5)", "UnitChangePlayer(" + grunt + ", 6)", "UnitStandGround(" + grunt + ", false, false)", "UnitSetHealth(" + grunt + ", 1)", "UnitEnableGlobalUnitDamage(true)"});
		// The sounds come while global unit damage is on and the grunt stands at health 1 under
		// player 6. The switch is turned off again after the 1.5 s wait, so damage is open for
		// that stretch only.
		for (int i = 0; i < 3; ++i)
			lines.push_back("SoundPlaySpeechFXEvent(3, 22, true, -1.0)");
		Add(lines, {"WaitSystemTime(1.5)", "UnitEnableGlobalUnitDamage(false)", Camera("CWP_OPEN_CIN_SHOT_1"), "UnitMoveWaypoint(" + king + ", " + Id("WP_VRH_KING_GO") + ", false, false, false, true)", Anim(leader, 6), Whole(37, 1050), "WaitGameTime(2.0)"});
		Add(lines, Show("Right", 21, king));
		Add(lines, Hide("Left"));
		lines.push_back(Anim(king, 7));
		Add(lines, Line(21, 1300));
		Add(lines, Show("Left", 37, leader));
		Add(lines, Hide("Right"));
		lines.push_back(Anim(leader, 6));
		Add(lines, Line(37, 1060));
		// The last line is started without waiting for its end, and one second of game time later
		// the scene closes. Neutrality between players 0 and 1, switched on before the scene, is
		// lifted just before CinematicEnd.
		Add(lines, {Anim(leader, 99), Timed(37, 1070), "WaitGameTime(1.0)", "SetPlayerNeutralOff(0, 1)", "SetPlayerNeutralOff(1, 0)", "CinematicEnd(1.0)"});
		return lines;
	}

	// These are the triggers that the FireArmed calls in the tests rely on. Roadblock 3 is missing
	// on purpose of the trace: its destruction is expected to do nothing.
	Lines ExpectedMissionTriggers() const
	{
		auto near = [this](const char* waypoint, int radius)
		{ return "RegisterPlayerNearWaypoint(0, " + Id(waypoint) + ", " + std::to_string(radius) + ")"; };
		Lines lines = {"RegisterObjectDestroyed(" + Id("OBJECT_ROADBLOCK_1") + ")",
			"RegisterObjectDestroyed(" + Id("OBJECT_ROADBLOCK_2") + ")", near("WP_BARRICADE_1_ARCHERS_ATTACK", 12),
			near("WP_SKIRM_1_START", 17), near("WP_SKIRM_2_START", 17)};
		// Only skirmishes 1 and 2 can be watched here, because their units stand in the world from
		// the start. The units of skirmishes 3 to 6 do not exist yet and get their watches in
		// Staged, right after they are created.
		for (uint32_t unit : Named("UNIT_SKIRM_1_ARVENOR_", 4))
			lines.push_back("RegisterUnitKilled(" + Str(unit) + ")");
		for (uint32_t unit : Named("UNIT_SKIRM_2_ARVENOR_", 3))
			lines.push_back("RegisterUnitKilled(" + Str(unit) + ")");
		for (const char* start : {"WP_SKIRM_3_START", "WP_SKIRM_4_START", "WP_SKIRM_5_START", "WP_SKIRM_6_START"})
			lines.push_back(near(start, 17));
		Add(lines, {"RegisterAllBuildingsDead(1)", "RegisterEverythingDead(0)", near("WP_RANDOM_PATROL_1", 10), near("WP_ARCHERS_HAVEN", 5), "RegisterPlayerGainedPlaceOfPowerAtObject(0, " + Id("OBJECT_ORC_MASK") + ")", near("WP_RANDOM_PATROL_1_SPAWN", 30)});
		// The host answers false for each type, so a watch follows every question. Question and
		// watch alternate type by type; they are not two separate runs through the list.
		for (uint32_t type : BattleGearMaster)
		{
			lines.push_back("PlayerHasPlayerPurchasedBattleGear(0, " + std::to_string(type) + ") -> false");
			lines.push_back("RegisterBattleGearLearned(0, " + std::to_string(type) + ")");
		}
		return lines;
	}

	// Everything from timer 0 to the end of the opening happens within this one event, scene
	// included, so a single trace holds it all.
	Lines ExpectedOpening() const
	{
		Lines lines = {"@Event(0, 0, 0)", "CinematicFadeOutBeforeCinematic(1.0)", "SetPlayerNeutralOn(0, 1)",
			"SetPlayerNeutralOn(1, 0)"};
		for (const char* name : OpeningCast)
			lines.push_back(LookUp(name));
		// A second loop, because the whole cast is looked up before the first animation starts.
		// Joining it with the loop above would interleave the calls and no longer match.
		for (const char* name : OpeningCast)
			lines.push_back("UnitPlayAnimationLooped(" + Id(name) + ", 35, 0)");
		Add(lines, ExpectedOpeningCinematic());
		for (const char* name : OpeningCast)
			lines.push_back("UnitPlayAnimationOnce(" + Id(name) + ", 35, 0)");
		// The scene left the leader with player 5 and the grunt with player 6; here the leader
		// goes back to player 0 and the grunt is deleted. Objective 807 is added but not yet
		// shown, which is left to the resume step on timer 11.
		Add(lines,
			{
				"UnitAddToGlobalHeroPortrait(" + Id("UNIT_VRH_KING") + ")",
				"EnableShroud(true)",
				"UnitDelete(" + Id("UNIT_ORC_GRUNT_1") + ")",
				"GameCameraScrollToWayPoint(" + Id("WP_GAME_CAMERA") + ", 0.0)",
				"AddNewMainObjective(807, false)",
				"SetObjectiveDescriptionID(807, 808)",
				"AddNewMainObjective(809, false)",
				"SetObjectiveDescriptionID(809, 810)",
				"SetObjectiveType(807, 0)",
				"SetObjectiveWaypoint(807, " + Id("WP_OBJ_BASE") + ")",
				"UnitChangePlayer(" + Id("UNIT_ORC_LEADER") + ", 0)",
				"CinematicFadeInAfterCinematic(1.0)",
			});
		Add(lines, ExpectedMissionTriggers());
		// Timer 11 brings the resume step 1.1 s later; timer 6 arms the first harasser chain after
		// 30 s.
		Add(lines, {"RegisterCountdownGameTimer(6, 30.0)", "RegisterCountdownGameTimer(11, 1.1)"});
		return lines;
	}

	// The harassers from the second point for a generator seeded with the tick count.
	Lines HarassersThree(uint32_t seed)
	{
		Seeded random(seed);
		// The count is drawn before the mix from the same generator. Swapping these two lines
		// changes both numbers for the same seed.
		const int n = random.RangeInt(5, 6);
		const int mix = random.RangeInt(0, 2);
		Lines lines;
		// Every unit adds exactly two lines, its creation and its move. The saved-block test
		// depends on that when it halves the size of this trace to get the number of units.
		auto send = [&](uint32_t type, const char* to)
		{
			lines.push_back(Create(type, 4, "WP_BASE_HARASSER_3"));
			lines.push_back(Move(Last(), to));
		};
		if (mix == 0)
		{
			// The division rounds down, so n = 5 gives two pairs and four units, while n = 6 gives
			// three pairs and six units.
			for (int i = 0; i < n / 2; ++i)
			{
				send(2, "WP_BASE_HARASSERS_GO_1");
				send(7, "WP_BASE_HARASSERS_GO_2");
			}
		}
		else if (mix == 1)
		{
			for (int i = 0; i < n; ++i)
				send(2, "WP_BASE_HARASSERS_GO_1");
		}
		else
		{
			// Here n counts pairs and not units: n = 5 makes ten harassers, the largest wave is
			// twelve.
			for (int i = 0; i < n; ++i)
			{
				send(48, "WP_BASE_HARASSERS_GO_2");
				send(7, "WP_BASE_HARASSERS_GO_2");
			}
		}
		return lines;
	}
	Lines HarassersOne(uint32_t seed)
	{
		Lines lines;
		// One draw from a newly seeded generator gives two to four units. The delay of timer 7 is
		// drawn from another new one, so the callers build it with their own Seeded.
		const int n = Seeded(seed).RangeInt(2, 4);
		for (int i = 0; i < n; ++i)
		{
			lines.push_back(Create(2, 4, "WP_BASE_HARASSER_1"));
			lines.push_back(Move(Last(), "WP_BASE_HARASSERS_GO_1"));
		}
		return lines;
	}
	// Each skirmish staged: its orcs, its Arvenor units, their deaths watched.
	Lines Staged(uint32_t orcs, uint32_t orcPlayer, const char* orcsAt, uint32_t arvenors, const char* arvenorsAt)
	{
		// The deaths are watched only after all units of the skirmish exist. With next at 1000,
		// Staged(4, ..., 6, ...) makes orcs 1000 to 1003 and Arvenor units 1004 to 1009, then
		// watches 1004 to 1009: 16 lines.
		Lines lines;
		for (uint32_t i = 0; i < orcs; ++i)
			lines.push_back(Create(22, orcPlayer, orcsAt));
		// Taken after the orcs and before the Arvenor units, so it is the id of the first watched
		// unit.
		const uint32_t first = next;
		for (uint32_t i = 0; i < arvenors; ++i)
			lines.push_back(Create(7, 7, arvenorsAt));
		for (uint32_t i = 0; i < arvenors; ++i)
			lines.push_back("RegisterUnitKilled(" + Str(first + i) + ")");
		return lines;
	}
	// Roadblock 1's fall, its eight steps in order, with the tick count the harassers draw from.
	Lines ExpectedRoadblock1(uint32_t seed)
	{
		Lines lines = {"SetRoadblockPassability(1, true)"};
		// Six responders come first, which is why the saved-block test starts counting the
		// harassers at FirstCreatedId + 6.
		for (uint32_t type : {48, 48, 48, 48, 7, 7})
		{
			lines.push_back(Create(type, 4, "WP_ROADBLOCK_RESPONDERS"));
			lines.push_back(Move(Last(), "WP_BARRICADE_1_ARCHERS_ATTACK"));
		}
		lines.push_back("RegisterPlayerNearWaypoint(0, " + Id("WP_BASE_HARASSER_3") + ", 30)");
		Add(lines, HarassersThree(seed));
		// A new generator with the same seed: the delay is a first draw again and not the third
		// draw after count and mix. MaskGuard does it the other way and goes on with its
		// generator.
		lines.push_back(Timer(8, Seeded(seed).RangeFloat(60.0f, 100.0f)));
		// Skirmishes are staged in the order 6, 5, 4, and the created ids depend on it. All three
		// groups of orcs are made for player 7, the player of their opponents, and pass to player
		// 2 only when player 0 reaches the start of their skirmish.
		Add(lines, Staged(4, 7, "WP_SKIRM_6_ORCS", 6, "WP_SKIRM_6_ARVENORS"));
		Add(lines, Staged(7, 7, "WP_SKIRM_5_ORCS", 8, "WP_SKIRM_5_ARVENORS"));
		Add(lines, Staged(3, 7, "WP_SKIRM_4_ORCS", 4, "WP_SKIRM_4_ARVENORS"));
		// Skirmish 2 starts fighting as soon as roadblock 1 falls, unit against unit by index,
		// with all Arvenor orders before the orc orders. Its waypoint later only changes the owner
		// of the orcs.
		const std::vector<uint32_t> arvenors = Named("UNIT_SKIRM_2_ARVENOR_", 3), orcs = Named("UNIT_SKIRM_2_ORC_", 3);
		for (int i = 0; i < 3; ++i)
			lines.push_back("UnitAttackUnit(" + Str(arvenors[i]) + ", " + Str(orcs[i]) + ", false)");
		for (int i = 0; i < 3; ++i)
			lines.push_back("UnitAttackUnit(" + Str(orcs[i]) + ", " + Str(arvenors[i]) + ", false)");
		// Both sets appear at WP_SKIRM_4_REINFORCEMENTS. The two units of type 48 are for skirmish
		// 4, the three of type 7 for skirmish 6; each set is created whole before its deaths are
		// watched.
		for (const auto& [type, count] : {std::pair{48u, 2u}, std::pair{7u, 3u}})
		{
			const uint32_t first = next;
			for (uint32_t i = 0; i < count; ++i)
				lines.push_back(Create(type, 7, "WP_SKIRM_4_REINFORCEMENTS"));
			for (uint32_t i = 0; i < count; ++i)
				lines.push_back("RegisterUnitKilled(" + Str(first + i) + ")");
		}
		return lines;
	}
	// One mask guard of player 4 for a generator seeded with the tick count; the timer comes
	// again unless the mask was retaken.
	Lines MaskGuard(uint32_t seed, bool rearmed)
	{
		// The party takes an id from the same counter as the units, so its number has to be drawn
		// before the first Create.
		const std::string party = Str(next++), mask = Id("OBJECT_ORC_MASK");
		Lines lines = {"CreateAssaultWarParty(4, &" + party + ")"};
		Seeded random(seed);
		// Riders are drawn first, then Arvenor units, one or two each. With the single unit of
		// type 2 a guard has three to five members.
		const int riders = random.RangeInt(1, 2), arvenors = random.RangeInt(1, 2);
		for (const auto& [type, count] : {std::pair{48, riders}, std::pair{7, arvenors}, std::pair{2, 1}})
		{
			for (int i = 0; i < count; ++i)
			{
				lines.push_back(Create(uint32_t(type), 4, "WP_RANDOM_PATROL_1_SPAWN"));
				lines.push_back("AddUnitToWarParty(4, " + party + ", " + Last() + ")");
			}
		}
		Add(lines, {"DeployWarPartyToObject(4, " + party + ", " + mask + ")", "AIWarPartyGuardObject(4, " + party + ", " + mask + ", false, true, true)"});
		// The delay is the third draw of the same generator, after the two counts. A new Seeded at
		// this point would give another time.
		if (rearmed)
			lines.push_back(Timer(12, random.RangeFloat(90.0f, 210.0f)));
		return lines;
	}
	// Saving is off while the line is asked for and the game ended, and on again as the last step.
	Lines Defeat() const
	{
		return {"EnableSaveLoad(false)", "DialoguePlayLine(22, 1210, true, 8000, -1, -1, -1, true) -> 2000",
			"EndGame(false)", "EnableSaveLoad(true)"};
	}

	// The id the host will give to the next thing it creates. It only matches while each expected
	// creation is built once and in order; a test that moves the host's counter has to set this
	// one too.
	uint32_t next = FirstCreatedId;
};

TEST_F(NethelRoadPluginTest, SetupLooksUpEveryNameInOrderAndArmsOnlyTheStartTimer)
{
	host->Setup();
	ExpectExact(Take(), ExpectedSetup());
	// The size is asserted before the next line reads element 0, which would be out of range in an
	// empty list.
	ASSERT_EQ(host->Triggers().Pending().size(), 1u);
	EXPECT_EQ(host->Triggers().Pending()[0].armedBy, "RegisterCountdownGameTimer(0, 0.1)");
}

TEST_F(NethelRoadPluginTest, OpeningSceneThenTheResumeStepShowsObjective807)
{
	// Steps through the opening by hand, because StartMission clears the very traces this test
	// compares.
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening());
	host->Advance(1.1f);
	// Objective 807 is still pending here, so it is highlighted and the objectives screen opens
	// before sound and music return. Once shown it is no longer pending, and the same timer then
	// gives only the last part.
	Lines resume = {"@Event(0, 11, 0)", "SetCurrentHighlightedObjective(807)", "PopObjectivesScreen()",
		"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music30());
	ExpectExact(Take(), resume);
	// Timer 6, 30 s after the opening, arms the first harassers from the tick count of its moment.
	host->Advance(28.8f);
	// 1.1 and 28.8 s make 29.9 s, just short of the 30 s of timer 6. The event is then fired by
	// hand so that the tick count can be set directly before it.
	host->Trace().Clear();
	SetTickNow(4242);
	host->FireRaw(0, 6, 0);
	ExpectExact(TakeCalls(), {Timer(7, Seeded(4242).RangeFloat(90.0f, 180.0f))});
}

TEST_F(NethelRoadPluginTest, EachRowOfTheEventTable)
{
	StartMission();
	const uint32_t mask = Num("OBJECT_ORC_MASK");
	// What p1 and p2 hold depends on the code: a timer for 0 and 1, a unit for 5, player and
	// waypoint for 28, an object for 47, player and object for 67, player and gear type for 76.
	struct Case
	{
		const char* name;
		int code;
		uint32_t p1, p2;
		Lines calls;
	};
	Lines restore = Music30();
	Lines resume = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music30());
	// All rows run in one mission, one after another, so a row added here must not change state
	// that a later row depends on. Rows with an empty list check that the event is ignored without
	// any call.
	const Case cases[] = {
		{"0: the resume step with nothing pending", 0, 11, 0, resume},
		{"0: the restore timer", 0, 13, 0, restore},
		{"0: a timer of no step", 0, 99, 0, {}},
		{"1: the second line of skirmish 1", 1, 14, 0, {Timed(37, 1110, 8000)}},
		{"1: another system timer", 1, 13, 0, {}},
		{"5: a unit nobody watches", 5, Num("UNIT_TROLL_1"), 0, {}},
		{"5: the none id", 5, ScriptWorld::None, 0, {}},
		{"22: buildings of another player", 22, 0, 0, {}},
		{"24: another player's defeat", 24, 1, 0, {}},
		{"24: player 0 loses", 24, 0, 0, Defeat()},
		{"28: another player near", 28, 1, Num("WP_ARCHERS_HAVEN"), {}},
		{"28: player 0 at the haven", 28, 0, Num("WP_ARCHERS_HAVEN"), {"MarkObjectiveAsComplete(809)", "ResourceAddPower(0, 5)", "AddHintText(1199)"}},
		{"47: roadblock 3 is no trigger", 47, Num("OBJECT_ROADBLOCK_3"), 0, {}},
		{"67: another object", 67, 0, Num("OBJECT_ROADBLOCK_3"), {}},
		{"67: another player", 67, 1, mask, {}},
		{"67: player 4 takes the mask", 67, 4, mask, {"RegisterPlayerGainedPlaceOfPowerAtObject(0, " + Str(mask) + ")"}},
		{"76: player 0 learned gear", 76, 0, 13, {"AddNewBattleGearHint(13)"}},
		{"76: another player learned gear", 76, 1, 13, {}},
		{"a code this mission does not handle", 23, 0, 0, {}},
	};
	// The events go in through FireRaw, so a row doesn't need an armed trigger; that is how codes
	// and objects nobody watches can be tested.
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		host->FireRaw(c.code, c.p1, c.p2);
		ExpectExact(TakeCalls(), c.calls);
	}
}

TEST_F(NethelRoadPluginTest, EachRowOfTheTriggerTable)
{
	StartMission();
	// Roadblock 1 stages skirmishes 4 to 6; their ids come from the saved block.
	ASSERT_TRUE(host->FireArmed(47, Num("OBJECT_ROADBLOCK_1")));
	host->Trace().Clear();
	Decoded saved = SavedNow(SavedFields);
	// How many units roadblock 1 made depends on the tick count: at most 6 responders, 12
	// harassers, 32 skirmish units and 5 reinforcements, 55 in all. Going on from 1100 in both
	// counters gives known ids that none of those can have.
	next = FirstCreatedId + 100;
	host->World().SetFirstCreatedId(next);

	// At the waypoint the orcs of skirmish 1 change to player 2 first and get their targets after
	// that, one opponent each by index.
	Lines skirmish1 = PassTo(Named("UNIT_SKIRM_1_ORC_", 4), 2);
	const std::vector<uint32_t> arvenors = Named("UNIT_SKIRM_1_ARVENOR_", 4), orcs = Named("UNIT_SKIRM_1_ORC_", 4);
	for (int i = 0; i < 4; ++i)
		skirmish1.push_back("UnitAttackUnit(" + Str(arvenors[i]) + ", " + Str(orcs[i]) + ", false)");
	for (int i = 0; i < 4; ++i)
		skirmish1.push_back("UnitAttackUnit(" + Str(orcs[i]) + ", " + Str(arvenors[i]) + ", false)");
	// Only the archers get a second order after the attack, a guard order whose last flag is true,
	// unlike the one from Setup. The two Arvenor units just attack.
	Lines barricade;
	for (uint32_t archer : Named("UNIT_BARRICADE_1_ARCHER_", 3))
		Add(barricade, {"UnitAttackPlayerUnit(" + Str(archer) + ", 0, false)", "UnitStandGuard(" + Str(archer) + ", false, true)"});
	for (uint32_t unit : Named("UNIT_BARRICADE_1_ARVENOR_", 2))
		barricade.push_back("UnitAttackPlayerUnit(" + Str(unit) + ", 0, false)");
	// Timer 9 delays the reinforcements by 4 s; skirmish 6 does the same with timer 10. Both
	// timers are fired at the end of this test.
	Lines skirmish4 = {"RegisterCountdownGameTimer(9, 4.0)"};
	Add(skirmish4, PassTo(saved["Skirmish4OrcIds"], 2));
	Lines skirmish6 = {"RegisterCountdownGameTimer(10, 4.0)"};
	Add(skirmish6, PassTo(saved["Skirmish6OrcIds"], 2));
	// Built before the patrol because its row is fired first. With next at 1100 the skirmish takes
	// 1100 to 1107 and the patrol 1108 to 1110; these orcs belong to player 2 from the start,
	// unlike those of skirmishes 4 to 6.
	Lines skirmish3 = Staged(5, 2, "WP_SKIRM_3_ORCS", 3, "WP_SKIRM_3_ARVENORS");
	Lines patrol;
	for (uint32_t type : {48, 7, 7})
		Add(patrol, {Create(type, 1, "WP_RANDOM_PATROL_1_SPAWN"), "UnitAttackPlayerUnit(" + Last() + ", 0, false)"});

	const struct
	{
		const char* waypoint;
		Lines calls;
	} rows[] = {
		{"WP_BARRICADE_1_ARCHERS_ATTACK", barricade},
		{"WP_SKIRM_1_START", skirmish1},
		{"WP_SKIRM_2_START", PassTo(Named("UNIT_SKIRM_2_ORC_", 3), 2)},
		{"WP_SKIRM_3_START", skirmish3},
		{"WP_SKIRM_4_START", skirmish4},
		{"WP_SKIRM_5_START", PassTo(saved["Skirmish5OrcIds"], 2)},
		{"WP_SKIRM_6_START", skirmish6},
		{"WP_RANDOM_PATROL_1", patrol},
		{"WP_ARCHERS_HAVEN", {"MarkObjectiveAsComplete(809)", "ResourceAddPower(0, 5)", "AddHintText(1199)"}},
		{"WP_BASE_HARASSER_3", {}},
		{"WP_RANDOM_PATROL_1_SPAWN", {}},
		{"WP_GAME_CAMERA", {}},
	};
	// The order of the rows is fixed by the ids: both rows that create units must be fired in the
	// order in which their traces were built above.
	for (const auto& row : rows)
	{
		SCOPED_TRACE(row.waypoint);
		host->FireRaw(28, 0, Num(row.waypoint));
		ExpectExact(TakeCalls(), row.calls);
	}
	// The last two rows only set their flags.
	saved = SavedNow(SavedFields);
	// Read from a newly saved block, since the copy taken before the rows would still show both
	// flags at 0.
	EXPECT_EQ(saved["HarasserPointReached"], std::vector<uint32_t>{1});
	EXPECT_EQ(saved["PatrolSpawnReached"], std::vector<uint32_t>{1});

	// Timers 9 and 10 bring the reinforcements to their skirmishes, then against the orcs.
	for (const auto& [timer, field, start] : {std::tuple{9u, "Skirmish4ReinforcementIds", "WP_SKIRM_4_START"}, std::tuple{10u, "Skirmish6ReinforcementIds", "WP_SKIRM_6_START"}})
	{
		// All units of a set are sent to the start first, and only then does each get its attack
		// order against player 2, so two loops are needed.
		Lines expected;
		for (uint32_t unit : saved[field])
			expected.push_back("UnitMoveWaypoint(" + Str(unit) + ", " + Id(start) + ", true, false, false, true)");
		for (uint32_t unit : saved[field])
			expected.push_back("UnitAttackPlayerUnit(" + Str(unit) + ", 2, true)");
		host->FireRaw(0, timer, 0);
		ExpectExact(TakeCalls(), expected);
	}
}

TEST_F(NethelRoadPluginTest, SkirmishOrcsAreFreedWhenTheirWatchedUnitsAreDead)
{
	struct Row
	{
		int skirmish;
		const char* orcs;
		const char* arvenors;
		const char* reinforcements; // null: none
		// Skirmishes 1 and 2 keep a number of opponents left, the others one flag per watched
		// unit. The number shows when a unit's death arrives twice: the counter has already run
		// out, while the flags are all set and free the orcs again.
		bool countDown;
		// True for skirmish 6, whose orcs need nine deaths, six staged units and three
		// reinforcements. In skirmish 4 the four staged units are enough and its two
		// reinforcements don't count.
		bool waitsForReinforcements;
	};
	const Row rows[] = {
		{1, "Skirmish1OrcIds", "Skirmish1ArvenorIds", nullptr, true, false},
		{2, "Skirmish2OrcIds", "Skirmish2ArvenorIds", nullptr, true, false},
		{3, "Skirmish3OrcIds", "Skirmish3ArvenorIds", nullptr, false, false},
		{4, "Skirmish4OrcIds", "Skirmish4ArvenorIds", "Skirmish4ReinforcementIds", false, false},
		{5, "Skirmish5OrcIds", "Skirmish5ArvenorIds", nullptr, false, false},
		{6, "Skirmish6OrcIds", "Skirmish6ArvenorIds", "Skirmish6ReinforcementIds", false, true},
	};
	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.skirmish);
		// Each skirmish gets a mission of its own, because the deaths of one row would otherwise
		// stay in the state of the next.
		StartMission();
		ASSERT_TRUE(host->FireArmed(47, Num("OBJECT_ROADBLOCK_1")));
		// Skirmish 3 is staged only when player 0 reaches its start, so without this event its ids
		// would not be in the block.
		host->FireRaw(28, 0, Num("WP_SKIRM_3_START"));
		host->Trace().Clear();
		// Skirmish 1's orcs are all dead here, so it frees them without its line.
		if (row.skirmish == 1)
			for (uint32_t orc : Named("UNIT_SKIRM_1_ORC_", 4))
				host->World().Kill(orc);
		Decoded saved = SavedNow(SavedFields);
		// References into a std::map stay valid when later lookups insert, so this one holds while
		// the other fields are read.
		const std::vector<uint32_t>& orcs = saved[row.orcs];
		std::vector<uint32_t> watched = saved[row.arvenors];
		if (row.reinforcements && row.waitsForReinforcements)
			watched.insert(watched.end(), saved[row.reinforcements].begin(), saved[row.reinforcements].end());
		Lines freed;
		// Each orc is asked about because none is alive; a living one would end the questions and
		// start the spoken line.
		if (row.skirmish == 1)
			for (uint32_t orc : orcs)
				freed.push_back("UnitIsUnitAlive(" + Str(orc) + ") -> false");
		Add(freed, PassTo(orcs, 0));

		// A reinforcement of skirmish 4 dying first counts for nothing.
		if (row.reinforcements && !row.waitsForReinforcements)
		{
			host->FireRaw(5, saved[row.reinforcements][0], 0);
			ExpectExact(TakeCalls(), {});
		}
		// Every watched unit except the last must pass without a call. FireArmed also proves that
		// a death watch is registered for each of them.
		for (size_t i = 0; i + 1 < watched.size(); ++i)
		{
			ASSERT_TRUE(host->FireArmed(5, watched[i])) << i;
			ExpectExact(TakeCalls(), {});
		}
		// The last death completes the set and is the only one that hands the orcs to player 0.
		ASSERT_TRUE(host->FireArmed(5, watched.back()));
		ExpectExact(TakeCalls(), freed);
		// A count-down skirmish frees its orcs once; a flag skirmish tests again on every death.
		host->FireRaw(5, watched.front(), 0);
		ExpectExact(TakeCalls(), row.countDown ? Lines{} : freed);
	}
}

TEST_F(NethelRoadPluginTest, Skirmish1PlaysItsLinesOnlyWhileOneOfItsOrcsLives)
{
	StartMission();
	const std::vector<uint32_t> orcs = Named("UNIT_SKIRM_1_ORC_", 4);
	// The first three orcs dead: the fourth still counts.
	for (int i = 0; i < 3; ++i)
		host->World().Kill(orcs[size_t(i)]);
	// Four deaths bring the count from four to zero, and only the fourth one reaches the question
	// about living orcs.
	for (uint32_t unit : Named("UNIT_SKIRM_1_ARVENOR_", 4))
		host->FireRaw(5, unit, 0);
	Lines expected;
	for (int i = 0; i < 3; ++i)
		expected.push_back("UnitIsUnitAlive(" + Str(orcs[size_t(i)]) + ") -> false");
	// The questions stop at the first living orc. The second line is delayed by 2.05 s on the
	// system timer, the 2000 ms of the first line and 50 ms more.
	Add(expected, {"UnitIsUnitAlive(" + Str(orcs[3]) + ") -> true", Timed(37, 1100), "RegisterCountdownSystemTimer(14, 2.05)"});
	// All four orcs change to player 0, the three dead ones included; being alive only decides
	// about the spoken line.
	Add(expected, PassTo(orcs, 0));
	ExpectExact(TakeCalls(), expected);
	host->Advance(2.05f);
	ExpectExact(Take(), {"@Event(1, 14, 0)", Timed(37, 1110, 8000)});
}

TEST_F(NethelRoadPluginTest, Roadblock1RunsItsEightStepsAndSwitchesTheHarasserChains)
{
	StartMission();
	// Before roadblock 1 the first chain sends its harassers and comes again.
	SetTickNow(777);
	host->FireRaw(0, 7, 0);
	Lines first = HarassersOne(777);
	// The delay is drawn from a newly seeded generator, so it doesn't depend on how many harassers
	// came before it.
	first.push_back(Timer(7, Seeded(777).RangeFloat(90.0f, 180.0f)));
	ExpectExact(TakeCalls(), first);

	const uint32_t seed = 90210;
	SetTickNow(seed);
	ASSERT_TRUE(host->FireArmed(47, Num("OBJECT_ROADBLOCK_1")));
	ExpectExact(TakeCalls(), ExpectedRoadblock1(seed));
	EXPECT_EQ(SavedNow(SavedFields)["Roadblock1Down"], std::vector<uint32_t>{1});

	// The first chain is over for good.
	host->FireRaw(0, 7, 0);
	// Roadblock1Down is set by now, so timer 7 neither sends units nor arms itself again.
	ExpectExact(TakeCalls(), {});
	// The second comes every 60 to 100 s, each time from the tick count of its moment ...
	for (uint32_t tick : {1234u, 98765u})
	{
		SetTickNow(tick);
		host->FireRaw(0, 8, 0);
		Lines again = HarassersThree(tick);
		again.push_back(Timer(8, Seeded(tick).RangeFloat(60.0f, 100.0f)));
		ExpectExact(TakeCalls(), again);
	}
	// ... until player 0 comes within 30 of its point.
	host->FireRaw(28, 0, Num("WP_BASE_HARASSER_3"));
	// HarasserPointReached ends the second chain in the same way: no wave and no new timer.
	host->FireRaw(0, 8, 0);
	ExpectExact(TakeCalls(), {});
}

TEST_F(NethelRoadPluginTest, HarasserMixesFollowTheGeneratorOfTheTickCount)
{
	// One tick count per mix, found by search, so all three kinds of wave are covered however the
	// generator spreads its numbers.
	for (int mix = 0; mix <= 2; ++mix)
	{
		SCOPED_TRACE(mix);
		const uint32_t seed = SeedForMix(mix);
		StartMission();
		SetTickNow(seed);
		host->FireRaw(0, 8, 0);
		Lines expected = HarassersThree(seed);
		expected.push_back(Timer(8, Seeded(seed).RangeFloat(60.0f, 100.0f)));
		const Lines calls = TakeCalls();
		ExpectExact(calls, expected);
		// Mix 0 sends n / 2 pairs, mix 1 n harassers, mix 2 n pairs.
		Seeded random(seed);
		const size_t n = size_t(random.RangeInt(5, 6));
		const size_t units[] = {2 * (n / 2), n, 2 * n};
		// Two calls per unit and one for the timer. With n = 5 that makes 9, 11 and 21 calls for
		// mixes 0, 1 and 2. The count is worked out apart from HarassersThree, so an error in that
		// helper shows here.
		EXPECT_EQ(calls.size(), 2 * units[mix] + 1);
	}
}

TEST_F(NethelRoadPluginTest, Roadblock2LaunchesTheBreakthroughAndWakesTheEnemyBase)
{
	StartMission();
	ASSERT_TRUE(host->FireArmed(47, Num("OBJECT_ROADBLOCK_2")));
	Lines expected = {"SetRoadblockPassability(2, true)", "ResourceSetFood(1, 1500)", "ResourceSetOre(1, 1500)",
		"EnableAIFighting(1, true)", "EnableAITraining(1, true)", "EnableAIBuilding(1, true)",
		"EnableAIFreeTraining(1, false)", "EnableAIHarvesting(1, true)", "EnableAIFreeUnitDefense(1, true)",
		"EnableAIExpansion(1, false)", "AIUseCustomProfile(1)", "AIProfileSetDifficulty(1, 0)",
		"AIProfileSetAggressivenessAlpha(1, 0.5)", "AIProfileSetTacticsAlpha(1, 1.0)",
		"AIProfileSetScoutingAlpha(1, 0.5)", "AIProfileSetHarassmentAlpha(1, 0.5)", "AIProfileSetUsesBattleGear(1, true)",
		"AIProfileSetUsesHeroes(1, false)"};
	// Keeps the ids of the 36 breakthrough orcs, because they are needed twice after the other
	// units have been created: for the attack on roadblock 3 and for the march.
	std::vector<std::string> army;
	for (const auto& [count, type, at] : {std::tuple{20, 22u, "WP_BREAKTHRU_ORC_1"}, std::tuple{10, 51u, "WP_BREAKTHRU_ORC_13"}, std::tuple{6, 51u, "WP_BREAKTHRU_ORC_14"}})
	{
		for (int i = 0; i < count; ++i)
		{
			expected.push_back(Create(type, 2, at));
			army.push_back(Last());
		}
	}
	ASSERT_EQ(army.size(), 36u);
	// A null facing means that the unit gets no turn order, so the trace has one line for it and
	// not two.
	auto light = [&](uint32_t type, const char* at, const char* facing)
	{
		expected.push_back(Create(type, 4, at));
		if (facing)
			expected.push_back("UnitFaceWaypoint(" + Last() + ", " + Id(facing) + ", true)");
	};
	// Spawn points 1 and 5 alternate, so the ids do too. This loop makes 16 units, the next one 21
	// and the last one 4, together 41 units of player 4 after the 36 orcs.
	for (int i = 0; i < 8; ++i)
	{
		light(7, "WP_LIGHT_ARMY_SPAWN_1", "WP_LIGHT_ARMY_LOOK_1");
		light(7, "WP_LIGHT_ARMY_SPAWN_5", "WP_LIGHT_ARMY_LOOK_2");
	}
	for (int i = 0; i < 3; ++i)
	{
		light(7, "WP_LIGHT_ARMY_SPAWN_4", nullptr);
		light(48, "WP_LIGHT_ARMY_SPAWN_2", "WP_LIGHT_ARMY_LOOK_1");
		light(48, "WP_LIGHT_ARMY_SPAWN_2", "WP_LIGHT_ARMY_LOOK_1");
		light(7, "WP_LIGHT_ARMY_SPAWN_3", nullptr);
		light(7, "WP_LIGHT_ARMY_SPAWN_3", nullptr);
		light(48, "WP_LIGHT_ARMY_SPAWN_6", "WP_LIGHT_ARMY_LOOK_2");
		light(48, "WP_LIGHT_ARMY_SPAWN_6", "WP_LIGHT_ARMY_LOOK_2");
	}
	for (int i = 0; i < 2; ++i)
	{
		light(47, "WP_LIGHT_ARMY_SPAWN_7", nullptr);
		light(47, "WP_LIGHT_ARMY_SPAWN_8", nullptr);
	}
	// All orcs attack roadblock 3, the mission waits 7 s of game time, and then all get the move
	// that replaces the attack. Neutrality between players 2 and 4 ends only after these orders.
	for (const std::string& orc : army)
		expected.push_back("UnitAttackObject(" + orc + ", " + Id("OBJECT_ROADBLOCK_3") + ", false)");
	expected.push_back("WaitGameTime(7.0)");
	for (const std::string& orc : army)
		expected.push_back(Move(orc, "WP_ALLIED_ORC_ARMY_GO"));
	Add(expected, {"EnableAIFighting(2, true)", "SetPlayerNeutralOff(2, 4)", "SetPlayerNeutralOff(4, 2)"});
	ExpectExact(TakeCalls(), expected);
}

TEST_F(NethelRoadPluginTest, TheMaskGuardChainFollowsCapturesRetakesAndThePatrolSpawn)
{
	StartMission();
	const uint32_t mask = Num("OBJECT_ORC_MASK");
	const std::string toFour = "RegisterPlayerGainedPlaceOfPowerAtObject(4, " + Str(mask) + ")";
	const std::string toZero = "RegisterPlayerGainedPlaceOfPowerAtObject(0, " + Str(mask) + ")";

	// Player 0 takes it: the first guard and the chain.
	SetTickNow(31337);
	ASSERT_TRUE(host->FireArmed(67, 0));
	Lines expected = {toFour};
	// The first guard goes out within the capture itself, after the mask has been registered for
	// player 4. MaskGuard advances next, so the guards further down follow on from its ids.
	Add(expected, MaskGuard(31337, true));
	ExpectExact(TakeCalls(), expected);
	SetTickNow(5);
	host->FireRaw(0, 12, 0);
	ExpectExact(TakeCalls(), MaskGuard(5, true));

	// Player 4 takes it back: one more guard at the next timer, and the chain stops.
	ASSERT_TRUE(host->FireArmed(67, 4));
	// Retaking only registers the mask for player 0 again. The guard waits for timer 12.
	ExpectExact(TakeCalls(), {toZero});
	SetTickNow(6);
	host->FireRaw(0, 12, 0);
	// The last guard comes without a new timer, and MaskGuardSent makes a further timer 12 do
	// nothing.
	ExpectExact(TakeCalls(), MaskGuard(6, false));
	host->FireRaw(0, 12, 0);
	ExpectExact(TakeCalls(), {});

	// A new capture clears both flags and starts the chain again.
	SetTickNow(7);
	ASSERT_TRUE(host->FireArmed(67, 0));
	expected = {toFour};
	Add(expected, MaskGuard(7, true));
	ExpectExact(TakeCalls(), expected);
	Decoded saved = SavedNow(SavedFields);
	EXPECT_EQ(saved["MaskRetaken"], std::vector<uint32_t>{0});
	EXPECT_EQ(saved["MaskGuardSent"], std::vector<uint32_t>{0});

	// A retake right after a capture: the capture's own guard was the one more.
	ASSERT_TRUE(host->FireArmed(67, 4));
	// Clearing without a comparison is possible because a retake creates nothing, so next still
	// agrees with the host.
	host->Trace().Clear();
	SetTickNow(8);
	ASSERT_TRUE(host->FireArmed(67, 0));
	expected = {toFour};
	Add(expected, MaskGuard(8, true));
	ExpectExact(TakeCalls(), expected);

	// Player 0 near the patrol spawn stops every further guard.
	host->FireRaw(28, 0, Num("WP_RANDOM_PATROL_1_SPAWN"));
	host->Trace().Clear();
	host->FireRaw(0, 12, 0);
	ExpectExact(TakeCalls(), {});
	// With the patrol spawn reached, even a capture only changes who is watched next; no party, no
	// units and no timer.
	host->FireRaw(67, 0, mask);
	ExpectExact(TakeCalls(), {toFour});
}

TEST_F(NethelRoadPluginTest, AFailedWarPartyEndsTheGuardChain)
{
	StartMission();
	const uint32_t mask = Num("OBJECT_ORC_MASK");
	// The host hands back the none id, written as -1 in the trace, in place of a party.
	host->Respond("CreateAssaultWarParty", {double(ScriptWorld::None)});
	ASSERT_TRUE(host->FireArmed(67, 0));
	ExpectExact(TakeCalls(), {"RegisterPlayerGainedPlaceOfPowerAtObject(4, " + Str(mask) + ")", "CreateAssaultWarParty(4, &-1)"});
	// No units are added and timer 12 must not be pending, so one failed party stops the guards
	// until the mask is captured again.
	for (const ScriptRegistration& pending : host->Triggers().Pending())
		EXPECT_FALSE(pending.code == 0 && pending.p1 == 12) << pending.armedBy;
}

TEST_F(NethelRoadPluginTest, VictoryPlaysTheEndingAndDefeatTheNarratorsLine)
{
	StartMission();
	ASSERT_TRUE(host->FireArmed(22, 1));
	// The ids are written down before the units appear in the trace. That holds because nothing
	// was created since StartMission and the ending makes Grath first, then Murgash.
	const std::string grath = Str(FirstCreatedId), murgash = Str(FirstCreatedId + 1);
	// The field is emptied before the two actors are created; the other way round DeleteAllUnits
	// would take them as well. Everything up to the end of the game happens inside this one event.
	Lines expected = {"MarkObjectiveAsComplete(807)", "RemoveMinimapMarker(" + Id("WP_OBJ_BASE") + ", 0)",
		"WaitGameTime(2.0)", "CinematicFadeOutBeforeCinematic(1.0)", PrepareSound(), "MusicAddToPlaylist(70)",
		"MusicSetPlaylistNext()", "MusicStartMusic()", "CameraEnable()", Camera("CWP_END_CIN_SHOT_1A"),
		"DeleteAllUnits()", Create(34, 0, "WP_GRATH_SPAWN"), Create(34, 2, "WP_MURGASH_SPAWN"),
		"CinematicBegin(1.0, true)",
		"UnitMoveWaypoint(" + grath + ", " + Id("WP_GRATH_GO") + ", false, false, false, true)",
		"UnitMoveWaypoint(" + murgash + ", " + Id("WP_MURGASH_GO") + ", false, false, false, true)", "WaitGameTime(2.5)"};
	Add(expected, Show("Left", 37, grath));
	Add(expected, Line(37, 1310));
	Add(expected, Line(37, 1320));
	Add(expected, Show("Right", 28, murgash));
	Add(expected, Hide("Left"));
	expected.push_back(Anim(murgash, 95));
	Add(expected, Line(28, 1000));
	expected.push_back(Anim(murgash, 7));
	Add(expected, Line(28, 1020));
	Add(expected, Show("Left", 37, grath));
	Add(expected, Hide("Right"));
	expected.push_back(Anim(grath, 66));
	Add(expected, Line(37, 1330));
	Add(expected, Show("Right", 28, murgash));
	Add(expected, Hide("Left"));
	expected.push_back(Anim(murgash, 95));
	Add(expected, Line(28, 1030));
	expected.push_back(Anim(murgash, 7));
	Add(expected, Line(28, 1040));
	Add(expected, Show("Left", 37, grath));
	Add(expected, Hide("Right"));
	Add(expected, Line(37, 1340));
	Add(expected, Line(37, 1350));
	expected.push_back(Anim(grath, 95));
	Add(expected, Line(37, 1360));
	expected.push_back(Anim(grath, 7));
	Add(expected, Line(37, 1370));
	Add(expected, Show("Right", 28, murgash));
	Add(expected, Hide("Left"));
	// No half second of pause after this line: the portrait is hidden at once and both units walk
	// off, the second one a second after the first.
	Add(expected, {Anim(murgash, 95), Whole(28, 1050)});
	Add(expected, Hide("Right"));
	Add(expected, {"UnitMoveWaypoint(" + grath + ", " + Id("WP_BREAKTHRU_ORC_1") + ", true, false, false, true)", "WaitGameTime(1.0)", "UnitMoveWaypoint(" + murgash + ", " + Id("WP_BREAKTHRU_ORC_1") + ", true, false, false, true)", "WaitGameTime(2.0)", "CinematicEnd(1.0)", "CinematicEndGame(true)"});
	ExpectExact(TakeCalls(), expected);
	// The victory blocks the defeat (the ending clears the field) and is not played twice, also
	// in a game saved and loaded after it began.
	EXPECT_EQ(SavedNow(SavedFields)["DefeatBlocked"], std::vector<uint32_t>{1});
	ScriptSavedGame won;
	ASSERT_TRUE(host->SaveGame(won));
	for (bool loaded : {false, true})
	{
		SCOPED_TRACE(loaded ? "loaded" : "in the same run");
		if (loaded)
		{
			ASSERT_TRUE(host->RestoreGame(won));
			// Lets timer 13, armed by the load at 0.1 s, bring back the music, so that its calls
			// don't mix with the checks below.
			host->Advance(0.1f);
			host->Trace().Clear();
		}
		// Code 24 would be the defeat of player 0 and code 22 the victory a second time;
		// DefeatBlocked has to silence both.
		for (int code : {24, 22})
		{
			host->FireRaw(code, code == 24 ? 0 : 1, 0);
			ExpectExact(TakeCalls(), {});
		}
	}

	// The counterpart: in a mission without a victory the armed defeat trigger does end the game.
	StartMission();
	ASSERT_TRUE(host->FireArmed(24, 0));
	ExpectExact(TakeCalls(), Defeat());
}

TEST_F(NethelRoadPluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	// Status 0 leads to no further call, so skipping changes nothing here.
	host->Skip();
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> 0"});
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

// Roadblock 1 down from a known tick count, skirmish 3 staged, one death in skirmishes 1 and 5,
// the mask taken and retaken, and player 0 at the second harasser point.
constexpr uint32_t DriveSeed = 2024;
// Returns void because the ASSERT macros of GoogleTest need it. Three tests start from this state,
// and the values they expect follow from the steps here.
void DriveAfterRoadblock1(ScriptHost& host)
{
	// The same sum as in SetTickNow: the host adds its system time to the base, and unsigned
	// subtraction wraps, so the result is DriveSeed even if the time is larger.
	host.SetTickCount(DriveSeed - uint32_t(host.SystemTimeMs()));
	ASSERT_TRUE(host.FireArmed(47, host.World().IdOf("OBJECT_ROADBLOCK_1")));
	host.FireRaw(28, 0, host.World().IdOf("WP_SKIRM_3_START"));
	// One of four deaths leaves Skirmish1Left at 3, a value that can be told apart from both the
	// start and the end of the count.
	host.FireRaw(5, host.World().IdOf("UNIT_SKIRM_1_ARVENOR_2"), 0);
	ASSERT_TRUE(host.FireArmed(67, 0));
	// The retake right after the capture leaves MaskRetaken at 1 and MaskGuardSent at 0: one more
	// guard is due at the next timer 12.
	ASSERT_TRUE(host.FireArmed(67, 4));
	host.FireRaw(28, 0, host.World().IdOf("WP_BASE_HARASSER_3"));
	host.Trace().Clear();
}

TEST_F(NethelRoadPluginTest, SavedBlockDecodesToTheDrivenState)
{
	StartMission();
	DriveAfterRoadblock1(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ASSERT_EQ(saved.block.size(), SavedBlockSize);
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));

	// Created ids in order: six responders, the harassers, skirmishes 6, 5 and 4, the two sets of
	// reinforcements, then skirmish 3.
	next = FirstCreatedId + 6;
	// The number of harassers depends on the seed and is taken from the trace helper, two lines
	// for each unit. Only the size is used; the ids come from the counter below.
	const uint32_t harassers = uint32_t(HarassersThree(DriveSeed).size() / 2);
	uint32_t id = FirstCreatedId + 6 + harassers;
	auto ids = [&id](uint32_t count)
	{
		std::vector<uint32_t> made;
		for (uint32_t i = 0; i < count; ++i)
			made.push_back(id++);
		return made;
	};
	// Declarators are initialised from left to right, so their order here is the order of
	// creation. With four harassers, for example, the orcs of skirmish 6 would be 1010 to 1013 and
	// their opponents 1014 to 1019. Moving a name shifts all that follow.
	const std::vector<uint32_t> orcs6 = ids(4), arvenors6 = ids(6), orcs5 = ids(7), arvenors5 = ids(8), orcs4 = ids(3),
								arvenors4 = ids(4), reinforcements4 = ids(2), reinforcements6 = ids(3), orcs3 = ids(5),
								arvenors3 = ids(3);
	std::vector<uint32_t> down5(8, 0);
	const uint32_t one = 0x3F800000u; // 1.0f, the levels the host hands back
	// One entry for each row of SavedFields. PendingObjective is all ones because the resume step
	// has already shown objective 807, and DefeatBlocked is 0 because there was no victory.
	const Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"CinematicSoundLevels", {one, one, one, one}},
		{"ReservedWords", {0, 0, 0, 0}},
		{"OrcLeaderId", {Num("UNIT_ORC_LEADER")}},
		{"OrcGruntId", {Num("UNIT_ORC_GRUNT_1")}},
		{"BarricadeArcherIds", Named("UNIT_BARRICADE_1_ARCHER_", 3)},
		{"BarricadeArvenorIds", Named("UNIT_BARRICADE_1_ARVENOR_", 2)},
		{"Skirmish1ArvenorIds", Named("UNIT_SKIRM_1_ARVENOR_", 4)},
		{"Skirmish1OrcIds", Named("UNIT_SKIRM_1_ORC_", 4)},
		{"Skirmish2ArvenorIds", Named("UNIT_SKIRM_2_ARVENOR_", 3)},
		{"Skirmish2OrcIds", Named("UNIT_SKIRM_2_ORC_", 3)},
		{"TrollId", {Num("UNIT_TROLL_1")}},
		{"Skirmish3OrcIds", orcs3},
		{"Skirmish3ArvenorIds", arvenors3},
		{"Skirmish4OrcIds", orcs4},
		{"Skirmish4ArvenorIds", arvenors4},
		{"Skirmish4ReinforcementIds", reinforcements4},
		{"Skirmish5OrcIds", orcs5},
		{"Skirmish5ArvenorIds", arvenors5},
		{"Skirmish6OrcIds", orcs6},
		{"Skirmish6ArvenorIds", arvenors6},
		{"Skirmish6ReinforcementIds", reinforcements6},
		{"Roadblock1Id", {Num("OBJECT_ROADBLOCK_1")}},
		{"Roadblock1Down", {1}},
		{"Roadblock2Id", {Num("OBJECT_ROADBLOCK_2")}},
		{"Roadblock3Id", {Num("OBJECT_ROADBLOCK_3")}},
		{"ReservedBytes", {0, 0, 0, 0}},
		{"ReservedRepeat", {0, 0}},
		{"Skirmish3Down", {0, 0, 0}},
		{"Skirmish4Down", {0, 0, 0, 0, 0, 0}},
		{"Skirmish5Down", down5},
		{"Skirmish6Down", std::vector<uint32_t>(9, 0)},
		{"Skirmish1Left", {3}},
		{"Skirmish2Left", {3}},
		{"WraithKingId", {Num("UNIT_VRH_KING")}},
		{"OrcSlasher2Id", {Num("ORC_SLASHER_2")}},
		{"OrcSlasher3Id", {Num("ORC_SLASHER_3")}},
		{"DefeatBlocked", {0}},
		{"HarasserPointReached", {1}},
		{"OrcMaskId", {Num("OBJECT_ORC_MASK")}},
		{"PatrolSpawnReached", {0}},
		{"MaskRetaken", {1}},
		{"MaskGuardSent", {0}},
		{"PendingObjective", {0xFFFFFFFFu}},
	};
	// A name missing from the decoded fields yields an empty vector and fails with that name in
	// the message.
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;
}

TEST_F(NethelRoadPluginTest, AWrittenBlockLoadsFieldByFieldAndItsRepeatedReservedBytesWin)
{
	// Every field a value of its own: words count up from 0x01020300, bytes from 0x11, the mask
	// one of the world's objects.
	const uint32_t mask = Num("OBJECT_ORC_MASK");
	SavedBlockBytes block;
	block.U32(1);
	uint32_t word = 0x01020300u;
	uint8_t byte = 0x11;
	for (const SavedField& field : SavedFields)
	{
		// The version was written above with the value 1; counting it up with the other words
		// would make the block one of another version.
		if (std::string(field.name) == "ScriptStateVersion")
			continue;
		for (int i = 0; i < field.count; ++i)
		{
			if (field.width == 1)
				block.Byte(byte++);
			else
				block.U32(std::string(field.name) == "OrcMaskId" ? mask : word++);
		}
	}
	ASSERT_EQ(block.bytes.size(), SavedBlockSize);
	host->Trace().Clear();
	ASSERT_TRUE(host->Load(block.bytes));
	// Names, actors, type locks and console settings are set up again by a load; resources,
	// alliances and the opening are not, since they are not among these calls.
	Lines load = {"@Load"};
	Add(load, LookUpWaypoints());
	Add(load, Actors());
	Add(load, LockedTypes());
	Add(load, {"SetGameConsoleEvil()", "SetMissionType(13)", "SetCampaignTypeEvil()", "RegisterCountdownGameTimer(13, 0.1)"});
	ExpectExact(Take(), load);

	// The two repeated bytes are read back into the last two reserved bytes, so Save writes
	// them in both places.
	std::vector<uint8_t> again;
	ASSERT_TRUE(host->Save(again));
	std::vector<uint8_t> expected = block.bytes;
	// Field 25 is Roadblock3Id, so its end, offset 317, is the first reserved byte. The block
	// holds 12 13 14 15 and then the repeat 16 17, in hex; saving again gives 12 13 16 17 and 16
	// 17.
	const size_t reserved = SavedFieldEnds(SavedFields)[25];
	expected[reserved + 2] = expected[reserved + 4];
	expected[reserved + 3] = expected[reserved + 5];
	EXPECT_EQ(again, expected);

	// The mask is the block's; a DefeatBlocked other than 0 holds the defeat off.
	host->Trace().Clear();
	host->FireRaw(67, 4, mask);
	ExpectExact(TakeCalls(), {"RegisterPlayerGainedPlaceOfPowerAtObject(0, " + Str(mask) + ")"});
	// DefeatBlocked holds 0x32 in this block, so a test for exactly 1 would let the defeat
	// through.
	host->FireRaw(24, 0, 0);
	ExpectExact(TakeCalls(), {});
}

TEST_F(NethelRoadPluginTest, SaveFreshLoadSaveIsByteIdenticalAndTheRoadGoesOn)
{
	StartMission();
	DriveAfterRoadblock1(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));

	Lines load = {"@Load"};
	Add(load, LookUpWaypoints());
	Add(load, Actors());
	Add(load, LockedTypes());
	Add(load, {"SetGameConsoleEvil()", "SetMissionType(13)", "SetCampaignTypeEvil()", "RegisterCountdownGameTimer(13, 0.1)"});
	// Timer 13 only restarts the music and doesn't run the resume step, so no objective screen
	// opens in a loaded game.
	Lines restore = {"@Event(0, 13, 0)"};
	Add(restore, Music30());
	ExpectRestoredAlike(saved, load, restore);

	// Skirmish 1 counts on from three, the first harassers stay stopped, and the retaken mask
	// still sends its one more guard.
	for (const char* name : {"UNIT_SKIRM_1_ARVENOR_1", "UNIT_SKIRM_1_ARVENOR_3"})
	{
		host->FireRaw(5, Num(name), 0);
		ExpectExact(TakeCalls(), {});
	}
	host->FireRaw(5, Num("UNIT_SKIRM_1_ARVENOR_4"), 0);
	// Checked in order only, because the trace also holds the second timer and the change of the
	// orcs to player 0.
	ExpectInOrder(TakeCalls(), {"UnitIsUnitAlive(" + Id("UNIT_SKIRM_1_ORC_1") + ") -> true", Timed(37, 1100)});
	// Timer 7 is stopped by Roadblock1Down and timer 8 by HarasserPointReached, both of which came
	// from the saved block.
	host->FireRaw(0, 7, 0);
	host->FireRaw(0, 8, 0);
	ExpectExact(TakeCalls(), {});
	host->FireRaw(0, 12, 0);
	const Lines guard = TakeCalls();
	ASSERT_FALSE(guard.empty());
	EXPECT_EQ(guard.front().rfind("CreateAssaultWarParty(4, ", 0), 0u) << guard.front();
	// Size and ids of the guard depend on the tick count, so only the first and last call are
	// compared, by their beginnings. A guard order at the end also shows that timer 12 was not
	// armed again.
	EXPECT_EQ(guard.back().rfind("AIWarPartyGuardObject(4, ", 0), 0u) << guard.back();
}

TEST_F(NethelRoadPluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartMission();
	DriveAfterRoadblock1(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ExpectOtherVersionsRefused(saved);

	// What a freshly loaded plug-in holds before Setup: all zero.
	std::vector<uint8_t> fresh;
	// A host started anew but without Setup supplies the values a field must keep when the cut
	// block doesn't reach its end.
	StartHost();
	ASSERT_TRUE(host->Save(fresh));
	// The first number of a pair indexes SavedFields, the second is less than the byte size of
	// that field. {18, 27} ends inside the 32 bytes of Skirmish5ArvenorIds, so that whole field
	// keeps its fresh value, and so do those after it. {43, 3} lacks a single byte.
	ExpectCutBlocksReplaceOnlyWholeFields(SavedFields, saved, fresh,
		{{0, 0}, {0, 3}, {1, 0}, {1, 9}, {3, 2}, {8, 5}, {13, 1}, {18, 27}, {23, 0}, {24, 0}, {26, 3}, {27, 1}, {28, 2},
			{31, 8}, {32, 0}, {33, 3}, {37, 0}, {38, 0}, {39, 2}, {40, 0}, {43, 0}, {43, 3}});
}

TEST_F(NethelRoadPluginTest, HostileEventsAfterRoadblock1RunClean)
{
	StartMission();
	DriveAfterRoadblock1(*host);
	// Small numbers cover players and timers, the large ones the ends of the signed and unsigned
	// 32-bit ranges. 1000 and 1020 are ids of things created by the drive, since even the smallest
	// wave takes the ids well past 1020.
	std::vector<uint32_t> numbers = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 99, 0x7FFFFFFFu, 0x80000000u,
		0xFFFFFFFEu, 0xFFFFFFFFu, FirstCreatedId, FirstCreatedId + 20};
	// Real names reach the steps that act on a known mask, roadblock, unit or waypoint, which
	// plain numbers might miss.
	for (const char* name : {"OBJECT_ORC_MASK", "OBJECT_ROADBLOCK_1", "OBJECT_ROADBLOCK_2", "UNIT_SKIRM_1_ARVENOR_1",
			 "UNIT_SKIRM_2_ARVENOR_3", "WP_SKIRM_1_START", "WP_BASE_HARASSER_3", "WP_RANDOM_PATROL_1_SPAWN"})
		numbers.push_back(Num(name));
	FireEveryEvent(numbers);
}

} // namespace
