// Dark-side mission 3: the king and his escort open the road through the elves' land. The
// workers flee near the third slasher's point, the bands at the spider fight turn mortal and
// change sides, razing the elf camp brings slave reinforcements and the charges of player 4, and
// razing the elven base (or killing every elf) wins. The king must live.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_FixedString.h"
#include "L_String.h"

#include <cstdint>
#include <initializer_list>

namespace
{

constexpr int MissionType = 11;
constexpr unsigned int KingActor = 21;
constexpr unsigned int WorkerActor = 30;
constexpr unsigned int SpiderActor = 0;
constexpr unsigned int NarratorActor = 22;
constexpr int PlayingMusic = 21;

constexpr unsigned int ElfPlayer = 1;
constexpr unsigned int ChargePlayer = 4;

// OnCountdownGameTimer handles these. Numbers 5 and 6 are left out because SystemTimerId uses
// them; the two kinds arrive as separate events, so each handler reads its own enum.
enum GameTimerId : unsigned int
{
	// Setup registers StartTimer, so this alias is what makes its expiry run the opening.
	TimerOpening = StartTimer,
	TimerChargeOne = 1,
	TimerResume = 2,
	TimerUpgradeHint = 3,
	TimerChargeTwo = 4,
	TimerRestore = 7,
	TimerBattleGearHint = 8,
};
enum SystemTimerId : unsigned int
{
	TimerWorkerLine2 = 5,
	TimerWorkerLine3 = 6,
};

// The world's script waypoints, one slot each, looked up in this order.
enum WaypointSlot : unsigned int
{
	WpVrhMove0,
	WpVrhMove1,
	WpVrhMove2,
	WpRetreat,
	WpWraith0,
	WpWraith1,
	WpWraith2,
	WpSlasher0,
	WpSlasher1,
	WpSlasher2,
	WpSlasher3,
	WpSlaves,
	WpSlaves00,
	WpElfAmbush,
	WpRetreat00,
	WpSpiderFight,
	WpBigBear,
	WpElvenBase,
	WpWarPartySpawn,
	WaypointCount
};
// The position in this list ties a name to its slot, so it must follow WaypointSlot exactly. A
// name swapped with its neighbour would send units to the wrong place, and a name left off would
// leave a null pointer in the last entry.
const char* const WaypointNames[WaypointCount] = {"WP_VRHMOVE_00", "WP_VRHMOVE_01", "WP_VRHMOVE_02", "WP_RETREAT",
	"WP_WRAITH_0", "WP_WRAITH_1", "WP_WRAITH_2", "WP_SLASHER_0", "WP_SLASHER_1", "WP_SLASHER_2", "WP_SLASHER_3",
	"WP_SLAVES", "WP_SLAVES_00", "WP_ELF_AMBUSH", "WP_RETREAT_00", "WP_SPIDER_FIGHT", "WP_BIG_BEAR", "WP_ELVEN_BASE",
	"WP_WARPARTY_SPAWN"};
// Filled by ResolveWaypointTable in both Setup and Load. It is not part of the saved block, so
// nothing may call Waypoint before one of them has resolved it.
unsigned int waypointTable[WaypointCount];

const unsigned int DialogueActors[] = {KingActor, WorkerActor, SpiderActor, NarratorActor};
const unsigned int BattleGearHints[] = {29, 36};

// An objective is identified by the id of its interface text, which is why AddObjectives converts
// these numbers to Enum_InterfaceTextIDType.
constexpr unsigned int ObjectiveKing = 793;
constexpr unsigned int ObjectiveElfCamp = 1142;
constexpr unsigned int ObjectiveElvenBase = 791;

// MissionState, in the order Save writes it.
CinematicSoundLevels cinematicSoundLevels;
unsigned int kingId;
unsigned int elfCampIds[2];
// Starts at 2 and drops by one for each elfCampIds building reported killed. Reaching zero
// completes the camp objective and brings the slaves and the charges.
unsigned int campBuildingsLeft;
unsigned int baseBuildingIds[4];
// Starts at 4. Zero means victory, and it also keeps TimerChargeOne from launching another charge.
unsigned int baseBuildingsLeft;
unsigned int elfArcherIds[6];
unsigned int urselIds[2];
unsigned int spiderCaveId;
unsigned int archerIds[4];
unsigned int urselingIds[2];
unsigned int bearId;
unsigned int rangerIds[4];
unsigned int spiderIds[7];
// The party of the latest charge in each timer chain. LaunchCharge passes the id to the game by
// reference on each launch, so an earlier party's id is not kept.
unsigned int chargeParty1Id;
unsigned int chargeParty2Id;
// ScriptIdNone until PlayOpening puts the elf camp objective here. TimerResume hands it to
// ResumeAfterCinematic, so it must be set before that timer expires.
unsigned int pendingObjective;

// Not saved: the escort and the workers, and their script groups, are made by the opening; a
// restored game keeps what the plug-in holds.
unsigned int wraithIds[3];
unsigned int slasherIds[4];
unsigned int workerIds[3];
unsigned int escortGroup;
// Exists from PlayOpening onwards; StartWorkersRetreat moves the three workers through it with one
// order.
unsigned int workerGroup;

// The fighting bands at the spider fight, invincible until it: each family is looked up by its
// prefix and a decimal index.
struct UnitFamily
{
	const char* prefix;
	// Points straight at the saved id arrays, so a lookup through a family fills the state that
	// SaveOrLoadFields writes.
	unsigned int* ids;
	unsigned int count;
};
// The counts must equal the sizes of the arrays, since the loops over them have no other bound.
// The lone bear is passed as an array of one. Together the families make 4 + 2 + 1 + 4 + 7 = 18
// units.
const UnitFamily Families[] = {
	{"ARCHER_", archerIds, 4}, {"URSELING_", urselingIds, 2}, {"BEAR_", &bearId, 1}, {"RANGER_", rangerIds, 4},
	{"SPIDER_", spiderIds, 7}};

unsigned int Waypoint(WaypointSlot slot)
{
	return waypointTable[slot];
}

void LookUp(BattleScriptInterface* game, const char* name, unsigned int& id)
{
	game->GetObjectID(L_String(name), id);
}

// For a new mission only. It refills both building counts and makes the bands invincible, so
// calling it on a restored game would undo progress that the saved fields have just brought back.
void ResolveObjectIds(BattleScriptInterface* game)
{
	LookUp(game, "VORRHUN_KING", kingId);
	LookUp(game, "ELF_CAMP", elfCampIds[0]);
	LookUp(game, "ELF_CAMP_UPGRADE", elfCampIds[1]);
	campBuildingsLeft = 2;
	// The zero is part of the prefix, so index 2 asks for ELFA_02. Slots 4 and 5 are filled by the
	// separate lookups below.
	for (unsigned int i = 0; i < 4; ++i)
		game->GetObjectID(NumberedScriptName("ELFA_0", i), elfArcherIds[i]);
	// The same name twice: both words hold the one id.
	LookUp(game, "URSEL_00", urselIds[0]);
	LookUp(game, "URSEL_00", urselIds[1]);
	LookUp(game, "ELFA_04", elfArcherIds[4]);
	LookUp(game, "ELFA_05", elfArcherIds[5]);
	LookUp(game, "Good Keep Level 1 0", baseBuildingIds[0]);
	LookUp(game, "Elven Sanctuary 0", baseBuildingIds[1]);
	LookUp(game, "Natures Haven 0", baseBuildingIds[2]);
	LookUp(game, "Foundry 0", baseBuildingIds[3]);
	baseBuildingsLeft = 4;
	LookUp(game, "Destructable Spider Cave 0", spiderCaveId);
	for (const UnitFamily& family : Families)
	{
		for (unsigned int i = 0; i < family.count; ++i)
		{
			game->GetObjectID(NumberedScriptName(family.prefix, i), family.ids[i]);
			// Needs the id from the lookup just above. RevealSpiderFight walks the same table to
			// lift the protection, so a band added to Families is covered at both ends.
			game->UnitSetInvincible(family.ids[i], true);
		}
	}
	pendingObjective = ScriptIdNone;
}

void LoadMissionActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, sizeof DialogueActors / sizeof DialogueActors[0]);
}

