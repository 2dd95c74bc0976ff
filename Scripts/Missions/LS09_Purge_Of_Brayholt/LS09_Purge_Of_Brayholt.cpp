// Light-side mission 9: the hero rides into an occupied town while a slave master raises a
// warpost and two riders go after a herd of horses. The player destroys the orc base, kills the
// captain in the hall and clears the barrows; killing the two riders saves the horses. A hero who
// dies comes back as a captive of two guards until they are killed. Base, captain and barrows
// done play the ending; losing everything loses the mission.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_FixedString.h"
#include "L_String.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace
{

constexpr int MissionType = 7;
constexpr unsigned int HeroActor = 17;
constexpr unsigned int NarratorActor = 23;
// The opening starts this track, and the resume and restore timers pass the same number on, so the
// music stays the same after the cinematic and after a load.
constexpr int PlayingMusic = 24;

// Players written as plain numbers below: 0 is the side the player commands, 5 owns the captain
// and, by the neutrality set against the horses, the riders, and 7 owns the horse shown in the
// opening.
constexpr unsigned int BasePlayer = 1;
constexpr unsigned int CaptorPlayer = 2;
constexpr unsigned int HorsePlayer = 3;
constexpr unsigned int BarrowPlayer = 4;

// Game timers (event 0) and system timers (event 1) share these numbers.
enum TimerId : unsigned int
{
	// OnTimer receives both clocks in one switch, so a number may not be reused between them, and
	// StartTimer has to differ from 2 to 9 or the switch would not compile.
	TimerOpening = StartTimer,
	TimerHeroHint = 2,
	TimerGearHint59 = 3,
	TimerResume = 4,
	TimerRestore = 5,
	TimerBarrowsObjective = 6,
	TimerUnitHint11 = 7,
	TimerGearHint40 = 8,
	TimerHallObjective = 9,
};

enum UnitType : unsigned int
{
	TypeHorse = 5,
	TypeEndingFootman = 7,
	TypeGuard = 22,
	TypeTrollA = 28,
	TypeTrollB = 29,
	TypeEndingRider = 48,
	TypeSlaveMaster = 50,
	TypeHero = 56,
	TypeCaptain = 76,
};

constexpr unsigned int AnimationGesture = 7;
constexpr unsigned int AnimationCheer = 99;

// The world's script waypoints, one slot each, looked up in this order. The first eleven are
// looked up with the form that returns the id, the rest with the form that writes it.
enum WaypointSlot : unsigned int
{
	WpOpenSpawn1,
	WpHeroFace,
	WpOpenGo2,
	WpHeroSpawn,
	WpOrcMound,
	WpOrcRouteA1,
	WpOrcRouteA2,
	WpOrcRouteA3,
	WpOrcRouteB1,
	WpOrcRouteB2,
	WpOrcRouteB3,
	// This count is 11 and WpHorses takes the same value, so the two lookup groups meet without a
	// gap. A slot added to the first group has to go above this line, with its name at the same
	// position in WaypointNames.
	ReturnedWaypointCount,
	WpHorses = ReturnedWaypointCount,
	WpHorsesGo,
	WpCapturePoint,
	WpCaptureGuard1,
	WpCaptureGuard2,
	WpHeroGo,
	WpGameCamera,
	WpCaptainSpawn,
	WpOpeningHorse,
	WpSlaveMaster,
	WpWarpost,
	WpEndingUnit1,
	// Skips the fifteen END_CIN_UNIT slots, of which just the first has a name here: WpEndingUnit1
	// is 22, so the ending's units use 22 to 36 and this slot is 37.
	WpObjectiveBase = WpEndingUnit1 + 15,
	WpObjectiveHorses,
	WpObjectiveHall,
	WpObjectiveBarrows,
	WpTrollGuards1,
	WpTrollGuards2,
	WaypointCount
};
// Indexed by WaypointSlot, so the order must match the enum exactly. A name too many fails to
// compile, but one too few compiles and leaves a null pointer in the last slot.
const char* const WaypointNames[WaypointCount] = {"WP_OPEN_CIN_HGAR_SPAWN_1", "WP_HATHGAR_FACE", "WP_OPEN_CIN_HGAR_GO_2",
	"WP_HGAR_SPAWN_AFTER_CIN", "WP_ORC_MOUND", "WP_ORC_ROUTE_A_1", "WP_ORC_ROUTE_A_2", "WP_ORC_ROUTE_A_3",
	"WP_ORC_ROUTE_B_1", "WP_ORC_ROUTE_B_2", "WP_ORC_ROUTE_B_3", "WP_HORSES", "WP_HORSES_GO",
	"WP_HATHGAR_CAPTURE_POINT", "WP_HATHGAR_GUARD_1", "WP_HATHGAR_GUARD_2", "WP_HGAR_GO_AFTER_CIN", "WP_GAME_CAMERA",
	"WP_ORC_CAPTAIN_SPAWN", "WP_HORSE_OPEN_CIN", "WP_OPEN_CIN_SLAVEMASTER", "WP_OPEN_CIN_WARPOST", "END_CIN_UNIT_1",
	"END_CIN_UNIT_2", "END_CIN_UNIT_3", "END_CIN_UNIT_4", "END_CIN_UNIT_5", "END_CIN_UNIT_6", "END_CIN_UNIT_7",
	"END_CIN_UNIT_8", "END_CIN_UNIT_9", "END_CIN_UNIT_10", "END_CIN_UNIT_11", "END_CIN_UNIT_12", "END_CIN_UNIT_13",
	"END_CIN_UNIT_14", "END_CIN_UNIT_15", "WP_OBJ_BASE", "WP_OBJ_HORSES", "WP_OBJ_HALL", "WP_OBJ_BARROWS",
	"WP_TROLL_GUARDS_1", "WP_TROLL_GUARDS_2"};
// Not part of the saved state. Setup and Load both fill it before anything calls Waypoint.
unsigned int waypointTable[WaypointCount];

// Camera names, built when the plug-in is loaded.
const L_FixedString<255> CameraShot2("CWP_OPEN_CIN_SHOT_2");
const L_FixedString<255> CameraShot3("CWP_OPEN_CIN_SHOT_3");
const L_FixedString<255> CameraShot4("CWP_OPEN_CIN_SHOT_4");
const L_FixedString<255> CameraShot5("CWP_OPEN_CIN_SHOT_5");

const unsigned int DialogueActors[] = {HeroActor, NarratorActor};

constexpr AIProfile BaseProfile = {0, 0.5f, 1.0f, 0.5f, 0.2f, true};
constexpr CinematicSoundSettings OpeningSound = {3.0f, 0.6f, 0.3f, 0.4f, 1.0f, 0.6f, 0.8f};
constexpr CinematicSoundSettings EndingSound = {3.0f, 0.6f, 0.3f, 0.3f, 1.0f, 0.6f, 0.6f};

// An objective is known by the text id of its title: the id that adds it is also the one that
// attaches its description and marker and marks it complete.
constexpr unsigned int ObjectiveTown = 1031;
constexpr unsigned int ObjectiveHall = 765;
constexpr unsigned int ObjectiveBase = 761;
constexpr unsigned int ObjectiveBarrows = 767;
constexpr unsigned int ObjectiveHorses = 763;
constexpr unsigned int ObjectiveCaptured = 1094;

// HorseCount, AttackerCount and GuardCount size arrays that are written to the save, so changing
// one of them changes the layout that older saves were written in.
constexpr unsigned int HorseCount = 5;
constexpr unsigned int AttackerCount = 2;
constexpr unsigned int GuardCount = 2;
constexpr unsigned int CheeringOrcCount = 4;
constexpr unsigned int EndingUnitCount = 15;

// MissionState, in the order Save writes it.
CinematicSoundLevels cinematicSoundLevels;
// The unit arrays and their dead flags run in parallel: the index found for a killed unit's id is
// the index of its flag.
unsigned int horseUnit[HorseCount];
uint8_t horseDead[HorseCount];
unsigned int horseAttackerUnit[AttackerCount];
uint8_t horseAttackerDead[AttackerCount];
// Holds the current hero only. The opening, each capture and the ending create a new unit and
// overwrite the id, so a death event has to be registered again for each new hero.
unsigned int heroUnit;
unsigned int guardUnit[GuardCount];
uint8_t guardDead[GuardCount];
unsigned int captainUnit;
unsigned int barracksBuilding;
uint8_t barracksDestroyed;
uint8_t barrowsCleared;
uint8_t baseDestroyed;
uint8_t captainKilled;
uint8_t captureObjectiveGiven;
// Set at the end of the opening and used when the resume timer fires a little later. It is saved
// because a game can be saved between the two.
unsigned int pendingObjective = ScriptIdNone;

// Not saved: ids only the opening or the ending uses. A game loaded before the opening looks the
// opening's cast up again.
unsigned int merethUnit;
unsigned int cheeringOrcUnit[CheeringOrcCount];
unsigned int openingHorseUnit;
// Not saved either (the block's 86 bytes are fixed): the ending plays once. Every step that sets
// one of its three flags checks for the victory at once, so the three flags all set say it has
// started, and Load rebuilds it from them.
uint8_t victoryStarted;

unsigned int Waypoint(WaypointSlot slot)
{
	return waypointTable[slot];
}

Enum_InterfaceTextIDType Text(unsigned int id)
{
	return Enum_InterfaceTextIDType(id);
}

void ResolveMissionWaypoints(BattleScriptInterface* game)
{
	ResolveWaypointTable(game, WaypointNames, ReturnedWaypointCount, waypointTable);
	// Covers slots 11 to 42; ResolveWaypointTable has been given the first eleven.
	for (unsigned int slot = ReturnedWaypointCount; slot < WaypointCount; ++slot)
		game->GetMapWaypointID(L_String(WaypointNames[slot]), waypointTable[slot]);
}

// For a fresh start only. Load takes these same flags from the save, so a call after reading would
// wipe the player's progress.
void ResetMissionState()
{
	for (uint8_t& dead : horseDead)
		dead = 0;
	for (uint8_t& dead : horseAttackerDead)
		dead = 0;
	for (uint8_t& dead : guardDead)
		dead = 0;
	barracksDestroyed = 0;
	barrowsCleared = 0;
	baseDestroyed = 0;
	captainKilled = 0;
	captureObjectiveGiven = 0;
	pendingObjective = ScriptIdNone;
	victoryStarted = 0;
}

void LoadMissionActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, sizeof DialogueActors / sizeof DialogueActors[0]);
}

