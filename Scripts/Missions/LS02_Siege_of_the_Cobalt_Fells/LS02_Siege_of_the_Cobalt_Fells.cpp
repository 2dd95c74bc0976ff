// Light-side mission 2: the siege of a dwarf hold. The hero clears the first orc expansion, raises
// a town, wins an abandoned catapult and holds it against siege parties while his workers build
// it up; the finished catapult breaks the choke point, and the fall of the six buildings of the
// main orc base plays the finale. The orcs rebuild their choke posts and towers with builders,
// attack waves come and withdraw, a bear and a lost dwarf may join. Losing the catapult or the
// hero, or every worker with no way to train one, loses the mission.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_Color.h"
#include "L_FixedString.h"
#include "L_Random.h"
#include "L_String.h"
#include "PlatformTime.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace
{

// Both Setup and Load pass this to DeclareCampaignMission, so a restored game declares the same
// mission as a fresh one.
constexpr int MissionType = 5;
// Actor numbers are for the dialogue calls and are counted apart from the unit types below: 38 is
// a speaker in TimedLine but the worker type in UnitCreate, and the hero speaks as actor 14 while
// his unit is type 15.
constexpr unsigned int HeroActor = 14;
constexpr unsigned int BearActor = 24;
constexpr unsigned int NarratorActor = 23;
constexpr unsigned int DwarfActor = 38;
// The track that comes back after an interruption: the opening queues it behind its own track, and
// timers 18 and 19 hand it to the calls that resume play after a cinematic and after a load.
constexpr int PlayingMusic = 9;

// The players: the human, the orc host the script drives, the neutral owner of the catapult,
// the attacking host of every war party, and the two orc expansions.
constexpr unsigned int Human = 0;
// The only player whose hovel is looked up when a post builder or tower builder has to be
// recruited, so the rebuilding of choke posts and towers depends on this player still owning one.
constexpr unsigned int Orcs = 1;
constexpr unsigned int Neutral = 2;
constexpr unsigned int IntroDwarves = 3;
constexpr unsigned int Attackers = 4;
constexpr unsigned int FirstExpansion = 5;
constexpr unsigned int SecondExpansion = 6;

// A number given to RegisterCountdownGameTimer comes back as p1 of BSE_COUNTDOWN_GAME_TIMER and is
// dispatched in OnCountdownGameTimer. The values must stay distinct from one another and from
// StartTimer, which Setup arms. Some timers exist only to chain steps without blocking: 11 arms
// 12, and 2, 3 and 21 follow one another after spoken lines.
enum TimerId : unsigned int
{
	TimerOpening = StartTimer,
	TimerWorkers = 1,
	TimerLine1140 = 2,
	TimerLine1150 = 3,
	TimerCluelessDwarf = 4,
	TimerFirstWave = 5,
	TimerSecondWave = 6,
	TimerThirdWave = 7,
	TimerReplacePostBuilder = 8,
	TimerTowerRebuild = 9,
	TimerTowerRebuildToo = 10, // shares timer 9's step; nothing arms it
	TimerHintDelay = 11,
	TimerHint880 = 12,
	TimerRandomSiegeParty = 13,
	TimerHint1044 = 14,
	TimerGearHint27 = 15, // nothing arms it
	TimerGearHint45 = 16,
	TimerChargeParty = 17,
	TimerResume = 18,
	TimerRestore = 19,
	TimerDwarfSecondLine = 20,
	TimerCatapultStage = 21,
	TimerHighlight858 = 22,
	TimerCaptureObjective = 23,
};

enum UnitType : unsigned int
{
	TypeOrcSwordsman = 8,
	TypeAxeDwarf = 9,
	TypeHero = 15,
	TypeOrcArcher = 21,
	TypeOrc = 22,
	TypeWorker = 38,
	TypeTowerBuilder = 40,
	TypeGarrison = 49,
	TypePostBuilder = 50,
	TypeRaider = 51,
	TypeBear = 55,
};

enum BuildingType : unsigned int
{
	BuildingPost = 1,
	BuildingTower = 7,
	// While player 1 owns one of these, lost builders can be replaced. Without it a living post
	// builder can still be given work, but no new one is made.
	BuildingHovel = 12,
	BuildingCatapult = 39,
};

// The world's script waypoints, one slot each, looked up in this order.
enum WaypointSlot : unsigned int
{
	SkipTower1,
	SkipTower2,
	SkipCamp1,
	SkipCamp2,
	SkipCamp3,
	SkipCamp4,
	SkipHall,
	SkipMill,
	SkipKeep,
	SkipFoundry,
	SkipForge,
	SkipETower1,
	SkipETower2,
	SkipETower3,
	SkipPost1,
	// The jump of six leaves slots 15 to 19 for posts 2 to 6, which have no enumerators of their
	// own and are reached as SkipPost1 + i.
	SkipMound1 = SkipPost1 + 6,
	SkipMound2,
	SkipStronghold,
	SkipArsenal,
	SkipSlaughterhouse,
	SkipHovel,
	WpIntroDorrak,
	WpWorkerSpawn,
	WpIntroAxe1,
	// Slots 28 to 33 belong to the six axe dwarves of the opening, reached as WpIntroAxe1 + i. The
	// names table must list six entries here to stay in step.
	WpIntroDwarves = WpIntroAxe1 + 6,
	WpIntroOrc,
	WpCatapult,
	WpCatapultAttackDest,
	WpExpansion1,
	WpExpansion2,
	WpSecretUrseling,
	WpBear,
	WpCluelessDwarfSpawn,
	WpReinforcementSpawn,
	WpWarpostTower1,
	// Slot 45 is the second war post, reached as WpWarpostTower1 + post with post 0 or 1.
	WpChokeTower1 = WpWarpostTower1 + 2,
	// Slots 46 to 49 are the four choke towers, reached as WpChokeTower1 + tower.
	ChokeDefendPoint = WpChokeTower1 + 4,
	WpChokeShot,
	WpFinaleTower,
	WpEndCineOrcs,
	WpEndCineOrcs1,
	WpBearSpawn,
	ChokeDefendPoint1,
	WaypointCount
};
// Catches a slot added to or removed from the enum without a look at the names table. A table that
// is too short would still compile, with null names in its last entries, so this number and the
// table have to be changed together.
static_assert(WaypointCount == 57);

struct WaypointName
{
	const char* name;
	bool returningForm; // looked up with the form of GetMapWaypointID that returns the id
};
// The position of a name is its slot number, for example index 14 is SKIP_POST_1 and SkipPost1 is
// 14. Swapping two rows compiles but silently moves whatever is built or sent there.
const WaypointName WaypointNames[WaypointCount] = {{"SKIP_TOWER_1", false}, {"SKIP_TOWER_2", false},
	{"SKIP_CAMP_1", false}, {"SKIP_CAMP_2", false}, {"SKIP_CAMP_3", false}, {"SKIP_CAMP_4", false},
	{"SKIP_HALL", false}, {"SKIP_MILL", false}, {"SKIP_KEEP", false}, {"SKIP_FOUNDRY", false}, {"SKIP_FORGE", false},
	{"SKIP_E_TOWER_1", false}, {"SKIP_E_TOWER_2", false}, {"SKIP_E_TOWER_3", false}, {"SKIP_POST_1", false},
	{"SKIP_POST_2", false}, {"SKIP_POST_3", false}, {"SKIP_POST_4", false}, {"SKIP_POST_5", false},
	{"SKIP_POST_6", false}, {"SKIP_MOUND_1", false}, {"SKIP_MOUND_2", false}, {"SKIP_STRONGHOLD", false},
	{"SKIP_ARSENAL", false}, {"SKIP_SLAUGHTERHOUSE", false}, {"SKIP_HOVEL", false}, {"WP_INTRO_DORRAK", false},
	{"WP_WORKER_SPAWN", false}, {"WP_INTRO_D_AXE_1", false}, {"WP_INTRO_D_AXE_2", false},
	{"WP_INTRO_D_AXE_3", false}, {"WP_INTRO_D_AXE_4", false}, {"WP_INTRO_D_AXE_5", false},
	{"WP_INTRO_D_AXE_6", false}, {"WP_INTRO_DWARVES", false}, {"WP_INTRO_ORC", false}, {"WP_CATAPULT", true},
	{"WP_CATAPULT_ATTACK_DEST", false}, {"WP_EXPANSION_1", true}, {"WP_EXPANSION_2", true},
	{"WP_SECRET_1_URSELING", false}, {"WP_BEAR", false}, {"WP_EVENT_10_CLUELESS_DWARF_SPAWN", true},
	{"WP_REINFORCEMENT_SPAWN", true}, {"WP_WARPOST_TOWER_1", false}, {"WP_WARPOST_TOWER_2", false},
	{"WP_CHOKE_TOWER_1", false}, {"WP_CHOKE_TOWER_2", false}, {"WP_CHOKE_TOWER_3", false},
	{"WP_CHOKE_TOWER_4", false}, {"CHOKE_DEFEND_POINT", false}, {"WP_CHOKE_SHOT", false},
	{"WP_FINALE_TOWER", false}, {"WP_END_CINE_ORCS", false}, {"WP_END_CINE_ORCS_1", false},
	{"WP_BEAR_SPAWN", true}, {"CHOKE_DEFEND_POINT_1", true}};
// Filled by ResolveWaypoints and read through Waypoint. It is not part of the saved block, so Load
// has to resolve it again before anything asks for a waypoint.
unsigned int waypointTable[WaypointCount];

// Camera names, built when the plug-in is loaded.
const L_FixedString<255> CameraIntroDorrak("CINE_FIXED_INTRO_DORRAK");
const L_FixedString<255> CameraDwarvenCastle("CINE_FIXED_DWARVEN_CASTLE");
const L_FixedString<255> CameraDwarvenCastle2("CINE_FIXED_DWARVEN_CASTLE_2");
const L_FixedString<255> CameraOrcEncampment("CINE_FIXED_ORC_ENCAMPMENT");
const L_FixedString<255> CameraDorrakLeft("CINE_FIXED_DORRAK_INTRO_LEFT");
const L_FixedString<255> CameraDorrakRight("CINE_FIXED_DORRAK_INTRO_RIGHT");
const L_FixedString<255> CameraOrcExpansion("CINE_FIXED_ORC_EXPANSION");
const L_FixedString<31> CameraUrseling("CINE_FIXED_URSELING");
const L_FixedString<255> CameraCatapult("CINE_FIXED_CATAPULT");
const L_FixedString<255> CameraChokePoint("CINE_FIXED_CHOKE_POINT");
const L_FixedString<255> CameraFinale("CINE_FIXED_FINALE");
const L_FixedString<255> PathOrcExpansion("CAM_PATH_ORC_EXPANSION");

// Every actor that speaks in the mission has to be in this list, because LoadMissionActors passes
// just these to the game, in Setup and again in Load.
const unsigned int DialogueActors[] = {HeroActor, BearActor, NarratorActor, DwarfActor};

constexpr unsigned int ObjectiveSiege = 743;
constexpr unsigned int ObjectiveExpansion = 855;
constexpr unsigned int ObjectiveType13 = 856;
constexpr unsigned int ObjectiveType22 = 857;
constexpr unsigned int ObjectiveCatapult = 858;
constexpr unsigned int ObjectiveCapture = 860;
constexpr unsigned int ObjectiveBuildCatapult = 861;
constexpr unsigned int ObjectiveBase = 745;

// There are two towers to a post: tower / 2 gives the covering post, so towers 0 and 1 need post
// 0, and towers 2 and 3 need post 1. Changing one of these counts without the other breaks that
// mapping, and it also changes the layout of the saved block.
constexpr unsigned int PostCount = 2;
constexpr unsigned int TowerCount = 4;
constexpr unsigned int BuilderCount = 4;
// The saved block holds all ten entries, although JumpToMissionSection fills only the first five.
constexpr unsigned int SkipWorkerCapacity = 10;
constexpr unsigned int BaseBuildingCount = 6;

// Drawn from only by the random siege parties; seeded in Setup, never saved.
L_Random missionRandom;

// MissionState, in the order Save writes it.
CinematicSoundLevels cinematicSoundLevels;
unsigned int skipWorkerIds[SkipWorkerCapacity];
unsigned int catapultId;
uint8_t reservedFlagA;
unsigned int firstSiegePartyId;
unsigned int heroId;
unsigned int cluelessDwarfId;
unsigned int bearId;
unsigned int reservedWordB;
// Indexed by the field column of the table in StartChokeDefences, not by the order of creation: 0
// and 2 produce archers, 1 and 3 orcs. PlayFinale stops all four.
unsigned int defendGenerator[4]; // DefendGenerator1 to 4
unsigned int wavePartyId;
uint8_t expansionTwoCleared;
uint8_t waveRetreatOrdered;
uint8_t waveRetreated;
unsigned int waveNumber;
unsigned int expansionTowerIds[2];
unsigned int orcBaseBuildingsLeft;
// Entries are set to -1 as the buildings fall, so ShowOrcBase can pass over them. The end of the
// mission is decided by orcBaseBuildingsLeft, not by this array.
unsigned int orcBaseIds[BaseBuildingCount]; // keep, mound 1, mound 2, slaughterhouse, hovel, arsenal
unsigned int postBuilderId;
unsigned int chokePostIds[PostCount];
// The index of the post most recently ordered, 0 or 1, not a building id. OnPostRebuilt compares
// it with the finished post to tell whether the builder has reached the end of his orders.
unsigned int postBuilderTarget;
// Passed on with each war post order: 0 for the first order after the builder was idle or
// replaced, 1 for a second one given while he is still at work.
uint8_t postBuilderQueued;
// Set while a watch for a new post near the site is registered, so that repeated orders for the
// same post do not register it twice. OnPostRebuilt clears it when the watch has fired.
uint8_t postWatchArmed[PostCount];
// Keeps RebuildLostPosts from ordering the same lost post again. It is cleared when the post
// stands, when the builder falls idle and when a lost builder is replaced.
uint8_t postRebuildStarted[PostCount];
unsigned int towerBuilderIds[BuilderCount];
unsigned int chokeTowerIds[TowerCount];
unsigned int towerQueueLength;
// Holds tower indexes 0 to 3 in the order in which the towers fell, not building ids. Free entries
// are -1, and the entries in use are packed at the front.
unsigned int towerQueue[TowerCount];
// Nonzero once a builder has an order and an idle watch. Further orders are then passed with the
// flag set, and no second idle watch is registered.
uint8_t towerBuilderBusy[BuilderCount];
// Set when ContinueTowerRebuild lays a new tower down and cleared by OnTowerCompleted.
uint8_t towerUnderConstruction[TowerCount];
// The facing each tower is rebuilt with, copied from InitialTowerAngles for a new game and read
// from the block for a restored one.
float chokeTowerAngles[TowerCount];
uint8_t reservedFlagC;
uint8_t catapultStageStarted;
uint8_t type13Built;
uint8_t type29Built;
uint8_t type22Built;
uint8_t catapultBuilt;
unsigned int finaleTowerId;
uint8_t catapultCaptured;
unsigned int preCatapultBoundary;
unsigned int postCatapultBoundary;
// The objective handed to ResumeAfterCinematic when timer 18 fires. A cinematic that brings a new
// main objective sets it before arming the timer, first 743 and later 745.
unsigned int pendingObjective;
// Of objectives 856 and 857, the one met second. It is held back until timer 21, so that it is
// marked after the spoken lines rather than during them.
unsigned int deferredObjective;
// Not saved: once the finale or a defeat has begun, every event is ignored.
uint8_t finaleStarted;
// Set as soon as a defeat is taken, before its lines are spoken or the game is ended, so that an
// event arriving meanwhile is dropped at the top of Event.
uint8_t gameOver;

const float InitialTowerAngles[TowerCount] = {34.0f, -21.0f, -12.25f, 12.99f};

unsigned int Waypoint(unsigned int slot)
{
	return waypointTable[slot];
}

// Whether an event's id names what a slot holds. A free slot (-1) is never a match, so an event
// about no unit cannot be taken for an empty builder or post slot.
bool Names(unsigned int id, unsigned int slot)
{
	return id != ScriptIdNone && id == slot;
}

// The slot holding the id, or count when none does.
unsigned int FindSlot(const unsigned int* ids, unsigned int count, unsigned int id)
{
	// The first match wins. A search for -1 runs to the end because Names rejects it, so the
	// result is count for an unknown id and for no id alike. Callers must compare with count
	// before they index.
	unsigned int slot = 0;
	while (slot < count && !Names(id, ids[slot]))
		++slot;
	return slot;
}

// The queue's length as it may be used to index it, whatever a loaded block said.
unsigned int QueueLength()
{
	return towerQueueLength < TowerCount ? towerQueueLength : TowerCount;
}

// Has to run before anything is placed or sent by slot. It does the same in Setup and in Load, and
// it asks the game by name each time instead of trusting ids from a saved block.
void ResolveWaypoints(BattleScriptInterface* game)
{
	for (unsigned int slot = 0; slot < WaypointCount; ++slot)
	{
		const L_String name(WaypointNames[slot].name);
		if (WaypointNames[slot].returningForm)
			waypointTable[slot] = game->GetMapWaypointID(name);
		else
			game->GetMapWaypointID(name, waypointTable[slot]);
	}
}

void LookUp(BattleScriptInterface* game, const char* name, unsigned int& id)
{
	game->GetObjectID(L_String(name), id);
}

// For a new game only. It resets slots to -1, finds the map's buildings by name and creates the
// catapult. Load must not call it: it would overwrite the ids just read and put a second catapult
// on the map.
void ResolveObjectIds(BattleScriptInterface* game)
{
	heroId = ScriptIdNone;
	for (unsigned int i = 0; i < TowerCount; ++i)
	{
		towerBuilderIds[i] = ScriptIdNone;
		towerQueue[i] = ScriptIdNone;
	}
	waveNumber = 0;
	postBuilderId = ScriptIdNone;
	cluelessDwarfId = ScriptIdNone;
	for (unsigned int& generator : defendGenerator)
		generator = ScriptIdNone;
	wavePartyId = ScriptIdNone;
	firstSiegePartyId = ScriptIdNone;
	reservedFlagC = 0;
	reservedFlagA = 0;
	catapultStageStarted = 0;
	// Counted down by OnBuildingsLost from six to zero, and zero plays the finale. The count has
	// to match the number of buildings registered in RegisterMissionEvents.
	orcBaseBuildingsLeft = BaseBuildingCount;
	const char* const baseNames[BaseBuildingCount] = {"MAIN_ORC_BASE_KEEP", "MAIN_ORC_BASE_MOUND_1",
		"MAIN_ORC_BASE_MOUND_2", "MAIN_ORC_BASE_SLAUGHTERHOUSE", "MAIN_ORC_BASE_HOVEL", "MAIN_ORC_BASE_ARSENAL"};
	for (unsigned int i = 0; i < BaseBuildingCount; ++i)
		LookUp(game, baseNames[i], orcBaseIds[i]);
	LookUp(game, "EXP_1_TOWER_1", expansionTowerIds[0]);
	LookUp(game, "EXP_1_TOWER_2", expansionTowerIds[1]);
	for (unsigned int i = 0; i < TowerCount; ++i)
		game->GetObjectID(NumberedScriptName("CHOKE_TOWER_", i + 1), chokeTowerIds[i]);
	LookUp(game, "CHOKE_POST_1", chokePostIds[0]);
	LookUp(game, "CHOKE_POST_2", chokePostIds[1]);
	std::memcpy(chokeTowerAngles, InitialTowerAngles, sizeof chokeTowerAngles);
	// Needs the waypoints resolved. The catapult starts with the neutral player and passes to the
	// human in CaptureCatapult. PlayFinale builds its replacement at the same waypoint and angle,
	// so the two stand alike.
	catapultId = game->BuildingCreateBuildingAtWaypoint(BuildingCatapult, Neutral, Waypoint(WpCatapult), 225.0f, false,
		true);
	finaleStarted = 0;
	gameOver = 0;
	catapultCaptured = 0;
	// Both boundaries are looked up once and kept in the saved block: Setup activates this one,
	// and the catapult stage switches to the other.
	preCatapultBoundary = game->GetCameraBoundaryID(L_String("PRE_CATAPULT"));
	postCatapultBoundary = game->GetCameraBoundaryID(L_String("POST_CATAPULT"));
	pendingObjective = ScriptIdNone;
}

void LoadMissionActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, sizeof DialogueActors / sizeof DialogueActors[0]);
}

