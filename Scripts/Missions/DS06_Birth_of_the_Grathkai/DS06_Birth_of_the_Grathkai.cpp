// Dark-side mission 6: the wizard kills the six wild men, takes the warpost, raises ghosts and
// has them and bearers carried to the six mud pits, where each ghost and bearer pair becomes a
// newborn Grathkai after a short ritual. The first grown Grathkai opens the assault on the elven
// and human bases; the first of them wiped out wakes the Thornels. Razing both bases wins; the
// wizard's death, or the ghosts running out before any newborn has grown, loses.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_FixedString.h"
#include "L_Random.h"
#include "L_String.h"
#include "L_Vector.h"
#include "PlatformTime.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace
{

// Setup and Load both hand this to DeclareCampaignMission, so a restored game is declared with the
// same number as a fresh one.
constexpr int MissionType = 16;
// The track for ordinary play. The intro queues it behind its own track, and the resume and
// restore timers pass it on, so a change here reaches all three places.
constexpr int PlayingMusic = 12;

constexpr unsigned int WizardActor = 35;
constexpr unsigned int NarratorActor = 22;

// HumanPlayer (0) is the side the person at the keyboard plays; HumansPlayer (2) is the human base
// he must raze. The two names differ by one letter and the compiler accepts either, so check which
// is meant in each call.
enum Player : unsigned int
{
	HumanPlayer = 0,
	ElvesPlayer = 1,
	HumansPlayer = 2,
	WildMenPlayer = 3,
	PitPlayer = 4, // the delivered units and the newborns
	RaiderPlayer = 5,
	MonolithGuardPlayer = 6,
	ThornelPlayer = 7,
};

// These numbers come back as p1 of the countdown event and are sorted out in OnCountdownGameTimer.
// A number without a case of its own falls through to OnRitualTimer, which acts on 100 to 111
// only, so new timers must stay out of that range.
enum TimerId : unsigned int
{
	TimerOpening = StartTimer,
	TimerRaiseGhost = 1,
	TimerPitAssault = 3,
	TimerCowardAssault = 4,
	TimerMonolithGuard = 6,
	TimerResume = 7,
	TimerUpgradeHint = 8,
	TimerAnnounceGhosts = 9,
	TimerAmbushHint = 10,
	TimerHumansFight = 11,
	TimerElvesFight = 12,
	TimerBirthHint = 13,
	TimerGrathkaiHint = 14,
	TimerBattleGearHint = 15,
	TimerWarpostHint = 16,
	TimerPitIntakes = 17,
	// The four waves must keep consecutive numbers in this order: the wave's index is the timer
	// less TimerAmbushWave1, so 21 - 18 = 3 is the last wave.
	TimerAmbushWave1 = 18,
	TimerAmbushWave2 = 19,
	TimerAmbushWave3 = 20,
	TimerAmbushWave4 = 21,
	TimerRestore = 22,
};

// The ritual's timers share the steps' numbering. Numbered by the unit they belong to, some unit
// would share its number with a step or with another unit's (no mapping of every id can avoid
// 23 numbers), so each is numbered by its pit and its unit's role there, in a range no step
// uses: two numbers a pit, the ghost's and the bearer's.
enum class PitRole : unsigned int
{
	// The order counts: the value 0 or 1 is added into the timer number and recovered from it by
	// the remainder of a division by 2.
	Ghost,
	Bearer,
};
constexpr unsigned int FirstRitualTimer = 100;

// Pit 2's bearer gets 100 + 2 * 2 + 1 = 105, and OnRitualTimer turns it back: 5 / 2 = 2 is the
// pit, 5 % 2 = 1 the bearer. Six pits use 100 to 111, so RitualTimer(PitCount, Ghost) = 112 is the
// first number past the range.
unsigned int RitualTimer(unsigned int pit, PitRole role)
{
	return FirstRitualTimer + 2 * pit + unsigned(role);
}

enum UnitType : unsigned int
{
	TypeBearer = 22,
	TypeAssassin = 25,
	TypeNewborn = 34,
	TypeWizard = 36,
	TypeWildMan = 10,
	TypeAmbusher = 47,
	TypeGhost = 73,
	TypePitRaider = 3,
	TypeCowardRaider = 2,
	TypeGuardRider = 48,
	TypeGuardSoldier = 7,
};

// Each value is both the objective's handle and an interface text id, since Text only casts it.
// The descriptions are separate text ids given where the objective is added, such as 802 for 801.
enum Objective : unsigned int
{
	ObjectiveWildMen = 801,
	ObjectiveWarpost = 999,
	ObjectiveGhosts = 1001,
	ObjectiveGhostDelivered = 1003,
	ObjectiveBearerDelivered = 1004,
	ObjectiveGrathkaiGrown = 1005,
	ObjectiveBases = 1006,
	ObjectiveElvenBase = 1008,
	ObjectiveHumanBase = 1009,
	ObjectiveWizard = 1140,
};

constexpr unsigned int WildManCount = 6;
// Six pits also means six ghosts to raise and six births for the final reward. The waypoint slots
// and the saved layout are built on this number too: another value trips the static_assert below
// and makes existing saves fail the check in SaveOrLoadFields.
constexpr unsigned int PitCount = 6;
constexpr unsigned int AmbushCount = 4;
constexpr unsigned int ThornelCount = 6;
constexpr unsigned int AssassinCount = 4;

// The world's script waypoints, one slot each, in the order they are looked up.
enum WaypointSlot : unsigned int
{
	// Where there is a run of like waypoints, only its first slot has a name and the rest are
	// reached by adding an index. The next name therefore has to skip the whole run: the assassins
	// take slots 1 to 4, so the wild men's spawns begin at 5.
	WpIntroVelmont,
	WpAssassin1,
	WpWildManSpawn1 = WpAssassin1 + AssassinCount,
	WpWosmar = WpWildManSpawn1 + WildManCount,
	WpAmbush1,
	WpWarpostCheck = WpAmbush1 + AmbushCount,
	WpGhostRise1,
	WpGhostRise2,
	WpMudPit,
	WpPit0, // "WP_MUD_PIT_0" to "_5": bearers and newborns; "_6" to "_11": ghosts
	WpOrcCowards = WpPit0 + 2 * PitCount,
	WpOrcCowardsDest,
	WpVelmontCowards,
	WpHumanBase,
	WpElvishBase,
	WpAssaultSpawn,
	WaypointCount
};
// Checks the total of the slots: 1 + 4 + 6 + 1 + 4 + 1 + 2 + 1 + 12 + 6 = 38. It doesn't check the
// names, so the table below must be kept in step by hand.
static_assert(WaypointCount == 38);
// The position in this array is the slot number. Too many names fail to compile, but a missing one
// only leaves a null pointer at the end, and two names swapped go unnoticed until something
// appears in the wrong place.
const char* const WaypointNames[WaypointCount] = {"WP_INTRO_VELMONT", "WP_INTRO_SARRANI_ASSASSIN_1",
	"WP_INTRO_SARRANI_ASSASSIN_2", "WP_INTRO_SARRANI_ASSASSIN_3", "WP_INTRO_SARRANI_ASSASSIN_4", "WP_WOSMAR_SPAWN_1",
	"WP_WOSMAR_SPAWN_2", "WP_WOSMAR_SPAWN_3", "WP_WOSMAR_SPAWN_4", "WP_WOSMAR_SPAWN_5", "WP_WOSMAR_SPAWN_6", "WP_WOSMAR",
	"WP_AMBUSH_GROUP_1", "WP_AMBUSH_GROUP_2", "WP_AMBUSH_GROUP_3", "WP_AMBUSH_GROUP_4", "WP_WARPOST_CHECK",
	"WP_WOSMAR_GHOST_1", "WP_WOSMAR_GHOST_2", "WP_MUD_PIT", "WP_MUD_PIT_0", "WP_MUD_PIT_1", "WP_MUD_PIT_2",
	"WP_MUD_PIT_3", "WP_MUD_PIT_4", "WP_MUD_PIT_5", "WP_MUD_PIT_6", "WP_MUD_PIT_7", "WP_MUD_PIT_8", "WP_MUD_PIT_9",
	"WP_MUD_PIT_10", "WP_MUD_PIT_11", "WP_ORC_COWARDS", "WP_ORC_COWARDS_DEST", "WP_VELMONT_COWARDS", "WP_HUMAN_BASE",
	"WP_ELVISH_BASE", "WP_ASSAULT_SPAWN"};
// Not part of the saved block. Setup and Load both fill it before anything asks for a waypoint.
unsigned int waypointTable[WaypointCount];

const unsigned int DialogueActors[] = {WizardActor, NarratorActor};
const unsigned int BattleGearHintTypes[] = {30, 47, 18};

const L_FixedString<255> CameraIntro1("CAM_FIXED_VELMONT_INTRO_1");
const L_FixedString<255> CameraIntro2("CAM_FIXED_VELMONT_INTRO_2");
const L_FixedString<255> CameraVelmont3("CAM_FIXED_VELMONT_3");
const L_FixedString<255> CameraVelmont4("CAM_FIXED_VELMONT_4");
const L_FixedString<255> CameraBarrows("CAM_BARROWS");
const L_FixedString<255> CameraThornelWide("CINE_FIXED_THORNEL_WIDE");
const L_FixedString<255> CameraThornelZoom("CINE_FIXED_THORNEL_ZOOM");

// Seeded in Setup from the tick count; not saved, so a restored game draws afresh.
L_Random missionRandom;

// MissionState, in the order Save writes it. All of it is zero when the plug-in is loaded.
CinematicSoundLevels cinematicSoundLevels;
// ScriptIdNone here means that the wizard has died, and Event then drops whatever comes in. Until
// the opening creates him it is plain zero, and the opening's own timer gets through Event only
// because zero is not the none value.
unsigned int wizardId;
unsigned int wildManIds[WildManCount];
// Besides counting the deaths, it decides in LockUnavailableTypes whether battle gear 18 is open,
// so it must hold its starting six before that runs in a new game.
unsigned int wildMenLeft;
unsigned int ghostsRaised;
unsigned int newborn[PitCount];
// A slot holding ScriptIdNone is a pit that wants a ghost. The same goes for the bearers' slots,
// and TakeIntoPit looks for exactly that value, so zero would count as filled.
unsigned int pitGhost[PitCount];
unsigned int pitBearer[PitCount];
// Set once the delivered unit has come to rest at its place. A pit's ritual starts when this and
// the bearer's flag are both set; a death before the birth clears the dead unit's flag.
uint8_t pitGhostIdle[PitCount];
uint8_t pitBearerIdle[PitCount];
unsigned int ghostsDelivered; // pits holding a ghost
unsigned int bearersDelivered; // pits holding a bearer
uint8_t firstBirth;
// The two step flags belong to the pit, not to a unit: the ghost's timer and the bearer's timer
// both read and advance them.
uint8_t ritualStepOne[PitCount];
uint8_t ritualStepTwo[PitCount];
unsigned int newbornEffect[PitCount];
unsigned int ghostActorId;
uint8_t elvesRazed;
uint8_t humansRazed;
uint8_t reservedByte; // always 0
// Set when the first newborn has grown. From then on the two raider assaults are no longer
// launched, running out of ghosts no longer loses, and the base objectives exist to be marked.
uint8_t grathkaiPhase;
unsigned int assaultParties[2]; // the pit assault, the coward assault
unsigned int ambushWaveParties[AmbushCount];
unsigned int ambusherIds[AmbushCount];
uint8_t firstAmbushSprung;
unsigned int cowardGroup;
unsigned int cowardBearer1Id;
unsigned int cowardBearer2Id;
unsigned int evilKeepId;
unsigned int goblinHovelId;
unsigned int shadowLairId;
unsigned int soulfireMonolithId;
unsigned int monolithGuardParty;
unsigned int thornelIds[ThornelCount];
uint8_t thornelsAwake;
unsigned int grathkaiMatured;
unsigned int preBoundary;
unsigned int postBoundary;
// The objective that TimerResume hands to ResumeAfterCinematic. Set it before the timer can run
// out, as the opening and the later phases do.
unsigned int pendingObjective;

unsigned int Waypoint(unsigned int slot)
{
	return waypointTable[slot];
}
// The first six of the twelve pit slots: pit 2 is slot 22, "WP_MUD_PIT_2". Its ghost stands six
// slots further on, in slot 28, "WP_MUD_PIT_8".
unsigned int PitPoint(unsigned int pit)
{
	return Waypoint(WpPit0 + pit);
}
unsigned int GhostPitPoint(unsigned int pit)
{
	return Waypoint(WpPit0 + PitCount + pit);
}

Enum_InterfaceTextIDType Text(unsigned int text)
{
	return Enum_InterfaceTextIDType(text);
}

// The new unit's id is written through the reference, so passing a field of the saved state keeps
// track of the unit, while a local forgets it when the function returns.
void Create(BattleScriptInterface* game, unsigned int type, unsigned int player, unsigned int& id, unsigned int waypoint,
	bool flag)
{
	game->UnitCreate(type, player, id, waypoint, flag);
}

void Animate(BattleScriptInterface* game, unsigned int unit, unsigned int animation)
{
	game->UnitPlayAnimationOnce(unit, animation, -1);
}

void FadeOut(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
}

void FadeIn(BattleScriptInterface* game)
{
	game->CinematicFadeInAfterCinematic(1.0f);
}

void Timer(BattleScriptInterface* game, unsigned int timer, float seconds)
{
	game->RegisterCountdownGameTimer(timer, seconds);
}

void CameraTo(BattleScriptInterface* game, const L_String& camera, float seconds)
{
	game->CameraMoveToCamWaypoint(camera, seconds, true, true);
}

void ShowWizard(BattleScriptInterface* game)
{
	ShowLeftPortrait(game, WizardActor, wizardId, 500, 1000);
}

void HideWizard(BattleScriptInterface* game)
{
	HideLeftPortrait(game, 1000, 1000);
}

// A whole line of the wizard, not followed by a wait of its own.
void WholeLine(BattleScriptInterface* game, unsigned int line)
{
	// The true after the line number is the one difference from TimedLine, which passes false
	// there and so gets control back while the wizard is still talking.
	game->DialoguePlayLine(WizardActor, line, true, 2000, ScriptIdNone, -1, -1, true);
}

// A line not waited for; its length in milliseconds times the waits that follow it.
unsigned int TimedLine(BattleScriptInterface* game, unsigned int line)
{
	return game->DialoguePlayLine(WizardActor, line, false, 2000, ScriptIdNone, -1, -1, true);
}

// The given per cent of a line of that length, in real time.
void WaitPartOfLine(BattleScriptInterface* game, unsigned int length, unsigned int percent)
{
	// Milliseconds times per cent, divided by 1000 for seconds and by 100 for the share: 20 per
	// cent of a 4000 ms line is 4000 * 20 / 100000 = 0.8 s. Working in double keeps the fraction,
	// which integer division would cut to 0.
	game->WaitSystemTime(float(double(length) * percent / 100000));
}

// A timed line of the wizard with two gestures: after a fifth of it, the first; after half of
// it more, the second; then the last three tenths.
void LineWithTwoGestures(BattleScriptInterface* game, unsigned int line, unsigned int first, unsigned int second)
{
	// For a line of 5000 ms the waits are 1.0, 2.5 and 1.5 s. They add up to the whole line, so
	// the caller goes on about when the wizard stops talking.
	const unsigned int length = TimedLine(game, line);
	WaitPartOfLine(game, length, 20);
	Animate(game, wizardId, first);
	WaitPartOfLine(game, length, 50);
	Animate(game, wizardId, second);
	WaitPartOfLine(game, length, 30);
}

void BeginCinematic(BattleScriptInterface* game)
{
	game->CinematicBegin(1.0f, true);
}

void EndCinematic(BattleScriptInterface* game)
{
	game->CinematicEnd(1.0f);
}

// --- Look-ups and locks ---------------------------------------------------------------------

void ResolveMissionWaypoints(BattleScriptInterface* game)
{
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
}

void LoadMissionActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, std::size(DialogueActors));
}

