// Dark-side mission 5: the king's four wraiths win over three troll clans, each surrendering
// when its den falls (the last also when its den drops below half health) and handed to the
// player; the wider boundary then opens the second phase, and the mission is won when both
// enemy bases have lost every building. A camp of Urselings guards a haven, four rangers lie in
// wait at their traps. Losing everything loses the mission.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_FixedString.h"
#include "L_String.h"

#include <cstdint>
#include <initializer_list>

namespace
{

constexpr int MissionType = 15;
constexpr unsigned int WraithActor = 1;
constexpr unsigned int ChiefActor = 36;
constexpr unsigned int NarratorActor = 22;
constexpr int PlayingMusic = 13;

constexpr unsigned int WraithCount = 4;
constexpr unsigned int ClanCount = 3;
constexpr unsigned int FirstClanPlayer = 3; // the clans are players 3, 4 and 5
constexpr unsigned int RangerCount = 4;
constexpr unsigned int UrselCount = 6;
constexpr unsigned int CampPlayer = 6;

constexpr unsigned int TypeChiefOfFirstClan = 28;
constexpr unsigned int TypeChiefOfOtherClans = 29;
constexpr unsigned int TypeRanger = 47;
constexpr unsigned int TypeWraith = 33;
constexpr unsigned int BattleGearTrap = 14;

enum TimerId : unsigned int
{
	TimerOpening = StartTimer,
	TimerSecondPhaseObjectives = 1,
	TimerDwarfParty = 2,
	TimerSecondPhaseLine = 3,
	TimerResume = 4,
	TimerHumansFight = 5,
	TimerDwarvesFight = 6,
	TimerTraining = 7,
	TimerType28Hint = 8,
	TimerType29Hint = 9,
	TimerHint680 = 10,
	TimerRestore = 11,
	TimerClanObjective0 = 12, // 12, 13, 14: one per clan
	TimerChief28Objective = 15,
	TimerChief29Objective = 16,
};

// The world's script waypoints, looked up one by one in this order (the assault point four
// times, into four slots).
enum WaypointSlot : unsigned int
{
	WpTrollChief0,
	WpRangerTrap0 = WpTrollChief0 + ClanCount,
	WpRangerTrigger0 = WpRangerTrap0 + RangerCount,
	WpDwarvenWarParty = WpRangerTrigger0 + 2,
	WpDwarvenWarPartyDest,
	WpRiderPatrol,
	WpRiderPatrol1,
	WpUrselingCamp = WpRiderPatrol1 + 6,
	WpAssaultSpawn,
	WpDwarvenAssault0,
	WpTrollHill0 = WpDwarvenAssault0 + 4,
	WaypointCount = WpTrollHill0 + ClanCount
};
const char* const WaypointNames[WaypointCount] = {"WP_TROLL_CHIEF_1", "WP_TROLL_CHIEF_2", "WP_TROLL_CHIEF_3",
	"WP_RANGER_TRAP_1", "WP_RANGER_TRAP_2", "WP_RANGER_TRAP_3", "WP_RANGER_TRAP_4", "WP_RANGER_TRIGGER_1",
	"WP_RANGER_TRIGGER_2", "WP_DWARVEN_WARPARTY", "WP_DWARVEN_WARPARTY_DEST", "WP_RIDER_PATROL", "WP_RIDER_PATROL_1",
	"WP_RIDER_PATROL_2", "WP_RIDER_PATROL_3", "WP_RIDER_PATROL_4", "WP_RIDER_PATROL_5", "WP_RIDER_PATROL_6",
	"WP_URSELING_CAMP", "WP_ASSAULT_SPAWN", "WP_DWARVEN_ASSAULT", "WP_DWARVEN_ASSAULT", "WP_DWARVEN_ASSAULT",
	"WP_DWARVEN_ASSAULT", "WP_TROLL_HILL_1", "WP_TROLL_HILL_2", "WP_TROLL_HILL_3"};
unsigned int waypointTable[WaypointCount];

// Camera waypoints and paths, built when the plug-in is loaded.
const L_FixedString<255> CameraStart("CINE_START");
const L_FixedString<255> PathUltimatum("CINE_INTRO_ULTIMATUM");
const L_FixedString<255> PathPanRight("CINE_VORRHUN_PAN_RIGHT");
const L_FixedString<255> PathPanLeft("CINE_VORRHUN_PAN_LEFT");
const L_FixedString<255> CameraTrollQuestion("CINE_FIXED_TROLL_QUESTION");
const L_FixedString<255> CameraOrders("CINE_FIXED_VORRHUN_ORDERS");
const L_FixedString<255> CameraOrders2("CINE_FIXED_VORRHUN_ORDERS_2");
const L_FixedString<255> PathTrollSweep("CINE_INTRO_TROLL_SWEEP");

const unsigned int DialogueActors[] = {WraithActor, ChiefActor, NarratorActor};

constexpr unsigned int ObjectiveClans = 681;
constexpr unsigned int ObjectiveBases = 993;
constexpr unsigned int ObjectiveHumanBase = 995;
constexpr unsigned int ObjectiveDwarfBase = 996;
constexpr unsigned int ObjectiveCamp = 683;
// The clans' hills, one child objective per clan, in clan order.
const unsigned int ClanObjectives[ClanCount] = {990, 1088, 1087};

// MissionState, in the order Save writes it (the block's copies, then the second copies).
CinematicSoundLevels cinematicSoundLevels;
uint8_t obj996Done;
uint8_t obj995Done;
uint8_t campCleared;
unsigned int wraithIds[WraithCount];
unsigned int trollChiefIds[ClanCount];
unsigned int trollDenIds[ClanCount];
unsigned int clansWon;
unsigned int surrenderLines[ClanCount] = {1025, 1030, 1035};
uint8_t chiefType28Hinted;
uint8_t chiefType29Hinted;
unsigned int trapRangerIds[RangerCount];
unsigned int dwarfParty;
unsigned int urselUnitIds[UrselCount];
unsigned int havenGuardSpare; // kept in the block, used by nothing
unsigned int naturesHaven;
unsigned int pendingObjective = ScriptIdNone;

// Not saved: the two camera boundaries are looked up again by Load.
unsigned int preTrollBoundary;
unsigned int postTrollBoundary;

unsigned int Waypoint(unsigned int slot)
{
	return waypointTable[slot];
}

unsigned int Vorrhun2()
{
	return wraithIds[1];
}

void LookUp(BattleScriptInterface* game, const char* name, unsigned int& id)
{
	game->GetObjectID(L_String(name), id);
}

void ResolveWaypointTable(BattleScriptInterface* game)
{
	for (unsigned int slot = 0; slot < WaypointCount; ++slot)
		game->GetMapWaypointID(L_String(WaypointNames[slot]), waypointTable[slot]);
}

void ResolveCameraBoundaries(BattleScriptInterface* game)
{
	game->GetCameraBoundaryID(L_String("PRE_TROLL"), preTrollBoundary);
	game->GetCameraBoundaryID(L_String("POST_TROLL"), postTrollBoundary);
}

// The six buildings whose resources Setup sets, in the order they are looked up; their ids are
// not kept.
enum ResourceBuilding : unsigned int
{
	Slaughterhouse,
	Smelter,
	HumanMill,
	HumanFoundry,
	DwarfMill,
	DwarfFoundry,
	ResourceBuildingCount
};
const char* const ResourceBuildingNames[ResourceBuildingCount] = {"PLAYER_SLAUGHTERHOUSE", "PLAYER_SMELTER",
	"HUMAN_MILL", "HUMAN_FOUNDRY", "DWARF_MILL", "DWARF_FOUNDRY"};
struct HeldResource
{
	ResourceBuilding building;
	float amount;
};
const HeldResource HeldResources[ResourceBuildingCount] = {{Smelter, 4250.0f}, {Slaughterhouse, 3500.0f},
	{HumanFoundry, 4500.0f}, {HumanMill, 5000.0f}, {DwarfFoundry, 4000.0f}, {DwarfMill, 4400.0f}};

void ResolveObjectIds(BattleScriptInterface* game, unsigned int (&resourceBuildings)[ResourceBuildingCount])
{
	obj996Done = 0;
	obj995Done = 0;
	campCleared = 0;
	surrenderLines[0] = 1025;
	surrenderLines[1] = 1030;
	surrenderLines[2] = 1035;
	for (unsigned int i = 0; i < WraithCount; ++i)
		game->GetObjectID(NumberedScriptName("VORRHUN_", i + 1), wraithIds[i]);
	LookUp(game, "TROLL_1_DEN_1", trollDenIds[0]);
	LookUp(game, "TROLL_2_DEN_1", trollDenIds[1]);
	LookUp(game, "TROLL_3_DEN_1", trollDenIds[2]);
	for (unsigned int i = 0; i < ResourceBuildingCount; ++i)
		LookUp(game, ResourceBuildingNames[i], resourceBuildings[i]);
	for (unsigned int i = 0; i < 3; ++i)
		game->GetObjectID(NumberedScriptName("URSEL_", i + 1), urselUnitIds[i]);
	for (unsigned int i = 0; i < 3; ++i)
		game->GetObjectID(NumberedScriptName("BEAR_", i + 1), urselUnitIds[3 + i]);
	LookUp(game, "NATURES_HAVEN", naturesHaven);
	ResolveCameraBoundaries(game);
}

void LoadMissionActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, sizeof DialogueActors / sizeof DialogueActors[0]);
}

