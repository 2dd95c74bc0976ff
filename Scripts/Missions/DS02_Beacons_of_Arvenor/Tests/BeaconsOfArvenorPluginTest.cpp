// Dark-side mission 2 in the script host, against its world-name fixture. Expected traces are
// written out from the mission's description, not from the plug-in's code.
#include "L_Startup.h"
#include "MissionPluginTestSupport.h"
#include "ScriptHost.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace MissionTest;

using Lines = std::vector<std::string>;

// Created ids from 1000: the captain, the two slaves and the slave master (opening), six outpost
// riders and six beacon guards (the opening's triggers), then the warning party (beacon phase).
constexpr uint32_t CaptainId = 1000;
constexpr uint32_t Slave1Id = 1001;
constexpr uint32_t Slave2Id = 1002;
constexpr uint32_t MasterId = 1003;
// Six riders take 1004 to 1009, the six guards 1010 to 1015, the three soldiers 1016 to 1018 and
// the warning rider 1019. A unit created earlier or later than expected shifts the ids after it,
// and the traces that print them stop matching.
constexpr uint32_t FirstRiderId = 1004;
constexpr uint32_t FirstGuardId = 1010;
constexpr uint32_t Soldier1Id = 1016;
constexpr uint32_t WarningRiderId = 1019;

// Listed in look-up order, because the setup and load traces are compared line by line. Both use
// this one list, so a waypoint added to the plug-in belongs here at the place where it is looked
// up.
const char* const Waypoints[] = {"WP_START_GOBLIN_SLAVE_1", "WP_START_GOBLIN_SLAVE_2", "WP_START_SLAVEMASTER",
	"WP_ARVENOR_OUTPOST_TIRSHAM_RIDER_1", "WP_DYNAMIC_HELP_POP", "WP_BEACON_PELFEN_GUARD_1",
	"WP_BEACON_DUNCARROW_GUARD_1", "WP_BEACON_OMBRITH_GUARD_1", "WP_ARVENOR_ARMY", "WP_SWITCH_TIRSHAM_RIDER",
	"WP_SWITCH_ASWORD_1", "WP_SWITCH_ASWORD_2", "WP_SWITCH_ASWORD_3", "WP_INTRO_VORGATH", "WP_SWITCH_VORGATH", "WP_POP"};
// Looked up during setup but not on load, where these ids come back from the saved block instead.
const char* const Objects[] = {"ORE_PILE_1", "ORE_PILE_2", "FOOD_WELL_1", "FOOD_WELL_2", "BEACON_STRATHEN",
	"BEACON_PELFEN", "BEACON_KELBAR", "TIRSHAM_CAMP", "TIRSHAM_CAMP_2", "TIRSHAM_KEEP", "TIRSHAM_BARRACKS", "TOWER_1",
	"TOWER_2", "TOWER_3"};
// The order counts in several places: the opening registers the kill triggers in this sequence,
// StartBeaconPhase razes the buildings in it with TOWER_3 last, and the saved CampBuildingIds must
// list the ids the same way.
const char* const CampBuildings[] = {"TIRSHAM_CAMP", "TIRSHAM_CAMP_2", "TIRSHAM_KEEP", "TIRSHAM_BARRACKS", "TOWER_1",
	"TOWER_2", "TOWER_3"};
// Ids in the order the opening asks about them. Each of the 32 gives two trace lines, a purchase
// query answered false and the registration that follows it, so moving an id here breaks the
// opening trace.
const uint32_t BattleGearMaster[] = {5, 34, 13, 20, 37, 38, 21, 35, 39, 29, 36, 8, 30, 47, 18, 46, 12, 7, 50, 0, 6, 19,
	27, 45, 10, 25, 44, 41, 15, 43, 42, 40};

// The saved block's fields in order, with their element count and width, transcribed from the
// mission's state table.
const SavedField SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"OrePile1Id", 1, 4},
	{"OrePile2Id", 1, 4},
	{"FoodWell1Id", 1, 4},
	{"FoodWell2Id", 1, 4},
	{"BeaconIds", 3, 4},
	{"BeaconFallen", 3, 1},
	{"CampBuildingIds", 7, 4},
	{"CampBuildingDestroyed", 7, 1},
	{"FirstWarPartyId", 1, 4},
	{"GuardPointReached", 3, 1},
	{"FirstPartyToStart", 1, 1},
	{"CaptainId", 1, 4},
	{"SlaveMasterId", 1, 4},
	{"GoblinSlave1Id", 1, 4},
	{"GoblinSlave2Id", 1, 4},
	{"BeaconPhaseStarted", 1, 1},
	{"Reserved", 1, 1},
	{"Type4Built", 1, 1},
	{"Type5Built", 1, 1},
	{"BothTypesBuilt", 1, 1},
	{"Victory", 1, 1},
	{"CampDestroyed", 1, 1},
	{"WaveScale", 1, 4},
	{"WaveCount", 1, 4},
	{"PendingObjective", 1, 4},
};
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// Drives the mission to known points and builds the expected traces as text. Builders that print
// ids from the world fixture are const members, as they need the host's world; those made of fixed
// numbers are static.
class BeaconsOfArvenorPluginTest : public MissionPluginTest
{
protected:
	BeaconsOfArvenorPluginTest()
		: MissionPluginTest(BEACONS_OF_ARVENOR_FIXTURE, BEACONS_OF_ARVENOR_PLUGIN)
	{
	}

	// A fresh mission 40 s into play, past the opening's hint timers, with an empty trace.
	void StartMission()
	{
		// A test may call this several times, as the event table does, so it starts the host anew
		// before setup runs.
		StartHost();
		host->Setup();
		// Setup arms one timer, at 0.1 s, and this step delivers it, which plays the whole
		// opening. The opening then arms timers at 1.1, 15 and 30 s, all of which fall inside the
		// 40 s that follow.
		host->Advance(0.1f);
		host->Advance(40.0f);
		host->Trace().Clear();
	}
	// Both building types reported and the camp razed: the beacon phase has run, and its timers
	// up to the first wave have been delivered.
	void StartBeaconPhase()
	{
		StartMission();
		// Reporting both types first leaves the camp as the last condition, so the beacon phase
		// runs inside the seventh event 13 of the loop below.
		host->FireRaw(27, 0, 4);
		host->FireRaw(27, 0, 5);
		for (const char* building : CampBuildings)
			host->FireRaw(13, Num(building), 0);
		// The phase arms timers at 1.1, 10, 27 and 30 s, and these are delivered here. Its wave
		// timer stands at 120 s, so 90 s remain, which is why callers launch the first wave with
		// LaunchWave(90.0f).
		host->Advance(30.0f);
		host->Trace().Clear();
	}
	// Advances to the next wave and returns its party id (none when no party was made).
	uint32_t LaunchWave(float seconds)
	{
		// The trace is searched from its start and the first party line wins. A caller that needs
		// the id of a later wave has to clear the trace beforehand, or it gets the id of an older
		// party.
		host->Advance(seconds);
		for (const std::string& line : host->Trace().Calls())
		{
			// The text after the prefix is the id the host handed out: "1020)" parses to 1020
			// because stoul stops at the bracket, while "-1" is how the trace prints the value
			// 0xFFFFFFFF for no party.
			const std::string prefix = "CreateAssaultWarParty(2, &";
			if (line.rfind(prefix, 0) == 0)
				return line.substr(prefix.size(), 2) == "-1" ? 0xFFFFFFFFu : uint32_t(std::stoul(line.substr(prefix.size())));
		}
		return 0xFFFFFFFFu;
	}

	std::string Boundary(const std::string& name) const
	{
		// Camera boundaries have a name space of their own in the world fixture, so they are
		// looked up here and not through Num or Id.
		uint32_t id = 0;
		host->World().LookUp(ScriptNameSpace::CameraBoundary, name, id);
		return Str(id);
	}

