// Dark-side mission 1: at the slave master's camp the orc captain speaks with the three slashers
// and leaves; the player then raises five kinds of buildings and brings five units of type 40 to
// the road's end, while player 1's ambush parties strike along the way and a tower keeps a
// roadblock shut. The mission is lost when player 0 has nothing left, or as soon as it can no
// longer raise an army of five.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_FixedString.h"
#include "L_String.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace
{

constexpr int MissionType = 9;
constexpr int PlayingMusic = 19;

constexpr unsigned int CaptainActor = 10;
constexpr unsigned int FirstSlasherActor = 7;
constexpr unsigned int SecondSlasherActor = 32;
constexpr unsigned int ThirdSlasherActor = 33;
constexpr unsigned int EndingActor = 19;
constexpr unsigned int NarratorActor = 22;
constexpr unsigned int DecoyActor = 3;
const unsigned int DialogueActors[] = {CaptainActor, FirstSlasherActor, SecondSlasherActor, ThirdSlasherActor,
	EndingActor, NarratorActor, DecoyActor};

enum TimerId : unsigned int
{
	TimerOpening = StartTimer,
	TimerFirstHint = 1,
	TimerType21Hint = 2,
	TimerType22Hint = 3,
	TimerType49Hint = 4,
	TimerUnitsLostHint = 5,
	TimerOpeningHint = 6,
	TimerResume = 7,
	TimerRevealAmbushFour = 8,
	TimerRevealAmbushThree = 9,
	TimerRestore = 10,
	TimerArmyCheck = 11,
};
constexpr float ArmyCheckPeriod = 0.5f;

enum UnitType : unsigned int
{
	TypeRaider = 7,
	TypeSlasher = 22,
	TypeAmbusher = 47,
	TypeArmy = 40,
};
enum BuildingType : unsigned int
{
	TypeBuilding1 = 1,
	TypeBuilding2 = 2,
	TypeFarm = 3,
	TypeBuilding4 = 4,
	TypeBuilding6 = 6,
	TypeHall = 12,
};
constexpr unsigned int ArmySize = 5;
constexpr int AmbushGear = 14;
constexpr unsigned int EnemyPlayer = 1;
constexpr unsigned int RoadblockTower = 10;
constexpr unsigned int AnimationIdle = 35;

// The world's script waypoints, one slot each, looked up in this order. The ambush-2 sentries'
// posts and the checkpoint's posts are walked by number from their first slot.
enum WaypointSlot : unsigned int
{
	WpIntroCaptainDest,
	WpGoblinSlave1,
	WpGoblinSlave2,
	WpSlaveMaster,
	WpAmbushOne,
	WpAmbushOneSpawn,
	WpAmbushTwoTrigger,
	WpAmbushTwo,
	WpAmbushTwoPost1,
	WpAmbushThreeA = WpAmbushTwoPost1 + 6,
	WpAmbushThreeB,
	WpAmbushThreeSpawn3,
	WpAmbushThreeSpawn4,
	WpAmbushFour,
	WpDecoyDest,
	WpAmbushFourAmbush,
	WpDecoySpawn,
	WpAmbushFourSpawn,
	WpAmbushFive,
	WpAmbushFiveSpawn,
	WpAmbushSix,
	WpAmbushSixSpawn,
	WpCheckpoint,
	WpCheckpointPost1,
	WpSlasherEnding = WpCheckpointPost1 + 7,
	WpSlasherDest,
	WpEndMission,
	WaypointCount
};
const char* const WaypointNames[WaypointCount] = {
	"WP_INTRO_VORGATH_DEST",
	"WP_GOBLIN_SLAVE_1",
	"WP_GOBLIN_SLAVE_2",
	"WP_SLAVEMASTER_1",
	"WP_AMBUSH_PARTY_1",
	"WP_AMBUSH_PARTY_1_GS_3",
	"WP_AMBUSH_2_TRIGGER",
	"WP_AMBUSH_PARTY_2",
	"WP_AMBUSH_PARTY_2_GS_1",
	"WP_AMBUSH_PARTY_2_GS_2",
	"WP_AMBUSH_PARTY_2_GS_3",
	"WP_AMBUSH_PARTY_2_GS_4",
	"WP_AMBUSH_PARTY_2_GS_5",
	"WP_AMBUSH_PARTY_2_GS_6",
	"WP_AMBUSH_PARTY_3A",
	"WP_AMBUSH_PARTY_3B",
	"WP_AMBUSH_PARTY_3_GS_3",
	"WP_AMBUSH_PARTY_3_GS_4",
	"WP_AMBUSH_PARTY_4",
	"WP_AMBUSH_PARTY_4_GS_2_DEST",
	"WP_AMBUSH_PARTY_4_AMBUSH",
	"WP_AMBUSH_PARTY_4_GS_2",
	"WP_AMBUSH_PARTY_4_GS_4",
	"WP_AMBUSH_PARTY_5",
	"WP_AMBUSH_PARTY_5_GS_2",
	"WP_AMBUSH_PARTY_6",
	"WP_AMBUSH_PARTY_6_GS_2",
	"WP_ARVENOR_CHECKPOINT",
	"WP_ARVENOR_CHECKPOINT_GS_1",
	"WP_ARVENOR_CHECKPOINT_GS_2",
	"WP_ARVENOR_CHECKPOINT_GS_3",
	"WP_ARVENOR_CHECKPOINT_GS_4",
	"WP_ARVENOR_CHECKPOINT_GS_5",
	"WP_ARVENOR_CHECKPOINT_GS_6",
	"WP_ARVENOR_CHECKPOINT_GS_7",
	"WP_SLASHER_ENDING",
	"WP_SLASHER_DEST",
	"WP_END_MISSION",
};
unsigned int waypointTable[WaypointCount];

// Camera names, built when the plug-in is loaded.
const L_FixedString<255> PathIntroZoom("CINE_INTRO_ZOOM_VORG");
const L_FixedString<255> PathIntroExit("CINE_PATH_INTRO_EXIT");
const L_FixedString<255> CameraExit("CINE_FIXED_EXIT");
const L_FixedString<255> CameraCaptain("CINE_FIXED_VORGATH");
const L_FixedString<255> CameraCaptain2("CINE_FIXED_VORGATH_2");
const L_FixedString<255> CameraGoblins("CINE_FIXED_GOBLINS");
const L_FixedString<255> CameraGoblinsZoom("CINE_FIXED_GOBLINS_ZOOM");

constexpr unsigned int ObjectiveBuild = 1072;
constexpr unsigned int ObjectiveArmy = 781;

// MissionState, in the order Save writes it. All start at zero when the plug-in is loaded.
constexpr uint32_t SlasherCount = 3;
constexpr uint32_t AmbushTwoCount = 6;
CinematicSoundLevels cinematicSoundLevels;
unsigned int pendingObjective;
unsigned int oreResourceId;
unsigned int foodWellId;
unsigned int towerId;
unsigned int captainId;
unsigned int slaveMasterId;
unsigned int goblinSlave0Id;
unsigned int goblinSlave1Id;
unsigned int slasherIds[SlasherCount];
unsigned int hallId;
unsigned int swordsmenPartyId;
unsigned int ambushTwoUnits[AmbushTwoCount];
uint8_t ambushTwoArmed;
unsigned int ambushThreeGroup;
unsigned int decoyGroup;
unsigned int ambushFourGroup;
uint8_t decoysFled;
uint8_t hallStarted;
uint8_t hallBuilt; // kept and saved, though nothing reads it
uint8_t type2Built;
uint8_t type4Built;
uint8_t type1Built;
uint8_t type3Built;
uint8_t armyArrived;
uint8_t victory;
// Not saved: only the victory sequence sets them.
unsigned int endingSlasherId;
unsigned int endingLeaderId;

unsigned int Waypoint(unsigned int slot)
{
	return waypointTable[slot];
}

void ResolveMissionWaypoints(BattleScriptInterface* game)
{
	for (unsigned int slot = 0; slot < WaypointCount; ++slot)
		game->GetMapWaypointID(L_String(WaypointNames[slot]), waypointTable[slot]);
}

void LookUp(BattleScriptInterface* game, const char* name, unsigned int& id)
{
	game->GetObjectID(L_String(name), id);
}

void ResolveObjectIds(BattleScriptInterface* game)
{
	decoysFled = 0;
	LookUp(game, "Ore Resource 0", oreResourceId);
	LookUp(game, "Food Well 0", foodWellId);
	LookUp(game, "ARVENOR_TOWER_1", towerId);
	LookUp(game, "Vorgath 0", captainId);
	LookUp(game, "Slave Master 0", slaveMasterId);
	LookUp(game, "Goblin Slave 0", goblinSlave0Id);
	LookUp(game, "Goblin Slave 1", goblinSlave1Id);
	LookUp(game, "SLASHER_0", slasherIds[0]);
	LookUp(game, "SLASHER_1", slasherIds[1]);
	LookUp(game, "SLASHER_2", slasherIds[2]);
	pendingObjective = ScriptIdNone;
}

void LoadMissionActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, sizeof DialogueActors / sizeof DialogueActors[0]);
}

