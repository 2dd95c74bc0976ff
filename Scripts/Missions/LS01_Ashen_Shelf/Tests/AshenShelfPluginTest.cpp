// Light-side mission 1 in the script host, against its world-name fixture. Expected traces are
// written out from the mission's description, not from the plug-in's code.
#include "L_Startup.h"
#include "MissionPluginTestSupport.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <cfloat>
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

// Created units get ids from 1000: the hero (opening), the orc boss, then the 18 patrol units.
constexpr uint32_t HeroId = 1000;
// The boss is the second unit created, because ExpectedArmMissionEvents spawns it before the
// patrols. Moving that spawn in the plug-in shifts this id and the patrol ids after it.
constexpr uint32_t BossId = 1001;
constexpr uint32_t FirstPatrolId = 1002;
// 1002 plus the 18 patrol units (3 + 5 + 5 + 5) gives 1020, so the ending's hero gets the first id
// after the last patrol unit, 1019.
constexpr uint32_t FirstEndingId = 1020;

// The order counts: WaypointLookUps turns this list into the look-up block expected both at Setup
// and after a load. The saved block has no waypoint fields, so the plug-in has to look these names
// up again on load.
const char* const Waypoints[] = {"WP_RETREAT_00", "WP_TOWER_00", "WP_TOWER_01", "WP_ORC_BOSS", "WP_BOULDER_00",
	"WP_BOULDER_01", "WP_BOULDER_02", "WP_BOULDER_03", "WP_BOULDER_04", "WP_AMBUSH_00", "WP_FINAL_ATTACK",
	"WP_ORCMOUND_00", "WP_ORCMOUND_01", "WP_ORCMOUND_02", "WP_ORCMOUND_03", "WP_PATROL_00", "WP_PATROL_01",
	"WP_PATROL_02", "WP_PATROL_03", "WP_PATROL_04", "WP_PATROL_05", "WP_PATROL_06", "WP_PATROL_07", "WP_GUARDROCK",
	"WP_GUARDROCK2", "WP_BOMBARD", "WP_DORRAK", "Script Waypoint 0", "WP_SIEGE"};
// Looked up during Setup only. After a load these ids come from the saved block instead, so the
// load trace has no GetObjectID calls. The boulders and the ORC_ and OBOW_ units are not listed,
// since they are looked up when the mission events are armed.
const char* const SetupObjects[] = {"ORCSLASH_00", "ORCSLASH_01", "ORCBOW_00", "GOBSPEAR_00", "GOBSPEAR_01",
	"GOBSPEAR_02", "DWARF_AXE_00", "DWARF_AXE_01", "DWARF_AXE_02", "ASWORDS_00", "ASWORDS_01", "TOWER_00",
	"ORCMOUND_00", "ORCMOUND_01", "ORCMOUND_02", "ORCMOUND_03", "KEEP_00", "SLAUGHTERHOUSE", "HOVEL", "PLACEOFPOWER"};
// The order in which purchases are queried and learned triggers armed at the end of the opening.
// Type 10 is not in the list; its hint comes from reaching WP_SIEGE.
const uint32_t BattleGearHintOrder[] = {5, 34, 13, 20, 37, 38, 21, 35, 39, 29, 36, 8, 30, 47, 18, 46, 12, 7, 50, 0, 6,
	19, 27, 45, 25, 44, 41, 15, 43, 42, 40};

// The saved block's fields in order, with their element count and width: the mission's state
// table transcribed on its own, to decode what the plug-in writes.
const SavedField SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"orcSlasherUnit", 2, 4},
	{"orcBowmanUnit", 1, 4},
	{"goblinSpearUnit", 3, 4},
	{"heroUnit", 1, 4},
	{"dwarfAxeUnit", 3, 4},
	{"swordUnit", 2, 4},
	{"towerBuilding", 1, 4},
	{"orcMoundBuilding", 4, 4},
	{"boulderLinePlayed", 1, 1},
	{"bossKilled", 1, 1},
	{"orcMoundDestroyed", 4, 1},
	{"bossUnit", 1, 4},
	{"placeOfPowerObject", 1, 4},
	{"keepBuilding", 1, 4},
	{"slaughterhouseBuilding", 1, 4},
	{"hovelBuilding", 1, 4},
	{"hovelDestroyed", 1, 1},
	{"slaughterhouseDestroyed", 1, 1},
	{"keepDestroyed", 1, 1},
	{"allBuilt", 1, 1},
	{"built22", 1, 1},
	{"boulderObject", 5, 4},
	{"bouldersMoved", 1, 4},
	{"PendingObjective", 1, 4},
	{"built15", 1, 1},
	{"built18", 1, 1},
	{"built23", 1, 1},
	{"built29", 1, 1},
	{"built21", 1, 1},
	{"type8SelectedAt", 1, 4},
	{"type9SelectedAt", 1, 4},
};
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// Holds the pieces of expected traces that several tests share. Methods that need ids from the
// name fixture are const members that go through Id(); those that only format their arguments are
// static.
class AshenShelfPluginTest : public MissionPluginTest
{
protected:
	// The first macro supplies the world-name fixture that Id() and IdOf() resolve against, the
	// second the plug-in under test.
	AshenShelfPluginTest()
		: MissionPluginTest(ASHEN_SHELF_FIXTURE, ASHEN_SHELF_PLUGIN)
	{
	}

	// A fresh mission 12 s into play, past the opening's early hint timers (the next falls due
	// at 150 s), with an empty trace.
	void StartMission()
	{
		// A new host for each call, so a test that calls StartMission several times begins from
		// clean mission flags and from created-unit ids at 1000 again.
		StartHost();
		host->Setup();
		// Setup arms timer 0 for 0.1 s, and that timer runs the whole opening, which creates the
		// units and arms the triggers that FireArmed needs.
		host->Advance(0.1f);
		// Lets timers 4, 11 and 10 (due at 1.1, 5 and 10 s) fire now, so their music and hint
		// calls cannot slip into a test's trace.
		host->Advance(12.0f);
		host->Trace().Clear();
	}

