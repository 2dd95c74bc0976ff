// Light-side mission 6: four heroes assault the tower of sorcery of a wraith king. The player
// destroys the tower's four posts and the two graveyard warposts and holds the two orbs, while
// graveyard spawns wander haunted paths, riders patrol, reinforcements march along a road and
// the king raises a warpost, calls spawned units to it and converts them with battle gear.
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
#include <type_traits>
#include <utility>

namespace
{

constexpr int MissionType = 20;
// Added to the playlist behind the opening's track, then passed to ResumeAfterCinematic and
// RestartMissionMusic, so the three places must agree on one number.
constexpr int PlayingMusic = 22;

// Player slots of the map. Tower owns the king, the riders and the warpost builder; Graveyards
// owns the generated spawns; Substitute gets a unit only in RunEnding, when Human has no TypeHero
// unit left.
enum Player : unsigned int
{
	Human = 0,
	Opponent = 1,
	Graveyards = 2,
	Tower = 3,
	Reinforcements = 4,
	Substitute = 5,
};

enum Actor : unsigned int
{
	CorvaneActor = 25,
	MerethActor = 13,
	NarratorActor = 23,
};

// Numbers passed to RegisterCountdownGameTimer and handed back in OnCountdownGameTimer. Each needs
// a value of its own, StartTimer's included: two equal ones would be duplicate case labels there.
enum TimerId : unsigned int
{
	TimerOpening = StartTimer,
	TimerRearmGraveyards = 1,
	TimerRetryWarpost = 2,
	TimerConvertReady = 3,
	TimerKingGearReady = 4,
	TimerKingReturns = 5,
	TimerConvertedAttack = 6,
	TimerResume = 7,
	TimerOpponentBuilds = 8,
	TimerOpponentFights = 9,
	TimerWaveGone = 10,
	TimerNextWave = 11,
	TimerRiderParty = 12,
	TimerKingToReformOrb = 13,
	TimerKingToEnergyOrb = 14,
	TimerKingLeavesSpawn = 15,
	TimerKingGearAgain = 16,
	TimerOpponentGrant = 17,
	TimerPlaceWarpost = 18,
	TimerRestore = 19,
	TimerGearHint = 20,
};

enum UnitType : unsigned int
{
	TypeRider = 33,
	TypeWorker = 39,
	TypeBuilder = 50,
	TypeSpawn = 52,
	TypeHero = 16,
	TypeKing = 79,
};

enum GearType : unsigned int
{
	GearWarpostBlast = 29,
	GearConvert = 58,
	GearTowerFull = 51,
};
// The melee weapon of the riders and the converted while the enemy holds the energy orb.
constexpr unsigned int RiderWeapon = 80;

// The world's script waypoints, one slot each, looked up in this order.
enum WaypointSlot : unsigned int
{
	WpGraveyardGenerator0,
	WpGraveyardGenerator1,
	WpGraveyardDest0,
	WpGraveyardDest1,
	WpSlavemasterRest,
	WpHauntedPath0,
	// The literal 10 must equal HauntedPathCount, which is declared further down. The ten paths
	// fill slots 5 to 14, so this slot is 15; a wrong step here would shift every later slot
	// against WaypointRuns.
	WpRidersPatrol = WpHauntedPath0 + 10,
	WpRiderRoute0,
	WpSlavemasterSpawn = WpRiderRoute0 + 5,
	WpWarpost,
	WpSpawn,
	WpRiderAssemble,
	WpHeroStart,
	WpWorkersStart,
	WpReinforcements,
	WpRoad0, // "WP_NR_1" to "WP_NR_5", then the road's end
	// Slots 28 to 32 hold the numbered road points and slot 33 the road's end, so WpRoad0 + step
	// is valid for steps 0 to 5.
	WpRoadEnd = WpRoad0 + 5,
	WpEntrance,
	WpOrbOfEnergy,
	WpOrbOfReforming,
	WpNearTower,
	WaypointCount
};
constexpr unsigned int HauntedPathCount = 10;
constexpr unsigned int RiderRouteCount = 5;
// Five numbered points plus the road's end. The look-up run for "WP_NR_" therefore has a count of
// RoadSteps - 1, and a group's step count equal to RoadSteps means it has arrived.
constexpr unsigned int RoadSteps = 6;

// A run of the look-up order: one name, or a prefix numbered from first on.
struct WaypointRun
{
	const char* name;
	// Number given to the run's first name; not read when count is 0.
	unsigned int first;
	unsigned int count; // 0: the name as it stands
};
// Must list the names in the order of WaypointSlot and yield exactly WaypointCount of them, now
// 38. An entry added to one and not to the other gives wrong places to every slot after it, or
// writes past the table.
const WaypointRun WaypointRuns[] = {{"WP_GRAVEYARD_1_GENERATOR", 0, 0}, {"WP_GRAVEYARD_2_GENERATOR", 0, 0},
	{"WP_GRAVEYARD_1_DEST", 0, 0}, {"WP_GRAVEYARD_2_DEST", 0, 0}, {"WP_SLAVEMASTER_REST", 0, 0},
	{"WP_HAUNTED_PATH_", 0, HauntedPathCount}, {"WP_SABLE_RIDERS_PATROL", 0, 0},
	{"WP_RIDER_ROUTE_", 0, RiderRouteCount}, {"WP_SLAVEMASTER_SPAWN", 0, 0}, {"WP_VORRHUN_WARPOST", 0, 0},
	{"WP_VORRHUN_SPAWN", 0, 0}, {"WP_RIDER_ASSEMBLE", 0, 0}, {"WP_HERO_START", 0, 0}, {"WP_WORKERS_START", 0, 0},
	{"WP_TROLL_REINFORCEMENTS", 0, 0}, {"WP_NR_", 1, RoadSteps - 1}, {"WP_NETHEL_ROAD_DEST", 0, 0},
	{"WP_ENTRANCE", 0, 0}, {"WP_ORB_OF_ENERGY", 0, 0}, {"WP_ORB_OF_REFORMING", 0, 0}, {"WP_NEAR_TOWER", 0, 0}};
// Not part of the saved state: Setup and Load each fill it through ResolveWaypoints before
// anything reads a slot.
unsigned int waypointTable[WaypointCount];

// Camera names, built when the plug-in is loaded.
const L_FixedString<255> CameraOpeningShot("CINE_OPENING_SHOT");
const L_FixedString<255> CameraOpeningTower("CINE_OPENING_TOWER");
const L_FixedString<255> CameraOpeningGraveyards("CINE_OPENING_GRAVEYARDS");
const L_FixedString<255> CameraEndingShot("CINE_ENDING_SHOT");
const L_FixedString<255> PathMereth("CINE_PATH_MERETH");
const L_FixedString<255> PathPlacesOfPower("CINE_OPENING_PLACES_OF_POWER");

// LoadMissionActors passes the length as a literal 3, so a longer list needs that number changed
// too.
const unsigned int DialogueActors[] = {CorvaneActor, MerethActor, NarratorActor};
const unsigned int BattleGearHints[] = {0, 6, 19, 27, 45, 10, 25, 44, 41, 15, 43, 42};
const AIProfile OpponentProfile = {1, 0.4f, 0.8f, 0.5f, 0.5f, false};
const CinematicSoundSettings OpeningSound = {3.0f, 0.6f, 0.3f, 0.2f, 1.0f, 0.6f, 0.4f};
const CinematicSoundSettings EndingSound = {3.0f, 0.6f, 0.25f, 0.6f, 1.0f, 0.5f, 1.0f};

// Objectives, by the text number of their titles.
constexpr unsigned int ObjectiveTower = 769;
constexpr unsigned int ObjectivePosts = 1018;
constexpr unsigned int ObjectiveEnergyOrb = 1019;
constexpr unsigned int ObjectiveReformOrb = 1020;
constexpr unsigned int ObjectiveGraveyards = 1021;
constexpr unsigned int ObjectiveGraveyard2 = 1153;
constexpr unsigned int ObjectiveGraveyard1 = 1154;
constexpr unsigned int ObjectiveOpponent = 1155;
constexpr unsigned int ObjectiveReinforcements = 1023;

constexpr unsigned int HeroCount = 4;
constexpr unsigned int PostCount = 4;
constexpr unsigned int GraveyardCount = 2;
constexpr unsigned int RiderCount = 4;
constexpr unsigned int ConvertCapacity = 4;
constexpr unsigned int GroupCount = 2;
constexpr unsigned int GroupSize = 4;
// The order decides who leads: a group's first living unit walks ahead, so type 52 leads a fresh
// group and type 50 brings up the rear.
const unsigned int ReinforcementTypes[GroupSize] = {52, 28, 29, 50};
// The tower's gear with 4, 3, 2 and 1 posts standing.
const unsigned int TowerGearByPostsLeft[PostCount + 1] = {ScriptIdNone, 55, 56, 57, GearTowerFull};

// Drawn for the haunted paths; seeded in Setup, never saved.
L_Random missionRandom;

// MissionState, in the order Save writes it. Fields Setup does not set start at 0.
CinematicSoundLevels cinematicSoundLevels;
// In the order of the names in ResolveObjectIds. Entry 0 speaks in both cinematics and is replaced
// in RunEnding when Human has no TypeHero unit.
unsigned int heroUnits[HeroCount];
// 1 while Human holds the orb. It is 0 from the start, so riders made before the first capture
// already carry RiderWeapon.
uint8_t energyOrbHeld;
uint8_t reformOrbHeld;
unsigned int energyOrbObject;
unsigned int reformOrbObject;
// The gear active on the tower now; SetTowerGear needs it to know what to switch off before it
// picks the next one.
unsigned int towerGear;
unsigned int towerObject;
unsigned int towerPost[PostCount];
unsigned int towerPostsLeft;
// Set when Human comes near the entrance and not cleared again. From then on reaching the
// population limit no longer starts a warpost, and a returned king is no longer summoned.
uint8_t enteredTower;
unsigned int graveyardWarpost[GraveyardCount];
unsigned int graveyardGenerator[GraveyardCount];
// 1 from the moment a graveyard's arrival trigger has fired until RearmGraveyardTriggers registers
// it again.
uint8_t graveyardTriggerUsed[GraveyardCount];
unsigned int graveyardsLeft;
unsigned int riderParty;
unsigned int riderUnit[RiderCount];
unsigned int riderCount;
unsigned int riderPartiesLost;
// 1 when a new rider party fell due while Human held the reforming orb; the party is made once
// Tower takes the orb back.
uint8_t riderRebuildPending;
unsigned int kingUnit;
unsigned int warpostBuilding; // 0 until the first PlaceWarpost
// ScriptIdNone when there is no living builder, which makes PlaceWarpost create one.
unsigned int warpostBuilder;
unsigned int convertParty;
unsigned int convertedUnit[ConvertCapacity];
// Used slots of convertedUnit, 0 to ConvertCapacity. It returns to 0 when the converted units' war
// party disbands, and the king can then collect again.
unsigned int convertedCount;
// 1 while the builder has an order to place the warpost; RequestWarpost does nothing during that
// time, so orders do not pile up.
uint8_t warpostPending;
// 1 while the trigger for a building at WpWarpost is registered. It outlives a failed attempt, so
// a retry does not register a second one.
uint8_t warpostTriggerArmed;
// 1 from the first unit that reaches the king until his health trigger fires. While it is set, a
// lost orb does not draw him away.
uint8_t kingCollecting;
uint8_t kingGearRearmed;
uint8_t spareFlag;
// A slot is set to ScriptIdNone when its unit dies; the other units keep their places, so the
// marching order stays the same.
unsigned int reinforcementUnit[GroupCount][GroupSize];
// Road points the group has passed, 0 to RoadSteps. A new leader takes up the road from here
// instead of from its beginning.
unsigned int reinforcementStep[GroupCount];
// The unit that last got the road orders. Comparing with it keeps MarchReinforcements from giving
// the same leader its moves and triggers twice.
unsigned int reinforcementLeader[GroupCount];
// Set when one group reaches the road's end. It keeps the removal of the wave from counting as the
// player's success in OnEverythingDead.
uint8_t reinforcementsDone;
uint8_t towerPostsDone;
uint8_t graveyardsDone;
// Objective handed to ResumeAfterCinematic when TimerResume fires; it is saved because a game can
// be saved between the two.
unsigned int pendingObjective = ScriptIdNone;

unsigned int Waypoint(unsigned int slot)
{
	return waypointTable[slot];
}

// An id an event brings matches a field only when both name something: a field at the none
// value is an empty slot, not the unit the game could not name.
bool Is(unsigned int id, unsigned int field)
{
	return id != ScriptIdNone && id == field;
}

// The index of id in the array, or count when it names none of them.
template <size_t N>
unsigned int IndexOf(unsigned int id, const unsigned int (&ids)[N])
{
	unsigned int i = 0;
	while (i < N && !Is(id, ids[i]))
		++i;
	return i;
}

// Walks the runs with one running slot. The run {"WP_NR_", 1, 5}, for example, starts at slot 28
// and puts "WP_NR_1" to "WP_NR_5" into slots 28 to 32.
void ResolveWaypoints(BattleScriptInterface* game)
{
	unsigned int slot = 0;
	for (const WaypointRun& run : WaypointRuns)
	{
		// A single name takes one slot here; the loop below then runs zero times, so a run uses
		// one of the two ways, not both.
		if (run.count == 0)
			game->GetMapWaypointID(L_String(run.name), waypointTable[slot++]);
		for (unsigned int i = 0; i < run.count; ++i)
			game->GetMapWaypointID(NumberedScriptName(run.name, run.first + i), waypointTable[slot++]);
	}
}

void LookUp(BattleScriptInterface* game, const L_String& name, unsigned int& id)
{
	game->GetObjectID(name, id);
}

// Setup calls this before ArmSetupTriggers, which registers triggers on the ids found here. Load
// does not call it, as the ids come back with the saved fields.
void ResolveObjectIds(BattleScriptInterface* game)
{
	const char* const heroes[HeroCount] = {"Corvane 0", "Mereth 0", "Dorrak 0", "Taverel 0"};
	for (unsigned int i = 0; i < HeroCount; ++i)
		LookUp(game, L_String(heroes[i]), heroUnits[i]);
	LookUp(game, L_String("VORRHUN_KING"), kingUnit);
	game->UnitStandGuard(kingUnit, true, false);
	graveyardsLeft = GraveyardCount;
	const char* const warposts[GraveyardCount] = {"GRAVEYARD_1_WARPOST", "GRAVEYARD_2_WARPOST"};
	for (unsigned int i = 0; i < GraveyardCount; ++i)
	{
		LookUp(game, L_String(warposts[i]), graveyardWarpost[i]);
		game->BuildingApplyHitPointsOverride(graveyardWarpost[i], 2.0f);
	}

	// The resource buildings share one temporary, preset only before the first of each side.
	unsigned int building = ScriptIdNone;
	LookUp(game, L_String("PLAYER_FOUNDRY"), building);
	game->BuildingSetContainedResource(building, 3750.0f);
	LookUp(game, L_String("PLAYER_MILL"), building);
	game->BuildingSetContainedResource(building, 4500.0f);
	building = ScriptIdNone;
	LookUp(game, L_String("ORC_SMELTER"), building);
	game->BuildingSetContainedResource(building, 4500.0f);
	LookUp(game, L_String("ORC_SLAUGHTERHOUSE"), building);
	game->BuildingSetContainedResource(building, 5000.0f);

	LookUp(game, L_String("TOWER_OF_SORCERY"), towerObject);
	for (unsigned int i = 0; i < PostCount; ++i)
	{
		// The map numbers the posts from 1, so towerPost[1], the one that sends riders, is
		// "TOWER_POST_2".
		LookUp(game, NumberedScriptName("TOWER_POST_", i + 1), towerPost[i]);
		game->BuildingApplyHitPointsOverride(towerPost[i], 2.0f);
		game->RegisterBuildingHealthBelowPercentage(towerPost[i], 95.0f);
		game->RegisterBuildingKilled(towerPost[i]);
	}
	towerPostsLeft = PostCount;
	LookUp(game, L_String("REFORM_ORB"), reformOrbObject);
	LookUp(game, L_String("ENERGY_ORB"), energyOrbObject);
	// File-scope fields start at 0, which PlaceWarpost would take for an existing builder, so the
	// none value has to be set here.
	warpostBuilder = ScriptIdNone;
	pendingObjective = ScriptIdNone;
}

void LoadMissionActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, 3);
}

