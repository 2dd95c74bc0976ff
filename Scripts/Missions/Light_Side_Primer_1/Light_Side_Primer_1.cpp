// The first light-side tutorial: two instructors of an allied player talk the player through
// scrolling with the keyboard and the minimap, selecting one recruit and then a group,
// deselecting, run and attack-move orders, and two small goblin fights. Each lesson is a run of
// lines started by the event that ends the one before, with a reminder timer beside it that
// repeats the last instruction every 30 seconds. Saving is off; losing every unit only brings
// five new recruits.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"
#include "TutorialScript.h"

#include "L_FixedString.h"

#include <cstdint>

namespace
{

constexpr int MissionType = 21;
// Actor numbers name voices for the dialogue calls and are not unit ids; SpeakerOf turns one into
// the unit that gestures.
constexpr unsigned int GuideActor = 4;
constexpr unsigned int SecondActor = 20;
constexpr unsigned int HumanPlayer = 0;
constexpr unsigned int GoblinPlayer = 1;
constexpr unsigned int InstructorPlayer = 2;
constexpr float ReminderDelay = 30.0f;
constexpr unsigned int ObjectiveMain = 1221;

// Load finds the instructors by type alone, so no other unit of InstructorPlayer may share
// TypeGuide or TypeSecondActor.
enum UnitType : unsigned int
{
	TypeRecruit = 7,
	TypeGoblin = 49,
	TypeSecondActor = 83,
	TypeGuide = 84,
};

enum Gesture : unsigned int
{
	GestureTalk = TalkGesture,
	GesturePoint = 7,
	GestureFight = 22,
	GestureNod = 66,
	GestureWave = 95,
};

// The world's script waypoints, one slot each, looked up in this order.
enum WaypointSlot : unsigned int
{
	WpGameCamera,
	WpArvenor1,
	WpArvenor2,
	WpGoblins,
	WpGoblins2,
	WpActorsSpawn,
	WpActorsSpawn2,
	WpElfGo,
	WpActorFace,
	WaypointCount
};
// Entry i names the waypoint of slot i, so a new slot needs its name at the same position. The
// array has WaypointCount entries whatever the list holds: one name too few would leave a null
// pointer at the end.
const char* const WaypointNames[WaypointCount] = {"WP_GAME_CAMERA", "WP_ARVENOR_1", "WP_ARVENOR_2", "WP_GOBLINS",
	"WP_GOBLINS_2", "WP_ACTORS_SPAWN", "WP_ACTORS_SPAWN_2", "WP_ELF_GO", "WP_ACTOR_FACE"};
// Filled by Setup and again by Load, and not part of the saved block. Waypoint reads it, so it
// must be resolved before any lesson runs or the camera is placed.
unsigned int waypointTable[WaypointCount];

// Kept with the world's names, though the primer never moves the camera there.
const L_FixedString<255> CameraOpening("CWP_OPENING_CINEMATIC");

// Setup and Load pass this array with a literal count of 2, which has to change with it.
const unsigned int DialogueActors[] = {SecondActor, GuideActor};

// These numbers come back as p1 of the countdown event. The opening shares the number space with
// the reminders, so no reminder may reuse the value of StartTimer.
enum TimerId : unsigned int
{
	TimerOpening = StartTimer,
	TimerKeyboardReminder = 1,
	TimerMinimapReminder = 2,
	TimerSelectReminder = 3,
	TimerGroupReminder = 4,
	TimerDeselectReminder = 5,
	TimerRunReminder = 6,
	TimerRunOrderReminder = 7, // handled, never armed
	TimerGoblinsReminder = 8,
	TimerAttackMoveReminder = 9,
	TimerFightReminder = 10,
};

constexpr unsigned int RecruitCount = 5;
constexpr unsigned int GoblinCount = 4;

// MissionState, in the order Save writes it.
uint8_t keyboardScrollDone;
// Like the other lesson flags, 0 means that the lesson still waits for the player and its reminder
// goes on.
uint8_t minimapScrollDone;
// Slot 0 is filled by MinimapLesson, slots 1 to 4 by SelectGroupLesson. ReplaceRecruits later
// overwrites the five, and from then on the old ids no longer pass IsRecruit.
unsigned int recruitIds[RecruitCount];
// Also a switch in OnRecruitSelected: at 0 a selection can end the single-recruit lesson, at 1 it
// counts towards the group.
uint8_t firstRecruitSelected;
unsigned int selectedRecruitCount; // selections of the group less deselections
uint8_t groupSelectionDone;
// Once this is 1, both selection handlers return at once, so the count stays as it is.
uint8_t deselectionDone;
uint8_t runLessonDone;
// Lets one run order start the first fight and mutes the events that follow; runLessonDone is what
// ends the run reminder.
uint8_t runOrderSeen;
unsigned int firstGoblinIds[GoblinCount];
uint8_t firstGoblinsReached;
// Starts at 4 in Setup, before the goblins exist. Reaching 0 starts the attack-move lesson and
// also ends the fight reminder, which has no flag of its own.
unsigned int firstGoblinsLeft;
unsigned int secondGoblinIds[GoblinCount];
unsigned int secondGoblinsLeft;
uint8_t attackMoveUsed;
// Not saved: Load asks the game for the instructors again.
unsigned int guideUnit;
unsigned int secondActorUnit;
CinematicSoundLevels cinematicSoundLevels; // never given back

unsigned int Waypoint(WaypointSlot slot)
{
	return waypointTable[slot];
}

// Any actor other than GuideActor is answered with the second instructor.
unsigned int SpeakerOf(unsigned int actor)
{
	return actor == GuideActor ? guideUnit : secondActorUnit;
}

// The function hides the enum of the same name in this scope, so gestures travel as unsigned int;
// the bare name Gesture no longer means the type here.
void Gesture(BattleScriptInterface* game, unsigned int actor, unsigned int gesture)
{
	PlayGesture(game, SpeakerOf(actor), gesture);
}

// The call plays the gesture, then the line with its wait flag set, then waits half a second, so a
// run of Say calls is heard one after another.
void Say(BattleScriptInterface* game, unsigned int actor, unsigned int line, unsigned int gesture = GestureTalk)
{
	PlayTutorialLine(game, SpeakerOf(actor), actor, line, gesture);
}

// The guide's lines first to last, ten apart.
void SayRange(BattleScriptInterface* game, unsigned int first, unsigned int last)
{
	// Both ends are included: 1200 to 1240 speaks five lines. A first above last would speak none.
	for (unsigned int line = first; line <= last; line += 10)
		Say(game, GuideActor, line);
}

// A line split by the speaker's gesture into two waits of its length times fraction.
void SaySplit(BattleScriptInterface* game, unsigned int actor, unsigned int line, double fraction,
	unsigned int gesture = GestureTalk)
{
	// The fraction also turns milliseconds into seconds. A line of 2000 ms at 0.0006 waits 1.2 s,
	// gestures, and waits 1.2 s again; at 0.0005 the two waits add up to the length of the line,
	// at 0.0007 to 1.4 times that.
	PlaySplitTutorialLine(game, SpeakerOf(actor), actor, line, fraction, ScriptIdNone, gesture);
}

void Move(BattleScriptInterface* game, unsigned int unit, unsigned int waypoint)
{
	game->UnitMoveWaypoint(unit, waypoint, true, false, false, true);
}

// Arms a single countdown. The repetition comes from OnTimer, which calls this again after it has
// spoken.
void Reminder(BattleScriptInterface* game, unsigned int timer)
{
	game->RegisterCountdownGameTimer(timer, ReminderDelay);
}

template <typename Action>
void ForEachRecruit(Action action)
{
	for (unsigned int recruit : recruitIds)
		action(recruit);
}

bool IsRecruit(unsigned int unit)
{
	for (unsigned int recruit : recruitIds)
		if (recruit == unit)
			return true;
	return false;
}

// Whether unit is one of a goblin group.
bool IsAmong(const unsigned int (&ids)[GoblinCount], unsigned int unit)
{
	for (unsigned int id : ids)
		if (id == unit)
			return true;
	return false;
}

// The array is taken by reference because UnitCreate writes the new ids into it; RegisterKills and
// OnUnitKilled depend on those ids later.
void CreateGoblins(BattleScriptInterface* game, unsigned int (&ids)[GoblinCount], unsigned int waypoint)
{
	for (unsigned int& goblin : ids)
	{
		game->UnitCreate(TypeGoblin, GoblinPlayer, goblin, waypoint, true);
		game->UnitStandGround(goblin, false, false);
	}
}

// Call it after CreateGoblins for the same array, since it registers whatever ids the array holds
// at that moment.
void RegisterKills(BattleScriptInterface* game, const unsigned int (&ids)[GoblinCount])
{
	for (unsigned int goblin : ids)
		game->RegisterUnitKilled(goblin);
}

// Brings on both instructors, plays their talk and then hands the camera to the player. The units
// must exist before their first line, because SpeakerOf reads their ids when the line is played.
void KeyboardLesson(BattleScriptInterface* game)
{
	// The alliance is declared once from each side.
	game->SetAllianceOn(HumanPlayer, InstructorPlayer);
	game->SetAllianceOn(InstructorPlayer, HumanPlayer);
	game->UnitCreate(TypeGuide, InstructorPlayer, guideUnit, Waypoint(WpActorsSpawn2), true);
	// The instructors have to outlive both goblin fights, as later lines still gesture through
	// them.
	game->UnitSetInvincible(guideUnit, true);
	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveMain), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveMain), Enum_InterfaceTextIDType(1222));
	game->MarkObjectiveAsPersistantUntilComplete(Enum_InterfaceTextIDType(ObjectiveMain), true);
	Move(game, guideUnit, Waypoint(WpGameCamera));
	// Gives the guide time to walk to the camera before he is told to turn.
	game->WaitGameTime(3.0f);
	game->UnitFaceWaypoint(guideUnit, Waypoint(WpActorFace), true);
	game->WaitGameTime(0.5f);
	game->UnitCreate(TypeSecondActor, InstructorPlayer, secondActorUnit, Waypoint(WpActorsSpawn), false);
	game->UnitSetInvincible(secondActorUnit, true);
	Move(game, secondActorUnit, Waypoint(WpElfGo));

	Say(game, GuideActor, 1000, GestureWave);
	SaySplit(game, GuideActor, 1010, 0.0005);
	Say(game, SecondActor, 0);
	Say(game, SecondActor, 2010);
	SaySplit(game, GuideActor, 1030, 0.0006, GestureNod);
	// The second instructor has arrived: both turn to the recruits' side.
	game->UnitFaceWaypoint(secondActorUnit, Waypoint(WpActorFace), true);
	game->WaitGameTime(0.3f);
	Say(game, SecondActor, 2020);
	Say(game, SecondActor, 2030, GestureWave);
	SaySplit(game, SecondActor, 2040, 0.0007, GesturePoint);
	SaySplit(game, SecondActor, 2050, 0.0007);
	Say(game, GuideActor, 1050, GestureNod);
	Say(game, SecondActor, 2060, GesturePoint);
	SaySplit(game, GuideActor, 1080, 0.0006, GesturePoint);
	SaySplit(game, SecondActor, 2070, 0.0007);
	Say(game, SecondActor, 2090, GesturePoint);
	SaySplit(game, GuideActor, 1110, 0.0005, GesturePoint);

	// The flag is reset before the event is registered, so that earlier scrolling does not count.
	// Scrolling was off since Opening and comes back only here, once the lesson listens for it.
	game->GameCameraResetUserScrollWithKeyboardFlag();
	game->RegisterPlayerScrolledWithKeyboard();
	game->GameCameraEnableScrolling();
	keyboardScrollDone = 0;
	Say(game, GuideActor, 1120);
	Say(game, GuideActor, 1130);
	Say(game, GuideActor, 1140, GestureWave);
	// Armed after the three lines, so the first repeat comes 30 seconds after the instruction was
	// given and does not talk over it.
	Reminder(game, TimerKeyboardReminder);
}