	// Pieces of expected traces.
	Lines LookUpWaypoints() const { return WaypointLookUps(Waypoints); }
	// Expected in both the Setup and the load trace: none of these restrictions has a field in the
	// saved block, so they must be applied again after a load. For buildings 13 and 29, unit type
	// 39 is taken out and 38 put in at index 0.
	static Lines LockedTypes()
	{
		return {"UnitSetTypeEnabled(12, false)", "UnitSetTypeEnabled(39, false)", "UnitSetTypeEnabled(38, true)",
			"BuildingRemoveUnit(13, 39)", "BuildingAddUnitToIndex(13, 38, 0)", "BuildingRemoveUnit(29, 39)",
			"BuildingAddUnitToIndex(29, 38, 0)", "EnableBuildingTypeGood(16, false)",
			"EnableBuildingTypeGood(24, false)", "EnableBuildingTypeGood(34, false)", "UnitSetTypeEnabled(14, false)",
			"UnitSetTypeEnabled(16, false)", "UnitEnableBattleGearType(45, false)", "EnableTechnique(12, false)",
			"EnableTechnique(32, false)", "EnableTechnique(10, false)", "EnableTechnique(2, false)",
			"EnableTechnique(8, false)"};
	}
	// Like the locked types, actor loading is not saved and is expected again on load, but there
	// it comes before LockedTypes instead of after it.
	static Lines Actors()
	{
		return {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(14)", "DialogueLoadActor(23)"};
	}
	// One spoken line of the cinematics and the half-second pause after it. The text after the
	// arrow is what the host returned; it reads 2000 even for calls that pass 8000, so it does not
	// echo the argument.
	static Lines Line(uint32_t line)
	{
		return {"DialoguePlayLine(14, " + std::to_string(line) + ", true, 2000, -1, -1, -1, true) -> 2000",
			"WaitSystemTime(0.5)"};
	}
	static std::string Camera(const std::string& name)
	{
		return "CameraMoveToCamWaypoint(" + Quote(name) + ", 0.0, true, true)";
	}
	// Both arguments are ids already turned to text, so callers pass Id(name) for fixture objects
	// and Str(id) for created units, not bare names.
	static std::string Move(const std::string& unit, const std::string& waypoint)
	{
		return "UnitMoveWaypoint(" + unit + ", " + waypoint + ", true, false, false, true)";
	}
	// The unit is a parameter because two different heroes speak: 1000 in the opening and 1020,
	// created anew, in the ending.
	static Lines PortraitIn(uint32_t hero)
	{
		return {"DialogueFadeLeftPortraitBackgroundToAlpha(250, 1.0, false, 0)",
			"DialogueSetLeftPortraitActor(14, " + std::to_string(hero) + ")",
			"DialogueFadeLeftPortraitUnitToAlpha(500, 1.0, false, 0)"};
	}
	static Lines PortraitOut()
	{
		return {"DialogueFadeLeftPortraitBackgroundToAlpha(500, 0.0, false, 0)",
			"DialogueFadeLeftPortraitUnitToAlpha(500, 0.0, false, 0)"};
	}
	// The four & values are written back by the host as 1.0. They end up in CinematicSoundLevels
	// in the saved block and are passed to CinematicRestoreSound when timer 4 fires.
	static std::string PrepareSound()
	{
		return "CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.4, 0.2, 1.0, 0.8, 0.4)";
	}
	// The normal mission music, expected in two places: at the end of timer 4 after the opening,
	// and on timer 5 after a load.
	static Lines Music9() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(9)", "MusicStartMusic()"}; }
	// Saving is off while the two lines play and comes back on only after EndGame. An abort in
	// between would leave it off, which is why the Abort trace includes EnableSaveLoad(true).
	static Lines Defeat()
	{
		return {"EnableSaveLoad(false)", "DialoguePlayLine(23, 1000, true, 2000, -1, -1, -1, true) -> 2000",
			"WaitGameTime(0.4)", "DialoguePlayLine(23, 1010, true, 0, -1, -1, -1, true) -> 2000", "EndGame(false)",
			"EnableSaveLoad(true)"};
	}

	std::vector<std::string> Axes() const { return {Id("DWARF_AXE_00"), Id("DWARF_AXE_01"), Id("DWARF_AXE_02")}; }
	std::vector<std::string> Swords() const { return {Id("ASWORDS_00"), Id("ASWORDS_01")}; }
	// The opening orders these six against the tower and then to the retreat waypoint, both times
	// in this order.
	std::vector<std::string> Attackers() const
	{
		return {Id("ORCSLASH_00"), Id("ORCSLASH_01"), Id("ORCBOW_00"), Id("GOBSPEAR_00"), Id("GOBSPEAR_01"),
			Id("GOBSPEAR_02")};
	}
	// Each of the band's five with its type: axes 9, swords 8.
	template <typename Make>
	void ForBand(Lines& lines, Make make) const
	{
		// Axes before swords is the order of each band-wide step in the opening, and the ending
		// creates its units in the same order.
		for (const std::string& unit : Axes())
			lines.push_back(make(unit, "9"));
		for (const std::string& unit : Swords())
			lines.push_back(make(unit, "8"));
	}

	// The full Setup trace. It ends by arming timer 0, so objectives, mission triggers and created
	// units belong to the opening and must not show up here.
	Lines ExpectedSetup() const
	{
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)", "EnableAIBuilding(1, false)",
			"EnableAITraining(1, false)", "EnableAIFighting(1, false)", "EnableAIHarvesting(1, false)",
			"EnableAIFreeUnitDefense(1, false)", "FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)"};
		Add(lines, LookUpWaypoints());
		Add(lines, LockedTypes());
		// The id after & is the value the host wrote back through the out parameter, so a name
		// missing from the fixture shows up as a mismatch here.
		for (const char* name : SetupObjects)
			lines.push_back("GetObjectID(" + Quote(name) + ", &" + Id(name) + ")");
		Add(lines,
			{
				"ResourceSetFood(0, 150)",
				"ResourceSetOre(0, 250)",
				"SetAllianceOn(1, 2)",
				"SetAllianceOn(2, 1)",
				"SetMaxUnits(1, 50)",
				"ResourceSetFood(1, 200)",
				"ResourceSetOre(1, 200)",
				"SetGameConsoleGood()",
				"SetMissionType(4)",
				"SetCampaignTypeGood()",
				"SetScriptStatus(-1)",
				"EnableFogOfWar()",
				"SetPlayerTechLevel(0, 2)",
			});
		Add(lines, Actors());
		Add(lines, {"EnableSky()", "SetSkyTexture(2848, 1956)", "PlayerSetNameAsProfileName(0)", "PlayerSetName(1, 1230)", "PlayerContributeScoreToAnotherPlayer(2, 1)", "RegisterCountdownGameTimer(0, 0.1)", "EnableShroud(true)"});
		return lines;
	}

	// The part of the opening between the fade-out and GameCameraMoveToUnit. ExpectedOpening
	// splices it in between its own preparation and clean-up steps.
	Lines ExpectedOpeningCinematic() const
	{
		const std::string hero = Str(HeroId);
		const std::string tower = Id("TOWER_00");
		Lines lines = {PrepareSound(), "MusicClearPlaylist()", "MusicAddToPlaylist(49)", "MusicAddToPlaylist(9)",
			"MusicStartMusic()", "CameraEnable()", Camera("CWP_OPENING_CINEMATIC"),
			"BuildingSetHealthPct(" + tower + ", 80)"};
		for (const std::string& unit : Attackers())
			lines.push_back("UnitAttackBuilding(" + unit + ", " + tower + ", false)");
		// The tower's health is set by script, not left to the attack: 80 before the cinematic
		// begins, then 50 after 4 s and 10 after 8 s. ExpectedOpening finally sets it to 0.
		Add(lines, {"CinematicBegin(1.0, true)", "BuildingEnableGlobalBuildingDamage(true)", "WaitGameTime(4.0)", "BuildingSetHealthPct(" + tower + ", 50)", "WaitGameTime(4.0)", "BuildingSetHealthPct(" + tower + ", 10)", "WaitGameTime(3.5)"});
		for (const std::string& unit : Attackers())
			lines.push_back(Move(unit, Id("WP_RETREAT_00")));
		lines.push_back("WaitGameTime(5.0)");
		// ExpectedOpening morphs the band with a last argument of 2 before the cinematic; here the
		// same types are applied with 0, after the attackers have been sent away.
		ForBand(lines, [](const std::string& unit, const char* type)
			{ return "UnitMorphUnit(" + unit + ", " + type + ", 0)"; });
		// The first unit the mission creates, so it gets id 1000. The portrait, facing and
		// objective steps that follow depend on that id.
		lines.push_back("UnitCreate(15, 0, &" + hero + ", " + Id("WP_DORRAK") + ", true)");
		lines.push_back(Move(hero, Id("WP_TOWER_00")));
		// The hero goes to WP_TOWER_00 and the band to WP_TOWER_01, so the two groups do not share
		// a destination.
		ForBand(lines, [this](const std::string& unit, const char*)
			{ return Move(unit, Id("WP_TOWER_01")); });
		lines.push_back("WaitGameTime(4.0)");
		// The whole band turns to the hero, the first axe dwarf first; nobody is sent to the hero's
		// id as if it were a waypoint.
		ForBand(lines, [&](const std::string& unit, const char*)
			{ return "UnitFaceUnit(" + unit + ", " + hero + ", true)"; });
		Add(lines, PortraitIn(HeroId));
		Add(lines, Line(1000));
		lines.push_back(Camera("CWP_BOULDER_00"));
		Add(lines, Line(1005));
		lines.push_back(Camera("CWP_BOULDER_01"));
		Add(lines, Line(1010));
		lines.push_back(Camera("CWP_OPENING_CINEMATIC"));
		Add(lines, Line(1020));
		lines.push_back("UnitFaceWaypoint(" + hero + ", " + Id("WP_TOWER_01") + ", true)");
		Add(lines, Line(1030));
		Add(lines, PortraitOut());
		lines.push_back("CinematicEnd(1.0)");
		return lines;
	}

	// The complete trace of timer 0: preparation, cinematic, objectives, resetting the actors for
	// play, then arming the triggers. All of it happens inside one event, so it has a single
	// @Event line at the top.
	Lines ExpectedOpening() const
	{
		const std::string hero = Str(HeroId);
		Lines lines = {"@Event(0, 0, 0)", "CinematicFadeOutBeforeCinematic(1.0)"};
		ForBand(lines, [](const std::string& unit, const char* type)
			{ return "UnitMorphUnit(" + unit + ", " + type + ", 2)"; });
		ForBand(lines, [](const std::string& unit, const char*)
			{ return "UnitStandGround(" + unit + ", false, false)"; });
		// Players 0 and 2 are neutral to each other for the length of the cinematic. The matching
		// SetPlayerNeutralOff pair must follow, or they would stay neutral in play.
		Add(lines, {"SetPlayerNeutralOn(2, 0)", "SetPlayerNeutralOn(0, 2)"});
		Add(lines, ExpectedOpeningCinematic());
		lines.push_back("GameCameraMoveToUnit(" + hero + ")");
		// Objectives.
		Add(lines,
			{
				"AddNewMainObjective(1096, false)",
				"AddNewChildObjective(1096, 1241, false)",
				"SetObjectiveDescriptionID(1241, 1242)",
				"AddNewChildObjective(1096, 1243, false)",
				"SetObjectiveDescriptionID(1243, 1244)",
				"AddNewChildObjective(1096, 1097, false)",
				"AddNewChildObjective(1096, 1265, false)",
				"AddNewChildObjective(1096, 1266, false)",
				"SetObjectiveDescriptionID(1266, 1267)",
				"AddNewChildObjective(1096, 1291, false)",
				"AddNewMainObjective(739, false)",
				"SetObjectiveType(739, 0)",
				"SetObjectiveWaypoint(739, " + Id("WP_ORC_BOSS") + ")",
				"AddNewMainObjective(741, false)",
				"SetObjectiveDescriptionID(741, 742)",
				"AddNewMainObjective(982, false)",
				"SetObjectiveDescriptionID(982, 983)",
				"AddMinimapMarker(" + Id("WP_BOULDER_01") + ", 1)",
				"AddMinimapMarker(" + Id("WP_BOULDER_03") + ", 1)",
			});
		// Hero and band are morphed once more with 0 and set to 100 health after the cinematic, so
		// play starts from a fixed state whatever happened to them during the scene.
		lines.push_back("UnitMorphUnit(" + hero + ", 15, 0)");
		ForBand(lines, [](const std::string& unit, const char* type)
			{ return "UnitMorphUnit(" + unit + ", " + type + ", 0)"; });
		lines.push_back("UnitSetHealth(" + hero + ", 100)");
		ForBand(lines, [](const std::string& unit, const char*)
			{ return "UnitSetHealth(" + unit + ", 100)"; });
		// The two ORCSLASH units are removed, while the other four attackers are placed at
		// WP_RETREAT_00 and stay in the mission.
		Add(lines, {"SetPlayerNeutralOff(2, 0)", "SetPlayerNeutralOff(0, 2)", "UnitAddToGlobalHeroPortrait(" + hero + ")", "UnitDelete(" + Id("ORCSLASH_00") + ")", "UnitDelete(" + Id("ORCSLASH_01") + ")"});
		for (const char* unit : {"ORCBOW_00", "GOBSPEAR_00", "GOBSPEAR_01", "GOBSPEAR_02"})
			lines.push_back("UnitSetWaypoint(" + Id(unit) + ", " + Id("WP_RETREAT_00") + ", true)");
		lines.push_back("BuildingSetHealthPct(" + Id("TOWER_00") + ", 0)");
		lines.push_back("UnitSetWaypoint(" + hero + ", " + Id("Script Waypoint 0") + ", true)");
		// UnitSetWaypoint, not a move order: the band is put beside the hero at Script Waypoint 0
		// before the camera scrolls there and the picture fades in.
		ForBand(lines, [this](const std::string& unit, const char*)
			{ return "UnitSetWaypoint(" + unit + ", " + Id("Script Waypoint 0") + ", true)"; });
		// Timer 4 is armed before the mission triggers. Its 1.1 s delay puts the objectives screen
		// and the music change after the one-second fade-in.
		Add(lines, {"GameCameraScrollToUnit(" + hero + ", 0.0)", "CinematicFadeInAfterCinematic(1.0)", "RegisterCountdownGameTimer(4, 1.1)"});
		Add(lines, ExpectedArmMissionEvents());
		return lines;
	}

	// The last part of the opening. Its order is significant beyond the trace itself: units are
	// numbered in order of creation, and the tests that call FireArmed without parameters rely on
	// the order of registration.
	Lines ExpectedArmMissionEvents() const
	{
		Lines lines;
		// All seven report their destruction, but only five count as the camp: mounds 00 and 01,
		// the keep, the hovel and the slaughterhouse. Mounds 02 and 03 do not complete objective
		// 739.
		for (const char* building : {"ORCMOUND_00", "ORCMOUND_01", "ORCMOUND_02", "ORCMOUND_03", "KEEP_00", "HOVEL",
				 "SLAUGHTERHOUSE"})
			lines.push_back("RegisterBuildingKilled(" + Id(building) + ")");
		for (int i = 0; i < 5; ++i)
			lines.push_back("RegisterPlayerNearWaypoint(0, " + Id("WP_BOULDER_0" + std::to_string(i)) + ", 10)");
		// The boss has to be created before its kill trigger is registered, since the trigger
		// needs the new id 1001. RegisterEverythingDead for player 0 is the defeat trigger.
		Add(lines, {"UnitCreateWithScale(76, 1, &" + Str(BossId) + ", " + Id("WP_ORC_BOSS") + ", 1.25, false)", "RegisterUnitKilled(" + Str(BossId) + ")", "RegisterEverythingDead(0)"});
		struct Patrol
		{
			const char* start;
			const char* farEnd;
			std::vector<int> types;
		};
		// One row per route, with the unit types in order of creation. Changing the number of
		// units in a row moves FirstEndingId.
		const Patrol patrols[] = {
			{"WP_PATROL_00", "WP_PATROL_01", {21, 21, 50}},
			{"WP_PATROL_02", "WP_PATROL_03", {21, 21, 22, 22, 50}},
			{"WP_PATROL_04", "WP_PATROL_05", {21, 21, 22, 22, 50}},
			{"WP_PATROL_06", "WP_PATROL_07", {21, 21, 22, 22, 50}},
		};
		// Runs on across the routes: the first gets 1002 to 1004, then 1005 to 1009, 1010 to 1014
		// and 1015 to 1019.
		uint32_t unit = FirstPatrolId;
		for (const Patrol& patrol : patrols)
		{
			for (int type : patrol.types)
			{
				const std::string id = Str(unit++);
				lines.push_back("UnitCreate(" + std::to_string(type) + ", 1, &" + id + ", " + Id(patrol.start) + ", true)");
				// A route is two orders, out to the far end and back to the start. Only the return
				// leg has true as its fourth argument.
				lines.push_back("UnitPatrolToWaypoint(" + id + ", " + Id(patrol.farEnd) + ", false, false, false)");
				lines.push_back("UnitPatrolToWaypoint(" + id + ", " + Id(patrol.start) + ", false, true, false)");
			}
		}
		Add(lines, {"EnableAIFighting(2, true)", "RegisterPlayerGainedPlaceOfPowerAtObject(0, " + Id("PLACEOFPOWER") + ")"});
		for (int orc : {80, 81, 82, 83, 93, 94, 95, 96, 97, 98, 99})
		{
			const std::string name = "ORC_" + std::to_string(orc);
			lines.push_back("GetObjectID(" + Quote(name) + ", &" + Id(name) + ")");
			// Orcs 80 to 83 guard WP_GUARDROCK and 93 to 99 guard WP_GUARDROCK2; comparing with 90
			// separates the two number ranges.
			lines.push_back("UnitGuardWaypoint(" + Id(name) + ", " + Id(orc < 90 ? "WP_GUARDROCK" : "WP_GUARDROCK2") +
				", false, false)");
		}
		for (int i = 0; i < 5; ++i)
		{
			const std::string name = "BOULDER_" + std::to_string(i);
			lines.push_back("GetObjectID(" + Quote(name) + ", &" + Id(name) + ")");
			// Movement is watched on the boulder objects, reported as event 83, separately from
			// the waypoint triggers above, which report the player's approach as event 28.
			lines.push_back("RegisterObjectMoving(" + Id(name) + ")");
		}
		for (int i = 0; i < 3; ++i)
		{
			const std::string name = "OBOW_" + std::to_string(i);
			lines.push_back("GetObjectID(" + Quote(name) + ", &" + Id(name) + ")");
			lines.push_back("UnitBombardWaypoint(" + Id(name) + ", " + Id("WP_BOMBARD") + ", 25.0, true, false)");
		}
		// This order pairs with the objectives 1097, 1241, 1243, 1265, 1266 and 1291. The victory
		// test fires the triggers one by one and expects the objectives in just that sequence.
		for (int type : {22, 15, 18, 23, 29, 21})
			lines.push_back("RegisterNumBuildingsBuilt(0, 1, " + std::to_string(type) + ")");
		// Registration order is not firing order for the timers here: 11 is due at 5 s, 10 at 10
		// s, 12 at 150 s and 7 at 240 s.
		Add(lines,
			{
				"RegisterObjectInLOS(" + Id("BOULDER_3") + ", 0)",
				"RegisterObjectInLOS(" + Id("BOULDER_0") + ", 0)",
				"RegisterTotalFatePoints(0, 2, 4)",
				"RegisterTotalFatePoints(0, 3, 4)",
				"RegisterPopulationReached(0, 31, 4)",
				"RegisterUnitKilled(" + Str(HeroId) + ")",
				"RegisterCountdownGameTimer(7, 240.0)",
				"RegisterUnitTypeSelected(9, 0)",
				"RegisterUnitTypeSelected(8, 0)",
				"RegisterCountdownGameTimer(10, 10.0)",
				"RegisterCountdownGameTimer(11, 5.0)",
				"RegisterCountdownGameTimer(12, 150.0)",
				"RegisterPlayerNearWaypoint(0, " + Id("WP_SIEGE") + ", 17)",
			});
		// The host answers false to each purchase query, so each of the 31 types is expected to
		// get its learned trigger straight after its query.
		for (uint32_t type : BattleGearHintOrder)
		{
			lines.push_back("PlayerHasPlayerPurchasedBattleGear(0, " + std::to_string(type) + ") -> false");
			lines.push_back("RegisterBattleGearLearned(0, " + std::to_string(type) + ")");
		}
		return lines;
	}

	// Used for the boulder event once the boulder's health has been read. Unlike the opening and
	// the ending, it begins and ends without a fade.
	Lines BoulderCinematic(const std::string& camera) const
	{
		return {"CameraEnable()", Camera(camera), "CinematicBeginWithoutFade(true)", "UnitEnableGlobalUnitDamage(true)",
			"BuildingEnableGlobalBuildingDamage(true)", "WaitGameTime(5.0)", "CinematicEndWithoutFade()"};
	}
};