// Run by Setup and again by Load. Besides disabling types 12 and 11, it takes type 11 out of five
// buildings and puts type 72 into their index 5.
void LockUnavailableTypes(BattleScriptInterface* game)
{
	game->UnitSetTypeEnabled(12, false);
	game->UnitSetTypeEnabled(11, false);
	for (unsigned int building : {13u, 29u, 30u, 31u, 36u})
	{
		game->BuildingRemoveUnit(building, 11);
		game->BuildingAddUnitToIndex(building, 72, 5);
	}
}

// Needs the waypoints and the object ids already resolved. Triggers that must fire more than once
// are registered again by the handlers that receive them.
void ArmSetupTriggers(BattleScriptInterface* game)
{
	game->RegisterEverythingDead(Human);
	game->RegisterEverythingDead(Opponent);
	for (unsigned int warpost : graveyardWarpost)
		game->RegisterBuildingKilled(warpost);
	// Starts the warpost story: Event answers with a 60 second timer, unless the player has been
	// at the entrance by then, and the timer runs PlaceWarpost.
	game->RegisterPopulationReached(Human, 30, BSE_OPERATORS(4));
	game->RegisterUnitHealthBelowPercentage(kingUnit, 25.0f);
	// Both orbs are first watched for Tower. Once it has taken one, OnPlaceOfPowerGained switches
	// the watch to Human, and back again with each change of hands.
	game->RegisterPlayerGainedPlaceOfPowerAtObject(Tower, energyOrbObject);
	game->RegisterPlayerGainedPlaceOfPowerAtObject(Tower, reformOrbObject);
	game->RegisterPlayerNearWaypoint(Human, Waypoint(WpEntrance), 7);
	game->RegisterUnitKilled(kingUnit);
	game->RegisterPlayerNearWaypoint(Human, Waypoint(WpNearTower), 10);
}

