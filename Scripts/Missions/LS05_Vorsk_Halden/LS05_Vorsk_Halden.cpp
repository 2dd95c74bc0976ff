// Light-side mission 5: the storm of Vorsk Halden. The opening shows an enemy army marching into
// the fortress while the hero watches; the player builds up from a given base, wakes the
// fortress's three tiers by approaching it, faces its spider spawn points, may rescue two
// lightbringers, and wins by killing the boss on the third tier. Losing everything loses.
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

// Setup and Load both pass this to DeclareCampaignMission, so a restored game is declared exactly
// like a new one.
constexpr int MissionType = 3;
constexpr unsigned int HeroActor = 5;
constexpr unsigned int RangerActor = 15;
constexpr unsigned int NarratorActor = 23;
constexpr unsigned int EndingSpeakerActor = 29;
constexpr unsigned int EndingCaptainActor = 31;
constexpr unsigned int LightbringerActor = 16;
// The intro puts this track second in its playlist, and the same number goes to
// ResumeAfterCinematic and RestartMissionMusic, so normal play and a restored game end up on the
// same music.
constexpr int PlayingMusic = 21;

constexpr unsigned int BossPlayer = 1;
constexpr unsigned int ArmyPlayer = 2;
constexpr unsigned int SpiderPlayer = 3;
constexpr unsigned int LightbringerPlayer = 5;
constexpr unsigned int GarrisonPlayer = 6;

// These ids go into RegisterCountdownGameTimer and come back as p1 of the timer event, where
// OnCountdownGameTimer picks the step. Two timers with the same value could not be told apart
// there.
enum TimerId : unsigned int
{
	// An alias of the shared StartTimer: Setup arms it under that name and OnCountdownGameTimer
	// answers it under this one.
	TimerOpening = StartTimer,
	TimerSpiderPoints = 13,
	TimerHeroKilled = 14, // armed by the hero's death; no step follows it
	TimerLightbringerHint = 21,
	TimerLightbringerLine = 22,
	TimerLightbringerGearHint = 23,
	TimerFirstHint = 24,
	TimerTrainingHint = 25,
	TimerResume = 26,
	// Armed by Load alone; a new game goes through TimerFadeIn and TimerResume instead.
	TimerRestore = 27,
	TimerFadeIn = 28,
};

// The fixed unsigned base lets these values go straight into the unsigned type parameters of the
// creation calls. Interface methods that take Enum_UnitType still need an explicit cast.
enum UnitType : unsigned int
{
	TypeArcher = 2,
	TypeLightbringer = 4,
	TypeHero = 14,
	TypeBowman = 21,
	TypeSlasher = 22,
	TypeSpider = 27,
	TypeVorrhun = 33,
	TypeWorker = 37,
	TypeGarrisonWorker = 40,
	TypeRanger = 47,
	TypeAttacker = 49,
	TypeFortressUnit = 58,
	TypeBoss = 79,
};

constexpr unsigned int LightbringerGear = 24;
// The opening loops this animation on the band before the intro and plays it once on the same
// units afterwards. The army and the hidden rangers also get it once when their part ends.
constexpr unsigned int AnimationReady = 35;

// The world's script waypoints by slot. Only the slots the script reads have names here; the
// fortress cinematics' block fills 236 to 292, and 104 to 119 carry no name.
enum WaypointSlot : unsigned int
{
	WpSpiderAmbush8C = 55,
	WpSpiderAmbush8D = 56,
	WpOrcBase2Trigger1 = 72,
	WpOrcCamp2PatrolDestWest = 84,
	WpDynamicBowmen1Dest = 93,
	WpDynamicBowmen2Dest = 94,
	WpCampTwoSlavemaster = 103,
	// Besides marking the gap, this value serves as a count: slots 0 to 103 are the 104 names
	// resolved in the first run of ResolveMissionWaypoints.
	WpUnnamedFirst = 104,
	WpOrcCamp2Check = 120,
	WpOrcCamp2HintCheck = 121,
	WpCampThreeWorker1 = 122,
	WpCampThreeWorker2 = 123,
	WpSkarlPatrolSpawn = 125,
	WpSkarlPatrolDestWest = 127,
	WpSkarlPatrolRunBack = 129,
	WpAssaultPartySpawn = 131,
	WpArmySpawn1 = 133,
	WpArmySpawn2 = 134,
	WpArmySpawn3 = 135,
	WpArmySpawn4 = 136,
	WpArmyQueue = 137,
	WpArmyDestination = 138,
	WpVorrhunSpawn = 139,
	WpVorrhunActDest = 140,
	WpComesAlive = 141,
	// First of five consecutive slots, 142 to 146. WakeFortress reaches the others by adding 1 to
	// 4, so the run must stay unbroken.
	WpTier1Bowman1 = 142,
	// First of four consecutive slots, 147 to 150, which WakeFortress addresses as this value plus
	// 0 to 3.
	WpTier1Slasher1 = 147,
	WpTier2Bowman1 = 151,
	WpTier2Slasher1 = 157,
	// First of the four consecutive slots, 162 to 165, that SendFallBackBowmen walks.
	WpFallBackBowman1 = 162,
	WpTier3Slasher1 = 166,
	WpTier3Troll = 170,
	WpTriggerSpiders = 171,
	WpSpiderGenerator1 = 172,
	WpSpiderGenerator1Dest = 173,
	WpSpiderGenerator1Queue = 174,
	WpSpiderGenerator2 = 175,
	WpSpiderGenerator2Dest = 176,
	WpSpiderGenerator2Queue = 177,
	WpSpiderGenerator3Trigger = 178,
	WpSpiderGenerator3 = 179,
	WpSpiderGenerator3Dest = 180,
	WpSpiderGenerator3Queue = 181,
	WpSpiderGenerator4Trigger = 182,
	WpSpiderGenerator4 = 183,
	WpSpiderGenerator4Dest = 184,
	WpSpiderGenerator4Queue = 185,
	WpDynamicEvent4Part3 = 194,
	WpVictoryTorchTrigger = 197,
	WpVictoryTorchEffect = 198,
	WpDestroyMeOrcTower1 = 213,
	WpDestroyMeOrcHouse = 216,
	WpFortressCinematics = 236,
	// The shared header gives offsets within its own block, so the block's start is added to turn
	// them into slots of this mission's table.
	WpCineSprungRanger1 = WpFortressCinematics + unsigned(CineSprungRanger1),
	WpCineSprungRanger3 = WpFortressCinematics + unsigned(CineSprungRanger3),
	WpElvenLightbringerIntro = 293,
	WpLightbringer1 = 294,
	WpLightbringer2 = 295,
	WpLightbringerOrcs = 296,
	WpHiddenRanger1 = 297,
	WpHiddenRanger2 = 298,
	WpSarraniSpawn = 299,
	WpCamp1 = 300,
	WpCamp2 = 301,
	WpCamp3 = 302,
	WpMill = 303,
	WpFoundry = 304,
	// One past the last slot, so 305. It sizes waypointTable and, less 293, gives the 12 entries
	// of UpperWaypointNames; new slots belong above it.
	WaypointCount
};
// Slot 236 plus the shared block's length must be 293. If the shared header gained a waypoint, its
// block would run into the slots from 293 on, so the build stops here instead.
static_assert(WpFortressCinematics + unsigned(FortressCinematicWaypointCount) == WpElvenLightbringerIntro,
	"the fortress cinematics' block fills the slots between the mission's own");

