// The second light-side tutorial: the same two instructors teach the economy. The player selects
// a worker, places and raises a building of type 13, selects it, hires workers, mines ore,
// raises buildings of types 15, 18, 14 and 16, trains soldiers and destroys a goblin camp. Each
// step is started by the event that ends the one before and has a reminder timer beside it.
// Saving is off; there is no defeat.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"
#include "TutorialScript.h"

#include <cstdint>
#include <initializer_list>

namespace
{

constexpr int MissionType = 22;
// Dialogue actor numbers, used to play lines and to choose the speaking unit. They are separate
// from the unit types TypeGuide and TypeSecondActor, which create the same two instructors on the
// map.
constexpr unsigned int GuideActor = 4;
constexpr unsigned int SecondActor = 20;
constexpr unsigned int HumanPlayer = 0;
constexpr unsigned int GoblinPlayer = 1;
constexpr unsigned int InstructorPlayer = 2;
// Text id that also serves as the objective's key: Start adds, describes and marks the objective
// persistent under this one number, taking the description from text 1222.
constexpr unsigned int ObjectiveMain = 1221;
constexpr unsigned int GoblinCount = 10;
// The tech level before the worker is selected, and the one the lessons play at.
constexpr unsigned int StartTechLevel = 5;
constexpr unsigned int LessonTechLevel = 1;
constexpr int AtLeast = 4; // the registrations' comparison for "count reached"

// Unit type numbers as the game knows them. TypeGuide and TypeSecondActor are used twice, to
// create the instructors in Start and to find them again in Load, so both places must agree.
enum UnitType : unsigned int
{
	TypeWorker = 39,
	TypeGoblin = 49,
	TypeSecondActor = 83,
	TypeGuide = 84,
};

enum BuildingType : unsigned int
{
	Type13 = 13,
	Type15 = 15,
	Type18 = 18,
	Type14 = 14,
	Type16 = 16,
};

// Gesture numbers passed along with a spoken line. Lines that name none use TalkGesture instead.
enum Gesture : unsigned int
{
	GesturePoint = 7,
	GestureNod = 66,
	GestureWave = 95,
	GestureGreet = 99,
};

// Each slot indexes both WaypointNames and waypointTable, so a new slot needs its name at the same
// position in the string list. WaypointCount must stay last: with five slots numbered 0 to 4 it
// comes out as 5 and sizes both arrays.
enum WaypointSlot : unsigned int
{
	WpGameCamera2,
	WpGoblins,
	WpWorker,
	WpArvenors2, // looked up, used by no lesson
	WpElf,
	WaypointCount
};
const char* const WaypointNames[WaypointCount] = {"WP_GAME_CAMERA_2", "WP_GOBLINS", "WP_WORKER", "WP_ARVENORS_2", "WP_ELF"};
unsigned int waypointTable[WaypointCount];

// Setup and Load pass the length of this list as a literal 2, so adding an actor means changing
// both calls as well.
const unsigned int DialogueActors[] = {SecondActor, GuideActor};

// MissionState, in the order Save writes it.
unsigned int workerUnit;
// The one-byte flags from here on share one convention: 0 while a step waits for the player, 1
// once it is done. StepReminders points at them, so setting a flag to 1 is what silences that
// step's reminder. A step clears its own flag when it begins, and the event that ends the step
// sets it.
uint8_t workerSelected;
uint8_t type13PlacementSeen;
uint8_t type13ConstructionSeen;
// Filled in by SelectType13 and compared in Event to recognise the player's click on that
// building.
unsigned int type13Building;
uint8_t type13Selected;
uint8_t twoWorkersHired;
uint8_t fourWorkersHired;
uint8_t oreMined;
uint8_t type15PlacementSeen;
uint8_t type15ConstructionSeen;
uint8_t foodHarvested;
uint8_t type18PlacementSeen;
uint8_t type18ConstructionSeen;
uint8_t type14PlacementSeen;
uint8_t type14ConstructionSeen;
uint8_t type16Built;
uint8_t soldiersTrained;
// Not saved: Load asks the game for the instructors again.
unsigned int guideUnit;
unsigned int secondActorUnit;
CinematicSoundLevels cinematicSoundLevels; // never given back

// Plain table lookup without a check, so ResolveWaypointTable must have run first. Setup and Load
// both see to that.
unsigned int Waypoint(WaypointSlot slot)
{
	return waypointTable[slot];
}

// Any actor number other than GuideActor resolves to the second instructor, so a third speaker
// would need a case of its own here.
unsigned int SpeakerOf(unsigned int actor)
{
	return actor == GuideActor ? guideUnit : secondActorUnit;
}

void Say(BattleScriptInterface* game, unsigned int actor, unsigned int line, unsigned int gesture = TalkGesture)
{
	PlayTutorialLine(game, SpeakerOf(actor), actor, line, gesture);
}

// An actor's lines first to last, ten apart.
void SayRange(BattleScriptInterface* game, unsigned int actor, unsigned int first, unsigned int last)
{
	// The upper bound is included: 2200 to 2210 plays two lines and 2590 to 2740 plays sixteen. If
	// last is not a whole number of tens above first, the loop stops at the last step below it.
	for (unsigned int line = first; line <= last; line += 10)
		Say(game, actor, line);
}

// A line led by the talking gesture (or the one given), split by splitGesture.
void SaySplit(BattleScriptInterface* game, unsigned int actor, unsigned int line, double fraction,
	unsigned int splitGesture, unsigned int leadGesture = TalkGesture)
{
	PlaySplitTutorialLine(game, SpeakerOf(actor), actor, line, fraction, leadGesture, splitGesture);
}

// The guide turns to the second instructor, and a moment later the talk goes on.
// The turns wait for instructors that are there: a lesson the game reports before the start made
// them, or after a load that found none, turns nobody.
void GuideFacesSecond(BattleScriptInterface* game)
{
	if (IsIssuedId(guideUnit) && IsIssuedId(secondActorUnit))
		game->UnitFaceUnit(guideUnit, secondActorUnit, true);
	// The pause is taken even when nobody turned, so the timing of the talk does not depend on the
	// instructors being present.
	game->WaitGameTime(0.2f);
}

// Needs only the guide, since the target is a waypoint and not a second unit.
void GuideFacesWorker(BattleScriptInterface* game)
{
	if (IsIssuedId(guideUnit))
		game->UnitFaceWaypoint(guideUnit, Waypoint(WpWorker), true);
}

// The timer number must have a row in StepReminders, or OnTimer will find nothing to play when it
// fires. The delay given here covers only the first reminder; later ones use the row's
// repeatSeconds.
void Reminder(BattleScriptInterface* game, unsigned int timer, float seconds = 30.0f)
{
	game->RegisterCountdownGameTimer(timer, seconds);
}

// Clears four flags at Setup. Each is cleared again when its own step begins, for example oreMined
// in MineOre, and the remaining flags rely on that later clearing alone.
void ResetPrimerFlags()
{
	oreMined = 0;
	foodHarvested = 0;
	type18ConstructionSeen = 0;
	type14ConstructionSeen = 0;
}

// Runs when StartTimer fires, not from Setup. It creates the worker and both instructors, whose
// ids the face, invincible and selection calls below depend on, so creation has to come first.
void Start(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->DialogueEnableSpeech();
	game->DialogueEnableSubtitles();
	game->DisableFogOfWar(false);
	game->GameCameraScrollToWayPoint(Waypoint(WpGameCamera2), 0.0f);
	game->UnitCreate(TypeWorker, HumanPlayer, workerUnit, Waypoint(WpWorker), true);
	// The first lesson waits for this very unit to be selected, so its death would leave the
	// player with no way forward.
	game->UnitSetInvincible(workerUnit, true);
	// An alliance is set for one direction at a time, hence the pair of calls. Both come before
	// the instructors are created, so those units never stand on the map as non-allies.
	game->SetAllianceOn(HumanPlayer, InstructorPlayer);
	game->SetAllianceOn(InstructorPlayer, HumanPlayer);
	game->UnitCreate(TypeGuide, InstructorPlayer, guideUnit, Waypoint(WpGameCamera2), true);
	game->UnitCreate(TypeSecondActor, InstructorPlayer, secondActorUnit, Waypoint(WpElf), true);
	game->UnitFaceWaypoint(guideUnit, Waypoint(WpWorker), true);
	game->UnitFaceWaypoint(secondActorUnit, Waypoint(WpWorker), true);
	game->UnitSetInvincible(guideUnit, true);
	game->UnitSetInvincible(secondActorUnit, true);
	game->BuildingApplyBuildTimeMultiplier(0.33f);
	game->CinematicFadeInAfterCinematic(1.0f);

	// Step 1: select the worker.
	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveMain), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveMain), Enum_InterfaceTextIDType(1222));
	game->MarkObjectiveAsPersistantUntilComplete(Enum_InterfaceTextIDType(ObjectiveMain), true);
	Say(game, GuideActor, 1800, GestureGreet);
	Say(game, SecondActor, 2180, GestureWave);
	GuideFacesSecond(game);
	SaySplit(game, GuideActor, 1810, 0.0005, TalkGesture, GestureNod);
	GuideFacesWorker(game);
	Say(game, GuideActor, 1820);
	SaySplit(game, GuideActor, 1830, 0.0006, GesturePoint);
	Say(game, GuideActor, 1840);
	Say(game, GuideActor, 1850);
	Say(game, GuideActor, 1860, GesturePoint);
	Say(game, GuideActor, 1870);
	game->RegisterUnitSelected(workerUnit);
	// Cleared before the countdown starts, because OnTimer drops a reminder for good if it finds
	// the flag already set.
	workerSelected = 0;
	Reminder(game, 1);
}