void LookUp(BattleScriptInterface* game, const char* name, unsigned int& id)
{
	game->GetObjectID(L_String(name), id);
}

// Run by Setup alone, since a loaded game gets these values from the saved block. It has to come
// before LockUnavailableTypes, which reads wildMenLeft, grathkaiPhase and evilKeepId. The pit
// slots and newborns are set to ScriptIdNone because the zero they start with would not pass for
// empty.
void ResolveObjectIds(BattleScriptInterface* game)
{
	wildMenLeft = WildManCount;
	ghostsDelivered = 0;
	bearersDelivered = 0;
	elvesRazed = 0;
	humansRazed = 0;
	reservedByte = 0;
	grathkaiPhase = 0;
	std::fill(std::begin(newborn), std::end(newborn), ScriptIdNone);
	std::fill(std::begin(pitGhost), std::end(pitGhost), ScriptIdNone);
	std::fill(std::begin(pitBearer), std::end(pitBearer), ScriptIdNone);

	LookUp(game, "PLAYER_EVIL_KEEP", evilKeepId);
	LookUp(game, "PLAYER_GOBLIN_HOVEL", goblinHovelId);
	LookUp(game, "SHADOW_LAIR", shadowLairId);
	LookUp(game, "SOULFIRE_MONOLITH", soulfireMonolithId);
	for (unsigned int i = 0; i < ThornelCount; ++i)
	{
		// The names count from 1 and the array from 0, hence i + 1.
		game->GetObjectID(NumberedScriptName("THORNEL_", i + 1), thornelIds[i]);
		game->UnitPlayAnimation(thornelIds[i], 90, -1, false);
		game->UnitBattleGearGiveBattleGear(thornelIds[i], Enum_BattleGearType(33));
	}
	game->GetCameraBoundaryID(L_String("PRE_GRATH_KAI"), preBoundary);
	game->GetCameraBoundaryID(L_String("POST_GRATH_KAI"), postBoundary);
	pendingObjective = ScriptIdNone;
}

// Each base gets two triggers that lead to different things: the loss of all its buildings counts
// towards winning, the loss of everything it has wakes the Thornels.
void RegisterMissionTriggers(BattleScriptInterface* game)
{
	for (unsigned int player : {ElvesPlayer, HumansPlayer})
	{
		game->RegisterAllBuildingsDead(player);
		game->RegisterEverythingDead(player);
	}
}