TEST_F(AshenShelfPluginTest, SetupLooksUpEveryNameAndArmsOnlyTheStartTimer)
{
	host->Setup();
	ExpectExact(Take(), ExpectedSetup());
	ASSERT_EQ(host->Triggers().Pending().size(), 1u);
	// Just short of the 0.1 s delay. The empty trace shows that nothing runs early and also that
	// Take emptied what it returned before.
	host->Advance(0.09f);
	ExpectExact(Take(), {});
}

TEST_F(AshenShelfPluginTest, OpeningRunsAfterATenthOfASecondThenHighlightsTheMainObjective)
{
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening());

	// Exactly timer 4's delay. The sound levels passed to CinematicRestoreSound are the four that
	// CinematicPrepareSound handed back during the opening.
	host->Advance(1.1f);
	Lines resume = {"@Event(0, 4, 0)", "SetCurrentHighlightedObjective(1096)", "PopObjectivesScreen()",
		"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music9());
	ExpectExact(Take(), resume);
}

TEST_F(AshenShelfPluginTest, HintTimersFollowTheOpening)
{
	host->Setup();
	host->Advance(0.1f);
	host->Trace().Clear();
	// As long as the longest timer, number 7; a shorter step would miss hint 1264. The list below
	// is in order of due time, not of registration.
	host->Advance(240.0f);
	ExpectInOrder(Take(), {"@Event(0, 4, 0)", "@Event(0, 11, 0)", "AddHintText(1308)", "@Event(0, 10, 0)", "AddNewUnitHint(15)", "@Event(0, 12, 0)", "AddHintText(1309)", "@Event(0, 7, 0)", "AddHintText(1264)"});
}