// Called by Load as well as Setup, so the restrictions are applied again to a restored game.
void LockUnavailableTypes(BattleScriptInterface* game)
{
	for (unsigned int type : {15u, 12u, 14u, 16u, 11u})
		game->UnitSetTypeEnabled(type, false);
	for (unsigned int building : {13u, 29u, 30u, 31u, 36u})
	{
		// Each of the five buildings loses unit 11, which the loop above has also disabled, and
		// gets unit 72 at index 5.
		game->BuildingRemoveUnit(building, 11);
		game->BuildingAddUnitToIndex(building, 72, 5);
	}
}

void LookUp(BattleScriptInterface* game, const char* name, unsigned int& id)
{
	game->GetObjectID(L_String(name), id);
}

// Separate from ResolveObjectIds so that Load can repeat just these lookups: they change nothing
// in the world, whereas the rest of that function also creates the captain.
void LookUpOpeningCast(BattleScriptInterface* game)
{
	LookUp(game, "MERETH", merethUnit);
	for (unsigned int i = 0; i < CheeringOrcCount; ++i)
		game->GetObjectID(NumberedScriptName("UNIT_CHEER_ORC_", i + 1), cheeringOrcUnit[i]);
}

// Needs the waypoint table filled first, because the captain is created at one of its slots. Setup
// alone calls this; in a loaded game the horse, rider, captain and barracks ids come from the
// save.
void ResolveObjectIds(BattleScriptInterface* game)
{
	LookUp(game, "BLDG_ORC_BARRACKS", barracksBuilding);
	for (unsigned int i = 0; i < HorseCount; ++i)
		game->GetObjectID(NumberedScriptName("UNIT_HORSE_", i + 1), horseUnit[i]);
	for (unsigned int horse : horseUnit)
		game->UnitStandGuard(horse, false, false);
	for (unsigned int i = 0; i < AttackerCount; ++i)
		game->GetObjectID(NumberedScriptName("UNIT_HORSE_ATTACKER_", i + 1), horseAttackerUnit[i]);
	// The captain is not looked up by name like the others but created here, for player 5 and at
	// 1.2 scale. His death is registered only after the opening, in ArmTownEvents.
	game->UnitCreateWithScale(TypeCaptain, 5, captainUnit, Waypoint(WpCaptainSpawn), 1.2f, false);
	LookUpOpeningCast(game);
}

