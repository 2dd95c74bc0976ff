// Dark-side mission 7: the Vorrhun King's army must raze player 1's base and take the place of
// power at the tower. Killing the ranger caught in Murkra's web brings the giant spider out
// against the first of the player's units near the web; eggs the player has seen hatch into
// spiders that join him. Both goals held at once win with the end scene; losing everything
// loses the mission.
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

constexpr int MissionType = 17;
constexpr unsigned int KingActor = 21;
constexpr unsigned int NarratorActor = 22;
constexpr int PlayingMusic = 30;

// Player 0 has no constant here: it is the human side. An egg's owner changes from 2 to 6 when it
// is seen and to 0 when it bursts, so these numbers mark stages in an egg's life as well as
// armies.
constexpr unsigned int BasePlayer = 1;
constexpr unsigned int EggPlayer = 2;
constexpr unsigned int MurkraPlayer = 3;
constexpr unsigned int TowerPlayer = 5;
constexpr unsigned int SeenEggPlayer = 6;

// These codes come back as p1 of the countdown event and are sorted out in OnCountdownGameTimer,
// so each needs its own value. TimerRestore is armed by Load alone; TimerResume ends both the
// playing cinematics and the king's lines.
enum TimerId : unsigned int
{
	TimerOpening = StartTimer,
	TimerKingLine = 1,
	TimerMurkraLeaves = 2,
	TimerResume = 3,
	TimerRestore = 4,
	TimerDeleteMurkra = 5,
};

enum UnitType : unsigned int
{
	TypeTowerArcher = 2,
	TypeTowerArvenor = 7,
	TypeEndBowman = 21,
	TypeEndOrc = 22,
	TypeMurkra = 23,
	TypeSpiderEgg = 27,
	TypeEndTroll = 28,
	TypeEndKing = 32,
	TypeWebbedRanger = 47,
	TypeTowerTirsham = 48,
	TypeThornel = 53,
};

// These counts size the id arrays and also shift the waypoint slots that follow them. The archer,
// Arvenor, Tirsham and egg counts are written into the saved game too, so changing one changes the
// save layout as well as the name table.
constexpr unsigned int TowerArcherCount = 8;
constexpr unsigned int TowerArvenorCount = 5;
constexpr unsigned int TowerTirshamCount = 4;
constexpr unsigned int EggCount = 15;
constexpr unsigned int EndOrcCount = 35;
constexpr unsigned int EndBowmanCount = 4;
constexpr unsigned int TorchCount = 9;
constexpr unsigned int GarrisonCount = 3;
constexpr unsigned int ThornelCount = 2;
constexpr float ThornelSearchRadius = 10.0f; // they stand guard where they were made

// The world's script waypoints, one slot each, looked up in this order. The first Arvenor tower
// point is looked up twice: its second slot is where Murkra heads when it leaves.
enum WaypointSlot : unsigned int
{
	WpGameCamera,
	WpTowerArcher1,
	// Each group starts where the one before it ends, so a count moves everything after it:
	// archers fill slots 1 to 8, which puts the first Arvenor at 9, the first Tirsham at 14, the
	// first egg at 18 and the first end orc at 33.
	WpTowerArvenor1 = WpTowerArcher1 + TowerArcherCount,
	WpTowerTirsham1 = WpTowerArvenor1 + TowerArvenorCount,
	WpEgg1 = WpTowerTirsham1 + TowerTirshamCount,
	WpEndOrc1 = WpEgg1 + EggCount,
	WpEndKing = WpEndOrc1 + EndOrcCount,
	WpEndKingRun,
	WpMurkraFood,
	WpMurkra,
	WpMurkraGo,
	WpMurkraGoal,
	WpBaseObjective,
	WpTowerObjective,
	WpEndBowman1,
	WpEndTroll = WpEndBowman1 + EndBowmanCount,
	WpThornel1,
	WaypointCount = WpThornel1 + ThornelCount
};
// The order must match WaypointSlot exactly, since the slot number is the only link between the
// two. A surplus name fails to compile, but a missing one leaves a null pointer at the end and
// shifts the names after the gap without any error.
const char* const WaypointNames[WaypointCount] = {"WP_GAME_CAMERA", "WP_TOWER_ARCHER_1", "WP_TOWER_ARCHER_2",
	"WP_TOWER_ARCHER_3", "WP_TOWER_ARCHER_4", "WP_TOWER_ARCHER_5", "WP_TOWER_ARCHER_6", "WP_TOWER_ARCHER_7",
	"WP_TOWER_ARCHER_8", "WP_TOWER_ARVENOR_1", "WP_TOWER_ARVENOR_2", "WP_TOWER_ARVENOR_3", "WP_TOWER_ARVENOR_4",
	"WP_TOWER_ARVENOR_5", "WP_TOWER_TIRSHAM_1", "WP_TOWER_TIRSHAM_2", "WP_TOWER_TIRSHAM_3", "WP_TOWER_TIRSHAM_4",
	"WP_EGG_1", "WP_EGG_2", "WP_EGG_3", "WP_EGG_4", "WP_EGG_5", "WP_EGG_6", "WP_EGG_7", "WP_EGG_8", "WP_EGG_9",
	"WP_EGG_10", "WP_EGG_11", "WP_EGG_12", "WP_EGG_13", "WP_EGG_14", "WP_EGG_15", "WP_END_CIN_ORC_1",
	"WP_END_CIN_ORC_2", "WP_END_CIN_ORC_3", "WP_END_CIN_ORC_4", "WP_END_CIN_ORC_5", "WP_END_CIN_ORC_6",
	"WP_END_CIN_ORC_7", "WP_END_CIN_ORC_8", "WP_END_CIN_ORC_9", "WP_END_CIN_ORC_10", "WP_END_CIN_ORC_11",
	"WP_END_CIN_ORC_12", "WP_END_CIN_ORC_13", "WP_END_CIN_ORC_14", "WP_END_CIN_ORC_15", "WP_END_CIN_ORC_16",
	"WP_END_CIN_ORC_17", "WP_END_CIN_ORC_18", "WP_END_CIN_ORC_19", "WP_END_CIN_ORC_20", "WP_END_CIN_ORC_21",
	"WP_END_CIN_ORC_22", "WP_END_CIN_ORC_23", "WP_END_CIN_ORC_24", "WP_END_CIN_ORC_25", "WP_END_CIN_ORC_26",
	"WP_END_CIN_ORC_27", "WP_END_CIN_ORC_28", "WP_END_CIN_ORC_29", "WP_END_CIN_ORC_30", "WP_END_CIN_ORC_31",
	"WP_END_CIN_ORC_32", "WP_END_CIN_ORC_33", "WP_END_CIN_ORC_34", "WP_END_CIN_ORC_35", "WP_END_CIN_VORRHUN",
	"WP_END_CIN_VORRHUN_RUN", "WP_MURKRA_FOOD_1", "WP_MURKRA", "WP_MURKRA_GO", "WP_TOWER_ARVENOR_1",
	"WP_BASE_OBJECTIVE", "WP_TOWER_OBJECTIVE", "WP_END_CIN_BOWMAN_1", "WP_END_CIN_BOWMAN_2", "WP_END_CIN_BOWMAN_3",
	"WP_END_CIN_BOWMAN_4", "WP_END_CIN_TROLL_1", "WP_TOWER_THORNEL_1", "WP_TOWER_THORNEL_2"};
