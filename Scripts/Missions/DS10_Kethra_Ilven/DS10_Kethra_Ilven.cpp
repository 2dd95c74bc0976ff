// Dark-side mission 10: the Vorrhun king must raze three enemy bases, raise five war posts
// around a moon tower while the tower's garrison keeps attacking them, and then bring himself to
// the tower. The fifth post standing kills the garrison and changes the tower; the king at the
// tower takes it; the tower taken and the bases gone win. Losing everything loses.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_FixedString.h"
#include "L_String.h"

#include <cstdint>
#include <initializer_list>

namespace
{

constexpr int MissionType = 18;
constexpr int PlayingMusic = 23;

constexpr unsigned int KingActor = 21;
constexpr unsigned int NarratorActor = 22;

enum Player : unsigned int
{
	HumanPlayer = 0,
	Base1Player = 1,
	Base2Player = 2,
	Base3Player = 3,
	BystanderPlayer = 4,
	TowerPlayer = 5,
};

enum TimerId : unsigned int
{
	TimerOpening = StartTimer,
	TimerWarpostHint = 1,
	TimerSpawn = 2,
	TimerResume = 3,
	TimerKingAtTower = 4,
	TimerWatchTower = 5,
	TimerRestore = 6,
};

enum UnitType : unsigned int
{
	TypeCavalry = 2,
	TypeArvenor = 7,
	TypeSiege = 20,
	TypeVorrhunKing = 32,
	TypeKnight = 47,
	TypeRider = 48,
	TypeBridgeGuard = 53,
	TypeBehemoth = 55,
};

constexpr unsigned int WarpostBuildingType = 1;
constexpr float WarpostRadius = 6.0f;
// The comparisons the game is given: a site's first watch, and its watch renewed after a report
// found no post or its post was lost.
constexpr int FirstWatchComparison = 0;
constexpr int RenewedWatchComparison = 4;
constexpr unsigned int FullWarParty = 8;

constexpr unsigned int ObjectiveMain = 806;
constexpr unsigned int ObjectiveBases = 819;
constexpr unsigned int ObjectiveWarposts = 821;
constexpr unsigned int ObjectiveTower = 823;

// The world's script waypoints, one slot each, looked up in this order through the look-up's out
// argument. Slots 1 to 5 are the war-post sites 0 to 4.
enum WaypointSlot : unsigned int
{
	WpGameCamera,
	WpWarpost1,
	WpMoonTower = WpWarpost1 + 5,
	WpActivateBases2And3,
	WpObjTower,
	WpObjBase1,
	WpObjBase2,
	WpObjBase3,
	WpTowerTop,
	WpBase1Guards1,
	WpBase1Guards2,
	WpBase2Guards1,
	WpBase2Guards2,
	WpBase3Guards1,
	WpBase3Guards2,
	WpTowerGuards1,
	WpTowerGuards2,
	WpBridgeGuard1,
	WpBridgeGuard2,
	WaypointCount
};
static_assert(WaypointCount == 23);
const char* const WaypointNames[WaypointCount] = {"WP_GAME_CAMERA", "WP_WARPOST_1", "WP_WARPOST_2", "WP_WARPOST_3",
	"WP_WARPOST_4", "WP_WARPOST_5", "WP_MOON_TOWER", "WP_ACTIVATE_BASE_2_AND_3", "WP_OBJ_TOWER", "WP_OBJ_BASE_1",
	"WP_OBJ_BASE_2", "WP_OBJ_BASE_3", "WP_TOWER_TOP", "WP_BASE_1_GUARDS_1", "WP_BASE_1_GUARDS_2", "WP_BASE_2_GUARDS_1",
	"WP_BASE_2_GUARDS_2", "WP_BASE_3_GUARDS_1", "WP_BASE_3_GUARDS_2", "WP_TOWER_GUARDS_1", "WP_TOWER_GUARDS_2",
	"WP_BRIDGE_GUARD_1", "WP_BRIDGE_GUARD_2"};
unsigned int waypointTable[WaypointCount];

// Camera names, built when the plug-in is loaded.
const L_FixedString<255> CameraIntro("CWP_OPEN_CIN_SHOT_1");
const L_FixedString<255> CameraTower("CWP_KTOWER_CIN_SHOT_1");

const unsigned int DialogueActors[] = {KingActor, NarratorActor};
// The first 16 types of the master order.
constexpr unsigned int BattleGearHintCount = 16;

constexpr CinematicSoundSettings IntroSound = {3.0f, 0.6f, 0.35f, 0.2f, 1.0f, 0.65f, 0.4f};
constexpr CinematicSoundSettings TowerSound = {3.0f, 0.6f, 0.4f, 0.6f, 1.0f, 0.7f, 1.0f};
constexpr AIProfile Base1Profile = {0, 0.5f, 1.0f, 0.5f, 0.5f, true};
constexpr AIProfile OuterBaseProfile = {1, 0.5f, 1.0f, 0.5f, 0.1f, true};

// The war posts: one count word covers the three arrays of five.
constexpr uint32_t WarpostCapacity = 5;

// MissionState, in the order Save writes it. All of it is zero when the plug-in is loaded.
CinematicSoundLevels cinematicSoundLevels;
unsigned int vorrhunKing;
unsigned int moonTower;
unsigned int warParty;
uint8_t hintTimerArmed;
// Always within 0 to WarpostCapacity: raising stops at a full list, and Load stores a saved count
// only when read whole, held to it, so nothing is ever written or read past the arrays.
uint32_t warpostCount;
unsigned int warpostBuilding[WarpostCapacity]; // by site; none once lost (0 before the first)
unsigned int warpostTargets[WarpostCapacity]; // the standing posts in the order they were raised
unsigned int flagObject[WarpostCapacity];
uint8_t basesDestroyed;
uint8_t warpostsComplete;
uint8_t towerTaken;
uint8_t baseDestroyed[3];
uint8_t basesTwoAndThreeActive;
unsigned int popGuard[4];
unsigned int sableRider[4];
unsigned int bridgeGuard1;
unsigned int bridgeGuard2;
// Not saved.
unsigned int pendingObjective = ScriptIdNone; // a restored game has none to show

unsigned int Waypoint(WaypointSlot slot)
{
	return waypointTable[slot];
}

WaypointSlot Site(unsigned int site)
{
	return WaypointSlot(WpWarpost1 + site);
}

void ResolveMissionWaypoints(BattleScriptInterface* game)
{
	for (unsigned int slot = 0; slot < WaypointCount; ++slot)
		game->GetMapWaypointID(L_String(WaypointNames[slot]), waypointTable[slot]);
}

void LookUp(BattleScriptInterface* game, const char* name, unsigned int& id)
{
	game->GetObjectID(L_String(name), id);
}

void LookUpNumbered(BattleScriptInterface* game, const char* prefix, unsigned int* ids, unsigned int count)
{
	for (unsigned int i = 0; i < count; ++i)
		game->GetObjectID(NumberedScriptName(prefix, i + 1), ids[i]);
}

// Setup's look-ups and resets. The towers, garrisons and the fifth guard serve Setup only.
struct SetupOnlyIds
{
	unsigned int popGuard5;
	unsigned int tower[5];
	unsigned int garrison[15];
};

void ResolveObjectIds(BattleScriptInterface* game, SetupOnlyIds& setupOnly)
{
	warParty = ScriptIdNone;
	basesDestroyed = 0;
	towerTaken = 0;
	for (uint8_t& destroyed : baseDestroyed)
		destroyed = 0;
	basesTwoAndThreeActive = 0;

	LookUp(game, "UNIT_VORRHUN_KING", vorrhunKing);
	LookUp(game, "MOON_TOWER", moonTower);
	LookUpNumbered(game, "OBJECT_FLAG_", flagObject, WarpostCapacity);
	LookUpNumbered(game, "UNIT_POP_GUARD_", popGuard, 4);
	LookUp(game, "UNIT_POP_GUARD_5", setupOnly.popGuard5);
	LookUpNumbered(game, "UNIT_SABLE_RIDER_", sableRider, 4);
	pendingObjective = ScriptIdNone;
	LookUpNumbered(game, "TOWER_", setupOnly.tower, 5);
	LookUpNumbered(game, "UNIT_GARRISON_", setupOnly.garrison, 15);
}

void LoadMissionActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, 2);
}

