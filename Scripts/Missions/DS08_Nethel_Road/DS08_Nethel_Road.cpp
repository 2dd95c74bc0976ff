// Dark-side mission 8: the orc leader goes over to the wraith king and leads the road north. Six
// skirmishes on the road hold captive orcs, who join the allies as the player comes near and the
// player once their captors are dead; roadblock 1 lets the light army's responders and harassers
// through, roadblock 2 opens the breakthrough and wakes the enemy base. An orc mask is a place of
// power the light army contests. All of the enemy base's buildings dead wins; losing everything
// loses.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_Random.h"
#include "L_String.h"
#include "PlatformTime.h"

#include <cstdint>
#include <initializer_list>

namespace
{

// Runs one mission as a set of handlers over engine events. Setup fills the shared tables and ids
// and starts one timer; that timer plays the opening, and the opening's end registers the triggers
// that feed Event. Event hands deaths, approaches, destroyed objects and timers to handlers, which
// change the file's shared state and register the next triggers or timers. The skirmishes run from
// one table whose rows point into that state, so staging, passing orcs and counting deaths share
// the same code. One field list describes the state for saving and loading, while waypoint ids are
// looked up afresh after a load.
constexpr int MissionType = 13;
constexpr int PlayingMusic = 30;

constexpr unsigned int LeaderActor = 37;
constexpr unsigned int GruntActor = 7;
constexpr unsigned int NarratorActor = 22;
constexpr unsigned int KingActor = 21;
constexpr unsigned int MurgashActor = 28;

// Player 3 has no name here, though Setup leaves it out of the score report together with 5 and 6.
// The leader is on player 5 only from the middle of the opening cinematic until PlayOpeningScene
// gives him back to the human player.
enum Player : unsigned int
{
	HumanPlayer = 0,
	EnemyBasePlayer = 1,
	AlliedOrcPlayer = 2,
	LightArmyPlayer = 4,
	LeaderCinematicPlayer = 5,
	GruntCinematicPlayer = 6,
	SkirmishEnemyPlayer = 7,
};

// The ids come back as p1 in Event. Game timers and system timers arrive as different events, so a
// timer must be handled under the event that matches the call that registered it.
enum TimerId : unsigned int
{
	TimerOpening = StartTimer,
	TimerFirstHarassers = 6,
	TimerHarassersOne = 7,
	TimerHarassersThree = 8,
	TimerSkirmish4Reinforcements = 9,
	TimerSkirmish6Reinforcements = 10,
	TimerResume = 11,
	TimerMaskGuard = 12,
	TimerRestore = 13,
	// A system timer: the leader's second line after skirmish 1.
	TimerSkirmish1Line = 14,
};

enum UnitType : unsigned int
{
	TypeHarasser = 2,
	TypeArvenor = 7,
	TypeOrc = 22,
	TypeOrcLeader = 34,
	TypeKnight = 47,
	TypeRider = 48,
	TypeOrcBrute = 51,
};

// An objective is known by its text id: the same number adds it, describes it and completes it.
constexpr unsigned int ObjectiveBase = 807;
constexpr unsigned int ObjectiveHaven = 809;

// The world's script waypoints, one slot each, looked up in this order; three names are looked
// up twice into two slots.
enum WaypointSlot : unsigned int
{
	WpFleeingOrc1,
	WpFleeingOrc2,
	WpTirshamChaser1,
	WpTirshamChaser2,
	WpFleeingOrcGoto1,
	WpFleeingOrcFace,
	WpGameCamera,
	WpBarricadeArchersAttack,
	WpSkirm1Start,
	WpSkirm2Start,
	WpVrhKingGo,
	WpTroll1Go,
	WpBreakthruOrc1,
	WpBreakthruOrc13,
	WpBreakthruOrc14,
	WpAlliedOrcArmyGo,
	WpLightArmySpawn1,
	WpSkirm3Start,
	WpSkirm3Orcs,
	WpSkirm3Arvenors,
	WpSkirm3ArvenorsGo,
	WpSkirm3OrcsGo,
	WpSkirm4Start,
	WpSkirm4Orcs,
	WpSkirm4Arvenors,
	WpSkirm4Reinforcements,
	WpSkirm5Start,
	WpSkirm5Orcs,
	WpSkirm5Arvenors,
	WpSkirm6Start,
	WpSkirm6Orcs,
	WpSkirm6Arvenors,
	// The slots ending in Again hold a second lookup of a name already in the table. The code
	// below uses the first slot of each pair, but these must stay in place because slots and names
	// are matched by position.
	WpSkirm4ReinforcementsAgain,
	WpRoadblockResponders,
	WpVaelReinforcements1,
	WpVaelReinforcements2,
	WpVaelReinforcements3,
	WpSendReinforcements1,
	WpSendReinforcements2,
	WpRandomPatrol1,
	WpRandomPatrol1Spawn,
	WpAlliedOrcArmyGoAgain,
	WpLightArmySpawn1Again,
	WpLightArmySpawn2,
	WpLightArmySpawn3,
	WpLightArmySpawn4,
	WpLightArmySpawn5,
	WpLightArmySpawn6,
	WpLightArmySpawn7,
	WpLightArmySpawn8,
	WpLightArmyLook1,
	WpLightArmyLook2,
	WpBaseHarasser1,
	WpBaseHarassersGo1,
	WpBaseHarasser3,
	WpBaseHarassersGo2,
	WpBaseHarasser5,
	WpMurgashSpawn,
	WpGrathSpawn,
	WpMurgashGo,
	WpGrathGo,
	WpArchersHaven,
	WpObjBase,
	// Besides giving the table its size, this value stands for "no facing" in LaunchBreakthrough,
	// so it must never be passed to Waypoint.
	WaypointCount
};
// The array below takes its size from the enum, so a slot added without a name would leave a null
// pointer at the end. This check makes whoever adds a slot stop here and add the name too; it does
// not check the order.
static_assert(WaypointCount == 63);
// Name number i fills slot number i. For example, index 8 is WP_SKIRM_1_START and WpSkirm1Start
// has the value 8; inserting a name in the middle without its slot would shift every waypoint
// after it.
const char* const WaypointNames[WaypointCount] = {"WP_FLEEING_ORC_1", "WP_FLEEING_ORC_2", "WP_TIRSHAM_CHASER_1",
	"WP_TIRSHAM_CHASER_2", "WP_FLEEING_ORC_GOTO_1", "WP_FLEEING_ORC_FACE", "WP_GAME_CAMERA",
	"WP_BARRICADE_1_ARCHERS_ATTACK", "WP_SKIRM_1_START", "WP_SKIRM_2_START", "WP_VRH_KING_GO", "WP_TROLL_1_GO",
	"WP_BREAKTHRU_ORC_1", "WP_BREAKTHRU_ORC_13", "WP_BREAKTHRU_ORC_14", "WP_ALLIED_ORC_ARMY_GO",
	"WP_LIGHT_ARMY_SPAWN_1", "WP_SKIRM_3_START", "WP_SKIRM_3_ORCS", "WP_SKIRM_3_ARVENORS", "WP_SKIRM_3_ARVENORS_GO",
	"WP_SKIRM_3_ORCS_GO", "WP_SKIRM_4_START", "WP_SKIRM_4_ORCS", "WP_SKIRM_4_ARVENORS", "WP_SKIRM_4_REINFORCEMENTS",
	"WP_SKIRM_5_START", "WP_SKIRM_5_ORCS", "WP_SKIRM_5_ARVENORS", "WP_SKIRM_6_START", "WP_SKIRM_6_ORCS",
	"WP_SKIRM_6_ARVENORS", "WP_SKIRM_4_REINFORCEMENTS", "WP_ROADBLOCK_RESPONDERS", "WP_VAEL_REINFORCEMENTS_1",
	"WP_VAEL_REINFORCEMENTS_2", "WP_VAEL_REINFORCEMENTS_3", "WP_SEND_REINFORCEMENTS_1", "WP_SEND_REINFORCEMENTS_2",
	"WP_RANDOM_PATROL_1", "WP_RANDOM_PATROL_1_SPAWN", "WP_ALLIED_ORC_ARMY_GO", "WP_LIGHT_ARMY_SPAWN_1",
	"WP_LIGHT_ARMY_SPAWN_2", "WP_LIGHT_ARMY_SPAWN_3", "WP_LIGHT_ARMY_SPAWN_4", "WP_LIGHT_ARMY_SPAWN_5",
	"WP_LIGHT_ARMY_SPAWN_6", "WP_LIGHT_ARMY_SPAWN_7", "WP_LIGHT_ARMY_SPAWN_8", "WP_LIGHT_ARMY_LOOK_1",
	"WP_LIGHT_ARMY_LOOK_2", "WP_BASE_HARASSER_1", "WP_BASE_HARASSERS_GO_1", "WP_BASE_HARASSER_3",
	"WP_BASE_HARASSERS_GO_2", "WP_BASE_HARASSER_5", "WP_MURGASH_SPAWN", "WP_GRATH_SPAWN", "WP_MURGASH_GO",
	"WP_GRATH_GO", "WP_ARCHERS_HAVEN", "WP_OBJ_BASE"};
// Not part of the saved block: Setup and Load both fill it from the names.
unsigned int waypointTable[WaypointCount];

const unsigned int DialogueActors[] = {LeaderActor, GruntActor, NarratorActor, 32, 33, MurgashActor, KingActor};

// MissionState, in the order Save writes it. All of it is zero when the plug-in is loaded.
CinematicSoundLevels cinematicSoundLevels;
// Touched only by SaveOrLoadFields. They hold their place in the block, and removing them would
// move every field behind them.
uint32_t reservedWords[4];
// The ids from here on come from name lookups in ResolveObjectIds or are written by Create when a
// unit is made. They are saved, so Load does not look them up again.
unsigned int orcLeaderId;
unsigned int orcGruntId;
unsigned int barricadeArcherIds[3];
unsigned int barricadeArvenorIds[2];
unsigned int skirmish1ArvenorIds[4];
unsigned int skirmish1OrcIds[4];
unsigned int skirmish2ArvenorIds[3];
unsigned int skirmish2OrcIds[3];
unsigned int trollId;
unsigned int skirmish3OrcIds[5];
unsigned int skirmish3ArvenorIds[3];
unsigned int skirmish4OrcIds[3];
unsigned int skirmish4ArvenorIds[4];
unsigned int skirmish4ReinforcementIds[2];
unsigned int skirmish5OrcIds[7];
unsigned int skirmish5ArvenorIds[8];
unsigned int skirmish6OrcIds[4];
unsigned int skirmish6ArvenorIds[6];
unsigned int skirmish6ReinforcementIds[3];
unsigned int roadblock1Id;
// Ends the first harasser chain: TimerHarassersOne neither sends nor re-arms once this is set.
uint8_t roadblock1Down;
unsigned int roadblock2Id;
// Its destruction is not watched; it is the target the breakthrough army attacks first.
unsigned int roadblock3Id;
// Four reserved bytes; the block stores the third and fourth of them a second time.
uint8_t reservedBytes[4];
uint8_t skirmish3Down[3];
uint8_t skirmish4Down[6]; // the four Arvenor units, then the two reinforcements
uint8_t skirmish5Down[8];
uint8_t skirmish6Down[9]; // the six Arvenor units, then the three reinforcements
// Starts at 4, the number of Arvenor units in skirmish 1, and frees the orcs when it reaches 0.
unsigned int skirmish1Left;
unsigned int skirmish2Left;
unsigned int wraithKingId;
unsigned int orcSlasher2Id;
unsigned int orcSlasher3Id;
uint8_t defeatBlocked; // set when the victory starts: no defeat after it, and no second victory, also after a load
// Ends the second harasser chain. The approach that sets it is registered only when roadblock 1
// falls, which is also when that chain starts.
uint8_t harasserPointReached;
unsigned int orcMaskId;
// Once set, no further mask guard is sent, whoever holds the mask; nothing clears it before the
// next Setup.
uint8_t patrolSpawnReached;
// Set while the light army holds the mask after taking it back. Together with maskGuardSent it
// allows one last guard party and then ends the chain.
uint8_t maskRetaken;
uint8_t maskGuardSent;
// Set at the end of the opening and used when TimerResume fires. It is saved so that a game saved
// between the two still has it.
unsigned int pendingObjective;

// Gives a usable id only after ResolveWaypointTable has run; before that the slot holds 0.
unsigned int Waypoint(WaypointSlot slot)
{
	return waypointTable[slot];
}

// Takes a waypoint id, not a slot. A WaypointSlot converts to unsigned int without a warning of
// its own, so a caller that forgets Waypoint() still compiles and passes the wrong number.
void Move(BattleScriptInterface* game, unsigned int unit, unsigned int waypoint)
{
	game->UnitMoveWaypoint(unit, waypoint, true, false, false, false);
}

// A unit of the type for the player at the waypoint; the last argument of every creation is true.
void Create(BattleScriptInterface* game, unsigned int type, unsigned int player, unsigned int& id, WaypointSlot at)
{
	// The new unit's id is written through the reference. Callers that pass a skirmish array
	// element keep it in the saved state; callers that reuse one local variable keep just the last
	// one.
	game->UnitCreate(type, player, id, Waypoint(at), true);
}

void Animate(BattleScriptInterface* game, unsigned int unit, unsigned int animation)
{
	game->UnitPlayAnimationOnce(unit, animation, -1);
}

void CameraTo(BattleScriptInterface* game, const char* camera)
{
	game->CameraMoveToCamWaypoint(L_String(camera), 0.0f, true, true);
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

// The speaker changes sides: the new portrait comes in, the other goes.
void SpeakerLeft(BattleScriptInterface* game, unsigned int actor, unsigned int unit)
{
	ShowLeft(game, actor, unit);
	HideRight(game);
}

void SpeakerRight(BattleScriptInterface* game, unsigned int actor, unsigned int unit)
{
	ShowRight(game, actor, unit);
	HideLeft(game);
}

// A line not waited for; its length in milliseconds times the waits that follow it.
unsigned int PlayTimedLine(BattleScriptInterface* game, unsigned int actor, unsigned int line, unsigned int ms = 2000)
{
	return game->DialoguePlayLine(actor, line, false, ms, ScriptIdNone, -1, -1, true);
}

// The given per cent of a line of that length, in real time.
void WaitPartOfLine(BattleScriptInterface* game, unsigned int length, unsigned int percent)
{
	// The 100000 joins the per cent and the milliseconds: 3000 ms at 80 per cent gives 3000 * 80 /
	// 100000 = 2.4 seconds. Callers split a line into parts that add up to 100 so that the waits
	// cover its whole length.
	game->WaitSystemTime(float(double(length) * percent / 100000));
}

// --- Skirmishes ---------------------------------------------------------------------------

constexpr unsigned int SkirmishCount = 6;

// One skirmish: its orcs, the units whose deaths free them (a flag each, or a count of the placed
// ones still alive), and where StageSkirmish creates them.
struct SkirmishRow
{
	// Points into the saved id arrays, so that ids written while staging are the ones saved and
	// later matched against deaths.
	unsigned int* orcs;
	unsigned int orcCount;
	unsigned int* arvenors;
	unsigned int arvenorCount;
	unsigned int* reinforcements; // watched after the Arvenor units, with flags behind theirs
	unsigned int reinforcementCount;
	// Needs room for arvenorCount + reinforcementCount flags, because every watched unit sets the
	// flag at its own index, tested or not.
	uint8_t* down; // null for the count-down skirmishes
	unsigned int testedCount; // flags the freeing test needs, from the first
	unsigned int* left; // the count-down skirmishes' units still alive
	// Used by StageSkirmish only, so it has no effect in rows 1 and 2, whose units already stand
	// in the world.
	unsigned int orcPlayer;
	WaypointSlot orcsAt, arvenorsAt;
};

// Rows are in skirmish order, as SkirmishNumber relies on it. Exactly one of down and left is set
// in each row, and that choice decides how deaths are counted. Row 6 tests 9 flags, its 6 Arvenor
// units and 3 reinforcements; row 4 has 6 flags but tests the first 4.
const SkirmishRow Skirmishes[SkirmishCount] = {
	{skirmish1OrcIds, 4, skirmish1ArvenorIds, 4, nullptr, 0, nullptr, 0, &skirmish1Left, 0, WpSkirm1Start,
		WpSkirm1Start},
	{skirmish2OrcIds, 3, skirmish2ArvenorIds, 3, nullptr, 0, nullptr, 0, &skirmish2Left, 0, WpSkirm2Start,
		WpSkirm2Start},
	{skirmish3OrcIds, 5, skirmish3ArvenorIds, 3, nullptr, 0, skirmish3Down, 3, nullptr, AlliedOrcPlayer, WpSkirm3Orcs,
		WpSkirm3Arvenors},
	// Skirmish 4's reinforcements have flags but its orcs do not wait for them; skirmish 6's do.
	{skirmish4OrcIds, 3, skirmish4ArvenorIds, 4, skirmish4ReinforcementIds, 2, skirmish4Down, 4, nullptr,
		SkirmishEnemyPlayer, WpSkirm4Orcs, WpSkirm4Arvenors},
	{skirmish5OrcIds, 7, skirmish5ArvenorIds, 8, nullptr, 0, skirmish5Down, 8, nullptr, SkirmishEnemyPlayer,
		WpSkirm5Orcs, WpSkirm5Arvenors},
	{skirmish6OrcIds, 4, skirmish6ArvenorIds, 6, skirmish6ReinforcementIds, 3, skirmish6Down, 9, nullptr,
		SkirmishEnemyPlayer, WpSkirm6Orcs, WpSkirm6Arvenors}};

// Skirmishes are numbered from 1 to 6. There is no range check, and 0 would wrap round to a huge
// index.
const SkirmishRow& SkirmishNumber(unsigned int skirmish)
{
	return Skirmishes[skirmish - 1];
}

// Hands over every orc in the row without asking whether it is alive. It moves orcs to the allies
// on approach, to the human player when freed, and skirmish 2's to the enemy base at set-up.
void PassOrcs(BattleScriptInterface* game, const SkirmishRow& row, unsigned int player)
{
	for (unsigned int i = 0; i < row.orcCount; ++i)
		game->UnitChangePlayer(row.orcs[i], player);
}

// All orcs first, then all Arvenor units, then their deaths watched.
void StageSkirmish(BattleScriptInterface* game, unsigned int skirmish)
{
	// Used for skirmishes 3 to 6. Reinforcements are not made here: OnRoadblock1Down creates and
	// watches those itself.
	const SkirmishRow& row = SkirmishNumber(skirmish);
	for (unsigned int i = 0; i < row.orcCount; ++i)
		Create(game, TypeOrc, row.orcPlayer, row.orcs[i], row.orcsAt);
	for (unsigned int i = 0; i < row.arvenorCount; ++i)
		Create(game, TypeArvenor, SkirmishEnemyPlayer, row.arvenors[i], row.arvenorsAt);
	// Has to follow the creation loop, since the ids to watch are written there.
	for (unsigned int i = 0; i < row.arvenorCount; ++i)
		game->RegisterUnitKilled(row.arvenors[i]);
}

// Each Arvenor unit and its orc attack each other, the Arvenor units first.
void JoinBattle(BattleScriptInterface* game, const SkirmishRow& row)
{
	// Pairs units by index, so the row needs at least as many orcs as Arvenor units. Skirmishes 1
	// (4 and 4) and 2 (3 and 3), the two it is called for, meet this; rows 4, 5 and 6 have fewer
	// orcs than Arvenor units and would be read past the end of their orc arrays.
	for (unsigned int i = 0; i < row.arvenorCount; ++i)
		game->UnitAttackUnit(row.arvenors[i], row.orcs[i], false);
	for (unsigned int i = 0; i < row.arvenorCount; ++i)
		game->UnitAttackUnit(row.orcs[i], row.arvenors[i], false);
}

// The leader comments on the rescue only if at least one orc survived to be rescued; the orcs
// change hands either way.
void FreeSkirmish1(BattleScriptInterface* game)
{
	bool orcAlive = false;
	for (unsigned int orc : skirmish1OrcIds)
	{
		if (game->UnitIsUnitAlive(orc))
		{
			orcAlive = true;
			break;
		}
	}
	if (orcAlive)
	{
		const unsigned int length = game->DialoguePlayLine(LeaderActor, 1100, false, 2000, ScriptIdNone, -1, -1, true);
		game->RegisterCountdownSystemTimer(TimerSkirmish1Line, float(length) * 0.001f + 0.05f);
	}
	PassOrcs(game, SkirmishNumber(1), HumanPlayer);
}

// A watched unit of the skirmish died: its flag, or its skirmish's count, then the freeing test.
// A count-down skirmish frees its orcs once, when its count reaches 0; a flag skirmish tests on
// every watched death.
void OnSkirmishUnitKilled(BattleScriptInterface* game, unsigned int skirmish, unsigned int index)
{
	// The index counts along the Arvenor units and then the reinforcements, as OnUnitKilled found
	// it.
	const SkirmishRow& row = SkirmishNumber(skirmish);
	if (!row.down)
	{
		// A count already at 0 stays there, so a repeated event cannot wrap it round.
		if (*row.left == 0)
			return;
		if (--*row.left != 0)
			return;
		// Skirmish 1 differs from skirmish 2 only in the leader's lines; both pass their orcs to
		// the human player.
		if (skirmish == 1)
			FreeSkirmish1(game);
		else
			PassOrcs(game, row, HumanPlayer);
		return;
	}
	// In skirmish 6, the second reinforcement has index 6 + 1 = 7 and sets the eighth flag.
	row.down[index] = 1;
	// In skirmish 4 a dead reinforcement sets flag 4 or 5, which this loop does not read. If the
	// four Arvenor units are already dead, that later death passes the test again and the handover
	// is repeated.
	for (unsigned int i = 0; i < row.testedCount; ++i)
	{
		if (!row.down[i])
			return;
	}
	PassOrcs(game, row, HumanPlayer);
}

// Finds the skirmish a dead unit belongs to by searching every row's id arrays. Units that are in
// none of them, such as harassers and patrols, fall through without effect.
void OnUnitKilled(BattleScriptInterface* game, unsigned int unit)
{
	// Turned away first so that an array entry holding the same empty id can never count as a
	// kill.
	if (unit == ScriptIdNone)
		return;
	for (unsigned int skirmish = 1; skirmish <= SkirmishCount; ++skirmish)
	{
		const SkirmishRow& row = SkirmishNumber(skirmish);
		for (unsigned int i = 0; i < row.arvenorCount + row.reinforcementCount; ++i)
		{
			// For skirmish 4, i = 5 gives reinforcements[5 - 4], the second rider, and 5 is also
			// the position of its flag.
			const unsigned int watched = i < row.arvenorCount ? row.arvenors[i] : row.reinforcements[i - row.arvenorCount];
			if (watched == unit)
			{
				OnSkirmishUnitKilled(game, skirmish, i);
				return;
			}
		}
	}
}

// Timers 9 and 10: the reinforcements run to the skirmish, then attack the allied orcs.
void SendReinforcements(BattleScriptInterface* game, const unsigned int* units, unsigned int count, WaypointSlot to)
{
	// The approach handler that armed the timer also passed the skirmish's orcs to the allied
	// player, which is why that player is the target here.
	for (unsigned int i = 0; i < count; ++i)
		game->UnitMoveWaypoint(units[i], Waypoint(to), true, false, false, true);
	for (unsigned int i = 0; i < count; ++i)
		game->UnitAttackPlayerUnit(units[i], AlliedOrcPlayer, true);
}

// --- Harassers and patrols ------------------------------------------------------------------

void SendHarassersOne(BattleScriptInterface* game)
{
	// The ids are overwritten in one local variable, since nothing here follows these units after
	// their move order.
	StepRandom random;
	const int count = random.RangeInt(2, 4);
	unsigned int unit = ScriptIdNone;
	for (int i = 0; i < count; ++i)
	{
		Create(game, TypeHarasser, LightArmyPlayer, unit, WpBaseHarasser1);
		Move(game, unit, Waypoint(WpBaseHarassersGo1));
	}
}

// Each firing of the timer has to call this again to keep the chain going, and the gap is drawn
// anew between 90 and 180 every time.
void ArmHarassTimerOne(BattleScriptInterface* game)
{
	StepRandom random;
	game->RegisterCountdownGameTimer(TimerHarassersOne, random.RangeFloat(90.0f, 180.0f));
}

// Draws a number and one of three mixes. The number does not mean the same in each: it is the unit
// total for mix 1, gets halved into pairs for mix 0, and counts pairs for mix 2.
void SendHarassersThree(BattleScriptInterface* game)
{
	StepRandom random;
	const int count = random.RangeInt(5, 6);
	const int mix = random.RangeInt(0, 2);
	unsigned int unit = ScriptIdNone;
	// Captures by reference, so each call reuses the one id variable; units are created and sent
	// off one at a time.
	auto send = [&](unsigned int type, WaypointSlot to)
	{
		Create(game, type, LightArmyPlayer, unit, WpBaseHarasser3);
		Move(game, unit, Waypoint(to));
	};
	if (mix == 0)
	{
		// The conversion to int drops the fraction: a count of 5 gives 2 pairs, so 4 units, and a
		// count of 6 gives 3 pairs, so 6 units.
		const int pairs = int(float(count) * 0.5f);
		for (int i = 0; i < pairs; ++i)
		{
			send(TypeHarasser, WpBaseHarassersGo1);
			send(TypeArvenor, WpBaseHarassersGo2);
		}
	}
	else if (mix == 1)
	{
		for (int i = 0; i < count; ++i)
			send(TypeHarasser, WpBaseHarassersGo1);
	}
	else
	{
		// Two units per round, so a count of 5 sends 10 and a count of 6 sends 12, the largest of
		// the three mixes.
		for (int i = 0; i < count; ++i)
		{
			send(TypeRider, WpBaseHarassersGo2);
			send(TypeArvenor, WpBaseHarassersGo2);
		}
	}
}

void ArmHarassTimerThree(BattleScriptInterface* game)
{
	StepRandom random;
	game->RegisterCountdownGameTimer(TimerHarassersThree, random.RangeFloat(60.0f, 100.0f));
}

// One rider and two Arvenor units for the enemy base, ordered against the human player as they
// appear. They start at the waypoint whose approach, at a distance of 30, also ends the mask
// guards.
void SendRandomPatrol(BattleScriptInterface* game)
{
	unsigned int unit = ScriptIdNone;
	for (unsigned int type : {TypeRider, TypeArvenor, TypeArvenor})
	{
		Create(game, type, EnemyBasePlayer, unit, WpRandomPatrol1Spawn);
		game->UnitAttackPlayerUnit(unit, HumanPlayer, false);
	}
}

// --- The orc mask ---------------------------------------------------------------------------

void SendMaskGuard(BattleScriptInterface* game)
{
	// While the human player holds the mask, this sends a party and re-arms its own timer. After
	// the light army retakes it, the timer still pending sends one more party, sets maskGuardSent
	// and does not re-arm, so the next call stops here.
	if (patrolSpawnReached || (maskRetaken && maskGuardSent))
		return;
	unsigned int party = ScriptIdNone;
	game->CreateAssaultWarParty(LightArmyPlayer, party);
	// Without a party there is nothing for the units to join, so none are created. This return
	// also leaves the timer unarmed, and the chain rests until the mask is gained again.
	if (party == ScriptIdNone)
		return;
	StepRandom random;
	// At most five units: two riders, two Arvenor units and one harasser. The same generator later
	// draws the delay, so adding or moving a draw changes the values that follow it.
	const int riders = random.RangeInt(1, 2);
	const int arvenors = random.RangeInt(1, 2);
	const int harassers = random.RangeInt(1, 1);
	unsigned int unit = ScriptIdNone;
	auto join = [&](unsigned int type, int count)
	{
		for (int i = 0; i < count; ++i)
		{
			Create(game, type, LightArmyPlayer, unit, WpRandomPatrol1Spawn);
			game->AddUnitToWarParty(LightArmyPlayer, party, unit);
		}
	};
	join(TypeRider, riders);
	join(TypeArvenor, arvenors);
	join(TypeHarasser, harassers);
	// Deployed only after the members have joined, then told to guard the same object.
	game->DeployWarPartyToObject(LightArmyPlayer, party, orcMaskId);
	game->AIWarPartyGuardObject(LightArmyPlayer, party, orcMaskId, false, true, true);
	// One last party ends the chain; otherwise the next is due after 90 to 210.
	if (maskRetaken)
		maskGuardSent = 1;
	else
		game->RegisterCountdownGameTimer(TimerMaskGuard, random.RangeFloat(90.0f, 210.0f));
}

// Each gain registers the watch for the other side, so the two branches take turns for as long as
// the mask changes hands. The first watch, for the human player, comes from
// RegisterMissionTriggers.
void OnPlaceOfPowerGained(BattleScriptInterface* game, unsigned int player, unsigned int object)
{
	if (object != orcMaskId)
		return;
	if (player == HumanPlayer)
	{
		game->RegisterPlayerGainedPlaceOfPowerAtObject(LightArmyPlayer, orcMaskId);
		// Both flags must be cleared before the call below. Left set from an earlier loss of the
		// mask, they would make SendMaskGuard return at once and no party would come.
		maskRetaken = 0;
		maskGuardSent = 0;
		SendMaskGuard(game);
	}
	else if (player == LightArmyPlayer)
	{
		maskRetaken = 1;
		game->RegisterPlayerGainedPlaceOfPowerAtObject(HumanPlayer, orcMaskId);
	}
}

// --- Roadblocks -----------------------------------------------------------------------------

void SendRoadblockResponders(BattleScriptInterface* game)
{
	// Four riders and two Arvenor units, sent to the waypoint where the barricade archers were
	// triggered.
	unsigned int unit = ScriptIdNone;
	for (unsigned int type : {TypeRider, TypeRider, TypeRider, TypeRider, TypeArvenor, TypeArvenor})
	{
		Create(game, type, LightArmyPlayer, unit, WpRoadblockResponders);
		Move(game, unit, Waypoint(WpBarricadeArchersAttack));
	}
}

// The turning point of the first half: it closes the first harasser chain, opens the second, and
// puts the units of skirmishes 4 to 6 on the map before the player gets there.
void OnRoadblock1Down(BattleScriptInterface* game)
{
	game->SetRoadblockPassability(1, true);
	SendRoadblockResponders(game);
	// Watched from now on, not from the start, because reaching this point ends the harasser chain
	// that begins a few lines below.
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpBaseHarasser3), 30);
	roadblock1Down = 1;
	SendHarassersThree(game);
	ArmHarassTimerThree(game);
	// These orcs start on the skirmish enemy's side and change over when the player approaches.
	// Skirmish 3 is different: it is staged by the approach itself, with its orcs on the allied
	// side from the start.
	for (unsigned int skirmish : {6u, 5u, 4u})
		StageSkirmish(game, skirmish);
	// Skirmish 2's attack orders are given here, while its orcs join the allies in
	// OnPlayerNearWaypoint. Skirmish 1 gets both on approach.
	JoinBattle(game, SkirmishNumber(2));
	// Looped by reference so that Create stores the ids in the saved array, where OnUnitKilled and
	// the reinforcement timer read them.
	for (unsigned int& unit : skirmish4ReinforcementIds)
		Create(game, TypeRider, SkirmishEnemyPlayer, unit, WpSkirm4Reinforcements);
	for (unsigned int unit : skirmish4ReinforcementIds)
		game->RegisterUnitKilled(unit);
	// Skirmish 6 has no point of its own for them: they gather where skirmish 4's do.
	for (unsigned int& unit : skirmish6ReinforcementIds)
		Create(game, TypeArvenor, SkirmishEnemyPlayer, unit, WpSkirm4Reinforcements);
	for (unsigned int unit : skirmish6ReinforcementIds)
		game->RegisterUnitKilled(unit);
}