// Slots 0 to 235 by slot, then 293 to 304; the nameless slots 104 to 119 are skipped.
constexpr unsigned int UnnamedSlots = 16;
// The position in this list is the slot number, so a name added or dropped in the middle shifts
// every later slot away from its enumerator. A list that is too short still compiles and ends in
// null pointers. As a check, the slavemaster name is entry 103, the 16 nulls fill 104 to 119, and
// WP_ORC_CAMP_2_CHECK is entry 120, matching WpOrcCamp2Check.
const char* const LowerWaypointNames[WpFortressCinematics] = {"WP_CINE_INTRO_TAVEREL", "WP_CINE_INTRO_ELF_ARCHER_1",
	"WP_CINE_INTRO_ELF_ARCHER_2", "WP_CINE_INTRO_ELF_ARCHER_3", "WP_CINE_INTRO_ELF_ARCHER_4", "WP_CINE_INTRO_SPIDER_1",
	"WP_CINE_INTRO_SPIDER_2", "WP_CINE_INTRO_SKEEV_WATERHOLE", "WP_RANGER_TRAP", "WP_PURSUIT_2", "WP_SPIDER_HOLE",
	"WP_END_PROLOGUE", "WP_PROLOGUE_HOLLOW_TREE", "WP_PROLOGUE_HOLLOW_TREE_DESTINATION",
	"WP_SPIDER_TRAP_GESTATING_SPIDER_1", "WP_SPIDER_TRAP_GESTATING_SPIDER_2", "WP_SPIDER_TRAP_GESTATING_SPIDER_3",
	"WP_SPIDER_TRAP_GESTATING_SPIDER_4", "WP_SPIDER_TRAP_GESTATING_SPIDER_5", "WP_SPIDER_TRAP_GESTATING_SPIDER_6",
	"WP_SPIDER_TRAP_GESTATING_SPIDER_7", "WP_SPIDER_TRAP_GESTATING_SPIDER_TRIGGER", "WP_SPIDER_AMBUSH_5A",
	"WP_SPIDER_AMBUSH_5B", "WP_SPIDER_AMBUSH_5C", "WP_SPIDER_AMBUSH_7A", "WP_SPIDER_AMBUSH_7B", "WP_SPIDER_AMBUSH_7C",
	"WP_SPIDER_AMBUSH_TRIGGER", "WP_SPIDER_CAVE_SPAWN_1", "WP_SPIDER_CAVE_SPAWN_2", "WP_RANDOM_SKARL_1",
	"WP_RANDOM_SKARL_1_MIDDLE", "WP_RANDOM_SKARL_1_END", "WP_RANDOM_SKARL_2", "WP_RANDOM_SKARL_2_MIDDLE",
	"WP_RANDOM_SKARL_2_END", "WP_RANDOM_SKARL_3", "WP_RANDOM_SKARL_3_MIDDLE", "WP_RANDOM_SKARL_3_END",
	"WP_SPIDER_AMBUSH_1A", "WP_SPIDER_AMBUSH_1B", "WP_SPIDER_AMBUSH_1C", "WP_SPIDER_AMBUSH_2A", "WP_SPIDER_AMBUSH_2B",
	"WP_SPIDER_AMBUSH_2C", "WP_SPIDER_AMBUSH_3A", "WP_SPIDER_AMBUSH_3B", "WP_SPIDER_AMBUSH_4A", "WP_SPIDER_AMBUSH_4B",
	"WP_SPIDER_AMBUSH_6A", "WP_SPIDER_AMBUSH_6B", "WP_SPIDER_AMBUSH_6C", "WP_SPIDER_AMBUSH_8A", "WP_SPIDER_AMBUSH_8B",
	"WP_SPIDER_AMBUSH_8C", "WP_SPIDER_AMBUSH_8D", "WP_SPIDER_AMBUSH_9A", "WP_SPIDER_AMBUSH_9B", "WP_SPIDER_AMBUSH_9C",
	"WP_DISCOVERY_ORC_1", "WP_DISCOVERY_ORC_2", "WP_DISCOVERY_ORC_3", "WP_MISSION_1_ORC_BOWMAN_TREE_1",
	"WP_MISSION_1_ORC_BOWMAN_TREE_2", "WP_MISSION_1_ORC_BOWMAN_TREE_3", "WP_MISSION_1_ORC_BOWMAN_TREE_4",
	"WP_ORC_GENERATOR_TREE_SPAWN", "WP_ORC_GENERATOR_TREE_SPAWN_1", "WP_ORC_GENERATOR_TREE_DEST",
	"WP_GOBLIN_FIRE_ATTACK_MIDPOINT", "WP_GOBLIN_FIRE_ATTACK_DEST", "WP_ORC_BASE_2_TRIGGER_1", "WP_ORC_BASE_2_TRIGGER_2",
	"GOBLIN_HARASSMENT_SPAWN", "WP_MISSION_1_SKARL_RAIDER_BASE_DEST", "WP_HUMAN_RANGER_CAPTIVE_1",
	"WP_HUMAN_RANGER_CAPTIVE_2", "WP_HUMAN_RANGER_CAPTIVE_3", "WP_ORC_SWORDSMEN_CAPTIVE_1", "WP_ORC_SWORDSMEN_CAPTIVE_2",
	"WP_ORC_CAMP_2_PATROL_SPAWN", "WP_ORC_CAMP_2_PATROL_DEST_NORTH", "WP_ORC_CAMP_2_PATROL_DEST_SOUTH",
	"WP_ORC_CAMP_2_PATROL_DEST_WEST", "WP_MISSION_2_DYNAMIC_1", "WP_MISSION_2_DYNAMIC_1_SKARL_RIDER_1",
	"WP_MISSION_2_DYNAMIC_1_SKARL_RIDER_2", "WP_MISSION_2_DYNAMIC_1_ORC_BOWMEN_1", "WP_MISSION_2_DYNAMIC_1_ORC_BOWMEN_2",
	"WP_MISSION_2_DYNAMIC_1_ORC_BOWMEN_3", "WP_MISSION_2_DYNAMIC_1_SKARL_RIDER_1_DEST",
	"WP_MISSION_2_DYNAMIC_1_SKARL_RIDER_2_DEST", "WP_MISSION_2_DYNAMIC_1_ORC_BOWMEN_1_DEST",
	"WP_MISSION_2_DYNAMIC_1_ORC_BOWMEN_2_DEST", "WP_MISSION_2_DYNAMIC_1_ORC_BOWMEN_3_DEST",
	"WP_MISSION_2_DYNAMIC_2_SPIDER_SPAWN", "WP_MISSION_2_DYNAMIC_2_SPIDER_TRAP_1", "WP_MISSION_2_DYNAMIC_2_SPIDER_TRAP_2",
	"WP_MISSION_2_DYNAMIC_2_SPIDER_TRAP_3", "WP_MISSION_2_DYNAMIC_2_SPIDER_TRICK_TRIGGER",
	"WP_ORC_CAMP_TWO_SETUP_GOBLIN_WORKER_1", "WP_ORC_CAMP_TWO_SETUP_GOBLIN_WORKER_2",
	"WP_ORC_CAMP_TWO_SETUP_SLAVEMASTER_1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
	nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "WP_ORC_CAMP_2_CHECK",
	"WP_ORC_CAMP_2_HINT_CHECK", "WP_ORC_CAMP_THREE_SETUP_GOBLIN_WORKER_1", "WP_ORC_CAMP_THREE_SETUP_GOBLIN_WORKER_2",
	"WP_ORC_CAMP_THREE_SETUP_SLAVEMASTER_1", "WP_VKH_SKARL_PATROL_SPAWN", "WP_VKH_SKARL_PATROL_DEST_SOUTH",
	"WP_VKH_SKARL_PATROL_DEST_WEST", "WP_VKH_SKARL_PATROL_DEST_NORTH", "WP_VKH_SKARL_PATROL_RUN_BACK_TO_VKH",
	"WP_SHAME_SHAME", "WP_VKH_ASSAULT_PARTY_SPAWN", "WP_VKH_APPROACH_TRIGGER", "WP_VKH_APPROACH_VORRHUN_ARMY_SPAWN_1",
	"WP_VKH_APPROACH_VORRHUN_ARMY_SPAWN_2", "WP_VKH_APPROACH_VORRHUN_ARMY_SPAWN_3",
	"WP_VKH_APPROACH_VORRHUN_ARMY_SPAWN_4", "WP_VKH_APPROACH_VORRHUN_ARMY_QUEUE",
	"WP_VKH_APPROACH_VORRHUN_ARMY_DESTINATION", "WP_CINE_VKH_VORRHUN_SPAWN", "WP_CINE_VKH_VORRHUN_ACT_DEST",
	"WP_VKH_COMES_ALIVE", "WP_VKH_TIER_1_GOBLIN_BOWMAN_1", "WP_VKH_TIER_1_GOBLIN_BOWMAN_2",
	"WP_VKH_TIER_1_GOBLIN_BOWMAN_3", "WP_VKH_TIER_1_GOBLIN_BOWMAN_4", "WP_VKH_TIER_1_GOBLIN_BOWMAN_5",
	"WP_VKH_TIER_1_GOBLIN_SLASHER_1", "WP_VKH_TIER_1_GOBLIN_SLASHER_2", "WP_VKH_TIER_1_GOBLIN_SLASHER_3",
	"WP_VKH_TIER_1_GOBLIN_SLASHER_4", "WP_VKH_TIER_2_GOBLIN_BOWMAN_1", "WP_VKH_TIER_2_GOBLIN_BOWMAN_2",
	"WP_VKH_TIER_2_GOBLIN_BOWMAN_3", "WP_VKH_TIER_2_GOBLIN_BOWMAN_4", "WP_VKH_TIER_2_GOBLIN_BOWMAN_5",
	"WP_VKH_TIER_2_GOBLIN_BOWMAN_6", "WP_VKH_TIER_2_GOBLIN_SLASHER_1", "WP_VKH_TIER_2_GOBLIN_SLASHER_2",
	"WP_VKH_TIER_2_GOBLIN_SLASHER_3", "WP_VKH_TIER_2_GOBLIN_SLASHER_4", "WP_VKH_TIER_2_GOBLIN_SLASHER_5",
	"WP_VKH_TIER_2_FALL_BACK_GOBLIN_BOWMAN_1", "WP_VKH_TIER_2_FALL_BACK_GOBLIN_BOWMAN_2",
	"WP_VKH_TIER_2_FALL_BACK_GOBLIN_BOWMAN_3", "WP_VKH_TIER_2_FALL_BACK_GOBLIN_BOWMAN_4",
	"WP_VKH_TIER_3_GOBLIN_SLASHER_1", "WP_VKH_TIER_3_GOBLIN_SLASHER_2", "WP_VKH_TIER_3_GOBLIN_SLASHER_3",
	"WP_VKH_TIER_3_GOBLIN_SLASHER_4", "WP_VKH_TIER_3_TROLL", "WP_VKH_TRIGGER_SPIDERS", "WP_SPIDER_GENERATOR_VKH_1",
	"WP_SPIDER_GENERATOR_VKH_1_DEST", "WP_SPIDER_GENERATOR_VKH_1_QUEUE", "WP_SPIDER_GENERATOR_VKH_2",
	"WP_SPIDER_GENERATOR_VKH_2_DEST", "WP_SPIDER_GENERATOR_VKH_2_QUEUE", "WP_SPIDER_GENERATOR_VKH_3_TRIGGER",
	"WP_SPIDER_GENERATOR_VKH_3", "WP_SPIDER_GENERATOR_VKH_3_DEST", "WP_SPIDER_GENERATOR_VKH_3_QUEUE",
	"WP_SPIDER_GENERATOR_VKH_4_TRIGGER", "WP_SPIDER_GENERATOR_VKH_4", "WP_SPIDER_GENERATOR_VKH_4_DEST",
	"WP_SPIDER_GENERATOR_VKH_4_QUEUE", "WP_MISSION_2_DYNAMIC_EVENT_DRINK_ORC_SLASHER_1",
	"WP_MISSION_2_DYNAMIC_EVENT_DRINK_ORC_SLASHER_2", "WP_MISSION_2_DYNAMIC_EVENT_DRINK_WILD_SKARL_1",
	"WP_MISSION_2_DYNAMIC_EVENT_DRINK_WILD_SKARL_2", "WP_ORC_DRINK_WATER", "WP_MISSION_2_DYNAMIC_EVENT_DRINK_SKARL_DEST",
	"WP_MISSION_2_DYNAMIC_EVENT_4", "WP_MISSION_2_DYNAMIC_EVENT_4_2", "WP_MISSION_2_DYNAMIC_EVENT_4_3",
	"WP_MISSION_3_TAVEREL_VORRHUN_SWORDSMAN", "WP_MISSION_3_TAVEREL_VORRHUN_SCENE", "WP_VICTORY_TORCH_TRIGGER",
	"WP_VICTORY_TORCH_EFFECT", "WP_SKIP_BARRACKS_1_CAMP_1", "WP_SKIP_BARRACKS_2_CAMP_1", "WP_SKIP_ELVEN_1_CAMP_1",
	"WP_SKIP_ELVEN_2_CAMP_1", "WP_SKIP_KEEP_CAMP_1", "WP_SKIP_TENT_CAMP_1", "WP_SKIP_MILL_CAMP_1",
	"WP_SKIP_BARRACKS_1_CAMP_1_PLAYER", "WP_SKIP_BARRACKS_2_CAMP_1_PLAYER", "WP_SKIP_ELVEN_1_CAMP_1_PLAYER",
	"WP_SKIP_KEEP_CAMP_1_PLAYER", "WP_SKIP_TENT_CAMP_1_PLAYER", "WP_SKIP_MILL_CAMP_1_PLAYER",
	"WP_DESTROY_ME_ORC_CAMP_2_BARRACKS_1", "WP_DESTROY_ME_ORC_TOWER_1", "WP_DESTROY_ME_ORC_TOWER_2",
	"WP_DESTROY_ME_ORC_BARRACKS_2", "WP_DESTROY_ME_ORC_HOUSE", "WP_SKIP_KEEP_CAMP_2", "WP_LINED_UP_BY_RAVINE_1",
	"WP_LINED_UP_BY_RAVINE_2", "WP_LINED_UP_BY_RAVINE_3", "WP_SKIP_BARRACKS_1_CAMP_3", "WP_SKIP_BARRACKS_2_CAMP_3",
	"WP_SKIP_ELVEN_1_CAMP_3", "WP_SKIP_ELVEN_2_CAMP_3", "WP_SKIP_KEEP_CAMP_3", "WP_SKIP_TENT_CAMP_3",
	"WP_SKIP_WORKERS_CAMP_3", "WP_SKIP_MILL_CAMP_3", "WP_DESTROY_ME_SPIDER_CAVE", "WP_DESTROY_MY_SACK_1",
	"WP_DESTROY_MY_SACK_2", "WP_DESTROY_MY_SACK_3", "WP_DESTROY_MY_SACK_4", "WP_DESTROY_MY_SACK_5",
	"WP_DESTROY_MY_SACK_6"};
// Entry i belongs to slot 293 + i: WP_LS05_CAMP_1 is entry 7, which gives 300, the value of
// WpCamp1.
const char* const UpperWaypointNames[WaypointCount - WpElvenLightbringerIntro] = {"WP_ELVEN_LIGHTBRINGER_INTRO",
	"WP_LIGHTBRINGER_1", "WP_LIGHTBRINGER_2", "WP_LIGHTBRINGER_ORCS", "WP_HIDDEN_RANGER_1", "WP_HIDDEN_RANGER_2",
	"WP_SARRANI_SPAWN", "WP_LS05_CAMP_1", "WP_LS05_CAMP_2", "WP_LS05_CAMP_3", "WP_LS05_MILL", "WP_LS05_FOUNDRY"};
