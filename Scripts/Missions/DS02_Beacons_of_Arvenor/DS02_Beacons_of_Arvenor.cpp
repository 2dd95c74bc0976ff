// Dark-side mission 2: the captain and his goblin slaves raze the Tirsham camp and raise two
// kinds of buildings; then a rider warns the soldiers, the beacons are lit and the army side
// sends up to eight assault waves, whose first party walks from fallen beacon to fallen beacon.
// Everything of the army side dead wins; the captain's death, or losing everything, loses.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_FixedString.h"
#include "L_String.h"

#include <cstdint>
#include <initializer_list>

namespace
{

// MissionType goes to DeclareCampaignMission from both Setup and Load, so a restored game declares
// the same mission as a new one.
constexpr int MissionType = 10;
constexpr unsigned int CaptainActor = 10;
constexpr unsigned int RiderActor = 9;
constexpr unsigned int SoldierActor = 3;
constexpr unsigned int NarratorActor = 22;
constexpr int PlayingMusic = 12;

// Player 0 is the captain's side and appears as a bare 0 throughout; 1 holds the Tirsham camp and
// the beacon guards, 2 sends the assault waves.
constexpr unsigned int CampPlayer = 1;
constexpr unsigned int ArmyPlayer = 2;

// Each value is passed to RegisterCountdownGameTimer and comes back as p1 of
// BSE_COUNTDOWN_GAME_TIMER, where OnCountdownGameTimer switches on it. Two timers must not share a
// number, or the switch could not tell them apart.
enum TimerId : unsigned int
{
	TimerOpening = StartTimer,
	TimerRouteFirstParty = 4,
	TimerFirstWave = 5,
	TimerLightKelbar = 7,
	TimerLightStrathen = 8,
	TimerBeaconHint = 10,
	TimerResume = 11,
	TimerNextWave = 12,
	TimerRestore = 13,
	TimerBattleGearHint = 14,
	TimerCaptainHint = 15,
};

enum UnitType : unsigned int
{
	TypeSoldier = 7,
	TypeCaptain = 35,
	TypeGoblinSlave = 40,
	TypeRider = 48,
	TypeSlaveMaster = 50,
};

// The world's script waypoints, one slot each, looked up in this order.
enum WaypointSlot : unsigned int
{
	WpStartGoblinSlave1,
	WpStartGoblinSlave2,
	WpStartSlaveMaster,
	WpOutpostRider,
	WpDynamicHelpPop,
	WpPelfenGuard,
	WpDuncarrowGuard,
	WpOmbrithGuard,
	WpArvenorArmy,
	WpSwitchRider,
	WpSwitchSword1,
	WpSwitchSword2,
	WpSwitchSword3,
	WpIntroVorgath,
	WpSwitchVorgath,
	WpPop,
	WaypointCount
};
// The names pair with WaypointSlot purely by position, so a new slot needs its name at the same
// place. A name left out at the end would still compile and leave a null pointer in the array.
const char* const WaypointNames[WaypointCount] = {"WP_START_GOBLIN_SLAVE_1", "WP_START_GOBLIN_SLAVE_2",
	"WP_START_SLAVEMASTER", "WP_ARVENOR_OUTPOST_TIRSHAM_RIDER_1", "WP_DYNAMIC_HELP_POP", "WP_BEACON_PELFEN_GUARD_1",
	"WP_BEACON_DUNCARROW_GUARD_1", "WP_BEACON_OMBRITH_GUARD_1", "WP_ARVENOR_ARMY", "WP_SWITCH_TIRSHAM_RIDER",
	"WP_SWITCH_ASWORD_1", "WP_SWITCH_ASWORD_2", "WP_SWITCH_ASWORD_3", "WP_INTRO_VORGATH", "WP_SWITCH_VORGATH", "WP_POP"};
// Filled by ResolveWaypointTable and not part of the saved block, which is why Load has to look
// the waypoints up again before anything calls Waypoint().
unsigned int waypointTable[WaypointCount];

// Camera names, built when the plug-in is loaded.
const L_FixedString<255> PathIntro("CINE_INTRO_OVERVIEW_CAM_1");
const L_FixedString<255> PathWarning("CINE_SWITCH_TIRSHAM_WARNING");
const L_FixedString<255> PathRiderZoom("CAM_SWITCH_TIRSHAM_RIDER_ZOOM");
const L_FixedString<255> CameraIntro("CAM_FIXED_INTRO_VORG");
const L_FixedString<255> CameraSignalFire("CAM_FIXED_SIGNAL_FIRE_LIT");
const L_FixedString<255> CameraSupplyTown("CAM_FIXED_SUPPLY_TOWN");

// Every actor that speaks a line in this mission, the narrator of the defeat lines included. A new
// speaker belongs here so that both Setup and Load fetch it.
const unsigned int DialogueActors[] = {CaptainActor, RiderActor, SoldierActor, NarratorActor};

// Objectives are identified by interface text ids. Each of the four main ones takes the following
// id as its description, for example 787 with 788; the two type objectives are children of
// ObjectiveBuild and get no description.
constexpr unsigned int ObjectiveCaptain = 787;
constexpr unsigned int ObjectiveBuild = 783;
constexpr unsigned int ObjectiveType4 = 980;
constexpr unsigned int ObjectiveType5 = 981;
constexpr unsigned int ObjectiveCamp = 785;
constexpr unsigned int ObjectiveArmy = 789;

// Each beacon with its guard point; every rule that walks the beacons walks them in this order.
constexpr unsigned int BeaconCount = 3;
// The value indexes beaconIds, beaconFallen, guardPointReached and GuardPoint alike, so these
// arrays and BeaconNames must keep one order.
enum Beacon : unsigned int
{
	BeaconStrathen,
	BeaconPelfen,
	BeaconKelbar,
};
// The pairing goes by index, not by name: BeaconPelfen is 1 and therefore belongs to
// WpDuncarrowGuard, while WpPelfenGuard is the point of BeaconStrathen. Use GuardPoint[beacon]
// rather than picking a slot by its name.
const WaypointSlot GuardPoint[BeaconCount] = {WpPelfenGuard, WpDuncarrowGuard, WpOmbrithGuard};
// The guard points where a guard-point walk names them in this other order.
const WaypointSlot GuardPointsByName[BeaconCount] = {WpPelfenGuard, WpOmbrithGuard, WpDuncarrowGuard};

constexpr unsigned int CampBuildingCount = 7;
// Launches are counted from 1, so wave 8 is the one that gets the larger size limits and turns on
// the victory check.
constexpr unsigned int LastWave = 8;

// MissionState, in the order Save writes it.
CinematicSoundLevels cinematicSoundLevels;
unsigned int orePile1Id;
unsigned int orePile2Id;
unsigned int foodWell1Id;
unsigned int foodWell2Id;
unsigned int beaconIds[BeaconCount];
// Set once by OnBeaconFallen and cleared only by ResetMissionState. Together with
// guardPointReached it decides where the war parties go.
uint8_t beaconFallen[BeaconCount];
unsigned int campBuildingIds[CampBuildingCount];
uint8_t campBuildingDestroyed[CampBuildingCount];
unsigned int firstWarPartyId;
// Set as soon as player 2 comes near a point, even if its beacon still stands. If that beacon
// falls later, the point no longer counts as a destination.
uint8_t guardPointReached[BeaconCount];
// Nonzero while the current routing found no fallen beacon left to visit. OnBeaconFallen reads it
// to decide whether a newly fallen beacon must change the route at once. It starts at 0, so a
// beacon that falls before the first wave is just recorded.
uint8_t firstPartyToStart;
unsigned int captainId;
unsigned int slaveMasterId;
unsigned int goblinSlave1Id;
unsigned int goblinSlave2Id;
uint8_t beaconPhaseStarted;
uint8_t reserved;
uint8_t type4Built;
uint8_t type5Built;
// One half of the condition for the beacon phase; campDestroyed is the other. Each handler sets
// its own flag before testing the other one, so either order of events works.
uint8_t bothTypesBuilt;
uint8_t victory;
uint8_t campDestroyed;
// Strength factor for WaveSize. It starts at 0.3 and grows by 0.05 after each launched wave, so
// the eighth wave uses about 0.3 + 7 * 0.05 = 0.65.
float waveScale;
unsigned int waveCount;
// The objective that the TimerResume handler passes to ResumeAfterCinematic. It must be set before
// that timer can fire, and it is saved so that a game stored in between still has it.
unsigned int pendingObjective;

unsigned int Waypoint(WaypointSlot slot)
{
	return waypointTable[slot];
}

// Namespace-scope variables keep their values for as long as the plug-in stays loaded, so a new
// game has to clear the progress flags itself. Object and unit ids are left alone here, since
// ResolveObjectIds, PlayOpening and LaunchAssaultWave assign them.
void ResetMissionState()
{
	for (uint8_t& fallen : beaconFallen)
		fallen = 0;
	for (uint8_t& destroyed : campBuildingDestroyed)
		destroyed = 0;
	for (uint8_t& reached : guardPointReached)
		reached = 0;
	firstPartyToStart = 0;
	beaconPhaseStarted = 0;
	reserved = 0;
	type4Built = 0;
	type5Built = 0;
	bothTypesBuilt = 0;
	victory = 0;
	campDestroyed = 0;
	waveScale = 0.3f;
	waveCount = 0;
}

void LoadMissionActors(BattleScriptInterface* game)
{
	// The count is computed from the array, so adding an actor to DialogueActors needs no change
	// here.
	LoadDialogueActors(game, DialogueActors, sizeof DialogueActors / sizeof DialogueActors[0]);
}

// Runs in Setup and again in Load, because these locks are not among the fields in the saved
// block.
void LockUnavailableTypes(BattleScriptInterface* game)
{
	for (unsigned int type : {34u, 1u, 32u, 30u, 36u, 12u, 27u})
		game->UnitSetTypeEnabled(type, false);
	for (int technique : {34, 37, 35, 38})
		game->EnableTechnique(Enum_TechniqueType(technique), false);
}

void LookUp(BattleScriptInterface* game, const char* name, unsigned int& id)
{
	game->GetObjectID(L_String(name), id);
}

void ResolveObjectIds(BattleScriptInterface* game)
{
	LookUp(game, "ORE_PILE_1", orePile1Id);
	LookUp(game, "ORE_PILE_2", orePile2Id);
	LookUp(game, "FOOD_WELL_1", foodWell1Id);
	LookUp(game, "FOOD_WELL_2", foodWell2Id);
	// Listed in the order of the Beacon enum, so beaconIds[BeaconKelbar] is the id of
	// BEACON_KELBAR.
	static const char* const BeaconNames[BeaconCount] = {"BEACON_STRATHEN", "BEACON_PELFEN", "BEACON_KELBAR"};
	for (unsigned int i = 0; i < BeaconCount; ++i)
		LookUp(game, BeaconNames[i], beaconIds[i]);
	// OnBuildingKilled compares against these ids, and all seven must be destroyed for the camp
	// objective. A change to the list needs CampBuildingCount changed with it, and that also
	// changes the size of two saved arrays.
	static const char* const CampNames[CampBuildingCount] = {"TIRSHAM_CAMP", "TIRSHAM_CAMP_2", "TIRSHAM_KEEP",
		"TIRSHAM_BARRACKS", "TOWER_1", "TOWER_2", "TOWER_3"};
	for (unsigned int i = 0; i < CampBuildingCount; ++i)
		LookUp(game, CampNames[i], campBuildingIds[i]);
}

void SetCameraBoundary(BattleScriptInterface* game, const char* name)
{
	game->SetActiveCameraBoundary(game->GetCameraBoundaryID(L_String(name)));
}

unsigned int Create(BattleScriptInterface* game, unsigned int type, unsigned int player, WaypointSlot at)
{
	// The id starts as ScriptIdNone, so the result is a defined value even if UnitCreate does not
	// assign one.
	unsigned int unit = ScriptIdNone;
	game->UnitCreate(type, player, unit, Waypoint(at), true);
	return unit;
}

// Cinematic pieces. A timed line's length comes back in milliseconds; a wait of p per cent of
// it is WaitSystemTime(length * p / 100000) seconds.
unsigned int TimedLine(BattleScriptInterface* game, unsigned int actor, unsigned int line)
{
	return game->DialoguePlayLine(actor, line, false, 2000, ScriptIdNone, -1, -1, true);
}
void WholeLine(BattleScriptInterface* game, unsigned int actor, unsigned int line)
{
	// The true in third place makes the call last until the line has been spoken, so callers need
	// no WaitPart after it. TimedLine passes false there, which lets animations and turns happen
	// during the line.
	game->DialoguePlayLine(actor, line, true, 2000, ScriptIdNone, -1, -1, true);
}
void WaitPart(BattleScriptInterface* game, unsigned int length, unsigned int percent)
{
	// The arithmetic is done in double because unsigned division would drop the fraction: a 4000
	// ms line at 30 per cent gives 4000 * 30 / 100000 = 1.2 seconds.
	game->WaitSystemTime(float(double(length) * double(percent) / 100000.0));
}
void CaptainAnimation(BattleScriptInterface* game, unsigned int animation)
{
	game->UnitPlayAnimationOnce(captainId, animation, -1);
}
void ShowPortrait(BattleScriptInterface* game, unsigned int actor, unsigned int unit)
{
	ShowLeftPortrait(game, actor, unit, 250, 500);
}
void HidePortrait(BattleScriptInterface* game)
{
	HideLeftPortrait(game, 500, 500);
}
void CameraTo(BattleScriptInterface* game, const L_String& camera)
{
	game->CameraMoveToCamWaypoint(camera, 0.0f, true, true);
}

void PlayIntroCinematic(BattleScriptInterface* game)
{
	// The same cinematicSoundLevels go to ResumeAfterCinematic when TimerResume fires. A cinematic
	// after which play goes on therefore needs that timer registered, as PlayOpening and
	// BeginBeaconPhase do; the ending has none because the game is over.
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicStopMusic();
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(29);
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();
	game->CameraEnable();
	game->CameraFollowPath(PathIntro);

	for (unsigned int unit : {goblinSlave2Id, slaveMasterId, goblinSlave1Id})
		game->UnitFaceWaypoint(unit, Waypoint(WpIntroVorgath), true);
	for (unsigned int unit : {goblinSlave1Id, goblinSlave2Id, slaveMasterId})
		game->UnitPlayAnimationLooped(unit, 35, 0);

	game->CinematicBegin(1.0f, true);
	ShowPortrait(game, CaptainActor, captainId);
	game->UnitFaceWaypoint(captainId, Waypoint(WpStartSlaveMaster), true);

	// The WaitPart percentages that follow a TimedLine add up to 100, so the next line starts when
	// this one has ended. When moving a gesture, shift the split but keep the sum; a smaller sum
	// would make lines overlap.
	unsigned int length = TimedLine(game, CaptainActor, 1070);
	CaptainAnimation(game, 7);
	WaitPart(game, length, 50);
	WaitPart(game, length, 50);
	CameraTo(game, CameraIntro);

	length = TimedLine(game, CaptainActor, 1085);
	CaptainAnimation(game, 95);
	// The cues fall at 20, 40 and 50 per cent of the line: turn to the first slave, gesture, then
	// the remaining half is waited out in one piece.
	WaitPart(game, length, 20);
	game->UnitFaceWaypoint(captainId, Waypoint(WpStartGoblinSlave1), true);
	WaitPart(game, length, 20);
	CaptainAnimation(game, 66);
	WaitPart(game, length, 10);
	WaitPart(game, length, 50);

	length = TimedLine(game, CaptainActor, 1090);
	WaitPart(game, length, 70);
	CaptainAnimation(game, 6);
	WaitPart(game, length, 30);
	game->WaitSystemTime(0.5f);

	length = TimedLine(game, CaptainActor, 1120);
	WaitPart(game, length, 40);
	CaptainAnimation(game, 6);
	WaitPart(game, length, 60);
	game->WaitSystemTime(0.5f);

	length = TimedLine(game, CaptainActor, 1135);
	WaitPart(game, length, 30);
	game->UnitFaceWaypoint(captainId, Waypoint(WpStartSlaveMaster), true);
	WaitPart(game, length, 10);
	CaptainAnimation(game, 95);
	WaitPart(game, length, 60);
	game->WaitSystemTime(0.5f);

	length = TimedLine(game, CaptainActor, 1145);
	WaitPart(game, length, 70);
	CaptainAnimation(game, 99);
	WaitPart(game, length, 30);
	game->WaitSystemTime(1.5f);

	HidePortrait(game);
	game->CinematicEnd(1.0f);
}

// The rider R warns the three soldiers, and the first beacon is lit.
void PlayWarningCinematic(BattleScriptInterface* game, unsigned int rider, unsigned int soldier1, unsigned int soldier2,
	unsigned int soldier3)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicAddToPlaylist(28);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	game->CameraFollowPath(PathWarning);