void PlaceType13(BattleScriptInterface* game)
{
	workerSelected = 1;
	type13PlacementSeen = 0;
	game->RegisterBuildingPlacementStartedForType(Enum_BuildingType(Type13));
	Say(game, GuideActor, 1880);
	Say(game, SecondActor, 2190);
	GuideFacesSecond(game);
	SayRange(game, SecondActor, 2200, 2210);
	Say(game, GuideActor, 1890, GestureWave);
	SaySplit(game, GuideActor, 1900, 0.0006, GesturePoint);
	GuideFacesWorker(game);
	SayRange(game, SecondActor, 2230, 2260);
	// Setup left the player with no food or ore; the stock for the first building arrives only
	// with this step.
	game->ResourceSetFood(HumanPlayer, 1000);
	game->ResourceSetOre(HumanPlayer, 1000);
	game->SetPlayerTechLevel(HumanPlayer, LessonTechLevel);
	// Switches off the buildings of later lessons so the player cannot run ahead. Type 13 is not
	// in the list and stays available; AskToPlace turns 15, 18 and 14 back on one by one, and
	// BuildType16 does so for 16. Nothing here re-enables 22 and 23.
	for (int type : {15, 18, 14, 16, 22, 23})
		game->EnableBuildingTypeGood(type, false);
	SayRange(game, SecondActor, 2270, 2280);
	Reminder(game, 2);
}