// Waypoint ids by slot, filled by ResolveMissionWaypoints. The table is not among the saved
// fields, so Load has to fill it again before any waypoint is compared or used.
unsigned int waypointTable[WaypointCount];

// Camera names, built when the plug-in is loaded. The last four are never shown.
const L_FixedString<255> CameraArmySarran("CINE_FIXED_LS05_INTRO_ARMY_SARRAN");
const L_FixedString<255> CameraArmySarranZoom("CINE_FIXED_LS05_INTRO_ARMY_SARRAN_ZOOM");
const L_FixedString<255> CameraIntroTaverel("CINE_FIXED_LS05_INTRO_TAVEREL");
const L_FixedString<255> CameraArmyGates("CINE_FIXED_VKH_VORRHUN_ARMY_GATES");
const L_FixedString<255> CameraArmyGatesZoom("CINE_FIXED_VKH_VORRHUN_ARMY_GATES_ZOOM");
const L_FixedString<255> CameraArmyOrcBase("CINE_FIXED_VKH_VORRHUN_ARMY_ORC_BASE_3");
const L_FixedString<255> CameraTave("CP_FIXED_TAVE");
// Names beginning with Path go to CameraFollowPath, while the camera names that are shown go to
// CameraTo, which takes a single camera and a travel time.
const L_FixedString<255> PathArmyPan("CINE_VKH_VORRHUN_ARMY_PAN_CAMERA");
const L_FixedString<255> PathArmyZoom("CINE_VKH_VORRHUN_ARMY_ZOOM_CAMERA");
const L_FixedString<255> PathIntroRanger("CINE_LS05_INTRO_RANGER");
const L_FixedString<255> PathIntroTave("CINE_LS05_INTRO_TAVE");
const L_FixedString<255> CameraTorchShot("CINE_FIXED_VICTORY_TORCH_SHOT");
const L_FixedString<255> CameraGatesZoom("CINE_FIXED_VICTORY_GATES_ZOOM");
const L_FixedString<255> CameraGates("CINE_FIXED_VICTORY_GATES");
const L_FixedString<255> CameraFinal("CINE_FIXED_VICTORY_FINAL");
const L_FixedString<255> PathVictoryPanOut("CINE_VICTORY_VKH_PAN_OUT");
const L_FixedString<255> PathVictoryFinal("CINE_VICTORY_VKH_FINAL_SHOT");
const L_FixedString<255> UnusedSwordsmanZoom("CINE_VKH_VORRHUN_SWORDSMAN_ZOOM");
const L_FixedString<255> UnusedSwordsmanFixed("CINE_VKH_VORRHUN_SWORDSMAN_FIXED");
const L_FixedString<255> UnusedTaverelPath("CINE_VKH_VORRHUN_TAVEREL_PATH");
const L_FixedString<255> UnusedFixedTaverelPath("CINE_FIXED_VKH_VORRHUN_TAVEREL_PATH");

// Holds each actor that gets a line or a portrait in this mission. An actor newly given a line
// should be added here too, because LoadMissionActors loads from this list.
const unsigned int DialogueActors[] = {HeroActor, RangerActor, NarratorActor, EndingSpeakerActor, EndingCaptainActor,
	LightbringerActor};

// The text id doubles as the objective's handle: the calls that set its description, type and
// waypoint all name the objective by this number.
constexpr unsigned int ObjectiveBoss = 753;
constexpr unsigned int ObjectiveSurvive = 978;

// MissionState, in the order Save writes it (557 bytes with the version). The reserved words
// and flags serve nothing; they keep the block's layout.
CinematicSoundLevels cinematicSoundLevels;
// Written by the opening when the hero is made, and saved because OnUnitKilled, the fade-in and
// the ending cinematic still need the id.
unsigned int hero;
unsigned int reservedWordsA[12];
unsigned int reservedWordB; // -1 from Setup
unsigned int reservedWordsC[13];
unsigned int spiderCave;
unsigned int reservedWordsD[3];
unsigned int playerOre;
unsigned int eggPatches[6];
// The buildings of camps one and two are deleted during Setup, so the ids kept in these two arrays
// no longer stand for buildings on the map.
unsigned int orcCamp1Buildings[6];
unsigned int orcCamp2Buildings[6];
unsigned int orcCamp3Buildings[7];
unsigned int reservedWordsE[10];
unsigned int reservedWordsF[10]; // 0 from Setup
unsigned int reservedWordsG[26];
// Holds two different units in turn: the Vorrhun of player 2 during the intro, then the type-79
// boss of player 1 on the third tier. The win depends on the second one.
unsigned int boss;
unsigned int tierOneBowman[2];
// Marches in the intro with the army but belongs to player 6, so it is kept apart from the cast's
// army array. The other type-58 unit is made when the fortress wakes.
unsigned int armyType58Unit;
unsigned int fortressType58Unit;
// Looked up by name in Setup. A restored game takes the id from the saved state and uses it at
// once to replay the model's animation.
unsigned int fortressModel;
uint8_t reservedFlagsA[26];
uint8_t tierOneBowmanDead[2];
uint8_t reservedFlagsB[2];
unsigned int reservedWordH; // 0 from Setup
unsigned int reservedWordsI[6]; // -1 from Setup
// One generator per entry of SpawnPoints, by the same index. ScriptIdNone marks a point that has
// not been started, which OnBossKilled relies on when it clears them.
unsigned int spiderGenerators[4];
unsigned int lightbringers[2];
unsigned int lightbringerAttackers[3];
// The three flags together are the record that the rescue succeeded. They are saved, so Load can
// tell whether the lightbringers' type and building should stay open.
uint8_t lightbringerAttackerDead[3];
// Set at the end of the opening and handed to ResumeAfterCinematic when TimerResume fires. It is
// saved because a game may be stored between those two moments.
unsigned int pendingObjective = ScriptIdNone;

// Turns a slot into the id the game knows. Events report ids too, so a waypoint from an event must
// be compared with this result and not with the slot. The slot is not range-checked.
unsigned int Waypoint(unsigned int slot)
{
	return waypointTable[slot];
}

// Fills the table in separate runs so that the null names of slots 104 to 119 are never handed to
// the resolver. It must run before the first use of Waypoint, in a new game and in a restored one.
void ResolveMissionWaypoints(BattleScriptInterface* game)
{
	ResolveCinematicWaypoints(game, waypointTable, WpFortressCinematics);
	ResolveWaypointTable(game, LowerWaypointNames, WpUnnamedFirst, waypointTable);
	// 104 + 16 = 120, the first named slot after the gap. The next call then covers 236 - 120 =
	// 116 names, and both name list and table are advanced by the same 120 to keep them in step.
	constexpr unsigned int afterUnnamed = WpUnnamedFirst + UnnamedSlots;
	ResolveWaypointTable(game, LowerWaypointNames + afterUnnamed, WpFortressCinematics - afterUnnamed,
		waypointTable + afterUnnamed);
	ResolveWaypointTable(game, UpperWaypointNames, WaypointCount - WpElvenLightbringerIntro,
		waypointTable + WpElvenLightbringerIntro);
}

// T is deduced from the array and from the value, and both must agree. That is why callers write
// 0u or uint8_t(0): a plain 0 would deduce int and fail to compile.
template <typename T, unsigned int N>
void Fill(T (&fields)[N], T value)
{
	for (T& field : fields)
		field = value;
}

// Clears the fields that later code tests before anything in this run has written them. Setup must
// call it before LockUnavailableTypes, which reads the attacker flags: three flags left set would
// keep the lightbringers' type and building unlocked.
void ResetMissionState()
{
	reservedWordB = ScriptIdNone;
	Fill(reservedWordsF, 0u);
	Fill(reservedFlagsA, uint8_t(0));
	Fill(tierOneBowmanDead, uint8_t(0));
	Fill(reservedFlagsB, uint8_t(0));
	reservedWordH = 0;
	Fill(reservedWordsI, ScriptIdNone);
	Fill(spiderGenerators, ScriptIdNone);
	Fill(lightbringerAttackerDead, uint8_t(0));
	pendingObjective = ScriptIdNone;
}

// The rescue has no flag of its own; it counts as done once all three attackers are dead. After a
// reset the flags are 0, so this is false before the rescue has begun as well.
bool LightbringersFreed()
{
	return lightbringerAttackerDead[0] && lightbringerAttackerDead[1] && lightbringerAttackerDead[2];
}

// Run by Setup and again by Load. In Load it has to follow the reading of the saved state, because
// what it locks depends on the attacker flags.
void LockUnavailableTypes(BattleScriptInterface* game)
{
	game->UnitSetTypeEnabled(15, false);
	// The rescue opens the lightbringers' unit type and building; a restored game keeps them open.
	if (!LightbringersFreed())
	{
		game->UnitSetTypeEnabled(TypeLightbringer, false);
		game->EnableBuildingTypeGood(20, false);
	}
	for (unsigned int type : {16u, 12u, 11u})
		game->UnitSetTypeEnabled(type, false);
	for (int building : {22, 16, 17, 21})
		game->EnableBuildingTypeGood(building, false);
	game->LimitAIBuildings(GarrisonPlayer, 8, 0);
	game->PlayerAddTechnique(ArmyPlayer, Enum_TechniqueType(66));
	game->UnitSetTypeEnabled(39, false);
	game->UnitSetTypeEnabled(TypeWorker, true);
	// Type 39 is replaced by the worker type in five building types: it is taken off each list and
	// the worker goes in at index 0. The type itself was disabled just above and the worker
	// enabled.
	for (unsigned int building : {13u, 29u, 30u, 31u, 36u})
	{
		game->BuildingRemoveUnit(building, 39);
		game->BuildingAddUnitToIndex(building, TypeWorker, 0);
	}
	for (int technique : {2, 8, 12, 13, 1, 7, 3, 9, 32, 28, 30, 52, 44, 31, 29, 26, 27, 67, 6, 17})
		game->EnableTechnique(Enum_TechniqueType(technique), false);
	for (unsigned int type : {30u, 32u, 36u, 35u, 1u})
		game->UnitSetTypeEnabled(type, false);
	ApplyAIProfile(game, GarrisonPlayer, {0, 0.6f, 0.3f, 0.5f, 0.3f, true});
	game->AISetMaxNumUnitsOfTypePerParty(GarrisonPlayer, Enum_UnitType(25), 3);
}

// The id is written through the reference, so callers can pass a saved field directly or a
// throwaway local when the id is not needed later.
void LookUp(BattleScriptInterface* game, const char* name, unsigned int& id)
{
	game->GetObjectID(L_String(name), id);
}

// Needs the lookup first, since deletion works on the id. The id stays in the caller's variable
// after the building is gone.
void LookUpAndDelete(BattleScriptInterface* game, const char* name, unsigned int& id)
{
	LookUp(game, name, id);
	game->BuildingDeleteBuilding(id);
}