// Filled from the names by both Setup and Load and not saved, so it has to be resolved before the
// first Waypoint or WaypointAt call on either path.
unsigned int waypointTable[WaypointCount];

// Camera names, built when the plug-in is loaded. The Murkra shot is part of the world's set
// but the spider's cinematic follows the unit instead.
const L_FixedString<255> CameraOpenShot1("CWP_OPEN_CIN_SHOT_1");
const L_FixedString<255> CameraOpenShot2("CWP_OPEN_CIN_SHOT_2");
const L_FixedString<255> CameraOpenShot3("CWP_OPEN_CIN_SHOT_3");
const L_FixedString<255> CameraOpenShot4("CWP_OPEN_CIN_SHOT_4");
const L_FixedString<255> CameraEndShot1("CWP_END_CIN_SHOT_1");
const L_FixedString<255> CameraEndShot2("CWP_END_CIN_SHOT_2");
const L_FixedString<255> CameraMurkraShot1("CWP_MURKRA_CIN_SHOT_1");

const unsigned int DialogueActors[] = {KingActor, NarratorActor};
const unsigned int BattleGearHints[] = {5, 34, 13, 20, 37, 38, 29, 36, 8};

// These ids serve both as the objective's text and as its handle in later calls. ObjectiveBase is
// the parent of ObjectivePower and ObjectiveRaze; ObjectiveHold joins only at the first capture of
// the place of power.
constexpr unsigned int ObjectiveBase = 885;
constexpr unsigned int ObjectivePower = 803;
constexpr unsigned int ObjectiveRaze = 805;
constexpr unsigned int ObjectiveMurkra = 1015;
constexpr unsigned int ObjectiveHold = 1159;
constexpr unsigned int EggHint = 1137;

// The opening's cast, looked up by name: eighteen who salute, then the king.
constexpr unsigned int OpeningCastCount = 19;
// Also the king's index in the cast: entries 0 to 17 salute and entry 18 is the king, so he has to
// stay last in the name list.
constexpr unsigned int SalutingCount = OpeningCastCount - 1;
const char* const OpeningCastNames[OpeningCastCount] = {"Orc Slasher 0", "Orc Slasher 1", "Orc Slasher 2",
	"Orc Slasher 3", "Goblin Slave 0", "Goblin Slave 1", "Goblin Slave 2", "Goblin Slave 3", "Slave Master 0",
	"Slave Master 1", "Slave Master 2", "Orc Bowman 0", "Orc Bowman 1", "Orc Bowman 2", "Orc Bowman 3",
	"Goblin Spearman 0", "Goblin Spearman 1", "Goblin Spearman 2", "Vorrhun King 0"};

// MissionState, in the order Save writes it.
CinematicSoundLevels cinematicSoundLevels;
unsigned int baseBarracksObject;
unsigned int baseElfBarracksObject;
unsigned int baseHavenObject;
unsigned int towerArcherUnit[TowerArcherCount];
unsigned int towerArvenorUnit[TowerArvenorCount];
unsigned int towerTirshamUnit[TowerTirshamCount];
unsigned int eggUnit[EggCount];
// Set at the first egg seen and saved, so a loaded game does not show the hint a second time.
uint8_t eggHintShown;
unsigned int popTowerObject;
// Together with baseDestroyed this decides victory. Either flag can fall back to 0, and whichever
// handler sets the second of the two while the other still stands starts the ending.
uint8_t powerHeld;
uint8_t baseDestroyed;
// Unlike powerHeld this is not cleared when the place of power is lost, so a second capture does
// not add the hold objective or start the king's lines again.
uint8_t powerObjectiveDone;
// Counts the king's lines started after the first capture. It is saved, so a game loaded between
// two lines knows which one comes next.
unsigned int kingLineStep;
// Names the placed king until the end scene, which deletes the units and stores the id of a newly
// made king here.
unsigned int vorrhunKingUnit;
unsigned int webbedRangerUnit;
// 0 until the spider is made: the block keeps that value for a game in which it never was.
constexpr unsigned int MurkraNotMade = 0;
unsigned int murkraUnit = MurkraNotMade;
unsigned int murkraTowerObject;
// The unit of player 0 found near the web when the spider appears. Its death, not the ranger's, is
// what later makes the spider leave.
unsigned int baitUnit;
// The objective handed to ResumeAfterCinematic when TimerResume fires. It must be set before that
// timer runs out, and it is saved because a game may be saved in between.
unsigned int pendingObjective = ScriptIdNone;

// Not saved. The torches are looked up again by Load, and so are the Thornels, where Setup made
// them (the game answers none for one not found, and its event then finds none).
unsigned int rangerGarrisonUnit[GarrisonCount];
unsigned int arvenorGarrisonUnit[GarrisonCount];
unsigned int towerBuilding[GarrisonCount];
unsigned int torchObject[TorchCount];
unsigned int thornelUnit[ThornelCount] = {ScriptIdNone, ScriptIdNone};
// The end cast's ids are filled by RunEndScene and used by PlayEndCinematic straight after, so
// nothing outside the ending may rely on them.
unsigned int endOrcUnit[EndOrcCount];
unsigned int endBowmanUnit[EndBowmanCount];
unsigned int endTrollUnit;