// Opponent starts with building and fighting switched off; RunTowerOpening sets the timers that
// turn them on, 2 and 90 seconds after the opening cinematic.
void SetUpComputerPlayers(BattleScriptInterface* game)
{
	ApplyAIProfile(game, Opponent, OpponentProfile);
	game->EnableAIUnitTraining(Opponent, 1, true);
	game->EnableAIUnitTraining(Opponent, 36, false);
	game->EnableAIUnitTraining(Opponent, 30, false);
	game->EnableAIUnitTraining(Opponent, 32, false);
	game->EnableAIUnitTraining(Opponent, 35, true);
	game->LimitAIBuildings(Opponent, 8, 0);
	game->EnableAIBuilding(Opponent, false);
	game->EnableAIFighting(Opponent, false);
	game->EnableAITraining(Opponent, true);
	game->EnableAIExpansion(Opponent, false);
	game->EnableAIHarvesting(Opponent, true);

	game->EnableAIFreeTraining(Graveyards, true);
	game->EnableAIFighting(Graveyards, false);
	game->EnableAIArmageddon(Tower, false);
	game->EnableAIFreeUnitDefense(Tower, false);
	game->EnableAIFreeTraining(Tower, true);
	game->EnableAIFighting(Tower, true);
	game->EnableAIExpansion(Tower, false);
}

// Cinematic pieces.
void CameraTo(BattleScriptInterface* game, const L_String& camera)
{
	game->CameraMoveToCamWaypoint(camera, 0.0f, true, true);
}

// One cue of a line the script does not wait for: a wait of that per cent of the line's length
// (none for 0), then the speaker's gesture (none for NoGesture).
struct LineCue
{
	unsigned int percent;
	unsigned int animation;
};
constexpr unsigned int NoGesture = ScriptIdNone;

// The line's length in milliseconds times the cues, so that the gestures fall on the words.
void PlayGesturedLine(BattleScriptInterface* game, unsigned int actor, unsigned int line, unsigned int speaker,
	std::initializer_list<LineCue> cues)
{
	const unsigned int length = game->DialoguePlayLine(actor, line, false, 2000, ScriptIdNone, -1, -1, true);
	for (const LineCue& cue : cues)
	{
		// Milliseconds times per cent divided by 100000 gives seconds: a 4000 ms line with a 20
		// per cent cue waits 4000 * 20 / 100000 = 0.8 seconds.
		if (cue.percent != 0)
			game->WaitSystemTime(float(double(length) * double(cue.percent) / 100000.0));
		if (cue.animation != NoGesture)
			game->UnitPlayAnimationOnce(speaker, cue.animation, -1);
	}
}

// Runs from start to end within one timer event. The sound levels it hands to
// PrepareCinematicSound are given to ResumeAfterCinematic later, after RunTowerOpening has
// registered TimerResume.
void PlayTowerOpeningCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels, OpeningSound);
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(69);
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, CameraOpeningShot);
	game->CameraSetFarClipPlane(210.0f);
	game->CinematicBegin(1.0f, true);

	const unsigned int corvane = heroUnits[0];
	const unsigned int mereth = heroUnits[1];
	ShowLeftPortrait(game, CorvaneActor, corvane, 500, 1000);
	for (unsigned int line : {1100u, 1110u, 1115u})
		PlayCinematicLine(game, CorvaneActor, line);
	HideLeftPortrait(game, 1000, 1000);

	ShowRightPortrait(game, MerethActor, mereth, 500, 1000);
	game->CameraFollowPath(PathMereth, 6.0f, true);
	// Gesture 6 falls at 20 per cent and gesture 95 at 60 per cent of the line; the last cue plays
	// nothing and waits out the remaining 40.
	PlayGesturedLine(game, MerethActor, 1000, mereth, {{20, 6}, {40, 95}, {40, NoGesture}});
	game->WaitSystemTime(0.5f);
	PlayGesturedLine(game, MerethActor, 1010, mereth, {{30, 7}, {70, NoGesture}});
	game->WaitSystemTime(0.5f);
	PlayGesturedLine(game, MerethActor, 1015, mereth, {{20, 95}, {60, 95}, {20, NoGesture}});
	game->WaitSystemTime(0.5f);

	CameraTo(game, CameraOpeningTower);
	PlayCinematicLine(game, MerethActor, 1020);
	PlayCinematicLine(game, MerethActor, 1030);
	game->DialoguePlayLine(MerethActor, 1040, true, 2000, ScriptIdNone, -1, -1, true);
	game->CameraFollowPath(PathPlacesOfPower, 8.0f, true);
	game->WaitSystemTime(0.5f);
	PlayCinematicLine(game, MerethActor, 1050);
	PlayCinematicLine(game, MerethActor, 1060);
	CameraTo(game, CameraOpeningGraveyards);
	PlayCinematicLine(game, MerethActor, 1070);

	HideRightPortrait(game, 1000, 1000);
	CameraTo(game, CameraOpeningShot);
	ShowLeftPortrait(game, CorvaneActor, corvane, 500, 1000);
	// A first cue of 0 per cent plays its gesture as the line starts, with no wait before it.
	PlayGesturedLine(game, CorvaneActor, 1120, corvane, {{0, 66}, {80, 7}, {20, NoGesture}});
	game->WaitSystemTime(0.5f);
	PlayGesturedLine(game, CorvaneActor, 1125, corvane, {{0, 95}, {50, 6}, {50, NoGesture}});
	game->WaitGameTime(1.0f);
	HideLeftPortrait(game, 1000, 1000);
	game->CinematicEnd(1.0f);
}

// Needs a usable unit in heroUnits[0], which the camera follows; RunEnding sees to that before it
// calls.
void PlayTowerEndingCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels, EndingSound);
	game->MusicAddToPlaylist(68);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	const unsigned int hero = heroUnits[0];
	game->CameraFollowUnit(hero, 0.0f);
	game->ObjectPlayAnimation(towerObject, 5, ScriptIdNone);
	game->CinematicBegin(1.0f, true);
	ShowLeftPortrait(game, CorvaneActor, hero, 500, 1000);
	PlayCinematicLine(game, CorvaneActor, 1130);
	CameraTo(game, CameraEndingShot);
	game->ObjectStartCrossFade(towerObject, 3500, 1.0f);
	game->WaitGameTime(1.0f);
	PlayCinematicLine(game, CorvaneActor, 1140);
	game->UnitCelebrateVictoryAll(Human);
	game->WaitGameTime(2.0f);
	HideLeftPortrait(game, 1000, 1000);
	game->CinematicEnd(1.0f);
}