// Also run by Load: the lock-outs that follow the wild men and the Grathkai phase come back as
// the saved flags have them.
void LockUnavailableTypes(BattleScriptInterface* game)
{
	for (unsigned int type : {28u, 29u, 30u, 35u, 1u, 32u, 15u, 12u, 14u, 16u, 11u})
		game->UnitSetTypeEnabled(type, false);
	game->EnableTechnique(Enum_TechniqueType(68), false);
	// Passing the comparison itself opens or closes the gear as the state stands: closed in a new
	// game, open in one saved after the sixth wild man fell.
	game->UnitEnableBattleGearType(Enum_BattleGearType(18), wildMenLeft == 0);
	// Only the locking is done here. In a game loaded after the first Grathkai has grown, the type
	// is left alone and not shut again.
	if (grathkaiPhase == 0)
		game->UnitSetTypeEnabled(TypeNewborn, false);
	game->EnableBuildingTypeEvil(8, false);
	for (int technique : {65, 54, 63})
		game->EnableTechnique(Enum_TechniqueType(technique), false);
	// Needs the keep's id, so the look-up or the reading of the saved block must have been done by
	// now.
	game->BuildingChangePlayer(evilKeepId, HumanPlayer);
	game->ShareLOS(HumanPlayer, PitPlayer, true);
}

// --- War parties ----------------------------------------------------------------------------

// Count units of the type made for the player at the waypoint, each added to the party.
// A party the game did not make gets no units: they are made all the same, on their own.
void JoinParty(BattleScriptInterface* game, unsigned int player, unsigned int party, unsigned int type, int count,
	unsigned int waypoint, bool flag)
{
	for (int i = 0; i < count; ++i)
	{
		// Reset on each round so that every unit starts from the none value and not from the id of
		// the one before it.
		unsigned int unit = ScriptIdNone;
		Create(game, type, player, unit, waypoint, flag);
		if (IsIssuedId(party))
			game->AddUnitToWarParty(player, party, unit);
	}
}

// Waves 0 to 2 send two ambushers each straight at player 0. Wave 3, the last, sends four and
// directs them to the waypoint WpVelmontCowards instead. The party's id is stored through the
// reference into the saved array. Without a party nothing is created and the wave is simply
// skipped, since no timer is set to try it again.
void LaunchAmbushWave(BattleScriptInterface* game, unsigned int wave)
{
	unsigned int& party = ambushWaveParties[wave];
	game->CreateAssaultWarParty(RaiderPlayer, party);
	if (party == ScriptIdNone)
		return;
	const bool last = wave == AmbushCount - 1;
	JoinParty(game, RaiderPlayer, party, TypeAmbusher, last ? 4 : 2, Waypoint(WpAssaultSpawn), false);
	if (!last)
		game->DeployWarPartyToPlayerID(RaiderPlayer, party, HumanPlayer);
	else
	{
		game->DeployWarPartyToWayPoint(RaiderPlayer, party, Waypoint(WpVelmontCowards));
		game->AIWarPartyMoveToWaypoint(RaiderPlayer, party, Waypoint(WpVelmontCowards), false, true, false);
	}
}

// One round of a loop: the party is sent out, its disbanding is reported to OnWarPartyDisbanded,
// and that arms TimerPitAssault for the next round. The loop ends when the timer runs out after
// grathkaiPhase has been set, because OnCountdownGameTimer then doesn't call this.
void LaunchPitAssault(BattleScriptInterface* game)
{
	unsigned int& party = assaultParties[0];
	game->CreateAssaultWarParty(RaiderPlayer, party);
	const int raiders = missionRandom.RangeInt(1, 3);
	const int others = missionRandom.RangeInt(1, 2);
	JoinParty(game, RaiderPlayer, party, TypePitRaider, raiders, Waypoint(WpAssaultSpawn), false);
	JoinParty(game, RaiderPlayer, party, TypeCowardRaider, others, Waypoint(WpAssaultSpawn), false);
	// No party made: nothing to order or watch; the assault comes again as after a disbanding.
	if (!IsIssuedId(party))
	{
		Timer(game, TimerPitAssault, missionRandom.RangeFloat(20.0f, 45.0f));
		return;
	}
	// The list is emptied before the two types are added, so the raiders' focus is on ghosts and
	// newborns alone, the units that stand at the mud pits they are sent to.
	game->ClearWarPartyAttackFocusList(RaiderPlayer, party);
	for (unsigned int type : {TypeGhost, TypeNewborn})
		game->AddWarPartyAttackFocusType(RaiderPlayer, party, AI_ATTACK_FOCUS_TYPE(15), 0, Enum_UnitType(type),
			Enum_BuildingType(-1));
	game->DeployWarPartyToWayPoint(RaiderPlayer, party, Waypoint(WpMudPit));
	// Without this the end of the party would go unreported and no further pit assault would
	// follow.
	game->RegisterAIWarPartyDisbanded(RaiderPlayer, party);
}

// The same loop as the pit assault, on its own timer and party slot. This party gets no focus list
// and goes to WpVelmontCowards, the place the wizard walks to when the warpost phase begins.
void LaunchCowardAssault(BattleScriptInterface* game)
{
	unsigned int& party = assaultParties[1];
	game->CreateAssaultWarParty(RaiderPlayer, party);
	const int raiders = missionRandom.RangeInt(1, 3);
	const int others = missionRandom.RangeInt(1, 2);
	JoinParty(game, RaiderPlayer, party, TypePitRaider, raiders, Waypoint(WpAssaultSpawn), true);
	JoinParty(game, RaiderPlayer, party, TypeCowardRaider, others, Waypoint(WpAssaultSpawn), true);
	if (!IsIssuedId(party))
	{
		Timer(game, TimerCowardAssault, missionRandom.RangeFloat(20.0f, 45.0f));
		return;
	}
	game->DeployWarPartyToWayPoint(RaiderPlayer, party, Waypoint(WpVelmontCowards));
	game->AIWarPartyMoveToWaypoint(RaiderPlayer, party, Waypoint(WpVelmontCowards), false, true, false);
	game->RegisterAIWarPartyDisbanded(RaiderPlayer, party);
}

// Keeps a guard at the soulfire monolith: riders and soldiers come from the human base, and 130
// seconds after the party disbands, or could not be made, the next is sent. The timer's case stops
// the loop once the human base is razed.
void SendMonolithGuard(BattleScriptInterface* game)
{
	unsigned int& party = monolithGuardParty;
	game->CreateAssaultWarParty(MonolithGuardPlayer, party);
	const int riders = missionRandom.RangeInt(1, 2);
	const int soldiers = missionRandom.RangeInt(1, 3);
	JoinParty(game, MonolithGuardPlayer, party, TypeGuardRider, riders, Waypoint(WpHumanBase), true);
	JoinParty(game, MonolithGuardPlayer, party, TypeGuardSoldier, soldiers, Waypoint(WpHumanBase), true);
	if (!IsIssuedId(party))
	{
		Timer(game, TimerMonolithGuard, 130.0f);
		return;
	}
	game->DeployWarPartyToObject(MonolithGuardPlayer, party, soulfireMonolithId);
	game->AIWarPartyGuardObject(MonolithGuardPlayer, party, soulfireMonolithId, true, true, false);
	game->RegisterAIWarPartyDisbanded(MonolithGuardPlayer, party);
}

void OnWarPartyDisbanded(BattleScriptInterface* game, unsigned int party)
{
	// A slot holds ScriptIdNone when its party could not be made, so a none id would match it and
	// arm a second timer for the same loop.
	if (party == ScriptIdNone)
		return;
	// Only the three looping parties are registered for this event. Whether the next round still
	// takes place is decided when the timer runs out, not here.
	if (party == assaultParties[0])
		Timer(game, TimerPitAssault, missionRandom.RangeFloat(20.0f, 45.0f));
	else if (party == assaultParties[1])
		Timer(game, TimerCowardAssault, missionRandom.RangeFloat(20.0f, 45.0f));
	else if (party == monolithGuardParty)
		Timer(game, TimerMonolithGuard, 130.0f);
}

// --- Endings --------------------------------------------------------------------------------

void PlayDefeat(BattleScriptInterface* game)
{
	// Both ways of losing end here and are told apart by the wizard: if he lives, the ghosts ran
	// out, and a hint is added to the narrator's line; otherwise the line is the one for his
	// death. Saving and loading stay off until the game has been ended.
	game->EnableSaveLoad(false);
	if (game->UnitIsUnitAlive(wizardId))
	{
		game->DialoguePlayLine(NarratorActor, 1106, true, 5000, ScriptIdNone, -1, -1, true);
		game->AddHintText(Text(1314));
	}
	else
		game->DialoguePlayLine(NarratorActor, 1110, true, 5000, ScriptIdNone, -1, -1, true);
	game->WaitGameTime(5.0f);
	game->EndGame(false);
	game->EnableSaveLoad(true);
}

// The win, this defeat and the wizard's death all ask TakeMissionEnding first and go on only if it
// says yes, so an ending must not be played without asking.
void LoseMission(BattleScriptInterface* game)
{
	if (TakeMissionEnding())
		PlayDefeat(game);
}

void WinMission(BattleScriptInterface* game)
{
	if (!TakeMissionEnding())
		return;
	game->EnableSaveLoad(false);
	game->GameCameraScrollToUnit(wizardId, 0.0f);
	game->WaitGameTime(0.75f);
	game->DialoguePlayLine(NarratorActor, 1120, true, 2000, ScriptIdNone, -1, -1, true);
	game->UnitCelebrateVictoryAll(HumanPlayer);
	game->WaitGameTime(2.0f);
	game->EndGame(true);
	game->EnableSaveLoad(true);
}

