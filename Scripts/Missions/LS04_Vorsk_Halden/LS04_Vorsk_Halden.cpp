// Light-side mission 4: the woods before Vorsk Halden. The hero's band arrives while a first orc
// camp harasses it with wolf riders and fire bowmen until its barracks fall; captive rangers,
// knights at a place of power and a spider trick wait on the way. The player builds four kinds
// of building and destroys the second orc camp, which wakes when the first camp's barracks fall
// or when its patrol gets home unseen. Losing everything loses.
#include "BattleScriptPlugin.h"
#include "FortressCinematicWaypoints.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_FixedString.h"
#include "L_String.h"

#include <cstdint>
#include <initializer_list>

namespace
{

// Setup and Load both pass this to DeclareCampaignMission, so a fresh start and a restored game
// declare the same mission.
constexpr int MissionType = 2;
constexpr unsigned int HeroActor = 5;
constexpr unsigned int KnightActor = 8;
constexpr unsigned int NarratorActor = 23;
// The intro queues this track behind its own track 73. ResumeAfterCinematic and
// RestartMissionMusic are given the same number, so the music after a scene and after a load stays
// the same.
constexpr int PlayingMusic = 20;

// Player 0 is the human player and is written as a plain 0 throughout. CaptivePlayer holds more
// than the captives: the three waiting trick spiders and Setup's decoration objects belong to it
// too.
constexpr unsigned int RaiderPlayer = 1;
constexpr unsigned int CampTwoPlayer = 2;
constexpr unsigned int SpiderPlayer = 3;
constexpr unsigned int CaptivePlayer = 4;
constexpr unsigned int KnightPlayer = 5;
constexpr unsigned int AlliedCampPlayer = 6;

// Ids for countdown timers. What is registered under one of these comes back as p1 of the timer
// event and picks a case in OnCountdownGameTimer. TimerKnightLine instead returns through the
// system timer event, which Event handles itself. A changed value would leave timers in older
// saves pointing at another case.
enum TimerId : unsigned int
{
	TimerOpening = StartTimer,
	TimerSecondGenerator = 1,
	TimerFirstHarasser = 2,
	TimerFireBowmen = 3,
	TimerHarassers2 = 4,
	TimerHarassers4 = 5,
	TimerHarassers6 = 6,
	TimerHarassers8 = 7,
	TimerLateFireBowmen = 8,
	TimerFirstPatrol = 10,
	TimerSecondPatrol = 11,
	TimerHeroLost = 12,
	TimerHarasserCheck = 13,
	TimerLastFireBowmen = 14,
	TimerLoneFireBowman = 15,
	TimerKnights = 16,
	TimerResume = 17,
	TimerUpgradeHint = 18,
	TimerRestore = 19,
	TimerUnitHint = 20,
	TimerKnightLine = 21, // a system timer
	TimerGearHint = 22,
};

enum UnitType : unsigned int
{
	TypeArcher = 2,
	TypeCompanion = 3,
	TypeHero = 14,
	TypeBowman = 21,
	TypeSwordsman = 22,
	TypeSpider = 27,
	TypeWorker = 37,
	TypeGoblinWorker = 40,
	TypeTempleOrc = 49,
	TypeSlavemaster = 50,
	TypeHarasser = 51,
	TypeWolfRider = 52,
};

// The world's script waypoints by slot. Only the slots the script reads have names here; 107 to
// 122 carry no name, and the fortress cinematics' block fills 239 to 295.
enum WaypointSlot : unsigned int
{
	WpCineIntroTaverel = 0,
	WpCineIntroElfArcher1 = 1,
	WpSpiderAmbush8A = 53,
	WpSpiderAmbush9C = 59,
	WpBowmanTree1 = 63,
	WpBowmanTree2 = 64,
	WpBowmanTree3 = 65,
	WpBowmanTree4 = 66,
	WpGeneratorTreeSpawn = 67,
	WpGeneratorTreeSpawn1 = 68,
	WpGeneratorTreeDest = 69,
	WpFireAttackMidpoint = 70,
	WpFireAttackDest = 71,
	WpHarassmentSpawn = 74,
	WpRaiderBaseDest = 75,
	WpRangerCaptive1 = 76,
	WpRangerCaptive2 = 77,
	WpRangerCaptive3 = 78,
	WpSwordsmenCaptive1 = 79,
	WpSwordsmenCaptive2 = 80,
	WpCampTwoPatrolSpawn = 81,
	WpCampTwoPatrolNorth = 82,
	WpCampTwoPatrolSouth = 83,
	WpCampTwoPatrolWest = 84,
	WpSpiderTrickSpawn = 96,
	WpSpiderTrap1 = 97,
	WpSpiderTrap3 = 99,
	WpSpiderTrickTrigger = 100,
	WpPlaceOfPower2 = 101,
	WpOrcPlaceOfPower = 102,
	WpKnightsPlaceOfPower = 103,
	WpCampTwoWorker1 = 104,
	WpCampTwoWorker2 = 105,
	WpCampTwoSlavemaster = 106,
	WpUnnamedFirst = 107,
	WpOrcCamp2Check = 123,
	WpShameShame = 133,
	WpDynamicEvent4 = 195,
	WpSkipBarracks1Camp1Player = 209,
	WpSkipBarracks2Camp1Player = 210,
	WpDestroyMeOrcHouse = 219,
	WpFortressCinematics = 239,
	// The cinematic block sits behind the mission's own 239 slots, so its 57 names bring the total
	// to 296. The assertion below stops the build if the shared list changes length.
	WaypointCount = WpFortressCinematics + unsigned(FortressCinematicWaypointCount)
};
static_assert(WaypointCount == 296, "the table holds 296 slots");

// Turns a name from the shared cinematic list into a slot of this mission's table: the name with
// value 0 gives slot 239, the one with value 56 gives slot 295.
constexpr unsigned int Cine(FortressCinematicWaypoint name)
{
	return WpFortressCinematics + unsigned(name);
}

// Slots 0 to 238 by slot; the nameless slots 107 to 122 are skipped.
constexpr unsigned int UnnamedSlots = 16;
// The position in this list is the slot number, so the order must match WaypointSlot: entry 53 is
// WP_SPIDER_AMBUSH_8A and entry 123 is WP_ORC_CAMP_2_CHECK. An entry added or dropped in the
// middle shifts the later ones without a compile error as long as the list does not exceed 239.
const char* const OwnWaypointNames[WpFortressCinematics] = {
	"WP_CINE_INTRO_TAVEREL",
	"WP_CINE_INTRO_ELF_ARCHER_1",
	"WP_CINE_INTRO_ELF_ARCHER_2",
	"WP_CINE_INTRO_ELF_ARCHER_3",
	"WP_CINE_INTRO_ELF_ARCHER_4",
	"WP_CINE_INTRO_SPIDER_1",
	"WP_CINE_INTRO_SPIDER_2",
	"WP_CINE_INTRO_SKEEV_WATERHOLE",
	"WP_RANGER_TRAP",
	"WP_PURSUIT_2",
	"WP_SPIDER_HOLE",
	"WP_END_PROLOGUE",
	"WP_PROLOGUE_HOLLOW_TREE",
	"WP_PROLOGUE_HOLLOW_TREE_DESTINATION",
	"WP_SPIDER_TRAP_GESTATING_SPIDER_1",
	"WP_SPIDER_TRAP_GESTATING_SPIDER_2",
	"WP_SPIDER_TRAP_GESTATING_SPIDER_3",
	"WP_SPIDER_TRAP_GESTATING_SPIDER_4",
	"WP_SPIDER_TRAP_GESTATING_SPIDER_5",
	"WP_SPIDER_TRAP_GESTATING_SPIDER_6",
	"WP_SPIDER_TRAP_GESTATING_SPIDER_7",
	"WP_SPIDER_TRAP_GESTATING_SPIDER_TRIGGER",
	"WP_SPIDER_AMBUSH_5A",
	"WP_SPIDER_AMBUSH_5B",
	"WP_SPIDER_AMBUSH_5C",
	"WP_SPIDER_AMBUSH_7A",
	"WP_SPIDER_AMBUSH_7B",
	"WP_SPIDER_AMBUSH_7C",
	"WP_SPIDER_AMBUSH_TRIGGER",
	"WP_SPIDER_CAVE_SPAWN_1",
	"WP_SPIDER_CAVE_SPAWN_2",
	"WP_RANDOM_SKARL_1",
	"WP_RANDOM_SKARL_1_MIDDLE",
	"WP_RANDOM_SKARL_1_END",
	"WP_RANDOM_SKARL_2",
	"WP_RANDOM_SKARL_2_MIDDLE",
	"WP_RANDOM_SKARL_2_END",
	"WP_RANDOM_SKARL_3",
	"WP_RANDOM_SKARL_3_MIDDLE",
	"WP_RANDOM_SKARL_3_END",
	"WP_SPIDER_AMBUSH_1A",
	"WP_SPIDER_AMBUSH_1B",
	"WP_SPIDER_AMBUSH_1C",
	"WP_SPIDER_AMBUSH_2A",
	"WP_SPIDER_AMBUSH_2B",
	"WP_SPIDER_AMBUSH_2C",
	"WP_SPIDER_AMBUSH_3A",
	"WP_SPIDER_AMBUSH_3B",
	"WP_SPIDER_AMBUSH_4A",
	"WP_SPIDER_AMBUSH_4B",
	"WP_SPIDER_AMBUSH_6A",
	"WP_SPIDER_AMBUSH_6B",
	"WP_SPIDER_AMBUSH_6C",
	"WP_SPIDER_AMBUSH_8A",
	"WP_SPIDER_AMBUSH_8B",
	"WP_SPIDER_AMBUSH_8C",
	"WP_SPIDER_AMBUSH_8D",
	"WP_SPIDER_AMBUSH_9A",
	"WP_SPIDER_AMBUSH_9B",
	"WP_SPIDER_AMBUSH_9C",
	"WP_DISCOVERY_ORC_1",
	"WP_DISCOVERY_ORC_2",
	"WP_DISCOVERY_ORC_3",
	"WP_MISSION_1_ORC_BOWMAN_TREE_1",
	"WP_MISSION_1_ORC_BOWMAN_TREE_2",
	"WP_MISSION_1_ORC_BOWMAN_TREE_3",
	"WP_MISSION_1_ORC_BOWMAN_TREE_4",
	"WP_ORC_GENERATOR_TREE_SPAWN",
	"WP_ORC_GENERATOR_TREE_SPAWN_1",
	"WP_ORC_GENERATOR_TREE_DEST",
	"WP_GOBLIN_FIRE_ATTACK_MIDPOINT",
	"WP_GOBLIN_FIRE_ATTACK_DEST",
	"WP_ORC_BASE_2_TRIGGER_1",
	"WP_ORC_BASE_2_TRIGGER_2",
	"GOBLIN_HARASSMENT_SPAWN",
	"WP_MISSION_1_SKARL_RAIDER_BASE_DEST",
	"WP_HUMAN_RANGER_CAPTIVE_1",
	"WP_HUMAN_RANGER_CAPTIVE_2",
	"WP_HUMAN_RANGER_CAPTIVE_3",
	"WP_ORC_SWORDSMEN_CAPTIVE_1",
	"WP_ORC_SWORDSMEN_CAPTIVE_2",
	"WP_ORC_CAMP_2_PATROL_SPAWN",
	"WP_ORC_CAMP_2_PATROL_DEST_NORTH",
	"WP_ORC_CAMP_2_PATROL_DEST_SOUTH",
	"WP_ORC_CAMP_2_PATROL_DEST_WEST",
	"WP_MISSION_2_DYNAMIC_1",
	"WP_MISSION_2_DYNAMIC_1_SKARL_RIDER_1",
	"WP_MISSION_2_DYNAMIC_1_SKARL_RIDER_2",
	"WP_MISSION_2_DYNAMIC_1_ORC_BOWMEN_1",
	"WP_MISSION_2_DYNAMIC_1_ORC_BOWMEN_2",
	"WP_MISSION_2_DYNAMIC_1_ORC_BOWMEN_3",
	"WP_MISSION_2_DYNAMIC_1_SKARL_RIDER_1_DEST",
	"WP_MISSION_2_DYNAMIC_1_SKARL_RIDER_2_DEST",
	"WP_MISSION_2_DYNAMIC_1_ORC_BOWMEN_1_DEST",
	"WP_MISSION_2_DYNAMIC_1_ORC_BOWMEN_2_DEST",
	"WP_MISSION_2_DYNAMIC_1_ORC_BOWMEN_3_DEST",
	"WP_MISSION_2_DYNAMIC_2_SPIDER_SPAWN",
	"WP_MISSION_2_DYNAMIC_2_SPIDER_TRAP_1",
	"WP_MISSION_2_DYNAMIC_2_SPIDER_TRAP_2",
	"WP_MISSION_2_DYNAMIC_2_SPIDER_TRAP_3",
	"WP_MISSION_2_DYNAMIC_2_SPIDER_TRICK_TRIGGER",
	"WP_PLACE_OF_POWER_2",
	"WP_ORC_PLACE_OF_POWER",
	"WP_KNIGHTS_PLACE_OF_POWER",
	"WP_ORC_CAMP_TWO_SETUP_GOBLIN_WORKER_1",
	"WP_ORC_CAMP_TWO_SETUP_GOBLIN_WORKER_2",
	"WP_ORC_CAMP_TWO_SETUP_SLAVEMASTER_1",
	// 107 to 122: the nameless slots.
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	"WP_ORC_CAMP_2_CHECK",
	"WP_ORC_CAMP_2_HINT_CHECK",
	"WP_ORC_CAMP_THREE_SETUP_GOBLIN_WORKER_1",
	"WP_ORC_CAMP_THREE_SETUP_GOBLIN_WORKER_2",
	"WP_ORC_CAMP_THREE_SETUP_SLAVEMASTER_1",
	"WP_VKH_SKARL_PATROL_SPAWN",
	"WP_VKH_SKARL_PATROL_DEST_SOUTH",
	"WP_VKH_SKARL_PATROL_DEST_WEST",
	"WP_VKH_SKARL_PATROL_DEST_NORTH",
	"WP_VKH_SKARL_PATROL_RUN_BACK_TO_VKH",
	"WP_SHAME_SHAME",
	"WP_VKH_ASSAULT_PARTY_SPAWN",
	"WP_VKH_APPROACH_TRIGGER",
	"WP_VKH_APPROACH_VORRHUN_ARMY_SPAWN_1",
	"WP_VKH_APPROACH_VORRHUN_ARMY_SPAWN_2",
	"WP_VKH_APPROACH_VORRHUN_ARMY_SPAWN_3",
	"WP_VKH_APPROACH_VORRHUN_ARMY_SPAWN_4",
	"WP_VKH_APPROACH_VORRHUN_ARMY_QUEUE",
	"WP_VKH_APPROACH_VORRHUN_ARMY_DESTINATION",
	"WP_CINE_VKH_VORRHUN_SPAWN",
	"WP_CINE_VKH_VORRHUN_ACT_DEST",
	"WP_VKH_COMES_ALIVE",
	"WP_VKH_TIER_1_GOBLIN_BOWMAN_1",
	"WP_VKH_TIER_1_GOBLIN_BOWMAN_2",
	"WP_VKH_TIER_1_GOBLIN_BOWMAN_3",
	"WP_VKH_TIER_1_GOBLIN_BOWMAN_4",
	"WP_VKH_TIER_1_GOBLIN_BOWMAN_5",
	"WP_VKH_TIER_1_GOBLIN_SLASHER_1",
	"WP_VKH_TIER_1_GOBLIN_SLASHER_2",
	"WP_VKH_TIER_1_GOBLIN_SLASHER_3",
	"WP_VKH_TIER_1_GOBLIN_SLASHER_4",
	"WP_VKH_TIER_2_GOBLIN_BOWMAN_1",
	"WP_VKH_TIER_2_GOBLIN_BOWMAN_2",
	"WP_VKH_TIER_2_GOBLIN_BOWMAN_3",
	"WP_VKH_TIER_2_GOBLIN_BOWMAN_4",
	"WP_VKH_TIER_2_GOBLIN_BOWMAN_5",
	"WP_VKH_TIER_2_GOBLIN_BOWMAN_6",
	"WP_VKH_TIER_2_GOBLIN_SLASHER_1",
	"WP_VKH_TIER_2_GOBLIN_SLASHER_2",
	"WP_VKH_TIER_2_GOBLIN_SLASHER_3",
	"WP_VKH_TIER_2_GOBLIN_SLASHER_4",
	"WP_VKH_TIER_2_GOBLIN_SLASHER_5",
	"WP_VKH_TIER_2_FALL_BACK_GOBLIN_BOWMAN_1",
	"WP_VKH_TIER_2_FALL_BACK_GOBLIN_BOWMAN_2",
	"WP_VKH_TIER_2_FALL_BACK_GOBLIN_BOWMAN_3",
	"WP_VKH_TIER_2_FALL_BACK_GOBLIN_BOWMAN_4",
	"WP_VKH_TIER_3_GOBLIN_SLASHER_1",
	"WP_VKH_TIER_3_GOBLIN_SLASHER_2",
	"WP_VKH_TIER_3_GOBLIN_SLASHER_3",
	"WP_VKH_TIER_3_GOBLIN_SLASHER_4",
	"WP_VKH_TIER_3_TROLL",
	"WP_VKH_TRIGGER_SPIDERS",
	"WP_SPIDER_GENERATOR_VKH_1",
	"WP_SPIDER_GENERATOR_VKH_1_DEST",
	"WP_SPIDER_GENERATOR_VKH_1_QUEUE",
	"WP_SPIDER_GENERATOR_VKH_2",
	"WP_SPIDER_GENERATOR_VKH_2_DEST",
	"WP_SPIDER_GENERATOR_VKH_2_QUEUE",
	"WP_SPIDER_GENERATOR_VKH_3_TRIGGER",
	"WP_SPIDER_GENERATOR_VKH_3",
	"WP_SPIDER_GENERATOR_VKH_3_DEST",
	"WP_SPIDER_GENERATOR_VKH_3_QUEUE",
	"WP_SPIDER_GENERATOR_VKH_4_TRIGGER",
	"WP_SPIDER_GENERATOR_VKH_4",
	"WP_SPIDER_GENERATOR_VKH_4_DEST",
	"WP_SPIDER_GENERATOR_VKH_4_QUEUE",
	"WP_MISSION_2_DYNAMIC_EVENT_DRINK_ORC_SLASHER_1",
	"WP_MISSION_2_DYNAMIC_EVENT_DRINK_ORC_SLASHER_2",
	"WP_MISSION_2_DYNAMIC_EVENT_DRINK_WILD_SKARL_1",
	"WP_MISSION_2_DYNAMIC_EVENT_DRINK_WILD_SKARL_2",
	"WP_ORC_DRINK_WATER",
	"WP_MISSION_2_DYNAMIC_EVENT_DRINK_SKARL_DEST",
	"WP_MISSION_2_DYNAMIC_EVENT_4",
	"WP_MISSION_2_DYNAMIC_EVENT_4_2",
	"WP_MISSION_2_DYNAMIC_EVENT_4_3",
	"WP_MISSION_3_TAVEREL_VORRHUN_SWORDSMAN",
	"WP_MISSION_3_TAVEREL_VORRHUN_SCENE",
	"WP_VICTORY_TORCH_TRIGGER",
	"WP_VICTORY_TORCH_EFFECT",
	"WP_SKIP_BARRACKS_1_CAMP_1",
	"WP_SKIP_BARRACKS_2_CAMP_1",
	"WP_SKIP_ELVEN_1_CAMP_1",
	"WP_SKIP_ELVEN_2_CAMP_1",
	"WP_SKIP_KEEP_CAMP_1",
	"WP_SKIP_TENT_CAMP_1",
	"WP_SKIP_MILL_CAMP_1",
	"WP_SKIP_BARRACKS_1_CAMP_1_PLAYER",
	"WP_SKIP_BARRACKS_2_CAMP_1_PLAYER",
	"WP_SKIP_ELVEN_1_CAMP_1_PLAYER",
	"WP_SKIP_KEEP_CAMP_1_PLAYER",
	"WP_SKIP_TENT_CAMP_1_PLAYER",
	"WP_SKIP_MILL_CAMP_1_PLAYER",
	"WP_DESTROY_ME_ORC_CAMP_2_BARRACKS_1",
	"WP_DESTROY_ME_ORC_TOWER_1",
	"WP_DESTROY_ME_ORC_TOWER_2",
	"WP_DESTROY_ME_ORC_BARRACKS_2",
	"WP_DESTROY_ME_ORC_HOUSE",
	"WP_SKIP_KEEP_CAMP_2",
	"WP_LINED_UP_BY_RAVINE_1",
	"WP_LINED_UP_BY_RAVINE_2",
	"WP_LINED_UP_BY_RAVINE_3",
	"WP_SKIP_BARRACKS_1_CAMP_3",
	"WP_SKIP_BARRACKS_2_CAMP_3",
	"WP_SKIP_ELVEN_1_CAMP_3",
	"WP_SKIP_ELVEN_2_CAMP_3",
	"WP_SKIP_KEEP_CAMP_3",
	"WP_SKIP_TENT_CAMP_3",
	"WP_SKIP_WORKERS_CAMP_3",
	"WP_SKIP_MILL_CAMP_3",
	"WP_DESTROY_ME_SPIDER_CAVE",
	"WP_DESTROY_MY_SACK_1",
	"WP_DESTROY_MY_SACK_2",
	"WP_DESTROY_MY_SACK_3",
	"WP_DESTROY_MY_SACK_4",
	"WP_DESTROY_MY_SACK_5",
	"WP_DESTROY_MY_SACK_6",
};
// The ids found for the slots. They are not part of the saved block, so both Setup and Load must
// run ResolveMissionWaypoints before anything calls Waypoint.
unsigned int waypointTable[WaypointCount];

// Camera names, built when the plug-in is loaded. The last three are never shown.
const L_FixedString<255> PathIntroPan("CINE_MISSION_2_INTRO_PAN_1");
const L_FixedString<255> PathIntroZoomOut("CINE_MISSION_2_INTRO_ZOOM_OUT");
const L_FixedString<255> CameraStart("CINE_FIXED_LS04_START");
const L_FixedString<255> CameraTaverelCloseUp("CINE_MISSION_2_INTRO_TAVEREL_CLOSEUP");
const L_FixedString<255> CameraShame("CINE_FIXED_DYNAMIC_SHAME");
const L_FixedString<255> UnusedZoomOut("CINE_FIXED_MISSION_2_INTRO_ZOOM_OUT");
const L_FixedString<255> UnusedShame("WP_CINE_SHAME_SHAME");
const L_FixedString<255> UnusedOrcDrink("CINE_FIXED_MISSION_1_DYNAMIC_ORC_DRINK");

const unsigned int DialogueActors[] = {HeroActor, 7, 32, KnightActor, NarratorActor};

// The battle-gear kinds whose purchase shows a hint: the common order without kind 19.
const unsigned int GearHintKinds[] = {5, 34, 13, 20, 37, 38, 21, 35, 39, 29, 36, 8, 30, 47, 18, 46, 12, 7, 50, 0, 6,
	27, 45, 10, 25, 44, 41, 15, 43, 42, 40};

// Objectives are named by their interface text id, so the same number adds the objective,
// describes it, places its marker and completes it.
constexpr unsigned int ObjectiveBuild = 749;
constexpr unsigned int ObjectiveCampTwo = 751;
constexpr unsigned int ObjectiveCaptives = 1166;
// One field for each harasser the timers send: 1 at first, then three pairs, then 3 at the end,
// which makes 10.
constexpr unsigned int HarasserCount = 10;
constexpr unsigned int HarasserMostRuns = 3;
constexpr unsigned int JailerCount = 6;

// Camp buildings in their look-up order.
enum CampOneBuilding : unsigned int
{
	CampOneBarracks1,
	CampOneBarracks2,
	CampOneBuildingCount = 6
};
// This order matches the name list in ResolveObjectIds. The record of destroyed buildings uses
// another order, and CampTwoDownIndex translates between them.
enum CampTwoBuilding : unsigned int
{
	CampTwoKeep,
	CampTwoBarracks1,
	CampTwoBarracks2,
	CampTwoTower1,
	CampTwoTower2,
	CampTwoSlaughterhouse,
	CampTwoBuildingCount
};

// The building types the player must raise, each with its child objective.
struct RequiredBuilding
{
	unsigned int type, objective;
};
// The row number is also the index into built, so rows and flags have to stay in step. A finished
// building of type 18, for example, is row 1: it sets built[1] and completes objective 975.
const RequiredBuilding RequiredBuildings[4] = {{15, 974}, {18, 975}, {34, 976}, {19, 977}};

// MissionState, in the order Save writes it (602 bytes with the version). The reserved words and
// flags serve nothing; they keep the block's layout.
CinematicSoundLevels cinematicSoundLevels;
// The hero the script currently follows. The id changes during the mission: OnUnitTypeNearWaypoint
// stores a successor after a death, and PlayEndCinematic replaces it once more.
unsigned int hero;
unsigned int archers[4];
unsigned int reservedWordsA[2];
// The three type-3 units the opening makes; they are ordered with the band.
unsigned int companions[3];
unsigned int reservedWordsB[3];
unsigned int reservedWordC; // -1 from Setup
unsigned int reservedWordsD[13];
unsigned int spiderCave;
unsigned int reservedWordsE[3];
unsigned int playerOre;
unsigned int eggPatches[6];
unsigned int campOneBuildings[CampOneBuildingCount];
unsigned int campTwoBuildings[CampTwoBuildingCount];
unsigned int campThreeBuildings[7];
// Filled as the timers send harassers out. A field holds no issued id before that, and
// HarasserCheck has to test for it.
unsigned int harassers[HarasserCount];
// Counts how often the harasser with the same index has been sent back to rest. OnHealthBelow
// compares it with HarasserMostRuns.
unsigned int harasserRuns[HarasserCount];
unsigned int captives[4];
// Only six of the thirteen captors are tracked here. The captives go free when these six are dead,
// whatever became of the others.
unsigned int jailers[JailerCount];
// Field 0 is filled by TimerFirstPatrol, field 1 by TimerSecondPatrol, which is armed only when
// the second camp wakes.
unsigned int campPatrols[2];
// The lead spider of the trick. Its health starts the retreat, and its arrival turns trickSpiders
// hostile.
unsigned int spiderTrickSpider;
unsigned int trickSpiders[3];
unsigned int knights[5];
unsigned int templeOrcs[7];
uint8_t templeOrcDead[7];
unsigned int reservedWordsF[15];
unsigned int fortressModel;
uint8_t reservedFlagsA[10];
uint8_t guardsPlaced;
uint8_t campOneBarracksDown[2];
// Set once by WakeCampTwo. Three events can wake the camp, and this flag keeps the later ones from
// creating its workers and guards again.
uint8_t campTwoActive;
uint8_t jailerDead[JailerCount];
// Set only after the party has been deployed, so an attempt that was called off leaves the next
// rider's return free to try again.
uint8_t warPartySent;
uint8_t reservedFlagsB[9];
unsigned int reservedWordG; // 0 from Setup
unsigned int reservedWordsH[2]; // -1 from Setup
// Index 0 belongs to barracks 1 and starts with the guards, index 1 to barracks 2 and starts 240
// seconds later. ScriptIdNone marks a generator that does not exist yet.
unsigned int orcGenerators[2];
unsigned int reservedWordsI[6]; // -1 from Setup
uint8_t built[4]; // in the order of RequiredBuildings
// This flag and campTwoDestroyed are the two halves of victory. Either can be set first, so the
// code that sets one calls CheckVictory afterwards.
uint8_t allBuilt;
uint8_t campTwoDestroyed;
uint8_t typeThreeGiven; // guards both objective 1166's completion and the type-3 unit hint
// Keep, tower 1, tower 2, slaughterhouse, barracks 1, barracks 2: not the look-up order.
uint8_t campTwoDown[CampTwoBuildingCount];
// PlayOpening sets this to the building objective before it arms TimerResume, and the timer then
// hands it to ResumeAfterCinematic. It is saved because a game can be saved between the two.
unsigned int pendingObjective;

unsigned int playerKeep; // not saved

// Translates a look-up index into an index of campTwoDown. Barracks 1 is looked up at 1 and
// recorded at 4; the slaughterhouse is looked up at 5 and recorded at 3.
const unsigned int CampTwoDownIndex[CampTwoBuildingCount] = {0, 4, 5, 1, 2, 3};

// The table must have been resolved first. The slot is not checked against WaypointCount, so
// callers pass enumerators, Cine values or small offsets from them.
unsigned int Waypoint(unsigned int slot)
{
	return waypointTable[slot];
}

// Fills the table in three pieces: the cinematic block from slot 239, then slots 0 to 106, then
// slots 123 to 238. The gap is stepped over because its names are null pointers, which must not
// reach the look-up.
void ResolveMissionWaypoints(BattleScriptInterface* game)
{
	ResolveCinematicWaypoints(game, waypointTable, WpFortressCinematics);
	ResolveWaypointTable(game, OwnWaypointNames, WpUnnamedFirst, waypointTable);
	constexpr unsigned int afterUnnamed = WpUnnamedFirst + UnnamedSlots;
	// With 107 named slots before the gap and 16 in it, this part starts at 123 and covers 239 -
	// 123 = 116 names. The name pointer and the table pointer have to be advanced by the same
	// amount.
	ResolveWaypointTable(game, OwnWaypointNames + afterUnnamed, WpFortressCinematics - afterUnnamed,
		waypointTable + afterUnnamed);
}

// T is deduced from the array and from the value, and both must agree. That is why callers write
// 0u or uint8_t(0): a plain 0 is an int and would not compile.
template <typename T, unsigned int N>
void Fill(T (&fields)[N], T value)
{
	for (T& field : fields)
		field = value;
}

// Gives starting values to the fields listed here, above all those where zero would not mean
// "none". Setup calls it before anything creates a generator, because a later call would wipe the
// generator ids.
void ResetMissionState()
{
	reservedWordC = ScriptIdNone;
	Fill(harasserRuns, 0u);
	Fill(templeOrcDead, uint8_t(0));
	Fill(reservedFlagsA, uint8_t(0));
	Fill(reservedFlagsB, uint8_t(0));
	reservedWordG = 0;
	Fill(reservedWordsH, ScriptIdNone);
	// OnBuildingKilled stops a generator unless its field holds ScriptIdNone. Left at zero, a
	// generator that was never made would look like a real one.
	Fill(orcGenerators, ScriptIdNone);
	Fill(reservedWordsI, ScriptIdNone);
	pendingObjective = ScriptIdNone;
}

// Sets which units, techniques, buildings and gear the mission allows. Both Setup and Load call
// it, so a new restriction belongs here and not in Setup alone, or it would not be applied again
// after a load.
void LockUnavailableTypes(BattleScriptInterface* game)
{
	game->UnitSetTypeEnabled(39, false);
	game->UnitSetTypeEnabled(TypeWorker, true);
	// In these five buildings unit 39 gives way to the worker type, which is put at index 0. Type
	// 39 was disabled and the worker enabled just above, so the swap and those two switches belong
	// together.
	for (unsigned int building : {13u, 29u, 30u, 31u, 36u})
	{
		game->BuildingRemoveUnit(building, 39);
		game->BuildingAddUnitToIndex(building, TypeWorker, 0);
	}
	for (int technique : {2, 8, 12, 13, 1, 7, 3, 9, 32, 6, 17})
		game->EnableTechnique(Enum_TechniqueType(technique), false);
	for (unsigned int type : {30u, 32u, 36u, 35u, 1u, 48u, 4u, 15u, 16u, 12u, 11u})
		game->UnitSetTypeEnabled(type, false);
	for (int building : {22, 16, 17, 21})
		game->EnableBuildingTypeGood(building, false);
	game->BuildingEnableTechnique(Enum_BuildingType(24), Enum_TechniqueType(56), false);
	game->UnitEnableBattleGearType(Enum_BattleGearType(6), false);
	game->PlayerPurchaseBattleGear(0, Enum_BattleGearType(0), true);
	game->EnableBuildingTypeEvil(9, false);
	game->EnableBuildingTypeEvil(5, false);
	game->EnableBuildingTypeEvil(10, true);
}

// Writes the id found for a named map object into the caller's field. The name has to match the
// one in the map exactly.
void LookUp(BattleScriptInterface* game, const char* name, unsigned int& id)
{
	game->GetObjectID(L_String(name), id);
}

void ResolveObjectIds(BattleScriptInterface* game)
{
	// The position of each name decides the field it fills, so this list must keep the barracks
	// first, as CampOneBuilding expects.
	const char* const camp1[CampOneBuildingCount] = {"ORC_CAMP_1_BARRACKS_1", "ORC_CAMP_1_BARRACKS_2",
		"ORC_CAMP_1_EVIL_KEEP", "ORC_CAMP_1_TOWER_1", "ORC_CAMP_DWELLING", "ORC_CAMP_1_TOWER_2"};
	for (unsigned int i = 0; i < CampOneBuildingCount; ++i)
		LookUp(game, camp1[i], campOneBuildings[i]);
	// Same order as CampTwoBuilding. Swapping two names would record the wrong building as
	// destroyed and attach the food below to another one.
	const char* const camp2[CampTwoBuildingCount] = {"ORC_CAMP_2_EVIL_KEEP", "ORC_CAMP_2_BARRACKS_1",
		"ORC_CAMP_2_BARRACKS_2", "ORC_CAMP_2_TOWER_1", "ORC_CAMP_2_TOWER_2", "ORC_CAMP_2_SLAUGHTERHOUSE"};
	for (unsigned int i = 0; i < CampTwoBuildingCount; ++i)
		LookUp(game, camp2[i], campTwoBuildings[i]);
	// The slaughterhouse's food stays behind for the player once the building is gone.
	unsigned int resource = ScriptIdNone;
	// This needs the slaughterhouse id from the loop above. The resource id starts as
	// ScriptIdNone, so a building without an attached resource is passed over.
	game->BuildingGetAttachedResourceID(campTwoBuildings[CampTwoSlaughterhouse], resource);
	if (resource != ScriptIdNone)
		game->ObjectSetContainedFood(resource, 10000.0f);
	const char* const camp3[] = {"ORC_CAMP_3_DWELLING_1", "ORC_CAMP_3_DWELLING_2", "ORC_CAMP_3_BARRACKS_1",
		"ORC_CAMP_3_BARRACKS_2", "ORC_CAMP_3_EVIL_KEEP", "ORC_CAMP_3_TOWER_1", "ORC_CAMP_3_TOWER_2"};
	for (unsigned int i = 0; i < 7; ++i)
		LookUp(game, camp3[i], campThreeBuildings[i]);
	LookUp(game, "PLAYER_KEEP_1", playerKeep);
	LookUp(game, "Q_MODEL_VKH", fortressModel);
	LookUp(game, "PLAYER_ORE_1", playerOre);
	LookUp(game, "SPIDER_CAVE", spiderCave);
	// The cave is taken off the map as soon as its id is known. The field keeps the old id, so it
	// must not be used as if the object still stood.
	game->ObjectDeleteObject(spiderCave);
	// The map counts the patches from 1 and the array from 0: field 0 takes number 1, field 5
	// takes number 6.
	for (unsigned int i = 0; i < 6; ++i)
		game->GetObjectID(NumberedScriptName("EGG_PATCH_", i + 1), eggPatches[i]);
}

// Both directions of each pair, (a, b) then (b, a).
void SetDiplomacy(BattleScriptInterface* game)
{
	// One row names the call and the two players. The call travels as a member pointer, so
	// alliances and neutrality share one table and the loop below needs no cases.
	struct Pair
	{
		void (BattleScriptInterface::*set)(unsigned int, unsigned int);
		unsigned int a, b;
	};
	const Pair pairs[] = {{&BattleScriptInterface::SetAllianceOn, 1, 3}, {&BattleScriptInterface::SetAllianceOn, 2, 3},
		{&BattleScriptInterface::SetAllianceOn, 1, 2}, {&BattleScriptInterface::SetAllianceOn, 1, 4},
		{&BattleScriptInterface::SetAllianceOn, 2, 4}, {&BattleScriptInterface::SetAllianceOn, 2, 6},
		{&BattleScriptInterface::SetPlayerNeutralOn, 4, 3}, {&BattleScriptInterface::SetPlayerNeutralOn, 4, 1},
		{&BattleScriptInterface::SetPlayerNeutralOn, 4, 2}, {&BattleScriptInterface::SetPlayerNeutralOn, 4, 0},
		{&BattleScriptInterface::SetPlayerNeutralOff, 5, 2}, {&BattleScriptInterface::SetAllianceOff, 2, 5},
		{&BattleScriptInterface::SetAllianceOn, 0, 5}};
	// The thirteen rows become 26 calls, made in table order. Some pairs appear twice: players 1
	// and 4 are first allied and later set neutral, so moving rows can change which setting is
	// applied last.
	for (const Pair& pair : pairs)
	{
		(game->*pair.set)(pair.a, pair.b);
		(game->*pair.set)(pair.b, pair.a);
	}
	game->ShareLOS(0, KnightPlayer, false);
}

// The computer-player switches in this mission's order: building, fighting, training,
// harvesting, free-unit defence.
void SwitchAI(BattleScriptInterface* game, unsigned int player, bool building, bool fighting, bool training,
	bool harvesting, bool freeUnitDefense)
{
	// Five bools in a row can be swapped without a compiler warning. The calls here follow the
	// order of the parameters, so check a new call against this list.
	game->EnableAIBuilding(player, building);
	game->EnableAIFighting(player, fighting);
	game->EnableAITraining(player, training);
	game->EnableAIHarvesting(player, harvesting);
	game->EnableAIFreeUnitDefense(player, freeUnitDefense);
}

// Setup and Load both call this. An actor that gets a line in the script should be in
// DialogueActors as well, and the count follows the array.
void LoadMissionActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, sizeof DialogueActors / sizeof DialogueActors[0]);
}

