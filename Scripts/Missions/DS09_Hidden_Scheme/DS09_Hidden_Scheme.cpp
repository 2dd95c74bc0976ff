// Dark-side mission 9: Zeyrah and her assassins come to a town of the light. The town's lord,
// Osmer, must go, and so must the base of its army. Killing Osmer sends the town's army fleeing;
// being seen near the rangers first springs their ambush, Osmer slips away, and then every unit
// of the town must die instead. The base razed and Osmer's road done wins; losing every building
// loses.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_FixedString.h"
#include "L_String.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace
{

// Drives the mission through Setup, Event and Load over one set of file-level variables. Setup
// resolves the waypoints, fills the towers and starts the timers; the start timer plays the
// opening, which creates the patrol and the base's guards and then registers the triggers that
// come back through Event. Four one-byte flags decide which scene may still play and when victory
// is due, so the order in which they are raised and tested matters. The waypoint table has to be
// filled before any helper that takes a WaypointSlot runs, and the field order in SaveOrLoadFields
// is the layout of the saved state.
constexpr int MissionType = 14;
// The track of normal play: queued behind track 55 in the opening, and handed to the resume and
// restore steps so the music returns to it after a cinematic or a load.
constexpr int PlayingMusic = 17;

constexpr unsigned int ZeyrahActor = 34;
constexpr unsigned int NarratorActor = 22;
constexpr unsigned int OrcActor = 7;
constexpr unsigned int SecondOrcActor = 32;
constexpr unsigned int ThirdOrcActor = 31;

// The town's AI switches are turned off in Setup and its units are steered by the script; the
// base's are turned on. The raiders get no AI set-up here and serve SendRaiders. Base and raiders
// both pass their score on to the town.
enum Player : unsigned int
{
	HumanPlayer = 0,
	TownPlayer = 1,
	BasePlayer = 2,
	RaiderPlayer = 3,
};

// Event receives just the number of the timer that ran out, so the values must stay distinct,
// StartTimer's included.
enum TimerId : unsigned int
{
	TimerOpening = StartTimer,
	TimerLateHint = 1,
	TimerResume = 2,
	TimerRanger1 = 3,
	TimerRanger2 = 4,
	TimerRestore = 5,
	TimerFirstRaid = 6,
	TimerSecondRaid = 7,
	TimerUnitHint = 8,
	TimerBattleGearHint = 9,
};
// How long a patrol ranger stands at each end of its walk, and also before its first leg.
constexpr float RangerRestSeconds = 20.0f;

enum UnitType : unsigned int
{
	TypeZeyrah = 1,
	TypeCavalry = 2,
	TypeSiege = 4,
	TypeArvenor = 7,
	TypeOrcSoldier = 21,
	TypeOrc = 22,
	TypeAssassin = 25,
	TypeRanger = 47,
	TypeRider = 48,
};

// An objective's number is also the text id of its title, and its description is the next id up:
// 811 goes with 812, 813 with 814. Both the town army's flight and the death of all town units
// complete 811.
constexpr unsigned int ObjectiveOsmer = 811;
constexpr unsigned int ObjectiveBase = 813;

// The world's script waypoints, one slot each, looked up in this order. The first ones are
// filled through the look-up's out argument, the rest from its result; "WP_ZEYRAH" is looked up
// twice into two slots.
enum WaypointSlot : unsigned int
{
	WpGateGuardsSpawn1,
	WpBrayholtArmySpawn1,
	WpBrayholtArmySpawn2,
	// Slots not named here are reached by adding to the first of a run. Spawn 1 is slot 1, so
	// spawn 9 is 1 + 8 = 9 and spawn 13 is 1 + 12 = 13, which makes WpRangersSpawn 14.
	WpBrayholtArmySpawn9 = WpBrayholtArmySpawn1 + 8,
	WpBrayholtArmySpawn11 = WpBrayholtArmySpawn1 + 10,
	WpBrayholtArmySpawn13 = WpBrayholtArmySpawn1 + 12,
	WpRangersSpawn,
	WpRangerPatrol1,
	WpRangerPatrol2,
	WpFleeingArmy,
	WpFleeingArmyDest,
	WpBaseGuards1,
	WpBaseGuards2,
	WpTirshamRaiders,
	WpCinRangers,
	WpGameCamera,
	WpZeyrah,
	WpOsmerRetreat,
	WpOpenCinArvenors,
	WpSarraniSpawn1,
	WpSarraniSpawn2,
	WpSarraniGo1,
	WpSarraniGo2,
	WpZeyrahAgain,
	WpZeyrahGo,
	WpAssassin1,
	// Skips the four assassin slots, 33 to 36, so this is 37. The nine orc slots that follow are
	// 38 to 46, and WpObjHadric lands on 47.
	WpEndCinZeyrah = WpAssassin1 + 4,
	WpEndCinOrc1,
	WpObjHadric = WpEndCinOrc1 + 9,
	WpObjBase,
	WpRangerPost1,
	WpRangerPost2,
	WpRangerGo1,
	WpRangerGo2,
	WpNearHadric,
	WaypointCount
};
// Catches a slot added or dropped in the enum without the name table being revisited. It checks
// the count alone: two names swapped in the table would still compile and send units to the wrong
// place.
static_assert(WaypointCount == 54);
// Slots 0 to 21 are looked up through the out argument and 22 onwards through the result. A slot
// inserted before WpCinRangers moves this border and trips the assert below.
constexpr unsigned int OutArgumentLookUps = WpCinRangers;
static_assert(OutArgumentLookUps == 22);
// Must run in step with WaypointSlot, since ResolveMissionWaypoints pairs the two by index.
const char* const WaypointNames[WaypointCount] = {"WP_GATE_GUARDS_SPAWN_1", "WP_BRAYHOLT_ARMY_SPAWN_1",
	"WP_BRAYHOLT_ARMY_SPAWN_2", "WP_BRAYHOLT_ARMY_SPAWN_3", "WP_BRAYHOLT_ARMY_SPAWN_4", "WP_BRAYHOLT_ARMY_SPAWN_5",
	"WP_BRAYHOLT_ARMY_SPAWN_6", "WP_BRAYHOLT_ARMY_SPAWN_7", "WP_BRAYHOLT_ARMY_SPAWN_8", "WP_BRAYHOLT_ARMY_SPAWN_9",
	"WP_BRAYHOLT_ARMY_SPAWN_10", "WP_BRAYHOLT_ARMY_SPAWN_11", "WP_BRAYHOLT_ARMY_SPAWN_12", "WP_BRAYHOLT_ARMY_SPAWN_13",
	"WP_RANGERS_SPAWN", "WP_RANGER_PATROL_1", "WP_RANGER_PATROL_2", "WP_FLEEING_ARMY", "WP_FLEEING_ARMY_DEST",
	"WP_BASE_GUARDS_1", "WP_BASE_GUARDS_2", "WP_TIRSHAM_RAIDERS", "WP_CIN_RANGERS", "WP_GAME_CAMERA", "WP_ZEYRAH",
	"WP_OSMER_RETREAT", "WP_OPEN_CIN_ARVENORS", "WP_SARRANI_SPAWN_1", "WP_SARRANI_SPAWN_2", "WP_SARRANI_GO_1",
	"WP_SARRANI_GO_2", "WP_ZEYRAH", "WP_ZEYRAH_GO", "WP_ASSASSIN_1", "WP_ASSASSIN_2", "WP_ASSASSIN_3", "WP_ASSASSIN_4",
	"WP_END_CIN_ZEYRAH", "WP_END_CIN_ORC_1", "WP_END_CIN_ORC_2", "WP_END_CIN_ORC_3", "WP_END_CIN_ORC_4",
	"WP_END_CIN_ORC_5", "WP_END_CIN_ORC_6", "WP_END_CIN_ORC_7", "WP_END_CIN_ORC_8", "WP_END_CIN_ORC_9",
	"WP_OBJ_HADRIC", "WP_OBJ_BASE", "WP_RANGER_POST_1", "WP_RANGER_POST_2", "WP_RANGER_GO_1", "WP_RANGER_GO_2",
	"WP_NEAR_HADRIC"};
// Holds the ids the engine gives for the names. It is not part of the saved state, so both Setup
// and Load fill it again.
unsigned int waypointTable[WaypointCount];

// Camera names, built when the plug-in is loaded.
const L_FixedString<255> CameraOpenShot1("CWP_OPEN_CIN_SHOT_1");
const L_FixedString<255> CameraOpenShot2("CWP_OPEN_CIN_SHOT_2");
const L_FixedString<255> CameraOpenShot4("CWP_OPEN_CIN_SHOT_4");
const L_FixedString<255> CameraOpenShot6("CWP_OPEN_CIN_SHOT_6");
// Serves twice: for part of Zeyrah's speech in the opening and for the whole ranger ambush.
const L_FixedString<255> CameraOpenShot7("CWP_OPEN_CIN_SHOT_7");
const L_FixedString<255> CameraOpenShot8("CWP_OPEN_CIN_SHOT_8");
const L_FixedString<255> CameraEndShot1("CWP_END_CIN_SHOT_1");
const L_FixedString<255> CameraFleeShot1("CWP_FLEE_CIN_SHOT_1");

const unsigned int DialogueActors[] = {ZeyrahActor, NarratorActor, OrcActor, SecondOrcActor, ThirdOrcActor};

// Passed by the opening alone; the other cinematics call PrepareCinematicSound without settings of
// their own.
constexpr CinematicSoundSettings OpeningSound = {3.0f, 0.6f, 0.35f, 0.2f, 1.0f, 0.7f, 0.4f};
constexpr AIProfile BaseProfile = {0, 0.5f, 1.0f, 0.5f, 0.5f, true};

// MissionState, in the order Save writes it. All of it is zero when the plug-in is loaded.
CinematicSoundLevels cinematicSoundLevels;
// Looked up once in Setup and then kept in the saved state. Event compares the id of a killed unit
// with it.
unsigned int osmerId;
uint32_t reservedWords[2];
// Raised when PlayFleeScene returns. From then on the ambush cannot start, and razing the base
// wins at once.
uint8_t fleeSceneDone;
// Raised when the base loses its last building. PlayFleeScene and OnAllUnitsDead read it to learn
// whether the mission ends with them.
uint8_t baseDestroyed;
// Raised before the ambush plays. It shuts off the flee scene, the hint near WP_NEAR_HADRIC and
// further patrol legs.
uint8_t rangerSceneDone;
// The ambush road's counterpart of fleeSceneDone: either of the two, together with baseDestroyed,
// wins.
uint8_t townArmyDestroyed;
uint8_t reservedByte;
unsigned int ranger1Id;
unsigned int ranger2Id;
// Where the ranger goes when its rest timer next runs out, held as a resolved waypoint id and not
// as a slot. It is saved, so a patrol can go on after a load.
unsigned int ranger1Goal;
unsigned int ranger2Goal;
// Handed to ResumeAfterCinematic when the resume timer runs out. The opening sets it to Osmer's
// objective; the later scenes start the same timer without setting it.
unsigned int pendingObjective;

unsigned int Waypoint(WaypointSlot slot)
{
	return waypointTable[slot];
}

void ResolveMissionWaypoints(BattleScriptInterface* game)
{
	for (unsigned int slot = 0; slot < WaypointCount; ++slot)
	{
		const L_String name(WaypointNames[slot]);
		if (slot < OutArgumentLookUps)
			game->GetMapWaypointID(name, waypointTable[slot]);
		else
			waypointTable[slot] = game->GetMapWaypointID(name);
	}
}

// Clears the one-byte fields alone. Osmer's id is looked up later in Setup, and the rangers' ids
// and goals are written by PostRangers before the triggers that use them are registered.
void ResetMissionFlags()
{
	fleeSceneDone = 0;
	baseDestroyed = 0;
	rangerSceneDone = 0;
	townArmyDestroyed = 0;
	reservedByte = 0;
}

void LoadMissionActors(BattleScriptInterface* game)
{
	// The 5 is the length of DialogueActors and has to change with it.
	LoadDialogueActors(game, DialogueActors, 5);
}

// The five computer-player switches of the town and of its base, in the order this mission
// makes them.
void SwitchPlayerAI(BattleScriptInterface* game, unsigned int player, bool on)
{
	game->EnableAIBuilding(player, on);
	game->EnableAIFighting(player, on);
	game->EnableAITraining(player, on);
	game->EnableAIHarvesting(player, on);
	game->EnableAIFreeUnitDefense(player, on);
}

void LookUp(BattleScriptInterface* game, const char* name, unsigned int& id)
{
	game->GetObjectID(L_String(name), id);
}

// The new unit's id comes back through the reference, so a caller that wants to give orders later
// must keep that variable.
void Create(BattleScriptInterface* game, unsigned int type, unsigned int player, unsigned int& id, WaypointSlot at)
{
	game->UnitCreate(type, player, id, Waypoint(at), true);
}

// Runs unless told otherwise; the opening passes false where Zeyrah and the assassins walk to
// their places.
void Move(BattleScriptInterface* game, unsigned int unit, WaypointSlot to, bool run = true)
{
	game->UnitMoveWaypoint(unit, Waypoint(to), run, false, false, true);
}

void Animate(BattleScriptInterface* game, unsigned int unit, unsigned int animation)
{
	game->UnitPlayAnimationOnce(unit, animation, -1);
}

void CameraTo(BattleScriptInterface* game, const L_String& camera)
{
	game->CameraMoveToCamWaypoint(camera, 0.0f, true, true);
}

void Timer(BattleScriptInterface* game, TimerId timer, float seconds)
{
	game->RegisterCountdownGameTimer(timer, seconds);
}

// The portraits of this mission: the background comes in half-transparent over 500 ms, the
// unit over 1000 ms; both go over 1000 ms.
void ShowLeft(BattleScriptInterface* game, unsigned int actor, unsigned int unit)
{
	ShowLeftPortrait(game, actor, unit, 500, 1000, 0.5f);
}

void HideLeft(BattleScriptInterface* game)
{
	HideLeftPortrait(game, 1000, 1000);
}

void ShowRight(BattleScriptInterface* game, unsigned int actor, unsigned int unit)
{
	ShowRightPortrait(game, actor, unit, 500, 1000, 0.5f);
}

void HideRight(BattleScriptInterface* game)
{
	HideRightPortrait(game, 1000, 1000);
}

// A gesture, then a line that waits for itself and half a second.
void GestureLine(BattleScriptInterface* game, unsigned int unit, unsigned int animation, unsigned int actor,
	unsigned int line)
{
	Animate(game, unit, animation);
	PlayCinematicLine(game, actor, line);
}

void PlayWholeLine(BattleScriptInterface* game, unsigned int actor, unsigned int line)
{
	game->DialoguePlayLine(actor, line, true, 2000, ScriptIdNone, -1, -1, true);
}

// A new cinematic's music: this track next on the playlist.
void PlayCinematicMusic(BattleScriptInterface* game, int track)
{
	game->MusicAddToPlaylist(track);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
}

// Setup's garrisons and guards: none of these ids is kept.
void GarrisonTheTown(BattleScriptInterface* game)
{
	// Array index and script name differ by one: tower[0] is TOWER_1.
	unsigned int ranger[5] = {}, tower[7] = {}, arvenor[6] = {}, baseRanger[2] = {};
	LookUp(game, "UNIT_GARRISON_RANGER_1", ranger[0]);
	LookUp(game, "TOWER_1", tower[0]);
	LookUp(game, "UNIT_GARRISON_RANGER_2", ranger[1]);
	LookUp(game, "TOWER_2", tower[1]);
	LookUp(game, "UNIT_GARRISON_RANGER_3", ranger[2]);
	LookUp(game, "TOWER_3", tower[2]);
	LookUp(game, "UNIT_GARRISON_RANGER_4", ranger[3]);
	LookUp(game, "UNIT_GARRISON_RANGER_5", ranger[4]);
	for (unsigned int i = 3; i < 7; ++i)
		game->GetObjectID(NumberedScriptName("TOWER_", i + 1), tower[i]);
	for (unsigned int i = 0; i < 6; ++i)
		game->GetObjectID(NumberedScriptName("UNIT_GARRISON_ARVENOR_", i + 1), arvenor[i]);
	LookUp(game, "UNIT_BASE_RANGER_1", baseRanger[0]);
	LookUp(game, "UNIT_BASE_RANGER_2", baseRanger[1]);

	auto garrison = [game](unsigned int unit, unsigned int building)
	{ game->UnitGarrisonBuilding(unit, building, false, false); };
	// Rangers 1 to 4 go to the tower of the same number. TOWER_5 then takes base ranger 1 with
	// Arvenors 4 to 6, and TOWER_6 takes base ranger 2 with Arvenors 1 to 3.
	for (unsigned int i = 0; i < 4; ++i)
		garrison(ranger[i], tower[i]);
	garrison(baseRanger[0], tower[4]);
	garrison(baseRanger[1], tower[5]);
	for (unsigned int i = 0; i < 3; ++i)
		garrison(arvenor[i], tower[5]);
	for (unsigned int i = 3; i < 6; ++i)
		garrison(arvenor[i], tower[4]);
}

void GuardTheTown(BattleScriptInterface* game)
{
	// Needs osmerId, so Setup has to look him up before calling this.
	game->UnitStandGuard(osmerId, false, false);
	unsigned int archer[9] = {};
	for (unsigned int i = 0; i < 9; ++i)
		game->GetObjectID(NumberedScriptName("UNIT_CITY_ARCHER_", i + 1), archer[i]);
	for (unsigned int unit : archer)
		game->UnitStandGuard(unit, false, false);
}

// --- The opening -------------------------------------------------------------------------------

void PostRangers(BattleScriptInterface* game)
{
	// The ids go straight into the saved variables, because the patrol and the ambush both address
	// these two rangers later.
	Create(game, TypeRanger, TownPlayer, ranger1Id, WpRangerPost1);
	game->UnitStandGuard(ranger1Id, false, false);
	Create(game, TypeRanger, TownPlayer, ranger2Id, WpRangerPost2);
	game->UnitStandGuard(ranger2Id, false, false);
	// Starts the patrol cycle. When the timer ends, SendRanger orders the walk to the goal; on
	// arrival OnUnitNearWaypoint swaps the goal and starts the timer again.
	Timer(game, TimerRanger1, RangerRestSeconds);
	Timer(game, TimerRanger2, RangerRestSeconds);
	ranger1Goal = Waypoint(WpRangerGo1);
	ranger2Goal = Waypoint(WpRangerGo2);
}

// The ids are dropped, so these units cannot be given orders one by one afterwards. Calls that
// work on a whole player, such as DeleteAllUnitsForPlayer, still reach them.
void CreateGuards(BattleScriptInterface* game, unsigned int type, unsigned int player, WaypointSlot at,
	unsigned int count)
{
	for (unsigned int i = 0; i < count; ++i)
	{
		unsigned int unit = ScriptIdNone;
		Create(game, type, player, unit, at);
		game->UnitStandGuard(unit, false, false);
	}
}

// The cast of the opening: the town's six, the four assassins and Zeyrah, and the ten orcs of
// the talk, indexed by the number their names end in.
struct OpeningCast
{
	unsigned int arvenor[6];
	unsigned int assassin[4];
	unsigned int zeyrah;
	unsigned int orc[10];
};

// Two assassins strike the two Arvenor units given; then three of the six fall.
void AssassinStrike(BattleScriptInterface* game, const OpeningCast& cast, unsigned int first, WaypointSlot to,
	unsigned int target1, unsigned int target2, float gap)
{
	Move(game, cast.assassin[first], to);
	Move(game, cast.assassin[first + 1], to);
	game->WaitGameTime(1.0f);
	game->UnitEnableGlobalUnitDamage(true);
	game->UnitBattleGearActivateTargetUnit(cast.assassin[first], Enum_BattleGearType(11), target1, true, false, true);
	game->WaitGameTime(gap);
	game->UnitBattleGearActivateTargetUnit(cast.assassin[first + 1], Enum_BattleGearType(11), target2, true, false,
		true);
	game->WaitGameTime(2.0f);
}

// Invincibility must be lifted before the kill. The first two deaths are 0.1 apart and lastWait
// follows the third: called with first 3 and 2.5, units 3, 4 and 5 fall with waits of 0.1, 0.1 and
// 2.5.
void ArvenorsFall(BattleScriptInterface* game, const OpeningCast& cast, unsigned int first, float lastWait)
{
	for (unsigned int i = first; i < first + 3; ++i)
	{
		game->UnitSetInvincible(cast.arvenor[i], false);
		game->UnitKill(cast.arvenor[i]);
		game->WaitGameTime(i < first + 2 ? 0.1f : lastWait);
	}
}

void PlayOpeningCinematic(BattleScriptInterface* game, OpeningCast& cast)
{
	PrepareCinematicSound(game, cinematicSoundLevels, OpeningSound);
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(55);
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, CameraOpenShot1);

	// The numbers are taken out of order, but each id is stored at its number less one, so the
	// later code can rely on the index.
	for (unsigned int number : {1u, 2u, 6u, 3u, 4u, 5u, 7u, 8u, 9u, 10u})
		game->GetObjectID(NumberedScriptName("OPEN_CIN_ORC_", number), cast.orc[number - 1]);
	game->CinematicBegin(1.0f, true);
	const unsigned int o1 = cast.orc[0], o2 = cast.orc[1], o6 = cast.orc[5];

	ShowLeft(game, OrcActor, o1);
	GestureLine(game, o1, 66, OrcActor, 1100);
	GestureLine(game, o1, 6, OrcActor, 1110);
	// The next speaker comes up on the free side before the last one is taken away, so the sides
	// alternate through the talk. A line added in between has to keep that alternation.
	ShowRight(game, SecondOrcActor, o2);
	HideLeft(game);
	// Line numbers go with the actor: 1050 is used for the second orc, the third orc and Zeyrah
	// alike, so the right actor must be passed with each.
	GestureLine(game, o2, 6, SecondOrcActor, 1050);
	ShowLeft(game, ThirdOrcActor, o6);
	HideRight(game);
	GestureLine(game, o6, 99, ThirdOrcActor, 1050);
	GestureLine(game, o6, 99, ThirdOrcActor, 1060);
	ShowRight(game, OrcActor, o1);
	HideLeft(game);
	GestureLine(game, o1, 7, OrcActor, 1120);
	ShowLeft(game, SecondOrcActor, o2);
	HideRight(game);
	GestureLine(game, o2, 66, SecondOrcActor, 1060);
	ShowRight(game, OrcActor, o1);
	HideLeft(game);
	// The six set off while the first orc is still to speak his last line, and turn to attack
	// player 0 once that line is over.
	for (unsigned int unit : cast.arvenor)
		Move(game, unit, WpGameCamera);
	GestureLine(game, o1, 95, OrcActor, 1130);
	ShowLeft(game, ThirdOrcActor, o6);
	HideRight(game);
	for (unsigned int unit : cast.arvenor)
		game->UnitAttackPlayerUnit(unit, HumanPlayer, false);
	PlayWholeLine(game, ThirdOrcActor, 1070);
	HideLeft(game);

	// The assassins cut the six down, two at a time.
	CameraTo(game, CameraOpenShot2);
	AssassinStrike(game, cast, 0, WpSarraniGo1, cast.arvenor[1], cast.arvenor[3], 0.2f);
	CameraTo(game, CameraOpenShot1);
	game->WaitGameTime(0.2f);
	ArvenorsFall(game, cast, 0, 1.0f);
	CameraTo(game, CameraOpenShot4);
	AssassinStrike(game, cast, 2, WpSarraniGo2, cast.arvenor[3], cast.arvenor[4], 0.1f);
	CameraTo(game, CameraOpenShot1);
	game->WaitGameTime(0.1f);
	ArvenorsFall(game, cast, 3, 2.5f);

	// Zeyrah walks up; the assassins take posts, the second and third at each other's for now.
	CameraTo(game, L_String("CWP_OPEN_CIN_SHOT_9"));
	Move(game, cast.zeyrah, WpZeyrahGo, false);
	game->WaitGameTime(3.0f);
	Move(game, cast.assassin[0], WpAssassin1, false);
	Move(game, cast.assassin[1], WaypointSlot(WpAssassin1 + 2), false);
	Move(game, cast.assassin[2], WaypointSlot(WpAssassin1 + 1), false);
	Move(game, cast.assassin[3], WaypointSlot(WpAssassin1 + 3), false);
	game->WaitGameTime(3.0f);
	game->UnitFaceWaypoint(cast.zeyrah, Waypoint(WpGameCamera), true);
	for (unsigned int unit : cast.assassin)
		game->UnitFaceUnit(unit, cast.zeyrah, true);
	for (unsigned int unit : cast.assassin)
		game->UnitPlayAnimationLooped(unit, 35, 0);
	for (unsigned int unit : cast.orc)
		game->UnitFaceUnit(unit, cast.zeyrah, true);
	for (unsigned int unit : cast.orc)
		game->UnitPlayAnimationLooped(unit, 35, 0);

	// Her speech, with the music at half its volume.
	const unsigned int z = cast.zeyrah;
	ShowLeft(game, ZeyrahActor, z);
	game->SoundSetMusicSystemVolume(game->SoundGetMusicSystemVolume() * 0.5f, 2.0f);
	GestureLine(game, z, 6, ZeyrahActor, 990);
	GestureLine(game, z, 95, ZeyrahActor, 992);
	GestureLine(game, z, 95, ZeyrahActor, 993);
	GestureLine(game, z, 6, ZeyrahActor, 995);
	GestureLine(game, z, 7, ZeyrahActor, 1000);
	CameraTo(game, CameraOpenShot6);
	GestureLine(game, z, 95, ZeyrahActor, 1010);
	CameraTo(game, CameraOpenShot7);
	GestureLine(game, z, 7, ZeyrahActor, 1015);
	CameraTo(game, CameraOpenShot8);
	GestureLine(game, z, 6, ZeyrahActor, 1020);
	game->UnitFaceUnit(z, cast.assassin[0], true);
	GestureLine(game, z, 6, ZeyrahActor, 1025);
	GestureLine(game, z, 95, ZeyrahActor, 1030);
	GestureLine(game, z, 6, ZeyrahActor, 1040);
	GestureLine(game, z, 6, ZeyrahActor, 1050);
	GestureLine(game, z, 95, ZeyrahActor, 1060);
	HideLeft(game);
	game->CinematicEnd(1.0f);
	// A single run of animation 35 takes the place of the loop begun before the speech, so the
	// units do not stay in it once play starts.
	for (unsigned int unit : cast.assassin)
		game->UnitPlayAnimationOnce(unit, 35, 0);
	for (unsigned int unit : cast.orc)
		game->UnitPlayAnimationOnce(unit, 35, 0);
}

