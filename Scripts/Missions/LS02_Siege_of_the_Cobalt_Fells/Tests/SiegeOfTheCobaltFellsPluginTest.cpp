// Light-side mission 2 in the script host, against its world-name fixture. Expected traces are
// written out from the mission's description, not from the plug-in's code.
#include "L_Random.h"
#include "L_Startup.h"
#include "MissionPluginTestSupport.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace MissionTest;

using Lines = std::vector<std::string>;

// Created ids from 1000: the catapult (Setup); the opening's three dwarves and four orcs, the
// hero, six axe dwarves and four garrison units; the four generators; sixteen tower defenders.
constexpr uint32_t CatapultId = 1000;
// Ids 1001 to 1003 are the three dwarves and 1004 to 1007 the four orcs that appear only in the
// opening cinematic. ExpectedOpening deletes them by counting from here up to, but not including,
// HeroId, so one more extra in the plug-in would shift this range and every constant below it.
constexpr uint32_t FirstExtraId = 1001;
constexpr uint32_t HeroId = 1008;
constexpr uint32_t FirstAxeId = 1009;
// Ids 1015 to 1018: the first two go into EXP_1_TOWER_1, the other two into EXP_1_TOWER_2.
constexpr uint32_t FirstExpansionGarrisonId = 1015;
// Ids 1019 to 1022, in the order of creation. The saved block keeps them by slot instead, so
// DefendGenerators reads 1021, 1019, 1022, 1020.
constexpr uint32_t FirstGeneratorId = 1019;
// Ids 1023 to 1038, four to a choke tower in tower order: tower 3, for example, holds 1031 to
// 1034.
constexpr uint32_t FirstDefenderId = 1023;
constexpr uint32_t NextId = 1039; // the first id made after the opening
// The host's answers to the two GetCameraBoundaryID calls in Setup. The plug-in saves both;
// boundary 1 is made active in Setup and boundary 2 from the catapult stage on.
constexpr uint32_t PreBoundary = 1;
constexpr uint32_t PostBoundary = 2;

// The order is that of the plug-in's look-ups, and exact traces depend on it. The same list is
// expected twice: in Setup and again after every load.
const char* const Waypoints[] = {"SKIP_TOWER_1", "SKIP_TOWER_2", "SKIP_CAMP_1", "SKIP_CAMP_2", "SKIP_CAMP_3",
	"SKIP_CAMP_4", "SKIP_HALL", "SKIP_MILL", "SKIP_KEEP", "SKIP_FOUNDRY", "SKIP_FORGE", "SKIP_E_TOWER_1",
	"SKIP_E_TOWER_2", "SKIP_E_TOWER_3", "SKIP_POST_1", "SKIP_POST_2", "SKIP_POST_3", "SKIP_POST_4", "SKIP_POST_5",
	"SKIP_POST_6", "SKIP_MOUND_1", "SKIP_MOUND_2", "SKIP_STRONGHOLD", "SKIP_ARSENAL", "SKIP_SLAUGHTERHOUSE",
	"SKIP_HOVEL", "WP_INTRO_DORRAK", "WP_WORKER_SPAWN", "WP_INTRO_D_AXE_1", "WP_INTRO_D_AXE_2", "WP_INTRO_D_AXE_3",
	"WP_INTRO_D_AXE_4", "WP_INTRO_D_AXE_5", "WP_INTRO_D_AXE_6", "WP_INTRO_DWARVES", "WP_INTRO_ORC", "WP_CATAPULT",
	"WP_CATAPULT_ATTACK_DEST", "WP_EXPANSION_1", "WP_EXPANSION_2", "WP_SECRET_1_URSELING", "WP_BEAR",
	"WP_EVENT_10_CLUELESS_DWARF_SPAWN", "WP_REINFORCEMENT_SPAWN", "WP_WARPOST_TOWER_1", "WP_WARPOST_TOWER_2",
	"WP_CHOKE_TOWER_1", "WP_CHOKE_TOWER_2", "WP_CHOKE_TOWER_3", "WP_CHOKE_TOWER_4", "CHOKE_DEFEND_POINT",
	"WP_CHOKE_SHOT", "WP_FINALE_TOWER", "WP_END_CINE_ORCS", "WP_END_CINE_ORCS_1", "WP_BEAR_SPAWN",
	"CHOKE_DEFEND_POINT_1"};
// Looked up with the form of GetMapWaypointID that returns the id.
const char* const ReturningForm[] = {"WP_CATAPULT", "WP_EXPANSION_1", "WP_EXPANSION_2",
	"WP_EVENT_10_CLUELESS_DWARF_SPAWN", "WP_REINFORCEMENT_SPAWN", "WP_BEAR_SPAWN", "CHOKE_DEFEND_POINT_1"};
// Looked up in this order, after the waypoints, in Setup. A load does not look these up again:
// their ids come back from the saved block, where a destroyed choke post or a rebuilt tower has
// already replaced the map's own id.
const char* const Objects[] = {"MAIN_ORC_BASE_KEEP", "MAIN_ORC_BASE_MOUND_1", "MAIN_ORC_BASE_MOUND_2",
	"MAIN_ORC_BASE_SLAUGHTERHOUSE", "MAIN_ORC_BASE_HOVEL", "MAIN_ORC_BASE_ARSENAL", "EXP_1_TOWER_1", "EXP_1_TOWER_2",
	"CHOKE_TOWER_1", "CHOKE_TOWER_2", "CHOKE_TOWER_3", "CHOKE_TOWER_4", "CHOKE_POST_1", "CHOKE_POST_2"};
// The order in which the plug-in registers these six and later shows them, and also the order of
// OrcBaseIds in the saved block. The ending test destroys them in this order as well, so the
// arsenal is the sixth to fall.
const char* const BaseBuildings[] = {"MAIN_ORC_BASE_KEEP", "MAIN_ORC_BASE_MOUND_1", "MAIN_ORC_BASE_MOUND_2",
	"MAIN_ORC_BASE_SLAUGHTERHOUSE", "MAIN_ORC_BASE_HOVEL", "MAIN_ORC_BASE_ARSENAL"};

// The saved block transcribed from the mission's state table: 292 bytes, with count words of
// 10, 2, 2, 4 and 4, the last three standing for several arrays each.
const SavedField SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"count10", 1, 4},
	{"SkipWorkerIds", 10, 4},
	{"CatapultId", 1, 4},
	{"ReservedFlagA", 1, 1},
	{"FirstSiegePartyId", 1, 4},
	{"HeroId", 1, 4},
	{"CluelessDwarfId", 1, 4},
	{"BearId", 1, 4},
	{"ReservedWordB", 1, 4},
	{"DefendGenerators", 4, 4},
	{"WavePartyId", 1, 4},
	{"ExpansionTwoCleared", 1, 1},
	{"WaveRetreatOrdered", 1, 1},
	{"WaveRetreated", 1, 1},
	{"WaveNumber", 1, 4},
	{"count2a", 1, 4},
	{"ExpansionTowerIds", 2, 4},
	{"OrcBaseBuildingsLeft", 1, 4},
	{"OrcBaseIds", 6, 4},
	{"count2b", 1, 4},
	{"PostBuilderId", 1, 4},
	{"ChokePostIds", 2, 4},
	{"PostBuilderTarget", 1, 4},
	{"PostBuilderQueued", 1, 1},
	{"PostWatchArmed", 2, 1},
	{"PostRebuildStarted", 2, 1},
	{"count4a", 1, 4},
	{"count4b", 1, 4},
	{"TowerBuilderIds", 4, 4},
	{"ChokeTowerIds", 4, 4},
	{"TowerQueueLength", 1, 4},
	{"TowerQueue", 4, 4},
	{"TowerBuilderBusy", 4, 1},
	{"TowerUnderConstruction", 4, 1},
	{"ChokeTowerAngles", 4, 4},
	{"ReservedFlagC", 1, 1},
	{"CatapultStageStarted", 1, 1},
	{"Type13Built", 1, 1},
	{"Type29Built", 1, 1},
	{"Type22Built", 1, 1},
	{"CatapultBuilt", 1, 1},
	{"FinaleTowerId", 1, 4},
	{"CatapultCaptured", 1, 1},
	{"PreCatapultBoundary", 1, 4},
	{"PostCatapultBoundary", 1, 4},
	{"PendingObjective", 1, 4},
	{"DeferredObjective", 1, 4},
};
using Decoded = std::map<std::string, std::vector<uint32_t>>;
// The fields are packed with no padding: a one-byte flag is followed at once by the next word. The
// sizes in SavedFields therefore add up to exactly this number.
constexpr size_t BlockSize = 292;
// The sum of the sizes of all fields before TowerQueueLength. The length takes bytes 221 to 224
// and the four queue slots start at 225, so any field added or resized earlier in the table moves
// this offset.
constexpr size_t TowerQueueLengthOffset = 221; // where the hand-made hostile blocks patch

// The id that stands for nothing: a destroyed post, an empty queue slot, a party that was not
// made. Traces print it as -1, which is why many expected lines contain &-1.
constexpr uint32_t None = 0xFFFFFFFFu;

// Ids go into expected lines through the same Str that the support code offers, so that None comes
// out as -1 and not as 4294967295.
std::string N(uint32_t value)
{
	return Str(value);
}

// Adds to the common mission fixture a way to reach a known point of play and builders for
// expected traces. The small builders give one call or a short run of calls; the Expected methods
// join them into whole scenes. Tests then compare these with what the host recorded. Every id in
// them follows from the order of creation, so a scene that creates something takes its first id as
// a parameter or starts from the constants above.
class SiegeOfTheCobaltFellsPluginTest : public MissionPluginTest
{
protected:
	SiegeOfTheCobaltFellsPluginTest()
		: MissionPluginTest(COBALT_FELLS_FIXTURE, COBALT_FELLS_PLUGIN)
	{
	}

	// A fresh mission 30 s into play, past the opening's resume step and hints, empty trace.
	void StartMission(uint32_t tickCount = ScriptHost::DefaultTickCountStart)
	{
		// A new host each time, so that a test may call StartMission once per table row and find
		// ids counting from 1000 again, no timers left over and no canned answers from the row
		// before.
		StartHost();
		// Has to come before Setup, because Setup seeds the random generator from the tick count.
		host->SetTickCount(tickCount);
		host->Setup();
		// Fires timer 0, which Setup armed for 0.1 s; the whole opening runs inside this one
		// event.
		host->Advance(0.1f);
		// Long enough for every timer the opening leaves: 18 at 1.1 s, 16 at 1.2 s, 11 at 5 s and
		// the 12 that timer 11 arms, at 25 s. What a test sees afterwards is its own doing.
		host->Advance(30.0f);
		host->Trace().Clear();
	}