void LockUnavailableTypes(BattleScriptInterface* game)
{
	for (unsigned int type : {34u, 30u, 35u, 1u, 32u, 25u, 27u})
		game->UnitSetTypeEnabled(type, false);
	game->UnitEnableBattleGearType(Enum_BattleGearType(31), false);
	for (int technique : {34, 37, 46, 49})
		game->EnableTechnique(Enum_TechniqueType(technique), false);
}

// Needs the waypoint table and the object ids to be resolved already. The outcome of each
// registration is chosen in Event. The king's death and the workers' waypoint are registered
// later, by PlayOpening.
void RegisterMissionTriggers(BattleScriptInterface* game)
{
	// Leads to the same victory as razing the base, so the player can win with elven buildings
	// still standing.
	game->RegisterEverythingDead(ElfPlayer);
	for (unsigned int camp : elfCampIds)
		game->RegisterBuildingKilled(camp);
	game->RegisterNumUnitsOnSide(0, 15, 0, BSE_OPERATORS(0), -1);
	game->RegisterPlayerNearWaypoint(0, Waypoint(WpSpiderFight), 10);
	// The last two archers are not watched.
	for (unsigned int i = 0; i < 4; ++i)
		game->RegisterUnitHealthBelowPercentage(elfArcherIds[i], 50.0f);
	for (unsigned int building : baseBuildingIds)
		game->RegisterBuildingKilled(building);
}

