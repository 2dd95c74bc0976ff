// Light-side mission 10: a party of heroes must wipe out an enemy holding in the depths while a
// fire demon, once woken (at 330 s, or when the party comes near its spawn), walks a path of
// waypoints toward a point of doom. Holding the three glyphs while it lives brings Mereth's
// lines. The demon dead and the holding destroyed, in either order, win; the demon at the point
// of doom, or everything of player 0 dead, loses.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_FixedString.h"
#include "L_String.h"

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace
{

constexpr int MissionType = 8;
constexpr unsigned int MerethActor = 13;
constexpr unsigned int CorvaneActor = 25;
constexpr unsigned int NarratorActor = 23;
constexpr int PlayingMusic = 17;

// Setup allies players 1, 2 and 3 with one another in both directions, so player 0 faces all
// three. Only player 3's buildings count toward victory.
constexpr unsigned int DemonPlayer = 1;
constexpr unsigned int RaidPlayer = 2;
constexpr unsigned int HoldingPlayer = 3;

// Game timers (event 0) and system timers (event 1) share these numbers.
enum TimerId : unsigned int
{
	// The value comes from the shared StartTimer, which Setup arms. Were it ever to equal one of 1
	// to 12, OnTimer would have two identical case labels and would not compile.
	TimerOpening = StartTimer,
	TimerDemon = 1,
	TimerFirstRaid = 2,
	TimerSecondRaid = 3,
	TimerResume = 4,
	TimerRestore = 5,
	TimerGlyphLine1175 = 6,
	TimerGlyphLine1180 = 7,
	TimerGlyphLine1185 = 8,
	TimerDemonPause = 9,
	TimerAfterDemonLine1190 = 10,
	TimerAfterDemonLine1390 = 11,
	TimerAfterDemonObjective = 12,
};

enum UnitType : unsigned int
{
	TypeDemon = 31,
	TypeWorker = 39,
	TypeStandByMereth = 72,
};

// The world's script waypoints, one slot each, looked up in this order.
enum WaypointSlot : unsigned int
{
	// Slots and WaypointNames are matched by position alone, so a slot added or moved here needs
	// the same change in the name table.
	WpDemonSpawn,
	WpPath0,
	// Only the first path waypoint has a name of its own. Adding 7 reserves slots 1 to 7 for
	// WP_PATH_00 to WP_PATH_06 and puts WP_WORKERS in slot 8, which lets DemonStep reach the path
	// by arithmetic.
	WpWorkers = WpPath0 + 7,
	WpBombard0,
	WpBombard1,
	WpDoom,
	WpMerethArrive,
	WpSkarl,
	WpSlasher,
	WpGiantSpider,
	WpSlayer,
	WpGlyph1,
	WpGlyph2,
	WpGlyph3,
	WaypointCount
};
// The array size is fixed by WaypointCount: a name too many fails to compile, but a name too few
// leaves a null pointer in the last slot without an error.
const char* const WaypointNames[WaypointCount] = {"WP_PYRRHAK_SPAWN", "WP_PATH_00", "WP_PATH_01", "WP_PATH_02",
	"WP_PATH_03", "WP_PATH_04", "WP_PATH_05", "WP_PATH_06", "WP_WORKERS", "WP_BOMBARD_00", "BOMBARD_01", "WP_DOOM",
	"WP_MERETH_ARRIVE", "WP_SKARL_00", "WP_SLASHER_00", "WP_GSPIDER_00", "WP_SLAYER_00", "WP_GLYPH_01", "WP_GLYPH_02",
	"WP_GLYPH_03"};
// This table is not part of the saved state. Setup and Load each fill it through
// ResolveWaypointTable, and nothing may call Waypoint before that.
unsigned int waypointTable[WaypointCount];

// Camera names, built when the plug-in is loaded.
const L_FixedString<255> CameraMerethArrive("CWP_MERETH_ARRIVE");
const L_FixedString<255> CameraGlyph0("CWP_GLYPH_00");
const L_FixedString<255> CameraGlyph1("CWP_GLYPH_01");
const L_FixedString<255> CameraGlyph2("CWP_GLYPH_02");
const L_FixedString<255> PathOpening("CP_OPENING");
const L_FixedString<255> PathDemon("CP_PYRRHAK");

const unsigned int DialogueActors[] = {MerethActor, CorvaneActor, NarratorActor};

constexpr CinematicSoundSettings DepthsSound = {3.0f, 0.6f, 0.3f, 0.4f, 1.0f, 0.6f, 0.8f};

// An objective is identified by the id of its text, which is why these numbers go through Text
// before each objective call.
constexpr unsigned int ObjectiveHolding = 775;
constexpr unsigned int ObjectiveDemon = 779;

// The demon's walk: steps 1 to 7 go to the path waypoints, step 8 to the point of doom and stays
// there. Within DoomPauseDistance of doom it waits DoomPauseSeconds before its next step; a
// step is ordered again at most MaxDemonRetries times before the walk moves on.
constexpr unsigned int FirstDemonStep = 1;
// One more than the seven path waypoints. Lengthening the path means changing this, the offset of
// WpWorkers and the name table together.
constexpr unsigned int DoomStep = 8;
constexpr unsigned int MaxDemonRetries = 3; // a count above this moves on: four retries a step
constexpr float DoomPauseDistance = 10.0f;
constexpr float DoomPauseSeconds = 20.0f;
constexpr unsigned int OrderTypeNone = 4; // the order type whose absence stops the demon

// The glyphs: their objects are kept in the order 03, 01, 02 and their held flags in the order
// 01, 02, 03. Each row is one glyph, in the held order.
constexpr unsigned int GlyphCount = 3;
struct Glyph
{
	const char* name;
	// Bridges the two orders: GLYPH_01 is row 0 here and in glyphHeld, but its object id is in
	// glyphObject[1].
	unsigned int objectSlot; // in glyphObject
	WaypointSlot markerSeen; // the marker removed when the glyph is first seen
	unsigned int gainedHint, lostHint;
};
const Glyph Glyphs[GlyphCount] = {
	{"GLYPH_01", 1, WpGlyph2, 1223, 1224}, {"GLYPH_02", 2, WpGlyph1, 1225, 1226}, {"GLYPH_03", 0, WpGlyph3, 1227, 1228}};

// MissionState, in the order Save writes it.
CinematicSoundLevels cinematicSoundLevels;
unsigned int merethUnit;
unsigned int breakerUnit;
unsigned int demonUnit;
unsigned int demonKilled;
unsigned int enemyBaseDestroyed;
unsigned int glyphObject[GlyphCount];
unsigned int corvaneUnit;
unsigned int glyphHeld[GlyphCount];
// Entries 0 and 1 keep the first raid going, entries 2 and 3 the second.
unsigned int lairBuilding[4];
unsigned int taverelUnit;
unsigned int dorrakUnit;
// Set when the line chain about the glyphs starts, so that losing a glyph and taking it back does
// not start the chain again.
uint8_t glyphLinePlayed;
// The objective handed to ResumeAfterCinematic when TimerResume fires. It is set just before that
// timer is armed, and it is saved so that a game loaded in between still knows it.
unsigned int pendingObjective = ScriptIdNone;
uint8_t demonSpawned;
// The step last ordered, and the one that is repeated when the demon stops early. ScriptIdNone
// means that the walk has not begun.
unsigned int demonStepNow = ScriptIdNone;
unsigned int demonRetries;
// The step to take after this one. On the last step it equals demonStepNow, so the walk keeps
// aiming at the point of doom.
unsigned int demonStepNext = ScriptIdNone;

unsigned int Waypoint(WaypointSlot slot)
{
	return waypointTable[slot];
}

Enum_InterfaceTextIDType Text(unsigned int id)
{
	return Enum_InterfaceTextIDType(id);
}

// Clears progress only, not ids. The glyph ids are looked up later in Setup, the hero and lair ids
// in PlaceDepthsForces, and the demon's id is written when it is created.
void ResetMissionState()
{
	demonKilled = 0;
	enemyBaseDestroyed = 0;
	for (unsigned int& held : glyphHeld)
		held = 0;
	glyphLinePlayed = 0;
	pendingObjective = ScriptIdNone;
	demonSpawned = 0;
	demonStepNow = ScriptIdNone;
	demonRetries = 0;
	demonStepNext = ScriptIdNone;
}

void LoadMissionActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, sizeof DialogueActors / sizeof DialogueActors[0]);
}