void Opening(BattleScriptInterface* game)
{
	PrepareCinematicSound(game, cinematicSoundLevels);
	// Stays off through the whole opening talk; KeyboardLesson turns it on again.
	game->GameCameraDisableScrolling();
	game->DialogueEnableSpeech();
	game->DialogueEnableSubtitles();
	game->DisableFogOfWar(false);
	game->BuildingApplyBuildTimeMultiplier(0.33f);
	game->CinematicFadeInAfterCinematic(1.0f);
	KeyboardLesson(game);
}

void MinimapLesson(BattleScriptInterface* game)
{
	// Set before anything else, so that the keyboard reminder finds its lesson finished when its
	// timer runs out.
	keyboardScrollDone = 1;
	game->WaitGameTime(3.0f);
	// As with the keyboard, old minimap clicks are cleared before the event is asked for.
	game->GameCameraResetUserClickOnMinimapFlag();
	game->RegisterPlayerScrolledMinimapWaypoint(Waypoint(WpArvenor1), 20.0f);
	game->AddMinimapMarker(Waypoint(WpArvenor1), Enum_PointOfInterestType(1));
	minimapScrollDone = 0;
	Say(game, GuideActor, 1160, GestureWave);
	Say(game, SecondActor, 2100);
	Say(game, GuideActor, 1170);
	Say(game, GuideActor, 1180);
	Say(game, GuideActor, 1140, GestureWave);
	game->WaitGameTime(5.0f);
	Say(game, GuideActor, 1190);
	Say(game, GuideActor, 1140);
	game->WaitGameTime(5.0f);
	// The recruit appears at the marked spot but belongs to the instructors. The player gets the
	// recruits when the deselect lesson ends.
	game->UnitCreate(TypeRecruit, InstructorPlayer, recruitIds[0], Waypoint(WpArvenor1), true);
	SayRange(game, 1200, 1240);
	Reminder(game, TimerMinimapReminder);
}