	// Counts the lines that begin with the prefix; rfind with position 0 tests the start of the
	// line alone. "UnitCreate(7, 2, " therefore counts type 7 units made for player 2 whatever
	// their id and waypoint.
	static size_t CountPrefix(const Lines& lines, const std::string& prefix)
	{
		size_t count = 0;
		for (const std::string& line : lines)
			count += line.rfind(prefix, 0) == 0 ? 1 : 0;
		return count;
	}

	// Pieces of expected traces.
	Lines LookUpWaypoints() const { return WaypointLookUps(Waypoints); }
	// Shared by the setup and load traces, as speech, subtitles and actors are prepared again
	// after a load. In the scenes below actor 10 speaks for the captain, 9 for the warning rider,
	// 3 for the first soldier, and 22 has the defeat lines.
	static Lines Actors()
	{
		return {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(10)", "DialogueLoadActor(9)",
			"DialogueLoadActor(3)", "DialogueLoadActor(22)"};
	}
	// Types first, then techniques, each in call order. The load trace repeats these locks, so
	// they are set again by the plug-in and not taken from the saved block.
	static Lines LockedTypes()
	{
		Lines lines;
		for (int type : {34, 1, 32, 30, 36, 12, 27})
			lines.push_back("UnitSetTypeEnabled(" + std::to_string(type) + ", false)");
		for (int technique : {34, 37, 35, 38})
			lines.push_back("EnableTechnique(" + std::to_string(technique) + ", false)");
		return lines;
	}
	// A line played with false as its third argument. The host answers 2000 ms, and the plug-in
	// spends that time in waits of its own, placing turns and animations between them.
	static std::string Timed(uint32_t actor, uint32_t line)
	{
		return "DialoguePlayLine(" + std::to_string(actor) + ", " + std::to_string(line) +
			", false, 2000, -1, -1, -1, true) -> 2000";
	}
	// A line played with true as its third argument. No shares of the 2000 ms follow it in the
	// traces, just a short fixed pause such as 0.25 s or the next action.
	static std::string Whole(uint32_t actor, uint32_t line)
	{
		return "DialoguePlayLine(" + std::to_string(actor) + ", " + std::to_string(line) +
			", true, 2000, -1, -1, -1, true) -> 2000";
	}
	static std::string Wait(const char* seconds) { return std::string("WaitSystemTime(") + seconds + ")"; }
	// Covers calls whose last argument is -1. The beacon scene also has calls ending in 0, and
	// those are written out in full there.
	static std::string Anim(uint32_t unit, int animation)
	{
		return "UnitPlayAnimationOnce(" + Str(unit) + ", " + std::to_string(animation) + ", -1)";
	}
	// The background fades in over 250 ms, then the actor is set, then the unit fades in over 500
	// ms. The side is pasted into the call names, so "Left" gives DialogueSetLeftPortraitActor.
	static Lines PortraitIn(const char* side, uint32_t actor, uint32_t unit)
	{
		const std::string s = side;
		return {"DialogueFade" + s + "PortraitBackgroundToAlpha(250, 1.0, false, 0)",
			"DialogueSet" + s + "PortraitActor(" + std::to_string(actor) + ", " + Str(unit) + ")",
			"DialogueFade" + s + "PortraitUnitToAlpha(500, 1.0, false, 0)"};
	}
	static Lines PortraitOut(const char* side)
	{
		const std::string s = side;
		return {"DialogueFade" + s + "PortraitBackgroundToAlpha(500, 0.0, false, 0)",
			"DialogueFade" + s + "PortraitUnitToAlpha(500, 0.0, false, 0)"};
	}
	// The four arguments marked & are the sound levels read back, 1.0 each from the host. They
	// reappear in CinematicRestoreSound and in the saved CinematicSoundLevels field.
	static std::string PrepareSound()
	{
		return "CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.4, 0.2, 1.0, 0.8, 0.4)";
	}
	static std::string Camera(const std::string& name)
	{
		return "CameraMoveToCamWaypoint(" + Quote(name) + ", 0.0, true, true)";
	}
	static Lines Music12() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(12)", "MusicStartMusic()"}; }
	// Saving is switched off before the two closing lines and back on after EndGame, so no save
	// can be made in the middle of the defeat. The lines ask for 8000 and the host still answers
	// 2000.
	static Lines Defeat()
	{
		return {"EnableSaveLoad(false)", "DialoguePlayLine(22, 920, true, 8000, -1, -1, -1, true) -> 2000",
			"DialoguePlayLine(22, 921, true, 8000, -1, -1, -1, true) -> 2000", "EndGame(false)", "EnableSaveLoad(true)"};
	}
	// Victory goes through CinematicEndGame(true) and not EndGame, and it leaves the save switch
	// alone, unlike the defeat.
	static Lines Ending()
	{
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", PrepareSound(), "MusicAddToPlaylist(8)",
			"MusicSetPlaylistNext()", "MusicStartMusic()", "CameraEnable()", "CinematicBegin(1.0, true)",
			"CameraFollowUnit(1000, 0.0)"};
		Add(lines, PortraitIn("Left", 10, CaptainId));
		Add(lines, {Whole(10, 1250), "UnitCelebrateVictoryAll(0)", "WaitGameTime(3.0)"});
		Add(lines, PortraitOut("Left"));
		Add(lines, {"CinematicEnd(1.0)", "CinematicEndGame(true)"});
		return lines;
	}
	// The id after & is the one the host assigns, so an expected line fixes the order of creation
	// as well as the type, the owner and the place.
	std::string Create(uint32_t type, uint32_t player, uint32_t id, const char* waypoint) const
	{
		return "UnitCreate(" + std::to_string(type) + ", " + std::to_string(player) + ", &" + Str(id) + ", " +
			Id(waypoint) + ", true)";
	}
	std::string Face(uint32_t unit, const char* waypoint) const
	{
		return "UnitFaceWaypoint(" + Str(unit) + ", " + Id(waypoint) + ", true)";
	}
	// The last argument tells whether the order is queued behind earlier ones. The first leg of a
	// route passes false and further legs pass true.
	std::string PartyMove(uint32_t party, const char* waypoint, const char* queued) const
	{
		return "AIWarPartyMoveToWaypoint(2, " + Str(party) + ", " + Id(waypoint) + ", false, true, " + queued + ")";
	}
	// Pelfen, Ombrith, Duncarrow: this is not the order in which the guards are created, which
	// puts Duncarrow second. The three lines follow each move order of the first party, so the
	// watches are armed again with each new route.
	Lines WatchGuardPoints() const
	{
		Lines lines;
		for (const char* point : {"WP_BEACON_PELFEN_GUARD_1", "WP_BEACON_OMBRITH_GUARD_1", "WP_BEACON_DUNCARROW_GUARD_1"})
			lines.push_back("RegisterPlayerNearWaypoint(2, " + Id(point) + ", 15)");
		return lines;
	}

	// The full trace of setup, in call order. It closes the world down for the first part of the
	// mission: the PRE_TOWER boundary is active, six roadblocks are impassable and the AI of
	// player 1 is held back. The opening and the beacon phase undo parts of this.
	Lines ExpectedSetup() const
	{
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)", "EnableAIBuilding(1, false)",
			"EnableAITraining(1, false)", "EnableAIFighting(1, false)", "EnableAIHarvesting(1, false)",
			"EnableAIFreeUnitDefense(1, false)", "FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)"};
		Add(lines, LookUpWaypoints());
		Add(lines, Actors());
		Add(lines, LockedTypes());
		Add(lines, {"EnableSky()", "SetSkyTexture(1851, 1857)"});
		for (const char* name : Objects)
			lines.push_back("GetObjectID(" + Quote(name) + ", &" + Id(name) + ")");
		Add(lines,
			{
				"ResourceSetFood(0, 400)",
				"ResourceSetOre(0, 600)",
				"SetGameConsoleEvil()",
				"SetMissionType(10)",
				"SetCampaignTypeEvil()",
				"RegisterCountdownGameTimer(0, 0.1)",
				"SetScriptStatus(-1)",
				"EnableFogOfWar()",
				"SetPlayerTechLevel(0, 1)",
				"SetPlayerTechLevel(1, 1)",
				"PlayerSetNameAsProfileName(0)",
				"PlayerSetName(1, 1115)",
				"PlayerSetName(2, 1116)",
				"EnableAIBattleGearUsage(1, false)",
				"ObjectAddOre(" + Id("ORE_PILE_2") + ", 1000.0)",
				"ObjectAddFood(" + Id("FOOD_WELL_2") + ", 1500.0)",
				"GetCameraBoundaryID(\"PRE_TOWER\") -> " + Boundary("PRE_TOWER"),
				"SetActiveCameraBoundary(" + Boundary("PRE_TOWER") + ")",
			});
		// The beacon phase opens the same six roadblocks with true once the camera boundary has
		// changed to POST_TOWER.
		for (int n = 1; n <= 6; ++n)
			lines.push_back("SetRoadblockPassability(" + std::to_string(n) + ", false)");
		lines.push_back("EnableShroud(true)");
		return lines;
	}

	// The opening scene, without the event line and the unit creation that come before it. The
	// units are turned in the order slave 2, master, slave 1 but animated in id order, and the
	// exact comparison holds both sequences.
	Lines ExpectedIntro() const
	{
		Lines lines = {PrepareSound(), "MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(29)",
			"MusicAddToPlaylist(12)", "MusicStartMusic()", "CameraEnable()",
			"CameraFollowPath(\"CINE_INTRO_OVERVIEW_CAM_1\")", Face(Slave2Id, "WP_INTRO_VORGATH"),
			Face(MasterId, "WP_INTRO_VORGATH"), Face(Slave1Id, "WP_INTRO_VORGATH"),
			"UnitPlayAnimationLooped(1001, 35, 0)", "UnitPlayAnimationLooped(1002, 35, 0)",
			"UnitPlayAnimationLooped(1003, 35, 0)", "CinematicBegin(1.0, true)"};
		Add(lines, PortraitIn("Left", 10, CaptainId));
		// Waits are shares of the 2000 ms line: 0.0005 of it is 1.0 s.
		Add(lines,
			{
				Face(CaptainId, "WP_START_SLAVEMASTER"),
				Timed(10, 1070),
				Anim(CaptainId, 7),
				Wait("1.0"),
				Wait("1.0"),
				Camera("CAM_FIXED_INTRO_VORG"),
				Timed(10, 1085),
				Anim(CaptainId, 95),
				Wait("0.4"),
				Face(CaptainId, "WP_START_GOBLIN_SLAVE_1"),
				Wait("0.4"),
				Anim(CaptainId, 66),
				Wait("0.2"),
				Wait("1.0"),
				Timed(10, 1090),
				Wait("1.4"),
				Anim(CaptainId, 6),
				Wait("0.6"),
				Wait("0.5"),
				Timed(10, 1120),
				Wait("0.8"),
				Anim(CaptainId, 6),
				Wait("1.2"),
				Wait("0.5"),
				Timed(10, 1135),
				Wait("0.6"),
				Face(CaptainId, "WP_START_SLAVEMASTER"),
				Wait("0.2"),
				Anim(CaptainId, 95),
				Wait("1.2"),
				Wait("0.5"),
				Timed(10, 1145),
				Wait("1.4"),
				Anim(CaptainId, 99),
				Wait("0.6"),
				Wait("1.5"),
			});
		Add(lines, PortraitOut("Left"));
		lines.push_back("CinematicEnd(1.0)");
		return lines;
	}

	// The trace of timer 0: creation of the starting units, the intro scene, the objectives, then
	// the units and triggers that the rest of the mission depends on. Much of what later tests
	// deliver with FireArmed is registered here.
	Lines ExpectedOpening() const
	{
		Lines lines = {"@Event(0, 0, 0)", "CinematicFadeOutBeforeCinematic(1.0)", Create(35, 0, CaptainId, "WP_INTRO_VORGATH"),
			"RegisterUnitKilled(1000)", "UnitBattleGearRemoveBattleGear(1000, 34)", "UnitAddToGlobalHeroPortrait(1000)",
			"GameCameraMoveToUnit(1000)", Create(40, 0, Slave1Id, "WP_START_GOBLIN_SLAVE_1"),
			Create(40, 0, Slave2Id, "WP_START_GOBLIN_SLAVE_2"), Create(50, 0, MasterId, "WP_START_SLAVEMASTER")};
		Add(lines, ExpectedIntro());
		Add(lines,
			{
				"AddNewMainObjective(787, false)",
				"SetObjectiveDescriptionID(787, 788)",
				"MarkObjectiveAsPersistantUntilComplete(787, true)",
				"AddNewMainObjective(783, false)",
				"SetObjectiveDescriptionID(783, 784)",
				"AddNewChildObjective(783, 980, false)",
				"AddNewChildObjective(783, 981, false)",
				"AddNewMainObjective(785, false)",
				"SetObjectiveDescriptionID(785, 786)",
				"SetObjectiveType(785, 0)",
				"SetObjectiveWaypoint(785, " + Id("WP_SWITCH_VORGATH") + ")",
				Anim(Slave1Id, 35),
				Anim(Slave2Id, 35),
				Anim(MasterId, 35),
				"CinematicFadeInAfterCinematic(1.0)",
			});
		// Created after the scene, which is why their ids follow that of the slave master
		// directly.
		for (uint32_t i = 0; i < 6; ++i)
			lines.push_back(Create(48, 1, FirstRiderId + i, "WP_ARVENOR_OUTPOST_TIRSHAM_RIDER_1"));
		// Two of the AI switches that setup turned off for player 1 come back on here. Building,
		// fighting and free unit defense are not touched again in this trace.
		Add(lines, {"EnableAIHarvesting(1, true)", "EnableAITraining(1, true)"});
		for (const char* building : CampBuildings)
			lines.push_back("RegisterBuildingKilled(" + Id(building) + ")");
		// Two guards for each point: 1010 and 1011 at Pelfen, 1012 and 1013 at Duncarrow, 1014 and
		// 1015 at Ombrith. Each one is told to stand guard before the next is created.
		uint32_t guard = FirstGuardId;
		for (const char* point : {"WP_BEACON_PELFEN_GUARD_1", "WP_BEACON_DUNCARROW_GUARD_1", "WP_BEACON_OMBRITH_GUARD_1"})
		{
			for (int i = 0; i < 2; ++i, ++guard)
			{
				lines.push_back(Create(7, 1, guard, point));
				lines.push_back("UnitStandGuard(" + Str(guard) + ", false, false)");
			}
		}
		lines.push_back("RegisterEverythingDead(0)");
		for (const char* beacon : {"BEACON_KELBAR", "BEACON_STRATHEN", "BEACON_PELFEN"})
			lines.push_back("RegisterObjectHealthBelowPercentage(" + Id(beacon) + ", 1.0)");
		// The two building reports arrive later as event 27 with type 4 or 5 in the second
		// parameter, and the unit count as event 43.
		Add(lines, {"RegisterNumBuildingsBuilt(0, 1, 4)", "RegisterNumBuildingsBuilt(0, 1, 5)", "RegisterNumUnitsOnSide(0, 1, 0, 0, 51)"});
		for (uint32_t type : BattleGearMaster)
		{
			lines.push_back("PlayerHasPlayerPurchasedBattleGear(0, " + std::to_string(type) + ") -> false");
			lines.push_back("RegisterBattleGearLearned(0, " + std::to_string(type) + ")");
		}
		// Timer 11 resumes sound and music after the scene, timer 15 gives the unit hint and timer
		// 14 the battle gear hint. Timer 15 is armed last but falls due before 14.
		Add(lines, {"RegisterCountdownGameTimer(11, 1.1)", "AddMinimapMarker(" + Id("WP_POP") + ", 0)", "RegisterCountdownGameTimer(14, 30.0)", "RegisterCountdownGameTimer(15, 15.0)"});
		return lines;
	}

	// The calls of the phase alone, without an event line, since either of two events can start
	// it. The caller adds the objective call that belongs to the event, before or after this
	// block.
	Lines ExpectedBeaconPhase() const
	{
		const uint32_t s1 = Soldier1Id, s2 = Soldier1Id + 1, s3 = Soldier1Id + 2, r = WarningRiderId;
		const std::string rider = Str(r);
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", Create(7, 1, s1, "WP_SWITCH_ASWORD_1"),
			Create(7, 1, s2, "WP_SWITCH_ASWORD_2"), Create(7, 1, s3, "WP_SWITCH_ASWORD_3"),
			Create(48, 1, r, "WP_SWITCH_TIRSHAM_RIDER"), PrepareSound(), "MusicAddToPlaylist(28)",
			"MusicSetPlaylistNext()", "MusicStartMusic()", "CameraEnable()",
			"CameraFollowPath(\"CINE_SWITCH_TIRSHAM_WARNING\")",
			"UnitMoveWaypoint(" + rider + ", " + Id("WP_SWITCH_ASWORD_1") + ", true, false, false, true)",
			"CinematicBegin(1.0, true)"};
		Add(lines, PortraitIn("Left", 9, r));
		// The rider's first line is timed: 0.6 + 0.6 + 0.8 s make up its 2000 ms, with one soldier
		// turning at each of the first two marks. The 0.5 s after the animations is an added
		// pause.
		Add(lines,
			{
				Face(s1, "WP_SWITCH_ASWORD_1"),
				Timed(9, 5000),
				Wait("0.6"),
				"UnitFaceUnit(" + Str(s2) + ", " + rider + ", true)",
				Wait("0.6"),
				"UnitFaceUnit(" + Str(s3) + ", " + rider + ", true)",
				Wait("0.8"),
				"UnitPlayAnimationLooped(" + Str(s2) + ", 35, 0)",
				"UnitPlayAnimationLooped(" + Str(s3) + ", 35, 0)",
				Wait("0.5"),
				"CameraFollowPath(\"CAM_SWITCH_TIRSHAM_RIDER_ZOOM\")",
				Whole(9, 5010),
				Wait("0.25"),
			});
		Add(lines, PortraitIn("Right", 3, s1));
		Add(lines, PortraitOut("Left"));
		// Again 0.6 + 0.6 + 0.8 = 2.0 s, the length of the soldier's line, with the three soldiers
		// animated one after another.
		Add(lines, {Timed(3, 5000), Anim(s1, 66), Wait("0.6"), Anim(s2, 66), Wait("0.6"), Anim(s3, 66), Wait("0.8")});
		Add(lines, PortraitIn("Left", 9, r));
		Add(lines, PortraitOut("Right"));
		Add(lines, {Whole(9, 5020), Wait("0.5")});
		Add(lines, PortraitOut("Left"));
		// The two UnitPlayAnimationOnce lines end in 0 and not -1, so the Anim helper does not fit
		// them. The Pelfen beacon is lit here for the camera and again after the scene.
		Add(lines,
			{
				Face(CaptainId, "WP_SWITCH_ASWORD_1"),
				"ObjectEnableScriptedEffectAttachments(" + Id("BEACON_PELFEN") + ", true)",
				"UnitMoveWaypoint(" + rider + ", " + Id("WP_ARVENOR_ARMY") + ", true, false, false, true)",
				Camera("CAM_FIXED_SIGNAL_FIRE_LIT"),
				"WaitGameTime(3.0)",
				Camera("CAM_FIXED_SUPPLY_TOWN"),
				"CameraFollowUnit(1000, 0.0)",
				"UnitPlayAnimationOnce(" + Str(s2) + ", 35, 0)",
				"UnitPlayAnimationOnce(" + Str(s3) + ", 35, 0)",
			});
		Add(lines, PortraitIn("Left", 10, CaptainId));
		Add(lines, {Anim(CaptainId, 7), Whole(10, 1150), Wait("0.25"), Whole(10, 1160), Wait("0.25"), Whole(10, 1170), Wait("0.25"), Whole(10, 1180), Wait("0.25"), Whole(10, 1190), Anim(CaptainId, 66), Wait("0.25"), Whole(10, 1210), Wait("0.25")});
		Add(lines, PortraitOut("Left"));
		Add(lines, {"CinematicEnd(1.0)", "GetCameraBoundaryID(\"POST_TOWER\") -> " + Boundary("POST_TOWER"), "SetActiveCameraBoundary(" + Boundary("POST_TOWER") + ")"});
		for (int n = 1; n <= 6; ++n)
			lines.push_back("SetRoadblockPassability(" + std::to_string(n) + ", true)");
		// Timer 5 at 120 s is the first wave. Timers 7 and 8 light the Kelbar and Strathen beacons
		// at 27 and 30 s, while Pelfen is lit at once. A beacon goes with a guard point of another
		// name: BEACON_PELFEN with Duncarrow, BEACON_KELBAR with Ombrith, BEACON_STRATHEN with
		// Pelfen.
		Add(lines,
			{
				"CinematicFadeInAfterCinematic(1.0)",
				"RegisterCountdownGameTimer(5, 120.0)",
				"ObjectEnableScriptedEffectAttachments(" + Id("BEACON_PELFEN") + ", true)",
				"PlayerRevealLOSAtWaypoint(0, " + Id("WP_BEACON_DUNCARROW_GUARD_1") + ", 20, true)",
				"RegisterCountdownGameTimer(7, 27.0)",
				"RegisterCountdownGameTimer(8, 30.0)",
				"AddNewMainObjective(789, false)",
				"SetObjectiveDescriptionID(789, 790)",
				"SetObjectiveType(789, 0)",
			});
		for (const char* point : {"WP_BEACON_PELFEN_GUARD_1", "WP_BEACON_OMBRITH_GUARD_1", "WP_BEACON_DUNCARROW_GUARD_1"})
			lines.push_back("AddMinimapMarker(" + Id(point) + ", 0)");
		Add(lines, {"RegisterCountdownGameTimer(11, 1.1)", "RegisterCountdownGameTimer(10, 10.0)"});
		return lines;
	}
};