// Creations and orders.
void Create(BattleScriptInterface* game, unsigned int type, unsigned int player, unsigned int& unit, unsigned int slot,
	bool flag)
{
	// The new unit's id comes back through the reference. Callers that never need the unit again
	// pass one local variable several times and let it be overwritten.
	game->UnitCreate(type, player, unit, Waypoint(slot), flag);
}

// A route is given as several calls, the first with queued false and the later ones with queued
// true, as SendFireBowman does. The default values suit a single destination.
void Move(BattleScriptInterface* game, unsigned int unit, unsigned int slot, bool queued = false, bool last = true)
{
	game->UnitMoveWaypoint(unit, Waypoint(slot), true, false, queued, last);
}

void CameraTo(BattleScriptInterface* game, const L_String& camera)
{
	game->CameraMoveToCamWaypoint(camera, 0.0f, true, true);
}

void ShowHero(BattleScriptInterface* game)
{
	// Uses the hero id held at this moment, so the hero must exist and the field must be current
	// before a scene calls it. PlayEndCinematic therefore makes its new hero first.
	ShowLeftPortrait(game, HeroActor, hero, 250, 500);
}

void HideHero(BattleScriptInterface* game)
{
	HideLeftPortrait(game, 500, 500);
}

void HeroLine(BattleScriptInterface* game, unsigned int line)
{
	game->DialoguePlayLine(HeroActor, line, true, 2000, ScriptIdNone, -1, -1, true);
}