void SelectOneLesson(BattleScriptInterface* game)
{
	minimapScrollDone = 1;
	// Waypoint and type must match the AddMinimapMarker call in MinimapLesson.
	game->RemoveMinimapMarker(Waypoint(WpArvenor1), Enum_PointOfInterestType(1));
	Say(game, GuideActor, 1250);
	Say(game, GuideActor, 1260);
	Say(game, GuideActor, 1140);
	game->WaitGameTime(5.0f);
	SayRange(game, 1270, 1300);
	// Asked for after the talk, so the lesson starts to listen once the instruction has been
	// heard.
	game->RegisterUnitSelected(recruitIds[0]);
	firstRecruitSelected = 0;
	Reminder(game, TimerSelectReminder);
}

void SelectGroupLesson(BattleScriptInterface* game)
{
	firstRecruitSelected = 1;
	SayRange(game, 1310, 1350);
	// Starts at 1 because the first recruit already stands at the meeting point, where these four
	// now walk.
	for (unsigned int i = 1; i < RecruitCount; ++i)
	{
		game->UnitCreate(TypeRecruit, InstructorPlayer, recruitIds[i], Waypoint(WpArvenor2), true);
		Move(game, recruitIds[i], Waypoint(WpArvenor1));
	}
	groupSelectionDone = 0;
	// Clears the selection that ended the last lesson, so the first recruit has to be selected
	// again to count. It comes before the registrations below, while the count is still 0.
	game->UnitDeselectAll();
	ForEachRecruit([&](unsigned int recruit)
		{ game->RegisterUnitSelected(recruit); });
	SayRange(game, 1360, 1400);
	Reminder(game, TimerGroupReminder);
}