void Timer(BattleScriptInterface* game, TimerId timer, float seconds)
{
	game->RegisterCountdownGameTimer(timer, seconds);
}

void Animate(BattleScriptInterface* game, unsigned int unit, unsigned int animation)
{
	game->UnitPlayAnimationOnce(unit, animation, -1);
}

void CameraTo(BattleScriptInterface* game, const L_String& camera)
{
	game->CameraMoveToCamWaypoint(camera, 0.0f, true, true);
}

void WatchSite(BattleScriptInterface* game, unsigned int site, int comparison)
{
	game->RegisterNumBuildingsNearWaypoint(WarpostBuildingType, HumanPlayer, Waypoint(Site(site)), WarpostRadius,
		BSE_OPERATORS(comparison), ScriptIdNone);
}

// Units made at a waypoint, each standing guard at once.
void CreateGuards(BattleScriptInterface* game, unsigned int player, WaypointSlot at,
	std::initializer_list<unsigned int> types)
{
	for (unsigned int type : types)
	{
		unsigned int unit = ScriptIdNone;
		game->UnitCreate(type, player, unit, Waypoint(at), true);
		game->UnitStandGuard(unit, false, false);
	}
}

// The king's portrait on the left, in and out.
void ShowKing(BattleScriptInterface* game)
{
	ShowLeftPortrait(game, KingActor, vorrhunKing, 500, 1000);
}