// The band: the hero, the four archers and the three companions, in this order.
template <typename Order>
void ForEachOfBand(Order order)
{
	// Eight units in all. The fields must be filled first, and the only users are the opening and
	// its cinematic, which run straight after the units are created.
	order(hero);
	for (unsigned int archer : archers)
		order(archer);
	for (unsigned int companion : companions)
		order(companion);
}

// Needs the whole band, so PlayOpening calls it only after creating them. It moves the units about
// freely, and PlayOpening puts them in their playing positions afterwards.
void PlayIntroCinematic(BattleScriptInterface* game)
{
	// The same cinematicSoundLevels block goes to ResumeAfterCinematic when TimerResume fires.
	// Whoever plays a scene that the game continues from must therefore arm that timer, as
	// PlayOpening and ShowShame do.
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicStopMusic();
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(73);
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();
	game->CameraEnable();
	// The band is spread over three marks: the hero alone on the first, two archers on the second,
	// and the other two archers with the three companions on the third.
	game->UnitSetWaypoint(hero, Waypoint(Cine(CineMission2Ranger1)), false);
	for (unsigned int archer : {archers[0], archers[1]})
		game->UnitSetWaypoint(archer, Waypoint(Cine(CineMission2Ranger2)), true);
	for (unsigned int unit : {archers[2], archers[3], companions[0], companions[1], companions[2]})
		game->UnitSetWaypoint(unit, Waypoint(Cine(CineMission2Ranger3)), true);
	ForEachOfBand([&](unsigned int unit)
		{ game->UnitFaceWaypoint(unit, Waypoint(WpGeneratorTreeDest), true); });
	CameraTo(game, CameraStart);
	game->CinematicBegin(1.0f, true);
	game->WaitGameTime(1.0f);

	ShowHero(game);
	game->UnitPlayAnimationOnce(hero, 66, -1);
	PlayCinematicLine(game, HeroActor, 1320);
	// The hero walks to one mark and the other seven to a second one. These orders may still be
	// unfinished when the scene ends, which is why PlayOpening sets the units idle.
	ForEachOfBand(
		[&](unsigned int unit)
		{ Move(game, unit, unit == hero ? Cine(CineMission2Dest1) : Cine(CineMission2Dest2), false, true); });
	game->WaitGameTime(1.5f);
	HideHero(game);

	game->CameraFollowPath(PathIntroPan);
	// Six seconds lie between the start of the pan and the cut to the close-up. If the camera path
	// is made longer, this wait has to grow with it.
	game->WaitGameTime(6.0f);
	CameraTo(game, CameraTaverelCloseUp);
	game->WaitGameTime(3.0f);
	ShowHero(game);
	game->CameraFollowPath(PathIntroZoomOut);
	HeroLine(game, 1330);
	game->WaitGameTime(3.0f);
	HideHero(game);
	game->CinematicEnd(0.5f);
}