	// Pieces of expected traces.
	Lines LookUpWaypoints() const
	{
		// One line per waypoint in table order. The two forms of the call leave different traces:
		// the returning form ends in an arrow and the id, the other shows the id as an output
		// argument, as in GetMapWaypointID("WP_BEAR", &id).
		Lines lines;
		for (const char* name : Waypoints)
		{
			// The names are compared as strings, since comparing the pointers would only tell
			// whether two literals share an address.
			const bool returning = std::find_if(std::begin(ReturningForm), std::end(ReturningForm), [&](const char* r)
									   { return std::string(r) == name; }) != std::end(ReturningForm);
			lines.push_back("GetMapWaypointID(" + Quote(name) + (returning ? ") -> " + Id(name) : ", &" + Id(name) + ")"));
		}
		return lines;
	}
	// The speakers of the expected dialogue: 14 speaks for the hero, 24 for the bear, 23 speaks
	// the defeat lines and 38 the welcome at the first expansion. They are loaded again after a
	// restore.
	static Lines Actors()
	{
		return {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(14)", "DialogueLoadActor(24)",
			"DialogueLoadActor(23)", "DialogueLoadActor(38)"};
	}
	Lines PlayersAndTech(bool catapultBuilt) const
	{
		Lines lines;
		// The order matters to the exact comparison: player 2 is switched off first, then 1, 5 and
		// 6. Player 4, who owns the war parties, is not in this list and gets fighting turned on
		// below.
		for (int player : {2, 1, 5, 6})
		{
			const std::string p = std::to_string(player);
			Add(lines, {"EnableAIFreeUnitDefense(" + p + ", false)", "EnableAIFighting(" + p + ", false)", "EnableAIBuilding(" + p + ", false)", "EnableAIHarvesting(" + p + ", false)", "EnableAITraining(" + p + ", false)"});
		}
		// In building types 13 and 29 unit type 38 takes the place of type 39. These are the two
		// building types that the worker check counts and 38 is the worker type it looks for, so
		// the three places have to agree.
		Add(lines,
			{
				"EnableAIFighting(4, true)",
				"UnitSetTypeEnabled(14, false)",
				"UnitSetTypeEnabled(12, false)",
				"UnitSetTypeEnabled(16, false)",
				"UnitSetTypeEnabled(39, false)",
				"UnitSetTypeEnabled(37, false)",
				"UnitSetTypeEnabled(38, true)",
				"UnitSetTypeEnabled(15, false)",
				"BuildingRemoveUnit(13, 39)",
				"BuildingAddUnitToIndex(13, 38, 0)",
				"BuildingRemoveUnit(29, 39)",
				"BuildingAddUnitToIndex(29, 38, 0)",
				"EnableBuildingTypeGood(34, false)",
				"EnableBuildingTypeGood(24, false)",
				"EnableBuildingTypeGood(16, false)",
				"EnableTechnique(11, false)",
				"EnableTechnique(2, false)",
				"EnableTechnique(8, false)",
				"EnableTechnique(12, false)",
				"EnableTechnique(10, false)",
			});
		if (catapultBuilt)
		{
			for (const char* building : BaseBuildings)
				lines.push_back("BuildingEnableLOS(" + Id(building) + ")");
		}
		return lines;
	}
	static std::string Timed(uint32_t actor, uint32_t line, uint32_t ms = 2000, const std::string& unit = "-1")
	{
		return "DialoguePlayLine(" + N(actor) + ", " + N(line) + ", false, " + N(ms) + ", " + unit + ", -1, -1, true) -> 2000";
	}
	// The same call with true as its third argument: the call itself waits for the line to end, so
	// no waits that fill out its length follow it, only the pause between lines.
	static std::string Waiting(uint32_t actor, uint32_t line, uint32_t ms = 2000, const std::string& unit = "-1")
	{
		return "DialoguePlayLine(" + N(actor) + ", " + N(line) + ", true, " + N(ms) + ", " + unit + ", -1, -1, true) -> 2000";
	}
	// A time of 0.0 is a cut to the camera waypoint; anything longer is a glide, such as the 11 s
	// drift in the opening. The time is passed as text because it must match the trace's way of
	// printing floats.
	static std::string Camera(const std::string& name, const std::string& seconds = "0.0")
	{
		return "CameraMoveToCamWaypoint(" + Quote(name) + ", " + seconds + ", true, true)";
	}
	// System time and game time are two different calls in the script interface, and the scenes
	// mix them. Using the wrong one of these two helpers makes an exact comparison fail even when
	// the seconds are right.
	static std::string Wait(const std::string& seconds) { return "WaitSystemTime(" + seconds + ")"; }
	static std::string GameWait(const std::string& seconds) { return "WaitGameTime(" + seconds + ")"; }
	// Always the hero. Animations of the bear and of the axe dwarves are written out in full where
	// they occur.
	static std::string Anim(uint32_t animation) { return "UnitPlayAnimationOnce(" + N(HeroId) + ", " + N(animation) + ", -1)"; }
	static std::string Timer(uint32_t timer, const std::string& seconds)
	{
		return "RegisterCountdownGameTimer(" + N(timer) + ", " + seconds + ")";
	}
	// Background first, then the actor, then the unit fades in. The opening passes a delay of 0;
	// the later cinematics pass 2000.
	static Lines LeftIn(uint32_t actor, uint32_t unit, uint32_t delay)
	{
		return {"DialogueFadeLeftPortraitBackgroundToAlpha(250, 1.0, false, " + N(delay) + ")",
			"DialogueSetLeftPortraitActor(" + N(actor) + ", " + N(unit) + ")",
			"DialogueFadeLeftPortraitUnitToAlpha(500, 1.0, false, 0)"};
	}
	// Leaves the actor set, so the bear scene can bring the hero's portrait back with two fades
	// and no second DialogueSetLeftPortraitActor.
	static Lines LeftOut()
	{
		return {"DialogueFadeLeftPortraitBackgroundToAlpha(500, 0.0, false, 0)",
			"DialogueFadeLeftPortraitUnitToAlpha(500, 0.0, false, 0)"};
	}
	// The first four arguments are output references that receive the current sound levels, 1.0
	// each in this host. The plug-in keeps them, saved as CinematicSoundLevels, and timer 18 hands
	// them to CinematicRestoreSound. The parameters carry three and two numbers as ready text, on
	// either side of a fixed 1.0.
	static std::string Sound(const std::string& abc, const std::string& de)
	{
		return "CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, " + abc + ", 1.0, " + de + ")";
	}
	// Puts a track on the playlist and skips to it without clearing, for the music of a cinematic.
	// Music9 below is the way back: it stops, clears and starts track 9 alone, and runs on timer
	// 18 after a cinematic and on timer 19 after a load.
	static Lines NextTrack(int track)
	{
		return {"MusicAddToPlaylist(" + std::to_string(track) + ")", "MusicSetPlaylistNext()", "MusicStartMusic()"};
	}
	static Lines Music9() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(9)", "MusicStartMusic()"}; }
	static Lines Defeat(uint32_t firstLine)
	{
		return {"EnableSaveLoad(false)", Waiting(23, firstLine), GameWait("0.5"), Waiting(23, 1070), "EndGame(false)",
			"EnableSaveLoad(true)"};
	}

	// A war party of player 4 made at the reinforcement spawn (the given waypoint), its members
	// numbered on from the party's id; next is the first id after them.
	struct Member
	{
		// Members are made in list order, all of one type before the next. Party 1039 with {49, 3}
		// and {51, 2} gets units 1040 to 1042 of type 49 and 1043 and 1044 of type 51.
		uint32_t type, count;
	};
	// The orders that follow a party differ from case to case, so callers append them. The result
	// in next lets a caller go straight on to a second party or check the count of units.
	Lines Party(const char* kind, uint32_t party, std::initializer_list<Member> members, uint32_t& next,
		const char* spawn = "WP_REINFORCEMENT_SPAWN") const
	{
		Lines lines = {std::string("Create") + kind + "WarParty(4, &" + N(party) + ")"};
		// A party takes its id from the same counter as units and buildings, so its first member
		// is one above it.
		next = party + 1;
		for (const Member& member : members)
		{
			for (uint32_t i = 0; i < member.count; ++i, ++next)
			{
				lines.push_back("UnitCreate(" + N(member.type) + ", 4, &" + N(next) + ", " + Id(spawn) + ", true)");
				lines.push_back("AddUnitToWarParty(4, " + N(party) + ", " + N(next) + ")");
			}
		}
		return lines;
	}