// Two wraiths sit in the two towers; their ids are not kept.
void GarrisonTowers(BattleScriptInterface* game)
{
	unsigned int wraith[2] = {ScriptIdNone, ScriptIdNone};
	unsigned int tower[2] = {ScriptIdNone, ScriptIdNone};
	LookUp(game, "UNIT_GARRISON_WRAITH_1", wraith[0]);
	LookUp(game, "UNIT_GARRISON_WRAITH_2", wraith[1]);
	LookUp(game, "TOWER_1", tower[0]);
	LookUp(game, "TOWER_2", tower[1]);
	for (unsigned int i = 0; i < 2; ++i)
		game->UnitGarrisonBuilding(wraith[i], tower[i], false, false);
}

void SetUpPlayers(BattleScriptInterface* game)
{
	game->EnableAIBuilding(BasePlayer, true);
	game->EnableAIFighting(BasePlayer, true);
	game->EnableAITraining(BasePlayer, true);
	game->EnableAIHarvesting(BasePlayer, true);
	game->EnableAIFreeUnitDefense(BasePlayer, true);
	game->EnableAIExpansion(BasePlayer, false);
	ApplyAIProfile(game, BasePlayer, BaseProfile);
	game->LimitAIBuildings(BasePlayer, 8, 0);
	// Players 2 to 6 neither fight, train, harvest nor defend by AI, so what they do comes from
	// the orders this script gives. Player 1 alone has a working AI.
	for (unsigned int player = 2; player <= 6; ++player)
	{
		game->EnableAIFighting(player, false);
		game->EnableAITraining(player, false);
		game->EnableAIHarvesting(player, false);
		game->EnableAIFreeUnitDefense(player, false);
	}

	game->SetPlayerNeutralOn(5, HorsePlayer);
	game->SetPlayerNeutralOn(HorsePlayer, 5);
	// Each pair is one direction of an alliance, in the order they are made.
	static const unsigned int Alliances[][2] = {{2, 5}, {5, 2}, {2, 1}, {1, 2}, {2, 6}, {6, 2}, {2, 0}, {0, 2},
		{1, 6}, {6, 1}, {1, 5}, {5, 1}, {1, 4}, {4, 5}, {5, 4}, {4, 6}, {6, 4}, {4, 1}, {1, 3}, {3, 5}};
	// Player 2, who holds the captive hero, is allied both ways with 0 and with 1. The pairs {1,
	// 3} and {3, 5} are one-sided here; CheckHorses makes 1 and 3 allies in both directions once
	// the herd is saved.
	for (const auto& pair : Alliances)
		game->SetAllianceOn(pair[0], pair[1]);
}

void CameraTo(BattleScriptInterface* game, const L_String& camera)
{
	game->CameraMoveToCamWaypoint(camera, 0.0f, true, true);
}

// The default of -1 is used by the opening and by most calls; the cheers of the ending pass 1
// instead.
void Animate(BattleScriptInterface* game, unsigned int unit, unsigned int animation, int repeat = -1)
{
	game->UnitPlayAnimationOnce(unit, animation, repeat);
}