unsigned int Create(BattleScriptInterface* game, unsigned int type, unsigned int player, WaypointSlot at)
{
	// Stays ScriptIdNone if the game fills in no id, so the caller gets that value and not an
	// uninitialised one.
	unsigned int unit = ScriptIdNone;
	game->UnitCreate(type, player, unit, Waypoint(at), true);
	return unit;
}

void Move(BattleScriptInterface* game, unsigned int unit, WaypointSlot to)
{
	game->UnitMoveWaypoint(unit, Waypoint(to), true, false, false, true);
}

// Cinematic pieces.
void WholeLine(BattleScriptInterface* game, unsigned int actor, unsigned int line, unsigned int ms = 2000)
{
	game->DialoguePlayLine(actor, line, true, ms, ScriptIdNone, -1, -1, true);
}
// Unlike WholeLine, this returns the line's length in milliseconds, which the workers' scenes use
// to time the next line while play goes on.
unsigned int TimedLine(BattleScriptInterface* game, unsigned int actor, unsigned int line)
{
	return game->DialoguePlayLine(actor, line, false, 2000, ScriptIdNone, -1, -1, true);
}
void ShowPortrait(BattleScriptInterface* game, unsigned int actor, unsigned int unit)
{
	ShowLeftPortrait(game, actor, unit, 500, 1000);
}
void HidePortrait(BattleScriptInterface* game)
{
	HideLeftPortrait(game, 1000, 1000);
}
void CameraTo(BattleScriptInterface* game, const char* camera)
{
	game->CameraMoveToCamWaypoint(L_String(camera), 0.0f, true, true);
}

// The escort: the king's three wraiths and four slashers.
template <typename Action>
void ForEachEscort(Action action)
{
	// The king is not visited; callers that need him too, such as the group set-up in PlayOpening,
	// handle him separately.
	for (unsigned int unit : wraithIds)
		action(unit);
	for (unsigned int unit : slasherIds)
		action(unit);
}

