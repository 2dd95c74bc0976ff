// Light-side mission 8: a company of eight heroes holds a forest against orc hosts that march
// along three routes on an attack clock of five stages. Route crews plant posts and raise towers
// at the chokes, a captive tree creature can be freed from its seven attackers, and the player
// must hold both sacred trees until the script timer runs out, while their owners send parties
// to take them back. The timer running out wins; losing everything loses.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_FixedString.h"
#include "L_Random.h"
#include "L_String.h"
#include "PlatformTime.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace
{

constexpr int MissionType = 6;
// The track for normal play. The opening queues it behind its own track 64, and the resume and
// restore steps get it to bring the music back after a cinematic or a load.
constexpr int PlayingMusic = 2;

constexpr unsigned int CorvaneActor = 25;
constexpr unsigned int TaverelActor = 5;
constexpr unsigned int NarratorActor = 23;
constexpr unsigned int DorrakActor = 14;
constexpr unsigned int KnightLeaderActor = 8;
constexpr unsigned int OrcActor = 7;
constexpr unsigned int OrcChiefActor = 31;

// Players 4 to 6 have no names here: route 1 gives 3 + 1 = 4 and route 3 gives 6. The base has the
// same value as TreeHostPlayer, but routes count from 1, so no route party belongs to player 3.
enum Player : unsigned int
{
	HumanPlayer = 0,
	OrcPlayer = 1,
	ThornelPlayer = 2,
	TreeHostPlayer = 3,
	// Route r's war parties belong to player RoutePartyPlayerBase + r.
	RoutePartyPlayerBase = 3,
};

// Each id stands for one delayed step: a function arms it through Timer, and OnCountdownGameTimer
// picks the step when it runs out. A new id needs both ends, or it expires in the default case
// without effect.
enum TimerId : unsigned int
{
	TimerOpening = StartTimer,
	TimerRandom1 = 1, // timers 1 to 3 and 7 are armed and have no step
	TimerRandom2 = 2,
	TimerRandom3 = 3,
	TimerRaiders1 = 4,
	TimerRaiders2 = 5,
	TimerRaiders3 = 6,
	TimerStage1Over = 7,
	TimerAttackClock = 8,
	TimerHeroHint = 16,
	TimerResume = 17,
	TimerThornelHint = 18,
	TimerTreeParty1 = 19, // TimerTreeParty1 - 1 + k for tree k
	TimerTreeParty2 = 20,
	TimerLateHint = 21,
	TimerLastStageHint = 22,
	TimerLaterHint = 23,
	TimerRestore = 24,
	TimerGear12Hint = 25,
	TimerGear41Hint = 26,
	TimerTobbinHint = 27,
};

enum UnitType : unsigned int
{
	TypeKnight = 3,
	TypeOrc = 22,
	TypeWorker = 37,
	TypeBuilder = 40,
	TypePostPlacer = 50,
	TypeRaider = 52,
	TypeThornel = 53,
};
constexpr unsigned int TowerBuildingType = 7;

// The world's script waypoints, one slot each, looked up in this order; slot 35 has no name of its
// own and gets a copy of WP_ENEMY_PATH_2_B, so that slots 34 to 36 are the three warpost sites.
enum WaypointSlot : unsigned int
{
	// Four slots for each route, so slots 0 to 11 hold the three routes in turn: route 2 has its
	// spawn in slot 4 and its path C in slot 7.
	WpEnemySpawn1, // route r: spawn and paths A, B, C from 4(r - 1)
	// Two slots for each route, of which RouteTowerSite uses the first: 12, 14 and 16.
	WpChoke1Tower1 = 12, // route r's tower site at 12 + 2(r - 1)
	WpThornelSpawn = 18,
	WpThornelAttacker,
	WpGameCamera,
	WpGatherWest,
	WpGatherEast,
	WpFleeingOrcs1, // WP_FLEEING_ORCS_n at WpFleeingOrcs1 + n - 1
	WpFleeingOrcsGo1 = WpFleeingOrcs1 + 7,
	WpEndCinOrcsLook1,
	WpOrcsFlee1,
	WpOrcsFlee2,
	// Slots 34 to 36. Route 2's site is the copy of its own path B, and route 3's is the waypoint
	// whose name says choke 2, so go by the slot and not by the number in the name.
	WpWarpostSite1, // route r's warpost site at WpWarpostSite1 + r - 1
	WpWarpostSite2,
	WpWarpostSite3,
	WpBaseCount,
	WpCinHero, // the heroes in WaypointHero order: cinematic spot, place for play, second spot
	WpHero = WpCinHero + 8,
	WpCinOrc1 = WpHero + 8,
	WpElvenKnightSpawn = WpCinOrc1 + 8,
	WpElvenKnightGo,
	WpElvenKnightGo1, // WP_ELVEN_KNIGHT_GO_i at WpElvenKnightGo1 + i - 1
	WpBandren1 = WpElvenKnightGo1 + 7,
	WpCinHero2 = WpBandren1 + 5,
	WpWorker1 = WpCinHero2 + 8,
	WpWorker2,
	WpTree1,
	WpTree2,
	WpOrcTreeGuards1,
	WpOrcTreeGuards2,
	WpOrcTreeGuards3,
	WpOrcTreeGuards4,
	WpThornelLook,
	WpMiddleGuards,
	WaypointCount
};
// This checks the enum only. A name left out of the table below would shift the later names by one
// slot and leave a trailing null that ResolveWaypoints skips silently, so a new waypoint has to go
// into both lists at the same position.
static_assert(WaypointCount == 94);
constexpr unsigned int CopiedWarpostSlot = WpWarpostSite2;
constexpr unsigned int CopiedWarpostSource = 6; // WP_ENEMY_PATH_2_B
const char* const WaypointNames[WaypointCount] = {"WP_ENEMY_SPAWN_1", "WP_ENEMY_PATH_1_A", "WP_ENEMY_PATH_1_B",
	"WP_ENEMY_PATH_1_C", "WP_ENEMY_SPAWN_2", "WP_ENEMY_PATH_2_A", "WP_ENEMY_PATH_2_B", "WP_ENEMY_PATH_2_C",
	"WP_ENEMY_SPAWN_3", "WP_ENEMY_PATH_3_A", "WP_ENEMY_PATH_3_B", "WP_ENEMY_PATH_3_C", "WP_CHOKE_1_TOWER_1",
	"WP_CHOKE_1_TOWER_2", "WP_CHOKE_2_TOWER_1", "WP_CHOKE_2_TOWER_2", "WP_CHOKE_3_TOWER_1", "WP_CHOKE_3_TOWER_2",
	"WP_THORNEL_SPAWN_1", "WP_THORNEL_ATTACKER_1", "WP_GAME_CAMERA", "WP_GATHER_WEST", "WP_GATHER_EAST",
	"WP_FLEEING_ORCS_1", "WP_FLEEING_ORCS_2", "WP_FLEEING_ORCS_3", "WP_FLEEING_ORCS_4", "WP_FLEEING_ORCS_5",
	"WP_FLEEING_ORCS_6", "WP_FLEEING_ORCS_7", "WP_FLEEING_ORCS_GO_1", "END_CIN_ORCS_LOOK_1", "WP_ORCS_FLEE_1",
	"WP_ORCS_FLEE_2", "WP_CHOKE_1_WARPOST", nullptr, "WP_CHOKE_2_WARPOST", "WP_BASE_COUNT", "WP_CIN_TAVEREL",
	"WP_CIN_CORVANE", "WP_CIN_DORRAK", "WP_CIN_TOBBIN", "WP_CIN_PELLOW", "WP_CIN_BRISK", "WP_CIN_NIMBLE",
	"WP_CIN_HALVARD", "WP_TAVEREL", "WP_CORVANE", "WP_DORRAK", "WP_TOBBIN", "WP_PELLOW", "WP_BRISK", "WP_NIMBLE",
	"WP_HALVARD", "WP_CIN_ORC_1", "WP_CIN_ORC_2", "WP_CIN_ORC_3", "WP_CIN_ORC_4", "WP_CIN_ORC_5", "WP_CIN_ORC_6",
	"WP_CIN_ORC_7", "WP_CIN_ORC_8", "WP_ELVEN_KNIGHT_SPAWN", "WP_ELVEN_KNIGHT_GO", "WP_ELVEN_KNIGHT_GO_1",
	"WP_ELVEN_KNIGHT_GO_2", "WP_ELVEN_KNIGHT_GO_3", "WP_ELVEN_KNIGHT_GO_4", "WP_ELVEN_KNIGHT_GO_5",
	"WP_ELVEN_KNIGHT_GO_6", "WP_ELVEN_KNIGHT_GO_7", "WP_BANDREN_1", "WP_BANDREN_2", "WP_BANDREN_3", "WP_BANDREN_4",
	"WP_BANDREN_5", "WP_CIN_TAVEREL_2", "WP_CIN_CORVANE_2", "WP_CIN_DORRAK_2", "WP_CIN_TOBBIN_2", "WP_CIN_PELLOW_2",
	"WP_CIN_BRISK_2", "WP_CIN_NIMBLE_2", "WP_CIN_HALVARD_2", "WP_WORKER_1", "WP_WORKER_2", "WP_TREE_1", "WP_TREE_2",
	"WP_ORC_TREE_GUARDS_1", "WP_ORC_TREE_GUARDS_2", "WP_ORC_TREE_GUARDS_3", "WP_ORC_TREE_GUARDS_4",
	"WP_THORNEL_LOOK", "WP_MIDDLE_GUARDS"};
// Filled by ResolveWaypoints in Setup and again in Load. It is not part of the saved block, so no
// waypoint may be read before that call.
unsigned int waypointTable[WaypointCount];

// Camera names, built when the plug-in is loaded.
const L_FixedString<31> CameraOpenShot2("CWP_OPEN_CIN_SHOT_2");
const L_FixedString<31> CameraOpenShot3("CWP_OPEN_CIN_SHOT_3");
const L_FixedString<31> CameraOpenShot4("CWP_OPEN_CIN_SHOT_4");
const L_FixedString<31> CameraOpenShot5("CWP_OPEN_CIN_SHOT_5");
const L_FixedString<31> CameraThornelShot1("CWP_THORNEL_CIN_SHOT_1");
const L_FixedString<31> CameraEndShot1("CWP_END_CIN_SHOT_1");
const L_FixedString<31> CameraEndShot2("CWP_END_CIN_SHOT_2");
const L_FixedString<31> CameraEndShot3("CWP_END_CIN_SHOT_3");
// Built like the others and used by nothing.
const L_FixedString<31> PathOpenShot1("CP_OPEN_CIN_SHOT_1");

const unsigned int DialogueActors[] = {CorvaneActor, TaverelActor, NarratorActor, DorrakActor, KnightLeaderActor, 20,
	OrcActor, OrcChiefActor};

// Battle gear 12 and 41 are left out: timers 25 and 26 show their hints at fixed times.
const unsigned int BattleGearHints[] = {
	5, 34, 13, 20, 37, 38, 21, 35, 39, 29, 36, 8, 30, 47, 18, 46, 7, 50, 0, 6, 19, 27, 45, 10, 25, 44, 15, 43, 42, 40};

constexpr unsigned int ObjectiveTrees = 755;
constexpr unsigned int ObjectiveSeeTree1 = 1184;
constexpr unsigned int ObjectiveSeeTree2 = 1185;
constexpr unsigned int ObjectiveHoldTrees = 1186;
constexpr unsigned int ObjectiveThornel = 759;

constexpr unsigned int HoldTimer = 3;
// Registered by StartHoldTimer and compared with the event's first parameter in Event. Both must
// use this one value, or the final assault is never launched.
constexpr unsigned int FinalAssaultRemainingMs = 50000;

// The company of eight, in the order the opening makes them. Each has a unit type, its slot among
// the heroes' waypoint runs (the table lists them TAVEREL, CORVANE, DORRAK, TOBBIN, ...).
enum Hero : unsigned int
{
	Corvane,
	Taverel,
	Tobbin,
	Dorrak,
	Pellow,
	Brisk,
	Nimble,
	Halvard,
	HeroCount
};
// The offset works in all three hero runs (WpCinHero, WpHero, WpCinHero2), which list the heroes
// in the same order. Tobbin has offset 3, so his cinematic spot is slot 38 + 3 = 41,
// WP_CIN_TOBBIN.
struct HeroRow
{
	unsigned int type;
	unsigned int waypointOffset;
};
// Rows follow the Hero enum, since they are indexed with a Hero; moving an enum value means moving
// its row.
const HeroRow Heroes[HeroCount] = {{16, 1}, {14, 0}, {12, 3}, {15, 2}, {19, 4}, {18, 5}, {17, 6}, {13, 7}};

constexpr unsigned int AttackerCount = 7;
constexpr unsigned int RouteCount = 3;
constexpr unsigned int TreeCount = 2;
constexpr unsigned int StageCount = 5;
constexpr unsigned int KnightCount = 7;

// A route's crew, in the order Save writes it.
struct RouteCrew
{
	// Walks to the tower site once the post stands and founds the tower; both guards stay with
	// this builder until then.
	unsigned int builderA;
	// Stays at the spawn until builderA has founded the tower, then comes to help.
	unsigned int builderB;
	unsigned int guardA;
	unsigned int guardB;
	uint32_t reserved[4];
	// Raises the war post and walks home; it is deleted there if the post went up.
	unsigned int postPlacer;
	// Set when builderA reaches the tower site; None if the post was gone by then.
	unsigned int towerId;
	uint32_t reservedWord;
	uint8_t warpostPending; // set when the post was ordered; read by nothing
};

// MissionState, in the order Save writes it. All of it is zero when the plug-in is loaded.
CinematicSoundLevels cinematicSoundLevels;
// 1 to 5 while parties are sent, 6 once the last stage is over. The value minus one indexes both
// stageGoal and Stages.
unsigned int waveStage;
// Ticks counted in the current stage; it returns to 0 when a stage closes, so the first tick of
// each stage sees 1.
unsigned int waveTick;
// How many ticks each stage lasts, filled in by ScheduleRandomEvents after the opening.
unsigned int stageGoal[StageCount];
RouteCrew routeCrews[RouteCount];
unsigned int thornelId;
unsigned int thornelAttackerIds[AttackerCount];
uint8_t thornelFreed;
// Same index as thornelAttackerIds; a flag is set by the kill event and never cleared during play.
uint8_t attackerDead[AttackerCount];
uint8_t reservedFlag;
unsigned int treeObjectIds[TreeCount];
uint32_t treeHeld[TreeCount]; // 0 or 1
uint32_t reservedTreeWord;
// Set once player 0 has no building left around WpBaseCount. It stays set even if the player
// builds there again, and changes what SendRaiders orders.
uint8_t playerBaseGone;
// Kept after the opening, and saved, because the cinematic of the freed creature shows this unit's
// portrait.
unsigned int taverelId;
// Set when the completion of the script timer has been registered, so that taking the trees again
// does not register it twice.
uint8_t holdTimerWatched;
// 1 when the next start of the hold timer may register the 50 s watch. It starts at 1, drops to 0
// on registering, and returns to 1 after a full assault.
uint8_t finalAssaultArmed;
uint8_t treePartyBlocked[TreeCount]; // nothing sets them
// 1 when a party has already gone to this tree since the player lost it, which stops further ones.
uint8_t treePartyWaiting[TreeCount];
// None until the opening is over, then ObjectiveTrees; handed to ResumeAfterCinematic each time a
// cinematic has ended.
unsigned int pendingObjective;

// Not saved: only the opening uses them.
unsigned int knightIds[KnightCount];
unsigned int knightLeaderId;
unsigned int workerIds[2];

// The schedule and the attack clock draw from this one, seeded in Setup (not by Load).
L_Random missionRandom;

unsigned int Waypoint(unsigned int slot)
{
	return waypointTable[slot];
}

// Route r (1 to 3): its spawn, its paths A to C, its tower site and its warpost site.
unsigned int RouteSpawn(unsigned int route)
{
	// Routes count from 1. A route of 0 would wrap this unsigned index far past the end of the
	// table, so callers must pass 1 to 3.
	return Waypoint(WpEnemySpawn1 + 4 * (route - 1));
}
unsigned int RoutePath(unsigned int route, unsigned int step) // step 1 to 3: A, B, C
{
	return Waypoint(WpEnemySpawn1 + 4 * (route - 1) + step);
}
unsigned int RouteTowerSite(unsigned int route)
{
	return Waypoint(WpChoke1Tower1 + 2 * (route - 1));
}
unsigned int RouteWarpostSite(unsigned int route)
{
	return Waypoint(WpWarpostSite1 + route - 1);
}
RouteCrew& CrewOf(unsigned int route)
{
	return routeCrews[route - 1];
}

// Looks up every named slot in the map. Slots without a name are skipped here and have to be
// filled by hand afterwards.
void ResolveWaypoints(BattleScriptInterface* game)
{
	for (unsigned int slot = 0; slot < WaypointCount; ++slot)
	{
		if (WaypointNames[slot])
			game->GetMapWaypointID(L_String(WaypointNames[slot]), waypointTable[slot]);
	}
	// This has to follow the loop, because slot 6 must hold its id before it can be copied into
	// slot 35.
	waypointTable[CopiedWarpostSlot] = waypointTable[CopiedWarpostSource];
}

// A unit for the player at the waypoint; every creation of this mission passes true.
unsigned int Create(BattleScriptInterface* game, unsigned int type, unsigned int player, unsigned int waypoint)
{
	// Preset to None, so that a creation that sets no id gives the caller None and not a stray
	// value.
	unsigned int unit = ScriptIdNone;
	game->UnitCreate(type, player, unit, waypoint, true);
	return unit;
}

void Move(BattleScriptInterface* game, unsigned int unit, unsigned int waypoint)
{
	game->UnitMoveWaypoint(unit, waypoint, true, false, false, true);
}

void Animate(BattleScriptInterface* game, unsigned int unit, unsigned int animation)
{
	game->UnitPlayAnimationOnce(unit, animation, -1);
}

void CameraTo(BattleScriptInterface* game, const L_String& camera)
{
	game->CameraMoveToCamWaypoint(camera, 0.0f, true, true);
}

void Timer(BattleScriptInterface* game, unsigned int timer, float seconds)
{
	game->RegisterCountdownGameTimer(timer, seconds);
}

void ShowLeft(BattleScriptInterface* game, unsigned int actor, unsigned int unit)
{
	ShowLeftPortrait(game, actor, unit, 250, 500);
}
void HideLeft(BattleScriptInterface* game)
{
	HideLeftPortrait(game, 500, 500);
}
void ShowRight(BattleScriptInterface* game, unsigned int actor, unsigned int unit)
{
	ShowRightPortrait(game, actor, unit, 250, 500);
}
void HideRight(BattleScriptInterface* game)
{
	HideRightPortrait(game, 500, 500);
}

// A line waited for, after an animation on the speaker (none: no animation).
constexpr unsigned int NoAnimation = ScriptIdNone;
void WaitingLine(BattleScriptInterface* game, unsigned int actor, unsigned int line, unsigned int unit,
	unsigned int animation)
{
	if (animation != NoAnimation)
		Animate(game, unit, animation);
	PlayCinematicLine(game, actor, line);
}

// A line not waited for; its length in milliseconds, read as unsigned, times the waits after it.
unsigned int TimedLine(BattleScriptInterface* game, unsigned int actor, unsigned int line, unsigned int ms = 2000)
{
	return game->DialoguePlayLine(actor, line, false, ms, ScriptIdNone, -1, -1, true);
}
float LineSeconds(unsigned int length, double fraction)
{
	// The factor turns milliseconds into seconds and takes a share of the line in one step: 0.001
	// is the whole line and 0.0001 a tenth. A line of 4000 ms with 0.0007 gives 2.8 s.
	return float(double(length) * fraction);
}

// Sets the starting values for a new mission; only Setup calls it, as Load takes them from the
// saved block. Unit ids are not touched, because the opening sets them before they are needed.
void ResetMissionState()
{
	pendingObjective = ScriptIdNone;
	thornelFreed = 0;
	for (uint8_t& dead : attackerDead)
		dead = 0;
	reservedFlag = 0;
	waveStage = 1;
	waveTick = 0;
	// Goals of 0 are only a placeholder: with them every stage would close on its first tick, so
	// ScheduleRandomEvents must run before the attack clock does.
	for (unsigned int& goal : stageGoal)
		goal = 0;
	for (uint32_t& held : treeHeld)
		held = 0;
	reservedTreeWord = 0;
	// Only route 1's flag is cleared; the other two keep what they hold.
	routeCrews[0].warpostPending = 0;
	playerBaseGone = 0;
	holdTimerWatched = 0;
	// Starts armed, so that the first time both trees are held the 50 s watch is registered.
	finalAssaultArmed = 1;
	for (unsigned int k = 0; k < TreeCount; ++k)
	{
		treePartyBlocked[k] = 0;
		treePartyWaiting[k] = 0;
	}
}

void LoadMissionActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, sizeof DialogueActors / sizeof DialogueActors[0]);
}

