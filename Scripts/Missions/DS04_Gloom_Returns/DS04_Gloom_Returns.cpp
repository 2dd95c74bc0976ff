// Dark-side mission 4: the king surveys five temples while Bertram shows himself and cuts down the
// wraith fodder. The player takes the place of power at all five temples while Bertram's raiding
// party attacks, retreats to a random point to heal and attacks again; a giant spider may join.
// The fifth temple held plays the ending, where a finale army meets a death epicentre. Everything
// of player 0 dead loses the mission.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_FixedString.h"
#include "L_Random.h"
#include "L_String.h"
#include "PlatformTime.h"

#include <cstdint>
#include <initializer_list>

namespace
{

constexpr int MissionType = 12;
constexpr unsigned int KingActor = 21;
constexpr unsigned int NarratorActor = 22;
constexpr unsigned int SpiderActor = 0;
constexpr int PlayingMusic = 21;

constexpr unsigned int EnemyPlayer = 1;
constexpr unsigned int RaidPlayer = 2;
constexpr unsigned int SpiderPlayer = 3;
constexpr unsigned int ReplacementKingPlayer = 4;

constexpr unsigned int TypeKing = 32;
constexpr unsigned int TypeGiantSpider = 27;
constexpr unsigned int GreetingAnimation = 35;
constexpr unsigned int BattleGearHeal = 14;
constexpr unsigned int BattleGearStrike = 0;

enum TimerId : unsigned int
{
	TimerOpening = StartTimer,
	TimerTempleRemark = 2,
	TimerWarningRemark = 3,
	TimerWarningSecondRemark = 4,
	TimerEncourageRemark = 5,
	TimerResume = 6,
	TimerRaid = 7,
	TimerRestore = 8,
};

constexpr unsigned int TempleCount = 5;
constexpr unsigned int RetreatPointCount = 4;

// The world's script waypoints, one slot each, looked up in this order.
enum WaypointSlot : unsigned int
{
	WpMove,
	WpWarning,
	WpEncourage,
	WpSpiderJoin,
	WpSpiderGen,
	WpArmy00,
	WpRetreat0,
	WpDeathEpicenter = WpRetreat0 + RetreatPointCount,
	WpHalden0,
	WpTemple0 = WpHalden0 + 13,
	WpWarpost0 = WpTemple0 + TempleCount,
	WpFinaleFlame = WpWarpost0 + TempleCount,
	WaypointCount
};
const char* const WaypointNames[WaypointCount] = {"WP_MOVE", "WP_WARNING", "WP_ENCOURGE", "WP_GSPID_JOIN",
	"WP_GSPIDERGEN", "WP_ARMY_00", "WP_RETREAT_00", "WP_RETREAT_01", "WP_RETREAT_02", "WP_RETREAT_03",
	"WP_DEATH_EPICENTER", "WP_HALDEN_00", "WP_HALDEN_01", "WP_HALDEN_02", "WP_HALDEN_03", "WP_HALDEN_04",
	"WP_HALDEN_05", "WP_HALDEN_06", "WP_HALDEN_07", "WP_HALDEN_08", "WP_HALDEN_09", "WP_HALDEN_10", "WP_HALDEN_11",
	"WP_HALDEN_12", "WP_TEMPLE_0", "WP_TEMPLE_1", "WP_TEMPLE_2", "WP_TEMPLE_3", "WP_TEMPLE_4",
	"WP_TEMPLE_WARPOST_0", "WP_TEMPLE_WARPOST_1", "WP_TEMPLE_WARPOST_2", "WP_TEMPLE_WARPOST_3",
	"WP_TEMPLE_WARPOST_4", "WP_FINALE_FLAME"};
unsigned int waypointTable[WaypointCount];

// Camera waypoints, built when the plug-in is loaded.
const L_FixedString<255> CameraIntro("CWP_INTRO");
const L_FixedString<255> CameraTemple[3] = {"CWP_TEMPLE_00", "CWP_TEMPLE_01", "CWP_TEMPLE_02"};
const L_FixedString<255> CameraFinale("CWP_FINALE_2");

const unsigned int DialogueActors[] = {KingActor, NarratorActor, SpiderActor};
const unsigned int BattleGearHints[] = {29, 36, 8};

constexpr unsigned int ObjectiveTemples = 797;

// The retreat point of the raid is drawn from this generator, seeded in Setup only: a restored
// game draws from wherever a freshly loaded plug-in's generator starts.
L_Random missionRandom;

// MissionState, in the order Save writes it.
CinematicSoundLevels cinematicSoundLevels;
unsigned int kingId;
unsigned int wraithIds[4];
unsigned int wraithFodderId;
unsigned int slaveMasterId;
unsigned int bertramId;
unsigned int raidPartyId = ScriptIdNone;
unsigned int reservedWord; // always 0
unsigned int templeIds[TempleCount];
unsigned int templesHeld;
uint8_t templeHeld[TempleCount];
unsigned int pendingObjective = ScriptIdNone;

// Not saved (the block is fixed): the invincible buildings raised at taken temples. Load asks
// the game again for the one at each temple held, where the mission raised it; one not found is
// none, so losing its temple deletes no other building.
unsigned int warpostBuildingIds[TempleCount] = {ScriptIdNone, ScriptIdNone, ScriptIdNone, ScriptIdNone, ScriptIdNone};
constexpr unsigned int WarpostType = 1;
constexpr float WarpostSearchRadius = 5.0f; // the post stands on its waypoint

unsigned int Waypoint(unsigned int slot)
{
	return waypointTable[slot];
}

void LookUp(BattleScriptInterface* game, const char* name, unsigned int& id)
{
	game->GetObjectID(L_String(name), id);
}

void CameraTo(BattleScriptInterface* game, const L_String& camera)
{
	game->CameraMoveToCamWaypoint(camera, 0.0f, true, true);
}

// A whole line of the king, waited for by the game.
void KingLine(BattleScriptInterface* game, unsigned int line)
{
	game->DialoguePlayLine(KingActor, line, true, 2000, ScriptIdNone, -1, -1, true);
}

// A remark of the king over play, not waited for.
void KingRemark(BattleScriptInterface* game, unsigned int line, unsigned int durationMs)
{
	game->DialoguePlayLine(KingActor, line, false, durationMs, ScriptIdNone, -1, -1, true);
}

void ShowKingPortrait(BattleScriptInterface* game)
{
	ShowLeftPortrait(game, KingActor, kingId, 500, 1000);
}

void ResolveObjectIds(BattleScriptInterface* game)
{
	LookUp(game, "Vorrhun King 0", kingId);
	for (unsigned int i = 0; i < 4; ++i)
		game->GetObjectID(NumberedScriptName("Wraith ", i), wraithIds[i]);
	LookUp(game, "WRAITH_FODDER", wraithFodderId);
	LookUp(game, "Slave Master 0", slaveMasterId);
	LookUp(game, "BERTRAM", bertramId);
	game->UnitHide(bertramId, true, false);
	game->UnitBattleGearGiveBattleGear(bertramId, Enum_BattleGearType(BattleGearHeal));
	game->UnitBattleGearGiveBattleGear(bertramId, Enum_BattleGearType(BattleGearStrike));
	for (unsigned int i = 0; i < TempleCount; ++i)
		game->GetObjectID(NumberedScriptName("TEMPLE_0", i), templeIds[i]);
	templesHeld = 0;
	for (uint8_t& held : templeHeld)
		held = 0;
	raidPartyId = ScriptIdNone;
	pendingObjective = ScriptIdNone;
}

void RegisterMissionTriggers(BattleScriptInterface* game)
{
	game->RegisterEverythingDead(0);
	game->RegisterUnitHealthBelowPercentage(bertramId, 50.0f);
	game->RegisterPlayerNearWaypoint(0, Waypoint(WpWarning), 10);
	game->RegisterPlayerNearWaypoint(0, Waypoint(WpEncourage), 10);
	game->RegisterPlayerNearWaypoint(0, Waypoint(WpSpiderJoin), 12);
	for (unsigned int temple : templeIds)
		game->RegisterPlayerGainedPlaceOfPowerAtObject(0, temple);
}

void LockUnavailableTypes(BattleScriptInterface* game)
{
	for (unsigned int type : {30u, 35u, 1u, 25u, 34u})
		game->UnitSetTypeEnabled(type, false);
	game->PlayerAddTechnique(EnemyPlayer, Enum_TechniqueType(22));
	for (int technique : {35, 38, 47, 50, 58, 57, 59, 19, 66, 60, 61, 62, 65, 54, 23, 42, 40})
		game->EnableTechnique(Enum_TechniqueType(technique), false);
	game->EnableBuildingTypeEvil(8, false);
}

// The king's escort in the intro: the four wraiths and the slave master.
template <typename Action>
void ForEachEscort(const unsigned int (&escort)[5], Action action)
{
	for (unsigned int unit : escort)
		action(unit);
}

void PlayIntroCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(47);
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();
	game->CameraEnable();