// The near-waypoint triggers of the route, each armed once with its radius.
struct RouteTrigger
{
	WaypointSlot waypoint;
	unsigned int radius;
};
const RouteTrigger RouteTriggers[] = {
	{WpAmbushOne, 10},
	{WpAmbushTwo, 5},
	{WpAmbushTwoTrigger, 10},
	{WpAmbushThreeA, 10},
	{WpAmbushThreeB, 5},
	{WpAmbushFour, 5},
	{WpAmbushFive, 10},
	{WpAmbushSix, 10},
	{WpCheckpoint, 10},
};
// The ambush-2 trigger is armed again with this smaller radius.
constexpr unsigned int AmbushTwoRearmRadius = 5;

// Unit types whose arrival near the slave master brings a hint 5 s later.
struct ArrivalHint
{
	unsigned int unitType;
	TimerId timer;
};
const ArrivalHint ArrivalHints[] = {{21, TimerType21Hint}, {22, TimerType22Hint}, {49, TimerType49Hint}};

// The building objectives: a type raised completes its child objective. Type 6 is registered
// too but completes nothing.
struct BuildingObjective
{
	unsigned int buildingType;
	unsigned int objective;
	uint8_t* built;
};
const BuildingObjective BuildingObjectives[] = {
	{TypeHall, 1075, &hallBuilt},
	{TypeBuilding2, 1079, &type2Built},
	{TypeBuilding4, 1078, &type4Built},
	{TypeFarm, 1076, &type3Built},
	{TypeBuilding1, 1073, &type1Built},
};
const unsigned int BuildingRegistrationOrder[] = {TypeHall, TypeBuilding2, TypeBuilding4, TypeFarm, TypeBuilding6,
	TypeBuilding1};
const unsigned int ChildObjectives[] = {1073, 1075, 1076, 1078, 1079};

void RegisterMissionTriggers(BattleScriptInterface* game)
{
	for (const RouteTrigger& trigger : RouteTriggers)
		game->RegisterPlayerNearWaypoint(0, Waypoint(trigger.waypoint), trigger.radius);
	game->RegisterUnitTypeNearWaypoint(TypeArmy, ArmySize, Waypoint(WpEndMission), 10);
	game->RegisterBuildingKilled(towerId);
	game->RegisterEverythingDead(0);
	for (const ArrivalHint& hint : ArrivalHints)
		game->RegisterUnitTypeNearWaypoint(hint.unitType, 1, Waypoint(WpSlaveMaster), 30);
	game->RegisterNumUnitsLost(0, 5, BSE_OPERATORS(4), -1);
	for (unsigned int type : BuildingRegistrationOrder)
		game->RegisterNumBuildingsBuilt(0, 1, int(type));
	game->RegisterBuildingTypeIsConstructing(0, TypeHall);
}