void BuildType13(BattleScriptInterface* game)
{
	type13PlacementSeen = 1;
	game->RegisterBuildingTypeIsConstructing(HumanPlayer, Type13);
	type13ConstructionSeen = 0;
	SayRange(game, SecondActor, 2300, 2340);
	Reminder(game, 3);
}

// The completion watch is registered here, so SelectType13 depends on the constructing event
// having arrived first. Type 18 is chained the same way, while types 15 and 14 register both
// watches at once.
void Type13Constructing(BattleScriptInterface* game)
{
	type13ConstructionSeen = 1;
	Say(game, SecondActor, 2360);
	game->WaitSystemTime(5.0f);
	Say(game, SecondActor, 2370);
	game->RegisterNumBuildingsBuilt(HumanPlayer, 1, Type13);
}

void SelectType13(BattleScriptInterface* game)
{
	game->BuildingGetFirstBuildingOfType(HumanPlayer, Enum_BuildingType(Type13), type13Building);
	// The report says the building stands; should the game find none, there is nothing to watch.
	if (IsIssuedId(type13Building))
	{
		game->RegisterBuildingSelected(type13Building);
		game->BuildingSetInvincible(type13Building, true);
	}
	// One building of this type is all the lessons use, so its button goes away once it stands.
	game->EnableBuildingTypeGood(Type13, false);
	type13Selected = 0;
	Say(game, SecondActor, 2380);
	Reminder(game, 4);
}

void HireTwo(BattleScriptInterface* game)
{
	type13Selected = 1;
	SayRange(game, SecondActor, 2400, 2450);
	// Event recognises this report by p2 being 2, and the one from HireFour by p2 being 4.
	// Changing a count here means changing the comparison in Event too.
	game->RegisterTotalWorkersHired(HumanPlayer, 2, BSE_OPERATORS(AtLeast));
	twoWorkersHired = 0;
	Reminder(game, 5);
}