	CameraTo(game, CameraIntro);
	game->CinematicBegin(1.0f, true);
	ShowKingPortrait(game);

	KingLine(game, 1040);
	game->WaitSystemTime(0.25f);
	KingLine(game, 1045);
	CameraTo(game, CameraTemple[0]);
	game->WaitSystemTime(0.25f);
	KingLine(game, 1050);
	game->WaitSystemTime(0.5f);
	KingLine(game, 1055);
	CameraTo(game, CameraTemple[1]);
	game->WaitSystemTime(0.25f);
	KingLine(game, 1060);
	game->WaitSystemTime(0.25f);
	KingLine(game, 1065);
	CameraTo(game, CameraTemple[2]);
	game->WaitSystemTime(0.25f);
	KingLine(game, 1070);
	game->WaitSystemTime(0.25f);
	KingLine(game, 1075);
	CameraTo(game, CameraIntro);

	game->CameraFollowPath(L_String("CP_INTRO"), 5.0f, true);
	game->UnitMoveWaypoint(kingId, Waypoint(WpMove), false, false, false, true);
	game->UnitStandGround(kingId, false, true);
	game->WaitSystemTime(0.25f);
	KingLine(game, 1080);
	game->WaitSystemTime(0.25f);

	// Bertram shows himself and strikes down the fodder.
	for (unsigned int wraith : wraithIds)
		game->UnitStandGround(wraith, false, true);
	game->UnitStandGround(wraithFodderId, false, true);
	game->UnitStandGround(slaveMasterId, false, true);
	game->UnitStandGround(bertramId, false, false);
	game->UnitHide(bertramId, false, false);
	game->UnitEnableGlobalUnitDamage(true);
	game->UnitBattleGearActivateTargetUnit(bertramId, Enum_BattleGearType(BattleGearStrike), wraithFodderId, false,
		false, true);
	game->WaitGameTime(1.8f);
	game->UnitMoveWaypoint(bertramId, Waypoint(WpRetreat0), true, false, false, true);