// Setup left this player with fighting, training, building, harvesting and free-unit defence
// switched off. They are turned on here together with its starting stock, while free training and
// expansion are set to off.
void WakeEnemyBase(BattleScriptInterface* game)
{
	game->ResourceSetFood(EnemyBasePlayer, 1500);
	game->ResourceSetOre(EnemyBasePlayer, 1500);
	game->EnableAIFighting(EnemyBasePlayer, true);
	game->EnableAITraining(EnemyBasePlayer, true);
	game->EnableAIBuilding(EnemyBasePlayer, true);
	game->EnableAIFreeTraining(EnemyBasePlayer, false);
	game->EnableAIHarvesting(EnemyBasePlayer, true);
	game->EnableAIFreeUnitDefense(EnemyBasePlayer, true);
	game->EnableAIExpansion(EnemyBasePlayer, false);
	ApplyAIProfile(game, EnemyBasePlayer, {0, 0.5f, 1.0f, 0.5f, 0.5f, true});
}

// Must equal the sum of the wave counts below, 20 + 10 + 6 = 36: the waves fill the array through
// a running index that is not checked against its size.
constexpr unsigned int BreakthroughArmySize = 36;

// Creates both armies first and gives orders afterwards, then holds the handler for 7 of game time
// between the two orders. The army's ids live in a local array, which is enough because nothing
// needs them once the move order is given.
void LaunchBreakthrough(BattleScriptInterface* game)
{
	WakeEnemyBase(game);

	unsigned int army[BreakthroughArmySize];
	for (unsigned int& unit : army)
		unit = ScriptIdNone;
	struct Wave
	{
		unsigned int count, type;
		WaypointSlot at;
	};
	// Runs on across the waves, so each wave fills the part of the array behind the one before.
	unsigned int made = 0;
	for (const Wave& wave : {Wave{20, TypeOrc, WpBreakthruOrc1}, Wave{10, TypeOrcBrute, WpBreakthruOrc13},
			 Wave{6, TypeOrcBrute, WpBreakthruOrc14}})
	{
		for (unsigned int i = 0; i < wave.count; ++i)
			Create(game, wave.type, AlliedOrcPlayer, army[made++], wave.at);
	}

	unsigned int unit = ScriptIdNone;
	// Passing WaypointCount as the facing leaves the unit as it was created.
	auto light = [&](unsigned int type, WaypointSlot at, WaypointSlot facing)
	{
		Create(game, type, LightArmyPlayer, unit, at);
		if (facing != WaypointCount)
			game->UnitFaceWaypoint(unit, Waypoint(facing), true);
	};
	// The three loops make 16, 21 and 4 units, 41 in all: 25 Arvenor units, 12 riders and 4
	// knights.
	for (int i = 0; i < 8; ++i)
	{
		light(TypeArvenor, WpLightArmySpawn1, WpLightArmyLook1);
		light(TypeArvenor, WpLightArmySpawn5, WpLightArmyLook2);
	}
	for (int i = 0; i < 3; ++i)
	{
		light(TypeArvenor, WpLightArmySpawn4, WaypointCount);
		for (int twice = 0; twice < 2; ++twice)
			light(TypeRider, WpLightArmySpawn2, WpLightArmyLook1);
		for (int twice = 0; twice < 2; ++twice)
			light(TypeArvenor, WpLightArmySpawn3, WaypointCount);
		for (int twice = 0; twice < 2; ++twice)
			light(TypeRider, WpLightArmySpawn6, WpLightArmyLook2);
	}
	for (int i = 0; i < 2; ++i)
	{
		light(TypeKnight, WpLightArmySpawn7, WaypointCount);
		light(TypeKnight, WpLightArmySpawn8, WaypointCount);
	}

	// The army first gets roadblock 3 as its target, and after the wait each orc is sent on to its
	// waypoint, whether or not the roadblock has fallen.
	for (unsigned int orc : army)
		game->UnitAttackObject(orc, roadblock3Id, false);
	game->WaitGameTime(7.0f);
	for (unsigned int orc : army)
		Move(game, orc, Waypoint(WpAlliedOrcArmyGo));

	// Comes last, so the allied AI starts fighting and the neutrality with the light army is
	// lifted only after the move orders are out. Neutrality is set per direction, hence the pair
	// of calls.
	game->EnableAIFighting(AlliedOrcPlayer, true);
	game->SetPlayerNeutralOff(AlliedOrcPlayer, LightArmyPlayer);
	game->SetPlayerNeutralOff(LightArmyPlayer, AlliedOrcPlayer);
}

