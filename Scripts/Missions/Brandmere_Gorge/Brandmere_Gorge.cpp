// The stand-alone scenario: a walled stronghold with four gates holds out against a growing
// siege. The culvert gate must stand for five minutes while waves and bombarding groups come;
// a bomber then blows it open and 80 of the besiegers must fall within three minutes; the outer
// wall is given up, a ram comes for the main gate and the besiegers mock the defenders; ten
// minutes later Aldwyn rides out, a minute after that Mereth arrives, and the Thornels wake
// against the last waves. Both enemy players wiped out wins; a hero's death, the culvert's early
// fall or a missed kill goal loses.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_ColorFloat.h"
#include "L_FixedString.h"
#include "L_Random.h"
#include "L_String.h"
#include "PlatformTime.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace
{

constexpr int MissionType = 19;
constexpr int PlayingMusic = 4;

constexpr unsigned int CorvaneActor = 25;
constexpr unsigned int TaverelActor = 5;
constexpr unsigned int DorrakActor = 14;
constexpr unsigned int AldwynActor = 26;
constexpr unsigned int NarratorActor = 23;
constexpr unsigned int TauntActor = 37;
constexpr unsigned int LastTauntActor = 27;

// Setup lets the AI fight for player 3 and switches it off for players 1 and 2. The wave units of
// player 3 are put into war parties, which take orders as a whole, while the bombard groups of
// player 2 get their orders unit by unit. The win needs both besieger players wiped out.
enum Player : unsigned int
{
	HumanPlayer = 0,
	IdlePlayer = 1,
	BesiegerPlayer = 2, // under script control
	BesiegerArmyPlayer = 3, // the AI army
	AldwynPlayer = 6,
};

// Event knows a timer only by this number, so the values must stay distinct. OnCountdownGameTimer
// has a case for each of them. Work that repeats, such as a wave or the reinforcements, arms its
// own timer again each time it runs; leave that call out and the work ends.
enum TimerId : unsigned int
{
	TimerOpening = StartTimer,
	TimerReinforcements = 1,
	TimerArcherReplacement = 2,
	TimerAldwynRides = 5,
	TimerResume = 6,
	TimerBombardGroups = 7,
	TimerMerethArrives = 8,
	TimerRideOut = 9,
	TimerWaveSlot1 = 10,
	TimerWaveSlot2 = 11,
	TimerWaveSlot0 = 12,
	TimerCulvertHeld = 13,
	TimerFirstHint = 14,
	TimerRestoreMusic = 15,
	TimerMockingScene = 16,
	TimerKillDeadline = 18,
	TimerBombardRefill = 19,
	TimerSecondHint = 20,
	TimerThirdHint = 21,
	TimerRetreatHint = 22,
	TimerAldwynWithdraws = 23,
	TimerRestoreScore = 25,
	TimerFourthHint = 26,
};

enum UnitType : unsigned int
{
	TypeSwordsman = 7,
	TypeHathgar = 56,
	TypeDorrak = 15,
	TypeTaverel = 14,
	TypeCorvane = 16,
	TypeBombardier = 21,
	TypeSlasher = 22,
	TypeGrath = 34,
	TypeRider = 48,
	TypeGoblin = 49,
	TypeBrute = 50,
	TypeThornel = 53,
	TypeAldwyn = 70,
	TypeMereth = 72,
	TypeRam = 74,
	TypeArcher = 75,
	TypeBomber = 80,
};

// These interface text ids double as the names of the objectives. ShowPendingObjective switches on
// them to start the timers of a phase; the last stand has no case there, because RunMerethArrives
// registers what ends it.
constexpr unsigned int ObjectiveCulvert = 1144;
constexpr unsigned int ObjectiveKills = 1147;
constexpr unsigned int ObjectiveRideOut = 1177;
constexpr unsigned int ObjectiveLastStand = 1179;

constexpr unsigned int ArcherPostCount = 16;
// Room for the tracked units of one kind. A delivery adds one rider, two swordsmen and one archer,
// so the swordsman list is full after 15 deliveries and the other two after 30.
constexpr unsigned int ReinforcementCapacity = 30;
constexpr unsigned int BombardSlotCount = 10;
constexpr unsigned int SecondStandCount = 4; // bombard slots that move after the retreat
constexpr unsigned int ThornelCount = 20;
constexpr unsigned int MockingGrathCount = 6;
constexpr unsigned int MockingSlasherCount = 2;
constexpr unsigned int MockingBowmanCount = 1;
constexpr unsigned int TorchCount = 12;
constexpr unsigned int RiderWaypointCount = 8;
constexpr unsigned int SwordsmanSlotCount = 7;
constexpr unsigned int RetreatWaveCount = 5;
// Posts 0 to 6 stand on the outer wall; after the retreat they are no longer refilled.
constexpr unsigned int OuterWallPostCount = 7;
// Counted over both besieger players together, from the moment the kill objective is shown.
constexpr unsigned int KillGoal = 80;
// A population of 69 still gets its four reinforcements; at 70 the timer sends nobody and a
// population event takes over.
constexpr unsigned int CrowdedPopulation = 70;
// A party of 15 is still topped up, one of 16 is not. As an assault fill adds at most 8 units, a
// wave party can reach 23.
constexpr unsigned int FullWaveParty = 15;

// The world's script waypoints, one word each. The first word and the last two swordsman
// words are filled by no name and stay 0.
enum WaypointSlot : unsigned int
{
	WpUnnamedCamera,
	WpCorvane,
	WpDorrak,
	WpTaverel,
	// A group takes as many words as its count, and the next name starts where it ends: the posts
	// 0 to 15 use words 4 to 19, so WpLookout is 20. The code reaches a member by adding its
	// number to the first name of the group.
	WpArcher0,
	WpLookout = WpArcher0 + ArcherPostCount,
	WpObow0,
	WpBombard0 = WpObow0 + BombardSlotCount,
	WpObow2_0 = WpBombard0 + BombardSlotCount,
	WpBombard2_0 = WpObow2_0 + SecondStandCount,
	WpAssaultSpawn0 = WpBombard2_0 + SecondStandCount,
	WpWarpartyAttack0,
	WpAssaultSpawn1,
	WpWarpartyAttack1,
	WpAssaultSpawn2,
	WpWarpartyAttack2,
	WpReinforce0,
	WpReinforcements0,
	WpReinforce1,
	WpReinforcements1,
	WpWallSpawnDorrak,
	WpWallSpawnTaverel,
	WpWallFightDorrak,
	WpWallFightTaverel,
	WpBoom,
	WpAldwynSpawn,
	WpAldwynGuard, // looked up, used by nothing
	WpAldwynRiders,
	WpBuildBarricade,
	WpWallSpawn,
	WpBombSpawn,
	WpBatteringRamDest,
	WpMerethCharge,
	WpMereth,
	WpHathgar,
	WpCorvaneRideOutPost, // "WP_BOMBARD_5" again
	WpAldwynRides,
	// Words 76 to 95. The first five are also the goals of the retreat waves, and a besieger near
	// one of them wakes the Thornels.
	WpThornel0,
	WpRider0 = WpThornel0 + ThornelCount,
	WpSwordsmen0 = WpRider0 + RiderWaypointCount,
	WpRetreatSpawn0 = WpSwordsmen0 + SwordsmanSlotCount,
	WpAfterWallTaverel = WpRetreatSpawn0 + RetreatWaveCount,
	WpAfterWallDorrak,
	WpCorvaneWarns,
	// RunMockingScene walks the nine words from here with a single index, so the Grath, slasher
	// and bowman words must stay adjacent and in this order.
	WpMockingGrath0,
	WpMockingSlasher0 = WpMockingGrath0 + MockingGrathCount,
	WpMockingSlasher1,
	WpMockingBowman0,
	WpIntroSpawn,
	WpSwordsmanIntroDest,
	WpAssaultTowers,
	WaypointCount
};
// This checks the enum alone. WaypointGroups has to add up to the same 131 words in the same
// order, because ResolveScenarioWaypoints advances by the counts of that table and does not
// compare them with the enum. One count too many would shift every later waypoint and write past
// the end.
static_assert(WaypointCount == 131, "one unnamed word, 128 looked-up slots and two unnamed swordsman slots");

// The look-ups in table order: a name, a numbered group (prefix and count), or words no name
// fills (null name).
struct WaypointGroup
{
	const char* name;
	unsigned int count; // 0: the name alone
};
// Read it beside the enum: 1 unnamed word, 3 single names, 16 archer posts and so on up to 131.
// The null entry with 2 steps over words 109 and 110. WP_BOMBARD_5 is looked up twice, once in its
// group for word 36 and once alone for word 74.
const WaypointGroup WaypointGroups[] = {{nullptr, 1}, {"WP_CORVANE", 0}, {"WP_DORRAK", 0}, {"WP_TAVEREL", 0},
	{"WP_ARCHER_", ArcherPostCount}, {"WP_LOOKOUT", 0}, {"WP_OBOW_", BombardSlotCount},
	{"WP_BOMBARD_", BombardSlotCount}, {"WP_OBOW2_", SecondStandCount}, {"WP_BOMBARD2_", SecondStandCount},
	{"WP_ASSAULT_SPAWN_0", 0}, {"WP_WARPARTY_ATTACK_0", 0}, {"WP_ASSAULT_SPAWN_1", 0}, {"WP_WARPARTY_ATTACK_1", 0},
	{"WP_ASSAULT_SPAWN_2", 0}, {"WP_WARPARTY_ATTACK_2", 0}, {"WP_REINFORCE_0", 0}, {"WP_REINFORCEMENTS_0", 0},
	{"WP_REINFORCE_1", 0}, {"WP_REINFORCEMENTS_1", 0}, {"WP_WALL_SPAWN_DORRAK", 0}, {"WP_WALL_SPAWN_TAVEREL", 0},
	{"WP_WALL_FIGHT_DORRAK", 0}, {"WP_WALL_FIGHT_TAVEREL", 0}, {"WP_BOOM", 0}, {"WP_ALDWYN_SPAWN", 0},
	{"WP_ALDWYN_GUARD", 0}, {"WP_ALDWYN_RIDERS", 0}, {"WP_BUILD_BARRICADE", 0}, {"WP_WALL_SPAWN", 0},
	{"WP_BOMB_SPAWN", 0}, {"WP_BATTERING_RAM_DEST", 0}, {"WP_MERETH_CHARGE", 0}, {"WP_MERETH", 0},
	{"WP_HATHGAR", 0}, {"WP_BOMBARD_5", 0}, {"WP_ALDWYN_RIDES", 0}, {"WP_THORNEL_", ThornelCount},
	{"WP_RIDER_", RiderWaypointCount}, {"WP_SWORDSMEN_", 5}, {nullptr, 2}, {"WP_RETREAT_SPAWN_", RetreatWaveCount},
	{"WP_AFTER_WALL_TAVEREL", 0}, {"WP_AFTER_WALL_DORRAK", 0}, {"WP_CORVANE_WARNS", 0},
	{"WP_MOCKING_GRATH_", MockingGrathCount}, {"WP_MOCKING_SLASHER_0", 0}, {"WP_MOCKING_SLASHER_1", 0},
	{"WP_MOCKING_BOWMAN_0", 0}, {"WP_INTRO_SPAWN", 0}, {"WP_SWORDSMAN_INTRO_DEST", 0}, {"WP_ASSAULT_TOWERS", 0}};
// Indexed by WaypointSlot. It is not part of the saved block, so Setup and Load each fill it by
// name.
unsigned int waypointTable[WaypointCount];

const unsigned int DialogueActors[] = {CorvaneActor, TaverelActor, DorrakActor, AldwynActor, NarratorActor, TauntActor,
	LastTauntActor, 31, 7, 32, 33};

// The scenario's stretch of the battle-gear master order: from type 0 to the end.
constexpr unsigned int BattleGearHintFirst = 19;
// 19 + 13 = 32 has to be the length of the shared list. If that list changes, the build stops at
// the assertion below until these two numbers fit again.
constexpr unsigned int BattleGearHintCount = 13;
static_assert(BattleGearHintFirst + BattleGearHintCount == BattleGearMasterOrderCount);

// The camera-waypoint names, built when the library loads.
const L_FixedString<255> CameraOpening("CWP_OPENING_CINEMATIC");
const L_FixedString<255> CameraBlowWall("CWP_BLOW_WALL");
const L_FixedString<255> CameraRetreat("CWP_RETREAT");
const L_FixedString<255> CameraFightingGrathKai("CWP_FIGHTING_GRATH_KAI");
const L_FixedString<255> CameraThornelArrival("CWP_THORNEL_ARRIVAL");
const L_FixedString<255> CameraAldwynRides("CWP_ALDWYN_RIDES");
const L_FixedString<255> CameraMerethArrival("CWP_MERETH_ARRIVAL");

// Sound levels of the cinematics: (3.0, a, b, c, 1.0, d, e).
constexpr CinematicSoundSettings SpeechSound = {3.0f, 0.6f, 0.3f, 0.2f, 1.0f, 0.6f, 0.4f};
constexpr CinematicSoundSettings MerethSound = {3.0f, 0.6f, 0.3f, 0.4f, 1.0f, 0.6f, 0.8f};

// Wave sizes and the Thornels' start delays. Seeded in Setup; a restored game goes on from the
// seed the library was loaded with.
L_Random missionRandom;

// MissionState, in the order Save writes it. All of it is zero when the plug-in is loaded.
CinematicSoundLevels cinematicSoundLevels;
// What a scene leaves for ShowPendingObjective, which runs when the resume timer fires: the
// objective to highlight and whose phase to start. None means the scene added no objective.
unsigned int pendingObjective;
// The camera boundary from Setup on; RunMerethArrives replaces it with the one below.
unsigned int preMerethBoundary;
unsigned int postMerethBoundary;
unsigned int corvaneUnit;
unsigned int taverelUnit;
unsigned int dorrakUnit;
unsigned int merethUnit; // none until Mereth arrives, which also stops the wave timers
unsigned int hathgarUnit;
unsigned int aldwynUnit;
unsigned int wallArcherUnit[ArcherPostCount]; // none while dead
unsigned int wallArcherDeathTime[ArcherPostCount]; // 0: nothing to replace
// Deaths noted in wallArcherDeathTime and not yet dealt with. The replacement timer is armed when
// this leaves 0 and again after each replacement while it is not back at 0, so the count and the
// death times must change together.
unsigned int pendingArcherCount;
unsigned int reinforcementRiderUnit[ReinforcementCapacity];
// Filled entries of the list above. The list grows only before the retreat and the dead stay in
// it, so whoever walks it has to ask whether a unit still lives.
unsigned int reinforcementRiderCount;
unsigned int reinforcementSwordUnit[ReinforcementCapacity];
unsigned int reinforcementSwordCount;
unsigned int reinforcementArcherUnit[ReinforcementCapacity];
unsigned int reinforcementArcherCount;
unsigned int bomberUnit;
// Bombers lost before the culvert was blown. The count sets the health of the next one.
unsigned int bomberDeaths;
// The war party of each wave timer, or None when the next wave has to build a new one.
// OnWarPartyDisbanded puts None back.
unsigned int waveParty0;
unsigned int waveParty1;
unsigned int waveParty2;
uint32_t spare0; // saved and loaded, used by nothing
// Set once the ride-out scene has returned. It keeps that scene to a single run and ends the
// refilling of bombard slots.
uint8_t aldwynRidesDone;
// Set early in the blast scene, before the script itself kills the bomber. Otherwise OnUnitKilled
// would take that death for a failed attempt and send another bomber.
uint8_t culvertBlown;
uint32_t spare1;
unsigned int ramUnit;
// Goes up in the middle of the retreat scene, while retreatDone follows only after the scene has
// returned. Waves and bombard groups go by this flag; archer replacement and reinforcements go by
// retreatDone.
uint8_t ramPhase;
// OnObjectDestroyed turns a gate's id into None when its fall is accepted. The wave orders read
// None in the main or the culvert gate as an open way.
unsigned int mainGateObject;
unsigned int culvertGateObject;
unsigned int sideGateObject;
unsigned int wallGateObject; // looked up and saved, arms nothing
uint32_t spare2;
unsigned int thornelUnit[ThornelCount];
uint8_t thornelFlag[ThornelCount]; // saved and loaded, used by nothing
uint8_t thornelsAwake;
unsigned int mockingParty;
unsigned int mockingGrathUnit[MockingGrathCount];
unsigned int mockingSlasherUnit[MockingSlasherCount];
unsigned int mockingBowmanUnit[MockingBowmanCount];
uint8_t grathInWaves;
unsigned int torchObject[TorchCount];
// Losses of player 2 at the moment the kill objective was shown; kills2 holds what came on top
// since then. The next pair does the same for player 3.
unsigned int lostBaseline2;
unsigned int kills2;
unsigned int lostBaseline3;
unsigned int kills3;
// Set when the five minutes are over. Until then the fall of the culvert gate loses the scenario;
// afterwards it just opens the way.
uint8_t culvertHeld;
uint8_t retreatDone;
uint8_t killGoalReached;
unsigned int bombardUnit[BombardSlotCount]; // none while dead
unsigned int bombardDeathTime[BombardSlotCount]; // 0: nothing to replace
uint8_t player2Wiped;
uint8_t player3Wiped;

unsigned int Waypoint(unsigned int slot)
{
	return waypointTable[slot];
}

void Hint(BattleScriptInterface* game, unsigned int text)
{
	game->AddHintText(Enum_InterfaceTextIDType(text));
}

void Timer(BattleScriptInterface* game, TimerId timer, float seconds)
{
	game->RegisterCountdownGameTimer(timer, seconds);
}

// A move with the script's usual flags.
void Move(BattleScriptInterface* game, unsigned int unit, unsigned int waypoint)
{
	game->UnitMoveWaypoint(unit, waypoint, true, false, false, true);
}

void CameraTo(BattleScriptInterface* game, const L_String& camera)
{
	game->CameraMoveToCamWaypoint(camera, 0.0f, true, true);
}

void FollowPath(BattleScriptInterface* game, const char* path, float seconds)
{
	game->CameraFollowPath(L_String(path), seconds, true);
}

void ShowLeft(BattleScriptInterface* game, unsigned int actor, unsigned int unit)
{
	ShowLeftPortrait(game, actor, unit, 500, 1000);
}

void HideLeft(BattleScriptInterface* game)
{
	HideLeftPortrait(game, 1000, 1000);
}

void ShowRight(BattleScriptInterface* game, unsigned int actor, unsigned int unit)
{
	ShowRightPortrait(game, actor, unit, 500, 1000);
}

void HideRight(BattleScriptInterface* game)
{
	HideRightPortrait(game, 1000, 1000);
}

void Lines(BattleScriptInterface* game, unsigned int actor, std::initializer_list<unsigned int> lines)
{
	for (unsigned int line : lines)
		PlayCinematicLine(game, actor, line);
}

// A spoken line followed by a wait of game time instead of the usual half second.
void LineThenWait(BattleScriptInterface* game, unsigned int actor, unsigned int line, float seconds)
{
	game->DialoguePlayLine(actor, line, true, 2000, ScriptIdNone, -1, -1, true);
	game->WaitGameTime(seconds);
}

void BeginCinematic(BattleScriptInterface* game)
{
	game->CinematicBegin(1.0f, false);
}

void EndCinematic(BattleScriptInterface* game)
{
	game->CinematicEnd(1.0f);
}

// The heroes cannot die while a cinematic changes the world around them.
void HeroesInvincible(BattleScriptInterface* game)
{
	game->UnitEnableGlobalUnitDamage(true);
	// Mereth is not in this list: both cinematics that call this come before her arrival.
	for (unsigned int hero : {taverelUnit, dorrakUnit, corvaneUnit})
		game->UnitSetInvincible(hero, true);
}

// Global unit damage is left off afterwards.
void HeroesNormal(BattleScriptInterface* game)
{
	for (unsigned int hero : {taverelUnit, dorrakUnit, corvaneUnit})
		game->UnitSetInvincible(hero, false);
	game->UnitEnableGlobalUnitDamage(false);
}

void PlayTrack(BattleScriptInterface* game, int track)
{
	game->MusicAddToPlaylist(track);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
}

// A besieger unit: the last argument of its creation is false.
unsigned int CreateBesieger(BattleScriptInterface* game, unsigned int type, unsigned int player, unsigned int at)
{
	unsigned int unit = ScriptIdNone;
	game->UnitCreate(type, player, unit, at, false);
	return unit;
}

// --- Look-ups ---------------------------------------------------------------------------

void ResolveScenarioWaypoints(BattleScriptInterface* game)
{
	// The slot runs along the table while the groups are read in order. A null name only moves it
	// on, a count of 0 looks up the name itself, and another count looks up the prefix with 0, 1,
	// 2 and so on. The archer group, for example, takes it from 4 to 20.
	unsigned int slot = 0;
	for (const WaypointGroup& group : WaypointGroups)
	{
		if (!group.name)
		{
			// The words stepped over keep their 0, so code that walks a whole group has to test
			// them, as PlayMerethArrivalCinematic does.
			slot += group.count;
			continue;
		}
		if (group.count == 0)
		{
			waypointTable[slot++] = game->GetMapWaypointID(L_String(group.name));
			continue;
		}
		for (unsigned int i = 0; i < group.count; ++i)
			waypointTable[slot++] = game->GetMapWaypointID(NumberedScriptName(group.name, i));
	}
}

// Called from Setup only. Besides the look-ups it puts None into the ids that later code compares
// with None. Load must not call it: that would wipe the wave parties, the wall archers, the
// bomber, Mereth and the pending objective which the block has just restored.
void ResolveObjectIds(BattleScriptInterface* game)
{
	game->GetObjectID(L_String("MAIN_GATE"), mainGateObject);
	game->GetObjectID(L_String("CULVERT_GATE"), culvertGateObject);
	game->GetObjectID(L_String("SIDE_GATE"), sideGateObject);
	game->GetObjectID(L_String("WALL_GATE"), wallGateObject);
	bomberUnit = ScriptIdNone;
	merethUnit = ScriptIdNone;
	waveParty0 = ScriptIdNone;
	waveParty1 = ScriptIdNone;
	waveParty2 = ScriptIdNone;
	for (unsigned int i = 0; i < TorchCount; ++i)
	{
		game->GetObjectID(NumberedScriptName("TORCH_", i), torchObject[i]);
		game->ObjectEnableLOS(torchObject[i]);
	}
	for (unsigned int& archer : wallArcherUnit)
		archer = ScriptIdNone;
	game->GetCameraBoundaryID(L_String("PRE_MERETH"), preMerethBoundary);
	game->GetCameraBoundaryID(L_String("POST_MERETH"), postMerethBoundary);
	pendingObjective = ScriptIdNone;
}

void LoadScenarioActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, sizeof DialogueActors / sizeof DialogueActors[0]);
}