// The types and techniques withheld; the evil building type 8 and three techniques come with
// the third surrender, so a restored game sets them from its count.
void ApplySwitches(BattleScriptInterface* game)
{
	for (unsigned int type : {25u, 34u, 32u, 1u, 36u, 30u, 35u, 15u, 12u, 14u, 16u, 11u})
		game->UnitSetTypeEnabled(type, false);
	game->UnitSetTypeEnabled(38, true);
	const bool secondPhase = clansWon == ClanCount;
	game->EnableBuildingTypeEvil(8, secondPhase);
	for (int technique : {54, 63, 65})
		game->EnableTechnique(Enum_TechniqueType(technique), secondPhase);
	for (int technique : {35, 38, 47, 50, 58, 57, 59, 19, 66, 43, 60, 61, 62})
		game->EnableTechnique(Enum_TechniqueType(technique), false);
}

void RegisterMissionTriggers(BattleScriptInterface* game)
{
	for (unsigned int clan = 0; clan < ClanCount; ++clan)
	{
		game->RegisterAllBuildingsDead(FirstClanPlayer + clan);
		game->RegisterBuildingHealthBelowPercentage(trollDenIds[clan], 50.0f);
	}
	game->RegisterAllBuildingsDead(2);
	game->RegisterAllBuildingsDead(1);
	game->RegisterEverythingDead(0);
	for (unsigned int n = 0; n < RangerCount; ++n)
		game->RegisterPlayerNearWaypoint(0, Waypoint(WpRangerTrap0 + n), 7);
	game->RegisterPlayerNearWaypoint(0, Waypoint(WpUrselingCamp), 10);
	game->RegisterTechniqueLearned(0, 65);
	game->RegisterTechniqueLearned(0, 68);
}