void HireFour(BattleScriptInterface* game)
{
	twoWorkersHired = 1;
	SayRange(game, SecondActor, 2470, 2520);
	game->RegisterTotalWorkersHired(HumanPlayer, 4, BSE_OPERATORS(AtLeast));
	fourWorkersHired = 0;
	// Hiring two more workers is given 130 seconds before the first reminder; after that, row 6
	// repeats every 30.
	Reminder(game, 6, 130.0f);
}

void MineOre(BattleScriptInterface* game)
{
	fourWorkersHired = 1;
	SayRange(game, SecondActor, 2540, 2550);
	Say(game, GuideActor, 1920);
	// Played on while its whole length passes.
	PlayGesture(game, secondActorUnit, TalkGesture);
	unsigned int length = game->DialoguePlayLine(SecondActor, 2560, false, 2000, ScriptIdNone, -1, -1, true);
	// The line's length is in milliseconds and the wait takes seconds, so a length of 4000 waits
	// 4.0 seconds.
	game->WaitSystemTime(float(double(length) * 0.001));
	GuideFacesSecond(game);
	Say(game, GuideActor, 1930, GestureNod);
	SayRange(game, GuideActor, 1940, 1950);
	Say(game, SecondActor, 2570);
	Say(game, GuideActor, 1970, GestureWave);
	GuideFacesWorker(game);
	game->WaitGameTime(0.2f);
	SayRange(game, GuideActor, 1980, 2010);
	game->RegisterPlayerMiningOre(HumanPlayer);
	oreMined = 0;
	Reminder(game, 7);
}

// Placing a building type: its placement registration and button, then the lesson's lines.
void AskToPlace(BattleScriptInterface* game, BuildingType type, uint8_t& placementSeen)
{
	game->RegisterBuildingPlacementStartedForType(Enum_BuildingType(type));
	game->EnableBuildingTypeGood(int(type), true);
	// Passed by reference so that the flag cleared is the very one StepReminders points at. The
	// caller starts the reminder only after this returns.
	placementSeen = 0;
}

void PlaceType15(BattleScriptInterface* game)
{
	oreMined = 1;
	AskToPlace(game, Type15, type15PlacementSeen);
	SayRange(game, GuideActor, 2030, 2100);
	Reminder(game, 8);
}

void BuildType15(BattleScriptInterface* game)
{
	type15PlacementSeen = 1;
	game->RegisterBuildingTypeIsConstructing(HumanPlayer, Type15);
	// Completion is watched alongside construction, so the built report can move the lesson on to
	// HarvestFood without the constructing event having been seen.
	game->RegisterNumBuildingsBuilt(HumanPlayer, 1, Type15);
	type15ConstructionSeen = 0;
	SayRange(game, GuideActor, 2110, 2130);
	Reminder(game, 9);
}

// A type-15 building counts as under construction once it stands, whichever event comes first.
void HarvestFood(BattleScriptInterface* game)
{
	type15ConstructionSeen = 1;
	game->RegisterPlayerHarvestingFood(HumanPlayer);
	foodHarvested = 0;
}

// Reached from the harvesting event, not from a building report: the player has to put workers on
// food before type 18 becomes available.
void PlaceType18(BattleScriptInterface* game)
{
	foodHarvested = 1;
	AskToPlace(game, Type18, type18PlacementSeen);
	SayRange(game, GuideActor, 2200, 2220);
	Reminder(game, 11);
}

void BuildType18(BattleScriptInterface* game)
{
	type18PlacementSeen = 1;
	game->RegisterBuildingTypeIsConstructing(HumanPlayer, Type18);
	type18ConstructionSeen = 0;
	Say(game, GuideActor, 2230);
	Reminder(game, 12);
}

void Type18Constructing(BattleScriptInterface* game)
{
	type18ConstructionSeen = 1;
	Say(game, GuideActor, 2250);
	game->RegisterNumBuildingsBuilt(HumanPlayer, 1, Type18);
}

// Sets no flag for the step before, because Type18Constructing has already set
// type18ConstructionSeen, and only that method registers the completion report that leads here.
void PlaceType14(BattleScriptInterface* game)
{
	AskToPlace(game, Type14, type14PlacementSeen);
	SayRange(game, GuideActor, 2260, 2280);
	Say(game, SecondActor, 2580);
	SayRange(game, GuideActor, 2290, 2320);
	SayRange(game, SecondActor, 2590, 2740);
	Reminder(game, 13);
}