TEST_F(BeaconsOfArvenorPluginTest, SetupLooksUpEveryNameAndArmsOnlyTheStartTimer)
{
	host->Setup();
	ExpectExact(Take(), ExpectedSetup());
	// A single pending trigger shows that setup leaves the kill, building and beacon triggers to
	// the opening. At 0.09 s the 0.1 s timer is not yet due, so nothing may be traced.
	ASSERT_EQ(host->Triggers().Pending().size(), 1u);
	host->Advance(0.09f);
	ExpectExact(Take(), {});
}

TEST_F(BeaconsOfArvenorPluginTest, OpeningRunsAfterATenthOfASecondThenTheResumeStepAndTheHints)
{
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening());

	// The first timer 11 also highlights objective 783 and opens the objectives screen. Later
	// deliveries in EachTimerStep show just the sound and music part, as the pending objective has
	// been used up.
	host->Advance(1.1f);
	Lines resume = {"@Event(0, 11, 0)", "SetCurrentHighlightedObjective(783)", "PopObjectivesScreen()",
		"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music12());
	ExpectExact(Take(), resume);
	// 31.1 s after the opening both hint timers are due, 15 s and then 30 s, so event 15 comes
	// before event 14.
	host->Advance(30.0f);
	ExpectExact(Take(), {"@Event(0, 15, 0)", "AddNewUnitHint(35)", "@Event(0, 14, 0)", "AddNewBattleGearHint(13)"});
}