// Uses the gate ids, so it has to follow ResolveObjectIds. The destroyed gates come back to
// OnObjectDestroyed; the fate points only bring up a hint in Event.
void ArmGateEvents(BattleScriptInterface* game)
{
	game->RegisterObjectDestroyed(mainGateObject);
	game->RegisterObjectDestroyed(culvertGateObject);
	game->RegisterObjectDestroyed(sideGateObject);
	game->RegisterTotalFatePoints(HumanPlayer, 4, BSE_OPERATORS(4));
}

// --- The endings ------------------------------------------------------------------------

void ScenarioVictory(BattleScriptInterface* game)
{
	// Victory and defeat both ask TakeMissionEnding first, and an ending it refuses does nothing
	// at all, not even the closing line.
	if (!TakeMissionEnding())
		return;
	// Saving and loading stay off from here until EndGame has been called, so no game is saved in
	// the middle of an ending.
	game->EnableSaveLoad(false);
	game->UnitCelebrateVictoryAll(HumanPlayer);
	game->UnitCelebrateVictoryAll(AldwynPlayer);
	game->DialoguePlayLine(NarratorActor, 1200, true, 5000, ScriptIdNone, -1, -1, true);
	game->WaitSystemTime(0.5f);
	game->EndGame(true);
	game->EnableSaveLoad(true);
}