// Builds the cast, plays the cinematic with it, then puts the map into the state play begins from:
// Arvenors gone, Zeyrah and the assassins at their posts, objectives listed and the first timers
// running. The assassins and Zeyrah belong to player 0 and stay with the player.
void PlayOpeningScene(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	OpeningCast cast;
	for (unsigned int& unit : cast.arvenor)
		unit = ScriptIdNone;
	for (unsigned int& unit : cast.assassin)
		unit = ScriptIdNone;
	cast.zeyrah = ScriptIdNone;
	for (unsigned int& unit : cast.orc)
		unit = ScriptIdNone;

	for (unsigned int& unit : cast.arvenor)
		Create(game, TypeArvenor, TownPlayer, unit, WpOpenCinArvenors);
	Create(game, TypeAssassin, HumanPlayer, cast.assassin[0], WpSarraniSpawn1);
	Create(game, TypeAssassin, HumanPlayer, cast.assassin[1], WpSarraniSpawn1);
	Create(game, TypeAssassin, HumanPlayer, cast.assassin[2], WpSarraniSpawn2);
	Create(game, TypeAssassin, HumanPlayer, cast.assassin[3], WpSarraniSpawn2);
	Create(game, TypeZeyrah, HumanPlayer, cast.zeyrah, WpZeyrah);

	// Neutrality is set once in each direction and has to be taken off the same way below, or town
	// and player would enter play still neutral to each other.
	game->SetPlayerNeutralOn(TownPlayer, HumanPlayer);
	game->SetPlayerNeutralOn(HumanPlayer, TownPlayer);
	game->PlayerAddTechnique(HumanPlayer, Enum_TechniqueType(19));
	// Keeps the six alive through the assassins' blows until ArvenorsFall drops them at the moment
	// the camera is on them.
	for (unsigned int unit : cast.arvenor)
		game->UnitSetInvincible(unit, true);

	PlayOpeningCinematic(game, cast);

	// Clears away the six by id, whatever state the cinematic left them in.
	for (unsigned int unit : cast.arvenor)
		game->UnitSetInvincible(unit, false);
	for (unsigned int unit : cast.arvenor)
		game->UnitDelete(unit);
	game->SetPlayerNeutralOff(TownPlayer, HumanPlayer);
	game->SetPlayerNeutralOff(HumanPlayer, TownPlayer);

	// Places the units outright, so their starting positions do not depend on how far they walked
	// in the cinematic. Here assassins 1 to 4 get posts 1 to 4 in order, which undoes the swap of
	// the second and third.
	game->UnitSetWaypoint(cast.zeyrah, Waypoint(WpZeyrahGo), false);
	game->UnitFaceWaypoint(cast.zeyrah, Waypoint(WpGameCamera), true);
	for (unsigned int i = 0; i < 4; ++i)
		game->UnitSetWaypoint(cast.assassin[i], Waypoint(WaypointSlot(WpAssassin1 + i)), true);
	game->UnitAddToGlobalHeroPortrait(cast.zeyrah);
	game->GameCameraScrollToWayPoint(Waypoint(WpGameCamera), 0.0f);

	auto text = [](unsigned int id)
	{ return Enum_InterfaceTextIDType(id); };
	game->AddNewMainObjective(text(ObjectiveOsmer), false);
	game->SetObjectiveDescriptionID(text(ObjectiveOsmer), text(812));
	game->AddNewMainObjective(text(ObjectiveBase), false);
	game->SetObjectiveDescriptionID(text(ObjectiveBase), text(814));
	game->SetObjectiveType(text(ObjectiveOsmer), Enum_PointOfInterestType(0));
	game->SetObjectiveWaypoint(text(ObjectiveOsmer), Waypoint(WpObjHadric));
	game->SetObjectiveType(text(ObjectiveBase), Enum_PointOfInterestType(0));
	game->SetObjectiveWaypoint(text(ObjectiveBase), Waypoint(WpObjBase));

	game->CinematicFadeInAfterCinematic(1.0f);
	Timer(game, TimerLateHint, 60.0f);
	Timer(game, TimerUnitHint, 15.0f);
	Timer(game, TimerBattleGearHint, 30.0f);
	// Set before the timer that uses it: TimerResume passes this number to ResumeAfterCinematic.
	pendingObjective = ObjectiveOsmer;
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
}