// Table test with one fresh mission per row, so a row sees the handler's first reaction and no
// flag set by another row. Code, parameters and expected calls are given directly, whether or not
// such a trigger was armed.
TEST_F(AshenShelfPluginTest, EachRowOfTheEventTable)
{
	struct Case
	{
		const char* name;
		int code;
		std::string p1, p2; // names resolved through the fixture, or numbers
		Lines calls;
		const char* respondTrueTo = nullptr; // a method that answers true in this case
	};
	// The table needs a running host while it is being built, because Id() and GameTimeMs() are
	// evaluated there. The time in the type 9 row stays valid because StartMission advances by the
	// same steps for each row.
	StartMission();
	auto n = [](uint32_t value)
	{ return std::to_string(value); };
	const std::string sound = "SoundPlaySound(92, 1.0, 0.0) -> 7";
	const Case cases[] = {
		{"5 the orc boss killed", 5, n(BossId), "0", {"MarkObjectiveAsComplete(741)"}},
		{"5 the hero killed", 5, n(HeroId), "0", {"RegisterCountdownGameTimer(9, 5.0)"}},
		{"5 another unit", 5, "ORC_80", "0", {}},
		{"13 orc mound 0 (camp still standing)", 13, "ORCMOUND_00", "0", {}},
		{"13 orc mound 2 only sets its flag", 13, "ORCMOUND_02", "0", {}},
		{"13 the hovel", 13, "HOVEL", "0", {}},
		{"13 a building the mission does not know", 13, "TOWER_00", "0", {}},
		{"19 type 9 first", 19, "9", "0", {"GetGameTime() -> " + n(uint32_t(host->GameTimeMs())), "AddNewUnitHint(9)"}},
		{"19 another type", 19, "15", "0", {}},
		{"24 player 1", 24, "1", "0", {}},
		{"24 player 0", 24, "0", "0", Defeat()},
		{"27 type 23 of player 0", 27, "0", "23", {"MarkObjectiveAsComplete(1265)", "AddHintText(1261)"}},
		{"27 type 15 of player 0", 27, "0", "15", {"MarkObjectiveAsComplete(1241)"}},
		{"27 another player", 27, "1", "22", {}},
		{"27 another type", 27, "0", "99", {}},
		{"28 a boulder waypoint with the hero alive", 28, "0", "WP_BOULDER_02",
			{"UnitGetNumUnitsOfType(15, 0, &1)", "DialoguePlayLine(14, 1035, false, 8000, -1, -1, -1, true) -> 2000",
				"RegisterCountdownGameTimer(3, 2.4)"}},
		{"28 the siege waypoint", 28, "0", "WP_SIEGE", {"AddNewBattleGearHint(10)"}},
		{"28 another player", 28, "2", "WP_SIEGE", {}},
		{"67 the place of power", 67, "0", "PLACEOFPOWER",
			{"DialoguePlayLine(14, 1040, false, 6000, -1, -1, -1, true) -> 2000"}},
		{"67 another object", 67, "0", "BOULDER_1", {}},
		{"73 not yet in sight: armed again", 73, "BOULDER_3", "0",
			{"PlayerIsObjectInLOS(0, " + Id("BOULDER_3") + ") -> false",
				"RegisterObjectInLOS(" + Id("BOULDER_3") + ", 0)"}},
		{"73 boulder 0 in sight", 73, "BOULDER_0", "0",
			{"PlayerIsObjectInLOS(0, " + Id("BOULDER_0") + ") -> true",
				"RemoveMinimapMarker(" + Id("WP_BOULDER_01") + ", 1)"},
			"PlayerIsObjectInLOS"},
		{"73 boulder 3 in sight", 73, "BOULDER_3", "0",
			{"PlayerIsObjectInLOS(0, " + Id("BOULDER_3") + ") -> true",
				"RemoveMinimapMarker(" + Id("WP_BOULDER_03") + ", 1)"},
			"PlayerIsObjectInLOS"},
		{"73 another object in sight", 73, "BOULDER_1", "0", {"PlayerIsObjectInLOS(0, " + Id("BOULDER_1") + ") -> true"},
			"PlayerIsObjectInLOS"},
		{"76 player 0", 76, "0", "13", {"AddNewBattleGearHint(13)"}},
		{"76 player 1", 76, "1", "13", {}},
		{"78 population 31", 78, "0", "31", {"AddHintText(1245)"}},
		{"78 another count", 78, "0", "30", {}},
		{"80 two fate points", 80, "0", "2", {"AddHintText(1246)"}},
		{"80 three fate points", 80, "0", "3", {"AddHintText(1259)"}},
		{"80 another player", 80, "1", "3", {}},
		{"83 boulder 2", 83, "BOULDER_2", "0",
			[&]
			{
				// The health after & is the value the host wrote back; 0.0 counts as readable, so
				// the cinematic follows. Only the FLT_MAX answer used in BoulderEdgeCases
				// suppresses it.
				Lines lines = {sound, "ObjectGetHealth(" + Id("BOULDER_2") + ", &0.0)"};
				Add(lines, BoulderCinematic("CWP_BOULDER_2"));
				return lines;
			}()},
		{"83 boulder 4 shows the third boulder's camera", 83, "BOULDER_4", "0",
			[&]
			{
				Lines lines = {sound, "ObjectGetHealth(" + Id("BOULDER_4") + ", &0.0)"};
				Add(lines, BoulderCinematic("CWP_BOULDER_3"));
				return lines;
			}()},
		{"83 no boulder", 83, "PLACEOFPOWER", "0", {sound}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission();
		// The sound call answers 7, which is the value at the end of the expected sound string.
		host->Respond("SoundPlaySound", {7});
		if (c.respondTrueTo)
			host->Respond(c.respondTrueTo, {1});
		auto number = [this](const std::string& value)
		{
			// The fixture is tried first, and text it does not know is parsed as a number. A
			// misspelled name therefore makes std::stoul throw rather than passing as id 0.
			const uint32_t id = host->World().IdOf(value);
			return id != ScriptWorld::None ? id : uint32_t(std::stoul(value));
		};
		host->FireRaw(c.code, number(c.p1), number(c.p2));
		// TakeCalls leaves out the @Event marker that Take keeps, so rows list only the calls a
		// handler makes.
		ExpectExact(TakeCalls(), c.calls);
	}
}

// Event code 0 carries the timer number in its first parameter. Firing it raw covers timers that
// are armed only on certain paths, such as 3 after a boulder line, 5 after a load, 9 after the
// hero's death, and 8 and 13 from the selection hints.
TEST_F(AshenShelfPluginTest, TimerStepsOfTheEventHandlers)
{
	struct Case
	{
		uint32_t timer;
		Lines calls;
	};
	const Case cases[] = {
		{3, {"DialoguePlayLine(14, 1036, false, 8000, -1, -1, -1, true) -> 2000"}},
		{5, Music9()},
		{8, {"AddNewUnitHint(8)"}},
		{9, {"AddHintText(1247)"}},
		{13, {"AddNewUnitHint(9)"}},
		{1, {}}, // the reinforcement and food steps nothing arms are not built
		{2, {}},
		{6, {}},
		{14, {}},
	};
	StartMission();
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.timer);
		host->FireRaw(0, c.timer, 0);
		ExpectExact(TakeCalls(), c.calls);
	}
}

