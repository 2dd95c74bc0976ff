// Light-side mission 7: the bridge of Caldrun, held by the enemy, must be brought down. Halvard
// meets an injured ranger and beats off a goblin rush; barricades bar the way, and breaking the
// second one reveals the orc camp, the trapped archers and the enemy bowmen. At the hurler point
// a cinematic shows the bridge's four supports, which from then on only unit type 39 can destroy;
// the first one down stops every enemy generator, the fourth brings the finale and the victory.
// Halvard's death before the bridge falls, or the loss of every building, loses. Two developer
// keys jump between four prepared sections of the mission.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_Color.h"
#include "L_FixedString.h"
#include "L_String.h"

#include <cstdint>
#include <initializer_list>

namespace
{

// Passed to DeclareCampaignMission by both Setup and Load, so a loaded game is declared in the
// same way as a fresh one.
constexpr int MissionType = 0;
// Actor numbers pick a speaker for dialogue and portraits and are separate from unit types: 39 is
// the archers' actor here, while unit type 39 is TypeBuilder.
constexpr unsigned int HalvardActor = 11;
constexpr unsigned int DavethActor = 12;
constexpr unsigned int RangerActor = 15;
constexpr unsigned int ArcherActor = 39;
constexpr unsigned int NarratorActor = 23;
constexpr int PlayingMusic = 3;

// Player 0, written as a plain 0 throughout, is the human side. These two are scripted opponents
// whose AI is switched off in Setup.
constexpr unsigned int GoblinPlayer = 1;
constexpr unsigned int EnemyPlayer = 2;
// The trapped archers belong to two players so that each group can be handed over on its own with
// a single ConvertPlayer call.
constexpr unsigned int ArcherPlayerA = 4; // elfUnit 0-3
constexpr unsigned int ArcherPlayerB = 5; // elfUnit 4-7

// Game timers (event 0) and system timers (event 1) share one numbering.
enum TimerId : unsigned int
{
	// OnTimer answers both kinds of timer event through one switch and sees just the number, so a
	// game timer and a system timer must not share a value.
	TimerOpening = StartTimer,
	TimerIdle = 1, // armed with the mission's triggers; nothing answers it
	// Each party timer arms itself again when it fires, so the parties come at 250, 500, 750 s and
	// at 399, 798 s of game time.
	TimerAttackPartyA = 2,
	TimerAttackPartyB = 3,
	TimerArchersBFirstLine = 4, // system
	TimerArchersAFirstLine = 5, // system
	// Shared by the opening and the hurler scene; pendingObjective tells the handler which
	// objective to carry on with.
	TimerResume = 6,
	TimerBombardSecondLine = 7,
	TimerArchersASecondLine = 8, // system
	TimerArchersBSecondLine = 9, // system
	// Armed by Load and by nothing else.
	TimerRestore = 10,
	TimerGearHint = 11,
	TimerFirstUnitHint = 12,
	TimerSecondUnitHint = 13,
	TimerArchersObjective = 14, // system
};

// The data tables further down write these as bare numbers, so a changed value must be followed
// there too: 21 in the generator table is TypeOrcBowman.
enum UnitType : unsigned int
{
	TypeBuilder = 39,
	TypeHalvard = 13,
	TypeDaveth = 54,
	TypeSwordsman = 7,
	TypeArcher = 48,
	TypeRanger = 47,
	TypeGoblin = 49,
	TypeOrcBowman = 21,
	TypeOrcSlasher = 22,
	TypeGorechopper = 28,
	TypeHurler = 29,
	TypeGrathKai = 57,
	TypeTrappedArcher = 75,
};

// The world's script waypoints, one slot each, looked up in this order.
enum WaypointSlot : unsigned int
{
	// A name ending in 0 often starts a run, and the next enumerator skips the run's length.
	// WpDrop0 is 5 and has five points, so WpDaveth is 10 and WpDrop0 + 4 is the last drop point.
	// Lengthening a run means changing the offset after it and the list of names together.
	WpHalvard,
	WpHalvardArrive,
	WpHalvardArrive00,
	WpHalvardArrive01,
	WpEvilDrop,
	WpDrop0,
	WpDaveth = WpDrop0 + 5,
	WpRanger0,
	// The order 1, 2, 0 is that of the names in WaypointNames. Sorting it here alone would swap
	// the targets.
	WpBombard1 = WpRanger0 + 3,
	WpBombard2,
	WpBombard0,
	WpInjuredRanger,
	WpInjuredRangerArrive,
	WpInjuredRangerArrive00,
	WpArvenor0,
	WpTirsham0 = WpArvenor0 + 4,
	WpGrathKai = WpTirsham0 + 3,
	WpGorechopper,
	WpOrcSlasher0,
	WpOrcBowman0 = WpOrcSlasher0 + 5,
	WpGoblin0 = WpOrcBowman0 + 3,
	WpHurlerCinema = WpGoblin0 + 8,
	WpCin01,
	WpCin02,
	WpCinRally,
	WpHurlerArrive0,
	WpHurler0 = WpHurlerArrive0 + 6,
	WpPatrol0 = WpHurler0 + 6,
	WpSpawn0 = WpPatrol0 + 3,
	WpDefend0 = WpSpawn0 + 5,
	WpElfRescue = WpDefend0 + 8,
	WpElfRescue1,
	WpElf0,
	WpWarning = WpElf0 + 8,
	WpOrcBow0,
	WpOrcBomb1 = WpOrcBow0 + 6,
	WpOrcBomb2,
	WpBombard3,
	WpBombard4,
	WpBombard5,
	WpBlock1_0,
	WpBlock2_0 = WpBlock1_0 + 5,
	WpBlock3_0 = WpBlock2_0 + 5,
	WpBlock4_0 = WpBlock3_0 + 4,
	WpArmy0 = WpBlock4_0 + 3,
	WpKeep01 = WpArmy0 + 4,
	WpWell00,
	WpCamp03,
	WpKeep00,
	WpCamp00,
	WpCamp01,
	WpBarracks00,
	WpBarracks01,
	WpBarracks02,
	WpGobHovel00,
	WpWarpost00,
	WpWarpost01,
	WpWarpost02,
	WpAswordsBlow,
	WpHalvardBlow,
	WpArmyBlow,
	WpCinWorker00,
	WpCinWorker01,
	WaypointCount
};
// Guards the enumerators' arithmetic, not the strings: too many names fail to compile, but too few
// still compile and leave null pointers in the last entries of WaypointNames.
static_assert(WaypointCount == 138, "the table holds 138 slots");

// Position is the one link between a name and its slot, so a name put in the wrong place shifts
// every slot after it without an error.
const char* const WaypointNames[WaypointCount] = {"WP_HALVARD", "WP_HALVARD_ARRIVE", "WP_HALVARD_ARRIVE_00",
	"WP_HALVARD_ARRIVE_01", "WP_EVIL_DROP", "WP_DROP_00", "WP_DROP_01", "WP_DROP_02", "WP_DROP_03", "WP_DROP_04",
	"WP_DAVETH", "WP_RANGER_00", "WP_RANGER_01", "WP_RANGER_02", "WP_BOMBARD_01", "WP_BOMBARD_02", "WP_BOMBARD_00",
	"WP_INJURED_RANGER", "WP_INJURED_RANGER_ARRIVE", "WP_INJURED_RANGER_ARRIVE_00", "WP_ARVENOR_00", "WP_ARVENOR_01",
	"WP_ARVENOR_02", "WP_ARVENOR_03", "WP_TIRSHAM_00", "WP_TIRSHAM_01", "WP_TIRSHAM_02", "WP_GRATH_KAI",
	"WP_GORECHOPPER_00", "WP_ORC_SLASHER_00", "WP_ORC_SLASHER_01", "WP_ORC_SLASHER_02", "WP_ORC_SLASHER_03",
	"WP_ORC_SLASHER_04", "WP_ORC_BOWMAN_00", "WP_ORC_BOWMAN_01", "WP_ORC_BOWMAN_02", "WP_GOBLIN_00", "WP_GOBLIN_01",
	"WP_GOBLIN_02", "WP_GOBLIN_03", "WP_GOBLIN_04", "WP_GOBLIN_05", "WP_GOBLIN_06", "WP_GOBLIN_07", "WP_HURLER_CINEMA",
	"WP_CIN_01", "WP_CIN_02", "WP_CIN_RALLY", "WP_HURLER_ARRIVE_00", "WP_HURLER_ARRIVE_01", "WP_HURLER_ARRIVE_02",
	"WP_HURLER_ARRIVE_03", "WP_HURLER_ARRIVE_04", "WP_HURLER_ARRIVE_05", "WP_HURLER_00", "WP_HURLER_01",
	"WP_HURLER_02", "WP_HURLER_03", "WP_HURLER_04", "WP_HURLER_05", "WP_PATROL_00", "WP_PATROL_01", "WP_PATROL_02",
	"WP_SPAWN_00", "WP_SPAWN_01", "WP_SPAWN_02", "WP_SPAWN_03", "WP_SPAWN_04", "WP_DEFEND_00", "WP_DEFEND_01",
	"WP_DEFEND_02", "WP_DEFEND_03", "WP_DEFEND_04", "WP_DEFEND_05", "WP_DEFEND_06", "WP_DEFEND_07", "WP_ELF_RESCUE",
	"WP_ELF_RESCUE1", "WP_ELF_00", "WP_ELF_01", "WP_ELF_02", "WP_ELF_03", "WP_ELF_04", "WP_ELF_05", "WP_ELF_06",
	"WP_ELF_07", "WP_WARNING", "WP_OBOW_0", "WP_OBOW_1", "WP_OBOW_2", "WP_OBOW_3", "WP_OBOW_4", "WP_OBOW_5",
	"WP_ORCB_BOMB1", "WP_ORCB_BOMB2", "WP_BOMBARD_03", "WP_BOMBARD_04", "WP_BOMBARD_05", "WP_ORC_BLOCK1_00",
	"WP_ORC_BLOCK1_01", "WP_ORC_BLOCK1_02", "WP_ORC_BLOCK1_03", "WP_ORC_BLOCK1_04", "WP_ORC_BLOCK2_00",
	"WP_ORC_BLOCK2_01", "WP_ORC_BLOCK2_02", "WP_ORC_BLOCK2_03", "WP_ORC_BLOCK2_04", "WP_ORC_BLOCK3_00",
	"WP_ORC_BLOCK3_01", "WP_ORC_BLOCK3_02", "WP_ORC_BLOCK3_03", "WP_ORC_BLOCK4_00", "WP_ORC_BLOCK4_01",
	"WP_ORC_BLOCK4_02", "WP_ARMY_00", "WP_ARMY_01", "WP_ARMY_02", "WP_ARMY_03", "WP_KEEP_01", "WP_WELL_00",
	"WP_CAMP_03", "WP_KEEP_00", "WP_CAMP_00", "WP_CAMP_01", "WP_BARRACKS_00", "WP_BARRACKS_01", "WP_BARRACKS_02",
	"WP_GOBHOVEL_00", "WP_WARPOST_00", "WP_WARPOST_01", "WP_WARPOST_02", "WP_ASWORDS_BLOW", "WP_HALVARD_BLOW",
	"WP_ARMY_BLOW", "WP_CIN_WORKER_00", "WP_CIN_WORKER_01"};
// Filled by ResolveWaypointTable in Setup and again in Load, which is why it is not among the
// saved fields. Nothing may call Waypoint before that.
unsigned int waypointTable[WaypointCount];

const unsigned int DialogueActors[] = {HalvardActor, DavethActor, RangerActor, ArcherActor, NarratorActor};

// Used by the hurler cinematic; the opening and the finale call PrepareCinematicSound without
// settings of their own.
constexpr CinematicSoundSettings HurlerSound = {3.0f, 0.6f, 0.3f, 0.6f, 1.0f, 0.6f, 1.0f};
const L_Color White(1.0f, 1.0f, 1.0f);

// Objectives are known by the text id of their title: the same number adds the objective, sets its
// description and marks it complete.
constexpr unsigned int ObjectiveMain = 756;
constexpr unsigned int ObjectiveSupports = 986;
constexpr unsigned int ObjectiveArchers = 988;

constexpr unsigned int SupportCount = 4;
constexpr unsigned int BarricadeCount = 9;
// Nine of the eleven slots are used. The array keeps its full length because it is saved whole.
constexpr unsigned int GeneratorSlotCount = 11;
constexpr unsigned int HurlerCount = 6;
constexpr unsigned int ArcherCount = 8;
constexpr unsigned int ArchersPerGroup = 4;
// The opening's gathered army: ten made, then four looked up by one name.
constexpr unsigned int RalliedCount = 14;
constexpr unsigned int CinematicExtraCount = 7;

// MissionState, in the order Save writes it.
CinematicSoundLevels cinematicSoundLevels;
// The fields from here on are written and read as raw values in SaveOrLoadFields, so a changed
// type or array length changes the layout of a saved game.
unsigned int currentSection; // developer-key section, 1 to 4 once a key was used
// The count decides when the generators stop; the ending looks at the supportDown flags instead.
// Both are updated together in OnObjectDestroyed.
unsigned int supportsDestroyed;
// The 5 and the 4 in these two names are player numbers: this one stands for elfUnit 4 to 7, the
// next for elfUnit 0 to 3.
uint8_t elfGroup5Freed;
uint8_t elfGroup4Freed;
uint8_t supportDown[SupportCount];
// Becomes 1 when the leader's health climbs back above 60 %, not when the retreat begins.
uint8_t grathKaiRetreated;
uint8_t grathKaiDown; // read by nothing
// Given a new id whenever Halvard is made: in the opening, in a developer section and for the last
// lines of the finale. A copy kept elsewhere would go stale.
unsigned int halvardUnit;
unsigned int davethUnit;
unsigned int hurlerUnit[HurlerCount];
unsigned int spare[2]; // saved and loaded, used by nothing
unsigned int grathKaiUnit;
// The object ids from here to the barricades are looked up by name in Setup. Load does not look
// them up again and relies on the saved values.
unsigned int bridgeObject;
unsigned int supportObject[SupportCount];
unsigned int barricadeObject[BarricadeCount];
unsigned int generatorSlot[GeneratorSlotCount]; // slots 2 and 6 are never filled
// Set just before TimerResume is armed and read when it fires. It is saved, so a game saved
// between the two still resumes with the right objective.
unsigned int pendingObjective = ScriptIdNone;
unsigned int elfUnit[ArcherCount];

// Turns a slot into the engine's waypoint id. Events carry ids, so handlers compare them with
// Waypoint(slot) and not with the slot itself.
unsigned int Waypoint(unsigned int slot)
{
	return waypointTable[slot];
}

Enum_InterfaceTextIDType Text(unsigned int id)
{
	return Enum_InterfaceTextIDType(id);
}

// The delay "after a line": its length, and 0.4 s more.
float AfterLine(unsigned int lengthMs)
{
	// A line of 2000 ms gives 2.4 s, one of 7000 ms gives 7.4 s.
	return float(lengthMs) * 0.001f + 0.4f;
}

// Takes a slot, not an id: passing the result of Waypoint would index the table a second time.
void Move(BattleScriptInterface* game, unsigned int unit, unsigned int slot, bool a, bool b, bool c, bool d)
{
	game->UnitMoveWaypoint(unit, Waypoint(slot), a, b, c, d);
}

void CameraTo(BattleScriptInterface* game, const char* camera, float seconds = 0.0f)
{
	game->CameraMoveToCamWaypoint(L_String(camera), seconds, true, true);
}

// A line that does not wait for itself.
unsigned int PlayLine(BattleScriptInterface* game, unsigned int actor, unsigned int line, unsigned int lengthMs)
{
	// Callers time what follows by the returned length, not by the one they pass in; the last
	// defeat line passes 0 and still waits for the length it gets back.
	return game->DialoguePlayLine(actor, line, false, lengthMs, ScriptIdNone, -1, -1, true);
}

void ShowPortrait(BattleScriptInterface* game, unsigned int actor, unsigned int unit)
{
	ShowLeftPortrait(game, actor, unit, 250, 500);
}
void HidePortrait(BattleScriptInterface* game)
{
	HideLeftPortrait(game, 500, 500);
}

// Takes the array by reference, so the length is deduced and a plain pointer does not compile. T
// is deduced from both arguments and must agree, hence uint8_t(0) for the byte arrays.
template <typename T, unsigned int N>
void Fill(T (&fields)[N], T value)
{
	for (T& field : fields)
		field = value;
}

// Besides triggering the finale, this makes OnUnitKilled ignore Halvard's death once the bridge is
// lost to the enemy.
bool AllSupportsDown()
{
	for (uint8_t down : supportDown)
	{
		if (!down)
			return false;
	}
	return true;
}

// Unit ids are left alone, since the calls that create the units write them; object ids are filled
// by ResolveObjectIds.
void ResetMissionState()
{
	currentSection = 0;
	supportsDestroyed = 0;
	elfGroup5Freed = 0;
	elfGroup4Freed = 0;
	Fill(supportDown, uint8_t(0));
	grathKaiRetreated = 0;
	grathKaiDown = 0;
	// Slots that never get a generator must hold ScriptIdNone and not 0, because
	// StopUnitGenerators tells them apart by that value.
	Fill(generatorSlot, ScriptIdNone);
	pendingObjective = ScriptIdNone;
}

// Runs from both Setup and Load, so a type added here is locked in a loaded game as well.
void LockUnavailableTypes(BattleScriptInterface* game)
{
	// Type 75 is TypeTrappedArcher: the lock does not keep the script from creating those archers
	// itself in CreateTrappedElves.
	for (unsigned int type : {14u, 75u, 12u, 15u, 16u})
		game->UnitSetTypeEnabled(type, false);
	for (int building : {22, 19, 17})
		game->EnableBuildingTypeGood(building, false);
	for (int technique : {18, 6, 17, 11, 12, 32, 22})
		game->EnableTechnique(Enum_TechniqueType(technique), false);
	// Unit 12 is also among the disabled types above; here it is taken off the lists of three
	// building types.
	for (unsigned int building : {13u, 29u, 30u})
		game->BuildingRemoveUnit(building, 12);
	// Type 54 is TypeDaveth, added at index 1 to the same three buildings that lost unit 12.
	for (unsigned int building : {13u, 29u, 30u})
		game->BuildingAddUnitToIndex(building, 54, 1);
}

// Must run before ArmMissionEvents, which registers the barricades by these ids.
void ResolveObjectIds(BattleScriptInterface* game)
{
	game->GetObjectID(L_String("BRIDGE"), bridgeObject);
	// The supports are numbered from 1 in the world and the barricades from 0, so supportObject[0]
	// is support 1 while barricadeObject[0] is barricade 0.
	for (unsigned int i = 0; i < SupportCount; ++i)
		game->GetObjectID(NumberedScriptName("BRIDGE_SUPPORT", i + 1), supportObject[i]);
	for (unsigned int i = 0; i < BarricadeCount; ++i)
		game->GetObjectID(NumberedScriptName("BARRICADE", i), barricadeObject[i]);
}

void LoadMissionActors(BattleScriptInterface* game)
{
	// The count is worked out from the array, so a new speaker needs just an entry in
	// DialogueActors.
	LoadDialogueActors(game, DialogueActors, sizeof DialogueActors / sizeof DialogueActors[0]);
}

// Units of a player made where the script wants them; their ids are not kept.
unsigned int MakeUnit(BattleScriptInterface* game, unsigned int type, unsigned int player, unsigned int slot,
	bool last)
{
	// Starts as ScriptIdNone, so that is what the caller gets if UnitCreate leaves the id
	// unwritten.
	unsigned int unit = ScriptIdNone;
	game->UnitCreate(type, player, unit, Waypoint(slot), last);
	return unit;
}

void Bombard(BattleScriptInterface* game, unsigned int unit, unsigned int target, float radius = 10.0f)
{
	game->UnitBombardWaypoint(unit, Waypoint(target), radius, true, false);
}

// Triggers and steps of the running mission.

// The opening's triggers, armed again by every developer section. The goblins' approach to the
// injured ranger is watched but answered by nothing; the battle-gear hints walk the whole order.
void ArmMissionEvents(BattleScriptInterface* game)
{
	// Clearing the events drops whatever is armed here, so the developer sections call this after
	// their clear, never before it.
	game->RegisterPlayerNearWaypoint(GoblinPlayer, Waypoint(WpInjuredRangerArrive), 10);
	game->RegisterCountdownGameTimer(TimerIdle, 10.0f);
	game->RegisterAllBuildingsDead(0);
	// Coming within 7 of this point closes roadblock 10 in OnPlayerNearWaypoint.
	game->RegisterPlayerNearWaypoint(0, Waypoint(WpWarning), 7);
	game->SetMaxUnits(0, 50);
	game->EnableAITraining(GoblinPlayer, false);
	game->EnableAIFighting(GoblinPlayer, false);
	// The bridge supports are missing here on purpose of order: RunHurlerScene registers them once
	// it has limited what can destroy them.
	for (unsigned int barricade : barricadeObject)
		game->RegisterObjectDestroyed(barricade);
	game->RegisterCountdownGameTimer(TimerAttackPartyA, 250.0f);
	game->RegisterCountdownGameTimer(TimerAttackPartyB, 399.0f);
	// The next four watches lead to Halvard's warning, the hurler cinematic and the flashing of
	// barricades 0 and 1, in that order.
	game->RegisterPlayerNearWaypoint(0, Waypoint(WpBombard5), 30);
	game->RegisterPlayerNearWaypoint(0, Waypoint(WpHurlerCinema), 3);
	game->RegisterPlayerNearWaypoint(0, Waypoint(WpBlock2_0 + 1), 7);
	game->RegisterPlayerNearWaypoint(0, Waypoint(WpBlock1_0), 7);
	RegisterBattleGearHints(game, BattleGearMasterOrder, BattleGearMasterOrderCount);
}

// Needs halvardUnit and davethUnit already created, as the camera, the moves and the portraits all
// use them.
void PlayOpeningCinematic(BattleScriptInterface* game, unsigned int ranger)
{
	// The TimerResume handler passes the same cinematicSoundLevels to ResumeAfterCinematic. They
	// are part of the saved state, so the pair still matches if a game is saved in between.
	PrepareCinematicSound(game, cinematicSoundLevels);
	// The opening starts from an empty playlist. The later cinematics add their track to the
	// existing one and call MusicSetPlaylistNext to reach it.
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(77);
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();

	game->CameraEnable();
	game->CameraFollowUnit(halvardUnit, 0.0f);
	game->CinematicBegin(1.0f, true);
	game->WaitGameTime(0.1f);
	game->CameraFollowUnit(halvardUnit, 0.0f);
	game->WaitGameTime(0.1f);

	Move(game, halvardUnit, WpHalvardArrive01, false, false, false, true);
	Move(game, ranger, WpInjuredRangerArrive, true, true, false, true);
	game->UnitFaceUnit(halvardUnit, ranger, true);
	game->UnitFaceUnit(ranger, halvardUnit, true);

	ShowPortrait(game, RangerActor, ranger);
	PlayCinematicLine(game, RangerActor, 1100);
	PlayCinematicLine(game, RangerActor, 1110);
	// Halvard stands on the right while he talks with the ranger and Daveth; in the later scenes
	// he speaks alone and uses the left portrait.
	ShowRightPortrait(game, HalvardActor, halvardUnit, 250, 500);
	HidePortrait(game);
	PlayCinematicLine(game, HalvardActor, 1000);

	Move(game, ranger, WpInjuredRangerArrive00, false, false, false, true);
	game->WaitGameTime(3.0f);
	game->UnitFaceWaypoint(ranger, Waypoint(WpHalvard), true);
	Move(game, halvardUnit, WpHalvardArrive, false, false, false, true);
	game->WaitGameTime(3.0f);
	game->UnitFaceWaypoint(halvardUnit, Waypoint(WpArvenor0 + 2), true);

	for (unsigned int line : {1010u, 1020u, 1030u, 1040u})
		PlayCinematicLine(game, HalvardActor, line);
	Move(game, halvardUnit, WpHalvardArrive00, true, false, true, true);
	game->WaitGameTime(1.5f);
	game->UnitFaceUnit(halvardUnit, davethUnit, true);
	game->UnitFaceUnit(davethUnit, halvardUnit, true);

	game->DialoguePlayLine(HalvardActor, 1050, true, 2000, ScriptIdNone, -1, -1, true);
	game->UnitPlayAnimationOnce(halvardUnit, 99, -1);
	game->WaitSystemTime(0.5f);
	PlayCinematicLine(game, HalvardActor, 1060);

	ShowPortrait(game, DavethActor, davethUnit);
	HideRightPortrait(game, 500, 500);
	PlayCinematicLine(game, DavethActor, 1000);
	PlayCinematicLine(game, DavethActor, 1010);

	ShowRightPortrait(game, HalvardActor, halvardUnit, 250, 500);
	HidePortrait(game);
	game->DialoguePlayLine(HalvardActor, 1070, true, 2000, ScriptIdNone, -1, -1, true);
	game->UnitPlayAnimationOnce(halvardUnit, 99, -1);
	HideRightPortrait(game, 500, 500);
	game->CinematicEnd(1.0f);
}

// Creates the player's side, plays the cinematic and then hands out objectives and hint timers.
// The goblins and orcs come after it returns, in the TimerOpening case.
void RunOpening(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	game->UnitCreate(TypeHalvard, 0, halvardUnit, Waypoint(WpHalvard), false);
	game->UnitFaceWaypoint(halvardUnit, Waypoint(WpHalvardArrive01), true);
	game->UnitCreate(TypeDaveth, 0, davethUnit, Waypoint(WpDaveth), false);
	game->UnitFaceWaypoint(davethUnit, Waypoint(WpHalvard), true);
	game->GameCameraMoveToUnit(halvardUnit);
	// Without this registration Halvard's death raises no event and the defeat in LoseHalvard
	// cannot happen.
	game->RegisterUnitKilled(halvardUnit);

	// Belongs to player 0 and is not deleted after the cinematic, so the injured ranger stays with
	// the player's army.
	const unsigned int ranger = MakeUnit(game, TypeRanger, 0, WpInjuredRanger, false);

	// Four swordsmen, three archers and three rangers fill entries 0 to 9; the named archer fills
	// entries 10 to 13.
	unsigned int rallied[RalliedCount];
	// An entry whose lookup writes nothing stays ScriptIdNone instead of holding a random value.
	Fill(rallied, ScriptIdNone);
	unsigned int next = 0;
	for (unsigned int i = 0; i < 4; ++i)
		game->UnitCreate(TypeSwordsman, 0, rallied[next++], Waypoint(WpArvenor0 + i), false);
	for (unsigned int i = 0; i < 3; ++i)
		game->UnitCreate(TypeArcher, 0, rallied[next++], Waypoint(WpTirsham0 + i), false);
	for (unsigned int i = 0; i < 3; ++i)
		game->UnitCreate(TypeRanger, 0, rallied[next++], Waypoint(WpRanger0 + i), false);
	// The same placed archer four times over: the world may hold only the one.
	while (next < RalliedCount)
		game->GetObjectID(L_String("Tirsham Archer 0"), rallied[next++]);
	// Animation 35 loops for the whole cinematic; the loop after it plays the same animation once,
	// so that the army does not go on repeating it in play.
	for (unsigned int unit : rallied)
	{
		game->UnitFaceUnit(unit, halvardUnit, true);
		game->UnitPlayAnimationLooped(unit, 35, 0);
	}

	PlayOpeningCinematic(game, ranger);
	for (unsigned int unit : rallied)
		game->UnitPlayAnimationOnce(unit, 35, 0);

	// The parent has to exist first, because both children name it when they are added.
	game->AddNewMainObjective(Text(ObjectiveMain), false);
	for (unsigned int child : {984u, 985u})
	{
		game->AddNewChildObjective(Text(ObjectiveMain), Text(child), false);
		game->MarkObjectiveAsPersistantUntilComplete(Text(child), true);
	}
	game->UnitAddToGlobalHeroPortrait(halvardUnit);
	game->UnitAddToGlobalHeroPortrait(davethUnit);
	game->CinematicFadeInAfterCinematic(1.0f);
	// Must be set before TimerResume fires, since the handler reads it at that moment.
	pendingObjective = ObjectiveMain;
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
	// The three hints are spread out at 30, 45 and 60 s of game time: one battle-gear hint, then
	// swordsmen, then archers.
	game->RegisterCountdownGameTimer(TimerGearHint, 30.0f);
	game->RegisterCountdownGameTimer(TimerFirstUnitHint, 45.0f);
	game->RegisterCountdownGameTimer(TimerSecondUnitHint, 60.0f);
}

// Fifteen goblins run at Halvard: from every goblin waypoint, then again from all but the first.
void SendGoblinRush(BattleScriptInterface* game)
{
	// The first round makes eight goblins, the second seven, which gives the fifteen.
	for (unsigned int first : {0u, 1u})
	{
		for (unsigned int i = first; i < 8; ++i)
		{
			const unsigned int goblin = MakeUnit(game, TypeGoblin, GoblinPlayer, WpGoblin0 + i, false);
			Move(game, goblin, WpHalvard, true, false, false, false);
		}
	}
}

// Part of the normal opening alone; the developer sections do not create this block.
void CreateFirstOrcBlock(BattleScriptInterface* game)
{
	MakeUnit(game, TypeOrcSlasher, EnemyPlayer, WpBlock1_0, false);
	MakeUnit(game, TypeOrcSlasher, EnemyPlayer, WpBlock1_0 + 1, false);
	// The bowmen on points 2 to 4 get a standing order to bombard WpBombard4, while the slashers
	// on points 0 and 1 get no order.
	for (unsigned int i = 2; i < 5; ++i)
		Bombard(game, MakeUnit(game, TypeOrcBowman, EnemyPlayer, WpBlock1_0 + i, false), WpBombard4);
}

// The enemy's unit generators. A row either defends a waypoint (with its flag) or attacks
// player 0.
struct Generator
{
	// Index into generatorSlot, independent of the row's place in the table: rows can be reordered
	// to change the starting order without moving a saved id.
	unsigned int slot;
	// A waypoint slot, resolved by CreateGenerator when the generator is made.
	unsigned int spawn;
	unsigned int unitType;
	float period;
	unsigned int a, b;
	unsigned int defend; // waypoint slot; ScriptIdNone attacks player 0
	// Ignored by a row that attacks, because SetGeneratorMode passes it on in the defending case
	// alone.
	bool defendFlag;
};
// The third row, for example, makes type 21 at WpSpawn0 with a period of 60, keeps its id in slot
// 0 and defends WpDefend0. The last two rows carry ScriptIdNone and therefore attack player 0.
const Generator Generators[] = {{9, WpSpawn0, 21, 160.0f, 0, 2, WpDefend0 + 7, false},
	{10, WpSpawn0, 28, 200.0f, 0, 1, WpDefend0 + 6, false}, {0, WpSpawn0, 21, 60.0f, 1, 3, WpDefend0, true},
	{1, WpSpawn0 + 1, 22, 60.0f, 1, 3, WpDefend0 + 1, true}, {3, WpSpawn0 + 3, 49, 60.0f, 2, 3, WpDefend0 + 3, true},
	{4, WpSpawn0 + 4, 28, 120.0f, 0, 1, WpDefend0 + 4, true}, {5, WpSpawn0, 49, 70.0f, 1, 3, WpDefend0 + 5, true},
	{7, WpSpawn0, 49, 60.0f, 2, 3, ScriptIdNone, false}, {8, WpSpawn0, 22, 60.0f, 2, 3, ScriptIdNone, false}};
// The first rows are made, set and started one after the other; the rest all made, then all
// set, then all started.
constexpr unsigned int GeneratorsStartedAlone = 2;

// Must come before SetGeneratorMode and UnitGeneratorStart for the same row, as both read the id
// stored here.
void CreateGenerator(BattleScriptInterface* game, const Generator& row)
{
	generatorSlot[row.slot] = game->UnitGeneratorCreate(Waypoint(row.spawn), EnemyPlayer, row.unitType, 0, row.period,
		row.a, row.b);
}

void SetGeneratorMode(BattleScriptInterface* game, const Generator& row)
{
	if (row.defend == ScriptIdNone)
		game->UnitGeneratorSetModeAttackPlayer(generatorSlot[row.slot], 0, true, false);
	else
		game->UnitGeneratorSetModeDefendWaypoint(generatorSlot[row.slot], Waypoint(row.defend), 10.0f, row.defendFlag,
			false);
}

// Called once, after the opening. The developer sections do not call it, so they start no
// generators of their own.
void StartUnitGenerators(BattleScriptInterface* game)
{
	const unsigned int count = sizeof Generators / sizeof Generators[0];
	for (unsigned int i = 0; i < GeneratorsStartedAlone; ++i)
	{
		CreateGenerator(game, Generators[i]);
		SetGeneratorMode(game, Generators[i]);
		game->UnitGeneratorStart(generatorSlot[Generators[i].slot]);
	}
	for (unsigned int i = GeneratorsStartedAlone; i < count; ++i)
		CreateGenerator(game, Generators[i]);
	for (unsigned int i = GeneratorsStartedAlone; i < count; ++i)
		SetGeneratorMode(game, Generators[i]);
	for (unsigned int i = GeneratorsStartedAlone; i < count; ++i)
		game->UnitGeneratorStart(generatorSlot[Generators[i].slot]);
}

// Runs when the first support falls and again in the finale. The ids are not cleared, so the
// second call goes over the same generators.
void StopUnitGenerators(BattleScriptInterface* game)
{
	for (unsigned int generator : generatorSlot)
	{
		// Skips the slots the table never fills, and every slot if the generators were never
		// started.
		if (generator != ScriptIdNone)
			game->UnitGeneratorStop(generator);
	}
}

// An attack party of player 2 sent at player 0, when the game has one to give; the timer comes
// again either way.
void SendAttackParty(BattleScriptInterface* game, std::initializer_list<unsigned int> types, TimerId timer, float period)
{
	// If CreateAssaultWarParty leaves this at ScriptIdNone, the round is skipped before any unit
	// is made, so no stray units pile up at the spawn point.
	unsigned int party = ScriptIdNone;
	game->CreateAssaultWarParty(EnemyPlayer, party);
	if (party != ScriptIdNone)
	{
		for (unsigned int type : types)
			game->AddUnitToWarParty(EnemyPlayer, party, MakeUnit(game, type, EnemyPlayer, WpSpawn0, false));
		// Sent off after the last unit has joined. The first party is three of type 22, three of
		// type 21 and one of type 28.
		game->DeployWarPartyToPlayerID(EnemyPlayer, party, 0);
	}
	// Does not ask about the supports, so parties keep coming after the first support has stopped
	// the generators.
	game->RegisterCountdownGameTimer(timer, period);
}

// A unit that walks to its first patrol point and then patrols between two others.
void SendPatrol(BattleScriptInterface* game, unsigned int slot)
{
	const unsigned int unit = MakeUnit(game, TypeGorechopper, EnemyPlayer, slot, false);
	Move(game, unit, WpPatrol0 + 1, false, false, false, false);
	game->UnitPatrolToWaypoint(unit, Waypoint(WpPatrol0), false, true, false);
	game->UnitPatrolToWaypoint(unit, Waypoint(WpPatrol0 + 2), false, true, false);
}

// Separate from CreateOrcCamp so that a developer section can arm the watches again after clearing
// the events. The leader must already exist.
void WatchGrathKai(BattleScriptInterface* game)
{
	game->RegisterUnitKilled(grathKaiUnit);
	game->RegisterUnitHealthBelowPercentage(grathKaiUnit, 50.0f);
}

// One watch per archer, so a single archer coming into player 0's sight is enough to free its
// group. Needs elfUnit filled.
void WatchTrappedElves(BattleScriptInterface* game)
{
	for (unsigned int archer : elfUnit)
		game->RegisterUnitInLOS(archer, 0);
}

void CreateOrcCamp(BattleScriptInterface* game)
{
	SendPatrol(game, WpSpawn0 + 1);
	// The leader is the one unit made at a scale of its own, and the only one of this camp whose
	// id is kept.
	game->UnitCreateWithScale(TypeGrathKai, EnemyPlayer, grathKaiUnit, Waypoint(WpGrathKai), 1.25f, false);
	game->UnitSetHealth(grathKaiUnit, 1000);
	WatchGrathKai(game);
	for (unsigned int i = 0; i < 4; ++i)
		MakeUnit(game, TypeOrcSlasher, EnemyPlayer, WpOrcSlasher0 + i, false);
	for (unsigned int i = 0; i < 3; ++i)
		MakeUnit(game, TypeOrcBowman, EnemyPlayer, WpOrcBowman0 + i, false);
	SendPatrol(game, WpGorechopper);
}

void CreateTrappedElves(BattleScriptInterface* game)
{
	// The first two archers stand on buildings and need the call for that; the other six are made
	// on the ground.
	for (unsigned int i = 0; i < 2; ++i)
		game->UnitCreateOnBuilding(TypeTrappedArcher, ArcherPlayerA, elfUnit[i], Waypoint(WpElf0 + i));
	for (unsigned int i = 2; i < ArcherCount; ++i)
	{
		// Archers 2 and 3 go to player 4, archers 4 to 7 to player 5. IsArcherOfGroup relies on
		// the same split.
		const unsigned int player = i < ArchersPerGroup ? ArcherPlayerA : ArcherPlayerB;
		game->UnitCreate(TypeTrappedArcher, player, elfUnit[i], Waypoint(WpElf0 + i), false);
	}
	WatchTrappedElves(game);
}

void CreateOrcArchers(BattleScriptInterface* game)
{
	// The two bowmen on these points bombard WpBombard3 from their buildings; the six in the next
	// loop get no bombard order.
	for (unsigned int slot : {WpOrcBomb1, WpOrcBomb2})
	{
		unsigned int bowman = ScriptIdNone;
		game->UnitCreateOnBuilding(TypeOrcBowman, EnemyPlayer, bowman, Waypoint(slot));
		Bombard(game, bowman, WpBombard3);
	}
	for (unsigned int i = 0; i < 6; ++i)
	{
		unsigned int bowman = ScriptIdNone;
		game->UnitCreateOnBuilding(TypeOrcBowman, EnemyPlayer, bowman, Waypoint(WpOrcBow0 + i));
	}
	for (unsigned int i = 0; i < 3; ++i)
		Bombard(game, MakeUnit(game, TypeOrcBowman, EnemyPlayer, WpBlock3_0 + i, false), WpBombard5);
	MakeUnit(game, TypeOrcSlasher, EnemyPlayer, WpBlock3_0 + 3, false);
	// The last three bowmen bombard the point where the leader was created, not one of the
	// numbered bombard points.
	for (unsigned int i = 0; i < 3; ++i)
		Bombard(game, MakeUnit(game, TypeOrcBowman, EnemyPlayer, WpBlock4_0 + i, false), WpGrathKai);
}

void WarnAtBombardPoint(BattleScriptInterface* game)
{
	const unsigned int length = PlayLine(game, HalvardActor, 1075, 2000);
	game->RegisterCountdownGameTimer(TimerBombardSecondLine, AfterLine(length));
	game->CinematicFadeInAfterCinematic(1.0f);
}

// Needs all six entries of hurlerUnit filled. The extras are taken as an array reference, so an
// array of another length does not compile.
void PlayHurlerCinematic(BattleScriptInterface* game, const unsigned int (&extras)[CinematicExtraCount])
{
	PrepareCinematicSound(game, cinematicSoundLevels, HurlerSound);
	game->MusicAddToPlaylist(78);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, "CWP_HURLER_01");
	game->CinematicBeginWithoutFade(true);