	// The rider is sent off before the cinematic begins and is still addressed by id afterwards,
	// while the soldiers turn to face him at 30 and 60 per cent of his first line.
	game->UnitMoveWaypoint(rider, Waypoint(WpSwitchSword1), true, false, false, true);
	game->CinematicBegin(1.0f, true);
	ShowPortrait(game, RiderActor, rider);
	game->UnitFaceWaypoint(soldier1, Waypoint(WpSwitchSword1), true);

	unsigned int length = TimedLine(game, RiderActor, 5000);
	WaitPart(game, length, 30);
	game->UnitFaceUnit(soldier2, rider, true);
	WaitPart(game, length, 30);
	game->UnitFaceUnit(soldier3, rider, true);
	WaitPart(game, length, 40);
	game->UnitPlayAnimationLooped(soldier2, 35, 0);
	game->UnitPlayAnimationLooped(soldier3, 35, 0);
	game->WaitSystemTime(0.5f);

	game->CameraFollowPath(PathRiderZoom);
	WholeLine(game, RiderActor, 5010);
	game->WaitSystemTime(0.25f);

	ShowRightPortrait(game, SoldierActor, soldier1, 250, 500);
	HidePortrait(game);
	length = TimedLine(game, SoldierActor, 5000);
	game->UnitPlayAnimationOnce(soldier1, 66, -1);
	WaitPart(game, length, 30);
	game->UnitPlayAnimationOnce(soldier2, 66, -1);
	WaitPart(game, length, 30);
	game->UnitPlayAnimationOnce(soldier3, 66, -1);
	WaitPart(game, length, 40);