// The bases may fall in either order: each call sets its own flag first and then looks at the
// other's, so the second call wins. The objectives are marked only in the Grathkai phase because
// BeginGrathkaiPhase is what adds them.
void OnAllBuildingsDead(BattleScriptInterface* game, unsigned int player)
{
	if (player == ElvesPlayer)
	{
		elvesRazed = 1;
		if (grathkaiPhase)
			game->MarkObjectiveAsComplete(Text(ObjectiveElvenBase));
		if (humansRazed)
			WinMission(game);
	}
	else if (player == HumansPlayer)
	{
		humansRazed = 1;
		if (grathkaiPhase)
			game->MarkObjectiveAsComplete(Text(ObjectiveHumanBase));
		if (elvesRazed)
			WinMission(game);
	}
}

// Once all six ghosts are raised: no ghost left with player 0, then none in the pits, then no
// newborn left, and none has grown yet.
void OnNumUnitsOnSide(BattleScriptInterface* game, unsigned int step)
{
	// The step is the third argument of each registration and comes back as the event's p2.
	// RaiseGhost arms step 0 with the sixth ghost, and each step arms the next only when its own
	// count has reached none. At step 2 a Grathkai that has already grown means that there is no
	// loss.
	if (step == 0)
		game->RegisterNumUnitsOnSide(PitPlayer, 0, 1, BSE_OPERATORS(0), int(TypeGhost));
	else if (step == 1)
		game->RegisterNumUnitsOnSide(PitPlayer, 0, 2, BSE_OPERATORS(0), int(TypeNewborn));
	else if (step == 2 && grathkaiPhase == 0)
		LoseMission(game);
}

// --- Cinematics -----------------------------------------------------------------------------

void PlayIntroCinematic(BattleScriptInterface* game, unsigned int faced)
{
	// The sound levels are stored in the saved state because the scene doesn't put them back
	// itself: ResumeAfterCinematic gets them later, when TimerResume runs out. A scene that uses
	// this must therefore be followed by that timer.
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(34);
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, CameraIntro1, 0.0f);
	BeginCinematic(game);
	ShowWizard(game);

	CameraTo(game, CameraIntro2, 3.0f);
	Animate(game, wizardId, 99);
	WholeLine(game, 1000);
	game->WaitSystemTime(0.25f);

	unsigned int length = TimedLine(game, 1010);
	Animate(game, wizardId, 6);
	WaitPartOfLine(game, length, 20);
	game->UnitFaceWaypoint(wizardId, faced, true);
	Animate(game, wizardId, 95);
	WaitPartOfLine(game, length, 30);
	Animate(game, wizardId, 66);
	WaitPartOfLine(game, length, 40);

	length = TimedLine(game, 1020);
	WaitPartOfLine(game, length, 30);
	Animate(game, wizardId, 7);
	WaitPartOfLine(game, length, 60);
	Animate(game, wizardId, 95);
	WaitPartOfLine(game, length, 10);
	game->WaitSystemTime(0.25f);

	CameraTo(game, CameraVelmont3, 0.0f);
	CameraTo(game, CameraVelmont4, 5.0f);
	WholeLine(game, 1030);
	game->WaitGameTime(1.5f);

	HideWizard(game);
	EndCinematic(game);
}

void PlayBarrowsCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicAddToPlaylist(31);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	game->CameraFollowUnit(wizardId, 0.0f);
	BeginCinematic(game);
	ShowWizard(game);

	for (unsigned int line : {1050u, 1060u})
	{
		WholeLine(game, line);
		game->WaitSystemTime(0.25f);
	}
	CameraTo(game, CameraBarrows, 0.0f);
	for (unsigned int line : {1065u, 1070u})
	{
		WholeLine(game, line);
		game->WaitSystemTime(0.25f);
	}
	game->CameraFollowUnit(wizardId, 0.0f);

	const unsigned int length = TimedLine(game, 1075);
	// Both bearers must exist by now. BeginWarpostPhase creates them before it plays this scene
	// and keeps their ids in fields for this purpose.
	Animate(game, cowardBearer1Id, 66);
	Animate(game, cowardBearer2Id, 66);
	WaitPartOfLine(game, length, 100);

	HideWizard(game);
	EndCinematic(game);
}

void PlayGhostCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicAddToPlaylist(32);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, CameraBarrows, 0.0f);
	BeginCinematic(game);
	ShowWizard(game);
	// Shows the ghost that PlayGhostScene created and hid beforehand, so that it appears during
	// the scene and not before it.
	game->UnitHide(ghostActorId, false, false);
	game->CameraFollowUnit(wizardId, 0.0f);

	LineWithTwoGestures(game, 1110, 7, 95);
	game->WaitSystemTime(0.5f);
	LineWithTwoGestures(game, 1150, 6, 99);
	game->WaitGameTime(0.5f);

	HideWizard(game);
	EndCinematic(game);
}

void PlayBirthCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicAddToPlaylist(33);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	// Pit 0's newborn, whichever pit's newborn grew.
	game->CameraFollowUnit(newborn[0], 0.0f);
	BeginCinematic(game);
	ShowWizard(game);

	WholeLine(game, 1160);
	game->WaitSystemTime(0.75f);
	WholeLine(game, 1180);
	game->WaitSystemTime(0.25f);
	game->CameraFollowUnit(wizardId, 0.0f);
	Animate(game, wizardId, 7);
	WholeLine(game, 1185);
	game->WaitSystemTime(0.25f);

	LineWithTwoGestures(game, 1190, 6, 7);
	game->WaitGameTime(1.0f);

	HideWizard(game);
	EndCinematic(game);
}

// The one scene without the wizard: no portrait and no lines, only 1 + 3 + 3 = 7 seconds of
// waiting. The zoom takes 4 seconds and the Thornels move 3 seconds into it, so its last second
// shows them stirring.
void PlayThornelCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->CameraEnable();
	CameraTo(game, CameraThornelWide, 0.0f);
	BeginCinematic(game);
	game->WaitGameTime(1.0f);
	CameraTo(game, CameraThornelZoom, 4.0f);
	game->WaitGameTime(3.0f);
	for (unsigned int thornel : thornelIds)
		Animate(game, thornel, 92);
	game->WaitGameTime(3.0f);
	EndCinematic(game);
}

// --- The opening ----------------------------------------------------------------------------

void PlayOpening(BattleScriptInterface* game)
{
	// The fade-out here and the fade-in further down enclose the whole scene, so the units are
	// created and posed before the picture is back. The later phases follow the same pattern.
	FadeOut(game);
	Create(game, TypeWizard, HumanPlayer, wizardId, Waypoint(WpIntroVelmont), true);
	// Without this his death would not be reported, and the mission could not be lost by it.
	game->RegisterUnitKilled(wizardId);
	game->UnitAddToGlobalHeroPortrait(wizardId);

	// The assassins live only in this step.
	unsigned int assassins[AssassinCount];
	for (unsigned int i = 0; i < AssassinCount; ++i)
	{
		assassins[i] = ScriptIdNone;
		Create(game, TypeAssassin, HumanPlayer, assassins[i], Waypoint(WpAssassin1 + i), true);
		game->UnitFaceUnit(assassins[i], wizardId, true);
		game->UnitPlayAnimationLooped(assassins[i], 35, 0);
	}

	game->PlayerAddTechnique(HumanPlayer, Enum_TechniqueType(66));
	// The fourth assassin's waypoint is where the wizard turns during his second line.
	PlayIntroCinematic(game, Waypoint(WpAssassin1 + 3));
	for (unsigned int assassin : assassins)
		game->UnitPlayAnimationOnce(assassin, 35, 0);

	game->GameCameraScrollToUnit(wizardId, 0.0f);
	// Answered in Event, which shows the upgrade hint when technique 19 has been learned.
	game->RegisterTechniqueLearned(HumanPlayer, 19);
	Timer(game, TimerUpgradeHint, 5.0f);
	RegisterBattleGearHints(game, BattleGearHintTypes, std::size(BattleGearHintTypes));
	game->SetActiveCameraBoundary(preBoundary);
	// Roadblocks 1 to 5 stay shut, together with the narrower camera boundary, until
	// BeginGrathkaiPhase opens both.
	for (unsigned int roadblock = 1; roadblock <= 5; ++roadblock)
		game->SetRoadblockPassability(roadblock, false);
	FadeIn(game);

	game->AddNewMainObjective(Text(ObjectiveWizard), false);
	game->SetObjectiveDescriptionID(Text(ObjectiveWizard), Text(1141));
	game->MarkObjectiveAsPersistantUntilComplete(Text(ObjectiveWizard), true);
	game->AddNewMainObjective(Text(ObjectiveWildMen), false);
	game->SetObjectiveDescriptionID(Text(ObjectiveWildMen), Text(802));
	game->SetObjectiveType(Text(ObjectiveWildMen), Enum_PointOfInterestType(0));
	game->SetObjectiveWaypoint(Text(ObjectiveWildMen), Waypoint(WpWosmar));
	pendingObjective = ObjectiveWildMen;

	Timer(game, TimerResume, ResumeAfterCinematicDelay);
	Timer(game, TimerBattleGearHint, 30.0f);
	Timer(game, TimerAmbushWave1, 30.0f);
}

// Each wild man's death is registered on its own, and OnUnitKilled recognises him by his id in
// this array. The ids are kept after death, so the array doesn't show who is alive; wildMenLeft
// does the counting.
void CreateWildMen(BattleScriptInterface* game)
{
	for (unsigned int i = 0; i < WildManCount; ++i)
	{
		Create(game, TypeWildMan, WildMenPlayer, wildManIds[i], Waypoint(WpWildManSpawn1 + i), true);
		game->UnitStandGuard(wildManIds[i], true, false);
		game->RegisterUnitKilled(wildManIds[i]);
	}
}