void ScenarioDefeat(BattleScriptInterface* game)
{
	if (!TakeMissionEnding())
		return;
	game->EnableSaveLoad(false);
	game->DialoguePlayLine(NarratorActor, 1210, true, 5000, ScriptIdNone, -1, -1, true);
	game->WaitGameTime(5.0f);
	game->EndGame(false);
	game->EnableSaveLoad(true);
}

// --- Cinematics -------------------------------------------------------------------------

void PlayOpeningCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels, SpeechSound);
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(52);
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();
	game->CameraEnable();
	game->UnitFaceUnit(dorrakUnit, taverelUnit, false);
	game->UnitFaceWaypoint(taverelUnit, Waypoint(WpLookout), false);
	FollowPath(game, "CP_OPENING_CIN", 15.0f);

	// Seven swordsmen walk the yard while the heroes talk; they are gone at the end.
	unsigned int swordsman[8] = {}; // numbered 1 to 7
	// Numbers 1 to 4 start at the spawn and 5 to 7 at the far end. The walks below send each one
	// to the opposite end, so the yard has traffic both ways.
	for (unsigned int i = 1; i <= 7; ++i)
		game->UnitCreate(TypeSwordsman, HumanPlayer, swordsman[i],
			Waypoint(i <= 4 ? WpIntroSpawn : WpSwordsmanIntroDest), false);
	auto walk = [&](unsigned int number, WaypointSlot to)
	{ game->UnitMoveWaypoint(swordsman[number], Waypoint(to), false, false, false, true); };
	BeginCinematic(game);
	game->EnableFogOfWar();

	ShowLeft(game, CorvaneActor, corvaneUnit);
	PlayCinematicLine(game, CorvaneActor, 1200);
	HideLeft(game);

	ShowRight(game, TaverelActor, taverelUnit);
	Lines(game, TaverelActor, {1900, 1910, 1920});
	HideRight(game);

	ShowLeft(game, DorrakActor, dorrakUnit);
	PlayCinematicLine(game, DorrakActor, 1300);
	walk(1, WpSwordsmanIntroDest);
	walk(7, WpIntroSpawn);
	PlayCinematicLine(game, DorrakActor, 1310);
	walk(2, WpSwordsmanIntroDest);
	walk(3, WpSwordsmanIntroDest);
	walk(6, WpIntroSpawn);
	HideLeft(game);
	game->WaitGameTime(1.0f);
	walk(4, WpSwordsmanIntroDest);

	game->UnitFaceUnit(dorrakUnit, corvaneUnit, true);
	game->UnitFaceUnit(taverelUnit, corvaneUnit, true);

	ShowLeft(game, CorvaneActor, corvaneUnit);
	PlayCinematicLine(game, CorvaneActor, 1210);
	FollowPath(game, "Camera Path 2", 11.0f);
	walk(5, WpIntroSpawn);
	Lines(game, CorvaneActor, {1220, 1230, 1240, 1250});
	game->CameraFollowUnit(corvaneUnit, 0.0f);
	PlayCinematicLine(game, CorvaneActor, 1260);
	HideLeft(game);

	for (unsigned int i = 1; i <= 7; ++i)
		game->UnitDelete(swordsman[i]);
	EndCinematic(game);
}

void PlayCulvertBlastCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicAddToPlaylist(50);
	game->MusicSetPlaylistNext();
	game->CameraEnable();
	CameraTo(game, CameraBlowWall);
	BeginCinematic(game);
	HeroesInvincible(game);
	game->WaitGameTime(1.0f);
	// The bomber's animation starts one second into the scene and the blast follows a second
	// later, after the next wait.
	game->UnitPlayAnimationOnce(bomberUnit, 91, -1);
	game->WaitGameTime(1.0f);
	game->SoundPlaySound(393, 1.0f, 0.0f);
	unsigned int effect = ScriptIdNone;
	game->EffectPlayWayPoint(117, Waypoint(WpBoom), 0.0f, effect);
	game->CameraJitterFull(1.5f, 1.0f);
	game->GrowingMagicRadiusCreateDamageUnits(BesiegerPlayer, Waypoint(WpBoom), 10.0f, 0.3f, 100.0f, true);
	game->GrowingMagicRadiusCreateDamageUnits(HumanPlayer, Waypoint(WpBoom), 3.0f, 0.3f, 600.0f, true);
	// A bomber is sent only after OnCulvertHeld has set culvertHeld, so this fall of the gate does
	// not count as a defeat when its event arrives.
	game->ObjectKillObject(culvertGateObject);
	game->WaitGameTime(3.0f);
	HeroesNormal(game);
	EndCinematic(game);
}

// Taverel aims battle gear 0 at the first goblin of player 3 at the barricade; with none there,
// there is nothing to aim at.
unsigned int TaverelTargetsTheBarricade(BattleScriptInterface* game)
{
	unsigned int target = ScriptIdNone;
	game->UnitGetFirstUnitOfTypeNearWaypoint(Enum_UnitType(TypeGoblin), Waypoint(WpBuildBarricade), BesiegerArmyPlayer,
		5.0f, target);
	if (IsIssuedId(target))
		game->UnitBattleGearActivateTargetUnit(taverelUnit, Enum_BattleGearType(0), target, true, false, true);
	return target;
}

void PlayRetreatCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels, SpeechSound);
	PlayTrack(game, 50);
	game->CameraEnable();
	CameraTo(game, CameraRetreat);
	BeginCinematic(game);
	HeroesInvincible(game);
	game->WaitGameTime(1.0f);

	ShowLeft(game, TaverelActor, taverelUnit);
	LineThenWait(game, TaverelActor, 1930, 1.2f);
	// The result may be None, which is why the attack order is tested as well. Guarding Dorrak is
	// ordered in either case.
	const unsigned int target = TaverelTargetsTheBarricade(game);
	if (IsIssuedId(target))
		game->UnitAdvAttackUnit(taverelUnit, target, true, true, true, false);
	game->UnitGuardUnit(taverelUnit, dorrakUnit, true, true);
	LineThenWait(game, TaverelActor, 1940, 1.2f);
	HideLeft(game);

	ShowRight(game, DorrakActor, dorrakUnit);
	LineThenWait(game, DorrakActor, 1320, 1.2f);
	game->UnitBattleGearActivate(dorrakUnit, Enum_BattleGearType(27), false);
	game->UnitMoveWaypointOnBuilding(dorrakUnit, Waypoint(WpIntroSpawn), true, false, true, true);
	// The goblin is looked up afresh: the one found before the last lines need not be the first
	// one there any more.
	TaverelTargetsTheBarricade(game);
	game->UnitMoveWaypointOnBuilding(taverelUnit, Waypoint(WpIntroSpawn), true, false, true, true);
	LineThenWait(game, DorrakActor, 1330, 1.2f);
	HideRight(game);
	game->WaitGameTime(3.0f);
	HeroesNormal(game);

	FollowPath(game, "CP_BATTERING_RAM", 6.0f);
	game->WaitGameTime(7.0f);
	EndCinematic(game);
}

void PlayMockingCinematic(BattleScriptInterface* game)
{
	const unsigned int taunter = mockingGrathUnit[0];
	PrepareCinematicSound(game, cinematicSoundLevels, SpeechSound);
	game->CameraEnable();
	CameraTo(game, CameraFightingGrathKai);
	BeginCinematic(game);

	ShowLeft(game, TauntActor, taunter);
	Lines(game, TauntActor, {5000, 5010, 5020, 5030});
	HideLeft(game);
	ShowRight(game, CorvaneActor, corvaneUnit);
	Lines(game, CorvaneActor, {1270, 1280});
	HideRight(game);
	ShowLeft(game, TauntActor, taunter);
	PlayCinematicLine(game, TauntActor, 5040);
	HideLeft(game);
	ShowRight(game, CorvaneActor, corvaneUnit);
	Lines(game, CorvaneActor, {1290, 1300, 1310, 1320, 1330});
	HideRight(game);
	// The last taunt is spoken by another actor behind the same portrait.
	ShowLeft(game, TauntActor, taunter);
	PlayCinematicLine(game, LastTauntActor, 0);
	HideRight(game);
	HideLeft(game);
	EndCinematic(game);
}

// Aldwyn and Corvane go for the ram while it lives, else to the rally point.
void AldwynAndCorvaneCharge(BattleScriptInterface* game)
{
	// The choice is made twice, in the cinematic and again after it. If the ram dies in between,
	// the second call sends both heroes to the rally point instead.
	if (game->UnitIsUnitAlive(ramUnit))
	{
		game->UnitAdvAttackUnit(aldwynUnit, ramUnit, true, false, true, false);
		game->UnitAdvAttackUnit(corvaneUnit, ramUnit, true, false, true, false);
	}
	else
	{
		Move(game, aldwynUnit, Waypoint(WpAldwynRides));
		Move(game, corvaneUnit, Waypoint(WpAldwynRides));
	}
}

void PlayAldwynRidesCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels, SpeechSound);
	PlayTrack(game, 53);
	game->CameraEnable();
	CameraTo(game, CameraAldwynRides);
	BeginCinematic(game);

	ShowLeft(game, AldwynActor, aldwynUnit);
	Lines(game, AldwynActor, {1000, 1010, 1020, 1030, 1040, 1050});
	HideLeft(game);
	ShowRight(game, CorvaneActor, corvaneUnit);
	game->DialoguePlayLine(CorvaneActor, 1265, true, 5000, ScriptIdNone, -1, -1, true);
	game->WaitSystemTime(0.5f);
	HideRight(game);

	FollowPath(game, "CP_ALDWYN_RIDES", 10.0f);
	game->SoundPlaySound(408, 1.0f, 0.0f);
	game->UnitPlayAnimationOnce(aldwynUnit, 35, -1);
	game->UnitPlayAnimationOnce(corvaneUnit, 35, -1);
	AldwynAndCorvaneCharge(game);
	game->WaitGameTime(5.0f);
	game->SoundPlaySound(408, 1.0f, 0.0f);
	game->WaitGameTime(5.5f);
	game->SoundPlaySound(408, 1.0f, 0.0f);
	EndCinematic(game);
}

void PlayMerethArrivalCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels, MerethSound);
	PlayTrack(game, 51);
	game->CameraEnable();
	game->CameraFollowUnit(merethUnit, 0.0f);

	// Two riders at each rider waypoint, one swordsman at each slot of the swordsman group that a
	// script name fills (the last two are filled by none); they stay in the world but are not
	// kept.
	unsigned int company[2 * RiderWaypointCount + SwordsmanSlotCount];
	// Counts the units really created; only company[0] to company[made - 1] hold ids and may be
	// read. Two riders at 8 waypoints and 5 named swordsman words give 21 of the 23 places.
	unsigned int made = 0;
	for (unsigned int i = 0; i < RiderWaypointCount; ++i)
	{
		for (int twice = 0; twice < 2; ++twice)
		{
			game->UnitCreate(TypeRider, HumanPlayer, company[made], Waypoint(WpRider0 + i), true);
			game->UnitStandGround(company[made++], true, false);
		}
	}
	for (unsigned int i = 0; i < SwordsmanSlotCount; ++i)
	{
		// Without this test the two unnamed words, which are still 0, would be used as places to
		// create swordsmen.
		if (!IsIssuedId(Waypoint(WpSwordsmen0 + i)))
			continue;
		game->UnitCreate(TypeSwordsman, HumanPlayer, company[made], Waypoint(WpSwordsmen0 + i), true);
		game->UnitStandGround(company[made++], true, false);
	}

	BeginCinematic(game);
	ShowLeft(game, CorvaneActor, corvaneUnit);
	game->DialoguePlayLine(CorvaneActor, 1340, true, 2000, ScriptIdNone, -1, -1, true);
	game->UnitPlayAnimationOnce(merethUnit, 92, -1);
	unsigned int effect = ScriptIdNone;
	game->EffectPlayWayPoint(225, Waypoint(WpMereth), 0.0f, effect);
	const unsigned int charge = Waypoint(WpMerethCharge);
	game->UnitMoveWaypoint(merethUnit, charge, true, false, false, false);
	game->WaitGameTime(2.5f);
	// Mereth is already on her way: Hathgar and the company follow 2.5 s of game time after her.
	game->UnitMoveWaypoint(hathgarUnit, charge, true, false, false, false);
	for (unsigned int i = 0; i < made; ++i)
		game->UnitMoveWaypoint(company[i], charge, true, false, false, false);
	game->WaitGameTime(4.0f);
	HideLeft(game);
	EndCinematic(game);
}

void PlayThornelCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->CameraEnable();
	FollowPath(game, "CP_THORNELS", 10.0f);
	BeginCinematic(game);
	for (unsigned int thornel : thornelUnit)
	{
		// One draw for each Thornel, so the twenty start one after another. The waits add up to at
		// most 20 times 0.3 s, 6 s, before the closing 7 s.
		game->WaitGameTime(missionRandom.RangeFloat(0.0f, 0.3f));
		game->UnitPlayAnimationOnce(thornel, 92, -1);
		game->UnitAttackPlayerUnit(thornel, BesiegerPlayer, false);
	}
	game->WaitGameTime(7.0f);
	EndCinematic(game);
}

// --- Defenders and reinforcements -------------------------------------------------------

void CreateWallDefenders(BattleScriptInterface* game)
{
	for (unsigned int post = 0; post < ArcherPostCount; ++post)
	{
		// The reference lets the creation write the id straight into the post's entry, which is
		// how OnUnitKilled later finds the post of a dead archer.
		unsigned int& archer = wallArcherUnit[post];
		game->UnitCreateOnBuilding(TypeArcher, HumanPlayer, archer, Waypoint(WpArcher0 + post));
		game->UnitStandGuard(archer, true, false);
		game->UnitFaceWaypoint(archer, Waypoint(WpLookout), true);
		game->RegisterUnitKilled(archer);
	}
	game->UnitCreate(TypeAldwyn, AldwynPlayer, aldwynUnit, Waypoint(WpAldwynSpawn), true);
	// Begins Aldwyn's withdrawal. Under 25 percent he turns invincible and 1.33 s later walks back
	// to his spawn; above 99.9 percent he can be hurt again and guards Corvane. The steps are in
	// Event and the withdrawal timer.
	game->RegisterUnitHealthBelowPercentage(aldwynUnit, 25.0f);
	game->UnitSetExperienceLevel(aldwynUnit, 10);
	game->UnitGuardWaypoint(aldwynUnit, Waypoint(WpWarpartyAttack2), true, false);
}

// Before the retreat the four units enter at the outer place and are listed, so that the retreat
// can move them. Afterwards they enter at the inner place and are not listed. The call arms its
// own timer for 75 s later, so the deliveries go on until OnReinforcementTimer finds the army
// crowded.
void SendReinforcements(BattleScriptInterface* game)
{
	const bool beforeRetreat = !retreatDone;
	const unsigned int spawn = Waypoint(beforeRetreat ? WpReinforce0 : WpReinforce1);
	const unsigned int guard = Waypoint(beforeRetreat ? WpReinforcements0 : WpReinforcements1);
	struct Kind
	{
		unsigned int type;
		unsigned int* list;
		unsigned int* count;
	};
	// One entry for each unit to make. Swordsmen stand here twice and share one list and count, so
	// a call adds two of them; the capacity is tested for each unit by itself.
	const Kind kinds[] = {{TypeRider, reinforcementRiderUnit, &reinforcementRiderCount},
		{TypeSwordsman, reinforcementSwordUnit, &reinforcementSwordCount},
		{TypeSwordsman, reinforcementSwordUnit, &reinforcementSwordCount},
		{TypeArcher, reinforcementArcherUnit, &reinforcementArcherCount}};
	for (const Kind& kind : kinds)
	{
		unsigned int unit = ScriptIdNone;
		game->UnitCreate(kind.type, HumanPlayer, unit, spawn, false);
		game->UnitHide(unit, true, false);
		game->UnitHide(unit, false, false);
		game->UnitGuardWaypoint(unit, guard, true, false);
		// A full list tracks no more; those units fight on but are not moved at the retreat.
		if (beforeRetreat && *kind.count < ReinforcementCapacity)
			kind.list[(*kind.count)++] = unit;
	}
	Hint(game, 1252);
	Timer(game, TimerReinforcements, 75.0f);
}

// In the crowded case the timer is not armed again here. The population event registered instead
// calls SendReinforcements, and that call arms the timer, so the chain goes on.
void OnReinforcementTimer(BattleScriptInterface* game)
{
	unsigned int population = 0;
	game->PlayerGetCurrentPopulation(HumanPlayer, population);
	if (population < CrowdedPopulation)
		SendReinforcements(game);
	else
		game->RegisterPopulationReached(HumanPlayer, 50, BSE_OPERATORS(2));
}

// The slot with the earliest death waiting for a replacement (the lowest slot on a tie), from
// `first` on; none when no slot waits.
unsigned int EarliestDeath(const unsigned int* deathTime, unsigned int first, unsigned int count)
{
	unsigned int found = ScriptIdNone;
	for (unsigned int slot = first; slot < count; ++slot)
	{
		// With the times {0, 500, 300, 300} and first at 0 the result is 2. The 0 marks a slot
		// that waits for nothing, and the strict comparison keeps the first of two equal times.
		if (deathTime[slot] != 0 && (found == ScriptIdNone || deathTime[slot] < deathTime[found]))
			found = slot;
	}
	return found;
}

void OneArcherLessPending()
{
	// A count already at 0 (only a foreign block can hold that) stays there.
	if (pendingArcherCount != 0)
		--pendingArcherCount;
}

// Brings back one archer each time the 40 s timer fires. After the retreat the outer posts are
// struck off first. If posts 2 and 9 wait and the count is 2, post 2 is cleared and leaves 1, post
// 9 gets its archer and leaves 0, and the timer is not armed again.
void ReplaceWallArcher(BattleScriptInterface* game)
{
	unsigned int first = 0;
	if (retreatDone)
	{
		for (unsigned int post = 0; post < OuterWallPostCount; ++post)
		{
			if (wallArcherDeathTime[post] != 0)
			{
				wallArcherDeathTime[post] = 0;
				OneArcherLessPending();
			}
		}
		first = OuterWallPostCount;
	}
	const unsigned int post = EarliestDeath(wallArcherDeathTime, first, ArcherPostCount);
	// Happens, for example, when only outer posts were waiting after the retreat. The count is
	// then back at 0, so the next death arms the timer again.
	if (post == ScriptIdNone)
		return;
	wallArcherDeathTime[post] = 0;
	// The creation below writes through this reference, so the new archer takes over the entry
	// that held None.
	unsigned int& archer = wallArcherUnit[post];
	const unsigned int station = Waypoint(WpArcher0 + post);
	game->UnitCreate(TypeArcher, HumanPlayer, archer, Waypoint(post < OuterWallPostCount ? WpReinforce0 : WpReinforce1),
		true);
	Move(game, archer, station);
	// When the archer arrives, OnUnitNearWaypoint turns him to the lookout and puts him on guard.
	// Until then he has only the order to walk.
	game->RegisterUnitNearWaypoint(archer, station, 1);
	game->RegisterUnitKilled(archer);
	OneArcherLessPending();
	if (pendingArcherCount != 0)
		Timer(game, TimerArcherReplacement, 40.0f);
}

// --- The besiegers ----------------------------------------------------------------------

void CreateBombardGroup(BattleScriptInterface* game, unsigned int slot)
{
	// From the ram phase on, slots 0 to 3 use the second set of stands and targets, and slots 4 to
	// 9 keep the first. Slot 2 thus stands at word 23 before and at word 43 afterwards.
	const bool secondStand = ramPhase && slot < SecondStandCount;
	const unsigned int stand = Waypoint(secondStand ? WpObow2_0 + slot : WpObow0 + slot);
	const unsigned int target = Waypoint(secondStand ? WpBombard2_0 + slot : WpBombard0 + slot);
	const unsigned int spawn = Waypoint(WpAssaultSpawn1);
	const unsigned int bombardier = CreateBesieger(game, TypeBombardier, BesiegerPlayer, spawn);
	// Only the bombardier is registered and kept in the slot, so only his death leads to a refill.
	// The three escorts come anew with each group and are not replaced on their own.
	game->RegisterUnitKilled(bombardier);
	Move(game, bombardier, stand);
	game->UnitBombardWaypoint(bombardier, target, 10.0f, false, true);
	bombardUnit[slot] = bombardier;
	for (unsigned int type : {TypeSlasher, TypeGoblin, TypeGoblin})
	{
		const unsigned int escort = CreateBesieger(game, type, BesiegerPlayer, spawn);
		game->UnitGuardUnit(escort, bombardier, true, false);
	}
}

// Fills one slot for each firing of the timer, the longest empty one first. Once Aldwyn has ridden
// out, lost groups stay lost, even if their death times are still set.
void RefillBombardSlot(BattleScriptInterface* game)
{
	if (aldwynRidesDone)
		return;
	const unsigned int slot = EarliestDeath(bombardDeathTime, 0, BombardSlotCount);
	if (slot == ScriptIdNone)
		return;
	bombardDeathTime[slot] = 0;
	CreateBombardGroup(game, slot);
}

// A count of 0 makes nothing, which the Grath draw relies on. The units are created one at a time
// at the spawn and join the party at once, so a party grows at the spawn even when its older
// members are far away.
void AddToParty(BattleScriptInterface* game, unsigned int party, unsigned int type, unsigned int count,
	unsigned int spawn)
{
	for (unsigned int i = 0; i < count; ++i)
		game->AddUnitToWarParty(BesiegerArmyPlayer, party, CreateBesieger(game, type, BesiegerArmyPlayer, spawn));
}

unsigned int AtLeastOne(unsigned int count)
{
	return count == 0 ? 1 : count;
}

// Every call asks for all four kinds; without the taunting scene behind it the type-34 draw
// is NextBelow(1), which still draws but always gives none.
void FillAssaultWarParty(BattleScriptInterface* game, unsigned int party, unsigned int spawn)
{
	// The draws give 0 or 1 Grath once they have joined the waves. Slashers drawn as 0, 1, 2
	// become 1, 1, 2; the bombardier is 1 either way; goblins drawn as 0 to 4 become 1, 1, 2, 3,
	// 4. One fill is therefore 3 to 8 units. Reordering these lines changes what a given seed
	// yields.
	AddToParty(game, party, TypeGrath, missionRandom.NextBelow(grathInWaves ? 2 : 1), spawn);
	AddToParty(game, party, TypeSlasher, AtLeastOne(missionRandom.NextBelow(3)), spawn);
	AddToParty(game, party, TypeBombardier, AtLeastOne(missionRandom.NextBelow(2)), spawn);
	AddToParty(game, party, TypeGoblin, AtLeastOne(missionRandom.NextBelow(5)), spawn);
}

// A new party gets two slashers and one or two bombardiers, so three or four units. A party that
// is topped up gets the bombardiers alone.
void FillGateWarParty(BattleScriptInterface* game, unsigned int party, unsigned int spawn, bool fresh)
{
	if (fresh)
		AddToParty(game, party, TypeSlasher, 2, spawn);
	AddToParty(game, party, TypeBombardier, 1 + missionRandom.NextBelow(2), spawn);
}

// A fresh charge party when the slot is empty, the slot's party while it holds 15 units or
// fewer, none otherwise.
unsigned int ReuseOrCreateWarParty(BattleScriptInterface* game, unsigned int slot)
{
	unsigned int party = ScriptIdNone;
	if (slot == ScriptIdNone)
	{
		game->CreateChargeWarParty(BesiegerArmyPlayer, party);
		// The disbanded event is how a slot learns that its party is gone. Without it the slot
		// would keep the old id and the next waves would ask for a party that no longer exists.
		if (party != ScriptIdNone)
			game->RegisterAIWarPartyDisbanded(BesiegerArmyPlayer, party);
		return party;
	}
	unsigned int units = 0;
	game->AIWarPartyGetNumUnits(BesiegerArmyPlayer, slot, units);
	// None leaves the caller's slot as it is: RunWave skips this round and asks again 25 s later,
	// until the party is down to 15.
	return units <= FullWaveParty ? slot : ScriptIdNone;
}