	// Setup only prepares: it looks up names, creates the catapult, sets the players and
	// techniques and arms timer 0. Nothing else is armed here; the opening does the rest in the
	// first event.
	Lines ExpectedSetup() const
	{
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)", "FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)", "SetPlayerNeutralOn(0, 2)", "SetPlayerNeutralOn(2, 0)"};
		Add(lines, LookUpWaypoints());
		for (const char* name : Objects)
			lines.push_back("GetObjectID(" + Quote(name) + ", &" + Id(name) + ")");
		// The first thing the mission creates, hence id 1000. It belongs to player 2, unfinished,
		// until the player's side sees it and event 26 hands it over.
		Add(lines, {"BuildingCreateBuildingAtWaypoint(39, 2, " + Id("WP_CATAPULT") + ", 225.0, false, true) -> " + N(CatapultId), "GetCameraBoundaryID(\"PRE_CATAPULT\") -> 1", "GetCameraBoundaryID(\"POST_CATAPULT\") -> 2"});
		Add(lines, Actors());
		Add(lines, PlayersAndTech(false));
		// SetScriptStatus(-1) is the value that Skip later reads back.
		Add(lines,
			{
				"ScriptGroupInitialize()",
				"EnableSky()",
				"SetSkyTexture(2848, 1956)",
				"ResourceSetFood(0, 550)",
				"ResourceSetOre(0, 550)",
				"SetGameConsoleGood()",
				"SetMissionType(5)",
				"SetCampaignTypeGood()",
				Timer(0, "0.1"),
				"SetScriptStatus(-1)",
				"EnableFogOfWar()",
				"EnableShroud(true)",
				"SetPlayerTechLevel(0, 2)",
				"SetActiveCameraBoundary(1)",
			});
		// All four roadblocks start closed. The catapult stage opens 1 to 3, and number 4 stays
		// shut until the finale.
		for (int roadblock = 1; roadblock <= 4; ++roadblock)
			lines.push_back("SetRoadblockPassability(" + std::to_string(roadblock) + ", false)");
		Add(lines, {"PlayerSetName(0, 1067)", "PlayerSetName(1, 1068)", "PlayerContributeScoreToAnotherPlayer(4, 1)", "PlayerContributeScoreToAnotherPlayer(5, 1)", "PlayerContributeScoreToAnotherPlayer(6, 1)", "PlayerOmitPlayerFromScoreReport(2)", "PlayerOmitPlayerFromScoreReport(3)"});
		return lines;
	}

	// The cinematic part of the opening, from the camera being enabled to CinematicEnd. It is kept
	// apart from ExpectedOpening because it creates and deletes nothing; it relies on the hero
	// already having his id.
	Lines ExpectedOpeningCinematic() const
	{
		const std::string hero = N(HeroId);
		const std::string axe1 = Id("WP_INTRO_D_AXE_1");
		const std::string axe2 = Id("WP_INTRO_D_AXE_2");
		Lines lines = {"CameraEnable()", "CameraFollowUnit(" + hero + ", 0.0)", Camera("CINE_FIXED_INTRO_DORRAK"),
			Sound("0.6, 0.3, 0.2", "0.6, 0.4"), "MusicClearPlaylist()", "MusicAddToPlaylist(61)", "MusicAddToPlaylist(9)",
			"MusicStartMusic()", "CinematicBegin(1.0, true)"};
		Add(lines, LeftIn(14, HeroId, 0));
		Add(lines,
			{
				GameWait("1.0"),
				Timed(14, 1060),
				Wait("0.6"),
				Anim(7),
				Wait("1.4"),
				"UnitEnableGlobalUnitDamage(true)",
				Wait("0.5"),
				Camera("CINE_FIXED_DWARVEN_CASTLE_2"),
				Waiting(14, 1065),
				// Line 1060 lasted 2000 ms: a glide of 1.5 s.
				Camera("CINE_FIXED_DWARVEN_CASTLE", "1.5"),
				Camera("CINE_FIXED_ORC_ENCAMPMENT", "4.0"),
				Wait("0.5"),
				Waiting(14, 1070),
				Wait("0.5"),
				Camera("CINE_FIXED_DORRAK_INTRO_RIGHT"),
				GameWait("0.25"),
				Timed(14, 1080),
				Wait("1.0"),
				Anim(22),
				Wait("1.0"),
				Camera("CINE_FIXED_DORRAK_INTRO_LEFT", "11.0"),
				"UnitFaceWaypoint(" + hero + ", " + axe1 + ", true)",
				Wait("0.5"),
				Timed(14, 1090),
				Wait("0.6"),
				Anim(6),
				Wait("0.8"),
				Anim(7),
				Wait("0.6"),
				"UnitFaceWaypoint(" + hero + ", " + axe2 + ", true)",
				Wait("0.5"),
				Anim(95),
				Waiting(14, 1100),
				Wait("0.5"),
				"UnitFaceWaypoint(" + hero + ", " + Id("WP_INTRO_D_AXE_3") + ", true)",
				Timed(14, 1110),
				Wait("0.68"),
				Anim(66),
				Wait("1.32"),
				Wait("0.5"),
				Timed(14, 1115),
				"UnitFaceWaypoint(" + hero + ", " + axe2 + ", true)",
				Wait("0.68"),
				Anim(6),
				Wait("1.32"),
				Wait("0.5"),
				Timed(14, 1120),
				Wait("0.68"),
				Anim(6),
				Wait("1.32"),
				Wait("0.5"),
				Camera("CINE_FIXED_ORC_EXPANSION"),
				"CameraFollowPath(\"CAM_PATH_ORC_EXPANSION\")",
				GameWait("0.75"),
				Waiting(14, 1125),
				Wait("0.5"),
				"UnitFaceWaypoint(" + hero + ", " + axe1 + ", true)",
				Waiting(14, 1130),
				GameWait("1.0"),
			});
		Add(lines, LeftOut());
		lines.push_back("CinematicEnd(1.0)");
		return lines;
	}

	// The first event, timer 0. The units come first because the cinematic points at them; the
	// extras go once it has ended; then come the objectives, the choke defences and the
	// registrations on which the rest of the mission depends.
	Lines ExpectedOpening() const
	{
		const std::string hero = N(HeroId);
		const std::string dwarves = Id("WP_INTRO_DWARVES");
		Lines lines = {"@Event(0, 0, 0)", "CinematicFadeOutBeforeCinematic(1.0)",
			"UnitCreate(8, 3, &1001, " + dwarves + ", false)", "UnitSetHealth(1001, 10)",
			"UnitCreate(9, 3, &1002, " + dwarves + ", false)", "UnitSetHealth(1002, 20)",
			"UnitCreate(9, 3, &1003, " + dwarves + ", false)", "UnitSetHealth(1003, 20)"};
		for (uint32_t orc = 1004; orc <= 1007; ++orc)
			lines.push_back("UnitCreate(22, 1, &" + N(orc) + ", " + Id("WP_INTRO_ORC") + ", false)");
		// RegisterUnitKilled on the hero is what later makes his death, event 5, end the game.
		Add(lines, {"UnitCreate(15, 0, &" + hero + ", " + Id("WP_INTRO_DORRAK") + ", false)", "RegisterUnitKilled(" + hero + ")", "UnitAddToGlobalHeroPortrait(" + hero + ")", "PlayerPurchaseBattleGear(0, 45, true)"});
		// Each axe dwarf turns to the hero as he is made and loops animation 35. The loop is
		// broken after the cinematic by playing the same animation once.
		for (uint32_t i = 0; i < 6; ++i)
		{
			const std::string axe = N(FirstAxeId + i);
			Add(lines, {"UnitCreate(9, 0, &" + axe + ", " + Id("WP_INTRO_D_AXE_" + std::to_string(i + 1)) + ", false)", "UnitFaceUnit(" + axe + ", " + hero + ", false)", "UnitPlayAnimationLooped(" + axe + ", 35, 0)"});
		}
		// These four get a health of 1. k runs from 0 to 3, and the first two values choose the
		// first tower.
		for (uint32_t k = 0; k < 4; ++k)
		{
			const std::string unit = N(FirstExpansionGarrisonId + k);
			Add(lines, {"UnitCreate(49, 5, &" + unit + ", " + Id("WP_EXPANSION_1") + ", true)", "UnitSetHealth(" + unit + ", 1)", "UnitGarrisonBuilding(" + unit + ", " + Id(k < 2 ? "EXP_1_TOWER_1" : "EXP_1_TOWER_2") + ", false, false)"});
		}
		Add(lines, ExpectedOpeningCinematic());
		for (uint32_t i = 0; i < 6; ++i)
			lines.push_back("UnitPlayAnimationOnce(" + N(FirstAxeId + i) + ", 35, 0)");
		// The hero's id ends the range, so he and everything made after him survive the clean-up.
		for (uint32_t extra = FirstExtraId; extra < HeroId; ++extra)
			lines.push_back("UnitDelete(" + N(extra) + ")");
		// Timer 18 restores sound and music and opens the objectives, 16 gives a gear hint and 11
		// starts the chain to the general hint. Objective 743 gets three children: 855 for the
		// workers, 856 for building type 13 and 857 for type 22.
		Add(lines,
			{
				"GameCameraScrollToUnit(" + hero + ", 0.0)",
				"CinematicFadeInAfterCinematic(1.0)",
				Timer(11, "5.0"),
				"AddNewMainObjective(1028, false)",
				"SetObjectiveDescriptionID(1028, 1029)",
				"MarkObjectiveAsPersistantUntilComplete(1028, true)",
				"AddNewMainObjective(743, false)",
				"SetObjectiveDescriptionID(743, 744)",
				"AddNewChildObjective(743, 855, false)",
				"SetObjectiveType(855, 0)",
				"SetObjectiveWaypoint(855, " + Id("WP_EXPANSION_1") + ")",
				"AddNewChildObjective(743, 856, false)",
				"AddNewChildObjective(743, 857, false)",
				Timer(18, "1.1"),
				Timer(16, "1.2"),
			});

		// The choke defences: generators in the order 2, 4, 1, 3, then four defenders per tower.
		const std::string spawn = Id("WP_REINFORCEMENT_SPAWN");
		// The unit type, the two numbers passed on to UnitGeneratorCreate, and the point to
		// defend. Types 22 and 21 each get one generator per defend point.
		const struct
		{
			int type, a, b;
			const char* defends;
		} generators[] = {{22, 4, 6, "CHOKE_DEFEND_POINT"}, {22, 4, 6, "CHOKE_DEFEND_POINT_1"}, {21, 2, 4, "CHOKE_DEFEND_POINT"}, {21, 2, 4, "CHOKE_DEFEND_POINT_1"}};
		// Runs through the generators and on into the tower defenders: 1019 to 1022, then 1023 to
		// 1038. It ends at 1039, which is NextId.
		uint32_t id = FirstGeneratorId;
		for (const auto& g : generators)
		{
			const std::string generator = N(id++);
			Add(lines,
				{
					"UnitGeneratorCreate(" + spawn + ", 1, " + std::to_string(g.type) + ", 0, 3.0, " + std::to_string(g.a) + ", " + std::to_string(g.b) + ") -> " + generator,
					"UnitGeneratorSetModeDefendWaypoint(" + generator + ", " + Id(g.defends) + ", 10.0, true, false)",
					"UnitGeneratorStart(" + generator + ")",
				});
		}
		for (int tower = 1; tower <= 4; ++tower)
		{
			for (int i = 0; i < 4; ++i, ++id)
				Add(lines, {"UnitCreate(49, 1, &" + N(id) + ", " + spawn + ", false)", "UnitGarrisonBuilding(" + N(id) + ", " + Id("CHOKE_TOWER_" + std::to_string(tower)) + ", true, false)"});
		}

		for (const char* building : BaseBuildings)
			lines.push_back("RegisterBuildingKilled(" + Id(building) + ")");
		// The three building counts give event 27 for types 13, 29 and 22. The waypoint
		// registration gives event 38 for the bear, and the two RegisterAllBuildingsDead calls
		// give event 22 for the two expansions.
		Add(lines, {"RegisterNumBuildingsBuilt(0, 1, 13)", "RegisterNumBuildingsBuilt(0, 1, 29)", "RegisterNumBuildingsBuilt(0, 1, 22)", "RegisterUnitNearWaypoint(" + hero + ", " + Id("WP_SECRET_1_URSELING") + ", 10)", "RegisterAllBuildingsDead(5)", "RegisterAllBuildingsDead(6)"});
		for (const char* building : {"CHOKE_POST_1", "CHOKE_POST_2", "CHOKE_TOWER_1", "CHOKE_TOWER_2", "CHOKE_TOWER_3", "CHOKE_TOWER_4"})
			lines.push_back("RegisterBuildingKilled(" + Id(building) + ")");
		// The first of these starts the repair thresholds at 20 per cent; the later ones are armed
		// one by one as each is reached.
		Add(lines, {"RegisterBuildingHealthAbovePercentage(1000, 20.0)", "RegisterBuildingKilled(1000)", "RegisterTotalFatePoints(0, 2, 4)", "RegisterBattleGearLearned(0, 27)", "RegisterTechniqueLearned(0, 32)"});
		return lines;
	}

	// What timer 21 does once both needed building types stand. Timer 4 brings the dwarf after 360
	// s, timer 5 wave 1 after 120 s, timer 14 a hint after 10 s and timer 22 the highlighted
	// objective. The last line arms event 26, by which the catapult is captured on being seen.
	Lines ExpectedCatapultStage() const
	{
		return {
			"AddNewMainObjective(858, false)",
			"SetObjectiveDescriptionID(858, 859)",
			"AddNewChildObjective(858, 860, false)",
			"AddNewChildObjective(858, 861, false)",
			Timer(22, "3.0"),
			"SetActiveCameraBoundary(2)",
			"SetRoadblockPassability(1, true)",
			"SetRoadblockPassability(2, true)",
			"SetRoadblockPassability(3, true)",
			Timer(4, "360.0"),
			Timer(5, "120.0"),
			Timer(14, "10.0"),
			"RegisterBuildingInLOS(1000, 0)",
		};
	}

	// The meeting with the bear, whose id is the next free one. Events of type 26 are turned off
	// first and on again last, so that the capture of the catapult cannot cut into the scene.
	// Players 0 and 2 are allies in between.
	Lines ExpectedBearMeeting(uint32_t bear) const
	{
		const std::string hero = N(HeroId);
		const std::string b = N(bear);
		Lines lines = {
			"EnableScriptEventType(26, false)",
			"EnableAIBattleGearUsage(2, false)",
			"UnitCreate(55, 2, &" + b + ", " + Id("WP_BEAR_SPAWN") + ", true)",
			"UnitFaceUnit(" + b + ", " + hero + ", false)",
			"CinematicFadeOutBeforeCinematic(1.0)",
			"SetAllianceOn(0, 2)",
			"SetAllianceOn(2, 0)",
			Sound("0.6, 0.4, 0.2", "0.8, 0.4"),
		};
		Add(lines, NextTrack(57));
		Add(lines, {"CameraEnable()", Camera("CINE_FIXED_URSELING"), "UnitSetWaypoint(" + hero + ", " + Id("WP_SECRET_1_URSELING") + ", true)"});
		Add(lines, LeftIn(14, HeroId, 2000));
		Add(lines,
			{
				"CinematicBegin(1.0, true)",
				"UnitMoveWaypoint(" + b + ", " + Id("WP_BEAR") + ", false, false, false, true)",
				"UnitFaceUnit(" + hero + ", " + b + ", true)",
				Waiting(14, 1200, 3000),
				GameWait("1.0"),
				"UnitBattleGearActivate(" + b + ", 31, false)",
				GameWait("1.5"),
				Timed(14, 1210),
				Wait("1.0"),
				"UnitFaceUnit(" + b + ", " + hero + ", true)",
				Wait("1.0"),
			});
		Add(lines, LeftOut());
		Add(lines,
			{
				"DialogueFadeRightPortraitBackgroundToAlpha(250, 1.0, false, 2000)",
				"DialogueSetRightPortraitActor(24, " + b + ")",
				"DialogueFadeRightPortraitUnitToAlpha(500, 1.0, false, 0)",
				Timed(24, 1000),
				Wait("0.5"),
				"UnitPlayAnimationOnce(" + b + ", 66, -1)",
				Wait("1.5"),
				Wait("0.5"),
				Waiting(24, 1010),
				"DialogueFadeRightPortraitBackgroundToAlpha(500, 0.0, false, 0)",
				"DialogueFadeRightPortraitUnitToAlpha(500, 0.0, false, 0)",
				"DialogueFadeLeftPortraitBackgroundToAlpha(250, 1.0, false, 0)",
				"DialogueFadeLeftPortraitUnitToAlpha(500, 1.0, false, 0)",
				Wait("0.5"),
				Waiting(14, 1220),
				Wait("0.5"),
				Timed(14, 1230),
				Wait("0.6"),
				"UnitPlayAnimation(" + hero + ", 99, 0, false)",
				Wait("1.4"),
				GameWait("0.5"),
			});
		Add(lines, LeftOut());
		// Ending the alliance is followed each time by setting neutrality again, the relation
		// Setup gave the two players. Only after that does the bear change to player 0.
		Add(lines, {"CinematicEnd(1.0)", "SetAllianceOff(0, 2)", "SetPlayerNeutralOn(0, 2)", "SetAllianceOff(2, 0)", "SetPlayerNeutralOn(2, 0)", "CinematicFadeInAfterCinematic(1.0)", Timer(18, "1.1"), "UnitChangePlayer(" + b + ", 0)", "EnableScriptEventType(26, true)"});
		return lines;
	}

	// Reached when the catapult reports itself fully built. The hero is invincible for the length
	// of the cinematic, and two war parties set out after it: one at the catapult itself, one to
	// the waypoint beside it.
	Lines ExpectedCatapultCompleted(uint32_t catapult, uint32_t firstParty) const
	{
		const std::string c = N(catapult);
		const std::string hero = N(HeroId);
		Lines lines = {"MarkObjectiveAsComplete(861)", Timer(13, "60.0"), "UnitSetInvincible(" + hero + ", true)", "BuildingSetCatapultInCinematicMode(true)", "CinematicFadeOutBeforeCinematic(1.0)", Sound("0.6, 0.4, 0.6", "0.8, 1.0")};
		Add(lines, NextTrack(58));
		Add(lines, {"CameraEnable()", Camera("CINE_FIXED_CATAPULT"), "CinematicBegin(1.0, true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
		Add(lines, LeftIn(14, HeroId, 2000));
		Add(lines, {Waiting(14, 1240), Wait("0.5"), Waiting(14, 1250), "BuildingFireCatapult(" + c + ", " + Id("WP_CHOKE_SHOT") + ", false)", GameWait("3.0")});
		Add(lines, LeftOut());
		Add(lines, {Camera("CINE_FIXED_CHOKE_POINT"), GameWait("17.0"), "CinematicEnd(1.0)", "CinematicFadeInAfterCinematic(1.0)", "BuildingSetCatapultInCinematicMode(false)", "UnitSetInvincible(" + hero + ", false)"});
		// The same calls that a load repeats for the buildings still standing, once the catapult
		// is built.
		for (const char* building : BaseBuildings)
			lines.push_back("BuildingEnableLOS(" + Id(building) + ")");
		uint32_t next = 0;
		Add(lines, Party("Assault", firstParty, {{49, 6}, {51, 2}, {21, 3}, {22, 3}}, next));
		lines.push_back("DeployWarPartyToBuilding(4, " + N(firstParty) + ", " + c + ")");
		// The second party starts where the first stopped counting. The first has 6 + 2 + 3 + 3 =
		// 14 units, so with a first party of 1039 the second is 1054 and its twelve units are 1055
		// to 1066.
		const uint32_t second = next;
		Add(lines, Party("Assault", second, {{49, 4}, {51, 2}, {21, 2}, {22, 4}}, next));
		lines.push_back("DeployWarPartyToWayPoint(4, " + N(second) + ", " + Id("WP_CATAPULT_ATTACK_DEST") + ")");
		// Timer 18 is armed after the new objective 745, so the resume step highlights this one.
		// The last call arms event 17, the hint about a damaged catapult.
		Add(lines, {"AddNewMainObjective(745, false)", "SetObjectiveDescriptionID(745, 746)", "SetObjectiveType(745, 0)", "SetObjectiveWaypoint(745, " + Id("SKIP_ARSENAL") + ")", Timer(18, "1.1"), "RegisterBuildingHealthBelowPercentage(" + c + ", 90.0)"});
		return lines;
	}

	// Both developer keys lead here; ids are made from next on.
	Lines ExpectedJump(int code, uint32_t next) const
	{
		// The world is emptied first and objectives are marked as done, since whatever was played
		// before the key must not matter. ClearAllEvents is traced with the key's own code, the
		// single difference between the two keys.
		Lines lines = {
			"ClearAllEvents(" + std::to_string(code) + ")",
			"RegisterPrevKeyEvent()",
			"SetActiveCameraBoundary(2)",
			"SetRoadblockPassability(1, true)",
			"SetRoadblockPassability(2, true)",
			"SetRoadblockPassability(3, true)",
			"BuildingDeleteAll(0)",
			"UnitKillAll(0, -1)",
			"BuildingDeleteAll(1)",
			"UnitKillAll(1, -1)",
			"BuildingDeleteAll(2)",
			"UnitKillAll(4, -1)",
			Timer(5, "120.0"),
			"BuildingDeleteAll(5)",
			"UnitKillAll(5, -1)",
			"BuildingDeleteAll(6)",
			"UnitKillAll(6, -1)",
			"AddNewMainObjective(858, false)",
			"SetObjectiveDescriptionID(858, 859)",
			"AddNewChildObjective(858, 860, false)",
			"AddNewChildObjective(858, 861, false)",
			"MarkObjectiveAsComplete(855)",
			"MarkObjectiveAsComplete(856)",
			"MarkObjectiveAsComplete(857)",
			"MarkObjectiveAsComplete(860)",
		};
		// Built at once for player 0 and set to 95 per cent, so only the last of the work is left.
		// Both its completion and its loss are registered again because ClearAllEvents dropped the
		// old registrations.
		const std::string catapult = N(next++);
		Add(lines, {"BuildingCreateBuildingAtWaypoint(39, 0, " + Id("WP_CATAPULT") + ", 225.0, false, true) -> " + catapult, "BuildingSetHealthPct(" + catapult + ", 95)", "RegisterBuildingHasBeenFullyConstructed(" + catapult + ")", "RegisterBuildingKilled(" + catapult + ")"});
		// Takes the next id, records the call and returns the id as text for a registration that
		// may follow. It changes lines and next through the captured references, so the order of
		// calls to it is the order of the ids.
		auto build = [&](int type, int player, const std::string& waypoint, const std::string& angle)
		{
			const std::string id = N(next++);
			lines.push_back("BuildingCreateBuildingAtWaypoint(" + std::to_string(type) + ", " + std::to_string(player) + ", " + Id(waypoint) + ", " + angle + ", true, true) -> " + id);
			return id;
		};
		const struct
		{
			int type;
			const char* waypoint;
			const char* angle;
		} town[] = {
			{37, "SKIP_CAMP_1", "0.0"},
			{37, "SKIP_CAMP_2", "0.0"},
			{37, "SKIP_CAMP_3", "-118.0"},
			{37, "SKIP_CAMP_4", "85.0"},
			{15, "SKIP_MILL", "0.0"},
			{23, "SKIP_TOWER_1", "0.0"},
			{23, "SKIP_TOWER_2", "0.0"},
			{22, "SKIP_HALL", "0.0"},
			{29, "SKIP_KEEP", "0.0"},
			{18, "SKIP_FOUNDRY", "0.0"},
			{21, "SKIP_FORGE", "0.0"},
		};
		// Eleven buildings of player 0. From a catapult numbered 1051 they take 1052 to 1062.
		for (const auto& b : town)
			build(b.type, 0, b.waypoint, b.angle);
		const struct
		{
			int type;
			const char* waypoint;
			const char* angle;
		} base[] = {{2, "SKIP_STRONGHOLD", "-26.0"}, {4, "SKIP_MOUND_1", "8.35"}, {4, "SKIP_MOUND_2", "55.83"}, {3, "SKIP_SLAUGHTERHOUSE", "-26.0"}, {12, "SKIP_HOVEL", "41.69"}, {9, "SKIP_ARSENAL", "0.0"}};
		// build runs while the argument is being put together, so its own creation line is already
		// in the list when the registration line is added behind it.
		for (const auto& b : base)
			lines.push_back("RegisterBuildingKilled(" + build(b.type, 1, b.waypoint, b.angle) + ")");
		for (int i = 1; i <= 6; ++i)
			lines.push_back("BuildingSetBuildingCorruption(" + build(1, 1, "SKIP_POST_" + std::to_string(i), "0.0") + ", true)");
		// These three towers and the six posts before them are created without a registration;
		// their loss means nothing to the mission. The four choke towers and two choke posts after
		// them are registered.
		build(7, 1, "SKIP_E_TOWER_1", "-64.0");
		build(7, 1, "SKIP_E_TOWER_2", "-30.0");
		build(7, 1, "SKIP_E_TOWER_3", "-13.0");
		for (int i = 1; i <= 4; ++i)
			lines.push_back("RegisterBuildingKilled(" + build(7, 1, "WP_CHOKE_TOWER_" + std::to_string(i), "0.0") + ")");
		for (int i = 1; i <= 2; ++i)
		{
			const std::string post = build(1, 1, "WP_WARPOST_TOWER_" + std::to_string(i), "0.0");
			Add(lines, {"BuildingSetBuildingCorruption(" + post + ", true)", "RegisterBuildingKilled(" + post + ")"});
		}
		const std::string dest = Id("WP_CATAPULT_ATTACK_DEST");
		// Five workers, although the saved array SkipWorkerIds has room for ten; the rest of the
		// array stays zero. Each is put to work on the catapult as soon as it is made.
		for (int k = 0; k < 5; ++k)
		{
			const std::string worker = N(next++);
			Add(lines, {"UnitCreate(38, 0, &" + worker + ", " + dest + ", true)", "UnitConstructBuilding(" + worker + ", " + catapult + ", true, false, true)"});
		}
		// A new hero, as UnitKillAll(0, -1) removed the one from the opening. His death has to be
		// registered anew under the new id.
		const std::string hero = N(next++);
		Add(lines, {"UnitCreate(15, 0, &" + hero + ", " + dest + ", true)", "RegisterUnitKilled(" + hero + ")"});
		for (int type : {8, 9})
		{
			for (int i = 0; i < 10; ++i)
				lines.push_back("UnitCreate(" + std::to_string(type) + ", 0, &" + N(next++) + ", " + dest + ", true)");
		}
		lines.push_back("GameCameraMoveToBuilding(" + catapult + ")");
		return lines;
	}

	// Plays on into the siege: the town raised, the catapult stage begun and the catapult taken,
	// the first siege party on its way, the third choke tower lost and rebuilding, the first
	// choke post lost with its builder at work.
	void DriveIntoTheSiege()
	{
		// The second of the two types is the one that is put off: 856 is completed at once, 857
		// waits for timer 21.
		host->FireRaw(27, 0, 13);
		host->FireRaw(27, 0, 22);
		// Timers 2, 3 and 21 take 1.0 + 3.0 + 2.5 = 6.5 s, so 7 s sees the stage begun but none of
		// its longer timers.
		host->Advance(7.0f); // lines 1140 and 1150, then the catapult stage
		// Fires a trigger that the plug-in itself registered and fails if there is none, so it
		// also checks that the stage armed it. FireRaw sends an event whether or not anything
		// asked for it. A failing ASSERT returns from this helper only, not from the test that
		// called it.
		ASSERT_TRUE(host->FireArmed(26));
		host->FireRaw(16, CatapultId, 20); // party 1039 with units 1040 to 1044
		// Queues the tower and arms timer 9 for 5 s later. The post lost on the next line does not
		// hold this tower up, while the second tower would have to wait for it.
		ASSERT_TRUE(host->FireArmed(13, Num("CHOKE_TOWER_3")));
		ASSERT_TRUE(host->FireArmed(13, Num("CHOKE_POST_1"))); // builder 1045
		host->Advance(5.0f); // tower builders 1046, 1048, 1049, 1050, the new tower 1047
		host->Trace().Clear();
	}
};

// Setup alone, without StartMission, so the trace still holds the whole of it.
TEST_F(SiegeOfTheCobaltFellsPluginTest, SetupLooksUpEveryNameAndArmsOnlyTheStartTimer)
{
	host->Setup();
	ExpectExact(Take(), ExpectedSetup());
	// The one trigger is timer 0. At 0.09 s it has not yet come due, which fixes its delay from
	// below; the next test fixes it from above.
	ASSERT_EQ(host->Triggers().Pending().size(), 1u);
	host->Advance(0.09f);
	ExpectExact(Take(), {});
}

TEST_F(SiegeOfTheCobaltFellsPluginTest, OpeningRunsAfterATenthOfASecondThenItsTimers)
{
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening());

	// Reaches timer 18 at 1.1 s but not timer 16 at 1.2 s, so the resume step is seen alone.
	host->Advance(1.1f);
	// The highlighted objective appears only when one is pending. A later timer 18 with none
	// pending restores sound and music and nothing else, as TimerSteps shows.
	Lines resume = {"@Event(0, 18, 0)", "SetCurrentHighlightedObjective(743)", "PopObjectivesScreen()", "CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music9());
	ExpectExact(Take(), resume);
	host->Advance(30.0f);
	ExpectExact(Take(), {"@Event(0, 16, 0)", "AddNewBattleGearHint(45)", "@Event(0, 11, 0)", Timer(12, "20.0"), "@Event(0, 12, 0)", "AddHintText(880)"});
}

// One event per row, each in a fresh mission 30 s into play, compared with the complete list of
// calls it causes. An empty list is a real expectation: the event must do nothing.
TEST_F(SiegeOfTheCobaltFellsPluginTest, EachRowOfTheEventTable)
{
	struct Case
	{
		const char* name;
		int code;
		std::string p1, p2; // names resolved through the fixture, or numbers
		std::function<Lines()> calls;
		std::function<void()> before = nullptr; // raw events that set the row's state up
	};
	uint32_t next = 0;
	const std::string spawn = Id("WP_REINFORCEMENT_SPAWN");
	const std::string dest = Id("WP_CATAPULT_ATTACK_DEST");
	// The five repair thresholds differ in members, order and the next registration. With first
	// set, the party's disbanding is registered as well; that is the 20 per cent row, whose party
	// brings the repelled cinematic when it is destroyed.
	auto threshold = [&](std::initializer_list<Member> members, bool first, const std::string& order, const std::string& then)
	{
		Lines lines = Party("Assault", NextId, members, next);
		lines.push_back(order);
		if (first)
			lines.push_back("RegisterAIWarPartyDisbanded(4, 1039)");
		lines.push_back(then);
		return lines;
	};
	const Case cases[] = {
		{"5 the hero: his sight revealed, line 1080", 5, N(HeroId), "0",
			[&]
			{
				Lines lines = {"GameCameraScrollToUnit(1008, 0.0)", "UnitGetPosition(1008, &0.0, &0.0)", "PlayerRevealLOSAtPosition(0, 0.0, 0.0, 0.0, 30, true)", "AddHintText(1310)"};
				Add(lines, Defeat(1080));
				return lines;
			}},
		{"5 another unit", 5, "1001", "0", []
			{ return Lines{}; }},
		{"5 no unit matches no free builder slot", 5, "-1", "0", []
			{ return Lines{}; }},
		{"8 health above: armed below 75", 8, "77", "0", []
			{ return Lines{"RegisterUnitHealthBelowPercentage(77, 75.0)"}; }},
		{"10 a unit that builds nothing", 10, "1001", "0", []
			{ return Lines{}; }},
		{"13 the catapult: line 1060", 13, N(CatapultId), "0", [&]
			{ return Defeat(1060); }},
		{"13 a base building counts down", 13, "MAIN_ORC_BASE_KEEP", "0", []
			{ return Lines{}; }},
		{"13 the first choke post: a builder starts on it", 13, "CHOKE_POST_1", "0",
			[&]
			{
				// The post's builder is made only if the look-up of building type 12 finds a
				// hovel. The count of buildings near the site is what later reports the finished
				// post as event 41.
				const std::string site = Id("WP_WARPOST_TOWER_1");
				return Lines{
					"BuildingGetFirstBuildingOfType(1, 12, &" + Id("MAIN_ORC_BASE_HOVEL") + ")",
					"UnitCreate(50, 1, &1039, " + spawn + ", false)",
					"RegisterUnitKilled(1039)",
					"ResourceSetFood(1, 10000)",
					"ResourceSetOre(1, 10000)",
					"UnitPlaceWarpost(1039, " + site + ", 0.0, true, false, true)",
					"RegisterNumBuildingsNearWaypoint(1, 1, " + site + ", 1.0, 4, -1)",
					"RegisterUnitIdle(1039)",
				};
			}},
		{"13 a choke tower is queued", 13, "CHOKE_TOWER_3", "0", [&]
			{ return Lines{Timer(9, "5.0")}; }},
		{"13 another building only counts down", 13, "EXP_1_TOWER_1", "0", []
			{ return Lines{}; }},
		{"16 at 20 per cent: the first siege party", 16, N(CatapultId), "20",
			[&]
			{ return threshold({{49, 3}, {51, 2}}, true, "DeployWarPartyToWayPoint(4, 1039, " + dest + ")", "RegisterBuildingHealthAbovePercentage(1000, 35.0)"); }},
		{"16 at 35 per cent", 16, N(CatapultId), "35",
			[&]
			{ return threshold({{49, 3}, {51, 2}}, false, "DeployWarPartyToWayPoint(4, 1039, " + dest + ")", "RegisterBuildingHealthAbovePercentage(1000, 50.0)"); }},
		{"16 at 50 per cent", 16, N(CatapultId), "50",
			[&]
			{ return threshold({{49, 5}, {51, 3}}, false, "DeployWarPartyToWayPoint(4, 1039, " + dest + ")", "RegisterBuildingHealthAbovePercentage(1000, 65.0)"); }},
		{"16 at 65 per cent", 16, N(CatapultId), "65",
			[&]
			{ return threshold({{49, 5}, {51, 3}}, false, "DeployWarPartyToWayPoint(4, 1039, " + dest + ")", "RegisterBuildingHealthAbovePercentage(1000, 80.0)"); }},
		{"16 at 80 per cent: the party goes for the catapult", 16, N(CatapultId), "80",
			[&]
			{ return threshold({{49, 6}, {51, 3}, {22, 2}}, false, "DeployWarPartyToBuilding(4, 1039, 1000)", "RegisterBuildingHasBeenFullyConstructed(1000)"); }},
		{"16 at another percentage", 16, N(CatapultId), "21", []
			{ return Lines{}; }},
		{"16 at no percentage", 16, N(CatapultId), "0", []
			{ return Lines{}; }},
		{"17 the finished catapult damaged", 17, N(CatapultId), "0", []
			{ return Lines{"AddHintText(1027)"}; }},
		{"22 player 5: workers in 5 s", 22, "5", "0", [&]
			{ return Lines{Timer(1, "5.0")}; }},
		{"22 player 6 before the catapult stage: wave 1 in 120 s", 22, "6", "0",
			[&]
			{ return Lines{"RemoveMinimapMarker(" + Id("WP_EXPANSION_2") + ", 1)", Timer(5, "120.0")}; }},
		{"22 player 6 once the stage began", 22, "6", "0",
			[&]
			{ return Lines{"RemoveMinimapMarker(" + Id("WP_EXPANSION_2") + ", 1)"}; },
			[&]
			{
				// No time passes after these two events, yet clearing player 6 no longer arms
				// timer 5. The stage counts as begun from the second building on, not from timer
				// 21.
				host->FireRaw(27, 0, 13);
				host->FireRaw(27, 0, 22);
			}},
		{"22 another player", 22, "3", "0", []
			{ return Lines{}; }},
		{"24 raw: defeat with line 1080", 24, "0", "0", [&]
			{ return Defeat(1080); }},
		{"26 the catapult seen: captured", 26, N(CatapultId), "0",
			[&]
			{ return Lines{"BuildingChangePlayer(1000, 0)", Timed(14, 1155, 3000), Timer(23, "2.5"), "AddMinimapMarker(" + Id("WP_CATAPULT") + ", 1)"}; }},
		{"27 type 13 first: its objective at once", 27, "0", "13", []
			{ return Lines{"MarkObjectiveAsComplete(856)"}; }},
		{"27 type 22 first: its objective at once", 27, "0", "22", []
			{ return Lines{"MarkObjectiveAsComplete(857)"}; }},
		{"27 type 22 after type 13: deferred, line 1135", 27, "0", "22",
			[&]
			{ return Lines{Waiting(14, 1135), Timer(2, "1.0")}; },
			[&]
			{ host->FireRaw(27, 0, 13); }},
		{"27 type 13 after type 22: deferred, line 1135", 27, "0", "13",
			[&]
			{ return Lines{Waiting(14, 1135), Timer(2, "1.0")}; },
			[&]
			{ host->FireRaw(27, 0, 22); }},
		{"27 type 13 again once the stage began", 27, "0", "13",
			[&]
			{ return Lines{}; },
			[&]
			{
				// Both types have been built, so a third report must neither complete an objective
				// again nor start timer 2 a second time.
				host->FireRaw(27, 0, 13);
				host->FireRaw(27, 0, 22);
			}},
		{"27 type 29", 27, "0", "29", []
			{ return Lines{}; }},
		{"38 whoever reaches the first expansion is welcomed", 38, "1001", "WP_EXPANSION_1",
			[&]
			{ return Lines{"GameCameraScrollToUnit(-1, 0.0)", "UnitChangePlayer(-1, 0)", Timed(38, 1000), Timer(20, "2.25"), "AddMinimapMarker(" + Id("WP_EXPANSION_2") + ", 1)"}; }},
		{"38 the hero at the secret waypoint meets the bear", 38, N(HeroId), "WP_SECRET_1_URSELING",
			[&]
			{ return ExpectedBearMeeting(NextId); }},
		{"38 another unit at the secret waypoint", 38, "1009", "WP_SECRET_1_URSELING", []
			{ return Lines{}; }},
		{"41 the first post rebuilt", 41, "1", "WP_WARPOST_TOWER_1",
			[&]
			{
				// Fired with no post lost: there is no builder, so the id sent home is -1, and the
				// search near the waypoint writes -1 as well. PostsAndTowers plays the same event
				// with a real builder and an answer of 777.
				return Lines{"UnitMoveWaypoint(-1, " + spawn + ", true, false, false, false)", "BuildingGetFirstBuildingOfTypeNearWaypoint(1, 1, " + Id("WP_WARPOST_TOWER_1") + ", 1.0, &-1)", "RegisterBuildingKilled(-1)", "BuildingGetFirstBuildingOfType(1, 12, &" + Id("MAIN_ORC_BASE_HOVEL") + ")"};
			}},
		{"41 another player's building", 41, "0", "WP_WARPOST_TOWER_1", []
			{ return Lines{}; }},
		{"43 tag 1: the worker watch again", 43, "0", "1", []
			{ return Lines{"RegisterNumUnitsOnSide(0, 0, 0, 0, 38)"}; }},
		{"43 another tag", 43, "0", "2", []
			{ return Lines{}; }},
		{"50 technique learned", 50, "32", "0", []
			{ return Lines{"AddNewUpgradeHint(32)"}; }},
		{"72 another building: garrisoned as a finished tower", 72, "555", "0",
			[&]
			{
				Lines lines;
				for (int i = 0; i < 4; ++i)
					Add(lines, {"UnitCreate(49, 1, &" + N(NextId + uint32_t(i)) + ", " + spawn + ", false)", "UnitGarrisonBuilding(" + N(NextId + uint32_t(i)) + ", 555, true, false)"});
				return lines;
			}},
		{"76 gear learned", 76, "0", "27", []
			{ return Lines{"AddNewBattleGearHint(27)"}; }},
		{"77 a destroyed party: wave 1 in 120 s", 77, "4", "1200", [&]
			{ return Lines{Timer(5, "120.0")}; }},
		{"77 the first siege party: the repelled cinematic", 77, "4", "1039",
			[&]
			{
				// Party 1039 is remembered as the first siege party by the raw event 16 below,
				// which is why the same event 77 with another party id gives only timer 5.
				Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", Sound("0.6, 0.4, 0.2", "0.8, 0.4")};
				Add(lines, NextTrack(59));
				Add(lines, {"CameraEnable()", "CameraFollowUnit(1008, 0.0)", "CinematicBegin(1.0, true)"});
				Add(lines, LeftIn(14, HeroId, 2000));
				Add(lines, {Waiting(14, 1160), Wait("0.5"), Waiting(14, 1170), Wait("0.5"), Waiting(14, 1180), Wait("0.5"), Waiting(14, 1190)});
				Add(lines, LeftOut());
				Add(lines, {"CinematicEnd(1.0)", "CinematicFadeInAfterCinematic(1.0)", Timer(18, "1.1")});
				return lines;
			},
			[&]
			{ host->FireRaw(16, CatapultId, 20); }},
		{"80 fate points", 80, "0", "2", []
			{ return Lines{"AddHintText(881)"}; }},
		{"84 a party back: deleted", 84, "77", "0", []
			{ return Lines{"AIWarPartyDeleteWarParty(4, 77)"}; }},
		{"85 the wave worn down: ordered back", 85, "0", "3",
			[&]
			{ return Lines{"AIWarPartyMoveToWaypoint(4, -1, " + spawn + ", true, true, false)", "RegsiterAIWarPartyHasCompletedOrder(4, -1, 2)"}; }},
		{"1 a system timer is not handled", 1, "0", "0", []
			{ return Lines{}; }},
		{"9 health below is not handled", 9, "1008", "0", []
			{ return Lines{}; }},
		{"28 player near a waypoint is not handled", 28, "0", "WP_CATAPULT", []
			{ return Lines{}; }}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission();
		// Rows without a before function hold an empty std::function, which must not be called.
		// The trace is cleared afterwards so that only the row's own event is compared.
		if (c.before)
		{
			c.before();
			host->Trace().Clear();
		}
		// A name goes through the fixture; anything else is read as a number, and -1 becomes
		// 0xFFFFFFFF, the same as None. A misspelt name is not quietly taken as zero: std::stol
		// throws on it.
		auto number = [this](const std::string& value)
		{
			const uint32_t id = host->World().IdOf(value);
			return id != ScriptWorld::None ? id : uint32_t(std::stol(value));
		};
		host->FireRaw(c.code, number(c.p1), number(c.p2));
		// TakeCalls leaves out the @Event lines that Take includes, so the rows list calls only.
		ExpectExact(TakeCalls(), c.calls());
	}
}

// Every timer number in isolation, fired raw in a fresh mission. Numbers 24 and 99 are there to
// show that an unknown timer does nothing.
TEST_F(SiegeOfTheCobaltFellsPluginTest, TimerSteps)
{
	struct Case
	{
		uint32_t timer;
		std::function<Lines()> calls;
	};
	uint32_t next = 0;
	const std::string spawn = Id("WP_REINFORCEMENT_SPAWN");
	const Case cases[] = {
		{1,
			[&]
			{
				// Four workers and the watch on their number, which later fires event 43. Timer 17
				// is armed twice, so its small charge party comes at 0.1 s and again at 90 s.
				Lines lines = {"GameCameraScrollToUnit(1008, 0.0)"};
				for (uint32_t i = 0; i < 4; ++i)
					Add(lines, {"UnitCreate(38, 0, &" + N(NextId + i) + ", " + Id("WP_WORKER_SPAWN") + ", true)", "UnitMoveWaypoint(" + N(NextId + i) + ", " + Id("SKIP_KEEP") + ", true, false, false, true)"});
				Add(lines, {"RegisterNumUnitsOnSide(0, 0, 0, 0, 38)", "MarkObjectiveAsComplete(855)", Timer(17, "0.1"), Timer(17, "90.0")});
				return lines;
			}},
		{2, [&]
			{ return Lines{Timed(14, 1140), Timer(3, "3.0")}; }},
		{3, [&]
			{ return Lines{Timed(14, 1150), Timer(21, "2.5")}; }},
		{4,
			[&]
			{
				const std::string expansion = Id("WP_EXPANSION_1");
				return Lines{"UnitCreate(38, 2, &1039, " + Id("WP_EVENT_10_CLUELESS_DWARF_SPAWN") + ", false)", "UnitAddCarriedOre(1039, 5.0)", "UnitMoveWaypoint(1039, " + expansion + ", false, false, false, true)", "RegisterUnitNearWaypoint(1039, " + expansion + ", 10)"};
			}},
		{5,
			[&]
			{
				// The third argument of the average-health registration is the number of units in
				// the wave: 3 here, and 3 + 5 = 8 for wave 2. It is the registration that leads to
				// the withdrawal, event 85.
				Lines lines = Party("Assault", NextId, {{22, 3}}, next);
				Add(lines, {"DeployWarPartyToPlayerID(4, 1039, 0)", "RegisterAIWarPartyDisbanded(4, 1039)", "RegisterAIWarPartyAverageHealthReached(4, 1039, 3, 0.2, 2)"});
				return lines;
			}},
		{6,
			[&]
			{
				Lines lines = Party("Assault", NextId, {{51, 3}, {22, 5}}, next);
				Add(lines, {"DeployWarPartyToPlayerID(4, 1039, 0)", "RegisterAIWarPartyDisbanded(4, 1039)", "RegisterAIWarPartyAverageHealthReached(4, 1039, 8, 0.2, 2)"});
				return lines;
			}},
		{7,
			[&]
			{
				// Wave 3 is made as a charge party and has no average-health registration, so it
				// never gets the order to withdraw.
				Lines lines = Party("Charge", NextId, {{51, 4}, {22, 6}}, next);
				Add(lines, {"DeployWarPartyToPlayerID(4, 1039, 0)", "RegisterAIWarPartyDisbanded(4, 1039)"});
				return lines;
			}},
		{8, []
			{ return Lines{}; }}, // every post stands
		{9, [&]
			{ return Lines{"BuildingGetFirstBuildingOfType(1, 12, &" + Id("MAIN_ORC_BASE_HOVEL") + ")"}; }},
		{10, [&]
			{ return Lines{"BuildingGetFirstBuildingOfType(1, 12, &" + Id("MAIN_ORC_BASE_HOVEL") + ")"}; }},
		{11, [&]
			{ return Lines{Timer(12, "20.0")}; }},
		{12, []
			{ return Lines{"AddHintText(880)"}; }},
		{14, []
			{ return Lines{"AddHintText(1044)"}; }},
		{15, []
			{ return Lines{"AddNewBattleGearHint(27)"}; }},
		{16, []
			{ return Lines{"AddNewBattleGearHint(45)"}; }},
		{17,
			[&]
			{
				// The one party that starts at the dwarf's spawn point instead of the
				// reinforcement spawn.
				Lines lines = Party("Charge", NextId, {{51, 2}}, next, "WP_EVENT_10_CLUELESS_DWARF_SPAWN");
				Add(lines, {"DeployWarPartyToPlayerID(4, 1039, 0)", "AIWarPartyMoveToWaypoint(4, 1039, " + Id("WP_EXPANSION_1") + ", false, true, false)"});
				return lines;
			}},
		{18,
			[&]
			{
				Lines lines = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
				Add(lines, Music9());
				return lines;
			}},
		{19, [&]
			{ return Music9(); }},
		{20, [&]
			{ return Lines{Waiting(38, 1010)}; }},
		{21,
			[&]
			{
				Lines lines = {"MarkObjectiveAsComplete(0)"}; // nothing was deferred yet
				Add(lines, ExpectedCatapultStage());
				return lines;
			}},
		{22, []
			{ return Lines{"SetCurrentHighlightedObjective(858)", "PopObjectivesScreen()"}; }},
		{23, []
			{ return Lines{"MarkObjectiveAsComplete(860)"}; }},
		{24, []
			{ return Lines{}; }},
		{99, []
			{ return Lines{}; }}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.timer);
		StartMission();
		host->FireRaw(0, c.timer, 0);
		ExpectExact(TakeCalls(), c.calls());
	}

	// Timer 17's party, like the others, gets no orders when the game made none.
	StartMission();
	// The host now answers the creation with None. The plug-in has to notice this before it adds
	// units or gives orders to a party that does not exist.
	host->Respond("CreateChargeWarParty", {double(None)});
	host->FireRaw(0, 17, 0);
	ExpectExact(TakeCalls(), {"CreateChargeWarParty(4, &-1)"});
	// The other parties, unmade, get neither units nor orders; the repair threshold is still
	// armed on.
	host->Respond("CreateAssaultWarParty", {double(None)});
	host->FireRaw(0, 5, 0);
	ExpectExact(TakeCalls(), {"CreateAssaultWarParty(4, &-1)"});
	host->FireRaw(16, CatapultId, 20);
	ExpectExact(TakeCalls(), {"CreateAssaultWarParty(4, &-1)", "RegisterBuildingHealthAbovePercentage(1000, 35.0)"});
}