	ShowPortrait(game, RiderActor, rider);
	HideRightPortrait(game, 500, 500);
	WholeLine(game, RiderActor, 5020);
	game->WaitSystemTime(0.5f);
	HidePortrait(game);

	game->UnitFaceWaypoint(captainId, Waypoint(WpSwitchSword1), true);
	// Index 1, BeaconPelfen, is the beacon shown burning here. The other two are lit later by
	// timers, after control has returned to the player.
	game->ObjectEnableScriptedEffectAttachments(beaconIds[BeaconPelfen], true);
	game->UnitMoveWaypoint(rider, Waypoint(WpArvenorArmy), true, false, false, true);

	CameraTo(game, CameraSignalFire);
	game->WaitGameTime(3.0f);
	CameraTo(game, CameraSupplyTown);
	game->CameraFollowUnit(captainId, 0.0f);

	game->UnitPlayAnimationOnce(soldier2, 35, 0);
	game->UnitPlayAnimationOnce(soldier3, 35, 0);
	ShowPortrait(game, CaptainActor, captainId);
	CaptainAnimation(game, 7);

	for (unsigned int line : {1150u, 1160u, 1170u, 1180u})
	{
		WholeLine(game, CaptainActor, line);
		game->WaitSystemTime(0.25f);
	}
	WholeLine(game, CaptainActor, 1190);
	CaptainAnimation(game, 66);
	game->WaitSystemTime(0.25f);
	WholeLine(game, CaptainActor, 1210);
	game->WaitSystemTime(0.25f);