// Sends raw events straight to the plug-in, whether or not a trigger is registered, so rows can
// hold parameters the mission must ignore. An empty call list means the event is accepted without
// any call.
TEST_F(BeaconsOfArvenorPluginTest, EachRowOfTheEventTable)
{
	struct Case
	{
		const char* name;
		int code;
		std::string p1, p2; // names resolved through the fixture, or numbers
		Lines calls;
	};
	// The rows share this mission until one of them ends it, so state carries over from row to
	// row. Types 4 and 5 are both reported in the mission started for "24 player 2", but no camp
	// building has fallen there, so the beacon phase stays out.
	StartMission();
	Lines captainKilled = {"GameCameraScrollToUnit(1000, 0.0)", "UnitGetPosition(1000, &0.0, &0.0)",
		"PlayerRevealLOSAtPosition(0, 0.0, 0.0, 0.0, 30, true)", "AddHintText(1310)"};
	Add(captainKilled, Defeat());
	Lines victory = {"MarkObjectiveAsComplete(789)"};
	Add(victory, Ending());
	// Event 84's p2 is the game's own number (the order type); the host has none to deliver.
	const Case cases[] = {
		{"0 a timer the mission does not use", 0, "3", "0", {}},
		{"5 the captain", 5, "1000", "0", captainKilled},
		{"5 another unit", 5, "1001", "0", {}},
		{"13 one camp building", 13, "TOWER_2", "0", {}},
		{"13 another building", 13, "BEACON_KELBAR", "0", {}},
		{"24 player 0", 24, "0", "0", Defeat()},
		{"24 player 1", 24, "1", "0", {}},
		{"24 player 2", 24, "2", "0", victory},
		{"27 type 4 of player 0", 27, "0", "4", {"MarkObjectiveAsComplete(980)"}},
		{"27 type 5 of player 0", 27, "0", "5", {"MarkObjectiveAsComplete(981)"}},
		{"27 type 4 of player 1", 27, "1", "4", {}},
		{"27 another type", 27, "0", "6", {}},
		{"28 player 2 at a guard point", 28, "2", "WP_BEACON_OMBRITH_GUARD_1", {}},
		{"43 no units", 43, "0", "0", {"AddNewUnitHint(51)"}},
		{"43 other numbers", 43, "0", "1", {}},
		{"74 a beacon", 74, "BEACON_STRATHEN", "0",
			{"AddHintText(1210)", "ObjectEnableScriptedEffectAttachments(" + Id("BEACON_STRATHEN") + ", false)",
				"RemoveMinimapMarker(" + Id("WP_BEACON_PELFEN_GUARD_1") + ", 0)"}},
		{"74 another object", 74, "ORE_PILE_1", "0", {}},
		{"76 player 0", 76, "0", "13", {"AddNewBattleGearHint(13)"}},
		{"76 player 1", 76, "1", "13", {}},
		{"77 another party", 77, "2", "77", {}},
		{"77 another player", 77, "1", "0", {}},
		{"77 the first party (none yet: 0)", 77, "2", "0", {"RegisterCountdownGameTimer(12, 55.0)"}},
		{"84 another order type", 84, "0", "1", {}},
		{"84 another party", 84, "5", "2", {}},
		{"84 a party 0 while the first party is not made", 84, "0", "2", {}},
		{"99 a code the mission does not handle", 99, "0", "0", {}},
	};
	// Text made of digits is taken as the number itself; anything else is resolved as a name, so
	// "2" stays 2 and "TOWER_2" becomes the id from the fixture.
	auto number = [this](const std::string& text)
	{ return text.find_first_not_of("0123456789") == std::string::npos ? uint32_t(std::stoul(text)) : Num(text); };
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// A mission ends once: each ending row plays in a mission of its own.
		if (std::any_of(c.calls.begin(), c.calls.end(),
				[](const std::string& call)
				{ return call.find("EndGame(") != std::string::npos; }))
			StartMission();
		host->FireRaw(c.code, number(c.p1), number(c.p2));
		ExpectExact(TakeCalls(), c.calls);
	}
}