// Unlike the intro, this scene leaves the playlist in place, adds its own track and skips to it.
// The caller does the fading, returns the camera to the hero and arms the timer that resumes play.
void PlayShameCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicAddToPlaylist(74);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, CameraShame);
	game->CinematicBegin(1.0f, true);
	ShowHero(game);
	PlayCinematicLine(game, HeroActor, 1340);
	game->UnitPlayAnimationOnce(hero, 66, -1);
	HeroLine(game, 1350);
	game->WaitGameTime(0.5f);
	HideHero(game);
	game->CinematicEnd(1.0f);
}

// The closing scene always ends with a hero standing at the second camp's check point.
void PlayEndCinematic(BattleScriptInterface* game)
{
	// Called only from CheckVictory, which ends the game straight afterwards, so no TimerResume is
	// needed here.
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicAddToPlaylist(72);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	// Whichever hero stands there, and the one the mission knows, give way to the new one; a
	// look-up that finds none deletes nothing.
	if (IsIssuedId(hero))
		game->UnitDelete(hero);
	// The search covers player 0's heroes within 40 of the check point and overwrites the hero
	// field. The known hero therefore has to be deleted before this line, or its id would be lost.
	game->UnitGetFirstUnitOfTypeNearWaypoint(Enum_UnitType(TypeHero), Waypoint(WpOrcCamp2Check), 0, 40.0f, hero);
	if (IsIssuedId(hero))
		game->UnitDelete(hero);
	Create(game, TypeHero, 0, hero, WpOrcCamp2Check, true);
	// Must come after the creation above, since the camera and the portrait both use the new id.
	game->CameraFollowUnit(hero, 0.0f);
	game->CinematicBegin(1.0f, true);
	ShowHero(game);
	PlayCinematicLine(game, HeroActor, 1360);
	HeroLine(game, 1370);
	game->UnitPlayAnimation(hero, 99, -1, false);
	game->UnitCelebrateVictoryAll(0);
	game->WaitGameTime(3.0f);
	HideHero(game);
	game->CinematicEnd(1.0f);
}