	HidePortrait(game);
	game->CinematicEnd(1.0f);
}

void PlayEndingCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicAddToPlaylist(8);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	game->CinematicBegin(1.0f, true);
	game->CameraFollowUnit(captainId, 0.0f);
	ShowPortrait(game, CaptainActor, captainId);
	WholeLine(game, CaptainActor, 1250);
	game->UnitCelebrateVictoryAll(0);
	game->WaitGameTime(3.0f);
	HidePortrait(game);
	game->CinematicEnd(1.0f);
}

// The first ending to begin, victory or defeat, is the only one.
void PlayVictoryCinematic(BattleScriptInterface* game)
{
	// The victory flag is tested first, so a call without a victory returns before
	// TakeMissionEnding and does not use up the single ending.
	if (!victory || !TakeMissionEnding())
		return;
	game->CinematicFadeOutBeforeCinematic(1.0f);
	PlayEndingCinematic(game);
	game->CinematicEndGame(true);
}

// The narrator's two closing lines, each played to its end.
void PlayDefeat(BattleScriptInterface* game)
{
	// Saving and loading stay off while the two lines play, so no game can be stored or restored
	// in the middle of the ending. They come back on after EndGame.
	game->EnableSaveLoad(false);
	game->DialoguePlayLine(NarratorActor, 920, true, 8000, ScriptIdNone, -1, -1, true);
	game->DialoguePlayLine(NarratorActor, 921, true, 8000, ScriptIdNone, -1, -1, true);
	game->EndGame(false);
	game->EnableSaveLoad(true);
}

// For defeats that need nothing shown beforehand. OnCaptainKilled claims the ending itself and
// goes straight to PlayDefeat, since a second TakeMissionEnding would refuse.
void Defeat(BattleScriptInterface* game)
{
	if (TakeMissionEnding())
		PlayDefeat(game);
}

// Player 2 coming near the guard points is what marks them reached.
void WatchGuardPoints(BattleScriptInterface* game)
{
	for (WaypointSlot point : GuardPointsByName)
		game->RegisterPlayerNearWaypoint(ArmyPlayer, Waypoint(point), 15);
}

// The first beacon, in order, that has fallen and whose guard point player 2 has not reached.
unsigned int NextFallenBeacon()
{
	// With beacons 0 and 2 fallen and point 0 already reached, the result is 2. BeaconCount stands
	// for "none", so callers must compare before using it as an index.
	for (unsigned int i = 0; i < BeaconCount; ++i)
		if (beaconFallen[i] && !guardPointReached[i])
			return i;
	return BeaconCount;
}