unsigned int Waypoint(WaypointSlot slot)
{
	return waypointTable[slot];
}

// Adds a zero-based index to the first slot of a group: WaypointAt(WpEgg1, 2) reads slot 20, which
// is WP_EGG_3. The index is not checked, so callers loop up to the group's own count.
unsigned int WaypointAt(WaypointSlot first, unsigned int index)
{
	return waypointTable[first + index];
}

void LookUp(BattleScriptInterface* game, const char* name, unsigned int& id)
{
	game->GetObjectID(L_String(name), id);
}

void CameraTo(BattleScriptInterface* game, const L_String& camera)
{
	game->CameraMoveToCamWaypoint(camera, 0.0f, true, true);
}

// A line that the next step waits for by its length; the king's lines name him as speaker.
unsigned int TimedLine(BattleScriptInterface* game, unsigned int actor, unsigned int line,
	unsigned int speaker = ScriptIdNone)
{
	// The third argument is false here and true in WholeLine. The value returned is the line's
	// length in milliseconds, from which callers work out their own delay.
	return game->DialoguePlayLine(actor, line, false, 2000, speaker, -1, -1, true);
}
void WholeLine(BattleScriptInterface* game, unsigned int actor, unsigned int line, unsigned int speaker = ScriptIdNone)
{
	game->DialoguePlayLine(actor, line, true, 2000, speaker, -1, -1, true);
}
// Seconds after a line of the given length in milliseconds, rounded once: a 2000 ms line and
// 1.1 s give exactly 3.1.
float AfterLine(unsigned int length, double seconds)
{
	return float(double(length) * 0.001 + seconds);
}

// The king is a parameter because the opening passes the id from its own cast lookup, while the
// end scene passes the one it has just created.
void KingAnimation(BattleScriptInterface* game, unsigned int king, unsigned int animation)
{
	game->UnitPlayAnimationOnce(king, animation, -1);
}

void ShowKingPortrait(BattleScriptInterface* game)
{
	ShowLeftPortrait(game, KingActor, vorrhunKingUnit, 500, 1000);
}
void HideKingPortrait(BattleScriptInterface* game)
{
	HideLeftPortrait(game, 1000, 1000);
}

void LoadMissionActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, sizeof DialogueActors / sizeof DialogueActors[0]);
}

// Called by both Setup and Load, so the two types are locked in a new game and in a restored one
// alike.
void LockUnavailableTypes(BattleScriptInterface* game)
{
	game->UnitSetTypeEnabled(36, false);
	game->UnitSetTypeEnabled(1, false);
}

// The torches are numbered from 0 to 8, whereas the garrison units and towers are numbered from 1,
// hence no i + 1 here.
void LookUpTorches(BattleScriptInterface* game)
{
	for (unsigned int i = 0; i < TorchCount; ++i)
		game->GetObjectID(NumberedScriptName("TORCH_", i), torchObject[i]);
}

// After a load: each Thornel where Setup made it.
void FindThornels(BattleScriptInterface* game)
{
	for (unsigned int i = 0; i < ThornelCount; ++i)
	{
		// Cleared first so that, should the search write nothing, an id from an earlier game
		// cannot remain and match an event. A Thornel that has moved more than the search radius
		// from its waypoint counts as not found.
		thornelUnit[i] = ScriptIdNone;
		game->UnitGetFirstUnitOfTypeNearWaypoint(Enum_UnitType(TypeThornel), WaypointAt(WpThornel1, i), TowerPlayer,
			ThornelSearchRadius, thornelUnit[i]);
	}
}

// For a new game only: besides looking up ids it resets the goal flags and the pending objective.
// Load must not call it after reading the block, or the progress just restored would be wiped.
void ResolveObjectIds(BattleScriptInterface* game)
{
	LookUp(game, "Vorrhun King 0", vorrhunKingUnit);
	LookUp(game, "OBJECT_BASE_1_BARRACKS", baseBarracksObject);
	LookUp(game, "OBJECT_BASE_1_ELF_BARRACKS", baseElfBarracksObject);
	LookUp(game, "OBJECT_BASE_1_NAT_HAVEN", baseHavenObject);
	LookUp(game, "BLDG_TOWER_MURKRA", murkraTowerObject);
	LookUp(game, "OBJECT_POP_TOWER", popTowerObject);
	for (unsigned int i = 0; i < GarrisonCount; ++i)
		game->GetObjectID(NumberedScriptName("UNIT_GARRISON_RANGER_", i + 1), rangerGarrisonUnit[i]);
	for (unsigned int i = 0; i < GarrisonCount; ++i)
		game->GetObjectID(NumberedScriptName("UNIT_GARRISON_ARVENOR_", i + 1), arvenorGarrisonUnit[i]);
	for (unsigned int i = 0; i < GarrisonCount; ++i)
		game->GetObjectID(NumberedScriptName("TOWER_", i + 1), towerBuilding[i]);
	powerHeld = 0;
	baseDestroyed = 0;
	LookUpTorches(game);
	pendingObjective = ScriptIdNone;
}

// Needs popTowerObject, so it comes after ResolveObjectIds. Only player 0's capture is armed at
// the start; player 1's is armed once player 0 holds the place, and from then on each capture arms
// the other side's.
void ArmMissionEvents(BattleScriptInterface* game)
{
	game->RegisterEverythingDead(0);
	game->RegisterAllBuildingsDead(BasePlayer);
	game->RegisterPlayerGainedPlaceOfPowerAtObject(0, popTowerObject);
}

// The torches give sight only while player 0 holds the place of power: OnPowerTaken turns them on
// and OnPowerLost turns them off.
void SetTorchSight(BattleScriptInterface* game, bool on)
{
	for (unsigned int torch : torchObject)
	{
		if (on)
			game->ObjectEnableLOS(torch);
		else
			game->ObjectDisableLOS(torch);
	}
}