// The first true makes the call wait until the line has been spoken. Callers that need to act
// during a line pass false there and time themselves by the length that the call returns.
void HeroLine(BattleScriptInterface* game, unsigned int line)
{
	game->DialoguePlayLine(HeroActor, line, true, 2000, ScriptIdNone, -1, -1, true);
}

// A line that takes at least the given game time: the line plays, and the shortfall of the game
// time it took (an unsigned difference of two readings) is waited out.
void HeroLineAtLeast(BattleScriptInterface* game, unsigned int line, float seconds)
{
	const unsigned int before = game->GetGameTime();
	HeroLine(game, line);
	const unsigned int after = game->GetGameTime();
	// Readings are in milliseconds: 10000 and 12200 give 2.2 seconds, so with a minimum of 3.0
	// another 0.8 is waited. A line longer than the minimum adds no wait. The subtraction is done
	// unsigned, before the conversion, so it stays right even if the clock wraps between the
	// readings.
	const float taken = float(after - before) * 0.001f;
	if (taken < seconds)
		game->WaitGameTime(seconds - taken);
}

void ShowHeroPortrait(BattleScriptInterface* game)
{
	ShowLeftPortrait(game, HeroActor, heroUnit, 250, 500);
}

void HideHeroPortrait(BattleScriptInterface* game)
{
	HideLeftPortrait(game, 500, 500);
}

// Runs from start to finish inside one call, with its waits in the body, so whatever the caller
// does next happens after the scene. The hero, the cheering orcs and the riders must already have
// their ids.
void PlayTownOpeningCinematic(BattleScriptInterface* game)
{
	// The sound levels handed over here go to ResumeAfterCinematic when the resume timer fires,
	// after this function has returned. That is why they live in the mission state and are saved.
	PrepareCinematicSound(game, cinematicSoundLevels, OpeningSound);
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, CameraShot2);
	game->CinematicBegin(1.0f, true);

	game->UnitSetWaypoint(heroUnit, Waypoint(WpHeroSpawn), true);
	// The hero walks while the scene goes on. RunTownOpening sets him on the same waypoint
	// afterwards, so play starts from there however far he got.
	game->UnitMoveWaypoint(heroUnit, Waypoint(WpHeroGo), true, false, false, true);
	game->WaitGameTime(3.0f);

	ShowHeroPortrait(game);
	PlayCinematicLine(game, HeroActor, 1000);
	Animate(game, heroUnit, AnimationGesture);
	PlayCinematicLine(game, HeroActor, 1010);

	CameraTo(game, CameraShot3);
	Animate(game, heroUnit, AnimationGesture);
	HeroLineAtLeast(game, 1020, 3.0f);

	unsigned int slaveMaster = ScriptIdNone;
	game->UnitCreate(TypeSlaveMaster, BarrowPlayer, slaveMaster, Waypoint(WpSlaveMaster), false);
	// Player 4 gets its ore and food before the slave master is ordered to place the warpost, so
	// they are at hand when the order is given.
	game->ResourceAddOre(BarrowPlayer, 1000);
	game->ResourceAddFood(BarrowPlayer, 1000);
	game->UnitPlaceWarpost(slaveMaster, Waypoint(WpWarpost), 0.0f, false, false, true);
	game->WaitSystemTime(0.5f);

	CameraTo(game, CameraShot4);
	Animate(game, heroUnit, AnimationGesture);
	HeroLineAtLeast(game, 1040, 4.0f);

	for (unsigned int orc : cheeringOrcUnit)
		Animate(game, orc, AnimationCheer);
	game->SoundPlaySpeechFXEvent(Enum_SpeechFXEventTypeType(11), Enum_UnitType(22), true, -1.0f);
	game->UnitEnableGlobalUnitDamage(true);
	// A prop for this shot, separate from the five horses of the herd; RunTownOpening deletes it
	// when the scene is over.
	game->UnitCreate(TypeHorse, 7, openingHorseUnit, Waypoint(WpOpeningHorse), true);
	game->WaitGameTime(1.0f);

	CameraTo(game, CameraShot5);
	Animate(game, heroUnit, AnimationGesture);
	HeroLineAtLeast(game, 1030, 4.5f);

	for (unsigned int attacker : horseAttackerUnit)
		Animate(game, attacker, AnimationCheer);
	game->SoundPlaySpeechFXEvent(Enum_SpeechFXEventTypeType(16), Enum_UnitType(22), true, -1.0f);
	game->WaitGameTime(1.0f);

	CameraTo(game, CameraShot2);
	Animate(game, heroUnit, AnimationGesture);
	PlayCinematicLine(game, HeroActor, 1050);

	// The hero cheers three quarters into his last line.
	const unsigned int length = game->DialoguePlayLine(HeroActor, 1060, false, 2000, ScriptIdNone, -1, -1, true);
	// The line was started without waiting and its length is in milliseconds. Multiplying by 75 /
	// 100000 takes three quarters and turns them into seconds: 4000 gives 3.0 here and 1.0 for the
	// rest below. The double keeps the division from being done in integers.
	game->WaitSystemTime(float(double(length) * 75 / 100000));
	Animate(game, heroUnit, AnimationCheer);
	game->WaitSystemTime(float(double(length) * 25 / 100000));
	game->WaitGameTime(1.0f);

	HideHeroPortrait(game);
	game->CinematicEnd(1.0f);
}