// The two directions follow different rules. Type 9 after type 8 waits for what is left of 15 s,
// so a 5 s gap arms timer 13 for 10 s, and from 15 s on the hint comes at once. Type 8 after type
// 9 arms timer 8 for the full 15 s whatever the gap.
TEST_F(AshenShelfPluginTest, UnitTypeHintsAreSpacedFifteenSecondsApart)
{
	struct Case
	{
		const char* name;
		uint32_t first;
		float gap;
		Lines secondCalls; // after the GetGameTime of the second selection
	};
	const Case cases[] = {
		{"type 9 five seconds after type 8 waits the rest of 15 s", 8, 5.0f, {"RegisterCountdownGameTimer(13, 10.0)"}},
		{"type 9 fifteen seconds after type 8 is shown at once", 8, 15.0f, {"AddNewUnitHint(9)"}},
		{"type 9 a minute after type 8 is shown at once", 8, 60.0f, {"AddNewUnitHint(9)"}},
		{"type 8 after type 9 always waits 15 s", 9, 1.0f, {"RegisterCountdownGameTimer(8, 15.0)"}},
		{"type 8 long after type 9 still waits 15 s", 9, 100.0f, {"RegisterCountdownGameTimer(8, 15.0)"}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission();
		const uint32_t second = c.first == 8 ? 9 : 8;
		host->SetPaused(true); // no hint timers in between
		host->FireRaw(19, c.first, 0);
		ExpectExact(TakeCalls(),
			{"GetGameTime() -> " + std::to_string(host->GameTimeMs()), "AddNewUnitHint(" + std::to_string(c.first) + ")"});
		host->SetPaused(false);
		host->Trace().Clear();
		const int64_t before = host->GameTimeMs();
		// Only the answer to GetGameTime is moved on; the host's clock stays where it is, so a gap
		// of 100 s does not set off the mission's own timers.
		host->RespondWith("GetGameTime", [&](ScriptCall& call)
			{ call.SetResult(double(before + int64_t(c.gap * 1000))); });
		host->FireRaw(19, second, 0);
		Lines expected = {"GetGameTime() -> " + std::to_string(before + int64_t(c.gap * 1000))};
		Add(expected, c.secondCalls);
		ExpectExact(TakeCalls(), expected);
		// The response refers to before and c by reference, so it must be gone before this pass of
		// the loop ends.
		host->ClearResponses();
	}
}

TEST_F(AshenShelfPluginTest, BoulderEdgeCases)
{
	StartMission();
	host->Respond("SoundPlaySound", {7});

	// A boulder whose health cannot be read counts but shows nothing.
	host->Respond("ObjectGetHealth", {double(FLT_MAX)});
	// This is the first of the counted events, which is why the loop below reaches five at its
	// fourth pass.
	host->FireRaw(83, host->World().IdOf("BOULDER_0"), 0);
	ExpectExact(TakeCalls(), {"SoundPlaySound(92, 1.0, 0.0) -> 7", "ObjectGetHealth(" + Id("BOULDER_0") + ", &3.4028235e+38)"});

	// The fifth counted event completes the boulder objective, and so does every later one.
	for (int i = 1; i <= 5; ++i)
	{
		SCOPED_TRACE(i);
		// i % 5 gives boulders 1, 2, 3, 4 and then 0 again. The fifth event comes at i = 4, and at
		// i = 5 boulder 0 is counted a second time: events are counted, not different boulders.
		host->FireRaw(83, host->World().IdOf("BOULDER_" + std::to_string(i % 5)), 0);
		const Lines calls = TakeCalls();
		const bool complete = !calls.empty() && calls.back() == "MarkObjectiveAsComplete(982)";
		EXPECT_EQ(complete, i >= 4) << calls.back();
	}

	// The warning is played once.
	StartMission();
	host->FireRaw(28, 0, host->World().IdOf("WP_BOULDER_02"));
	ExpectInOrder(TakeCalls(), {"DialoguePlayLine(14, 1035, false, 8000, -1, -1, -1, true) -> 2000"});
	host->FireRaw(28, 0, host->World().IdOf("WP_BOULDER_04"));
	// Not even the hero count is asked for, so the flag is tested before the query.
	ExpectExact(TakeCalls(), {});

	// Reaching a boulder waypoint with no hero uses the warning up.
	StartMission();
	// Sets the number of type 15 units of player 0 to zero, so no line is played and timer 3 is
	// not armed.
	host->Respond("UnitGetNumUnitsOfType", {0});
	host->FireRaw(28, 0, host->World().IdOf("WP_BOULDER_00"));
	ExpectExact(TakeCalls(), {"UnitGetNumUnitsOfType(15, 0, &0)"});
	host->ClearResponses();
	host->FireRaw(28, 0, host->World().IdOf("WP_BOULDER_01"));
	// The forced zero has been cleared by now, so the silence comes from the flag set by the first
	// visit.
	ExpectExact(TakeCalls(), {});
}

// Fires the armed triggers in a possible order of play: six buildings, the camp, then the boss.
// The ending needs all three parts, and each earlier step has its exact calls checked to show that
// it does not come too soon.
TEST_F(AshenShelfPluginTest, VictoryPathEndsInTheEndingCinematic)
{
	StartMission();
	// The six building objectives, in the order their triggers were armed.
	const std::vector<Lines> built = {
		{"MarkObjectiveAsComplete(1097)"},
		{"MarkObjectiveAsComplete(1241)"},
		{"MarkObjectiveAsComplete(1243)"},
		{"MarkObjectiveAsComplete(1265)", "AddHintText(1261)"},
		{"MarkObjectiveAsComplete(1266)"},
		{"MarkObjectiveAsComplete(1291)"},
	};
	for (const Lines& calls : built)
	{
		// With no parameter given, this takes the earliest trigger of code 27 still armed, so the
		// loop walks through types 22, 15, 18, 23, 29 and 21.
		ASSERT_TRUE(host->FireArmed(27));
		ExpectExact(TakeCalls(), calls);
	}
	// The camp: the objective comes with the last of the five counted buildings.
	for (const char* building : {"ORCMOUND_00", "ORCMOUND_02", "HOVEL", "KEEP_00", "ORCMOUND_01"})
	{
		// ORCMOUND_02 is slipped in among four counted buildings. If it counted, 739 would already
		// be marked at ORCMOUND_01.
		ASSERT_TRUE(host->FireArmed(13, host->World().IdOf(building))) << building;
		ExpectExact(TakeCalls(), {});
	}
	ASSERT_TRUE(host->FireArmed(13, host->World().IdOf("SLAUGHTERHOUSE")));
	ExpectExact(TakeCalls(), {"MarkObjectiveAsComplete(739)"});
	// The last orc mound is not part of the camp: it checks nothing, so 739 does not come again.
	ASSERT_TRUE(host->FireArmed(13, host->World().IdOf("ORCMOUND_03")));
	ExpectExact(TakeCalls(), {});

	// The boss last: the ending.
	ASSERT_TRUE(host->FireArmed(5, BossId));
	const std::string hero = Str(FirstEndingId);
	const std::string start = Id("WP_FINAL_ATTACK");
	// 739 is marked a second time because the victory check marks it whenever it finds the camp
	// gone. DeleteAllUnits then clears the field before the ending's own units are created.
	Lines ending = {"MarkObjectiveAsComplete(741)", "MarkObjectiveAsComplete(739)", "CinematicFadeOutBeforeCinematic(1.0)",
		"DeleteAllUnits()", PrepareSound(), "MusicAddToPlaylist(48)", "MusicSetPlaylistNext()", "MusicStartMusic()",
		"CameraEnable()", Camera("CWP_ENDING_CINEMATIC"), "CameraFollowPath(\"CP_END\")",
		"UnitCreate(15, 0, &" + hero + ", " + start + ", true)"};
	// The ending's band repeats the opening's make-up with new units: 1021 to 1023 are type 9, and
	// 1024 and 1025 are type 8.
	for (uint32_t i = 1; i <= 3; ++i)
		ending.push_back("UnitCreate(9, 0, &" + Str(FirstEndingId + i) + ", " + start + ", true)");
	for (uint32_t i = 4; i <= 5; ++i)
		ending.push_back("UnitCreate(8, 0, &" + Str(FirstEndingId + i) + ", " + start + ", true)");
	Add(ending, {Move(hero, Id("WP_ORCMOUND_01")), "CinematicBegin(1.0, true)"});
	Add(ending, PortraitIn(FirstEndingId));
	Add(ending, Line(1045));
	// The closing line passes other arguments than Line() does and has no pause after it, so it is
	// written out in full.
	Add(ending, {"DialoguePlayLine(14, 1050, true, 0, " + hero + ", 99, -1, true) -> 2000", "UnitCelebrateVictoryAll(0)", "WaitGameTime(3.0)"});
	Add(ending, PortraitOut());
	Add(ending, {"CinematicEnd(1.0)", "CinematicEndGame(true)"});
	ExpectExact(TakeCalls(), ending);

	// Everything of player 0 dying once the ending has begun is no defeat.
	ASSERT_TRUE(host->FireArmed(24));
	ExpectExact(TakeCalls(), {});

	// A late building event finds the camp gone again but does not replay the ending.
	host->FireRaw(13, host->World().IdOf("HOVEL"), 0);
	ExpectExact(TakeCalls(), {"MarkObjectiveAsComplete(739)"});
}

// Raises the six buildings and destroys the camp; the boss is left alive, so no ending yet.
void DriveToTheBossFight(ScriptHost& host)
{
	// A failed ASSERT in a helper leaves only the helper; the calling test would go on and fail at
	// its next expectation.
	for (int building = 0; building < 6; ++building)
		ASSERT_TRUE(host.FireArmed(27));
	for (const char* building : {"ORCMOUND_00", "ORCMOUND_01", "HOVEL", "KEEP_00", "SLAUGHTERHOUSE"})
		ASSERT_TRUE(host.FireArmed(13, host.World().IdOf(building))) << building;
}

// Takes one save before the boss dies and one after the ending, then loads both. What decides
// about replaying the ending or about defeat must therefore come back with the save, not live only
// in the running plug-in.
TEST_F(AshenShelfPluginTest, ALoadedGameNeitherReplaysTheEndingNorLosesAfterIt)
{
	StartMission();
	DriveToTheBossFight(*host);
	ScriptSavedGame beforeVictory;
	ASSERT_TRUE(host->SaveGame(beforeVictory));
	ASSERT_TRUE(host->FireArmed(5, BossId));
	ExpectInOrder(TakeCalls(), {"MarkObjectiveAsComplete(741)", "CinematicFadeOutBeforeCinematic(1.0)", "CinematicEndGame(true)"});
	ScriptSavedGame won;
	ASSERT_TRUE(host->SaveGame(won));

	// Saved after the ending began: a second victory event makes only the objective calls, and
	// everything of player 0 dying is still no defeat.
	ASSERT_TRUE(host->RestoreGame(won));
	// Lets restore timer 5 fire, so that its music calls are out of the trace before the events
	// are checked.
	host->Advance(0.1f);
	host->Trace().Clear();
	const struct
	{
		int code;
		uint32_t p1, p2;
		Lines calls;
	} afterVictory[] = {
		{5, BossId, 0, {"MarkObjectiveAsComplete(741)", "MarkObjectiveAsComplete(739)"}},
		{13, host->World().IdOf("HOVEL"), 0, {"MarkObjectiveAsComplete(739)"}},
		{27, 0, 21, {"MarkObjectiveAsComplete(1291)", "MarkObjectiveAsComplete(739)"}},
		{24, 0, 0, {}},
	};
	for (const auto& event : afterVictory)
	{
		SCOPED_TRACE(event.code);
		host->FireRaw(event.code, event.p1, event.p2);
		ExpectExact(TakeCalls(), event.calls);
	}

	// Saved one event before it: the ending still plays once after the load.
	ASSERT_TRUE(host->RestoreGame(beforeVictory));
	host->Advance(0.1f);
	host->Trace().Clear();
	host->FireRaw(5, BossId, 0);
	ExpectInOrder(TakeCalls(), {"MarkObjectiveAsComplete(741)", "CinematicFadeOutBeforeCinematic(1.0)", "DeleteAllUnits()", "CinematicEndGame(true)"});
	// The same event again in the restored game: the ending has been played by now, and only the
	// two objective calls are left.
	host->FireRaw(5, BossId, 0);
	ExpectExact(TakeCalls(), {"MarkObjectiveAsComplete(741)", "MarkObjectiveAsComplete(739)"});
}

TEST_F(AshenShelfPluginTest, DefeatPaths)
{
	// Everything of player 0 dead.
	StartMission();
	ASSERT_TRUE(host->FireArmed(24));
	ExpectExact(TakeCalls(), Defeat());

	// Losing the hero is no defeat: a hint 5 s later.
	StartMission();
	// The hero and the boss share event code 5 and are told apart by the unit id. The hero's death
	// only arms timer 9.
	ASSERT_TRUE(host->FireArmed(5, HeroId));
	host->Advance(5.0f);
	ExpectInOrder(TakeCalls(), {"RegisterCountdownGameTimer(9, 5.0)", "AddHintText(1247)"});
	// The defeat trigger is still armed after the hero's death, and the full defeat sequence
	// follows when it fires.
	ASSERT_TRUE(host->FireArmed(24));
	ExpectExact(TakeCalls(), Defeat());
}

// Skip asks for the script status, still the -1 set during Setup, and makes no other call. Abort
// turns back on the switches that a scene cut short could have left off.
TEST_F(AshenShelfPluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	host->Skip();
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

// Drives the mission into a state where most fields differ from their start.
void DriveIntoPlay(ScriptHost& host, uint32_t& type9At)
{
	// Without this answer the boulder event would get the host's default for its sound call. It is
	// cleared at the end so that callers start with none.
	host.Respond("SoundPlaySound", {7});
	ASSERT_TRUE(host.FireArmed(5, BossId));
	ASSERT_TRUE(host.FireArmed(13, host.World().IdOf("ORCMOUND_02")));
	ASSERT_TRUE(host.FireArmed(13, host.World().IdOf("KEEP_00")));
	ASSERT_TRUE(host.FireArmed(27)); // type 22
	ASSERT_TRUE(host.FireArmed(27)); // type 15
	// One boulder event, so bouldersMoved is saved as 1 and the objective that needs five stays
	// open.
	ASSERT_TRUE(host.FireArmed(83, host.World().IdOf("BOULDER_1")));
	// The first armed waypoint trigger for player 0 is WP_BOULDER_00. It plays the warning, sets
	// boulderLinePlayed and arms timer 3 for 2.4 s, which the 3 s step below covers.
	ASSERT_TRUE(host.FireArmed(28, 0));
	host.Advance(3.0f); // the second boulder line
	// Read just before the selection, with no time passing in between, so it is the exact value
	// expected in type9SelectedAt.
	type9At = uint32_t(host.GameTimeMs());
	ASSERT_TRUE(host.FireArmed(19, 9));
	host.ClearResponses();
}

TEST_F(AshenShelfPluginTest, SavedBlockDecodesToTheDrivenState)
{
	StartMission();
	uint32_t type9At = 0;
	DriveIntoPlay(*host, type9At);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// The fields follow each other without padding: 36 four-byte values make 144 bytes and 16
	// one-byte flags bring it to 160. A new field changes this number, the table and the version
	// check's premise together.
	ASSERT_EQ(saved.block.size(), 160u);

	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	auto id = [this](const char* name)
	{ return host->World().IdOf(name); };
	// Decoded values are raw 32-bit patterns, so the float levels are compared by their bits.
	const uint32_t one = 0x3F800000u; // 1.0f, the levels the host hands back
	// Mirrors DriveIntoPlay. 0xFFFFFFFF marks no pending objective and a type 8 that was not
	// selected yet; allBuilt stays 0 because only two of the six building types were reported.
	const Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"CinematicSoundLevels", {one, one, one, one}},
		{"orcSlasherUnit", {id("ORCSLASH_00"), id("ORCSLASH_01")}},
		{"orcBowmanUnit", {id("ORCBOW_00")}},
		{"goblinSpearUnit", {id("GOBSPEAR_00"), id("GOBSPEAR_01"), id("GOBSPEAR_02")}},
		{"heroUnit", {HeroId}},
		{"dwarfAxeUnit", {id("DWARF_AXE_00"), id("DWARF_AXE_01"), id("DWARF_AXE_02")}},
		{"swordUnit", {id("ASWORDS_00"), id("ASWORDS_01")}},
		{"towerBuilding", {id("TOWER_00")}},
		{"orcMoundBuilding", {id("ORCMOUND_00"), id("ORCMOUND_01"), id("ORCMOUND_02"), id("ORCMOUND_03")}},
		{"boulderLinePlayed", {1}},
		{"bossKilled", {1}},
		{"orcMoundDestroyed", {0, 0, 1, 0}},
		{"bossUnit", {BossId}},
		{"placeOfPowerObject", {id("PLACEOFPOWER")}},
		{"keepBuilding", {id("KEEP_00")}},
		{"slaughterhouseBuilding", {id("SLAUGHTERHOUSE")}},
		{"hovelBuilding", {id("HOVEL")}},
		{"hovelDestroyed", {0}},
		{"slaughterhouseDestroyed", {0}},
		{"keepDestroyed", {1}},
		{"allBuilt", {0}},
		{"built22", {1}},
		{"boulderObject", {id("BOULDER_0"), id("BOULDER_1"), id("BOULDER_2"), id("BOULDER_3"), id("BOULDER_4")}},
		{"bouldersMoved", {1}},
		{"PendingObjective", {0xFFFFFFFFu}},
		{"built15", {1}},
		{"built18", {0}},
		{"built23", {0}},
		{"built29", {0}},
		{"built21", {0}},
		{"type8SelectedAt", {0xFFFFFFFFu}},
		{"type9SelectedAt", {type9At}},
	};
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;
}