// Serves the end of the deselect lesson and event 88. Clearing runOrderSeen is what lets the next
// run order reach FirstFight.
void RegisterRunOrders(BattleScriptInterface* game)
{
	ForEachRecruit([&](unsigned int recruit)
		{ game->RegisterUnitHasRunOrder(recruit); });
	runOrderSeen = 0;
	Reminder(game, TimerRunReminder);
}

void OnRecruitSelected(BattleScriptInterface* game, unsigned int unit)
{
	if (deselectionDone)
		return;
	if (!firstRecruitSelected)
	{
		// Until the group exists only the first recruit can be meant.
		if (unit == recruitIds[0])
			SelectGroupLesson(game);
		return;
	}
	if (!IsRecruit(unit))
		return;
	// Counts events and not different recruits: one recruit selected three times is enough.
	// Selecting A and B, deselecting A, then selecting A and C gives 1, 2, 1, 2, 3.
	++selectedRecruitCount;
	// The flag lets the threshold act once. A fourth or fifth selection still raises the count,
	// and with it the number of deselections needed to end the next lesson.
	if (selectedRecruitCount >= 3 && !groupSelectionDone)
	{
		game->WaitSystemTime(0.5f);
		groupSelectionDone = 1;
		Say(game, GuideActor, 1420);
		Say(game, SecondActor, 2110);
		SayRange(game, 1430, 1450);
		Reminder(game, TimerDeselectReminder);
		deselectionDone = 0;
	}
	// Selection and deselection arm each other in turn, so the count can follow a unit through
	// repeated clicks.
	game->RegisterUnitDeselected(unit);
}

