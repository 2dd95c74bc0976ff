// Light-side mission 3, the first of the three missions around Vorsk Halden. The hero and four
// archers chase a sneaking creature from a waterhole into woods full of spiders: past a ranger
// trap, where three rangers hang in webs under a guarding spider and hatching eggs, a hollow
// tree, a spider cave with two spawning points, an elven temple that is a place of power and the
// wolf-rider patrols, to tracks and an orc base. There the creature is seen with three orcs; with
// all three dead and the hero alive, the closing cinematic wins the mission. The hero's death,
// or player 0 left with nothing, loses it. Every enemy moves only by this script's orders.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_FixedString.h"
#include "L_String.h"

#include <cstdint>
#include <initializer_list>

namespace
{

// Passed to DeclareCampaignMission by both Setup and Load, so a restored game declares itself
// exactly as a new one does.
constexpr int MissionType = 1;
// The track for ordinary play. The intro cinematic starts it, and the resume and restore timers
// hand it on so that it returns after a cinematic or a load.
constexpr int PlayingMusic = 20;

// Actor numbers name the voice of a line and the face of a portrait; the unit id is passed
// separately. An actor used below must also stand in DialogueActors, which is what
// LoadMissionActors loads.
constexpr unsigned int SpiderActor = 0;
constexpr unsigned int CreatureActor = 2;
constexpr unsigned int HeroActor = 5;
constexpr unsigned int NarratorActor = 23;
constexpr unsigned int RangerActor = 15;

// These are the player numbers the engine calls take. Relations between them are set one direction
// at a time, so each change of alliance or neutrality below comes as a pair of calls with the two
// players swapped.
enum Player : unsigned int
{
	HumanPlayer = 0,
	OrcPlayer = 1,
	BystanderPlayer = 2,
	SpiderPlayer = 3,
	CreaturePlayer = 4,
	IdlePlayer = 6,
};

enum UnitType : unsigned int
{
	TypeArcher = 2,
	TypeHero = 14,
	TypeOrc = 22,
	TypeSpider = 27,
	TypeCreature = 30,
	TypeRanger = 47,
	TypeWolfRider = 52,
	TypeHatchling = 77,
};

// Each value comes back as p1 of the countdown event and is dispatched in OnTimer. Two timers with
// the same number would be indistinguishable there, and the duplicate case labels would not
// compile.
enum TimerId : unsigned int
{
	TimerOpening = StartTimer,
	TimerSecondTreeSpider = 1,
	TimerHollowTreeSpiderA = 3,
	TimerHollowTreeSpiderB = 4,
	TimerRescueLine = 5,
	TimerArcherHint = 6,
	TimerFatePointsHint = 7,
	TimerTrapHint = 8,
	TimerCaveHint = 9,
	TimerHoleHint = 10,
	TimerTempleLine = 11,
	TimerRangerHint = 12,
	TimerSecondTempleEgg = 13,
	TimerThirdTempleEgg = 14,
	TimerAmbush7B = 15,
	TimerAmbush5A = 16,
	TimerResume = 17,
	TimerRestore = 19,
	TimerHeroHint = 20,
};

// An objective's number is both its title text and its identity: the same value is used to add it,
// give it a description and mark it complete. The descriptions have text ids of their own, such as
// 748 for 747.
constexpr unsigned int ObjectivePursuit = 747;
constexpr unsigned int ObjectiveHeroLives = 1069;
constexpr unsigned int ObjectiveRangers = 956;
constexpr unsigned int ObjectiveOrcs = 954;

// Animations the script plays by number.
constexpr unsigned int AnimAttention = 35;
constexpr unsigned int AnimGuard = 67;
constexpr unsigned int AnimHatch = 92;

// The world's script waypoints, one slot each. Slots 116 to 127 have no name and are never
// looked up or read.
enum WaypointSlot : unsigned int
{
	WpCineIntroTaverel,
	WpCineIntroElfArcher1,
	// Where a group of numbered waypoints is named by its first member, the next name skips the
	// group. Archer 1 is slot 1, so the four archers take slots 1 to 4 and this one is slot 5.
	// Code reaches the others by adding an index to the first name.
	WpCineIntroSpider1 = WpCineIntroElfArcher1 + 4,
	WpCineIntroSpider2,
	WpCineIntroSkeevWaterhole,
	WpRangerTrap,
	WpPursuit2,
	WpSpiderHole,
	WpEndPrologue,
	WpTaverel1090,
	WpPrologueHollowTree,
	WpPrologueHollowTreeDestination,
	WpSpiderTrapGestatingSpider1,
	// Seven egg places come before this slot, one for each entry of eggSpider, so the egg with
	// index 6 uses slot 15 + 6 = 21 and the trigger is slot 22.
	WpSpiderTrapGestatingSpiderTrigger = WpSpiderTrapGestatingSpider1 + 7,
	WpSpiderAmbush5A,
	WpSpiderAmbush5B,
	WpSpiderAmbush5C,
	WpSpiderAmbush7A,
	WpSpiderAmbush7B,
	WpSpiderAmbush7C,
	WpSpiderAmbushTrigger,
	WpSpiderCaveSpawn1,
	WpSpiderCaveSpawn2,
	WpRandomSkarl1, // each patrol: start, middle, end
	WpRandomSkarl1Middle,
	WpRandomSkarl1End,
	// Three patrols of three waypoints fill slots 32 to 40, which puts this one at 41. The twenty
	// waiting spiders of PlaceSpiderAmbushes then take slots 41 to 60 in a row.
	WpSpiderAmbush1A = WpRandomSkarl1 + 9,
	WpDiscoveryOrc1 = WpSpiderAmbush1A + 20,
	WpPlaceOfPower1 = WpDiscoveryOrc1 + 3,
	WpPopGestatingSpider1,
	WpSpiderInTree1 = WpPopGestatingSpider1 + 3,
	WpCineIntroSkeev = WpSpiderInTree1 + 3,
	WpCineIntroSkeevDest,
	WpCineIntroTaverelDest,
	WpCineIntroElfArcher1Dest,
	WpCineIntroElvenDest = WpCineIntroElfArcher1Dest + 4,
	WpCineTrapTaverel,
	WpCineTrapElfArcher1,
	WpCineTrapDest = WpCineTrapElfArcher1 + 4,
	WpCineSprungRanger1,
	WpCineSprungTaverel = WpCineSprungRanger1 + 3,
	WpCineSprungElfArcher1,
	WpCinePursuitSkeev = WpCineSprungElfArcher1 + 4,
	WpCinePursuitTaverel,
	WpCinePursuitElfArcher1,
	WpCineDiscoverySkeev = WpCinePursuitElfArcher1 + 4,
	WpCineDiscoverySkeevDest,
	WpCineDiscoveryTaverel,
	WpCineDiscoveryElfArcher1,
	WpCineDiscoveryRanger1 = WpCineDiscoveryElfArcher1 + 4,
	WpCineDiscoveryOrc1 = WpCineDiscoveryRanger1 + 3,
	WpCineDiscoveryOrc1Dest = WpCineDiscoveryOrc1 + 3,
	WpDiscoveryDest = WpCineDiscoveryOrc1Dest + 3,
	NamedSlotCount,
	// Set by hand rather than counted on from the names above. These three slots are filled by a
	// separate call from PortWaypointNames, so they keep their numbers apart from the main list.
	WpLs03HollowTreePort = 128,
	WpLs03RangerPort,
	WpLs03DiscoveryPort,
	WaypointCount
};
// Slots are plain positions, so one name added to or dropped from the enum shifts all that follow
// it. The two assertions stop the build when the totals change; the order of the names still has
// to be kept by hand.
static_assert(NamedSlotCount == 116, "slots 0 to 115 carry names");
static_assert(WaypointCount == 131, "the table holds 131 slots");
constexpr unsigned int PortSlotCount = WaypointCount - WpLs03HollowTreePort;

// The position of a name in this list is its slot, so the order must match WaypointSlot exactly. A
// swapped pair would still compile and would send units to each other's places.
const char* const WaypointNames[NamedSlotCount] = {"WP_CINE_INTRO_TAVEREL", "WP_CINE_INTRO_ELF_ARCHER_1",
	"WP_CINE_INTRO_ELF_ARCHER_2", "WP_CINE_INTRO_ELF_ARCHER_3", "WP_CINE_INTRO_ELF_ARCHER_4", "WP_CINE_INTRO_SPIDER_1",
	"WP_CINE_INTRO_SPIDER_2", "WP_CINE_INTRO_SKEEV_WATERHOLE", "WP_RANGER_TRAP", "WP_PURSUIT_2", "WP_SPIDER_HOLE",
	"WP_END_PROLOGUE", "WP_TAVEREL_1090", "WP_PROLOGUE_HOLLOW_TREE", "WP_PROLOGUE_HOLLOW_TREE_DESTINATION",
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
	"WP_DISCOVERY_ORC_1", "WP_DISCOVERY_ORC_2", "WP_DISCOVERY_ORC_3", "WP_PLACE_OF_POWER_1",
	"WP_POP_GESTATING_SPIDER_1", "WP_POP_GESTATING_SPIDER_2", "WP_POP_GESTATING_SPIDER_3", "WP_SPIDER_IN_TREE_1",
	"WP_SPIDER_IN_TREE_2", "WP_SPIDER_IN_TREE_3", "WP_CINE_INTRO_SKEEV", "WP_CINE_INTRO_SKEEV_DEST",
	"WP_CINE_INTRO_TAVEREL_DEST", "WP_CINE_INTRO_ELF_ARCHER_1_DEST", "WP_CINE_INTRO_ELF_ARCHER_2_DEST",
	"WP_CINE_INTRO_ELF_ARCHER_3_DEST", "WP_CINE_INTRO_ELF_ARCHER_4_DEST", "WP_CINE_INTRO_ELVEN_DEST",
	"WP_CINE_TRAP_TAVEREL", "WP_CINE_TRAP_ELF_ARCHER_1", "WP_CINE_TRAP_ELF_ARCHER_2", "WP_CINE_TRAP_ELF_ARCHER_3",
	"WP_CINE_TRAP_ELF_ARCHER_4", "WP_CINE_TRAP_DEST", "WP_CINE_SPRUNG_RANGER_1", "WP_CINE_SPRUNG_RANGER_2",
	"WP_CINE_SPRUNG_RANGER_3", "WP_CINE_SPRUNG_TAVEREL", "WP_CINE_SPRUNG_ELF_ARCHER_1", "WP_CINE_SPRUNG_ELF_ARCHER_2",
	"WP_CINE_SPRUNG_ELF_ARCHER_3", "WP_CINE_SPRUNG_ELF_ARCHER_4", "WP_CINE_PURSUIT_SKEEV", "WP_CINE_PURSUIT_TAVEREL",
	"WP_CINE_PURSUIT_ELF_ARCHER_1", "WP_CINE_PURSUIT_ELF_ARCHER_2", "WP_CINE_PURSUIT_ELF_ARCHER_3",
	"WP_CINE_PURSUIT_ELF_ARCHER_4", "WP_CINE_DISCOVERY_SKEEV", "WP_CINE_DISCOVERY_SKEEV_DEST",
	"WP_CINE_DISCOVERY_TAVEREL", "WP_CINE_DISCOVERY_ELF_ARCHER_1", "WP_CINE_DISCOVERY_ELF_ARCHER_2",
	"WP_CINE_DISCOVERY_ELF_ARCHER_3", "WP_CINE_DISCOVERY_ELF_ARCHER_4", "WP_CINE_DISCOVERY_RANGER_1",
	"WP_CINE_DISCOVERY_RANGER_2", "WP_CINE_DISCOVERY_RANGER_3", "WP_CINE_DISCOVERY_ORC_1", "WP_CINE_DISCOVERY_ORC_2",
	"WP_CINE_DISCOVERY_ORC_3", "WP_CINE_DISCOVERY_ORC_1_DEST", "WP_CINE_DISCOVERY_ORC_2_DEST",
	"WP_CINE_DISCOVERY_ORC_3_DEST", "WP_DISCOVERY_DEST"};
const char* const PortWaypointNames[PortSlotCount] = {"WP_LS03_HOLLOW_TREE_PORT", "WP_LS03_RANGER_PORT",
	"WP_LS03_DISCOVERY_PORT"};
// Holds the engine's waypoint ids, indexed by slot. It is not among the saved fields: Setup and
// Load each fill it before anything reads a waypoint from it.
unsigned int waypointTable[WaypointCount];

const unsigned int DialogueActors[] = {SpiderActor, CreatureActor, HeroActor, NarratorActor, RangerActor};

// Camera paths.
const L_FixedString<255> PathPursuit("CINE_PROLOGUE_PURSUIT");
const L_FixedString<255> PathRangerTrap("CINE_PROLOGUE_RANGER_TRAP");
const L_FixedString<255> PathRangerTrapEggs("CINE_PROLOGUE_RANGER_TRAP_EGGS");
const L_FixedString<255> PathDiscovery("CINE_PROLOGUE_DISCOVERY");
const L_FixedString<255> PathOrcBase("CAM_PATH_ORC_BASE");
const L_FixedString<255> PathDiscoveryOrcs("CINE_PROLOGUE_DISCOVERY_ORCS");
// Camera waypoints.
const L_FixedString<255> CameraPursuitFirstShot("CINE_FIXED_PROLOGUE_PURSUIT_FIRST_SHOT");
const L_FixedString<255> CameraElvesRunning("CINE_FIXED_PROLOGUE_CLOSEUP_ELVES_RUNNING");
const L_FixedString<255> CameraSpidersOut("CINE_PROLOGUE_PURSUIT_FIXED_SPIDERS_OUT");
const L_FixedString<255> CameraSpiders("CINE_PROLOGUE_PURSUIT_FIXED_SPIDERS");
const L_FixedString<255> CameraTaverel("CINE_PROLOGUE_PURSUIT_FIXED_TAVEREL");
const L_FixedString<255> CameraTrapEggs("CINE_FIXED_PROLOGUE_RANGER_TRAP_EGGS");
const L_FixedString<255> CameraRangerFramed("CINE_PROLOGUE_RANGER_FRAMED");
const L_FixedString<255> CameraRangerSprung("CINE_PROLOGUE_RANGER_SPRUNG");
const L_FixedString<255> CameraEggsZoom("CINE_PROLOGUE_RANGER_EGGS_ZOOM");
const L_FixedString<255> CameraPursuit2Skv2("CINE_PROLOGUE_PURSUIT_2_SKV_2");
const L_FixedString<255> CameraPursuit2Skeev("CINE_PROLOGUE_PURSUIT_2_SKEEV");
const L_FixedString<255> CameraPursuit2Taverel("CINE_PROLOGUE_PURSUIT_2_TAVEREL");
const L_FixedString<255> CameraTracks("CINE_SKEEV_TRACKS");
const L_FixedString<255> CameraDiscoveryElves("CINE_FIXED_PROLOGUE_DISCOVERY_ELVES");
const L_FixedString<255> CameraOrcBase("CINE_FIXED_ORC_BASE");
const L_FixedString<255> CameraDiscoverySkeev("CINE_PROLOGUE_DISCOVERY_SKEEV");
const L_FixedString<255> CameraDiscoveryOrcs("CINE_FIXED_PROLOGUE_DISCOVERY_ORCS");
const L_FixedString<255> CameraDiscoveryEndShot("CINE_PROLOGUE_DISCOVERY_END_SHOT");
// Built with the others and never shown.
[[maybe_unused]] const L_FixedString<255> PathPursuitElves("CINE_PROLOGUE_PURSUIT_ELVES");
[[maybe_unused]] const L_FixedString<255> CameraPursuitOpening("CINE_FIXED_PROLOGUE_PURSUIT_OPENING");
[[maybe_unused]] const L_FixedString<255> PathDiscoveryBattle("CINE_PROLOGUE_DISCOVERY_BATTLE");
[[maybe_unused]] const L_FixedString<255> PathDiscoveryElves("CINE_PROLOGUE_DISCOVERY_ELVES");
[[maybe_unused]] const L_FixedString<255> PathDiscoveryBattleElves("CINE_PROLOGUE_DISCOVERY_BATTLE_ELVES");

// The four settings are close variants. WoodsSound differs from IntroSound in the fourth and last
// values, RescueSound from WoodsSound in the sixth alone, and OrcBaseSound from WoodsSound in the
// third and sixth.
constexpr CinematicSoundSettings IntroSound = {3.0f, 0.6f, 0.25f, 1.0f, 1.0f, 0.5f, 1.0f};
constexpr CinematicSoundSettings WoodsSound = {3.0f, 0.6f, 0.25f, 0.5f, 1.0f, 0.5f, 0.8f};
constexpr CinematicSoundSettings RescueSound = {3.0f, 0.6f, 0.25f, 0.5f, 1.0f, 0.3f, 0.8f};
constexpr CinematicSoundSettings OrcBaseSound = {3.0f, 0.6f, 0.3f, 0.5f, 1.0f, 0.6f, 0.8f};

constexpr unsigned int ArcherCount = 4;
// OnRangerFreed also tests for index 2 directly to find the last ranger, and three waypoints are
// set aside for rangers in each of the sprung and discovery groups. A different count needs
// changes in those places too.
constexpr unsigned int RangerCount = 3;
constexpr unsigned int EggSpiderCount = 7;
// Splits eggSpider in two. Indices 0 to 4 start gestating when player 0 reaches the trap's
// trigger; indices 5 and 6 start inside the rescue cinematic and are replaced after it.
constexpr unsigned int GestatingEggCount = 5; // the ones of the spider player; 6 and 7 begin as player 4's
constexpr unsigned int TreeSpiderCount = 3;
constexpr unsigned int OrcCount = 3;
constexpr unsigned int ReservedWordCount = 26;
constexpr unsigned int GeneratorCount = 2;
constexpr unsigned int HatchlingCount = 6;
// Must equal the number of slots from WpSpiderAmbush1A up to WpDiscoveryOrc1, which is 61 - 41 =
// 20. A larger count would place spiders on the orcs' waypoints.
constexpr unsigned int AmbushSpiderCount = 20; // the waiting ones whose ids are not kept

// MissionState, in the order Save writes it. Every field is zero when the library loads.
CinematicSoundLevels cinematicSoundLevels;
// The unit ids from here on are filled in by UnitCreate, which writes the new id into the variable
// it is given. They mean nothing until the step that creates the unit has run.
unsigned int hero;
unsigned int archer[ArcherCount];
unsigned int introSpider[2];
unsigned int freedRanger[RangerCount]; // 0 until ranger N is freed, then its webbed ranger's id
unsigned int webbedRanger[RangerCount];
// ScriptIdNone until the second pursuit creates the spider. StartSecondPursuit uses that value to
// see whether the cinematic has already made it.
unsigned int hollowTreeSpider;
unsigned int ambushSpider5A;
unsigned int ambushSpider5B;
unsigned int ambushSpider5C;
unsigned int ambushSpider7A;
unsigned int ambushSpider7B;
unsigned int ambushSpider7C;
// The last two entries change during the mission: FreeRangers deletes those units and stores the
// ids of their replacements in the same places.
unsigned int eggSpider[EggSpiderCount];
unsigned int treeSpider[TreeSpiderCount];
// An object of the map, looked up by name in Setup. The destroyed-object event is compared with it
// before the generators are stopped.
unsigned int spiderCave;
unsigned int discoveryOrc[OrcCount];
unsigned int reservedWords[ReservedWordCount]; // kept as they come back; nothing reads them
// One flag for each orc rather than a counter, so two reports of the same death still count as
// one.
uint8_t discoveryOrcDead[OrcCount];
uint8_t rangerFreed[RangerCount];
// ScriptIdNone marks a generator that does not exist, either not created yet or already deleted.
// StopSpiderCave depends on it.
unsigned int spiderGenerator[GeneratorCount];
unsigned int templeEgg2;
unsigned int templeEgg3;
unsigned int placeOfPower;
// The objective that the resume timer passes to ResumeAfterCinematic. It is set before ArmResume
// when a cinematic introduces a new main goal, as the opening and the discovery do.
unsigned int pendingObjective;
unsigned int hatchling[HatchlingCount];
unsigned int guardSpider;

unsigned int Waypoint(unsigned int slot)
{
	return waypointTable[slot];
}

Enum_InterfaceTextIDType Text(unsigned int id)
{
	return Enum_InterfaceTextIDType(id);
}

// The second call writes from slot 128 onwards, so the first port name lands on
// WpLs03HollowTreePort. Both calls are needed after a load as well, because waypoint ids are
// looked up anew rather than saved.
void ResolveMissionWaypoints(BattleScriptInterface* game)
{
	ResolveWaypointTable(game, WaypointNames, NamedSlotCount, waypointTable);
	ResolveWaypointTable(game, PortWaypointNames, PortSlotCount, waypointTable + WpLs03HollowTreePort);
}

void LoadMissionActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, sizeof DialogueActors / sizeof DialogueActors[0]);
}