void LockUnavailableTypes(BattleScriptInterface* game)
{
	game->UnitSetTypeEnabled(34, false);
	game->UnitSetTypeEnabled(30, false);
	for (int building : {5, 7, 9})
		game->EnableBuildingTypeEvil(building, false);
	game->EnableTechnique(Enum_TechniqueType(67), false);
}

// Player 1 acts only through what the script orders.
void SwitchOffEnemyAI(BattleScriptInterface* game)
{
	game->EnableAIFreeUnitDefense(EnemyPlayer, false);
	game->EnableAIBuilding(EnemyPlayer, false);
	game->EnableAIHarvesting(EnemyPlayer, false);
	game->EnableAITraining(EnemyPlayer, false);
	game->EnableAIArmageddon(EnemyPlayer, false);
	game->EnableAIBattleGearUsage(EnemyPlayer, false);
}

struct Cost
{
	unsigned int food = 0, ore = 0;
};
Cost BuildingCost(BattleScriptInterface* game, unsigned int type)
{
	Cost cost;
	game->BuildingGetBuildingCost(Enum_BuildingType(type), cost.food, cost.ore);
	return cost;
}
Cost UnitCost(BattleScriptInterface* game, unsigned int type)
{
	Cost cost;
	unsigned int unused = 0;
	game->UnitGetUnitCost(Enum_UnitType(type), cost.food, cost.ore, unused);
	return cost;
}

// Enough for a hall, a farm and two buildings of type 1, and 200 of each besides.
void SetStartingResources(BattleScriptInterface* game)
{
	const Cost hall = BuildingCost(game, TypeHall);
	const Cost farm = BuildingCost(game, TypeFarm);
	const Cost building1 = BuildingCost(game, TypeBuilding1);
	game->ResourceSetFood(0, hall.food + farm.food + 2 * building1.food + 200);
	game->ResourceSetOre(0, hall.ore + farm.ore + 2 * building1.ore + 200);
}

// Cinematic pieces. A line's length comes back in milliseconds; a wait of p per cent of it is
// WaitSystemTime(length * p / 100000) seconds.
unsigned int SpeakLine(BattleScriptInterface* game, unsigned int actor, unsigned int line)
{
	return game->DialoguePlayLine(actor, line, false, 2000, ScriptIdNone, -1, -1, true);
}
// A line the game plays to its end before the call returns; its length is not used.
void PlayWaitedLine(BattleScriptInterface* game, unsigned int actor, unsigned int line, unsigned int ms = 2000)
{
	game->DialoguePlayLine(actor, line, true, ms, ScriptIdNone, -1, -1, true);
}
void WaitPart(BattleScriptInterface* game, unsigned int length, unsigned int percent)
{
	game->WaitSystemTime(float(double(length) * double(percent) / 100000.0));
}
void Animate(BattleScriptInterface* game, unsigned int unit, unsigned int animation, int repeat = -1)
{
	game->UnitPlayAnimationOnce(unit, animation, repeat);
}
void CameraTo(BattleScriptInterface* game, const L_String& camera, float seconds)
{
	game->CameraMoveToCamWaypoint(camera, seconds, true, true);
}
void ShowPortrait(BattleScriptInterface* game, unsigned int actor, unsigned int unit)
{
	ShowLeftPortrait(game, actor, unit, 500, 1000);
}
void HidePortrait(BattleScriptInterface* game)
{
	HideLeftPortrait(game, 1000, 1000);
}

// One of the slashers answers the captain: portrait in, the line, a gesture, back to idle.
void SlasherAnswers(BattleScriptInterface* game, bool onTheRight, unsigned int actor, unsigned int slasher,
	unsigned int gesture, unsigned int lastPart)
{
	if (onTheRight)
		ShowRightPortrait(game, actor, slasher, 500, 1000);
	else
		ShowPortrait(game, actor, slasher);
	const unsigned int length = SpeakLine(game, actor, 900);
	Animate(game, slasher, gesture);
	WaitPart(game, length, 20);
	WaitPart(game, length, lastPart);
	game->UnitPlayAnimationLooped(slasher, AnimationIdle, 0);
	if (onTheRight)
		HideRightPortrait(game, 1000, 1000);
	else
		HidePortrait(game);
}

void PlayIntroCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->CameraEnable();
	game->CameraFollowPath(PathIntroZoom, 5.0f, true);
	game->CinematicBegin(1.0f, true);

	const unsigned int captain = captainId;
	ShowPortrait(game, CaptainActor, captain);
	unsigned int length = SpeakLine(game, CaptainActor, 1000);
	WaitPart(game, length, 20);
	Animate(game, captain, 6);
	WaitPart(game, length, 80);
	game->WaitSystemTime(0.5f);

	length = SpeakLine(game, CaptainActor, 1005);
	game->UnitFaceUnit(captain, slaveMasterId, true);
	WaitPart(game, length, 20);
	Animate(game, captain, 95);
	WaitPart(game, length, 60);
	Animate(game, captain, AnimationIdle, 2);
	WaitPart(game, length, 20);
	game->WaitSystemTime(0.75f);

	length = SpeakLine(game, CaptainActor, 1010);
	WaitPart(game, length, 50);
	WaitPart(game, length, 20);
	Animate(game, captain, 66);
	WaitPart(game, length, 30);
	game->WaitSystemTime(0.5f);

	length = SpeakLine(game, CaptainActor, 1015);
	WaitPart(game, length, 10);
	CameraTo(game, CameraExit, 0.0f);
	WaitPart(game, length, 20);
	game->CameraFollowPath(PathIntroExit);
	WaitPart(game, length, 70);
	game->WaitSystemTime(0.5f);

	CameraTo(game, CameraCaptain, 0.0f);
	length = SpeakLine(game, CaptainActor, 1020);
	WaitPart(game, length, 30);
	Animate(game, captain, 6);
	WaitPart(game, length, 70);
	HidePortrait(game);

	// The first slasher turns the captain's head between the two parts of its line.
	ShowRightPortrait(game, FirstSlasherActor, slasherIds[0], 500, 1000);
	CameraTo(game, CameraCaptain2, 2.0f);
	length = SpeakLine(game, FirstSlasherActor, 900);
	Animate(game, slasherIds[0], 6);
	WaitPart(game, length, 20);
	game->UnitFaceUnit(captain, slasherIds[0], true);
	WaitPart(game, length, 80);
	game->UnitPlayAnimationLooped(slasherIds[0], AnimationIdle, 0);
	HideRightPortrait(game, 1000, 1000);

	SlasherAnswers(game, false, SecondSlasherActor, slasherIds[1], 95, 80);
	SlasherAnswers(game, true, ThirdSlasherActor, slasherIds[2], 7, 70);

	ShowPortrait(game, CaptainActor, captain);
	CameraTo(game, CameraCaptain, 2.0f);
	length = SpeakLine(game, CaptainActor, 1025);
	WaitPart(game, length, 10);
	Animate(game, captain, 7);
	WaitPart(game, length, 90);
	game->WaitSystemTime(0.5f);

	length = SpeakLine(game, CaptainActor, 1030);
	WaitPart(game, length, 20);
	Animate(game, captain, 6);
	WaitPart(game, length, 80);
	game->WaitSystemTime(0.5f);

	length = SpeakLine(game, CaptainActor, 1040);
	WaitPart(game, length, 20);
	game->UnitFaceUnit(captain, slasherIds[1], true);
	WaitPart(game, length, 20);
	Animate(game, captain, 6);
	WaitPart(game, length, 60);
	game->WaitSystemTime(0.25f);

	length = SpeakLine(game, CaptainActor, 1042);
	WaitPart(game, length, 20);
	WaitPart(game, length, 80);
	game->WaitSystemTime(0.25f);

	CameraTo(game, CameraCaptain2, 2.0f);
	length = SpeakLine(game, CaptainActor, 1045);
	Animate(game, captain, 95);
	WaitPart(game, length, 20);
	WaitPart(game, length, 30);
	Animate(game, captain, 7);
	WaitPart(game, length, 50);
	game->WaitSystemTime(0.25f);

	length = SpeakLine(game, CaptainActor, 1047);
	WaitPart(game, length, 30);
	Animate(game, captain, 6);
	WaitPart(game, length, 50);
	Animate(game, captain, AnimationIdle, 2);
	WaitPart(game, length, 20);
	game->WaitSystemTime(0.5f);

	length = SpeakLine(game, CaptainActor, 1065);
	WaitPart(game, length, 20);
	Animate(game, captain, 99);
	WaitPart(game, length, 80);
	game->WaitSystemTime(1.0f);

	HidePortrait(game);
	game->CinematicEnd(1.0f);
	// The sound comes back with the resume timer, after the opening.
}

// The camp's people stand idle during the opening; their ids are looked up again here and
// not kept.
constexpr unsigned int CampCount = 9;
const char* const CampNames[CampCount] = {"SLASHER_0", "SLASHER_1", "SLASHER_2", "Slave Master 0", "Goblin Slave 0",
	"Goblin Slave 1", "Goblin Slave 2", "Goblin Slave 3", "Goblin Slave 4"};

void AddSwordsmenParty(BattleScriptInterface* game)
{
	game->CreateAssaultWarParty(EnemyPlayer, swordsmenPartyId);
	if (swordsmenPartyId == ScriptIdNone)
		return;
	unsigned int swordsman = ScriptIdNone;
	for (unsigned int i = 0; i < 3; ++i)
	{
		game->GetObjectID(NumberedScriptName("Arvenor Swordsman ", i), swordsman);
		game->AddUnitToWarParty(EnemyPlayer, swordsmenPartyId, swordsman);
	}
	game->DeployWarPartyToPlayerID(EnemyPlayer, swordsmenPartyId, 0);
	game->AIWarPartyWaitForOrders(EnemyPlayer, swordsmenPartyId, false);
	game->RegisterAIWarPartyDisbanded(EnemyPlayer, swordsmenPartyId);
}

void AddObjectives(BattleScriptInterface* game)
{
	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveBuild), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveBuild), Enum_InterfaceTextIDType(1074));
	for (unsigned int child : ChildObjectives)
		game->AddNewChildObjective(Enum_InterfaceTextIDType(ObjectiveBuild), Enum_InterfaceTextIDType(child), false);
	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveArmy), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveArmy), Enum_InterfaceTextIDType(782));
	game->SetObjectiveType(Enum_InterfaceTextIDType(ObjectiveArmy), Enum_PointOfInterestType(0));
	game->SetObjectiveWaypoint(Enum_InterfaceTextIDType(ObjectiveArmy), Waypoint(WpEndMission));
}

void PlayOpening(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	unsigned int camp[CampCount];
	for (unsigned int i = 0; i < CampCount; ++i)
	{
		camp[i] = ScriptIdNone;
		LookUp(game, CampNames[i], camp[i]);
	}
	for (unsigned int unit : camp)
		game->UnitPlayAnimationLooped(unit, AnimationIdle, 0);

	game->GameCameraScrollToWayPoint(Waypoint(WpSlaveMaster), 0.0f);
	PlayIntroCinematic(game);

	game->UnitMoveWaypoint(captainId, Waypoint(WpIntroCaptainDest), true, false, false, true);
	game->RegisterUnitNearWaypoint(captainId, Waypoint(WpIntroCaptainDest), 3);
	AddSwordsmenParty(game);

	for (unsigned int unit : camp)
		game->UnitPlayAnimationOnce(unit, AnimationIdle, 0);
	game->CinematicFadeInAfterCinematic(1.0f);
	AddObjectives(game);

	pendingObjective = ObjectiveBuild;
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
	game->RegisterCountdownGameTimer(TimerOpeningHint, 10.0f);
}