// Event-script pieces.
void SendToAttack(BattleScriptInterface* game, std::initializer_list<unsigned int> units)
{
	// Takes a fixed number of places from its callers and skips those holding ScriptIdNone, so one
	// harasser can be sent as {id, none, none}. Health is watched from the start: falling below
	// half leads to OnHealthBelow.
	for (unsigned int unit : units)
	{
		if (unit == ScriptIdNone)
			continue;
		game->RegisterUnitHealthBelowPercentage(unit, 50.0f);
		game->UnitAttackPlayerUnit(unit, 0, false);
	}
}

// Sends a recovered unit out again and sets a new watch at half health, so the next wound reaches
// OnHealthBelow as well. Without the new watch a returning harasser would have nothing to call it
// back.
void AttackAndWatch(BattleScriptInterface* game, unsigned int unit)
{
	game->UnitAttackPlayerUnit(unit, 0, false);
	game->RegisterUnitHealthBelowPercentage(unit, 50.0f);
}

// The bowman walks to the midpoint, then to the destination, and guards it. The id is local, so
// the script never follows this unit again. The parameter reaches the first leg only; the second
// is given true in any case.
void SendFireBowman(BattleScriptInterface* game, bool last)
{
	unsigned int bowman = ScriptIdNone;
	Create(game, TypeBowman, RaiderPlayer, bowman, WpHarassmentSpawn, true);
	Move(game, bowman, WpFireAttackMidpoint, false, last);
	Move(game, bowman, WpFireAttackDest, true, true);
	game->UnitGuardWaypoint(bowman, Waypoint(WpFireAttackDest), false, true);
}

// Creates a rider at the second camp's gate and sends it round north, south and west. Below 75
// percent health it runs home, and that return can set off the war party. The caller passes a
// campPatrols field, since the later events recognise the rider by that id.
void SendPatrolRider(BattleScriptInterface* game, unsigned int& rider)
{
	Create(game, TypeHarasser, RaiderPlayer, rider, WpCampTwoPatrolSpawn, false);
	game->UnitPatrolToWaypoint(rider, Waypoint(WpCampTwoPatrolNorth), false, false, false);
	// The first patrol call has false in the fourth place and the next two have true, as the
	// queued argument in Move does for a route of several legs.
	game->UnitPatrolToWaypoint(rider, Waypoint(WpCampTwoPatrolSouth), false, true, false);
	game->UnitPatrolToWaypoint(rider, Waypoint(WpCampTwoPatrolWest), false, true, false);
	game->RegisterUnitHealthBelowPercentage(rider, 75.0f);
}

// The generator makes swordsmen for the raiders and has them defend the same point whichever spawn
// is used. The returned id must be kept in orcGenerators, or the fall of the barracks could not
// stop it.
unsigned int StartGenerator(BattleScriptInterface* game, unsigned int spawn, unsigned int lowest, unsigned int most)
{
	const unsigned int generator =
		game->UnitGeneratorCreate(Waypoint(spawn), RaiderPlayer, TypeSwordsman, 0, 12.0f, lowest, most);
	game->UnitGeneratorSetModeDefendWaypoint(generator, Waypoint(WpGeneratorTreeDest), 10.0f, false, false);
	game->UnitGeneratorStart(generator);
	return generator;
}

// Puts two bowmen and four wolf riders at the trees, starts the first generator and arms the
// second one. These guards are not tracked, so guard is simply reused.
void PlaceCampOneGuards(BattleScriptInterface* game)
{
	unsigned int guard = ScriptIdNone;
	Create(game, TypeBowman, RaiderPlayer, guard, WpBowmanTree1, false);
	Create(game, TypeWolfRider, RaiderPlayer, guard, WpBowmanTree2, false);
	Create(game, TypeWolfRider, RaiderPlayer, guard, WpBowmanTree2, false);
	Create(game, TypeBowman, RaiderPlayer, guard, WpBowmanTree3, false);
	Create(game, TypeWolfRider, RaiderPlayer, guard, WpBowmanTree4, false);
	Create(game, TypeWolfRider, RaiderPlayer, guard, WpBowmanTree4, false);
	orcGenerators[0] = StartGenerator(game, WpGeneratorTreeSpawn1, 2, 4);
	// The fall of either barracks does two things in OnBuildingKilled: it ends the matching
	// generator and wakes the second camp.
	game->RegisterBuildingKilled(campOneBuildings[CampOneBarracks1]);
	game->RegisterBuildingKilled(campOneBuildings[CampOneBarracks2]);
	game->RegisterCountdownGameTimer(TimerSecondGenerator, 240.0f);
	game->RegisterCountdownGameTimer(TimerLoneFireBowman, 240.0f);
	unsigned int spider = ScriptIdNone;
	// Runs through slots 53 to 59, one spider in each, seven in all. It relies on the 8A to 9C
	// names standing next to each other in the table.
	for (unsigned int slot = WpSpiderAmbush8A; slot <= WpSpiderAmbush9C; ++slot)
	{
		Create(game, TypeSpider, SpiderPlayer, spider, slot, false);
		game->UnitSetSpiderInTreeWaiting(spider);
	}
}

// Creates 3 swordsmen, 4 wolf riders, 2 more swordsmen and 4 bowmen, thirteen captors for six
// fields. Units whose field is overwritten still stand guard, but their deaths are not counted.
void PlaceCaptives(BattleScriptInterface* game)
{
	for (unsigned int i = 0; i < 3; ++i)
		Create(game, TypeSwordsman, RaiderPlayer, jailers[i], WpSwordsmenCaptive1, true);
	for (unsigned int i = 0; i < 4; ++i)
		Create(game, TypeWolfRider, RaiderPlayer, jailers[3], WpSwordsmenCaptive2, true);
	Create(game, TypeSwordsman, RaiderPlayer, jailers[4], WpSwordsmenCaptive2, true);
	Create(game, TypeSwordsman, RaiderPlayer, jailers[5], WpSwordsmenCaptive2, true);
	// The first jailer's field ends with the last of four bowmen.
	for (unsigned int slot : {WpSwordsmenCaptive2, WpSwordsmenCaptive2, WpSwordsmenCaptive1, WpSwordsmenCaptive1})
		Create(game, TypeBowman, RaiderPlayer, jailers[0], slot, true);
	const unsigned int captiveSlots[4] = {WpRangerCaptive1, WpRangerCaptive2, WpRangerCaptive3, WpRangerCaptive3};
	for (unsigned int i = 0; i < 4; ++i)
		Create(game, TypeCompanion, CaptivePlayer, captives[i], captiveSlots[i], false);
	// Must follow all the creations above. Registered earlier, the watch on field 0 would be on
	// the swordsman made first and not on the bowman whose id the field holds in the end.
	for (unsigned int jailer : jailers)
		game->RegisterUnitKilled(jailer);
	game->RegisterPlayerNearWaypoint(0, Waypoint(WpRangerCaptive1), 30);
}

// The three trap spiders start under CaptivePlayer, which SetDiplomacy makes neutral to player 0.
// When the wounded lead spider reaches the trigger, OnUnitNearWaypoint gives them to SpiderPlayer
// and the trap closes.
void PlaceSpiderTrick(BattleScriptInterface* game)
{
	Create(game, TypeSpider, SpiderPlayer, spiderTrickSpider, WpSpiderTrickSpawn, false);
	auto wait = [game](unsigned int spider)
	{
		game->UnitFaceWaypoint(spider, Waypoint(WpSpiderTrickSpawn), false);
		game->UnitSetSpiderInTreeWaiting(spider);
	};
	wait(spiderTrickSpider);
	for (unsigned int i = 0; i < 3; ++i)
	{
		// Adding i to the first trap slot gives 97, 98 and 99, so the three trap names must stay
		// consecutive.
		Create(game, TypeSpider, CaptivePlayer, trickSpiders[i], WpSpiderTrap1 + i, false);
		wait(trickSpiders[i]);
	}
	game->RegisterUnitHealthBelowPercentage(spiderTrickSpider, 80.0f);
}