// The script drives players 2, 1, 5 and 6 itself; the human trains type 38 as its worker.
// The six buildings of the main orc base come into sight; one already destroyed is gone.
void ShowOrcBase(BattleScriptInterface* game)
{
	// The ids must be current when this runs: after ResolveObjectIds in a new game, after the
	// block has been read in a restored one.
	for (unsigned int building : orcBaseIds)
		if (IsIssuedId(building))
			game->BuildingEnableLOS(building);
}

// Run by Setup and again by Load, because none of these switches is in the saved block. It reads
// catapultBuilt, so in Load it has to come after the fields have been read.
void SetUpPlayersAndTech(BattleScriptInterface* game)
{
	for (unsigned int player : {Neutral, Orcs, FirstExpansion, SecondExpansion})
	{
		game->EnableAIFreeUnitDefense(player, false);
		game->EnableAIFighting(player, false);
		game->EnableAIBuilding(player, false);
		game->EnableAIHarvesting(player, false);
		game->EnableAITraining(player, false);
	}
	// Player 4 gets only this switch. The war parties made by the script belong to it, while the
	// four players above are kept from acting by themselves.
	game->EnableAIFighting(Attackers, true);
	for (unsigned int type : {14u, 12u, 16u, 39u, 37u})
		game->UnitSetTypeEnabled(type, false);
	game->UnitSetTypeEnabled(TypeWorker, true);
	game->UnitSetTypeEnabled(TypeHero, false);
	for (unsigned int building : {13u, 29u})
	{
		// In both building types unit 39 makes way for the worker type at index 0. These are the
		// two building types CheckWorkerSupply counts when it decides whether workers can still be
		// trained.
		game->BuildingRemoveUnit(building, 39);
		game->BuildingAddUnitToIndex(building, TypeWorker, 0);
	}
	for (int building : {34, 24, 16})
		game->EnableBuildingTypeGood(building, false);
	for (int technique : {11, 2, 8, 12, 10})
		game->EnableTechnique(Enum_TechniqueType(technique), false);
	// The finished catapult has shown the base; a restored game shows it again.
	if (catapultBuilt)
		ShowOrcBase(game);
}

// Dialogue. A timed line's length comes back in milliseconds; a wait of p per cent of it is
// WaitSystemTime(length * p / 100000) seconds.
unsigned int TimedLine(BattleScriptInterface* game, unsigned int actor, unsigned int line, unsigned int ms = 2000,
	unsigned int unit = ScriptIdNone)
{
	// Returns at once with the length, unlike WaitingLine, which passes true for the third
	// argument. The caller must wait out the length itself, with WaitPart or a timer, or the next
	// line would start over this one.
	return game->DialoguePlayLine(actor, line, false, ms, unit, -1, -1, true);
}
void WaitingLine(BattleScriptInterface* game, unsigned int actor, unsigned int line, unsigned int ms = 2000,
	unsigned int unit = ScriptIdNone)
{
	game->DialoguePlayLine(actor, line, true, ms, unit, -1, -1, true);
}
void WaitPart(BattleScriptInterface* game, unsigned int length, unsigned int percent)
{
	// For a line of 4000 ms, 30 per cent gives 4000 * 30 / 100000 = 1.2 seconds. The product is
	// formed in double, so a long line cannot overflow an unsigned int. The parts of a line should
	// add up to 100 so that the line is heard to its end.
	game->WaitSystemTime(float(double(length) * double(percent) / 100000.0));
}
// A timer that follows a timed line: its length plus extra seconds.
void TimerAfterLine(BattleScriptInterface* game, unsigned int timer, unsigned int length, float extra)
{
	// For example a line of 3000 ms with 0.5 extra fires after 3.5 seconds. Unlike WaitPart this
	// does not hold the script up, so events are still handled while the line is spoken.
	game->RegisterCountdownGameTimer(timer, float(length) * 0.001f + extra);
}
void HeroAnimation(BattleScriptInterface* game, unsigned int animation)
{
	game->UnitPlayAnimationOnce(heroId, animation, -1);
}
// With the default of zero seconds the camera cuts to the waypoint; a positive value makes it
// glide there.
void CameraTo(BattleScriptInterface* game, const L_String& camera, float seconds = 0.0f)
{
	game->CameraMoveToCamWaypoint(camera, seconds, true, true);
}
void LeftPortraitIn(BattleScriptInterface* game, unsigned int actor, unsigned int unit, unsigned int delay)
{
	// The delay applies to the background fade alone; the unit fade always gets 0. Cinematics that
	// open with the portrait pass 2000 here, the opening passes 0.
	game->DialogueFadeLeftPortraitBackgroundToAlpha(250, 1.0f, false, delay);
	game->DialogueSetLeftPortraitActor(actor, unit);
	game->DialogueFadeLeftPortraitUnitToAlpha(500, 1.0f, false, 0);
}
void LeftPortraitOut(BattleScriptInterface* game)
{
	HideLeftPortrait(game, 500, 500);
}