template <typename T, unsigned int N>
void Fill(T (&fields)[N], T value)
{
	for (T& field : fields)
		field = value;
}

// Stops at the first zero flag. The death and rescue handlers call it before and after setting a
// flag, and act on the change from false to true.
template <unsigned int N>
bool AllSet(const uint8_t (&flags)[N])
{
	for (uint8_t flag : flags)
	{
		if (!flag)
			return false;
	}
	return true;
}

// Gives a starting value to the fields that are tested before the mission has filled them in. Load
// does not call this, since the same fields come back from the saved state and a reset would wipe
// out progress.
void ResetMissionState()
{
	hollowTreeSpider = ScriptIdNone;
	Fill(spiderGenerator, ScriptIdNone);
	pendingObjective = ScriptIdNone;
	Fill(discoveryOrcDead, uint8_t(0));
	Fill(rangerFreed, uint8_t(0));
}

// The hero, then the four archers; the action gets the unit and, for an archer, its index.
template <typename Action>
void ForBand(Action action)
{
	// The hero gets index 0, the same as the first archer. An action that uses the index to choose
	// a waypoint must therefore test for the hero first, as BandToIntroPlaces does; otherwise he
	// would share archer 1's place.
	action(hero, 0u);
	for (unsigned int n = 0; n < ArcherCount; ++n)
		action(archer[n], n);
}