void HideKing(BattleScriptInterface* game)
{
	HideLeftPortrait(game, 1000, 1000);
}

// A line that waits for itself, then a quarter of a second.
void PlayKingLine(BattleScriptInterface* game, unsigned int line)
{
	game->DialoguePlayLine(KingActor, line, true, 2000, ScriptIdNone, -1, -1, true);
	game->WaitSystemTime(0.25f);
}

// Two lines of the king, each after its gesture.
void PlayKingLines(BattleScriptInterface* game, unsigned int first, unsigned int second)
{
	Animate(game, vorrhunKing, 7);
	PlayKingLine(game, first);
	Animate(game, vorrhunKing, 6);
	PlayKingLine(game, second);
}

// A line not waited for: a gesture after the given per cent of it, the rest of it, and, unless
// it closes the speech, a quarter of a second more.
void PlayTimedKingLine(BattleScriptInterface* game, unsigned int line, unsigned int percent, unsigned int animation,
	bool pauseAfter)
{
	const unsigned int length = game->DialoguePlayLine(KingActor, line, false, 2000, ScriptIdNone, -1, -1, true);
	game->WaitSystemTime(float(double(length) * percent / 100000));
	Animate(game, vorrhunKing, animation);
	game->WaitSystemTime(float(double(length) * (100 - percent) / 100000));
	if (pauseAfter)
		game->WaitSystemTime(0.25f);
}

void PlayCinematicMusic(BattleScriptInterface* game, int track)
{
	game->MusicAddToPlaylist(track);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
}

// --- The opening -------------------------------------------------------------------------------

void PlayIntroCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels, IntroSound);
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(67);
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, CameraIntro);
	game->CinematicBegin(1.0f, true);
	ShowKing(game);

	PlayKingLines(game, 1400, 1410);
	PlayTimedKingLine(game, 1420, 40, 7, true);
	PlayTimedKingLine(game, 1430, 50, 95, true);
	PlayTimedKingLine(game, 1440, 70, 99, false);

	// The riders answer.
	Animate(game, sableRider[0], 99);
	game->WaitSystemTime(0.3f);
	game->SoundPlaySpeechFXEvent(Enum_SpeechFXEventTypeType(12), Enum_UnitType(33), true, -1.0f);
	Animate(game, sableRider[1], 99);
	game->WaitSystemTime(0.1f);
	Animate(game, sableRider[2], 99);
	game->WaitSystemTime(0.3f);
	Animate(game, sableRider[3], 99);
	game->WaitSystemTime(1.0f);

	HideKing(game);
	game->CinematicEnd(1.0f);
}