// Called from Setup and again from Load, so a restored game gets the same limits as a new one.
void LockUnavailableTypes(BattleScriptInterface* game)
{
	game->UnitSetTypeEnabled(12, false);
	game->UnitSetTypeEnabled(11, false);
	for (unsigned int building : {13u, 29u, 30u, 31u, 36u})
	{
		game->BuildingRemoveUnit(building, 11);
		game->BuildingAddUnitToIndex(building, 72, 5);
	}
	game->UnitSetTypeEnabled(36, false);
	game->PlayerAddTechnique(DemonPlayer, Enum_TechniqueType(66));
	game->PlayerAddTechnique(RaidPlayer, Enum_TechniqueType(66));
	game->PlayerAddTechnique(HoldingPlayer, Enum_TechniqueType(66));
	game->PlayerAddTechnique(DemonPlayer, Enum_TechniqueType(68));
}

void LookUp(BattleScriptInterface* game, const char* name, unsigned int& id)
{
	game->GetObjectID(L_String(name), id);
}

// Runs in Setup alone, since the ids are saved. The order of the names must agree with the
// objectSlot values in Glyphs, or the hints and held flags would go to the wrong glyph.
void LookUpGlyphs(BattleScriptInterface* game)
{
	static const char* const Names[GlyphCount] = {"GLYPH_03", "GLYPH_01", "GLYPH_02"};
	for (unsigned int i = 0; i < GlyphCount; ++i)
		LookUp(game, Names[i], glyphObject[i]);
}