// Calls the scripts' cinematics are written in.

void Animate(BattleScriptInterface* game, unsigned int unit, unsigned int animation, int loops = -1)
{
	game->UnitPlayAnimationOnce(unit, animation, loops);
}

// With the default of 0 seconds the camera is given no travel time; the longer values used by the
// cinematics let it glide from one shot to the next.
void CameraTo(BattleScriptInterface* game, const L_String& camera, float seconds = 0.0f)
{
	game->CameraMoveToCamWaypoint(camera, seconds, true, true);
}

// Takes a slot, not a waypoint id, and does the lookup here. Passing an id already returned by
// Waypoint would index the table with the wrong kind of number.
void Move(BattleScriptInterface* game, unsigned int unit, unsigned int slot, bool a, bool b, bool c, bool d)
{
	game->UnitMoveWaypoint(unit, Waypoint(slot), a, b, c, d);
}

// The unit prepared for a framed shot on one waypoint, looking at another.
void Frame(BattleScriptInterface* game, unsigned int unit, unsigned int onSlot, unsigned int lookSlot, float seconds)
{
	game->UnitPrepareUnitForFramedCinematicShot(unit, Waypoint(onSlot), seconds, Waypoint(lookSlot), true, true, false,
		true);
}

void ShowPortrait(BattleScriptInterface* game, unsigned int actor, unsigned int unit)
{
	ShowLeftPortrait(game, actor, unit, 250, 500);
}
void HidePortrait(BattleScriptInterface* game)
{
	HideLeftPortrait(game, 500, 500);
}
void ShowHeroOnTheRight(BattleScriptInterface* game)
{
	ShowRightPortrait(game, HeroActor, hero, 250, 500);
}
void HideRight(BattleScriptInterface* game)
{
	HideRightPortrait(game, 500, 500);
}

// A line that waits for itself (its fourth argument 2000 unless given).
void Line(BattleScriptInterface* game, unsigned int actor, unsigned int line, unsigned int fourth = 2000)
{
	game->DialoguePlayLine(actor, line, true, fourth, ScriptIdNone, -1, -1, true);
}

// A line that does not wait for itself; its length in milliseconds, taken unsigned, times the
// gestures that go with it.
unsigned int MeasuredLine(BattleScriptInterface* game, unsigned int actor, unsigned int line, unsigned int fourth = 2000)
{
	return game->DialoguePlayLine(actor, line, false, fourth, ScriptIdNone, -1, -1, true);
}

// p per cent of a line of the given length, in seconds.
float PartOf(unsigned int lengthMs, unsigned int percent)
{
	// Dividing by 100000 covers both the per cent and the change from milliseconds to seconds:
	// 4000 ms at 25 per cent is 4000 * 25 / 100000 = 1.0 second. The product is made in double, so
	// a long line cannot wrap round the unsigned range.
	return float(double(lengthMs) * double(percent) / 100000.0);
}
void WaitPart(BattleScriptInterface* game, unsigned int lengthMs, unsigned int percent)
{
	game->WaitSystemTime(PartOf(lengthMs, percent));
}

// One step of a measured line: a wait of a part of its length, or a gesture of its speaker.
struct LineCue
{
	bool wait;
	unsigned int value; // per cent, or the animation
	int loops;
};
constexpr LineCue Part(unsigned int percent)
{
	return {true, percent, 0};
}
constexpr LineCue Gesture(unsigned int animation, int loops = -1)
{
	return {false, animation, loops};
}
// Each percentage is a share of the whole line, not of what is left, so the waits of a list add
// up. Parts of 25 and 75 carry the script to the end of the line; a list that adds up to 80 moves
// on while a fifth of it is still to come.
void FollowCues(BattleScriptInterface* game, unsigned int lengthMs, unsigned int speaker, std::initializer_list<LineCue> cues)
{
	for (const LineCue& cue : cues)
	{
		if (cue.wait)
			WaitPart(game, lengthMs, cue.value);
		else
			game->UnitPlayAnimationOnce(speaker, cue.value, cue.loops);
	}
}
// A measured line with the gestures timed on it.
unsigned int CuedLine(BattleScriptInterface* game, unsigned int actor, unsigned int line, unsigned int speaker,
	std::initializer_list<LineCue> cues, unsigned int fourth = 2000)
{
	// The line has to be started first, because its length is known only from the call that plays
	// it. Returning that length lets a caller put a camera move in the middle and then go on with
	// FollowCues.
	const unsigned int length = MeasuredLine(game, actor, line, fourth);
	FollowCues(game, length, speaker, cues);
	return length;
}

// The rest of a line after the half second already spent on it. A line shorter than that half
// second has nothing left, so the wait is 0 rather than a negative time.
void WaitRestOfLine(BattleScriptInterface* game, unsigned int lengthMs)
{
	// A line of 3200 ms leaves 3.2 - 0.5 = 2.7 seconds, and one of 400 ms gives -0.1 and so waits
	// 0. The sum is done in double because an unsigned subtraction would turn the second case into
	// a huge wait.
	const double rest = double(lengthMs) / 1000.0 - 0.5;
	game->WaitSystemTime(rest > 0.0 ? float(rest) : 0.0f);
}

// The step after every cinematic of the woods shows the pending objective and the music again.
void ArmResume(BattleScriptInterface* game)
{
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
}

void FadeIntoPlay(BattleScriptInterface* game)
{
	// The camera is put on the hero before the picture fades in, so that the move itself is not
	// seen.
	game->GameCameraMoveToUnit(hero);
	game->CinematicFadeInAfterCinematic(1.0f);
}

// The levels live in a saved global rather than in a local, since ResumeAfterCinematic needs them
// in a later event, possibly after a load in between.
void BeginCinematic(BattleScriptInterface* game, const CinematicSoundSettings& sound)
{
	PrepareCinematicSound(game, cinematicSoundLevels, sound);
	game->CameraEnable();
}

// The band at its places after the first pursuit, facing the first spider of the intro.
void BandToIntroPlaces(BattleScriptInterface* game)
{
	ForBand([game](unsigned int unit, unsigned int n)
		{
			// The hero takes slot 73 and archer n takes 74 + n, so the archer with index 2 stands
			// on slot 76. The test on the unit is needed because the hero also arrives with index
			// 0.
			game->UnitSetWaypoint(unit, Waypoint(unit == hero ? WpCineIntroTaverelDest : WpCineIntroElfArcher1Dest + n),
				false);
			game->UnitFaceWaypoint(unit, Waypoint(WpCineIntroSpider1), true); });
}

// A spider in a tree comes down and goes for player 0.
void DropSpider(BattleScriptInterface* game, unsigned int spider)
{
	game->UnitMakeSpiderDescendFromTree(spider);
	game->UnitAttackPlayerUnit(spider, HumanPlayer, false);
}

// The speaker of the rescue: the first freed ranger still alive, or none.
unsigned int RescueSpeaker(BattleScriptInterface* game)
{
	// The check for life matters because a ranger loses its invincibility when it is cut free, and
	// can die before the third one is released. With none alive the result is ScriptIdNone, and
	// the caller passes that on as the portrait's unit.
	for (unsigned int ranger : freedRanger)
	{
		if (game->UnitIsUnitAlive(ranger))
			return ranger;
	}
	return ScriptIdNone;
}

// The eight of the orc base's shots: the hero, the archers and the freed rangers, framed on
// their discovery places looking at the base.
void FrameDiscoveryShots(BattleScriptInterface* game)
{
	Frame(game, hero, WpCineDiscoveryTaverel, WpLs03DiscoveryPort, 7.0f);
	for (unsigned int n = 0; n < ArcherCount; ++n)
		Frame(game, archer[n], WpCineDiscoveryElfArcher1 + n, WpLs03DiscoveryPort, 7.0f);
	for (unsigned int n = 0; n < RangerCount; ++n)
		Frame(game, freedRanger[n], WpCineDiscoveryRanger1 + n, WpLs03DiscoveryPort, 7.0f);
}

// The seven cinematics.