// Timer 0: the placed bears and Thornels hold their ground.
void StandPlacedGuards(BattleScriptInterface* game)
{
	unsigned int guard = ScriptIdNone;
	for (unsigned int i = 1; i <= 5; ++i)
	{
		game->GetObjectID(NumberedScriptName("UNIT_BEAR_", i), guard);
		game->UnitStandGuard(guard, true, false);
	}
	// These two are looked up by name from the world and are not the pair in thornelUnit, which
	// Setup creates at the tower.
	for (unsigned int i = 1; i <= 2; ++i)
	{
		game->GetObjectID(NumberedScriptName("UNIT_THORNEL_", i), guard);
		game->UnitStandGuard(guard, true, false);
	}
}

void CreateTowerGarrison(BattleScriptInterface* game)
{
	for (unsigned int i = 0; i < TowerArcherCount; ++i)
		game->UnitCreate(TypeTowerArcher, TowerPlayer, towerArcherUnit[i], WaypointAt(WpTowerArcher1, i), true);
	// Of the three groups only the Arvenors get a stand-guard order; the archers and Tirshams are
	// left as they were created.
	for (unsigned int i = 0; i < TowerArvenorCount; ++i)
	{
		game->UnitCreate(TypeTowerArvenor, TowerPlayer, towerArvenorUnit[i], WaypointAt(WpTowerArvenor1, i), true);
		game->UnitStandGuard(towerArvenorUnit[i], true, false);
	}
	for (unsigned int i = 0; i < TowerTirshamCount; ++i)
		game->UnitCreate(TypeTowerTirsham, TowerPlayer, towerTirshamUnit[i], WaypointAt(WpTowerTirsham1, i), true);
}

void PlayOpeningCinematic(BattleScriptInterface* game, unsigned int king)
{
	// The same sound levels are passed to ResumeAfterCinematic when TimerResume fires. They are
	// part of the saved block, so a save made between the two calls keeps them.
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(40);
	game->MusicAddToPlaylist(PlayingMusic);
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, CameraOpenShot1);
	game->CinematicBegin(1.0f, true);
	ShowKingPortrait(game);

	// The gesture falls halfway through the first line.
	const unsigned int length = TimedLine(game, KingActor, 1160);
	// Half the line in seconds: a 2000 ms line gives 2000 * 50 / 100000 = 1.0. The second wait of
	// the same size brings the total to the whole line before the short pause.
	game->WaitSystemTime(float(double(length) * 50 / 100000));
	KingAnimation(game, king, 7);
	game->WaitSystemTime(float(double(length) * 50 / 100000));
	game->WaitSystemTime(0.25f);

	struct Shot
	{
		const L_String* camera; // null: the camera stays
		unsigned int animation;
		unsigned int line;
	};
	// The king's two gestures alternate, carrying on from the 7 played in the first shot. The last
	// entry has no camera, so its line is spoken in the fourth shot's view.
	const Shot shots[] = {{&CameraOpenShot2, 6, 1165}, {&CameraOpenShot3, 7, 1170}, {&CameraOpenShot4, 6, 1175},
		{nullptr, 7, 1177}};
	for (const Shot& shot : shots)
	{
		if (shot.camera)
			CameraTo(game, *shot.camera);
		KingAnimation(game, king, shot.animation);
		WholeLine(game, KingActor, shot.line);
		game->WaitSystemTime(0.25f);
	}
	HideKingPortrait(game);
	game->CinematicEnd(1.0f);
}

void AddOpeningObjectives(BattleScriptInterface* game)
{
	auto text = [](unsigned int id)
	{ return Enum_InterfaceTextIDType(id); };
	// The parent objective is added before its children, since AddNewChildObjective refers to it
	// by id.
	game->AddNewMainObjective(text(ObjectiveBase), false);
	game->SetObjectiveDescriptionID(text(ObjectiveBase), text(1025));
	game->AddNewChildObjective(text(ObjectiveBase), text(ObjectivePower), false);
	game->SetObjectiveDescriptionID(text(ObjectivePower), text(804));
	game->AddNewChildObjective(text(ObjectiveBase), text(ObjectiveRaze), false);
	game->SetObjectiveDescriptionID(text(ObjectiveRaze), text(1170));
	game->AddNewMainObjective(text(ObjectiveMurkra), false);
	game->SetObjectiveDescriptionID(text(ObjectiveMurkra), text(1016));
	game->SetObjectiveType(text(ObjectiveBase), Enum_PointOfInterestType(0));
	// OnAllBuildingsDead removes the minimap marker by this same waypoint and type 0, so the two
	// places have to change together.
	game->SetObjectiveWaypoint(text(ObjectiveBase), Waypoint(WpBaseObjective));
	game->SetObjectiveType(text(ObjectivePower), Enum_PointOfInterestType(0));
	game->SetObjectiveWaypoint(text(ObjectivePower), Waypoint(WpTowerObjective));
}

// Takes the king from the cast for the gestures but the field for the portrait; both come from the
// same name. The waits inside make it run for the length of the cinematic, so what the opening
// timer creates next appears only afterwards.
void RunOpening(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	unsigned int cast[OpeningCastCount];
	for (unsigned int i = 0; i < OpeningCastCount; ++i)
	{
		cast[i] = ScriptIdNone;
		LookUp(game, OpeningCastNames[i], cast[i]);
	}
	for (unsigned int i = 0; i < SalutingCount; ++i)
		game->UnitPlayAnimationLooped(cast[i], 35, 0);
	PlayOpeningCinematic(game, cast[SalutingCount]);
	// Playing the same animation once takes the place of the loop started before the cinematic,
	// which would otherwise have no end.
	for (unsigned int i = 0; i < SalutingCount; ++i)
		game->UnitPlayAnimationOnce(cast[i], 35, 0);
	game->CinematicFadeInAfterCinematic(1.0f);
	game->UnitAddToGlobalHeroPortrait(vorrhunKingUnit);
	AddOpeningObjectives(game);
	// Set before the timer is armed, so that the resume step finds the opening's main objective.
	pendingObjective = ObjectiveBase;
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
}