// Compares against ids looked up at set-up. The 1 and 2 given to SetRoadblockPassability are
// roadblock numbers, not object ids, and undo the blocking done in Setup.
void OnObjectDestroyed(BattleScriptInterface* game, unsigned int object)
{
	if (object == roadblock1Id)
		OnRoadblock1Down(game);
	else if (object == roadblock2Id)
	{
		game->SetRoadblockPassability(2, true);
		LaunchBreakthrough(game);
	}
}

// --- Player near a waypoint -----------------------------------------------------------------

void OnPlayerNearWaypoint(BattleScriptInterface* game, unsigned int player, unsigned int waypoint)
{
	// The waypoint ids are known only at run time, so they are compared in a chain and cannot be
	// the cases of a switch.
	if (player != HumanPlayer)
		return;
	if (waypoint == Waypoint(WpBarricadeArchersAttack))
	{
		// The archers have stood guard since ResolveObjectIds; they get the attack order first and
		// a new guard order after it.
		for (unsigned int archer : barricadeArcherIds)
		{
			game->UnitAttackPlayerUnit(archer, HumanPlayer, false);
			game->UnitStandGuard(archer, false, true);
		}
		for (unsigned int unit : barricadeArvenorIds)
			game->UnitAttackPlayerUnit(unit, HumanPlayer, false);
	}
	else if (waypoint == Waypoint(WpSkirm1Start))
	{
		// The side is changed before the attack orders, so that the orcs receive them as allied
		// units.
		PassOrcs(game, SkirmishNumber(1), AlliedOrcPlayer);
		JoinBattle(game, SkirmishNumber(1));
	}
	else if (waypoint == Waypoint(WpSkirm2Start))
		PassOrcs(game, SkirmishNumber(2), AlliedOrcPlayer);
	else if (waypoint == Waypoint(WpSkirm3Start))
		StageSkirmish(game, 3);
	else if (waypoint == Waypoint(WpSkirm4Start))
	{
		// The reinforcements already exist, created when roadblock 1 fell; this delay of 4 decides
		// when they set off.
		game->RegisterCountdownGameTimer(TimerSkirmish4Reinforcements, 4.0f);
		PassOrcs(game, SkirmishNumber(4), AlliedOrcPlayer);
	}
	else if (waypoint == Waypoint(WpSkirm5Start))
		PassOrcs(game, SkirmishNumber(5), AlliedOrcPlayer);
	else if (waypoint == Waypoint(WpSkirm6Start))
	{
		game->RegisterCountdownGameTimer(TimerSkirmish6Reinforcements, 4.0f);
		PassOrcs(game, SkirmishNumber(6), AlliedOrcPlayer);
	}
	else if (waypoint == Waypoint(WpRandomPatrol1))
		SendRandomPatrol(game);
	else if (waypoint == Waypoint(WpArchersHaven))
	{
		// Reaching the haven is the whole of the second objective. Its reward is 5 power and a
		// hint.
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveHaven));
		game->ResourceAddPower(HumanPlayer, 5);
		game->AddHintText(Enum_InterfaceTextIDType(1199));
	}
	else if (waypoint == Waypoint(WpBaseHarasser3))
		harasserPointReached = 1;
	else if (waypoint == Waypoint(WpRandomPatrol1Spawn))
		patrolSpawnReached = 1;
}