void PlayIntroCinematic(BattleScriptInterface* game, unsigned int creature)
{
	PrepareCinematicSound(game, cinematicSoundLevels, IntroSound);
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, CameraPursuitFirstShot);
	game->CinematicBegin(1.0f, true);
	// The cinematic contains a real fight between the band and the two spiders, so unit damage is
	// switched on for it. PlayOpening sets the band's health to 100 afterwards.
	game->UnitEnableGlobalUnitDamage(true);

	ShowPortrait(game, CreatureActor, creature);
	// The last two waits have no gesture between them and act as one of 64 per cent. On a line of
	// 10 seconds the second gesture comes after 3.6 seconds and the remaining 6.4 simply pass.
	CuedLine(game, CreatureActor, 5000, creature, {Gesture(6), Part(36), Gesture(95), Part(30), Part(34)});

	game->CameraFollowPath(PathPursuit);
	Move(game, creature, WpCineIntroSkeevDest, true, false, false, true);
	game->WaitSystemTime(0.5f);
	Line(game, CreatureActor, 5010);
	HidePortrait(game);
	game->WaitGameTime(0.25f);

	CameraTo(game, CameraElvesRunning);
	// The creature has been running since the previous shot. It is removed after the camera has
	// turned to the elves, so its disappearance is not in view.
	game->UnitDelete(creature);
	ForBand([game](unsigned int unit, unsigned int)
		{ Move(game, unit, WpCineIntroElvenDest, true, false, false, true); });
	game->WaitGameTime(4.0f);

	ShowPortrait(game, HeroActor, hero);
	CuedLine(game, HeroActor, 1000, hero, {Part(25), Gesture(95), Part(75)});
	game->WaitSystemTime(0.5f);
	CuedLine(game, HeroActor, 1010, hero, {Part(25), Gesture(7), Part(75)});
	HidePortrait(game);
	game->WaitGameTime(1.0f);

	CameraTo(game, CameraSpidersOut);
	// The two spiders come down half a second apart. DropSpider is not used here because the
	// attack has to wait until the spider has spoken.
	game->UnitMakeSpiderDescendFromTree(introSpider[0]);
	game->WaitGameTime(0.5f);
	game->UnitMakeSpiderDescendFromTree(introSpider[1]);
	CameraTo(game, CameraSpiders, 2.5f);

	BandToIntroPlaces(game);
	game->WaitGameTime(1.5f);

	// The spider's lines are timed in game time.
	ShowPortrait(game, SpiderActor, introSpider[0]);
	Animate(game, introSpider[0], AnimAttention, 1);
	Line(game, SpiderActor, 5000, 1000);
	const unsigned int length = MeasuredLine(game, SpiderActor, 5010, 1000);
	// The attack begins 40 per cent into the line and the rest of the line is waited out
	// afterwards. For a line of 5 seconds the orders go out after 2 seconds, with 3 still to run.
	game->WaitGameTime(PartOf(length, 40));
	game->UnitAttackPlayerUnit(introSpider[1], HumanPlayer, false);
	game->UnitAttackPlayerUnit(introSpider[0], HumanPlayer, false);
	game->WaitGameTime(PartOf(length, 60));
	HidePortrait(game);

	ShowPortrait(game, HeroActor, hero);
	CameraTo(game, CameraTaverel);
	game->WaitSystemTime(0.5f);
	PlayCinematicLine(game, HeroActor, 1020);
	Line(game, HeroActor, 1030);
	game->WaitGameTime(8.0f);
	// The fight gets eight seconds of game time and is then ended by the script. Whatever the band
	// has managed by then, both spiders are dead before the hero's next lines.
	game->UnitKill(introSpider[0]);
	game->UnitKill(introSpider[1]);
	PlayCinematicLine(game, HeroActor, 1040);
	PlayCinematicLine(game, HeroActor, 1050);
	Line(game, HeroActor, 1060);
	HidePortrait(game);
	game->CinematicEnd(1.0f);
}

// Relies on SpringRangerTrap having created the rangers, the eggs and the guard, since they are
// what the shots show and the first webbed ranger is the one that speaks.
void PlayRangerTrapCinematic(BattleScriptInterface* game)
{
	BeginCinematic(game, WoodsSound);
	game->CameraFollowPath(PathRangerTrap);
	game->CinematicBegin(0.5f, true);
	// The whole band is framed for the shot first and then ordered to move to the same waypoint.
	// One destination serves all five, unlike the rescue, where each has a place of its own.
	ForBand([game](unsigned int unit, unsigned int)
		{ Frame(game, unit, WpCineTrapDest, WpLs03RangerPort, 7.0f); });
	ForBand([game](unsigned int unit, unsigned int)
		{ Move(game, unit, WpCineTrapDest, false, false, true, true); });

	ShowPortrait(game, HeroActor, hero);
	PlayCinematicLine(game, HeroActor, 1070);
	Line(game, HeroActor, 1080);
	HidePortrait(game);

	CameraTo(game, CameraTrapEggs);
	game->WaitGameTime(2.0f);
	game->CameraFollowPath(PathRangerTrapEggs);
	game->WaitGameTime(4.5f);

	ShowPortrait(game, RangerActor, webbedRanger[0]);
	PlayCinematicLine(game, RangerActor, 990);
	Line(game, RangerActor, 995);
	game->WaitGameTime(4.0f);
	HidePortrait(game);
	game->CinematicEnd(0.5f);
}

// Runs while the spider player and player 0 are neutral to each other, which FreeRangers arranges
// and later undoes. Outside that span the hatchlings' walk and the long talk would be open to
// fighting.
void PlayRangerRescueCinematic(BattleScriptInterface* game)
{
	BeginCinematic(game, RescueSound);
	CameraTo(game, CameraRangerFramed);
	for (unsigned int spider : hatchling)
		Animate(game, spider, AnimAttention);
	for (unsigned int ranger : freedRanger)
		game->UnitPlayAnimationLooped(ranger, AnimAttention, 0);
	game->CinematicBegin(1.0f, true);
	for (unsigned int spider : hatchling)
		Move(game, spider, WpSpiderTrapGestatingSpiderTrigger, true, false, false, true);

	// Chosen once and kept for the three times the ranger's portrait appears, so the face cannot
	// change from one line to the next even if another ranger would be chosen later.
	const unsigned int speaker = RescueSpeaker(game);
	ShowPortrait(game, RangerActor, speaker);
	PlayCinematicLine(game, RangerActor, 1000);
	unsigned int length = MeasuredLine(game, RangerActor, 1010);
	// The line is split in two equal waits so that the band turns to the second ranger's place,
	// slot 85 + 1, halfway through the speech.
	WaitPart(game, length, 50);
	ForBand([game](unsigned int unit, unsigned int)
		{ game->UnitFaceWaypoint(unit, Waypoint(WpCineSprungRanger1 + 1), true); });
	WaitPart(game, length, 50);
	HidePortrait(game);

	ShowHeroOnTheRight(game);
	CameraTo(game, CameraRangerSprung, 3.0f);
	game->WaitSystemTime(0.5f);
	PlayCinematicLine(game, HeroActor, 1100);
	length = MeasuredLine(game, HeroActor, 1110);
	// The last two eggs start to gestate under the hero's line, half a second apart.
	// WaitRestOfLine then takes that half second off: a line of 4000 ms is 0.5 seconds between the
	// eggs and 3.5 after them.
	game->UnitStartSpiderGestating(eggSpider[5]);
	game->WaitSystemTime(0.5f);
	game->UnitStartSpiderGestating(eggSpider[6]);
	WaitRestOfLine(game, length);
	HideRight(game);

	ShowPortrait(game, RangerActor, speaker);
	game->WaitSystemTime(0.5f);
	Line(game, RangerActor, 1020);
	HidePortrait(game);

	ShowHeroOnTheRight(game);
	game->WaitSystemTime(0.5f);
	Line(game, HeroActor, 1130);
	HideRight(game);

	ShowPortrait(game, RangerActor, speaker);
	game->WaitSystemTime(0.5f);
	length = MeasuredLine(game, RangerActor, 1030);
	WaitRestOfLine(game, length);
	HidePortrait(game);

	CameraTo(game, CameraEggsZoom, 1.5f);
	ShowHeroOnTheRight(game);
	Line(game, HeroActor, 1140, 0);
	HideRight(game);
	game->WaitGameTime(1.0f);
	game->CinematicEnd(1.0f);
	// Ends the looped animation the rangers were given at the start of the cinematic by playing
	// the same one with a loop count of 0.
	for (unsigned int ranger : freedRanger)
		Animate(game, ranger, AnimAttention, 0);
}

// The creature belongs to the caller, which creates it before and deletes it after. The hollow
// tree's spider is made here instead and kept in a global, because it stays in play once the
// cinematic is over.
void PlayPursuitCinematic(BattleScriptInterface* game, unsigned int creature)
{
	BeginCinematic(game, WoodsSound);
	CameraTo(game, CameraPursuit2Skv2);
	ForBand([game](unsigned int unit, unsigned int)
		{ game->UnitSetWaypoint(unit, Waypoint(WpLs03HollowTreePort), false); });
	game->CinematicBegin(0.25f, true);

	ShowPortrait(game, CreatureActor, creature);
	// The camera moves on between two cues of the first line.
	const unsigned int length = CuedLine(game, CreatureActor, 5020, creature, {Gesture(95), Part(15)}, 6000);
	CameraTo(game, CameraPursuit2Skeev, 3.0f);
	// Continues the same line with the length saved from its start. The 15 per cent spent before
	// the camera move and the 82 here make 97, so the next line follows just before this one's
	// full time is up.
	FollowCues(game, length, creature,
		{Part(20), Gesture(95), Part(20), Gesture(AnimAttention, 2), Part(20), Gesture(6), Part(22)});
	CuedLine(game, CreatureActor, 5030, creature,
		{Part(10), Gesture(6), Part(30), Gesture(66), Part(30), Gesture(AnimAttention, 1), Part(30)}, 6000);
	CuedLine(game, CreatureActor, 5040, creature,
		{Part(10), Gesture(7), Part(30), Gesture(95), Part(30), Gesture(6), Part(10)});

	// The hero takes the creature's place in the portrait; the background stays.
	game->DialogueFadeLeftPortraitUnitToAlpha(500, 0.0f, false, 0);
	game->DialogueSetLeftPortraitActor(HeroActor, hero);
	game->DialogueFadeLeftPortraitUnitToAlpha(500, 1.0f, false, 0);

	// The framing time of 1.0 matches the wait of one second after the camera move, so the hero
	// begins to speak once the band has had that time to take its places.
	for (unsigned int n = 0; n < ArcherCount; ++n)
		Frame(game, archer[n], WpCinePursuitElfArcher1 + n, WpLs03HollowTreePort, 1.0f);
	Frame(game, hero, WpCinePursuitTaverel, WpLs03HollowTreePort, 1.0f);
	CameraTo(game, CameraPursuit2Taverel);
	game->WaitGameTime(1.0f);

	CuedLine(game, HeroActor, 1160, hero, {Part(20), Gesture(6), Part(80)});
	game->WaitSystemTime(0.5f);
	CuedLine(game, HeroActor, 1170, hero, {Part(10), Gesture(7), Part(90)});
	HidePortrait(game);

	CameraTo(game, CameraPursuit2Skeev, 2.0f);
	game->WaitGameTime(1.5f);
	Move(game, creature, WpSpiderAmbush5B, true, false, false, true);
	game->WaitGameTime(2.0f);

	// UnitCreate writes the new id into the global, which is how StartSecondPursuit knows that the
	// spider exists. A local variable here would lead to a second spider at the tree.
	game->UnitCreate(TypeSpider, SpiderPlayer, hollowTreeSpider, Waypoint(WpPrologueHollowTree), false);
	Move(game, hollowTreeSpider, WpPrologueHollowTreeDestination, true, false, false, true);
	game->WaitGameTime(3.0f);
	game->UnitAttackPlayerUnit(hollowTreeSpider, HumanPlayer, false);
	game->CinematicEnd(0.25f);
}