// Delivers timers by hand on a mission whose opening is over. Timers 0, 5 and 12 have no row, as
// they run the opening and the waves, which other tests cover.
TEST_F(BeaconsOfArvenorPluginTest, EachTimerStep)
{
	StartMission();
	// No war party has been made, so the first party id is still 0, and with no beacon fallen the
	// route leads to the player's start.
	const Lines route = {PartyMove(0, "WP_START_GOBLIN_SLAVE_1", "false")};
	Lines routeAll = route;
	Add(routeAll, WatchGuardPoints());
	Lines resume = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music12());
	const struct
	{
		uint32_t timer;
		Lines calls;
	} steps[] = {
		{4, routeAll},
		{7, {"ObjectEnableScriptedEffectAttachments(" + Id("BEACON_KELBAR") + ", true)", "PlayerRevealLOSAtWaypoint(0, " + Id("WP_BEACON_OMBRITH_GUARD_1") + ", 20, true)"}},
		{8, {"ObjectEnableScriptedEffectAttachments(" + Id("BEACON_STRATHEN") + ", true)", "PlayerRevealLOSAtWaypoint(0, " + Id("WP_BEACON_PELFEN_GUARD_1") + ", 20, true)"}},
		{10, {"AddHintText(1212)"}},
		{11, resume},
		{13, Music12()},
		{14, {"AddNewBattleGearHint(13)"}},
		{15, {"AddNewUnitHint(35)"}},
	};
	for (const auto& step : steps)
	{
		SCOPED_TRACE(step.timer);
		host->FireRaw(0, step.timer, 0);
		ExpectExact(TakeCalls(), step.calls);
	}
}

// The phase needs two conditions, the camp razed and both types reported, and must run at
// whichever is met last. Each order of reports is played step by step, so a start that comes too
// early, too late or twice is caught.
TEST_F(BeaconsOfArvenorPluginTest, BeaconPhaseStartsAtTheSecondOfCampRazedAndBothTypesReported)
{
	struct Step
	{
		const char* building; // a camp building razed (event 13), or null for a type report
		uint32_t type; // event 27
	};
	std::vector<Step> camp;
	for (const char* building : CampBuildings)
		camp.push_back({building, 0});
	// Takes its first list by value and returns it extended, so camp itself stays unchanged and
	// can be used in each order.
	auto then = [](std::vector<Step> steps, const std::vector<Step>& more)
	{
		steps.insert(steps.end(), more.begin(), more.end());
		return steps;
	};
	const struct
	{
		const char* name;
		std::vector<Step> steps;
		bool starts; // at the last step; otherwise never
	} orders[] = {
		{"both types before the camp falls", then({{nullptr, 4}, {nullptr, 5}}, camp), true},
		{"the camp first, then 4 and 5", then(camp, {{nullptr, 4}, {nullptr, 5}}), true},
		{"the camp first, then 5 and 4", then(camp, {{nullptr, 5}, {nullptr, 4}}), true},
		{"type 5 between the camp buildings", then(then({{nullptr, 5}}, camp), {{nullptr, 4}}), true},
		{"the camp and one type reported twice", then(camp, {{nullptr, 4}, {nullptr, 4}}), false},
	};
	for (const auto& order : orders)
	{
		SCOPED_TRACE(order.name);
		const std::vector<Step>& steps = order.steps;
		// With nine steps a starting order is due at index 8. For an order that must not start,
		// the index is 9, which the loop does not reach, so zero starts are expected at each step.
		const size_t startsAt = order.starts ? steps.size() - 1 : steps.size();
		StartMission();
		for (size_t i = 0; i < steps.size(); ++i)
		{
			SCOPED_TRACE(i);
			if (steps[i].building)
				host->FireRaw(13, Num(steps[i].building), 0);
			else
				host->FireRaw(27, 0, steps[i].type);
			const Lines calls = TakeCalls();
			// The switch to the POST_TOWER boundary happens once in the phase, which makes it a
			// good mark for a start. The match is by prefix because the trace line goes on with
			// the id that was returned.
			EXPECT_EQ(CountPrefix(calls, "GetCameraBoundaryID(\"POST_TOWER\")"), i == startsAt ? 1u : 0u);
			if (i == startsAt)
			{
				// The fall of the camp completes objective 785 before the phase runs, whereas a
				// type report runs the phase first and completes 980 or 981 afterwards. The
				// expected trace is put together accordingly.
				Lines expected;
				if (steps[i].building)
					expected = {"MarkObjectiveAsComplete(785)"};
				Add(expected, ExpectedBeaconPhase());
				if (!steps[i].building)
					expected.push_back(steps[i].type == 4 ? "MarkObjectiveAsComplete(980)" : "MarkObjectiveAsComplete(981)");
				ExpectExact(calls, expected);
			}
		}
		EXPECT_EQ(SavedNow(SavedFields)["BeaconPhaseStarted"], std::vector<uint32_t>{order.starts ? 1u : 0u});
	}
}