// --- Set-up ---------------------------------------------------------------------------------

void LookUp(BattleScriptInterface* game, const char* name, unsigned int& id)
{
	game->GetObjectID(L_String(name), id);
}

// Names numbered from 1: prefix 1, prefix 2, ...
void LookUpNumbered(BattleScriptInterface* game, const char* prefix, unsigned int* ids, unsigned int count)
{
	// The array counts from 0 and the names from 1, so ids[0] receives the unit whose name ends in
	// 1.
	for (unsigned int i = 0; i < count; ++i)
		game->GetObjectID(NumberedScriptName(prefix, i + 1), ids[i]);
}

// The towers and their garrisons are used by Setup only; their ids are not kept.
struct Garrisons
{
	unsigned int tower1 = ScriptIdNone, tower2 = ScriptIdNone, tower3 = ScriptIdNone;
	unsigned int ranger1 = ScriptIdNone, ranger2 = ScriptIdNone, arvenor1 = ScriptIdNone, arvenor2 = ScriptIdNone;
};

void ResolveGarrisons(BattleScriptInterface* game, Garrisons& garrisons)
{
	LookUp(game, "TOWER_1", garrisons.tower1);
	LookUp(game, "TOWER_2", garrisons.tower2);
	LookUp(game, "TOWER_3", garrisons.tower3);
	LookUp(game, "UNIT_GARRISON_RANGER_1", garrisons.ranger1);
	LookUp(game, "UNIT_GARRISON_RANGER_2", garrisons.ranger2);
	LookUp(game, "UNIT_GARRISON_ARVENOR_1", garrisons.arvenor1);
	LookUp(game, "UNIT_GARRISON_ARVENOR_2", garrisons.arvenor2);
}