void OnRecruitDeselected(BattleScriptInterface* game, unsigned int unit)
{
	if (deselectionDone || !firstRecruitSelected || !IsRecruit(unit))
		return;
	// The count never goes below 0: a stray deselection would otherwise keep the lesson from
	// ever seeing it back at 0.
	if (selectedRecruitCount > 0)
		--selectedRecruitCount;
	game->RegisterUnitSelected(unit);
	// Before the group lesson is done a deselection just lowers the count; after it, the count has
	// to come back to 0.
	if (!groupSelectionDone || selectedRecruitCount != 0)
		return;
	deselectionDone = 1;
	// From here the recruits are the player's own units and can be given the orders the next
	// lessons teach.
	ForEachRecruit([&](unsigned int recruit)
		{ game->UnitChangePlayer(recruit, HumanPlayer); });
	runLessonDone = 0;
	SayRange(game, 1460, 1480);
	RegisterRunOrders(game);
}

void FirstFight(BattleScriptInterface* game)
{
	runOrderSeen = 1;
	runLessonDone = 1;
	Say(game, GuideActor, 1600, GestureFight);
	// Armed no earlier, because the player owned no recruits until the deselect lesson handed them
	// over.
	game->RegisterAllUnitsDead(HumanPlayer);
	CreateGoblins(game, firstGoblinIds, Waypoint(WpGoblins));
	SayRange(game, 1610, 1640);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpGoblins), 10);
	firstGoblinsReached = 0;
	Reminder(game, TimerGoblinsReminder);
}

void OnPlayerNearWaypoint(BattleScriptInterface* game, unsigned int player, unsigned int waypoint)
{
	if (player != HumanPlayer)
		return;
	if (waypoint == Waypoint(WpGoblins))
	{
		firstGoblinsReached = 1;
		SayRange(game, 1650, 1670);
		// Kills of the first group are registered on arrival, while the second group's are
		// registered as soon as it is created.
		RegisterKills(game, firstGoblinIds);
		Reminder(game, TimerFightReminder);
	}
	else if (waypoint == Waypoint(WpGoblins2))
	{
		// Not played through Say, so no half second of waiting follows this line.
		Gesture(game, GuideActor, GestureTalk);
		game->DialoguePlayLine(GuideActor, 1740, true, 2000, ScriptIdNone, -1, -1, true);
	}
}

// Runs when the last goblin of the first group is counted. The second group is created between the
// two runs of lines, and its kills count from then on.
void AttackMoveLesson(BattleScriptInterface* game)
{
	attackMoveUsed = 0;
	ForEachRecruit([&](unsigned int recruit)
		{ game->RegisterUnitHasAttackMoveOrder(recruit); });
	SayRange(game, 1680, 1700);
	CreateGoblins(game, secondGoblinIds, Waypoint(WpGoblins2));
	SayRange(game, 1710, 1730);
	game->RegisterPlayerNearWaypoint(HumanPlayer, Waypoint(WpGoblins2), 10);
	RegisterKills(game, secondGoblinIds);
	Reminder(game, TimerAttackMoveReminder);
}

void Ending(BattleScriptInterface* game)
{
	// TakeMissionEnding grants the ending once. BSE_NUM_UNITS_LOST asks for the same grant, so
	// whichever comes first ends the game and the other does nothing.
	if (!TakeMissionEnding())
		return;
	SayRange(game, 1750, 1780);
	Say(game, SecondActor, 2160);
	Say(game, GuideActor, 1790);
	game->EndGame(true);
}

// A killed goblin counts once per group while any of it is left.
void OnUnitKilled(BattleScriptInterface* game, unsigned int unit)
{
	// The test for more than 0 guards the unsigned counter, which would wrap from 0 to 4294967295.
	// Kill events are counted, not different goblins, so a unit reported twice lowers the counter
	// twice.
	if (firstGoblinsLeft > 0 && IsAmong(firstGoblinIds, unit))
	{
		if (--firstGoblinsLeft == 0)
			AttackMoveLesson(game);
	}
	else if (secondGoblinsLeft > 0 && IsAmong(secondGoblinIds, unit))
	{
		if (--secondGoblinsLeft == 0)
			Ending(game);
	}
}

