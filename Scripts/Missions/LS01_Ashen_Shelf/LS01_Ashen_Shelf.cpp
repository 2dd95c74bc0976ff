// Light-side mission 1: a dwarf hero and his band win back a rock shelf from an orc camp. The
// opening shows the watch tower fall; the player then raises six kinds of buildings, destroys the
// camp, kills the orc boss and sets five boulders rolling. Victory plays the ending cinematic;
// losing everything loses the mission.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_FixedString.h"
#include "L_String.h"

#include <cfloat>
#include <cstdint>
#include <initializer_list>

namespace
{

constexpr int MissionType = 4;
constexpr unsigned int HeroActor = 14;
constexpr unsigned int NarratorActor = 23;
constexpr int PlayingMusic = 9;

// Countdown timers are told apart by these ids, which come back as p1 of the timer event and
// select a case in OnCountdownGameTimer. TimerOpening is the shared StartTimer, so a new id must
// differ from that value too.
enum TimerId : unsigned int
{
	TimerOpening = StartTimer,
	TimerBoulderSecondLine = 3,
	TimerResume = 4,
	TimerRestore = 5,
	TimerLateHint = 7,
	TimerType8Hint = 8,
	TimerHeroKilledHint = 9,
	TimerHeroHint = 10,
	TimerFirstHint = 11,
	TimerSecondHint = 12,
	TimerType9Hint = 13,
};

// The numbers recur in field names: type8SelectedAt belongs to TypeSwordsman and type9SelectedAt
// to TypeAxeDwarf.
enum UnitType : unsigned int
{
	TypeSwordsman = 8,
	TypeAxeDwarf = 9,
	TypeHero = 15,
	TypeOrcBoss = 76,
};

// The world's script waypoints, one slot each, looked up in this order.
enum WaypointSlot : unsigned int
{
	// Slots index both WaypointNames and waypointTable. Where a run has only its ends named, the
	// gap is part of the numbering: WpBoulder0 is 4, so WpBoulder4 is 8 and WpAmbush 9; WpPatrol0
	// is 15, so its eight slots end at 22 and WpGuardRock is 23.
	WpRetreat,
	WpTower00,
	WpTower01,
	WpOrcBoss,
	WpBoulder0,
	WpBoulder4 = WpBoulder0 + 4,
	WpAmbush,
	WpFinalAttack,
	WpOrcMound0,
	WpOrcMound1,
	WpOrcMound2,
	WpOrcMound3,
	WpPatrol0,
	WpGuardRock = WpPatrol0 + 8,
	WpGuardRock2,
	WpBombard,
	WpDorrak,
	WpScript0,
	WpSiege,
	WaypointCount
};
// The order must follow WaypointSlot entry for entry. The array bound rejects a surplus name, but
// one name too few would compile and leave a null pointer in the last slot.
const char* const WaypointNames[WaypointCount] = {
	"WP_RETREAT_00", "WP_TOWER_00", "WP_TOWER_01", "WP_ORC_BOSS", "WP_BOULDER_00", "WP_BOULDER_01",
	"WP_BOULDER_02", "WP_BOULDER_03", "WP_BOULDER_04", "WP_AMBUSH_00", "WP_FINAL_ATTACK", "WP_ORCMOUND_00",
	"WP_ORCMOUND_01", "WP_ORCMOUND_02", "WP_ORCMOUND_03", "WP_PATROL_00", "WP_PATROL_01", "WP_PATROL_02",
	"WP_PATROL_03", "WP_PATROL_04", "WP_PATROL_05", "WP_PATROL_06", "WP_PATROL_07", "WP_GUARDROCK",
	"WP_GUARDROCK2", "WP_BOMBARD", "WP_DORRAK", "Script Waypoint 0", "WP_SIEGE"};
// Resolved from the names in both Setup and Load and left out of the saved block.
unsigned int waypointTable[WaypointCount];

// Camera names, built when the plug-in is loaded.
const L_FixedString<255> CameraOpening("CWP_OPENING_CINEMATIC");
// The two-digit names are the views cut to during the opening speech; the one-digit names in
// CameraBoulder are separate camera waypoints for a boulder that starts to move.
const L_FixedString<255> CameraBoulderView0("CWP_BOULDER_00");
const L_FixedString<255> CameraBoulderView1("CWP_BOULDER_01");
const L_FixedString<255> CameraEnding("CWP_ENDING_CINEMATIC");
const L_FixedString<255> CameraBoulder[4] = {"CWP_BOULDER_0", "CWP_BOULDER_1", "CWP_BOULDER_2", "CWP_BOULDER_3"};
const L_FixedString<255> PathEnding("CP_END");

const unsigned int DialogueActors[] = {HeroActor, NarratorActor};

// Battle gear 10 is left out: its hint comes from the siege waypoint instead.
const unsigned int BattleGearHints[] = {
	5, 34, 13, 20, 37, 38, 21, 35, 39, 29, 36, 8, 30, 47, 18, 46,
	12, 7, 50, 0, 6, 19, 27, 45, 25, 44, 41, 15, 43, 42, 40};

// Objective ids are also interface text ids, hence the casts to Enum_InterfaceTextIDType wherever
// they are used.
constexpr unsigned int ObjectiveMain = 1096;
constexpr unsigned int ObjectiveCamp = 739;
constexpr unsigned int ObjectiveBoss = 741;
constexpr unsigned int ObjectiveBoulders = 982;
constexpr unsigned int BouldersToMove = 5;

// MissionState, in the order Save writes it.
CinematicSoundLevels cinematicSoundLevels;
unsigned int orcSlasherUnit[2];
unsigned int orcBowmanUnit;
unsigned int goblinSpearUnit[3];
// Written by UnitCreate in the opening and again in the ending, so it names no unit of this
// mission until the opening has brought the hero in.
unsigned int heroUnit;
unsigned int dwarfAxeUnit[3];
unsigned int swordUnit[2];
unsigned int towerBuilding;
unsigned int orcMoundBuilding[4];
uint8_t boulderLinePlayed;
uint8_t bossKilled;
uint8_t orcMoundDestroyed[4];
unsigned int bossUnit;
unsigned int placeOfPowerObject;
unsigned int keepBuilding;
unsigned int slaughterhouseBuilding;
unsigned int hovelBuilding;
uint8_t hovelDestroyed;
uint8_t slaughterhouseDestroyed;
uint8_t keepDestroyed;
uint8_t allBuilt;
uint8_t built22;
unsigned int boulderObject[5];
unsigned int bouldersMoved;
// The objective handed to ResumeAfterCinematic when TimerResume falls due; ScriptIdNone until the
// opening sets it.
unsigned int pendingObjective = ScriptIdNone;
uint8_t built15;
uint8_t built18;
uint8_t built23;
uint8_t built29;
uint8_t built21;
// Game time in milliseconds at which OnUnitTypeSelected last saw swordsmen selected. ScriptIdNone
// means not yet, since 0 could be a real time.
unsigned int type8SelectedAt = ScriptIdNone;
unsigned int type9SelectedAt = ScriptIdNone;
// Not saved (the block's 160 bytes are fixed): Load rebuilds it from the flags that start the
// ending, so a restored game neither replays the ending nor loses after winning.
uint8_t victoryStarted;

// The building objectives: a type raised completes its objective. They are listed under the
// main objective in this order, and their triggers are armed in BuildingRegistrationOrder.
struct BuildingObjective
{
	unsigned int buildingType;
	unsigned int objective;
	unsigned int description; // ScriptIdNone: none
	uint8_t* built;
};
constexpr unsigned int BuildingObjectiveCount = 6;
// The built pointers lead to the separate saved flags. Rows can be reordered without altering the
// saved block, because SaveOrLoadFields lists those flags one by one.
const BuildingObjective BuildingObjectives[BuildingObjectiveCount] = {
	{15, 1241, 1242, &built15}, {18, 1243, 1244, &built18}, {22, 1097, ScriptIdNone, &built22},
	{23, 1265, ScriptIdNone, &built23}, {29, 1266, 1267, &built29}, {21, 1291, ScriptIdNone, &built21}};
// Must hold the same six types as BuildingObjectives: a type missing here would have no trigger,
// and its objective could not complete.
const unsigned int BuildingRegistrationOrder[BuildingObjectiveCount] = {22, 15, 18, 23, 29, 21};

// Valid once ResolveWaypointTable has run in Setup or Load.
unsigned int Waypoint(WaypointSlot slot)
{
	return waypointTable[slot];
}

void CameraTo(BattleScriptInterface* game, const L_String& camera)
{
	game->CameraMoveToCamWaypoint(camera, 0.0f, true, true);
}

void Move(BattleScriptInterface* game, unsigned int unit, unsigned int waypoint)
{
	game->UnitMoveWaypoint(unit, waypoint, true, false, false, true);
}

// The hero's band: three axe dwarves, then two swordsmen.
template <typename Action>
void ForEachBandUnit(Action action)
{
	// The action also receives the unit's type because UnitMorphUnit needs it; callers with no use
	// for it leave that parameter unnamed.
	for (unsigned int unit : dwarfAxeUnit)
		action(unit, TypeAxeDwarf);
	for (unsigned int unit : swordUnit)
		action(unit, TypeSwordsman);
}

// The six orcs and goblins that batter the tower in the opening.
template <typename Action>
void ForEachTowerAttacker(Action action)
{
	for (unsigned int unit : orcSlasherUnit)
		action(unit);
	action(orcBowmanUnit);
	for (unsigned int unit : goblinSpearUnit)
		action(unit);
}

// Clears progress, not ids: Setup runs ResolveObjectIds afterwards, and the opening and
// ArmMissionEvents fill in the rest. A new progress flag belongs here too, or a second Setup in
// the same loaded plug-in would start with the old value.
void ResetMissionState()
{
	boulderLinePlayed = 0;
	bossKilled = 0;
	for (uint8_t& destroyed : orcMoundDestroyed)
		destroyed = 0;
	hovelDestroyed = 0;
	slaughterhouseDestroyed = 0;
	keepDestroyed = 0;
	allBuilt = 0;
	// Clears the six flags through the table, so a building added there needs no line of its own
	// here.
	for (const BuildingObjective& row : BuildingObjectives)
		*row.built = 0;
	bouldersMoved = 0;
	pendingObjective = ScriptIdNone;
	type8SelectedAt = ScriptIdNone;
	type9SelectedAt = ScriptIdNone;
	victoryStarted = 0;
}

// Run by both Setup and Load, so a restored game gets the same restrictions again.
void LockUnavailableTypes(BattleScriptInterface* game)
{
	game->UnitSetTypeEnabled(12, false);
	game->UnitSetTypeEnabled(39, false);
	game->UnitSetTypeEnabled(38, true);
	for (unsigned int building : {13u, 29u})
	{
		// In buildings 13 and 29, unit type 38 takes the place of 39, in step with the types
		// enabled and disabled above.
		game->BuildingRemoveUnit(building, 39);
		game->BuildingAddUnitToIndex(building, 38, 0);
	}
	for (int building : {16, 24, 34})
		game->EnableBuildingTypeGood(building, false);
	game->UnitSetTypeEnabled(14, false);
	game->UnitSetTypeEnabled(16, false);
	game->UnitEnableBattleGearType(Enum_BattleGearType(45), false);
	for (int technique : {12, 32, 10, 2, 8})
		game->EnableTechnique(Enum_TechniqueType(technique), false);
}

void LookUp(BattleScriptInterface* game, const char* name, unsigned int& id)
{
	game->GetObjectID(L_String(name), id);
}

// Turns names placed in the world into ids, once, from Setup; Load takes the ids from the saved
// block instead. The hero and the boss are absent because the script creates them later, and the
// boulders are looked up in ArmMissionEvents.
void ResolveObjectIds(BattleScriptInterface* game)
{
	LookUp(game, "ORCSLASH_00", orcSlasherUnit[0]);
	LookUp(game, "ORCSLASH_01", orcSlasherUnit[1]);
	LookUp(game, "ORCBOW_00", orcBowmanUnit);
	for (unsigned int i = 0; i < 3; ++i)
		game->GetObjectID(NumberedScriptName("GOBSPEAR_0", i), goblinSpearUnit[i]);
	for (unsigned int i = 0; i < 3; ++i)
		game->GetObjectID(NumberedScriptName("DWARF_AXE_0", i), dwarfAxeUnit[i]);
	LookUp(game, "ASWORDS_00", swordUnit[0]);
	LookUp(game, "ASWORDS_01", swordUnit[1]);
	LookUp(game, "TOWER_00", towerBuilding);
	for (unsigned int i = 0; i < 4; ++i)
		game->GetObjectID(NumberedScriptName("ORCMOUND_0", i), orcMoundBuilding[i]);
	LookUp(game, "KEEP_00", keepBuilding);
	LookUp(game, "SLAUGHTERHOUSE", slaughterhouseBuilding);
	LookUp(game, "HOVEL", hovelBuilding);
	LookUp(game, "PLACEOFPOWER", placeOfPowerObject);
}

// Kept in one place so that Setup and Load bring in the same dialogue actors.
void LoadMissionActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, 2);
}