// The enemy's placed forces stand guard, a few bombard two points; only the heroes and the
// lairs are kept.
void PlaceDepthsForces(BattleScriptInterface* game)
{
	// These ids come first because the opening needs them: the party turns to Corvane, and both
	// portraits and Mereth's walk use them.
	LookUp(game, "MERETH", merethUnit);
	LookUp(game, "CORVANE", corvaneUnit);
	LookUp(game, "DBREAKER_00", breakerUnit);
	LookUp(game, "TAVEREL", taverelUnit);
	LookUp(game, "DORRAK", dorrakUnit);

	static const char* const Guards[] = {"GKAI_00", "GKAI_01", "GKAI_02", "GKAI_03", "GKAI_04", "GKAI_05", "HASS_02",
		"HASS_03", "HASS_04", "HASS_05", "HASS_06", "HASS_07", "GSPID_00", "GSPID_01", "GSPID_02", "GSPID_03", "ZEYRAH",
		"SRIDER_00", "SRIDER_01", "SRIDER_02", "SRIDER_03", "WRAITH_00", "WRAITH_01", "WRAITH_02", "VRHKING",
		"TBONE_00", "TBONE_01", "GOB_00", "GOB_01", "GOB_02", "GOB_03", "GOB_04", "GOB_05", "GOB_06", "GOB_07",
		"GOB_08", "HASS_08", "HASS_09", "HASS_10", "GKAI_07", "GKAI_08", "GKAI_09"};
	// One temporary serves every unit whose id is not kept.
	unsigned int unit = ScriptIdNone;
	for (const char* name : Guards)
	{
		LookUp(game, name, unit);
		game->UnitStandGuard(unit, false, false);
		// The two leaders are veterans.
		if (std::strcmp(name, "ZEYRAH") == 0 || std::strcmp(name, "VRHKING") == 0)
			game->UnitSetExperienceLevel(unit, 10);
	}
	struct Gunner
	{
		const char* name;
		WaypointSlot target;
	};
	static const Gunner Gunners[] = {{"GKAI_06", WpBombard0}, {"HURLER_00", WpBombard0}, {"HURLER_01", WpBombard0},
		{"OBOW_00", WpBombard0}, {"OBOW_01", WpBombard0}, {"OBOW_02", WpBombard0}, {"TSTONE_00", WpBombard1},
		{"TSTONE_01", WpBombard1}};
	for (const Gunner& gunner : Gunners)
	{
		LookUp(game, gunner.name, unit);
		game->UnitStandGuard(unit, false, false);
		// The target is read from waypointTable, which Setup has filled before the start timer can
		// bring control here.
		game->UnitBombardWaypoint(unit, Waypoint(gunner.target), 10.0f, true, false);
	}

	// The order matters to Raids: MOUND_00 and LAIR_00 carry the first raid, LAIR_01 and LAIR_02
	// the second.
	static const char* const Lairs[4] = {"MOUND_00", "LAIR_00", "LAIR_01", "LAIR_02"};
	for (unsigned int i = 0; i < 4; ++i)
		LookUp(game, Lairs[i], lairBuilding[i]);
}

void CameraTo(BattleScriptInterface* game, const L_String& camera)
{
	game->CameraMoveToCamWaypoint(camera, 0.0f, true, true);
}

// Portraits come in over 500 ms (background) and 1000 ms (unit) and go over 1000 ms.
void ShowPortrait(BattleScriptInterface* game, unsigned int actor, unsigned int unit)
{
	ShowLeftPortrait(game, actor, unit, 500, 1000);
}
void HidePortrait(BattleScriptInterface* game)
{
	HideLeftPortrait(game, 1000, 1000);
}

// A line played to its end with nothing after it.
void WholeLine(BattleScriptInterface* game, unsigned int actor, unsigned int line)
{
	game->DialoguePlayLine(actor, line, true, 2000, ScriptIdNone, -1, -1, true);
}

// One step of a line chain: the line starts, and the next step follows once it has been
// spoken, after the pad.
void ChainLine(BattleScriptInterface* game, unsigned int actor, unsigned int line, unsigned int ms,
	TimerId next, float pad)
{
	// Unlike WholeLine this passes false for the third argument, so the call gives back the line's
	// length without waiting for the speech to finish.
	const unsigned int length = game->DialoguePlayLine(actor, line, false, ms, ScriptIdNone, -1, -1, true);
	// The length is in milliseconds and the timer in seconds: a line of 4000 ms with a pad of 0.05
	// brings the next step after 4.05 s. The step arrives as a system timer event, which Event
	// sends to the same OnTimer as game timers.
	game->RegisterCountdownSystemTimer(next, float(length) * 0.001f + pad);
}