void PlayOpening(BattleScriptInterface* game)
{
	CreateGuards(game, Base1Player, WpBase1Guards1, {TypeArvenor, TypeArvenor, TypeArvenor, TypeArvenor, TypeArvenor, TypeKnight});
	CreateGuards(game, Base1Player, WpBase1Guards2, {TypeRider, TypeRider, TypeRider, TypeRider});
	game->UnitCreate(TypeBridgeGuard, Base1Player, bridgeGuard1, Waypoint(WpBridgeGuard1), true);
	game->UnitCreate(TypeBridgeGuard, Base1Player, bridgeGuard2, Waypoint(WpBridgeGuard2), true);
	game->UnitStandGuard(bridgeGuard1, false, false);
	game->UnitStandGuard(bridgeGuard2, false, false);
	game->RegisterUnitNearPlayerUnit(bridgeGuard1, HumanPlayer, 5.0f);
	game->CinematicFadeOutBeforeCinematic(1.0f);

	unsigned int riders[4] = {ScriptIdNone, ScriptIdNone, ScriptIdNone, ScriptIdNone};
	LookUpNumbered(game, "UNIT_SABLE_RIDER_", riders, 4);
	for (unsigned int rider : riders)
		game->UnitPlayAnimationLooped(rider, 35, 0);
	PlayIntroCinematic(game);
	for (unsigned int rider : riders)
		game->UnitPlayAnimationOnce(rider, 35, 0);

	game->GameCameraScrollToWayPoint(Waypoint(WpGameCamera), 0.0f);
	game->CinematicFadeInAfterCinematic(1.0f);
	game->UnitAddToGlobalHeroPortrait(vorrhunKing);

	auto text = [](unsigned int id)
	{ return Enum_InterfaceTextIDType(id); };
	game->AddNewMainObjective(text(ObjectiveMain), false);
	game->SetObjectiveDescriptionID(text(ObjectiveMain), text(1026));
	game->AddNewChildObjective(text(ObjectiveMain), text(ObjectiveBases), false);
	game->SetObjectiveDescriptionID(text(ObjectiveBases), text(820));
	game->AddNewChildObjective(text(ObjectiveMain), text(ObjectiveWarposts), false);
	game->SetObjectiveDescriptionID(text(ObjectiveWarposts), text(822));
	for (WaypointSlot marker : {WpObjBase1, WpObjBase2, WpObjBase3})
		game->AddMinimapMarker(Waypoint(marker), Enum_PointOfInterestType(0));
	game->SetObjectiveType(text(ObjectiveWarposts), Enum_PointOfInterestType(0));
	game->SetObjectiveWaypoint(text(ObjectiveWarposts), Waypoint(WpObjTower));

	pendingObjective = ObjectiveMain;
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
}

// Bases 2 and 3 wake once: by the approach or by the fall of base 1.
void ActivateBasesTwoAndThree(BattleScriptInterface* game)
{
	if (basesTwoAndThreeActive)
		return;
	basesTwoAndThreeActive = 1;
	for (unsigned int player : {Base2Player, Base3Player})
	{
		game->EnableAIFighting(player, true);
		game->EnableAIHarvesting(player, true);
		game->EnableAITraining(player, true);
	}
	const unsigned int A = TypeArvenor, C = TypeCavalry;
	CreateGuards(game, Base2Player, WpBase2Guards1, {TypeBridgeGuard, TypeBridgeGuard});
	CreateGuards(game, Base2Player, WpBase2Guards2, {A, A, A, A, A, TypeKnight, C, C, C});
	CreateGuards(game, Base3Player, WpBase3Guards1, {A, A, A, A, TypeKnight, C, C, C, C});
	CreateGuards(game, Base3Player, WpBase3Guards2, {TypeBehemoth, TypeBehemoth});
	CreateGuards(game, TowerPlayer, WpTowerGuards1, {A, A, A, A, A, A, A, A, TypeKnight, TypeBridgeGuard, TypeSiege, TypeSiege});
	CreateGuards(game, TowerPlayer, WpTowerGuards2, {A, A, A, A, A, A, A, A, TypeKnight, TypeBridgeGuard, TypeBridgeGuard, TypeSiege});
}