void PlayTracksCinematic(BattleScriptInterface* game)
{
	BeginCinematic(game, WoodsSound);
	CameraTo(game, CameraTracks);
	// Hero, archers and freed rangers are framed on the end point of the first patrol, slot 34,
	// and look towards its middle, slot 33.
	Frame(game, hero, WpRandomSkarl1End, WpRandomSkarl1Middle, 2.0f);
	for (unsigned int unit : archer)
		Frame(game, unit, WpRandomSkarl1End, WpRandomSkarl1Middle, 7.0f);
	for (unsigned int unit : freedRanger)
		Frame(game, unit, WpRandomSkarl1End, WpRandomSkarl1Middle, 7.0f);
	game->CinematicBegin(0.5f, true);

	ShowPortrait(game, HeroActor, hero);
	PlayCinematicLine(game, HeroActor, 1173);
	Line(game, HeroActor, 1176, 0);
	game->WaitSystemTime(0.5f);
	HidePortrait(game);
	game->CinematicEnd(0.5f);
}

void PlayDiscoveryCinematic(BattleScriptInterface* game, unsigned int creature)
{
	PrepareCinematicSound(game, cinematicSoundLevels, OrcBaseSound);
	// The new track is added and then made the next one. Both orc base cinematics do this between
	// preparing the sound and enabling the camera, which is why they do not use BeginCinematic.
	game->MusicAddToPlaylist(79);
	game->MusicSetPlaylistNext();
	game->CameraEnable();
	game->CameraFollowPath(PathDiscovery);
	FrameDiscoveryShots(game);
	game->CinematicBegin(1.0f, true);

	ShowPortrait(game, CreatureActor, creature);
	CuedLine(game, CreatureActor, 5050, creature,
		{Gesture(7), Part(30), Gesture(95), Part(30), Gesture(AnimAttention, 2), Part(40)});
	CuedLine(game, CreatureActor, 5060, creature, {Part(10), Gesture(66), Part(40), Gesture(7), Part(50)});
	HidePortrait(game);

	CameraTo(game, CameraDiscoveryElves);
	// Band and rangers leave their separate framed places for one common waypoint. The creature
	// stays where it is until its own shot, and StartDiscovery deletes it after the cinematic.
	ForBand([game](unsigned int unit, unsigned int)
		{ Move(game, unit, WpDiscoveryDest, true, false, true, true); });
	for (unsigned int unit : freedRanger)
		Move(game, unit, WpDiscoveryDest, true, false, true, true);

	ShowPortrait(game, HeroActor, hero);
	Line(game, HeroActor, 1180);
	CameraTo(game, CameraOrcBase);
	game->WaitGameTime(1.0f);
	game->CameraFollowPath(PathOrcBase);
	game->WaitGameTime(0.5f);
	PlayCinematicLine(game, HeroActor, 1190);
	Animate(game, hero, 7);
	Line(game, HeroActor, 1200, 0);
	HidePortrait(game);
	game->WaitGameTime(1.0f);

	CameraTo(game, CameraDiscoverySkeev);
	Move(game, creature, WpCineDiscoverySkeevDest, true, false, false, true);
	game->WaitGameTime(1.0f);

	CameraTo(game, CameraDiscoveryOrcs, 2.5f);
	game->WaitGameTime(3.5f);
	game->CameraFollowPath(PathDiscoveryOrcs);
	// Orc n walks from its starting place to slot 61 + n. These are not the final places:
	// StartDiscovery puts the orcs on their own destination slots before they attack.
	for (unsigned int n = 0; n < OrcCount; ++n)
		Move(game, discoveryOrc[n], WpDiscoveryOrc1 + n, true, false, false, true);
	game->WaitGameTime(1.0f);

	// The speech events are asked for by unit type, not for one of the three orcs, so they do not
	// depend on which orc is in view. The waits between them keep the three from sounding at once.
	game->SoundPlaySpeechFXEvent(Enum_SpeechFXEventTypeType(17), Enum_UnitType(TypeOrc), true, -1.0f);
	game->WaitGameTime(0.5f);
	game->SoundPlaySpeechFXEvent(Enum_SpeechFXEventTypeType(16), Enum_UnitType(TypeOrc), true, -1.0f);
	game->WaitGameTime(0.25f);
	game->SoundPlaySpeechFXEvent(Enum_SpeechFXEventTypeType(14), Enum_UnitType(TypeOrc), true, -1.0f);
	game->WaitGameTime(1.25f);
	game->CinematicEnd(0.25f);
}

void PlayEndCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels, OrcBaseSound);
	game->MusicAddToPlaylist(80);
	game->MusicSetPlaylistNext();
	// The group is framed before the camera is enabled. FinishPrologue has already put the units
	// on these same waypoints, so the shot starts with them in place.
	FrameDiscoveryShots(game);
	game->CameraEnable();
	CameraTo(game, CameraDiscoveryEndShot);
	game->CinematicBegin(1.0f, true);

	// The hero's portrait over a half-faded background.
	game->DialogueFadeLeftPortraitBackgroundToAlpha(250, 0.5f, false, 0);
	game->DialogueSetLeftPortraitActor(HeroActor, hero);
	game->DialogueFadeLeftPortraitUnitToAlpha(500, 1.0f, false, 0);
	Line(game, HeroActor, 1210, 1000);
	game->WaitSystemTime(0.5f);
	CuedLine(game, HeroActor, 1220, hero, {Part(40), Gesture(66), Part(60)}, 1000);
	game->WaitSystemTime(0.5f);

	// Called while the cinematic is still running, so the celebration is part of the closing shot.
	game->UnitCelebrateVictoryAll(HumanPlayer);
	HidePortrait(game);
	game->CinematicEnd(1.0f);
}

// The opening (timer 0).

void PlayOpening(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	game->UnitCreate(TypeHero, HumanPlayer, hero, Waypoint(WpCineIntroTaverel), false);
	for (unsigned int n = 0; n < ArcherCount; ++n)
		game->UnitCreate(TypeArcher, HumanPlayer, archer[n], Waypoint(WpCineIntroElfArcher1 + n), false);
	game->UnitAddToGlobalHeroPortrait(hero);
	for (unsigned int n = 0; n < 2; ++n)
	{
		game->UnitCreate(TypeSpider, SpiderPlayer, introSpider[n], Waypoint(WpCineIntroSpider1 + n), false);
		// Both spiders face slot 74 + 3, the fourth archer's destination, so they already look
		// towards the place where the band will stand.
		game->UnitFaceWaypoint(introSpider[n], Waypoint(WpCineIntroElfArcher1Dest + 3), false);
		game->UnitSetSpiderInTreeNotWaiting(introSpider[n]);
	}

	unsigned int creature = ScriptIdNone;
	game->UnitCreate(TypeCreature, CreaturePlayer, creature, Waypoint(WpCineIntroSkeevWaterhole), false);
	PlayIntroCinematic(game, creature);
	game->UnitDelete(creature);
	game->UnitDelete(introSpider[0]);
	game->UnitDelete(introSpider[1]);

	BandToIntroPlaces(game);
	// Removes the wounds of the staged fight, so the player starts with a healthy band whatever
	// happened in the cinematic.
	ForBand([game](unsigned int unit, unsigned int)
		{ game->UnitSetHealth(unit, 100); });
	FadeIntoPlay(game);

	game->AddNewMainObjective(Text(ObjectivePursuit), false);
	game->SetObjectiveDescriptionID(Text(ObjectivePursuit), Text(748));
	// Added beside the pursuit goal but not made the pending objective; it is marked to stay until
	// complete. The pursuit is the one the resume timer passes on.
	game->AddNewMainObjective(Text(ObjectiveHeroLives), false);
	game->MarkObjectiveAsPersistantUntilComplete(Text(ObjectiveHeroLives), true);
	pendingObjective = ObjectivePursuit;
	ArmResume(game);
	game->SetActiveCameraBoundary(game->GetCameraBoundaryID(L_String("LS03")));
}

// A spider of player 3 placed in a tree, waiting to drop or not.
void PlaceTreeSpider(BattleScriptInterface* game, unsigned int& spider, unsigned int slot, bool waiting)
{
	game->UnitCreate(TypeSpider, SpiderPlayer, spider, Waypoint(slot), false);
	if (waiting)
		game->UnitSetSpiderInTreeWaiting(spider);
	else
		game->UnitSetSpiderInTreeNotWaiting(spider);
}

// Spiders placed as waiting get no order of their own from later code. The six placed as not
// waiting are each brought down by a DropSpider call, from a trigger or a timer, so their ids must
// be kept.
void PlaceSpiderAmbushes(BattleScriptInterface* game)
{
	unsigned int spider = ScriptIdNone;
	for (unsigned int n = 0; n < AmbushSpiderCount; ++n)
		PlaceTreeSpider(game, spider, WpSpiderAmbush1A + n, true);
	PlaceTreeSpider(game, ambushSpider5C, WpSpiderAmbush5C, true);
	PlaceTreeSpider(game, ambushSpider7C, WpSpiderAmbush7C, true);

	unsigned int rider = ScriptIdNone;
	for (unsigned int patrol = 0; patrol < 3; ++patrol)
	{
		// Each patrol takes three slots in a row, so patrol 1 starts at 32 + 3 = 35. Its orders
		// then name 35, 36, 37 and 36, which brings the rider back by way of the middle instead of
		// straight from the end to the start.
		const unsigned int start = WpRandomSkarl1 + 3 * patrol;
		game->UnitCreate(TypeWolfRider, OrcPlayer, rider, Waypoint(start), false);
		game->UnitPatrolToWaypoint(rider, Waypoint(start), false, false, false);
		for (unsigned int slot : {start + 1, start + 2, start + 1})
			game->UnitPatrolToWaypoint(rider, Waypoint(slot), false, true, false);
	}

	PlaceTreeSpider(game, ambushSpider5A, WpSpiderAmbush5A, false);
	PlaceTreeSpider(game, ambushSpider7A, WpSpiderAmbush7A, false);
	PlaceTreeSpider(game, ambushSpider5B, WpSpiderAmbush5B, false);
	PlaceTreeSpider(game, ambushSpider7B, WpSpiderAmbush7B, false);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpSpiderAmbushTrigger), 8);

	PlaceTreeSpider(game, treeSpider[0], WpSpiderInTree1, false);
	PlaceTreeSpider(game, treeSpider[1], WpSpiderInTree1 + 1, false);
	PlaceTreeSpider(game, treeSpider[2], WpSpiderInTree1 + 2, true);
}