// Each cinematic lowers the sound with its own levels; the opening builds its playlist afresh,
// the others put their track next on the playing list.
struct CinematicSound
{
	// The five levels that differ between cinematics. CinematicSoundAndMusic puts them in
	// positions 2, 3, 4, 6 and 7 of the list and keeps 3.0 and 1.0 fixed in positions 1 and 5.
	float a, b, c, d, e;
	int track;
	bool newPlaylist;
};
constexpr CinematicSound OpeningSound = {0.6f, 0.3f, 0.2f, 0.6f, 0.4f, 61, true};
constexpr CinematicSound BearSound = {0.6f, 0.4f, 0.2f, 0.8f, 0.4f, 57, false};
constexpr CinematicSound CatapultSound = {0.6f, 0.4f, 0.6f, 0.8f, 1.0f, 58, false};
constexpr CinematicSound RepelledSound = {0.6f, 0.4f, 0.2f, 0.8f, 0.4f, 59, false};
constexpr CinematicSound FinaleSound = {0.6f, 0.4f, 0.6f, 0.8f, 1.0f, 60, false};

void CinematicSoundAndMusic(BattleScriptInterface* game, const CinematicSound& sound)
{
	// The same cinematicSoundLevels go to ResumeAfterCinematic when timer 18 fires, and they are
	// the first field of the saved block, so a game saved between the two still has them.
	PrepareCinematicSound(game, cinematicSoundLevels, {3.0f, sound.a, sound.b, sound.c, 1.0f, sound.d, sound.e});
	if (sound.newPlaylist)
	{
		// The old list is dropped first, so the opening track plays and is followed by track 9.
		// Without the clear, the two would land behind whatever was already listed.
		game->MusicClearPlaylist();
		game->MusicAddToPlaylist(sound.track);
		game->MusicAddToPlaylist(PlayingMusic);
	}
	else
	{
		// The track has to be on the list before MusicSetPlaylistNext moves play on to it.
		game->MusicAddToPlaylist(sound.track);
		game->MusicSetPlaylistNext();
	}
	game->MusicStartMusic();
}

// Blocks in the waits between its steps. It needs the hero and the six axe dwarves already placed,
// because it follows, turns and animates them. Gestures are timed by splitting a line: at 30 and
// 70 per cent, the animation starts three tenths into the speech.
void PlayOpeningCinematic(BattleScriptInterface* game)
{
	game->CameraEnable();
	game->CameraFollowUnit(heroId, 0.0f);
	CameraTo(game, CameraIntroDorrak);
	CinematicSoundAndMusic(game, OpeningSound);
	game->CinematicBegin(1.0f, true);
	LeftPortraitIn(game, HeroActor, heroId, 0);
	game->WaitGameTime(1.0f);

	const unsigned int line1060 = TimedLine(game, HeroActor, 1060);
	WaitPart(game, line1060, 30);
	HeroAnimation(game, 7);
	WaitPart(game, line1060, 70);
	game->UnitEnableGlobalUnitDamage(true);
	game->WaitSystemTime(0.5f);

	CameraTo(game, CameraDwarvenCastle2);
	WaitingLine(game, HeroActor, 1065);
	// The glide lasts the first line's length less half a second, in seconds like every other
	// duration taken from a line, and never less than nothing.
	const float glide = float(line1060) * 0.001f - 0.5f;
	// A first line of 4200 ms gives 4.2 - 0.5 = 3.7 seconds. A line of 300 ms would give -0.2 and
	// is held at 0, which turns the glide into a cut.
	CameraTo(game, CameraDwarvenCastle, glide > 0.0f ? glide : 0.0f);
	CameraTo(game, CameraOrcEncampment, 4.0f);
	game->WaitSystemTime(0.5f);
	WaitingLine(game, HeroActor, 1070);
	game->WaitSystemTime(0.5f);

	CameraTo(game, CameraDorrakRight);
	game->WaitGameTime(0.25f);
	const unsigned int line1080 = TimedLine(game, HeroActor, 1080);
	WaitPart(game, line1080, 50);
	HeroAnimation(game, 22);
	WaitPart(game, line1080, 50);

	CameraTo(game, CameraDorrakLeft, 11.0f);
	game->UnitFaceWaypoint(heroId, Waypoint(WpIntroAxe1), true);
	game->WaitSystemTime(0.5f);

	const unsigned int line1090 = TimedLine(game, HeroActor, 1090);
	WaitPart(game, line1090, 30);
	HeroAnimation(game, 6);
	WaitPart(game, line1090, 40);
	HeroAnimation(game, 7);
	WaitPart(game, line1090, 30);

	game->UnitFaceWaypoint(heroId, Waypoint(WpIntroAxe1 + 1), true);
	game->WaitSystemTime(0.5f);
	HeroAnimation(game, 95);
	WaitingLine(game, HeroActor, 1100);
	game->WaitSystemTime(0.5f);

	game->UnitFaceWaypoint(heroId, Waypoint(WpIntroAxe1 + 2), true);
	const unsigned int line1110 = TimedLine(game, HeroActor, 1110);
	WaitPart(game, line1110, 34);
	HeroAnimation(game, 66);
	WaitPart(game, line1110, 66);
	game->WaitSystemTime(0.5f);

	const unsigned int line1115 = TimedLine(game, HeroActor, 1115);
	game->UnitFaceWaypoint(heroId, Waypoint(WpIntroAxe1 + 1), true);
	WaitPart(game, line1115, 34);
	HeroAnimation(game, 6);
	WaitPart(game, line1115, 66);
	game->WaitSystemTime(0.5f);

	const unsigned int line1120 = TimedLine(game, HeroActor, 1120);
	WaitPart(game, line1120, 34);
	HeroAnimation(game, 6);
	WaitPart(game, line1120, 66);
	game->WaitSystemTime(0.5f);

	CameraTo(game, CameraOrcExpansion);
	game->CameraFollowPath(PathOrcExpansion);
	game->WaitGameTime(0.75f);
	WaitingLine(game, HeroActor, 1125);
	game->WaitSystemTime(0.5f);
	game->UnitFaceWaypoint(heroId, Waypoint(WpIntroAxe1), true);
	WaitingLine(game, HeroActor, 1130);
	game->WaitGameTime(1.0f);

	LeftPortraitOut(game);
	game->CinematicEnd(1.0f);
}

unsigned int MakeUnit(BattleScriptInterface* game, unsigned int type, unsigned int player, unsigned int waypoint,
	bool flag)
{
	// Starts at -1, so a call that hands back no id is reported to the caller as no unit instead
	// of as a leftover number.
	unsigned int unit = ScriptIdNone;
	game->UnitCreate(type, player, unit, waypoint, flag);
	return unit;
}

// Objective 743 must be added before its children 855, 856 and 857, which are attached to it. 855
// is completed by SendWorkers; 856 and 857 are completed through OnNumBuildingsBuilt.
void AddOpeningObjectives(BattleScriptInterface* game)
{
	game->AddNewMainObjective(Enum_InterfaceTextIDType(1028), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(1028), Enum_InterfaceTextIDType(1029));
	game->MarkObjectiveAsPersistantUntilComplete(Enum_InterfaceTextIDType(1028), true);
	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveSiege), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveSiege), Enum_InterfaceTextIDType(744));
	game->AddNewChildObjective(Enum_InterfaceTextIDType(ObjectiveSiege), Enum_InterfaceTextIDType(ObjectiveExpansion),
		false);
	game->SetObjectiveType(Enum_InterfaceTextIDType(ObjectiveExpansion), Enum_PointOfInterestType(0));
	game->SetObjectiveWaypoint(Enum_InterfaceTextIDType(ObjectiveExpansion), Waypoint(WpExpansion1));
	game->AddNewChildObjective(Enum_InterfaceTextIDType(ObjectiveSiege), Enum_InterfaceTextIDType(ObjectiveType13), false);
	game->AddNewChildObjective(Enum_InterfaceTextIDType(ObjectiveSiege), Enum_InterfaceTextIDType(ObjectiveType22), false);
}

// Everything the scene shows is created behind the fade-out. The hero comes before the axe
// dwarves, because each of them is turned to face him. The extras are deleted after the scene,
// while the hero and the axe dwarves stay with the player. Timer 18 then picks up
// pendingObjective, so that has to be set by the time it fires.
void PlayOpening(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);

	// The scene's extras: three dwarves of player 3 and four orcs.
	unsigned int extras[7];
	extras[0] = MakeUnit(game, TypeOrcSwordsman, IntroDwarves, Waypoint(WpIntroDwarves), false);
	game->UnitSetHealth(extras[0], 10);
	for (unsigned int i = 1; i <= 2; ++i)
	{
		extras[i] = MakeUnit(game, TypeAxeDwarf, IntroDwarves, Waypoint(WpIntroDwarves), false);
		game->UnitSetHealth(extras[i], 20);
	}
	for (unsigned int i = 3; i < 7; ++i)
		extras[i] = MakeUnit(game, TypeOrc, Orcs, Waypoint(WpIntroOrc), false);

	// The hero does not exist until now, and heroId is -1 before this call. Anything that
	// registers a watch on him has to come later, as RegisterMissionEvents does.
	game->UnitCreate(TypeHero, Human, heroId, Waypoint(WpIntroDorrak), false);
	game->RegisterUnitKilled(heroId);
	game->UnitAddToGlobalHeroPortrait(heroId);
	game->PlayerPurchaseBattleGear(Human, Enum_BattleGearType(45), true);

	unsigned int axes[6];
	for (unsigned int i = 0; i < 6; ++i)
	{
		axes[i] = MakeUnit(game, TypeAxeDwarf, Human, Waypoint(WpIntroAxe1 + i), false);
		game->UnitFaceUnit(axes[i], heroId, false);
		game->UnitPlayAnimationLooped(axes[i], 35, 0);
	}

	// Two weakened units in each tower of the first expansion.
	for (unsigned int k = 0; k < 4; ++k)
	{
		const unsigned int unit = MakeUnit(game, TypeGarrison, FirstExpansion, Waypoint(WpExpansion1), true);
		game->UnitSetHealth(unit, 1);
		// k / 2 sends units 0 and 1 to the first tower, and units 2 and 3 to the second.
		game->UnitGarrisonBuilding(unit, expansionTowerIds[k / 2], false, false);
	}

	PlayOpeningCinematic(game);

	// A single play of the same animation replaces the endless loop set before the scene, which
	// would otherwise go on during play.
	for (unsigned int axe : axes)
		game->UnitPlayAnimationOnce(axe, 35, 0);
	for (unsigned int extra : extras)
		game->UnitDelete(extra);
	game->GameCameraScrollToUnit(heroId, 0.0f);
	game->CinematicFadeInAfterCinematic(1.0f);
	game->RegisterCountdownGameTimer(TimerHintDelay, 5.0f);
	AddOpeningObjectives(game);
	pendingObjective = ObjectiveSiege;
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
	game->RegisterCountdownGameTimer(TimerGearHint45, 1.2f);
}

// Four generators of player 1 hold the choke points; each choke tower gets four defenders.
void StartChokeDefences(BattleScriptInterface* game)
{
	// The field column keeps the place of each generator in the saved array, while the rows run in
	// order of creation. Row one, for instance, is created first but is stored in
	// defendGenerator[1].
	struct Generator
	{
		unsigned int field;
		unsigned int type;
		unsigned int a, b;
		WaypointSlot defends;
	};
	static const Generator Generators[] = {{1, TypeOrc, 4, 6, ChokeDefendPoint}, {3, TypeOrc, 4, 6, ChokeDefendPoint1},
		{0, TypeOrcArcher, 2, 4, ChokeDefendPoint}, {2, TypeOrcArcher, 2, 4, ChokeDefendPoint1}};
	for (const Generator& row : Generators)
	{
		unsigned int& generator = defendGenerator[row.field];
		// The id must be stored before the next two calls use it. It stays in the saved block, so
		// that PlayFinale can stop the generators even in a restored game.
		generator = game->UnitGeneratorCreate(Waypoint(WpReinforcementSpawn), Orcs, row.type, 0, 3.0f, row.a, row.b);
		game->UnitGeneratorSetModeDefendWaypoint(generator, Waypoint(row.defends), 10.0f, true, false);
		game->UnitGeneratorStart(generator);
	}
	for (unsigned int tower : chokeTowerIds)
	{
		for (int i = 0; i < 4; ++i)
		{
			const unsigned int unit = MakeUnit(game, TypeGarrison, Orcs, Waypoint(WpReinforcementSpawn), false);
			game->UnitGarrisonBuilding(unit, tower, true, false);
		}
	}
}