// Answers the loss of the player's last unit. The replacements belong to the player from the
// start, and UnitCreate overwrites the old ids, so IsRecruit follows the new group.
void ReplaceRecruits(BattleScriptInterface* game)
{
	game->GameCameraScrollToWayPoint(Waypoint(WpArvenor1), 0.0f);
	game->GameCameraDisableScrolling();
	for (unsigned int& recruit : recruitIds)
	{
		game->UnitCreate(TypeRecruit, HumanPlayer, recruit, Waypoint(WpArvenor2), true);
		Move(game, recruit, Waypoint(WpArvenor1));
	}
	game->GameCameraEnableScrolling();
	// The event is spent once it has fired; without this a second defeat would bring no recruits.
	game->RegisterAllUnitsDead(HumanPlayer);
}

// The reminders: each repeats its lesson's last instruction until the lesson's flag is set.
struct LessonReminder
{
	unsigned int timer;
	const uint8_t* done; // null: runs while first-group goblins are left
	unsigned int line;
	unsigned int secondLine; // ScriptIdNone: none
};
// The rows point at the flags themselves, so they see the current values, also after Load has
// filled them in. A timer without a row is ignored.
const LessonReminder LessonReminders[] = {{TimerKeyboardReminder, &keyboardScrollDone, 1150, ScriptIdNone},
	{TimerMinimapReminder, &minimapScrollDone, 1240, ScriptIdNone},
	{TimerSelectReminder, &firstRecruitSelected, 1300, ScriptIdNone},
	{TimerGroupReminder, &groupSelectionDone, 1410, ScriptIdNone},
	{TimerDeselectReminder, &deselectionDone, 1440, 1450}, {TimerRunReminder, &runLessonDone, 1480, ScriptIdNone},
	{TimerRunOrderReminder, &runOrderSeen, 1530, ScriptIdNone},
	{TimerGoblinsReminder, &firstGoblinsReached, 1640, ScriptIdNone},
	{TimerAttackMoveReminder, &attackMoveUsed, 1730, ScriptIdNone}, {TimerFightReminder, nullptr, 1670, ScriptIdNone}};

// Unlike Say, no pause follows the line, which is why OnTimer waits between two of them.
void RemindLine(BattleScriptInterface* game, unsigned int line)
{
	PlayReminderLine(game, guideUnit, GuideActor, line);
}

void OnTimer(BattleScriptInterface* game, unsigned int timer)
{
	if (timer == TimerOpening)
	{
		Opening(game);
		return;
	}
	for (const LessonReminder& reminder : LessonReminders)
	{
		if (reminder.timer != timer)
			continue;
		const bool running = reminder.done != nullptr ? *reminder.done == 0 : firstGoblinsLeft != 0;
		// Returning without arming the timer again is how a reminder ends: up to 30 seconds after
		// its lesson, on the next expiry.
		if (!running)
			return;
		RemindLine(game, reminder.line);
		if (reminder.secondLine != ScriptIdNone)
		{
			game->WaitSystemTime(0.5f);
			RemindLine(game, reminder.secondLine);
		}
		// Armed after the lines have been played, so the 30 seconds begin then.
		Reminder(game, timer);
		return;
	}
}