// The game reports the percentage it was asked about, so each threshold arms the next one.
TEST_F(SiegeOfTheCobaltFellsPluginTest, RepairThresholdsFollowOneAnotherThroughTheGame)
{
	StartMission();
	// The expected last call of each step: 20 arms 35, then 50, 65, 80 and at last the full
	// construction. A break anywhere would leave the catapult without its completion event.
	for (const char* next : {"RegisterBuildingHealthAbovePercentage(1000, 35.0)",
			 "RegisterBuildingHealthAbovePercentage(1000, 50.0)", "RegisterBuildingHealthAbovePercentage(1000, 65.0)",
			 "RegisterBuildingHealthAbovePercentage(1000, 80.0)", "RegisterBuildingHasBeenFullyConstructed(1000)"})
	{
		// Fired with no parameters given, so the values come from the registration the plug-in
		// made in the step before.
		ASSERT_TRUE(host->FireArmed(16));
		const Lines calls = TakeCalls();
		ASSERT_FALSE(calls.empty());
		EXPECT_EQ(calls.back(), next);
	}
	// After 80 per cent nothing more of this kind may be waiting; only event 72 can follow.
	EXPECT_EQ(host->Triggers().Count(16), 0u);
	ASSERT_TRUE(host->FireArmed(72, CatapultId));
	ExpectInOrder(TakeCalls(), {"MarkObjectiveAsComplete(861)", "RegisterBuildingHealthBelowPercentage(1000, 90.0)"});
}