	// Each hurler walks up, then each bombards a point of the bridge's side, with its own pause.
	struct HurlerStep
	{
		// Picks both the unit in hurlerUnit and its arrival point: hurler 3 walks to
		// WpHurlerArrive0 + 3.
		unsigned int hurler;
		bool queued;
		float walkWait;
		unsigned int target;
		float bombardWait;
	};
	// All three are sent walking before the first one fires. In the first wave the walks take 0.7
	// + 0.25 + 2.0 = 2.95 s and the shots 0.75 + 0.25 + 2.5 = 3.5 s, so the waits add up to 6.45
	// s.
	auto walkAndBombard = [&](const HurlerStep(&steps)[3])
	{
		for (const HurlerStep& step : steps)
		{
			Move(game, hurlerUnit[step.hurler], WpHurlerArrive0 + step.hurler, step.queued, false, false, true);
			game->WaitGameTime(step.walkWait);
		}
		for (const HurlerStep& step : steps)
		{
			game->UnitBombardWaypoint(hurlerUnit[step.hurler], Waypoint(step.target), 20.0f, true, false);
			game->WaitGameTime(step.bombardWait);
		}
	};
	const HurlerStep first[3] = {{0, true, 0.7f, WpBombard1, 0.75f}, {1, true, 0.25f, WpBombard2, 0.25f},
		{2, false, 2.0f, WpBombard0, 2.5f}};
	walkAndBombard(first);