// Workers of type 37 take the place of type 39 in the five training buildings.
void SetUnitAvailability(BattleScriptInterface* game)
{
	// This runs from Setup and from Load, so it may hold only settings that are the same all
	// through the mission. The creature's own type is switched elsewhere, since disabling it here
	// would take an earned reward away after a load.
	game->UnitSetTypeEnabled(11, false);
	game->UnitSetTypeEnabled(39, false);
	game->UnitSetTypeEnabled(TypeWorker, true);
	for (unsigned int building : {13u, 29u, 30u, 31u, 36u})
	{
		game->BuildingRemoveUnit(building, 39);
		game->BuildingAddUnitToIndex(building, TypeWorker, 0);
	}
	for (int technique : {6, 17, 27})
		game->EnableTechnique(Enum_TechniqueType(technique), false);
}

// --- The tree creature ----------------------------------------------------------------------

void SetUpThornel(BattleScriptInterface* game)
{
	// Makes the creature and its seven attackers as a frozen scene: hostile to each other in both
	// directions but invincible, until player 0 comes near and OnPlayerNearWaypoint lifts that. It
	// runs twice, before the opening for the camera shot and after it for play, and the second run
	// overwrites the ids of the first.
	game->SetAllianceOff(OrcPlayer, ThornelPlayer);
	game->SetAllianceOff(ThornelPlayer, OrcPlayer);
	game->SetPlayerNeutralOff(ThornelPlayer, OrcPlayer);
	game->SetPlayerNeutralOff(OrcPlayer, ThornelPlayer);
	thornelId = ScriptIdNone;
	game->UnitCreate(TypeThornel, ThornelPlayer, thornelId, Waypoint(WpThornelSpawn), true);
	// Its death has to be watched too, because it ends the chance to free it and calls for a hint
	// of its own.
	game->RegisterUnitKilled(thornelId);
	game->UnitSetInvincible(thornelId, true);
	for (unsigned int i = 0; i < AttackerCount; ++i)
	{
		unsigned int& attacker = thornelAttackerIds[i];
		attacker = ScriptIdNone;
		game->UnitCreate(TypeOrc, OrcPlayer, attacker, Waypoint(WpThornelAttacker), true);
		game->RegisterUnitKilled(attacker);
		// Only the first two get an attack order; the other five are just placed at the waypoint.
		if (i < 2)
			game->UnitAttackUnit(attacker, thornelId, false);
		// Without this the scene could be decided before the player arrives, and the attackers
		// could die without the player's help.
		game->UnitSetInvincible(attacker, true);
	}
	// The event of this watch starts the real fight, so it has to be registered along with the
	// units.
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpThornelSpawn), 14);
}