TEST_F(SiegeOfTheCobaltFellsPluginTest, TheTownBringsTheCatapultStageOnTimers2_3And21)
{
	StartMission();
	// Type 13 comes second here, so its objective 856 is the one put off until timer 21. The
	// second half of the test swaps the two and expects 857.
	host->FireRaw(27, 0, 22);
	host->FireRaw(27, 0, 13);
	host->Trace().Clear();
	host->Advance(7.0f);
	Lines expected = {"@Event(0, 2, 0)", Timed(14, 1140), Timer(3, "3.0"), "@Event(0, 3, 0)", Timed(14, 1150), Timer(21, "2.5"), "@Event(0, 21, 0)", "MarkObjectiveAsComplete(856)"};
	Add(expected, ExpectedCatapultStage());
	ExpectExact(Take(), expected);

	// With the second expansion cleared first, the stage sends neither the dwarf nor waves.
	StartMission();
	// Clearing player 6 this early arms timer 5 by itself. That call lies in the part of the trace
	// cut off below, so it does not disturb the check that the stage adds no timer 4 or 5.
	host->FireRaw(22, 6, 0);
	host->FireRaw(27, 0, 13);
	host->FireRaw(27, 0, 22);
	host->Advance(7.0f);
	Lines stage = ExpectedCatapultStage();
	stage.erase(std::remove_if(stage.begin(), stage.end(), [](const std::string& line)
					{ return line == Timer(4, "360.0") || line == Timer(5, "120.0"); }),
		stage.end());
	stage.insert(stage.begin(), "MarkObjectiveAsComplete(857)");
	Lines calls = TakeCalls();
	// Keeps the last calls, as many as the stage should make; the dialogue and timers leading up
	// to it are checked above.
	calls.erase(calls.begin(), calls.end() - long(stage.size()));
	ExpectExact(calls, stage);
}