void SetUpEnemyBase(BattleScriptInterface* game, unsigned int player, unsigned int techLevel,
	std::initializer_list<unsigned int> limitedBuildings, std::initializer_list<unsigned int> untrainedUnits,
	const AIProfile& profile)
{
	game->SetPlayerTechLevel(player, techLevel);
	game->ResourceSetFood(player, 500);
	game->ResourceSetOre(player, 250);
	for (unsigned int building : limitedBuildings)
		game->LimitAIBuildings(player, building, 0);
	for (unsigned int unit : untrainedUnits)
		game->EnableAIUnitTraining(player, unit, false);
	game->EnableAIFighting(player, false);
	game->EnableAIExpansion(player, false);
	ApplyAIProfile(game, player, profile);
}

// A share of a line's length, waited in real time: one rounding from the unsigned milliseconds.
void WaitPartOfLine(BattleScriptInterface* game, unsigned int lengthMs, unsigned int percent)
{
	game->WaitSystemTime(float(double(lengthMs) * percent / 100000));
}

// A line spoken over the cinematic with its gestures at half its length.
struct Gesture
{
	unsigned int unit;
	unsigned int animation;
};
void LineWithGestures(BattleScriptInterface* game, unsigned int actor, unsigned int line,
	std::initializer_list<Gesture> gestures)
{
	const unsigned int length = game->DialoguePlayLine(actor, line, false, 2000, ScriptIdNone, -1, -1, true);
	WaitPartOfLine(game, length, 50);
	for (const Gesture& gesture : gestures)
		game->UnitPlayAnimationOnce(gesture.unit, gesture.animation, 0);
	WaitPartOfLine(game, length, 50);
}

void PlayOpeningCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(82);
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();
	game->CameraEnable();
	game->CameraMoveToCamWaypoint(CameraStart, 0.0f, true, true);
	game->CinematicBegin(1.0f, true);
	game->CameraFollowPath(PathUltimatum);

	// The ultimatum: the second wraith speaks, the others gesture with him.
	const unsigned int speaker = Vorrhun2();
	ShowLeftPortrait(game, WraithActor, speaker, 500, 1000);
	LineWithGestures(game, WraithActor, 1000, {{speaker, 95}});
	game->CameraFollowPath(PathPanRight);
	LineWithGestures(game, WraithActor, 1010, {{speaker, 99}, {wraithIds[0], 23}});
	game->CameraFollowPath(PathPanLeft);
	LineWithGestures(game, WraithActor, 1020, {{speaker, 7}, {wraithIds[2], 6}});
	LineWithGestures(game, WraithActor, 1030, {{speaker, 22}, {wraithIds[3], 66}});

	// The first chief answers for the clans, and the chiefs go to their dens.
	game->CameraMoveToCamWaypoint(CameraTrollQuestion, 1.0f, true, true);
	ShowRightPortrait(game, ChiefActor, trollChiefIds[0], 500, 1000);
	const unsigned int chiefGestures[ClanCount] = {6, 66, 7};
	for (unsigned int i = 0; i < ClanCount; ++i)
	{
		const unsigned int animation = chiefGestures[i];
		LineWithGestures(game, ChiefActor, 1000 + 10 * i,
			{{trollChiefIds[0], animation}, {trollChiefIds[1], animation}, {trollChiefIds[2], animation}});
	}
	game->CameraFollowPath(PathTrollSweep);
	for (unsigned int clan = 0; clan < ClanCount; ++clan)
		game->UnitMoveToBuilding(trollChiefIds[clan], trollDenIds[clan], true, false, true);

	// The wraith's orders.
	game->CameraMoveToCamWaypoint(CameraOrders, 2.0f, true, true);
	game->UnitMoveWaypoint(speaker, Waypoint(WpTrollChief0), true, false, false, true);
	game->SoundPlaySpeechFXEvent(Enum_SpeechFXEventTypeType(3), Enum_UnitType(TypeWraith), true, -1.0f);
	LineWithGestures(game, WraithActor, 1040, {{speaker, 95}});
	game->CameraMoveToCamWaypoint(CameraOrders2, 0.0f, true, true);
	LineWithGestures(game, WraithActor, 1050, {{speaker, 99}});
	LineWithGestures(game, WraithActor, 1060, {{speaker, 23}});
	HideLeftPortrait(game, 1000, 1000);
	HideRightPortrait(game, 1000, 1000);
	game->CinematicEnd(1.0f);
}

void SetClansNeutral(BattleScriptInterface* game, bool neutral)
{
	for (unsigned int clan = FirstClanPlayer; clan < FirstClanPlayer + ClanCount; ++clan)
	{
		if (neutral)
		{
			game->SetPlayerNeutralOn(clan, 0);
			game->SetPlayerNeutralOn(0, clan);
		}
		else
		{
			game->SetPlayerNeutralOff(clan, 0);
			game->SetPlayerNeutralOff(0, clan);
		}
	}
}