// Runs after PlayOpening, which creates the hero, and after ResolveObjectIds, which finds the
// buildings. The sight of the catapult is not registered here but in StartCatapultStage, so it
// cannot be captured before that stage begins.
void RegisterMissionEvents(BattleScriptInterface* game)
{
	for (unsigned int building : orcBaseIds)
		game->RegisterBuildingKilled(building);
	// Each of these reports once the human owns one such building; the type arrives as p2 and is
	// sorted out in OnNumBuildingsBuilt.
	for (int type : {13, 29, 22})
		game->RegisterNumBuildingsBuilt(Human, 1, type);
	game->RegisterUnitNearWaypoint(heroId, Waypoint(WpSecretUrseling), 10);
	game->RegisterAllBuildingsDead(FirstExpansion);
	game->RegisterAllBuildingsDead(SecondExpansion);
	for (unsigned int post : chokePostIds)
		game->RegisterBuildingKilled(post);
	for (unsigned int tower : chokeTowerIds)
		game->RegisterBuildingKilled(tower);
	// Starts the chain of repair thresholds: 20 is the first row in OnCatapultRepairThreshold, and
	// each row arms the next.
	game->RegisterBuildingHealthAbovePercentage(catapultId, 20.0f);
	game->RegisterBuildingKilled(catapultId);
	game->RegisterTotalFatePoints(Human, 2, BSE_OPERATORS(4));
	game->RegisterBattleGearLearned(Human, 27);
	game->RegisterTechniqueLearned(Human, 32);
}

// A war party of player 4 with its units, or -1 when the game made none.
unsigned int CreateSiegeParty(BattleScriptInterface* game, unsigned int count49, unsigned int count51,
	unsigned int count21, unsigned int count22)
{
	// The caller has to deploy the party and must test for -1 before doing so. The four counts
	// follow the unit type numbers 49, 51, 21 and 22, so 6, 2, 3, 3 makes fourteen units.
	unsigned int party = ScriptIdNone;
	game->CreateAssaultWarParty(Attackers, party);
	if (party == ScriptIdNone)
		return ScriptIdNone;
	const struct
	{
		unsigned int type, count;
	} members[] = {{TypeGarrison, count49}, {TypeRaider, count51}, {TypeOrcArcher, count21}, {TypeOrc, count22}};
	for (const auto& member : members)
	{
		for (unsigned int i = 0; i < member.count; ++i)
		{
			const unsigned int unit = MakeUnit(game, member.type, Attackers, Waypoint(WpReinforcementSpawn), true);
			game->AddUnitToWarParty(Attackers, party, unit);
		}
	}
	return party;
}

void JoinParty(BattleScriptInterface* game, unsigned int party, unsigned int type, unsigned int count)
{
	// Does not check the party; callers return or branch on -1 first, since otherwise units would
	// be made that belong to no party. A count of zero adds nothing.
	for (unsigned int i = 0; i < count; ++i)
	{
		const unsigned int unit = MakeUnit(game, type, Attackers, Waypoint(WpReinforcementSpawn), true);
		game->AddUnitToWarParty(Attackers, party, unit);
	}
}

// First step of the wave cycle. When the party's health falls to the registered level it is
// ordered home, and on arrival OnWarPartyCompletedOrder deletes it and arms the next wave after 5
// seconds. If it is destroyed instead, OnWarPartyDisbanded arms this wave again after 120 seconds.
// Timer 5 does nothing once the catapult is built, which breaks the cycle.
void LaunchFirstWave(BattleScriptInterface* game)
{
	wavePartyId = ScriptIdNone;
	waveRetreatOrdered = 0;
	game->CreateAssaultWarParty(Attackers, wavePartyId);
	// Set even when no party could be made. OnWarPartyCompletedOrder reads it to choose between
	// timers 6 and 7.
	waveNumber = 1;
	if (wavePartyId == ScriptIdNone)
		return;
	JoinParty(game, wavePartyId, TypeOrc, 3);
	game->DeployWarPartyToPlayerID(Attackers, wavePartyId, Human);
	game->RegisterAIWarPartyDisbanded(Attackers, wavePartyId);
	// The 3 equals the number of units just added. LaunchWave passes 8 for its 3 raiders and 5
	// orcs, so a change to a wave's size should change this argument as well.
	game->RegisterAIWarPartyAverageHealthReached(Attackers, wavePartyId, 3, 0.2f, BSE_OPERATORS(2));
}

// Waves 2 and 3; the third charges, is one unit of each kind stronger and never withdraws.
void LaunchWave(BattleScriptInterface* game)
{
	// The caller sets waveNumber before the call; it decides the kind of party, its size and
	// whether a retreat is watched for.
	const bool last = waveNumber == 3;
	wavePartyId = ScriptIdNone;
	if (last)
		game->CreateChargeWarParty(Attackers, wavePartyId);
	else
		game->CreateAssaultWarParty(Attackers, wavePartyId);
	if (wavePartyId == ScriptIdNone)
		return;
	// Wave 2 has 3 raiders and 5 orcs, eight units. Wave 3 has 4 and 6, ten units.
	const unsigned int extra = last ? 1 : 0;
	JoinParty(game, wavePartyId, TypeRaider, 3 + extra);
	JoinParty(game, wavePartyId, TypeOrc, 5 + extra);
	// Deployment comes after the units have joined, and the watches after the deployment, so that
	// both deal with a filled party.
	game->DeployWarPartyToPlayerID(Attackers, wavePartyId, Human);
	game->RegisterAIWarPartyDisbanded(Attackers, wavePartyId);
	if (!last)
		game->RegisterAIWarPartyAverageHealthReached(Attackers, wavePartyId, 8, 0.2f, BSE_OPERATORS(2));
}

// Timer 17: a small charge toward the first expansion. A party the game did not make gets no
// orders either.
void SendChargeParty(BattleScriptInterface* game)
{
	unsigned int party = ScriptIdNone;
	game->CreateChargeWarParty(Attackers, party);
	if (party == ScriptIdNone)
		return;
	for (int i = 0; i < 2; ++i)
	{
		const unsigned int unit = MakeUnit(game, TypeRaider, Attackers, Waypoint(WpCluelessDwarfSpawn), true);
		game->AddUnitToWarParty(Attackers, party, unit);
	}
	// The general order against the human is followed by a move to the first expansion, the place
	// the party is meant to head for.
	game->DeployWarPartyToPlayerID(Attackers, party, Human);
	game->AIWarPartyMoveToWaypoint(Attackers, party, Waypoint(WpExpansion1), false, true, false);
}

void SendRandomSiegeParty(BattleScriptInterface* game)
{
	unsigned int party = ScriptIdNone;
	// Unlike the waves, this party is not watched: no disband or health event is registered for
	// it, so its end starts nothing else.
	game->CreateAssaultWarParty(Attackers, party);
	if (party != ScriptIdNone)
	{
		// Each count is drawn just before its units are made.
		JoinParty(game, party, TypeGarrison, unsigned(missionRandom.RangeInt(1, 3)));
		JoinParty(game, party, TypeOrc, unsigned(missionRandom.RangeInt(1, 3)));
		JoinParty(game, party, TypeOrcArcher, unsigned(missionRandom.RangeInt(1, 2)));
		JoinParty(game, party, TypeRaider, unsigned(missionRandom.RangeInt(1, 2)));
		game->DeployWarPartyToBuilding(Attackers, party, catapultId);
	}
	// Outside the test above, so the parties keep coming every 60 seconds even after a round in
	// which the game made none. OnCatapultCompleted arms the first round.
	game->RegisterCountdownGameTimer(TimerRandomSiegeParty, 60.0f);
}

void SendCluelessDwarf(BattleScriptInterface* game)
{
	// The id is kept in the saved block, because the welcome, the change of owner and the second
	// line from timer 20 all come later and need it.
	game->UnitCreate(TypeWorker, Neutral, cluelessDwarfId, Waypoint(WpCluelessDwarfSpawn), false);
	game->UnitAddCarriedOre(cluelessDwarfId, 5.0f);
	game->UnitMoveWaypoint(cluelessDwarfId, Waypoint(WpExpansion1), false, false, false, true);
	// His arrival is the event that triggers WelcomeCluelessDwarf. OnUnitNearWaypoint recognises
	// it by the waypoint alone.
	game->RegisterUnitNearWaypoint(cluelessDwarfId, Waypoint(WpExpansion1), 10);
}

void WelcomeCluelessDwarf(BattleScriptInterface* game)
{
	game->GameCameraScrollToUnit(cluelessDwarfId, 0.0f);
	// He walks in as a neutral unit and joins the human only here. The length of his first line
	// sets timer 20, so the second follows a quarter of a second after it.
	game->UnitChangePlayer(cluelessDwarfId, Human);
	const unsigned int length = TimedLine(game, DwarfActor, 1000, 2000, cluelessDwarfId);
	TimerAfterLine(game, TimerDwarfSecondLine, length, 0.25f);
	game->AddMinimapMarker(Waypoint(WpExpansion2), Enum_PointOfInterestType(1));
}

// Runs 5 seconds after the first expansion has lost all its buildings. One variable takes each of
// the four ids in turn, since a worker needs no further orders once he has been sent to the keep
// site.
void SendWorkers(BattleScriptInterface* game)
{
	game->GameCameraScrollToUnit(heroId, 0.0f);
	unsigned int worker = ScriptIdNone;
	for (int i = 0; i < 4; ++i)
	{
		game->UnitCreate(TypeWorker, Human, worker, Waypoint(WpWorkerSpawn), true);
		game->UnitMoveWaypoint(worker, Waypoint(SkipKeep), true, false, false, true);
	}
	// Watches for the number of workers reaching zero, which leads to CheckWorkerSupply.
	// Registered after the four are made, because before that the count could already be zero.
	game->RegisterNumUnitsOnSide(Human, 0, 0, BSE_OPERATORS(0), TypeWorker);
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveExpansion));
	game->RegisterCountdownGameTimer(TimerChargeParty, 0.1f);
	game->RegisterCountdownGameTimer(TimerChargeParty, 90.0f);
}

// Last step of the chain from OnNumBuildingsBuilt, reached through timer 21. It adds the catapult
// objectives and opens up the map: the wider camera boundary and roadblocks 1 to 3. Roadblock 4
// stays shut until the finale.
void StartCatapultStage(BattleScriptInterface* game)
{
	if (!catapultCaptured)
	{
		game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveCatapult), false);
		game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveCatapult), Enum_InterfaceTextIDType(859));
		game->AddNewChildObjective(Enum_InterfaceTextIDType(ObjectiveCatapult), Enum_InterfaceTextIDType(ObjectiveCapture),
			false);
		game->AddNewChildObjective(Enum_InterfaceTextIDType(ObjectiveCatapult),
			Enum_InterfaceTextIDType(ObjectiveBuildCatapult), false);
		game->RegisterCountdownGameTimer(TimerHighlight858, 3.0f);
		game->SetActiveCameraBoundary(postCatapultBoundary);
		for (unsigned int roadblock = 1; roadblock <= 3; ++roadblock)
			game->SetRoadblockPassability(roadblock, true);
		// If the second expansion fell before this stage, the buildings-dead case in Event has
		// already armed timer 5, and arming it here would start the waves twice. The dwarf is left
		// out too, since his welcome puts a marker on that expansion.
		if (!expansionTwoCleared)
		{
			game->RegisterCountdownGameTimer(TimerCluelessDwarf, 360.0f);
			game->RegisterCountdownGameTimer(TimerFirstWave, 120.0f);
		}
	}
	game->RegisterCountdownGameTimer(TimerHint1044, 10.0f);
	// Arms the capture: when the human first sees the catapult, Event calls CaptureCatapult.
	game->RegisterBuildingInLOS(catapultId, Human);
}

// Changes the owner first, so the catapult is the human's while the hero speaks. Objective 860 is
// marked by timer 23, half a second after his line has ended; a line of 4000 ms gives 4.5 seconds.
void CaptureCatapult(BattleScriptInterface* game)
{
	catapultCaptured = 1;
	game->BuildingChangePlayer(catapultId, Human);
	const unsigned int length = TimedLine(game, HeroActor, 1155, 3000);
	TimerAfterLine(game, TimerCaptureObjective, length, 0.5f);
	game->AddMinimapMarker(Waypoint(WpCatapult), Enum_PointOfInterestType(1));
	catapultStageStarted = 1;
}