// Decodes the block by the table and compares every field with the state that DriveIntoTheSiege
// must have left. It pins down the layout as well as the values, so a field that moved or changed
// its size shows up here by name.
TEST_F(SiegeOfTheCobaltFellsPluginTest, SavedBlockDecodesToTheDrivenState)
{
	StartMission();
	DriveIntoTheSiege();
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ASSERT_EQ(saved.block.size(), BlockSize);

	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	auto id = [this](const char* name)
	{ return Num(name); };
	const uint32_t one = FloatBits(1.0f);
	// Some values need the history. The lost post is None while its neighbour keeps its id.
	// TowerQueue holds tower indices from 0, so 2 is the third tower, whose id is now 1047.
	// Builder ids skip 1047 because the tower was created after the first builder.
	// DeferredObjective still holds 857 although timer 21 has completed it.
	const Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"CinematicSoundLevels", {one, one, one, one}},
		{"count10", {10}},
		{"SkipWorkerIds", std::vector<uint32_t>(10, 0)},
		{"CatapultId", {CatapultId}},
		{"ReservedFlagA", {0}},
		{"FirstSiegePartyId", {1039}},
		{"HeroId", {HeroId}},
		{"CluelessDwarfId", {None}},
		{"BearId", {0}},
		{"ReservedWordB", {0}},
		{"DefendGenerators", {FirstGeneratorId + 2, FirstGeneratorId, FirstGeneratorId + 3, FirstGeneratorId + 1}},
		{"WavePartyId", {None}},
		{"ExpansionTwoCleared", {0}},
		{"WaveRetreatOrdered", {0}},
		{"WaveRetreated", {0}},
		{"WaveNumber", {0}},
		{"count2a", {2}},
		{"ExpansionTowerIds", {id("EXP_1_TOWER_1"), id("EXP_1_TOWER_2")}},
		{"OrcBaseBuildingsLeft", {6}},
		{"OrcBaseIds", {id("MAIN_ORC_BASE_KEEP"), id("MAIN_ORC_BASE_MOUND_1"), id("MAIN_ORC_BASE_MOUND_2"), id("MAIN_ORC_BASE_SLAUGHTERHOUSE"), id("MAIN_ORC_BASE_HOVEL"), id("MAIN_ORC_BASE_ARSENAL")}},
		{"count2b", {2}},
		{"PostBuilderId", {1045}},
		{"ChokePostIds", {None, id("CHOKE_POST_2")}},
		{"PostBuilderTarget", {0}},
		{"PostBuilderQueued", {1}},
		{"PostWatchArmed", {1, 0}},
		{"PostRebuildStarted", {1, 0}},
		{"count4a", {4}},
		{"count4b", {4}},
		{"TowerBuilderIds", {1046, 1048, 1049, 1050}},
		{"ChokeTowerIds", {id("CHOKE_TOWER_1"), id("CHOKE_TOWER_2"), 1047, id("CHOKE_TOWER_4")}},
		{"TowerQueueLength", {1}},
		{"TowerQueue", {2, None, None, None}},
		{"TowerBuilderBusy", {1, 1, 1, 1}},
		{"TowerUnderConstruction", {0, 0, 1, 0}},
		{"ChokeTowerAngles", {FloatBits(34.0f), FloatBits(-21.0f), FloatBits(-12.25f), FloatBits(12.99f)}},
		{"ReservedFlagC", {0}},
		{"CatapultStageStarted", {1}},
		{"Type13Built", {1}},
		{"Type29Built", {0}},
		{"Type22Built", {1}},
		{"CatapultBuilt", {0}},
		{"FinaleTowerId", {0}},
		{"CatapultCaptured", {1}},
		{"PreCatapultBoundary", {PreBoundary}},
		{"PostCatapultBoundary", {PostBoundary}},
		{"PendingObjective", {None}},
		{"DeferredObjective", {857}},
	};
	// A name missing from the decoded fields is created empty by the index operator and fails the
	// comparison, since every expected entry has at least one value.
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;
	// Catches the other direction: a field in the block that is not expected.
	EXPECT_EQ(fields.size(), expected.size());
}

TEST_F(SiegeOfTheCobaltFellsPluginTest, SaveFreshLoadSaveIsByteIdenticalAndContinuesOnTimer19)
{
	StartMission();
	DriveIntoTheSiege();
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));

	host->Trace().Clear();
	// A plug-in freshly loaded with the saved game. The host brings back its pending triggers
	// along with the block, which is why event 72 for tower 1047 can still be fired as an armed
	// one below.
	ASSERT_TRUE(host->RestoreGame(saved));
	// A load repeats what the game does not keep: waypoint ids, actors, player and technique
	// settings. It does not create the catapult, look up objects or set resources, all of which
	// would undo the progress made.
	Lines load = {"@Load"};
	Add(load, LookUpWaypoints());
	Add(load, Actors());
	Add(load, PlayersAndTech(false));
	Add(load, {"SetGameConsoleGood()", "SetMissionType(5)", "SetCampaignTypeGood()", Timer(19, "0.1")});
	ExpectExact(Take(), load);

	std::vector<uint8_t> again;
	// Saved again before any time passes, as timer 19 must not get a chance to change the state.
	// Equality of the bytes shows that the load took over every field and altered none.
	ASSERT_TRUE(host->Save(again));
	EXPECT_EQ(again, saved.block);
	host->Trace().Clear();
	host->Advance(0.1f);
	Lines restore = {"@Event(0, 19, 0)"};
	Add(restore, Music9());
	ExpectExact(Take(), restore);

	// The rebuilt tower finishes: the queue loses its head and the tower gets four orcs.
	ASSERT_TRUE(host->FireArmed(72, 1047));
	Lines garrison;
	// New ids go on from 1051, one above the last builder made before the save.
	for (uint32_t unit = 1051; unit <= 1054; ++unit)
		Add(garrison, {"UnitCreate(49, 1, &" + N(unit) + ", " + Id("WP_REINFORCEMENT_SPAWN") + ", false)", "UnitGarrisonBuilding(" + N(unit) + ", 1047, true, false)"});
	ExpectExact(TakeCalls(), garrison);
	const Decoded fields = SavedNow(SavedFields);
	// The queue held the single entry 2. Finishing the tower empties it, and with nothing left to
	// build all four builders are marked free.
	EXPECT_EQ(fields.at("TowerQueueLength"), std::vector<uint32_t>{0});
	EXPECT_EQ(fields.at("TowerQueue"), std::vector<uint32_t>(4, None));
	EXPECT_EQ(fields.at("TowerBuilderBusy"), std::vector<uint32_t>(4, 0));
}

TEST_F(SiegeOfTheCobaltFellsPluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartMission();
	DriveIntoTheSiege();
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));

	// What a freshly loaded plug-in holds: every field zero.
	std::vector<uint8_t> fresh;
	// Only a host and a plug-in, without Setup, so nothing has written to the state yet.
	StartHost();
	ASSERT_TRUE(host->Save(fresh));

	ExpectOtherVersionsRefused(saved);

	// Cuts inside a count word, inside counted arrays of words, of bytes and of floats, and
	// just before the last field.
	ExpectCutBlocksReplaceOnlyWholeFields(SavedFields, saved, fresh,
		{{0, 0}, {1, 0}, {2, 3}, {3, 0}, {3, 39}, {4, 0}, {21, 2}, {23, 5}, {26, 1}, {30, 0}, {31, 15}, {35, 3},
			{36, 12}, {48, 0}, {48, 3}});
}

// Every code with every number, from one saved state. The game is restored after a code that
// ended it, so that the ending does not silence the codes after it, and after one that made
// the world much bigger (openings and jumps by the hundred), to keep the storm quick.
void RunHostileStorm(ScriptHost& host, const ScriptSavedGame& from, const std::vector<uint32_t>& numbers)
{
	ASSERT_TRUE(host.RestoreGame(from));
	// Goes beyond the codes the mission handles, so unknown codes are covered too. With the 25
	// numbers of the caller each code gets 625 pairs. No trace is compared: what counts is that
	// the plug-in gets through and that every restore succeeds.
	for (int code = 0; code <= 110; ++code)
	{
		for (uint32_t p1 : numbers)
			for (uint32_t p2 : numbers)
				host.FireRaw(code, p1, p2);
		// Lets the timers started by the storm run out, including the 120 s of the attack waves,
		// so that their steps also meet the state the events left behind.
		host.Advance(200.0f);
		const std::vector<std::string> calls = host.Trace().Calls();
		host.Trace().Clear();
		// Both endings count: after either of them the plug-in ignores everything until the next
		// load.
		if (calls.size() > 4000 || std::any_of(calls.begin(), calls.end(), [](const std::string& call)
									   { return call == "EndGame(false)" || call == "CinematicEndGame(true)"; }))
		{
			ASSERT_TRUE(host.RestoreGame(from));
		}
	}
}

TEST_F(SiegeOfTheCobaltFellsPluginTest, HostileEventsRunClean)
{
	StartMission();
	DriveIntoTheSiege();
	// A mix of values with a meaning for some event, such as player numbers, building types and
	// percentages, ids that exist in the saved state, and the extremes 0x7FFFFFFF and None.
	std::vector<uint32_t> numbers = {0, 1, 2, 4, 5, 6, 13, 20, 22, 35, 80, 0x7FFFFFFFu, None, CatapultId, HeroId, 1039,
		1046, 1047};
	for (const char* name : {"CHOKE_POST_2", "CHOKE_TOWER_1", "MAIN_ORC_BASE_HOVEL", "WP_EXPANSION_1",
			 "WP_SECRET_1_URSELING", "WP_WARPOST_TOWER_1", "WP_WARPOST_TOWER_2"})
		numbers.push_back(Num(name));
	ScriptSavedGame midSiege;
	ASSERT_TRUE(host->SaveGame(midSiege));
	RunHostileStorm(*host, midSiege, numbers);

	// Again with the queue full: all four towers lost while both posts stand.
	StartMission();
	// No time passes between the losses, so timer 9 does not run and all four towers stay in the
	// queue.
	for (int tower = 1; tower <= 4; ++tower)
		ASSERT_TRUE(host->FireArmed(13, Num("CHOKE_TOWER_" + std::to_string(tower))));
	ScriptSavedGame fullQueue;
	ASSERT_TRUE(host->SaveGame(fullQueue));
	const Decoded full = SavedNow(SavedFields);
	// Makes sure the state really is the intended one; otherwise the second storm would run with a
	// queue that is not full.
	ASSERT_EQ(full.at("TowerQueueLength"), std::vector<uint32_t>{4});
	ASSERT_EQ(full.at("TowerQueue"), (std::vector<uint32_t>{0, 1, 2, 3}));
	RunHostileStorm(*host, fullQueue, numbers);
}