// Plays the opening as one straight run of orders and waits. The waits before the hero speaks add
// up to 20.5 s: 4 + 4 + 3.5 for the siege, 5 for the retreat and 4 for the band's arrival. It
// needs the waypoints and object ids from Setup and leaves heroUnit set for the rest of
// RunOpening.
void PlayOpeningCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(49);
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, CameraOpening);

	// The tower's decline follows fixed steps and does not depend on how hard the attackers hit:
	// 80 percent at the start, 50 after 4 s, 10 after 8 s. RunOpening sets it to 0 once the scene
	// is over.
	game->BuildingSetHealthPct(towerBuilding, 80);
	ForEachTowerAttacker([&](unsigned int unit)
		{ game->UnitAttackBuilding(unit, towerBuilding, false); });
	game->CinematicBegin(1.0f, true);
	game->BuildingEnableGlobalBuildingDamage(true);
	game->WaitGameTime(4.0f);
	game->BuildingSetHealthPct(towerBuilding, 50);
	game->WaitGameTime(4.0f);
	game->BuildingSetHealthPct(towerBuilding, 10);
	game->WaitGameTime(3.5f);
	ForEachTowerAttacker([&](unsigned int unit)
		{ Move(game, unit, Waypoint(WpRetreat)); });
	game->WaitGameTime(5.0f);

	// RunOpening passed 2 as the last argument before the scene; from here on it is 0, the player
	// the hero is created for.
	ForEachBandUnit([&](unsigned int unit, unsigned int type)
		{ game->UnitMorphUnit(unit, type, 0); });
	// The hero must exist before the move, the turn and the portrait below, which use the id
	// written here.
	game->UnitCreate(TypeHero, 0, heroUnit, Waypoint(WpDorrak), true);
	Move(game, heroUnit, Waypoint(WpTower00));
	ForEachBandUnit([&](unsigned int unit, unsigned int)
		{ Move(game, unit, Waypoint(WpTower01)); });
	game->WaitGameTime(4.0f);

	// The whole band turns to face the hero. A move order takes a script waypoint: given the
	// hero's unit id, it would send them toward whatever waypoint has that number.
	ForEachBandUnit([&](unsigned int unit, unsigned int)
		{ game->UnitFaceUnit(unit, heroUnit, true); });

	ShowLeftPortrait(game, HeroActor, heroUnit, 250, 500);
	PlayCinematicLine(game, HeroActor, 1000);
	// The two boulder views hold for one spoken line each before the cut back to the opening
	// camera.
	CameraTo(game, CameraBoulderView0);
	PlayCinematicLine(game, HeroActor, 1005);
	CameraTo(game, CameraBoulderView1);
	PlayCinematicLine(game, HeroActor, 1010);
	CameraTo(game, CameraOpening);
	PlayCinematicLine(game, HeroActor, 1020);
	game->UnitFaceWaypoint(heroUnit, Waypoint(WpTower01), true);
	PlayCinematicLine(game, HeroActor, 1030);
	HideLeftPortrait(game, 500, 500);
	game->CinematicEnd(1.0f);
}