// The common resume step without its music restart: the music of the opening plays on.
void ResumeAfterOpening(BattleScriptInterface* game)
{
	if (pendingObjective != ScriptIdNone)
	{
		game->SetCurrentHighlightedObjective(Enum_InterfaceTextIDType(pendingObjective));
		game->PopObjectivesScreen();
		pendingObjective = ScriptIdNone;
	}
	const float* level = cinematicSoundLevels.level;
	game->CinematicRestoreSound(level[0], level[1], level[2], level[3], 3.0f);
}

// Script groups. A group the game cannot create gets no units and no orders.
bool CreateGroup(BattleScriptInterface* game, unsigned int& group)
{
	return game->ScriptGroupCreateGroup(group);
}

void SpawnRaiders(BattleScriptInterface* game, unsigned int count, unsigned int waypoint, unsigned int group)
{
	unsigned int raider = ScriptIdNone;
	for (unsigned int i = 0; i < count; ++i)
	{
		game->UnitCreate(TypeRaider, EnemyPlayer, raider, waypoint, true);
		if (group == ScriptIdNone)
			continue;
		game->ScriptGroupAddUnit(raider, group);
		game->RegisterUnitKilled(raider);
	}
}

void ArmWithGear(BattleScriptInterface* game, unsigned int unit)
{
	game->UnitBattleGearGiveBattleGear(unit, Enum_BattleGearType(AmbushGear));
	game->UnitBattleGearActivate(unit, Enum_BattleGearType(AmbushGear), false);
}

void RevealGroup(BattleScriptInterface* game, unsigned int group)
{
	game->ScriptGroupHideUnits(group, false);
	game->ScriptGroupAttackPlayer(group, 0);
}

void LaunchAmbushOne(BattleScriptInterface* game)
{
	unsigned int group = ScriptIdNone;
	if (!CreateGroup(game, group))
		return;
	unsigned int unit = ScriptIdNone;
	for (unsigned int i = 0; i < 4; ++i)
	{
		game->UnitCreate(TypeAmbusher, EnemyPlayer, unit, Waypoint(WpAmbushOneSpawn), true);
		ArmWithGear(game, unit);
		game->ScriptGroupAddUnit(unit, group);
	}
	game->ScriptGroupAttackPlayer(group, 0);
}

// The six sentries of ambush 2 wait at their posts, unseen.
void PostAmbushTwo(BattleScriptInterface* game)
{
	unsigned int unit = ScriptIdNone;
	for (unsigned int i = 0; i < AmbushTwoCount; ++i)
	{
		game->UnitCreate(TypeAmbusher, EnemyPlayer, unit, Waypoint(WpAmbushTwoPost1 + i), false);
		ArmWithGear(game, unit);
		ambushTwoUnits[i] = unit;
	}
}

// Every sentry still alive strikes and walks back to its post; the first of them to fall idle
// arms the trigger again.
void LaunchAmbushTwo(BattleScriptInterface* game)
{
	for (unsigned int i = 0; i < AmbushTwoCount; ++i)
	{
		const unsigned int unit = ambushTwoUnits[i];
		if (game->UnitIsUnitAlive(unit))
		{
			game->UnitAttackPlayerUnit(unit, 0, false);
			game->UnitMoveWaypoint(unit, Waypoint(WpAmbushTwoPost1 + i), true, false, true, false);
			game->RegisterUnitIdle(unit);
		}
		else
			ambushTwoUnits[i] = ScriptIdNone;
	}
	ambushTwoArmed = 0;
}

void OnUnitIdle(BattleScriptInterface* game, unsigned int unit)
{
	for (unsigned int sentry : ambushTwoUnits)
	{
		if (sentry != unit || !game->UnitIsUnitAlive(sentry))
			continue;
		game->UnitBattleGearActivate(unit, Enum_BattleGearType(AmbushGear), false);
		if (!ambushTwoArmed)
		{
			game->RegisterPlayerNearWaypoint(0, Waypoint(WpAmbushTwoTrigger), AmbushTwoRearmRadius);
			ambushTwoArmed = 1;
		}
		return;
	}
}

// A hidden group of four behind three bait raiders that get no order.
void PostAmbushThree(BattleScriptInterface* game)
{
	unsigned int bait = ScriptIdNone;
	if (CreateGroup(game, bait))
		SpawnRaiders(game, 3, Waypoint(WpAmbushThreeSpawn3), bait);
	if (!CreateGroup(game, ambushThreeGroup))
		return;
	SpawnRaiders(game, 4, Waypoint(WpAmbushThreeSpawn4), ambushThreeGroup);
	game->ScriptGroupHideUnits(ambushThreeGroup, true);
}

void SendDecoys(BattleScriptInterface* game)
{
	if (!CreateGroup(game, decoyGroup))
		return;
	unsigned int decoy = ScriptIdNone;
	for (unsigned int i = 0; i < 3; ++i)
	{
		game->UnitCreate(TypeRaider, EnemyPlayer, decoy, Waypoint(WpDecoySpawn), true);
		game->ScriptGroupAddUnit(decoy, decoyGroup);
		game->RegisterUnitHealthBelowPercentage(decoy, 100.0f);
	}
	game->ScriptGroupMoveToWaypoint(decoyGroup, Waypoint(WpDecoyDest), false, false, false, true);
}

// The first hit on a decoy sends all three running into the ambush.
void OnDecoyHurt(BattleScriptInterface* game)
{
	if (decoysFled)
		return;
	SpeakLine(game, DecoyActor, 4990); // not waited for
	game->ScriptGroupMoveToWaypoint(decoyGroup, Waypoint(WpAmbushFourAmbush), true, false, false, true);
	game->RegisterPlayerNearWaypoint(EnemyPlayer, Waypoint(WpAmbushFourAmbush), 3);
	decoysFled = 1;
}