	CameraTo(game, "CWP_HURLER_00", 1.5f);
	for (unsigned int extra : extras)
		Move(game, extra, WpCinRally, true, false, false, true);
	game->BuildingSetCorruptionEpicenter(Waypoint(WpCinWorker01), true);

	// The second wave waits 3.375 s for the walks and 5.0 s for the shots, 8.375 s in all, during
	// which the camera finishes its 1.5 s move.
	const HurlerStep second[3] = {{3, false, 0.75f, WpBombard0, 0.75f}, {4, true, 0.125f, WpBombard1, 0.25f},
		{5, false, 2.5f, WpBombard2, 4.0f}};
	walkAndBombard(second);

	ShowPortrait(game, HalvardActor, halvardUnit);
	for (unsigned int line : {1080u, 1085u, 1090u})
		PlayCinematicLine(game, HalvardActor, line);
	game->DialoguePlayLine(HalvardActor, 1100, true, 2000, ScriptIdNone, -1, -1, true);
	CameraTo(game, "CWP_BRIDGE");
	game->WaitSystemTime(0.5f);
	// Played without waiting, so that the supports start to flash while Halvard is speaking; the 5
	// s wait below covers both.
	PlayLine(game, HalvardActor, 1110, 2000);

	for (unsigned int support : supportObject)
		game->ObjectFlash(support, 0.25f, White, 6, 0.25f);
	game->WaitGameTime(5.0f);
	game->CameraUnfollow(0.1f);
	HidePortrait(game);
	game->CinematicEnd(1.0f);
}