// Called after the opening has returned, so the deaths and moves staged there come before any of
// these is registered. The town's "all units dead" trigger is left out on purpose of the rules:
// PlayRangerAmbush registers it, as it counts on that road alone.
void RegisterMissionTriggers(BattleScriptInterface* game)
{
	game->RegisterUnitKilled(osmerId);
	game->RegisterAllBuildingsDead(BasePlayer);
	game->UnitEnableLOS(osmerId);
	game->RegisterAllBuildingsDead(HumanPlayer);
	game->RegisterPlayerVisibleNearWaypoint(HumanPlayer, Waypoint(WpCinRangers), 65.0f, 1);
	RegisterBattleGearHints(game, BattleGearMasterOrder, BattleGearMasterOrderCount);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpNearHadric), 30);
}

// The patrol and the base's sixteen guards, 7 riders and 9 Arvenors, exist before the scene
// starts; the triggers come last.
void PlayOpening(BattleScriptInterface* game)
{
	PostRangers(game);
	CreateGuards(game, TypeRider, BasePlayer, WpBaseGuards2, 7);
	CreateGuards(game, TypeArvenor, BasePlayer, WpBaseGuards1, 9);
	PlayOpeningScene(game);
	RegisterMissionTriggers(game);
}

// --- The endings -------------------------------------------------------------------------------

void PlayEndingCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	PlayCinematicMusic(game, 54);
	game->CameraEnable();
	// Has to come before the cast is created, or Zeyrah and the orcs would be deleted too.
	game->DeleteAllUnits();

	unsigned int z = ScriptIdNone;
	unsigned int orc[9];
	Create(game, TypeZeyrah, HumanPlayer, z, WpEndCinZeyrah);
	const unsigned int types[9] = {TypeOrc, TypeOrc, TypeOrcSoldier, TypeOrc, TypeOrc, TypeOrcSoldier, TypeOrc, TypeOrc,
		TypeOrcSoldier};
	// Type and place go by the same index: the third, sixth and ninth are soldiers, and orc[8]
	// stands at slot 38 + 8 = 46, WP_END_CIN_ORC_9.
	for (unsigned int i = 0; i < 9; ++i)
	{
		orc[i] = ScriptIdNone;
		Create(game, types[i], HumanPlayer, orc[i], WaypointSlot(WpEndCinOrc1 + i));
	}
	game->UnitFaceUnit(z, orc[0], true);
	for (unsigned int unit : orc)
		game->UnitFaceUnit(unit, z, true);
	CameraTo(game, CameraEndShot1);
	game->CinematicBegin(1.0f, true);

	ShowLeft(game, ZeyrahActor, z);
	GestureLine(game, z, 6, ZeyrahActor, 1160);
	Animate(game, z, 99);
	PlayWholeLine(game, ZeyrahActor, 1170);
	HideLeft(game);

	// The cheer.
	auto cheer = [&](unsigned int first, unsigned int last)
	{
		// Takes numbers counted from 1, both ends included: cheer(5, 8) animates orc[4] to orc[7],
		// and cheer(9, 9) just the last one.
		for (unsigned int i = first; i <= last; ++i)
			Animate(game, orc[i - 1], 99);
	};
	auto shout = [game](int fx, unsigned int type)
	{ game->SoundPlaySpeechFXEvent(Enum_SpeechFXEventTypeType(fx), Enum_UnitType(type), true, -1.0f); };
	cheer(1, 2);
	shout(12, TypeOrc);
	game->WaitGameTime(0.2f);
	cheer(3, 4);
	shout(17, TypeOrcSoldier);
	game->WaitGameTime(0.2f);
	cheer(5, 8);
	game->WaitGameTime(0.2f);
	shout(12, TypeOrc);
	cheer(9, 9);
	game->WaitGameTime(1.0f);
	game->CinematicEnd(1.0f);
}