// The orcs stand at their base from the opening on, and their deaths are watched from then, not
// just from the discovery cinematic. Each flag in discoveryOrcDead goes with the orc of the same
// index here.
void PlaceDiscoveryOrcs(BattleScriptInterface* game)
{
	for (unsigned int n = 0; n < OrcCount; ++n)
		game->UnitCreate(TypeOrc, OrcPlayer, discoveryOrc[n], Waypoint(WpCineDiscoveryOrc1 + n), false);
	for (unsigned int orc : discoveryOrc)
		game->RegisterUnitKilled(orc);
}

// Runs last in the opening because it needs the hero's id from PlayOpening; the cave and the place
// of power were looked up in Setup. The trap's inner trigger and the ambush trigger are registered
// elsewhere, together with the spiders they set off.
void RegisterMissionTriggers(BattleScriptInterface* game)
{
	game->RegisterEverythingDead(HumanPlayer);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpRangerTrap), 10);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpPursuit2), 5);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpSpiderHole), 20);
	game->RegisterObjectDestroyed(spiderCave);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpEndPrologue), 15);
	game->RegisterUnitKilled(hero);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpPlaceOfPower1), 10);
	game->UnitBattleGearRemoveBattleGear(hero, Enum_BattleGearType(19));
	game->UnitBattleGearRemoveBattleGear(hero, Enum_BattleGearType(6));
	game->RegisterNumUnitsLost(HumanPlayer, 1, BSE_OPERATORS(4), -1);
	// The price of a power becomes the threshold for the fate points hint. If the lookup gives
	// ScriptIdNone there is no usable price, and no trigger is registered.
	const unsigned int cost = game->UnitBattleGearGetPowerPurchaseCost(Enum_BattleGearType(0));
	if (cost != ScriptIdNone)
		game->RegisterTotalFatePoints(HumanPlayer, cost, BSE_OPERATORS(4));
	RegisterBattleGearHints(game, BattleGearMasterOrder, BattleGearMasterOrderCount);
	game->RegisterPlayerGainedPlaceOfPowerAtObject(HumanPlayer, placeOfPower);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpRandomSkarl1End), 10);
	game->RegisterCountdownGameTimer(TimerArcherHint, 30.0f);
	game->RegisterCountdownGameTimer(TimerHeroHint, 5.0f);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpTaverel1090), 5);
}

// The sequences the near-waypoint triggers start.

void SpringRangerTrap(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	for (unsigned int n = 0; n < EggSpiderCount; ++n)
	{
		// For indices 0 to 4 this picks the spider player, for 5 and 6 the creature's player. The
		// calls below ally that player with player 0, so the last two eggs are not enemies until
		// FreeRangers replaces them.
		const unsigned int player = n < GestatingEggCount ? SpiderPlayer : CreaturePlayer;
		game->UnitCreate(TypeSpider, player, eggSpider[n], Waypoint(WpSpiderTrapGestatingSpider1 + n), false);
		game->UnitSetSpiderInEggSac(eggSpider[n]);
	}
	game->SetAllianceOn(HumanPlayer, CreaturePlayer);
	game->SetAllianceOn(CreaturePlayer, HumanPlayer);
	game->ShareLOS(HumanPlayer, IdlePlayer, false);
	// Registered here and not with the other triggers, because its handler starts the first five
	// eggs and these have just been created.
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpSpiderTrapGestatingSpiderTrigger), 12);

	for (unsigned int n = 0; n < RangerCount; ++n)
		game->UnitCreate(TypeRanger, HumanPlayer, webbedRanger[n], Waypoint(WpCineSprungRanger1 + n), false);
	for (unsigned int ranger : webbedRanger)
		game->UnitSetRangerCaughtInWeb(ranger);
	// The rangers belong to player 0 but cannot be hurt while they hang in the webs. OnRangerFreed
	// lifts this for each one as it is cut down.
	for (unsigned int ranger : webbedRanger)
		game->UnitSetInvincible(ranger, true);
	for (unsigned int& spider : hatchling)
		game->UnitCreateWithScale(TypeHatchling, SpiderPlayer, spider, Waypoint(WpCineSprungRanger1), 0.25f, true);
	// The guard stands at the third ranger's place, slot 87, and faces the first. Its looped
	// animation is broken off either by the health event registered below or when the third ranger
	// is freed.
	game->UnitCreate(TypeSpider, SpiderPlayer, guardSpider, Waypoint(WpCineSprungRanger1 + 2), false);
	game->UnitFaceUnit(guardSpider, webbedRanger[0], true);
	game->UnitPlayAnimationLooped(guardSpider, AnimGuard, -1);
	game->RegisterUnitHealthBelowPercentage(guardSpider, 95.0f);

	PlayRangerTrapCinematic(game);
	FadeIntoPlay(game);
	// The rescue events are registered after the cinematic, so a ranger can be reported free only
	// once the player has control again.
	for (unsigned int ranger : webbedRanger)
		game->RegisterRangerFreedFromWeb(ranger);
	game->AddNewMainObjective(Text(ObjectiveRangers), true);
	game->SetObjectiveDescriptionID(Text(ObjectiveRangers), Text(957));
	game->RegisterCountdownGameTimer(TimerTrapHint, 7.0f);
	ArmResume(game);
}

// A spider sent to the trap's trigger and left free to move.
void LoosenSpider(BattleScriptInterface* game, unsigned int spider)
{
	game->UnitSetWaypoint(spider, Waypoint(WpSpiderTrapGestatingSpiderTrigger), true);
	game->UnitStandGround(spider, false, false);
}

// The scene is prepared, shown and then turned back into a fight, and the order matters.
// Neutrality goes on before the cinematic and comes off before the attack orders, since the
// spiders would otherwise be sent against a player they are neutral to.
void FreeRangers(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	game->SetPlayerNeutralOn(HumanPlayer, SpiderPlayer);
	game->SetPlayerNeutralOn(SpiderPlayer, HumanPlayer);
	game->UnitSetWaypoint(hero, Waypoint(WpCineSprungTaverel), false);
	for (unsigned int n = 0; n < ArcherCount; ++n)
		game->UnitSetWaypoint(archer[n], Waypoint(WpCineSprungElfArcher1 + n), false);
	for (unsigned int n = 0; n < RangerCount; ++n)
		game->UnitSetWaypoint(freedRanger[n], Waypoint(WpCineSprungRanger1 + n), true);
	for (unsigned int n = 0; n < GestatingEggCount; ++n)
	{
		// A spider still in its sac is left where it is; moving it would take the egg off its
		// place. The same test after the cinematic decides which of them die.
		if (!game->UnitIsUnitInEggSac(eggSpider[n]))
			LoosenSpider(game, eggSpider[n]);
	}
	LoosenSpider(game, guardSpider);

	PlayRangerRescueCinematic(game);
	game->SetPlayerNeutralOff(HumanPlayer, SpiderPlayer);
	game->SetPlayerNeutralOff(SpiderPlayer, HumanPlayer);
	game->GameCameraMoveToUnit(hero);
	// The creature's two eggs hatch as the spider player's.
	game->UnitDelete(eggSpider[5]);
	game->UnitDelete(eggSpider[6]);
	for (unsigned int n = 5; n < EggSpiderCount; ++n)
	{
		// The replacements go to the same egg places, slots 20 and 21, but belong to the spider
		// player. Their ids overwrite the deleted ones, so the attack loop below reaches the new
		// units.
		game->UnitCreate(TypeSpider, SpiderPlayer, eggSpider[n], Waypoint(WpSpiderTrapGestatingSpider1 + n), true);
		Animate(game, eggSpider[n], AnimHatch);
	}
	game->CinematicFadeInAfterCinematic(1.0f);

	// Eggs that have not hatched by now die in their sacs; the rest join the attack.
	for (unsigned int n = 0; n < GestatingEggCount; ++n)
	{
		if (game->UnitIsUnitInEggSac(eggSpider[n]))
			game->UnitSetHealth(eggSpider[n], 0);
	}
	for (unsigned int spider : eggSpider)
		game->UnitAttackPlayerUnit(spider, HumanPlayer, false);
	game->UnitAttackPlayerUnit(guardSpider, HumanPlayer, false);
	for (unsigned int spider : hatchling)
		game->UnitAttackPlayerUnit(spider, HumanPlayer, false);

	// The hero's line and the ranger hint both come seven seconds later, when the fight that
	// starts here has been under way for a while.
	game->RegisterCountdownGameTimer(TimerRescueLine, 7.0f);
	game->MarkObjectiveAsComplete(Text(ObjectiveRangers));
	game->RegisterCountdownGameTimer(TimerRangerHint, 7.0f);
	ArmResume(game);
}

void StartSecondPursuit(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	// A creature is made for each cinematic that shows it and deleted afterwards, so its id need
	// not be saved and it is not left standing in the woods during play.
	unsigned int creature = ScriptIdNone;
	game->UnitCreate(TypeCreature, CreaturePlayer, creature, Waypoint(WpCinePursuitSkeev), false);
	PlayPursuitCinematic(game, creature);
	game->UnitDelete(creature);
	// The cinematic makes the hollow tree's spider; only if that failed is it made here.
	if (hollowTreeSpider == ScriptIdNone)
	{
		game->UnitCreate(TypeSpider, SpiderPlayer, hollowTreeSpider, Waypoint(WpPrologueHollowTree), false);
		Move(game, hollowTreeSpider, WpPrologueHollowTreeDestination, true, false, false, false);
	}
	// Two further spiders come out of the same tree, 4 and 10 seconds into play. Both timers share
	// one case in OnTimer.
	game->RegisterCountdownGameTimer(TimerHollowTreeSpiderA, 4.0f);
	game->RegisterCountdownGameTimer(TimerHollowTreeSpiderB, 10.0f);

	// The game camera stays where the hero stood in the cinematic.
	float x = 0.0f;
	float y = 0.0f;
	float z = 0.0f;
	// GetWaypoint gives three coordinates, but the camera target takes two, so z is read just to
	// satisfy the call.
	game->GetWaypoint(Waypoint(WpCinePursuitTaverel), x, y, z);
	game->GameCameraSetTarget(x, y);
	game->CinematicFadeInAfterCinematic(1.0f);
	ArmResume(game);
}