	for (unsigned int line : {1085u, 1090u, 1095u, 1096u})
	{
		KingLine(game, line);
		game->WaitSystemTime(0.25f);
	}
	game->DialoguePlayLine(KingActor, 1097, true, 0, ScriptIdNone, -1, -1, true);
	HideLeftPortrait(game, 1000, 1000);
	game->CinematicEnd(1.0f);
}

void PlayOpening(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	// The escort is looked up again for its animations: four wraiths, then the slave master.
	unsigned int escort[5] = {ScriptIdNone, ScriptIdNone, ScriptIdNone, ScriptIdNone, ScriptIdNone};
	unsigned int king = ScriptIdNone;
	for (unsigned int i = 0; i < 4; ++i)
		game->GetObjectID(NumberedScriptName("Wraith ", i), escort[i]);
	LookUp(game, "Slave Master 0", escort[4]);
	LookUp(game, "Vorrhun King 0", king);
	ForEachEscort(escort, [&](unsigned int unit)
		{
			game->UnitFaceUnit(unit, king, true);
			game->UnitPlayAnimationLooped(unit, GreetingAnimation, 0); });

	PlayIntroCinematic(game);
	ForEachEscort(escort, [&](unsigned int unit)
		{ game->UnitPlayAnimationOnce(unit, GreetingAnimation, 0); });

	game->UnitDelete(wraithFodderId);
	game->CinematicFadeInAfterCinematic(1.0f);
	game->GameCameraMoveToUnit(kingId);
	game->UnitMoveWaypoint(bertramId, Waypoint(WpRetreat0 + 1), true, false, false, true);
	game->RegisterUnitIdle(bertramId);

	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveTemples), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveTemples), Enum_InterfaceTextIDType(798));
	game->SetObjectiveType(Enum_InterfaceTextIDType(ObjectiveTemples), Enum_PointOfInterestType(1));
	for (unsigned int i = 0; i < TempleCount; ++i)
		game->AddMinimapMarker(Waypoint(WpTemple0 + i), Enum_PointOfInterestType(0));

	pendingObjective = ObjectiveTemples;
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
}