void PlayVictoryCinematic(BattleScriptInterface* game)
{
	// Victory can be reached from the flee scene, the base's fall and the death of the town's
	// units, and defeat makes the same test. Whoever takes the ending first keeps it; a later
	// caller returns without playing anything.
	if (!TakeMissionEnding())
		return;
	game->CinematicFadeOutBeforeCinematic(1.0f);
	PlayEndingCinematic(game);
	game->CinematicEndGame(true);
}

// Osmer's death: the town's army runs. With the base already razed the mission ends inside the
// scene, without fading back in.
void PlayFleeScene(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	// Clears the town's units before the fleeing army is made for the same player; the other way
	// round the army would vanish as well.
	game->DeleteAllUnitsForPlayer(TownPlayer);
	// Must equal the sum of the counts below, 6 + 5 + 8 + 3 = 22. A larger sum would write past
	// the array, a smaller one would leave ids unset for the loops that move and delete the army.
	constexpr unsigned int ArmySize = 22;
	unsigned int army[ArmySize];
	unsigned int made = 0;
	for (const auto& [type, count] : {std::pair{TypeCavalry, 6u}, std::pair{TypeArvenor, 5u},
			 std::pair{TypeRider, 8u}, std::pair{TypeSiege, 3u}})
	{
		// The index runs on across the types: cavalry fills 0 to 5, Arvenors 6 to 10, riders 11 to
		// 18 and siege 19 to 21.
		for (unsigned int i = 0; i < count; ++i, ++made)
		{
			army[made] = ScriptIdNone;
			Create(game, type, TownPlayer, army[made], WpFleeingArmy);
		}
	}

	PrepareCinematicSound(game, cinematicSoundLevels);
	PlayCinematicMusic(game, 56);
	game->CameraEnable();
	CameraTo(game, CameraFleeShot1);
	game->CinematicBegin(1.0f, true);
	for (unsigned int unit : army)
		Move(game, unit, WpFleeingArmyDest);
	game->WaitGameTime(2.0f);
	unsigned int z = ScriptIdNone;
	// The opening does not keep the id of the player's own Zeyrah, so the scene speaks through one
	// made for it. She is deleted afterwards, or the player would be left with an extra one.
	Create(game, TypeZeyrah, HumanPlayer, z, WpZeyrah);
	ShowLeft(game, ZeyrahActor, z);
	GestureLine(game, z, 6, ZeyrahActor, 1120);
	GestureLine(game, z, 6, ZeyrahActor, 1130);
	GestureLine(game, z, 6, ZeyrahActor, 1140);
	HideLeft(game);
	if (!baseDestroyed)
		GestureLine(game, z, 6, ZeyrahActor, 1150);
	game->CinematicEnd(1.0f);
	game->UnitDelete(z);

	for (unsigned int unit : army)
		game->UnitDelete(unit);
	// The mission ends here, so the fade-in, the objective mark and the resume timer below are for
	// the case where the base still stands.
	if (baseDestroyed)
	{
		PlayVictoryCinematic(game);
		return;
	}
	game->CinematicFadeInAfterCinematic(1.0f);
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveOsmer));
	game->RemoveMinimapMarker(Waypoint(WpObjHadric), Enum_PointOfInterestType(0));
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
}