// Runs at the end of the opening, after the cinematic, so the seconds below count from the moment
// the player takes over and not from the start of the map.
void RegisterMissionTriggers(BattleScriptInterface* game)
{
	guardsPlaced = 1;
	PlaceCampOneGuards(game);
	const struct
	{
		unsigned int timer;
		float seconds;
	} harassment[] = {{TimerFirstHarasser, 180.0f}, {TimerHarassers2, 300.0f}, {TimerHarassers4, 360.0f},
		{TimerHarassers6, 480.0f}, {TimerHarassers8, 560.0f}, {TimerFireBowmen, 320.0f}, {TimerLateFireBowmen, 410.0f},
		{TimerLastFireBowmen, 550.0f}};
	// The array is not sorted by time. In play the order is 180 one harasser, 300 a pair, 320 fire
	// bowmen, 360 a pair, 410 bowmen, 480 a pair, 550 bowmen, 560 the last three.
	for (const auto& timer : harassment)
		game->RegisterCountdownGameTimer(timer.timer, timer.seconds);
	PlaceCaptives(game);
	game->RegisterCountdownGameTimer(TimerFirstPatrol, 300.0f);
	PlaceSpiderTrick(game);
	// Watched from the start and not from the camp's waking, so buildings the player destroys
	// early count too.
	for (unsigned int building : campTwoBuildings)
		game->RegisterBuildingKilled(building);
	game->RegisterUnitTypeNearWaypoint(TypeHero, 1, Waypoint(WpShameShame), 10);
	game->RegisterPlayerNearWaypoint(0, Waypoint(WpPlaceOfPower2), 15);
	game->RegisterEverythingDead(0);
	// Asks for one finished building of each required type. The event returns the type in p2, and
	// OnBuildingBuilt finds the row from it.
	for (const RequiredBuilding& required : RequiredBuildings)
		game->RegisterNumBuildingsBuilt(0, 1, int(required.type));
	game->RegisterTechniqueLearned(0, 22);
	RegisterBattleGearHints(game, GearHintKinds, sizeof GearHintKinds / sizeof GearHintKinds[0]);
}

// Runs once, from StartTimer. The order matters: create the units, play the scene, place them for
// play, add the objectives, and only then start the triggers and their clocks.
void PlayOpening(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	unsigned int worker = ScriptIdNone;
	Create(game, TypeWorker, 0, worker, Cine(CineMission2Worker1), false);
	Create(game, TypeWorker, 0, worker, Cine(CineMission2Worker2), false);
	Create(game, TypeHero, 0, hero, WpCineIntroTaverel, false);
	for (unsigned int i = 0; i < 4; ++i)
		Create(game, TypeArcher, 0, archers[i], WpCineIntroElfArcher1 + i, false);
	for (unsigned int& companion : companions)
		Create(game, TypeCompanion, 0, companion, Cine(CineMission2Dest2), true);
	game->UnitAddToGlobalHeroPortrait(hero);
	for (unsigned int slot : {WpSkipBarracks1Camp1Player, WpSkipBarracks2Camp1Player})
		game->BuildingCreateBuildingAtWaypoint(14, 0, Waypoint(slot), 1.0f, true, true);
	// The watch is tied to this one unit id. A later hero needs a new registration, which
	// OnUnitTypeNearWaypoint makes.
	game->RegisterUnitKilled(hero);
	PlayIntroCinematic(game);
	// Clears what is left of the walking orders from the scene before the units are set on their
	// final marks. Otherwise they could walk off again from where they are put.
	ForEachOfBand([&](unsigned int unit)
		{ game->UnitSetIdle(unit); });
	game->UnitSetWaypoint(hero, Waypoint(Cine(CineMission2TaverelDest)), false);
	for (unsigned int archer : archers)
		game->UnitSetWaypoint(archer, Waypoint(Cine(CineMission2Dest1)), true);
	for (unsigned int companion : companions)
		game->UnitSetWaypoint(companion, Waypoint(Cine(CineMission2Dest2)), true);
	game->GameCameraMoveToUnit(hero);

	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveBuild), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveBuild), Enum_InterfaceTextIDType(750));
	// The parent objective has to exist before its four children are attached to it.
	for (const RequiredBuilding& required : RequiredBuildings)
		game->AddNewChildObjective(Enum_InterfaceTextIDType(ObjectiveBuild),
			Enum_InterfaceTextIDType(required.objective), false);
	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveCampTwo), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveCampTwo), Enum_InterfaceTextIDType(752));
	game->SetObjectiveType(Enum_InterfaceTextIDType(ObjectiveCampTwo), Enum_PointOfInterestType(0));
	game->SetObjectiveWaypoint(Enum_InterfaceTextIDType(ObjectiveCampTwo), Waypoint(WpCampTwoPatrolSpawn));

	game->SetActiveCameraBoundary(game->GetCameraBoundaryID(L_String("LS04_ORCS_IN_THE_DUSKELM")));
	for (unsigned int roadblock : {41u, 42u, 43u})
		game->SetRoadblockPassability(roadblock, false);
	game->SetRoadblockPassability(5, true);
	game->CinematicFadeInAfterCinematic(1.0f);
	RegisterMissionTriggers(game);
	// Coming within 25 of this point sends nearby units of the second camp away, as handled in
	// OnPlayerNearWaypoint.
	game->RegisterPlayerNearWaypoint(0, Waypoint(WpDestroyMeOrcHouse), 25);
	pendingObjective = ObjectiveBuild;
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
	game->RegisterCountdownGameTimer(TimerGearHint, 30.0f);
	game->RegisterCountdownGameTimer(TimerUnitHint, 5.0f);
}

// Adds one goblin worker, three wolf riders and a slavemaster, and turns on fighting. Setup had
// already let this player build, train and harvest, so fighting is the switch that changes here.
// Call it through WakeCampTwo, which makes sure it happens once.
void ActivateCampTwo(BattleScriptInterface* game)
{
	unsigned int unit = ScriptIdNone;
	Create(game, TypeGoblinWorker, CampTwoPlayer, unit, WpCampTwoWorker1, false);
	for (unsigned int i = 0; i < 3; ++i)
		Create(game, TypeWolfRider, CampTwoPlayer, unit, WpCampTwoWorker2, false);
	Create(game, TypeSlavemaster, CampTwoPlayer, unit, WpCampTwoSlavemaster, false);
	game->EnableAIFighting(CampTwoPlayer, true);
	game->EnableAIBuilding(CampTwoPlayer, true);
	game->EnableAITraining(CampTwoPlayer, true);
	game->EnableAIHarvesting(CampTwoPlayer, true);
	game->EnableAIFreeUnitDefense(CampTwoPlayer, false);
	game->EnableAIExpansion(CampTwoPlayer, false);
	game->RegisterCountdownGameTimer(TimerSecondPatrol, 20.0f);
}

void WakeCampTwo(BattleScriptInterface* game)
{
	if (campTwoActive)
		return;
	// The flag is set before the camp is activated, so a second call returns above.
	campTwoActive = 1;
	ActivateCampTwo(game);
}

// A hurt patrol rider got home: unless player 0 watches the camp's gate, the camp sends its war
// party, once.
void SendCampTwoWarParty(BattleScriptInterface* game)
{
	// If the player can see the gate, nothing is recorded, so the other rider's return gets a new
	// chance.
	if (warPartySent || game->PlayerIsWaypointInLOS(0, Waypoint(WpCampTwoPatrolSpawn)))
		return;
	unsigned int party = ScriptIdNone;
	game->CreateAssaultWarParty(CampTwoPlayer, party);
	// Without a party id there is nothing to add units to. The function leaves before creating
	// any, and warPartySent stays 0.
	if (party == ScriptIdNone)
		return;
	const struct
	{
		unsigned int type, count;
	} members[] = {{TypeTempleOrc, 11}, {TypeWolfRider, 3}, {TypeBowman, 3}, {TypeHarasser, 3}};
	unsigned int unit = ScriptIdNone;
	// 11 + 3 + 3 + 3 gives twenty new units, all made at the gate, before the patrol riders are
	// added.
	for (const auto& member : members)
		for (unsigned int i = 0; i < member.count; ++i)
		{
			Create(game, member.type, CampTwoPlayer, unit, WpCampTwoPatrolSpawn, true);
			game->AddUnitToWarParty(CampTwoPlayer, party, unit);
		}
	for (unsigned int rider : campPatrols)
		game->AddUnitToWarParty(CampTwoPlayer, party, rider);
	game->DeployWarPartyToPlayerID(CampTwoPlayer, party, 0);
	warPartySent = 1;
	// The camp may still be asleep when its patrol comes home. If a fallen barracks has woken it
	// already, this call does nothing.
	WakeCampTwo(game);
}

// Called after each tracked death and does nothing until all six flags are set, so the captors can
// die in any order.
void CheckCaptivesFreed(BattleScriptInterface* game)
{
	for (uint8_t dead : jailerDead)
		if (!dead)
			return;
	// The captives change sides before the flag is tested, so they join the player even when the
	// knights' hand-over has already set typeThreeGiven.
	for (unsigned int captive : captives)
		game->UnitChangePlayer(captive, 0);
	if (typeThreeGiven)
		return;
	typeThreeGiven = 1;
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveCaptives));
}

// Five knights and seven orcs appear on their marks when the player comes near. SetDiplomacy has
// taken away neutrality and alliance between their two owners. Five seconds later TimerKnights
// gives the knights to the player.
void PlaceOfPowerBattle(BattleScriptInterface* game)
{
	for (unsigned int& knight : knights)
		Create(game, TypeCompanion, KnightPlayer, knight, WpKnightsPlaceOfPower, true);
	for (unsigned int& orc : templeOrcs)
		Create(game, TypeTempleOrc, CampTwoPlayer, orc, WpOrcPlaceOfPower, true);
	game->RegisterCountdownGameTimer(TimerKnights, 5.0f);
	for (unsigned int orc : templeOrcs)
		game->RegisterUnitKilled(orc);
}

void HandOverKnights(BattleScriptInterface* game)
{
	for (unsigned int knight : knights)
		game->UnitChangePlayer(knight, 0);
	if (typeThreeGiven)
		return;
	game->AddNewUnitHint(Enum_UnitType(TypeCompanion));
	typeThreeGiven = 1;
}

// PlayShameCinematic only plays the scene. The fades, the camera's return to the hero and the
// timer that resumes sound and music are all done here.
void ShowShame(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	PlayShameCinematic(game);
	game->GameCameraMoveToUnit(hero);
	game->CinematicFadeInAfterCinematic(1.0f);
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
}