// Reads kingId and workerIds, so PlayOpening must look up the workers before calling it.
void PlayIntroCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicStopMusic();
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(45);
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, "CPNode 1");
	game->CameraFollowUnit(kingId, 0.0f);
	for (unsigned int worker : workerIds)
		game->UnitPlayAnimation(worker, 82, -1, false);
	game->CinematicBegin(1.0f, true);
	ShowPortrait(game, KingActor, kingId);
	for (unsigned int line : {1000u, 1005u, 1010u})
	{
		WholeLine(game, KingActor, line);
		game->WaitSystemTime(0.25f);
	}
	// The closing line stands outside the loop because it passes 0 in place of the default 2000
	// and has no pause after it; the portrait is hidden straight away.
	WholeLine(game, KingActor, 1015, 0);
	HidePortrait(game);
	game->CinematicEnd(1.0f);
}

void PlaySpiderFightCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicAddToPlaylist(44);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, "CINE_FIXED_SPIDER_FIGHT");
	unsigned int spider = ScriptIdNone;
	game->UnitGetFirstUnitOfTypeNearWaypoint(Enum_UnitType(27), Waypoint(WpSpiderFight), 0, 10.0f, spider);
	game->CinematicBegin(1.0f, true);
	// A spider the game does not find there gets no portrait; its lines are spoken all the same.
	const bool spiderFound = IsIssuedId(spider);
	if (spiderFound)
		ShowPortrait(game, SpiderActor, spider);
	for (unsigned int line : {1000u, 1010u, 1020u})
		WholeLine(game, SpiderActor, line);
	if (spiderFound)
		HidePortrait(game);
	// The king answers on the right-hand portrait, leaving the left one to the spider. His
	// portrait does not depend on whether a spider was found.
	game->DialogueFadeRightPortraitBackgroundToAlpha(500, 1.0f, false, 0);
	game->DialogueSetRightPortraitActor(KingActor, kingId);
	game->DialogueFadeRightPortraitUnitToAlpha(1000, 1.0f, false, 0);
	WholeLine(game, KingActor, 1020);
	game->DialogueFadeRightPortraitBackgroundToAlpha(1000, 0.0f, false, 0);
	game->DialogueFadeRightPortraitUnitToAlpha(1000, 0.0f, false, 0);
	game->CinematicEnd(1.0f);
}

void PlayEndingCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicAddToPlaylist(43);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	game->CameraFollowUnit(kingId, 0.0f);
	game->CinematicBegin(1.0f, true);
	ShowPortrait(game, KingActor, kingId);
	WholeLine(game, KingActor, 1022);
	game->WaitSystemTime(0.25f);
	WholeLine(game, KingActor, 1025);
	game->WaitSystemTime(0.25f);
	WholeLine(game, KingActor, 1030, 0);
	HidePortrait(game);
	game->CinematicEnd(1.0f);
}

void PlayVictoryCinematic(BattleScriptInterface* game)
{
	// Razing the base and killing the last elf can both lead here, and OnKingKilled asks the same
	// question. Only the ending that gets true from TakeMissionEnding goes ahead, so a victory and
	// a defeat cannot both play.
	if (!TakeMissionEnding())
		return;
	game->CinematicFadeOutBeforeCinematic(1.0f);
	PlayEndingCinematic(game);
	game->CinematicEndGame(true);
}

// Saving and loading are switched off while the two narrator lines play, and come back only after
// EndGame has been called.
void Defeat(BattleScriptInterface* game)
{
	game->EnableSaveLoad(false);
	WholeLine(game, NarratorActor, 940, 5000);
	WholeLine(game, NarratorActor, 945, 5000);
	game->EndGame(false);
	game->EnableSaveLoad(true);
}