// --- Cinematics and endings --------------------------------------------------------------------

void PlayMoonTowerCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels, TowerSound);
	PlayCinematicMusic(game, 66);
	game->CameraEnable();
	CameraTo(game, CameraTower);
	game->CinematicBegin(1.0f, true);
	game->UnitEnableGlobalUnitDamage(true);
	game->DialoguePlayLine(NarratorActor, 1400, false, 8000, ScriptIdNone, -1, -1, true);
	game->ObjectStartCrossFade(moonTower, 5000, 1.0f);
	game->WaitGameTime(1.0f);
	game->SoundPlaySound(233, 1.0f, 0.0f);
	unsigned int effect = ScriptIdNone;
	game->EffectPlayWayPoint(69, Waypoint(WpTowerTop), effect);
	game->EffectPlayWayPoint(66, Waypoint(WpTowerTop), effect);
	game->WaitGameTime(11.0f);
	if (!basesDestroyed)
		PlayCinematicLine(game, NarratorActor, 1410);
	PlayCinematicLine(game, NarratorActor, 1415);
	game->CinematicEnd(1.0f);
}

void PlayWarpostsComplete(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	game->UnitKillAll(TowerPlayer, ScriptIdNone);
	PlayMoonTowerCinematic(game);
	game->CinematicFadeInAfterCinematic(1.0f);
	game->AddNewChildObjective(Enum_InterfaceTextIDType(ObjectiveMain), Enum_InterfaceTextIDType(ObjectiveTower),
		false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveTower), Enum_InterfaceTextIDType(824));
	pendingObjective = ObjectiveMain;
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
}

void PlayKingCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->CameraEnable();
	CameraTo(game, CameraTower);
	game->CinematicBegin(1.0f, true);
	ShowKing(game);
	PlayKingLines(game, 1450, 1460);
	HideKing(game);
	game->CinematicEnd(1.0f);
}

void PlayVictoryCinematic(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	PrepareCinematicSound(game, cinematicSoundLevels);
	PlayCinematicMusic(game, 65);
	game->CameraEnable();
	CameraTo(game, CameraTower);
	game->CinematicBegin(1.0f, true);
	for (unsigned int line : {1420u, 1430u, 1440u, 1450u})
		PlayCinematicLine(game, NarratorActor, line);
	game->CinematicEnd(1.0f);
	game->CinematicEndGame(true);
}

void TakeTheTower(BattleScriptInterface* game)
{
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveTower));
	game->RemoveMinimapMarker(Waypoint(WpObjTower), Enum_PointOfInterestType(0));
	// The king reported near the tower a second ago; should he have stepped away meanwhile, the
	// look-up finds none and the king we know stays.
	unsigned int king = ScriptIdNone;
	game->UnitGetFirstUnitOfTypeNearWaypoint(Enum_UnitType(TypeVorrhunKing), Waypoint(WpMoonTower), HumanPlayer, 15.0f,
		king);
	if (king != ScriptIdNone)
		vorrhunKing = king;
	game->CinematicFadeOutBeforeCinematic(1.0f);
	PlayKingCinematic(game);
	game->CinematicFadeInAfterCinematic(1.0f);
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
	towerTaken = 1;
	if (basesDestroyed)
		PlayVictoryCinematic(game);
}