// The size x of the first wave is 0.15 per unit after the slaves are taken off, held between 6 and
// 20, and half of it goes to each of two unit types. So 120 units give 18 and 9 per type, while
// 200 give 30, cut to 20, and 10 per type. The subtraction is unsigned: 3 - 5 wraps to a huge
// count and gives the upper bound.
TEST_F(BeaconsOfArvenorPluginTest, WaveSizesFollowTheUnitsOfPlayerZeroLessTheSlaves)
{
	const struct
	{
		const char* name;
		uint32_t total, slaves;
		size_t perType;
	} cases[] = {
		{"40 units and no slaves: x = 6", 40, 0, 3},
		{"no units at all: the lower bound", 0, 0, 3},
		{"120 units: x = 18", 120, 0, 9},
		{"200 units: x = 30, clamped to 20", 200, 0, 10},
		{"slaves are not counted", 140, 100, 3},
		{"fewer units than slaves wrap to the upper bound", 3, 5, 10},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartBeaconPhase();
		// These answers stand in for the number of units on player 0's side and the number of type
		// 40, the type the two slaves are created with.
		host->Respond("UnitGetTotalUnitsOnSide", {double(c.total)});
		host->Respond("UnitGetNumUnitsOfType", {double(c.slaves)});
		const uint32_t party = LaunchWave(90.0f);
		const Lines calls = TakeCalls();
		EXPECT_EQ(CountPrefix(calls, "UnitCreate(7, 2, "), c.perType);
		EXPECT_EQ(CountPrefix(calls, "UnitCreate(48, 2, "), c.perType);
		// Units of both types join the party, hence twice the number per type.
		EXPECT_EQ(CountPrefix(calls, "AddUnitToWarParty(2, " + Str(party) + ", "), 2 * c.perType);
		// The counts are read before any unit is made, each unit joins the party after it is
		// created, and the party is deployed last. Party and units draw on one id counter, so the
		// first unit has the id after the party's.
		ExpectInOrder(calls,
			{
				"UnitGetTotalUnitsOnSide(0, &" + Str(c.total) + ")",
				"UnitGetNumUnitsOfType(40, 0, &" + Str(c.slaves) + ")",
				"UnitCreate(7, 2, &" + Str(party + 1) + ", " + Id("WP_ARVENOR_ARMY") + ", true)",
				"AddUnitToWarParty(2, " + Str(party) + ", " + Str(party + 1) + ")",
				"DeployWarPartyToPlayerID(2, " + Str(party) + ", 0)",
			});
		host->ClearResponses();
	}
}

// Plays all eight waves twice, once at the lower size bound (0 - 0 units) and once at the upper (1
// - 2 wraps). It checks launch times, sizes, the growing scale and that victory can come no sooner
// than the eighth wave.
TEST_F(BeaconsOfArvenorPluginTest, EightWavesAtTheirDelaysThenVictoryIsWatched)
{
	for (const bool wrap : {false, true})
	{
		SCOPED_TRACE(wrap ? "wrapped difference" : "no units");
		StartBeaconPhase();
		host->Respond("UnitGetTotalUnitsOnSide", {wrap ? 1.0 : 0.0});
		host->Respond("UnitGetNumUnitsOfType", {wrap ? 2.0 : 0.0});
		std::vector<int64_t> launchedAt;
		host->RespondWith("CreateAssaultWarParty", [&](ScriptCall&)
			{ launchedAt.push_back(host->GameTimeMs()); });
		// StartBeaconPhase advanced 30 s after the phase, so its start lies 30000 ms back.
		const int64_t phaseAt = host->GameTimeMs() - 30000;
		// Grows by repeated float addition, as the comparison is bit for bit. A product such as
		// 0.3f + 8 * 0.05f may round differently and miss the saved value.
		float scale = 0.3f;

		LaunchWave(90.0f);
		EXPECT_EQ(SavedNow(SavedFields)["WaveScale"], std::vector<uint32_t>{FloatBits(scale += 0.05f)});
		host->Trace().Clear();
		// The second wave waits for the first party to be disbanded.
		host->Advance(300.0f);
		EXPECT_EQ(launchedAt.size(), 1u);
		// FireArmed reports whether a matching trigger is registered. It must be false here, since
		// the trigger for player 2 losing everything is not armed until the eighth wave.
		EXPECT_FALSE(host->FireArmed(24, 2));
		ASSERT_TRUE(host->FireArmed(77, 2));
		const int64_t disbandedAt = host->GameTimeMs();
		for (int wave = 2; wave <= 8; ++wave)
		{
			SCOPED_TRACE(wave);
			host->Trace().Clear();
			// Waves two to seven come 55 s apart, the eighth 120 s after the seventh. The advance
			// matches the delay exactly, so a late launch would be missing from this round's
			// calls.
			LaunchWave(wave == 8 ? 120.0f : 55.0f);
			const Lines calls = TakeCalls();
			EXPECT_EQ(CountPrefix(calls, "RegisterEverythingDead(2)"), wave == 8 ? 1u : 0u);
			EXPECT_EQ(CountPrefix(calls, "AddHintText(1211)"), wave == 7 ? 1u : 0u);
			// The eighth wave has its own bounds: 15 or 25 of each type, against 3 or 10 for the
			// waves before it.
			const size_t perType = wave == 8 ? (wrap ? 25u : 15u) : (wrap ? 10u : 3u);
			EXPECT_EQ(CountPrefix(calls, "UnitCreate(7, 2, "), perType);
			EXPECT_EQ(CountPrefix(calls, "UnitCreate(48, 2, "), perType);
			EXPECT_EQ(SavedNow(SavedFields)["WaveScale"], std::vector<uint32_t>{FloatBits(scale += 0.05f)});
			if (wave < 8)
			{
				EXPECT_FALSE(host->FireArmed(24, 2));
			}
		}
		// The first 120 s after the phase began, the second to seventh 55 s apart from the
		// disbanding, the eighth 120 s after the seventh.
		ASSERT_EQ(launchedAt.size(), 8u);
		EXPECT_EQ(launchedAt[0], phaseAt + 120000);
		// Index 1 is the second wave, at 55 s after the disbanding, and index 6 the seventh, at
		// 330 s. The eighth then falls at 330 + 120 = 450 s.
		for (size_t i = 1; i < 7; ++i)
			EXPECT_EQ(launchedAt[i], disbandedAt + 55000 * int64_t(i)) << i;
		EXPECT_EQ(launchedAt[7], disbandedAt + 330000 + 120000);
		EXPECT_EQ(SavedNow(SavedFields)["WaveCount"], std::vector<uint32_t>{8});

		// No ninth wave; victory from the eighth's registration.
		host->Advance(600.0f);
		EXPECT_EQ(launchedAt.size(), 8u);
		host->Trace().Clear();
		ASSERT_TRUE(host->FireArmed(24, 2));
		Lines victory = {"MarkObjectiveAsComplete(789)"};
		Add(victory, Ending());
		ExpectExact(TakeCalls(), victory);
		// The answer for CreateAssaultWarParty holds a reference to launchedAt, which goes out of
		// scope at the end of this round, so it is dropped here.
		host->ClearResponses();
	}
}

// When the host returns no party, the attempt still counts as a wave: WaveCount is 2. The scale
// stays at 0.35 from the first wave, the first party id is kept, no units are counted or created,
// and no timer for a next wave is armed, so 600 s pass in silence.
TEST_F(BeaconsOfArvenorPluginTest, AWaveWithoutAPartyIsDroppedAndArmsNothing)
{
	StartBeaconPhase();
	const uint32_t first = LaunchWave(90.0f);
	ASSERT_TRUE(host->FireArmed(77, 2));
	host->Trace().Clear();
	host->RespondOnce("CreateAssaultWarParty", {double(0xFFFFFFFFu)});
	host->Advance(55.0f);
	ExpectExact(TakeCalls(), {"CreateAssaultWarParty(2, &-1)"});
	const Decoded fields = SavedNow(SavedFields);
	EXPECT_EQ(fields.at("WaveCount"), std::vector<uint32_t>{2});
	EXPECT_EQ(fields.at("WaveScale"), std::vector<uint32_t>{FloatBits(0.3f + 0.05f)});
	EXPECT_EQ(fields.at("FirstWarPartyId"), std::vector<uint32_t>{first});
	host->Advance(600.0f);
	ExpectExact(TakeCalls(), {});
}