void AddObjectives(BattleScriptInterface* game)
{
	auto text = [](unsigned int id)
	{ return Enum_InterfaceTextIDType(id); };
	game->AddNewMainObjective(text(ObjectiveKing), false);
	game->SetObjectiveDescriptionID(text(ObjectiveKing), text(794));
	game->MarkObjectiveAsPersistantUntilComplete(text(ObjectiveKing), true);
	game->AddNewMainObjective(text(ObjectiveElfCamp), false);
	game->SetObjectiveDescriptionID(text(ObjectiveElfCamp), text(1143));
	game->SetObjectiveType(text(ObjectiveElfCamp), Enum_PointOfInterestType(0));
	// The camp objective is marked at WP_RETREAT, the same point the workers flee to, so their
	// flight leads the player towards it.
	game->SetObjectiveWaypoint(text(ObjectiveElfCamp), Waypoint(WpRetreat));
	game->AddNewMainObjective(text(ObjectiveElvenBase), false);
	game->SetObjectiveDescriptionID(text(ObjectiveElvenBase), text(792));
	game->SetObjectiveType(text(ObjectiveElvenBase), Enum_PointOfInterestType(0));
	game->SetObjectiveWaypoint(text(ObjectiveElvenBase), Waypoint(WpElvenBase));
}

// The order matters: units are looked up, then grouped and posed, then filmed. Objectives, timers
// and the remaining triggers follow the cinematic, so none of them is registered while it plays.
void PlayOpening(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	for (unsigned int i = 0; i < 3; ++i)
		game->GetObjectID(NumberedScriptName("WRAITH_", i), wraithIds[i]);
	for (unsigned int i = 0; i < 4; ++i)
		game->GetObjectID(NumberedScriptName("SLASHER_", i), slasherIds[i]);
	game->ScriptGroupCreateGroup(escortGroup);
	game->ScriptGroupAddUnit(kingId, escortGroup);
	ForEachEscort([&](unsigned int unit)
		{ game->ScriptGroupAddUnit(unit, escortGroup); });
	for (unsigned int i = 0; i < 3; ++i)
		game->GetObjectID(NumberedScriptName("WORKER_", i), workerIds[i]);
	game->ScriptGroupCreateGroup(workerGroup);
	for (unsigned int worker : workerIds)
		game->ScriptGroupAddUnit(worker, workerGroup);

	// Uses the second slasher, so the slashers must have been looked up by now. The escort is then
	// turned to face the king.
	game->UnitFaceUnit(kingId, slasherIds[1], true);
	ForEachEscort([&](unsigned int unit)
		{ game->UnitFaceUnit(unit, kingId, true); });
	ForEachEscort([&](unsigned int unit)
		{ game->UnitPlayAnimationLooped(unit, 35, 0); });

	// Looked up and not used.
	unsigned int ore = ScriptIdNone;
	LookUp(game, "Ore Resource 0", ore);
	PlayIntroCinematic(game);
	// Asks for the animation that was looped before the cinematic, this time for a single play.
	ForEachEscort([&](unsigned int unit)
		{ game->UnitPlayAnimationOnce(unit, 35, 0); });

	game->UnitAddToGlobalHeroPortrait(kingId);
	// This is the one unit whose death the mission registers, which is why Event can pass
	// BSE_UNIT_KILLED to OnKingKilled without checking the id.
	game->RegisterUnitKilled(kingId);
	game->GameCameraScrollToUnit(kingId, 0.0f);
	game->CinematicFadeInAfterCinematic(1.0f);
	AddObjectives(game);
	pendingObjective = ObjectiveElfCamp;
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
	// First of two chained hints: its handler starts TimerBattleGearHint for 10 seconds, so the
	// second hint comes about 11.2 seconds after this point.
	game->RegisterCountdownGameTimer(TimerUpgradeHint, 1.2f);
	// Registered here and not in Setup because its event moves workerGroup, which does not exist
	// before the opening has created it.
	game->RegisterPlayerNearWaypoint(0, Waypoint(WpSlasher2), 5);
}