// Each ambusher has a post of its own, and the trigger there is tied to him by the index they
// share. OnUnitIdle arms the trigger again with the same radius of 19, so the two numbers should
// be changed together.
void PostAmbushers(BattleScriptInterface* game)
{
	for (unsigned int i = 0; i < AmbushCount; ++i)
	{
		Create(game, TypeAmbusher, WildMenPlayer, ambusherIds[i], Waypoint(WpAmbush1 + i), false);
		game->UnitBattleGearGiveBattleGear(ambusherIds[i], Enum_BattleGearType(14));
		game->UnitBattleGearActivate(ambusherIds[i], Enum_BattleGearType(14), true);
		game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpAmbush1 + i), 19);
	}
}

// --- Ambushers ------------------------------------------------------------------------------

void OnPlayerNearWaypoint(BattleScriptInterface* game, unsigned int waypoint)
{
	// One half of a cycle: player 0 comes near a post, its ambusher attacks, and his next idle
	// moment is reported to OnUnitIdle, which sends him back and arms the waypoint again. The hint
	// comes with the first ambush only, whichever post it is.
	for (unsigned int i = 0; i < AmbushCount; ++i)
	{
		if (waypoint != Waypoint(WpAmbush1 + i))
			continue;
		if (!firstAmbushSprung)
		{
			Timer(game, TimerAmbushHint, 2.0f);
			firstAmbushSprung = 1;
		}
		game->UnitAttackPlayerUnit(ambusherIds[i], HumanPlayer, false);
		game->RegisterUnitIdle(ambusherIds[i]);
		return;
	}
}

// --- The warpost ----------------------------------------------------------------------------

void BeginWarpostPhase(BattleScriptInterface* game)
{
	FadeOut(game);
	game->UnitSetWaypoint(wizardId, Waypoint(WpIntroVelmont), true);
	// He is set down at the intro's waypoint and told to walk, so that he is under way while the
	// scene plays.
	game->UnitMoveWaypoint(wizardId, Waypoint(WpVelmontCowards), false, false, false, true);

	game->ScriptGroupCreateGroup(cowardGroup);
	// Makes a unit and puts it into the group in one go, so that the single move order below takes
	// all seven along.
	auto join = [game](unsigned int type, unsigned int& unit)
	{
		Create(game, type, HumanPlayer, unit, Waypoint(WpOrcCowards), true);
		game->ScriptGroupAddUnit(unit, cowardGroup);
	};
	// The five fighters need no remembering, so one variable serves for all of them. The two
	// bearers go into fields, since the scene animates them by id.
	unsigned int coward = ScriptIdNone;
	for (unsigned int type : {40u, 40u, 50u, 50u, 50u})
	{
		coward = ScriptIdNone;
		join(type, coward);
	}
	join(TypeBearer, cowardBearer1Id);
	join(TypeBearer, cowardBearer2Id);
	game->ScriptGroupMoveToWaypoint(cowardGroup, Waypoint(WpOrcCowardsDest), true, false, false, true);

	PlayBarrowsCinematic(game);
	game->GameCameraScrollToUnit(wizardId, 0.0f);
	game->UnitChangePlayer(wizardId, HumanPlayer);
	for (unsigned int building : {shadowLairId, evilKeepId, goblinHovelId})
		game->BuildingChangePlayer(building, HumanPlayer);
	FadeIn(game);

	game->AddNewMainObjective(Text(ObjectiveWarpost), false);
	game->SetObjectiveDescriptionID(Text(ObjectiveWarpost), Text(1000));
	game->SetObjectiveType(Text(ObjectiveWarpost), Enum_PointOfInterestType(0));
	game->SetObjectiveWaypoint(Text(ObjectiveWarpost), Waypoint(WpWarpostCheck));
	Timer(game, TimerWarpostHint, 5.0f);
	pendingObjective = ObjectiveWarpost;
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
}

void OnWildManKilled(BattleScriptInterface* game)
{
	// The count stops at 0, so a death reported again never wraps it or repeats the phase.
	if (wildMenLeft == 0 || --wildMenLeft != 0)
		return;
	// Reached once, with the sixth death: the count goes 6, 5, 4, 3, 2, 1, 0 and returns early at
	// every value but 0. LockUnavailableTypes repeats this unlocking for a loaded game.
	game->UnitEnableBattleGearType(Enum_BattleGearType(18), true);
	game->MarkObjectiveAsComplete(Text(ObjectiveWildMen));
	game->UnitSetTypeEnabled(TypeAssassin, true);
	BeginWarpostPhase(game);
	// The first building of player 0 within 15 of the waypoint completes the warpost objective;
	// that event starts the ghosts. It is registered after the warpost phase has begun, so the
	// objective already exists when it is marked.
	game->RegisterNumBuildingsNearWaypoint(1, HumanPlayer, Waypoint(WpWarpostCheck), 15.0f, BSE_OPERATORS(4), ScriptIdNone);
	Timer(game, TimerAmbushWave2, 30.0f);
	Timer(game, TimerAmbushWave3, 60.0f);
}

// --- Ghosts ---------------------------------------------------------------------------------

void PlayGhostScene(BattleScriptInterface* game)
{
	// The ghost seen here is an actor for the scene: created hidden, shown by the cinematic and
	// deleted afterwards. It is not counted in ghostsRaised; the first real ghost is made by
	// RaiseGhost once this returns.
	FadeOut(game);
	Create(game, TypeGhost, HumanPlayer, ghostActorId, Waypoint(WpGhostRise1), false);
	game->UnitHide(ghostActorId, true, false);
	PlayGhostCinematic(game);
	game->UnitDelete(ghostActorId);
	FadeIn(game);
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
}

// The kind comes back as p2 of the event and tells Event which delivery to run. The radius of 6
// must match the one TakeIntoPit searches with, or the trigger could fire for a unit that the
// search then doesn't find.
void RegisterPitIntake(BattleScriptInterface* game, unsigned int kind, unsigned int type)
{
	game->RegisterNumUnitsNearWaypoint(1, HumanPlayer, Waypoint(WpMudPit), 6.0f, kind, BSE_OPERATORS(4), type);
}

// The two intakes tell themselves apart by these numbers.
constexpr unsigned int GhostIntake = 4;
constexpr unsigned int BearerIntake = 3;

void RegisterPitIntakes(BattleScriptInterface* game)
{
	RegisterPitIntake(game, GhostIntake, TypeGhost);
	RegisterPitIntake(game, BearerIntake, TypeBearer);
}

void RaiseGhost(BattleScriptInterface* game)
{
	const unsigned int raised = ghostsRaised;
	// Ends the chain: the sixth ghost still arms the timer, and when it runs out with six raised
	// nothing is made and no timer set.
	if (raised >= PitCount)
		return;
	if (raised == 0)
		PlayGhostScene(game);
	unsigned int ghost = ScriptIdNone;
	// Ghosts 0 to 2 rise at the first waypoint, 3 to 5 at the second.
	Create(game, TypeGhost, HumanPlayer, ghost, Waypoint(raised < 3 ? WpGhostRise1 : WpGhostRise2), true);
	ghostsRaised = raised + 1;
	// Only the first ghost brings the raiders, the objective with its three children and the pits'
	// intakes. Done again, this would add the objectives twice and start a second run of each
	// assault.
	if (raised == 0)
	{
		Timer(game, TimerPitAssault, 20.0f);
		Timer(game, TimerCowardAssault, 20.0f);
		game->AddNewMainObjective(Text(ObjectiveGhosts), false);
		game->SetObjectiveDescriptionID(Text(ObjectiveGhosts), Text(1002));
		for (unsigned int child : {ObjectiveGhostDelivered, ObjectiveBearerDelivered, ObjectiveGrathkaiGrown})
			game->AddNewChildObjective(Text(ObjectiveGhosts), Text(child), false);
		game->SetObjectiveType(Text(ObjectiveGrathkaiGrown), Enum_PointOfInterestType(0));
		game->SetObjectiveWaypoint(Text(ObjectiveGrathkaiGrown), Waypoint(WpMudPit));
		game->PlayerRevealLOSAtWaypoint(HumanPlayer, Waypoint(WpMudPit), 15, true);
		Timer(game, TimerPitIntakes, ResumeAfterCinematicDelay);
		game->SetCurrentHighlightedObjective(Text(ObjectiveGhosts));
		game->PopObjectivesScreen();
	}
	// Armed only when the last ghost exists. Any earlier, the moments between two ghosts when
	// player 0 has none would start the count towards defeat. A delivered ghost has changed sides
	// and no longer counts as his.
	if (raised == PitCount - 1)
		game->RegisterNumUnitsOnSide(HumanPlayer, 0, 0, BSE_OPERATORS(0), int(TypeGhost));
	// With the timer armed after each ghost, the sixth rises about 150 seconds after the first.
	Timer(game, TimerRaiseGhost, 30.0f);
}

// --- The pits -------------------------------------------------------------------------------

// One kind of delivered unit: its pit slots, its count (the next slot), where it stands.
struct Delivery
{
	unsigned int type;
	// Points at the mission's own arrays, as the next member does at its counter, so what is done
	// through a Delivery changes the saved state directly.
	unsigned int* pits;
	// The number of pits holding such a unit. It goes down again when one dies early, so the slot
	// to fill is found by searching the pits and not taken from this count.
	unsigned int* delivered;
	unsigned int (*standAt)(unsigned int pit);
	Objective firstDone;
	unsigned int intake;
};