TEST_F(AshenShelfPluginTest, SaveFreshLoadSaveIsByteIdenticalAndContinuesOnTheRestoreTimer)
{
	StartMission();
	uint32_t type9At = 0;
	DriveIntoPlay(*host, type9At);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));

	host->Trace().Clear();
	ASSERT_TRUE(host->RestoreGame(saved));
	// No GetObjectID and no unit creation: object and unit ids are taken from the block, and the
	// only trigger the plug-in itself arms on load is timer 5.
	Lines load = {"@Load"};
	Add(load, LookUpWaypoints());
	Add(load, Actors());
	Add(load, LockedTypes());
	Add(load, {"SetGameConsoleGood()", "SetMissionType(4)", "SetCampaignTypeGood()", "RegisterCountdownGameTimer(5, 0.1)"});
	ExpectExact(Take(), load);

	std::vector<uint8_t> again;
	// Saving straight after the load shows that loading restores each saved field and changes
	// none. It also puts the @Save marker into the trace, which the next expectation has to
	// include.
	ASSERT_TRUE(host->Save(again));
	EXPECT_EQ(again, saved.block);

	host->SetPaused(false);
	host->Advance(0.1f);
	Lines restore = {"@Save", "@Event(0, 5, 0)"};
	Add(restore, Music9());
	ExpectExact(Take(), restore);

	// The mission goes on from where it was: the hovel's trigger is still armed, and the boss is
	// remembered dead.
	ASSERT_TRUE(host->FireArmed(13, host->World().IdOf("HOVEL")));
	ExpectExact(TakeCalls(), {});
	ASSERT_TRUE(host->FireArmed(13, host->World().IdOf("SLAUGHTERHOUSE")));
	ASSERT_TRUE(host->FireArmed(13, host->World().IdOf("ORCMOUND_00")));
	ASSERT_TRUE(host->FireArmed(13, host->World().IdOf("ORCMOUND_01")));
	// The keep was destroyed before the save, so mound 01 completes the five. There is no ending
	// although the boss is dead, because four building types are still missing.
	ExpectExact(TakeCalls(), {"MarkObjectiveAsComplete(739)"});
}