// The orc camps of the earlier missions are gone; the third camp's buildings stay.
void ResolveObjectIds(BattleScriptInterface* game)
{
	unsigned int keep = ScriptIdNone;
	LookUpAndDelete(game, "PLAYER_KEEP_1", keep);
	const char* const camp1[] = {"ORC_CAMP_1_BARRACKS_1", "ORC_CAMP_1_BARRACKS_2", "ORC_CAMP_1_EVIL_KEEP",
		"ORC_CAMP_1_TOWER_1", "ORC_CAMP_DWELLING", "ORC_CAMP_1_TOWER_2"};
	for (unsigned int i = 0; i < 6; ++i)
		LookUpAndDelete(game, camp1[i], orcCamp1Buildings[i]);
	// One variable serves seven names in turn. Each lookup overwrites the id before, which is
	// enough because the building is deleted at once.
	unsigned int outpost = ScriptIdNone;
	for (const char* name : {"ORC_BASE_1_HOVEL", "ORC_BASE_1_POST_1", "ORC_BASE_1_POST_2", "ORC_BASE_1_POST_3",
			 "ORC_BASE_1_POST_4", "ORC_OUTPOST_POST_1", "ORC_OUTPOST_POST_2"})
		LookUpAndDelete(game, name, outpost);
	const char* const camp2[] = {"ORC_CAMP_2_EVIL_KEEP", "ORC_CAMP_2_BARRACKS_1", "ORC_CAMP_2_BARRACKS_2",
		"ORC_CAMP_2_TOWER_1", "ORC_CAMP_2_TOWER_2", "ORC_CAMP_2_SLAUGHTERHOUSE"};
	constexpr unsigned int slaughterhouse = 5;
	for (unsigned int i = 0; i < 6; ++i)
	{
		// Lookup and deletion are kept apart here, unlike for the first camp, so that the
		// slaughterhouse can be asked for its resource while it still exists.
		LookUp(game, camp2[i], orcCamp2Buildings[i]);
		if (i == slaughterhouse)
		{
			// Its food stays behind for the player once the building is gone.
			unsigned int resource = ScriptIdNone;
			// The resource id starts as ScriptIdNone, and a value still equal to that afterwards
			// means there is nothing to fill.
			game->BuildingGetAttachedResourceID(orcCamp2Buildings[i], resource);
			if (resource != ScriptIdNone)
				game->ObjectSetContainedFood(resource, 6000.0f);
		}
		game->BuildingDeleteBuilding(orcCamp2Buildings[i]);
	}
	const char* const camp3[] = {"ORC_CAMP_3_DWELLING_1", "ORC_CAMP_3_DWELLING_2", "ORC_CAMP_3_BARRACKS_1",
		"ORC_CAMP_3_BARRACKS_2", "ORC_CAMP_3_EVIL_KEEP", "ORC_CAMP_3_TOWER_1", "ORC_CAMP_3_TOWER_2"};
	// Looked up but not deleted, so these seven ids still name standing buildings after Setup.
	for (unsigned int i = 0; i < 7; ++i)
		LookUp(game, camp3[i], orcCamp3Buildings[i]);
	LookUp(game, "Q_MODEL_VKH", fortressModel);
	LookUp(game, "PLAYER_ORE", playerOre);
	// Empties this ore object at the start. The opening later puts 6000 ore into the resource
	// attached to the foundry it builds.
	game->ObjectSetContainedOre(playerOre, 0.0f);
	LookUp(game, "SPIDER_CAVE", spiderCave);
	game->ObjectDeleteObject(spiderCave);
	// The script names count from 1 and the array from 0, so EGG_PATCH_1 lands in entry 0 and
	// EGG_PATCH_6 in entry 5.
	for (unsigned int i = 0; i < 6; ++i)
		game->GetObjectID(NumberedScriptName("EGG_PATCH_", i + 1), eggPatches[i]);
}

// Both directions of each pair, (a, b) then (b, a).
void SetDiplomacy(BattleScriptInterface* game)
{
	// Each row carries a pointer to the interface method to call, so alliances and neutrality, on
	// or off, share one table and one loop.
	struct Pair
	{
		void (BattleScriptInterface::*set)(unsigned int, unsigned int);
		unsigned int a, b;
	};
	// The 17 rows make 34 calls. Player 0 ends up not neutral towards 1, 2, 3 and 6, and players 5
	// and 6 lose both neutrality and alliance, which leaves the lightbringers and the garrison's
	// attackers free to fight each other in the rescue.
	const Pair pairs[] = {{&BattleScriptInterface::SetAllianceOn, 1, 3},
		{&BattleScriptInterface::SetAllianceOn, 2, 3}, {&BattleScriptInterface::SetAllianceOn, 1, 2},
		{&BattleScriptInterface::SetAllianceOn, 1, 4}, {&BattleScriptInterface::SetAllianceOn, 2, 4},
		{&BattleScriptInterface::SetAllianceOn, 2, 6}, {&BattleScriptInterface::SetPlayerNeutralOn, 4, 3},
		{&BattleScriptInterface::SetPlayerNeutralOn, 4, 1}, {&BattleScriptInterface::SetPlayerNeutralOn, 4, 2},
		{&BattleScriptInterface::SetPlayerNeutralOn, 4, 0}, {&BattleScriptInterface::SetPlayerNeutralOff, 0, 6},
		{&BattleScriptInterface::SetPlayerNeutralOff, 0, 2}, {&BattleScriptInterface::SetPlayerNeutralOff, 0, 1},
		{&BattleScriptInterface::SetPlayerNeutralOff, 0, 3}, {&BattleScriptInterface::SetPlayerNeutralOff, 5, 6},
		{&BattleScriptInterface::SetAllianceOff, 6, 5}, {&BattleScriptInterface::SetAllianceOn, 1, 6}};
	for (const Pair& pair : pairs)
	{
		(game->*pair.set)(pair.a, pair.b);
		(game->*pair.set)(pair.b, pair.a);
	}
}

// The computer-player switches in this mission's order: building, fighting, training,
// harvesting, free-unit defence.
void SwitchAI(BattleScriptInterface* game, unsigned int player, bool building, bool others)
{
	// Building has its own switch because the garrison needs it set differently: Setup leaves its
	// building off and the other four on, and StartFortressEconomy turns building on during the
	// opening.
	game->EnableAIBuilding(player, building);
	game->EnableAIFighting(player, others);
	game->EnableAITraining(player, others);
	game->EnableAIHarvesting(player, others);
	game->EnableAIFreeUnitDefense(player, others);
}

// Load calls this as well as Setup, because the saved fields hold nothing about the dialogue
// actors.
void LoadMissionActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, sizeof DialogueActors / sizeof DialogueActors[0]);
}

// Creations and orders.
unsigned int Create(BattleScriptInterface* game, unsigned int type, unsigned int player, unsigned int slot,
	bool flag = true)
{
	// Starting from ScriptIdNone means that a creation which writes no id returns that value and
	// not an undefined one.
	unsigned int unit = ScriptIdNone;
	game->UnitCreate(type, player, unit, Waypoint(slot), flag);
	return unit;
}

// The counterpart of Create for units that stand on a building at the waypoint, such as the wall
// guards and the spiders.
unsigned int CreateOnBuilding(BattleScriptInterface* game, unsigned int type, unsigned int player, unsigned int slot)
{
	unsigned int unit = ScriptIdNone;
	game->UnitCreateOnBuilding(type, player, unit, Waypoint(slot));
	return unit;
}

// With queued set, the order is meant to follow the one before it: the intro's army is sent to one
// waypoint and then, queued, on to the next. Without it a plain single move is given.
void Move(BattleScriptInterface* game, unsigned int unit, unsigned int slot, bool first = true, bool queued = false)
{
	game->UnitMoveWaypoint(unit, Waypoint(slot), first, false, queued, true);
}

// The default of 0 seconds switches straight to the camera, while a positive time makes the view
// travel there, as in the 2.5 s zoom of the intro.
void CameraTo(BattleScriptInterface* game, const L_String& camera, float seconds = 0.0f)
{
	game->CameraMoveToCamWaypoint(camera, seconds, true, true);
}

// The speaker is given as a unit type and not as a unit id, so the cinematics can sound a shout
// without picking one soldier from the crowd.
void Speech(BattleScriptInterface* game, unsigned int kind, unsigned int type, bool flag = true)
{
	game->SoundPlaySpeechFXEvent(Enum_SpeechFXEventTypeType(kind), Enum_UnitType(type), flag, -1.0f);
}

void Animate(BattleScriptInterface* game, unsigned int unit, unsigned int animation)
{
	game->UnitPlayAnimationOnce(unit, animation, -1);
}

void ShowPortrait(BattleScriptInterface* game, unsigned int actor, unsigned int unit)
{
	ShowLeftPortrait(game, actor, unit, 250, 500);
}

void HidePortrait(BattleScriptInterface* game)
{
	HideLeftPortrait(game, 500, 500);
}

// Who the intro cinematic moves: the army of player 2 that marches into the fortress, the two
// hidden rangers watching with the hero, and the garrison's ambush group (two type-28 and four
// type-22 units, then four of type 25). Their ids live only through the opening.
constexpr unsigned int ArmySize = 19;
// Entries 0 to 5 of the ambush array leave first and entries 6 to 9 follow two seconds later, so
// this split depends on the order in which PlayOpening creates the groups.
constexpr unsigned int AmbushFirstGroup = 6;
constexpr unsigned int AmbushSize = 10;
// Has no initial values: PlayOpening must fill all 19 army, 2 ranger and 10 ambush entries before
// the cinematic reads them. The object is local to the opening and is not saved.
struct IntroCast
{
	unsigned int army[ArmySize];
	unsigned int rangers[2];
	unsigned int ambush[AmbushSize];
};

// A spoken line timed against its own length: after DialoguePlayLine the row's steps run in
// order. A part is a share of the line in per cent: 40 waits 0.0004 s per millisecond of it.
struct TimedStep
{
	enum Kind : uint8_t
	{
		// Must stay the first value, 0. A row with fewer than nine steps has the rest zero-filled
		// by the language, so the first unused step reads as End and stops the row.
		End,
		Gesture,
		// Parts and plain waits each come in a system-time and a game-time form, and the choice is
		// made step by step within a row.
		SystemPart,
		GamePart,
		SystemWait,
		GameWait,
	} kind;
	float value; // the animation, the part in per cent, or seconds
};
struct TimedLine
{
	unsigned int actor;
	unsigned int line;
	// The longest row uses seven of the nine places. A row that used all nine would simply end
	// with the loop, without needing an End step.
	TimedStep steps[9];
};
// In each row the parts add up to 100, for example 30 + 50 + 20, so the waits together last as
// long as the spoken line and the closing pause comes on top. PlayIntroLines picks rows by index,
// so their order is tied to its speakers and cameras.
const TimedLine IntroLines[] = {
	{HeroActor, 1410,
		{{TimedStep::SystemPart, 40}, {TimedStep::Gesture, 95}, {TimedStep::SystemPart, 40}, {TimedStep::Gesture, 6},
			{TimedStep::SystemPart, 20}, {TimedStep::SystemWait, 0.5f}}},
	{RangerActor, 1040,
		{{TimedStep::Gesture, 95}, {TimedStep::SystemPart, 30}, {TimedStep::Gesture, 7}, {TimedStep::SystemPart, 50},
			{TimedStep::Gesture, 95}, {TimedStep::SystemPart, 20}, {TimedStep::SystemWait, 0.5f}}},
	{RangerActor, 1050,
		{{TimedStep::Gesture, 6}, {TimedStep::GamePart, 60}, {TimedStep::Gesture, 66}, {TimedStep::GamePart, 40},
			{TimedStep::SystemWait, 0.5f}}},
	{HeroActor, 1420,
		{{TimedStep::SystemPart, 40}, {TimedStep::Gesture, 6}, {TimedStep::SystemPart, 40}, {TimedStep::Gesture, 7},
			{TimedStep::SystemPart, 20}, {TimedStep::GameWait, 0.5f}}},
	{HeroActor, 1430,
		{{TimedStep::SystemPart, 10}, {TimedStep::Gesture, 95}, {TimedStep::SystemPart, 40}, {TimedStep::Gesture, 66},
			{TimedStep::SystemPart, 50}, {TimedStep::SystemWait, 0.5f}}},
	{HeroActor, 1440,
		{{TimedStep::SystemPart, 10}, {TimedStep::Gesture, 6}, {TimedStep::SystemPart, 40}, {TimedStep::Gesture, 22},
			{TimedStep::SystemPart, 50}, {TimedStep::GameWait, 1.0f}}}};