void PlayDepthsOpeningCinematic(BattleScriptInterface* game)
{
	// Passes in cinematicSoundLevels, which TimerResume later hands to ResumeAfterCinematic. The
	// levels are saved, so this also works across a load.
	PrepareCinematicSound(game, cinematicSoundLevels, DepthsSound);
	game->MusicStopMusic();
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(37);
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();
	game->CameraEnable();
	game->CameraFollowPath(PathOpening);
	game->CinematicBegin(1.0f, true);

	ShowPortrait(game, CorvaneActor, corvaneUnit);
	PlayCinematicLine(game, CorvaneActor, 1350);
	PlayCinematicLine(game, CorvaneActor, 1360);
	game->UnitPlayAnimationOnce(corvaneUnit, 99, -1);
	PlayCinematicLine(game, CorvaneActor, 1370);
	WholeLine(game, CorvaneActor, 1380);
	game->WaitGameTime(3.0f);

	ShowRightPortrait(game, MerethActor, merethUnit, 500, 1000);
	HidePortrait(game);
	// Mereth walks up while he speaks; Corvane turns to him halfway and at the end.
	const unsigned int length = game->DialoguePlayLine(MerethActor, 1100, false, 2000, ScriptIdNone, -1, -1, true);
	game->UnitMoveWaypoint(merethUnit, Waypoint(WpMerethArrive), false, false, false, true);
	// This is half the line's length in seconds: 6000 ms gives 6000 * 50 / 100000 = 3 s. The
	// second wait below is the other half, so together they last as long as the line, which was
	// started without waiting.
	game->WaitSystemTime(float(double(length) * 50 / 100000));
	game->UnitFaceUnit(corvaneUnit, merethUnit, true);
	game->WaitSystemTime(float(double(length) * 50 / 100000));
	game->UnitFaceUnit(corvaneUnit, merethUnit, true);
	game->UnitFaceUnit(merethUnit, corvaneUnit, true);

	PlayCinematicLine(game, MerethActor, 1110);
	CameraTo(game, CameraGlyph1);
	PlayCinematicLine(game, MerethActor, 1115);
	CameraTo(game, CameraGlyph2);
	WholeLine(game, MerethActor, 1120);
	CameraTo(game, CameraGlyph0);
	game->WaitGameTime(3.0f);

	CameraTo(game, CameraMerethArrive);
	WholeLine(game, MerethActor, 1130);
	game->UnitPlayAnimationOnce(merethUnit, 99, -1);
	HideRightPortrait(game, 1000, 1000);
	// The right portrait is given 1000 ms to leave, so this pause lets it go before the cinematic
	// ends.
	game->WaitGameTime(1.5f);
	game->CinematicEnd(1.0f);
}

void ArmDepthsEvents(BattleScriptInterface* game)
{
	// Armed after the opening has played, so the 330 s do not include it. The timer and the
	// proximity event at the end of this function both lead to SpawnDemon, and demonSpawned lets
	// only the first of them through.
	game->RegisterCountdownGameTimer(TimerDemon, 330.0f);
	game->RegisterEverythingDead(0);
	game->RegisterAllBuildingsDead(HoldingPlayer);
	RegisterBattleGearHints(game, BattleGearMasterOrder, BattleGearMasterOrderCount);
	game->RegisterPlayerNearWaypoint(0, Waypoint(WpDemonSpawn), 25);
}

void RunDepthsOpening(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	// Must come before the party is gathered and the cinematic is played, as both use the hero ids
	// it looks up.
	PlaceDepthsForces(game);

	// The party gathers around Corvane: nine placed units and two new workers.
	static const char* const Party[] = {"Tirsham Rider 0", "DBREAKER_00", "Arvenor Swordsman 0", "Dwarven Axethrower 2",
		"Arvenor Swordsman 2", "Dwarven Axethrower 0", "Ranger 0", "Human Worker 0", "Human Worker 1"};
	constexpr unsigned int PlacedCount = sizeof Party / sizeof Party[0];
	// Nine placed units and two created ones make eleven entries.
	unsigned int party[PlacedCount + 2];
	for (unsigned int i = 0; i < PlacedCount; ++i)
	{
		// The array starts uninitialised, so each entry gets the no-id value before the call that
		// is to fill it.
		party[i] = ScriptIdNone;
		LookUp(game, Party[i], party[i]);
	}
	for (unsigned int i = PlacedCount; i < PlacedCount + 2; ++i)
	{
		party[i] = ScriptIdNone;
		game->UnitCreate(TypeWorker, 0, party[i], Waypoint(WpWorkers), true);
	}
	for (unsigned int unit : party)
	{
		game->UnitFaceUnit(unit, corvaneUnit, true);
		game->UnitPlayAnimationLooped(unit, 35, 0);
	}

	PlayDepthsOpeningCinematic(game);
	for (unsigned int unit : party)
		game->UnitPlayAnimationOnce(unit, 35, 0);

	game->GameCameraMoveToUnit(merethUnit);
	game->AddNewMainObjective(Text(ObjectiveHolding), false);
	game->SetObjectiveDescriptionID(Text(ObjectiveHolding), Text(776));
	game->SetObjectiveType(Text(ObjectiveHolding), Enum_PointOfInterestType(0));
	// This is the waypoint ArmDepthsEvents watches as well: a party that goes to the objective's
	// location comes within 25 of it and wakes the demon.
	game->SetObjectiveWaypoint(Text(ObjectiveHolding), Waypoint(WpDemonSpawn));
	// The same waypoint Mereth was ordered to walk to during the cinematic, so his place
	// afterwards does not depend on how far he got.
	game->UnitSetWaypoint(merethUnit, Waypoint(WpMerethArrive), true);
	for (unsigned int hero : {merethUnit, corvaneUnit, taverelUnit, dorrakUnit})
		game->UnitAddToGlobalHeroPortrait(hero);
	game->CinematicFadeInAfterCinematic(1.0f);

	ArmDepthsEvents(game);
	// The raid timers are started only here. From then on RunRaid renews each one itself.
	game->RegisterCountdownGameTimer(TimerFirstRaid, 240.0f);
	game->RegisterCountdownGameTimer(TimerSecondRaid, 300.0f);
	pendingObjective = ObjectiveHolding;
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
}