// The main objective is added first because the six building objectives are attached to it as
// children. Camp, boss and boulders are main objectives of their own.
void AddObjectives(BattleScriptInterface* game)
{
	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveMain), false);
	for (const BuildingObjective& row : BuildingObjectives)
	{
		game->AddNewChildObjective(Enum_InterfaceTextIDType(ObjectiveMain), Enum_InterfaceTextIDType(row.objective), false);
		if (row.description != ScriptIdNone)
			game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(row.objective), Enum_InterfaceTextIDType(row.description));
	}
	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveCamp), false);
	game->SetObjectiveType(Enum_InterfaceTextIDType(ObjectiveCamp), Enum_PointOfInterestType(0));
	game->SetObjectiveWaypoint(Enum_InterfaceTextIDType(ObjectiveCamp), Waypoint(WpOrcBoss));
	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveBoss), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveBoss), Enum_InterfaceTextIDType(742));
	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveBoulders), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveBoulders), Enum_InterfaceTextIDType(983));
	// Markers go on the second and fourth boulder waypoints. OnObjectInLOS takes them away, with
	// the same waypoint and type, when boulder objects 0 and 3 come into view.
	game->AddMinimapMarker(Waypoint(WaypointSlot(WpBoulder0 + 1)), Enum_PointOfInterestType(1));
	game->AddMinimapMarker(Waypoint(WaypointSlot(WpBoulder0 + 3)), Enum_PointOfInterestType(1));
}