// Starts each egg's path: seen by player 0, it passes to SeenEggPlayer in OnEggSeen; when it
// bursts, Event gives the spider to player 0. The sight registration needs the id that UnitCreate
// has just filled in.
void CreateSpiderEggs(BattleScriptInterface* game)
{
	for (unsigned int i = 0; i < EggCount; ++i)
	{
		game->UnitCreate(TypeSpiderEgg, EggPlayer, eggUnit[i], WaypointAt(WpEgg1, i), false);
		game->UnitSetSpiderInEggSac(eggUnit[i]);
		game->UnitStartSpiderGestating(eggUnit[i]);
		game->RegisterUnitInLOS(eggUnit[i], 0);
	}
	// Neutrality is set one direction at a time, so both calls are needed to keep player 1 and the
	// eggs from treating each other as enemies.
	game->SetPlayerNeutralOn(BasePlayer, EggPlayer);
	game->SetPlayerNeutralOn(EggPlayer, BasePlayer);
}

void CreateWebbedRanger(BattleScriptInterface* game)
{
	game->UnitCreate(TypeWebbedRanger, BasePlayer, webbedRangerUnit, Waypoint(WpMurkraFood), false);
	game->UnitSetRangerCaughtInWeb(webbedRangerUnit);
	// Starts the spider's part of the mission: OnUnitKilled compares the dead unit with this id
	// and brings the spider out.
	game->RegisterUnitKilled(webbedRangerUnit);
}

// Expects murkraUnit and baitUnit to be set already: the camera follows the first, and the attack
// order sends it against the second.
void PlayMurkraCinematic(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicAddToPlaylist(39);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	game->CameraFollowUnit(murkraUnit, 0.0f);
	game->CinematicBegin(1.0f, true);
	// Left on afterwards: the spider's fight goes on after the cinematic.
	game->UnitEnableGlobalUnitDamage(true);
	game->SoundPlaySound(398, 1.0f, 0.0f);
	game->UnitAdvAttackUnit(murkraUnit, baitUnit, true, false, true, false);
	game->WaitGameTime(6.0f);
	game->CinematicEnd(1.0f);
}

void RunMurkraAppears(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	// A spider made before goes out of sight; with none yet the field names no unit of ours,
	// and hiding it would hide whatever unit the game numbers 0.
	if (murkraUnit != MurkraNotMade)
		game->UnitHide(murkraUnit, true, false);
	// Looks for a unit of player 0 within 30 of the web. This comes before the cinematic because
	// the spider's attack there needs a target.
	game->UnitGetFirstUnitNearWaypoint(Waypoint(WpMurkraFood), 0, 30.0f, baitUnit);
	game->UnitCreateWithScale(TypeMurkra, MurkraPlayer, murkraUnit, Waypoint(WpMurkra), 1.75f, false);
	game->UnitBattleGearSetOverrideIsDetector(murkraUnit, true);
	// Falling below 45 percent health sends the spider home through the same handler as its idle
	// report, so it retreats from a hard fight before it has finished its orders.
	game->RegisterUnitHealthBelowPercentage(murkraUnit, 45.0f);
	game->UnitHide(murkraUnit, false, false);
	// Sight is shared between players: the spider's owner, not its unit id.
	game->ShareLOS(0, MurkraPlayer, true);
	PlayMurkraCinematic(game);
	game->RegisterUnitKilled(baitUnit);
	game->CinematicFadeInAfterCinematic(1.0f);
	// Complete as soon as the spider has been brought out; its later fight and departure have no
	// effect on this objective.
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveMurkra));
	// pendingObjective is not changed here, so the resume step gets whichever objective was set
	// last, such as the opening's.
	game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
}

// The bait is dead: for a moment the spider is the player's ally, then it leaves.
// Murkra's steps order it only once it is made: reports that come before (the game's, for other
// units of the same codes) order nobody.
bool MurkraMade()
{
	return IsIssuedId(murkraUnit);
}

// Alliance is set in both directions for the one second until TimerMurkraLeaves, whose handler
// turns it into neutrality.
void OnBaitKilled(BattleScriptInterface* game)
{
	game->SetAllianceOn(0, MurkraPlayer);
	game->SetAllianceOn(MurkraPlayer, 0);
	game->RegisterCountdownGameTimer(TimerMurkraLeaves, 1.0f);
	if (MurkraMade())
		game->UnitEnableLOS(murkraUnit);
}

// Orders the attack on the tower and then the way out. While player 1's base stands the spider
// goes by WpMurkraGo to WpMurkraGoal; once the base is razed it goes to the goal directly.
void MurkraLeaves(BattleScriptInterface* game)
{
	if (!MurkraMade())
		return;
	game->UnitAdvAttackBuilding(murkraUnit, murkraTowerObject, true, false, false, false);
	if (!baseDestroyed)
	{
		game->UnitMoveWaypoint(murkraUnit, Waypoint(WpMurkraGo), true, false, true, false);
		game->UnitMoveWaypoint(murkraUnit, Waypoint(WpMurkraGoal), true, false, true, false);
	}
	else
		game->UnitMoveWaypoint(murkraUnit, Waypoint(WpMurkraGoal), true, false, false, false);
	// When the spider has nothing left to do, the idle report calls SendMurkraHome, which starts
	// the last leg of its journey.
	game->RegisterUnitIdle(murkraUnit);
	// The alliance is taken back before neutrality is set, again in both directions, so the spider
	// leaves as neither friend nor enemy of player 0.
	game->SetAllianceOff(0, MurkraPlayer);
	game->SetAllianceOff(MurkraPlayer, 0);
	game->SetPlayerNeutralOn(0, MurkraPlayer);
	game->SetPlayerNeutralOn(MurkraPlayer, 0);
}

// Reached by low health or by idleness, whichever comes first, and possibly by both; a second call
// only repeats the same orders. Invincibility comes before the move so that the spider cannot be
// killed on the way.
void SendMurkraHome(BattleScriptInterface* game)
{
	if (!MurkraMade())
		return;
	game->UnitSetInvincible(murkraUnit, true);
	game->UnitMoveWaypoint(murkraUnit, Waypoint(WpMurkra), true, false, false, true);
	game->RegisterUnitNearWaypoint(murkraUnit, Waypoint(WpMurkra), 1);
}