// One list serves both directions, so writing and reading cannot disagree on the order. The fields
// take 73 bytes, 16 of four and 9 of one, after a version of 4. Adding, removing or moving one
// changes the layout of existing saves.
void SaveOrLoadFields(auto& block)
{
	block.Value(keyboardScrollDone);
	block.Value(minimapScrollDone);
	for (unsigned int& recruit : recruitIds)
		block.Value(recruit);
	block.Value(firstRecruitSelected);
	block.Value(selectedRecruitCount);
	block.Value(groupSelectionDone);
	block.Value(deselectionDone);
	block.Value(runLessonDone);
	block.Value(runOrderSeen);
	for (unsigned int& goblin : firstGoblinIds)
		block.Value(goblin);
	block.Value(firstGoblinsReached);
	block.Value(firstGoblinsLeft);
	for (unsigned int& goblin : secondGoblinIds)
		block.Value(goblin);
	block.Value(secondGoblinsLeft);
	block.Value(attackMoveUsed);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	game->EnableCheckForEndGame(false);
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	// Must come before the camera is placed below, which already reads the table.
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	groupSelectionDone = 0;
	// Both counters are set here and not when the goblins appear; left at 0 they would make
	// OnUnitKilled ignore the kills.
	firstGoblinsLeft = GoblinCount;
	secondGoblinsLeft = GoblinCount;
	LoadDialogueActors(game, DialogueActors, 2);
	game->EnableSaveLoad(false);
	game->EnableSky();
	game->SetSkyTexture(2848, 1956);
	game->ResourceSetFood(HumanPlayer, 5000);
	game->ResourceSetOre(HumanPlayer, 5000);
	DeclareTutorial(game, MissionType);
	// The one trigger armed by Setup. Opening runs from it, and the lessons arm each other from
	// there.
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->EnableShroud(true);
	game->SetPlayerTechLevel(HumanPlayer, 1);
	game->GameCameraScrollToWayPoint(Waypoint(WpGameCamera), 0.0f);
	game->EnableAIFighting(GoblinPlayer, false);
	game->EnableAIFreeUnitDefense(GoblinPlayer, false);
	game->PlayerSetName(HumanPlayer, Enum_InterfaceTextIDType(1249));
	game->PlayerSetName(GoblinPlayer, Enum_InterfaceTextIDType(1248));
	game->PlayerContributeScoreToAnotherPlayer(InstructorPlayer, HumanPlayer);
}

// What p1 means depends on the event: a timer number, a unit or a player. p2 matters for the
// waypoint event and for 88.
void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		OnTimer(game, p1);
		break;
	case BSE_PLAYER_SCROLLED_WITH_KEYBOARD:
		MinimapLesson(game);
		break;
	case BSE_PLAYER_SCROLLED_MINIMAP_WAYPOINT:
		SelectOneLesson(game);
		break;
	case BSE_UNIT_SELECTED:
		OnRecruitSelected(game, p1);
		break;
	case BSE_UNIT_DESELECTED:
		OnRecruitDeselected(game, p1);
		break;
	case BSE_UNIT_HAS_RUN_ORDER:
		// Five recruits are registered, so an order to the group can report several of them; the
		// flag lets the first one start the fight.
		if (!runOrderSeen && IsRecruit(p1))
			FirstFight(game);
		break;
	case BSE_PLAYER_NEAR_WAYPOINT:
		OnPlayerNearWaypoint(game, p1, p2);
		break;
	case BSE_UNIT_KILLED:
		OnUnitKilled(game, p1);
		break;
	case BSE_UNIT_HAS_ATTACK_MOVE_ORDER:
		if (IsRecruit(p1))
			attackMoveUsed = 1;
		break;
	case BSE_ALL_UNITS_DEAD:
		if (p1 == HumanPlayer)
			ReplaceRecruits(game);
		break;
	case BSE_NUM_UNITS_LOST: // armed by nothing here; the game ends won
		if (TakeMissionEnding())
			game->EndGame(true);
		break;
	default:
		// 88 has no registration of its own: for a recruit with 4 or 29 it asks for the run
		// order again.
		if (int(event) == 88 && IsRecruit(p1) && (p2 == 4 || p2 == 29))
			RegisterRunOrders(game);
		break;
	}
}

// The macro gets the same field list for saving. Load is written out because it also has to find
// the instructors and resolve the waypoints.
MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

bool Load(BattleScriptInterface* game, L_File& file)
{
	// On failure nothing is asked of the game, but the fields read before the failure keep their
	// loaded values.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	// A game saved before the opening has no instructors to find, and its later lines are then
	// spoken without gestures.
	guideUnit = FindInstructor(game, InstructorPlayer, TypeGuide);
	secondActorUnit = FindInstructor(game, InstructorPlayer, TypeSecondActor);
	LoadDialogueActors(game, DialogueActors, 2);
	game->EnableSaveLoad(false);
	// No timer or event is registered in Load; those that were pending come back with the saved
	// game itself.
	DeclareTutorial(game, -1);
	game->EnableFogOfWar();
	game->DisableFogOfWar(false);
	// Fog is first enabled and then disabled, which repeats what Setup and Opening do in turn.
	return true;
}