// Starts the line, takes its length in milliseconds from the call, and works through the row
// against that length. The speaker is the unit that makes the gestures, while row.actor is the
// voice and text, and the caller must pair the two.
void PlayTimedLine(BattleScriptInterface* game, const TimedLine& row, unsigned int speaker)
{
	// The length is counted unsigned, so a line past the signed range still waits forward.
	const double length = double(game->DialoguePlayLine(row.actor, row.line, false, 2000, ScriptIdNone, -1, -1, true));
	for (const TimedStep& step : row.steps)
	{
		// Dividing by 100000 turns per cent and milliseconds into seconds in one step: a 5000 ms
		// line with a part of 40 gives 5000 * 40 / 100000 = 2 s. The result is used by the two
		// part kinds alone; for the others value means something else.
		const float part = float(length * double(step.value) / 100000.0);
		switch (step.kind)
		{
		case TimedStep::Gesture:
			// The animation number is stored as a float beside the times. Numbers this small are
			// held exactly, so the cast gives back the same value.
			Animate(game, speaker, unsigned(step.value));
			break;
		case TimedStep::SystemPart:
			game->WaitSystemTime(part);
			break;
		case TimedStep::GamePart:
			game->WaitGameTime(part);
			break;
		case TimedStep::SystemWait:
			game->WaitSystemTime(step.value);
			break;
		case TimedStep::GameWait:
			game->WaitGameTime(step.value);
			break;
		case TimedStep::End:
			// Leaves the whole function and not just the switch, which keeps the zero-filled steps
			// after it from being looked at.
			return;
		}
	}
}

// Expects the hero's portrait to be on the left already, and leaves it there for the caller to
// hide. In between, the ranger's portrait takes over on the right for rows 1 and 2. Both ranger
// lines are spoken by the first of the two rangers.
void PlayIntroLines(BattleScriptInterface* game, const IntroCast& cast)
{
	const unsigned int ranger = cast.rangers[0];
	PlayTimedLine(game, IntroLines[0], hero);
	game->CameraFollowPath(PathIntroRanger);
	ShowRightPortrait(game, RangerActor, ranger, 250, 500);
	HidePortrait(game);
	PlayTimedLine(game, IntroLines[1], ranger);
	PlayTimedLine(game, IntroLines[2], ranger);
	game->CameraFollowPath(PathIntroTave);
	ShowPortrait(game, HeroActor, hero);
	HideRightPortrait(game, 500, 500);
	for (unsigned int row = 3; row < 6; ++row)
		PlayTimedLine(game, IntroLines[row], hero);
}

// A fixed sequence of shots in which every wait sets the time for the orders before it, so
// changing one wait shifts what can be seen in all later shots. It needs the hero, the Vorrhun in
// boss, the type-58 unit and a complete cast to exist already.
void PlayIntroCinematic(BattleScriptInterface* game, const IntroCast& cast)
{
	// The levels object passed here is the one TimerResume later hands to ResumeAfterCinematic,
	// and it is part of the saved state so that it survives a save in between.
	PrepareCinematicSound(game, cinematicSoundLevels, {3.0f, 0.6f, 0.4f, 0.6f, 1.0f, 0.8f, 1.0f});
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(42);
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, CameraArmySarran);
	for (unsigned int ranger : cast.rangers)
		game->UnitFaceWaypoint(ranger, Waypoint(WpOrcCamp2PatrolDestWest), true);
	for (unsigned int ranger : cast.rangers)
		game->UnitBattleGearActivate(ranger, Enum_BattleGearType(14), false);
	game->CinematicBegin(1.0f, true);

	// The ambush group gathers and moves off.
	for (unsigned int i = 0; i < AmbushFirstGroup; ++i)
		Move(game, cast.ambush[i], WpDynamicBowmen1Dest, false);
	game->WaitGameTime(2.0f);
	// The four type-25 units first go to the spot where the other six were made, which those six
	// left two seconds earlier.
	for (unsigned int i = AmbushFirstGroup; i < AmbushSize; ++i)
		Move(game, cast.ambush[i], WpSpiderAmbush8D, false);
	game->WaitGameTime(4.0f);
	Speech(game, 17, 22);
	game->WaitGameTime(0.5f);
	Speech(game, 17, 28);
	game->WaitGameTime(1.0f);
	// 4 + 0.5 + 1 = 5.5 s after their first order, the second group is sent on to the same place
	// as the first.
	for (unsigned int i = AmbushFirstGroup; i < AmbushSize; ++i)
		Move(game, cast.ambush[i], WpDynamicBowmen1Dest, false);
	Speech(game, 17, 22);
	Speech(game, 17, 25);
	game->WaitGameTime(5.5f);
	CameraTo(game, CameraArmySarranZoom, 2.5f);
	game->WaitGameTime(4.0f);

	// The hero comes up.
	game->UnitSetWaypoint(hero, Waypoint(WpOrcCamp2HintCheck), true);
	Move(game, hero, WpSkarlPatrolDestWest);
	CameraTo(game, CameraIntroTaverel);
	game->CameraFollowUnit(hero, 0.0f);
	// Deleted after the view has switched to the hero, so they do not vanish in the shot. Their
	// ids in the cast must not be used from here on.
	for (unsigned int unit : cast.ambush)
		game->UnitDelete(unit);
	// Gives the hero time to walk towards the waypoint ordered above while the camera follows,
	// before the portrait and the first line come up.
	game->WaitGameTime(8.25f);
	ShowPortrait(game, HeroActor, hero);
	PlayCinematicLine(game, HeroActor, 1400);
	game->UnitPlayAnimation(hero, 66, -1, false);
	PlayCinematicLine(game, HeroActor, 1405);
	HidePortrait(game);

	// The Vorrhun leads the army through the gates.
	CameraTo(game, CameraArmyGates);
	Move(game, boss, WpVorrhunActDest, false);
	// Load repeats this call with the same arguments, so the fortress model gets the same
	// animation in a restored game.
	game->ObjectPlayAnimation(fortressModel, 1, 0);
	game->WaitGameTime(8.0f);
	CameraTo(game, CameraArmyGatesZoom, 3.0f);
	game->WaitGameTime(2.0f);
	// The hero is moved while the camera is at the gates, ready for the talk later on. PlayOpening
	// sets the same place and facing again when the cinematic is over.
	game->UnitSetWaypoint(hero, Waypoint(WpOrcCamp2Check), true);
	game->UnitFaceWaypoint(hero, Waypoint(WpCampTwoSlavemaster), true);
	Animate(game, boss, 99);
	Speech(game, 16, TypeVorrhun, false);
	game->WaitGameTime(1.0f);
	// The sound's id is kept so that the marching can be stopped by name, with a fade of 3 s, once
	// the pan is over.
	const unsigned int marching = game->SoundPlaySound(413, 1.0f, 0.0f);
	// Gives two orders per unit: first to the queueing point, then a queued one to the
	// destination. Without the queued flag on the second, the stop at the queueing point would not
	// be kept as a separate leg.
	auto march = [&](unsigned int unit)
	{
		Move(game, unit, WpArmyQueue);
		Move(game, unit, WpArmyDestination, true, true);
	};
	march(armyType58Unit);
	for (unsigned int unit : cast.army)
		march(unit);
	game->WaitGameTime(2.0f);
	Animate(game, boss, 22);
	game->WaitGameTime(2.0f);
	Speech(game, 6, 22);
	Speech(game, 6, 51);
	// From here to the end of the marching sound 9 s pass: four waits of 0.5 s, one of 1 s and one
	// of 6 s. The shouts are spread over the first part of that so they do not all sound together.
	game->CameraFollowPath(PathArmyPan);
	game->WaitGameTime(0.5f);
	Speech(game, 6, 51);
	game->WaitGameTime(0.5f);
	Speech(game, 6, 49);
	game->WaitGameTime(0.5f);
	Speech(game, 6, 21);
	game->WaitGameTime(0.5f);
	Speech(game, 6, 22);
	Speech(game, 6, 49);
	game->WaitGameTime(1.0f);
	Speech(game, 6, 22);
	Speech(game, 6, 49);
	game->WaitGameTime(6.0f);
	game->SoundStopSound(marching, 3.0f);
	CameraTo(game, CameraArmyOrcBase);
	game->WaitGameTime(1.0f);
	game->CameraFollowPath(PathArmyZoom);
	game->UnitCelebrateVictoryAll(ArmyPlayer);
	Speech(game, 17, 22);
	Speech(game, 17, 51);
	game->WaitGameTime(1.0f);
	Speech(game, 17, 28);
	game->WaitGameTime(2.0f);

	// The hero and the rangers talk it over.
	CameraTo(game, CameraTave);
	game->WaitGameTime(1.5f);
	ShowPortrait(game, HeroActor, hero);
	PlayIntroLines(game, cast);
	HidePortrait(game);
	// Switched on for the end of the cinematic and off again by TimerFadeIn, which then resets the
	// shroud.
	game->ObjectEnableLOS(fortressModel);
	game->CinematicEnd(0.25f);
	for (unsigned int ranger : cast.rangers)
		game->UnitPlayAnimationOnce(ranger, AnimationReady, 0);
}

// The garrison's own economy runs from the start of play.
void StartFortressEconomy(BattleScriptInterface* game)
{
	// One variable takes both ids in turn, because the script gives these workers no orders of its
	// own; the computer player runs them.
	unsigned int worker = ScriptIdNone;
	game->UnitCreate(TypeGarrisonWorker, GarrisonPlayer, worker, Waypoint(WpCampThreeWorker1), false);
	game->UnitCreate(TypeGarrisonWorker, GarrisonPlayer, worker, Waypoint(WpCampThreeWorker2), false);
	// Setup left the garrison's building off but its fighting, training and harvesting on, so
	// building is the switch that really changes here.
	game->EnableAIBuilding(GarrisonPlayer, true);
	game->EnableAIFighting(GarrisonPlayer, true);
	game->EnableAIHarvesting(GarrisonPlayer, true);
	game->EnableAITraining(GarrisonPlayer, true);
	game->EnableAIWorkerFighting(GarrisonPlayer, false);
	game->PlayerSetPopulationCapacity(GarrisonPlayer, 70);
	game->ResourceSetFood(GarrisonPlayer, 600);
	game->ResourceSetOre(GarrisonPlayer, 600);
}

// A unit or building type made at a slot.
struct UnitPlace
{
	unsigned int type;
	unsigned int slot;
};

// A group of units of one player made at one slot, in order, into ids.
struct UnitGroup
{
	unsigned int slot;
	unsigned int player;
	// How many entries of types are used, at most five. Entries past the count are zero and are
	// not read.
	unsigned int count;
	unsigned int types[5];
};