// The first party visits each fallen beacon's guard point in turn and waits there (event 84,
// timer 4); with none left it marches on the player's start until a beacon falls.
void RouteFirstWarParty(BattleScriptInterface* game)
{
	// Called for the launch of the first wave, when TimerRouteFirstParty fires, and from
	// OnBeaconFallen. Each call works out the destination anew from the two flag arrays, so
	// nothing about the route itself has to be stored.
	const unsigned int beacon = NextFallenBeacon();
	if (beacon < BeaconCount)
	{
		game->AIWarPartyMoveToWaypoint(ArmyPlayer, firstWarPartyId, Waypoint(GuardPoint[beacon]), false, true, false);
		// Order type 2 is what Event checks for when the move is reported complete. That report
		// starts the wait and the 30-second timer which leads back here.
		game->RegsiterAIWarPartyHasCompletedOrder(ArmyPlayer, firstWarPartyId, AI_PLAYER_WAR_PARTY_ORDER_TYPE(2));
		firstPartyToStart = 0;
	}
	else
	{
		firstPartyToStart = 1;
		game->AIWarPartyMoveToWaypoint(ArmyPlayer, firstWarPartyId, Waypoint(WpStartGoblinSlave1), false, true, false);
	}
	WatchGuardPoints(game);
}

// Units of each type in a wave: d = total - slaves taken as an unsigned 32-bit difference (fewer
// units than slaves wraps to a huge d), x = d * scale / 2 clamped to [6, 20] ([30, 50] in the
// last wave), n = x / 2 + 0.5 truncated. The clamp comes before the conversion: a wrapped d gives
// an x no integer holds.
unsigned int WaveSize(unsigned int total, unsigned int slaves, float scale, bool lastWave)
{
	// Example for a first wave: 60 units of which 10 are slaves give d = 50, x = 50 * 0.3 / 2 =
	// 7.5, and n = 3.75 + 0.5 cut to 4. With 3 units and 5 slaves passed in, d wraps to 4294967294
	// and x ends at the upper limit.
	const uint32_t d = uint32_t(total - slaves);
	float x = float(d) * scale * 0.5f;
	const float low = lastWave ? 30.0f : 6.0f;
	const float high = lastWave ? 50.0f : 20.0f;
	if (!(x > low))
		x = low;
	if (!(x < high))
		x = high;
	// The clamps bound the result: 3 to 10 units of each type in an ordinary wave, 15 to 25 in the
	// last. Since LaunchAssaultWave creates both types, the party is twice that size.
	return (unsigned int)(x * 0.5f + 0.5f);
}

void LaunchAssaultWave(BattleScriptInterface* game)
{
	// Counted before anything else, so every test below sees the number of the wave being
	// launched, starting at 1. The scale is raised at the very end and so affects only the
	// following wave.
	++waveCount;
	if (waveCount > LastWave)
		return;
	// Player 2 is watched for having nothing left only from the last wave on. Registered earlier,
	// a gap between two waves could count as victory.
	if (waveCount == LastWave)
		game->RegisterEverythingDead(ArmyPlayer);
	unsigned int party = ScriptIdNone;
	game->CreateAssaultWarParty(ArmyPlayer, party);
	if (party == ScriptIdNone)
		return;

	// The size follows player 0's current strength without the goblin slaves, so building up
	// slaves does not make the waves bigger.
	unsigned int total = 0;
	game->UnitGetTotalUnitsOnSide(0, total);
	unsigned int slaves = 0;
	game->UnitGetNumUnitsOfType(Enum_UnitType(TypeGoblinSlave), 0, slaves);
	const unsigned int n = WaveSize(total, slaves, waveScale, waveCount == LastWave);
	for (unsigned int type : {TypeSoldier, TypeRider})
	{
		for (unsigned int i = 0; i < n; ++i)
		{
			const unsigned int unit = Create(game, type, ArmyPlayer, WpArvenorArmy);
			game->AddUnitToWarParty(ArmyPlayer, party, unit);
		}
	}
	game->DeployWarPartyToPlayerID(ArmyPlayer, party, 0);

	if (waveCount == 1)
	{
		// The second wave waits for this party to be disbanded (event 77).
		firstWarPartyId = party;
		RouteFirstWarParty(game);
		game->RegisterAIWarPartyDisbanded(ArmyPlayer, party);
	}
	else
	{
		// Later parties get their whole route at once: every fallen beacon not yet reached, in
		// index order, then the player's start. With beacons 0 and 2 open, that is GuardPoint[0],
		// GuardPoint[2], WpStartGoblinSlave1. They get no wait at the guard points.
		firstPartyToStart = 1;
		for (unsigned int i = 0; i < BeaconCount; ++i)
		{
			if (!beaconFallen[i] || guardPointReached[i])
				continue;
			game->AIWarPartyMoveToWaypoint(ArmyPlayer, party, Waypoint(GuardPoint[i]), false, true, i != 0);
			firstPartyToStart = 0;
		}
		game->AIWarPartyMoveToWaypoint(ArmyPlayer, party, Waypoint(WpStartGoblinSlave1), false, true, true);
		// Waves 2 to 6 each schedule the next after 55 seconds. Wave 7 allows 120 seconds and
		// shows a hint before the last one, and wave 8 schedules nothing.
		if (waveCount < LastWave - 1)
			game->RegisterCountdownGameTimer(TimerNextWave, 55.0f);
		else if (waveCount == LastWave - 1)
		{
			game->RegisterCountdownGameTimer(TimerNextWave, 120.0f);
			game->AddHintText(Enum_InterfaceTextIDType(1211));
		}
	}
	waveScale += 0.05f;
}