// Wraps the cinematic: prepares the band, plays the scene, then gives the units a known owner,
// health and place for play, whatever the scene left behind. It runs to its end before
// ArmMissionEvents, so heroUnit is set by the time the triggers need it.
void RunOpening(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	ForEachBandUnit([&](unsigned int unit, unsigned int type)
		{ game->UnitMorphUnit(unit, type, 2); });
	ForEachBandUnit([&](unsigned int unit, unsigned int)
		{ game->UnitStandGround(unit, false, false); });
	// Players 0 and 2 are neutral to each other, in both directions, for the length of the scene.
	// The two calls after it must stay matched with these, or the neutrality would last into play.
	game->SetPlayerNeutralOn(2, 0);
	game->SetPlayerNeutralOn(0, 2);
	PlayOpeningCinematic(game);
	game->GameCameraMoveToUnit(heroUnit);
	AddObjectives(game);

	game->UnitMorphUnit(heroUnit, TypeHero, 0);
	ForEachBandUnit([&](unsigned int unit, unsigned int type)
		{ game->UnitMorphUnit(unit, type, 0); });
	game->UnitSetHealth(heroUnit, 100);
	ForEachBandUnit([&](unsigned int unit, unsigned int)
		{ game->UnitSetHealth(unit, 100); });
	game->SetPlayerNeutralOff(2, 0);
	game->SetPlayerNeutralOff(0, 2);
	game->UnitAddToGlobalHeroPortrait(heroUnit);

	// The two slashers are removed for good; the bowman and the three goblins stay in the world,
	// at the retreat waypoint.
	for (unsigned int unit : orcSlasherUnit)
		game->UnitDelete(unit);
	game->UnitSetWaypoint(orcBowmanUnit, Waypoint(WpRetreat), true);
	for (unsigned int unit : goblinSpearUnit)
		game->UnitSetWaypoint(unit, Waypoint(WpRetreat), true);
	game->BuildingSetHealthPct(towerBuilding, 0);
	game->UnitSetWaypoint(heroUnit, Waypoint(WpScript0), true);
	ForEachBandUnit([&](unsigned int unit, unsigned int)
		{ game->UnitSetWaypoint(unit, Waypoint(WpScript0), true); });
	game->GameCameraScrollToUnit(heroUnit, 0.0f);
	game->CinematicFadeInAfterCinematic(1.0f);

	// Set before the timer is armed, because the TimerResume case passes it on.
	pendingObjective = ObjectiveMain;
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
}

// Four patrols of player 1, each walking between its two waypoints.
void CreatePatrols(BattleScriptInterface* game)
{
	// count tells how many entries of types are in use. The first patrol uses three; its other two
	// entries are zero and must not be created.
	struct Patrol
	{
		WaypointSlot start, farEnd;
		unsigned int count;
		unsigned int types[5];
	};
	static const Patrol Patrols[] = {
		{WaypointSlot(WpPatrol0 + 0), WaypointSlot(WpPatrol0 + 1), 3, {21, 21, 50}},
		{WaypointSlot(WpPatrol0 + 2), WaypointSlot(WpPatrol0 + 3), 5, {21, 21, 22, 22, 50}},
		{WaypointSlot(WpPatrol0 + 4), WaypointSlot(WpPatrol0 + 5), 5, {21, 21, 22, 22, 50}},
		{WaypointSlot(WpPatrol0 + 6), WaypointSlot(WpPatrol0 + 7), 5, {21, 21, 22, 22, 50}}};
	for (const Patrol& patrol : Patrols)
	{
		for (unsigned int i = 0; i < patrol.count; ++i)
		{
			unsigned int unit = ScriptIdNone;
			game->UnitCreate(patrol.types[i], 1, unit, Waypoint(patrol.start), true);
			// Each unit gets two orders, out to the far end and then back to the start, which
			// together give it both ends of its route.
			game->UnitPatrolToWaypoint(unit, Waypoint(patrol.farEnd), false, false, false);
			game->UnitPatrolToWaypoint(unit, Waypoint(patrol.start), false, true, false);
		}
	}
}