// --- War posts ---------------------------------------------------------------------------------

// The tower's war party attacks the standing posts in the order they were raised, then guards
// the tower.
void OrderTowerWarParty(BattleScriptInterface* game)
{
	if (warpostsComplete)
		return;
	bool queue = false;
	for (uint32_t i = 0; i < warpostCount; ++i)
	{
		game->AIWarPartyAttackBuilding(TowerPlayer, warParty, warpostTargets[i], false, true, queue);
		queue = true;
	}
	game->AIWarPartyGuardWaypoint(TowerPlayer, warParty, Waypoint(WpMoonTower), false, true, queue);
}

// One more of the tower's garrison each second while posts stand, up to a full war party. A
// full party ends the chain; it starts again when the count of posts next becomes 1.
void SpawnTowerUnit(BattleScriptInterface* game)
{
	if (warpostCount >= WarpostCapacity)
		return;
	if (warParty == ScriptIdNone)
	{
		game->CreateAssaultWarParty(TowerPlayer, warParty);
		if (warParty == ScriptIdNone)
			return;
	}
	unsigned int units = 0;
	game->AIWarPartyGetNumUnits(TowerPlayer, warParty, units);
	if (units >= FullWarParty)
		return;
	unsigned int unit = ScriptIdNone;
	game->UnitCreate(TypeArvenor, TowerPlayer, unit, Waypoint(WpMoonTower), true);
	game->AddUnitToWarParty(TowerPlayer, warParty, unit);
	game->UnitHide(unit, true, false);
	game->UnitHide(unit, false, false);
	if (units == 0)
	{
		game->DeployWarPartyToWayPoint(TowerPlayer, warParty, Waypoint(WpMoonTower));
		game->RegisterAIWarPartyDisbanded(TowerPlayer, warParty);
	}
	Timer(game, TimerSpawn, 1.0f);
	OrderTowerWarParty(game);
}

bool IsStanding(unsigned int building)
{
	for (uint32_t i = 0; i < warpostCount; ++i)
	{
		if (warpostTargets[i] == building)
			return true;
	}
	return false;
}

void OnWarpostRaised(BattleScriptInterface* game, unsigned int site)
{
	// A site counts one post: a second report while its post stands, or a report with every
	// place taken, changes nothing, so the count never passes the arrays' capacity.
	if (warpostCount >= WarpostCapacity || IsStanding(warpostBuilding[site]))
		return;
	unsigned int building = ScriptIdNone;
	game->BuildingGetFirstBuildingOfTypeNearWaypoint(Enum_BuildingType(WarpostBuildingType), Waypoint(Site(site)),
		HumanPlayer, WarpostRadius, building);
	if (building == ScriptIdNone)
	{
		WatchSite(game, site, RenewedWatchComparison);
		return;
	}
	if (IsStanding(building))
		return;
	game->RegisterBuildingKilled(building);
	warpostBuilding[site] = building;
	warpostTargets[warpostCount++] = building;
	OrderTowerWarParty(game);
	if (warpostCount == WarpostCapacity && !warpostsComplete)
	{
		warpostsComplete = 1;
		PlayWarpostsComplete(game);
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveWarposts));
		Timer(game, TimerWatchTower, 1.0f);
	}
	if (warpostCount == 1)
	{
		Timer(game, TimerSpawn, 1.0f);
		if (!hintTimerArmed)
		{
			hintTimerArmed = 1;
			Timer(game, TimerWarpostHint, 10.0f);
		}
	}
}

// A standing post lost: the others keep their order, and its site is watched again. A building
// that is no standing post changes nothing.
void OnBuildingKilled(BattleScriptInterface* game, unsigned int building)
{
	if (!IsStanding(building))
		return;
	uint32_t kept = 0;
	for (uint32_t i = 0; i < warpostCount; ++i)
	{
		if (warpostTargets[i] != building)
			warpostTargets[kept++] = warpostTargets[i];
	}
	warpostCount = kept;
	for (unsigned int site = 0; site < WarpostCapacity; ++site)
	{
		if (warpostBuilding[site] == building)
		{
			WatchSite(game, site, RenewedWatchComparison);
			warpostBuilding[site] = ScriptIdNone;
		}
	}
}