void BuildType14(BattleScriptInterface* game)
{
	type14PlacementSeen = 1;
	game->RegisterBuildingTypeIsConstructing(HumanPlayer, Type14);
	game->RegisterNumBuildingsBuilt(HumanPlayer, 1, Type14);
	type14ConstructionSeen = 0;
	SayRange(game, SecondActor, 2750, 2780);
	Reminder(game, 14);
}

// Type 16 has no placement or construction stage of its own. The button is enabled directly and
// only completion is watched, so a single flag and timer 15 cover the whole step.
void BuildType16(BattleScriptInterface* game)
{
	game->EnableBuildingTypeGood(Type16, true);
	SayRange(game, SecondActor, 2800, 2820);
	Say(game, GuideActor, 2330);
	SayRange(game, SecondActor, 2830, 2840);
	Say(game, GuideActor, 2340);
	SayRange(game, SecondActor, 2850, 2900);
	game->RegisterNumBuildingsBuilt(HumanPlayer, 1, Type16);
	type16Built = 0;
	// The type-14 building already stands, so both of its flags are set here. That stops timers 13
	// and 14 even if the constructing event has not arrived.
	type14ConstructionSeen = 1;
	type14PlacementSeen = 1;
	Reminder(game, 15, 90.0f);
}

void TrainSoldiers(BattleScriptInterface* game)
{
	type16Built = 1;
	// Event compares p2 with the same 3 before it calls GoblinCamp, so the two numbers have to
	// change together.
	game->RegisterTotalSoldiersTrained(HumanPlayer, 3, BSE_OPERATORS(AtLeast));
	soldiersTrained = 0;
	Say(game, SecondActor, 2910);
	Say(game, GuideActor, 2345);
	SayRange(game, SecondActor, 2930, 2970);
	Reminder(game, 16);
}

void GoblinCamp(BattleScriptInterface* game)
{
	soldiersTrained = 1;
	for (unsigned int i = 0; i < GoblinCount; ++i)
	{
		// The id is needed only for the stand-guard order and is then dropped, since victory
		// depends on the goblin player losing all units and not on particular ones.
		unsigned int goblin = 0;
		game->UnitCreate(TypeGoblin, GoblinPlayer, goblin, Waypoint(WpGoblins), true);
		game->UnitStandGuard(goblin, false, false);
	}
	// Registered after the loop, so the ten goblins exist when the watch for their deaths begins.
	game->RegisterAllUnitsDead(GoblinPlayer);
	SayRange(game, SecondActor, 2980, 3030);
	Say(game, GuideActor, 2350);
	SayRange(game, SecondActor, 3040, 3050);
	Reminder(game, 17, 90.0f);
}

void Ending(BattleScriptInterface* game)
{
	// Lets the closing lines and the victory run only when the ending is granted to this call;
	// otherwise the event is ignored.
	if (!TakeMissionEnding())
		return;
	SayRange(game, SecondActor, 3060, 3100);
	Say(game, GuideActor, 2350);
	game->EndGame(true);
}

// The reminders: each repeats its step's last instruction while the step's flag is 0.
struct StepReminder
{
	unsigned int timer;
	const uint8_t* done; // null: repeats until the mission ends
	unsigned int actor;
	unsigned int line;
	unsigned int secondLine; // ScriptIdNone: none
	bool waitAfter; // half a second after each line
	// Delay between repeats, separate from the first delay that the step passes to Reminder.
	float repeatSeconds;
};
// The rows hold addresses of the flags, so OnTimer reads the value at the moment a timer fires.
// Row 9, for example, plays 2140, waits half a second, plays 2150, waits again and then restarts
// for 30 seconds, until type15ConstructionSeen is 1.
const StepReminder StepReminders[] = {{1, &workerSelected, GuideActor, 1870, ScriptIdNone, false, 30.0f},
	{2, &type13PlacementSeen, SecondActor, 2290, ScriptIdNone, false, 30.0f},
	{3, &type13ConstructionSeen, SecondActor, 2350, ScriptIdNone, false, 30.0f},
	{4, &type13Selected, SecondActor, 2390, ScriptIdNone, false, 30.0f},
	{5, &twoWorkersHired, SecondActor, 2460, ScriptIdNone, false, 30.0f},
	{6, &fourWorkersHired, SecondActor, 2530, ScriptIdNone, false, 30.0f},
	{7, &oreMined, GuideActor, 2020, ScriptIdNone, false, 30.0f},
	{8, &type15PlacementSeen, GuideActor, 2100, ScriptIdNone, false, 30.0f},
	{9, &type15ConstructionSeen, GuideActor, 2140, 2150, true, 30.0f},
	{10, &foodHarvested, GuideActor, 2170, 2180, true, 30.0f},
	{11, &type18PlacementSeen, GuideActor, 2220, ScriptIdNone, true, 30.0f},
	{12, &type18ConstructionSeen, GuideActor, 2240, ScriptIdNone, true, 30.0f},
	{13, &type14PlacementSeen, SecondActor, 2740, ScriptIdNone, true, 30.0f},
	{14, &type14ConstructionSeen, SecondActor, 2780, ScriptIdNone, true, 30.0f},
	{15, &type16Built, SecondActor, 2900, ScriptIdNone, true, 90.0f},
	{16, &soldiersTrained, SecondActor, 2970, ScriptIdNone, true, 30.0f},
	{17, nullptr, SecondActor, 3050, ScriptIdNone, true, 90.0f}};