void PostAmbushFour(BattleScriptInterface* game)
{
	if (CreateGroup(game, ambushFourGroup))
	{
		SpawnRaiders(game, 6, Waypoint(WpAmbushFourSpawn), ambushFourGroup);
		game->ScriptGroupHideUnits(ambushFourGroup, true);
	}
	game->RegisterCountdownGameTimer(TimerRevealAmbushFour, 6.0f);
}

void LaunchAmbushFive(BattleScriptInterface* game)
{
	unsigned int group = ScriptIdNone;
	if (!CreateGroup(game, group))
		return;
	SpawnRaiders(game, 4, Waypoint(WpAmbushFiveSpawn), group);
	game->ScriptGroupAttackPlayer(group, 0);
}

void PostAmbushSix(BattleScriptInterface* game)
{
	unsigned int group = ScriptIdNone;
	if (!CreateGroup(game, group))
		return;
	SpawnRaiders(game, 4, Waypoint(WpAmbushSixSpawn), group);
	game->ScriptGroupGuard(group);
}

void ManCheckpoint(BattleScriptInterface* game)
{
	unsigned int guard = ScriptIdNone;
	for (unsigned int i = 0; i < 7; ++i)
		game->UnitCreate(TypeRaider, EnemyPlayer, guard, Waypoint(WpCheckpointPost1 + i), true);
}

void OnPlayerNearWaypoint(BattleScriptInterface* game, unsigned int player, unsigned int waypoint)
{
	if (player == EnemyPlayer)
	{
		if (waypoint == Waypoint(WpAmbushFourAmbush))
			PostAmbushFour(game);
		return;
	}
	if (player != 0)
		return;
	if (waypoint == Waypoint(WpAmbushOne))
		LaunchAmbushOne(game);
	else if (waypoint == Waypoint(WpAmbushTwo))
		PostAmbushTwo(game);
	else if (waypoint == Waypoint(WpAmbushTwoTrigger))
		LaunchAmbushTwo(game);
	else if (waypoint == Waypoint(WpAmbushThreeA))
		PostAmbushThree(game);
	else if (waypoint == Waypoint(WpAmbushThreeB))
		game->RegisterCountdownGameTimer(TimerRevealAmbushThree, 7.0f);
	else if (waypoint == Waypoint(WpAmbushFour))
		SendDecoys(game);
	else if (waypoint == Waypoint(WpAmbushFive))
		LaunchAmbushFive(game);
	else if (waypoint == Waypoint(WpAmbushSix))
		PostAmbushSix(game);
	else if (waypoint == Waypoint(WpCheckpoint))
		ManCheckpoint(game);
}

// The ending: the leader of the five and the slasher meet at the road's end.
void PlayEndingCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->CameraEnable();
	CameraTo(game, CameraGoblins, 0.0f);
	unsigned int speaker = ScriptIdNone;
	game->UnitGetFirstUnitOfTypeNearWaypoint(Enum_UnitType(TypeArmy), Waypoint(WpEndMission), 0, 10.0f, speaker);
	// Should the game find none of the five there, the leader made there speaks.
	if (!IsIssuedId(speaker))
		speaker = endingLeaderId;
	game->CinematicBegin(1.0f, true);

	ShowPortrait(game, EndingActor, speaker);
	PlayCinematicLine(game, EndingActor, 910);
	game->UnitMoveWaypoint(endingSlasherId, Waypoint(WpSlasherDest), false, false, true, true);
	PlayWaitedLine(game, EndingActor, 915);
	game->WaitSystemTime(1.0f);
	HidePortrait(game);

	CameraTo(game, CameraGoblinsZoom, 1.0f);
	game->UnitFaceUnit(speaker, endingSlasherId, true);
	ShowRightPortrait(game, FirstSlasherActor, endingSlasherId, 500, 1000, 0.5f);
	Animate(game, endingSlasherId, 7);
	PlayWaitedLine(game, FirstSlasherActor, 920);
	game->WaitSystemTime(0.25f);
	Animate(game, endingSlasherId, 99);
	PlayWaitedLine(game, FirstSlasherActor, 930);
	HideRightPortrait(game, 1000, 1000);
	game->CinematicEnd(1.0f);
	// No sound restore: the game ends.
}

void PlayVictoryCinematic(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	game->UnitKillAll(EnemyPlayer, ScriptIdNone);
	game->UnitKillAll(0, ScriptIdNone);
	const unsigned int end = Waypoint(WpEndMission);
	game->UnitCreate(TypeSlasher, 0, endingSlasherId, Waypoint(WpSlasherEnding), true);
	game->UnitCreate(TypeArmy, 0, endingLeaderId, end, true);
	game->UnitFaceWaypoint(endingLeaderId, Waypoint(WpSlasherDest), true);
	unsigned int unit = ScriptIdNone;
	for (unsigned int i = 0; i < 4; ++i)
	{
		game->UnitCreate(TypeArmy, 0, unit, end, true);
		game->UnitFaceWaypoint(unit, Waypoint(WpSlasherEnding), true);
	}
	game->GameCameraScrollToWayPoint(end, 0.0f);
	PlayEndingCinematic(game);
	game->CinematicEndGame(true);
}

// The hall counts once its construction is reported; whether it still stands plays no part.
void CheckVictory(BattleScriptInterface* game)
{
	if (!hallStarted || !type2Built || !type4Built || !type1Built || !type3Built || !armyArrived ||
		!TakeMissionEnding())
		return;
	victory = 1;
	PlayVictoryCinematic(game);
}