void OnAllBuildingsDead(BattleScriptInterface* game, unsigned int player)
{
	if (player >= Base1Player && player <= Base3Player)
	{
		const unsigned int base = player - Base1Player;
		game->RemoveMinimapMarker(Waypoint(WaypointSlot(WpObjBase1 + base)), Enum_PointOfInterestType(0));
		if (player == Base1Player)
			ActivateBasesTwoAndThree(game);
		baseDestroyed[base] = 1;
		game->EnableAIBuilding(player, false);
	}
	if (baseDestroyed[0] && baseDestroyed[1] && baseDestroyed[2])
	{
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveBases));
		basesDestroyed = 1;
		if (towerTaken)
			PlayVictoryCinematic(game);
	}
}

void OnCountdownGameTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	case TimerOpening:
		PlayOpening(game);
		game->EnableAIFighting(Base1Player, true);
		break;
	case TimerWarpostHint:
		game->AddHintText(Enum_InterfaceTextIDType(1207));
		break;
	case TimerSpawn:
		SpawnTowerUnit(game);
		break;
	case TimerResume:
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	case TimerKingAtTower:
		TakeTheTower(game);
		break;
	case TimerWatchTower:
		game->RegisterUnitTypeNearWaypoint(TypeVorrhunKing, 1, Waypoint(WpMoonTower), 15);
		break;
	case TimerRestore:
		RestartMissionMusic(game, PlayingMusic);
		break;
	default:
		break;
	}
}