// Everything the opening does in one go: it makes the base, the intro's cast, the hero and his
// band and the patrols, plays the cinematic, then clears or places the cast and sets the
// objectives. The order matters, because the cinematic uses ids created above it and the clean-up
// below needs them still intact.
void PlayOpening(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	boss = Create(game, TypeVorrhun, ArmyPlayer, WpVorrhunSpawn, false);

	// Player 0's base, with ore in the foundry.
	const UnitPlace base[] = {{30, WpDestroyMeOrcHouse}, {14, WpCamp1}, {14, WpCamp2}, {14, WpCamp3}};
	for (const UnitPlace& building : base)
		game->BuildingCreateBuildingAtWaypoint(building.type, 0, Waypoint(building.slot), 1.0f, true, true);
	const unsigned int foundry = game->BuildingCreateBuildingAtWaypoint(18, 0, Waypoint(WpFoundry), 1.0f, true, true);
	// The foundry's resource object gets its ore; like the slaughterhouse's, one the game does not
	// give is not filled.
	unsigned int ore = ScriptIdNone;
	game->BuildingGetAttachedResourceID(foundry, ore);
	if (ore != ScriptIdNone)
		game->ObjectSetContainedOre(ore, 6000.0f);

	// The intro's army; the type-58 unit of player 6 marches with it.
	IntroCast cast;
	// Runs on across the groups, so each unit gets the next free entry: 5 + 5 + 5 + 4 fills the 19
	// places of the army exactly. A changed group needs ArmySize changed with it.
	unsigned int made = 0;
	const UnitGroup army[] = {{WpArmySpawn1, ArmyPlayer, 5, {52, 22, 22, 22, 52}},
		{WpArmySpawn2, ArmyPlayer, 5, {21, 21, 21, 21, 21}}, {WpArmySpawn3, ArmyPlayer, 5, {49, 49, 49, 52, 49}},
		{WpArmySpawn4, ArmyPlayer, 4, {51, 51, 51, 51}}};
	for (const UnitGroup& group : army)
	{
		// Creates the type-58 unit after the first ten soldiers and just ahead of the third group,
		// at that group's slot. It goes into a saved field and not into the cast.
		if (group.slot == WpArmySpawn3)
			armyType58Unit = Create(game, TypeFortressUnit, GarrisonPlayer, WpArmySpawn3);
		for (unsigned int i = 0; i < group.count; ++i)
			cast.army[made++] = Create(game, group.types[i], group.player, group.slot);
	}
	cast.rangers[0] = Create(game, TypeRanger, 0, WpHiddenRanger1);
	cast.rangers[1] = Create(game, TypeRanger, 0, WpHiddenRanger2);
	// The counter starts again for the ambush array. The type-28 and type-22 groups must come
	// first, as their 2 + 4 units are the first six that the cinematic moves together.
	made = 0;
	const UnitGroup ambush[] = {{WpSpiderAmbush8D, GarrisonPlayer, 2, {28, 28}},
		{WpSpiderAmbush8D, GarrisonPlayer, 4, {22, 22, 22, 22}}, {WpSpiderAmbush8C, GarrisonPlayer, 4, {25, 25, 25, 25}}};
	for (const UnitGroup& group : ambush)
		for (unsigned int i = 0; i < group.count; ++i)
			cast.ambush[made++] = Create(game, group.types[i], group.player, group.slot);

	game->UnitCreate(TypeHero, 0, hero, Waypoint(WpCampTwoSlavemaster), true);
	// Needs the id from the creation above. This registration is what lets OnUnitKilled hear of
	// the hero's death.
	game->RegisterUnitKilled(hero);
	game->UnitAddToGlobalHeroPortrait(hero);
	game->GameCameraMoveToUnit(hero);
	game->GameCameraScrollToLocation(340.0f, 240.0f, 0.0f);
	// The band: two workers, two rangers and four archers.
	const UnitPlace bandPlaces[8] = {{TypeWorker, WpDestroyMeOrcTower1}, {TypeWorker, WpDestroyMeOrcTower1},
		{TypeRanger, WpCampTwoSlavemaster}, {TypeRanger, WpCampTwoSlavemaster}, {TypeArcher, WpCampTwoSlavemaster},
		{TypeArcher, WpCampTwoSlavemaster}, {TypeArcher, WpCampTwoSlavemaster}, {TypeArcher, WpCampTwoSlavemaster}};
	unsigned int band[8];
	// Gives each entry a defined value before the creation calls write the ids, since the array is
	// later walked in full.
	Fill(band, ScriptIdNone);
	for (unsigned int i = 0; i < 8; ++i)
		game->UnitCreate(bandPlaces[i].type, 0, band[i], Waypoint(bandPlaces[i].slot), true);
	// Comes before the cinematic, so the garrison's computer player is already at work while the
	// intro plays.
	StartFortressEconomy(game);

	// Patrols of player 2.
	for (unsigned int i = 0; i < 4; ++i)
	{
		const unsigned int unit = Create(game, 25, ArmyPlayer, WpSarraniSpawn);
		game->UnitPatrolToWaypoint(unit, Waypoint(WpDynamicBowmen2Dest), false, false, false);
	}
	for (unsigned int type : {28u, 29u})
	{
		const unsigned int unit = Create(game, type, ArmyPlayer, WpDynamicEvent4Part3);
		game->UnitPatrolToWaypoint(unit, Waypoint(WpOrcBase2Trigger1), false, false, false);
		game->UnitPatrolToWaypoint(unit, Waypoint(WpOrcCamp2PatrolDestWest), false, true, false);
	}

	for (unsigned int unit : band)
		game->UnitPlayAnimationLooped(unit, AnimationReady, 0);
	PlayIntroCinematic(game, cast);
	for (unsigned int unit : band)
		game->UnitPlayAnimationOnce(unit, AnimationReady, 0);

	// The Vorrhun leaves; the boss waits on the third tier.
	game->UnitDelete(boss);
	// The boss field is reused: the Vorrhun had to be deleted first, because this call overwrites
	// the id that names him. The kill of this new unit is registered later, in WakeFortress.
	game->UnitCreateOnBuilding(TypeBoss, BossPlayer, boss, Waypoint(WpTier3Troll));
	game->UnitSetExperienceLevel(boss, 10);
	// Puts a unit straight onto the destination, so the army's final place does not depend on how
	// far it got while marching in the cinematic.
	auto settle = [&](unsigned int unit)
	{
		game->UnitSetWaypoint(unit, Waypoint(WpArmyDestination), true);
		game->UnitPlayAnimationOnce(unit, AnimationReady, 0);
	};
	for (unsigned int unit : cast.army)
		settle(unit);
	settle(armyType58Unit);
	game->UnitSetWaypoint(hero, Waypoint(WpOrcCamp2Check), true);
	game->UnitFaceWaypoint(hero, Waypoint(WpCampTwoSlavemaster), true);
	for (unsigned int ranger : cast.rangers)
		game->UnitDelete(ranger);
	game->ResetShroud();

	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveBoss), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveBoss), Enum_InterfaceTextIDType(754));
	game->SetObjectiveType(Enum_InterfaceTextIDType(ObjectiveBoss), Enum_PointOfInterestType(0));
	// The marker sits on the slot where the boss was just created, so the two must be changed
	// together.
	game->SetObjectiveWaypoint(Enum_InterfaceTextIDType(ObjectiveBoss), Waypoint(WpTier3Troll));
	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveSurvive), false);
	game->MarkObjectiveAsPersistantUntilComplete(Enum_InterfaceTextIDType(ObjectiveSurvive), true);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveSurvive), Enum_InterfaceTextIDType(979));

	game->SetActiveCameraBoundary(game->GetCameraBoundaryID(L_String("LS05_CLEANSING_OF_VORSK_HALDEN")));
	for (unsigned int roadblock : {41u, 42u, 43u})
		game->SetRoadblockPassability(roadblock, true);
	game->SetRoadblockPassability(5, false);

	// Has to be set before TimerResume fires, because that step passes it on.
	pendingObjective = ObjectiveBoss;
	// Despite the order of these two calls, the fade-in comes first, after 1 s, and the sound and
	// objective follow at 2 s.
	game->RegisterCountdownGameTimer(TimerResume, 2.0f);
	game->RegisterCountdownGameTimer(TimerFadeIn, 1.0f);
}

// Called once PlayOpening has returned, so player 0 already owns a base and a band when the watch
// for losing everything begins, and movements during the intro come before the approach triggers
// exist.
void RegisterMissionTriggers(BattleScriptInterface* game)
{
	// Each slot listed here has its own branch in OnPlayerNearWaypoint; a new approach needs an
	// entry in both places.
	const struct
	{
		unsigned int slot;
		unsigned int radius;
	} approaches[] = {{WpComesAlive, 15}, {WpElvenLightbringerIntro, 10}, {WpTriggerSpiders, 15},
		{WpSpiderGenerator3Trigger, 15}, {WpSpiderGenerator4Trigger, 15}};
	for (const auto& near : approaches)
		game->RegisterPlayerNearWaypoint(0, Waypoint(near.slot), near.radius);
	game->RegisterEverythingDead(0);
	game->RegisterCountdownGameTimer(TimerFirstHint, 30.0f);
	game->RegisterTechniqueLearned(0, 14);
	game->RegisterTechniqueLearned(0, 0);
	game->RegisterUnitTrainingStartedForType(GarrisonPlayer, Enum_UnitType(25));
	game->RegisterUnitTrainingStartedForType(0, Enum_UnitType(TypeArcher));
	// The 5 is the same number that Event checks in p2 before it shows the hint, so both must
	// change together.
	game->RegisterNumUnitsLost(0, 5, BSE_OPERATORS(4), -1);
	RegisterBattleGearHints(game, BattleGearMasterOrder, BattleGearMasterOrderCount);
}

// A garrison unit standing guard where it is made: on the building at the slot, on the ground
// there, or (for the type-58 unit) at a place on the map.
void GuardOnBuilding(BattleScriptInterface* game, unsigned int type, unsigned int slot, unsigned int* keep = nullptr)
{
	const unsigned int unit = CreateOnBuilding(game, type, GarrisonPlayer, slot);
	game->UnitStandGuard(unit, false, false);
	// The pointer is optional: it is passed just for units whose death the script watches, and the
	// rest are left without a stored id.
	if (keep)
		*keep = unit;
}

void GuardOnGround(BattleScriptInterface* game, unsigned int type, unsigned int slot)
{
	const unsigned int unit = Create(game, type, GarrisonPlayer, slot);
	game->UnitStandGuard(unit, false, false);
}

// Runs when player 0 comes near the WpComesAlive waypoint and posts the defenders of all three
// tiers at once. The boss has stood on his tier since the opening; this step begins to watch him.
void WakeFortress(BattleScriptInterface* game)
{
	// Tier one: bowmen on the walls, the first two watched.
	GuardOnBuilding(game, TypeBowman, WpTier1Bowman1, &tierOneBowman[0]);
	GuardOnBuilding(game, TypeBowman, WpTier1Bowman1, &tierOneBowman[1]);
	// Slots 143 to 146 get two bowmen each, which with the two watched ones at 142 makes ten on
	// the walls.
	for (unsigned int slot = WpTier1Bowman1 + 1; slot <= WpTier1Bowman1 + 4; ++slot)
	{
		GuardOnBuilding(game, TypeBowman, slot);
		GuardOnBuilding(game, TypeBowman, slot);
	}
	// Must follow the creations, as the ids are known only then. These two stand for the whole
	// first tier: the death of either calls up the fall-back bowmen.
	game->RegisterUnitKilled(tierOneBowman[0]);
	game->RegisterUnitKilled(tierOneBowman[1]);
	// A braced list in a range loop needs a single element type, so the enumerator is cast to
	// match the plain 52u.
	for (unsigned int type : {unsigned(TypeSlasher), 52u})
		GuardOnGround(game, type, WpTier1Slasher1);
	for (UnitType type : {TypeSlasher, TypeSlasher, TypeBowman})
		GuardOnGround(game, type, WpTier1Slasher1 + 1);
	game->UnitCreateAtLocation(TypeFortressUnit, GarrisonPlayer, fortressType58Unit, 340.0f, 235.0f, false);
	game->UnitStandGuard(fortressType58Unit, false, false);
	for (unsigned int type : {unsigned(TypeSlasher), 52u})
		GuardOnGround(game, type, WpTier1Slasher1 + 2);
	for (UnitType type : {TypeSlasher, TypeSlasher})
		GuardOnGround(game, type, WpTier1Slasher1 + 3);

	// Tiers two and three, one unit on each building in this order (slot 153 stays empty).
	const struct
	{
		// A slot may appear more than once and then gets another unit each time: slot 166 receives
		// four slashers and slot 159 three units of type 52, for 18 units in all.
		unsigned int slot;
		unsigned int type;
	} walls[] = {{WpTier2Bowman1, TypeBowman}, {WpTier2Bowman1 + 1, 29}, {WpTier2Bowman1 + 3, TypeBowman},
		{WpTier2Bowman1 + 4, TypeBowman}, {WpTier2Bowman1 + 5, TypeBowman}, {WpTier2Slasher1, TypeSlasher},
		{WpTier2Slasher1 + 1, TypeSlasher}, {WpTier2Slasher1 + 2, 52}, {WpTier2Slasher1 + 3, TypeSlasher},
		{WpTier2Slasher1 + 4, TypeSlasher}, {WpTier2Slasher1 + 4, 52}, {WpTier2Slasher1 + 3, 29},
		{WpTier3Slasher1, TypeSlasher}, {WpTier3Slasher1, TypeSlasher}, {WpTier3Slasher1, TypeSlasher},
		{WpTier2Slasher1 + 2, 52}, {WpTier2Slasher1 + 2, 52}, {WpTier3Slasher1, TypeSlasher}};
	for (const auto& wall : walls)
		GuardOnBuilding(game, wall.type, wall.slot);

	game->PlayerAddTechnique(GarrisonPlayer, Enum_TechniqueType(63));
	game->PlayerAddTechnique(GarrisonPlayer, Enum_TechniqueType(54));
	game->RegisterUnitKilled(boss);
}