// Main objectives go in before their children, since a child names its parent. RunTowerOpening
// calls this once, after the cinematic.
void AddObjectives(BattleScriptInterface* game)
{
	auto text = [](unsigned int id)
	{ return Enum_InterfaceTextIDType(id); };
	auto mainObjective = [&](unsigned int objective, unsigned int description)
	{
		game->AddNewMainObjective(text(objective), false);
		game->SetObjectiveDescriptionID(text(objective), text(description));
	};
	// Gives an objective its kind of map marker and its place. Takes a slot, not a waypoint id,
	// and looks the id up itself.
	auto marked = [&](unsigned int objective, int kind, unsigned int waypoint)
	{
		game->SetObjectiveType(text(objective), Enum_PointOfInterestType(kind));
		game->SetObjectiveWaypoint(text(objective), Waypoint(waypoint));
	};
	mainObjective(ObjectiveTower, 770);
	game->AddNewChildObjective(text(ObjectiveTower), text(ObjectivePosts), false);
	// Just the first element spells out std::pair; it fixes the list's element type, and the
	// second pair of braces is converted to it.
	for (const auto& [orb, waypoint] : {std::pair{ObjectiveEnergyOrb, WpOrbOfEnergy}, {ObjectiveReformOrb, WpOrbOfReforming}})
	{
		game->AddNewChildObjective(text(ObjectiveTower), text(orb), false);
		game->MarkObjectiveAsPersistantUntilComplete(text(orb), true);
		marked(orb, 4, waypoint);
	}
	mainObjective(ObjectiveGraveyards, 1022);
	// Objective numbers and generator slots differ by one: graveyard 2 lies at index 1, graveyard
	// 1 at index 0. OnBuildingKilled relies on the same pairing.
	game->AddNewChildObjective(text(ObjectiveGraveyards), text(ObjectiveGraveyard2), false);
	marked(ObjectiveGraveyard2, 0, WpGraveyardGenerator1);
	game->AddNewChildObjective(text(ObjectiveGraveyards), text(ObjectiveGraveyard1), false);
	marked(ObjectiveGraveyard1, 0, WpGraveyardGenerator0);
	mainObjective(ObjectiveOpponent, 1156);
	mainObjective(ObjectiveReinforcements, 1024);
}

// The order matters: the tower gets its gear before the cinematic, while the timers are registered
// after it, so their delays count from the moment play begins.
void RunTowerOpening(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	game->ObjectBattleGearGiveBattleGear(towerObject, Enum_BattleGearType(GearTowerFull));
	game->ObjectBattleGearActivate(towerObject, Enum_BattleGearType(GearTowerFull));
	towerGear = GearTowerFull;
	PlayTowerOpeningCinematic(game);
	game->GameCameraScrollToUnit(heroUnits[0], 0.0f);
	for (unsigned int hero : heroUnits)
		game->UnitMoveWaypoint(hero, Waypoint(WpHeroStart), true, false, false, true);
	// Overwritten by each of the four creations; the workers belong to the player and the script
	// keeps no hold on them.
	unsigned int worker = ScriptIdNone;
	for (int i = 0; i < 4; ++i)
		game->UnitCreate(TypeWorker, Human, worker, Waypoint(WpWorkersStart), true);
	game->RegisterCountdownGameTimer(TimerOpponentBuilds, 2.0f);
	game->RegisterCountdownGameTimer(TimerOpponentFights, 90.0f);
	game->CinematicFadeInAfterCinematic(1.0f);
	AddObjectives(game);
	// Must be set before TimerResume fires, since that event passes it on to ResumeAfterCinematic.
	pendingObjective = ObjectiveTower;
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
	game->RegisterCountdownGameTimer(TimerGearHint, 1.2f);
	// One timer number for three grants: each registration fires once.
	for (float seconds : {900.0f, 1380.0f, 1700.0f})
		game->RegisterCountdownGameTimer(TimerOpponentGrant, seconds);
}

// Graveyards: each generator sends its spawns to its destination; a spawn that arrives sets
// out on a random haunted path, and walks on from path to path.
void ArmGraveyardTrigger(BattleScriptInterface* game, unsigned int graveyard)
{
	game->RegisterUnitTypeNearWaypoint(TypeSpawn, 1, Waypoint(WpGraveyardDest0 + graveyard), 3);
}

void StartGraveyards(BattleScriptInterface* game)
{
	for (unsigned int i = 0; i < GraveyardCount; ++i)
	{
		// The id is kept so that OnBuildingKilled can stop the generator when the graveyard's
		// warpost falls.
		graveyardGenerator[i] = game->UnitGeneratorCreate(Waypoint(WpGraveyardGenerator0 + i), Graveyards, TypeSpawn,
			0, 10.0f, 3, 8);
		game->UnitGeneratorSetModeMoveWaypoint(graveyardGenerator[i], Waypoint(WpGraveyardDest0 + i), false, false, false);
		game->UnitGeneratorStart(graveyardGenerator[i]);
		ArmGraveyardTrigger(game, i);
	}
}

// Serves two callers: a graveyard arrival passes ScriptIdNone and the spawn is looked up within 3
// of the waypoint, while a wanderer at the end of a path is passed by id.
void SendWanderer(BattleScriptInterface* game, unsigned int waypoint, unsigned int unit)
{
	// Draws an offset of 0 to 9, which gives slots 5 to 14. The path the unit has just walked can
	// be drawn again.
	const unsigned int path = Waypoint(WpHauntedPath0 + missionRandom.NextBelow(HauntedPathCount));
	if (unit == ScriptIdNone)
		game->UnitGetFirstUnitOfTypeNearWaypoint(Enum_UnitType(TypeSpawn), waypoint, Graveyards, 3.0f, unit);
	// With no spawn near the graveyard there is nobody to send; the triggers are armed again all
	// the same.
	if (IsIssuedId(unit))
	{
		game->UnitBattleGearOverrideIsPassive(unit, false);
		game->UnitMoveWaypoint(unit, path, false, false, false, false);
		// Arrival within 5 of the path's waypoint leads back here through OnUnitNearWaypoint, and
		// that keeps the unit walking without a timer of its own.
		game->RegisterUnitNearWaypoint(unit, path, 5);
	}
	game->RegisterCountdownGameTimer(TimerRearmGraveyards, 7.0f);
}

// Every wanderer's arrival starts a 7 second timer, so this runs far more often than triggers
// fire. The flag check keeps each graveyard at one registered trigger.
void RearmGraveyardTriggers(BattleScriptInterface* game)
{
	for (unsigned int i = 0; i < GraveyardCount; ++i)
	{
		if (!graveyardTriggerUsed[i])
			continue;
		ArmGraveyardTrigger(game, i);
		graveyardTriggerUsed[i] = 0;
	}
}

// Riders.
void SetMeleeWeapon(BattleScriptInterface* game, unsigned int unit, unsigned int weapon)
{
	game->UnitBattleGearSetOverrideMeleeWeapon(unit, Enum_WeaponType(weapon));
}

// Makes four riders and sends them round the five route points as one war party. Called at the
// start, 90 seconds after a party is lost, and when Tower regains the reforming orb with a party
// still owed.
void CreateRiderParty(BattleScriptInterface* game)
{
	riderParty = ScriptIdNone;
	riderCount = 0;
	// The owed party is being made now; left set, the flag would bring another one at the next
	// recapture of the orb.
	riderRebuildPending = 0;
	// A party the game does not make is neither filled, ordered nor watched; its riders still come.
	game->CreateAssaultWarParty(Tower, riderParty);
	const bool party = IsIssuedId(riderParty);
	for (unsigned int& rider : riderUnit)
	{
		game->UnitCreate(TypeRider, Tower, rider, Waypoint(WpRidersPatrol), true);
		if (party)
			game->AddUnitToWarParty(Tower, riderParty, rider);
		++riderCount;
		if (!energyOrbHeld)
			SetMeleeWeapon(game, rider, RiderWeapon);
	}
	if (!party)
		return;
	game->DeployWarPartyToWayPoint(Tower, riderParty, Waypoint(WpRidersPatrol));
	for (unsigned int n = 0; n < RiderRouteCount; ++n)
		game->AIWarPartyPatrol(Tower, riderParty, Waypoint(WpRiderRoute0 + n), false, false, true);
	// The disbanding event is what sets the 90 second timer for the next party, so each new party
	// has to be registered.
	game->RegisterAIWarPartyDisbanded(Tower, riderParty);
}

// The energy orb in the enemy's hands arms the riders and the converted riders.
void SetRiderWeapons(BattleScriptInterface* game, bool set)
{
	const unsigned int weapon = set ? RiderWeapon : ScriptIdNone;
	for (unsigned int rider : riderUnit)
		SetMeleeWeapon(game, rider, weapon);
	for (unsigned int unit : convertedUnit)
	{
		if (!IsIssuedId(unit)) // a slot no conversion has filled
			continue;
		unsigned int type = ScriptIdNone;
		// The list holds ids without types, so the type is asked of the game at this moment; units
		// that are not riders keep their weapon.
		game->UnitGetType(unit, type);
		if (type == TypeRider)
			SetMeleeWeapon(game, unit, weapon);
	}
}