// Runs once, straight after the opening. The order inside matters: a trigger on the boss or on a
// boulder can be registered only after the line that writes its id.
void ArmMissionEvents(BattleScriptInterface* game)
{
	for (unsigned int building : orcMoundBuilding)
		game->RegisterBuildingKilled(building);
	game->RegisterBuildingKilled(keepBuilding);
	game->RegisterBuildingKilled(hovelBuilding);
	game->RegisterBuildingKilled(slaughterhouseBuilding);
	// One trigger for each boulder waypoint, slots 4 to 8; whichever fires first uses up the
	// warning in WarnOfBoulders.
	for (unsigned int slot = WpBoulder0; slot <= WpBoulder4; ++slot)
		game->RegisterPlayerNearWaypoint(0, Waypoint(WaypointSlot(slot)), 10);
	game->UnitCreateWithScale(TypeOrcBoss, 1, bossUnit, Waypoint(WpOrcBoss), 1.25f, false);
	game->RegisterUnitKilled(bossUnit);
	game->RegisterEverythingDead(0);
	CreatePatrols(game);
	game->EnableAIFighting(2, true);
	game->RegisterPlayerGainedPlaceOfPowerAtObject(0, placeOfPowerObject);

	// The guards and bowmen only get their orders; their ids are not kept.
	unsigned int guard = ScriptIdNone;
	// Both number ranges include their upper end: four units, 80 to 83, guard the first rock and
	// seven, 93 to 99, the second.
	for (unsigned int number = 80; number <= 83; ++number)
	{
		game->GetObjectID(NumberedScriptName("ORC_", number), guard);
		game->UnitGuardWaypoint(guard, Waypoint(WpGuardRock), false, false);
	}
	for (unsigned int number = 93; number <= 99; ++number)
	{
		game->GetObjectID(NumberedScriptName("ORC_", number), guard);
		game->UnitGuardWaypoint(guard, Waypoint(WpGuardRock2), false, false);
	}
	// The order of boulderObject carries meaning: the index picks the camera in OnObjectMoving,
	// and entries 0 and 3 are tied to the minimap markers.
	for (unsigned int i = 0; i < 5; ++i)
	{
		game->GetObjectID(NumberedScriptName("BOULDER_", i), boulderObject[i]);
		game->RegisterObjectMoving(boulderObject[i]);
	}
	unsigned int bowman = ScriptIdNone;
	for (unsigned int i = 0; i < 3; ++i)
	{
		game->GetObjectID(NumberedScriptName("OBOW_", i), bowman);
		game->UnitBombardWaypoint(bowman, Waypoint(WpBombard), 25.0f, true, false);
	}

	// A count of 1 is asked for each type, so one building of a kind is enough for its objective.
	for (unsigned int type : BuildingRegistrationOrder)
		game->RegisterNumBuildingsBuilt(0, 1, int(type));
	game->RegisterObjectInLOS(boulderObject[3], 0);
	game->RegisterObjectInLOS(boulderObject[0], 0);
	// The thresholds 2 and 3 here and 31 below are compared with p2 as literals in Event, so a
	// change must be made in both places.
	game->RegisterTotalFatePoints(0, 2, BSE_OPERATORS(4));
	game->RegisterTotalFatePoints(0, 3, BSE_OPERATORS(4));
	game->RegisterPopulationReached(0, 31, BSE_OPERATORS(4));
	game->RegisterUnitKilled(heroUnit);
	// These delays start after the opening has ended. The hints fall due at 5, 10, 150 and 240 s,
	// not in the order the lines stand here.
	game->RegisterCountdownGameTimer(TimerLateHint, 240.0f);
	game->RegisterUnitTypeSelected(TypeAxeDwarf, 0);
	game->RegisterUnitTypeSelected(TypeSwordsman, 0);
	game->RegisterCountdownGameTimer(TimerHeroHint, 10.0f);
	game->RegisterCountdownGameTimer(TimerFirstHint, 5.0f);
	game->RegisterCountdownGameTimer(TimerSecondHint, 150.0f);
	game->RegisterPlayerNearWaypoint(0, Waypoint(WpSiege), 17);
	// The element count is computed from the table, so a hint can be added there without a change
	// here.
	RegisterBattleGearHints(game, BattleGearHints, sizeof BattleGearHints / sizeof BattleGearHints[0]);
}

// Relies on CheckVictory having deleted the old units: hero and band are created anew at one
// waypoint, and the id fields name these new units from then on.
void PlayEndingCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicAddToPlaylist(48);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, CameraEnding);
	game->CameraFollowPath(PathEnding);

	const unsigned int start = Waypoint(WpFinalAttack);
	game->UnitCreate(TypeHero, 0, heroUnit, start, true);
	for (unsigned int& unit : dwarfAxeUnit)
		game->UnitCreate(TypeAxeDwarf, 0, unit, start, true);
	for (unsigned int& unit : swordUnit)
		game->UnitCreate(TypeSwordsman, 0, unit, start, true);
	Move(game, heroUnit, Waypoint(WpOrcMound1));
	game->CinematicBegin(1.0f, true);

	ShowLeftPortrait(game, HeroActor, heroUnit, 250, 500);
	PlayCinematicLine(game, HeroActor, 1045);
	// The last line goes straight to DialoguePlayLine and its returned length is not used: the
	// units celebrate and the scene closes after a fixed 3 s.
	game->DialoguePlayLine(HeroActor, 1050, true, 0, heroUnit, 99, -1, true);
	game->UnitCelebrateVictoryAll(0);
	game->WaitGameTime(3.0f);
	HideLeftPortrait(game, 500, 500);
	game->CinematicEnd(1.0f);
}