const Delivery GhostDelivery = {TypeGhost, pitGhost, &ghostsDelivered, GhostPitPoint, ObjectiveGhostDelivered, GhostIntake};
const Delivery BearerDelivery = {TypeBearer, pitBearer, &bearersDelivered, PitPoint, ObjectiveBearerDelivered,
	BearerIntake};

// A unit of the kind near the pits goes into the first pit that wants one of its kind: one never
// filled, or one whose unit died before its newborn was made. With every pit holding one, it is
// not taken in.
void TakeIntoPit(BattleScriptInterface* game, const Delivery& kind)
{
	// Runs when the intake for this kind fires. The unit changes sides, walks to its pit, and its
	// death and its coming to rest are both watched: the first leads to OnDeliveredUnitKilled, the
	// second to OnUnitIdle and the ritual.
	unsigned int unit = ScriptIdNone;
	game->UnitGetFirstUnitOfTypeNearWaypoint(Enum_UnitType(kind.type), Waypoint(WpMudPit), HumanPlayer, 6.0f, unit);
	if (unit == ScriptIdNone)
		return;
	// Takes the lowest empty pit. If pits 0 to 2 are filled and the unit of pit 1 dies, the next
	// one goes to pit 1 and not to pit 3.
	unsigned int pit = 0;
	while (pit < PitCount && kind.pits[pit] != ScriptIdNone)
		++pit;
	if (pit >= PitCount)
		return;
	kind.pits[pit] = unit;
	// Also takes the unit out of reach of the search above, which looks at player 0's units only.
	// Left with him, the same unit could be found again for the next pit.
	game->UnitChangePlayer(unit, PitPlayer);
	game->UnitMoveWaypointExactLocation(unit, kind.standAt(pit), false, false, false, true);
	game->RegisterUnitKilled(unit);
	game->RegisterUnitIdle(unit);
	const bool first = *kind.delivered == 0 && pit == 0;
	if (*kind.delivered < PitCount)
		++*kind.delivered;
	if (first)
		game->MarkObjectiveAsComplete(Text(kind.firstDone));
	// One registration takes in one unit, so it is renewed as long as there is a pit to fill. At
	// six it lapses, and OnDeliveredUnitKilled renews it if a pit falls empty.
	if (*kind.delivered < PitCount)
		RegisterPitIntake(game, kind.intake, kind.type);
}

// The pit one of whose units is this one (ghost first in each pit), or PitCount; never the none
// value's.
unsigned int PitOfUnit(unsigned int unit)
{
	// Empty slots hold the none value, so without this check a none id would be taken for the unit
	// of the first pit with a gap.
	if (unit == ScriptIdNone)
		return PitCount;
	for (unsigned int pit = 0; pit < PitCount; ++pit)
	{
		if (pitGhost[pit] == unit || pitBearer[pit] == unit)
			return pit;
	}
	return PitCount;
}

L_Vector PitEffectPosition(BattleScriptInterface* game, unsigned int pit)
{
	float x = 0.0f;
	float y = 0.0f;
	float z = 0.0f;
	game->GetWaypoint(PitPoint(pit), x, y, z);
	return L_Vector(x, y, z, 1.0f);
}

// Only the ghost's timer is started. The bearer's is armed by the first step in OnRitualTimer,
// when the ghost has been hidden.
void StartRitual(BattleScriptInterface* game, unsigned int pit)
{
	L_Vector position = PitEffectPosition(game, pit);
	unsigned int effect = ScriptIdNone;
	game->EffectPlayPosition(257, position, effect);
	game->UnitPlayAnimationOnce(pitGhost[pit], 90, -1);
	Timer(game, RitualTimer(pit, PitRole::Ghost), 1.2f);
}

// The newborn starts with 1 health and belongs to the pits' player. Growing up means that its
// health has passed 99.9 per cent; OnNewbornGrown then finds its pit and MatureGrathkai hands it
// over to player 0.
void BirthGrathkai(BattleScriptInterface* game, unsigned int pit)
{
	L_Vector position = PitEffectPosition(game, pit);
	unsigned int effect = ScriptIdNone;
	if (!firstBirth)
	{
		Timer(game, TimerBirthHint, 2.0f);
		firstBirth = 1;
	}
	game->EffectPlayPosition(331, position, effect);
	unsigned int& grathkai = newborn[pit];
	Create(game, TypeNewborn, PitPlayer, grathkai, PitPoint(pit), false);
	game->UnitFaceWaypoint(grathkai, Waypoint(WpMudPit), false);
	// Has to come before the health trigger below is registered, since a unit at full health would
	// already meet its condition.
	game->UnitSetHealth(grathkai, 1);
	game->UnitPlayAnimationLooped(grathkai, 90, -1);
	// Unlike the burst before it, this effect's id is kept, because the effect has to be ended
	// when the newborn grows up or dies.
	game->EffectPlayPosition(332, position, newbornEffect[pit]);
	game->RegisterUnitHealthAbovePercentage(grathkai, 99.9f);
	game->RegisterUnitKilled(grathkai);
}

// A ritual timer: the pit unit that armed it moves its pit's ritual one step on. Whichever of
// the two timers due together comes first makes the newborn; the other deletes its unit. A
// number outside the ritual's range, or a pit without a living unit in that role, does nothing.
void OnRitualTimer(BattleScriptInterface* game, unsigned int timer)
{
	// With the ritual started at 0 s, the ghost's timer runs out at 1.2 s: the ghost is hidden and
	// both timers are set for 2.2 s. The first of them to arrive then hides its unit, makes the
	// newborn and sets its timer once more; the second deletes its own unit. At 3.2 s the
	// remaining unit is deleted too.
	if (timer < FirstRitualTimer || timer >= RitualTimer(PitCount, PitRole::Ghost))
		return;
	const unsigned int pit = (timer - FirstRitualTimer) / 2;
	const PitRole role = PitRole((timer - FirstRitualTimer) % 2);
	const unsigned int unit = role == PitRole::Ghost ? pitGhost[pit] : pitBearer[pit];
	if (!IsIssuedId(unit) || !game->UnitIsUnitAlive(unit))
		return;
	if (!ritualStepOne[pit])
	{
		ritualStepOne[pit] = 1;
		game->UnitHide(unit, true, true);
		Timer(game, RitualTimer(pit, role), 1.0f);
		Animate(game, pitBearer[pit], 29);
		Timer(game, RitualTimer(pit, PitRole::Bearer), 1.0f);
	}
	else if (!ritualStepTwo[pit])
	{
		// From here on OnDeliveredUnitKilled passes this pit over, so the end of the ghost or the
		// bearer no longer opens it for a replacement.
		ritualStepTwo[pit] = 1;
		game->UnitHide(unit, true, true);
		Timer(game, RitualTimer(pit, role), 1.0f);
		BirthGrathkai(game, pit);
	}
	else
		game->UnitDelete(unit);
}

void OnUnitIdle(BattleScriptInterface* game, unsigned int unit)
{
	if (!game->UnitIsUnitAlive(unit))
		return;
	// Ambushers are looked for first, since everything below is meant for the units at the mud
	// pits.
	for (unsigned int i = 0; i < AmbushCount; ++i)
	{
		if (ambusherIds[i] != unit)
			continue;
		// Back to the post, to strike again when player 0 comes near.
		game->UnitMoveWaypoint(unit, Waypoint(WpAmbush1 + i), true, false, false, true);
		game->UnitBattleGearActivate(unit, Enum_BattleGearType(14), true);
		game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpAmbush1 + i), 19);
		return;
	}
	game->UnitFaceWaypoint(unit, Waypoint(WpMudPit), false);
	game->UnitPlayAnimationLooped(unit, 36, -1);
	// A unit at rest that belongs to no pit has only been turned and animated. For the others the
	// flag of its role is set, and the ritual starts with whichever of the two arrives last.
	const unsigned int pit = PitOfUnit(unit);
	if (pit == PitCount)
		return;
	if (pitGhost[pit] == unit)
		pitGhostIdle[pit] = 1;
	else
		pitBearerIdle[pit] = 1;
	if (pitGhostIdle[pit] && pitBearerIdle[pit])
		StartRitual(game, pit);
}

// --- The Grathkai ---------------------------------------------------------------------------

void BeginGrathkaiPhase(BattleScriptInterface* game)
{
	// Called for the first grown Grathkai only. It opens the way to the bases by camera boundary
	// and roadblocks, and adds their objectives, which OnAllBuildingsDead then marks.
	FadeOut(game);
	PlayBirthCinematic(game);
	game->SetActiveCameraBoundary(postBoundary);
	for (unsigned int roadblock = 1; roadblock <= 5; ++roadblock)
		game->SetRoadblockPassability(roadblock, true);
	FadeIn(game);
	game->AddNewMainObjective(Text(ObjectiveBases), false);
	game->SetObjectiveDescriptionID(Text(ObjectiveBases), Text(1007));
	game->AddNewChildObjective(Text(ObjectiveBases), Text(ObjectiveElvenBase), false);
	game->SetObjectiveType(Text(ObjectiveElvenBase), Enum_PointOfInterestType(0));
	game->SetObjectiveWaypoint(Text(ObjectiveElvenBase), Waypoint(WpElvishBase));
	game->AddNewChildObjective(Text(ObjectiveBases), Text(ObjectiveHumanBase), false);
	game->SetObjectiveType(Text(ObjectiveHumanBase), Enum_PointOfInterestType(0));
	game->SetObjectiveWaypoint(Text(ObjectiveHumanBase), Waypoint(WpHumanBase));
	pendingObjective = ObjectiveBases;
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
}