// The finale army of player 1: groups of units raised on the buildings at a point (or beside
// it), each group then given one order.
enum class FinaleOrder
{
	PatrolOnBuilding,
	Patrol,
	Guard,
};
struct FinaleGroup
{
	WaypointSlot at;
	bool onBuilding;
	unsigned int count;
	unsigned int types[13];
	FinaleOrder order;
	WaypointSlot target;
};
constexpr WaypointSlot Halden(unsigned int n)
{
	return WaypointSlot(WpHalden0 + n);
}
const FinaleGroup FinaleArmy[] = {
	{Halden(0), true, 4, {3, 2, 3, 2}, FinaleOrder::PatrolOnBuilding, Halden(1)},
	{Halden(1), true, 4, {2, 4, 3, 2}, FinaleOrder::PatrolOnBuilding, Halden(2)},
	{Halden(6), true, 5, {2, 4, 3, 2, 2}, FinaleOrder::Guard, Halden(6)},
	{Halden(7), true, 4, {3, 4, 4, 2}, FinaleOrder::PatrolOnBuilding, Halden(4)},
	{Halden(5), true, 4, {2, 4, 3, 3}, FinaleOrder::PatrolOnBuilding, Halden(8)},
	{Halden(10), false, 13, {2, 4, 3, 2, 4, 3, 4, 3, 2, 2, 3, 4, 2}, FinaleOrder::Guard, Halden(10)},
	{Halden(11), true, 4, {2, 3, 2, 2}, FinaleOrder::Guard, Halden(11)},
	{Halden(3), true, 4, {3, 2, 3, 2}, FinaleOrder::Patrol, Halden(12)},
	{Halden(9), true, 4, {3, 4, 3, 3}, FinaleOrder::PatrolOnBuilding, Halden(4)}};

void StageFinaleArmy(BattleScriptInterface* game)
{
	for (const FinaleGroup& group : FinaleArmy)
	{
		for (unsigned int i = 0; i < group.count; ++i)
		{
			unsigned int unit = ScriptIdNone;
			if (group.onBuilding)
				game->UnitCreateOnBuilding(group.types[i], EnemyPlayer, unit, Waypoint(group.at));
			else
				game->UnitCreate(group.types[i], EnemyPlayer, unit, Waypoint(group.at), true);
			switch (group.order)
			{
			case FinaleOrder::PatrolOnBuilding:
				game->UnitPatrolToWaypointOnBuilding(unit, Waypoint(group.target), false, false, true);
				break;
			case FinaleOrder::Patrol:
				game->UnitPatrolToWaypoint(unit, Waypoint(group.target), false, false, true);
				break;
			case FinaleOrder::Guard:
				game->UnitStandGuard(unit, true, false);
				break;
			}
		}
	}
}

void PlayEndingCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicAddToPlaylist(46);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	game->CinematicBegin(1.0f, true);
	ShowKingPortrait(game);
	KingLine(game, 1135);
	game->WaitSystemTime(0.25f);
	game->DialoguePlayLine(KingActor, 1140, true, 1000, ScriptIdNone, -1, -1, true);
	HideLeftPortrait(game, 1000, 1000);

	CameraTo(game, CameraFinale);
	game->WaitGameTime(2.0f);
	unsigned int effect = ScriptIdNone;
	game->EffectPlayWayPoint(357, Waypoint(WpFinaleFlame), effect);
	game->WaitGameTime(3.0f);
	game->CameraFollowPath(L_String("CP_FINALE_3"), 6.0f, true);
	game->WaitGameTime(6.25f);

	ShowKingPortrait(game);
	const unsigned int length = game->DialoguePlayLine(KingActor, 1155, false, 2000, ScriptIdNone, -1, -1, true);
	// The line's length in seconds, from the unsigned milliseconds.
	const float seconds = float(double(length) * 0.001);

	// The death epicentre kills and throws back everything around it.
	game->UnitEnableGlobalUnitDamage(true);
	effect = ScriptIdNone;
	game->EffectPlayWayPoint(139, Waypoint(WpDeathEpicenter), effect);
	game->GrowingMagicRadiusCreateKillUnits(0, Waypoint(WpDeathEpicenter), 70.0f, 0.5f, false);
	game->GrowingMagicRadiusCreateKnockbackUnits(0, Waypoint(WpDeathEpicenter), 70.0f, 0.7f, 35.0f, 30.0f, false);

	// At least 7 s pass from the line's start.
	game->WaitSystemTime(seconds);
	if (seconds < 7.0f)
		game->WaitGameTime(7.0f - seconds);
	HideLeftPortrait(game, 1000, 1000);
	game->CinematicEnd(1.0f);
}