void PlayThornelCinematic(BattleScriptInterface* game)
{
	game->WaitGameTime(1.0f);
	PrepareCinematicSound(game, cinematicSoundLevels, {3.0f, 0.6f, 0.3f, 0.2f, 1.0f, 0.6f, 0.4f});
	// Added and then made the next track, so that it starts now and not after what the playlist
	// already holds.
	game->MusicAddToPlaylist(63);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, CameraThornelShot1);
	game->CinematicBegin(1.0f, true);
	game->UnitFaceWaypoint(thornelId, Waypoint(WpThornelLook), true);
	game->WaitGameTime(1.0f);
	ShowLeft(game, TaverelActor, taverelId);
	const unsigned int length = TimedLine(game, TaverelActor, 1750);
	// The creature answers at 70 percent of Taverel's line, and the second wait covers the other
	// 30 percent. A line of 3000 ms waits 2.1 s, plays the sound and waits 0.9 s, so the portrait
	// stays up for the whole line.
	game->WaitSystemTime(LineSeconds(length, 0.0007));
	game->SoundPlaySpeechFXEvent(Enum_SpeechFXEventTypeType(4), Enum_UnitType(TypeThornel), true, -1.0f);
	game->WaitSystemTime(LineSeconds(length, 0.0003));
	game->WaitGameTime(1.0f);
	HideLeft(game);
	game->CinematicEnd(1.0f);
}

// Only a living creature is freed, once, after all seven attackers died.
void CheckThornelFreed(BattleScriptInterface* game)
{
	if (thornelFreed)
		return;
	if (!game->UnitIsUnitAlive(thornelId))
		return;
	// A single attacker still alive ends the check; the kill event of the next one calls it again.
	for (uint8_t dead : attackerDead)
	{
		if (!dead)
			return;
	}
	// Set before the cinematic, so that a further call stops at the first test. It also tells
	// OnUnitKilled that a later death of the creature is an ordinary loss and needs no failure
	// hint.
	thornelFreed = 1;
	// The unit itself passes to player 0, and the type is enabled as well, which Setup had
	// switched off.
	game->UnitChangePlayer(thornelId, HumanPlayer);
	game->UnitSetTypeEnabled(TypeThornel, true);
	game->CinematicFadeOutBeforeCinematic(1.0f);
	PlayThornelCinematic(game);
	game->CinematicFadeInAfterCinematic(1.0f);
	// Music and sound levels are put back a little later by the resume step, not here.
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveThornel));
	game->AddHintText(Enum_InterfaceTextIDType(1162));
	game->PlayerAddTechnique(HumanPlayer, Enum_TechniqueType(52));
	Timer(game, TimerThornelHint, 10.0f);
}

void OnUnitKilled(BattleScriptInterface* game, unsigned int unit)
{
	// SetUpThornel presets its ids to None, so an event without a unit could match a creature or
	// attacker that was never created.
	if (unit == ScriptIdNone)
		return;
	if (unit == thornelId)
	{
		// Killed while still captive: the objective can no longer be met, so its marker goes. The
		// objective itself is not marked complete.
		if (!thornelFreed)
		{
			game->RemoveMinimapMarker(Waypoint(WpThornelSpawn), Enum_PointOfInterestType(0));
			game->AddHintText(Enum_InterfaceTextIDType(1202));
		}
		return;
	}
	// Only a watched attacker leads to the check, and the flag must be set first because
	// CheckThornelFreed reads all seven.
	for (unsigned int i = 0; i < AttackerCount; ++i)
	{
		if (unit == thornelAttackerIds[i])
		{
			attackerDead[i] = 1;
			CheckThornelFreed(game);
			return;
		}
	}
}

// --- The opening ------------------------------------------------------------------------------

// The opening cinematic's long talk: lines waited for, speakers changing sides, camera cuts.
enum class BeatKind
{
	Line, // actor, line, animation (NoAnimation: none) on the speaker's unit
	LeftIn, // actor comes in on the left, the right portrait goes
	RightIn, // actor comes in on the right, the left portrait goes
	Cut, // camera cut
};
// One step of the talk. Which fields count depends on kind: the portrait beats use only the actor,
// and a cut uses only the camera.
struct Beat
{
	BeatKind kind;
	unsigned int actor;
	unsigned int line;
	unsigned int animation;
	const L_String* camera;
};
constexpr Beat LineBeat(unsigned int actor, unsigned int line, unsigned int animation = NoAnimation)
{
	return {BeatKind::Line, actor, line, animation, nullptr};
}
constexpr Beat LeftIn(unsigned int actor)
{
	return {BeatKind::LeftIn, actor, 0, 0, nullptr};
}
constexpr Beat RightIn(unsigned int actor)
{
	return {BeatKind::RightIn, actor, 0, 0, nullptr};
}
Beat Cut(const L_String& camera)
{
	// The beat keeps the address and not a copy, so the string must live until PlayBeats has
	// finished. The camera constants above do.
	return {BeatKind::Cut, 0, 0, 0, &camera};
}

void PlayBeats(BattleScriptInterface* game, std::initializer_list<Beat> beats, const unsigned int (&company)[HeroCount])
{
	// Finds the unit for a portrait or an animation. It knows the knight leader and Corvane and
	// takes every other actor for Taverel, so a new speaker in the beat list needs a case here.
	// The leader must have been created before the list is played.
	auto speaker = [&company](unsigned int actor)
	{
		if (actor == KnightLeaderActor)
			return knightLeaderId;
		return actor == CorvaneActor ? company[Corvane] : company[Taverel];
	};
	for (const Beat& beat : beats)
	{
		switch (beat.kind)
		{
		case BeatKind::Line:
			WaitingLine(game, beat.actor, beat.line, speaker(beat.actor), beat.animation);
			break;
		case BeatKind::LeftIn:
			// The new speaker's portrait is shown before the old one is hidden, so the two changes
			// overlap and the talk does not stop between them.
			ShowLeft(game, beat.actor, speaker(beat.actor));
			HideRight(game);
			break;
		case BeatKind::RightIn:
			ShowRight(game, beat.actor, speaker(beat.actor));
			HideLeft(game);
			break;
		case BeatKind::Cut:
			CameraTo(game, *beat.camera);
			break;
		}
	}
}