void MatureGrathkai(BattleScriptInterface* game, unsigned int pit)
{
	const unsigned int grathkai = newborn[pit];
	if (!game->UnitIsUnitAlive(grathkai))
		return;
	// The growing effect was left running by BirthGrathkai and is ended by its stored id.
	game->EffectKillEffect(newbornEffect[pit]);
	game->UnitPlayAnimationOnce(grathkai, 34, -1);
	game->UnitPlayAnimation(grathkai, 35, -1, false);
	if (!grathkaiPhase)
	{
		BeginGrathkaiPhase(game);
		// Setup switched off fighting for both bases. The humans start after 20 seconds and the
		// elves after 100, counted from the end of the birth scene.
		Timer(game, TimerHumansFight, 20.0f);
		Timer(game, TimerElvesFight, 100.0f);
		game->UnitSetTypeEnabled(TypeNewborn, true);
		Timer(game, TimerGrathkaiHint, 3.0f);
		// Set before the Grathkai changes sides below. That change takes it from the pits' player,
		// whose count of newborns may drop to none, and OnNumUnitsOnSide would call that a defeat
		// if the phase were still 0.
		grathkaiPhase = 1;
		game->MarkObjectiveAsComplete(Text(ObjectiveGrathkaiGrown));
	}
	game->UnitChangePlayer(grathkai, HumanPlayer);
	// The bonus of 3 power and its hint come when the sixth has grown, so they need every pit's
	// newborn to survive.
	if (++grathkaiMatured == PitCount)
	{
		game->ResourceAddPower(HumanPlayer, 3);
		game->AddHintText(Text(1258));
	}
}

void OnNewbornGrown(BattleScriptInterface* game, unsigned int unit)
{
	// Pits without a newborn hold the none value, which would match here.
	if (unit == ScriptIdNone)
		return;
	for (unsigned int pit = 0; pit < PitCount; ++pit)
	{
		if (newborn[pit] == unit)
		{
			MatureGrathkai(game, pit);
			return;
		}
	}
}

// Event calls this once, for the first of the two bases to lose everything it has. Neutrality is
// lifted in both directions and the fighting that Setup switched off is switched on, so that the
// party can act on its orders. The party's id is a local: nothing follows its disbanding.
void AwakenThornels(BattleScriptInterface* game)
{
	FadeOut(game);
	PlayThornelCinematic(game);
	for (unsigned int thornel : thornelIds)
		Animate(game, thornel, 35);
	game->SetPlayerNeutralOff(HumanPlayer, ThornelPlayer);
	game->SetPlayerNeutralOff(ThornelPlayer, HumanPlayer);
	game->EnableAIFighting(ThornelPlayer, true);
	unsigned int party = ScriptIdNone;
	game->CreateAssaultWarParty(ThornelPlayer, party);
	if (party != ScriptIdNone)
	{
		for (unsigned int thornel : thornelIds)
			game->AddUnitToWarParty(ThornelPlayer, party, thornel);
		game->DeployWarPartyToPlayerID(ThornelPlayer, party, HumanPlayer);
		game->AIWarPartyMoveToWaypoint(ThornelPlayer, party, Waypoint(WpElvishBase), false, true, false);
	}
	FadeIn(game);
	Timer(game, TimerResume, ResumeAfterCinematicDelay);
}

// --- Deaths ---------------------------------------------------------------------------------

void OnWizardKilled(BattleScriptInterface* game)
{
	// If another ending has already been taken, his death changes nothing more, and his id stays
	// as it is.
	if (!TakeMissionEnding())
		return;
	game->GameCameraScrollToUnit(wizardId, 0.0f);
	float x = 0.0f;
	float y = 0.0f;
	// His position has to be read while the id is still there; it is cleared a few lines further
	// down.
	game->UnitGetPosition(wizardId, x, y);
	game->PlayerRevealLOSAtPosition(HumanPlayer, x, y, 0.0f, 30, true);
	game->AddHintText(Text(1310));
	// Cleared before the defeat is played: from here on Event turns away everything that still
	// comes in.
	wizardId = ScriptIdNone;
	PlayDefeat(game);
}

// A delivered unit died before its pit's newborn was made: its pit wants one of its kind again,
// and the next of that kind taken in fills that very pit (not the next pit's slot, whose unit
// may still stand there). With all six had delivered, the intake of its kind is armed again.
bool OnDeliveredUnitKilled(BattleScriptInterface* game, unsigned int unit)
{
	for (unsigned int pit = 0; pit < PitCount; ++pit)
	{
		// Once the newborn has been made the pair has served its purpose, and the pit must not ask
		// for another.
		if (ritualStepTwo[pit])
			continue;
		const bool ghost = pitGhost[pit] == unit;
		if (!ghost && pitBearer[pit] != unit)
			continue;
		const Delivery& kind = ghost ? GhostDelivery : BearerDelivery;
		kind.pits[pit] = ScriptIdNone;
		(ghost ? pitGhostIdle : pitBearerIdle)[pit] = 0;
		// Tested before the count goes down. At six no intake is armed, so one is registered and
		// the count becomes 5. At four, for instance, the intake is still waiting and a second one
		// would be too many.
		if (*kind.delivered == PitCount)
			RegisterPitIntake(game, kind.intake, kind.type);
		if (*kind.delivered > 0)
			--*kind.delivered;
		return true;
	}
	return false;
}

void OnUnitKilled(BattleScriptInterface* game, unsigned int unit)
{
	// A none id would match empty pit slots and be treated as the death of a delivered unit.
	if (unit == ScriptIdNone)
		return;
	if (unit == wizardId)
	{
		OnWizardKilled(game);
		return;
	}
	if (std::find(std::begin(wildManIds), std::end(wildManIds), unit) != std::end(wildManIds))
	{
		OnWildManKilled(game);
		return;
	}
	// True means the unit was a ghost or bearer of a pit still waiting for its birth. Only what is
	// left can be a newborn, whose effect has to end with it.
	if (OnDeliveredUnitKilled(game, unit))
		return;
	for (unsigned int pit = 0; pit < PitCount; ++pit)
	{
		if (newborn[pit] == unit)
			game->EffectKillEffect(newbornEffect[pit]);
	}
}

// --- Timers ---------------------------------------------------------------------------------

void OnCountdownGameTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	// The wizard comes first, since the assassins are turned towards him. The rest is set up after
	// the intro has finished.
	case TimerOpening:
		PlayOpening(game);
		CreateWildMen(game);
		PostAmbushers(game);
		SendMonolithGuard(game);
		break;
	case TimerRaiseGhost:
		RaiseGhost(game);
		break;
	// The check stands here and not where the timer is armed, so a timer already running when the
	// first Grathkai grows lapses as well.
	case TimerPitAssault:
		if (!grathkaiPhase)
			LaunchPitAssault(game);
		break;
	case TimerCowardAssault:
		if (!grathkaiPhase)
			LaunchCowardAssault(game);
		break;
	case TimerMonolithGuard:
		if (!humansRazed)
			SendMonolithGuard(game);
		break;
	// Serves every cinematic: its last part, the sound levels, the music and the pending
	// objective, is put off until this timer runs out.
	case TimerResume:
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	case TimerUpgradeHint:
		game->AddNewUpgradeHint(Enum_TechniqueType(66));
		break;
	case TimerAnnounceGhosts:
		game->DialoguePlayLine(WizardActor, 1090, false, 8000, ScriptIdNone, -1, -1, true);
		Timer(game, TimerRaiseGhost, 3.0f);
		break;
	case TimerAmbushHint:
		game->AddHintText(Text(1092));
		break;
	case TimerHumansFight:
		game->EnableAIFighting(HumansPlayer, true);
		break;
	case TimerElvesFight:
		game->EnableAIFighting(ElvesPlayer, true);
		break;
	case TimerBirthHint:
		game->AddHintText(Text(1093));
		break;
	case TimerGrathkaiHint:
		game->AddNewUnitHint(Enum_UnitType(TypeNewborn));
		break;
	case TimerBattleGearHint:
		game->AddNewBattleGearHint(Enum_BattleGearType(46));
		break;
	case TimerWarpostHint:
		game->AddHintText(Text(1152));
		break;
	case TimerPitIntakes:
		RegisterPitIntakes(game);
		break;
	case TimerAmbushWave1:
	case TimerAmbushWave2:
	case TimerAmbushWave3:
	case TimerAmbushWave4:
		LaunchAmbushWave(game, timer - TimerAmbushWave1);
		break;
	case TimerRestore:
		RestartMissionMusic(game, PlayingMusic);
		break;
	default: // 2, 5 and every other number: a ritual timer
		OnRitualTimer(game, timer);
		break;
	}
}

// --- Saved state ----------------------------------------------------------------------------

// One more copy of a field or an array in the block: written as the field stands, read into a
// copy that is dropped.
void CopyValue(auto& block, auto value)
{
	// The parameter is a copy, so on loading the value read lands in it and the real field stays
	// untouched.
	block.Value(value);
}
template <class Block, class T, size_t N>
void CopyArray(Block& block, const T (&array)[N])
{
	// Filled from the live array first, so that saving writes the true values; on loading they are
	// overwritten and thrown away.
	T copy[N];
	std::copy(std::begin(array), std::end(array), copy);
	block.Array(copy);
}