void Deploy(BattleScriptInterface* game, unsigned int party)
{
	game->DeployWarPartyToPlayerID(BesiegerArmyPlayer, party, HumanPlayer);
}

// Deployed, then sent to the waypoint and set on the focus.
void SendParty(BattleScriptInterface* game, unsigned int party, WaypointSlot to, WaypointSlot focus, float radius)
{
	Deploy(game, party);
	game->AIWarPartyMoveToWaypoint(BesiegerArmyPlayer, party, Waypoint(to), false, true, false);
	game->AIWarPartyAttackWithFocus(BesiegerArmyPlayer, party, Waypoint(focus), radius, false, true, true);
}

// After the retreat the waves rally where Aldwyn will ride and go for the towers, or past the
// fallen main gate.
void SendPartyAgainstTheInnerWall(BattleScriptInterface* game, unsigned int party)
{
	if (mainGateObject != ScriptIdNone)
		SendParty(game, party, WpAldwynRides, WpAssaultTowers, 15.0f);
	else
		SendParty(game, party, WpAldwynRides, WpReinforcements1, 40.0f);
}

// While the culvert gate stands, a small party attacks the gate itself. Once the gate's id is
// None, the same timer sends mixed assault parties instead: to the outer reinforcement place
// before the ram comes, against the inner wall afterwards.
void RunWaveSlot1(BattleScriptInterface* game, unsigned int party, bool fresh)
{
	const unsigned int spawn = Waypoint(WpAssaultSpawn1);
	if (culvertGateObject != ScriptIdNone)
	{
		FillGateWarParty(game, party, spawn, fresh);
		Deploy(game, party);
		game->AIWarPartyAttackObject(BesiegerArmyPlayer, party, culvertGateObject, true, true, false);
		return;
	}
	FillAssaultWarParty(game, party, spawn);
	if (!ramPhase)
		SendParty(game, party, WpWarpartyAttack1, WpReinforcements0, 40.0f);
	else
		SendPartyAgainstTheInnerWall(game, party);
}

void RunWaveSlot2(BattleScriptInterface* game, unsigned int party, bool fresh)
{
	const unsigned int spawn = Waypoint(WpAssaultSpawn2);
	// Tested ahead of the main gate, because the gate can still be standing in the ram phase, and
	// then this slot's units must escort the ram and not go for the gate themselves.
	if (ramPhase)
	{
		FillAssaultWarParty(game, party, spawn);
		Deploy(game, party);
		game->AIWarPartyGuardUnit(BesiegerArmyPlayer, party, ramUnit, false, true, false);
	}
	else if (mainGateObject != ScriptIdNone)
	{
		FillGateWarParty(game, party, spawn, fresh);
		Deploy(game, party);
		game->AIWarPartyAttackObject(BesiegerArmyPlayer, party, mainGateObject, true, true, false);
	}
	else if (ramUnit == ScriptIdNone)
	{
		FillAssaultWarParty(game, party, spawn);
		SendParty(game, party, WpAldwynRides, WpReinforcements1, 40.0f);
	}
	// Otherwise the party is kept without orders.
}

// The unnamed flag is not needed, since this slot is filled the same way for a new and a kept
// party. It is there so that the function fits the orders pointer of RunWave.
void RunWaveSlot0(BattleScriptInterface* game, unsigned int party, bool)
{
	FillAssaultWarParty(game, party, Waypoint(WpAssaultSpawn0));
	if (!ramPhase)
		SendParty(game, party, WpWarpartyAttack0, WpReinforcements0, 40.0f);
	else
		SendPartyAgainstTheInnerWall(game, party);
}

// One wave timer: stops for good once Mereth has arrived; a party that cannot be had only
// arms the timer again.
void RunWave(BattleScriptInterface* game, TimerId timer, unsigned int& slot,
	void (*orders)(BattleScriptInterface*, unsigned int, bool))
{
	// Leaving before the Timer call at the end is what stops this wave for good. Setup has put
	// None here, and the creation of Mereth replaces it.
	if (merethUnit != ScriptIdNone)
		return;
	// Has to be read before the slot is written. It tells the gate orders whether the party is new
	// and needs its slashers.
	const bool fresh = slot == ScriptIdNone;
	const unsigned int party = ReuseOrCreateWarParty(game, slot);
	if (party != ScriptIdNone)
	{
		orders(game, party, fresh);
		// For a kept party this stores the same id again; for a new one it makes the following
		// waves reuse it.
		slot = party;
	}
	Timer(game, timer, 25.0f);
}

// OnCulvertHeld sends the first bomber, OnUnitKilled each one after an early death. The new id
// overwrites bomberUnit, so later events are matched against the present bomber. He has 100 health
// at first and 300 after two deaths.
void SendBomber(BattleScriptInterface* game)
{
	const unsigned int boom = Waypoint(WpBoom);
	game->UnitCreate(TypeBomber, BesiegerPlayer, bomberUnit, Waypoint(WpAssaultSpawn1), false);
	game->UnitBattleGearGiveBattleGear(bomberUnit, Enum_BattleGearType(13));
	game->UnitBattleGearActivate(bomberUnit, Enum_BattleGearType(13), false);
	game->UnitMoveWaypointExactLocation(bomberUnit, boom, true, false, true, true);
	game->RegisterUnitNearWaypoint(bomberUnit, boom, 14);
	game->RegisterUnitKilled(bomberUnit);
	// Each early death sends the next bomber with 100 more health.
	game->UnitSetHealth(bomberUnit, (bomberDeaths + 1) * 100);
}

// Made and sent before the blast cinematic, so the horde is under way while the scene plays. Its
// id is kept in no wave slot: no timer tops it up and its end is not registered.
void CreateBreachWarParty(BattleScriptInterface* game)
{
	unsigned int party = ScriptIdNone;
	game->CreateChargeWarParty(BesiegerArmyPlayer, party);
	const unsigned int spawn = Waypoint(WpBombSpawn);
	AddToParty(game, party, TypeGrath, unsigned(missionRandom.RangeInt(2, 3)), spawn);
	AddToParty(game, party, TypeSlasher, unsigned(missionRandom.RangeInt(6, 9)), spawn);
	AddToParty(game, party, TypeBombardier, unsigned(missionRandom.RangeInt(4, 6)), spawn);
	AddToParty(game, party, TypeGoblin, unsigned(missionRandom.RangeInt(10, 15)), spawn);
	game->DeployWarPartyToWayPoint(BesiegerArmyPlayer, party, Waypoint(WpWarpartyAttack1));
	game->AIWarPartyAttackWithFocus(BesiegerArmyPlayer, party, Waypoint(WpWarpartyAttack1), 10.0f, true, true, false);
}

// --- Scenes -----------------------------------------------------------------------------

void CreateHero(BattleScriptInterface* game, unsigned int type, unsigned int& hero, WaypointSlot at)
{
	game->UnitCreateOnBuilding(type, HumanPlayer, hero, Waypoint(at));
	game->UnitStandGround(hero, false, false);
	// With this the hero's death reaches OnUnitKilled, which ends the scenario in defeat.
	game->RegisterUnitKilled(hero);
	game->UnitAddToGlobalHeroPortrait(hero);
}

// The heroes are created before the cinematic because it turns them and shows their portraits. The
// human player and player 2 are neutral towards each other, set once for each direction, until the
// scene is over and the heroes stand at their places.
void RunOpening(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	game->SetPlayerNeutralOn(HumanPlayer, BesiegerPlayer);
	game->SetPlayerNeutralOn(BesiegerPlayer, HumanPlayer);
	CreateHero(game, TypeCorvane, corvaneUnit, WpCorvane);
	CreateHero(game, TypeDorrak, dorrakUnit, WpDorrak);
	CreateHero(game, TypeTaverel, taverelUnit, WpTaverel);
	game->UnitBattleGearRemoveBattleGear(dorrakUnit, Enum_BattleGearType(10));

	PlayOpeningCinematic(game);

	game->UnitSetWaypointOnBuilding(corvaneUnit, Waypoint(WpReinforcements1));
	game->UnitStandGuard(corvaneUnit, true, false);
	for (unsigned int hero : {dorrakUnit, taverelUnit})
	{
		game->UnitSetWaypointOnBuilding(hero, Waypoint(WpWarpartyAttack0));
		game->UnitStandGuard(hero, false, false);
	}
	for (int i = 0; i < 4; ++i)
	{
		unsigned int swordsman = ScriptIdNone;
		game->UnitCreate(TypeSwordsman, HumanPlayer, swordsman, Waypoint(WpSwordsmanIntroDest), true);
	}
	game->GameCameraMoveToUnit(dorrakUnit);
	game->SetPlayerNeutralOff(HumanPlayer, BesiegerPlayer);
	game->SetPlayerNeutralOff(BesiegerPlayer, HumanPlayer);
	game->CinematicFadeInAfterCinematic(1.0f);

	// Each pair holds the text id of an objective and the one of its description.
	const unsigned int persistent[][2] = {{1173, 1174}, {1171, 1172}, {773, 774}};
	for (const auto& objective : persistent)
	{
		const auto id = Enum_InterfaceTextIDType(objective[0]);
		game->AddNewMainObjective(id, false);
		game->SetObjectiveDescriptionID(id, Enum_InterfaceTextIDType(objective[1]));
		game->MarkObjectiveAsPersistantUntilComplete(id, true);
	}
	const auto culvert = Enum_InterfaceTextIDType(ObjectiveCulvert);
	game->AddNewMainObjective(culvert, false);
	game->SetObjectiveDescriptionID(culvert, Enum_InterfaceTextIDType(1145));
	game->SetObjectiveType(culvert, Enum_PointOfInterestType(0));
	game->SetObjectiveWaypoint(culvert, Waypoint(WpBuildBarricade));

	Timer(game, TimerReinforcements, 75.0f);
	// The five minutes do not start here: ShowPendingObjective arms the culvert timer when the
	// resume timer fires. The reinforcements above count from now.
	pendingObjective = ObjectiveCulvert;
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
	Timer(game, TimerFirstHint, 1.2f);
}

void RunCulvertBlast(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	game->UnitEnableLOS(bomberUnit);
	culvertBlown = 1;
	game->SetRoadblockPassability(1, true);
	CreateBreachWarParty(game);
	PlayCulvertBlastCinematic(game);
	// HeroesNormal has left global unit damage off at the end of the cinematic, so it is switched
	// on just around the bomber's death.
	game->UnitEnableGlobalUnitDamage(true);
	game->UnitSetWaypoint(bomberUnit, Waypoint(WpBoom), false);
	game->UnitKill(bomberUnit);
	game->UnitEnableGlobalUnitDamage(false);
	game->ObjectKillObject(culvertGateObject);

	const auto kills = Enum_InterfaceTextIDType(ObjectiveKills);
	game->AddNewMainObjective(kills, false);
	game->SetObjectiveDescriptionID(kills, Enum_InterfaceTextIDType(1288));
	// The kill count does not begin yet. ShowPendingObjective takes the baselines, so besiegers
	// lost before that moment, those of the blast included, do not count towards the 80.
	pendingObjective = ObjectiveKills;
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
	game->CinematicFadeInAfterCinematic(1.0f);
}

// Calls the action for every listed unit that lives: the wall archers, the tracked riders and
// swordsmen, and the first entries of the tracked archers.
template <typename Action>
void ForLivingDefenders(BattleScriptInterface* game, std::initializer_list<const unsigned int*> lists,
	std::initializer_list<unsigned int> counts, Action action)
{
	// Lists and counts are matched by position, and the loop goes by the counts, so there must be
	// a list for each count. The counts are capacities and not filled numbers: entries never used
	// (0) and dead wall archers (None) are also put to UnitIsUnitAlive, which has to sort them
	// out.
	const unsigned int* const* list = lists.begin();
	for (unsigned int count : counts)
	{
		for (unsigned int i = 0; i < count; ++i)
		{
			if (game->UnitIsUnitAlive((*list)[i]))
				action((*list)[i]);
		}
		++list;
	}
}