// Zeyrah seen near the rangers: they attack, Osmer slips away, and the town rises in arms.
void PlayRangerAmbush(BattleScriptInterface* game)
{
	game->AddHintText(Enum_InterfaceTextIDType(190));
	game->CinematicFadeOutBeforeCinematic(1.0f);

	PrepareCinematicSound(game, cinematicSoundLevels);
	PlayCinematicMusic(game, 56);
	game->CameraEnable();
	CameraTo(game, CameraOpenShot7);
	// The patrol's rangers, made by the start of play, turn on player 0; seen before they were
	// made, there are none to turn.
	for (unsigned int ranger : {ranger1Id, ranger2Id})
		if (IsIssuedId(ranger))
			game->UnitAttackPlayerUnit(ranger, HumanPlayer, false);
	game->CinematicBegin(1.0f, true);
	// Osmer starts to run before Zeyrah speaks and is hidden once her first line has been played;
	// he is deleted when the cinematic is over.
	Move(game, osmerId, WpOsmerRetreat);
	unsigned int z = ScriptIdNone;
	Create(game, TypeZeyrah, HumanPlayer, z, WpZeyrah);
	ShowLeft(game, ZeyrahActor, z);
	Animate(game, z, 6);
	PlayWholeLine(game, ZeyrahActor, 1070);
	game->UnitHide(osmerId, true, true);
	game->WaitSystemTime(0.5f);
	GestureLine(game, z, 6, ZeyrahActor, 1080);
	GestureLine(game, z, 6, ZeyrahActor, 1090);
	GestureLine(game, z, 6, ZeyrahActor, 1100);
	HideLeft(game);
	game->CinematicEnd(1.0f);
	game->UnitDelete(z);
	// Event has raised rangerSceneDone before this scene, so a kill reported for Osmer from here
	// on cannot start the flee scene.
	game->UnitDelete(osmerId);

	// The patrol is over: its rangers go (their rest timers still due then order nobody).
	for (unsigned int ranger : {ranger1Id, ranger2Id})
		if (IsIssuedId(ranger))
			game->UnitDelete(ranger);
	// Nine rangers in five places: 2 + 2 + 2 + 1 + 2. They are made before the trigger below is
	// registered, and being the town's units they too have to die.
	CreateGuards(game, TypeRanger, TownPlayer, WpRangersSpawn, 2);
	CreateGuards(game, TypeRanger, TownPlayer, WpBrayholtArmySpawn9, 2);
	CreateGuards(game, TypeRanger, TownPlayer, WpBrayholtArmySpawn2, 2);
	CreateGuards(game, TypeRanger, TownPlayer, WpFleeingArmy, 1);
	CreateGuards(game, TypeRanger, TownPlayer, WpBrayholtArmySpawn11, 2);

	game->CinematicFadeInAfterCinematic(1.0f);
	// From here on the town's last death, not Osmer's, completes objective 811. The objective
	// stays open although its marker is removed, since there is no longer one place to go to.
	game->RegisterAllUnitsDead(TownPlayer);
	game->RemoveMinimapMarker(Waypoint(WpObjHadric), Enum_PointOfInterestType(0));
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
}