// Called by Setup and not by Load, where it would wipe out what was just read. The variables live
// as long as the plug-in stays loaded, so a second start of the mission would otherwise begin with
// the old flags and counts.
void ResetMissionState()
{
	pendingObjective = ScriptIdNone;
	// Must match the Arvenor counts in the first two skirmish rows; a larger number here would
	// mean those orcs are never freed.
	skirmish1Left = 4;
	skirmish2Left = 3;
	roadblock1Down = 0;
	for (uint8_t& byte : reservedBytes)
		byte = 0;
	for (uint8_t& flag : skirmish3Down)
		flag = 0;
	for (uint8_t& flag : skirmish4Down)
		flag = 0;
	for (uint8_t& flag : skirmish5Down)
		flag = 0;
	for (uint8_t& flag : skirmish6Down)
		flag = 0;
	defeatBlocked = 0;
	harasserPointReached = 0;
	patrolSpawnReached = 0;
	maskRetaken = 0;
	maskGuardSent = 0;
}

// Looks up what already stands in the world. The units of skirmishes 3 to 6 are missing because
// StageSkirmish and OnRoadblock1Down create them later.
void ResolveObjectIds(BattleScriptInterface* game)
{
	LookUp(game, "UNIT_ORC_LEADER", orcLeaderId);
	LookUp(game, "UNIT_ORC_GRUNT_1", orcGruntId);
	LookUpNumbered(game, "UNIT_BARRICADE_1_ARCHER_", barricadeArcherIds, 3);
	LookUpNumbered(game, "UNIT_BARRICADE_1_ARVENOR_", barricadeArvenorIds, 2);
	LookUpNumbered(game, "UNIT_SKIRM_1_ARVENOR_", skirmish1ArvenorIds, 4);
	LookUpNumbered(game, "UNIT_SKIRM_1_ORC_", skirmish1OrcIds, 4);
	LookUpNumbered(game, "UNIT_SKIRM_2_ARVENOR_", skirmish2ArvenorIds, 3);
	LookUpNumbered(game, "UNIT_SKIRM_2_ORC_", skirmish2OrcIds, 3);
	// Needs the orc ids from the line above. The orcs stay with the enemy base until the player
	// comes near and they pass to the allies.
	PassOrcs(game, SkirmishNumber(2), EnemyBasePlayer);
	LookUp(game, "OBJECT_ORC_MASK", orcMaskId);
	LookUp(game, "UNIT_TROLL_1", trollId);
	LookUp(game, "UNIT_VRH_KING", wraithKingId);
	LookUp(game, "ORC_SLASHER_2", orcSlasher2Id);
	LookUp(game, "ORC_SLASHER_3", orcSlasher3Id);

	// The barricade archers again and the cliff archers: each stands guard where it is.
	unsigned int archer = ScriptIdNone;
	// These lookups go through one local id, so the cliff archers get their order here and are not
	// known to the script afterwards.
	for (unsigned int i = 1; i <= 3; ++i)
	{
		game->GetObjectID(NumberedScriptName("UNIT_BARRICADE_1_ARCHER_", i), archer);
		game->UnitStandGuard(archer, false, false);
	}
	for (unsigned int i = 1; i <= 13; ++i)
	{
		game->GetObjectID(NumberedScriptName("UNIT_CLIFF_ARCHER_", i), archer);
		game->UnitStandGuard(archer, false, false);
	}
	LookUp(game, "OBJECT_ROADBLOCK_1", roadblock1Id);
	LookUp(game, "OBJECT_ROADBLOCK_2", roadblock2Id);
	LookUp(game, "OBJECT_ROADBLOCK_3", roadblock3Id);
}

void LoadMissionActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, sizeof DialogueActors / sizeof DialogueActors[0]);
}

// Called from Load as well as Setup, so the two types are disabled again in a loaded game.
void LockUnavailableTypes(BattleScriptInterface* game)
{
	game->UnitSetTypeEnabled(1, false);
	game->UnitSetTypeEnabled(36, false);
}

// This mission switches a player's AI in its own order: fighting, training, building,
// harvesting, free-unit defence.
void SwitchPlayerAI(BattleScriptInterface* game, unsigned int player, bool fighting)
{
	// Only the fighting switch follows the argument; the other four are turned off in every case.
	// Setup passes true for the light army alone.
	game->EnableAIFighting(player, fighting);
	game->EnableAITraining(player, false);
	game->EnableAIBuilding(player, false);
	game->EnableAIHarvesting(player, false);
	game->EnableAIFreeUnitDefense(player, false);
}

// --- The opening ----------------------------------------------------------------------------

void PlayOpeningCinematic(BattleScriptInterface* game)
{
	// Plays in sequence inside the timer handler, with waits between steps. It relies on ids from
	// Setup, and on PlayOpeningScene having made the human player and the enemy base neutral to
	// each other.
	const unsigned int leader = orcLeaderId;
	const unsigned int grunt = orcGruntId;
	// The sound levels are part of the saved state because ResumeAfterCinematic is given them
	// later, on TimerResume.
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(71);
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, "CWP_OPEN_CIN_SHOT_1");
	game->CinematicBegin(1.0f, true);

	ShowLeft(game, LeaderActor, leader);
	Animate(game, leader, 6);
	PlayCinematicLine(game, LeaderActor, 1020);
	Animate(game, leader, 95);
	PlayCinematicLine(game, LeaderActor, 1025);

	game->UnitPlayAnimationOnce(trollId, 35, 2);
	Animate(game, leader, 6);
	unsigned int length = PlayTimedLine(game, LeaderActor, 1030);
	// The two waits surround a change of animation: for a line of 5000 ms the leader changes
	// gesture after 4 seconds and the line ends 1 second later.
	WaitPartOfLine(game, length, 80);
	Animate(game, leader, 95);
	WaitPartOfLine(game, length, 20);
	game->WaitSystemTime(0.5f);

	SpeakerRight(game, GruntActor, grunt);
	CameraTo(game, "CWP_OPEN_CIN_SHOT_4");
	game->UnitPlayAnimationOnce(grunt, 35, 0);
	game->UnitFaceUnit(grunt, leader, true);
	Animate(game, grunt, 6);
	length = PlayTimedLine(game, GruntActor, 1000);
	WaitPartOfLine(game, length, 60);
	Animate(game, grunt, 6);
	WaitPartOfLine(game, length, 40);

	Animate(game, grunt, 6);
	PlayCinematicLine(game, GruntActor, 1010);
	Animate(game, grunt, 66);
	PlayCinematicLine(game, GruntActor, 1020);

	// The leader speaks; half-way through his line the grunt is cut down.
	SpeakerLeft(game, LeaderActor, leader);
	Animate(game, leader, 7);
	length = PlayTimedLine(game, LeaderActor, 1040, 6000);
	// Milliseconds to seconds, then halved: 6000 ms gives 3 seconds before the attack and 3.5
	// after it, with the extra half second added below.
	const float half = float(length) * 0.001f * 0.5f;
	game->WaitSystemTime(half);
	// The two are put on separate players, the grunt is brought down to 1 health, and only then is
	// global unit damage enabled. It is turned off again after the second half of the line, so
	// damage is limited to this stretch of the scene.
	game->UnitChangePlayer(leader, LeaderCinematicPlayer);
	game->UnitChangePlayer(grunt, GruntCinematicPlayer);
	game->UnitStandGround(grunt, false, false);
	game->UnitSetHealth(grunt, 1);
	game->UnitEnableGlobalUnitDamage(true);
	for (int i = 0; i < 3; ++i)
		game->SoundPlaySpeechFXEvent(Enum_SpeechFXEventTypeType(3), Enum_UnitType(22), true, -1.0f);
	game->WaitSystemTime(half + 0.5f);
	game->UnitEnableGlobalUnitDamage(false);

	CameraTo(game, "CWP_OPEN_CIN_SHOT_1");
	game->UnitMoveWaypoint(wraithKingId, Waypoint(WpVrhKingGo), false, false, false, true);
	Animate(game, leader, 6);
	game->DialoguePlayLine(LeaderActor, 1050, true, 2000, ScriptIdNone, -1, -1, true);
	game->WaitGameTime(2.0f);

	SpeakerRight(game, KingActor, wraithKingId);
	Animate(game, wraithKingId, 7);
	PlayCinematicLine(game, KingActor, 1300);

	SpeakerLeft(game, LeaderActor, leader);
	Animate(game, leader, 6);
	PlayCinematicLine(game, LeaderActor, 1060);
	Animate(game, leader, 99);
	// Not waited for, so the cinematic goes on to close 1 second of game time after the line
	// starts.
	PlayTimedLine(game, LeaderActor, 1070);
	game->WaitGameTime(1.0f);

	// Ends the truce PlayOpeningScene set before the scene, in both directions. Left in place, it
	// would keep the two sides neutral when play begins.
	game->SetPlayerNeutralOff(HumanPlayer, EnemyBasePlayer);
	game->SetPlayerNeutralOff(EnemyBasePlayer, HumanPlayer);
	game->CinematicEnd(1.0f);
}