void CheckVictory(BattleScriptInterface* game)
{
	// TakeMissionEnding stands last so that it is asked only when both goals are met. MissionLost
	// goes through the same gate, so asking too early could use up the ending while the mission is
	// still running.
	if (!allBuilt || !campTwoDestroyed || !TakeMissionEnding())
		return;
	game->CinematicFadeOutBeforeCinematic(1.0f);
	// The enemies are removed while the screen is faded out, so the closing scene plays without
	// them.
	for (unsigned int player : {SpiderPlayer, RaiderPlayer, CampTwoPlayer})
		game->DeleteAllUnitsForPlayer(player);
	PlayEndCinematic(game);
	game->CinematicEndGame(true);
}

void CheckCampTwoDestroyed(BattleScriptInterface* game)
{
	// All six buildings count, the slaughterhouse and both towers included. One flag still at 0
	// ends the check.
	for (uint8_t down : campTwoDown)
		if (!down)
			return;
	campTwoDestroyed = 1;
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveCampTwo));
	CheckVictory(game);
}

// Where the hero's successor is watched for: the id of WP_MISSION_2_DYNAMIC_EVENT_4 less three, as
// the mission has always done it.
unsigned int HeroReturnWaypoint()
{
	// Both the registration in TimerHeroLost and the comparison in OnUnitTypeNearWaypoint go
	// through this function. If just one of them changed, the successor would never be recognised.
	// An id of 200, for example, gives 197.
	return Waypoint(WpDynamicEvent4) - 3;
}

// Picks up harassers that stand about at full strength and sends them out again. It arms itself
// every 90 seconds and stops for good once the first barracks is down.
void HarasserCheck(BattleScriptInterface* game)
{
	for (unsigned int harasser : harassers)
	{
		if (!IsIssuedId(harasser)) // not sent yet
			continue;
		unsigned int health = ScriptIdNone;
		game->UnitGetHealth(harasser, health);
		// The first test is needed because ScriptIdNone is a huge value when unsigned and would
		// pass as more than 99. A harasser whose health could not be read is therefore left alone.
		if (health != ScriptIdNone && health > 99)
			AttackAndWatch(game, harasser);
	}
	if (!campOneBarracksDown[0])
		game->RegisterCountdownGameTimer(TimerHarasserCheck, 90.0f);
}

// Two harassers, one from each spawn, in the order the timer gives them.
void SendHarasserPair(BattleScriptInterface* game, unsigned int first, unsigned int firstSlot, unsigned int secondSlot)
{
	// Fills two neighbouring fields: first = 3 uses harassers[3] and harassers[4]. The two slots
	// are swapped between waves, so the first pair does not appear in the same order as the later
	// ones.
	Create(game, TypeHarasser, RaiderPlayer, harassers[first], firstSlot, false);
	Create(game, TypeHarasser, RaiderPlayer, harassers[first + 1], secondSlot, false);
	SendToAttack(game, {harassers[first], harassers[first + 1], ScriptIdNone});
}

void OnCountdownGameTimer(BattleScriptInterface* game, unsigned int timer)
{
	// The guarded steps of camp 1 stop once its first barracks is down.
	const bool campOneStands = !campOneBarracksDown[0];
	// Timers not guarded by campOneStands run even when the first camp has lost its barracks,
	// among them the patrols and the lone fire bowman.
	switch (timer)
	{
	case TimerOpening:
		PlayOpening(game);
		break;
	case TimerSecondGenerator:
		orcGenerators[1] = StartGenerator(game, WpGeneratorTreeSpawn, 1, 3);
		break;
	case TimerFirstHarasser:
		Create(game, TypeHarasser, RaiderPlayer, harassers[0], WpHarassmentSpawn, true);
		SendToAttack(game, {harassers[0], ScriptIdNone, ScriptIdNone});
		// Starts the 90-second cycle. From then on HarasserCheck renews the timer itself.
		game->RegisterCountdownGameTimer(TimerHarasserCheck, 90.0f);
		break;
	case TimerFireBowmen:
	case TimerLastFireBowmen:
		if (campOneStands)
		{
			SendFireBowman(game, true);
			SendFireBowman(game, true);
		}
		break;
	case TimerHarassers2:
		if (campOneStands)
			SendHarasserPair(game, 1, WpGeneratorTreeSpawn1, WpHarassmentSpawn);
		break;
	case TimerHarassers4:
		if (campOneStands)
			SendHarasserPair(game, 3, WpHarassmentSpawn, WpGeneratorTreeSpawn1);
		break;
	case TimerHarassers6:
		if (campOneStands)
			SendHarasserPair(game, 5, WpHarassmentSpawn, WpGeneratorTreeSpawn1);
		break;
	case TimerHarassers8:
		if (campOneStands)
		{
			Create(game, TypeHarasser, RaiderPlayer, harassers[7], WpHarassmentSpawn, false);
			Create(game, TypeHarasser, RaiderPlayer, harassers[8], WpGeneratorTreeSpawn1, false);
			Create(game, TypeHarasser, RaiderPlayer, harassers[9], WpGeneratorTreeSpawn1, false);
			SendToAttack(game, {harassers[7], harassers[8], harassers[9]});
		}
		break;
	case TimerLateFireBowmen:
		if (campOneStands)
		{
			SendFireBowman(game, false);
			SendFireBowman(game, false);
		}
		break;
	case TimerFirstPatrol:
		SendPatrolRider(game, campPatrols[0]);
		break;
	case TimerSecondPatrol:
		SendPatrolRider(game, campPatrols[1]);
		break;
	case TimerHeroLost:
		game->AddHintText(Enum_InterfaceTextIDType(796));
		// The watch begins only after the hint, four seconds after the death. With a radius of 250
		// it covers a wide area around the point.
		game->RegisterUnitTypeNearWaypoint(TypeHero, 1, HeroReturnWaypoint(), 250);
		break;
	case TimerHarasserCheck:
		HarasserCheck(game);
		break;
	case TimerLoneFireBowman:
		SendFireBowman(game, true);
		break;
	case TimerKnights:
	{
		// The returned length is in milliseconds. A line of 3000 gives a timer of 3.05 seconds, so
		// the knight's second line starts just after the first has ended.
		const unsigned int length = game->DialoguePlayLine(KnightActor, 1000, false, 6000, ScriptIdNone, -1, -1, true);
		game->RegisterCountdownSystemTimer(TimerKnightLine, float(length) / 1000.0f + 0.05f);
		// The knights change sides at once, while the first line is still playing.
		HandOverKnights(game);
		break;
	}
	case TimerResume:
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	case TimerUpgradeHint:
		game->AddHintText(Enum_InterfaceTextIDType(1070));
		break;
	// Armed only by Load, to bring the mission's music back after a saved game is restored.
	case TimerRestore:
		RestartMissionMusic(game, PlayingMusic);
		break;
	case TimerUnitHint:
		game->AddNewUnitHint(Enum_UnitType(TypeCompanion));
		break;
	case TimerGearHint:
		// Kind 19 is left out of GearHintKinds, so its hint comes from this timer, 30 seconds
		// after the opening, and not from a purchase.
		game->AddNewBattleGearHint(Enum_BattleGearType(19));
		break;
	default:
		break;
	}
}

// Returns the position of the first match, or -1 if the id is not in the array. The result is
// signed for that reason and must be tested before it is used as an index.
template <unsigned int N>
int IndexOf(const unsigned int (&fields)[N], unsigned int id)
{
	for (unsigned int i = 0; i < N; ++i)
		if (fields[i] == id)
			return int(i);
	return -1;
}

// Only units registered for a kill event arrive here. They are sorted by id, since captors, hero
// and temple orcs share one event.
void OnUnitKilled(BattleScriptInterface* game, unsigned int unit)
{
	if (const int jailer = IndexOf(jailers, unit); jailer >= 0)
	{
		jailerDead[jailer] = 1;
		CheckCaptivesFreed(game);
	}
	else if (unit == hero)
		game->RegisterCountdownGameTimer(TimerHeroLost, 4.0f);
	else if (const int orc = IndexOf(templeOrcs, unit); orc >= 0)
		templeOrcDead[orc] = 1;
}

void OnHealthBelow(BattleScriptInterface* game, unsigned int unit)
{
	// Decides by id and not by type, because patrol riders and harassers are both of TypeHarasser
	// but react differently.
	if (IndexOf(campPatrols, unit) >= 0)
	{
		Move(game, unit, WpCampTwoPatrolSpawn);
		// Reaching home is what counts: the arrival event at this point leads to
		// SendCampTwoWarParty. A rider killed on the way brings no alarm.
		game->RegisterUnitNearWaypoint(unit, Waypoint(WpCampTwoPatrolSpawn), 2);
		return;
	}
	if (unit == spiderTrickSpider)
	{
		game->UnitMoveWaypoint(unit, Waypoint(WpSpiderTrickTrigger), false, false, false, true);
		game->RegisterUnitNearWaypoint(unit, Waypoint(WpSpiderTrickTrigger), 5);
		return;
	}
	// A harasser rests at most three times; after that it fights on when hurt.
	const int harasser = IndexOf(harassers, unit);
	// Counts of 0, 1 and 2 let the harasser run, and a count of 3 does not. Units that are no
	// harassers leave here too, before the index is used.
	if (harasser < 0 || harasserRuns[harasser] >= HarasserMostRuns)
		return;
	Move(game, unit, WpRaiderBaseDest);
	++harasserRuns[harasser];
	// Above 98 percent health Event calls AttackAndWatch, which sets the half-health watch again.
	// That closes the circle of attack, retreat and rest.
	game->RegisterUnitHealthAbovePercentage(unit, 98.0f);
}

void OnBuildingKilled(BattleScriptInterface* game, unsigned int building)
{
	for (unsigned int i : {CampOneBarracks1, CampOneBarracks2})
	{
		if (building != campOneBuildings[i])
			continue;
		campOneBarracksDown[i] = 1;
		// Barracks 2 can fall before its generator has been made, because that happens only after
		// 240 seconds. There is nothing to stop in that case.
		if (orcGenerators[i] != ScriptIdNone)
		{
			// The generator is stopped before it is deleted, and both calls need the id that
			// StartGenerator returned.
			game->UnitGeneratorStop(orcGenerators[i]);
			game->UnitGeneratorDelete(orcGenerators[i]);
		}
		WakeCampTwo(game);
		return;
	}
	if (const int index = IndexOf(campTwoBuildings, building); index >= 0)
	{
		// The index found is in look-up order and has to be translated before it is recorded.
		// Tower 1, for instance, is found at 3 and recorded at 1.
		campTwoDown[CampTwoDownIndex[index]] = 1;
		CheckCampTwoDestroyed(game);
	}
}