// Two kinds of bad block are tried. A wrong version leaves the load without any call; a block cut
// short is refused too, but the fields read completely before the cut stay in the plug-in.
TEST_F(AshenShelfPluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartMission();
	uint32_t type9At = 0;
	DriveIntoPlay(*host, type9At);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	Decoded driven;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, driven));

	// What a freshly loaded plug-in holds before Setup: zeros, no pending objective, no time stamps.
	std::vector<uint8_t> fresh;
	// A new plug-in without Setup, so the block saved from it shows the starting value of each
	// field.
	StartHost();
	ASSERT_TRUE(host->Save(fresh));
	Decoded untouched;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, fresh, untouched));

	for (uint32_t version : {0u, 2u})
	{
		SCOPED_TRACE(version);
		std::vector<uint8_t> block = saved.block;
		// Only the lowest byte is changed; the version is 1, so its other three bytes are zero
		// already. 0 and 2 are the neighbours on either side.
		block[0] = uint8_t(version);
		host->Trace().Clear();
		EXPECT_FALSE(host->RestoreGame(saved, block));
		// Twice the restore timer's delay, so a timer armed by mistake would fire and show up in
		// the trace.
		host->Advance(0.2f);
		ExpectExact(Take(), {"@Load"}); // no call, no restore timer
	}

	const std::vector<size_t> ends = SavedFieldEnds(SavedFields);
	struct Cut
	{
		size_t fields; // whole fields before the cut, the version included
		size_t extra; // bytes of the next field
	};
	// The cuts fall on field borders and inside fields. For example {1, 7} is 4 + 7 = 11 bytes,
	// inside the sound levels; {23, 19} is 119 + 19 = 138, one byte short of the five boulder ids;
	// {32, 3} is 159 of 160.
	for (const Cut cut : {Cut{0, 0}, Cut{1, 0}, Cut{1, 7}, Cut{10, 0}, Cut{12, 2}, Cut{23, 0}, Cut{23, 19}, Cut{32, 0},
			 Cut{32, 3}})
	{
		// A cut of zero fields has no earlier field whose end could be looked up, so it starts
		// from 0 and gives an empty block.
		const size_t size = (cut.fields == 0 ? 0 : ends[cut.fields - 1]) + cut.extra;
		SCOPED_TRACE(testing::Message() << cut.fields << " fields and " << cut.extra << " bytes");
		host->Trace().Clear();
		EXPECT_FALSE(host->RestoreGame(saved, std::vector<uint8_t>(saved.block.begin(), saved.block.begin() + long(size))));
		host->Advance(0.2f);
		ExpectExact(Take(), {"@Load"});

		std::vector<uint8_t> after;
		// The refused plug-in's state can be seen only by saving it again. That adds @Save to the
		// trace, which is cleared for the next cut.
		ASSERT_TRUE(host->Save(after));
		host->Trace().Clear();
		Decoded fields;
		ASSERT_TRUE(DecodeSavedBlock(SavedFields, after, fields));
		// The version field is always the version this plug-in writes; the mission's fields
		// are the driven ones up to the cut and the untouched ones after it.
		for (size_t i = 1; i < std::size(SavedFields); ++i)
		{
			const char* name = SavedFields[i].name;
			// A field that was cut in the middle counts as not read: with {12, 2} all four
			// orcMoundDestroyed flags must have their starting value, not just the last two.
			EXPECT_EQ(fields[name], i < cut.fields ? driven[name] : untouched[name]) << name;
		}
	}
}