// Every repair threshold of the catapult brings a siege party and arms the next threshold.
void OnCatapultRepairThreshold(BattleScriptInterface* game, unsigned int percent)
{
	// The counts keep the order of CreateSiegeParty's parameters. A next value of 0.0 marks the
	// last row, whose successor is the finished catapult rather than another percentage.
	struct Threshold
	{
		unsigned int percent;
		unsigned int count49, count51, count21, count22;
		float next; // 0: the last threshold
	};
	// At 20 per cent, 3 units of type 49 and 2 of type 51 come and the watch moves to 35. At 80
	// the party is 6, 3, 0 and 2, it goes for the catapult itself, and the watch for completion is
	// armed. A percentage that is in no row does nothing, so each next value has to appear as the
	// first column of the following row.
	static const Threshold Thresholds[] = {{20, 3, 2, 0, 0, 35.0f}, {35, 3, 2, 0, 0, 50.0f}, {50, 5, 3, 0, 0, 65.0f},
		{65, 5, 3, 0, 0, 80.0f}, {80, 6, 3, 0, 2, 0.0f}};
	for (const Threshold& row : Thresholds)
	{
		if (percent != row.percent)
			continue;
		const unsigned int party = CreateSiegeParty(game, row.count49, row.count51, row.count21, row.count22);
		// Kept so that OnWarPartyDisbanded can tell this party from the waves. Its end plays a
		// cinematic, and it is the only siege party with a disband watch.
		if (row.percent == 20)
			firstSiegePartyId = party;
		if (party != ScriptIdNone)
		{
			if (row.next == 0.0f)
				game->DeployWarPartyToBuilding(Attackers, party, catapultId);
			else
				game->DeployWarPartyToWayPoint(Attackers, party, Waypoint(WpCatapultAttackDest));
			if (row.percent == 20)
				game->RegisterAIWarPartyDisbanded(Attackers, party);
		}
		// Done whether or not a party was made. If it depended on the party, one failed creation
		// would end the chain and the catapult's completion would not be reported.
		if (row.next == 0.0f)
			game->RegisterBuildingHasBeenFullyConstructed(catapultId);
		else
			game->RegisterBuildingHealthAbovePercentage(catapultId, row.next);
		return;
	}
}

void PlayCatapultCinematic(BattleScriptInterface* game)
{
	CinematicSoundAndMusic(game, CatapultSound);
	game->CameraEnable();
	CameraTo(game, CameraCatapult);
	game->CinematicBegin(1.0f, true);
	// Damage is switched on so that the shot takes effect during the scene. That exposes units as
	// well, and OnCatapultCompleted keeps the hero invincible until the scene is over.
	game->UnitEnableGlobalUnitDamage(true);
	game->BuildingEnableGlobalBuildingDamage(true);
	LeftPortraitIn(game, HeroActor, heroId, 2000);
	WaitingLine(game, HeroActor, 1240);
	game->WaitSystemTime(0.5f);
	WaitingLine(game, HeroActor, 1250);
	// The shot is fired while the camera is still on the catapult. After 3 seconds the view cuts
	// to the choke point, where 17 seconds are left to watch it land.
	game->BuildingFireCatapult(catapultId, Waypoint(WpChokeShot), false);
	game->WaitGameTime(3.0f);
	LeftPortraitOut(game);
	CameraTo(game, CameraChokePoint);
	game->WaitGameTime(17.0f);
	game->CinematicEnd(1.0f);
}

// Event calls this before it sets catapultBuilt, so during the cinematic the flag is still 0.
// Invincibility and the catapult's cinematic mode are set around the scene and have to be undone
// in the same function, or they would last into play.
void OnCatapultCompleted(BattleScriptInterface* game)
{
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveBuildCatapult));
	game->RegisterCountdownGameTimer(TimerRandomSiegeParty, 60.0f);
	game->UnitSetInvincible(heroId, true);
	game->BuildingSetCatapultInCinematicMode(true);
	game->CinematicFadeOutBeforeCinematic(1.0f);
	PlayCatapultCinematic(game);
	game->CinematicFadeInAfterCinematic(1.0f);
	game->BuildingSetCatapultInCinematicMode(false);
	game->UnitSetInvincible(heroId, false);
	ShowOrcBase(game);
	// Two parties answer the shot at once: fourteen units go for the catapult itself, twelve to
	// the waypoint by it. Each is tested on its own, so one that could not be made does not hold
	// back the other.
	unsigned int party = CreateSiegeParty(game, 6, 2, 3, 3);
	if (party != ScriptIdNone)
		game->DeployWarPartyToBuilding(Attackers, party, catapultId);
	party = CreateSiegeParty(game, 4, 2, 2, 4);
	if (party != ScriptIdNone)
		game->DeployWarPartyToWayPoint(Attackers, party, Waypoint(WpCatapultAttackDest));
	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveBase), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveBase), Enum_InterfaceTextIDType(746));
	game->SetObjectiveType(Enum_InterfaceTextIDType(ObjectiveBase), Enum_PointOfInterestType(0));
	game->SetObjectiveWaypoint(Enum_InterfaceTextIDType(ObjectiveBase), Waypoint(SkipArsenal));
	// Set before timer 18 is armed, which highlights this objective in place of the siege
	// objective left from the opening.
	pendingObjective = ObjectiveBase;
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
}

void PlaySiegeRepelledCinematic(BattleScriptInterface* game)
{
	CinematicSoundAndMusic(game, RepelledSound);
	game->CameraEnable();
	game->CameraFollowUnit(heroId, 0.0f);
	game->CinematicBegin(1.0f, true);
	LeftPortraitIn(game, HeroActor, heroId, 2000);
	for (unsigned int line : {1160u, 1170u, 1180u})
	{
		WaitingLine(game, HeroActor, line);
		game->WaitSystemTime(0.5f);
	}
	WaitingLine(game, HeroActor, 1190);
	LeftPortraitOut(game);
	game->CinematicEnd(1.0f);
}

// Leaves pendingObjective as it is, so timer 18 resumes with the objective that was last set. The
// same holds for the bear's scene.
void OnFirstSiegePartyRepelled(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	PlaySiegeRepelledCinematic(game);
	game->CinematicFadeInAfterCinematic(1.0f);
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
}

// Expects bearId to be a unit already created by MeetBear. The hero is put on the secret waypoint
// first, wherever he came from, so that he and the bear stand in the camera's view.
void PlayBearCinematic(BattleScriptInterface* game)
{
	CinematicSoundAndMusic(game, BearSound);
	game->CameraEnable();
	CameraTo(game, CameraUrseling);
	game->UnitSetWaypoint(heroId, Waypoint(WpSecretUrseling), true);
	LeftPortraitIn(game, HeroActor, heroId, 2000);
	game->CinematicBegin(1.0f, true);

	game->UnitMoveWaypoint(bearId, Waypoint(WpBear), false, false, false, true);
	game->UnitFaceUnit(heroId, bearId, true);
	WaitingLine(game, HeroActor, 1200, 3000);
	game->WaitGameTime(1.0f);
	game->UnitBattleGearActivate(bearId, Enum_BattleGearType(31), false);
	game->WaitGameTime(1.5f);

	const unsigned int line1210 = TimedLine(game, HeroActor, 1210);
	WaitPart(game, line1210, 50);
	// Placed between two halves of the line, so the bear turns to the hero while he is still
	// speaking.
	game->UnitFaceUnit(bearId, heroId, true);
	WaitPart(game, line1210, 50);
	LeftPortraitOut(game);

	// The bear speaks from the right side, so the hero's portrait on the left is faded out first
	// and brought back afterwards.
	game->DialogueFadeRightPortraitBackgroundToAlpha(250, 1.0f, false, 2000);
	game->DialogueSetRightPortraitActor(BearActor, bearId);
	game->DialogueFadeRightPortraitUnitToAlpha(500, 1.0f, false, 0);
	const unsigned int line1000 = TimedLine(game, BearActor, 1000);
	WaitPart(game, line1000, 25);
	game->UnitPlayAnimationOnce(bearId, 66, -1);
	WaitPart(game, line1000, 75);
	game->WaitSystemTime(0.5f);
	WaitingLine(game, BearActor, 1010);
	game->DialogueFadeRightPortraitBackgroundToAlpha(500, 0.0f, false, 0);
	game->DialogueFadeRightPortraitUnitToAlpha(500, 0.0f, false, 0);

	// The hero's portrait comes back without a new actor.
	game->DialogueFadeLeftPortraitBackgroundToAlpha(250, 1.0f, false, 0);
	game->DialogueFadeLeftPortraitUnitToAlpha(500, 1.0f, false, 0);
	game->WaitSystemTime(0.5f);
	WaitingLine(game, HeroActor, 1220);
	game->WaitSystemTime(0.5f);

	const unsigned int line1230 = TimedLine(game, HeroActor, 1230);
	WaitPart(game, line1230, 30);
	game->UnitPlayAnimation(heroId, 99, 0, false);
	WaitPart(game, line1230, 70);
	game->WaitGameTime(0.5f);
	LeftPortraitOut(game);
	game->CinematicEnd(1.0f);
}

void MeetBear(BattleScriptInterface* game)
{
	game->EnableAIBattleGearUsage(Neutral, false);
	game->UnitCreate(TypeBear, Neutral, bearId, Waypoint(WpBearSpawn), true);
	game->UnitFaceUnit(bearId, heroId, false);
	game->CinematicFadeOutBeforeCinematic(1.0f);
	// An alliance has two directions, and each must be set and taken back by its own call. Both
	// are dropped after the scene and replaced by the neutral state that Setup gave these two
	// players, because taking an alliance off does not itself restore it.
	game->SetAllianceOn(Human, Neutral);
	game->SetAllianceOn(Neutral, Human);
	PlayBearCinematic(game);
	game->SetAllianceOff(Human, Neutral);
	game->SetPlayerNeutralOn(Human, Neutral);
	game->SetAllianceOff(Neutral, Human);
	game->SetPlayerNeutralOn(Neutral, Human);
	game->CinematicFadeInAfterCinematic(1.0f);
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
}

// The human without a worker, and without a building to train one in or the food and ore to
// pay for it, cannot finish the catapult: the mission is lost.
void CheckWorkerSupply(BattleScriptInterface* game)
{
	unsigned int workers = 0;
	// Asks for the present number instead of relying on the event, since a worker may have been
	// trained between the count reaching zero and this call.
	game->UnitGetNumUnitsOfType(Enum_UnitType(TypeWorker), Human, workers);
	if (workers != 0)
		return;
	unsigned int type13 = 0;
	unsigned int type29 = 0;
	game->BuildingGetNumBuildingsOfType(Human, Enum_BuildingType(13), type13);
	game->BuildingGetNumBuildingsOfType(Human, Enum_BuildingType(29), type29);
	// Either building type is enough. With neither, the stock of food and ore does not matter and
	// the mission ends at once.
	if (type13 + type29 != 0)
	{
		unsigned int food = 0;
		unsigned int ore = 0;
		unsigned int foodCost = 0;
		unsigned int oreCost = 0;
		unsigned int third = 0;
		game->ResourceGetFood(Human, food);
		game->ResourceGetOre(Human, ore);
		game->UnitGetUnitCost(Enum_UnitType(TypeWorker), foodCost, oreCost, third);
		// Both stocks have to cover the cost, and an exact match is enough: 100 food against a
		// cost of 100 passes. The third cost is fetched because the call returns it, but it is not
		// tested.
		if (food >= foodCost && ore >= oreCost)
		{
			// The human can still recover, so the watch is turned round to wait for one worker.
			// When he appears, Event arms the watch for zero again, and the two alternate until
			// the catapult is built.
			game->RegisterNumUnitsOnSide(Human, 1, 1, BSE_OPERATORS(0), TypeWorker);
			return;
		}
	}
	if (!TakeMissionEnding())
		return;
	gameOver = 1;
	game->TextMessage(L_String("You cannot produce anymore workers to complete the mission!"), L_Color(1.0f, 0.0f, 0.0f));
	game->EndGame(false);
}

// Shared by the loss of the catapult, the death of the hero and BSE_EVERYTHING_DEAD.
// TakeMissionEnding comes first: when it refuses, another ending is under way and nothing may be
// said or ended a second time.
void MissionDefeat(BattleScriptInterface* game, bool catapultLost)
{
	if (!TakeMissionEnding())
		return;
	// Saving is shut off while the lines are spoken, because gameOver is not in the saved block: a
	// game saved here and loaded again would run on with the loss forgotten.
	game->EnableSaveLoad(false);
	gameOver = 1;
	WaitingLine(game, NarratorActor, catapultLost ? 1060 : 1080);
	game->WaitGameTime(0.5f);
	WaitingLine(game, NarratorActor, 1070);
	game->EndGame(false);
	game->EnableSaveLoad(true);
}

// Choke posts: a destroyed post is rebuilt by one builder while the orcs have a hovel.
void StartPostRebuild(BattleScriptInterface* game, unsigned int post)
{
	if (finaleStarted)
		return;
	// The slot has to be free while the post is down. ContinueTowerRebuild reads it to decide
	// whether the towers behind this post may be rebuilt.
	chokePostIds[post] = ScriptIdNone;
	unsigned int hovel = ScriptIdNone;
	game->BuildingGetFirstBuildingOfType(Orcs, Enum_BuildingType(BuildingHovel), hovel);
	// A living builder is used again, whether or not a hovel stands. The hovel is needed only for
	// recruiting a new one.
	if (postBuilderId == ScriptIdNone)
	{
		if (hovel == ScriptIdNone)
			return;
		game->UnitCreate(TypePostBuilder, Orcs, postBuilderId, Waypoint(WpReinforcementSpawn), false);
		game->RegisterUnitKilled(postBuilderId);
		if (postBuilderId == ScriptIdNone)
			return;
	}
	// The stock is filled up before each order, so that paying for the post does not depend on
	// what the orcs have gathered.
	game->ResourceSetFood(Orcs, 10000);
	game->ResourceSetOre(Orcs, 10000);
	const unsigned int site = Waypoint(WpWarpostTower1 + post);
	// With both posts down, RebuildLostPosts orders post 0 with the queued flag at 0 and post 1
	// with it at 1, so the second order does not replace the first. postBuilderTarget then ends at
	// 1, the post he finishes last.
	game->UnitPlaceWarpost(postBuilderId, site, 0.0f, true, postBuilderQueued != 0, true);
	if (!postWatchArmed[post])
	{
		game->RegisterNumBuildingsNearWaypoint(Orcs, 1, site, 1.0f, BSE_OPERATORS(4), ScriptIdNone);
		postWatchArmed[post] = 1;
	}
	game->RegisterUnitIdle(postBuilderId);
	postBuilderQueued = 1;
	postBuilderTarget = post;
}