void SaveOrLoadFields(auto& block)
{
	block.Array(cinematicSoundLevels.level);
	block.Value(vorrhunKing);
	block.Value(moonTower);
	block.Value(warParty);
	block.Value(hintTimerArmed);
	uint32_t count = WarpostCapacity;
	block.CountWord(count);
	// Read aside and stored only whole and held to the arrays: a block cut right after the count,
	// or one that is not ours, must not leave a count that walks past them.
	uint32_t posts = warpostCount;
	if (block.Value(posts))
		warpostCount = posts < WarpostCapacity ? posts : WarpostCapacity;
	block.CountedArray(warpostBuilding, count);
	block.CountedArray(warpostTargets, count);
	block.CountedArray(flagObject, count);
	block.Value(basesDestroyed);
	block.Value(warpostsComplete);
	block.Value(towerTaken);
	block.Array(baseDestroyed);
	block.Value(basesTwoAndThreeActive);
	block.Array(popGuard);
	block.Array(sableRider);
	block.Value(bridgeGuard1);
	block.Value(bridgeGuard2);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	game->EnableCheckForEndGame(false);
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	ResolveMissionWaypoints(game);
	SetupOnlyIds setupOnly = {};
	ResolveObjectIds(game, setupOnly);
	LoadMissionActors(game);

	game->RegisterEverythingDead(HumanPlayer);
	for (unsigned int player : {Base1Player, Base2Player, Base3Player})
		game->RegisterAllBuildingsDead(player);
	for (unsigned int site = 0; site < WarpostCapacity; ++site)
		WatchSite(game, site, FirstWatchComparison);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpActivateBases2And3), 10);
	RegisterBattleGearHints(game, BattleGearMasterOrder, BattleGearHintCount);
	game->EnableSky();
	game->SetSkyTexture(2514, 2515);

	game->SetPlayerTechLevel(HumanPlayer, 5);
	game->ResourceSetFood(HumanPlayer, 350);
	game->ResourceSetOre(HumanPlayer, 400);
	game->SetPlayerTechLevel(Base1Player, 5);
	for (unsigned int type : {22u, 19u, 17u})
		game->LimitAIBuildings(Base1Player, type, 0);
	game->ResourceSetFood(Base1Player, 400);
	game->ResourceSetOre(Base1Player, 400);
	game->EnableAIFighting(Base1Player, false);
	game->EnableAIExpansion(Base1Player, false);
	ApplyAIProfile(game, Base1Player, Base1Profile);
	for (unsigned int player : {Base2Player, Base3Player})
	{
		game->SetPlayerTechLevel(player, 5);
		game->LimitAIBuildings(player, 22, 0);
		if (player == Base3Player)
			game->EnableAIUnitTraining(player, TypeBridgeGuard, false);
		game->ResourceSetFood(player, 1000);
		game->ResourceSetOre(player, 1000);
		game->EnableAIFighting(player, false);
		game->EnableAIExpansion(player, false);
		game->EnableAIHarvesting(player, false);
		game->EnableAITraining(player, false);
		ApplyAIProfile(game, player, OuterBaseProfile);
	}
	game->ObjectInitMeshes(moonTower, 0.0f, true);
	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->EnableShroud(true);
	for (unsigned int guard : popGuard)
		game->UnitStandGuard(guard, false, false);
	game->UnitStandGuard(setupOnly.popGuard5, false, false);
	game->GameCameraScrollToWayPoint(Waypoint(WpGameCamera), 0.0f);
	for (unsigned int player : {Base1Player, Base2Player, Base3Player})
	{
		game->LimitAIBuildings(player, 23, 1);
		game->LimitAIBuildings(player, 35, 1);
	}
	game->PlayerSetNameAsProfileName(HumanPlayer);
	game->PlayerSetName(Base1Player, Enum_InterfaceTextIDType(1124));
	for (unsigned int player : {Base2Player, Base3Player, TowerPlayer})
		game->PlayerContributeScoreToAnotherPlayer(player, Base1Player);
	game->PlayerOmitPlayerFromScoreReport(BystanderPlayer);

	// Garrisons: three, four, two, four and two units into the five towers.
	const unsigned int firstOfTower[6] = {0, 3, 7, 9, 13, 15};
	for (unsigned int tower = 0; tower < 5; ++tower)
		for (unsigned int unit = firstOfTower[tower]; unit < firstOfTower[tower + 1]; ++unit)
			game->UnitGarrisonBuilding(setupOnly.garrison[unit], setupOnly.tower[tower], false, false);
}

void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		OnCountdownGameTimer(game, p1);
		break;
	case BSE_BUILDING_KILLED:
		OnBuildingKilled(game, p1);
		break;
	case BSE_ALL_BUILDINGS_DEAD:
		OnAllBuildingsDead(game, p1);
		break;
	case BSE_EVERYTHING_DEAD:
		game->EnableSaveLoad(false);
		game->DialoguePlayLine(NarratorActor, 1460, true, 2000, ScriptIdNone, -1, -1, true);
		game->WaitGameTime(6.0f);
		game->EndGame(false);
		game->EnableSaveLoad(true);
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		ActivateBasesTwoAndThree(game);
		break;
	case BSE_UNIT_TYPE_NEAR_WAYPOINT:
		if (warpostCount == WarpostCapacity)
			Timer(game, TimerKingAtTower, 1.0f);
		break;
	case BSE_NUM_BUILDINGS_NEAR_WAYPOINT:
		for (unsigned int site = 0; site < WarpostCapacity; ++site)
		{
			if (p2 == Waypoint(Site(site)))
			{
				OnWarpostRaised(game, site);
				break;
			}
		}
		break;
	case BSE_UNIT_NEAR_PLAYER_UNIT:
		if (p1 == bridgeGuard1)
		{
			game->PlayerAddTechnique(Base1Player, Enum_TechniqueType(52));
			game->UnitBattleGearActivate(bridgeGuard1, Enum_BattleGearType(33), false);
		}
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	case BSE_AI_WAR_PARTY_DISBANDED:
		warParty = ScriptIdNone;
		break;
	default:
		break;
	}
}

MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	ResolveMissionWaypoints(game);
	LoadMissionActors(game);
	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