// Posts four new bowmen on slots 162 to 165; no survivors of the first tier are moved. They belong
// to the garrison and stand guard like the others.
void SendFallBackBowmen(BattleScriptInterface* game)
{
	for (unsigned int slot = WpFallBackBowman1; slot < WpFallBackBowman1 + 4; ++slot)
		GuardOnBuilding(game, TypeBowman, slot);
}

// A spider made on the building at a spawn point and sent to its destination, then its queue.
void SendSpider(BattleScriptInterface* game, unsigned int spawn, unsigned int destination, unsigned int queue)
{
	const unsigned int spider = CreateOnBuilding(game, TypeSpider, SpiderPlayer, spawn);
	// Calls the interface directly because Move fixes the last argument at true and the spiders
	// pass false. The second order is queued behind the first.
	game->UnitMoveWaypoint(spider, Waypoint(destination), true, false, false, false);
	game->UnitMoveWaypoint(spider, Waypoint(queue), true, false, true, false);
}

struct SpawnPoint
{
	unsigned int spawn, destination, queue;
	float interval;
	// Whether one spider is sent at once when the point starts, ahead of those the generator
	// makes.
	bool firstSpider;
};
// The index is shared with spiderGenerators. Points 0 and 1 start together from a timer, points 2
// and 3 each from their own approach trigger.
const SpawnPoint SpawnPoints[4] = {
	{WpSpiderGenerator1, WpSpiderGenerator1Dest, WpSpiderGenerator1Queue, 25.0f, true},
	{WpSpiderGenerator2, WpSpiderGenerator2Dest, WpSpiderGenerator2Queue, 25.0f, true},
	{WpSpiderGenerator3, WpSpiderGenerator3Dest, WpSpiderGenerator3Queue, 20.0f, false},
	{WpSpiderGenerator4, WpSpiderGenerator4Dest, WpSpiderGenerator4Queue, 20.0f, false}};

void StartSpawnPoint(BattleScriptInterface* game, unsigned int point)
{
	const SpawnPoint& at = SpawnPoints[point];
	if (at.firstSpider)
		SendSpider(game, at.spawn, at.destination, at.queue);
	// A reference into the saved array, so the new id is stored where OnBossKilled and the saved
	// game will find it.
	unsigned int& generator = spiderGenerators[point];
	generator = game->UnitGeneratorCreate(Waypoint(at.spawn), SpiderPlayer, TypeSpider, 0, at.interval, 1, 6);
	// The generator is given the same two-leg route as SendSpider, the second leg queued, and it
	// is started after both legs are set so that its spiders have somewhere to go.
	game->UnitGeneratorSetModeMoveWaypoint(generator, Waypoint(at.destination), true, false, false);
	game->UnitGeneratorSetModeMoveWaypoint(generator, Waypoint(at.queue), true, false, true);
	game->UnitGeneratorStart(generator);
}

// Sends one spider from each of the first two points straight away. Two seconds later the timer
// runs StartSpawnPoint for both, which sends one more each and then starts the generators with
// their interval of 25.
void ReleaseFirstSpiders(BattleScriptInterface* game)
{
	SendSpider(game, WpSpiderGenerator1, WpSpiderGenerator1Dest, WpSpiderGenerator1Queue);
	game->RegisterCountdownGameTimer(TimerSpiderPoints, 2.0f);
	// The second spider also queues at the first spawn point's queue.
	SendSpider(game, WpSpiderGenerator2, WpSpiderGenerator2Dest, WpSpiderGenerator1Queue);
}

void StartLightbringerRescue(BattleScriptInterface* game)
{
	// The lightbringers belong to player 5 for now; CheckLightbringersFreed hands them to player 0
	// once the attackers are dead.
	game->UnitCreate(TypeLightbringer, LightbringerPlayer, lightbringers[0], Waypoint(WpLightbringer1), false);
	game->UnitCreate(TypeLightbringer, LightbringerPlayer, lightbringers[1], Waypoint(WpLightbringer2), false);
	// Built after the creations because it copies their ids. The first and third attackers go for
	// the first lightbringer and the second attacker for the other.
	const unsigned int targets[3] = {lightbringers[0], lightbringers[1], lightbringers[0]};
	for (unsigned int i = 0; i < 3; ++i)
	{
		game->UnitCreate(TypeAttacker, GarrisonPlayer, lightbringerAttackers[i], Waypoint(WpLightbringerOrcs), true);
		game->UnitAttackUnit(lightbringerAttackers[i], targets[i], false);
	}
	for (unsigned int attacker : lightbringerAttackers)
		game->RegisterUnitKilled(attacker);
	// Each lightbringer is both the user and the target of the gear. The readiness events
	// registered below let Event use it again later.
	for (unsigned int lightbringer : lightbringers)
		game->UnitBattleGearActivateTargetUnit(lightbringer, Enum_BattleGearType(LightbringerGear), lightbringer, true,
			false, true);
	for (unsigned int lightbringer : lightbringers)
		game->RegisterBattleGearReady(lightbringer, LightbringerGear);
}

// Called after each attacker's death and does nothing until the third, so the unlocking and the
// change of owner happen at that moment.
void CheckLightbringersFreed(BattleScriptInterface* game)
{
	if (!LightbringersFreed())
		return;
	game->UnitSetTypeEnabled(TypeLightbringer, true);
	game->EnableBuildingTypeGood(20, true);
	for (unsigned int lightbringer : lightbringers)
		game->UnitChangePlayer(lightbringer, 0);
	// The delays and not the order of these calls set the sequence: the spoken line after 5 s, the
	// unit hint after 8 s and the gear hint after 20 s.
	game->RegisterCountdownGameTimer(TimerLightbringerHint, 8.0f);
	game->RegisterCountdownGameTimer(TimerLightbringerGearHint, 20.0f);
	game->RegisterCountdownGameTimer(TimerLightbringerLine, 5.0f);
}

// The five speakers and bystanders of player 1 in the ending, U1 to U5.
struct EndingCast
{
	// Entries 0 to 3 follow the rows of the speakers table in PlayVictoryCinematic and entry 4 is
	// the type-25 unit made last. Portraits are tied to entry 4 for the first speaker and entry 2
	// for the captain.
	unsigned int unit[5];
};

void PlayEndingCinematic(BattleScriptInterface* game, const EndingCast& cast)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicAddToPlaylist(41);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, CameraTorchShot);
	Move(game, hero, WpVictoryTorchTrigger, false);
	game->CinematicBegin(1.0f, true);
	game->WaitGameTime(2.0f);
	game->CameraFollowPath(PathVictoryPanOut);
	game->WaitGameTime(2.0f);
	// The effect call hands back an id that nothing later needs; the torch is left burning through
	// the rest of the ending.
	unsigned int torch = ScriptIdNone;
	game->EffectPlayWayPoint(357, Waypoint(WpVictoryTorchEffect), torch);
	game->WaitGameTime(5.0f);

	CameraTo(game, CameraGatesZoom);
	ShowPortrait(game, EndingSpeakerActor, cast.unit[4]);
	game->DialoguePlayLine(EndingSpeakerActor, 1000, true, 3000, ScriptIdNone, -1, -1, true);
	game->WaitSystemTime(0.5f);
	CameraTo(game, CameraGates, 5.0f);
	ShowRightPortrait(game, EndingCaptainActor, cast.unit[2], 250, 500);
	HidePortrait(game);
	PlayCinematicLine(game, EndingCaptainActor, 1000);
	HideRightPortrait(game, 500, 500);

	// The unit that spoke first leads off, so it is given its order ahead of the other four.
	for (unsigned int i : {4u, 0u, 1u, 2u, 3u})
		Move(game, cast.unit[i], WpArmyDestination);
	// Sends the remaining soldiers of players 1, 2, 3 and 6 within 50 of the Vorrhun's old spawn
	// point to the same destination as the cast.
	for (unsigned int player : {BossPlayer, ArmyPlayer, GarrisonPlayer, SpiderPlayer})
		game->UnitMoveAllUnitsInRadiusWaypoint(player, Waypoint(WpVorrhunSpawn), 50.0f, Waypoint(WpArmyDestination),
			true, true);
	CameraTo(game, CameraFinal);
	game->WaitGameTime(0.5f);
	game->UnitCelebrateVictoryAll(0);
	game->CameraFollowPath(PathVictoryFinal);
	game->WaitGameTime(11.0f);
	game->CinematicEnd(1.0f);
}

// Sets the stage for the ending, plays it and then ends the game as won. The cast must be complete
// before PlayEndingCinematic, which uses all five ids.
void PlayVictoryCinematic(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	EndingCast cast = {{ScriptIdNone, ScriptIdNone, ScriptIdNone, ScriptIdNone, ScriptIdNone}};
	const struct
	{
		unsigned int type, slot, faces;
	} speakers[4] = {{TypeAttacker, WpSkarlPatrolSpawn, WpSpiderGenerator1Dest},
		{TypeAttacker, WpAssaultPartySpawn, WpVorrhunActDest}, {TypeBowman, WpVorrhunActDest, WpSpiderGenerator1Dest},
		{TypeBowman, WpSkarlPatrolRunBack, WpVorrhunActDest}};
	for (unsigned int i = 0; i < 4; ++i)
	{
		game->UnitCreate(speakers[i].type, BossPlayer, cast.unit[i], Waypoint(speakers[i].slot), true);
		game->UnitFaceWaypoint(cast.unit[i], Waypoint(speakers[i].faces), true);
	}
	// Made after the other four because it is turned to face the first of them.
	game->UnitCreate(25, BossPlayer, cast.unit[4], Waypoint(WpSpiderGenerator1Dest), true);
	game->UnitFaceUnit(cast.unit[4], cast.unit[0], true);
	game->UnitSetUnitVisible(cast.unit[4], true);
	// The cast belongs to the boss's player, so both directions of the alliance are set to stop
	// the player's own units from fighting it during the scene.
	game->SetAllianceOn(BossPlayer, 0);
	game->SetAllianceOn(0, BossPlayer);
	// Moves the player's units within 20 of the speaker's place away from it, so that they do not
	// stand in the shot.
	game->UnitMoveAllUnitsInRadiusWaypoint(0, Waypoint(WpSpiderGenerator1Dest), 20.0f, Waypoint(WpArmyDestination),
		true, true);
	PlayEndingCinematic(game, cast);
	game->CinematicEndGame(true);
}