// The spider is hidden at once and deleted two seconds later by TimerDeleteMurkra.
void OnMurkraArrived(BattleScriptInterface* game)
{
	if (!MurkraMade())
		return;
	game->UnitHide(murkraUnit, true, true);
	game->RegisterCountdownGameTimer(TimerDeleteMurkra, 2.0f);
}

// Timer 1: the king's lines after the first capture, the objective shown after the last.
void PlayKingLine(BattleScriptInterface* game)
{
	++kingLineStep;
	if (kingLineStep == 1)
	{
		const unsigned int length = TimedLine(game, KingActor, 1180, vorrhunKingUnit);
		game->RegisterCountdownGameTimer(TimerKingLine, AfterLine(length, 0.25));
	}
	else if (kingLineStep == 2)
	{
		const unsigned int length = TimedLine(game, KingActor, 1185, vorrhunKingUnit);
		// With the base already razed the third line is left out and the hold objective follows
		// the second.
		if (baseDestroyed)
		{
			pendingObjective = ObjectiveHold;
			game->RegisterCountdownGameTimer(TimerResume, ResumeAfterCinematicDelay);
		}
		else
			game->RegisterCountdownGameTimer(TimerKingLine, AfterLine(length, 0.25));
	}
	else if (kingLineStep == 3)
	{
		const unsigned int length = TimedLine(game, KingActor, 1190, vorrhunKingUnit);
		pendingObjective = ObjectiveHold;
		game->RegisterCountdownGameTimer(TimerResume, AfterLine(length, 1.1));
	}
}

// Plays on the units that RunEndScene has just created, so it must not be called before they
// exist.
void PlayEndCinematic(BattleScriptInterface* game)
{
	const unsigned int king = vorrhunKingUnit;
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->MusicAddToPlaylist(38);
	game->MusicSetPlaylistNext();
	game->MusicStartMusic();
	game->CameraEnable();
	CameraTo(game, CameraEndShot1);
	game->CinematicBegin(1.0f, true);
	ShowKingPortrait(game);

	KingAnimation(game, king, 7);
	WholeLine(game, KingActor, 1195, king);
	game->WaitSystemTime(0.25f);
	CameraTo(game, CameraEndShot2);
	KingAnimation(game, king, 6);
	WholeLine(game, KingActor, 1200, king);
	game->WaitSystemTime(0.25f);
	KingAnimation(game, king, 7);
	const unsigned int length = TimedLine(game, KingActor, 1205, king);

	// The cheer: the first nine orcs in threes, each three with its own shout, then the troll.
	const unsigned int shouts[3] = {TypeEndOrc, TypeEndBowman, TypeEndOrc};
	for (unsigned int i = 0; i < 9; ++i)
	{
		game->UnitPlayAnimationOnce(endOrcUnit[i], 99, -1);
		// i / 3 picks the shout: orcs 0 to 2 use the first entry, 3 to 5 the bowman's and 6 to 8
		// the orc's again.
		game->SoundPlaySpeechFXEvent(Enum_SpeechFXEventTypeType(11), Enum_UnitType(shouts[i / 3]), true, -1.0f);
	}
	game->UnitPlayAnimationOnce(endTrollUnit, 99, -1);
	game->SoundPlaySpeechFXEvent(Enum_SpeechFXEventTypeType(10), Enum_UnitType(TypeEndTroll), true, -1.0f);
	game->WaitSystemTime(AfterLine(length, 0.25));

	CameraTo(game, CameraEndShot1);
	WholeLine(game, KingActor, 1210, king);
	HideKingPortrait(game);
	game->WaitSystemTime(0.5f);

	const unsigned int run = Waypoint(WpEndKingRun);
	game->UnitMoveWaypoint(king, run, true, false, false, true);
	for (unsigned int bowman : endBowmanUnit)
		game->UnitMoveWaypoint(bowman, run, true, false, false, true);
	for (unsigned int orc : endOrcUnit)
	{
		game->UnitMoveWaypoint(orc, run, true, false, false, true);
		game->SoundPlaySpeechFXEvent(Enum_SpeechFXEventTypeType(11), Enum_UnitType(TypeEndOrc), true, -1.0f);
	}
	// Gives the king, bowmen and orcs five seconds of game time on their run before the cinematic
	// closes.
	game->WaitGameTime(5.0f);
	game->CinematicEnd(1.0f);
}

// Clears the field after the fade-out and builds a fresh cast. The king is made before the orcs
// because each orc is turned towards him, and he is turned last because he faces the first orc.
void RunEndScene(BattleScriptInterface* game)
{
	game->CinematicFadeOutBeforeCinematic(1.0f);
	game->DeleteAllUnitsForPlayer(BasePlayer);
	game->DeleteAllUnits();
	game->UnitCreate(TypeEndKing, 0, vorrhunKingUnit, Waypoint(WpEndKing), true);
	for (unsigned int i = 0; i < EndBowmanCount; ++i)
		game->UnitCreate(TypeEndBowman, 0, endBowmanUnit[i], WaypointAt(WpEndBowman1, i), true);
	game->UnitCreate(TypeEndTroll, 0, endTrollUnit, Waypoint(WpEndTroll), true);
	for (unsigned int i = 0; i < EndOrcCount; ++i)
	{
		game->UnitCreate(TypeEndOrc, 0, endOrcUnit[i], WaypointAt(WpEndOrc1, i), false);
		game->UnitFaceUnit(endOrcUnit[i], vorrhunKingUnit, true);
	}
	for (unsigned int bowman : endBowmanUnit)
		game->UnitFaceUnit(bowman, vorrhunKingUnit, true);
	game->UnitFaceUnit(vorrhunKingUnit, endOrcUnit[0], true);
	PlayEndCinematic(game);
}

void MissionVictory(BattleScriptInterface* game)
{
	// Victory and defeat share this gate and the first to pass it decides the mission. The end
	// scene deletes the units itself, so an everything-dead report arriving afterwards must find
	// the ending already taken.
	if (!TakeMissionEnding())
		return;
	RunEndScene(game);
	game->CinematicEndGame(true);
}