// A charge of player 4 on player 0: each unit appears hidden for a moment, then joins the party.
// A party the game does not make is neither filled nor sent; the charge comes again all the same.
void LaunchCharge(BattleScriptInterface* game, unsigned int& party, std::initializer_list<unsigned int> types,
	unsigned int timer)
{
	// The id goes into the caller's saved variable, so charges one and two each keep their own
	// party.
	game->CreateChargeWarParty(ChargePlayer, party);
	for (unsigned int type : types)
	{
		const unsigned int unit = Create(game, type, ChargePlayer, WpWarPartySpawn);
		game->UnitHide(unit, true, false);
		game->UnitHide(unit, false, false);
		if (IsIssuedId(party))
			game->AddUnitToWarParty(ChargePlayer, party, unit);
	}
	if (IsIssuedId(party))
		game->DeployWarPartyToPlayerID(ChargePlayer, party, 0);
	// Starts the timer that led here again, so the charge repeats every 240 seconds. It stands
	// outside the party check, so a failed party does not end the chain.
	game->RegisterCountdownGameTimer(timer, 240.0f);
}

void SendSlaveReinforcements(BattleScriptInterface* game)
{
	for (unsigned int type : {50u, 40u})
	{
		// Three units of type 50 and six of type 40, nine in all, each created at WP_SLAVES and
		// sent on to WP_SLAVES_00.
		const int count = type == 50 ? 3 : 6;
		for (int i = 0; i < count; ++i)
			Move(game, Create(game, type, 0, WpSlaves), WpSlaves00);
	}
	// These start the two charge chains, so player 4 sends no charges before the camp falls.
	// Charge one comes after 0.1 seconds, then near 240 and 480; charge two comes at 120, 360 and
	// 600.
	game->RegisterCountdownGameTimer(TimerChargeOne, 0.1f);
	game->RegisterCountdownGameTimer(TimerChargeTwo, 120.0f);
}

// Reached from the BSE_NUM_UNITS_ON_SIDE trigger. Unlike LaunchCharge it starts no timer, and its
// party id is local because nothing uses it after deployment.
void LaunchElfAmbush(BattleScriptInterface* game)
{
	unsigned int party = ScriptIdNone;
	game->CreateAssaultWarParty(ChargePlayer, party);
	for (unsigned int type : {2u, 2u, 2u, 47u, 47u})
	{
		const unsigned int unit = Create(game, type, ChargePlayer, WpElfAmbush);
		if (IsIssuedId(party))
			game->AddUnitToWarParty(ChargePlayer, party, unit);
	}
	if (IsIssuedId(party))
		game->DeployWarPartyToPlayerID(ChargePlayer, party, 0);
}

void RevealSpiderFight(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	// The roadblock is held impassable for the length of the cinematic and opened again before the
	// picture fades back in.
	game->SetRoadblockPassability(1, false);
	// Lifts the protection set by ResolveObjectIds; without this the bands could not be hurt in
	// the fight that follows.
	for (const UnitFamily& family : Families)
		for (unsigned int i = 0; i < family.count; ++i)
			game->UnitSetInvincible(family.ids[i], false);
	// Player 2's side goes to the elves and player 3's to player 0. Setup leaves both out of the
	// score report.
	game->ConvertPlayer(2, 1);
	game->ConvertPlayer(3, 0);
	PlaySpiderFightCinematic(game);
	game->GameCameraScrollToWayPoint(Waypoint(WpSpiderFight), 0.0f);
	game->SetRoadblockPassability(1, true);
	game->CinematicFadeInAfterCinematic(1.0f);
	game->AddNewUpgradeHint(Enum_TechniqueType(51));
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
}

void StartWorkersRetreat(BattleScriptInterface* game)
{
	game->ScriptGroupMoveToWaypoint(workerGroup, Waypoint(WpRetreat), true, false, false, true);
	const unsigned int length = TimedLine(game, WorkerActor, 5000);
	// Milliseconds to seconds, plus a pause of three quarters of a second. A line of 3000 ms gives
	// 3.75 seconds before the second line starts.
	game->RegisterCountdownSystemTimer(TimerWorkerLine2, float(length) * 0.001f + 0.75f);
}

void OnCountdownGameTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	case TimerOpening:
	{
		// A separate bear from the one in bearId. It belongs to the elf player, is made at 1.25
		// scale, and its id is not kept.
		unsigned int bear = ScriptIdNone;
		game->UnitCreateWithScale(55, ElfPlayer, bear, Waypoint(WpBigBear), 1.25f, true);
		PlayOpening(game);
		break;
	}
	case TimerChargeOne:
		// Charge one stops once the base is razed.
		if (baseBuildingsLeft != 0)
			LaunchCharge(game, chargeParty1Id, {3, 3}, TimerChargeOne);
		break;
	case TimerResume:
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	case TimerUpgradeHint:
		game->AddNewUpgradeHint(Enum_TechniqueType(53));
		game->RegisterCountdownGameTimer(TimerBattleGearHint, 10.0f);
		break;
	// Has no check on the base, unlike charge one, so this chain does not depend on
	// baseBuildingsLeft.
	case TimerChargeTwo:
		LaunchCharge(game, chargeParty2Id, {47, 47, 55}, TimerChargeTwo);
		break;
	// Registered by Load alone, to bring the mission music back in a restored game.
	case TimerRestore:
		RestartMissionMusic(game, PlayingMusic);
		break;
	case TimerBattleGearHint:
		game->AddNewBattleGearHint(Enum_BattleGearType(8));
		break;
	default:
		break;
	}
}

void OnCountdownSystemTimer(BattleScriptInterface* game, unsigned int timer)
{
	if (timer == TimerWorkerLine2)
	{
		const unsigned int length = TimedLine(game, WorkerActor, 5010);
		game->RegisterCountdownSystemTimer(TimerWorkerLine3, float(length) * 0.001f + 0.75f);
	}
	else if (timer == TimerWorkerLine3)
		TimedLine(game, WorkerActor, 5020);
}

void OnKingKilled(BattleScriptInterface* game)
{
	// A king who dies after victory has been claimed changes nothing, because the ending is
	// already taken.
	if (!TakeMissionEnding())
		return;
	game->GameCameraScrollToUnit(kingId, 0.0f);
	float x = 0.0f, y = 0.0f;
	// The position is needed to reveal the ground around the king, so that the player can see
	// where he fell.
	game->UnitGetPosition(kingId, x, y);
	game->PlayerRevealLOSAtPosition(0, x, y, 0.0f, 30, true);
	game->AddHintText(Enum_InterfaceTextIDType(1310));
	Defeat(game);
}

bool Contains(const unsigned int* ids, unsigned int count, unsigned int id)
{
	for (unsigned int i = 0; i < count; ++i)
		if (ids[i] == id)
			return true;
	return false;
}

// A count of buildings still standing: a repeated report never takes it below zero (which
// would wrap and start charge one again).
bool CountDown(unsigned int& left)
{
	if (left == 0)
		return false;
	--left;
	// True only on the step from one to zero. Starting at 2, three reports give false, true,
	// false, so the reward for the last building is handed out once.
	return left == 0;
}

// The id decides which count drops; a building in neither list is ignored.
void OnBuildingKilled(BattleScriptInterface* game, unsigned int building)
{
	if (Contains(elfCampIds, 2, building))
	{
		if (CountDown(campBuildingsLeft))
		{
			game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveElfCamp));
			SendSlaveReinforcements(game);
		}
	}
	else if (Contains(baseBuildingIds, 4, building))
	{
		if (CountDown(baseBuildingsLeft))
			PlayVictoryCinematic(game);
	}
}