// The defeat of this mission: the narrator's lines with 0.75 s of real time between them.
enum class DefeatForm
{
	EverythingLost,
	ArmyOutOfReach,
};
void MissionDefeat(BattleScriptInterface* game, DefeatForm form)
{
	constexpr float Pause = 0.75f;
	if (!TakeMissionEnding())
		return;
	game->EnableSaveLoad(false);
	if (form == DefeatForm::EverythingLost)
		PlayWaitedLine(game, NarratorActor, 900);
	else
	{
		PlayWaitedLine(game, NarratorActor, 915);
		game->WaitSystemTime(Pause);
		PlayWaitedLine(game, NarratorActor, 916);
	}
	game->WaitSystemTime(Pause);
	PlayWaitedLine(game, NarratorActor, 910, 0);
	game->EndGame(false);
	game->EnableSaveLoad(true);
}

// Whether player 0 can still bring five units of type 40 to the road's end: those alive and in
// training, then what the treasury (with the costs of other units in training, which could be
// given back) and the two deposits can still pay for, a hall and a farm first where they are
// missing. All in the game's 32-bit unsigned arithmetic, as the game's own numbers wrap.
bool CanStillRaiseArmy(BattleScriptInterface* game)
{
	uint32_t alive = 0;
	game->UnitGetNumUnitsOfType(Enum_UnitType(TypeArmy), 0, alive);
	if (alive >= ArmySize)
		return true;

	uint32_t hall = ScriptIdNone;
	uint32_t hallsRising = 0;
	game->BuildingGetFirstBuildingOfType(0, Enum_BuildingType(TypeHall), hall);
	game->BuildingGetNumBuildingsOfTypeConstructing(0, Enum_BuildingType(TypeHall), hallsRising);
	if (alive == 0 && hall == ScriptIdNone)
		return false;

	uint32_t farm = ScriptIdNone;
	uint32_t farmsRising = 0;
	uint32_t training = 0;
	game->BuildingGetFirstBuildingOfType(0, Enum_BuildingType(TypeFarm), farm);
	game->BuildingGetNumBuildingsOfTypeConstructing(0, Enum_BuildingType(TypeFarm), farmsRising);
	game->BuildingGetNumUnitsOfTypeTraining(0, Enum_UnitType(TypeArmy), training);

	if (alive + training >= ArmySize)
		return true;
	const uint32_t needed = ArmySize - alive - training;
	const Cost armyUnit = UnitCost(game, TypeArmy);
	const uint32_t needFood = needed * armyUnit.food;
	const uint32_t needOre = needed * armyUnit.ore;

	uint32_t ore = 0;
	uint32_t food = 0;
	game->ResourceGetOre(0, ore);
	game->ResourceGetFood(0, food);
	for (unsigned int type : {22u, 50u, 49u, 21u})
	{
		uint32_t count = 0;
		game->BuildingGetNumUnitsOfTypeTraining(0, Enum_UnitType(type), count);
		const Cost cost = UnitCost(game, type);
		food += count * cost.food;
		ore += count * cost.ore;
	}

	uint32_t reserveOre = 0;
	uint32_t reserveFood = 0;
	if (alive > 0)
	{
		game->ObjectGetOre(oreResourceId, reserveOre);
		if (farm != ScriptIdNone)
			game->ObjectGetFood(foodWellId, reserveFood);
	}

	if (hall == ScriptIdNone && hallsRising == 0)
	{
		const Cost cost = BuildingCost(game, TypeHall);
		if (cost.ore > ore || cost.food > food)
			return false;
		ore -= cost.ore;
		food -= cost.food;
	}
	if (farm == ScriptIdNone && farmsRising == 0 && needFood > food + reserveFood)
	{
		const Cost cost = BuildingCost(game, TypeFarm);
		if (cost.ore > ore + reserveOre || cost.food > food + reserveFood)
			return false;
		ore -= cost.ore;
		food -= cost.food;
		// The farm to be raised opens the well: from here on what it holds counts, as it does
		// with a farm standing.
		if (alive > 0)
			game->ObjectGetFood(foodWellId, reserveFood);
	}
	return needOre <= ore + reserveOre && needFood <= food + reserveFood;
}

// The standing check repeats until it fails before victory; after victory it can no longer end
// the mission and goes on.
void CheckArmy(BattleScriptInterface* game)
{
	if (!CanStillRaiseArmy(game) && !victory)
	{
		MissionDefeat(game, DefeatForm::ArmyOutOfReach);
		return;
	}
	game->RegisterCountdownGameTimer(TimerArmyCheck, ArmyCheckPeriod);
}

void OnCountdownGameTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	case TimerOpening:
		game->MusicClearPlaylist();
		game->MusicAddToPlaylist(PlayingMusic);
		game->MusicStartMusic();
		PlayOpening(game);
		game->RegisterCountdownGameTimer(TimerFirstHint, 10.0f);
		game->RegisterCountdownGameTimer(TimerArmyCheck, ArmyCheckPeriod);
		break;
	case TimerFirstHint:
		game->AddNewUnitHint(Enum_UnitType(50));
		break;
	case TimerType21Hint:
		game->AddNewUnitHint(Enum_UnitType(21));
		break;
	case TimerType22Hint:
		game->AddNewUnitHint(Enum_UnitType(22));
		break;
	case TimerType49Hint:
		game->AddNewUnitHint(Enum_UnitType(49));
		break;
	case TimerUnitsLostHint:
		game->AddHintText(Enum_InterfaceTextIDType(1014));
		break;
	case TimerOpeningHint:
		game->AddHintText(Enum_InterfaceTextIDType(1294));
		break;
	case TimerResume:
		ResumeAfterOpening(game);
		break;
	case TimerRevealAmbushFour:
		RevealGroup(game, ambushFourGroup);
		break;
	case TimerRevealAmbushThree:
		RevealGroup(game, ambushThreeGroup);
		break;
	case TimerRestore:
		RestartMissionMusic(game, PlayingMusic);
		break;
	case TimerArmyCheck:
		CheckArmy(game);
		break;
	default:
		break;
	}
}

void OnBuildingKilled(BattleScriptInterface* game, unsigned int building)
{
	if (building == hallId)
		hallBuilt = 0;
	else
		game->SetRoadblockPassability(RoadblockTower, true);
}