// Decides the win. The shared ending check comes first, so a defeat already under way is not
// followed by a victory as well.
void OnBossKilled(BattleScriptInterface* game)
{
	if (!TakeMissionEnding())
		return;
	// Stopped and deleted before the ending plays, so that no new spiders are made during it.
	// Points the player never reached still hold ScriptIdNone and are skipped.
	for (unsigned int generator : spiderGenerators)
	{
		if (generator == ScriptIdNone)
			continue;
		game->UnitGeneratorStop(generator);
		game->UnitGeneratorDelete(generator);
	}
	Move(game, hero, WpTier3Troll);
	PlayVictoryCinematic(game);
}

void OnCountdownGameTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	// The triggers are registered after PlayOpening has returned, by which time all the intro's
	// waits are over.
	case TimerOpening:
		PlayOpening(game);
		RegisterMissionTriggers(game);
		break;
	case TimerSpiderPoints:
		StartSpawnPoint(game, 0);
		StartSpawnPoint(game, 1);
		break;
	case TimerLightbringerHint:
		game->AddNewUnitHint(Enum_UnitType(TypeLightbringer));
		break;
	case TimerLightbringerLine:
		game->DialoguePlayLine(LightbringerActor, 1000, false, 2000, ScriptIdNone, -1, -1, true);
		break;
	case TimerLightbringerGearHint:
		game->AddNewBattleGearHint(Enum_BattleGearType(LightbringerGear));
		break;
	case TimerFirstHint:
		game->AddHintText(Enum_InterfaceTextIDType(799));
		break;
	case TimerTrainingHint:
		game->AddHintText(Enum_InterfaceTextIDType(800));
		break;
	case TimerResume:
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	case TimerRestore:
		RestartMissionMusic(game, PlayingMusic);
		break;
	// The view is put on the hero and the shroud reset before the fade begins, so the picture that
	// appears is already the right one.
	case TimerFadeIn:
		game->ObjectDisableLOS(fortressModel);
		game->GameCameraMoveToUnit(hero);
		game->ResetShroud();
		game->CinematicFadeInAfterCinematic(1.0f);
		break;
	default: // timer 14 among them: the mission goes on without its hero
		break;
	}
}

// Compares the dead unit with each id the script watches, in turn, and stops at the first match.
// The boss leads to the win, the hero to nothing more than a timer, so his death alone does not
// lose the mission.
void OnUnitKilled(BattleScriptInterface* game, unsigned int unit)
{
	for (unsigned int i = 0; i < 2; ++i)
	{
		if (unit == tierOneBowman[i])
		{
			tierOneBowmanDead[i] = 1;
			SendFallBackBowmen(game);
			return;
		}
	}
	if (unit == boss)
	{
		OnBossKilled(game);
		return;
	}
	if (unit == hero)
	{
		game->RegisterCountdownGameTimer(TimerHeroKilled, 2.0f);
		return;
	}
	for (unsigned int i = 0; i < 3; ++i)
	{
		if (unit == lightbringerAttackers[i])
		{
			// The flag must be set before the check, which reads all three; otherwise the third
			// death would not complete the rescue.
			lightbringerAttackerDead[i] = 1;
			CheckLightbringersFreed(game);
			return;
		}
	}
}

// Waypoint ids are known only at run time, so this is a chain of comparisons and not a switch.
// Other players' approaches are ignored.
void OnPlayerNearWaypoint(BattleScriptInterface* game, unsigned int player, unsigned int waypoint)
{
	if (player != 0)
		return;
	if (waypoint == Waypoint(WpComesAlive))
		WakeFortress(game);
	else if (waypoint == Waypoint(WpTriggerSpiders))
		ReleaseFirstSpiders(game);
	else if (waypoint == Waypoint(WpSpiderGenerator3Trigger))
		StartSpawnPoint(game, 2);
	else if (waypoint == Waypoint(WpSpiderGenerator4Trigger))
		StartSpawnPoint(game, 3);
	else if (waypoint == Waypoint(WpElvenLightbringerIntro))
		StartLightbringerRescue(game);
}

// The player's archer training gives its hint 30 s later through a timer, while the garrison's
// type-25 training gives its hint at once.
void OnUnitTrainingStarted(BattleScriptInterface* game, unsigned int player, unsigned int type)
{
	if (player == 0 && type == TypeArcher)
		game->RegisterCountdownGameTimer(TimerTrainingHint, 30.0f);
	else if (player == GarrisonPlayer && type == 25)
		game->AddHintText(Enum_InterfaceTextIDType(1254));
}

// One function serves saving and loading, because block is whichever object the caller passes, so
// the two directions cannot fall out of step. The order and sizes here are the save format:
// moving, adding or removing a field makes older saves read wrongly, and the reserved fields must
// stay for the same reason.
void SaveOrLoadFields(auto& block)
{
	block.Array(cinematicSoundLevels.level);
	block.Value(hero);
	block.Array(reservedWordsA);
	block.Value(reservedWordB);
	block.Array(reservedWordsC);
	block.Value(spiderCave);
	block.Array(reservedWordsD);
	block.Value(playerOre);
	block.Array(eggPatches);
	block.Array(orcCamp1Buildings);
	block.Array(orcCamp2Buildings);
	block.Array(orcCamp3Buildings);
	block.Array(reservedWordsE);
	block.Array(reservedWordsF);
	block.Array(reservedWordsG);
	block.Value(boss);
	block.Array(tierOneBowman);
	block.Value(armyType58Unit);
	block.Value(fortressType58Unit);
	block.Value(fortressModel);
	block.Array(reservedFlagsA);
	block.Array(tierOneBowmanDead);
	block.Array(reservedFlagsB);
	block.Value(reservedWordH);
	block.Array(reservedWordsI);
	block.Array(spiderGenerators);
	block.Array(lightbringers);
	block.Array(lightbringerAttackers);
	block.Array(lightbringerAttackerDead);
	block.Value(pendingObjective);
}

} // namespace

// Prepares the world while the screen is black and leaves the units and the story to the opening.
// Waypoints are resolved first because later steps use them, and the state is reset before the
// locks, which depend on it.
void Setup(BattleScriptInterface* game)
{
	// Turns the game's own end check off, since this script decides the end itself, in
	// OnBossKilled and in the case for everything dead.
	game->EnableCheckForEndGame(false);
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	ResolveMissionWaypoints(game);
	ResetMissionState();
	LockUnavailableTypes(game);
	game->EnableSky();
	game->SetSkyTexture(1547, 1547);
	ResolveObjectIds(game);
	SetDiplomacy(game);
	game->ResourceSetFood(0, 300);
	game->ResourceSetOre(0, 500);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	// Armed mid-Setup: it cannot fire before Setup returns, and nothing below depends on it.
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->SetPlayerTechLevel(0, 4);
	game->SetPlayerTechLevel(GarrisonPlayer, 3);
	// Decoration where the rangers were freed in the earlier mission.
	for (unsigned int slot = WpCineSprungRanger1; slot <= WpCineSprungRanger3; ++slot)
	{
		float x = 0.0f, y = 0.0f, z = 0.0f;
		game->GetWaypoint(Waypoint(slot), x, y, z);
		game->ObjectCreateObject(Enum_ObjectType(228), 4, x, y, z);
	}
	// The army and the spiders get no computer player at all, so they act on the script's orders;
	// the garrison keeps everything but building, which the opening turns on.
	SwitchAI(game, ArmyPlayer, false, false);
	SwitchAI(game, SpiderPlayer, false, false);
	SwitchAI(game, GarrisonPlayer, false, true);
	LoadMissionActors(game);
	game->PlayerAddTechnique(GarrisonPlayer, Enum_TechniqueType(66));
	game->PlayerAddTechnique(GarrisonPlayer, Enum_TechniqueType(51));
	game->PlayerAddTechnique(0, Enum_TechniqueType(21));
	game->EnableShroud(true);
	game->PlayerSetNameAsProfileName(0);
	game->PlayerSetName(GarrisonPlayer, Enum_InterfaceTextIDType(1135));
	// What players 2 and 3 score is credited to the garrison, and players 1, 4 and 5 are left out
	// of the report below.
	game->PlayerContributeScoreToAnotherPlayer(ArmyPlayer, GarrisonPlayer);
	game->PlayerContributeScoreToAnotherPlayer(SpiderPlayer, GarrisonPlayer);
	for (unsigned int player : {1u, 4u, 5u})
		game->PlayerOmitPlayerFromScoreReport(player);
}

// The meaning of p1 and p2 changes with the event: p1 is a timer id, a dead unit, a player or a
// technique, and p2 a waypoint, a count, a gear or a unit type. Each case must read them in its
// own way.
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
	case BSE_EVERYTHING_DEAD:
		// The player test stands first so that TakeMissionEnding is asked only when player 0 has
		// really lost everything; it must not be used up for anyone else.
		if (p1 == 0 && TakeMissionEnding())
		{
			// Saving and loading stay off while the narrator speaks the two closing lines, so no
			// game can be stored halfway through the defeat, and are allowed again once the game
			// has ended.
			game->EnableSaveLoad(false);
			game->DialoguePlayLine(NarratorActor, 1130, true, 7000, ScriptIdNone, -1, -1, true);
			game->DialoguePlayLine(NarratorActor, 1135, true, 7000, ScriptIdNone, -1, -1, true);
			game->EndGame(false);
			game->EnableSaveLoad(true);
		}
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		OnPlayerNearWaypoint(game, p1, p2);
		break;
	case BSE_NUM_UNITS_LOST:
		if (p1 == 0 && p2 == 5)
			game->AddHintText(Enum_InterfaceTextIDType(1071));
		break;
	case BSE_TECHNIQUE_LEARNED:
		// Here p1 is the technique, matching the two registered for player 0: technique 14 brings
		// the hint for gear 9 and technique 0 the hint for gear 23.
		if (p1 == 14)
			game->AddNewBattleGearHint(Enum_BattleGearType(9));
		else if (p1 == 0)
			game->AddNewBattleGearHint(Enum_BattleGearType(23));
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		// In this event p1 is the player and p2 the gear learned, so the hint follows whatever
		// gear player 0 has just gained.
		if (p1 == 0)
			game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	case BSE_BATTLE_GEAR_READY:
		// Only the first lightbringer keeps renewing its gear, and only while it is attacked.
		if (p1 == lightbringers[0] && p2 == LightbringerGear && !LightbringersFreed())
			game->UnitBattleGearActivateTargetUnit(lightbringers[0], Enum_BattleGearType(LightbringerGear),
				lightbringers[0], true, false, true);
		break;
	case BSE_UNIT_TRAINING_STARTED_FOR_TYPE:
		OnUnitTrainingStarted(game, p1, p2);
		break;
	default:
		break;
	}
}

// Is given the same field function that Load passes to ReadScriptState, so the saved layout is
// described in one place.
MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	// The state is read before anything else, since the later steps use saved ids and flags. If
	// that fails, Load returns without having touched the game.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	// The waypoint table and the dialogue actors are not in the saved fields, so both are built
	// again here, and the type locks are applied anew from the restored flags.
	ResolveMissionWaypoints(game);
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	game->ObjectPlayAnimation(fortressModel, 1, 0);
	// The music is restarted through a timer, answered by the TimerRestore step, and not directly
	// from here.
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