// The town objective comes first because the hall, base and barrows are attached to it as
// children. The horses are a main objective of their own and have no part in the victory check.
void AddObjectives(BattleScriptInterface* game)
{
	game->AddNewMainObjective(Text(ObjectiveTown), false);
	game->SetObjectiveDescriptionID(Text(ObjectiveTown), Text(1151));
	static const unsigned int Children[][2] = {{ObjectiveHall, 766}, {ObjectiveBase, 762}, {ObjectiveBarrows, 768}};
	for (const auto& child : Children)
	{
		game->AddNewChildObjective(Text(ObjectiveTown), Text(child[0]), false);
		game->SetObjectiveDescriptionID(Text(child[0]), Text(child[1]));
	}
	game->AddNewMainObjective(Text(ObjectiveHorses), false);
	game->SetObjectiveDescriptionID(Text(ObjectiveHorses), Text(764));
	struct Marker
	{
		unsigned int objective;
		WaypointSlot waypoint;
	};
	// The town objective has no marker itself. The handlers later remove these markers by the same
	// waypoint and type, so a change to either has to be made in both places.
	static const Marker Markers[] = {{ObjectiveHall, WpObjectiveHall}, {ObjectiveBase, WpObjectiveBase},
		{ObjectiveBarrows, WpObjectiveBarrows}, {ObjectiveHorses, WpObjectiveHorses}};
	for (const Marker& marker : Markers)
	{
		game->SetObjectiveType(Text(marker.objective), Enum_PointOfInterestType(0));
		game->SetObjectiveWaypoint(Text(marker.objective), Waypoint(marker.waypoint));
	}
}

// Run by the start timer rather than by Setup. It creates the hero, plays the scene, then puts the
// world in order for play and starts the hint timers.
void RunTownOpening(BattleScriptInterface* game)
{
	struct TrollGuard
	{
		unsigned int type;
		WaypointSlot waypoint;
	};
	static const TrollGuard TrollGuards[] = {
		{TypeTrollA, WpTrollGuards1}, {TypeTrollA, WpTrollGuards1}, {TypeTrollB, WpTrollGuards2}, {TypeTrollB, WpTrollGuards2}};
	for (const TrollGuard& guard : TrollGuards)
	{
		unsigned int troll = ScriptIdNone;
		game->UnitCreate(guard.type, BasePlayer, troll, Waypoint(guard.waypoint), true);
		game->UnitStandGuard(troll, false, false);
	}

	game->CinematicFadeOutBeforeCinematic(1.0f);
	// Gives heroUnit its first id. Load relies on this: a save without an issued hero id is taken
	// to be from before the opening.
	game->UnitCreate(TypeHero, 0, heroUnit, Waypoint(WpHeroSpawn), false);
	game->UnitFaceWaypoint(heroUnit, Waypoint(WpHeroFace), true);
	PlayTownOpeningCinematic(game);

	game->UnitSetWaypoint(heroUnit, Waypoint(WpHeroGo), true);
	game->UnitAddToGlobalHeroPortrait(heroUnit);
	game->UnitAddToGlobalHeroPortrait(merethUnit);
	game->UnitDelete(openingHorseUnit);
	AddObjectives(game);

	game->CinematicFadeInAfterCinematic(1.0f);
	// The hints come fifteen seconds apart, at 15, 30, 45 and 60 seconds, which is not the order
	// of the timer numbers.
	game->RegisterCountdownGameTimer(TimerUnitHint11, 15.0f);
	game->RegisterCountdownGameTimer(TimerGearHint40, 30.0f);
	game->RegisterCountdownGameTimer(TimerHeroHint, 45.0f);
	game->RegisterCountdownGameTimer(TimerGearHint59, 60.0f);
	// Must be set before the resume timer fires, because its handler passes this value on.
	pendingObjective = ObjectiveTown;
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
}

// The horses' player and the riders' stay neutral until the hero comes near the herd.
void HoldHorses(BattleScriptInterface* game)
{
	game->SetPlayerNeutralOn(5, HorsePlayer);
	game->SetPlayerNeutralOn(HorsePlayer, 5);
	// When player 0 comes within range of 20, Event calls ReleaseHorses, which undoes the
	// neutrality set above.
	game->RegisterPlayerNearWaypoint(0, Waypoint(WpHorses), 20);
}

// Has to follow RunTownOpening: the hero's death can be registered only once he has an id, and the
// watch for player 0 losing everything starts only when he has a hero on the field.
void ArmTownEvents(BattleScriptInterface* game)
{
	game->RegisterAllBuildingsDead(BarrowPlayer);
	game->RegisterBuildingKilled(barracksBuilding);
	HoldHorses(game);
	game->RegisterUnitKilled(heroUnit);
	game->RegisterUnitKilled(captainUnit);
	game->RegisterAllBuildingsDead(BasePlayer);
	game->RegisterEverythingDead(0);
	RegisterBattleGearHints(game, BattleGearMasterOrder, BattleGearMasterOrderCount);
}

// Neutrality is lifted and the deaths are registered before the riders are sent in, so they have
// enemies to attack and no kill that follows the order goes unreported.
void ReleaseHorses(BattleScriptInterface* game)
{
	game->SetPlayerNeutralOff(5, HorsePlayer);
	game->SetPlayerNeutralOff(HorsePlayer, 5);
	for (unsigned int horse : horseUnit)
		game->RegisterUnitKilled(horse);
	for (unsigned int attacker : horseAttackerUnit)
		game->RegisterUnitKilled(attacker);
	for (unsigned int attacker : horseAttackerUnit)
		game->UnitAttackPlayerUnit(attacker, HorsePlayer, false);
}