// A raid of player 2 on player 0, while both its lairs stand; the timer comes again either way
// until one of them falls.
struct Raid
{
	// Indexes into lairBuilding, not building ids.
	unsigned int lair[2];
	TimerId timer;
	float period;
	struct Group
	{
		unsigned int type, count;
		WaypointSlot at;
	} groups[2];
};
// The first raid sends two units of type 51 and one of type 22 every 240 s; the second sends two
// of type 27 and one of type 25 every 300 s.
const Raid Raids[] = {{{0, 1}, TimerFirstRaid, 240.0f, {{51, 2, WpSkarl}, {22, 1, WpSlasher}}},
	{{2, 3}, TimerSecondRaid, 300.0f, {{27, 2, WpGiantSpider}, {25, 1, WpSlayer}}}};

void RunRaid(BattleScriptInterface* game, const Raid& raid)
{
	// One dead lair is enough to end this raid for good, because returning here skips the timer at
	// the bottom. The other raid has its own pair and goes on.
	if (game->BuildingIsBuildingKilled(lairBuilding[raid.lair[0]]) || game->BuildingIsBuildingKilled(lairBuilding[raid.lair[1]]))
		return;
	unsigned int party = ScriptIdNone;
	game->CreateAssaultWarParty(RaidPlayer, party);
	// If no war party could be made, this round is skipped, but the timer is still set and the
	// raid is tried again after the next period.
	if (party != ScriptIdNone)
	{
		unsigned int unit = ScriptIdNone;
		for (const Raid::Group& group : raid.groups)
		{
			for (unsigned int i = 0; i < group.count; ++i)
			{
				game->UnitCreate(group.type, RaidPlayer, unit, Waypoint(group.at), true);
				game->AddUnitToWarParty(RaidPlayer, party, unit);
			}
		}
		// Sent only once all the units have been created and added, so the group sets out as a
		// whole.
		game->DeployWarPartyToPlayerID(RaidPlayer, party, 0);
	}
	game->RegisterCountdownGameTimer(raid.timer, raid.period);
}

// One step of the demon's walk. A step outside the walk (a damaged saved game) orders nothing.
void DemonStep(BattleScriptInterface* game, unsigned int step)
{
	// Recorded even for a step outside the walk. In that case demonStepNext keeps its old value.
	demonStepNow = step;
	if (step >= FirstDemonStep && step < DoomStep)
	{
		// Step 3, for example, gives slot 1 + 3 - 1 = 3, which is WP_PATH_02, and the next step
		// becomes 4.
		game->UnitMoveWaypoint(demonUnit, Waypoint(WaypointSlot(WpPath0 + step - FirstDemonStep)), false, false, false, false);
		demonStepNext = step + 1;
	}
	else if (step == DoomStep)
	{
		game->UnitMoveWaypoint(demonUnit, Waypoint(WpDoom), false, false, false, false);
		// There is no step 9. Staying on 8 means that each later advance orders the demon to doom
		// again.
		demonStepNext = DoomStep;
	}
	// The watch is set anew with every step. It brings OnDemonStopped, which either takes another
	// step or starts the pause that ends in one, and that keeps the walk alive.
	game->RegisterUnitDoesNotHaveOrderType(demonUnit, ENUM_UNITORDERTYPE(OrderTypeNone));
}

// How far the walking demon is from doom; outside the walk, farther than anything.
float DemonDistanceToDoom(BattleScriptInterface* game)
{
	// The starting value fails the distance test in OnDemonStopped, so a demon outside the walk is
	// never taken to be near doom.
	float distance = FLT_MAX;
	if (demonStepNow >= FirstDemonStep && demonStepNow <= DoomStep)
		game->UnitGetDistanceToWaypoint(demonUnit, Waypoint(WpDoom), distance);
	return distance;
}

// The demon stopped: near doom it pauses before its next step; elsewhere its step is ordered
// again, or after four retries the walk moves on.
void OnDemonStopped(BattleScriptInterface* game)
{
	if (DemonDistanceToDoom(game) <= DoomPauseDistance)
	{
		game->UnitStandGuard(demonUnit, false, false);
		// No step is ordered here, so nothing watches the demon's orders during the pause. Only
		// this timer, through demonStepNext, sets it walking again.
		game->RegisterCountdownGameTimer(TimerDemonPause, DoomPauseSeconds);
	}
	else if (demonRetries > MaxDemonRetries)
	{
		DemonStep(game, demonStepNext);
		demonRetries = 0;
	}
	else
	{
		DemonStep(game, demonStepNow);
		++demonRetries;
	}
}

void PlayDemonCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels, DepthsSound);
	game->MusicAddToPlaylist(35);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	game->CameraFollowPath(PathDemon);
	game->UnitSetSummoning(demonUnit);

	// A dead Mereth is stood in for this cinematic only.
	const bool standIn = !game->UnitIsUnitAlive(merethUnit);
	if (standIn)
		game->UnitCreate(TypeStandByMereth, 0, merethUnit, Waypoint(WpWorkers), true);

	game->CinematicBeginWithoutFade(true);
	game->WaitGameTime(3.0f);
	// The walk starts on screen. SpawnDemon orders the same move again as step 1 after the
	// cinematic, this time with the stop watch and the step counters.
	game->UnitMoveWaypoint(demonUnit, Waypoint(WpPath0), false, false, false, false);
	ShowPortrait(game, MerethActor, merethUnit);
	for (unsigned int line : {1135u, 1140u, 1145u, 1150u})
		PlayCinematicLine(game, MerethActor, line);
	game->CameraFollowUnit(demonUnit, 1.0f);
	WholeLine(game, MerethActor, 1160);
	game->WaitGameTime(1.0f);
	HidePortrait(game);

	if (standIn)
		game->UnitDelete(merethUnit);
	game->CinematicEndWithoutFade();
}

// Both callers set demonSpawned first, so a second trigger finds the flag set and cannot create
// another demon.
void SpawnDemon(BattleScriptInterface* game)
{
	game->HideCursor();
	game->FadeGameConsoleOut();
	// Writes demonUnit, which Event compares with the unit in each report. It has to happen before
	// the cinematic and the registrations below.
	game->UnitCreate(TypeDemon, DemonPlayer, demonUnit, Waypoint(WpDemonSpawn), true);
	game->UnitEnableLOS(demonUnit);
	game->UnitSetHealth(demonUnit, 1000);
	PlayDemonCinematic(game);
	game->HideFOWBuildings();
	game->FadeGameConsoleIn();
	game->ShowCursor();

	game->RegisterUnitKilled(demonUnit);
	DemonStep(game, FirstDemonStep);
	demonRetries = 0;
	// The loss at 5 lies inside the pause distance of 10: a demon that stops between the two waits
	// 20 s before its next step.
	game->RegisterUnitNearWaypoint(demonUnit, Waypoint(WpDoom), 5);

	game->AddNewMainObjective(Text(ObjectiveDemon), false);
	game->SetObjectiveDescriptionID(Text(ObjectiveDemon), Text(780));
	// The children hang under the demon's objective, so that one has to be added first.
	for (unsigned int child : {777u, 1010u, 1011u})
	{
		game->AddNewChildObjective(Text(ObjectiveDemon), Text(child), false);
		game->MarkObjectiveAsPersistantUntilComplete(Text(child), true);
	}
	for (WaypointSlot marker : {WpGlyph1, WpGlyph2, WpGlyph3})
		game->AddMinimapMarker(Waypoint(marker), Enum_PointOfInterestType(1));
	for (const Glyph& glyph : Glyphs)
		game->RegisterObjectInLOS(glyphObject[glyph.objectSlot], 0);
	// No glyph is watched before the demon has appeared, so glyphHeld stays 0 and no glyph hint is
	// shown until then.
	for (unsigned int object : glyphObject)
		game->RegisterPlayerGainedPlaceOfPowerAtObject(0, object);

	pendingObjective = ObjectiveDemon;
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
}

void PlayDepthsEndingCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels, DepthsSound);
	game->MusicAddToPlaylist(36);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	if (!game->UnitIsUnitAlive(merethUnit))
		game->UnitCreate(TypeStandByMereth, 0, merethUnit, Waypoint(WpWorkers), true);
	game->CameraFollowUnit(merethUnit, 0.0f);
	game->CinematicBegin(1.0f, true);
	ShowPortrait(game, MerethActor, merethUnit);
	WholeLine(game, MerethActor, 1210);
	game->WaitGameTime(3.0f);
	HidePortrait(game);
	game->CinematicEnd(1.0f);
}

void FadeOutAndPlayCinematic(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	PlayDepthsEndingCinematic(game);
}

// The first ending to begin, victory or defeat, is the only one.
void Victory(BattleScriptInterface* game)
{
	if (!TakeMissionEnding())
		return;
	FadeOutAndPlayCinematic(game);
	game->CinematicEndGame(true);
}

// The narrator's two closing lines: the doom's while the demon walks, the plain one otherwise.
void Defeat(BattleScriptInterface* game, bool doom)
{
	// Shared with Victory: if the party dies while an ending is already running, this returns
	// without lines or a second result.
	if (!TakeMissionEnding())
		return;
	// Keeps saving and loading off from the first closing line until EndGame has been called.
	game->EnableSaveLoad(false);
	game->DialoguePlayLine(NarratorActor, doom ? 8110 : 8130, true, 2000, ScriptIdNone, -1, -1, true);
	game->WaitSystemTime(0.5f);
	game->DialoguePlayLine(NarratorActor, 8120, true, 2000, ScriptIdNone, -1, -1, true);
	game->EndGame(false);
	game->EnableSaveLoad(true);
}

void OnTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	case TimerOpening:
		RunDepthsOpening(game);
		break;
	case TimerDemon:
		// The party may have woken the demon before the 330 s were up; the timer then does
		// nothing.
		if (!demonSpawned)
		{
			demonSpawned = 1;
			SpawnDemon(game);
		}
		break;
	case TimerFirstRaid:
		RunRaid(game, Raids[0]);
		break;
	case TimerSecondRaid:
		RunRaid(game, Raids[1]);
		break;
	case TimerResume:
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	case TimerRestore:
		RestartMissionMusic(game, PlayingMusic);
		break;
	case TimerGlyphLine1175:
		ChainLine(game, MerethActor, 1175, 8000, TimerGlyphLine1180, 0.05f);
		break;
	case TimerGlyphLine1180:
		ChainLine(game, MerethActor, 1180, 8000, TimerGlyphLine1185, 0.05f);
		break;
	// The last link of the chain 1170, 1175, 1180, 1185. It sets no further timer.
	case TimerGlyphLine1185:
		game->DialoguePlayLine(MerethActor, 1185, false, 2000, ScriptIdNone, -1, -1, true);
		break;
	// The step after the pause starts with a fresh count, so it has all its retries.
	case TimerDemonPause:
		DemonStep(game, demonStepNext);
		demonRetries = 0;
		break;
	case TimerAfterDemonLine1190:
		ChainLine(game, MerethActor, 1190, 2000, TimerAfterDemonLine1390, 0.5f);
		break;
	case TimerAfterDemonLine1390:
		ChainLine(game, CorvaneActor, 1390, 2000, TimerAfterDemonObjective, 0.5f);
		break;
	case TimerAfterDemonObjective:
		game->MarkObjectiveAsComplete(Text(ObjectiveDemon));
		break;
	default:
		break;
	}
}

// The demon dies once: a repeated report replays neither its lines nor the victory.
void OnDemonKilled(BattleScriptInterface* game)
{
	if (demonKilled)
		return;
	demonKilled = 1;
	// With the holding already gone this is the second half of the win, so the lines after the
	// demon's death are skipped and the ending begins at once.
	if (enemyBaseDestroyed)
	{
		Victory(game);
		return;
	}
	game->RegisterCountdownGameTimer(TimerAfterDemonLine1190, 3.5f);
	// The holding wakes.
	game->EnableAIBuilding(HoldingPlayer, true);
	game->EnableAIFighting(HoldingPlayer, true);
	game->EnableAITraining(HoldingPlayer, true);
	game->EnableAIHarvesting(HoldingPlayer, true);
	game->EnableAIFreeUnitDefense(HoldingPlayer, true);
	game->EnableAIExpansion(HoldingPlayer, false);
}

// The row of Glyphs whose object this is, or GlyphCount.
unsigned int GlyphOf(unsigned int object)
{
	// The result indexes both Glyphs and glyphHeld. The object in glyphObject[0], GLYPH_03, gives
	// row 2. An unknown object gives GlyphCount, which callers must test before using it as an
	// index.
	unsigned int glyph = 0;
	while (glyph < GlyphCount && glyphObject[Glyphs[glyph].objectSlot] != object)
		++glyph;
	return glyph;
}

void OnGlyphGained(BattleScriptInterface* game, unsigned int object)
{
	const unsigned int glyph = GlyphOf(object);
	if (glyph == GlyphCount)
		return;
	glyphHeld[glyph] = 1;
	game->AddHintText(Text(Glyphs[glyph].gainedHint));
	bool allHeld = true;
	for (unsigned int held : glyphHeld)
		allHeld = allHeld && held;
	// The three glyphs must be held at the same time, as losing one clears its flag. The demon
	// must still live, and the chain starts once in a mission.
	if (allHeld && !demonKilled && !glyphLinePlayed)
	{
		glyphLinePlayed = 1;
		ChainLine(game, MerethActor, 1170, 2000, TimerGlyphLine1175, 0.05f);
	}
	// Gained and lost watches take turns: each handler registers the opposite event for the same
	// object, so a glyph can change hands any number of times.
	game->RegisterPlayerLostPlaceOfPowerAtObject(0, object);
}

void OnGlyphLost(BattleScriptInterface* game, unsigned int object)
{
	const unsigned int glyph = GlyphOf(object);
	if (glyph == GlyphCount)
		return;
	glyphHeld[glyph] = 0;
	game->AddHintText(Text(Glyphs[glyph].lostHint));
	game->RegisterPlayerGainedPlaceOfPowerAtObject(0, object);
}

void OnObjectInLOS(BattleScriptInterface* game, unsigned int object, unsigned int player)
{
	// The report is checked against the present state. If the object is not in sight now, the
	// watch is set again and the marker stays.
	if (!game->PlayerIsObjectInLOS(player, object))
	{
		game->RegisterObjectInLOS(object, player);
		return;
	}
	const unsigned int glyph = GlyphOf(object);
	// Once the object has been seen the watch is not renewed, so each marker is removed once.
	if (glyph < GlyphCount)
		game->RemoveMinimapMarker(Waypoint(Glyphs[glyph].markerSeen), Enum_PointOfInterestType(1));
}