// A 5 s look at one boulder in the middle of play. It has no fades, does not touch
// cinematicSoundLevels or pendingObjective and so needs no resume timer. Both kinds of damage are
// switched on after the cinematic has begun, so they are on during the shot.
void PlayBoulderCinematic(BattleScriptInterface* game, const L_String& camera)
{
	game->CameraEnable();
	CameraTo(game, camera);
	game->CinematicBeginWithoutFade(true);
	game->UnitEnableGlobalUnitDamage(true);
	game->BuildingEnableGlobalBuildingDamage(true);
	game->WaitGameTime(5.0f);
	game->CinematicEndWithoutFade();
}

// Five buildings make up the camp: slaughterhouse, keep, hovel and mounds 0 and 1. The loss of
// mounds 2 and 3 is recorded but not asked for.
bool CampDestroyed()
{
	return slaughterhouseDestroyed && keepDestroyed && hovelDestroyed && orcMoundDestroyed[0] && orcMoundDestroyed[1];
}

// Every handler that sets one of these flags runs CheckVictory at once, so a game in which all of
// them are set is one whose ending has begun.
bool VictoryReached()
{
	// The boulder objective is not a condition: camp, boss and buildings are enough to win. The
	// flags read here are in the saved block, which is what lets Load derive victoryStarted from
	// the answer.
	return CampDestroyed() && bossKilled && allBuilt;
}

// Called after each step that can complete the victory. TakeMissionEnding stands last in the test
// so that it is reached only when the win is otherwise due; moved forward, it would take the
// ending while the mission is still being played.
void CheckVictory(BattleScriptInterface* game)
{
	// Comes before the victory test so that the camp objective completes even while the boss or
	// the buildings are still open. Later calls mark it again.
	if (CampDestroyed())
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveCamp));
	// Once the ending has begun the mission is over: a late event must not play it again, nor
	// does the victory follow a defeat.
	if (!VictoryReached() || victoryStarted || !TakeMissionEnding())
		return;
	game->CinematicFadeOutBeforeCinematic(1.0f);
	// Must be set before the units go: with player 0's units deleted, BSE_EVERYTHING_DEAD could
	// arrive, and Event treats it as a defeat unless this flag is set.
	victoryStarted = 1;
	game->DeleteAllUnits();
	PlayEndingCinematic(game);
	game->CinematicEndGame(true);
}

// Speaks at most once in a mission. The flag is set even when player 0 has no hero, so a first
// approach without him uses the warning up.
void WarnOfBoulders(BattleScriptInterface* game)
{
	if (boulderLinePlayed)
		return;
	unsigned int heroes = 0;
	game->UnitGetNumUnitsOfType(Enum_UnitType(TypeHero), 0, heroes);
	if (heroes >= 1)
	{
		const unsigned int length = game->DialoguePlayLine(HeroActor, 1035, false, 8000, ScriptIdNone, -1, -1, true);
		game->RegisterCountdownGameTimer(TimerBoulderSecondLine, float(length) * 0.001f + 0.4f);
	}
	boulderLinePlayed = 1;
}

void OnCountdownGameTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	case TimerOpening:
		RunOpening(game);
		ArmMissionEvents(game);
		break;
	case TimerBoulderSecondLine:
		game->DialoguePlayLine(HeroActor, 1036, false, 8000, ScriptIdNone, -1, -1, true);
		break;
	case TimerResume:
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	// Armed by Load alone, to start the mission music again in a restored game.
	case TimerRestore:
		RestartMissionMusic(game, PlayingMusic);
		break;
	case TimerLateHint:
		game->AddHintText(Enum_InterfaceTextIDType(1264));
		break;
	case TimerType8Hint:
		game->AddNewUnitHint(Enum_UnitType(TypeSwordsman));
		break;
	case TimerHeroKilledHint:
		game->AddHintText(Enum_InterfaceTextIDType(1247));
		break;
	case TimerHeroHint:
		game->AddNewUnitHint(Enum_UnitType(TypeHero));
		break;
	case TimerFirstHint:
		game->AddHintText(Enum_InterfaceTextIDType(1308));
		break;
	case TimerSecondHint:
		game->AddHintText(Enum_InterfaceTextIDType(1309));
		break;
	case TimerType9Hint:
		game->AddNewUnitHint(Enum_UnitType(TypeAxeDwarf));
		break;
	default:
		break;
	}
}

// The boss's death is one of the conditions of victory. The hero's death does not lose the
// mission; it brings a hint 5 s later.
void OnUnitKilled(BattleScriptInterface* game, unsigned int unit)
{
	if (unit == bossUnit)
	{
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveBoss));
		// Set before CheckVictory, which reads it.
		bossKilled = 1;
		CheckVictory(game);
	}
	else if (unit == heroUnit)
		game->RegisterCountdownGameTimer(TimerHeroKilledHint, 5.0f);
}