// Plays a single line, so a row with two lines gets the half-second pause after each of them.
void Remind(BattleScriptInterface* game, const StepReminder& reminder, unsigned int line)
{
	PlayReminderLine(game, SpeakerOf(reminder.actor), reminder.actor, line);
	if (reminder.waitAfter)
		game->WaitSystemTime(0.5f);
}

void OnTimer(BattleScriptInterface* game, unsigned int timer)
{
	if (timer == StartTimer)
	{
		Start(game);
		return;
	}
	for (const StepReminder& reminder : StepReminders)
	{
		if (reminder.timer != timer)
			continue;
		// Returning without registering the countdown again is how a reminder ends. Row 17 has no
		// flag and therefore always goes on to repeat.
		if (reminder.done != nullptr && *reminder.done != 0)
			return;
		Remind(game, reminder, reminder.line);
		if (reminder.secondLine != ScriptIdNone)
			Remind(game, reminder, reminder.secondLine);
		// Timers 1 to 17 are started again by number, so each reminder keeps its own row and its
		// own interval.
		Reminder(game, timer, reminder.repeatSeconds);
		return;
	}
}

// The placement event carries the building type in p1 and no player is checked. Type 16 never
// registers for it and would fall to the default.
void OnPlacementStarted(BattleScriptInterface* game, unsigned int type)
{
	switch (type)
	{
	case Type13:
		BuildType13(game);
		break;
	case Type15:
		BuildType15(game);
		break;
	case Type18:
		BuildType18(game);
		break;
	case Type14:
		BuildType14(game);
		break;
	default:
		break;
	}
}

void OnConstructing(BattleScriptInterface* game, unsigned int type)
{
	switch (type)
	{
	case Type13:
		Type13Constructing(game);
		break;
	case Type15:
		// Only quiets timer 9 and plays a remark. The lesson moves on when the building is
		// finished, through OnBuilt; type 14 below works the same way.
		type15ConstructionSeen = 1;
		Say(game, GuideActor, 2160);
		break;
	case Type18:
		Type18Constructing(game);
		break;
	case Type14:
		type14ConstructionSeen = 1;
		Say(game, SecondActor, 2790);
		break;
	default:
		break;
	}
}

// Finished buildings drive the main chain: 13 leads to selecting it, 15 to harvesting, 18 to
// placing 14, 14 to building 16, and 16 to training soldiers.
void OnBuilt(BattleScriptInterface* game, unsigned int type)
{
	switch (type)
	{
	case Type13:
		SelectType13(game);
		break;
	case Type15:
		HarvestFood(game);
		break;
	case Type18:
		PlaceType14(game);
		break;
	case Type14:
		BuildType16(game);
		break;
	case Type16:
		TrainSoldiers(game);
		break;
	default:
		break;
	}
}