// One list serves both saving and loading, so the two cannot drift apart. The order is the layout
// of the saved data: adding, removing or moving a field, or resizing an array, changes how
// existing saves are read.
void SaveOrLoadFields(auto& block)
{
	block.Array(cinematicSoundLevels.level);
	block.Value(kingId);
	block.Array(elfCampIds);
	block.Value(campBuildingsLeft);
	block.Array(baseBuildingIds);
	block.Value(baseBuildingsLeft);
	block.Array(elfArcherIds);
	block.Array(urselIds);
	block.Value(spiderCaveId);
	// The families go as whole blocks with no count in front.
	block.Array(archerIds);
	block.Array(urselingIds);
	block.Value(bearId);
	block.Array(rangerIds);
	block.Array(spiderIds);
	block.Value(chargeParty1Id);
	block.Value(chargeParty2Id);
	block.Value(pendingObjective);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	game->EnableCheckForEndGame(false);
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	game->ScriptGroupInitialize();
	// Must come before RegisterMissionTriggers, which already reads the spider fight's waypoint.
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	// Must come before the triggers, the spider cave call and the camera move below, which use the
	// ids it finds.
	ResolveObjectIds(game);
	LoadMissionActors(game);
	RegisterMissionTriggers(game);
	LockUnavailableTypes(game);
	RegisterBattleGearHints(game, BattleGearHints, sizeof BattleGearHints / sizeof BattleGearHints[0]);
	game->ObjectSetDestroyable(spiderCaveId, false);
	game->UnitEnableBattleGearType(Enum_BattleGearType(36), false);
	game->PlayerAddTechnique(3, Enum_TechniqueType(51));
	// The player holds the same technique as player 3, whose side joins his at the spider fight;
	// RevealSpiderFight then shows the hint for it.
	game->PlayerAddTechnique(0, Enum_TechniqueType(51));
	game->EnableAIArmageddon(ElfPlayer, true);
	// The elf player's and player 2's AI are kept from fighting, while player 4, who sends the
	// charges and the ambush, has fighting switched on.
	game->EnableAIFreeUnitDefense(ElfPlayer, false);
	game->EnableAIFighting(ElfPlayer, false);
	game->PlayerAddTechnique(ElfPlayer, Enum_TechniqueType(22));
	game->EnableAIFreeUnitDefense(2, false);
	game->EnableAIFighting(2, false);
	game->EnableAIArmageddon(ChargePlayer, false);
	game->EnableAIFighting(ChargePlayer, true);
	game->EnableSky();
	game->SetSkyTexture(1547, 1547);
	game->ResourceSetFood(0, 600);
	game->ResourceSetOre(0, 650);
	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	// The opening is not played from Setup; it waits for this timer to come back through Event.
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->EnableShroud(true);
	game->SetPlayerTechLevel(0, 2);
	game->GameCameraMoveToUnit(kingId);
	game->PlayerSetNameAsProfileName(0);
	game->PlayerSetName(ElfPlayer, Enum_InterfaceTextIDType(1122));
	game->PlayerOmitPlayerFromScoreReport(3);
	game->PlayerOmitPlayerFromScoreReport(2);
	// The charges and the ambush belong to player 4, but their score counts for the elf player.
	game->PlayerContributeScoreToAnotherPlayer(ChargePlayer, ElfPlayer);
}

// The meaning of p1 and p2 depends on the event: p1 is a timer, a unit, a building or, near a
// waypoint, the player, with the waypoint in p2.
void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		OnCountdownGameTimer(game, p1);
		break;
	case BSE_COUNTDOWN_SYSTEM_TIMER:
		OnCountdownSystemTimer(game, p1);
		break;
	case BSE_UNIT_KILLED:
		OnKingKilled(game);
		break;
	case BSE_UNIT_HEALTH_BELOW_PERCENTAGE:
		// p1 is one of the four watched archers, whose health has fallen below half; that archer
		// alone falls back.
		Move(game, p1, WpRetreat00);
		break;
	case BSE_BUILDING_KILLED:
		OnBuildingKilled(game, p1);
		break;
	case BSE_EVERYTHING_DEAD:
		PlayVictoryCinematic(game);
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		// Two waypoint triggers are registered, both for player 0. The third slasher's point is
		// tested by name, and the other can only be the spider fight.
		if (p1 == 0 && p2 == Waypoint(WpSlasher2))
			StartWorkersRetreat(game);
		else
			RevealSpiderFight(game);
		break;
	case BSE_NUM_UNITS_ON_SIDE:
		LaunchElfAmbush(game);
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	default:
		break;
	}
}

MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	// A failed read returns before any call is made on the game.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	// The table is not saved, so it is resolved again. Object ids are not looked up here, because
	// they came with the saved fields along with the building counts.
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