// Multiplies the hero's battle-gear damage by 4 for the fight on the wall. PostHeroAfterWall takes
// back the same 4.0 after the cinematic, so the two numbers have to change together, and a hero
// posted by one needs the other.
void PostHeroOnWall(BattleScriptInterface* game, unsigned int hero, WaypointSlot spawn, WaypointSlot fight,
	bool standGroundFirst)
{
	game->UnitSetWaypointOnBuilding(hero, Waypoint(spawn));
	Move(game, hero, Waypoint(fight));
	game->UnitStandGround(hero, standGroundFirst, true);
	game->UnitBattleGearApplyDamageMultiplier(hero, 4.0f);
}

void PostHeroAfterWall(BattleScriptInterface* game, unsigned int hero, WaypointSlot post)
{
	game->UnitSetWaypointOnBuilding(hero, Waypoint(post));
	game->UnitBattleGearUnapplyDamageMultiplier(hero, 4.0f);
	game->UnitStandGuard(hero, false, false);
}

void RunRetreatFromWall(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	game->SetRoadblockPassability(1, true);
	const unsigned int wallSpawn = Waypoint(WpWallSpawn);
	// 1 + 3 + 2 + 5 = 11 besiegers, all set on Dorrak. They belong to player 3, the player whose
	// goblins Taverel looks for in the cinematic.
	for (auto [type, count] : {std::pair{TypeGrath, 1}, {TypeSlasher, 3}, {TypeBombardier, 2}, {TypeGoblin, 5}})
	{
		for (int i = 0; i < count; ++i)
			game->UnitAttackUnit(CreateBesieger(game, type, BesiegerArmyPlayer, wallSpawn), dorrakUnit, false);
	}

	game->UnitSetWaypointOnBuilding(corvaneUnit, Waypoint(WpCorvane));
	game->UnitStandGround(corvaneUnit, false, false);
	PostHeroOnWall(game, dorrakUnit, WpWallSpawnDorrak, WpWallFightDorrak, false);
	PostHeroOnWall(game, taverelUnit, WpWallSpawnTaverel, WpWallFightTaverel, true);

	const unsigned int introSpawn = Waypoint(WpIntroSpawn);
	ForLivingDefenders(game, {wallArcherUnit, reinforcementRiderUnit, reinforcementSwordUnit, reinforcementArcherUnit},
		{ArcherPostCount, ReinforcementCapacity, ReinforcementCapacity, ArcherPostCount},
		[&](unsigned int unit)
		{
			game->UnitMoveWaypointExactLocation(unit, introSpawn, true, false, false, true);
			game->UnitStandGround(unit, true, true);
		});

	ramPhase = 1;
	game->UnitCreate(TypeRam, BesiegerArmyPlayer, ramUnit, Waypoint(WpAssaultSpawn2), false);
	game->UnitMoveWaypointExactLocation(ramUnit, Waypoint(WpAldwynRides), true, false, false, true);
	game->UnitMoveWaypointExactLocation(ramUnit, Waypoint(WpBatteringRamDest), true, false, true, true);
	game->RegisterUnitKilled(ramUnit);
	game->UnitEnableLOS(ramUnit);
	game->BatteringRamAttackObject(ramUnit, mainGateObject);
	// When the ram gets there, OnUnitNearWaypoint gives it the attack on the main gate once more.
	game->RegisterUnitNearWaypoint(ramUnit, Waypoint(WpBatteringRamDest), 7);
	// The present party of wave slot 2 turns to escort the ram at once. Later waves of that slot
	// get the same order from RunWaveSlot2.
	game->AIWarPartyGuardUnit(BesiegerArmyPlayer, waveParty2, ramUnit, false, true, false);

	PlayRetreatCinematic(game);

	const unsigned int innerGuard = Waypoint(WpReinforcements1);
	// The lists are walked again after the cinematic, so a defender who died meanwhile is left
	// out. All who live are now placed and put on guard at the inner side.
	ForLivingDefenders(game, {wallArcherUnit}, {ArcherPostCount},
		[&](unsigned int unit)
		{
			game->UnitSetWaypoint(unit, innerGuard, true);
			game->UnitStandGuard(unit, true, false);
		});
	ForLivingDefenders(game, {reinforcementSwordUnit, reinforcementRiderUnit},
		{ReinforcementCapacity, ReinforcementCapacity},
		[&](unsigned int unit)
		{
			game->UnitSetWaypoint(unit, innerGuard, true);
			game->UnitStandGuard(unit, true, true);
		});
	game->UnitKill(bomberUnit);

	game->UnitSetWaypointOnBuilding(corvaneUnit, Waypoint(WpCorvane));
	game->UnitStandGuard(corvaneUnit, false, false);
	PostHeroAfterWall(game, taverelUnit, WpAfterWallTaverel);
	PostHeroAfterWall(game, dorrakUnit, WpAfterWallDorrak);
	game->SetRoadblockPassability(3, true);
	game->ObjectKillObject(sideGateObject);
	// This moves the groups that already exist. Groups made later find their second stand through
	// CreateBombardGroup, because ramPhase is set by now.
	for (unsigned int slot = 0; slot < SecondStandCount; ++slot)
	{
		game->UnitMoveWaypoint(bombardUnit[slot], Waypoint(WpObow2_0 + slot), true, false, false, false);
		game->UnitBombardWaypoint(bombardUnit[slot], Waypoint(WpBombard2_0 + slot), 10.0f, false, true);
	}

	const auto rideOut = Enum_InterfaceTextIDType(ObjectiveRideOut);
	game->AddNewMainObjective(rideOut, false);
	game->SetObjectiveDescriptionID(rideOut, Enum_InterfaceTextIDType(1178));
	// Through ShowPendingObjective this starts both the three minutes to the mocking scene and the
	// ten minutes to the ride-out.
	pendingObjective = ObjectiveRideOut;
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
	game->GameCameraScrollToUnit(corvaneUnit, 0.0f);
	game->CinematicFadeInAfterCinematic(1.0f);
	game->ShowCampaignScore(true);
}

void RunMockingScene(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	// The pointers, the types and the waypoint words run in step: 0 to 5 are Grath, 6 and 7
	// slashers, 8 the bombardier. A change to one of the mocking counts needs all three changed,
	// and the 9 in the loop as well.
	unsigned int* const taunters[] = {&mockingGrathUnit[0], &mockingGrathUnit[1], &mockingGrathUnit[2],
		&mockingGrathUnit[3], &mockingGrathUnit[4], &mockingGrathUnit[5], &mockingSlasherUnit[0],
		&mockingSlasherUnit[1], &mockingBowmanUnit[0]};
	const unsigned int types[] = {TypeGrath, TypeGrath, TypeGrath, TypeGrath, TypeGrath, TypeGrath, TypeSlasher,
		TypeSlasher, TypeBombardier};
	for (unsigned int i = 0; i < 9; ++i)
	{
		unsigned int& unit = *taunters[i];
		game->UnitCreate(types[i], BesiegerPlayer, unit, Waypoint(WpMockingGrath0 + i), false);
		game->UnitFaceUnit(unit, corvaneUnit, false);
		game->UnitPlayAnimationLooped(unit, 35, -1);
	}
	const unsigned int mockedArchers[] = {wallArcherUnit[13], wallArcherUnit[14], wallArcherUnit[15]};
	game->UnitSetWaypointOnBuilding(corvaneUnit, Waypoint(WpCorvaneWarns));
	game->UnitFaceUnit(corvaneUnit, mockingGrathUnit[0], false);
	game->UnitPlayAnimation(corvaneUnit, 35, 0, true);
	for (unsigned int archer : mockedArchers)
		game->UnitPlayAnimationLooped(archer, 35, -1);

	PlayMockingCinematic(game);

	for (unsigned int unit : {wallArcherUnit[13], wallArcherUnit[14], wallArcherUnit[15], corvaneUnit})
		game->UnitPlayAnimationOnce(unit, 35, -1);
	game->CreateAssaultWarParty(BesiegerArmyPlayer, mockingParty);
	for (unsigned int* unit : taunters)
	{
		game->UnitPlayAnimationOnce(*unit, 35, -1);
		game->AddUnitToWarParty(BesiegerArmyPlayer, mockingParty, *unit);
	}
	game->AIWarPartyMoveToWaypoint(BesiegerArmyPlayer, mockingParty, Waypoint(WpAldwynRides), false, true, false);
	game->AIWarPartyAttackWithFocus(BesiegerArmyPlayer, mockingParty, Waypoint(WpAssaultTowers), 20.0f, false, true,
		true);

	// From now on an assault fill can bring a Grath, for every wave slot.
	grathInWaves = 1;
	game->UnitSetWaypoint(corvaneUnit, Waypoint(WpReinforcements1), true);
	// The same timer was already armed for 600 s together with the objective, 180 s before this
	// scene. However often it fires, aldwynRidesDone lets the ride-out run once.
	Timer(game, TimerRideOut, 600.0f);
	game->CinematicFadeInAfterCinematic(1.0f);
	game->ShowCampaignScore(true);
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
}

void RunAldwynRides(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	game->UnitSetWaypoint(aldwynUnit, Waypoint(WpAldwynSpawn), true);
	game->UnitSetWaypoint(corvaneUnit, Waypoint(WpCorvaneRideOutPost), false);
	game->UnitFaceUnit(aldwynUnit, corvaneUnit, true);
	game->UnitFaceUnit(corvaneUnit, aldwynUnit, true);
	game->UnitPlayAnimation(aldwynUnit, 35, 0, true);
	game->UnitPlayAnimation(corvaneUnit, 35, 0, true);
	// Ten riders with 300 health each, bound to Aldwyn by their guard order. They are not entered
	// in the reinforcement lists, which are full-time bookkeeping for the retreat alone.
	for (int i = 0; i < 10; ++i)
	{
		unsigned int rider = ScriptIdNone;
		game->UnitCreate(TypeRider, HumanPlayer, rider, Waypoint(WpAldwynRiders), false);
		game->UnitGuardUnit(rider, aldwynUnit, true, false);
		game->UnitSetHealth(rider, 300);
	}
	if (IsIssuedId(mainGateObject)) // a gate already destroyed is gone
		game->ObjectDeleteObject(mainGateObject);
	// The roadblock of the main gate: OnObjectDestroyed opens the same one when the gate falls in
	// battle.
	game->SetRoadblockPassability(2, true);

	PlayAldwynRidesCinematic(game);

	game->UnitPlayAnimationOnce(aldwynUnit, 35, -1);
	game->UnitPlayAnimationOnce(corvaneUnit, 35, -1);
	AldwynAndCorvaneCharge(game);
	Timer(game, TimerMerethArrives, 60.0f);
	game->CinematicFadeInAfterCinematic(1.0f);
	game->ShowCampaignScore(true);
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
}

void SpawnRetreatWave(BattleScriptInterface* game, unsigned int wave)
{
	// Nine units go from the spawn of their wave to the Thornel waypoint with the same number.
	// Wave 3, for example, goes from word 114 to word 79.
	const unsigned int spawn = Waypoint(WpRetreatSpawn0 + wave);
	const unsigned int goal = Waypoint(WpThornel0 + wave);
	for (unsigned int type : {TypeGrath, TypeGrath, TypeGoblin, TypeGoblin, TypeBrute, TypeSlasher, TypeSlasher,
			 TypeBombardier, TypeBombardier})
	{
		unsigned int unit = ScriptIdNone;
		game->UnitCreate(type, BesiegerPlayer, unit, spawn, true);
		game->UnitMoveWaypoint(unit, goal, true, false, false, false);
	}
}