TEST_F(SiegeOfTheCobaltFellsPluginTest, AHostileQueueInALoadedBlockPlaysOnInBounds)
{
	StartMission();
	DriveIntoTheSiege();
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// TowerQueueLength 0xFFFFFFFF, the queue 7, -1, 2, 7.
	std::vector<uint8_t> block = PatchBlock(saved.block, TowerQueueLengthOffset, BlockWord(None));
	// The slots follow the length word at offsets 225, 229, 233 and 237, four bytes each.
	block = PatchBlock(block, TowerQueueLengthOffset + 4, BlockWord(7));
	block = PatchBlock(block, TowerQueueLengthOffset + 8, BlockWord(None));
	block = PatchBlock(block, TowerQueueLengthOffset + 12, BlockWord(2));
	block = PatchBlock(block, TowerQueueLengthOffset + 16, BlockWord(7));
	// The patched block takes the place of the one in the saved game; the rest of that game, with
	// its pending triggers, is restored as it was.
	ASSERT_TRUE(host->RestoreGame(saved, block));
	// A length of 0xFFFFFFFF is cut to 4, the number of slots, before anything uses it as a bound.
	EXPECT_EQ(SavedNow(SavedFields).at("TowerQueueLength"), std::vector<uint32_t>{4});

	// The rebuild passes over 7 and -1 and works on tower 3 only.
	host->Trace().Clear();
	// Timer 9, the rebuild step. Index 2 is a usable entry, but tower 1047 is already under
	// construction, so no new building may appear in the trace.
	host->FireRaw(0, 9, 0);
	for (const std::string& line : TakeCalls())
		EXPECT_EQ(line.find("BuildingCreateBuildingAtWaypoint"), std::string::npos) << line;
	// A finished tower, a lost tower, builders idle and killed: the queue stays within four.
	host->FireRaw(72, 1047, 0);
	host->FireRaw(13, Num("CHOKE_TOWER_1"), 0);
	host->FireRaw(13, Num("CHOKE_TOWER_2"), 0);
	host->FireRaw(10, 1046, 0);
	host->FireRaw(5, 1048, 0);
	host->Advance(10.0f);
	// More finished towers than the queue has slots. Each one removes the head, and the ones after
	// the last entry must leave the length at 0 instead of counting below it.
	for (int i = 0; i < 6; ++i)
		host->FireRaw(72, 555, 0);
	const Decoded fields = SavedNow(SavedFields);
	EXPECT_EQ(fields.at("TowerQueueLength"), std::vector<uint32_t>{0});
	EXPECT_EQ(fields.at("TowerQueue"), std::vector<uint32_t>(4, None));
}

// Sequences that one event cannot show: builders lost and replaced, towers queued and finished,
// and a tower waiting for its post. play drives the mission and check receives the whole trace, so
// a play that clears the trace half-way limits what check sees.
TEST_F(SiegeOfTheCobaltFellsPluginTest, PostsAndTowers)
{
	const std::string spawn = Id("WP_REINFORCEMENT_SPAWN");
	struct Case
	{
		const char* name;
		std::function<void()> play;
		std::function<void(const Lines&)> check;
	};
	const std::string hovel = Id("MAIN_ORC_BASE_HOVEL");
	const Case cases[] = {
		{"the post builder killed with a hovel: a new one 5 s later",
			[&]
			{
				ASSERT_TRUE(host->FireArmed(13, Num("CHOKE_POST_1"))); // builder 1039
				ASSERT_TRUE(host->FireArmed(5, 1039));
				// Timer 8, armed by the builder's death, waits exactly these 5 s before it looks
				// for a hovel again.
				host->Advance(5.0f);
			},
			[&](const Lines& lines)
			{ ExpectInOrder(lines, {Timer(8, "5.0"), "@Event(0, 8, 0)", "BuildingGetFirstBuildingOfType(1, 12, &" + hovel + ")", "UnitCreate(50, 1, &1040, " + spawn + ", false)", "UnitPlaceWarpost(1040, " + Id("WP_WARPOST_TOWER_1") + ", 0.0, true, false, true)"}); }},
		{"the post builder killed without a hovel: none comes",
			[&]
			{
				ASSERT_TRUE(host->FireArmed(13, Num("CHOKE_POST_1")));
				// Removes the hovel from the world, so that the look-up answers -1. The builder is
				// replaced only if the look-up finds one.
				host->World().Kill(Num("MAIN_ORC_BASE_HOVEL"));
				ASSERT_TRUE(host->FireArmed(5, 1039));
				host->Trace().Clear();
				host->Advance(5.0f);
			},
			[&](const Lines& lines)
			{ ExpectExact(lines, {"@Event(0, 8, 0)", "BuildingGetFirstBuildingOfType(1, 12, &-1)"}); }},
		{"a tower destroyed again while queued is queued once",
			[&]
			{
				ASSERT_TRUE(host->FireArmed(13, Num("CHOKE_TOWER_3")));
				host->Advance(5.0f); // builders 1039, 1041, 1042, 1043; the tower 1040
				host->Trace().Clear();
				// The tower lost this time is 1040, the one being rebuilt. It is recognised as
				// tower 3 by its new id, and index 2 is already in the queue, so the length stays
				// at 1 and only timer 9 is armed again.
				ASSERT_TRUE(host->FireArmed(13, 1040));
			},
			[&](const Lines& lines)
			{
				ExpectExact(lines, {"@Event(13, 1040, 0)", Timer(9, "5.0")});
				const Decoded fields = SavedNow(SavedFields);
				EXPECT_EQ(fields.at("TowerQueueLength"), std::vector<uint32_t>{1});
				EXPECT_EQ(fields.at("TowerQueue"), (std::vector<uint32_t>{2, None, None, None}));
			}},
		{"a finished tower removes the head of the queue, whichever it is, and gets four orcs",
			[&]
			{
				ASSERT_TRUE(host->FireArmed(13, Num("CHOKE_TOWER_3")));
				ASSERT_TRUE(host->FireArmed(13, Num("CHOKE_TOWER_4")));
				host->Advance(5.0f); // builders 1039, 1041, 1042, 1043; towers 1040 and 1044
				host->Trace().Clear();
				// Queue and flags before this event: entries 2 and 3, both towers under
				// construction. Tower 1044 is index 3, so flag 3 is cleared, while the entry
				// removed is the head, index 2. Entry 3 remains.
				ASSERT_TRUE(host->FireArmed(72, 1044));
			},
			[&](const Lines& lines)
			{
				Lines expected = {"@Event(72, 1044, 0)"};
				for (uint32_t unit = 1045; unit <= 1048; ++unit)
					Add(expected, {"UnitCreate(49, 1, &" + N(unit) + ", " + spawn + ", false)", "UnitGarrisonBuilding(" + N(unit) + ", 1044, true, false)"});
				ExpectExact(lines, expected);
				const Decoded fields = SavedNow(SavedFields);
				EXPECT_EQ(fields.at("TowerQueueLength"), std::vector<uint32_t>{1});
				EXPECT_EQ(fields.at("TowerQueue"), (std::vector<uint32_t>{3, None, None, None}));
				EXPECT_EQ(fields.at("TowerUnderConstruction"), (std::vector<uint32_t>{0, 0, 1, 0}));
			}},
		{"a tower whose post is down waits for the post to be rebuilt",
			[&]
			{
				ASSERT_TRUE(host->FireArmed(13, Num("CHOKE_POST_1"))); // builder 1039
				ASSERT_TRUE(host->FireArmed(13, Num("CHOKE_TOWER_2")));
				host->Advance(5.0f);
				// Gives the rebuilt post an id, which the plug-in must store and register as 777.
				host->Respond("BuildingGetFirstBuildingOfTypeNearWaypoint", {777});
				ASSERT_TRUE(host->FireArmed(41));
			},
			[&](const Lines& lines)
			{
				const std::string site = Id("WP_WARPOST_TOWER_1");
				// Once the post is back, the queued tower is started inside event 41 itself,
				// without another timer 9. The angle -21.0 is the second entry of
				// ChokeTowerAngles.
				ExpectInOrder(lines,
					{
						"@Event(0, 9, 0)",
						"BuildingGetFirstBuildingOfType(1, 12, &" + hovel + ")",
						"@Event(41, 1, " + site + ")",
						"UnitMoveWaypoint(1039, " + spawn + ", true, false, false, false)",
						"BuildingGetFirstBuildingOfTypeNearWaypoint(1, 1, " + site + ", 1.0, &777)",
						"RegisterBuildingKilled(777)",
						"BuildingGetFirstBuildingOfType(1, 12, &" + hovel + ")",
						"UnitCreate(40, 1, &1040, " + spawn + ", true)",
						"RegisterUnitKilled(1040)",
						"BuildingCreateBuildingAtWaypoint(7, 1, " + Id("WP_CHOKE_TOWER_2") + ", -21.0, false, true) -> 1041",
						"RegisterBuildingHasBeenFullyConstructed(1041)",
						"RegisterBuildingKilled(1041)",
						"UnitConstructBuilding(1040, 1041, true, false, true)",
						"RegisterUnitIdle(1040)",
					});
				// While the post was down the timer step built nothing.
				const auto timer = std::find(lines.begin(), lines.end(), "@Event(0, 9, 0)");
				ASSERT_NE(timer, lines.end());
				// Right after the timer event comes the hovel look-up, and the very next line must
				// already be event 41: nothing was created in between.
				EXPECT_EQ(*(timer + 2), "@Event(41, 1, " + site + ")");
			}},
		{"an idle tower builder goes home",
			[&]
			{
				ASSERT_TRUE(host->FireArmed(13, Num("CHOKE_TOWER_4")));
				host->Advance(5.0f);
				host->Trace().Clear();
				// 1041 is the second builder, since 1039 is the first and 1040 the tower itself.
				ASSERT_TRUE(host->FireArmed(10, 1041));
			},
			[&](const Lines& lines)
			{ ExpectExact(lines, {"@Event(10, 1041, 0)", "UnitMoveWaypoint(1041, " + spawn + ", true, false, false, true)"}); }}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission();
		c.play();
		c.check(Take());
	}
}

// Two ways for a wave to end. Withdrawn: event 85 orders it back, 84 deletes it and arms the next
// wave in 5 s. Destroyed: event 77 arms wave 1 in 120 s. A withdrawn party disbands as well, so
// its event 77 must not start a second chain.
TEST_F(SiegeOfTheCobaltFellsPluginTest, AttackWaves)
{
	// A withdrawn wave brings the next one 5 s after it is back; its disbanding arms nothing.
	StartMission();
	host->FireRaw(0, 5, 0); // wave 1: party 1039
	ASSERT_TRUE(host->FireArmed(85));
	ASSERT_TRUE(host->FireArmed(84, 1039));
	ExpectInOrder(TakeCalls(), {"RegsiterAIWarPartyHasCompletedOrder(4, 1039, 2)", "AIWarPartyDeleteWarParty(4, 1039)", Timer(6, "5.0")});
	ASSERT_TRUE(host->FireArmed(77));
	ExpectExact(TakeCalls(), {});
	host->Advance(5.0f);
	// Wave 1 was party 1039 with three units, so wave 2 is party 1043. With eight units of its own
	// it ends at 1051, which makes wave 3 party 1052.
	ExpectInOrder(Take(), {"@Event(0, 6, 0)", "CreateAssaultWarParty(4, &1043)"});
	// Wave 2 withdraws too, then wave 3 charges and never withdraws.
	ASSERT_TRUE(host->FireArmed(85));
	ASSERT_TRUE(host->FireArmed(84, 1043));
	host->Advance(5.0f);
	ExpectInOrder(Take(), {Timer(7, "5.0"), "@Event(0, 7, 0)", "CreateChargeWarParty(4, &1052)"});
	// Waves 1 and 2 have used up their registrations, and wave 3 made none.
	EXPECT_EQ(host->Triggers().Count(85), 0u);
	ASSERT_TRUE(host->FireArmed(77)); // wave 2's disbanding: it withdrew
	ASSERT_TRUE(host->FireArmed(77, 4)); // wave 3 destroyed: wave 1 again in 120 s
	ExpectExact(TakeCalls(), {Timer(5, "120.0")});
	host->FireRaw(84, 1052, 0);
	ExpectExact(TakeCalls(), {"AIWarPartyDeleteWarParty(4, 1052)"}); // nothing follows wave 3

	// A destroyed wave brings wave 1 after 120 s while the catapult is unfinished.
	StartMission();
	host->FireRaw(0, 5, 0);
	ASSERT_TRUE(host->FireArmed(77));
	host->Trace().Clear();
	host->Advance(120.0f);
	ExpectInOrder(Take(), {"@Event(0, 5, 0)", "CreateAssaultWarParty(4, &1043)"});
	// Once it is finished, timer 5 launches nothing.
	host->FireRaw(72, CatapultId, 0);
	host->Trace().Clear();
	host->FireRaw(0, 5, 0);
	ExpectExact(TakeCalls(), {});
}