void PlayOpening(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	SetClansNeutral(game, true);
	for (unsigned int clan = 0; clan < ClanCount; ++clan)
	{
		const unsigned int type = clan == 0 ? TypeChiefOfFirstClan : TypeChiefOfOtherClans;
		game->UnitCreate(type, FirstClanPlayer + clan, trollChiefIds[clan], Waypoint(WpTrollChief0 + clan), true);
		game->UnitFaceUnit(trollChiefIds[clan], Vorrhun2(), true);
	}
	PlayOpeningCinematic(game);
	for (unsigned int wraith : wraithIds)
		game->UnitStandGround(wraith, false, false);
	for (unsigned int clan = 0; clan < ClanCount; ++clan)
	{
		game->UnitSetWaypoint(trollChiefIds[clan], Waypoint(WpTrollHill0 + clan), false);
		game->RegisterUnitIdle(trollChiefIds[clan]);
	}
	SetClansNeutral(game, false);
	game->GameCameraMoveToUnit(Vorrhun2());
	game->CinematicFadeInAfterCinematic(1.0f);

	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveClans), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveClans), Enum_InterfaceTextIDType(682));
	for (unsigned int clan = 0; clan < ClanCount; ++clan)
	{
		const Enum_InterfaceTextIDType child = Enum_InterfaceTextIDType(ClanObjectives[clan]);
		game->AddNewChildObjective(Enum_InterfaceTextIDType(ObjectiveClans), child, false);
		game->SetObjectiveType(child, Enum_PointOfInterestType(0));
		game->SetObjectiveWaypoint(child, Waypoint(WpTrollHill0 + clan));
	}
	game->AddNewChildObjective(Enum_InterfaceTextIDType(ObjectiveClans), Enum_InterfaceTextIDType(991), false);
	game->AddNewChildObjective(Enum_InterfaceTextIDType(ObjectiveClans), Enum_InterfaceTextIDType(992), false);
	pendingObjective = ObjectiveClans;
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);

	for (unsigned int n = 0; n < RangerCount; ++n)
	{
		game->UnitCreate(TypeRanger, 1, trapRangerIds[n], Waypoint(WpRangerTrap0 + n), true);
		game->UnitBattleGearGiveBattleGear(trapRangerIds[n], Enum_BattleGearType(BattleGearTrap));
		game->UnitBattleGearActivate(trapRangerIds[n], Enum_BattleGearType(BattleGearTrap), false);
		game->UnitStandGround(trapRangerIds[n], true, true);
	}
	for (unsigned int unit : urselUnitIds)
		game->UnitGuardBuilding(unit, naturesHaven, true, false);
}

// The second phase: both bases' objectives, highlighted.
void AddBaseObjectives(BattleScriptInterface* game)
{
	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveBases), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveBases), Enum_InterfaceTextIDType(994));
	game->AddNewChildObjective(Enum_InterfaceTextIDType(ObjectiveBases), Enum_InterfaceTextIDType(ObjectiveHumanBase), false);
	game->SetObjectiveWaypoint(Enum_InterfaceTextIDType(ObjectiveHumanBase), Waypoint(WpRiderPatrol));
	game->AddNewChildObjective(Enum_InterfaceTextIDType(ObjectiveBases), Enum_InterfaceTextIDType(ObjectiveDwarfBase), false);
	game->SetObjectiveWaypoint(Enum_InterfaceTextIDType(ObjectiveDwarfBase), Waypoint(WpDwarvenWarParty));
	game->SetCurrentHighlightedObjective(Enum_InterfaceTextIDType(ObjectiveBases));
	game->PopObjectivesScreen();
	game->RegisterCountdownGameTimer(TimerHint680, 3.0f);
}

void SendDwarfParty(BattleScriptInterface* game)
{
	game->CreateAssaultWarParty(2, dwarfParty);
	// No party to be had: nothing to fill or send.
	if (dwarfParty == ScriptIdNone)
		return;
	for (unsigned int type : {8u, 9u})
	{
		for (int i = 0; i < 5; ++i)
		{
			unsigned int unit = ScriptIdNone;
			game->UnitCreate(type, 2, unit, Waypoint(WpDwarvenWarParty), true);
			game->AddUnitToWarParty(2, dwarfParty, unit);
		}
	}
	game->DeployWarPartyToWayPoint(2, dwarfParty, Waypoint(WpDwarvenWarPartyDest));
}

void OnCountdownGameTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	case TimerOpening:
		PlayOpening(game);
		break;
	case TimerSecondPhaseObjectives:
		AddBaseObjectives(game);
		break;
	case TimerDwarfParty:
		SendDwarfParty(game);
		break;
	case TimerSecondPhaseLine:
	{
		unsigned int wraiths = 0;
		game->UnitGetNumUnitsOfType(Enum_UnitType(TypeWraith), 0, wraiths);
		if (wraiths > 0)
			game->DialoguePlayLine(WraithActor, 1070, false, 1000, ScriptIdNone, -1, -1, true);
		else
			game->DialoguePlayLine(NarratorActor, 1000, false, 1000, ScriptIdNone, -1, -1, true);
		break;
	}
	case TimerResume:
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	case TimerHumansFight:
		game->EnableAIFighting(1, true);
		break;
	case TimerDwarvesFight:
		game->EnableAIFighting(2, true);
		break;
	case TimerTraining:
		game->EnableAITraining(2, true);
		game->EnableAITraining(1, true);
		break;
	case TimerType28Hint:
		game->AddNewUnitHint(Enum_UnitType(TypeChiefOfFirstClan));
		break;
	case TimerType29Hint:
		game->AddNewUnitHint(Enum_UnitType(TypeChiefOfOtherClans));
		break;
	case TimerHint680:
		game->AddHintText(Enum_InterfaceTextIDType(680));
		break;
	case TimerRestore:
		RestartMissionMusic(game, PlayingMusic);
		break;
	case TimerClanObjective0:
	case TimerClanObjective0 + 1:
	case TimerClanObjective0 + 2:
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ClanObjectives[timer - TimerClanObjective0]));
		break;
	case TimerChief28Objective:
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(991));
		game->RegisterCountdownGameTimer(TimerType28Hint, 15.0f);
		break;
	case TimerChief29Objective:
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(992));
		game->RegisterCountdownGameTimer(TimerType29Hint, 15.0f);
		break;
	default:
		break;
	}
}

// The first living chief of a type in player 0's hands brings its objective and hint.
void CheckChiefJoined(BattleScriptInterface* game, unsigned int type, uint8_t& hinted, unsigned int timer,
	unsigned int lengthMs)
{
	if (hinted)
		return;
	unsigned int chiefs = 0;
	game->UnitGetNumUnitsOfType(Enum_UnitType(type), 0, chiefs);
	if (chiefs == 0)
		return;
	hinted = 1;
	game->RegisterCountdownGameTimer(timer, float(double(lengthMs) * 0.001 + 1.1));
}

// Clan player (3, 4 or 5) surrenders after its chief's line of the given length: its chief comes
// out and the clan is the player's.
void Surrender(BattleScriptInterface* game, unsigned int player, unsigned int lengthMs)
{
	const unsigned int clan = player - FirstClanPlayer;
	game->RegisterCountdownGameTimer(TimerClanObjective0 + clan, float(double(lengthMs) * 0.001 + 1.0));
	++clansWon;
	game->UnitHide(trollChiefIds[clan], false, false);
	game->ConvertPlayer(player, 0);
	CheckChiefJoined(game, TypeChiefOfFirstClan, chiefType28Hinted, TimerChief28Objective, lengthMs);
	CheckChiefJoined(game, TypeChiefOfOtherClans, chiefType29Hinted, TimerChief29Objective, lengthMs);
}

bool IsClanPlayer(unsigned int player)
{
	return player >= FirstClanPlayer && player < FirstClanPlayer + ClanCount;
}

// The chief's line for the next surrender; callers make sure fewer than three clans have won.
unsigned int PlaySurrenderLine(BattleScriptInterface* game)
{
	return game->DialoguePlayLine(ChiefActor, surrenderLines[clansWon], false, 2000, ScriptIdNone, -1, -1, true);
}

void PlayClosingCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicAddToPlaylist(81);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	game->CinematicBegin(1.0f, true);
	game->UnitCelebrateVictoryAll(0);
	game->DialoguePlayLine(NarratorActor, 1080, true, 2000, ScriptIdNone, -1, -1, true);
	game->WaitGameTime(1.5f);
	game->CinematicEnd(1.0f);
}