// This mission's defeat waits a whole second between the narrator's two full lines.
void PlayDefeat(BattleScriptInterface* game)
{
	if (!TakeMissionEnding())
		return;
	// Saving and loading stay off from the narrator's first line until EndGame has been called, so
	// no game can be saved halfway through the defeat.
	game->EnableSaveLoad(false);
	WholeLine(game, NarratorActor, 1206);
	game->WaitGameTime(1.0f);
	WholeLine(game, NarratorActor, 1207);
	game->EndGame(false);
	game->EnableSaveLoad(true);
}

// Completes the razing objective and sets the flag before testing the other goal. If the place of
// power is not held, the mission goes on and a later capture makes the same test from its side.
void OnAllBuildingsDead(BattleScriptInterface* game)
{
	game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectiveRaze));
	game->RemoveMinimapMarker(Waypoint(WpBaseObjective), Enum_PointOfInterestType(0));
	baseDestroyed = 1;
	// Any building player 1 raises again takes the razing back.
	game->RegisterNumBuildingsBuilt(BasePlayer, 1, -1);
	if (powerHeld)
		MissionVictory(game);
}

// Runs once for each egg reported in sight, while the hint appears for the first only. The burst
// is registered here, so an egg that nobody has seen is not handed to player 0.
void OnEggSeen(BattleScriptInterface* game, unsigned int egg)
{
	game->UnitChangePlayer(egg, SeenEggPlayer);
	game->RegisterUnitBurstFromEggSac(egg);
	if (!eggHintShown)
	{
		eggHintShown = 1;
		game->AddHintText(Enum_InterfaceTextIDType(EggHint));
	}
}

void OnThornelNear(BattleScriptInterface* game, unsigned int unit)
{
	// Only the first Thornel is registered for nearness. The test for none matters after a load:
	// if that Thornel was not found its slot holds none, and a report naming no unit would
	// otherwise match it.
	if (unit == ScriptIdNone || unit != thornelUnit[0])
		return;
	game->PlayerAddTechnique(TowerPlayer, Enum_TechniqueType(52));
	// The first Thornel's report sets off both of them. The technique is given to their owner
	// before the gear is activated.
	for (unsigned int thornel : thornelUnit)
		game->UnitBattleGearActivate(thornel, Enum_BattleGearType(33), false);
}

void OnPowerTaken(BattleScriptInterface* game)
{
	SetTorchSight(game, true);
	// Swaps the watch to player 1, so the next report can be the loss of the place; OnPowerLost
	// swaps it back.
	game->RegisterPlayerGainedPlaceOfPowerAtObject(BasePlayer, popTowerObject);
	powerHeld = 1;
	if (!powerObjectiveDone)
	{
		powerObjectiveDone = 1;
		game->MarkObjectiveAsComplete(Enum_InterfaceTextIDType(ObjectivePower));
		game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveHold), false);
		game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveHold), Enum_InterfaceTextIDType(1160));
		game->MarkObjectiveAsPersistantUntilComplete(Enum_InterfaceTextIDType(ObjectiveHold), true);
		game->RegisterCountdownGameTimer(TimerKingLine, 0.1f);
	}
	else
		TimedLine(game, NarratorActor, 1203);
	// Tested last, after the flag and objectives are up to date. If the base is already razed the
	// ending starts here, on a first capture as well as on a later one.
	if (baseDestroyed)
		MissionVictory(game);
}

// Takes back only powerHeld and the torches' sight. The capture objective stays complete, and the
// next capture gets the narrator's line instead of the king's.
void OnPowerLost(BattleScriptInterface* game)
{
	SetTorchSight(game, false);
	game->RegisterPlayerGainedPlaceOfPowerAtObject(0, popTowerObject);
	powerHeld = 0;
	TimedLine(game, NarratorActor, 1200);
}

void OnCountdownGameTimer(BattleScriptInterface* game, unsigned int timer)
{
	switch (timer)
	{
	// The guards and tower garrison are in place before the opening plays. The eggs and the webbed
	// ranger come after it, so neither sightings nor the ranger's death can be reported during the
	// cinematic.
	case TimerOpening:
		StandPlacedGuards(game);
		CreateTowerGarrison(game);
		RunOpening(game);
		CreateSpiderEggs(game);
		CreateWebbedRanger(game);
		break;
	case TimerKingLine:
		PlayKingLine(game);
		break;
	case TimerMurkraLeaves:
		MurkraLeaves(game);
		break;
	case TimerResume:
		ResumeAfterCinematic(game, pendingObjective, cinematicSoundLevels, PlayingMusic);
		break;
	case TimerRestore:
		RestartMissionMusic(game, PlayingMusic);
		break;
	case TimerDeleteMurkra:
		if (MurkraMade())
			game->UnitDelete(murkraUnit);
		break;
	default:
		break;
	}
}

// Two deaths drive the spider's story: the ranger's brings it out, and the bait's makes it an ally
// for a moment. Other deaths are ignored.
void OnUnitKilled(BattleScriptInterface* game, unsigned int unit)
{
	if (unit == webbedRangerUnit)
		RunMurkraAppears(game);
	else if (unit == baitUnit)
		OnBaitKilled(game);
}

// Count words stand right before the arrays they cover: written as the capacity, read back
// into a local that the counted read of the array then uses.
template <typename Block, size_t N>
void CountedArray(Block& block, unsigned int (&array)[N])
{
	uint32_t count = N;
	block.CountWord(count);
	block.CountedArray(array, count);
}

// One function serves both writing and reading, so the two cannot drift apart. The order and width
// of the fields are the save format: moving, adding or resizing one makes existing saves read
// wrongly.
void SaveOrLoadFields(auto& block)
{
	block.Array(cinematicSoundLevels.level);
	block.Value(baseBarracksObject);
	block.Value(baseElfBarracksObject);
	block.Value(baseHavenObject);
	CountedArray(block, towerArcherUnit);
	CountedArray(block, towerArvenorUnit);
	CountedArray(block, towerTirshamUnit);
	CountedArray(block, eggUnit);
	block.Value(eggHintShown);
	block.Value(popTowerObject);
	block.Value(powerHeld);
	block.Value(baseDestroyed);
	block.Value(powerObjectiveDone);
	block.Value(kingLineStep);
	block.Value(vorrhunKingUnit);
	block.Value(webbedRangerUnit);
	block.Value(murkraUnit);
	block.Value(murkraTowerObject);
	block.Value(baitUnit);
	block.Value(pendingObjective);
}

} // namespace