// Two more ambushers come when the first hall under construction reaches 40 % health.
void OnHallHealthAbove(BattleScriptInterface* game)
{
	unsigned int unit = ScriptIdNone;
	for (int i = 0; i < 2; ++i)
	{
		game->UnitCreate(TypeAmbusher, EnemyPlayer, unit, Waypoint(WpAmbushOneSpawn), true);
		game->UnitAttackPlayerUnit(unit, 0, false);
	}
}

void OnNumBuildingsBuilt(BattleScriptInterface* game, unsigned int buildingType)
{
	for (const BuildingObjective& row : BuildingObjectives)
	{
		if (buildingType != row.buildingType)
			continue;
		*row.built = 1;
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(row.objective));
		break;
	}
	CheckVictory(game);
}

void OnUnitTypeNearWaypoint(BattleScriptInterface* game, unsigned int unitType)
{
	for (const ArrivalHint& hint : ArrivalHints)
	{
		if (unitType == hint.unitType)
		{
			game->RegisterCountdownGameTimer(hint.timer, 5.0f);
			return;
		}
	}
	armyArrived = 1;
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveArmy));
	CheckVictory(game);
}

// The first report of a hall under construction: which hall is player 0's counts from now on.
void OnBuildingTypeIsConstructing(BattleScriptInterface* game)
{
	game->BuildingGetFirstBuildingOfType(0, Enum_BuildingType(TypeHall), hallId);
	// The report says a hall is rising; should the game find none, there is none to watch.
	const bool found = IsIssuedId(hallId);
	if (found)
		game->RegisterBuildingKilled(hallId);
	if (hallStarted)
		return;
	hallStarted = 1;
	if (found)
		game->RegisterBuildingHealthAbovePercentage(hallId, 40.0f);
}

// The count words of the two arrays: written as the capacities, read back into a local and
// used to read each array.
template <typename Block, size_t N>
void CountedIds(Block& block, unsigned int (&ids)[N])
{
	uint32_t count = uint32_t(N);
	block.CountWord(count);
	block.CountedArray(ids, count);
}

void SaveOrLoadFields(auto& block)
{
	block.Array(cinematicSoundLevels.level);
	block.Value(pendingObjective);
	block.Value(oreResourceId);
	block.Value(foodWellId);
	block.Value(towerId);
	block.Value(captainId);
	block.Value(slaveMasterId);
	block.Value(goblinSlave0Id);
	// The block holds this id twice in a row, and both words are read back into it.
	block.Value(goblinSlave1Id);
	block.Value(goblinSlave1Id);
	CountedIds(block, slasherIds);
	block.Value(hallId);
	block.Value(swordsmenPartyId);
	CountedIds(block, ambushTwoUnits);
	block.Value(ambushTwoArmed);
	block.Value(ambushThreeGroup);
	block.Value(decoyGroup);
	block.Value(ambushFourGroup);
	block.Value(decoysFled);
	block.Value(hallStarted);
	block.Value(hallBuilt);
	block.Value(type2Built);
	block.Value(type4Built);
	block.Value(type1Built);
	block.Value(type3Built);
	block.Value(armyArrived);
	block.Value(victory);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	game->EnableCheckForEndGame(false);
	game->ScriptGroupInitialize();
	ResolveMissionWaypoints(game);
	ResolveObjectIds(game);
	LoadMissionActors(game);
	RegisterMissionTriggers(game);
	LockUnavailableTypes(game);
	SwitchOffEnemyAI(game);
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	game->EnableSky();
	game->SetSkyTexture(1955, 1955);
	game->ObjectSetContainedOre(oreResourceId, 1100.0f);
	game->ObjectSetContainedFood(foodWellId, 2100.0f);
	SetStartingResources(game);
	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->EnableShroud(true);
	game->SetPlayerTechLevel(0, 1);
	game->SetRoadblockPassability(RoadblockTower, false);
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->PlayerSetNameAsProfileName(0);
	game->PlayerSetName(EnemyPlayer, Enum_InterfaceTextIDType(1128));
	game->PlayerOmitPlayerFromScoreReport(2);
}

void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		OnCountdownGameTimer(game, p1);
		break;
	case BSE_UNIT_KILLED:
		game->ScriptGroupUnitKilled(p1);
		break;
	case BSE_UNIT_HEALTH_BELOW_PERCENTAGE:
		OnDecoyHurt(game);
		break;
	case BSE_UNIT_IDLE:
		OnUnitIdle(game, p1);
		break;
	case BSE_BUILDING_KILLED:
		OnBuildingKilled(game, p1);
		break;
	case BSE_BUILDING_HEALTH_ABOVE_PERCENTAGE:
		OnHallHealthAbove(game);
		break;
	case BSE_EVERYTHING_DEAD:
		MissionDefeat(game, DefeatForm::EverythingLost);
		break;
	case BSE_NUM_BUILDINGS_BUILT:
		OnNumBuildingsBuilt(game, p2);
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		OnPlayerNearWaypoint(game, p1, p2);
		break;
	case BSE_NUM_UNITS_LOST:
		game->AddHintText(Enum_InterfaceTextIDType(1013));
		game->RegisterCountdownGameTimer(TimerUnitsLostHint, 20.0f);
		break;
	case BSE_UNIT_NEAR_WAYPOINT:
		if (p1 == captainId && p2 == Waypoint(WpIntroCaptainDest))
			game->UnitDelete(captainId);
		break;
	case BSE_UNIT_TYPE_NEAR_WAYPOINT:
		OnUnitTypeNearWaypoint(game, p1);
		break;
	case BSE_BUILDING_TYPE_IS_CONSTRUCTING:
		OnBuildingTypeIsConstructing(game);
		break;
	case BSE_AI_WAR_PARTY_DISBANDED:
		game->AddHintText(Enum_InterfaceTextIDType(1012));
		break;
	default:
		break;
	}
}

MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	ResolveMissionWaypoints(game);
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