void OnAllBuildingsDead(BattleScriptInterface* game, unsigned int player)
{
	if (IsClanPlayer(player) && clansWon < ClanCount)
		Surrender(game, player, PlaySurrenderLine(game));
	else if (player == 2)
	{
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveDwarfBase));
		obj996Done = 1;
	}
	else if (player == 1)
	{
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveHumanBase));
		obj995Done = 1;
	}
	// Every such event looks for the victory: a clan that surrendered by half health empties
	// its player at once, so its event comes after the third surrender.
	if (obj996Done && obj995Done && clansWon == ClanCount && TakeMissionEnding())
	{
		game->CinematicFadeOutBeforeCinematic(1.0f);
		PlayClosingCinematic(game);
		game->CinematicEndGame(true);
	}
}

// The last clan also surrenders when its den drops below half health. The clan is the den's
// owner as the game reports it; an owner that is no clan surrenders nothing.
void OnDenBelowHalf(BattleScriptInterface* game, unsigned int den)
{
	if (clansWon != ClanCount - 1)
		return;
	const unsigned int owner = game->BuildingGetPlayerID(den);
	if (!IsClanPlayer(owner))
		return;
	Surrender(game, owner, PlaySurrenderLine(game));
	if (clansWon != ClanCount)
		return;
	game->SetActiveCameraBoundary(postTrollBoundary);
	game->EnableBuildingTypeEvil(8, true);
	for (int technique : {54, 63, 65})
		game->EnableTechnique(Enum_TechniqueType(technique), true);
	game->RegisterCountdownGameTimer(TimerSecondPhaseObjectives, 5.0f);
	game->RegisterCountdownGameTimer(TimerDwarfParty, 10.0f);
	game->RegisterCountdownGameTimer(TimerHumansFight, 30.0f);
	game->RegisterCountdownGameTimer(TimerDwarvesFight, 140.0f);
	game->RegisterCountdownGameTimer(TimerSecondPhaseLine, 7.0f);
}

// The trap ranger an event names; RangerCount when none.
unsigned int RangerOf(unsigned int unit)
{
	unsigned int n = 0;
	while (n < RangerCount && trapRangerIds[n] != unit)
		++n;
	return n;
}

void OnUnitIdle(BattleScriptInterface* game, unsigned int unit)
{
	// A ranger back from a chase lies in wait at its trap again, unless it has died.
	if (const unsigned int n = RangerOf(unit); n < RangerCount)
	{
		if (!game->UnitIsUnitAlive(unit))
			return;
		game->UnitMoveWaypoint(unit, Waypoint(WpRangerTrap0 + n), true, false, false, false);
		game->UnitBattleGearActivate(unit, Enum_BattleGearType(BattleGearTrap), true);
		game->UnitStandGround(unit, true, true);
		game->RegisterPlayerNearWaypoint(0, Waypoint(WpRangerTrap0 + n), 7);
		return;
	}
	// A chief on its hill hides in its den.
	for (unsigned int chief : trollChiefIds)
	{
		if (chief == unit)
		{
			game->UnitFaceWaypoint(unit, Waypoint(WpTrollChief0), false);
			game->UnitHide(unit, true, true);
			return;
		}
	}
}

void OnPlayerNearWaypoint(BattleScriptInterface* game, unsigned int waypoint)
{
	if (waypoint == Waypoint(WpUrselingCamp))
	{
		game->RegisterEverythingDead(CampPlayer);
		game->EnableAIFighting(CampPlayer, true);
		game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveCamp), true);
		return;
	}
	for (unsigned int n = 0; n < RangerCount; ++n)
	{
		if (waypoint == Waypoint(WpRangerTrap0 + n))
		{
			game->UnitAttackPlayerUnit(trapRangerIds[n], 0, false);
			game->RegisterUnitIdle(trapRangerIds[n]);
			return;
		}
	}
}

void OnEverythingDead(BattleScriptInterface* game, unsigned int player)
{
	// The camp is cleared once (a repeated report adds no power); the first ending is the only one.
	if (player == CampPlayer)
	{
		if (campCleared)
			return;
		campCleared = 1;
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveCamp));
		game->ResourceAddPower(0, 2);
	}
	else if (player == 0 && TakeMissionEnding())
	{
		game->EnableSaveLoad(false);
		game->WaitGameTime(1.0f);
		const unsigned int line = clansWon >= ClanCount ? 1020 : 1010;
		game->DialoguePlayLine(NarratorActor, line, true, 1000, ScriptIdNone, -1, -1, true);
		game->EndGame(false);
		game->EnableSaveLoad(true);
	}
}