void RebuildLostPosts(BattleScriptInterface* game)
{
	if (finaleStarted)
		return;
	for (unsigned int post = 0; post < PostCount; ++post)
	{
		// Two conditions must hold: the slot is free, and no order is out for it. Callers
		// therefore set the slot to -1 first, or clear the started flags when an earlier order has
		// come to nothing.
		if (chokePostIds[post] == ScriptIdNone && !postRebuildStarted[post])
		{
			StartPostRebuild(game, post);
			postRebuildStarted[post] = 1;
		}
	}
}

// Runs 5 seconds after the builder's death. The orders died with him, so the target and all
// started flags are cleared before the search; otherwise a post he had been sent to would be
// passed over as already in hand.
void ReplacePostBuilder(BattleScriptInterface* game)
{
	if (finaleStarted)
		return;
	postBuilderId = ScriptIdNone;
	postBuilderTarget = ScriptIdNone;
	postBuilderQueued = 0;
	for (uint8_t& started : postRebuildStarted)
		started = 0;
	RebuildLostPosts(game);
}

// Choke towers: destroyed towers wait in the queue, in order, and every builder is given every
// queued tower whose covering post stands.
void ContinueTowerRebuild(BattleScriptInterface* game)
{
	if (finaleStarted)
		return;
	unsigned int hovel = 0;
	game->BuildingGetFirstBuildingOfType(Orcs, Enum_BuildingType(BuildingHovel), hovel);
	// Safe to run again at any time: an existing tower is not laid down twice, and living builders
	// are kept. It is called by timer 9 after a tower or a builder is lost, and by OnPostRebuilt
	// when towers that were waiting for their post can go on.
	for (unsigned int k = 0; k < QueueLength(); ++k)
	{
		const unsigned int tower = towerQueue[k];
		// Free entries and numbers that name no tower are passed over before anything is read.
		if (tower >= TowerCount || chokePostIds[tower / 2] == ScriptIdNone)
			continue;
		for (unsigned int j = 0; j < BuilderCount; ++j)
		{
			if (towerBuilderIds[j] == ScriptIdNone)
			{
				if (hovel == ScriptIdNone)
					continue;
				// A new builder has no orders yet. Clearing the flag makes his first construction
				// order start at once and gives him an idle watch.
				towerBuilderBusy[j] = 0;
				game->UnitCreate(TypeTowerBuilder, Orcs, towerBuilderIds[j], Waypoint(WpReinforcementSpawn), true);
				game->RegisterUnitKilled(towerBuilderIds[j]);
				if (towerBuilderIds[j] == ScriptIdNone)
					continue;
			}
			// The first builder to reach this tower lays it down and stores its id; the others
			// find the id set and join the same site. The watches are therefore registered once
			// for each new building.
			if (chokeTowerIds[tower] == ScriptIdNone)
			{
				chokeTowerIds[tower] = game->BuildingCreateBuildingAtWaypoint(BuildingTower, Orcs,
					Waypoint(WpChokeTower1 + tower), chokeTowerAngles[tower], false, true);
				towerUnderConstruction[tower] = 1;
				game->RegisterBuildingHasBeenFullyConstructed(chokeTowerIds[tower]);
				game->RegisterBuildingKilled(chokeTowerIds[tower]);
			}
			// With a queue of 2, 0 and both posts standing, each idle builder gets tower 2 with
			// the flag at 0 and then tower 0 with the flag at 1, so he works through them in the
			// order they fell.
			game->UnitConstructBuilding(towerBuilderIds[j], chokeTowerIds[tower], true, towerBuilderBusy[j] != 0, true);
			if (!towerBuilderBusy[j])
			{
				towerBuilderBusy[j] = 1;
				game->RegisterUnitIdle(towerBuilderIds[j]);
			}
		}
	}
}

void OnTowerBuilderIdle(BattleScriptInterface* game, unsigned int unit)
{
	if (finaleStarted)
		return;
	// OnUnitIdle sends everyone but the post builder here, so a unit that holds no builder slot
	// must be dropped.
	const unsigned int j = FindSlot(towerBuilderIds, BuilderCount, unit);
	if (j == BuilderCount)
		return;
	game->UnitMoveWaypoint(unit, Waypoint(WpReinforcementSpawn), true, false, false, true);
	// The next order must again be a first order with a new idle watch, which ContinueTowerRebuild
	// gives only while this is 0.
	towerBuilderBusy[j] = 0;
}

// A finished tower takes the head of the queue off, whichever tower it is, and gets four orcs.
void OnTowerCompleted(BattleScriptInterface* game, unsigned int building)
{
	if (finaleStarted)
		return;
	// The builders' old orders may refer to the tower that is now done. With the flags at 0, the
	// next round of ContinueTowerRebuild starts them afresh.
	for (uint8_t& busy : towerBuilderBusy)
		busy = 0;
	const unsigned int length = QueueLength();
	// A queue of 2, 0, -1, -1 with length 2 becomes 0, -1, -1, -1. Entries from the old length
	// onwards are set to -1, so no stale index stays behind the end. The length itself is lowered
	// at the end of the function, and never below zero.
	for (unsigned int k = 0; k < TowerCount; ++k)
		towerQueue[k] = k + 1 < length ? towerQueue[k + 1] : ScriptIdNone;
	const unsigned int tower = FindSlot(chokeTowerIds, TowerCount, building);
	if (tower < TowerCount)
		towerUnderConstruction[tower] = 0;
	for (int i = 0; i < 4; ++i)
	{
		const unsigned int unit = MakeUnit(game, TypeGarrison, Orcs, Waypoint(WpReinforcementSpawn), false);
		game->UnitGarrisonBuilding(unit, building, true, false);
	}
	towerQueueLength = length > 0 ? length - 1 : 0;
}

void OnChokeTowerLost(BattleScriptInterface* game, unsigned int tower)
{
	if (finaleStarted)
		return;
	// A tower already waiting is not entered again, for instance when it is destroyed while it is
	// being rebuilt and is still in the queue. It keeps its place, and the timer below starts the
	// work anew.
	if (FindSlot(towerQueue, QueueLength(), tower) == QueueLength())
	{
		if (towerUnderConstruction[tower])
			OnTowerCompleted(game, chokeTowerIds[tower]);
		// A full queue holds every tower already; it never grows past its four entries.
		if (QueueLength() < TowerCount)
		{
			// The entry is written before the length grows, because QueueLength is the index of
			// the first free place. With a length of 2 the tower goes to index 2, and the length
			// becomes 3.
			towerQueue[QueueLength()] = tower;
			towerQueueLength = QueueLength() + 1;
		}
	}
	// Freed only now, because OnTowerCompleted above looks the tower up by this id. The -1 tells
	// ContinueTowerRebuild to lay down a new building.
	chokeTowerIds[tower] = ScriptIdNone;
	game->RegisterCountdownGameTimer(TimerTowerRebuild, 5.0f);
}

void OnPostRebuilt(BattleScriptInterface* game, unsigned int post)
{
	if (finaleStarted)
		return;
	// Only the post ordered last sends the builder home. If he still has the other one to build,
	// the move would pull him off it.
	if (postBuilderTarget == post)
	{
		postBuilderQueued = 0;
		game->UnitMoveWaypoint(postBuilderId, Waypoint(WpReinforcementSpawn), true, false, false, false);
	}
	// The war post order returns no building id, so the new post is found by type and owner within
	// 1.0 of its site. Its id must be stored before the kill watch below and before
	// ContinueTowerRebuild, which rebuilds only towers whose post is known.
	game->BuildingGetFirstBuildingOfTypeNearWaypoint(Enum_BuildingType(BuildingPost), Orcs,
		Waypoint(WpWarpostTower1 + post), 1.0f, chokePostIds[post]);
	game->RegisterBuildingKilled(chokePostIds[post]);
	postWatchArmed[post] = 0;
	postRebuildStarted[post] = 0;
	ContinueTowerRebuild(game);
}

void PlayFinaleCinematic(BattleScriptInterface* game)
{
	CinematicSoundAndMusic(game, FinaleSound);
	game->CameraEnable();
	CameraTo(game, CameraFinale);
	game->CinematicBegin(1.0f, true);
	game->UnitEnableGlobalUnitDamage(true);
	game->BuildingEnableGlobalBuildingDamage(true);
	// Set before the shot. The new catapult is fired as soon as the scene begins, and the hero's
	// portrait follows two seconds later.
	game->BuildingSetCatapultInNoWaitMode(true);
	game->BuildingFireCatapult(catapultId, Waypoint(WpFinaleTower), true);
	game->WaitGameTime(2.0f);
	LeftPortraitIn(game, HeroActor, heroId, 2000);
	WaitingLine(game, HeroActor, 1260);
	game->WaitSystemTime(0.5f);
	WaitingLine(game, HeroActor, 1270);
	game->WaitSystemTime(0.5f);
	LeftPortraitOut(game);
	game->CinematicEnd(1.0f);
}

void PlayFinale(BattleScriptInterface* game)
{
	if (!TakeMissionEnding())
		return;
	// Set before the killing starts, so that the deaths and deletions below, if they come back as
	// events, are ignored by Event and cannot set off rebuilding, a defeat or a second finale.
	finaleStarted = 1;
	game->CinematicFadeOutBeforeCinematic(1.0f);
	game->SetRoadblockPassability(4, true);
	game->UnitKillAll(Orcs, ScriptIdNone);
	game->UnitKillAll(Attackers, ScriptIdNone);
	for (unsigned int generator : defendGenerator)
		game->UnitGeneratorStop(generator);
	finaleTowerId = game->BuildingCreateBuildingAtWaypoint(BuildingTower, Orcs, Waypoint(WpFinaleTower), 45.0f, true,
		true);
	// The old id is kept so that the old catapult can be deleted after catapultId has passed to
	// the new one; the id the cinematic fires with is thus always the replacement.
	const unsigned int oldCatapult = catapultId;
	catapultId = game->BuildingCreateBuildingAtWaypoint(BuildingCatapult, Human, Waypoint(WpCatapult), 225.0f, true,
		true);
	game->BuildingDeleteBuilding(oldCatapult);
	unsigned int orc = ScriptIdNone;
	// Two orcs at the first place and three at the second. They are made after UnitKillAll, which
	// would have removed them with the rest of player 1.
	for (WaypointSlot slot : {WpEndCineOrcs, WpEndCineOrcs, WpEndCineOrcs1, WpEndCineOrcs1, WpEndCineOrcs1})
	{
		game->UnitCreate(TypeOrc, Orcs, orc, Waypoint(slot), true);
		game->UnitStandGround(orc, true, false);
	}
	PlayFinaleCinematic(game);
	game->BuildingDeleteAll(Orcs);
	game->CinematicEndGame(true);
}

void OnBuildingsLost(BattleScriptInterface* game, unsigned int building)
{
	// Both lookups are made on the id before it is forgotten, and their results decide at the end
	// whether the loss counts toward the base. Posts and towers are rebuilt and must not lower the
	// count.
	const unsigned int post = FindSlot(chokePostIds, PostCount, building);
	if (post < PostCount)
	{
		chokePostIds[post] = ScriptIdNone;
		RebuildLostPosts(game);
	}
	const unsigned int tower = FindSlot(chokeTowerIds, TowerCount, building);
	if (tower < TowerCount)
		OnChokeTowerLost(game, tower);
	if (post < PostCount || tower < TowerCount)
		return;
	// A base building lowers the count, for example from 6 to 5, and frees its slot so that
	// ShowOrcBase skips it. The sixth loss brings 0 and the finale. These buildings are not
	// rebuilt, so each counts once.
	--orcBaseBuildingsLeft;
	const unsigned int base = FindSlot(orcBaseIds, BaseBuildingCount, building);
	if (base < BaseBuildingCount)
		orcBaseIds[base] = ScriptIdNone;
	if (orcBaseBuildingsLeft == 0)
		PlayFinale(game);
}