// Follows one party through its states: marching on the start, called to a guard point, waiting
// there, sent on, and back to the start. A fallen beacon redirects it while it marches on the
// start, but not while it is heading for a guard point.
TEST_F(BeaconsOfArvenorPluginTest, TheFirstPartyWalksFromFallenBeaconToFallenBeacon)
{
	StartBeaconPhase();
	const uint32_t party = LaunchWave(90.0f);
	// No beacon down: the party marches on the player's start.
	Lines toStart = {PartyMove(party, "WP_START_GOBLIN_SLAVE_1", "false")};
	Add(toStart, WatchGuardPoints());
	ExpectInOrder(TakeCalls(), {"DeployWarPartyToPlayerID(2, " + Str(party) + ", 0)", toStart[0], toStart[1], toStart[2], toStart[3], "RegisterAIWarPartyDisbanded(2, " + Str(party) + ")"});

	// A march to a guard point also registers for the completed order, which arrives as event 84
	// with order type 2 and starts the wait. The march on the start has no such line.
	auto toGuard = [&](const char* point)
	{
		Lines lines = {PartyMove(party, point, "false"), "RegsiterAIWarPartyHasCompletedOrder(2, " + Str(party) + ", 2)"};
		Add(lines, WatchGuardPoints());
		return lines;
	};
	// The route calls sit between switching off the beacon's effect and removing the minimap
	// marker. An empty route stands for a party that gets no new order.
	auto fallen = [&](const char* beacon, const char* point, const Lines& route)
	{
		Lines lines = {"AddHintText(1210)", "ObjectEnableScriptedEffectAttachments(" + Id(beacon) + ", false)"};
		Add(lines, route);
		lines.push_back("RemoveMinimapMarker(" + Id(point) + ", 0)");
		return lines;
	};
	// The wait ends with timer 4 after 30 s, and the route is chosen afresh at that moment, so
	// beacons that fell in the meantime are taken into account.
	const Lines wait = {"AIWarPartyWaitForOrders(2, " + Str(party) + ", false)", "RegisterCountdownGameTimer(4, 30.0)"};

	// Kelbar falls while the party marches on the start: it is called to Kelbar's guard point.
	ASSERT_TRUE(host->FireArmed(74, Num("BEACON_KELBAR")));
	ExpectExact(TakeCalls(), fallen("BEACON_KELBAR", "WP_BEACON_OMBRITH_GUARD_1", toGuard("WP_BEACON_OMBRITH_GUARD_1")));
	// Strathen falls while it is on its way: no new order.
	ASSERT_TRUE(host->FireArmed(74, Num("BEACON_STRATHEN")));
	ExpectExact(TakeCalls(), fallen("BEACON_STRATHEN", "WP_BEACON_PELFEN_GUARD_1", {}));
	// It arrives, waits 30 s, and goes on to Strathen's point (Kelbar's is reached now).
	host->FireRaw(28, 2, Num("WP_BEACON_OMBRITH_GUARD_1"));
	host->Trace().Clear();
	host->FireRaw(84, party, 2);
	ExpectExact(TakeCalls(), wait);
	host->Advance(30.0f);
	ExpectExact(TakeCalls(), toGuard("WP_BEACON_PELFEN_GUARD_1"));
	// Reached too: with no fallen beacon left, back to the start.
	host->FireRaw(28, 2, Num("WP_BEACON_PELFEN_GUARD_1"));
	host->FireRaw(84, party, 2);
	host->Advance(30.0f);
	ExpectExact(TakeCalls(), {wait[0], wait[1], toStart[0], toStart[1], toStart[2], toStart[3]});
	// While it marches on the start, waiting is over: event 84 means nothing now.
	host->FireRaw(84, party, 2);
	ExpectExact(TakeCalls(), {});
	// A guard point player 2 already came near is passed over when its beacon falls.
	host->FireRaw(28, 2, Num("WP_BEACON_DUNCARROW_GUARD_1"));
	ASSERT_TRUE(host->FireArmed(74, Num("BEACON_PELFEN")));
	// The party was marching on the start, so the fall makes it choose again. Duncarrow, the point
	// for this beacon, is already reached and the other two are as well, so the order to the start
	// is given once more.
	ExpectExact(TakeCalls(), fallen("BEACON_PELFEN", "WP_BEACON_DUNCARROW_GUARD_1", toStart));
}

// Later parties get their whole route at launch: the points of the fallen beacons that are not yet
// reached, then the start. Duncarrow is reached before the launch and drops out, which leaves
// Pelfen unqueued and Ombrith and the start queued behind it.
TEST_F(BeaconsOfArvenorPluginTest, LaterWavesVisitTheFallenBeaconsThenTheStart)
{
	StartBeaconPhase();
	LaunchWave(90.0f);
	ASSERT_TRUE(host->FireArmed(77, 2));
	host->FireRaw(74, Num("BEACON_STRATHEN"), 0);
	host->FireRaw(74, Num("BEACON_KELBAR"), 0);
	host->FireRaw(74, Num("BEACON_PELFEN"), 0);
	host->FireRaw(28, 2, Num("WP_BEACON_DUNCARROW_GUARD_1"));
	host->Trace().Clear();
	const uint32_t party = LaunchWave(55.0f);
	ExpectInOrder(TakeCalls(), {"DeployWarPartyToPlayerID(2, " + Str(party) + ", 0)", PartyMove(party, "WP_BEACON_PELFEN_GUARD_1", "false"), PartyMove(party, "WP_BEACON_OMBRITH_GUARD_1", "true"), PartyMove(party, "WP_START_GOBLIN_SLAVE_1", "true"), "RegisterCountdownGameTimer(12, 55.0)"});
	// A later party heading for the start does not raise the flag that belongs to the first party.
	EXPECT_EQ(SavedNow(SavedFields)["FirstPartyToStart"], std::vector<uint32_t>{0});
}

// Uses FireArmed where the event table uses raw events, so it also proves that the opening
// registered the captain's death and the loss of everything by player 0.
TEST_F(BeaconsOfArvenorPluginTest, DefeatByTheCaptainOrByLosingEverything)
{
	StartMission();
	ASSERT_TRUE(host->FireArmed(5, CaptainId));
	ExpectInOrder(TakeCalls(), {"GameCameraScrollToUnit(1000, 0.0)", "AddHintText(1310)", "EndGame(false)"});
	StartMission();
	ASSERT_TRUE(host->FireArmed(24, 0));
	ExpectExact(TakeCalls(), Defeat());
}