void RunMerethArrives(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	game->SetSkyTexture(2500, 2501);
	game->WeatherSetDesiredHumidity(30, 60.0f);
	// As soon as merethUnit holds a unit, the three wave timers stop at their next firing, and
	// OnUnitKilled counts her among the heroes who must live.
	game->UnitCreate(TypeMereth, HumanPlayer, merethUnit, Waypoint(WpMereth), true);
	game->RegisterUnitKilled(merethUnit);
	game->UnitAddToGlobalHeroPortrait(merethUnit);
	game->UnitCreate(TypeHathgar, HumanPlayer, hathgarUnit, Waypoint(WpHathgar), true);
	game->UnitStandGround(hathgarUnit, true, false);
	game->UnitAddToGlobalHeroPortrait(hathgarUnit);

	PlayMerethArrivalCinematic(game);

	game->SetActiveCameraBoundary(postMerethBoundary);
	game->SetRoadblockPassability(4, true);
	// Five waves of nine put 45 units of player 2 in the field, and each wave's goal is watched.
	// The first besieger close to one of the five points wakes the Thornels.
	for (unsigned int wave = 0; wave < RetreatWaveCount; ++wave)
	{
		SpawnRetreatWave(game, wave);
		game->RegisterPlayerNearWaypoint(BesiegerPlayer, Waypoint(WpThornel0 + wave), 15);
	}
	for (int i = 0; i < 2; ++i)
	{
		unsigned int party = ScriptIdNone;
		game->CreateChargeWarParty(BesiegerArmyPlayer, party);
		if (party != ScriptIdNone)
			FillAssaultWarParty(game, party, Waypoint(WpRetreatSpawn0 + 4));
		Deploy(game, party);
		game->AIWarPartyConvergeWaypoint(BesiegerArmyPlayer, party, Waypoint(WpMerethCharge), false, true, false);
	}

	const auto lastStand = Enum_InterfaceTextIDType(ObjectiveLastStand);
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveRideOut));
	game->AddNewMainObjective(lastStand, false);
	game->SetObjectiveDescriptionID(lastStand, Enum_InterfaceTextIDType(1180));
	game->AddNewChildObjective(lastStand, Enum_InterfaceTextIDType(1181), false);
	pendingObjective = ObjectiveLastStand;
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
	game->CinematicFadeInAfterCinematic(1.0f);
	game->ShowCampaignScore(true);
	// Asked for last, when the final waves are in the field. Nothing earlier registers this event,
	// so a moment without living besiegers before Mereth's arrival cannot win the scenario.
	game->RegisterAllUnitsDead(BesiegerPlayer);
	game->RegisterAllUnitsDead(BesiegerArmyPlayer);
}

void RunThornelsAwake(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	for (unsigned int i = 0; i < ThornelCount; ++i)
	{
		unsigned int& thornel = thornelUnit[i];
		game->UnitCreate(TypeThornel, HumanPlayer, thornel, Waypoint(WpThornel0 + i), true);
		game->UnitBattleGearGiveBattleGear(thornel, Enum_BattleGearType(33));
		game->UnitPlayAnimation(thornel, 90, -1, false);
	}
	// The Thornels must exist by now, because the cinematic walks thornelUnit and gives each its
	// attack order against player 2.
	PlayThornelCinematic(game);
	game->GameCameraScrollToUnit(corvaneUnit, 0.0f);
	game->CinematicFadeInAfterCinematic(1.0f);
	game->ShowCampaignScore(true);
	game->DisableFogOfWar(false);
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
}

// --- Timers -----------------------------------------------------------------------------

// The step after a cinematic, with the actions of each objective between the highlight and the
// sound coming back.
void ShowPendingObjective(BattleScriptInterface* game)
{
	// Scenes end by arming the resume timer, which leads here. The mocking scene, the ride-out and
	// the Thornel scene add no objective, so for them the block below is skipped and only the
	// common resume step runs.
	const unsigned int objective = pendingObjective;
	if (objective != ScriptIdNone)
	{
		game->SetCurrentHighlightedObjective(Enum_InterfaceTextIDType(objective));
		game->PopObjectivesScreen();
		switch (objective)
		{
		case ObjectiveCulvert:
			// The timer in seconds and the script timer in minutes count the same span and must be
			// changed together: 300 and 5 here, 180 and 3 for the kills, 600 and 10 for the
			// ride-out.
			Timer(game, TimerCulvertHeld, 300.0f);
			game->TimerStartScriptTimer(5);
			break;
		case ObjectiveKills:
			game->ShowCampaignScore(true);
			game->SetCampaignScore(0);
			Timer(game, TimerKillDeadline, 180.0f);
			game->TimerStartScriptTimer(3);
			// The losses so far become the zero point. With 12 lost by player 3 and 3 by player 2
			// now, later totals of 50 and 45 mean 38 + 42 = 80 kills.
			game->PlayerGetNumUnitsLostByPlayer(BesiegerArmyPlayer, 0, lostBaseline3);
			game->PlayerGetNumUnitsLostByPlayer(BesiegerPlayer, 0, lostBaseline2);
			game->RegisterNumUnitsLost(BesiegerArmyPlayer, lostBaseline3, BSE_OPERATORS(3), 0);
			game->RegisterNumUnitsLost(BesiegerPlayer, lostBaseline2, BSE_OPERATORS(3), 0);
			break;
		case ObjectiveRideOut:
			Timer(game, TimerMockingScene, 180.0f);
			Timer(game, TimerRideOut, 600.0f);
			game->TimerStartScriptTimer(10);
			game->TimeOfDayChangeSunLightOverTime(0.04f, L_ColorFloat(0.745f, 0.745f, 0.745f, 1.0f), 1.9f,
				L_ColorFloat(0.337f, 0.462f, 0.427f, 1.0f), 660000);
			Hint(game, 1299);
			Timer(game, TimerRetreatHint, 10.0f);
			break;
		default:
			break;
		}
		// Cleared so that the resume after a later scene without an objective does not start this
		// phase's timers a second time. The call below is therefore handed None.
		pendingObjective = ScriptIdNone;
	}
	ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
}

void OnCulvertHeld(BattleScriptInterface* game)
{
	if (culvertGateObject == ScriptIdNone)
		return;
	culvertHeld = 1;
	game->PlayerAddTechnique(HumanPlayer, Enum_TechniqueType(7));
	Hint(game, 1255);
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveCulvert));
	game->TimerStopScriptTimer();
	SendBomber(game);
}

void OnKillDeadline(BattleScriptInterface* game)
{
	// Reaching the goal early does not shorten the three minutes: the retreat begins here, at the
	// deadline. With 79 kills at this moment the scenario is lost.
	if (kills2 + kills3 < KillGoal)
	{
		ScenarioDefeat(game);
		return;
	}
	game->TimerStopScriptTimer();
	RunRetreatFromWall(game);
	retreatDone = 1;
}

void OnCountdownGameTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	case TimerOpening:
		CreateWallDefenders(game);
		RunOpening(game);
		// Armed after the opening has returned, so the first waves and the bombard groups come 25
		// s after the scene and not during it.
		for (TimerId wave : {TimerWaveSlot1, TimerWaveSlot0, TimerWaveSlot2, TimerBombardGroups})
			Timer(game, wave, 25.0f);
		break;
	case TimerReinforcements:
		OnReinforcementTimer(game);
		break;
	case TimerArcherReplacement:
		ReplaceWallArcher(game);
		break;
	case TimerAldwynRides:
		if (!aldwynRidesDone)
		{
			RunAldwynRides(game);
			aldwynRidesDone = 1;
		}
		break;
	case TimerResume:
		ShowPendingObjective(game);
		break;
	case TimerBombardGroups:
		// All ten groups at once, 40 units with the escorts. From then on a slot is filled again
		// only after its bombardier has died.
		for (unsigned int slot = 0; slot < BombardSlotCount; ++slot)
			CreateBombardGroup(game, slot);
		break;
	case TimerMerethArrives:
		game->TimerStopScriptTimer();
		RunMerethArrives(game);
		break;
	case TimerRideOut:
		// This timer marks the end of the ten minutes; the scene itself runs from its own timer a
		// tenth of a second later.
		Timer(game, TimerAldwynRides, 0.1f);
		game->TimerStopScriptTimer();
		break;
	case TimerWaveSlot1:
		RunWave(game, TimerWaveSlot1, waveParty1, RunWaveSlot1);
		break;
	case TimerWaveSlot2:
		RunWave(game, TimerWaveSlot2, waveParty2, RunWaveSlot2);
		break;
	case TimerWaveSlot0:
		RunWave(game, TimerWaveSlot0, waveParty0, RunWaveSlot0);
		break;
	case TimerCulvertHeld:
		OnCulvertHeld(game);
		break;
	case TimerFirstHint:
		// Each hint arms the next one. Counted from the end of the opening, the four appear at
		// about 1.2, 11.2, 21.2 and 31.2 s.
		Hint(game, 1253);
		Timer(game, TimerSecondHint, 10.0f);
		break;
	case TimerSecondHint:
		Hint(game, 1297);
		Timer(game, TimerThirdHint, 10.0f);
		break;
	case TimerThirdHint:
		Hint(game, 1295);
		Timer(game, TimerFourthHint, 10.0f);
		break;
	case TimerFourthHint:
		Hint(game, 1313);
		break;
	case TimerRetreatHint:
		Hint(game, 1298);
		break;
	case TimerRestoreMusic:
		RestartMissionMusic(game, PlayingMusic);
		break;
	case TimerRestoreScore:
		// Before the blast there is no score to show. Both kill counts come from the saved block,
		// so the score is back without waiting for the next loss.
		if (culvertBlown)
		{
			game->ShowCampaignScore(true);
			game->SetCampaignScore(kills2 + kills3);
		}
		break;
	case TimerMockingScene:
		RunMockingScene(game);
		break;
	case TimerKillDeadline:
		OnKillDeadline(game);
		break;
	case TimerBombardRefill:
		RefillBombardSlot(game);
		break;
	case TimerAldwynWithdraws:
		Move(game, aldwynUnit, Waypoint(WpAldwynSpawn));
		game->UnitStandGround(aldwynUnit, true, true);
		break;
	default:
		break;
	}
}

// --- Events -----------------------------------------------------------------------------

// The slot or post holding the unit, or none.
unsigned int SlotOf(const unsigned int* units, unsigned int count, unsigned int unit)
{
	// A search for None would find the first empty slot, so callers must pass a real unit. Event
	// drops None before any handler gets here.
	for (unsigned int slot = 0; slot < count; ++slot)
	{
		if (units[slot] == unit)
			return slot;
	}
	return ScriptIdNone;
}

// The tests run from the bomber over the heroes and the bombardiers to the wall archers, and the
// first match ends the work. A registered unit that is none of these, such as the ram, has no
// effect here.
void OnUnitKilled(BattleScriptInterface* game, unsigned int unit)
{
	if (unit == bomberUnit)
	{
		if (!culvertBlown)
		{
			++bomberDeaths;
			SendBomber(game);
		}
		return;
	}
	if (unit == corvaneUnit || unit == dorrakUnit || unit == taverelUnit || unit == merethUnit)
	{
		game->GameCameraScrollToUnit(unit, 0.0f);
		float x = 0.0f;
		float y = 0.0f;
		game->UnitGetPosition(unit, x, y);
		game->PlayerRevealLOSAtPosition(HumanPlayer, x, y, 0.0f, 30, true);
		ScenarioDefeat(game);
		return;
	}
	const unsigned int slot = SlotOf(bombardUnit, BombardSlotCount, unit);
	if (slot != ScriptIdNone)
	{
		// With None in the slot the dead unit's id cannot match again. The time of death starts
		// the wait and decides which slot is served first.
		bombardUnit[slot] = ScriptIdNone;
		bombardDeathTime[slot] = game->GetGameTime();
		Timer(game, TimerBombardRefill, 10.0f);
		return;
	}
	const unsigned int post = SlotOf(wallArcherUnit, ArcherPostCount, unit);
	if (post != ScriptIdNone)
	{
		wallArcherUnit[post] = ScriptIdNone;
		wallArcherDeathTime[post] = game->GetGameTime();
		// Armed only for the first of several waiting deaths; ReplaceWallArcher arms the next one
		// itself. If three archers fall together, their replacements set out after about 40, 80
		// and 120 s.
		if (pendingArcherCount == 0)
			Timer(game, TimerArcherReplacement, 40.0f);
		++pendingArcherCount;
	}
}

void OnAllUnitsDead(BattleScriptInterface* game, unsigned int player)
{
	if (player == BesiegerPlayer)
		player2Wiped = 1;
	else if (player == BesiegerArmyPlayer)
		player3Wiped = 1;
	else
		return;
	// No event clears the two flags, so the players may be wiped out in either order and at any
	// distance in time.
	if (player2Wiped && player3Wiped)
		ScenarioVictory(game);
}