// The warpost: the builder sets out from the spawn; once it stands, the king comes.
void PlaceWarpost(BattleScriptInterface* game)
{
	if (towerPostsDone)
		return;
	// Changes the field from its initial 0 to the none value. RequestWarpost demands that value,
	// so no warpost can be requested before this function has run once.
	warpostBuilding = ScriptIdNone;
	if (warpostBuilder == ScriptIdNone)
	{
		game->UnitCreate(TypeBuilder, Tower, warpostBuilder, Waypoint(WpSpawn), false);
		// Registered once per builder, inside the branch, because a builder that is still alive
		// already has its trigger.
		game->RegisterUnitKilled(warpostBuilder);
	}
	game->UnitPlaceWarpost(warpostBuilder, Waypoint(WpWarpost), 0.0f, true, false, false);
	if (!warpostTriggerArmed)
	{
		game->RegisterNumBuildingsNearWaypoint(1, Tower, Waypoint(WpWarpost), 1.0f, BSE_OPERATORS(4), ScriptIdNone);
		warpostTriggerArmed = 1;
	}
	warpostPending = 1;
	game->RegisterUnitIdle(warpostBuilder);
}

// The guarded way to PlaceWarpost: passes only with no order under way and no warpost standing, so
// callers need not check either.
void RequestWarpost(BattleScriptInterface* game)
{
	if (!warpostPending && warpostBuilding == ScriptIdNone)
		PlaceWarpost(game);
}

void RetryWarpost(BattleScriptInterface* game)
{
	// The flag still stands from the dead builder's order; unless it is cleared first,
	// RequestWarpost would refuse.
	warpostPending = 0;
	RequestWarpost(game);
}

// Brings the king to the spawn point and adds four spawns there, of the type and side that
// CallUnitToKing looks for. His arrival goes on to ArmKingAtSpawn.
void SummonKing(BattleScriptInterface* game)
{
	if (!game->UnitIsUnitAlive(kingUnit))
	{
		// With the king dead, the summons waits for a unit of his type on Tower's side. Event then
		// calls this function again, provided the warpost still stands and the player has not
		// reached the entrance.
		game->RegisterNumUnitsOnSide(Tower, 1, 0, BSE_OPERATORS(0), TypeKing);
		return;
	}
	game->UnitMoveWaypoint(kingUnit, Waypoint(WpSpawn), true, false, false, false);
	game->RegisterUnitNearWaypoint(kingUnit, Waypoint(WpSpawn), 5);
	unsigned int spawn = ScriptIdNone;
	for (int i = 0; i < 4; ++i)
		game->UnitCreate(TypeSpawn, Tower, spawn, Waypoint(WpSpawn), true);
}

// Clears the order and trigger flags and fetches the building's id, by which OnBuildingKilled
// later recognises the loss and asks for a new warpost.
void OnWarpostBuilt(BattleScriptInterface* game)
{
	warpostPending = 0;
	warpostTriggerArmed = 0;
	game->BuildingGetFirstBuildingOfTypeNearWaypoint(Enum_BuildingType(1), Waypoint(WpWarpost), Tower, 1.0f,
		warpostBuilding);
	game->RegisterBuildingKilled(warpostBuilding);
	SummonKing(game);
}

// The king.
void ArmKingAtSpawn(BattleScriptInterface* game)
{
	for (unsigned int gear : {unsigned(GearWarpostBlast), unsigned(GearConvert)})
	{
		if (!game->UnitBattleGearHasBattleGear(kingUnit, Enum_BattleGearType(gear)))
			game->UnitBattleGearGiveBattleGear(kingUnit, Enum_BattleGearType(gear));
	}
	game->UnitBattleGearActivateTargetLocation(kingUnit, Enum_BattleGearType(GearWarpostBlast), Waypoint(WpWarpost),
		true, false, true);
	game->RegisterUnitNearWaypoint(kingUnit, Waypoint(WpWarpost), 10);
}

// Calls one spawn at a time from within 30 of the warpost; when it comes within 5 of the king,
// ConvertUnit takes over. With no spawn there, nothing further is registered and the collecting
// pauses.
void CallUnitToKing(BattleScriptInterface* game)
{
	unsigned int unit = ScriptIdNone;
	game->UnitGetFirstUnitOfTypeNearWaypoint(Enum_UnitType(TypeSpawn), Waypoint(WpWarpost), Tower, 30.0f, unit);
	if (unit == ScriptIdNone)
		return;
	game->UnitMoveToUnit(unit, kingUnit, false, false, true);
	game->RegisterUnitNearUnit(unit, kingUnit, 5.0f);
}

// A unit that reached the king. The king keeps four converted units: once four are collected a
// further report converts nothing, so the list is never written past its end.
void ConvertUnit(BattleScriptInterface* game, unsigned int unit)
{
	// Set even when the unit turns out not to be a valid target: from its first arrival on, the
	// king stays with this task.
	kingCollecting = 1;
	if (convertedCount < ConvertCapacity &&
		game->UnitBattleGearIsUnitValidTarget(kingUnit, Enum_BattleGearType(GearConvert), unit, true))
	{
		convertedUnit[convertedCount] = unit;
		game->UnitBattleGearActivateTargetUnit(kingUnit, Enum_BattleGearType(GearConvert), unit, true, false, true);
		game->UnitStandGuard(kingUnit, true, true);
		game->UnitStandGuard(unit, true, false);
		if (!energyOrbHeld)
			SetMeleeWeapon(game, unit, RiderWeapon);
		// Units one to three lead to the 3 second timer below. The fourth starts the attack after
		// 2 seconds and the warpost gear after 20, and no further unit is called.
		if (++convertedCount == ConvertCapacity)
		{
			game->RegisterCountdownGameTimer(TimerConvertedAttack, 2.0f);
			game->RegisterCountdownGameTimer(TimerKingGearReady, 20.0f);
		}
	}
	// The timer registers the convert gear's ready trigger, which calls the next unit. It also
	// runs after an invalid unit, so one refusal does not end the collecting.
	if (convertedCount < ConvertCapacity)
		game->RegisterCountdownGameTimer(TimerConvertReady, 3.0f);
	game->RegisterUnitHealthBelowPercentage(kingUnit, 30.0f);
}

// Gathers the converted units into a war party and sends it at Human. It runs with four units, or
// with fewer when the king was hurt while collecting.
void SendConvertedAgainstPlayer(BattleScriptInterface* game)
{
	game->CreateAssaultWarParty(Tower, convertParty);
	if (!IsIssuedId(convertParty))
		return;
	// The count also comes from saved games, so it is capped before it serves as an index into the
	// four slots.
	const unsigned int count = convertedCount < ConvertCapacity ? convertedCount : ConvertCapacity;
	for (unsigned int i = 0; i < count; ++i)
		game->AddUnitToWarParty(Tower, convertParty, convertedUnit[i]);
	game->DeployWarPartyToPlayerID(Tower, convertParty, Human);
	// Disbanding resets convertedCount in OnWarPartyDisbanded, which opens the four slots to new
	// units.
	game->RegisterAIWarPartyDisbanded(Tower, convertParty);
}

// The king goes to guard his spawn by way of the orb he lost; by way of the other one too when
// player 0 holds it.
void KingToOrb(BattleScriptInterface* game, unsigned int first, unsigned int second, bool otherOrbHeld)
{
	if (!game->UnitIsUnitAlive(kingUnit) || kingCollecting)
		return;
	game->UnitMoveWaypoint(kingUnit, Waypoint(first), true, false, false, false);
	if (otherOrbHeld)
		game->UnitMoveWaypoint(kingUnit, Waypoint(second), true, false, true, true);
	game->UnitGuardWaypoint(kingUnit, Waypoint(WpSpawn), true, true);
}

void KingToReformOrb(BattleScriptInterface* game)
{
	// The reforming orb is reached by the riders' patrol point and the energy orb by route point
	// 3; KingToEnergyOrb passes the same two in reverse.
	KingToOrb(game, WpRidersPatrol, WpRiderRoute0 + 3, energyOrbHeld);
}

void KingToEnergyOrb(BattleScriptInterface* game)
{
	KingToOrb(game, WpRiderRoute0 + 3, WpRidersPatrol, reformOrbHeld);
}