void OnNumBuildingsBuilt(BattleScriptInterface* game, unsigned int type)
{
	if (type == 13)
	{
		// The first of types 13 and 22 has its objective marked at once, the second is deferred.
		// If 13 comes first, 856 is marked now and 857 waits; the other way round, 856 waits. The
		// own flag is set after the test, so a type cannot defer itself.
		if (type22Built)
			deferredObjective = ObjectiveType13;
		else
			game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveType13));
		type13Built = 1;
	}
	else if (type == 22)
	{
		if (type13Built)
			deferredObjective = ObjectiveType22;
		else
			game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveType22));
		type22Built = 1;
	}
	else if (type == 29)
		type29Built = 1;
	if (!catapultStageStarted && type13Built && type22Built)
	{
		catapultStageStarted = 1;
		WaitingLine(game, HeroActor, 1135);
		game->RegisterCountdownGameTimer(TimerLine1140, 1.0f);
	}
}

// The developer keys: both lead to the catapult stage with the town built and the catapult
// under construction. Everything armed before is dropped and armed afresh here.
void JumpToMissionSection(BattleScriptInterface* game, BSEvent code)
{
	// Comes before the mass deletion, so the losses below do not meet the kill watches armed
	// earlier. Everything the stage needs has to be registered again further down, including the
	// key that leads back here.
	game->ClearAllEvents(code);
	game->RegisterPrevKeyEvent();
	game->SetActiveCameraBoundary(postCatapultBoundary);
	for (unsigned int roadblock = 1; roadblock <= 3; ++roadblock)
		game->SetRoadblockPassability(roadblock, true);
	game->BuildingDeleteAll(Human);
	game->UnitKillAll(Human, ScriptIdNone);
	game->BuildingDeleteAll(Orcs);
	game->UnitKillAll(Orcs, ScriptIdNone);
	game->BuildingDeleteAll(Neutral);
	game->UnitKillAll(Attackers, ScriptIdNone);
	game->RegisterCountdownGameTimer(TimerFirstWave, 120.0f);
	game->BuildingDeleteAll(FirstExpansion);
	game->UnitKillAll(FirstExpansion, ScriptIdNone);
	game->BuildingDeleteAll(SecondExpansion);
	game->UnitKillAll(SecondExpansion, ScriptIdNone);

	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveCatapult), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveCatapult), Enum_InterfaceTextIDType(859));
	game->AddNewChildObjective(Enum_InterfaceTextIDType(ObjectiveCatapult), Enum_InterfaceTextIDType(ObjectiveCapture),
		false);
	game->AddNewChildObjective(Enum_InterfaceTextIDType(ObjectiveCatapult),
		Enum_InterfaceTextIDType(ObjectiveBuildCatapult), false);
	for (unsigned int objective : {ObjectiveExpansion, ObjectiveType13, ObjectiveType22, ObjectiveCapture})
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(objective));

	catapultId = game->BuildingCreateBuildingAtWaypoint(BuildingCatapult, Human, Waypoint(WpCatapult), 225.0f, false,
		true);
	// The catapult starts at 95 per cent, above the last repair threshold of 80. No threshold is
	// registered here, only completion and loss, so the siege parties tied to repairs are left
	// out.
	game->BuildingSetHealthPct(catapultId, 95);
	game->RegisterBuildingHasBeenFullyConstructed(catapultId);
	game->RegisterBuildingKilled(catapultId);

	struct Placed
	{
		unsigned int type;
		WaypointSlot at;
		float angle;
	};
	static const Placed Town[] = {{37, SkipCamp1, 0.0f}, {37, SkipCamp2, 0.0f}, {37, SkipCamp3, -118.0f},
		{37, SkipCamp4, 85.0f}, {15, SkipMill, 0.0f}, {23, SkipTower1, 0.0f}, {23, SkipTower2, 0.0f},
		{22, SkipHall, 0.0f}, {29, SkipKeep, 0.0f}, {18, SkipFoundry, 0.0f}, {21, SkipForge, 0.0f}};
	for (const Placed& building : Town)
		game->BuildingCreateBuildingAtWaypoint(building.type, Human, Waypoint(building.at), building.angle, true, true);

	orcBaseBuildingsLeft = BaseBuildingCount;
	// The rows follow the order of orcBaseIds: keep, two mounds, slaughterhouse, hovel, arsenal.
	// The hovel matters beyond the count, since the orcs need one to recruit builders.
	static const Placed Base[BaseBuildingCount] = {{2, SkipStronghold, -26.0f}, {4, SkipMound1, 8.35f},
		{4, SkipMound2, 55.83f}, {3, SkipSlaughterhouse, -26.0f}, {12, SkipHovel, 41.69f}, {9, SkipArsenal, 0.0f}};
	for (unsigned int i = 0; i < BaseBuildingCount; ++i)
	{
		orcBaseIds[i] = game->BuildingCreateBuildingAtWaypoint(Base[i].type, Orcs, Waypoint(Base[i].at), Base[i].angle,
			true, true);
		game->RegisterBuildingKilled(orcBaseIds[i]);
	}
	for (unsigned int i = 0; i < 6; ++i)
	{
		const unsigned int post = game->BuildingCreateBuildingAtWaypoint(BuildingPost, Orcs, Waypoint(SkipPost1 + i), 0.0f,
			true, true);
		game->BuildingSetBuildingCorruption(post, true);
	}
	static const Placed Outworks[] = {{BuildingTower, SkipETower1, -64.0f}, {BuildingTower, SkipETower2, -30.0f},
		{BuildingTower, SkipETower3, -13.0f}};
	for (const Placed& building : Outworks)
		game->BuildingCreateBuildingAtWaypoint(building.type, Orcs, Waypoint(building.at), building.angle, true, true);

	// The old builders were killed above, so their slots, flags and queue have to be emptied along
	// with them. The towers are then created whole and nothing waits to be rebuilt.
	for (unsigned int j = 0; j < BuilderCount; ++j)
	{
		towerBuilderIds[j] = ScriptIdNone;
		towerBuilderBusy[j] = 0;
	}
	towerQueueLength = 0;
	for (unsigned int i = 0; i < TowerCount; ++i)
	{
		chokeTowerIds[i] = game->BuildingCreateBuildingAtWaypoint(BuildingTower, Orcs, Waypoint(WpChokeTower1 + i), 0.0f,
			true, true);
		towerQueue[i] = ScriptIdNone;
		towerUnderConstruction[i] = 0;
		game->RegisterBuildingKilled(chokeTowerIds[i]);
	}
	postBuilderId = ScriptIdNone;
	postBuilderQueued = 0;
	postBuilderTarget = 0;
	for (unsigned int i = 0; i < PostCount; ++i)
	{
		chokePostIds[i] = game->BuildingCreateBuildingAtWaypoint(BuildingPost, Orcs, Waypoint(WpWarpostTower1 + i), 0.0f,
			true, true);
		game->BuildingSetBuildingCorruption(chokePostIds[i], true);
		postWatchArmed[i] = 0;
		postRebuildStarted[i] = 0;
		game->RegisterBuildingKilled(chokePostIds[i]);
	}

	wavePartyId = ScriptIdNone;
	firstSiegePartyId = ScriptIdNone;
	waveNumber = 0;
	type29Built = 1;
	type22Built = 1;
	catapultStageStarted = 1;
	reservedFlagC = 0;

	const unsigned int gathering = Waypoint(WpCatapultAttackDest);
	for (unsigned int k = 0; k < 5; ++k)
	{
		game->UnitCreate(TypeWorker, Human, skipWorkerIds[k], gathering, true);
		game->UnitConstructBuilding(skipWorkerIds[k], catapultId, true, false, true);
	}
	// Replaces the hero killed above. heroId must take the new unit before the kill watch is
	// registered, since OnUnitKilled compares with it.
	game->UnitCreate(TypeHero, Human, heroId, gathering, true);
	game->RegisterUnitKilled(heroId);
	for (unsigned int type : {TypeOrcSwordsman, TypeAxeDwarf})
	{
		for (int i = 0; i < 10; ++i)
			MakeUnit(game, type, Human, gathering, true);
	}
	game->GameCameraMoveToBuilding(catapultId);
}

void OnCountdownGameTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	case TimerOpening:
		// The order matters: PlayOpening creates the hero, and RegisterMissionEvents then
		// registers a watch on him. The call returns only after the whole cinematic, so the
		// generators and garrisons appear after it.
		PlayOpening(game);
		StartChokeDefences(game);
		RegisterMissionEvents(game);
		break;
	case TimerWorkers:
		SendWorkers(game);
		break;
	case TimerLine1140:
		// The line is started first, and its returned length sets the timer. A line of 4000 ms
		// arms timer 3 for 5 seconds, so the next line starts one second after this one ends.
		TimerAfterLine(game, TimerLine1150, TimedLine(game, HeroActor, 1140), 1.0f);
		break;
	case TimerLine1150:
		TimerAfterLine(game, TimerCatapultStage, TimedLine(game, HeroActor, 1150), 0.5f);
		break;
	case TimerCluelessDwarf:
		SendCluelessDwarf(game);
		break;
	case TimerFirstWave:
		if (!catapultBuilt)
			LaunchFirstWave(game);
		break;
	case TimerSecondWave:
		// Must be set before LaunchWave, which reads it to tell the second wave from the third.
		waveNumber = 2;
		LaunchWave(game);
		break;
	case TimerThirdWave:
		waveNumber = 3;
		LaunchWave(game);
		break;
	case TimerReplacePostBuilder:
		ReplacePostBuilder(game);
		break;
	case TimerTowerRebuild:
	case TimerTowerRebuildToo:
		ContinueTowerRebuild(game);
		break;
	case TimerHintDelay:
		game->RegisterCountdownGameTimer(TimerHint880, 20.0f);
		break;
	case TimerHint880:
		game->AddHintText(Enum_InterfaceTextIDType(880));
		break;
	case TimerRandomSiegeParty:
		SendRandomSiegeParty(game);
		break;
	case TimerHint1044:
		game->AddHintText(Enum_InterfaceTextIDType(1044));
		break;
	case TimerGearHint27:
		game->AddNewBattleGearHint(Enum_BattleGearType(27));
		break;
	case TimerGearHint45:
		game->AddNewBattleGearHint(Enum_BattleGearType(45));
		break;
	case TimerChargeParty:
		SendChargeParty(game);
		break;
	case TimerResume:
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	case TimerRestore:
		// Armed by Load alone. Music is started again a moment after loading, when the game is
		// running.
		RestartMissionMusic(game, PlayingMusic);
		break;
	case TimerDwarfSecondLine:
		WaitingLine(game, DwarfActor, 1010, 2000, cluelessDwarfId);
		break;
	case TimerCatapultStage:
		// Marks whichever of 856 and 857 was met second, now that the lines are over, before the
		// new objectives are added.
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(deferredObjective));
		StartCatapultStage(game);
		break;
	case TimerHighlight858:
		game->SetCurrentHighlightedObjective(Enum_InterfaceTextIDType(ObjectiveCatapult));
		game->PopObjectivesScreen();
		break;
	case TimerCaptureObjective:
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveCapture));
		break;
	default:
		break;
	}
}

void OnUnitKilled(BattleScriptInterface* game, unsigned int unit)
{
	// The builders are looked up before the hero. A lost builder frees his slot and arms a 5
	// second timer; his replacement is made when it fires, not here.
	const unsigned int builder = FindSlot(towerBuilderIds, BuilderCount, unit);
	if (builder < BuilderCount)
	{
		towerBuilderIds[builder] = ScriptIdNone;
		towerBuilderBusy[builder] = 0;
		game->RegisterCountdownGameTimer(TimerTowerRebuild, 5.0f);
	}
	else if (Names(unit, postBuilderId))
	{
		postBuilderId = ScriptIdNone;
		game->RegisterCountdownGameTimer(TimerReplacePostBuilder, 5.0f);
	}
	else if (unit == heroId)
	{
		// The place of the hero's death is shown and uncovered before the defeat lines, which hold
		// the script up until they have been spoken.
		game->GameCameraScrollToUnit(heroId, 0.0f);
		float x = 0.0f;
		float y = 0.0f;
		game->UnitGetPosition(heroId, x, y);
		game->PlayerRevealLOSAtPosition(Human, x, y, 0.0f, 30, true);
		game->AddHintText(Enum_InterfaceTextIDType(1310));
		MissionDefeat(game, false);
	}
}

void OnUnitIdle(BattleScriptInterface* game, unsigned int unit)
{
	if (Names(unit, postBuilderId))
	{
		// The builder has nothing left to do, so any post that is still lost needs a new order.
		// With both posts standing, RebuildLostPosts finds no free slot and does nothing.
		for (uint8_t& started : postRebuildStarted)
			started = 0;
		postBuilderQueued = 0;
		RebuildLostPosts(game);
	}
	else
		OnTowerBuilderIdle(game, unit);
}