void SaveOrLoadFields(auto& block)
{
	// One list serves both saving and loading, so the two cannot drift apart. Its order and field
	// types are the layout of the saved state: changing either makes existing saves read wrongly.
	block.Array(cinematicSoundLevels.level);
	block.Value(merethUnit);
	block.Value(breakerUnit);
	block.Value(demonUnit);
	block.Value(demonKilled);
	block.Value(enemyBaseDestroyed);
	block.Array(glyphObject);
	block.Value(corvaneUnit);
	block.Array(glyphHeld);
	block.Array(lairBuilding);
	block.Value(taverelUnit);
	block.Value(dorrakUnit);
	block.Value(glyphLinePlayed);
	block.Value(pendingObjective);
	block.Value(demonSpawned);
	block.Value(demonStepNow);
	block.Value(demonRetries);
	block.Value(demonStepNext);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	// The script decides the outcome itself, through Victory and Defeat.
	game->EnableCheckForEndGame(false);
	game->EnableAIBuilding(DemonPlayer, false);
	game->EnableAIFighting(DemonPlayer, false);
	game->EnableAITraining(DemonPlayer, false);
	game->EnableAIHarvesting(DemonPlayer, false);
	game->EnableAIFreeUnitDefense(DemonPlayer, false);
	game->EnableAIBuilding(HoldingPlayer, false);
	game->EnableAIFighting(HoldingPlayer, false);
	game->EnableAITraining(HoldingPlayer, false);
	game->EnableAIHarvesting(HoldingPlayer, false);
	game->EnableAIFreeUnitDefense(HoldingPlayer, false);
	game->EnableAIExpansion(HoldingPlayer, false);
	// Each pair is one direction of an alliance, in the order they are made.
	static const unsigned int Alliances[][2] = {{1, 2}, {2, 1}, {1, 3}, {3, 1}, {3, 2}, {2, 3}};
	for (const auto& pair : Alliances)
		game->SetAllianceOn(pair[0], pair[1]);
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	ResetMissionState();
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	// Of what was switched off above, player 1 gets back fighting, training and harvesting;
	// building and free-unit defence stay off.
	game->EnableAIFighting(DemonPlayer, true);
	game->EnableAITraining(DemonPlayer, true);
	game->EnableAIHarvesting(DemonPlayer, true);
	LookUpGlyphs(game);
	game->EnableSky();
	game->SetSkyTexture(2514, 2515);
	game->ResourceSetFood(0, 200);
	game->ResourceSetOre(0, 300);
	game->ResourceSetFood(HoldingPlayer, 500);
	game->ResourceSetOre(HoldingPlayer, 500);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->SetPlayerTechLevel(0, 5);
	// Units, raids and objectives wait for this timer: Setup only prepares the world, and
	// RunDepthsOpening starts the mission proper.
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->PlayerSetNameAsProfileName(0);
	game->PlayerSetName(DemonPlayer, Text(1229));
	// Players 2 and 3 pass their scores to player 1, the only one of the three that is given a
	// name here.
	game->PlayerContributeScoreToAnotherPlayer(RaidPlayer, DemonPlayer);
	game->PlayerContributeScoreToAnotherPlayer(HoldingPlayer, DemonPlayer);
	game->EnableShroud(true);
}

// What p1 and p2 hold depends on the event: most of these pass the player or unit first, but the
// line-of-sight event passes the object first and the player second.
void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
	case BSE_COUNTDOWN_SYSTEM_TIMER:
		OnTimer(game, p1);
		break;
	case BSE_UNIT_KILLED:
		if (p1 == demonUnit)
			OnDemonKilled(game);
		break;
	case BSE_ALL_BUILDINGS_DEAD:
		// The flag makes a repeated report harmless. The objective is marked at once, and the
		// mission is won here only if the demon is already dead.
		if (p1 == HoldingPlayer && !enemyBaseDestroyed)
		{
			enemyBaseDestroyed = 1;
			game->MarkObjectiveAsComplete(Text(ObjectiveHolding));
			if (demonKilled)
				Victory(game);
		}
		break;
	case BSE_EVERYTHING_DEAD:
		// The doom line is chosen only while the demon is out and alive; before it wakes or after
		// it dies the plain line is used.
		if (p1 == 0)
			Defeat(game, !demonKilled && demonSpawned);
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		if (p1 == 0 && p2 == Waypoint(WpDemonSpawn) && !demonSpawned)
		{
			demonSpawned = 1;
			SpawnDemon(game);
		}
		break;
	case BSE_UNIT_NEAR_WAYPOINT:
		if (p1 == demonUnit && p2 == Waypoint(WpDoom) && !demonKilled)
			Defeat(game, true);
		break;
	case BSE_PLAYER_GAINED_PLACE_OF_POWER_AT_OBJECT:
		if (p1 == 0)
			OnGlyphGained(game, p2);
		break;
	case BSE_PLAYER_LOST_PLACE_OF_POWER_AT_OBJECT:
		if (p1 == 0)
			OnGlyphLost(game, p2);
		break;
	case BSE_OBJECT_IN_LOS:
		OnObjectInLOS(game, p1, p2);
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		if (p1 == 0)
			game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	case BSE_UNIT_DOES_NOT_HAVE_ORDER_TYPE:
		if (p1 == demonUnit && p2 == OrderTypeNone)
			OnDemonStopped(game);
		break;
	default:
		break;
	}
}

MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	// If the state cannot be read, Load stops here, before any call on the game.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	// Rebuilt because the table is not saved. The unit, glyph and lair ids came with the state and
	// are not looked up again.
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	// Brings back the mission's music shortly after loading, through RestartMissionMusic.
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