// --- Events ------------------------------------------------------------------------------------

void SendRaiders(BattleScriptInterface* game)
{
	// Six riders a raid, sent at 300 and 700 on the timers started in Setup. No flag is tested, so
	// the second raid comes whether or not Osmer or the base is gone.
	for (int i = 0; i < 6; ++i)
	{
		unsigned int unit = ScriptIdNone;
		Create(game, TypeRider, RaiderPlayer, unit, WpTirshamRaiders);
		Move(game, unit, WpGameCamera);
	}
}

// A ranger's leg, while the patrol lasts: not before its ranger is made, nor after the ambush.
void SendRanger(BattleScriptInterface* game, unsigned int ranger, unsigned int goal)
{
	if (!IsIssuedId(ranger) || rangerSceneDone)
		return;
	game->UnitGuardWaypoint(ranger, goal, false, false);
	// Each leg registers its own goal; the event it raises on arrival is what starts the next
	// rest. Without it the ranger would stop after one walk.
	game->RegisterUnitNearWaypoint(ranger, goal, 8);
}

void OnCountdownGameTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	case TimerOpening:
		PlayOpening(game);
		break;
	case TimerLateHint:
		game->AddHintText(Enum_InterfaceTextIDType(1030));
		break;
	case TimerResume:
		// Shared by the opening, the flee scene and the ambush. The sound levels are the ones
		// PrepareCinematicSound was given when the cinematic began, and they are saved, so a save
		// made before this timer ends keeps them.
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	case TimerRanger1:
		SendRanger(game, ranger1Id, ranger1Goal);
		break;
	case TimerRanger2:
		SendRanger(game, ranger2Id, ranger2Goal);
		break;
	case TimerRestore:
		RestartMissionMusic(game, PlayingMusic);
		break;
	case TimerFirstRaid:
	case TimerSecondRaid:
		SendRaiders(game);
		break;
	case TimerUnitHint:
		// 1 is TypeZeyrah.
		game->AddNewUnitHint(Enum_UnitType(1));
		break;
	case TimerBattleGearHint:
		game->AddNewBattleGearHint(Enum_BattleGearType(39));
		break;
	default:
		break;
	}
}

// A ranger at one end of its walk turns round and rests there before the next leg.
void OnUnitNearWaypoint(BattleScriptInterface* game, unsigned int unit, unsigned int waypoint)
{
	// One row for each ranger and end of the walk. The ids and goals are held by pointer, so the
	// table reads the current ids and writes the saved goals. Ranger 1 reaching slot 51 gets slot
	// 49 as its next goal and rests 20 seconds; at 49 it is given 51 again.
	const struct
	{
		unsigned int* ranger;
		WaypointSlot at;
		WaypointSlot next;
		unsigned int* goal;
		TimerId timer;
	} legs[] = {{&ranger1Id, WpRangerPost1, WpRangerGo1, &ranger1Goal, TimerRanger1},
		{&ranger2Id, WpRangerPost2, WpRangerGo2, &ranger2Goal, TimerRanger2},
		{&ranger1Id, WpRangerGo1, WpRangerPost1, &ranger1Goal, TimerRanger1},
		{&ranger2Id, WpRangerGo2, WpRangerPost2, &ranger2Goal, TimerRanger2}};
	for (const auto& leg : legs)
	{
		// Both unit and waypoint must match, so a ranger at the other one's post changes nothing.
		if (unit == *leg.ranger && waypoint == Waypoint(leg.at))
		{
			*leg.goal = Waypoint(leg.next);
			Timer(game, leg.timer, RangerRestSeconds);
			return;
		}
	}
}