void OnUnitsLost(BattleScriptInterface* game, unsigned int player)
{
	// Both totals are fetched whichever player lost a unit, because the score is their sum. The
	// subtractions are unsigned and count on totals that have not dropped below the baselines.
	unsigned int lost3 = 0;
	unsigned int lost2 = 0;
	game->PlayerGetNumUnitsLostByPlayer(BesiegerArmyPlayer, 0, lost3);
	game->PlayerGetNumUnitsLostByPlayer(BesiegerPlayer, 0, lost2);
	kills3 = lost3 - lostBaseline3;
	kills2 = lost2 - lostBaseline2;
	game->SetCampaignScore(kills2 + kills3);
	// The flag limits the technique, the hint and the completed objective to one time, although
	// losses go on being reported past 80.
	if (kills2 + kills3 >= KillGoal && !killGoalReached)
	{
		killGoalReached = 1;
		game->PlayerAddTechnique(HumanPlayer, Enum_TechniqueType(1));
		Hint(game, 1256);
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveKills));
	}
	// Only the player who raised the event is registered again, now against the new total; the
	// other player's registration is left as it is. ShowPendingObjective made the first ones with
	// the baselines.
	if (player == BesiegerArmyPlayer)
		game->RegisterNumUnitsLost(BesiegerArmyPlayer, lost3, BSE_OPERATORS(3), 0);
	else if (player == BesiegerPlayer)
		game->RegisterNumUnitsLost(BesiegerPlayer, lost2, BSE_OPERATORS(3), 0);
}

void OnUnitNearWaypoint(BattleScriptInterface* game, unsigned int unit)
{
	// Three kinds of unit are registered for this event: the bomber at WP_BOOM, the ram at its
	// destination and replacement archers at their posts. Bomber and ram are known by id, the
	// archers by type and post.
	if (unit == bomberUnit)
	{
		RunCulvertBlast(game);
		return;
	}
	if (unit == ramUnit)
	{
		game->BatteringRamAttackObject(ramUnit, mainGateObject);
		return;
	}
	unsigned int type = 0;
	game->UnitGetType(unit, type);
	if (type == TypeArcher && SlotOf(wallArcherUnit, ArcherPostCount, unit) != ScriptIdNone)
	{
		game->UnitStandGuard(unit, true, false);
		game->UnitFaceWaypoint(unit, Waypoint(WpLookout), true);
		game->UnitStandGuard(unit, false, false);
	}
}

void OnObjectDestroyed(BattleScriptInterface* game, unsigned int object)
{
	if (object == culvertGateObject)
	{
		if (culvertHeld)
		{
			culvertGateObject = ScriptIdNone;
			Hint(game, 1251);
			game->SetRoadblockPassability(1, true);
		}
		else
		{
			game->GameCameraScrollToWayPoint(Waypoint(WpBuildBarricade), 0.0f);
			ScenarioDefeat(game);
		}
	}
	else if (object == mainGateObject)
	{
		// With the id gone, SendPartyAgainstTheInnerWall sends the waves to the inner
		// reinforcement place with a radius of 40, no longer to the towers with 15.
		mainGateObject = ScriptIdNone;
		game->SetRoadblockPassability(2, true);
	}
	else if (object == sideGateObject)
	{
		sideGateObject = ScriptIdNone;
		game->SetRoadblockPassability(3, true);
	}
}

// An emptied slot makes the next wave build a new party. A party that belongs to no wave slot
// matches nothing and is ignored.
void OnWarPartyDisbanded(unsigned int party)
{
	if (party == waveParty0)
		waveParty0 = ScriptIdNone;
	else if (party == waveParty1)
		waveParty1 = ScriptIdNone;
	else if (party == waveParty2)
		waveParty2 = ScriptIdNone;
}

// One list serves both directions: for a save the block takes the values, for a load it fills
// them. The order of the calls is the layout of the block, so a field added, moved or given
// another type changes the format, and blocks written before no longer fit.
void SaveOrLoadFields(auto& block)
{
	// Counts that stand before the arrays. A save writes these capacities, and a load replaces
	// them with the numbers found in the block. A saved count of 14 archers would leave posts 14
	// and 15 as they were; surplus elements are read past. One count covers both archer arrays,
	// and likewise for the Thornels and the bombard slots.
	uint32_t archerPosts = ArcherPostCount;
	uint32_t riders = ReinforcementCapacity;
	uint32_t swords = ReinforcementCapacity;
	uint32_t archers = ReinforcementCapacity;
	uint32_t thornels = ThornelCount;
	uint32_t graths = MockingGrathCount;
	uint32_t slashers = MockingSlasherCount;
	uint32_t bowmen = MockingBowmanCount;
	uint32_t torches = TorchCount;
	uint32_t bombardSlots = BombardSlotCount;

	block.Array(cinematicSoundLevels.level);
	block.Value(pendingObjective);
	block.Value(preMerethBoundary);
	block.Value(postMerethBoundary);
	block.Value(corvaneUnit);
	block.Value(taverelUnit);
	block.Value(dorrakUnit);
	block.Value(merethUnit);
	block.Value(hathgarUnit);
	block.Value(aldwynUnit);
	block.CountWord(archerPosts);
	block.CountedArray(wallArcherUnit, archerPosts);
	block.CountedArray(wallArcherDeathTime, archerPosts);
	block.Value(pendingArcherCount);
	block.CountWord(riders);
	block.CountedArray(reinforcementRiderUnit, riders);
	block.Value(reinforcementRiderCount);
	block.CountWord(swords);
	block.CountedArray(reinforcementSwordUnit, swords);
	block.Value(reinforcementSwordCount);
	block.CountWord(archers);
	block.CountedArray(reinforcementArcherUnit, archers);
	block.Value(reinforcementArcherCount);
	block.Value(bomberUnit);
	block.Value(bomberDeaths);
	block.Value(waveParty0);
	block.Value(waveParty1);
	block.Value(waveParty2);
	block.Value(spare0);
	block.Value(aldwynRidesDone);
	block.Value(culvertBlown);
	block.Value(spare1);
	block.Value(ramUnit);
	block.Value(ramPhase);
	block.Value(mainGateObject);
	block.Value(culvertGateObject);
	block.Value(sideGateObject);
	block.Value(wallGateObject);
	block.Value(spare2);
	block.CountWord(thornels);
	block.CountedArray(thornelUnit, thornels);
	block.CountedArray(thornelFlag, thornels);
	block.Value(thornelsAwake);
	block.Value(mockingParty);
	block.CountWord(graths);
	block.CountedArray(mockingGrathUnit, graths);
	block.CountWord(slashers);
	block.CountedArray(mockingSlasherUnit, slashers);
	block.CountWord(bowmen);
	block.CountedArray(mockingBowmanUnit, bowmen);
	block.Value(grathInWaves);
	block.CountWord(torches);
	block.CountedArray(torchObject, torches);
	block.Value(lostBaseline2);
	block.Value(kills2);
	block.Value(lostBaseline3);
	block.Value(kills3);
	block.Value(culvertHeld);
	block.Value(retreatDone);
	block.Value(killGoalReached);
	block.CountWord(bombardSlots);
	block.CountedArray(bombardUnit, bombardSlots);
	block.CountedArray(bombardDeathTime, bombardSlots);
	block.Value(player2Wiped);
	block.Value(player3Wiped);
}

} // namespace

// Prepares a new game. The look-ups come first because the gate events and the camera boundary
// need their ids. Play itself begins when the start timer fires and OnCountdownGameTimer runs the
// opening.
void Setup(BattleScriptInterface* game)
{
	game->EnableCheckForEndGame(false);
	missionRandom.Seed(GetTickCount());
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	ResolveScenarioWaypoints(game);
	ResolveObjectIds(game);
	LoadScenarioActors(game);
	ArmGateEvents(game);
	RegisterBattleGearHints(game, BattleGearMasterOrder + BattleGearHintFirst, BattleGearHintCount);
	game->EnableAIFighting(BesiegerArmyPlayer, true);
	game->EnableAIFighting(IdlePlayer, false);
	game->EnableAIFighting(BesiegerPlayer, false);
	game->EnableAIFreeUnitDefense(BesiegerPlayer, false);
	game->PlayerAddTechnique(BesiegerPlayer, Enum_TechniqueType(42));
	game->PlayerAddTechnique(BesiegerArmyPlayer, Enum_TechniqueType(42));
	game->EnableTechnique(Enum_TechniqueType(43), false);
	game->EnableSky();
	game->SetSkyTexture(2498, 2499);
	game->WeatherSetHumidity(100);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->EnableShroud(true);
	game->SetPlayerTechLevel(HumanPlayer, 5);
	// No name fills the first word of the table, so there is no waypoint to scroll the camera to:
	// it stays where the game puts it until the opening moves it to Dorrak.
	game->GameCameraSetRotation(75.0f);
	// All four passages start closed. Number 1 opens with the culvert or at the retreat, 2 with
	// the main gate or the ride-out, 3 with the side gate or at the retreat, and 4 when Mereth
	// arrives.
	for (unsigned int roadblock : {2u, 3u, 1u, 4u})
		game->SetRoadblockPassability(roadblock, false);
	game->SetActiveCameraBoundary(preMerethBoundary);
	game->PlayerSetNameAsProfileName(HumanPlayer);
	game->PlayerSetName(AldwynPlayer, Enum_InterfaceTextIDType(1148));
	game->PlayerSetName(BesiegerPlayer, Enum_InterfaceTextIDType(1149));
	game->PlayerContributeScoreToAnotherPlayer(BesiegerArmyPlayer, BesiegerPlayer);
	for (unsigned int player : {4u, 5u, 1u})
		game->PlayerOmitPlayerFromScoreReport(player);
}

// What p1 and p2 mean depends on the event. The handlers take the timer, unit, player or object
// from p1, but the learned battle gear and the disbanded war party from p2.
void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		OnCountdownGameTimer(game, p1);
		break;
	case BSE_UNIT_KILLED:
		// None is no unit: the script's own "dead" and "not yet" marks never match an event.
		if (p1 != ScriptIdNone)
			OnUnitKilled(game, p1);
		break;
	case BSE_UNIT_HEALTH_ABOVE_PERCENTAGE:
		// Aldwyn is the one unit this script registers for health events, so p1 is not checked in
		// these two cases.
		game->UnitSetInvincible(aldwynUnit, false);
		game->UnitGuardUnit(aldwynUnit, corvaneUnit, true, false);
		break;
	case BSE_UNIT_HEALTH_BELOW_PERCENTAGE:
		game->UnitSetInvincible(aldwynUnit, true);
		Timer(game, TimerAldwynWithdraws, 1.33f);
		game->RegisterUnitHealthAbovePercentage(aldwynUnit, 99.9f);
		break;
	case BSE_ALL_UNITS_DEAD:
		OnAllUnitsDead(game, p1);
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		// Five waypoints are watched, so the event can come more than once. The flag, set after
		// the scene, lets it play a single time.
		if (!thornelsAwake)
		{
			RunThornelsAwake(game);
			thornelsAwake = 1;
		}
		break;
	case BSE_NUM_UNITS_LOST:
		OnUnitsLost(game, p1);
		break;
	case BSE_UNIT_NEAR_WAYPOINT:
		if (p1 != ScriptIdNone)
			OnUnitNearWaypoint(game, p1);
		break;
	case BSE_OBJECT_DESTROYED:
		if (p1 != ScriptIdNone)
			OnObjectDestroyed(game, p1);
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	case BSE_AI_WAR_PARTY_DISBANDED:
		OnWarPartyDisbanded(p2);
		break;
	case BSE_POPULATION_REACHED:
		SendReinforcements(game);
		break;
	case BSE_TOTAL_FATE_POINTS:
		Hint(game, 1296);
		break;
	default:
		break;
	}
}

MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	// A block that cannot be read ends the load here, before any call to the game and before a
	// restore timer is armed.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	// The waypoint ids are not in the block, so the table has to be filled again before a timer or
	// an event uses it. Object, unit and boundary ids are in the block and stay as read.
	ResolveScenarioWaypoints(game);
	LoadScenarioActors(game);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	// Two restore timers: the music, and the kill score once the culvert has been blown.
	game->RegisterCountdownGameTimer(TimerRestoreMusic, RestoreTimerDelay);
	game->RegisterCountdownGameTimer(TimerRestoreScore, RestoreTimerDelay);
	return true;
}