// The plug-in's parties are checked against a second generator with the same seed. This works only
// while both make the same draws in the same order, so a draw anywhere in Setup or the opening, or
// a swapped pair, breaks the test.
TEST_F(SiegeOfTheCobaltFellsPluginTest, RandomSiegePartiesFollowTheGeneratorSeededInSetup)
{
	// The smallest tick count, an ordinary one, and one close to the top of the 32-bit range.
	for (uint32_t tick : {0u, 123456789u, 0xFFFFFFF0u})
	{
		SCOPED_TRACE(tick);
		StartMission(tick);
		L_Random expected;
		expected.Seed(tick);
		uint32_t party = NextId;
		for (int round = 0; round < 6; ++round)
		{
			host->FireRaw(0, 13, 0);
			// The counts are drawn in the order of types 49, 22, 21 and 51, which is also the
			// order in which the members are made. The expected draws must stay separate
			// statements, as the order inside a single call's arguments is not fixed.
			const int count49 = expected.RangeInt(1, 3);
			const int count22 = expected.RangeInt(1, 3);
			const int count21 = expected.RangeInt(1, 2);
			const int count51 = expected.RangeInt(1, 2);
			uint32_t next = 0;
			Lines lines = Party("Assault", party, {{49, uint32_t(count49)}, {22, uint32_t(count22)}, {21, uint32_t(count21)}, {51, uint32_t(count51)}}, next);
			Add(lines, {"DeployWarPartyToBuilding(4, " + N(party) + ", 1000)", Timer(13, "60.0")});
			ExpectExact(TakeCalls(), lines);
			// The difference between the two ids includes the party itself, so one is taken off.
			// The least is 1 + 1 + 1 + 1 = 4 units and the most 3 + 3 + 2 + 2 = 10.
			const uint32_t units = next - party - 1;
			EXPECT_GE(units, 4u);
			EXPECT_LE(units, 10u);
			party = next;
		}
	}
	// An unmade party draws nothing and still comes back in 60 s.
	StartMission();
	host->Respond("CreateAssaultWarParty", {double(None)});
	host->FireRaw(0, 13, 0);
	ExpectExact(TakeCalls(), {"CreateAssaultWarParty(4, &-1)", Timer(13, "60.0")});
}

// Event 43 with tag 0 means that no worker is left. The game is lost if none can be trained: no
// building of type 13 or 29, or too little food or ore for one worker.
TEST_F(SiegeOfTheCobaltFellsPluginTest, WorkerCheck)
{
	const std::string message = "TextMessage(\"You cannot produce anymore workers to complete the mission!\", 0xFFFF0000)";
	struct Case
	{
		const char* name;
		std::vector<double> buildings; // the two counts, types 13 and 29
		double food, ore;
		Lines tail; // after the look-ups
	};
	// The cost is set to 50 food and 60 ore below, so 49 and 59 each miss it by one, while exactly
	// 50 and 60 are enough. One building of either type will do. In the last row the plug-in waits
	// for the next worker under tag 1, whose event then sets up the first watch again.
	const Case cases[] = {
		{"no worker and no training building", {0, 0}, 0, 0, {message, "EndGame(false)"}},
		{"food short", {1, 0}, 49, 100, {message, "EndGame(false)"}},
		{"ore short", {0, 2}, 100, 59, {message, "EndGame(false)"}},
		{"enough for one", {0, 1}, 50, 60, {"RegisterNumUnitsOnSide(0, 1, 1, 0, 38)"}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission();
		// The same call is made twice, so its answers are queued: the first for type 13, the
		// second for type 29.
		host->RespondQueue("BuildingGetNumBuildingsOfType", {{c.buildings[0]}, {c.buildings[1]}});
		host->Respond("ResourceGetFood", {c.food});
		host->Respond("ResourceGetOre", {c.ore});
		host->Respond("UnitGetUnitCost", {50, 60, 0});
		host->FireRaw(43, 0, 0);
		Lines expected = {"UnitGetNumUnitsOfType(38, 0, &0)", "BuildingGetNumBuildingsOfType(0, 13, &" + Str(uint32_t(c.buildings[0])) + ")", "BuildingGetNumBuildingsOfType(0, 29, &" + Str(uint32_t(c.buildings[1])) + ")"};
		// Without a training building the resources do not matter, and the plug-in does not ask
		// for them.
		if (c.buildings[0] + c.buildings[1] != 0)
			Add(expected, {"ResourceGetFood(0, &" + Str(uint32_t(c.food)) + ")", "ResourceGetOre(0, &" + Str(uint32_t(c.ore)) + ")", "UnitGetUnitCost(38, &50, &60, &0)"});
		Add(expected, c.tail);
		ExpectExact(TakeCalls(), expected);
	}

	// A worker found: nothing more, nothing re-armed.
	StartMission();
	host->Respond("UnitGetNumUnitsOfType", {1});
	host->FireRaw(43, 0, 0);
	ExpectExact(TakeCalls(), {"UnitGetNumUnitsOfType(38, 0, &1)"});
	// Once the catapult is finished the check is ignored.
	host->FireRaw(72, CatapultId, 0);
	host->Trace().Clear();
	host->FireRaw(43, 0, 0);
	ExpectExact(TakeCalls(), {});
}

// Starts from the middle of the siege to show that a jump leaves no trace of what came before: the
// calls, the triggers still armed and the saved fields are all checked.
TEST_F(SiegeOfTheCobaltFellsPluginTest, BothDeveloperKeysReachTheOneCatapultStageState)
{
	std::map<int, Lines> traces;
	for (int code : {63, 64})
	{
		SCOPED_TRACE(code);
		StartMission();
		DriveIntoTheSiege(); // plenty armed before, ids made up to 1050
		host->FireRaw(code, 0, 0);
		traces[code] = TakeCalls();
		ExpectExact(traces[code], ExpectedJump(code, 1051));

		// Only the key, timer 5 and the jump's own registrations are left.
		Lines armed;
		// Every pending trigger remembers the call that armed it, so a leftover timer or
		// registration from before the jump appears here as an extra line.
		for (const ScriptRegistration& registration : host->Triggers().Pending())
			armed.push_back(registration.armedBy);
		Lines expected = {"RegisterPrevKeyEvent()", Timer(5, "120.0"), "RegisterBuildingHasBeenFullyConstructed(1051)", "RegisterBuildingKilled(1051)"};
		// 1063 to 1068 are the six base buildings, 1078 to 1081 the choke towers, 1082 and 1083
		// the two posts and 1089 the new hero.
		for (uint32_t building = 1063; building <= 1068; ++building)
			expected.push_back("RegisterBuildingKilled(" + N(building) + ")");
		for (uint32_t tower = 1078; tower <= 1081; ++tower)
			expected.push_back("RegisterBuildingKilled(" + N(tower) + ")");
		Add(expected, {"RegisterBuildingKilled(1082)", "RegisterBuildingKilled(1083)", "RegisterUnitKilled(1089)"});
		ExpectExact(armed, expected);

		const Decoded fields = SavedNow(SavedFields);
		EXPECT_EQ(fields.at("SkipWorkerIds"), (std::vector<uint32_t>{1084, 1085, 1086, 1087, 1088, 0, 0, 0, 0, 0}));
		EXPECT_EQ(fields.at("TowerQueueLength"), std::vector<uint32_t>{0});
		EXPECT_EQ(fields.at("CatapultStageStarted"), std::vector<uint32_t>{1});
		// The party 1039 of the drive is forgotten, so the jump starts with no first siege party
		// on record.
		EXPECT_EQ(fields.at("FirstSiegePartyId"), std::vector<uint32_t>{None});

		// The key works again from the state it made.
		ASSERT_TRUE(host->FireArmed(64));
		ExpectInOrder(TakeCalls(), {"ClearAllEvents(64)", "RegisterPrevKeyEvent()"});
	}
}

// The finished catapult reported directly, with no town built and no capture before it; the scene
// does not ask for either.
TEST_F(SiegeOfTheCobaltFellsPluginTest, CatapultCompletedPlaysItsCinematicAndTheSiegeBegins)
{
	StartMission();
	host->FireRaw(72, CatapultId, 0);
	ExpectExact(TakeCalls(), ExpectedCatapultCompleted(CatapultId, NextId));
	host->Advance(1.1f);
	// Objective 745, which the scene has just added, is now the pending one, where the opening had
	// left 743.
	Lines resume = {"@Event(0, 18, 0)", "SetCurrentHighlightedObjective(745)", "PopObjectivesScreen()", "CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music9());
	ExpectExact(Take(), resume);
}

// After any ending neither events nor timers may cause another call. Otherwise a second ending or
// a new cinematic could follow the first.
TEST_F(SiegeOfTheCobaltFellsPluginTest, EndingsSilenceEveryEventAfterThem)
{
	const struct
	{
		const char* name;
		std::function<void()> end;
		std::function<Lines()> calls;
	} endings[] = {
		{"the sixth base building: the finale",
			[&]
			{
				// Stops one short of the end of the table, which leaves the arsenal as the
				// building that brings the count to zero.
				for (size_t i = 0; i + 1 < std::size(BaseBuildings); ++i)
					ASSERT_TRUE(host->FireArmed(13, Num(BaseBuildings[i])));
				host->Trace().Clear();
				ASSERT_TRUE(host->FireArmed(13, Num("MAIN_ORC_BASE_ARSENAL")));
			},
			[&]
			{
				Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", "SetRoadblockPassability(4, true)", "UnitKillAll(1, -1)", "UnitKillAll(4, -1)"};
				// Stopped slot by slot, not in the order of creation, hence 1021, 1019, 1022,
				// 1020.
				for (uint32_t generator : {FirstGeneratorId + 2, FirstGeneratorId, FirstGeneratorId + 3, FirstGeneratorId + 1})
					lines.push_back("UnitGeneratorStop(" + N(generator) + ")");
				// A new, complete catapult is made for player 0 before the old one is deleted, as
				// the old one may still be unfinished or belong to player 2. The new one fires at
				// the tower created just before it.
				Add(lines, {"BuildingCreateBuildingAtWaypoint(7, 1, " + Id("WP_FINALE_TOWER") + ", 45.0, true, true) -> 1039", "BuildingCreateBuildingAtWaypoint(39, 0, " + Id("WP_CATAPULT") + ", 225.0, true, true) -> 1040", "BuildingDeleteBuilding(1000)"});
				for (uint32_t i = 0; i < 5; ++i)
				{
					const std::string orc = N(1041 + i);
					Add(lines, {"UnitCreate(22, 1, &" + orc + ", " + Id(i < 2 ? "WP_END_CINE_ORCS" : "WP_END_CINE_ORCS_1") + ", true)", "UnitStandGround(" + orc + ", true, false)"});
				}
				Add(lines, {Sound("0.6, 0.4, 0.6", "0.8, 1.0")});
				Add(lines, NextTrack(60));
				Add(lines, {"CameraEnable()", Camera("CINE_FIXED_FINALE"), "CinematicBegin(1.0, true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)", "BuildingSetCatapultInNoWaitMode(true)", "BuildingFireCatapult(1040, " + Id("WP_FINALE_TOWER") + ", true)", GameWait("2.0")});
				Add(lines, LeftIn(14, HeroId, 2000));
				Add(lines, {Waiting(14, 1260), Wait("0.5"), Waiting(14, 1270), Wait("0.5")});
				Add(lines, LeftOut());
				Add(lines, {"CinematicEnd(1.0)", "BuildingDeleteAll(1)", "CinematicEndGame(true)"});
				return lines;
			}},
		{"the catapult lost", [&]
			{ ASSERT_TRUE(host->FireArmed(13, CatapultId)); },
			[&]
			{ return Defeat(1060); }},
		{"the hero dead", [&]
			{ ASSERT_TRUE(host->FireArmed(5, HeroId)); },
			[&]
			{
				Lines lines = {"GameCameraScrollToUnit(1008, 0.0)", "UnitGetPosition(1008, &0.0, &0.0)", "PlayerRevealLOSAtPosition(0, 0.0, 0.0, 0.0, 30, true)", "AddHintText(1310)"};
				Add(lines, Defeat(1080));
				return lines;
			}},
		{"raw 24", [&]
			{ host->FireRaw(24, 0, 0); },
			[&]
			{ return Defeat(1080); }}};
	for (const auto& ending : endings)
	{
		SCOPED_TRACE(ending.name);
		StartMission();
		ending.end();
		ExpectExact(TakeCalls(), ending.calls());
		// Timers, both causes of defeat, repairs, the town, a developer key and the finished
		// catapult. Each code is fired twice, so the catapult's loss and the hero's death are both
		// among the events.
		for (int code : {0, 5, 13, 16, 24, 27, 63, 72})
		{
			host->FireRaw(code, code == 13 ? CatapultId : 18, 20);
			host->FireRaw(code, HeroId, 0);
		}
		// Longer than the longest timer the mission uses, 360 s.
		host->Advance(400.0f);
		ExpectExact(TakeCalls(), {});
	}
}

TEST_F(SiegeOfTheCobaltFellsPluginTest, ALoadWithTheCatapultBuiltShowsTheBaseAgainAndPlaysOn)
{
	StartMission();
	host->FireRaw(72, CatapultId, 0);
	// The keep falls before the save: the base shown again after the load is the other five.
	host->FireRaw(13, Num("MAIN_ORC_BASE_KEEP"), 0);
	// An ending's silence is not saved: a game saved before it plays on after a load.
	ScriptSavedGame built;
	ASSERT_TRUE(host->SaveGame(built));
	// Ends the game after the save. If the silence were part of the block or outlived the load,
	// event 17 below would bring no hint.
	host->FireRaw(24, 0, 0);
	host->Trace().Clear();
	ASSERT_TRUE(host->RestoreGame(built));
	Lines load = {"@Load"};
	Add(load, LookUpWaypoints());
	Add(load, Actors());
	Add(load, PlayersAndTech(false));
	// OrcBaseIds no longer holds the keep, so a load must not ask for a building that is gone.
	for (const char* building : BaseBuildings)
		if (std::string(building) != "MAIN_ORC_BASE_KEEP")
			load.push_back("BuildingEnableLOS(" + Id(building) + ")");
	Add(load, {"SetGameConsoleGood()", "SetMissionType(5)", "SetCampaignTypeGood()", Timer(19, "0.1")});
	ExpectExact(Take(), load);
	host->FireRaw(17, CatapultId, 0);
	ExpectExact(TakeCalls(), {"AddHintText(1027)"});
	// No new waves once the catapult stands.
	host->FireRaw(0, 5, 0);
	ExpectExact(TakeCalls(), {});
}

// Neither call may depend on how far the mission has got. Skip reads the status that Setup wrote
// and does no more; Abort turns saving and both kinds of damage back on without looking whether a
// scene had changed them.
TEST_F(SiegeOfTheCobaltFellsPluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	host->Skip();
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

} // namespace