void BeginBeaconPhase(BattleScriptInterface* game)
{
	beaconPhaseStarted = 1;
	game->CinematicFadeOutBeforeCinematic(1.0f);
	// The soldiers and the rider belong to player 1 and are not removed after the cinematic, which
	// ends with the rider on his way to WpArvenorArmy.
	const unsigned int soldier1 = Create(game, TypeSoldier, CampPlayer, WpSwitchSword1);
	const unsigned int soldier2 = Create(game, TypeSoldier, CampPlayer, WpSwitchSword2);
	const unsigned int soldier3 = Create(game, TypeSoldier, CampPlayer, WpSwitchSword3);
	const unsigned int rider = Create(game, TypeRider, CampPlayer, WpSwitchRider);
	PlayWarningCinematic(game, rider, soldier1, soldier2, soldier3);

	// Undoes the limits Setup placed on the map: the PRE_TOWER boundary and the six closed
	// roadblocks. The same range of roadblock numbers must be used in both places.
	SetCameraBoundary(game, "POST_TOWER");
	for (unsigned int roadblock = 1; roadblock <= 6; ++roadblock)
		game->SetRoadblockPassability(roadblock, true);
	game->CinematicFadeInAfterCinematic(1.0f);

	// All these delays run from the end of the cinematic: the beacon hint at 10 seconds, Kelbar
	// lit at 27, Strathen at 30, the first wave at 120.
	game->RegisterCountdownGameTimer(TimerFirstWave, 120.0f);
	// The cinematic has already lit this beacon; here the call is repeated together with the view
	// reveal, the same pair LightBeacon performs for the other two.
	game->ObjectEnableScriptedEffectAttachments(beaconIds[BeaconPelfen], true);
	game->PlayerRevealLOSAtWaypoint(0, Waypoint(GuardPoint[BeaconPelfen]), 20, true);
	game->RegisterCountdownGameTimer(TimerLightKelbar, 27.0f);
	game->RegisterCountdownGameTimer(TimerLightStrathen, 30.0f);

	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveArmy), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveArmy), Enum_InterfaceTextIDType(790));
	game->SetObjectiveType(Enum_InterfaceTextIDType(ObjectiveArmy), Enum_PointOfInterestType(0));
	for (WaypointSlot point : GuardPointsByName)
		game->AddMinimapMarker(Waypoint(point), Enum_PointOfInterestType(0));

	pendingObjective = ObjectiveArmy;
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
	game->RegisterCountdownGameTimer(TimerBeaconHint, 10.0f);
}

// The beacon phase starts at whichever of the two conditions comes second.
void CheckCampDestroyed(BattleScriptInterface* game)
{
	// One building still standing is enough to leave, so the objective is completed only by the
	// kill that sets the last of the seven flags.
	for (uint8_t destroyed : campBuildingDestroyed)
		if (!destroyed)
			return;
	campDestroyed = 1;
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveCamp));
	if (bothTypesBuilt)
		BeginBeaconPhase(game);
}

// The caller passes its own flag by reference and the other type's flag by value. The first type
// built only completes its child objective; the second also sets bothTypesBuilt and may start the
// beacon phase.
void OnBuildingTypeBuilt(BattleScriptInterface* game, uint8_t& built, uint8_t otherBuilt, unsigned int objective)
{
	built = 1;
	if (otherBuilt)
	{
		bothTypesBuilt = 1;
		if (campDestroyed)
			BeginBeaconPhase(game);
	}
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(objective));
}

void CreateOutpostRiders(BattleScriptInterface* game)
{
	for (int i = 0; i < 6; ++i)
		Create(game, TypeRider, CampPlayer, WpOutpostRider);
	// Setup passes false for all of player 1's AI switches, so the camp's harvesting and training
	// begin only here, after the intro.
	game->EnableAIHarvesting(CampPlayer, true);
	game->EnableAITraining(CampPlayer, true);
}

void CreateBeaconGuards(BattleScriptInterface* game)
{
	// Two soldiers at each of the three guard points, six in all, created when the opening ends
	// and long before the beacons are lit.
	for (WaypointSlot point : GuardPoint)
	{
		for (int i = 0; i < 2; ++i)
			game->UnitStandGuard(Create(game, TypeSoldier, CampPlayer, point), false, false);
	}
}

// Called after the intro, when the captain, the slaves and the slave master exist. Player 0
// therefore owns units by the time RegisterEverythingDead(0) starts watching for defeat.
void RegisterMissionTriggers(BattleScriptInterface* game)
{
	CreateOutpostRiders(game);
	for (unsigned int building : campBuildingIds)
		game->RegisterBuildingKilled(building);
	CreateBeaconGuards(game);
	game->RegisterEverythingDead(0);
	for (Beacon beacon : {BeaconKelbar, BeaconStrathen, BeaconPelfen})
		game->RegisterObjectHealthBelowPercentage(beaconIds[beacon], 1.0f);
	// One registration for each building type, 4 and 5. Event matches the same numbers in p2 to
	// choose the flag and the child objective.
	game->RegisterNumBuildingsBuilt(0, 1, 4);
	game->RegisterNumBuildingsBuilt(0, 1, 5);
	game->RegisterNumUnitsOnSide(0, 1, 0, BSE_OPERATORS(0), 51);
	// Every battle-gear type of the master order gets its hint here.
	RegisterBattleGearHints(game, BattleGearMasterOrder, BattleGearMasterOrderCount);
}