void StageVictoryScene(BattleScriptInterface* game)
{
	unsigned int king = ScriptIdNone;
	game->UnitGetFirstUnitOfType(0, TypeKing, king);
	// With no king of player 0 alive, a new one for player 4 stands in for the ending.
	if (!game->UnitIsUnitAlive(king))
		game->UnitCreate(TypeKing, ReplacementKingPlayer, kingId, Waypoint(WpMove), false);
	game->GameCameraMoveToUnit(kingId);
	game->CinematicFadeOutBeforeCinematic(1.0f);
	StageFinaleArmy(game);
	PlayEndingCinematic(game);
}

void PlayVictoryCinematic(BattleScriptInterface* game)
{
	if (!TakeMissionEnding())
		return;
	StageVictoryScene(game);
	game->CinematicEndGame(true);
}

void MissionDefeat(BattleScriptInterface* game)
{
	if (!TakeMissionEnding())
		return;
	game->EnableSaveLoad(false);
	game->DialoguePlayLine(NarratorActor, 950, true, 2000, ScriptIdNone, -1, -1, true);
	game->WaitGameTime(1.0f);
	game->DialoguePlayLine(NarratorActor, 955, true, 2000, ScriptIdNone, -1, -1, true);
	game->WaitGameTime(1.0f);
	game->EndGame(false);
	game->EnableSaveLoad(true);
}

// A temple is taken or lost once: the game reporting it again changes nothing, so the count of
// temples held stays within 0 and five.
void TakeTemple(BattleScriptInterface* game, unsigned int i)
{
	if (templeHeld[i])
		return;
	++templesHeld;
	templeHeld[i] = 1;
	game->RegisterPlayerLostPlaceOfPowerAtObject(0, templeIds[i]);
	warpostBuildingIds[i] =
		game->BuildingCreateBuildingAtWaypoint(WarpostType, 0, Waypoint(WpWarpost0 + i), 0.0f, true, false);
	game->BuildingSetInvincible(warpostBuildingIds[i], true);
	game->ObjectSetObjectCorruption(templeIds[i], true);
	unsigned int effect = ScriptIdNone;
	game->EffectPlayWayPoint(334, Waypoint(WpWarpost0 + i), effect);
	game->RemoveMinimapMarker(Waypoint(WpTemple0 + i), Enum_PointOfInterestType(0));
	if (templesHeld < TempleCount)
		game->RegisterCountdownGameTimer(TimerTempleRemark, 5.0f);
	else if (templesHeld == TempleCount)
		PlayVictoryCinematic(game);
}

// The temple's minimap marker is not shown again.
void LoseTemple(BattleScriptInterface* game, unsigned int i)
{
	if (!templeHeld[i])
		return;
	--templesHeld;
	templeHeld[i] = 0;
	game->RegisterPlayerGainedPlaceOfPowerAtObject(0, templeIds[i]);
	game->ObjectSetObjectCorruption(templeIds[i], false);
	unsigned int effect = ScriptIdNone;
	game->EffectPlayWayPoint(313, Waypoint(WpWarpost0 + i), effect);
	if (IsIssuedId(warpostBuildingIds[i]))
		game->BuildingDeleteBuilding(warpostBuildingIds[i]);
	warpostBuildingIds[i] = ScriptIdNone;
	KingRemark(game, 1103, 2000);
}