// Plays the whole opening with a company made only for it: the walk, the staged ambush, then the
// talk with the knight leader. It leaves its units standing, and PlayOpening deletes them all
// afterwards.
void PlayOpeningCinematic(BattleScriptInterface* game, const unsigned int (&company)[HeroCount])
{
	const unsigned int corvane = company[Corvane], taverel = company[Taverel], dorrak = company[Dorrak];
	PrepareCinematicSound(game, cinematicSoundLevels, {3.0f, 0.6f, 0.3f, 0.2f, 1.0f, 0.6f, 0.4f});
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(64);
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();
	game->CameraEnable();
	game->CameraFollowUnit(dorrak, 0.0f);

	game->UnitGroupClear();
	for (Hero hero : {Corvane, Taverel, Dorrak, Tobbin, Pellow, Brisk, Nimble, Halvard})
		game->UnitGroupAddUnit(company[hero]);
	game->UnitGroupMoveWaypoint(Waypoint(WpBandren1), true, false, false, true);
	// The first leg passes false as its third flag and the later four pass true. Keep that pattern
	// when adding a leg; the raiders' walk uses the same one.
	for (unsigned int n = 2; n <= 5; ++n)
		game->UnitGroupMoveWaypoint(Waypoint(WpBandren1 + n - 1), true, false, true, true);

	game->CinematicBegin(1.0f, true);
	ShowLeft(game, CorvaneActor, corvane);
	PlayCinematicLine(game, CorvaneActor, 1000);
	ShowRight(game, TaverelActor, taverel);
	HideLeft(game);
	PlayCinematicLine(game, TaverelActor, 1600);
	ShowLeft(game, CorvaneActor, corvane);
	HideRight(game);
	PlayCinematicLine(game, CorvaneActor, 1010);
	HideLeft(game);

	CameraTo(game, CameraOpenShot2);
	const Hero walkOrder[HeroCount] = {Corvane, Dorrak, Taverel, Tobbin, Pellow, Brisk, Nimble, Halvard};
	// Everyone is put in place first and sent walking in a second loop, so that the group sets off
	// together from the new shot's positions.
	for (Hero hero : walkOrder)
		game->UnitSetWaypoint(company[hero], Waypoint(WpCinHero2 + Heroes[hero].waypointOffset), false);
	for (Hero hero : walkOrder)
	{
		Move(game, company[hero], Waypoint(WpHero + Heroes[hero].waypointOffset));
		game->UnitStandGround(company[hero], false, true);
	}
	game->WaitGameTime(5.0f);

	ShowLeft(game, CorvaneActor, corvane);
	WaitingLine(game, CorvaneActor, 1020, corvane, 7);

	// The ambush: seven orcs run at Tobbin and are cut down by seven knights.
	game->SetPlayerNeutralOn(HumanPlayer, OrcPlayer);
	game->SetPlayerNeutralOn(OrcPlayer, HumanPlayer);
	unsigned int orcs[KnightCount];
	for (unsigned int i = 0; i < KnightCount; ++i)
	{
		// The loop starts at the second spot, so i from 0 to 6 uses WP_CIN_ORC_2 to WP_CIN_ORC_8.
		// The knights below appear at the same seven spots, each beside the place its orc came
		// from.
		orcs[i] = Create(game, TypeOrc, OrcPlayer, Waypoint(WpCinOrc1 + i + 1));
		game->UnitMoveWaypoint(orcs[i], Waypoint(WpHero + Heroes[Tobbin].waypointOffset), false, false, false, false);
	}
	// One point of health each, so that the knights' first blows are enough.
	for (unsigned int orc : orcs)
		game->UnitSetHealth(orc, 1);
	ShowRight(game, DorrakActor, dorrak);
	HideLeft(game);
	game->WaitGameTime(1.0f);
	Animate(game, dorrak, 6);
	game->DialoguePlayLine(DorrakActor, 1280, true, 2000, ScriptIdNone, -1, -1, true);
	ShowLeft(game, TaverelActor, taverel);
	HideRight(game);
	game->WaitSystemTime(0.5f);

	game->UnitEnableGlobalUnitDamage(true);
	for (unsigned int i = 0; i < KnightCount; ++i)
	{
		knightIds[i] = Create(game, TypeKnight, HumanPlayer, Waypoint(WpCinOrc1 + i + 1));
		// Knight i gets orc i, so both arrays must keep the same length and order.
		game->UnitAttackUnit(knightIds[i], orcs[i], false);
	}
	Animate(game, taverel, 7);
	// The fight lasts at least 6 s, however short the line.
	const unsigned int length = TimedLine(game, TaverelActor, 1610, 1000);
	// With a line of 4500 ms, 4.5 s pass before the portrait goes and 1.5 s after it, 6 s in all.
	// With a line of 8000 ms the rest is negative and the second wait is skipped.
	const float spoken = LineSeconds(length, 0.001);
	game->WaitSystemTime(spoken);
	HideLeft(game);
	if (6.0f - spoken > 0.0f)
		game->WaitSystemTime(6.0f - spoken);

	// Ends the fight whatever its state, so that no orc is left for the talk that follows.
	for (unsigned int orc : orcs)
		game->UnitKill(orc);
	for (unsigned int i = 0; i < KnightCount; ++i)
		game->UnitMoveWaypoint(knightIds[i], Waypoint(WpElvenKnightGo1 + i), false, false, false, true);

	CameraTo(game, CameraOpenShot3);
	// Must exist before the talk, since both the portrait call and PlayBeats read knightLeaderId.
	knightLeaderId = Create(game, TypeKnight, HumanPlayer, Waypoint(WpElvenKnightSpawn));
	game->UnitMoveWaypoint(knightLeaderId, Waypoint(WpElvenKnightGo), false, false, false, true);
	game->WaitGameTime(4.0f);
	for (Hero hero : {Taverel, Corvane, Dorrak, Halvard, Tobbin, Pellow, Brisk, Nimble})
		game->UnitFaceUnit(company[hero], knightLeaderId, true);
	for (unsigned int knight : knightIds)
		game->UnitFaceUnit(knight, knightLeaderId, true);
	// Looped for the length of the talk; the single play of the same animation at the end of the
	// function replaces the loop.
	for (unsigned int knight : knightIds)
		game->UnitPlayAnimationLooped(knight, 35, 0);

	ShowLeft(game, KnightLeaderActor, knightLeaderId);
	// The bare actor numbers are 8 for KnightLeaderActor, 25 for CorvaneActor and 5 for
	// TaverelActor. A portrait beat has to come before the first line of a new speaker. The cut to
	// CameraThornelShot1 shows the creature, which is why it is already on the map during the
	// opening.
	PlayBeats(game,
		{LineBeat(8, 4200, 95), LineBeat(8, 4210, 6), RightIn(25), LineBeat(25, 1030, 95), LineBeat(25, 1040, 6),
			LeftIn(8), LineBeat(8, 4220, 6), LineBeat(8, 4240, 7), Cut(CameraOpenShot4), LineBeat(8, 4250, 6),
			LineBeat(8, 4260, 7), Cut(CameraOpenShot5), LineBeat(8, 4270, 95), LineBeat(8, 4280, 95),
			Cut(CameraOpenShot3), LineBeat(8, 4290, 7), LineBeat(8, 4300, 7), LineBeat(8, 4360, 7), RightIn(25),
			LineBeat(25, 1050, 95), LeftIn(5), LineBeat(5, 1650, 95), Cut(CameraThornelShot1), LineBeat(5, 1660),
			LineBeat(5, 1670), Cut(CameraOpenShot2), LineBeat(5, 1690, 6), RightIn(25), LineBeat(25, 1060, 95),
			LineBeat(25, 1070, 6)},
		company);
	HideRight(game);

	game->SetPlayerNeutralOff(HumanPlayer, OrcPlayer);
	game->SetPlayerNeutralOff(OrcPlayer, HumanPlayer);
	game->CinematicEnd(1.0f);
	for (unsigned int knight : knightIds)
		game->UnitPlayAnimationOnce(knight, 35, 0);
}

// Makes the eight heroes in Hero order at one of the waypoint runs, given by its first slot, and
// fills company with the new ids. The opening calls it twice, for the cinematic and for play.
void MakeCompany(BattleScriptInterface* game, unsigned int firstSlot, unsigned int (&company)[HeroCount])
{
	for (unsigned int hero = 0; hero < HeroCount; ++hero)
		company[hero] = Create(game, Heroes[hero].type, HumanPlayer, Waypoint(firstSlot + Heroes[hero].waypointOffset));
}

// Player 1's guards at the trees and in the middle; they get no orders.
void PlaceTreeGuards(BattleScriptInterface* game)
{
	struct Guards
	{
		unsigned int count, type;
		WaypointSlot at;
	};
	// Each place gets 5 + 4 + 2 + 1 = 12 units, so there are 36 in all. A tree's twelve are split
	// over two waypoints, seven at one and five at the other; the middle group shares one.
	static const Guards Rows[] = {{5, 22, WpOrcTreeGuards1}, {4, 21, WpOrcTreeGuards2}, {2, 28, WpOrcTreeGuards1},
		{1, 52, WpOrcTreeGuards2}, {5, 22, WpOrcTreeGuards3}, {4, 21, WpOrcTreeGuards4}, {2, 28, WpOrcTreeGuards3},
		{1, 52, WpOrcTreeGuards4}, {5, 22, WpMiddleGuards}, {4, 21, WpMiddleGuards}, {2, 28, WpMiddleGuards},
		{1, 52, WpMiddleGuards}};
	for (const Guards& row : Rows)
		for (unsigned int i = 0; i < row.count; ++i)
			Create(game, row.type, OrcPlayer, Waypoint(row.at));
}

void AddObjectives(BattleScriptInterface* game)
{
	auto text = [](unsigned int id)
	{ return Enum_InterfaceTextIDType(id); };
	// The parent comes first, as the three children are attached to its id. The two sighting
	// children are completed by OnObjectInLOS, the holding child together with the parent by
	// PlayVictory, and the creature's objective by CheckThornelFreed.
	game->AddNewMainObjective(text(ObjectiveTrees), false);
	game->SetObjectiveDescriptionID(text(ObjectiveTrees), text(758));
	for (unsigned int child : {ObjectiveSeeTree1, ObjectiveSeeTree2, ObjectiveHoldTrees})
		game->AddNewChildObjective(text(ObjectiveTrees), text(child), false);
	game->SetObjectiveDescriptionID(text(ObjectiveHoldTrees), text(1187));
	game->AddMinimapMarker(Waypoint(WpTree1), Enum_PointOfInterestType(1));
	game->AddMinimapMarker(Waypoint(WpTree2), Enum_PointOfInterestType(1));
	game->AddNewMainObjective(text(ObjectiveThornel), false);
	game->SetObjectiveDescriptionID(text(ObjectiveThornel), text(760));
	game->SetObjectiveType(text(ObjectiveThornel), Enum_PointOfInterestType(0));
	game->SetObjectiveWaypoint(text(ObjectiveThornel), Waypoint(WpThornelSpawn));
}

void PlayOpening(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	unsigned int company[HeroCount];
	MakeCompany(game, WpCinHero, company);
	PlayOpeningCinematic(game, company);
	// Clears the cinematic's actors, and with them the first creature and its attackers.
	// Everything made from here on is what the player starts with, so ids taken before this line
	// must not be used again.
	game->DeleteAllUnits();
	// Made anew because the line above removed the first set; this also replaces the ids that
	// OnUnitKilled compares.
	SetUpThornel(game);

	// The same eight heroes again, now at their places for play. company gets new ids, so
	// Taverel's is saved only after this.
	MakeCompany(game, WpHero, company);
	taverelId = company[Taverel];
	for (Hero hero : {Tobbin, Taverel, Dorrak, Corvane, Halvard})
		game->UnitAddToGlobalHeroPortrait(company[hero]);
	// The array from the cinematic is reused for the five knights the player keeps; its last two
	// entries still hold old ids.
	knightIds[0] = Create(game, TypeKnight, HumanPlayer, Waypoint(WpElvenKnightGo));
	for (unsigned int i = 1; i < 5; ++i)
		knightIds[i] = Create(game, TypeKnight, HumanPlayer, Waypoint(WpElvenKnightGo1 + i - 1));
	workerIds[0] = Create(game, TypeWorker, HumanPlayer, Waypoint(WpWorker1));
	for (unsigned int i = 0; i < 4; ++i)
		workerIds[1] = Create(game, TypeWorker, HumanPlayer, Waypoint(WpWorker2));

	// Everyone turns to the first knight; the second knight's four turns end with the fifth.
	const unsigned int first = knightIds[0];
	game->UnitFaceUnit(first, company[Corvane], false);
	game->UnitFaceUnit(company[Corvane], first, false);
	for (Hero hero : {Taverel, Dorrak, Halvard, Tobbin, Pellow, Brisk, Nimble})
		game->UnitFaceUnit(company[hero], first, false);
	for (unsigned int worker : workerIds)
		game->UnitFaceUnit(worker, first, false);
	for (unsigned int i = 1; i < 5; ++i)
		game->UnitFaceUnit(knightIds[1], knightIds[i], false);

	PlaceTreeGuards(game);
	AddObjectives(game);
	game->CinematicFadeInAfterCinematic(1.0f);
	Timer(game, TimerHeroHint, 50.0f);
	Timer(game, TimerGear41Hint, 60.0f);
	Timer(game, TimerGear12Hint, 120.0f);
	Timer(game, TimerTobbinHint, 20.0f);
	// Set before the resume timer is armed, since that step reads it.
	pendingObjective = ObjectiveTrees;
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
	Timer(game, TimerLateHint, 300.0f);
}