// The block of 64 bytes holds the clans' state once, then the same fields follow one by one, so
// a Load ends with the second copies; the wraith ids and the first ranger's come only in the
// block.
void SaveOrLoadFields(auto& block)
{
	block.Array(cinematicSoundLevels.level);
	block.Value(obj996Done);
	block.Value(obj995Done);
	block.Value(campCleared);

	// The clans' state, in the block and again after it.
	auto clanFields = [&block]
	{
		block.Array(trollChiefIds);
		block.Array(trollDenIds);
		block.Value(clansWon);
		block.Array(surrenderLines);
		block.Value(chiefType28Hinted);
		block.Value(chiefType29Hinted);
	};
	block.Array(wraithIds);
	clanFields();
	uint8_t zeroBytes[2] = {0, 0}; // written as zeros, read and dropped
	block.Array(zeroBytes);
	block.Value(trapRangerIds[0]);

	clanFields();
	block.Array(trapRangerIds);
	block.Value(dwarfParty);
	block.Array(urselUnitIds);
	block.Value(havenGuardSpare);
	block.Value(naturesHaven);
	block.Value(pendingObjective);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	game->EnableCheckForEndGame(false);
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	ResolveWaypointTable(game);
	unsigned int resourceBuildings[ResourceBuildingCount] = {};
	ResolveObjectIds(game, resourceBuildings);
	LoadMissionActors(game);
	ApplySwitches(game);
	RegisterMissionTriggers(game);
	game->SetActiveCameraBoundary(preTrollBoundary);
	game->SetPlayerTechLevel(0, 4);
	game->ResourceSetFood(0, 350);
	game->ResourceSetOre(0, 350);
	for (const HeldResource& held : HeldResources)
		game->BuildingSetContainedResource(resourceBuildings[held.building], held.amount);
	for (unsigned int clan = FirstClanPlayer; clan < FirstClanPlayer + ClanCount; ++clan)
		game->EnableAIFreeUnitDefense(clan, false);
	game->EnableAIFighting(CampPlayer, false);
	game->EnableAIFreeUnitDefense(CampPlayer, false);
	game->EnableAIBattleGearUsage(CampPlayer, false);
	SetUpEnemyBase(game, 1, 2, {22, 17, 19}, {37, 38}, {0, 0.9f, 0.8f, 0.9f, 0.4f, true});
	SetUpEnemyBase(game, 2, 3, {16, 19, 34, 17}, {37, 39}, {1, 0.2f, 0.7f, 0.5f, 0.2f, true});
	game->EnableSky();
	game->SetSkyTexture(2498, 2499);
	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->EnableShroud(true);
	game->PlayerSetNameAsProfileName(0);
	game->PlayerSetName(3, Enum_InterfaceTextIDType(1129));
	game->PlayerSetName(1, Enum_InterfaceTextIDType(1130));
	game->PlayerSetName(2, Enum_InterfaceTextIDType(1131));
	game->PlayerOmitPlayerFromScoreReport(CampPlayer);
	game->PlayerContributeScoreToAnotherPlayer(4, 3);
	game->PlayerContributeScoreToAnotherPlayer(5, 3);
}

void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		OnCountdownGameTimer(game, p1);
		break;
	case BSE_UNIT_IDLE:
		OnUnitIdle(game, p1);
		break;
	case BSE_BUILDING_HEALTH_BELOW_PERCENTAGE:
		OnDenBelowHalf(game, p1);
		break;
	case BSE_ALL_BUILDINGS_DEAD:
		OnAllBuildingsDead(game, p1);
		break;
	case BSE_EVERYTHING_DEAD:
		OnEverythingDead(game, p1);
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		OnPlayerNearWaypoint(game, p2);
		break;
	case BSE_TECHNIQUE_LEARNED:
		if (p1 == 65 || p1 == 68)
			game->AddNewUpgradeHint(Enum_TechniqueType(p1));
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
	ResolveWaypointTable(game);
	LoadMissionActors(game);
	ApplySwitches(game);
	ResolveCameraBoundaries(game);
	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