// After a load: the post raised at each temple held, asked of the game where the mission raised it.
void FindWarposts(BattleScriptInterface* game)
{
	for (unsigned int i = 0; i < TempleCount; ++i)
	{
		warpostBuildingIds[i] = ScriptIdNone;
		if (templeHeld[i])
			game->BuildingGetFirstBuildingOfTypeNearWaypoint(Enum_BuildingType(WarpostType), Waypoint(WpWarpost0 + i), 0,
				WarpostSearchRadius, warpostBuildingIds[i]);
	}
}

// The temple an event names, the first match; TempleCount when none.
unsigned int TempleOf(unsigned int object)
{
	unsigned int i = 0;
	while (i < TempleCount && templeIds[i] != object)
		++i;
	return i;
}

// Bertram's party raids player 0; a party already made only has its orders cleared, so it
// raids again after healing.
void StartRaid(BattleScriptInterface* game)
{
	if (raidPartyId != ScriptIdNone)
	{
		game->AIWarPartyClearOrders(RaidPlayer, raidPartyId);
		return;
	}
	game->EnableAIFighting(RaidPlayer, true);
	game->CreateRaidingWarParty(RaidPlayer, raidPartyId);
	// No party to be had: nothing to order; the next raid timer tries again.
	if (raidPartyId == ScriptIdNone)
		return;
	game->AddUnitToWarParty(RaidPlayer, raidPartyId, bertramId);
	game->ClearWarPartyAttackFocusList(RaidPlayer, raidPartyId);
	struct Focus
	{
		int focus;
		int unitType;
		int buildingType;
	};
	static const Focus Foci[] = {{20, -1, -1}, {26, 33, -1}, {22, -1, -1}, {26, 27, -1}, {14, -1, -1}};
	for (const Focus& focus : Foci)
		game->AddWarPartyAttackFocusType(RaidPlayer, raidPartyId, AI_ATTACK_FOCUS_TYPE(focus.focus), 0,
			Enum_UnitType(focus.unitType), Enum_BuildingType(focus.buildingType));
	game->DeployWarPartyToPlayerID(RaidPlayer, raidPartyId, 0);
}

// With no party made yet (or none to be had) there is nothing to order; the retreat point is drawn
// all the same, so the draws that follow stay as they were.
void RetreatRaidParty(BattleScriptInterface* game)
{
	const unsigned int point = missionRandom.NextBelow(RetreatPointCount);
	if (!IsIssuedId(raidPartyId))
		return;
	game->AIWarPartyMoveToWaypoint(RaidPlayer, raidPartyId, Waypoint(WpRetreat0 + point), true, true, false);
	game->RegsiterAIWarPartyHasCompletedOrder(RaidPlayer, raidPartyId, AI_PLAYER_WAR_PARTY_ORDER_TYPE(2));
}

// At the retreat point Bertram heals and the party waits until he is whole again.
void HealAtRetreatPoint(BattleScriptInterface* game)
{
	game->UnitBattleGearActivate(bertramId, Enum_BattleGearType(BattleGearHeal), true);
	if (IsIssuedId(raidPartyId))
		game->AIWarPartyWaitForOrders(RaidPlayer, raidPartyId, true);
	game->RegisterUnitHealthAbovePercentage(bertramId, 99.9f);
}

void JoinGiantSpider(BattleScriptInterface* game)
{
	game->DialoguePlayLine(SpiderActor, 1100, false, 2000, ScriptIdNone, -1, -1, true);
	game->ConvertPlayer(SpiderPlayer, 0);
	unsigned int spider = ScriptIdNone;
	game->UnitCreate(TypeGiantSpider, SpiderPlayer, spider, Waypoint(WpSpiderGen), false);
	game->UnitChangePlayer(spider, 0);
	game->UnitMoveWaypoint(spider, Waypoint(WpSpiderJoin), false, false, false, true);
}

void OnCountdownGameTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	case TimerOpening:
		PlayOpening(game);
		break;
	case TimerTempleRemark:
		KingRemark(game, 1101, 4000);
		break;
	case TimerWarningRemark:
		KingRemark(game, 1110, 5000);
		game->RegisterCountdownGameTimer(TimerWarningSecondRemark, 5.0f);
		break;
	case TimerWarningSecondRemark:
		KingRemark(game, 1115, 5000);
		break;
	case TimerEncourageRemark:
		KingRemark(game, 1130, 5000);
		break;
	case TimerResume:
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	case TimerRaid:
		StartRaid(game);
		break;
	case TimerRestore:
		RestartMissionMusic(game, PlayingMusic);
		break;
	default:
		break;
	}
}