// The waypoints and object ids are resolved first, because the event registrations, camera and
// unit creation below all use them. The cinematic and most units wait for the start timer.
void Setup(BattleScriptInterface* game)
{
	game->EnableCheckForEndGame(false);
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);

	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	ResolveObjectIds(game);
	LoadMissionActors(game);
	ArmMissionEvents(game);
	LockUnavailableTypes(game);
	RegisterBattleGearHints(game, BattleGearHints, sizeof BattleGearHints / sizeof BattleGearHints[0]);

	// Player 1 builds, trains and fights but never expands.
	game->EnableAIExpansion(BasePlayer, false);
	game->EnableAIBuilding(BasePlayer, true);
	game->EnableAIFighting(BasePlayer, true);
	game->EnableAITraining(BasePlayer, true);
	game->EnableAIHarvesting(BasePlayer, true);
	game->EnableAIFreeUnitDefense(BasePlayer, true);
	ApplyAIProfile(game, BasePlayer, AIProfile{0, 0.5f, 0.7f, 0.5f, 0.5f, true});

	game->EnableSky();
	game->SetSkyTexture(2514, 2515);
	game->ResourceSetFood(0, 350);
	game->ResourceSetOre(0, 350);
	game->ResourceSetFood(BasePlayer, 350);
	game->ResourceSetOre(BasePlayer, 350);

	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->EnableShroud(true);
	game->SetPlayerTechLevel(0, 5);
	game->UnitAddToGlobalHeroPortrait(vorrhunKingUnit);
	game->GameCameraScrollToWayPoint(Waypoint(WpGameCamera), 0.0f);

	game->PlayerSetNameAsProfileName(0);
	game->PlayerSetName(BasePlayer, Enum_InterfaceTextIDType(1118));
	game->PlayerContributeScoreToAnotherPlayer(TowerPlayer, BasePlayer);
	game->PlayerContributeScoreToAnotherPlayer(4, BasePlayer);
	// The eggs' two owners and the spider's are parts of the script rather than armies, so they
	// are left out of the score report.
	for (unsigned int player : {EggPlayer, MurkraPlayer, SeenEggPlayer})
		game->PlayerOmitPlayerFromScoreReport(player);

	for (unsigned int i = 0; i < ThornelCount; ++i)
		game->UnitCreate(TypeThornel, TowerPlayer, thornelUnit[i], WaypointAt(WpThornel1, i), false);
	for (unsigned int thornel : thornelUnit)
		game->UnitStandGuard(thornel, false, false);
	// Watches for a unit of player 0 coming within 5 of the first Thornel; the second is not
	// watched, and OnThornelNear acts for both.
	game->RegisterUnitNearPlayerUnit(thornelUnit[0], 0, 5.0f);

	// Ranger n into tower n; the Arvenor guards two into tower 2 and one into tower 3.
	for (unsigned int i = 0; i < GarrisonCount; ++i)
		game->UnitGarrisonBuilding(rangerGarrisonUnit[i], towerBuilding[i], false, false);
	const unsigned int arvenorTower[GarrisonCount] = {1, 1, 2};
	for (unsigned int i = 0; i < GarrisonCount; ++i)
		game->UnitGarrisonBuilding(arvenorGarrisonUnit[i], towerBuilding[arvenorTower[i]], false, false);
}

// What p1 and p2 mean depends on the event: p1 is a timer code, a unit or a player, and p2 is read
// only for learned battle gear.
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
	// Neither report's unit is checked, because SendMurkraHome orders only the spider and returns
	// if it has not been made.
	case BSE_UNIT_IDLE:
		SendMurkraHome(game);
		break;
	case BSE_ALL_BUILDINGS_DEAD:
		OnAllBuildingsDead(game);
		break;
	case BSE_EVERYTHING_DEAD:
		PlayDefeat(game);
		break;
	case BSE_UNIT_IN_LOS:
		OnEggSeen(game, p1);
		break;
	case BSE_NUM_BUILDINGS_BUILT:
		// A new building undoes the razing, so holding the place of power no longer wins by
		// itself. Arming the all-dead event again lets the goal be met a second time.
		baseDestroyed = 0;
		game->RegisterAllBuildingsDead(BasePlayer);
		break;
	case BSE_UNIT_NEAR_WAYPOINT:
		// Only the spider's own registration arms this code.
		OnMurkraArrived(game);
		break;
	case BSE_UNIT_NEAR_PLAYER_UNIT:
		OnThornelNear(game, p1);
		break;
	case BSE_PLAYER_GAINED_PLACE_OF_POWER_AT_OBJECT:
		// p1 is the player who gained the place. A gain by player 1 is therefore player 0's loss,
		// and any other player is ignored.
		if (p1 == 0)
			OnPowerTaken(game);
		else if (p1 == BasePlayer)
			OnPowerLost(game);
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		game->AddNewBattleGearHint(Enum_BattleGearType(p2));
		break;
	case BSE_UNIT_BURST_FROM_EGG_SAC:
		game->UnitChangePlayer(p1, 0);
		break;
	default:
		break;
	}
}

// Is given the same field function that Load reads with, which keeps the saved order and the
// loaded order the same.
MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	// A failed read ends the load before anything in the game is changed or registered.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	// Torch sight is switched whenever the place of power changes hands; the torches are not in
	// the block, so their ids come from the world again, and so do the Thornels'.
	LookUpTorches(game);
	// Searches around waypoints, so it depends on the table resolved above and must stay below
	// that call.
	FindThornels(game);
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	DeclareCampaignMission(game, MissionSide::Evil, MissionType);
	// The music is not started here but by TimerRestore's handler, once the delay has passed.
	game->RegisterCountdownGameTimer(TimerRestore, RestoreTimerDelay);
	return true;
}