void RunHurlerScene(BattleScriptInterface* game)
{
	// The six hurlers stay on the map after the cinematic as part of the enemy's army, unlike the
	// extras.
	for (unsigned int i = 0; i < HurlerCount; ++i)
		game->UnitCreate(TypeHurler, EnemyPlayer, hurlerUnit[i], Waypoint(WpHurler0 + i), false);
	unsigned int extras[CinematicExtraCount];
	const unsigned int extraTypes[CinematicExtraCount] = {28, 29, 49, 49, 49, 21, 21};
	// The first three extras (types 28, 29 and 49) start at WpCin01, the other four at WpCin02.
	for (unsigned int i = 0; i < CinematicExtraCount; ++i)
		extras[i] = MakeUnit(game, extraTypes[i], EnemyPlayer, i < 3 ? WpCin01 : WpCin02, true);
	PlayHurlerCinematic(game, extras);

	// The restriction comes before the registration, so each destruction reported from here on is
	// one the rule allows.
	for (unsigned int support : supportObject)
		game->ObjectSetDestroyableByUnitType(support, Enum_UnitType(TypeBuilder));
	for (unsigned int support : supportObject)
		game->RegisterObjectDestroyed(support);
	Fill(supportDown, uint8_t(0));

	// The extras exist for the camera alone and are removed before the picture fades back in, so
	// the player never has to fight them.
	for (unsigned int extra : extras)
		game->UnitDelete(extra);
	game->CinematicFadeInAfterCinematic(1.0f);
	game->AddNewMainObjective(Text(ObjectiveSupports), false);
	game->SetObjectiveDescriptionID(Text(ObjectiveSupports), Text(987));
	// Replaces the opening's objective, so the TimerResume armed below carries on with the
	// supports.
	pendingObjective = ObjectiveSupports;
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
}

void PlayBridgeFinaleCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicAddToPlaylist(76);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	CameraTo(game, "CWP_BRIDGE");
	game->CameraEnable();
	// Nearing WpWarning closed this roadblock. It is opened again before the units near the bridge
	// are ordered to WpBombard0.
	game->SetRoadblockPassability(10, true);
	game->WaitGameTime(0.5f);
	game->CinematicBegin(1.0f, true);

	ShowPortrait(game, HalvardActor, halvardUnit);
	const unsigned int length = PlayLine(game, HalvardActor, 1120, 2000);
	game->UnitMoveAllUnitsInRadiusWaypoint(0, Waypoint(WpEvilDrop), 50.0f, Waypoint(WpBombard0), true, true);
	game->UnitMoveAllUnitsInRadiusWaypoint(0, Waypoint(WpWarning), 40.0f, Waypoint(WpBombard0), true, true);
	// Waits for the bare length of the line, without the 0.4 s that AfterLine would add.
	game->WaitSystemTime(float(length) * 0.001f);
	HidePortrait(game);

	StopUnitGenerators(game);
	// The screen takes 1 s to go black and the wait below lasts just as long, so the armies are
	// deleted and the crossers made out of sight.
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
	game->WaitGameTime(1.0f);
	game->DeleteAllUnitsForPlayer(EnemyPlayer);
	// Removes Halvard too, which is why he is created again near the end. No defeat can follow,
	// since all supports are down and the ending is taken.
	game->DeleteAllUnitsForPlayer(0);

	// The enemy army crossing the bridge as it falls.
	struct Crosser
	{
		unsigned int type, slot;
	};
	const Crosser crossers[] = {{29, WpWarning}, {21, WpDrop0}, {21, WpDrop0 + 1}, {21, WpDrop0 + 4},
		{28, WpDrop0 + 3}, {29, WpDrop0 + 3}, {21, WpDrop0}, {21, WpDrop0 + 1}, {21, WpDrop0 + 4}, {28, WpWarning},
		{22, WpDrop0 + 3}, {22, WpDrop0 + 3}, {22, WpDrop0 + 3}};
	// Thirteen units are added next; clearing first keeps units of an earlier group from receiving
	// the move order.
	game->UnitGroupClear();
	for (const Crosser& crosser : crossers)
		game->UnitGroupAddUnit(MakeUnit(game, crosser.type, EnemyPlayer, crosser.slot, true));
	game->UnitGroupMoveWaypoint(Waypoint(WpEvilDrop), true, false, false, true);

	game->CameraFollowPath(L_String("BRIDGE_CIN"));
	game->FadeScreen(0.0f, 0.0f, 0.0f, 0.0f, 1.25f);
	game->WaitGameTime(1.0f);
	// Neutrality is set once for each direction, so neither side treats the other as an enemy
	// while the bridge is shown.
	game->SetPlayerNeutralOn(0, EnemyPlayer);
	game->SetPlayerNeutralOn(EnemyPlayer, 0);
	game->WaitGameTime(8.0f);

	game->CameraJitterFull(3.0f, 0.25f);
	// The bridge is killed first, its walkable surface goes 4 s later, and the units on it die 1 s
	// after that.
	game->ObjectKillObject(bridgeObject);
	game->WaitGameTime(4.0f);
	game->ObjectEnableWalkableMesh(bridgeObject, false);
	game->WaitGameTime(1.0f);
	game->KillAllUnitsForPlayer(EnemyPlayer);
	game->WaitGameTime(3.0f);

	// Overwrites halvardUnit, as the portrait needs a living unit and the earlier one was deleted
	// above.
	game->UnitCreate(TypeHalvard, 0, halvardUnit, Waypoint(WpHalvard), true);
	ShowPortrait(game, HalvardActor, halvardUnit);
	PlayCinematicLine(game, HalvardActor, 1130);
	game->DialoguePlayLine(HalvardActor, 1140, true, 0, ScriptIdNone, -1, -1, true);
	HidePortrait(game);
	game->CinematicEnd(1.0f);
	game->CinematicEndGame(true);
}