void ScheduleRandomEvents(BattleScriptInterface* game)
{
	// Draws the mission's times and stage lengths. It has to run before RegisterMissionEvents arms
	// the attack clock, which compares its ticks with these goals.
	Timer(game, TimerRandom1, missionRandom.RangeFloat(180.0f, 300.0f));
	Timer(game, TimerRandom2, missionRandom.RangeFloat(480.0f, 600.0f));
	Timer(game, TimerRandom3, missionRandom.RangeFloat(720.0f, 900.0f));
	for (unsigned int stage = 0; stage < 4; ++stage)
		stageGoal[stage] = unsigned(missionRandom.RangeInt(10, 10));
	stageGoal[4] = unsigned(missionRandom.RangeInt(12, 12));
}

void RegisterMissionEvents(BattleScriptInterface* game)
{
	// Registers what the mission reacts to from now on. This comes after the opening, because
	// deleting all units there while player 0 was already watched for losing everything could
	// count as a defeat.
	Timer(game, TimerRaiders1, 240.0f);
	Timer(game, TimerRaiders2, 480.0f);
	Timer(game, TimerRaiders3, 720.0f);
	game->RegisterEverythingDead(HumanPlayer);
	// Only the first tick is armed here; AdvanceAttackClock arms each later one itself.
	Timer(game, TimerAttackClock, 60.0f);
	// Gaining is watched first; from then on OnTreeGained and OnTreeLost each register the
	// opposite event, so one watch follows the other.
	for (unsigned int tree : treeObjectIds)
		game->RegisterPlayerGainedPlaceOfPowerAtObject(HumanPlayer, tree);
	game->EnableAIFighting(TreeHostPlayer, true);
	// Leads to playerBaseGone when no building of player 0 is left within 75 of the base waypoint.
	game->RegisterNumBuildingsNearWaypoint(HumanPlayer, 0, Waypoint(WpBaseCount), 75.0f, BSE_OPERATORS(0), ScriptIdNone);
	game->RegisterNumUnitsOnSide(HumanPlayer, 1, 0, BSE_OPERATORS(0), 20);
	RegisterBattleGearHints(game, BattleGearHints, sizeof BattleGearHints / sizeof BattleGearHints[0]);
	for (unsigned int tree : treeObjectIds)
		game->RegisterObjectInLOS(tree, HumanPlayer);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpOrcTreeGuards2), 5);
}

// --- Route crews ------------------------------------------------------------------------------

// The post goes up only where neither player 0 nor player 1 has a building yet; otherwise the
// crew stays at its spawn for the rest of the mission.
void TryPlaceWarpost(BattleScriptInterface* game, unsigned int route)
{
	const unsigned int site = RouteWarpostSite(route);
	// A count that the call leaves at None is not 0 either, so it counts as an occupied site and
	// no post is ordered.
	unsigned int human = ScriptIdNone, orcs = ScriptIdNone;
	game->BuildingGetNumBuildingsNearWaypoint(HumanPlayer, site, 2.0f, human);
	game->BuildingGetNumBuildingsNearWaypoint(OrcPlayer, site, 2.0f, orcs);
	if (human != 0 || orcs != 0)
		return;
	RouteCrew& crew = CrewOf(route);
	crew.warpostPending = 1;
	// Both players' buildings are watched before the order is given, as either may stand here
	// first. OnWarpostSite goes on with the tower if it is player 1's and calls the placer back if
	// it is player 0's.
	game->RegisterNumBuildingsNearWaypoint(OrcPlayer, OrcPlayer, site, 2.0f, BSE_OPERATORS(4), ScriptIdNone);
	game->RegisterNumBuildingsNearWaypoint(OrcPlayer, HumanPlayer, site, 2.0f, BSE_OPERATORS(4), ScriptIdNone);
	game->UnitPlaceWarpost(crew.postPlacer, site, 1.0f, true, false, true);
}

void DeployChokeCrews(BattleScriptInterface* game)
{
	// Setup switched off player 1's training and harvesting, so this stock is what its scripted
	// posts and towers can draw on.
	game->ResourceSetFood(OrcPlayer, 10000);
	game->ResourceSetOre(OrcPlayer, 10000);
	// All three crews exist before the first site is tried, so the ids that the events compare are
	// complete. Each crew has five units: two builders, two guards and the one that places the
	// post.
	for (unsigned int route = 1; route <= RouteCount; ++route)
	{
		RouteCrew& crew = CrewOf(route);
		const unsigned int spawn = RouteSpawn(route);
		crew.builderA = Create(game, TypeBuilder, OrcPlayer, spawn);
		crew.builderB = Create(game, TypeBuilder, OrcPlayer, spawn);
		crew.guardA = Create(game, TypeOrc, OrcPlayer, spawn);
		// Both guards follow builderA, so they reach the tower site with it and are there to man
		// the tower.
		game->UnitGuardUnit(crew.guardA, crew.builderA, true, false);
		crew.guardB = Create(game, TypeOrc, OrcPlayer, spawn);
		game->UnitGuardUnit(crew.guardB, crew.builderA, true, false);
		crew.postPlacer = Create(game, TypePostPlacer, OrcPlayer, spawn);
	}
	for (unsigned int route = 1; route <= RouteCount; ++route)
		TryPlaceWarpost(game, route);
}

// A crew member walks home and is watched for its arrival there.
void SendHome(BattleScriptInterface* game, unsigned int unit, unsigned int route, unsigned int radius)
{
	// The arrival event ends in OnUnitNearWaypoint, which deletes the unit. A plain Move to the
	// spawn leaves it standing there.
	Move(game, unit, RouteSpawn(route));
	game->RegisterUnitNearWaypoint(unit, RouteSpawn(route), radius);
}

// Event 41: a building of the watched player stands at a route's warpost site.
void OnWarpostSite(BattleScriptInterface* game, unsigned int route, unsigned int player)
{
	RouteCrew& crew = CrewOf(route);
	if (player == OrcPlayer)
	{
		// Only builderA sets out; arriving within 2 of the site starts the tower. The placer's
		// work is done, so it goes home to be deleted.
		Move(game, crew.builderA, RouteTowerSite(route));
		SendHome(game, crew.postPlacer, route, 8);
		game->RegisterUnitNearWaypoint(crew.builderA, RouteTowerSite(route), 2);
	}
	else if (player == HumanPlayer)
	{
		// Player 0 was faster: the placer turns back without a watch, so it stays at the spawn,
		// and the builders get no order.
		crew.warpostPending = 0;
		Move(game, crew.postPlacer, RouteSpawn(route));
	}
}

// The tower goes up only where player 1's post stands; -1 when it does not.
unsigned int TryBuildChokeTower(BattleScriptInterface* game, unsigned int route)
{
	// Counted again on arrival, because the post may have been destroyed while the builder was
	// walking.
	unsigned int posts = ScriptIdNone;
	game->BuildingGetNumBuildingsNearWaypoint(OrcPlayer, RouteWarpostSite(route), 2.0f, posts);
	if (posts == 0)
		return ScriptIdNone;
	const unsigned int tower =
		game->BuildingCreateBuildingAtWaypoint(TowerBuildingType, OrcPlayer, RouteTowerSite(route), 1.0f, false, true);
	game->UnitConstructBuilding(CrewOf(route).builderA, tower, true, false, true);
	return tower;
}

void OnTowerSiteReached(BattleScriptInterface* game, unsigned int route)
{
	RouteCrew& crew = CrewOf(route);
	// Stored even when it is None, so the crew does not keep an older id.
	crew.towerId = TryBuildChokeTower(game, route);
	if (crew.towerId != ScriptIdNone)
	{
		// builderA was already put to work by TryBuildChokeTower, so only the second builder is
		// called here.
		game->UnitConstructBuilding(crew.builderB, crew.towerId, true, false, true);
		// Leads to OnTowerFinished, which mans the tower and sends both builders home.
		game->RegisterBuildingHasBeenFullyConstructed(crew.towerId);
	}
	else
		SendHome(game, crew.builderA, route, 8);
}

void OnTowerFinished(BattleScriptInterface* game, unsigned int route)
{
	RouteCrew& crew = CrewOf(route);
	// The guards were bound to builderA until now; with the tower complete they become its
	// garrison while the builders leave to be deleted at the spawn.
	game->UnitGarrisonBuilding(crew.guardA, crew.towerId, false, false);
	game->UnitGarrisonBuilding(crew.guardB, crew.towerId, false, false);
	Move(game, crew.builderA, RouteSpawn(route));
	Move(game, crew.builderB, RouteSpawn(route));
	game->RegisterUnitNearWaypoint(crew.builderA, RouteSpawn(route), 8);
	// Route 3's second builder has to come closer, within 5 instead of 8, before it counts as
	// home.
	game->RegisterUnitNearWaypoint(crew.builderB, RouteSpawn(route), route == 3 ? 5 : 8);
}

void OnUnitNearWaypoint(BattleScriptInterface* game, unsigned int unit, unsigned int waypoint)
{
	if (unit == ScriptIdNone)
		return;
	// builderA is watched at two places, so the waypoint decides: at its tower site it builds, at
	// its spawn it is removed by the loop below.
	for (unsigned int route = 1; route <= RouteCount; ++route)
	{
		if (unit == CrewOf(route).builderA && waypoint == RouteTowerSite(route))
		{
			OnTowerSiteReached(game, route);
			return;
		}
	}
	for (unsigned int route = 1; route <= RouteCount; ++route)
	{
		const RouteCrew& crew = CrewOf(route);
		// The guards are not listed, as they are never sent home.
		const bool member = unit == crew.builderA || unit == crew.builderB || unit == crew.postPlacer;
		if (member && waypoint == RouteSpawn(route))
		{
			game->UnitDelete(unit);
			return;
		}
	}
}

// --- The attack clock -------------------------------------------------------------------------

// Route parties: X and Y h times each, Z for the odd one, by route and composition.
constexpr unsigned int CompositionCount = 3;
// Indexed by route - 1, by the stage's composition and by the kinds X, Y and Z.
const unsigned int PartyTypes[RouteCount][CompositionCount][3] = {
	{{49, 49, 49}, {22, 21, 22}, {51, 22, 22}},
	{{49, 21, 49}, {22, 21, 51}, {49, 22, 22}},
	{{49, 49, 49}, {22, 21, 21}, {51, 22, 22}}};

void SendRouteParty(BattleScriptInterface* game, unsigned int route, unsigned int composition)
{
	// Each route has its own player, 4 to 6, and the units must be created for the same player
	// whose party they join.
	const unsigned int player = RoutePartyPlayerBase + route;
	unsigned int party = ScriptIdNone;
	game->CreateAssaultWarParty(player, party);
	// No party, no units: the tick passes without an attack, though the clock has already armed
	// the next one.
	if (party == ScriptIdNone)
		return;
	const int n = composition < 2 ? missionRandom.RangeInt(2, 3) : missionRandom.RangeInt(10, 10);
	const int half = n / 2;
	const unsigned int* types = PartyTypes[route - 1][composition];
	// Three units give half = 1 and counts 1, 1, 1. Two units give 1, 1, 0, and ten give 5, 5, 0,
	// so the third type appears only in parties of odd size.
	const int counts[3] = {half, half, n - 2 * half};
	for (unsigned int kind = 0; kind < 3; ++kind)
	{
		for (int i = 0; i < counts[kind]; ++i)
		{
			const unsigned int unit = Create(game, types[kind], player, RouteSpawn(route));
			game->AddUnitToWarParty(player, party, unit);
		}
	}
	game->DeployWarPartyToWayPoint(player, party, RoutePath(route, 3));
	// The last flag is false for path A and true for B and C, so the three legs are walked in
	// order; a new leg goes after the first with true.
	game->AIWarPartyMoveToWaypoint(player, party, RoutePath(route, 1), true, true, false);
	game->AIWarPartyMoveToWaypoint(player, party, RoutePath(route, 2), true, true, true);
	game->AIWarPartyMoveToWaypoint(player, party, RoutePath(route, 3), true, true, true);
}