// Visits the orbs Human holds, energy first, and ends on guard at the spawn. With only the
// reforming orb held, the patrol point is the immediate order and the guard is queued; with
// neither, the guard itself is immediate.
void KingLeavesSpawn(BattleScriptInterface* game)
{
	bool queued = false;
	if (energyOrbHeld)
	{
		game->UnitMoveWaypoint(kingUnit, Waypoint(WpRiderRoute0 + 3), true, false, true, true);
		queued = true;
	}
	if (reformOrbHeld)
	{
		game->UnitMoveWaypoint(kingUnit, Waypoint(WpRidersPatrol), true, false, queued, true);
		queued = true;
	}
	game->UnitGuardWaypoint(kingUnit, Waypoint(WpSpawn), true, queued);
}

// The tower's gear weakens with every post destroyed.
void SetTowerGear(BattleScriptInterface* game)
{
	game->ObjectBattleGearDeactivate(towerObject, Enum_BattleGearType(towerGear));
	// The range check covers a count outside 0 to 4, which a saved game could bring; it is treated
	// as no gear.
	towerGear = towerPostsLeft <= PostCount ? TowerGearByPostsLeft[towerPostsLeft] : ScriptIdNone;
	if (towerGear == ScriptIdNone)
		return;
	game->ObjectBattleGearGiveBattleGear(towerObject, Enum_BattleGearType(towerGear));
	game->ObjectBattleGearActivate(towerObject, Enum_BattleGearType(towerGear));
}

// Reinforcements: two groups march along the road, each behind its first living unit.
void MarchReinforcements(BattleScriptInterface* game)
{
	for (unsigned int g = 0; g < GroupCount; ++g)
	{
		unsigned int previous = ScriptIdNone;
		for (unsigned int unit : reinforcementUnit[g])
		{
			if (unit == ScriptIdNone)
				continue;
			if (previous != ScriptIdNone)
				game->UnitGuardUnit(unit, previous, true, false);
			else if (unit != reinforcementLeader[g])
			{
				reinforcementLeader[g] = unit;
				bool queued = false;
				// If the leader dies after two points, the next unit gets moves to steps 2 to 5,
				// the first at once and the others queued.
				for (unsigned int step = reinforcementStep[g]; step < RoadSteps; ++step)
				{
					game->UnitMoveWaypoint(unit, Waypoint(WpRoad0 + step), false, false, queued, false);
					// Each point gets its own trigger, because OnUnitNearWaypoint counts a group's
					// progress one arrival at a time.
					game->RegisterUnitNearWaypoint(unit, Waypoint(WpRoad0 + step), 5);
					queued = true;
				}
			}
			previous = unit;
		}
	}
}

// Starts a wave of two groups of four. The next one is timed in RemoveWave, so a wave wiped out on
// the road is not followed by another.
void SendReinforcementWave(BattleScriptInterface* game)
{
	// Cleared for the new wave, so that destroying this one counts for the player again.
	reinforcementsDone = 0;
	game->RegisterEverythingDead(Reinforcements);
	for (auto& group : reinforcementUnit)
	{
		for (unsigned int k = 0; k < GroupSize; ++k)
		{
			game->UnitCreate(ReinforcementTypes[k], Reinforcements, group[k], Waypoint(WpReinforcements), true);
			game->RegisterUnitKilled(group[k]);
		}
	}
	reinforcementStep[0] = reinforcementStep[1] = 0;
	MarchReinforcements(game);
}

// Called 18 seconds after the first group reached the road's end. It deletes the survivors of both
// groups, wherever the second may be, and sets the next wave 210 seconds ahead.
void RemoveWave(BattleScriptInterface* game)
{
	for (const auto& group : reinforcementUnit)
		for (unsigned int unit : group)
			if (unit != ScriptIdNone)
				game->UnitDelete(unit);
	game->RegisterCountdownGameTimer(TimerNextWave, 210.0f);
}

// The group a unit belongs to, or GroupCount.
unsigned int GroupOf(unsigned int unit)
{
	unsigned int g = 0;
	while (g < GroupCount && IndexOf(unit, reinforcementUnit[g]) == GroupSize)
		++g;
	return g;
}

// Victory and defeat.
void RunEnding(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	unsigned int hero = ScriptIdNone;
	// Looks for a unit of TypeHero rather than testing heroUnits[0]. When there is none, one is
	// created for Substitute and its id takes over slot 0.
	game->UnitGetFirstUnitOfType(Human, TypeHero, hero);
	if (hero == ScriptIdNone)
		game->UnitCreate(TypeHero, Substitute, heroUnits[0], Waypoint(WpHeroStart), false);
	game->KillAllUnitsForPlayer(Tower);
	game->KillAllUnitsForPlayer(Graveyards);
	PlayTowerEndingCinematic(game);
	game->GameCameraScrollToUnit(heroUnits[0], 0.0f);
}

// Called after every event that can complete one of the four conditions, so their order does not
// matter. TakeMissionEnding is asked last; asked sooner, it would be taken by a mission that is
// not yet won.
void CheckVictory(BattleScriptInterface* game)
{
	if (!energyOrbHeld || !reformOrbHeld || !towerPostsDone || !graveyardsDone || !TakeMissionEnding())
		return;
	game->WaitGameTime(5.0f);
	RunEnding(game);
	game->CinematicEndGame(true);
}

// Shares TakeMissionEnding with CheckVictory. Saving and loading stay off while the narrator's
// line plays and until the game has been ended.
void Defeat(BattleScriptInterface* game)
{
	if (!TakeMissionEnding())
		return;
	game->EnableSaveLoad(false);
	game->DialoguePlayLine(NarratorActor, 1180, true, 2000, ScriptIdNone, -1, -1, true);
	game->WaitGameTime(1.2f);
	game->EndGame(false);
	game->EnableSaveLoad(true);
}

void Complete(BattleScriptInterface* game, unsigned int objective)
{
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(objective));
}

void OnCountdownGameTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	// The riders and the graveyards exist before the opening plays; the first wave is sent after
	// it, so its march starts with play.
	case TimerOpening:
		StartGraveyards(game);
		CreateRiderParty(game);
		RunTowerOpening(game);
		SendReinforcementWave(game);
		break;
	case TimerRearmGraveyards:
		RearmGraveyardTriggers(game);
		break;
	case TimerRetryWarpost:
		RetryWarpost(game);
		break;
	case TimerConvertReady:
		game->RegisterBattleGearReady(kingUnit, GearConvert);
		break;
	case TimerKingGearReady:
		game->RegisterBattleGearReady(kingUnit, GearWarpostBlast);
		break;
	case TimerKingReturns:
		// The king comes back once: his new self gets no killed trigger.
		game->UnitCreate(TypeKing, Tower, kingUnit, Waypoint(WpSpawn), true);
		game->RegisterUnitHealthBelowPercentage(kingUnit, 25.0f);
		break;
	case TimerConvertedAttack:
		SendConvertedAgainstPlayer(game);
		break;
	case TimerResume:
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	case TimerOpponentBuilds:
		game->EnableAIBuilding(Opponent, true);
		break;
	case TimerOpponentFights:
		game->EnableAIFighting(Opponent, true);
		break;
	case TimerWaveGone:
		RemoveWave(game);
		break;
	case TimerNextWave:
		SendReinforcementWave(game);
		break;
	case TimerRiderParty:
		// Holding the reforming orb holds back the next rider party; it is noted as owed and made
		// by OnPlaceOfPowerGained.
		if (!reformOrbHeld)
			CreateRiderParty(game);
		else
			riderRebuildPending = 1;
		break;
	case TimerKingToReformOrb:
		KingToReformOrb(game);
		break;
	case TimerKingToEnergyOrb:
		KingToEnergyOrb(game);
		break;
	case TimerKingLeavesSpawn:
		KingLeavesSpawn(game);
		break;
	case TimerKingGearAgain:
		// Without a warpost the gear would have no purpose here, so a new one is requested;
		// otherwise the ready trigger keeps the 60 second cycle of OnBattleGearReady going.
		if (warpostBuilding == ScriptIdNone)
			RequestWarpost(game);
		else
		{
			kingGearRearmed = 1;
			game->RegisterBattleGearReady(kingUnit, GearWarpostBlast);
		}
		break;
	case TimerOpponentGrant:
		game->ResourceAddFood(Opponent, 1500);
		game->ResourceAddOre(Opponent, 1500);
		break;
	case TimerPlaceWarpost:
		PlaceWarpost(game);
		break;
	case TimerRestore:
		RestartMissionMusic(game, PlayingMusic);
		break;
	case TimerGearHint:
		game->AddNewBattleGearHint(Enum_BattleGearType(40));
		break;
	default:
		break;
	}
}