// Runs after OnObjectDestroyed has raised the count and set the flag, so both already include the
// support that has just fallen.
void OnBridgeSupportDestroyed(BattleScriptInterface* game)
{
	// Compares with exactly 1, so the later supports do not stop the generators again.
	if (supportsDestroyed == 1)
		StopUnitGenerators(game);
	// The order matters: TakeMissionEnding is asked only once all four flags are set, so the first
	// three supports cannot use up the ending.
	if (AllSupportsDown() && TakeMissionEnding())
	{
		game->CinematicFadeOutBeforeCinematic(1.0f);
		PlayBridgeFinaleCinematic(game);
	}
}

// The two defeats share their closing lines; save and load are off around them.
void PlayDefeatLines(BattleScriptInterface* game)
{
	// Callers must have taken the ending and switched save and load off; this switches them on
	// again after EndGame.
	const unsigned int first = PlayLine(game, NarratorActor, 1140, 2000);
	game->WaitGameTime(AfterLine(first));
	const unsigned int second = PlayLine(game, NarratorActor, 1145, 0);
	game->WaitGameTime(float(second) * 0.001f);
	game->EndGame(false);
	game->EnableSaveLoad(true);
}

void LoseHalvard(BattleScriptInterface* game)
{
	// Asked before anything is shown, so a defeat that comes after another ending has no effect.
	if (!TakeMissionEnding())
		return;
	game->EnableSaveLoad(false);
	game->AddHintText(Text(1310));
	game->GameCameraScrollToUnit(halvardUnit, 0.0f);
	float x = 0.0f;
	float y = 0.0f;
	game->UnitGetPosition(halvardUnit, x, y);
	// Opens the view around the place where Halvard fell, since the camera has just been moved
	// there.
	game->PlayerRevealLOSAtPosition(0, x, y, 0.0f, 30, true);
	PlayDefeatLines(game);
}

// One group of trapped archers passes to player 0. The first group freed adds the objective and
// has its second line come after its first; the second group's line leads to the objective's
// completion.
void FreeArchers(BattleScriptInterface* game, bool groupB)
{
	// A reference, so the assignment below marks the group itself; otherFreed is a copy that tells
	// whether this group is the first.
	uint8_t& freed = groupB ? elfGroup5Freed : elfGroup4Freed;
	const uint8_t otherFreed = groupB ? elfGroup4Freed : elfGroup5Freed;
	freed = 1;
	// Moves a whole player's units over to player 0, so the group needs no loop over elfUnit.
	game->ConvertPlayer(groupB ? ArcherPlayerB : ArcherPlayerA, 0);
	const unsigned int length = groupB ? PlayLine(game, ArcherActor, 1030, 7000) : PlayLine(game, ArcherActor, 1000, 2000);
	if (!otherFreed)
	{
		// If the group of player 4 is seen first, the lines are 1000, 1010 and 1020. When player
		// 5's group follows, it speaks 1030 alone and TimerArchersObjective then completes the
		// objective.
		game->RegisterCountdownSystemTimer(groupB ? TimerArchersBFirstLine : TimerArchersAFirstLine, AfterLine(length));
		game->AddNewMainObjective(Text(ObjectiveArchers), false);
		game->SetObjectiveDescriptionID(Text(ObjectiveArchers), Text(989));
	}
	else
		game->RegisterCountdownSystemTimer(TimerArchersObjective, AfterLine(length));
}

// The second argument is the group's first index in elfUnit, 0 or 4; any other start above 4 would
// read past the array.
bool IsArcherOfGroup(unsigned int unit, unsigned int first)
{
	for (unsigned int i = first; i < first + ArchersPerGroup; ++i)
	{
		if (elfUnit[i] == unit)
			return true;
	}
	return false;
}

void OnUnitInLOS(BattleScriptInterface* game, unsigned int unit, unsigned int player)
{
	// Sight may be lost between the event and this check. The watch is then armed again, because
	// otherwise this archer could no longer free its group.
	if (!game->PlayerIsUnitInLOS(player, unit))
		game->RegisterUnitInLOS(unit, player);
	else if (IsArcherOfGroup(unit, ArchersPerGroup) && player == 0 && !elfGroup5Freed)
		FreeArchers(game, true);
	else if (IsArcherOfGroup(unit, 0) && player == 0 && !elfGroup4Freed)
		FreeArchers(game, false);
}

// The third argument is a resolved waypoint id, hence the comparison with Waypoint(slot). Events
// for other points, such as the goblins' approach, fall through.
void OnPlayerNearWaypoint(BattleScriptInterface* game, unsigned int player, unsigned int waypoint)
{
	if (player == 0 && waypoint == Waypoint(WpWarning))
		game->SetRoadblockPassability(10, false);
	else if (waypoint == Waypoint(WpHurlerCinema))
	{
		// Both switches are set before the scene because the hurlers already bombard during it.
		game->BuildingEnableGlobalBuildingDamage(false);
		game->UnitEnableGlobalUnitDamage(true);
		RunHurlerScene(game);
	}
	else if (player == 0 && waypoint == Waypoint(WpBlock2_0 + 1))
		game->ObjectFlash(barricadeObject[0], 0.5f, White, 5, 0.5f);
	else if (player == 0 && waypoint == Waypoint(WpBlock1_0))
		game->ObjectFlash(barricadeObject[1], 0.5f, White, 5, 0.5f);
	else if (player == 0 && waypoint == Waypoint(WpBombard5))
		WarnAtBombardPoint(game);
}