// Called after the opening, so that nothing in the scene can set off a trigger. Deaths in
// skirmishes 3 to 6 are not registered here because those units do not exist yet.
void RegisterMissionTriggers(BattleScriptInterface* game)
{
	game->RegisterObjectDestroyed(roadblock1Id);
	game->RegisterObjectDestroyed(roadblock2Id);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpBarricadeArchersAttack), 12);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpSkirm1Start), 17);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpSkirm2Start), 17);
	for (unsigned int unit : skirmish1ArvenorIds)
		game->RegisterUnitKilled(unit);
	for (unsigned int unit : skirmish2ArvenorIds)
		game->RegisterUnitKilled(unit);
	for (WaypointSlot start : {WpSkirm3Start, WpSkirm4Start, WpSkirm5Start, WpSkirm6Start})
		game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(start), 17);
	// These two registrations lead to the mission's endings: the first to victory through
	// OnAllBuildingsDead, the second to defeat in Event.
	game->RegisterAllBuildingsDead(EnemyBasePlayer);
	game->RegisterEverythingDead(HumanPlayer);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpRandomPatrol1), 10);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpArchersHaven), 5);
	game->RegisterPlayerGainedPlaceOfPowerAtObject(HumanPlayer, orcMaskId);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpRandomPatrol1Spawn), 30);
	RegisterBattleGearHints(game, BattleGearMasterOrder, BattleGearMasterOrderCount);
}

// These must match the names in the world exactly, including the mix of spaces and underscores.
// The troll and the grunt are in the cast and also get animations of their own during the
// cinematic.
constexpr unsigned int OpeningCastCount = 12;
const char* const OpeningCast[OpeningCastCount] = {"UNIT_TROLL_1", "Orc Slasher 7", "ORC_SLASHER_2", "Orc Slasher 4",
	"UNIT_ORC_GRUNT_1", "Orc Slasher 6", "ORC_SLASHER_3", "Orc Bowman 1", "Orc Bowman 0", "Orc Bowman 11",
	"Orc Bowman 2", "Orc Bowman 5"};

// Order matters throughout: truce, idle loops, cinematic, clean-up, objectives, then triggers and
// timers, so that play starts with nothing of the scene left over.
void PlayOpeningScene(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	game->SetPlayerNeutralOn(HumanPlayer, EnemyBasePlayer);
	game->SetPlayerNeutralOn(EnemyBasePlayer, HumanPlayer);

	unsigned int cast[OpeningCastCount];
	for (unsigned int i = 0; i < OpeningCastCount; ++i)
	{
		cast[i] = ScriptIdNone;
		LookUp(game, OpeningCast[i], cast[i]);
	}
	for (unsigned int unit : cast)
		game->UnitPlayAnimationLooped(unit, 35, 0);
	PlayOpeningCinematic(game);
	// A single play of the same animation replaces the loop started before the cinematic. The
	// grunt is still among the cast here, which is why he is deleted only afterwards.
	for (unsigned int unit : cast)
		game->UnitPlayAnimationOnce(unit, 35, 0);

	game->UnitAddToGlobalHeroPortrait(wraithKingId);
	game->EnableShroud(true);
	game->UnitDelete(orcGruntId);
	game->GameCameraScrollToWayPoint(Waypoint(WpGameCamera), 0.0f);

	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveBase), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveBase), Enum_InterfaceTextIDType(808));
	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveHaven), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveHaven), Enum_InterfaceTextIDType(810));
	game->SetObjectiveType(Enum_InterfaceTextIDType(ObjectiveBase), Enum_PointOfInterestType(0));
	game->SetObjectiveWaypoint(Enum_InterfaceTextIDType(ObjectiveBase), Waypoint(WpObjBase));

	// The leader was moved to a cinematic player when the grunt was cut down; without this the
	// human player would start without him.
	game->UnitChangePlayer(orcLeaderId, HumanPlayer);
	game->CinematicFadeInAfterCinematic(1.0f);
	RegisterMissionTriggers(game);
	// This timer sends nobody: it only arms the harasser timer. The first harassers therefore come
	// 30 plus 90 to 180 later, that is 120 to 210 after the opening.
	game->RegisterCountdownGameTimer(TimerFirstHarassers, 30.0f);
	pendingObjective = ObjectiveBase;
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
}

// --- The ending -----------------------------------------------------------------------------

void PlayEndingCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicAddToPlaylist(70);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, "CWP_END_CIN_SHOT_1A");
	// Clears the field before the two speakers are created, as they would otherwise be deleted
	// too. It also takes the human player's units, which is one reason defeatBlocked has to be set
	// beforehand.
	game->DeleteAllUnits();

	// Grath speaks for the leader's actor, Murgash for his own.
	unsigned int grath = ScriptIdNone;
	unsigned int murgash = ScriptIdNone;
	Create(game, TypeOrcLeader, HumanPlayer, grath, WpGrathSpawn);
	Create(game, TypeOrcLeader, AlliedOrcPlayer, murgash, WpMurgashSpawn);
	game->CinematicBegin(1.0f, true);
	game->UnitMoveWaypoint(grath, Waypoint(WpGrathGo), false, false, false, true);
	game->UnitMoveWaypoint(murgash, Waypoint(WpMurgashGo), false, false, false, true);
	game->WaitGameTime(2.5f);

	ShowLeft(game, LeaderActor, grath);
	PlayCinematicLine(game, LeaderActor, 1310);
	PlayCinematicLine(game, LeaderActor, 1320);

	SpeakerRight(game, MurgashActor, murgash);
	Animate(game, murgash, 95);
	PlayCinematicLine(game, MurgashActor, 1000);
	Animate(game, murgash, 7);
	PlayCinematicLine(game, MurgashActor, 1020);

	SpeakerLeft(game, LeaderActor, grath);
	Animate(game, grath, 66);
	PlayCinematicLine(game, LeaderActor, 1330);

	SpeakerRight(game, MurgashActor, murgash);
	Animate(game, murgash, 95);
	PlayCinematicLine(game, MurgashActor, 1030);
	Animate(game, murgash, 7);
	PlayCinematicLine(game, MurgashActor, 1040);

	SpeakerLeft(game, LeaderActor, grath);
	PlayCinematicLine(game, LeaderActor, 1340);
	PlayCinematicLine(game, LeaderActor, 1350);
	Animate(game, grath, 95);
	PlayCinematicLine(game, LeaderActor, 1360);
	Animate(game, grath, 7);
	PlayCinematicLine(game, LeaderActor, 1370);

	SpeakerRight(game, MurgashActor, murgash);
	Animate(game, murgash, 95);
	game->DialoguePlayLine(MurgashActor, 1050, true, 2000, ScriptIdNone, -1, -1, true);
	HideRight(game);

	// Both leave for the same waypoint, the second one second behind the first.
	game->UnitMoveWaypoint(grath, Waypoint(WpBreakthruOrc1), true, false, false, true);
	game->WaitGameTime(1.0f);
	game->UnitMoveWaypoint(murgash, Waypoint(WpBreakthruOrc1), true, false, false, true);
	game->WaitGameTime(2.0f);
	game->CinematicEnd(1.0f);
}

void OnAllBuildingsDead(BattleScriptInterface* game, unsigned int player)
{
	// TakeMissionEnding is asked last, so the ending is claimed only for the right player and only
	// while no victory has begun.
	if (player != EnemyBasePlayer || defeatBlocked || !TakeMissionEnding())
		return;
	// Set before the first wait below, so that an event arriving while the ending plays finds
	// defeat already ruled out.
	defeatBlocked = 1;
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveBase));
	game->RemoveMinimapMarker(Waypoint(WpObjBase), Enum_PointOfInterestType(0));
	game->WaitGameTime(2.0f);
	game->CinematicFadeOutBeforeCinematic(1.0f);
	PlayEndingCinematic(game);
	game->CinematicEndGame(true);
}