// Records which of the seven watched buildings fell. The mounds are searched first and end the
// function on a match; a building that matches nothing changes no flag and skips the victory
// check.
void OnBuildingKilled(BattleScriptInterface* game, unsigned int building)
{
	for (unsigned int i = 0; i < 4; ++i)
	{
		if (building == orcMoundBuilding[i])
		{
			orcMoundDestroyed[i] = 1;
			// Only the first two mounds belong to the camp objective.
			if (i < 2)
				CheckVictory(game);
			return;
		}
	}
	if (building == hovelBuilding)
		hovelDestroyed = 1;
	else if (building == slaughterhouseBuilding)
		slaughterhouseDestroyed = 1;
	else if (building == keepBuilding)
		keepDestroyed = 1;
	else
		return;
	CheckVictory(game);
}

// A hint for each of the two unit types, not both at once: the one selected second waits until
// 15 s after the first.
void OnUnitTypeSelected(BattleScriptInterface* game, unsigned int type)
{
	if (type == TypeAxeDwarf)
	{
		type9SelectedAt = game->GetGameTime();
		// No swordsman has been selected so far, so this hint has nothing to keep its distance
		// from.
		if (type8SelectedAt == ScriptIdNone)
		{
			game->AddNewUnitHint(Enum_UnitType(TypeAxeDwarf));
			return;
		}
		// With swordsmen selected at 20000 and axe dwarves at 26000, 6 s have passed and the hint
		// is put off by the missing 9 s. From 15 s on it is shown at once.
		const float seconds = float(type9SelectedAt - type8SelectedAt) * 0.001f;
		if (seconds < 15.0f)
			game->RegisterCountdownGameTimer(TimerType9Hint, 15.0f - seconds);
		else
			game->AddNewUnitHint(Enum_UnitType(TypeAxeDwarf));
	}
	else if (type == TypeSwordsman)
	{
		type8SelectedAt = game->GetGameTime();
		if (type9SelectedAt == ScriptIdNone)
			game->AddNewUnitHint(Enum_UnitType(TypeSwordsman));
		else
			game->RegisterCountdownGameTimer(TimerType8Hint, 15.0f);
	}
}

void OnNumBuildingsBuilt(BattleScriptInterface* game, unsigned int player, unsigned int buildingType)
{
	if (player != 0)
		return;
	// A type outside the table does nothing. A flag once set stays set, even if the building is
	// lost later.
	for (unsigned int i = 0; i < BuildingObjectiveCount; ++i)
	{
		if (buildingType != BuildingObjectives[i].buildingType)
			continue;
		*BuildingObjectives[i].built = 1;
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(BuildingObjectives[i].objective));
		if (buildingType == 23)
			game->AddHintText(Enum_InterfaceTextIDType(1261));
		// Holds once the sixth kind has been raised, in whatever order they came. CheckVictory
		// runs at once because the buildings may be the last condition open.
		if (built22 && built15 && built18 && built23 && built29 && built21)
		{
			allBuilt = 1;
			CheckVictory(game);
		}
		return;
	}
}

// The five boulder waypoints share one warning, while the siege waypoint gives the hint for the
// battle gear left out of BattleGearHints.
void OnPlayerNearWaypoint(BattleScriptInterface* game, unsigned int player, unsigned int waypoint)
{
	if (player != 0)
		return;
	for (unsigned int slot = WpBoulder0; slot <= WpBoulder4; ++slot)
	{
		if (waypoint == Waypoint(WaypointSlot(slot)))
		{
			WarnOfBoulders(game);
			return;
		}
	}
	if (waypoint == Waypoint(WpSiege))
		game->AddNewBattleGearHint(Enum_BattleGearType(10));
}

void OnObjectInLOS(BattleScriptInterface* game, unsigned int object, unsigned int player)
{
	// Sight is checked again when the event arrives. If the object is not visible, the trigger is
	// registered anew, so the marker stays until a later event finds the boulder in view.
	if (!game->PlayerIsObjectInLOS(player, object))
		game->RegisterObjectInLOS(object, player);
	else if (object == boulderObject[0])
		game->RemoveMinimapMarker(Waypoint(WaypointSlot(WpBoulder0 + 1)), Enum_PointOfInterestType(1));
	else if (object == boulderObject[3])
		game->RemoveMinimapMarker(Waypoint(WaypointSlot(WpBoulder0 + 3)), Enum_PointOfInterestType(1));
}

void OnObjectMoving(BattleScriptInterface* game, unsigned int object)
{
	// Plays for whatever object moved, before it is known to be one of the boulders.
	game->SoundPlaySound(92, 1.0f, 0.0f);
	// Ends at 5 when the object is not in the array, and the function then stops before counting
	// it.
	unsigned int boulder = 0;
	while (boulder < 5 && boulderObject[boulder] != object)
		++boulder;
	if (boulder == 5)
		return;
	++bouldersMoved;
	// A boulder whose health cannot be read any more still counts but shows nothing.
	float health = FLT_MAX;
	game->ObjectGetHealth(object, health);
	if (health != FLT_MAX)
	{
		// Four camera waypoints for five boulders: the last two share one.
		const unsigned int camera = boulder < 4 ? boulder : 3;
		PlayBoulderCinematic(game, CameraBoulder[camera]);
	}
	// Tested after the shot, so the fifth boulder is shown before the objective completes.
	if (bouldersMoved >= BouldersToMove)
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveBoulders));
}