void OnPlayerNearWaypoint(BattleScriptInterface* game, unsigned int waypoint)
{
	if (waypoint == Waypoint(WpWarning))
	{
		KingRemark(game, 1105, 5000);
		game->RegisterCountdownGameTimer(TimerWarningRemark, 5.0f);
	}
	else if (waypoint == Waypoint(WpEncourage))
	{
		KingRemark(game, 1120, 5000);
		game->RegisterCountdownGameTimer(TimerEncourageRemark, 5.0f);
	}
	else if (waypoint == Waypoint(WpSpiderJoin))
		JoinGiantSpider(game);
}

void SaveOrLoadFields(auto& block)
{
	block.Array(cinematicSoundLevels.level);
	block.Value(kingId);
	block.Array(wraithIds);
	block.Value(wraithFodderId);
	block.Value(slaveMasterId);
	block.Value(bertramId);
	block.Value(raidPartyId);
	block.Value(reservedWord);
	block.Array(templeIds);
	block.Value(templesHeld);
	block.Array(templeHeld);
	block.Value(pendingObjective);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	game->EnableCheckForEndGame(false);
	missionRandom.Seed(GetTickCount());
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	ResolveObjectIds(game);
	LoadDialogueActors(game, DialogueActors, sizeof DialogueActors / sizeof DialogueActors[0]);
	RegisterMissionTriggers(game);
	LockUnavailableTypes(game);
	RegisterBattleGearHints(game, BattleGearHints, sizeof BattleGearHints / sizeof BattleGearHints[0]);
	game->EnableAIFreeUnitDefense(EnemyPlayer, false);
	game->EnableAIFighting(EnemyPlayer, false);
	game->EnableSky();
	game->SetSkyTexture(1547, 1547);
	game->ResourceSetFood(0, 450);
	game->ResourceSetOre(0, 250);
	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->EnableShroud(true);
	game->SetPlayerTechLevel(0, 3);
	game->GameCameraMoveToUnit(kingId);
	game->UnitAddToGlobalHeroPortrait(kingId);
	game->PlayerSetNameAsProfileName(0);
	game->PlayerSetName(EnemyPlayer, Enum_InterfaceTextIDType(1123));
	game->PlayerOmitPlayerFromScoreReport(SpiderPlayer);
	game->PlayerContributeScoreToAnotherPlayer(RaidPlayer, EnemyPlayer);
	game->PlayerOmitPlayerFromScoreReport(ReplacementKingPlayer);
}

void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		OnCountdownGameTimer(game, p1);
		break;
	case BSE_UNIT_HEALTH_ABOVE_PERCENTAGE:
		game->RegisterCountdownGameTimer(TimerRaid, 10.0f);
		game->RegisterUnitHealthBelowPercentage(bertramId, 50.0f);
		break;
	case BSE_UNIT_HEALTH_BELOW_PERCENTAGE:
		RetreatRaidParty(game);
		break;
	case BSE_UNIT_IDLE:
		game->RegisterCountdownGameTimer(TimerRaid, 240.0f);
		break;
	case BSE_EVERYTHING_DEAD:
		MissionDefeat(game);
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		OnPlayerNearWaypoint(game, p2);
		break;
	case BSE_NEXT_KEY_EVENT:
		// Never registered by this mission, but a delivered key plays the victory all the same.
		PlayVictoryCinematic(game);
		break;
	case BSE_PLAYER_GAINED_PLACE_OF_POWER_AT_OBJECT:
		if (const unsigned int i = TempleOf(p2); i < TempleCount)
			TakeTemple(game, i);
		break;
	case BSE_PLAYER_LOST_PLACE_OF_POWER_AT_OBJECT:
		if (const unsigned int i = TempleOf(p2); i < TempleCount)
			LoseTemple(game, i);
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	case BSE_AI_WAR_PARTY_HAS_COMPLETED_ORDER:
		HealAtRetreatPoint(game);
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
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	FindWarposts(game);
	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