// Each barricade opens its roadblock: barricade 0 roadblock 9, the others their own number.
// Barricade 1 also uncovers the camp, the trapped archers and the bowmen.
void OnObjectDestroyed(BattleScriptInterface* game, unsigned int object)
{
	for (unsigned int n = 0; n < SupportCount; ++n)
	{
		if (object == supportObject[n])
		{
			// The flag and the count are both updated before the call, since
			// OnBridgeSupportDestroyed reads them.
			supportDown[n] = 1;
			++supportsDestroyed;
			OnBridgeSupportDestroyed(game);
			return;
		}
	}
	for (unsigned int k = 0; k < BarricadeCount; ++k)
	{
		if (object != barricadeObject[k])
			continue;
		// Barricade 3 opens roadblock 3, while barricade 0 takes 9. Roadblock 10 belongs to the
		// bridge and must not be used for a barricade.
		game->SetRoadblockPassability(k == 0 ? 9 : k, true);
		// The camp, the archers and the bowmen do not exist before this moment, so elfUnit and
		// grathKaiUnit get their ids here in normal play.
		if (k == 1)
		{
			CreateOrcCamp(game);
			CreateTrappedElves(game);
			CreateOrcArchers(game);
		}
		return;
	}
}

// Daveth's death, registered in the developer sections, matches neither branch and has no effect.
void OnUnitKilled(BattleScriptInterface* game, unsigned int unit)
{
	if (unit == halvardUnit && !AllSupportsDown())
		LoseHalvard(game);
	else if (unit == grathKaiUnit && !AllSupportsDown())
		grathKaiDown = 1;
}

// The leader falls back to the bombard point the first time it is hurt below half, is watched
// until it has recovered above 60 %, and the next time falls back to the spawn.
void OnHealthBelow(BattleScriptInterface* game, unsigned int unit)
{
	if (unit != grathKaiUnit)
		return;
	// The flag is still 0 at the first fall below 50 %. The recovery event in Event sets it and
	// arms the 50 % watch again; the second fall then takes the other branch, which arms nothing
	// more.
	if (!grathKaiRetreated)
	{
		Move(game, grathKaiUnit, WpBombard0, true, false, false, true);
		game->RegisterUnitHealthAbovePercentage(grathKaiUnit, 60.0f);
	}
	else
		Move(game, grathKaiUnit, WpSpawn0 + 3, true, false, false, true);
}

void OnTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	// The events are armed before the cinematic, but the rush, the first orc block and the
	// generators wait until RunOpening has returned, so they do not disturb it.
	case TimerOpening:
		ArmMissionEvents(game);
		RunOpening(game);
		SendGoblinRush(game);
		CreateFirstOrcBlock(game);
		StartUnitGenerators(game);
		break;
	case TimerAttackPartyA:
		SendAttackParty(game, {22, 22, 22, 21, 21, 21, 28}, TimerAttackPartyA, 250.0f);
		break;
	case TimerAttackPartyB:
		SendAttackParty(game, {22, 22, 21, 21, 28, 29}, TimerAttackPartyB, 399.0f);
		break;
	case TimerArchersBFirstLine:
		game->RegisterCountdownSystemTimer(TimerArchersBSecondLine, AfterLine(PlayLine(game, ArcherActor, 1040, 2000)));
		break;
	case TimerArchersBSecondLine:
		PlayLine(game, ArcherActor, 1050, 2000);
		break;
	case TimerArchersAFirstLine:
		game->RegisterCountdownSystemTimer(TimerArchersASecondLine, AfterLine(PlayLine(game, ArcherActor, 1010, 2000)));
		break;
	case TimerArchersASecondLine:
		PlayLine(game, ArcherActor, 1020, 2000);
		break;
	case TimerArchersObjective:
		// Reached through the second freed group alone, so the objective cannot complete while one
		// group is still trapped.
		game->MarkObjectiveAsComplete(Text(ObjectiveArchers));
		break;
	case TimerResume:
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	case TimerBombardSecondLine:
		PlayLine(game, HalvardActor, 1076, 2000);
		break;
	case TimerRestore:
		RestartMissionMusic(game, PlayingMusic);
		break;
	case TimerGearHint:
		game->AddNewBattleGearHint(Enum_BattleGearType(3));
		break;
	case TimerFirstUnitHint:
		game->AddNewUnitHint(Enum_UnitType(TypeSwordsman));
		break;
	case TimerSecondUnitHint:
		game->AddNewUnitHint(Enum_UnitType(TypeArcher));
		break;
	default: // TimerIdle and unknown numbers
		break;
	}
}

// Developer sections.

void BuildAt(BattleScriptInterface* game, unsigned int type, unsigned int player, unsigned int site, float rotation)
{
	// GetWaypoint delivers three coordinates, but the building call takes just x and y.
	float x = 0.0f;
	float y = 0.0f;
	float z = 0.0f;
	game->GetWaypoint(Waypoint(site), x, y, z);
	game->BuildingCreateBuilding(type, player, x, y, rotation, true, true);
}

void MakeBuilders(BattleScriptInterface* game, unsigned int count, unsigned int slot)
{
	for (unsigned int i = 0; i < count; ++i)
		MakeUnit(game, TypeBuilder, 0, slot, false);
}

void BuildHomeBase(BattleScriptInterface* game)
{
	BuildAt(game, 13, 0, WpKeep01, 0.0f);
	BuildAt(game, 15, 0, WpWell00, 0.0f);
	BuildAt(game, 14, 0, WpCamp03, 0.0f);
}

void BuildForwardBase(BattleScriptInterface* game)
{
	BuildAt(game, 13, 0, WpKeep00, -23.9f);
	BuildAt(game, 16, 0, WpBarracks00, 0.0f);
	BuildAt(game, 14, 0, WpCamp00, 0.0f);
	BuildAt(game, 14, 0, WpCamp01, 0.0f);
	MakeBuilders(game, 4, WpBombard3);
}

// Uses the same three sites as BuildOrcCamp, this time for player 0, so a section must build one
// of the two and not both.
void BuildCapturedCamp(BattleScriptInterface* game)
{
	BuildAt(game, 13, 0, WpGobHovel00, 0.0f);
	BuildAt(game, 16, 0, WpBarracks01, 0.0f);
	BuildAt(game, 16, 0, WpBarracks02, 0.0f);
	MakeBuilders(game, 8, WpEvilDrop);
}

void BuildOrcCamp(BattleScriptInterface* game)
{
	BuildAt(game, 12, EnemyPlayer, WpGobHovel00, 0.0f);
	BuildAt(game, 4, EnemyPlayer, WpBarracks01, 0.0f);
	BuildAt(game, 4, EnemyPlayer, WpBarracks02, 0.0f);
	for (unsigned int i = 0; i < 3; ++i)
		BuildAt(game, 1, EnemyPlayer, WpWarpost00 + i, 0.0f);
	// Gives player 2 a fixed stock of food and ore in the sections where its camp stands.
	game->ResourceSetFood(EnemyPlayer, 500);
	game->ResourceSetOre(EnemyPlayer, 500);
}

// A key's own registration, or the other key's. A section's build clears every registration
// and timer and then arms the other key; the pressed one is armed again once the section is
// built, so both keys stay live.
void ArmKey(BattleScriptInterface* game, BSEvent key)
{
	if (key == BSE_NEXT_KEY_EVENT)
		game->RegisterNextKeyEvent();
	else
		game->RegisterPrevKeyEvent();
}
BSEvent OtherKey(BSEvent key)
{
	return key == BSE_NEXT_KEY_EVENT ? BSE_PREV_KEY_EVENT : BSE_NEXT_KEY_EVENT;
}
void ClearEventsKeepingKeys(BattleScriptInterface* game, BSEvent key)
{
	game->ClearAllEvents(key);
	ArmKey(game, OtherKey(key));
}

// Must follow the clearing of events, or the watch on Halvard's death would be lost and with it
// the defeat. Both heroes start at the same waypoint.
void CreateHeroes(BattleScriptInterface* game, unsigned int slot)
{
	game->UnitCreate(TypeHalvard, 0, halvardUnit, Waypoint(slot), true);
	game->RegisterUnitKilled(halvardUnit);
	game->UnitCreate(TypeDaveth, 0, davethUnit, Waypoint(slot), true);
	game->RegisterUnitKilled(davethUnit);
}

void BeginSection(BattleScriptInterface* game, bool clearEnemyBuildings)
{
	game->SetRoadblockPassability(10, true);
	game->DeleteAllUnits();
	game->BuildingDeleteAll(0);
	if (clearEnemyBuildings)
		game->BuildingDeleteAll(EnemyPlayer);
}

// Needs the heroes already created, as the camera goes to Halvard. It sets 500 food and 500 ore,
// more than the normal start.
void EndSection(BattleScriptInterface* game)
{
	game->GameCameraMoveToUnit(halvardUnit);
	game->ResourceSetFood(0, 500);
	game->ResourceSetOre(0, 500);
}

// The events of a section are cleared after its camp and archers are made (sections 1, 2 and 4):
// the leader's and the archers' watches are armed again, so the leader can fall back and the
// archers can be freed.
void ClearEventsKeepingCampWatches(BattleScriptInterface* game, BSEvent key)
{
	ClearEventsKeepingKeys(game, key);
	WatchGrathKai(game);
	WatchTrappedElves(game);
}