// One list serves both saving and loading, which keeps the two orders identical. Adding, removing
// or moving a field changes the layout of the saved block. The worker and type-13 ids are included
// because Event compares incoming selections with them.
void SaveOrLoadFields(auto& block)
{
	block.Value(workerUnit);
	block.Value(workerSelected);
	block.Value(type13PlacementSeen);
	block.Value(type13ConstructionSeen);
	block.Value(type13Building);
	block.Value(type13Selected);
	block.Value(twoWorkersHired);
	block.Value(fourWorkersHired);
	block.Value(oreMined);
	block.Value(type15PlacementSeen);
	block.Value(type15ConstructionSeen);
	block.Value(foodHarvested);
	block.Value(type18PlacementSeen);
	block.Value(type18ConstructionSeen);
	block.Value(type14PlacementSeen);
	block.Value(type14ConstructionSeen);
	block.Value(type16Built);
	block.Value(soldiersTrained);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	// The script decides the outcome itself, by calling EndGame in Ending.
	game->EnableCheckForEndGame(false);
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	// Must come before StartTimer can fire, since Start places the camera and its units by these
	// waypoints.
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	ResetPrimerFlags();
	LoadDialogueActors(game, DialogueActors, 2);
	game->UnitSetTypeEnabled(12, false);
	game->EnableSaveLoad(false);
	game->SetPlayerTechLevel(HumanPlayer, StartTechLevel);
	game->EnableSky();
	game->SetSkyTexture(2848, 1956);
	game->ResourceSetFood(HumanPlayer, 0);
	game->ResourceSetOre(HumanPlayer, 0);
	DeclareTutorial(game, MissionType);
	// Start hangs on this countdown: when it fires, Event passes it to OnTimer, which picks out
	// StartTimer before searching the reminders.
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->EnableShroud(true);
	game->PlayerSetName(HumanPlayer, Enum_InterfaceTextIDType(1249));
	game->PlayerSetName(GoblinPlayer, Enum_InterfaceTextIDType(1248));
	game->PlayerOmitPlayerFromScoreReport(InstructorPlayer);
}

// Turns each game event into the next lesson step. The meaning of p1 and p2 depends on the event:
// for buildings built or constructing, p1 is the player and p2 the type; for selections, p1 is the
// unit or building id; for hired workers and trained soldiers, p2 is the count. Player checks keep
// other players' reports from advancing the lesson.
void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		OnTimer(game, p1);
		break;
	case BSE_UNIT_SELECTED:
		if (p1 == workerUnit)
			PlaceType13(game);
		break;
	case BSE_BUILDING_PLACEMENT_STARTED_FOR_TYPE:
		OnPlacementStarted(game, p1);
		break;
	case BSE_BUILDING_TYPE_IS_CONSTRUCTING:
		if (p1 == HumanPlayer)
			OnConstructing(game, p2);
		break;
	case BSE_NUM_BUILDINGS_BUILT:
		if (p1 == HumanPlayer)
			OnBuilt(game, p2);
		break;
	case BSE_BUILDING_SELECTED:
		if (p1 == type13Building)
			HireTwo(game);
		break;
	case BSE_TOTAL_WORKERS_HIRED:
		if (p1 == HumanPlayer && p2 == 2)
			HireFour(game);
		else if (p1 == HumanPlayer && p2 == 4)
			MineOre(game);
		break;
	case BSE_PLAYER_MINING_ORE:
		if (p1 == HumanPlayer)
			PlaceType15(game);
		break;
	case BSE_PLAYER_HARVESTING_FOOD:
		if (p1 == HumanPlayer)
			PlaceType18(game);
		break;
	case BSE_TOTAL_SOLDIERS_TRAINED:
		if (p1 == HumanPlayer && p2 == 3)
			GoblinCamp(game);
		break;
	case BSE_ALL_UNITS_DEAD:
		if (p1 == GoblinPlayer)
			Ending(game);
		break;
	default:
		break;
	}
}

MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

// Load leaves the primer's flags as saved: it does not reset them the way Setup does.
bool Load(BattleScriptInterface* game, L_File& file)
{
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	// Waypoint ids and instructor units are not among the saved fields, so they are looked up
	// afresh. This happens only after the state has been read successfully; a failed read returns
	// before any game call here.
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	guideUnit = FindInstructor(game, InstructorPlayer, TypeGuide);
	secondActorUnit = FindInstructor(game, InstructorPlayer, TypeSecondActor);
	LoadDialogueActors(game, DialogueActors, 2);
	game->UnitSetTypeEnabled(12, false);
	game->EnableSaveLoad(false);
	game->SetPlayerTechLevel(HumanPlayer, StartTechLevel);
	DeclareTutorial(game, -1);
	return true;
}