// Both riders dead with a horse still alive saves the herd.
void CheckHorses(BattleScriptInterface* game)
{
	for (uint8_t dead : horseAttackerDead)
		if (!dead)
			return;
	bool horseAlive = false;
	for (uint8_t dead : horseDead)
		horseAlive = horseAlive || !dead;
	if (!horseAlive)
		return;
	game->MarkObjectiveAsComplete(Text(ObjectiveHorses));
	game->RemoveMinimapMarker(Waypoint(WpObjectiveHorses), Enum_PointOfInterestType(0));
	for (unsigned int horse : horseUnit)
		game->UnitMoveWaypoint(horse, Waypoint(WpHorsesGo), true, false, false, true);
	// The base's player, still an opponent of the hero, becomes an ally of the horses in both
	// directions.
	game->SetAllianceOn(BasePlayer, HorsePlayer);
	game->SetAllianceOn(HorsePlayer, BasePlayer);
	game->ResourceAddPower(0, 5);
	game->AddHintText(Text(1190));
}

// The dead hero comes back as a captive of player 2 with two fresh guards; the objective to free
// him is given the first time only.
void CaptureHero(BattleScriptInterface* game)
{
	if (!captureObjectiveGiven)
	{
		game->AddNewMainObjective(Text(ObjectiveCaptured), false);
		game->SetObjectiveDescriptionID(Text(ObjectiveCaptured), Text(1095));
		game->AddHintText(Text(1161));
		captureObjectiveGiven = 1;
	}
	game->DialoguePlayLine(NarratorActor, 1155, false, 2000, ScriptIdNone, -1, -1, true);
	// The new hero belongs to player 2, so while captive he does not count among player 0's units.
	// His own death is not registered until he is freed.
	game->UnitCreate(TypeHero, CaptorPlayer, heroUnit, Waypoint(WpCapturePoint), false);
	game->UnitCreate(TypeGuard, BasePlayer, guardUnit[0], Waypoint(WpCaptureGuard1), false);
	game->UnitCreate(TypeGuard, BasePlayer, guardUnit[1], Waypoint(WpCaptureGuard2), false);
	// The flags may still be set from an earlier capture. Left at 1 and 1, they would let the
	// death of the first new guard free the hero at once.
	for (uint8_t& dead : guardDead)
		dead = 0;
	for (unsigned int guard : guardUnit)
		game->UnitStandGuard(guard, false, false);
	for (unsigned int guard : guardUnit)
		game->RegisterUnitKilled(guard);
}

// Called after each guard's death and does nothing until both are dead.
void CheckHeroFreed(BattleScriptInterface* game)
{
	for (uint8_t dead : guardDead)
		if (!dead)
			return;
	// The type stays the same; the change is the owner, from player 2 back to player 0.
	game->UnitMorphUnit(heroUnit, TypeHero, 0);
	Animate(game, heroUnit, AnimationCheer);
	game->UnitAddToGlobalHeroPortrait(heroUnit);
	game->MarkObjectiveAsComplete(Text(ObjectiveCaptured));
	// Arms the next capture: without it the freed hero's death would go unreported and he would
	// not come back.
	game->RegisterUnitKilled(heroUnit);
}

// The captain's and the barrows' objectives are marked once their lines have been spoken.
void CheckVictory(BattleScriptInterface* game);

// The captain and the barrows are done once: a repeated report plays nothing. Each checks for
// the victory at once as well as when its objective is marked.
void OnCaptainKilled(BattleScriptInterface* game)
{
	if (captainKilled)
		return;
	const unsigned int length = game->DialoguePlayLine(HeroActor, 1090, false, 8000, ScriptIdNone, -1, -1, true);
	// The length is in milliseconds, so a line of 4000 marks the hall objective after 4.5 seconds.
	// The line plays on while the game continues.
	game->RegisterCountdownSystemTimer(TimerHallObjective, float(length) * 0.001f + 0.5f);
	game->RemoveMinimapMarker(Waypoint(WpObjectiveHall), Enum_PointOfInterestType(0));
	// Set before CheckVictory, which reads it. It also goes into the save, so a loaded game
	// remembers the captain's death.
	captainKilled = 1;
	CheckVictory(game);
}

void OnBarrowsCleared(BattleScriptInterface* game)
{
	if (barrowsCleared)
		return;
	const unsigned int length = game->DialoguePlayLine(HeroActor, 1070, false, 2000, ScriptIdNone, -1, -1, true);
	// Works like the hall timer but with a shorter margin: a line of 3000 milliseconds gives 3.05
	// seconds.
	game->RegisterCountdownSystemTimer(TimerBarrowsObjective, float(length) * 0.001f + 0.05f);
	barrowsCleared = 1;
	game->RemoveMinimapMarker(Waypoint(WpObjectiveBarrows), Enum_PointOfInterestType(0));
	CheckVictory(game);
}

void PlayTownEndingCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels, EndingSound);
	// Clears the field for the scene, the current hero included, so he is created anew on the next
	// line and heroUnit changes once more.
	game->DeleteAllUnits();
	game->UnitCreate(TypeHero, 0, heroUnit, Waypoint(WpHeroGo), false);
	unsigned int unit[EndingUnitCount];
	for (unsigned int i = 0; i < EndingUnitCount; ++i)
	{
		unit[i] = ScriptIdNone;
		const unsigned int type = i < 7 ? TypeEndingRider : TypeEndingFootman;
		// Slots follow on from WpEndingUnit1, so i = 0 uses 22 and i = 14 uses 36, the last before
		// the objective waypoints. The first seven units are riders and the other eight are
		// footmen.
		game->UnitCreate(type, 0, unit[i], Waypoint(WaypointSlot(WpEndingUnit1 + i)), false);
	}
	for (unsigned int u : unit)
		game->UnitFaceUnit(u, heroUnit, true);
	for (unsigned int u : unit)
		game->UnitPlayAnimationLooped(u, 35, 0);

	game->CameraEnable();
	CameraTo(game, CameraShot2);
	game->CinematicBegin(1.0f, true);
	ShowHeroPortrait(game);
	Animate(game, heroUnit, AnimationGesture);
	PlayCinematicLine(game, HeroActor, 1100);
	Animate(game, heroUnit, 6);
	PlayCinematicLine(game, HeroActor, 1110);

	// The hero and his men cheer in four waves.
	Animate(game, heroUnit, AnimationCheer, 1);
	Animate(game, unit[0], AnimationCheer, 1);
	Animate(game, unit[1], AnimationCheer, 1);
	game->SoundPlaySpeechFXEvent(Enum_SpeechFXEventTypeType(12), Enum_UnitType(48), true, -1.0f);
	struct Wave
	{
		unsigned int first, last; // units, counted from 1
		float wait;
	};
	// Units 1 and 2 have already cheered with the hero. These ranges include both ends and add 4,
	// 5 and 4, which makes all fifteen; the unit array counts from 0, hence i - 1 below.
	static const Wave Waves[] = {{3, 6, 0.3f}, {7, 11, 0.4f}, {12, 15, 0.3f}};
	for (const Wave& wave : Waves)
	{
		game->WaitGameTime(wave.wait);
		for (unsigned int i = wave.first; i <= wave.last; ++i)
			Animate(game, unit[i - 1], AnimationCheer, 1);
	}
	game->WaitGameTime(3.0f);

	HideHeroPortrait(game);
	game->CinematicEnd(1.0f);
}

void PlayVictoryCinematic(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	PlayTownEndingCinematic(game);
	game->CinematicEndGame(true);
}

// The first check that finds base, captain and barrows done plays the ending; the delayed
// objective timers may still check after it, and must not play it again.
void CheckVictory(BattleScriptInterface* game)
{
	// TakeMissionEnding stands last so that it is asked only when a victory is really due. Defeat
	// asks the same function, and each goes ahead only on a true answer.
	if (!baseDestroyed || !captainKilled || !barrowsCleared || victoryStarted || !TakeMissionEnding())
		return;
	// Set before the cinematic, because deleting all units can report player 0 as having nothing
	// left, and Event reads this flag to tell that from a defeat.
	victoryStarted = 1;
	PlayVictoryCinematic(game);
}

// Unlike the captain and the barrows, the base has no spoken line to wait for, so its objective is
// marked at once and needs no timer.
void OnBaseDestroyed(BattleScriptInterface* game)
{
	if (baseDestroyed)
		return;
	game->MarkObjectiveAsComplete(Text(ObjectiveBase));
	game->EnableAIBuilding(BasePlayer, false);
	game->RemoveMinimapMarker(Waypoint(WpObjectiveBase), Enum_PointOfInterestType(0));
	baseDestroyed = 1;
	CheckVictory(game);
}

// The narrator's two closing lines, each played to its end.
void Defeat(BattleScriptInterface* game)
{
	if (!TakeMissionEnding())
		return;
	// Saving and loading are blocked while the two lines play and until the game has been ended,
	// then allowed again.
	game->EnableSaveLoad(false);
	game->DialoguePlayLine(NarratorActor, 1160, true, 8000, ScriptIdNone, -1, -1, true);
	game->DialoguePlayLine(NarratorActor, 1170, true, 8000, ScriptIdNone, -1, -1, true);
	game->EndGame(false);
	game->EnableSaveLoad(true);
}

void OnTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	case TimerOpening:
		RunTownOpening(game);
		// The opening returns only when its scene is over, so events are armed for units that
		// exist by then.
		ArmTownEvents(game);
		break;
	case TimerHeroHint:
		game->AddNewUnitHint(Enum_UnitType(TypeHero));
		break;
	case TimerGearHint59:
		game->AddNewBattleGearHint(Enum_BattleGearType(59));
		break;
	case TimerResume:
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	// Started by Load alone, to bring the music back shortly after a saved game is restored.
	case TimerRestore:
		RestartMissionMusic(game, PlayingMusic);
		break;
	case TimerBarrowsObjective:
		game->MarkObjectiveAsComplete(Text(ObjectiveBarrows));
		CheckVictory(game);
		break;
	case TimerUnitHint11:
		game->AddNewUnitHint(Enum_UnitType(11));
		break;
	case TimerGearHint40:
		game->AddNewBattleGearHint(Enum_BattleGearType(40));
		break;
	case TimerHallObjective:
		game->MarkObjectiveAsComplete(Text(ObjectiveHall));
		CheckVictory(game);
		break;
	default:
		break;
	}
}