// Timers that form a chain are re-armed by the code they start; leaving out the re-arm is how a
// chain ends.
void OnCountdownGameTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	case TimerOpening:
		PlayOpeningScene(game);
		break;
	case TimerFirstHarassers:
		ArmHarassTimerOne(game);
		break;
	case TimerHarassersOne:
		// Once roadblock 1 is down the first harassers stop for good.
		if (!roadblock1Down)
		{
			SendHarassersOne(game);
			ArmHarassTimerOne(game);
		}
		break;
	case TimerHarassersThree:
		// Tested when the timer fires, so a party already on its way is not called back when the
		// player reaches the point.
		if (!harasserPointReached)
		{
			SendHarassersThree(game);
			ArmHarassTimerThree(game);
		}
		break;
	case TimerSkirmish4Reinforcements:
		SendReinforcements(game, skirmish4ReinforcementIds, 2, WpSkirm4Start);
		break;
	case TimerSkirmish6Reinforcements:
		SendReinforcements(game, skirmish6ReinforcementIds, 3, WpSkirm6Start);
		break;
	case TimerResume:
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	case TimerMaskGuard:
		SendMaskGuard(game);
		break;
	case TimerRestore:
		// Registered by Load alone, to start the playing music again in a loaded game.
		RestartMissionMusic(game, PlayingMusic);
		break;
	default:
		break;
	}
}

// One list serves both saving and loading, and its order and field sizes are the layout of the
// block. Moving, adding or resizing a field changes where every later one is read, so older saves
// would no longer match.
void SaveOrLoadFields(auto& block)
{
	block.Array(cinematicSoundLevels.level);
	block.Array(reservedWords);
	block.Value(orcLeaderId);
	block.Value(orcGruntId);
	block.Array(barricadeArcherIds);
	block.Array(barricadeArvenorIds);
	block.Array(skirmish1ArvenorIds);
	block.Array(skirmish1OrcIds);
	block.Array(skirmish2ArvenorIds);
	block.Array(skirmish2OrcIds);
	block.Value(trollId);
	block.Array(skirmish3OrcIds);
	block.Array(skirmish3ArvenorIds);
	block.Array(skirmish4OrcIds);
	block.Array(skirmish4ArvenorIds);
	block.Array(skirmish4ReinforcementIds);
	block.Array(skirmish5OrcIds);
	block.Array(skirmish5ArvenorIds);
	block.Array(skirmish6OrcIds);
	block.Array(skirmish6ArvenorIds);
	block.Array(skirmish6ReinforcementIds);
	block.Value(roadblock1Id);
	block.Value(roadblock1Down);
	block.Value(roadblock2Id);
	block.Value(roadblock3Id);
	block.Array(reservedBytes);
	// The block stores the last two reserved bytes a second time; they read back into the same.
	block.Value(reservedBytes[2]);
	block.Value(reservedBytes[3]);
	block.Array(skirmish3Down);
	block.Array(skirmish4Down);
	block.Array(skirmish5Down);
	block.Array(skirmish6Down);
	block.Value(skirmish1Left);
	block.Value(skirmish2Left);
	block.Value(wraithKingId);
	block.Value(orcSlasher2Id);
	block.Value(orcSlasher3Id);
	block.Value(defeatBlocked);
	block.Value(harasserPointReached);
	block.Value(orcMaskId);
	block.Value(patrolSpawnReached);
	block.Value(maskRetaken);
	block.Value(maskGuardSent);
	block.Value(pendingObjective);
}

} // namespace

// The steps depend on each other: state is reset before ids are looked up, and names are resolved
// before anything uses them. The opening is not played here but left to the start timer.
void Setup(BattleScriptInterface* game)
{
	// The script decides the end itself, through the events for dead buildings and for everything
	// dead.
	game->EnableCheckForEndGame(false);
	Garrisons garrisons;
	ResolveGarrisons(game, garrisons);
	ResetMissionState();
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	ResolveObjectIds(game);
	game->SetAllianceOn(HumanPlayer, AlliedOrcPlayer);
	game->SetAllianceOn(AlliedOrcPlayer, HumanPlayer);
	game->ShareLOS(AlliedOrcPlayer, HumanPlayer, false);
	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	game->ResourceSetFood(HumanPlayer, 350);
	game->ResourceSetOre(HumanPlayer, 350);
	game->SetRoadblockPassability(1, false);
	game->SetRoadblockPassability(2, false);
	game->EnableSky();
	game->SetSkyTexture(2514, 2515);
	// The enemy base stays passive until roadblock 2 falls and WakeEnemyBase runs; the light army
	// may fight from the start.
	SwitchPlayerAI(game, EnemyBasePlayer, false);
	SwitchPlayerAI(game, LightArmyPlayer, true);
	SwitchPlayerAI(game, SkirmishEnemyPlayer, false);
	game->SetAllianceOn(EnemyBasePlayer, SkirmishEnemyPlayer);
	game->SetAllianceOn(SkirmishEnemyPlayer, EnemyBasePlayer);
	game->SetAllianceOn(LightArmyPlayer, SkirmishEnemyPlayer);
	game->SetAllianceOn(SkirmishEnemyPlayer, LightArmyPlayer);
	// Alliance and neutrality are separate settings, each with a direction, so making the skirmish
	// enemy hostile to two players takes four calls for each.
	for (unsigned int other : {AlliedOrcPlayer, HumanPlayer})
	{
		game->SetAllianceOff(SkirmishEnemyPlayer, other);
		game->SetAllianceOff(other, SkirmishEnemyPlayer);
		game->SetPlayerNeutralOff(SkirmishEnemyPlayer, other);
		game->SetPlayerNeutralOff(other, SkirmishEnemyPlayer);
	}
	// StartTimer is the value of TimerOpening, so this is what brings on the opening scene.
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->PlayerSetNameAsProfileName(HumanPlayer);
	game->PlayerSetName(EnemyBasePlayer, Enum_InterfaceTextIDType(1105));
	game->PlayerSetName(AlliedOrcPlayer, Enum_InterfaceTextIDType(1106));
	game->PlayerContributeScoreToAnotherPlayer(LightArmyPlayer, EnemyBasePlayer);
	game->PlayerContributeScoreToAnotherPlayer(SkirmishEnemyPlayer, EnemyBasePlayer);
	for (unsigned int player : {3u, 5u, 6u})
		game->PlayerOmitPlayerFromScoreReport(player);
	// Ranger 1 goes into tower 1; the other three units go into tower 3.
	game->UnitGarrisonBuilding(garrisons.ranger1, garrisons.tower1, false, false);
	game->UnitGarrisonBuilding(garrisons.ranger2, garrisons.tower3, false, false);
	game->UnitGarrisonBuilding(garrisons.arvenor1, garrisons.tower3, false, false);
	game->UnitGarrisonBuilding(garrisons.arvenor2, garrisons.tower3, false, false);
}

// The meaning of p1 and p2 depends on the event: p1 is a timer, unit, object or player, and p2 is
// used for the waypoint, the place of power's object or the battle gear.
void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		OnCountdownGameTimer(game, p1);
		break;
	case BSE_COUNTDOWN_SYSTEM_TIMER:
		// The second half of FreeSkirmish1's dialogue, timed to begin just after the first line
		// ends.
		if (p1 == TimerSkirmish1Line)
			game->DialoguePlayLine(LeaderActor, 1110, false, 8000, ScriptIdNone, -1, -1, true);
		break;
	case BSE_UNIT_KILLED:
		OnUnitKilled(game, p1);
		break;
	case BSE_ALL_BUILDINGS_DEAD:
		OnAllBuildingsDead(game, p1);
		break;
	case BSE_EVERYTHING_DEAD:
		// The flag keeps the ending's DeleteAllUnits, or a late loss during the victory, from
		// turning into a defeat.
		if (p1 == HumanPlayer && defeatBlocked == 0)
			MissionDefeat(game, NarratorActor, 1210);
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		OnPlayerNearWaypoint(game, p1, p2);
		break;
	case BSE_OBJECT_DESTROYED:
		OnObjectDestroyed(game, p1);
		break;
	case BSE_PLAYER_GAINED_PLACE_OF_POWER_AT_OBJECT:
		OnPlaceOfPowerGained(game, p1, p2);
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		if (p1 == HumanPlayer)
			game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	default:
		break;
	}
}

// Takes the same field list as Load below, which keeps the two in step.
MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	// A failed read returns before anything is looked up or registered.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	// What follows is what the block does not hold: waypoint ids, dialogue actors, the disabled
	// types and the mission declaration. Unit and object ids came with the block, so
	// ResolveObjectIds must not run here; it would also give its orders and change skirmish 2's
	// side again.
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