void AddObjectives(BattleScriptInterface* game)
{
	auto text = [](unsigned int id)
	{ return Enum_InterfaceTextIDType(id); };
	game->AddNewMainObjective(text(ObjectiveCaptain), false);
	game->SetObjectiveDescriptionID(text(ObjectiveCaptain), text(788));
	game->MarkObjectiveAsPersistantUntilComplete(text(ObjectiveCaptain), true);
	game->AddNewMainObjective(text(ObjectiveBuild), false);
	game->SetObjectiveDescriptionID(text(ObjectiveBuild), text(784));
	game->AddNewChildObjective(text(ObjectiveBuild), text(ObjectiveType4), false);
	game->AddNewChildObjective(text(ObjectiveBuild), text(ObjectiveType5), false);
	game->AddNewMainObjective(text(ObjectiveCamp), false);
	game->SetObjectiveDescriptionID(text(ObjectiveCamp), text(786));
	game->SetObjectiveType(text(ObjectiveCamp), Enum_PointOfInterestType(0));
	game->SetObjectiveWaypoint(text(ObjectiveCamp), Waypoint(WpSwitchVorgath));
}

void PlayOpening(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	// The captain must be created before the lines below, which all use his id, and Event compares
	// killed units with captainId to detect the defeat.
	captainId = Create(game, TypeCaptain, 0, WpIntroVorgath);
	game->RegisterUnitKilled(captainId);
	game->UnitBattleGearRemoveBattleGear(captainId, Enum_BattleGearType(34));
	game->UnitAddToGlobalHeroPortrait(captainId);
	game->GameCameraMoveToUnit(captainId);
	goblinSlave1Id = Create(game, TypeGoblinSlave, 0, WpStartGoblinSlave1);
	goblinSlave2Id = Create(game, TypeGoblinSlave, 0, WpStartGoblinSlave2);
	slaveMasterId = Create(game, TypeSlaveMaster, 0, WpStartSlaveMaster);
	PlayIntroCinematic(game);
	AddObjectives(game);
	// The intro started animation 35 as a loop on these three; now that it is over, they are given
	// the same animation as a single play.
	for (unsigned int unit : {goblinSlave1Id, goblinSlave2Id, slaveMasterId})
		game->UnitPlayAnimationOnce(unit, 35, -1);
	game->CinematicFadeInAfterCinematic(1.0f);
	RegisterMissionTriggers(game);
	pendingObjective = ObjectiveBuild;
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
	game->AddMinimapMarker(Waypoint(WpPop), Enum_PointOfInterestType(0));
	game->RegisterCountdownGameTimer(TimerBattleGearHint, 30.0f);
	game->RegisterCountdownGameTimer(TimerCaptainHint, 15.0f);
}

void LightBeacon(BattleScriptInterface* game, Beacon beacon)
{
	game->ObjectEnableScriptedEffectAttachments(beaconIds[beacon], true);
	game->PlayerRevealLOSAtWaypoint(0, Waypoint(GuardPoint[beacon]), 20, true);
}

void OnCountdownGameTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	case TimerOpening:
		PlayOpening(game);
		break;
	case TimerRouteFirstParty:
		RouteFirstWarParty(game);
		break;
	// The first wave and all later ones share one handler. waveCount, not the timer number, tells
	// LaunchAssaultWave which wave it is.
	case TimerFirstWave:
	case TimerNextWave:
		LaunchAssaultWave(game);
		break;
	case TimerLightKelbar:
		LightBeacon(game, BeaconKelbar);
		break;
	case TimerLightStrathen:
		LightBeacon(game, BeaconStrathen);
		break;
	case TimerBeaconHint:
		game->AddHintText(Enum_InterfaceTextIDType(1212));
		break;
	case TimerResume:
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	case TimerRestore:
		RestartMissionMusic(game, PlayingMusic);
		break;
	case TimerBattleGearHint:
		game->AddNewBattleGearHint(Enum_BattleGearType(13));
		break;
	case TimerCaptainHint:
		game->AddNewUnitHint(Enum_UnitType(TypeCaptain));
		break;
	default:
		break;
	}
}

void OnCaptainKilled(BattleScriptInterface* game)
{
	// The ending is claimed before the camera moves, so if another ending has already begun, the
	// captain's death changes nothing on screen.
	if (!TakeMissionEnding())
		return;
	game->GameCameraScrollToUnit(captainId, 0.0f);
	float x = 0.0f, y = 0.0f;
	// The position is read so that the place of his death can be revealed to player 0 before the
	// hint and the closing lines.
	game->UnitGetPosition(captainId, x, y);
	game->PlayerRevealLOSAtPosition(0, x, y, 0.0f, 30, true);
	game->AddHintText(Enum_InterfaceTextIDType(1310));
	PlayDefeat(game);
}

void OnBuildingKilled(BattleScriptInterface* game, unsigned int building)
{
	// A building outside the list matches nothing and is ignored. The flag is set before
	// CheckCampDestroyed, which reads the whole array.
	for (unsigned int i = 0; i < CampBuildingCount; ++i)
	{
		if (building == campBuildingIds[i])
		{
			campBuildingDestroyed[i] = 1;
			CheckCampDestroyed(game);
			return;
		}
	}
}

void OnBeaconFallen(BattleScriptInterface* game, unsigned int object)
{
	for (unsigned int i = 0; i < BeaconCount; ++i)
	{
		if (object != beaconIds[i])
			continue;
		// Must be set before the routing below, because NextFallenBeacon reads it. If the first
		// party is already bound for another guard point, the flag alone is enough: the next
		// routing picks this beacon up.
		beaconFallen[i] = 1;
		game->AddHintText(Enum_InterfaceTextIDType(1210));
		game->ObjectEnableScriptedEffectAttachments(beaconIds[i], false);
		if (firstPartyToStart)
			RouteFirstWarParty(game);
		game->RemoveMinimapMarker(Waypoint(GuardPoint[i]), Enum_PointOfInterestType(0));
		return;
	}
}

void OnPlayerNearWaypoint(unsigned int player, unsigned int waypoint)
{
	if (player != ArmyPlayer)
		return;
	for (unsigned int i = 0; i < BeaconCount; ++i)
	{
		// Only the paired guard points count, and p1 must be player 2. The index found here is the
		// beacon index, so the flag lines up with beaconFallen.
		if (waypoint == Waypoint(GuardPoint[i]))
		{
			guardPointReached[i] = 1;
			return;
		}
	}
}