// Player 1's units gathering at either point are sent on when ten of them stand there.
void GatherWatch(BattleScriptInterface* game)
{
	// Once for each point; the event is answered by OnNumUnitsNearWaypoint. It is called again on
	// the first tick of stages 4 and 5.
	for (WaypointSlot point : {WpGatherEast, WpGatherWest})
		game->RegisterNumUnitsNearWaypoint(10, OrcPlayer, Waypoint(point), 10.0f, 0, BSE_OPERATORS(4), ScriptIdNone);
}

struct StageRow
{
	unsigned int composition;
	float nextLow, nextHigh; // the next tick's delay while the stage goes on
	float closingDelay; // the next tick's delay after the stage's last
};
// Stage 1 ticks first at 60 s and then every 15 s, so its tenth party leaves at 60 + 9 * 15 = 195
// s and stage 2 begins 240 s later, at 435 s, all counted from when the clock was armed.
const StageRow Stages[StageCount] = {
	{0, 15.0f, 15.0f, 240.0f}, {1, 15.0f, 15.0f, 240.0f}, {1, 20.0f, 25.0f, 240.0f}, {1, 20.0f, 25.0f, 240.0f},
	{2, 5.0f, 10.0f, 1.0f}};

// Stages 1 to 5 each send a party on every tick, the last on the tick that reaches the stage's
// goal; in stage 6 the clock only counts and arms nothing more.
void AdvanceAttackClock(BattleScriptInterface* game)
{
	// Counted before the test, so the first tick of a stage is 1 and a goal of 10 is reached on
	// the tenth call.
	++waveTick;
	if (waveStage < 1 || waveStage > StageCount)
		return;
	// The old stage is kept, because waveStage may move on below while this tick still sends the
	// party of the stage it belongs to.
	const unsigned int stage = waveStage;
	const StageRow& row = Stages[stage - 1];
	// A goal already passed (only a loaded block can bring one) ends the stage as reaching it does.
	if (waveTick >= stageGoal[stage - 1])
	{
		waveStage = stage + 1;
		waveTick = 0;
		// Shown as stage 4 closes, 240 s before the last stage sends its first party.
		if (stage == 4)
			game->AddHintText(Enum_InterfaceTextIDType(1213));
		// After stage 5 this is 1 s: one more tick comes in, finds stage 6 and returns, and the
		// clock stops.
		Timer(game, TimerAttackClock, row.closingDelay);
		if (stage == 1)
			Timer(game, TimerStage1Over, 60.0f);
	}
	else
		Timer(game, TimerAttackClock, missionRandom.RangeFloat(row.nextLow, row.nextHigh));
	// A closing tick has just set waveTick to 0, so this holds only on the opening tick of stages
	// 4 and 5.
	if (waveTick == 1 && stage >= 4)
	{
		GatherWatch(game);
		if (stage == 5)
			Timer(game, TimerLastStageHint, 70.0f);
	}
	if (stage == 5)
	{
		// Setup had switched both off for player 1; the last stage hands its units to the computer
		// player. Doing so on each tick of the stage changes nothing more.
		game->EnableAIFighting(OrcPlayer, true);
		game->EnableAIFreeUnitDefense(OrcPlayer, true);
	}
	// The route is drawn anew for every party, so one route may be hit several times in a row.
	const unsigned int route = unsigned(missionRandom.RangeInt(1, 3));
	SendRouteParty(game, route, row.composition);
}

// Single raiders of type 52 from the three spawns; with player 0's base gone they attack at once.
void SendRaiders(BattleScriptInterface* game)
{
	// Called at 240, 480 and 720 s, each time with three raiders, one on each route.
	for (unsigned int route = 1; route <= RouteCount; ++route)
	{
		const unsigned int raider = Create(game, TypeRaider, OrcPlayer, RouteSpawn(route));
		if (playerBaseGone)
		{
			game->UnitAttackPlayerUnit(raider, HumanPlayer, false);
			continue;
		}
		game->UnitMoveWaypoint(raider, RoutePath(route, 1), false, false, false, false);
		game->UnitMoveWaypoint(raider, RoutePath(route, 2), false, false, true, false);
		game->UnitMoveWaypoint(raider, RoutePath(route, 3), false, false, true, false);
	}
}

// --- The sacred trees -------------------------------------------------------------------------

bool TreeHeld(unsigned int tree) // tree 0 or 1
{
	// Compares with 1 exactly, so any other value from a loaded block counts as not held.
	return treeHeld[tree] == 1;
}

// The script timer runs while player 0 holds both trees.
void StartHoldTimer(BattleScriptInterface* game)
{
	// Called on every gain, so the first tree taken stops here and the second starts the timer.
	// OnTreeLost stops it again.
	if (!TreeHeld(0) || !TreeHeld(1))
		return;
	game->TimerStartScriptTimer(HoldTimer);
	if (!holdTimerWatched)
	{
		holdTimerWatched = 1;
		game->RegisterScriptTimerCompleted();
	}
	// Losing a tree before the last 50 s leaves the flag at 0 while the earlier watch is still
	// waiting, so taking the tree back adds no second one.
	if (finalAssaultArmed)
	{
		finalAssaultArmed = 0;
		game->RegisterScriptTimerHasSpecificTimeRemaining(FinalAssaultRemainingMs);
	}
}

// Player 3 sends three or four units to guard the tree; while player 0 holds it another party
// follows 20 to 30 s later. A party sent to a tree not held is the last until it is taken again.
void SendTreeGuardParty(BattleScriptInterface* game, unsigned int tree)
{
	if (treePartyBlocked[tree])
		return;
	// Lets exactly one more party go after a loss. Example: the tree is lost while the timer runs;
	// the timer sends a party and sets the flag, and no new timer is armed. OnTreeGained clears
	// the flag and starts the chain again.
	if (!TreeHeld(tree) && treePartyWaiting[tree])
		return;
	unsigned int party = ScriptIdNone;
	game->CreateAssaultWarParty(TreeHostPlayer, party);
	// Returning here also arms no timer, so the chain of parties ends until the tree is taken
	// again.
	if (party == ScriptIdNone)
		return;
	StepRandom random;
	const int first = random.RangeInt(1, 1);
	const int second = random.RangeInt(1, 2);
	const int third = random.RangeInt(1, 1);
	// Tree 0 is attacked from route 1's spawn and tree 1 from route 2's; route 3 sends none of
	// these parties.
	const unsigned int spawn = RouteSpawn(tree + 1);
	const struct
	{
		int count;
		unsigned int type;
	} groups[] = {{first, 49}, {second, 49}, {third, TypeOrc}};
	for (const auto& group : groups)
	{
		for (int i = 0; i < group.count; ++i)
		{
			const unsigned int unit = Create(game, group.type, TreeHostPlayer, spawn);
			game->AddUnitToWarParty(TreeHostPlayer, party, unit);
		}
	}
	game->DeployWarPartyToObject(TreeHostPlayer, party, treeObjectIds[tree]);
	game->AIWarPartyGuardObject(TreeHostPlayer, party, treeObjectIds[tree], false, true, true);
	// Held: the next party is timed. Not held: the chain is closed off until the next gain.
	if (!TreeHeld(tree))
		treePartyWaiting[tree] = 1;
	else
		Timer(game, TimerTreeParty1 + tree, random.RangeFloat(20.0f, 30.0f));
}

void OnTreeGained(BattleScriptInterface* game, unsigned int tree)
{
	// Set first, because the hint, StartHoldTimer and SendTreeGuardParty all read the held state
	// below.
	treeHeld[tree] = 1;
	game->AddHintText(Enum_InterfaceTextIDType(TreeHeld(1 - tree) ? 1164 : 1163));
	game->RegisterPlayerLostPlaceOfPowerAtObject(HumanPlayer, treeObjectIds[tree]);
	// Cleared so that a later loss again allows one last party.
	treePartyWaiting[tree] = 0;
	StartHoldTimer(game);
	// The first counterattack leaves at once, before any delay; later ones come from the timer.
	SendTreeGuardParty(game, tree);
}

void OnTreeLost(BattleScriptInterface* game, unsigned int tree)
{
	// No party is sent here. The tree timer that is still running does that and then sees that the
	// tree is no longer held.
	treeHeld[tree] = 0;
	game->RegisterPlayerGainedPlaceOfPowerAtObject(HumanPlayer, treeObjectIds[tree]);
	// One tree lost is enough to stop the hold, even if the other is still the player's.
	game->TimerStopScriptTimer();
	game->AddHintText(Enum_InterfaceTextIDType(1165));
}

// The tree whose object this is (0 or 1), or TreeCount for none.
unsigned int TreeOf(unsigned int object)
{
	unsigned int tree = 0;
	while (tree < TreeCount && treeObjectIds[tree] != object)
		++tree;
	return tree;
}

void OnObjectInLOS(BattleScriptInterface* game, unsigned int object, unsigned int player)
{
	// The event may come when the object is out of sight again, so the sight is checked now, and
	// if it fails the watch is registered anew. Without that the sighting objective could no
	// longer be met.
	if (!game->PlayerIsObjectInLOS(player, object))
	{
		game->RegisterObjectInLOS(object, player);
		return;
	}
	if (player != HumanPlayer)
		return;
	if (object == treeObjectIds[0])
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveSeeTree1));
	else if (object == treeObjectIds[1])
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveSeeTree2));
}

// Ten units of player 3 from the tree's route spawn, sent to guard it; false when no party came.
bool SendAssaultParty(BattleScriptInterface* game, unsigned int tree)
{
	unsigned int party = ScriptIdNone;
	game->CreateAssaultWarParty(TreeHostPlayer, party);
	if (party == ScriptIdNone)
		return false;
	const struct
	{
		unsigned int count, type;
	} groups[] = {{1, 52}, {3, 28}, {3, 21}, {3, 22}};
	// 1 + 3 + 3 + 3 = 10 units, all made for player 3 and joined to one party before it gets its
	// orders.
	for (const auto& group : groups)
	{
		for (unsigned int i = 0; i < group.count; ++i)
		{
			const unsigned int unit = Create(game, group.type, TreeHostPlayer, RouteSpawn(tree + 1));
			game->AddUnitToWarParty(TreeHostPlayer, party, unit);
		}
	}
	game->DeployWarPartyToObject(TreeHostPlayer, party, treeObjectIds[tree]);
	game->AIWarPartyGuardObject(TreeHostPlayer, party, treeObjectIds[tree], false, true, true);
	return true;
}