TEST_F(AshenShelfPluginTest, HostileEventsAfterTheOpeningRunClean)
{
	StartMission();
	// Small numbers that occur as players, types and timers, the limits of signed and unsigned
	// 32-bit values, and real ids. With the seven names below there are 26 values, or 676 pairs
	// for each event code.
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 4, 5, 8, 9, 15, 22, 23, 31, 99, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu,
		0xFFFFFFFFu, HeroId, BossId};
	for (const char* name : {"BOULDER_0", "BOULDER_4", "ORCMOUND_03", "HOVEL", "PLACEOFPOWER", "WP_BOULDER_04", "WP_SIEGE"})
		numbers.push_back(host->World().IdOf(name));
	// A readable health and a positive sight answer send the sweep into the boulder cinematics and
	// the marker removal, not only along the short early exits.
	host->Respond("ObjectGetHealth", {1.0});
	host->Respond("PlayerIsObjectInLOS", {1});
	// Codes 0 to 110 include ones the mission does not handle. One mission takes all 111 × 676 =
	// 75,036 events, so states pile up that ordinary play would not reach.
	for (int code = 0; code <= 110; ++code)
	{
		for (uint32_t p1 : numbers)
			for (uint32_t p2 : numbers)
				host->FireRaw(code, p1, p2);
		// Cleared after each code to keep the trace from growing over the whole sweep; its content
		// is not compared.
		host->Trace().Clear();
	}
	// Longer than any delay the mission is seen to arm, the longest being 240 s, so timers started
	// during the sweep also get to run in the state it left behind.
	host->Advance(600.0f);
	host->Trace().Clear();
}

} // namespace