// The wild men's row: their six ids, then the fields after them up to the ritual flags once
// more with the three bytes that pad them, and the first newborn effect. Load keeps only the
// ids: the fields themselves follow in the block.
void WildManRow(auto& block)
{
	// Saving and loading both run through this, so the order here is the layout. Take a line out
	// and every field that follows is read from the wrong place.
	block.Array(wildManIds);
	CopyValue(block, wildMenLeft);
	CopyValue(block, ghostsRaised);
	CopyArray(block, newborn);
	CopyArray(block, pitGhost);
	CopyArray(block, pitBearer);
	CopyArray(block, pitGhostIdle);
	CopyArray(block, pitBearerIdle);
	CopyValue(block, ghostsDelivered);
	CopyValue(block, bearersDelivered);
	CopyValue(block, firstBirth);
	CopyArray(block, ritualStepOne);
	CopyArray(block, ritualStepTwo);
	// firstBirth and the two rows of step flags make 1 + 6 + 6 = 13 bytes; these three bring them
	// to 16, a multiple of four, before the effect id.
	uint8_t padding[3] = {0, 0, 0};
	block.Array(padding);
	CopyValue(block, newbornEffect[0]);
}

void SaveOrLoadFields(auto& block)
{
	// One list of fields serves for saving and loading, so the two cannot drift apart, but its
	// order is the file format: moving, adding or removing a line makes existing saves unreadable
	// or wrongly read. The waypoints are left out, since Load looks them up again.
	block.Array(cinematicSoundLevels.level);
	block.Value(wizardId);
	uint32_t pitCount = PitCount;
	block.CountWord(pitCount);
	// The wild men's row is laid out for six pits only; a block with any other count is not ours.
	block.Require(pitCount == PitCount);
	WildManRow(block);
	block.Value(wildMenLeft);
	block.Value(ghostsRaised);
	block.CountedArray(newborn, pitCount);
	block.CountedArray(pitGhost, pitCount);
	block.CountedArray(pitBearer, pitCount);
	block.CountedArray(pitGhostIdle, pitCount);
	block.CountedArray(pitBearerIdle, pitCount);
	block.Value(ghostsDelivered);
	block.Value(bearersDelivered);
	block.Value(firstBirth);
	block.CountedArray(ritualStepOne, pitCount);
	block.CountedArray(ritualStepTwo, pitCount);
	block.CountedArray(newbornEffect, pitCount);
	block.Value(ghostActorId);
	block.Value(elvesRazed);
	block.Value(humansRazed);
	block.Value(reservedByte);
	block.Value(grathkaiPhase);
	// The counts are locals because CountWord may overwrite them on loading; the constants they
	// start from cannot change.
	uint32_t assaultCount = std::size(assaultParties);
	block.CountWord(assaultCount);
	block.CountedArray(assaultParties, assaultCount);
	uint32_t waveCount = AmbushCount;
	block.CountWord(waveCount);
	block.CountedArray(ambushWaveParties, waveCount);
	uint32_t ambusherCount = AmbushCount;
	block.CountWord(ambusherCount);
	block.CountedArray(ambusherIds, ambusherCount);
	block.Value(firstAmbushSprung);
	block.Value(cowardGroup);
	block.Value(cowardBearer1Id);
	block.Value(cowardBearer2Id);
	block.Value(evilKeepId);
	block.Value(goblinHovelId);
	block.Value(shadowLairId);
	block.Value(soulfireMonolithId);
	block.Value(monolithGuardParty);
	uint32_t thornelCount = ThornelCount;
	block.CountWord(thornelCount);
	block.CountedArray(thornelIds, thornelCount);
	block.Value(thornelsAwake);
	block.Value(grathkaiMatured);
	block.Value(preBoundary);
	block.Value(postBoundary);
	block.Value(pendingObjective);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	// Prepares the world, the sides and the triggers but creates no unit: that is left to the
	// opening, which StartTimer sets off.
	game->EnableCheckForEndGame(false);
	missionRandom.Seed(GetTickCount());
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	ResolveMissionWaypoints(game);
	// Must come before LockUnavailableTypes, which needs the keep's id and the starting value of
	// wildMenLeft.
	ResolveObjectIds(game);
	LoadMissionActors(game);
	RegisterMissionTriggers(game);
	LockUnavailableTypes(game);

	game->ScriptGroupInitialize();
	game->EnableAIFreeUnitDefense(PitPlayer, false);
	// The bases are released by timers once a Grathkai has grown and the Thornels when they wake.
	// The pits' player stays as he is, for nothing switches his fighting on again.
	for (unsigned int player : {PitPlayer, HumansPlayer, ElvesPlayer, ThornelPlayer})
		game->EnableAIFighting(player, false);
	game->EnableSky();
	game->SetSkyTexture(2498, 2499);
	game->SetPlayerTechLevel(HumanPlayer, 5);
	game->SetPlayerTechLevel(HumansPlayer, 2);
	game->SetPlayerTechLevel(ElvesPlayer, 3);

	for (unsigned int type : {22u, 17u, 19u})
		game->LimitAIBuildings(HumansPlayer, type, 0);
	ApplyAIProfile(game, HumansPlayer, {1, 0.8f, 0.2f, 0.9f, 0.2f, true});
	for (unsigned int type : {22u, 16u})
		game->LimitAIBuildings(ElvesPlayer, type, 0);
	game->EnableTechnique(Enum_TechniqueType(22), false);
	ApplyAIProfile(game, ElvesPlayer, {1, 0.5f, 0.9f, 0.9f, 0.4f, true});

	game->ResourceSetFood(HumanPlayer, 500);
	game->ResourceSetOre(HumanPlayer, 400);
	for (unsigned int player : {HumansPlayer, ElvesPlayer})
	{
		game->ResourceSetFood(player, 750);
		game->ResourceSetOre(player, 750);
		game->EnableAIBuilding(player, true);
		game->EnableAIExpansion(player, false);
	}

	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	// The only timer armed here. When it runs out, PlayOpening creates the wizard and the mission
	// gets going.
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->EnableShroud(true);

	game->PlayerSetNameAsProfileName(HumanPlayer);
	game->PlayerSetName(ElvesPlayer, Text(1120));
	game->PlayerSetName(HumansPlayer, Text(1121));
	// The raiders' score goes to the elves and the monolith guard's to the humans, so neither
	// helper side stands for itself.
	game->PlayerContributeScoreToAnotherPlayer(RaiderPlayer, ElvesPlayer);
	game->PlayerContributeScoreToAnotherPlayer(MonolithGuardPlayer, HumansPlayer);
	for (unsigned int player : {WildMenPlayer, PitPlayer, ThornelPlayer})
		game->PlayerOmitPlayerFromScoreReport(player);
}

void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	// The wizard's death lost the mission: no scene or order after it, for he is not there to
	// take part (his id is none from then on, also in a game loaded after it).
	if (wizardId == ScriptIdNone)
		return;
	// What p1 and p2 hold depends on the event. A waypoint's event brings the waypoint in p2 and a
	// disbanded party its id in p2, while timers, units and fallen bases come in p1.
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		OnCountdownGameTimer(game, p1);
		break;
	case BSE_UNIT_KILLED:
		OnUnitKilled(game, p1);
		break;
	case BSE_UNIT_HEALTH_ABOVE_PERCENTAGE:
		OnNewbornGrown(game, p1);
		break;
	case BSE_UNIT_IDLE:
		OnUnitIdle(game, p1);
		break;
	case BSE_ALL_BUILDINGS_DEAD:
		OnAllBuildingsDead(game, p1);
		break;
	case BSE_EVERYTHING_DEAD:
		// Both bases are registered for this, so it can come twice. The flag is set before the
		// scene and is saved, so the Thornels wake for the first one only.
		if (!thornelsAwake)
		{
			thornelsAwake = 1;
			AwakenThornels(game);
		}
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		OnPlayerNearWaypoint(game, p2);
		break;
	case BSE_NUM_UNITS_NEAR_WAYPOINT:
		// p2 is the number given to RegisterPitIntake: 4 for a ghost, 3 for a bearer.
		if (p2 == GhostIntake)
			TakeIntoPit(game, GhostDelivery);
		else if (p2 == BearerIntake)
			TakeIntoPit(game, BearerDelivery);
		break;
	// The mission registers this trigger in one place only, for the warpost, so nothing has to be
	// checked here. The first ghost follows 5 + 3 = 8 seconds later, and the last ambush wave
	// after 50.
	case BSE_NUM_BUILDINGS_NEAR_WAYPOINT:
		game->MarkObjectiveAsComplete(Text(ObjectiveWarpost));
		Timer(game, TimerAnnounceGhosts, 5.0f);
		Timer(game, TimerAmbushWave4, 50.0f);
		break;
	case BSE_NUM_UNITS_ON_SIDE:
		OnNumUnitsOnSide(game, p2);
		break;
	case BSE_TECHNIQUE_LEARNED:
		if (p1 == 19)
			game->AddNewUpgradeHint(Enum_TechniqueType(19));
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	case BSE_AI_WAR_PARTY_DISBANDED:
		OnWarPartyDisbanded(game, p2);
		break;
	default:
		break;
	}
}

MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	// Everything below depends on what is read here, so if it fails the game is left as it was and
	// false is returned.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	ResolveMissionWaypoints(game);
	LoadMissionActors(game);
	// Has to follow the reading: it takes the saved wildMenLeft and grathkaiPhase to decide what
	// stays locked, and the saved id of the keep.
	LockUnavailableTypes(game);
	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	// The music is restarted by this timer's case and not from here.
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