// Tells the unit apart by the fields that hold its id: builder, king, then reinforcements.
// Anything else is ignored.
void OnUnitKilled(BattleScriptInterface* game, unsigned int unit)
{
	if (Is(unit, warpostBuilder))
	{
		warpostBuilder = ScriptIdNone;
		// A builder lost on the way is replaced after 30 seconds. One lost while no order is open
		// is replaced when PlaceWarpost next needs one.
		if (warpostPending)
			game->RegisterCountdownGameTimer(TimerRetryWarpost, 30.0f);
		return;
	}
	if (Is(unit, kingUnit))
	{
		game->RegisterCountdownGameTimer(TimerKingReturns, 120.0f);
		return;
	}
	const unsigned int g = GroupOf(unit);
	if (g == GroupCount)
		return;
	reinforcementUnit[g][IndexOf(unit, reinforcementUnit[g])] = ScriptIdNone;
	MarchReinforcements(game);
}

// Needs no unit id, since all registrations of this trigger are for the king. He retreats to the
// spawn, and units converted so far attack after 2 seconds, even if there are just two of them.
void OnUnitHealthBelowPercentage(BattleScriptInterface* game)
{
	game->UnitMoveWaypoint(kingUnit, Waypoint(WpSpawn), true, false, false, true);
	if (!kingCollecting)
		return;
	game->RegisterCountdownGameTimer(TimerConvertedAttack, 2.0f);
	kingCollecting = 0;
}

// The warpost is tested first and replaced at once. Graveyard warposts and tower posts count down
// towards victory, and other buildings are ignored.
void OnBuildingKilled(BattleScriptInterface* game, unsigned int building)
{
	if (Is(building, warpostBuilding))
	{
		warpostBuilding = ScriptIdNone;
		RequestWarpost(game);
		return;
	}
	const unsigned int graveyard = IndexOf(building, graveyardWarpost);
	if (graveyard < GraveyardCount)
	{
		--graveyardsLeft;
		// Ends the supply of new spawns from this graveyard; those already walking keep to their
		// paths.
		game->UnitGeneratorStop(graveyardGenerator[graveyard]);
		Complete(game, graveyard == 0 ? ObjectiveGraveyard1 : ObjectiveGraveyard2);
		if (graveyardsLeft == 0)
		{
			Complete(game, ObjectiveGraveyards);
			graveyardsDone = 1;
			CheckVictory(game);
		}
		return;
	}
	if (IndexOf(building, towerPost) == PostCount)
		return;
	--towerPostsLeft;
	SetTowerGear(game);
	if (towerPostsLeft == 0)
	{
		Complete(game, ObjectivePosts);
		// Also stops PlaceWarpost, so no warpost is ordered after the last post has fallen.
		towerPostsDone = 1;
		CheckVictory(game);
	}
}

// Only the second post sends riders out when it is hurt.
void OnBuildingHealthBelowPercentage(BattleScriptInterface* game, unsigned int building)
{
	if (!Is(building, towerPost[1]))
		return;
	// These riders are not entered in riderUnit, so they belong to no patrol party and
	// SetRiderWeapons does not reach them.
	unsigned int rider = ScriptIdNone;
	for (int i = 0; i < 4; ++i)
	{
		game->UnitCreate(TypeRider, Tower, rider, Waypoint(WpSpawn), true);
		game->UnitAttackPlayerUnit(rider, Human, false);
	}
}

// Human's end is the defeat. The other two sides give a reward: 4 power for Opponent, 2 for a
// reinforcement wave destroyed before either group arrived.
void OnEverythingDead(BattleScriptInterface* game, unsigned int player)
{
	if (player == Human)
		Defeat(game);
	else if (player == Opponent)
	{
		Complete(game, ObjectiveOpponent);
		game->AddHintText(Enum_InterfaceTextIDType(1158));
		game->ResourceAddPower(Human, 4);
	}
	else if (player == Reinforcements && !reinforcementsDone)
	{
		Complete(game, ObjectiveReinforcements);
		game->AddHintText(Enum_InterfaceTextIDType(1157));
		game->ResourceAddPower(Human, 2);
	}
}

// The king's two stations and the reinforcements are sorted out first; whatever remains is taken
// for a graveyard wanderer and sent on to another path.
void OnUnitNearWaypoint(BattleScriptInterface* game, unsigned int unit, unsigned int waypoint)
{
	if (Is(unit, kingUnit) && waypoint == Waypoint(WpSpawn))
		ArmKingAtSpawn(game);
	else if (Is(unit, kingUnit) && waypoint == Waypoint(WpWarpost))
		CallUnitToKing(game);
	else if (const unsigned int g = GroupOf(unit); g < GroupCount)
	{
		// The sixth point makes the count equal RoadSteps. The flag lets just the first group to
		// arrive start the removal timer; the second adds none.
		if (++reinforcementStep[g] == RoadSteps && !reinforcementsDone)
		{
			game->RegisterCountdownGameTimer(TimerWaveGone, 18.0f);
			reinforcementsDone = 1;
		}
	}
	else
		SendWanderer(game, waypoint, unit);
}

void OnUnitTypeNearWaypoint(BattleScriptInterface* game, unsigned int waypoint)
{
	for (unsigned int i = 0; i < GraveyardCount; ++i)
	{
		if (waypoint == Waypoint(WpGraveyardDest0 + i))
		{
			// The event names the type and the place but no unit, so SendWanderer has to find the
			// spawn itself.
			SendWanderer(game, waypoint, ScriptIdNone);
			graveyardTriggerUsed[i] = 1;
			return;
		}
	}
}

// Updates the orb's holder, registers the watch for the other side and applies the orb's effect.
// Losing an orb to Human sends the king towards it a second later.
void OnPlaceOfPowerGained(BattleScriptInterface* game, unsigned int player, unsigned int object)
{
	const bool byHuman = player == Human;
	// The trigger fires once and for one player, so after each capture the side that can take the
	// orb next is watched.
	const unsigned int nextTaker = byHuman ? Tower : Human;
	if (object == energyOrbObject)
	{
		energyOrbHeld = byHuman;
		game->RegisterPlayerGainedPlaceOfPowerAtObject(nextTaker, energyOrbObject);
		SetRiderWeapons(game, !byHuman);
		if (byHuman)
			game->RegisterCountdownGameTimer(TimerKingToEnergyOrb, 1.0f);
	}
	else if (object == reformOrbObject)
	{
		reformOrbHeld = byHuman;
		game->RegisterPlayerGainedPlaceOfPowerAtObject(nextTaker, reformOrbObject);
		if (byHuman)
			game->RegisterCountdownGameTimer(TimerKingToReformOrb, 1.0f);
		else if (riderRebuildPending)
			CreateRiderParty(game);
	}
	CheckVictory(game);
}

// Compares the party with the two that the script keeps. A lost rider party is followed by a new
// one after 90 seconds, and the third loss shows a hint.
void OnWarPartyDisbanded(BattleScriptInterface* game, unsigned int party)
{
	if (Is(party, riderParty))
	{
		riderParty = ScriptIdNone;
		game->RegisterCountdownGameTimer(TimerRiderParty, 90.0f);
		if (++riderPartiesLost == 3)
			game->AddHintText(Enum_InterfaceTextIDType(1169));
	}
	else if (Is(party, convertParty))
	{
		// The ids stay in convertedUnit; the count alone marks the slots as free to be written
		// again.
		convertedCount = 0;
		convertParty = ScriptIdNone;
	}
}

// Drives two loops of the king: the convert gear calls the next unit while there is room for it,
// and the blast gear is used at the spawn, with leaving 5 seconds later and another use 60 seconds
// later.
void OnBattleGearReady(BattleScriptInterface* game, unsigned int gear)
{
	if (gear == GearConvert && convertedCount < ConvertCapacity)
		CallUnitToKing(game);
	else if (gear == GearWarpostBlast)
	{
		game->UnitBattleGearActivateTargetLocation(kingUnit, Enum_BattleGearType(GearWarpostBlast), Waypoint(WpSpawn),
			true, false, true);
		game->RegisterCountdownGameTimer(TimerKingLeavesSpawn, 5.0f);
		game->RegisterCountdownGameTimer(TimerKingGearAgain, 60.0f);
	}
}