// Only an assault with both parties arms the next 50 s watch.
void LaunchFinalAssault(BattleScriptInterface* game)
{
	// The second party is tried only when the first was sent. If the second fails, the first stays
	// on its way but the flag stays 0, and no later start of the timer registers another watch.
	if (!SendAssaultParty(game, 0) || !SendAssaultParty(game, 1))
		return;
	finalAssaultArmed = 1;
}

// --- The ending -------------------------------------------------------------------------------

// One orc of a fleeing stream: its type, its WP_FLEEING_ORCS number, and the wait after it.
enum class FleeWait
{
	None,
	W, // the tenth of the line that goes with the stream, in real time
	Game, // seconds of game time
};
// The seconds count only with FleeWait::Game; with W the wait is passed to RunFleeStream by the
// caller.
struct FleeEntry
{
	unsigned int type;
	unsigned int point;
	FleeWait wait;
	float seconds;
};
// Ten of the seventeen entries wait W, a tenth of the line each, so a run lasts as long as the
// line. The tenth of these waits belongs to entry fifteen, which is why the portrait can be hidden
// right after it. Adding or removing a W entry breaks this timing.
constexpr FleeEntry StreamA[] = {{22, 5, FleeWait::None, 0}, {22, 5, FleeWait::W, 0}, {28, 6, FleeWait::None, 0},
	{21, 6, FleeWait::W, 0}, {22, 7, FleeWait::W, 0}, {22, 7, FleeWait::W, 0}, {22, 5, FleeWait::W, 0},
	{51, 6, FleeWait::W, 0}, {52, 7, FleeWait::None, 0}, {22, 5, FleeWait::None, 0}, {22, 5, FleeWait::W, 0},
	{51, 5, FleeWait::W, 0}, {21, 6, FleeWait::W, 0}, {51, 7, FleeWait::None, 0}, {52, 5, FleeWait::W, 0},
	{22, 5, FleeWait::None, 0}, {22, 5, FleeWait::None, 0}};
constexpr unsigned int StreamACount = sizeof StreamA / sizeof StreamA[0];
// Waits in fixed game time, 3.5 s in all, and has thirteen entries, so the step after the
// fifteenth never runs for it.
constexpr FleeEntry StreamB[] = {{21, 6, FleeWait::Game, 0.1f}, {22, 7, FleeWait::Game, 0.1f},
	{22, 7, FleeWait::Game, 1.0f}, {22, 5, FleeWait::Game, 0.3f}, {51, 6, FleeWait::Game, 0.5f},
	{52, 7, FleeWait::None, 0}, {22, 5, FleeWait::None, 0}, {22, 5, FleeWait::Game, 0.8f},
	{51, 5, FleeWait::Game, 0.2f}, {21, 6, FleeWait::Game, 0.5f}, {51, 7, FleeWait::None, 0},
	{52, 5, FleeWait::None, 0}, {28, 6, FleeWait::None, 0}};

unsigned int FleeingOrcs(unsigned int n)
{
	return Waypoint(WpFleeingOrcs1 + n - 1);
}

// One run of a stream; made (when not null) keeps the orcs, and a run given orcs deletes the one
// each entry made before it makes its own. After the fifteenth entry, `after15` runs.
template <size_t N, typename After15>
void RunFleeStream(BattleScriptInterface* game, const FleeEntry (&stream)[N], float w, unsigned int* made,
	bool deleteMade, After15 after15)
{
	for (size_t i = 0; i < N; ++i)
	{
		const FleeEntry& entry = stream[i];
		// Needs an array filled by an earlier run of the same stream. Each old orc goes just
		// before its successor appears, so the number on the map stays level.
		if (deleteMade)
			game->UnitDelete(made[i]);
		const unsigned int orc = Create(game, entry.type, OrcPlayer, FleeingOrcs(entry.point));
		if (made)
			made[i] = orc;
		Move(game, orc, Waypoint(WpOrcsFlee1));
		if (entry.wait == FleeWait::W)
			game->WaitSystemTime(w);
		else if (entry.wait == FleeWait::Game)
			game->WaitGameTime(entry.seconds);
		if (i + 1 == 15)
			after15();
	}
}

void PlayEndingCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels, {3.0f, 0.6f, 0.3f, 0.4f, 1.0f, 0.6f, 0.8f});
	game->MusicAddToPlaylist(62);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	// The camera is moved before the units are deleted, and the screen has been faded out by
	// PlayVictory.
	CameraTo(game, CameraEndShot1);
	// Removes player 0's units too, so Corvane has to be created again below for his portrait.
	for (unsigned int player : {OrcPlayer, TreeHostPlayer, HumanPlayer})
		game->DeleteAllUnitsForPlayer(player);

	const unsigned int firstTypes[10] = {22, 21, 22, 28, 21, 28, 22, 22, 21, 22};
	unsigned int first[10];
	for (unsigned int i = 0; i < 10; ++i)
	{
		first[i] = Create(game, firstTypes[i], OrcPlayer, FleeingOrcs(1));
		game->UnitMoveWaypoint(first[i], Waypoint(WpFleeingOrcsGo1), false, false, false, true);
	}
	game->CinematicBegin(1.0f, true);
	game->WaitGameTime(2.0f);
	// Uneven pauses make the ten stop one after another and not all at once; the tenth needs none
	// after it.
	const float pauses[9] = {0.1f, 0.2f, 0.1f, 0.3f, 0.1f, 0.1f, 0.2f, 0.1f, 0.2f};
	for (unsigned int i = 0; i < 10; ++i)
	{
		game->UnitStandGuard(first[i], false, false);
		if (i < 9)
			game->WaitGameTime(pauses[i]);
	}
	const unsigned int sound = game->SoundPlaySound(204, 0.6f, 2.0f);
	game->WaitGameTime(2.0f);

	ShowLeft(game, OrcActor, first[0]);
	WaitingLine(game, OrcActor, 5100, first[0], 6);
	WaitingLine(game, OrcActor, 5110, first[0], 7);
	HideLeft(game);
	for (unsigned int orc : first)
		Move(game, orc, Waypoint(WpOrcsFlee1));
	game->WaitSystemTime(0.5f);
	ShowLeft(game, OrcActor, first[0]);
	Animate(game, first[0], 7);
	TimedLine(game, OrcActor, 5120, 1000);
	game->WaitSystemTime(0.5f);

	// 6, 9 and 7 orcs at points 2, 3 and 4. A row shorter than nine is filled up with zeros, so
	// count and not the array's size must limit the loop.
	const struct
	{
		unsigned int point;
		unsigned int count;
		unsigned int types[9];
	} crowds[] = {{2, 6, {21, 22, 22, 22, 28, 21}}, {3, 9, {22, 21, 22, 28, 21, 28, 22, 22, 22}},
		{4, 7, {22, 28, 21, 21, 22, 28, 22}}};
	unsigned int chief = ScriptIdNone; // the fourth orc made at WP_FLEEING_ORCS_4
	for (const auto& crowd : crowds)
	{
		for (unsigned int i = 0; i < crowd.count; ++i)
		{
			const unsigned int orc = Create(game, crowd.types[i], OrcPlayer, FleeingOrcs(crowd.point));
			game->UnitFaceWaypoint(orc, Waypoint(WpEndCinOrcsLook1), true);
			if (crowd.point == 4 && i == 3)
				chief = orc;
		}
	}
	CameraTo(game, CameraEndShot2);
	game->WaitGameTime(2.0f);
	// Each crowd is caught by a radius around its own point, so no ids are needed except the
	// chief's.
	for (unsigned int n = 2; n <= 4; ++n)
		game->UnitMoveAllUnitsInRadiusWaypoint(OrcPlayer, FleeingOrcs(n), 50.0f, Waypoint(WpOrcsFlee2), true, true);
	ShowLeft(game, OrcChiefActor, chief);
	Animate(game, chief, 95);
	game->DialoguePlayLine(OrcChiefActor, 5010, true, 2000, ScriptIdNone, -1, -1, true);
	game->WaitGameTime(2.0f);

	// Empties the scene for the last shot. The chief and the first ten are gone after this, and
	// the next speaker is a new orc.
	game->DeleteAllUnitsForPlayer(OrcPlayer);
	CameraTo(game, CameraEndShot3);
	const unsigned int speaker = Create(game, TypeOrc, OrcPlayer, Waypoint(WpOrcsFlee1));
	const unsigned int corvane = Create(game, Heroes[Corvane].type, HumanPlayer, Waypoint(WpHero + Heroes[Corvane].waypointOffset));
	ShowLeft(game, OrcActor, speaker);
	Animate(game, speaker, 7);
	// A tenth of the line's length, used ten times by the stream. A line of 4000 ms gives w = 0.4
	// s.
	float w = LineSeconds(TimedLine(game, OrcActor, 5140), 0.0001);
	unsigned int streamA[StreamACount];
	RunFleeStream(game, StreamA, w, streamA, false, [game]
		{ HideLeft(game); });
	game->WaitSystemTime(0.5f);
	ShowRight(game, CorvaneActor, corvane);
	// Recomputed for Corvane's line. StreamB ignores it and runs on its own times; the second run
	// of StreamA uses it.
	w = LineSeconds(TimedLine(game, CorvaneActor, 1080), 0.0001);
	RunFleeStream(game, StreamB, w, nullptr, false, [] {});
	// Uses the ids stored by the first run, so it must come after that run and with the same
	// array.
	RunFleeStream(game, StreamA, w, streamA, true, [] {});
	game->WaitGameTime(1.0f);
	HideRight(game);
	game->CinematicEnd(1.0f);
	// The sound was started before the first line and runs under all the shots, so it needs its
	// handle here.
	game->SoundStopSound(sound, 2.0f);
}

// The trees held to the end win once; a defeat already begun keeps its ending.
void PlayVictory(BattleScriptInterface* game)
{
	// The ending is claimed before anything else. PlayEndingCinematic deletes player 0's units,
	// which could otherwise meet the condition watched for the defeat.
	if (!TakeMissionEnding())
		return;
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveHoldTrees));
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveTrees));
	game->CinematicFadeOutBeforeCinematic(1.0f);
	PlayEndingCinematic(game);
	game->CinematicEndGame(true);
}

// --- Dispatch ---------------------------------------------------------------------------------

void OnCountdownGameTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	case TimerOpening:
		// The order matters: the creature must stand before the opening shows it, the stage goals
		// must be drawn before the attack clock is armed, and the crews come last because the
		// opening deletes all units.
		SetUpThornel(game);
		PlayOpening(game);
		ScheduleRandomEvents(game);
		RegisterMissionEvents(game);
		DeployChokeCrews(game);
		break;
	case TimerRaiders1:
	case TimerRaiders2:
	case TimerRaiders3:
		SendRaiders(game);
		break;
	case TimerAttackClock:
		AdvanceAttackClock(game);
		break;
	case TimerHeroHint:
		game->AddNewUnitHint(Enum_UnitType(16));
		break;
	case TimerResume:
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	case TimerThornelHint:
		game->AddNewUnitHint(Enum_UnitType(TypeThornel));
		break;
	case TimerTreeParty1:
	case TimerTreeParty2:
		// Turns the timer id back into the tree index: 19 gives 0 and 20 gives 1.
		SendTreeGuardParty(game, timer - TimerTreeParty1);
		break;
	case TimerLateHint:
		game->AddHintText(Enum_InterfaceTextIDType(1197));
		Timer(game, TimerLaterHint, 180.0f);
		break;
	case TimerLastStageHint:
		game->AddHintText(Enum_InterfaceTextIDType(1214));
		break;
	case TimerLaterHint:
		game->AddHintText(Enum_InterfaceTextIDType(1217));
		break;
	case TimerRestore:
		RestartMissionMusic(game, PlayingMusic);
		break;
	case TimerGear12Hint:
		game->AddNewBattleGearHint(Enum_BattleGearType(12));
		break;
	case TimerGear41Hint:
		game->AddNewBattleGearHint(Enum_BattleGearType(41));
		break;
	case TimerTobbinHint:
		game->AddNewUnitHint(Enum_UnitType(12));
		break;
	default:
		break;
	}
}

void OnPlayerNearWaypoint(BattleScriptInterface* game, unsigned int player, unsigned int waypoint)
{
	if (player != HumanPlayer)
		return;
	// Player 0 has come within 14 of the creature: the frozen fight becomes real for all eight
	// units, and the alliance, set in both directions, keeps the player's units from fighting the
	// creature.
	if (waypoint == Waypoint(WpThornelSpawn))
	{
		game->UnitSetInvincible(thornelId, false);
		for (unsigned int attacker : thornelAttackerIds)
			game->UnitSetInvincible(attacker, false);
		game->SetAllianceOn(HumanPlayer, ThornelPlayer);
		game->SetAllianceOn(ThornelPlayer, HumanPlayer);
	}
	else if (waypoint == Waypoint(WpOrcTreeGuards2))
		game->PlayerRevealLOSAtPosition(HumanPlayer, 26.0f, 183.0f, 0.0f, 5, true);
}

// Sends on the units of player 1 that gathered at a point. The move takes a radius of 15 where the
// watch counted within 10, so latecomers standing just outside go along. The west group goes to
// route 1's path B and the east group to route 3's path C.
void OnNumUnitsNearWaypoint(BattleScriptInterface* game, unsigned int point, unsigned int around)
{
	if (point == Waypoint(WpGatherWest))
		game->UnitMoveAllUnitsInRadiusWaypoint(OrcPlayer, around, 15.0f, RoutePath(1, 2), true, false);
	else if (point == Waypoint(WpGatherEast))
		game->UnitMoveAllUnitsInRadiusWaypoint(OrcPlayer, around, 15.0f, RoutePath(3, 3), true, false);
}

void OnNumBuildingsNearWaypoint(BattleScriptInterface* game, unsigned int player, unsigned int waypoint)
{
	// Post sites are tested first, for either player; the base test below concerns player 0 only.
	for (unsigned int route = 1; route <= RouteCount; ++route)
	{
		if (waypoint == RouteWarpostSite(route))
		{
			OnWarpostSite(game, route, player);
			return;
		}
	}
	if (player == HumanPlayer && waypoint == Waypoint(WpBaseCount))
		playerBaseGone = 1;
}

void OnBuildingFullyConstructed(BattleScriptInterface* game, unsigned int building)
{
	// A route whose tower was never founded holds None, so an event without a building must not
	// reach the comparison.
	if (building == ScriptIdNone)
		return;
	for (unsigned int route = 1; route <= RouteCount; ++route)
	{
		if (building == CrewOf(route).towerId)
		{
			OnTowerFinished(game, route);
			return;
		}
	}
}

// Every field of the block is one value of its width, also where the state keeps several of them
// in an array: a block cut short inside such a run keeps the values read before the cut.
template <typename Block, typename T, size_t N>
void EachValue(Block& block, T (&values)[N])
{
	for (T& value : values)
		block.Value(value);
}

// The block's fields in Save order: one list for Save and Load.
void SaveOrLoadFields(auto& block)
{
	// The order and width of these calls are the format of the block. Inserting, moving or
	// resizing a field shifts all that follow it, so older blocks would be read wrongly.
	EachValue(block, cinematicSoundLevels.level);
	block.Value(waveStage);
	block.Value(waveTick);
	EachValue(block, stageGoal);
	for (RouteCrew& crew : routeCrews)
	{
		block.Value(crew.builderA);
		block.Value(crew.builderB);
		block.Value(crew.guardA);
		block.Value(crew.guardB);
		EachValue(block, crew.reserved);
		block.Value(crew.postPlacer);
		block.Value(crew.towerId);
		block.Value(crew.reservedWord);
		block.Value(crew.warpostPending);
	}
	block.Value(thornelId);
	EachValue(block, thornelAttackerIds);
	block.Value(thornelFreed);
	EachValue(block, attackerDead);
	block.Value(reservedFlag);
	EachValue(block, treeObjectIds);
	EachValue(block, treeHeld);
	block.Value(reservedTreeWord);
	block.Value(playerBaseGone);
	block.Value(taverelId);
	block.Value(holdTimerWatched);
	block.Value(finalAssaultArmed);
	// The two flags of one tree are written together, tree by tree, although they are kept in two
	// arrays.
	for (unsigned int tree = 0; tree < TreeCount; ++tree)
	{
		block.Value(treePartyBlocked[tree]);
		block.Value(treePartyWaiting[tree]);
	}
	block.Value(pendingObjective);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	// The script decides about the end itself, through MissionDefeat and PlayVictory.
	game->EnableCheckForEndGame(false);
	// Player 1 acts only on the script's orders at first. Fighting and the defence by free units
	// are switched on again in stage 5; the other three stay off.
	game->EnableAIBuilding(OrcPlayer, false);
	game->EnableAIFighting(OrcPlayer, false);
	game->EnableAITraining(OrcPlayer, false);
	game->EnableAIHarvesting(OrcPlayer, false);
	game->EnableAIFreeUnitDefense(OrcPlayer, false);
	// Hides the map until the opening, which runs only when StartTimer expires.
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	// Must come before the camera is moved to its waypoint below and before any event needs a
	// site.
	ResolveWaypoints(game);
	ResetMissionState();
	LoadMissionActors(game);
	SetUnitAvailability(game);
	missionRandom.Seed(GetTickCount());
	// Off until CheckThornelFreed switches it on as the reward.
	game->UnitSetTypeEnabled(TypeThornel, false);
	game->EnableSky();
	game->SetSkyTexture(2848, 1956);
	// The tree ids are part of the saved block, so Load does not look them up.
	game->GetObjectID(L_String("OBJECT_TREE_1"), treeObjectIds[0]);
	game->GetObjectID(L_String("OBJECT_TREE_2"), treeObjectIds[1]);
	game->ResourceSetFood(HumanPlayer, 350);
	game->ResourceSetOre(HumanPlayer, 350);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->EnableShroud(true);
	game->SetPlayerTechLevel(HumanPlayer, 4);
	game->GameCameraScrollToWayPoint(Waypoint(WpGameCamera), 0.0f);
	game->PlayerSetNameAsProfileName(HumanPlayer);
	game->PlayerSetName(OrcPlayer, Enum_InterfaceTextIDType(1104));
	// The host of the trees and the three route players count as player 1 in the score.
	for (unsigned int player = 3; player <= 6; ++player)
		game->PlayerContributeScoreToAnotherPlayer(player, OrcPlayer);
	game->PlayerOmitPlayerFromScoreReport(ThornelPlayer);
	// Each pair is set in both directions. Player 0 is in none of them, so its alliance with
	// player 2 comes only from reaching the captive creature.
	const unsigned int alliances[][2] = {{1, 4}, {1, 5}, {1, 6}, {3, 4}, {3, 5}, {3, 6}, {2, 4}, {2, 5}, {2, 6}, {4, 5},
		{4, 6}, {5, 6}};
	for (const auto& pair : alliances)
	{
		game->SetAllianceOn(pair[0], pair[1]);
		game->SetAllianceOn(pair[1], pair[0]);
	}
}

void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	// The meaning of p1 and p2 depends on the event: the first is a timer, player, unit, building,
	// object, waypoint or remaining time. Only the cases below know which, so each handler gets
	// them already in the right order.
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		OnCountdownGameTimer(game, p1);
		break;
	case BSE_UNIT_KILLED:
		OnUnitKilled(game, p1);
		break;
	case BSE_EVERYTHING_DEAD:
		if (p1 == HumanPlayer)
			MissionDefeat(game, NarratorActor, 1150);
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		OnPlayerNearWaypoint(game, p1, p2);
		break;
	case BSE_UNIT_NEAR_WAYPOINT:
		OnUnitNearWaypoint(game, p1, p2);
		break;
	case BSE_NUM_UNITS_NEAR_WAYPOINT:
		OnNumUnitsNearWaypoint(game, p1, p2);
		break;
	case BSE_NUM_BUILDINGS_NEAR_WAYPOINT:
		OnNumBuildingsNearWaypoint(game, p1, p2);
		break;
	case BSE_NUM_UNITS_ON_SIDE:
		if (p2 == 0)
			game->AddNewUnitHint(Enum_UnitType(20));
		break;
	case BSE_PLAYER_GAINED_PLACE_OF_POWER_AT_OBJECT:
		// TreeOf gives TreeCount for an object that is no tree, and the test keeps that out of the
		// arrays.
		if (p1 == HumanPlayer && TreeOf(p2) < TreeCount)
			OnTreeGained(game, TreeOf(p2));
		break;
	case BSE_PLAYER_LOST_PLACE_OF_POWER_AT_OBJECT:
		if (p1 == HumanPlayer && TreeOf(p2) < TreeCount)
			OnTreeLost(game, TreeOf(p2));
		break;
	case BSE_BUILDING_HAS_BEEN_FULLY_CONSTRUCTED:
		OnBuildingFullyConstructed(game, p1);
		break;
	case BSE_OBJECT_IN_LOS:
		OnObjectInLOS(game, p1, p2);
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		if (p1 == HumanPlayer)
			game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	case BSE_SCRIPT_TIMER_COMPLETED:
		PlayVictory(game);
		break;
	case BSE_SCRIPT_TIMER_HAS_SPECIFIC_TIME_REMAINING:
		if (p1 == FinalAssaultRemainingMs)
			LaunchFinalAssault(game);
		break;
	default:
		break;
	}
}

MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	// Comes first, so a block that cannot be read leaves the game's settings alone.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	// Restores what is not in the block: waypoint ids, dialogue actors, unit availability and the
	// campaign declaration. Units, orders and objectives are not made again here.
	ResolveWaypoints(game);
	LoadMissionActors(game);
	SetUnitAvailability(game);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	// The music is restarted by this timer's step after a short delay, not during the load.
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