// One spider attacks at once so that the player meets the danger without waiting for the
// generators. Each generator gets its target before it is started, so nothing it makes is without
// orders.
void OpenSpiderHole(BattleScriptInterface* game)
{
	unsigned int spider = ScriptIdNone;
	game->UnitCreate(TypeSpider, SpiderPlayer, spider, Waypoint(WpSpiderCaveSpawn1), false);
	game->UnitAttackPlayerUnit(spider, HumanPlayer, false);
	spiderGenerator[0] = game->UnitGeneratorCreate(Waypoint(WpSpiderCaveSpawn1), SpiderPlayer, TypeSpider, 0, 17.0f, 1, 1);
	spiderGenerator[1] = game->UnitGeneratorCreate(Waypoint(WpSpiderCaveSpawn2), SpiderPlayer, TypeSpider, 0, 40.0f, 1, 1);
	for (unsigned int generator : spiderGenerator)
		game->UnitGeneratorSetModeAttackPlayer(generator, HumanPlayer, true, false);
	for (unsigned int generator : spiderGenerator)
		game->UnitGeneratorStart(generator);
	game->RegisterCountdownGameTimer(TimerHoleHint, 3.0f);
}

// Called when the cave is destroyed and again when the discovery starts, in whichever order these
// happen. Clearing the id makes a second call do nothing, and the same test covers a player who
// never came near the hole.
void StopSpiderCave(BattleScriptInterface* game)
{
	for (unsigned int& generator : spiderGenerator)
	{
		if (generator == ScriptIdNone)
			continue;
		game->UnitGeneratorStop(generator);
		game->UnitGeneratorDelete(generator);
		generator = ScriptIdNone;
	}
}

void ShowTracks(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	PlayTracksCinematic(game);
	FadeIntoPlay(game);
	ArmResume(game);
}

void StartDiscovery(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	unsigned int creature = ScriptIdNone;
	game->UnitCreate(TypeCreature, CreaturePlayer, creature, Waypoint(WpCineDiscoverySkeev), false);
	// The generators are stopped before the spiders are deleted. The other way round, one of them
	// could still put out a new spider after the clearing.
	StopSpiderCave(game);
	game->DeleteAllUnitsForPlayer(SpiderPlayer);
	PlayDiscoveryCinematic(game, creature);
	game->UnitDelete(creature);
	// Gives the orcs known starting places for the fight, wherever their walk in the cinematic had
	// brought them. The attack orders follow in a second loop, when all three stand in place.
	for (unsigned int n = 0; n < OrcCount; ++n)
		game->UnitSetWaypoint(discoveryOrc[n], Waypoint(WpCineDiscoveryOrc1Dest + n), false);
	for (unsigned int orc : discoveryOrc)
		game->UnitAttackPlayerUnit(orc, HumanPlayer, false);
	FadeIntoPlay(game);
	game->AddNewMainObjective(Text(ObjectiveOrcs), false);
	game->SetObjectiveDescriptionID(Text(ObjectiveOrcs), Text(955));
	pendingObjective = ObjectiveOrcs;
	ArmResume(game);
}

// Spreads the attack at the temple over twenty seconds: the first egg and the first tree spider at
// once, the second egg after 10, the second tree spider after 15 and the third egg after 20. The
// first egg needs no later order, so its id stays local.
void HatchTempleEggs(BattleScriptInterface* game)
{
	unsigned int egg = ScriptIdNone;
	game->UnitCreate(TypeSpider, SpiderPlayer, egg, Waypoint(WpPopGestatingSpider1), false);
	game->UnitSetSpiderInEggSac(egg);
	game->UnitStartSpiderGestating(egg);
	game->UnitCreate(TypeSpider, SpiderPlayer, templeEgg2, Waypoint(WpPopGestatingSpider1 + 1), false);
	game->UnitSetSpiderInEggSac(templeEgg2);
	game->UnitCreate(TypeSpider, SpiderPlayer, templeEgg3, Waypoint(WpPopGestatingSpider1 + 2), false);
	game->UnitSetSpiderInEggSac(templeEgg3);
	DropSpider(game, treeSpider[0]);
	game->RegisterCountdownGameTimer(TimerSecondTreeSpider, 15.0f);
	game->RegisterCountdownGameTimer(TimerSecondTempleEgg, 10.0f);
	game->RegisterCountdownGameTimer(TimerThirdTempleEgg, 20.0f);
}

// Two spiders drop at once, 7B follows after 8 seconds and 5A after 15. They come in this order
// and not in that of their names.
void SpringAmbush(BattleScriptInterface* game)
{
	DropSpider(game, ambushSpider5B);
	DropSpider(game, ambushSpider7A);
	game->RegisterCountdownGameTimer(TimerAmbush7B, 8.0f);
	game->RegisterCountdownGameTimer(TimerAmbush5A, 15.0f);
}

// Endings: the first to begin is the only one.

void PlayDefeat(BattleScriptInterface* game)
{
	// Saving and loading are off while the narrator speaks, so no game can be saved between the
	// defeat and EndGame. They are switched on again once the end has been declared.
	game->EnableSaveLoad(false);
	Line(game, NarratorActor, 1100);
	game->EndGame(false);
	game->EnableSaveLoad(true);
}

// The hero's death and the loss of the last unit can be reported for the same blow.
// TakeMissionEnding lets the first of the two through, so the narrator's line is not played twice.
void MissionDefeat(BattleScriptInterface* game)
{
	if (TakeMissionEnding())
		PlayDefeat(game);
}

void LoseHero(BattleScriptInterface* game)
{
	if (!TakeMissionEnding())
		return;
	// The camera goes to the hero and the ground around him is revealed before the defeat is
	// announced, so the player can see where he fell.
	game->GameCameraScrollToUnit(hero, 0.0f);
	float x = 0.0f;
	float y = 0.0f;
	game->UnitGetPosition(hero, x, y);
	game->PlayerRevealLOSAtPosition(HumanPlayer, x, y, 0.0f, 30, true);
	game->AddHintText(Text(1310));
	PlayDefeat(game);
}

void FinishPrologue(BattleScriptInterface* game)
{
	game->WaitGameTime(3.0f);
	// Checked after the three seconds, because the hero can still die during them. The test for
	// life comes first and cuts the condition short: with a dead hero the ending is not taken here
	// and stays free for LoseHero.
	if (!game->UnitIsUnitAlive(hero) || !TakeMissionEnding())
		return;
	game->CinematicFadeOutBeforeCinematic(1.0f);
	game->DeleteAllUnitsForPlayer(SpiderPlayer);
	// Hero, archers and freed rangers go to their discovery places before the cinematic frames
	// them there, since the fight with the orcs has scattered them.
	game->UnitSetWaypoint(hero, Waypoint(WpCineDiscoveryTaverel), false);
	for (unsigned int n = 0; n < ArcherCount; ++n)
		game->UnitSetWaypoint(archer[n], Waypoint(WpCineDiscoveryElfArcher1 + n), false);
	for (unsigned int n = 0; n < RangerCount; ++n)
		game->UnitSetWaypoint(freedRanger[n], Waypoint(WpCineDiscoveryRanger1 + n), false);
	PlayEndCinematic(game);
	game->CinematicEndGame(true);
}

// Event handlers.

void OnTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	case TimerOpening:
		// These four calls depend on their order. The cinematic is over before the ambushes and
		// orcs are placed, and the triggers come last because they refer to units made above.
		PlayOpening(game);
		PlaceSpiderAmbushes(game);
		PlaceDiscoveryOrcs(game);
		RegisterMissionTriggers(game);
		break;
	case TimerSecondTreeSpider:
		DropSpider(game, treeSpider[1]);
		break;
	case TimerHollowTreeSpiderA:
	case TimerHollowTreeSpiderB:
	{
		// The id is dropped when the case ends. The spider gets its walking order here and needs
		// no other from the script.
		unsigned int spider = ScriptIdNone;
		game->UnitCreate(TypeSpider, SpiderPlayer, spider, Waypoint(WpPrologueHollowTree), false);
		Move(game, spider, WpPrologueHollowTreeDestination, true, false, false, false);
		break;
	}
	case TimerRescueLine:
		// Played without waiting, so this event returns at once and the fight goes on under the
		// hero's words.
		MeasuredLine(game, HeroActor, 1150);
		break;
	case TimerArcherHint:
		game->AddNewUnitHint(Enum_UnitType(TypeArcher));
		break;
	case TimerFatePointsHint:
		game->AddHintText(Text(882));
		break;
	case TimerTrapHint:
		game->AddHintText(Text(883));
		break;
	case TimerCaveHint:
		game->AddHintText(Text(884));
		break;
	case TimerHoleHint:
		game->AddHintText(Text(962));
		break;
	case TimerTempleLine:
		MeasuredLine(game, HeroActor, 1260);
		break;
	case TimerRangerHint:
		game->AddNewUnitHint(Enum_UnitType(TypeRanger));
		break;
	case TimerSecondTempleEgg:
		game->UnitStartSpiderGestating(templeEgg2);
		break;
	case TimerThirdTempleEgg:
		game->UnitStartSpiderGestating(templeEgg3);
		break;
	case TimerAmbush7B:
		DropSpider(game, ambushSpider7B);
		break;
	case TimerAmbush5A:
		DropSpider(game, ambushSpider5A);
		break;
	case TimerResume:
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	// Started by Load and not by a step of the mission: a restored game gets its music back
	// shortly after loading.
	case TimerRestore:
		RestartMissionMusic(game, PlayingMusic);
		break;
	case TimerHeroHint:
		game->AddNewUnitHint(Enum_UnitType(TypeHero));
		break;
	default:
		break;
	}
}

// p2 against the watched waypoints in this order; the first match acts.
void OnPlayerNearWaypoint(BattleScriptInterface* game, unsigned int waypoint)
{
	// Waypoint ids are known only at run time, so this has to be a chain of comparisons and not a
	// switch over slots.
	if (waypoint == Waypoint(WpRangerTrap))
		SpringRangerTrap(game);
	else if (waypoint == Waypoint(WpPursuit2))
		StartSecondPursuit(game);
	else if (waypoint == Waypoint(WpSpiderHole))
		OpenSpiderHole(game);
	else if (waypoint == Waypoint(WpEndPrologue))
		StartDiscovery(game);
	else if (waypoint == Waypoint(WpPlaceOfPower1))
		HatchTempleEggs(game);
	else if (waypoint == Waypoint(WpRandomSkarl1End))
		ShowTracks(game);
	else if (waypoint == Waypoint(WpSpiderTrapGestatingSpiderTrigger))
	{
		// Starts the first five eggs. The two that belong to the creature's player are left out,
		// as the rescue cinematic starts those itself.
		for (unsigned int n = 0; n < GestatingEggCount; ++n)
			game->UnitStartSpiderGestating(eggSpider[n]);
	}
	else if (waypoint == Waypoint(WpSpiderAmbushTrigger))
		SpringAmbush(game);
	else if (waypoint == Waypoint(WpTaverel1090))
		MeasuredLine(game, HeroActor, 1090);
}