// The reinforcement units go row by row under their two count words: at most two rows of at
// most four, and a saved game with more rows (or columns) has the surplus passed over, so the
// fields after it are read from their own places.
template <typename Block>
void ReinforcementRows(Block& block, uint32_t rows, uint32_t columns)
{
	for (uint32_t row = 0; row < GroupCount && row < rows; ++row)
		block.CountedArray(reinforcementUnit[row], columns);
	// The writer's counts are the constants, so it has no surplus, and the branch is compiled for
	// the reader alone.
	if constexpr (std::is_same_v<Block, ScriptStateReader>)
	{
		if (rows <= GroupCount || columns == 0)
			return;
		// The surplus goes through a scratch row in runs the counted read can take, each read
		// skipping what the row does not hold; the first run past the end of the file fails.
		uint64_t surplus = uint64_t(rows - GroupCount) * columns;
		// Three saved rows of four columns, for example, leave (3 - 2) * 4 = 4 words, which are
		// read into this row and dropped.
		uint32_t scratch[GroupSize];
		while (surplus > 0 && block.Ok())
		{
			// The product of two 32-bit counts can exceed 32 bits, so the surplus is kept in 64
			// bits and cut into runs that fit the counted read.
			const uint32_t run = surplus > UINT32_MAX ? UINT32_MAX : uint32_t(surplus);
			block.CountedArray(scratch, run);
			surplus -= run;
		}
	}
}

// One function describes the state for both directions, so writing and reading cannot drift apart.
// The order of the calls is the file format: moving, adding or removing one makes older saved
// games unreadable from that place on.
void SaveOrLoadFields(auto& block)
{
	block.Array(cinematicSoundLevels.level);
	block.Array(heroUnits);
	block.Value(energyOrbHeld);
	block.Value(reformOrbHeld);
	block.Value(energyOrbObject);
	block.Value(reformOrbObject);
	block.Value(towerGear);
	block.Value(towerObject);
	// A local variable, not the constant, because a read replaces it with the count found in the
	// file, and the array that follows is then read with that count.
	uint32_t postCount = PostCount;
	block.CountWord(postCount);
	block.CountedArray(towerPost, postCount);
	block.Value(towerPostsLeft);
	block.Value(enteredTower);
	uint32_t graveyardCount = GraveyardCount;
	// One count word covers the three graveyard arrays that follow.
	block.CountWord(graveyardCount);
	block.CountedArray(graveyardWarpost, graveyardCount);
	block.CountedArray(graveyardGenerator, graveyardCount);
	block.CountedArray(graveyardTriggerUsed, graveyardCount);
	block.Value(graveyardsLeft);
	uint32_t riderCapacity = RiderCount;
	block.CountWord(riderCapacity);
	block.Value(riderParty);
	block.CountedArray(riderUnit, riderCapacity);
	block.Value(riderCount);
	block.Value(riderPartiesLost);
	block.Value(riderRebuildPending);
	uint32_t convertCapacity = ConvertCapacity;
	block.CountWord(convertCapacity);
	block.Value(kingUnit);
	block.Value(warpostBuilding);
	block.Value(warpostBuilder);
	block.Value(convertParty);
	block.CountedArray(convertedUnit, convertCapacity);
	block.Value(convertedCount);
	block.Value(warpostPending);
	block.Value(warpostTriggerArmed);
	block.Value(kingCollecting);
	block.Value(kingGearRearmed);
	block.Value(spareFlag);
	uint32_t rows = GroupCount;
	uint32_t columns = GroupSize;
	block.CountWord(rows);
	block.CountWord(columns);
	ReinforcementRows(block, rows, columns);
	// The row count read above applies here too: one step and one leader for each saved group.
	block.CountedArray(reinforcementStep, rows);
	block.CountedArray(reinforcementLeader, rows);
	block.Value(reinforcementsDone);
	block.Value(towerPostsDone);
	block.Value(graveyardsDone);
	block.Value(pendingObjective);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	// The script decides the end itself, through CheckVictory and Defeat.
	game->EnableCheckForEndGame(false);
	missionRandom.Seed(GetTickCount());
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	// Waypoints and object ids come first, because the triggers, the tower's meshes and the
	// portraits below depend on them.
	ResolveWaypoints(game);
	ResolveObjectIds(game);
	LoadMissionActors(game);
	ArmSetupTriggers(game);
	LockUnavailableTypes(game);
	RegisterBattleGearHints(game, BattleGearHints, sizeof BattleGearHints / sizeof BattleGearHints[0]);
	SetUpComputerPlayers(game);
	game->EnableSky();
	game->SetSkyTexture(2498, 2499);
	game->ObjectInitMeshes(towerObject, 0.0f, true);
	game->ResourceSetFood(Human, 300);
	game->ResourceSetOre(Human, 400);
	game->ResourceSetFood(Opponent, 300);
	game->ResourceSetOre(Opponent, 300);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	// Setup only prepares the map. Graveyards, riders, the cinematic and the first wave start when
	// this timer fires.
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->EnableShroud(true);
	game->SetPlayerTechLevel(Human, 5);
	// Portrait order differs from the order of heroUnits: the fourth hero is added ahead of the
	// third.
	for (unsigned int hero : {0u, 1u, 3u, 2u})
		game->UnitAddToGlobalHeroPortrait(heroUnits[hero]);
	game->PlayerSetNameAsProfileName(Human);
	game->PlayerSetName(Opponent, Enum_InterfaceTextIDType(1125));
	game->PlayerSetName(Tower, Enum_InterfaceTextIDType(1126));
	game->PlayerSetName(Reinforcements, Enum_InterfaceTextIDType(1127));
	game->PlayerOmitPlayerFromScoreReport(Graveyards);
	game->PlayerOmitPlayerFromScoreReport(Substitute);
}

// Passes each event to its handler. What p1 and p2 hold depends on the event: in the near-waypoint
// events, for example, p2 is the waypoint.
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
	case BSE_UNIT_HEALTH_BELOW_PERCENTAGE:
		OnUnitHealthBelowPercentage(game);
		break;
	case BSE_UNIT_IDLE:
		if (Is(p1, warpostBuilder))
		{
			// An idle builder has either finished or given up. With the flag cleared,
			// RequestWarpost orders again if no warpost stands and does nothing if one does.
			warpostPending = 0;
			RequestWarpost(game);
		}
		break;
	case BSE_BUILDING_KILLED:
		OnBuildingKilled(game, p1);
		break;
	case BSE_BUILDING_HEALTH_BELOW_PERCENTAGE:
		OnBuildingHealthBelowPercentage(game, p1);
		break;
	case BSE_EVERYTHING_DEAD:
		OnEverythingDead(game, p1);
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		if (p2 == Waypoint(WpEntrance))
			enteredTower = 1;
		else if (p2 == Waypoint(WpNearTower))
			game->AddHintText(Enum_InterfaceTextIDType(1168));
		break;
	case BSE_UNIT_NEAR_WAYPOINT:
		OnUnitNearWaypoint(game, p1, p2);
		break;
	case BSE_UNIT_TYPE_NEAR_WAYPOINT:
		OnUnitTypeNearWaypoint(game, p2);
		break;
	case BSE_NUM_BUILDINGS_NEAR_WAYPOINT:
		if (p2 == Waypoint(WpWarpost))
			OnWarpostBuilt(game);
		break;
	case BSE_NUM_UNITS_ON_SIDE:
		// The answer to a summons that found the king dead. It lapses if the warpost has been lost
		// meanwhile or the player has reached the entrance.
		if (warpostBuilding != ScriptIdNone && !enteredTower && p2 == 0)
			SummonKing(game);
		break;
	case BSE_UNIT_NEAR_UNIT:
		ConvertUnit(game, p1);
		break;
	case BSE_PLAYER_GAINED_PLACE_OF_POWER_AT_OBJECT:
		OnPlaceOfPowerGained(game, p1, p2);
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	case BSE_AI_WAR_PARTY_DISBANDED:
		OnWarPartyDisbanded(game, p2);
		break;
	case BSE_POPULATION_REACHED:
		if (!enteredTower)
			game->RegisterCountdownGameTimer(TimerPlaceWarpost, 60.0f);
		break;
	case BSE_BATTLE_GEAR_READY:
		OnBattleGearReady(game, p2);
		break;
	default:
		break;
	}
}

// Gets the same field function that Load passes to ReadScriptState, which keeps saved and loaded
// order identical.
MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	// On a failed read Load gives up here, before it makes any call on the game.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	// Waypoint ids are not saved, so the table is filled anew. The handlers need it, as they
	// compare the waypoints of incoming events with its slots.
	ResolveWaypoints(game);
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	DeclareCampaignMission(game, MissionSide::Good, MissionType);
	// The one timer Load registers; when it fires, the mission music is started again.
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