// One list serves both saving and loading; the auto parameter makes it a template that takes
// either kind of block. The order of the lines is the saved format, so moving, adding or dropping
// one would make existing saves read wrongly.
void SaveOrLoadFields(auto& block)
{
	block.Array(cinematicSoundLevels.level);
	block.Array(orcSlasherUnit);
	block.Value(orcBowmanUnit);
	block.Array(goblinSpearUnit);
	block.Value(heroUnit);
	block.Array(dwarfAxeUnit);
	block.Array(swordUnit);
	block.Value(towerBuilding);
	block.Array(orcMoundBuilding);
	block.Value(boulderLinePlayed);
	block.Value(bossKilled);
	block.Array(orcMoundDestroyed);
	block.Value(bossUnit);
	block.Value(placeOfPowerObject);
	block.Value(keepBuilding);
	block.Value(slaughterhouseBuilding);
	block.Value(hovelBuilding);
	block.Value(hovelDestroyed);
	block.Value(slaughterhouseDestroyed);
	block.Value(keepDestroyed);
	block.Value(allBuilt);
	block.Value(built22);
	block.Array(boulderObject);
	block.Value(bouldersMoved);
	block.Value(pendingObjective);
	block.Value(built15);
	block.Value(built18);
	block.Value(built23);
	block.Value(built29);
	block.Value(built21);
	block.Value(type8SelectedAt);
	block.Value(type9SelectedAt);
}

} // namespace

// Prepares the world and arms just the start timer; the opening, the objectives and the triggers
// wait for it. Waypoints and object ids are resolved here because RunOpening uses them without a
// check.
void Setup(BattleScriptInterface* game)
{
	// The mission decides its own end, through CheckVictory and MissionDefeat, so the engine's
	// check is turned off.
	game->EnableCheckForEndGame(false);
	SetPlayerAI(game, 1, false, false, false, false, false);
	// Black at once, so the world stays hidden until the opening takes over the screen.
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	ResetMissionState();
	LockUnavailableTypes(game);
	ResolveObjectIds(game);
	game->ResourceSetFood(0, 150);
	game->ResourceSetOre(0, 250);
	game->SetAllianceOn(1, 2);
	game->SetAllianceOn(2, 1);
	game->SetMaxUnits(1, 50);
	game->ResourceSetFood(1, 200);
	game->ResourceSetOre(1, 200);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->SetPlayerTechLevel(0, 2);
	LoadMissionActors(game);
	game->EnableSky();
	game->SetSkyTexture(2848, 1956);
	game->PlayerSetNameAsProfileName(0);
	game->PlayerSetName(1, Enum_InterfaceTextIDType(1230));
	game->PlayerContributeScoreToAnotherPlayer(2, 1);
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->EnableShroud(true);
}

// Routes events to their handlers. What p1 and p2 hold depends on the event: player and building
// type for BSE_NUM_BUILDINGS_BUILT, but object and player for BSE_OBJECT_IN_LOS.
void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		OnCountdownGameTimer(game, p1);
		break;
	case BSE_UNIT_KILLED:
		OnUnitKilled(game, p1);
		break;
	case BSE_BUILDING_KILLED:
		OnBuildingKilled(game, p1);
		break;
	case BSE_UNIT_TYPE_SELECTED:
		OnUnitTypeSelected(game, p1);
		break;
	case BSE_EVERYTHING_DEAD:
		if (p1 == 0 && !victoryStarted)
			MissionDefeat(game, NarratorActor, 1000, 1010);
		break;
	case BSE_NUM_BUILDINGS_BUILT:
		OnNumBuildingsBuilt(game, p1, p2);
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		OnPlayerNearWaypoint(game, p1, p2);
		break;
	case BSE_PLAYER_GAINED_PLACE_OF_POWER_AT_OBJECT:
		if (p1 == 0 && p2 == placeOfPowerObject)
			game->DialoguePlayLine(HeroActor, 1040, false, 6000, ScriptIdNone, -1, -1, true);
		break;
	case BSE_OBJECT_IN_LOS:
		OnObjectInLOS(game, p1, p2);
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		if (p1 == 0)
			game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	case BSE_POPULATION_REACHED:
		if (p1 == 0 && p2 == 31)
			game->AddHintText(Enum_InterfaceTextIDType(1245));
		break;
	case BSE_TOTAL_FATE_POINTS:
		if (p1 == 0 && p2 == 2)
			game->AddHintText(Enum_InterfaceTextIDType(1246));
		else if (p1 == 0 && p2 == 3)
			game->AddHintText(Enum_InterfaceTextIDType(1259));
		break;
	case BSE_OBJECT_MOVING:
		OnObjectMoving(game, p1);
		break;
	default:
		break;
	}
}

// Hands the field list to the shared macro. Load is written out below because it must also rebuild
// what the block does not hold.
MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	// A refused block ends the load here, before a call is made on game.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	// Needs the flags just read. With camp, boss and allBuilt set it gives 1, and both
	// CheckVictory and the defeat test stand aside; otherwise it gives 0 and replaces whatever
	// earlier play left.
	victoryStarted = VictoryReached() ? 1 : 0;
	// From here on, parts of Setup that the block does not cover are repeated. ResetMissionState
	// and ResolveObjectIds must stay out, as they would overwrite fields just loaded.
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