// An orc of the discovery killed. Only the report that completes the three starts the ending,
// so a repeated report cannot play it twice.
void OnUnitKilled(BattleScriptInterface* game, unsigned int unit)
{
	for (unsigned int n = 0; n < OrcCount; ++n)
	{
		if (unit != discoveryOrc[n])
			continue;
		// The state before and after setting the flag is compared. With flags 1, 0, 1 a report of
		// the second orc changes the result from false to true and starts the ending; the same
		// report again finds it already true.
		const bool wasFinished = AllSet(discoveryOrcDead);
		discoveryOrcDead[n] = 1;
		if (!wasFinished && AllSet(discoveryOrcDead))
			FinishPrologue(game);
		return;
	}
	// Reached when the dead unit is none of the three orcs. The hero is tested for here; other
	// units get no reaction from this handler.
	if (unit == hero)
		LoseHero(game);
}

// A ranger cut out of its web joins the band. The third one freed, and only that report, runs
// the rescue.
void OnRangerFreed(BattleScriptInterface* game, unsigned int unit)
{
	for (unsigned int n = 0; n < RangerCount; ++n)
	{
		if (unit != webbedRanger[n])
			continue;
		const bool wasFinished = AllSet(rangerFreed);
		rangerFreed[n] = 1;
		// From now on the ranger can be hurt like the rest of the band, and its id in freedRanger
		// marks it as one that later sequences may place and frame.
		game->UnitSetInvincible(webbedRanger[n], false);
		freedRanger[n] = webbedRanger[n];
		// Index 2 is the ranger in the third web, where the guard stands, not the third one to be
		// freed. Cutting that one down ends the guard's looped animation even if the guard has not
		// been hurt.
		if (n == 2)
			Animate(game, guardSpider, AnimAttention);
		if (!wasFinished && AllSet(rangerFreed))
			FreeRangers(game);
		return;
	}
}

// Each element of an array is a field of its own in the block.
template <typename Block, typename T, unsigned int N>
void EachValue(Block& block, T (&fields)[N])
{
	// The length comes from the array's type, so changing one of the counts above also changes how
	// many values are saved and moves the fields that follow.
	for (T& field : fields)
		block.Value(field);
}

// One walk serves both saving and loading, which keeps the two in the same order. Fields are known
// by position alone: inserting, removing or reordering one makes earlier saves read into the wrong
// variables.
void SaveOrLoadFields(auto& block)
{
	EachValue(block, cinematicSoundLevels.level);
	block.Value(hero);
	EachValue(block, archer);
	EachValue(block, introSpider);
	EachValue(block, freedRanger);
	EachValue(block, webbedRanger);
	block.Value(hollowTreeSpider);
	block.Value(ambushSpider5A);
	block.Value(ambushSpider5B);
	block.Value(ambushSpider5C);
	block.Value(ambushSpider7A);
	block.Value(ambushSpider7B);
	block.Value(ambushSpider7C);
	EachValue(block, eggSpider);
	EachValue(block, treeSpider);
	block.Value(spiderCave);
	EachValue(block, discoveryOrc);
	// Passed through on both save and load so that the flags and ids after them keep their
	// positions in the block.
	EachValue(block, reservedWords);
	EachValue(block, discoveryOrcDead);
	EachValue(block, rangerFreed);
	EachValue(block, spiderGenerator);
	block.Value(templeEgg2);
	block.Value(templeEgg3);
	block.Value(placeOfPower);
	block.Value(pendingObjective);
	EachValue(block, hatchling);
	block.Value(guardSpider);
}

} // namespace

// Prepares the world and the relations between the players, then leaves the rest to the start
// timer. No unit is created here; that begins when the timer event reaches PlayOpening.
void Setup(BattleScriptInterface* game)
{
	// The mission decides its own ending through MissionDefeat, LoseHero and FinishPrologue, so
	// the engine's own check is turned off.
	game->EnableCheckForEndGame(false);
	for (unsigned int player : {OrcPlayer, BystanderPlayer, SpiderPlayer, IdlePlayer})
	{
		game->EnableAIBuilding(player, false);
		game->EnableAIFighting(player, false);
		game->EnableAITraining(player, false);
		game->EnableAIHarvesting(player, false);
		game->EnableAIFreeUnitDefense(player, false);
	}
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	// Has to come before the camera is aimed near the end of this function, since that reads a
	// waypoint from the table.
	ResolveMissionWaypoints(game);
	ResetMissionState();
	LoadMissionActors(game);
	for (unsigned int type : {48u, 4u, 15u, 16u, 12u, 11u})
		game->UnitSetTypeEnabled(type, false);
	game->EnableSky();
	game->SetSkyTexture(1547, 1547);

	unsigned int keep = ScriptIdNone;
	// The keep is looked up just to be removed, so its id stays local. The cave and the temple are
	// kept in globals because later events are compared with them.
	game->GetObjectID(L_String("PLAYER_KEEP_1"), keep);
	game->BuildingDeleteBuilding(keep);
	game->GetObjectID(L_String("SPIDER_CAVE"), spiderCave);
	game->GetObjectID(L_String("PLACE_OF_POWER_ELVEN_TEMPLE"), placeOfPower);

	struct Pair
	{
		unsigned int a, b;
	};
	// Each pair is allied in both directions, since one call covers one direction. The list joins
	// the orcs, the spiders and the bystanders, so the creatures hunting the band do not fight
	// among themselves.
	for (const Pair& pair : {Pair{1, 3}, Pair{2, 3}, Pair{3, 6}, Pair{1, 2}, Pair{1, 4}, Pair{2, 4}})
	{
		game->SetAllianceOn(pair.a, pair.b);
		game->SetAllianceOn(pair.b, pair.a);
	}
	// Ends the alliance of player 0 with both of these players. The bystanders are then made
	// neutral to player 0 by the next calls, while player 6 gets no such setting.
	for (unsigned int player : {IdlePlayer, BystanderPlayer})
	{
		game->SetAllianceOff(HumanPlayer, player);
		game->SetAllianceOff(player, HumanPlayer);
	}
	game->SetPlayerNeutralOn(BystanderPlayer, HumanPlayer);
	game->SetPlayerNeutralOn(HumanPlayer, BystanderPlayer);
	game->SetAllianceOn(BystanderPlayer, IdlePlayer);
	game->SetAllianceOn(IdlePlayer, BystanderPlayer);
	// The creature is made neutral to player 0 as well as to his enemies, so that it is not fought
	// over in the scenes where it appears. SpringRangerTrap later turns the relation with player 0
	// into an alliance.
	for (unsigned int player : {SpiderPlayer, OrcPlayer, BystanderPlayer, HumanPlayer})
	{
		game->SetPlayerNeutralOn(CreaturePlayer, player);
		game->SetPlayerNeutralOn(player, CreaturePlayer);
	}

	game->ResourceSetFood(HumanPlayer, 500);
	game->ResourceSetOre(HumanPlayer, 250);
	game->ResourceSetFood(BystanderPlayer, 400);
	game->ResourceSetOre(BystanderPlayer, 200);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	// The opening starts from this timer, after Setup has returned, and not from a direct call.
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->SetPlayerTechLevel(HumanPlayer, 2);

	float x = 0.0f;
	float y = 0.0f;
	float z = 0.0f;
	// Aims the camera at the hero's place after the intro, although he does not exist yet. A
	// waypoint is used because there is no unit to follow.
	game->GetWaypoint(Waypoint(WpCineIntroTaverelDest), x, y, z);
	game->GameCameraSetTarget(x, y);

	game->EnableShroud(true);
	game->PlayerSetNameAsProfileName(HumanPlayer);
	game->PlayerSetName(OrcPlayer, Text(1066));
	game->PlayerSetName(SpiderPlayer, Text(1065));
	// Of players 0 to 6 this leaves 0, 1 and 3 in the report: the human player and the two enemies
	// that are given names just above.
	for (unsigned int player : {2u, 6u, 4u, 5u})
		game->PlayerOmitPlayerFromScoreReport(player);
}

// The meaning of p1 depends on the event: a timer number, a unit, an object or a player. Events
// about a player are therefore checked against player 0 first, and p2 then holds the waypoint,
// gear or place concerned.
void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		OnTimer(game, p1);
		break;
	case BSE_UNIT_KILLED:
		OnUnitKilled(game, p1);
		break;
	case BSE_UNIT_HEALTH_BELOW_PERCENTAGE:
		// The registration asked for 95 per cent, so a light wound is enough to bring the guard
		// out of its looped animation.
		if (p1 == guardSpider)
			Animate(game, guardSpider, AnimAttention);
		break;
	case BSE_EVERYTHING_DEAD:
		if (p1 == HumanPlayer)
			MissionDefeat(game);
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		if (p1 == HumanPlayer)
			OnPlayerNearWaypoint(game, p2);
		break;
	case BSE_NUM_UNITS_LOST:
		// The unit lost may be the hero himself, and he speaks both lines, so nothing is said
		// unless he is alive.
		if (p1 == HumanPlayer && game->UnitIsUnitAlive(hero))
		{
			Line(game, HeroActor, 1250);
			Line(game, HeroActor, 1255);
		}
		break;
	case BSE_OBJECT_DESTROYED:
		if (p1 == spiderCave)
		{
			// Stopping the generators here is the player's reward for destroying the cave: no
			// further spiders come from it. The hint follows eight seconds later.
			StopSpiderCave(game);
			game->RegisterCountdownGameTimer(TimerCaveHint, 8.0f);
		}
		break;
	case BSE_RANGER_FREED_FROM_WEB:
		OnRangerFreed(game, p1);
		break;
	case BSE_PLAYER_GAINED_PLACE_OF_POWER_AT_OBJECT:
		// Both ids are checked, so gaining some other place of power does not set off the hero's
		// line about the temple.
		if (p1 == HumanPlayer && p2 == placeOfPower)
			game->RegisterCountdownGameTimer(TimerTempleLine, 3.0f);
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		if (p1 == HumanPlayer)
			game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	case BSE_TOTAL_FATE_POINTS:
		if (p1 == HumanPlayer)
			game->RegisterCountdownGameTimer(TimerFatePointsHint, 3.0f);
		break;
	default:
		break;
	}
}

// Gets the same field walk that Load passes to ReadScriptState, so the saved order and the
// restored order come from one list.
MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	// On a failed read the function leaves before calling the game, so no actors are loaded and no
	// timer is started on top of a state that was not restored.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	// The waypoint table and the dialogue actors are not in the saved state and are set up again,
	// as in Setup. The mission state is not reset here, and no trigger is registered again except
	// the restore timer.
	ResolveMissionWaypoints(game);
	LoadMissionActors(game);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