void OnBuildingBuilt(BattleScriptInterface* game, unsigned int type)
{
	for (unsigned int i = 0; i < 4; ++i)
	{
		if (type != RequiredBuildings[i].type)
			continue;
		built[i] = 1;
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(RequiredBuildings[i].objective));
		if (type == 19)
			game->AddHintText(Enum_InterfaceTextIDType(887));
		// Checked after each required building, so the four can be raised in any order.
		if (built[0] && built[1] && built[2] && built[3])
			allBuilt = 1;
		// The second camp may already be destroyed, and then this building is the last step to
		// victory.
		CheckVictory(game);
		return;
	}
}

void OnPlayerNearWaypoint(BattleScriptInterface* game, unsigned int player, unsigned int waypoint)
{
	if (player != 0)
		return;
	// The waypoint id is compared with the resolved table, since the event carries the engine's id
	// and not a slot.
	if (waypoint == Waypoint(WpPlaceOfPower2))
		PlaceOfPowerBattle(game);
	else if (waypoint == Waypoint(WpRangerCaptive1))
	{
		const auto objective = Enum_InterfaceTextIDType(ObjectiveCaptives);
		game->AddNewMainObjective(objective, true);
		game->SetObjectiveDescriptionID(objective, Enum_InterfaceTextIDType(1167));
		game->SetObjectiveType(objective, Enum_PointOfInterestType(0));
		game->SetObjectiveWaypoint(objective, waypoint);
	}
	else if (waypoint == Waypoint(WpDestroyMeOrcHouse))
		game->UnitMoveAllUnitsInRadiusWaypoint(CampTwoPlayer, waypoint, 13.0f, Waypoint(WpSpiderTrap3), true, true);
}

void OnUnitNearWaypoint(BattleScriptInterface* game, unsigned int unit)
{
	if (unit == spiderTrickSpider)
	{
		// The change of owner makes the three spiders enemies of the player, because SpiderPlayer
		// has no neutrality towards player 0.
		for (unsigned int spider : trickSpiders)
			game->UnitChangePlayer(spider, SpiderPlayer);
	}
	else if (IndexOf(campPatrols, unit) >= 0)
		SendCampTwoWarParty(game);
}

void OnUnitTypeNearWaypoint(BattleScriptInterface* game, unsigned int type, unsigned int waypoint)
{
	if (type != TypeHero)
		return;
	if (waypoint == Waypoint(WpShameShame))
		ShowShame(game);
	else if (waypoint == HeroReturnWaypoint())
	{
		// Stores the successor in place of the dead hero, so the portrait, the camera and later
		// scenes use the new unit.
		game->UnitGetFirstUnitOfType(0, TypeHero, hero);
		game->UnitBattleGearRemoveBattleGear(hero, Enum_BattleGearType(6));
		// The earlier watch belonged to the dead unit. With this one a second death starts the
		// same steps again: timer, hint and watch for a return.
		game->RegisterUnitKilled(hero);
	}
}

void MissionLost(BattleScriptInterface* game)
{
	// If victory has already taken the ending, the defeat is dropped here, before any line is
	// played.
	if (!TakeMissionEnding())
		return;
	// Saving and loading stay off while the two lines play and the script waits, so no save can be
	// made in the middle of the defeat. They are turned on again after EndGame.
	game->EnableSaveLoad(false);
	game->DialoguePlayLine(NarratorActor, 1110, true, 2000, ScriptIdNone, -1, -1, true);
	game->WaitGameTime(0.5f);
	game->DialoguePlayLine(NarratorActor, 1120, true, 2000, ScriptIdNone, -1, -1, true);
	game->EndGame(false);
	game->EnableSaveLoad(true);
}

// One list serves both directions, since block may be the writer or the reader. The order here is
// the file format: a field added, removed, moved or resized makes existing saves unreadable or
// shifts everything behind it. Fields left out, such as playerKeep and the waypoint table, are not
// restored by it.
void SaveOrLoadFields(auto& block)
{
	block.Array(cinematicSoundLevels.level);
	block.Value(hero);
	block.Array(archers);
	block.Array(reservedWordsA);
	block.Array(companions);
	block.Array(reservedWordsB);
	block.Value(reservedWordC);
	block.Array(reservedWordsD);
	block.Value(spiderCave);
	block.Array(reservedWordsE);
	block.Value(playerOre);
	block.Array(eggPatches);
	block.Array(campOneBuildings);
	block.Array(campTwoBuildings);
	block.Array(campThreeBuildings);
	block.Array(harassers);
	block.Array(harasserRuns);
	block.Array(captives);
	block.Array(jailers);
	block.Array(campPatrols);
	block.Value(spiderTrickSpider);
	block.Array(trickSpiders);
	block.Array(knights);
	block.Array(templeOrcs);
	block.Array(templeOrcDead);
	block.Array(reservedWordsF);
	block.Value(fortressModel);
	block.Array(reservedFlagsA);
	block.Value(guardsPlaced);
	block.Array(campOneBarracksDown);
	block.Value(campTwoActive);
	block.Array(jailerDead);
	block.Value(warPartySent);
	block.Array(reservedFlagsB);
	block.Value(reservedWordG);
	block.Array(reservedWordsH);
	block.Array(orcGenerators);
	block.Array(reservedWordsI);
	block.Array(built);
	block.Value(allBuilt);
	block.Value(campTwoDestroyed);
	block.Value(typeThreeGiven);
	block.Array(campTwoDown);
	block.Value(pendingObjective);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	// The script decides on victory and defeat itself, through CheckVictory and MissionLost, so
	// the engine's own check is turned off.
	game->EnableCheckForEndGame(false);
	SwitchAI(game, RaiderPlayer, false, false, false, false, false);
	// The second camp may build, train and harvest from the start but not fight. ActivateCampTwo
	// turns fighting on when the camp wakes.
	SwitchAI(game, CampTwoPlayer, true, false, true, true, false);
	game->EnableAIExpansion(CampTwoPlayer, false);
	SwitchAI(game, SpiderPlayer, false, false, false, false, false);
	SwitchAI(game, AlliedCampPlayer, false, false, true, true, true);
	ApplyAIProfile(game, CampTwoPlayer, {0, 0.9f, 0.3f, 0.8f, 0.7f, true});
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	// Has to come before the first use of Waypoint or Cine further down, such as the camera target
	// and the decoration.
	ResolveMissionWaypoints(game);
	// Runs before ResolveObjectIds and the opening, so the ids they store are not overwritten.
	ResetMissionState();
	LockUnavailableTypes(game);
	game->EnableSky();
	game->SetSkyTexture(1547, 1547);
	ResolveObjectIds(game);
	SetDiplomacy(game);
	game->ResourceSetFood(0, 450);
	game->ResourceSetOre(0, 450);
	game->ResourceSetFood(CampTwoPlayer, 400);
	game->ResourceSetOre(CampTwoPlayer, 400);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	// Armed mid-Setup: it cannot fire before Setup returns, and nothing below depends on it.
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->SetPlayerTechLevel(0, 3);
	game->SetPlayerTechLevel(CampTwoPlayer, 2);
	float x = 0.0f, y = 0.0f, z = 0.0f;
	// The position is written into x, y and z. The camera target takes only x and y, and the loop
	// below reuses the same variables.
	game->GetWaypoint(Waypoint(Cine(CineIntroTaverelDest)), x, y, z);
	game->GameCameraSetTarget(x, y);
	// Decoration where the rangers were freed.
	for (unsigned int slot = Cine(CineSprungRanger1); slot <= Cine(CineSprungRanger3); ++slot)
	{
		game->GetWaypoint(Waypoint(slot), x, y, z);
		game->ObjectCreateObject(Enum_ObjectType(228), CaptivePlayer, x, y, z);
	}
	LoadMissionActors(game);
	game->EnableShroud(true);
	game->PlayerSetNameAsProfileName(0);
	game->PlayerSetName(CampTwoPlayer, Enum_InterfaceTextIDType(1134));
	// Leaves the player and the second camp as the two sides this script keeps in the score
	// report.
	for (unsigned int player : {RaiderPlayer, AlliedCampPlayer, SpiderPlayer, CaptivePlayer, KnightPlayer})
		game->PlayerOmitPlayerFromScoreReport(player);
}

// The meaning of p1 and p2 depends on the event. Mostly p1 is the unit, building, timer or player,
// and p2 the waypoint or type that goes with it.
void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		OnCountdownGameTimer(game, p1);
		break;
	case BSE_COUNTDOWN_SYSTEM_TIMER:
		if (p1 == TimerKnightLine)
			game->DialoguePlayLine(KnightActor, 1010, false, 2000, ScriptIdNone, -1, -1, true);
		break;
	case BSE_UNIT_KILLED:
		OnUnitKilled(game, p1);
		break;
	case BSE_UNIT_HEALTH_ABOVE_PERCENTAGE:
		// A rested harasser is well again. Other units are ignored, because only harassers are
		// given a watch on rising health.
		if (IndexOf(harassers, p1) >= 0)
			AttackAndWatch(game, p1);
		break;
	case BSE_UNIT_HEALTH_BELOW_PERCENTAGE:
		OnHealthBelow(game, p1);
		break;
	case BSE_BUILDING_KILLED:
		OnBuildingKilled(game, p1);
		break;
	case BSE_EVERYTHING_DEAD:
		if (p1 == 0)
			MissionLost(game);
		break;
	case BSE_NUM_BUILDINGS_BUILT:
		if (p1 == 0)
			OnBuildingBuilt(game, p2);
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		OnPlayerNearWaypoint(game, p1, p2);
		break;
	case BSE_UNIT_NEAR_WAYPOINT:
		OnUnitNearWaypoint(game, p1);
		break;
	case BSE_UNIT_TYPE_NEAR_WAYPOINT:
		OnUnitTypeNearWaypoint(game, p1, p2);
		break;
	case BSE_TECHNIQUE_LEARNED:
		// Here the order is reversed: p1 is the technique and p2 the player, while the building
		// and gear events carry the player in p1.
		if (p1 == 22 && p2 == 0)
		{
			game->AddNewUpgradeHint(Enum_TechniqueType(22));
			game->RegisterCountdownGameTimer(TimerUpgradeHint, 30.0f);
		}
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		if (p1 == 0)
			game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	default:
		break;
	}
}

// Saving uses the same field list that Load reads below, which keeps the two from drifting apart.
MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	// A failed read returns before anything is done to the game.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	// The waypoint ids are not in the save and are looked up again here. The object ids came back
	// with the block, so ResolveObjectIds is not run, which would also repeat the changes it makes
	// to the map.
	ResolveMissionWaypoints(game);
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	// The music is restarted by this timer and not directly, so it happens after Load has
	// returned.
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