void OnUnitNearWaypoint(BattleScriptInterface* game, unsigned int unit, unsigned int waypoint)
{
	if (waypoint == Waypoint(WpExpansion1))
		WelcomeCluelessDwarf(game);
	else if (unit == heroId && waypoint == Waypoint(WpSecretUrseling))
	{
		// No capture of the catapult while the bear's cinematic runs.
		game->EnableScriptEventType(BSE_BUILDING_IN_LOS, false);
		MeetBear(game);
		// The bear stays neutral through the scene, which is why MeetBear sets up the alliance,
		// and becomes the player's unit only when it has ended.
		game->UnitChangePlayer(bearId, Human);
		game->EnableScriptEventType(BSE_BUILDING_IN_LOS, true);
	}
}

void OnWarPartyDisbanded(BattleScriptInterface* game, unsigned int party)
{
	// Tested first, because the repair party is no wave: it must neither arm wave 1 nor reset
	// waveRetreated.
	if (party == firstSiegePartyId)
	{
		OnFirstSiegePartyRepelled(game);
		return;
	}
	// A wave that withdrew was deleted; one that was destroyed brings wave 1 again.
	if (!waveRetreated)
		game->RegisterCountdownGameTimer(TimerFirstWave, 120.0f);
	// Reset after each wave, so the mark left by one that withdrew does not hide the destruction
	// of the next.
	waveRetreated = 0;
}

void OnWarPartyCompletedOrder(BattleScriptInterface* game, unsigned int party)
{
	// Set before the party is deleted, since the deletion may be reported as a disbanding and
	// OnWarPartyDisbanded must then know that the wave had withdrawn.
	waveRetreated = 1;
	game->AIWarPartyDeleteWarParty(Attackers, party);
	if (waveNumber == 1)
		game->RegisterCountdownGameTimer(TimerSecondWave, 5.0f);
	else if (waveNumber == 2)
		game->RegisterCountdownGameTimer(TimerThirdWave, 5.0f);
}

// Count words stand ahead of the arrays they cover, sometimes with other fields between: each
// is written as the capacity and read back into a local that reads every array it covers.
// The tower angles are the one counted array of floats: they travel as their bits.
template <typename Block>
void CountedAngles(Block& block, uint32_t count)
{
	// The current angles are copied in first. If the block covers fewer than four, the rest keep
	// their values instead of taking undefined bits.
	uint32_t bits[TowerCount];
	std::memcpy(bits, chokeTowerAngles, sizeof bits);
	block.CountedArray(bits, count);
	std::memcpy(chokeTowerAngles, bits, sizeof bits);
}

void SaveOrLoadFields(auto& block)
{
	// One function serves saving and loading, so the order of these lines is the file format.
	// Inserting, removing or moving a line, or changing a field's type, makes blocks saved earlier
	// read wrongly. A new field must be added here once and then works in both directions.
	block.Array(cinematicSoundLevels.level);
	uint32_t workerCount = SkipWorkerCapacity;
	// When loading, the local is overwritten with the count from the block, and the array below is
	// read by that count rather than by the constant.
	block.CountWord(workerCount);
	block.CountedArray(skipWorkerIds, workerCount);
	block.Value(catapultId);
	block.Value(reservedFlagA);
	block.Value(firstSiegePartyId);
	block.Value(heroId);
	block.Value(cluelessDwarfId);
	block.Value(bearId);
	block.Value(reservedWordB);
	block.Array(defendGenerator);
	block.Value(wavePartyId);
	block.Value(expansionTwoCleared);
	block.Value(waveRetreatOrdered);
	block.Value(waveRetreated);
	block.Value(waveNumber);
	uint32_t expansionCount = 2;
	block.CountWord(expansionCount);
	block.CountedArray(expansionTowerIds, expansionCount);
	block.Value(orcBaseBuildingsLeft);
	block.Array(orcBaseIds);
	uint32_t postCount = PostCount;
	block.CountWord(postCount);
	// Stands between the count word and the first array it covers. The same count is used three
	// times: for the post ids and for both flag arrays.
	block.Value(postBuilderId);
	block.CountedArray(chokePostIds, postCount);
	block.Value(postBuilderTarget);
	block.Value(postBuilderQueued);
	block.CountedArray(postWatchArmed, postCount);
	block.CountedArray(postRebuildStarted, postCount);
	uint32_t builderCount = BuilderCount;
	uint32_t towerCount = TowerCount;
	// Both counts are written together, ahead of the arrays. They are used in turn below, the
	// builder count for ids and busy flags, the tower count for everything kept per tower.
	block.CountWord(builderCount);
	block.CountWord(towerCount);
	block.CountedArray(towerBuilderIds, builderCount);
	block.CountedArray(chokeTowerIds, towerCount);
	block.Value(towerQueueLength);
	block.CountedArray(towerQueue, towerCount);
	block.CountedArray(towerBuilderBusy, builderCount);
	block.CountedArray(towerUnderConstruction, towerCount);
	CountedAngles(block, towerCount);
	block.Value(reservedFlagC);
	block.Value(catapultStageStarted);
	block.Value(type13Built);
	block.Value(type29Built);
	block.Value(type22Built);
	block.Value(catapultBuilt);
	block.Value(finaleTowerId);
	block.Value(catapultCaptured);
	block.Value(preCatapultBoundary);
	block.Value(postCatapultBoundary);
	block.Value(pendingObjective);
	block.Value(deferredObjective);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	game->EnableCheckForEndGame(false);
	missionRandom.Seed(GetTickCount());
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	game->SetPlayerNeutralOn(Human, Neutral);
	game->SetPlayerNeutralOn(Neutral, Human);
	// The waypoints come before the object ids, because ResolveObjectIds places the catapult by
	// waypoint. SetUpPlayersAndTech follows both, since it may show the base buildings by their
	// ids.
	ResolveWaypoints(game);
	ResolveObjectIds(game);
	LoadMissionActors(game);
	SetUpPlayersAndTech(game);
	game->ScriptGroupInitialize();
	game->EnableSky();
	game->SetSkyTexture(2848, 1956);
	game->ResourceSetFood(Human, 550);
	game->ResourceSetOre(Human, 550);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	// Nothing of the story starts in Setup itself. This timer fires as TimerOpening and runs the
	// opening scene, the choke defences and the event registration.
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->EnableShroud(true);
	game->SetPlayerTechLevel(Human, 2);
	game->SetActiveCameraBoundary(preCatapultBoundary);
	// All four are closed at the start. Roadblocks 1 to 3 open with the catapult stage and the
	// fourth in PlayFinale, which keeps the player away from the later ground.
	for (unsigned int roadblock = 1; roadblock <= 4; ++roadblock)
		game->SetRoadblockPassability(roadblock, false);
	game->PlayerSetName(Human, Enum_InterfaceTextIDType(1067));
	game->PlayerSetName(Orcs, Enum_InterfaceTextIDType(1068));
	for (unsigned int player : {Attackers, FirstExpansion, SecondExpansion})
		game->PlayerContributeScoreToAnotherPlayer(player, Orcs);
	game->PlayerOmitPlayerFromScoreReport(Neutral);
	game->PlayerOmitPlayerFromScoreReport(IntroDwarves);
}

void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	// Handlers that wait, such as the ending scenes, may see further events before they are done;
	// this test drops them. It also means that no handler below needs to ask whether the game is
	// over.
	if (finaleStarted || gameOver)
		return;
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		OnCountdownGameTimer(game, p1);
		break;
	case BSE_UNIT_KILLED:
		OnUnitKilled(game, p1);
		break;
	case BSE_UNIT_HEALTH_ABOVE_PERCENTAGE:
		game->RegisterUnitHealthBelowPercentage(p1, 75.0f);
		break;
	case BSE_UNIT_IDLE:
		OnUnitIdle(game, p1);
		break;
	case BSE_BUILDING_KILLED:
		// The catapult is sorted out first. It has a kill watch too, and in OnBuildingsLost it
		// would be counted as a building of the orc base.
		if (p1 == catapultId)
			MissionDefeat(game, true);
		else
			OnBuildingsLost(game, p1);
		break;
	case BSE_BUILDING_HEALTH_ABOVE_PERCENTAGE:
		OnCatapultRepairThreshold(game, p2);
		break;
	case BSE_BUILDING_HEALTH_BELOW_PERCENTAGE:
		game->AddHintText(Enum_InterfaceTextIDType(1027));
		break;
	case BSE_ALL_BUILDINGS_DEAD:
		if (p1 == FirstExpansion)
			game->RegisterCountdownGameTimer(TimerWorkers, 5.0f);
		else if (p1 == SecondExpansion)
		{
			expansionTwoCleared = 1;
			game->RemoveMinimapMarker(Waypoint(WpExpansion2), Enum_PointOfInterestType(1));
			// Starts the waves early when the second expansion falls before the catapult stage.
			// Otherwise StartCatapultStage has the task of arming them.
			if (!catapultStageStarted)
				game->RegisterCountdownGameTimer(TimerFirstWave, 120.0f);
		}
		break;
	case BSE_EVERYTHING_DEAD:
		MissionDefeat(game, false);
		break;
	case BSE_BUILDING_IN_LOS:
		CaptureCatapult(game);
		break;
	case BSE_NUM_BUILDINGS_BUILT:
		OnNumBuildingsBuilt(game, p2);
		break;
	case BSE_UNIT_NEAR_WAYPOINT:
		OnUnitNearWaypoint(game, p1, p2);
		break;
	case BSE_NUM_BUILDINGS_NEAR_WAYPOINT:
		for (unsigned int post = 0; post < PostCount; ++post)
		{
			// The event names the player in p1 and the place in p2, so the post is found by
			// comparing p2 with both sites.
			if (p1 == Orcs && p2 == Waypoint(WpWarpostTower1 + post))
			{
				OnPostRebuilt(game, post);
				break;
			}
		}
		break;
	case BSE_NUM_UNITS_ON_SIDE:
		// p2 is the number of workers reached. Zero leads to the supply check, and one arms the
		// watch for zero again. Once the catapult is built, zero is ignored and nothing is armed,
		// so from then on the player may lose his last worker without losing the mission.
		if (p2 == 0 && !catapultBuilt)
			CheckWorkerSupply(game);
		else if (p2 == 1)
			game->RegisterNumUnitsOnSide(Human, 0, 0, BSE_OPERATORS(0), TypeWorker);
		break;
	case BSE_TECHNIQUE_LEARNED:
		game->AddNewUpgradeHint(Enum_TechniqueType(p1));
		break;
	case BSE_NEXT_KEY_EVENT:
	case BSE_PREV_KEY_EVENT:
		JumpToMissionSection(game, event);
		break;
	case BSE_BUILDING_HAS_BEEN_FULLY_CONSTRUCTED:
		// Completion is watched for the catapult and for rebuilt choke towers only, so any other
		// id is taken to be a tower.
		if (p1 == catapultId)
		{
			OnCatapultCompleted(game);
			// Stops wave 1 from being launched again and ends the worker check. It is also saved,
			// so that SetUpPlayersAndTech can show the orc base again after a load.
			catapultBuilt = 1;
			game->RegisterBuildingHealthBelowPercentage(catapultId, 90.0f);
		}
		else
			OnTowerCompleted(game, p1);
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	case BSE_AI_WAR_PARTY_DISBANDED:
		// The party is in p2 here, but in p1 for the completed order below.
		OnWarPartyDisbanded(game, p2);
		break;
	case BSE_TOTAL_FATE_POINTS:
		game->AddHintText(Enum_InterfaceTextIDType(881));
		break;
	case BSE_AI_WAR_PARTY_HAS_COMPLETED_ORDER:
		OnWarPartyCompletedOrder(game, p1);
		break;
	case BSE_AI_WAR_PARTY_AVERAGE_HEALTH_REACHED:
		waveRetreatOrdered = 1;
		// Sends the beaten wave back to where it was made. Its arrival is reported through the
		// watch on the next line, which brings OnWarPartyCompletedOrder and the next wave.
		game->AIWarPartyMoveToWaypoint(Attackers, wavePartyId, Waypoint(WpReinforcementSpawn), true, true, false);
		game->RegsiterAIWarPartyHasCompletedOrder(Attackers, wavePartyId, AI_PLAYER_WAR_PARTY_ORDER_TYPE(2));
		break;
	default:
		break;
	}
}

// Takes the same function that Load hands to ReadScriptState, so that writing and reading share
// one field order.
MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	// The fields are read before any game call is made. If that fails, Load stops here and the
	// mission is not set up.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	// The queue never holds more than its four entries, whatever the block said.
	towerQueueLength = QueueLength();
	// These two are not in the block. They are cleared because the plug-in may still hold them
	// from a game that ended before the load, and Event would then ignore everything.
	finaleStarted = 0;
	gameOver = 0;
	// Repeats only the parts of Setup that the block does not hold: waypoints, actors, player
	// switches and the mission's declaration. ResolveObjectIds is left out, since ids and counters
	// have just been read.
	ResolveWaypoints(game);
	LoadMissionActors(game);
	SetUpPlayersAndTech(game);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