// Skip reads back the -1 that setup stored and does nothing more. Abort turns on saving, unit
// damage and building damage without asking for their present state.
TEST_F(BeaconsOfArvenorPluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	host->Skip();
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

// Drives the mission so that the fields hold values that can be told apart, then decodes the block
// and compares each field by name.
TEST_F(BeaconsOfArvenorPluginTest, SavedBlockDecodesToTheDrivenState)
{
	StartBeaconPhase();
	const uint32_t first = LaunchWave(90.0f);
	ASSERT_TRUE(host->FireArmed(77, 2));
	host->FireRaw(74, Num("BEACON_KELBAR"), 0);
	host->FireRaw(28, 2, Num("WP_BEACON_OMBRITH_GUARD_1"));
	LaunchWave(55.0f);
	host->FireRaw(74, Num("BEACON_PELFEN"), 0);
	LaunchWave(55.0f);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// The sum of the field table without padding: 18 four-byte entries would not do, as arrays
	// count by element. The block is 86 bytes up to CampBuildingDestroyed, 110 up to
	// GoblinSlave2Id, 117 up to CampDestroyed, and three fields of 4 bytes bring it to 129.
	ASSERT_EQ(saved.block.size(), 129u);

	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	// The bit pattern of 1.0f, the level the host reports for each of the four sounds.
	const uint32_t one = 0x3F800000u;
	std::vector<uint32_t> camp;
	for (const char* building : CampBuildings)
		camp.push_back(Num(building));
	// BeaconFallen and GuardPointReached follow the order of BeaconIds: Strathen, Pelfen, Kelbar.
	// Pelfen and Kelbar fell, giving 0, 1, 1, and Ombrith, Kelbar's point, was reached, giving 0,
	// 0, 1. Three waves raised the scale by 0.05 each.
	const Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"CinematicSoundLevels", {one, one, one, one}},
		{"OrePile1Id", {Num("ORE_PILE_1")}},
		{"OrePile2Id", {Num("ORE_PILE_2")}},
		{"FoodWell1Id", {Num("FOOD_WELL_1")}},
		{"FoodWell2Id", {Num("FOOD_WELL_2")}},
		{"BeaconIds", {Num("BEACON_STRATHEN"), Num("BEACON_PELFEN"), Num("BEACON_KELBAR")}},
		{"BeaconFallen", {0, 1, 1}},
		{"CampBuildingIds", camp},
		{"CampBuildingDestroyed", {1, 1, 1, 1, 1, 1, 1}},
		{"FirstWarPartyId", {first}},
		{"GuardPointReached", {0, 0, 1}},
		{"FirstPartyToStart", {0}},
		{"CaptainId", {CaptainId}},
		{"SlaveMasterId", {MasterId}},
		{"GoblinSlave1Id", {Slave1Id}},
		{"GoblinSlave2Id", {Slave2Id}},
		{"BeaconPhaseStarted", {1}},
		{"Reserved", {0}},
		{"Type4Built", {1}},
		{"Type5Built", {1}},
		{"BothTypesBuilt", {1}},
		{"Victory", {0}},
		{"CampDestroyed", {1}},
		{"WaveScale", {FloatBits(0.3f + 0.05f + 0.05f + 0.05f)}},
		{"WaveCount", {3}},
		{"PendingObjective", {0xFFFFFFFFu}},
	};
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;
}

// Saves right after the third wave, when the timer for the fourth has its full 55 s left, so the
// load has to carry both the block and the pending timer across.
TEST_F(BeaconsOfArvenorPluginTest, SaveFreshLoadSaveIsByteIdenticalAndContinuesOnTheRestoreTimer)
{
	StartBeaconPhase();
	LaunchWave(90.0f);
	ASSERT_TRUE(host->FireArmed(77, 2));
	LaunchWave(55.0f);
	LaunchWave(55.0f);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));

	host->Trace().Clear();
	ASSERT_TRUE(host->RestoreGame(saved));
	// No object name is looked up again.
	Lines load = {"@Load"};
	Add(load, LookUpWaypoints());
	Add(load, Actors());
	Add(load, LockedTypes());
	Add(load, {"SetGameConsoleEvil()", "SetMissionType(10)", "SetCampaignTypeEvil()", "RegisterCountdownGameTimer(13, 0.1)"});
	ExpectExact(Take(), load);

	std::vector<uint8_t> again;
	// Saved before time moves on, so the comparison shows what the load alone restored. This call
	// also leaves the @Save line that heads the next trace.
	ASSERT_TRUE(host->Save(again));
	EXPECT_EQ(again, saved.block);

	host->Advance(0.1f);
	Lines restore = {"@Save", "@Event(0, 13, 0)"};
	Add(restore, Music12());
	ExpectExact(Take(), restore);

	// The fourth wave follows 55 s after the third, on the restored timer.
	host->Advance(55.0f);
	const Lines calls = TakeCalls();
	EXPECT_EQ(CountPrefix(calls, "CreateAssaultWarParty(2, "), 1u);
	EXPECT_EQ(SavedNow(SavedFields)["WaveCount"], std::vector<uint32_t>{4});
}

// A refused version and a cut block both make the restore fail, and nothing may follow the @Load
// line. After a cut, fields that were complete hold the saved values and the rest hold what a
// fresh plug-in would save.
TEST_F(BeaconsOfArvenorPluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartBeaconPhase();
	LaunchWave(90.0f);
	host->FireRaw(74, Num("BEACON_KELBAR"), 0);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	Decoded driven;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, driven));

	// A plug-in that has not run setup supplies the values expected for the fields behind a cut.
	std::vector<uint8_t> fresh;
	StartHost();
	ASSERT_TRUE(host->Save(fresh));
	Decoded untouched;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, fresh, untouched));

	for (uint32_t version : {0u, 2u})
	{
		SCOPED_TRACE(version);
		std::vector<uint8_t> block = saved.block;
		// Changes the low byte of the version, which is the first field of the block; a valid
		// block has 1 there.
		block[0] = uint8_t(version);
		host->Trace().Clear();
		EXPECT_FALSE(host->RestoreGame(saved, block));
		// A successful load arms timer 13 at 0.1 s. Waiting 0.2 s would bring it into the trace,
		// so the lone @Load line shows that it was not armed.
		host->Advance(0.2f);
		ExpectExact(Take(), {"@Load"});
	}

	const std::vector<size_t> ends = SavedFieldEnds(SavedFields);
	struct Cut
	{
		size_t fields; // whole fields before the cut, the version included
		size_t extra; // bytes of the next field
	};
	// The cuts fall inside arrays, inside single numbers and exactly between fields. Cut{7, 2}
	// leaves two of the three BeaconFallen bytes, and the whole array must then count as missing.
	for (const Cut cut : {Cut{0, 0}, Cut{1, 3}, Cut{7, 2}, Cut{8, 2}, Cut{9, 6}, Cut{10, 3}, Cut{11, 0}, Cut{24, 2}, Cut{25, 3},
			 Cut{26, 0}, Cut{26, 3}})
	{
		// For Cut{9, 6} the ninth field ends at byte 79, so the block keeps 85 bytes. Zero fields
		// are treated apart because ends has no entry before the first.
		const size_t size = (cut.fields == 0 ? 0 : ends[cut.fields - 1]) + cut.extra;
		SCOPED_TRACE(testing::Message() << cut.fields << " fields and " << cut.extra << " bytes");
		host->Trace().Clear();
		EXPECT_FALSE(host->RestoreGame(saved, TruncateBlock(saved.block, size)));
		host->Advance(0.2f);
		ExpectExact(Take(), {"@Load"});

		std::vector<uint8_t> after;
		ASSERT_TRUE(host->Save(after));
		host->Trace().Clear();
		Decoded fields;
		ASSERT_TRUE(DecodeSavedBlock(SavedFields, after, fields));
		// Starts behind the version, which is not part of the state being compared.
		for (size_t i = 1; i < std::size(SavedFields); ++i)
		{
			const char* name = SavedFields[i].name;
			EXPECT_EQ(fields[name], i < cut.fields ? driven[name] : untouched[name]) << name;
		}
	}
}

// Sends each code from 0 to 110 with all pairs of 21 numbers, 441 pairs per code. It has no
// expectation of its own on the calls made: the plug-in has to get through ids that do not exist,
// extreme values and events out of order.
TEST_F(BeaconsOfArvenorPluginTest, HostileEventsRunClean)
{
	StartBeaconPhase();
	const uint32_t party = LaunchWave(90.0f);
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 4, 5, 7, 11, 12, 13, 99, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu,
		0xFFFFFFFFu, CaptainId, party};
	for (const char* name : {"BEACON_STRATHEN", "BEACON_KELBAR", "TOWER_3", "WP_BEACON_OMBRITH_GUARD_1"})
		numbers.push_back(Num(name));
	for (int code = 0; code <= 110; ++code)
	{
		for (uint32_t p1 : numbers)
			for (uint32_t p2 : numbers)
				host->FireRaw(code, p1, p2);
		// Emptied after each code, since the trace would otherwise grow over tens of thousands of
		// events.
		host->Trace().Clear();
	}
	// Lets the timers armed by those events run out in the state they left behind.
	host->Advance(600.0f);
	host->Trace().Clear();
}

} // namespace