// One list serves both saving and loading, since the block type is a template parameter. The order
// and types are the layout of the saved data: inserting, removing or resizing a field makes older
// saved games unreadable or misread.
void SaveOrLoadFields(auto& block)
{
	block.Array(cinematicSoundLevels.level);
	block.Value(orePile1Id);
	block.Value(orePile2Id);
	block.Value(foodWell1Id);
	block.Value(foodWell2Id);
	block.Array(beaconIds);
	block.Array(beaconFallen);
	block.Array(campBuildingIds);
	block.Array(campBuildingDestroyed);
	block.Value(firstWarPartyId);
	block.Array(guardPointReached);
	block.Value(firstPartyToStart);
	block.Value(captainId);
	block.Value(slaveMasterId);
	block.Value(goblinSlave1Id);
	block.Value(goblinSlave2Id);
	block.Value(beaconPhaseStarted);
	block.Value(reserved);
	block.Value(type4Built);
	block.Value(type5Built);
	block.Value(bothTypesBuilt);
	block.Value(victory);
	block.Value(campDestroyed);
	block.Value(waveScale);
	block.Value(waveCount);
	block.Value(pendingObjective);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	// The ending is decided by this script's own events, through PlayVictoryCinematic and
	// PlayDefeat, so the game's general end check is turned off.
	game->EnableCheckForEndGame(false);
	SetPlayerAI(game, CampPlayer, false, false, false, false, false);
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	// Waypoints and object ids are resolved here, ahead of the StartTimer event, because
	// PlayOpening places units by waypoint and RegisterMissionTriggers watches the resolved ids.
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	ResetMissionState();
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	game->EnableSky();
	game->SetSkyTexture(1851, 1857);
	ResolveObjectIds(game);
	game->ResourceSetFood(0, 400);
	game->ResourceSetOre(0, 600);
	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->SetPlayerTechLevel(0, 1);
	game->SetPlayerTechLevel(CampPlayer, 1);
	game->PlayerSetNameAsProfileName(0);
	game->PlayerSetName(CampPlayer, Enum_InterfaceTextIDType(1115));
	game->PlayerSetName(ArmyPlayer, Enum_InterfaceTextIDType(1116));
	game->EnableAIBattleGearUsage(CampPlayer, false);
	game->ObjectAddOre(orePile2Id, 1000.0f);
	game->ObjectAddFood(foodWell2Id, 1500.0f);
	SetCameraBoundary(game, "PRE_TOWER");
	// Roads 1 to 6 stay closed until BeginBeaconPhase opens them, which together with the
	// PRE_TOWER boundary keeps the first part of the mission to one section of the map.
	for (unsigned int roadblock = 1; roadblock <= 6; ++roadblock)
		game->SetRoadblockPassability(roadblock, false);
	game->EnableShroud(true);
}

void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		OnCountdownGameTimer(game, p1);
		break;
	case BSE_UNIT_KILLED:
		if (p1 == captainId)
			OnCaptainKilled(game);
		break;
	case BSE_BUILDING_KILLED:
		OnBuildingKilled(game, p1);
		break;
	case BSE_EVERYTHING_DEAD:
		if (p1 == 0)
			Defeat(game);
		else if (p1 == ArmyPlayer)
		{
			game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveArmy));
			// The flag has to be set before the call, since PlayVictoryCinematic returns at once
			// without it.
			victory = 1;
			PlayVictoryCinematic(game);
		}
		break;
	case BSE_NUM_BUILDINGS_BUILT:
		if (p1 == 0 && p2 == 4)
			OnBuildingTypeBuilt(game, type4Built, type5Built, ObjectiveType4);
		else if (p1 == 0 && p2 == 5)
			OnBuildingTypeBuilt(game, type5Built, type4Built, ObjectiveType5);
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		OnPlayerNearWaypoint(p1, p2);
		break;
	case BSE_NUM_UNITS_ON_SIDE:
		if (p2 == 0)
			game->AddNewUnitHint(Enum_UnitType(51));
		break;
	case BSE_OBJECT_HEALTH_BELOW_PERCENTAGE:
		OnBeaconFallen(game, p1);
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		if (p1 == 0)
			game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	case BSE_AI_WAR_PARTY_DISBANDED:
		// Only the first war party is registered for this event. Its end starts the chain of
		// waves; from the second wave on, each launch sets the next timer itself.
		if (p1 == ArmyPlayer && p2 == firstWarPartyId)
			game->RegisterCountdownGameTimer(TimerNextWave, 55.0f);
		break;
	case BSE_AI_WAR_PARTY_HAS_COMPLETED_ORDER:
		// p2 is the order type the game reports; the party waits at the guard point it reached.
		// Before the first wave makes it there is no party to wait.
		if (IsIssuedId(firstWarPartyId) && p1 == firstWarPartyId && p2 == 2 && !firstPartyToStart && waveCount <= 1)
		{
			// The wait applies only until the second wave is launched. After 30 seconds
			// TimerRouteFirstParty sends the party to the next fallen beacon or, with none left,
			// to the player's start.
			game->AIWarPartyWaitForOrders(ArmyPlayer, firstWarPartyId, false);
			game->RegisterCountdownGameTimer(TimerRouteFirstParty, 30.0f);
		}
		break;
	default:
		break;
	}
}

// Saving is given the same field list that Load reads with, so the two cannot drift apart in
// order.
MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	// On a failed read the function stops before it touches the game.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	// The music is restarted by a timer rather than here; TimerRestore leads to
	// RestartMissionMusic with the mission's normal track.
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