// The index of id in ids, or count when it is none of them.
template <size_t N>
unsigned int IndexOf(const unsigned int (&ids)[N], unsigned int id)
{
	unsigned int i = 0;
	// The bound is tested before the element, so an id that is not found stops at N without
	// reading past the array. For the five horses an unknown id gives 5, which callers recognise
	// by comparing with the count.
	while (i < N && ids[i] != id)
		++i;
	return i;
}

void OnUnitKilled(BattleScriptInterface* game, unsigned int unit)
{
	// A horse's death is only recorded. It can never complete the objective, so CheckHorses waits
	// for a rider to die and reads these flags then.
	if (const unsigned int horse = IndexOf(horseUnit, unit); horse < HorseCount)
		horseDead[horse] = 1;
	else if (const unsigned int attacker = IndexOf(horseAttackerUnit, unit); attacker < AttackerCount)
	{
		horseAttackerDead[attacker] = 1;
		CheckHorses(game);
	}
	else if (unit == heroUnit)
		CaptureHero(game);
	else if (const unsigned int guard = IndexOf(guardUnit, unit); guard < GuardCount)
	{
		guardDead[guard] = 1;
		CheckHeroFreed(game);
	}
	else if (unit == captainUnit)
		OnCaptainKilled(game);
}

void OnAllBuildingsDead(BattleScriptInterface* game, unsigned int player)
{
	if (player == BarrowPlayer)
		OnBarrowsCleared(game);
	else if (player == BasePlayer)
		OnBaseDestroyed(game);
}

// One list serves both saving and loading, so the order here is the layout of the save. After the
// sound levels, the fields hold 66 bytes with four-byte ids and one-byte flags. Adding, moving or
// resizing a field makes existing saves unreadable or shifts their values.
void SaveOrLoadFields(auto& block)
{
	block.Array(cinematicSoundLevels.level);
	block.Array(horseUnit);
	block.Array(horseDead);
	block.Array(horseAttackerUnit);
	block.Array(horseAttackerDead);
	block.Value(heroUnit);
	block.Array(guardUnit);
	block.Array(guardDead);
	block.Value(captainUnit);
	block.Value(barracksBuilding);
	block.Value(barracksDestroyed);
	block.Value(barrowsCleared);
	block.Value(baseDestroyed);
	block.Value(captainKilled);
	block.Value(captureObjectiveGiven);
	block.Value(pendingObjective);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	// The game's own end check is switched off, so the mission ends through Defeat or the victory
	// cinematic.
	game->EnableCheckForEndGame(false);
	SetUpPlayers(game);
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	ResolveMissionWaypoints(game);
	ResetMissionState();
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	// Creates the captain, so it must come after the waypoints have been resolved above.
	ResolveObjectIds(game);
	game->EnableSky();
	game->SetSkyTexture(1955, 1955);
	game->ResourceSetFood(0, 300);
	game->ResourceSetOre(0, 250);
	game->ResourceSetFood(BasePlayer, 500);
	game->ResourceSetOre(BasePlayer, 500);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	// The hero and the opening are not started here but when this timer fires and OnTimer handles
	// TimerOpening.
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->EnableShroud(true);
	game->SetPlayerTechLevel(0, 5);
	game->GameCameraScrollToWayPoint(Waypoint(WpGameCamera), 0.0f);
	game->PlayerSetNameAsProfileName(0);
	game->PlayerSetName(BasePlayer, Text(1107));
	// The scores of players 5 and 6 are added to player 1, and 2, 3, 4 and 7 are left out of the
	// report.
	game->PlayerContributeScoreToAnotherPlayer(5, BasePlayer);
	game->PlayerContributeScoreToAnotherPlayer(6, BasePlayer);
	for (unsigned int player : {2u, 3u, 4u, 7u})
		game->PlayerOmitPlayerFromScoreReport(player);
	GarrisonTowers(game);
}

void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	// Both clocks go to the same handler, with the timer number in p1.
	case BSE_COUNTDOWN_GAME_TIMER:
	case BSE_COUNTDOWN_SYSTEM_TIMER:
		OnTimer(game, p1);
		break;
	case BSE_UNIT_KILLED:
		OnUnitKilled(game, p1);
		break;
	case BSE_BUILDING_KILLED:
		if (p1 == barracksBuilding)
			barracksDestroyed = 1;
		break;
	case BSE_ALL_BUILDINGS_DEAD:
		OnAllBuildingsDead(game, p1);
		break;
	case BSE_EVERYTHING_DEAD:
		// The ending clears the field of player 0's units before it brings them back: that is
		// no defeat.
		if (p1 == 0 && !victoryStarted)
			Defeat(game);
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		// Here p1 is the player and p2 the waypoint; both are checked, so no other approach
		// releases the herd.
		if (p1 == 0 && p2 == Waypoint(WpHorses))
			ReleaseHorses(game);
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		if (p1 == 0)
			game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	default:
		break;
	}
}

// Takes the same field list that Load reads with, so writing and reading cannot drift apart.
MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	// A failed read returns before any of the game setup below is repeated.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	// Only what the save does not hold is rebuilt from here on. ResolveObjectIds is not called,
	// since it would create a second captain.
	ResolveMissionWaypoints(game);
	if (!IsIssuedId(heroUnit)) // saved before the opening, which still plays
		LookUpOpeningCast(game);
	victoryStarted = baseDestroyed && captainKilled && barrowsCleared ? 1 : 0;
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