// Sections 1 and 2: the whole approach, with the army at one pair of army waypoints.
void BuildApproachSection(BattleScriptInterface* game, BSEvent key, unsigned int swordsmenSlot)
{
	// With WpArmy0 the swordsmen and heroes stand at that point and the archers and rangers at
	// WpArmy0 + 1; section 2 passes WpArmy0 + 2 and so uses the last two points.
	BeginSection(game, true);
	BuildHomeBase(game);
	BuildForwardBase(game);
	BuildOrcCamp(game);
	CreateOrcCamp(game);
	CreateTrappedElves(game);
	CreateOrcArchers(game);
	ClearEventsKeepingCampWatches(game, key);
	ArmMissionEvents(game);
	// Three rounds give six swordsmen, three archers and three rangers.
	for (unsigned int i = 0; i < 3; ++i)
	{
		MakeUnit(game, TypeSwordsman, 0, swordsmenSlot, true);
		MakeUnit(game, TypeSwordsman, 0, swordsmenSlot, true);
		MakeUnit(game, TypeArcher, 0, swordsmenSlot + 1, true);
		MakeUnit(game, TypeRanger, 0, swordsmenSlot + 1, true);
	}
	CreateHeroes(game, swordsmenSlot);
	EndSection(game);
}

// Section 3: the camp taken, both archer groups free, the army at the bridge. Here the events
// are cleared before anything is made, so the archers' watches stay.
void BuildMissionSection3(BattleScriptInterface* game, BSEvent key)
{
	BeginSection(game, true);
	game->ClearAllEvents(key);
	BuildHomeBase(game);
	BuildForwardBase(game);
	BuildCapturedCamp(game);
	CreateTrappedElves(game);
	CreateOrcArchers(game);
	ArmKey(game, OtherKey(key));
	// Five rounds give ten swordsmen at WpBombard0, and ten archers and five rangers at
	// WpBlock4_0.
	for (unsigned int i = 0; i < 5; ++i)
	{
		MakeUnit(game, TypeSwordsman, 0, WpBombard0, true);
		MakeUnit(game, TypeSwordsman, 0, WpBombard0, true);
		MakeUnit(game, TypeArcher, 0, WpBlock4_0, true);
		MakeUnit(game, TypeArcher, 0, WpBlock4_0, true);
		MakeUnit(game, TypeRanger, 0, WpBlock4_0, true);
	}
	CreateHeroes(game, WpEvilDrop);
	ArmMissionEvents(game);
	EndSection(game);
}

// Section 4: the last stand before the bridge, the enemy's army facing player 0's. Player 2's
// buildings of an earlier section stay.
void BuildMissionSection4(BattleScriptInterface* game, BSEvent key)
{
	BeginSection(game, false);
	BuildHomeBase(game);
	BuildForwardBase(game);
	BuildOrcCamp(game);
	CreateOrcCamp(game);
	CreateTrappedElves(game);
	ClearEventsKeepingCampWatches(game, key);
	ArmMissionEvents(game);
	CreateHeroes(game, WpHalvardBlow);
	for (unsigned int i = 0; i < 3; ++i)
		MakeUnit(game, TypeSwordsman, 0, WpAswordsBlow, true);
	// Three each of types 22, 21 and 49 make nine enemies at WpArmyBlow against three swordsmen
	// and the two heroes.
	for (unsigned int type : {22u, 21u, 49u})
	{
		for (unsigned int i = 0; i < 3; ++i)
			MakeUnit(game, type, EnemyPlayer, WpArmyBlow, true);
	}
	EndSection(game);
}

void JumpToMissionSection(BattleScriptInterface* game, BSEvent key)
{
	currentSection = NextMissionSection(currentSection, key);
	// The support count and flags are reset together; if one kept its old value, the generators
	// and the finale would follow different states.
	supportsDestroyed = 0;
	Fill(supportDown, uint8_t(0));
	// Preset for section 3, so that OnUnitInLOS does not start the freeing lines and the objective
	// there.
	const uint8_t archersFree = currentSection == 3 ? 1 : 0;
	elfGroup5Freed = archersFree;
	elfGroup4Freed = archersFree;
	switch (currentSection)
	{
	case 1:
		BuildApproachSection(game, key, WpArmy0);
		break;
	case 2:
		BuildApproachSection(game, key, WpArmy0 + 2);
		break;
	case 3:
		BuildMissionSection3(game, key);
		break;
	default:
		BuildMissionSection4(game, key);
		break;
	}
	// Comes last because the section's build clears the events; armed any earlier, the pressed key
	// would be lost.
	ArmKey(game, key);
}

// One function serves both directions, so the order of reading cannot drift from the order of
// writing. A field added in the middle shifts all that follow it.
void SaveOrLoadFields(auto& block)
{
	block.Array(cinematicSoundLevels.level);
	block.Value(currentSection);
	block.Value(supportsDestroyed);
	block.Value(elfGroup5Freed);
	block.Value(elfGroup4Freed);
	block.Array(supportDown);
	block.Value(grathKaiRetreated);
	block.Value(grathKaiDown);
	block.Value(halvardUnit);
	block.Value(davethUnit);
	block.Array(hurlerUnit);
	// Nothing uses these values, but they hold their place in the layout and the fields after them
	// depend on it.
	block.Array(spare);
	block.Value(grathKaiUnit);
	block.Value(bridgeObject);
	block.Array(supportObject);
	block.Array(barricadeObject);
	block.Array(generatorSlot);
	block.Value(pendingObjective);
	block.Array(elfUnit);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	// Winning and losing are decided by this script through CinematicEndGame and EndGame, so the
	// engine's own check is off.
	game->EnableCheckForEndGame(false);
	game->EnableShroud(true);
	// Both opponents get no orders from the AI; what they do comes from the generators, the war
	// parties and the units made here.
	for (unsigned int player : {GoblinPlayer, EnemyPlayer})
	{
		game->EnableAIBuilding(player, false);
		game->EnableAIFighting(player, false);
		game->EnableAITraining(player, false);
		game->EnableAIHarvesting(player, false);
		game->EnableAIFreeUnitDefense(player, false);
	}
	// Black at once, with a fade time of 0, so the unprepared map is not seen before the opening.
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	ResetMissionState();
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	LockUnavailableTypes(game);
	ResolveObjectIds(game);
	game->EnableFogOfWar();
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	game->SetScriptStatus(-1);
	game->EnableSky();
	game->SetSkyTexture(1851, 1857);
	game->SetPlayerTechLevel(0, 3);
	// Roadblock 9 belongs to barricade 0 and 1 to 8 to the barricades of the same number; each
	// stays shut until its barricade falls.
	game->SetRoadblockPassability(9, false);
	for (unsigned int roadblock = 1; roadblock <= 8; ++roadblock)
		game->SetRoadblockPassability(roadblock, false);
	// Open from the start, until player 0 comes near WpWarning.
	game->SetRoadblockPassability(10, true);
	game->ResourceAddFood(0, 200);
	game->ResourceSetOre(0, 300);
	LoadMissionActors(game);
	game->PlayerSetNameAsProfileName(0);
	game->PlayerSetName(GoblinPlayer, Text(1231));
	game->PlayerContributeScoreToAnotherPlayer(EnemyPlayer, GoblinPlayer);
	for (unsigned int player : {3u, ArcherPlayerA, ArcherPlayerB})
		game->PlayerOmitPlayerFromScoreReport(player);
	// Setup makes no units. The mission proper begins when this timer fires and OnTimer runs the
	// TimerOpening case.
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
}

// The meaning of the two numbers depends on the event: p1 is a timer, a unit, a player or an
// object, and p2 is used for sight, waypoints and battle gear.
void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
	case BSE_COUNTDOWN_SYSTEM_TIMER:
		OnTimer(game, p1);
		break;
	case BSE_UNIT_KILLED:
		OnUnitKilled(game, p1);
		break;
	case BSE_UNIT_HEALTH_ABOVE_PERCENTAGE:
		// Arms the 50 % watch again and sets the flag, which sends the leader to the spawn instead
		// of the bombard point the next time.
		if (p1 == grathKaiUnit)
		{
			game->RegisterUnitHealthBelowPercentage(grathKaiUnit, 50.0f);
			grathKaiRetreated = 1;
		}
		break;
	case BSE_UNIT_HEALTH_BELOW_PERCENTAGE:
		OnHealthBelow(game, p1);
		break;
	case BSE_ALL_BUILDINGS_DEAD:
		// Shares TakeMissionEnding with Halvard's death and the finale, so losing the last
		// building during another ending changes nothing.
		if (p1 == 0 && TakeMissionEnding())
		{
			game->EnableSaveLoad(false);
			PlayDefeatLines(game);
		}
		break;
	case BSE_UNIT_IN_LOS:
		OnUnitInLOS(game, p1, p2);
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		OnPlayerNearWaypoint(game, p1, p2);
		break;
	case BSE_OBJECT_DESTROYED:
		OnObjectDestroyed(game, p1);
		break;
	case BSE_NEXT_KEY_EVENT:
	case BSE_PREV_KEY_EVENT:
		JumpToMissionSection(game, event);
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		if (p1 == 0)
			game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	default:
		break;
	}
}

// Gets the same field list that Load reads with, so a field added to SaveOrLoadFields is covered
// on both sides.
MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	// A state that cannot be read ends the load here, before the waypoint table is resolved or a
	// timer is armed.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	// From here on Load repeats the parts of Setup that the saved fields do not hold. It leaves
	// out ResetMissionState, which would wipe the values just read.
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	// The mission's music is started again by this timer's handler and not directly here.
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