// Handles victory and defeat. For the base, the flag goes up first and the mission is won if
// either road to Osmer's objective is finished; if not, PlayFleeScene or OnAllUnitsDead finds the
// flag later and ends the mission.
void OnAllBuildingsDead(BattleScriptInterface* game, unsigned int player)
{
	if (player == BasePlayer)
	{
		baseDestroyed = 1;
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveBase));
		game->RemoveMinimapMarker(Waypoint(WpObjBase), Enum_PointOfInterestType(0));
		if (fleeSceneDone || townArmyDestroyed)
			PlayVictoryCinematic(game);
	}
	else if (player == HumanPlayer && TakeMissionEnding())
	{
		// Saving and loading are shut off while the narrator's last line plays and the game is
		// ended, then allowed again.
		game->EnableSaveLoad(false);
		PlayWholeLine(game, NarratorActor, 1320);
		game->EndGame(false);
		game->EnableSaveLoad(true);
	}
}

// Fires on the ambush road, since PlayRangerAmbush registers it. It completes the objective there
// and wins if the base fell first; otherwise OnAllBuildingsDead finds townArmyDestroyed set.
void OnAllUnitsDead(BattleScriptInterface* game, unsigned int player)
{
	if (player != TownPlayer)
		return;
	townArmyDestroyed = 1;
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveOsmer));
	game->RemoveMinimapMarker(Waypoint(WpObjHadric), Enum_PointOfInterestType(0));
	if (baseDestroyed)
		PlayVictoryCinematic(game);
}

// One function serves both writing and reading, so the two cannot drift apart. The sequence and
// the width of each field are the format: adding, removing or reordering one, the reserved fields
// included, makes existing saves read wrongly.
void SaveOrLoadFields(auto& block)
{
	block.Array(cinematicSoundLevels.level);
	block.Value(osmerId);
	block.Array(reservedWords);
	block.Value(fleeSceneDone);
	block.Value(baseDestroyed);
	block.Value(rangerSceneDone);
	block.Value(townArmyDestroyed);
	block.Value(reservedByte);
	block.Value(ranger1Id);
	block.Value(ranger2Id);
	block.Value(ranger1Goal);
	block.Value(ranger2Goal);
	block.Value(pendingObjective);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	// The engine's own end check is off; the mission ends through PlayVictoryCinematic or through
	// the loss in OnAllBuildingsDead.
	game->EnableCheckForEndGame(false);
	SwitchPlayerAI(game, TownPlayer, false);
	SwitchPlayerAI(game, BasePlayer, true);
	game->EnableAIExpansion(BasePlayer, false);
	ApplyAIProfile(game, BasePlayer, BaseProfile);
	for (unsigned int type : {17u, 20u, 22u})
		game->LimitAIBuildings(BasePlayer, type, 0);
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);

	// Comes before everything that takes a WaypointSlot, and the look-up of Osmer comes before
	// GuardTheTown, which gives him an order.
	ResolveMissionWaypoints(game);
	ResetMissionFlags();
	LoadMissionActors(game);
	// Load makes this same call, as it does DeclareCampaignMission; a change to either belongs in
	// both places.
	game->UnitSetTypeEnabled(36, false);
	LookUp(game, "UNIT_OSMER", osmerId);
	GarrisonTheTown(game);
	GuardTheTown(game);

	game->EnableSky();
	game->SetSkyTexture(2848, 1956);
	game->ResourceSetFood(HumanPlayer, 350);
	game->ResourceSetOre(HumanPlayer, 350);
	game->ResourceSetFood(BasePlayer, 300);
	game->ResourceSetOre(BasePlayer, 300);
	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	// Its expiry arrives in Event as TimerOpening, which plays the opening. The triggers are
	// registered there, so the mission does not get going without it.
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->SetPlayerTechLevel(HumanPlayer, 5);
	game->EnableShroud(true);
	game->PlayerSetNameAsProfileName(HumanPlayer);
	game->PlayerSetName(TownPlayer, Enum_InterfaceTextIDType(1103));
	game->PlayerContributeScoreToAnotherPlayer(BasePlayer, TownPlayer);
	game->PlayerContributeScoreToAnotherPlayer(RaiderPlayer, TownPlayer);
	// The raids are counted from Setup, not from the end of the opening.
	Timer(game, TimerFirstRaid, 300.0f);
	Timer(game, TimerSecondRaid, 700.0f);
}

// What p1 and p2 hold depends on the event: p1 is a timer, a unit or a player, and p2 a waypoint
// or a piece of battle gear.
void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		OnCountdownGameTimer(game, p1);
		break;
	case BSE_UNIT_KILLED:
		// The two roads to objective 811 shut each other: after the ambush Osmer is gone. Each
		// scene plays once.
		if (p1 == osmerId && !rangerSceneDone && !fleeSceneDone)
		{
			// The scene runs first and reads baseDestroyed itself; if the base is already razed,
			// victory is played inside this call.
			PlayFleeScene(game);
			fleeSceneDone = 1;
		}
		break;
	case BSE_ALL_BUILDINGS_DEAD:
		OnAllBuildingsDead(game, p1);
		break;
	case BSE_ALL_UNITS_DEAD:
		OnAllUnitsDead(game, p1);
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		if (p1 == HumanPlayer && p2 == Waypoint(WpNearHadric) && !rangerSceneDone)
			game->AddHintText(Enum_InterfaceTextIDType(1198));
		break;
	case BSE_UNIT_NEAR_WAYPOINT:
		OnUnitNearWaypoint(game, p1, p2);
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		if (p1 == HumanPlayer)
			game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	case BSE_PLAYER_VISIBLE_NEAR_WAYPOINT:
		if (p1 == HumanPlayer && p2 == Waypoint(WpCinRangers) && !fleeSceneDone && !rangerSceneDone)
		{
			// Raised before the scene, unlike fleeSceneDone, so that patrol timers and a report of
			// Osmer's death are already turned away while it plays.
			rangerSceneDone = 1;
			PlayRangerAmbush(game);
		}
		break;
	default:
		break;
	}
}

// Given the same field function as Load, so what is written is read back in the same order.
MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	// On a failed read nothing further is set up and the failure goes back to the caller.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	// Osmer's id comes back from the block; the towers, garrisons and archers are not needed again.
	ResolveMissionWaypoints(game);
	LoadMissionActors(game);
	game->UnitSetTypeEnabled(36, false);
	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	// Leads to RestartMissionMusic, which puts track 17 back on after a load.
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
