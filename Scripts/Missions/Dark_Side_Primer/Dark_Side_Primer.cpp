// The dark-side tutorial: a guide beside the player's base talks the player through selecting a
// unit, placing and raising buildings, training units, mining ore, storing food and ore, and
// beating a small war party. Each lesson waits for the game's report that the player did what
// was asked, and a reminder repeats every 10 s until then. Saving stays off throughout.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"
#include "TutorialScript.h"

#include "L_Color.h"
#include "L_FixedString.h"
#include "L_String.h"

#include <cstdint>
#include <initializer_list>

namespace
{

constexpr int MissionType = 24;
constexpr unsigned int GuideActor = 40;
constexpr unsigned int TypeGuide = 50; // the guide and the slave master
constexpr unsigned int GuidePlayer = 2;
constexpr unsigned int TypeWarPartyUnit = 2;
constexpr unsigned int ObjectiveMain = 1221;
constexpr float ReminderSeconds = 10.0f;

// Lines are spoken with this gesture unless a lesson names another; NoGesture plays none.
constexpr int DefaultGesture = 95;
constexpr int NoGesture = -1;

enum WaypointSlot : unsigned int
{
	WpGameCamera,
	WpSlaveMaster,
	WpSlaveMasterGo,
	WpElves,
	WpWorkers,
	WaypointCount
};
const char* const WaypointNames[WaypointCount] = {
	"WP_GAME_CAMERA_2", "WP_SLAVE_MASTER", "WP_SLAVE_MASTER_GO", "WP_ELVES", "WP_WORKERS"};
unsigned int waypointTable[WaypointCount];

// Built when the plug-in is loaded; the primer never hands them to the game.
const L_FixedString<255> CameraOpening("CWP_OPENING_CINEMATIC");
const L_FixedString<255> CameraGame("WP_GAME_CAMERA_2");

const unsigned int DialogueActors[] = {GuideActor};

// Not saved. Load asks the game for the guide again, and counts as run every lesson up to the
// last one the saved flags show started (the lessons are one straight line).
unsigned int guideUnit;
constexpr unsigned int LessonCount = 22;
uint32_t lessonsRun; // bit n: lesson n has run, so a repeated report plays it no more

// MissionState, in the order Save writes it. Everything starts at zero and Setup sets none of it.
CinematicSoundLevels cinematicSoundLevels;
uint32_t reservedWord;
unsigned int workerUnit;
uint8_t reservedFlag1;
uint8_t workerSelected;
uint8_t type3Started;
unsigned int slaveMasterUnit;
uint8_t slaveMasterSelected;
uint8_t type1PlacementStarted;
uint8_t type1Built;
uint8_t type12PlacementStarted;
uint8_t type12Started;
uint8_t type50TrainingStarted;
uint8_t type40TrainingStarted;
uint8_t reservedFlag2;
uint8_t oreMiningStarted;
uint8_t storedEvent32Seen;
uint8_t storedEvent31Seen;
uint8_t type2Started;
uint8_t type6Started;
uint8_t type49TrainingStarted;
unsigned int warParty;

struct GuideLine
{
	unsigned int line;
	int gesture = DefaultGesture;
};

// A lesson's reminder: while its flag is 0 the timer plays the lines and comes back 10 s later.
struct LessonReminder
{
	unsigned int timer;
	const uint8_t* done;
	std::initializer_list<unsigned int> lines;
};
const LessonReminder Reminders[] = {
	{3, &slaveMasterSelected, {6270}},
	{4, &type1PlacementStarted, {6295, 6296}},
	{5, &type1Built, {6320, 6330, 6340, 6295, 6296}},
	{6, &workerSelected, {6395, 6396}},
	{7, &type12PlacementStarted, {6410}},
	{8, &type12Started, {6465, 6466}},
	{9, &type50TrainingStarted, {6500, 6510}},
	{10, &type40TrainingStarted, {6640, 6650}},
	{2, &type3Started, {6140, 6150, 6160}},
	{12, &oreMiningStarted, {6750, 6760}},
	{13, &type2Started, {6810}},
	{14, &type6Started, {6890}},
	{15, &type49TrainingStarted, {6960, 6970, 6980}}};

unsigned int Waypoint(WaypointSlot slot)
{
	return waypointTable[slot];
}

void PlayGuideLine(BattleScriptInterface* game, const GuideLine& line, bool lesson)
{
	if (line.gesture != NoGesture)
		PlayGesture(game, guideUnit, unsigned(line.gesture));
	game->DialoguePlayLine(GuideActor, line.line, true, 2000, ScriptIdNone, -1, -1, lesson);
	game->WaitSystemTime(0.5f);
}

void Speak(BattleScriptInterface* game, std::initializer_list<GuideLine> lines)
{
	for (const GuideLine& line : lines)
		PlayGuideLine(game, line, true);
}

void ArmReminder(BattleScriptInterface* game, unsigned int timer)
{
	game->RegisterCountdownGameTimer(timer, ReminderSeconds);
}

void OnReminder(BattleScriptInterface* game, unsigned int timer)
{
	for (const LessonReminder& reminder : Reminders)
	{
		if (reminder.timer != timer)
			continue;
		if (*reminder.done)
			return;
		for (unsigned int line : reminder.lines)
			PlayGuideLine(game, {line}, false);
		ArmReminder(game, timer);
		return;
	}
}

void ResolveWaypoints(BattleScriptInterface* game)
{
	for (unsigned int slot = 0; slot < WaypointCount; ++slot)
		game->GetMapWaypointID(L_String(WaypointNames[slot]), waypointTable[slot]);
}

void ResolveObjectIds(BattleScriptInterface* game)
{
	game->GetObjectID(L_String("UNIT_WORKER"), workerUnit);
}

void LoadMissionActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, 1);
}

// Also switches saving off, so a loaded game cannot be saved either.
void LockUnavailableTypes(BattleScriptInterface* game)
{
	game->EnableAIArmageddon(1, false);
	game->EnableAIFreeUnitDefense(1, false);
	for (int type : {6, 9, 3, 4, 5, 2, 12, 7})
		game->EnableBuildingTypeEvil(type, false);
	game->EnableSaveLoad(false);
}

void BuildingLesson(BattleScriptInterface* game, int type, std::initializer_list<GuideLine> lines, unsigned int timer)
{
	game->EnableBuildingTypeEvil(type, true);
	Speak(game, lines);
	game->RegisterBuildingTypeIsConstructing(0, unsigned(type));
	ArmReminder(game, timer);
}

void CreateWarParty(BattleScriptInterface* game)
{
	game->CreateAssaultWarParty(1, warParty);
	for (int i = 0; i < 2; ++i)
	{
		unsigned int unit = ScriptIdNone;
		game->UnitCreate(TypeWarPartyUnit, 1, unit, Waypoint(WpElves), true);
		game->UnitStandGuard(unit, true, false);
		if (IsIssuedId(warParty))
			game->AddUnitToWarParty(1, warParty, unit);
	}
}

void FinishPrimer(BattleScriptInterface* game)
{
	if (!TakeMissionEnding())
		return;
	Speak(game, {{7010}, {7020}, {7030}, {7040}, {7050}, {7060}});
	PlayGesture(game, guideUnit, DefaultGesture);
	game->DialoguePlayLine(GuideActor, 7070, true, 2000, ScriptIdNone, -1, -1, true);
	game->WaitGameTime(2.0f);
	game->EndGame(true);
}

void Lesson(BattleScriptInterface* game, unsigned int lesson)
{
	if (lesson >= LessonCount || (lessonsRun & (1u << lesson)) != 0)
		return;
	lessonsRun |= 1u << lesson;
	switch (lesson)
	{
	case 0:
		game->UnitCreate(TypeGuide, GuidePlayer, guideUnit, Waypoint(WpGameCamera), true);
		game->UnitSetInvincible(guideUnit, true);
		game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveMain), false);
		game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveMain), Enum_InterfaceTextIDType(1222));
		game->MarkObjectiveAsPersistantUntilComplete(Enum_InterfaceTextIDType(ObjectiveMain), true);
		Speak(game, {{6000, 6}, {6010}, {6020, 7}, {6030}, {6040, 66}});
		break;
	case 1:
		game->UnitCreate(TypeGuide, 0, slaveMasterUnit, Waypoint(WpSlaveMaster), false);
		game->UnitSetInvincible(slaveMasterUnit, true);
		game->UnitMoveWaypoint(slaveMasterUnit, Waypoint(WpSlaveMasterGo), false, false, false, true);
		Speak(game, {{6210}, {6220, 7}, {6230}, {6240}, {6250}, {6260}, {6270}});
		game->RegisterUnitSelected(slaveMasterUnit);
		ArmReminder(game, 3);
		break;
	case 2:
		game->ResourceSetFood(0, 1000);
		game->ResourceSetOre(0, 1000);
		Speak(game, {{6280}, {6290}});
		game->RegisterBuildingPlacementStartedForType(Enum_BuildingType(1));
		ArmReminder(game, 4);
		break;
	case 3:
		Speak(game, {{6300}, {6310}});
		game->RegisterNumBuildingsBuilt(0, 1, 1);
		ArmReminder(game, 5);
		break;
	case 4:
		Speak(game, {{6350, NoGesture}, {6360}, {6370}, {6380}, {6390}});
		game->RegisterUnitSelected(workerUnit);
		ArmReminder(game, 6);
		break;
	case 5:
		game->WaitGameTime(2.0f);
		game->EnableBuildingTypeEvil(12, true);
		Speak(game, {{6400}, {6410}});
		game->RegisterBuildingPlacementStartedForType(Enum_BuildingType(12));
		game->RegisterBuildingTypeIsConstructing(0, 12);
		ArmReminder(game, 7);
		break;
	case 6:
		Speak(game, {{6450}, {6460}});
		ArmReminder(game, 8);
		break;
	case 7:
		// Said in passing: the next report may come at once.
		PlayGesture(game, guideUnit, DefaultGesture);
		game->DialoguePlayLine(GuideActor, 6470, false, 2000, ScriptIdNone, -1, -1, true);
		game->RegisterNumBuildingsBuilt(0, 1, 12);
		break;
	case 8:
		Speak(game, {{6480}, {6490}, {6500}, {6510}});
		game->RegisterUnitTrainingStartedForType(0, Enum_UnitType(50));
		game->RegisterNumUnitsOnSide(0, 2, 0, BSE_OPERATORS(0), 50);
		ArmReminder(game, 9);
		break;
	case 9:
		Speak(game, {{6530}, {6540}, {6550}});
		break;
	case 10:
		Speak(game, {{6560}, {6570}, {6580}, {6590}, {6600}, {6610}, {6620}, {6625}, {6630}});
		game->RegisterUnitTrainingStartedForType(0, Enum_UnitType(40));
		game->RegisterNumUnitsOnSide(0, 2, 1, BSE_OPERATORS(0), 40);
		ArmReminder(game, 10);
		break;
	case 11:
		BuildingLesson(game, 3, {{6070}, {6080}, {6090}, {6100}, {6110}, {6120}, {6130}}, 2);
		break;
	case 12:
		game->RegisterNumBuildingsBuilt(0, 1, 3);
		break;
	case 13:
		Speak(game, {{6710}, {6720}, {6730}, {6740}});
		game->RegisterPlayerMiningOre(0);
		ArmReminder(game, 12);
		break;
	case 14:
	{
		// The player must store as much food and ore as a building of type 2 costs.
		unsigned int food = 0;
		unsigned int ore = 0;
		game->BuildingGetBuildingCost(Enum_BuildingType(2), food, ore);
		Speak(game, {{6770}, {6780}});
		game->RegisterTotalOreStored(0, ore);
		game->RegisterTotalFoodStored(0, food);
		break;
	}
	case 15:
		BuildingLesson(game, 2, {{6790}, {6800}}, 13);
		break;
	case 16:
		game->RegisterNumBuildingsBuilt(0, 1, 2);
		break;
	case 17:
		BuildingLesson(game, 6, {{6820}, {6830}, {6840}, {6850}, {6860}, {6870}, {6880}}, 14);
		break;
	case 18:
		game->RegisterNumBuildingsBuilt(0, 1, 6);
		break;
	case 19:
		game->RegisterUnitTrainingStartedForType(0, Enum_UnitType(49));
		game->RegisterNumUnitsOnSide(0, 2, 2, BSE_OPERATORS(0), 49);
		Speak(game, {{6900}, {6910}, {6920}});
		CreateWarParty(game);
		if (IsIssuedId(warParty))
			game->RegisterAIWarPartyDisbanded(1, warParty);
		Speak(game, {{6930}, {6940}, {6950}});
		ArmReminder(game, 15);
		break;
	case 20:
		Speak(game, {{6990}, {7000}});
		break;
	case 21:
		FinishPrimer(game);
		break;
	default:
		break;
	}
}

// Every lesson up to the last whose starting report the saved flags hold; the start of play, which
// made the slave master, counts as lessons 0 and 1.
uint32_t LessonsShownRun()
{
	const struct
	{
		unsigned int lesson;
		bool started;
	} shown[] = {{1, IsIssuedId(slaveMasterUnit)}, {2, slaveMasterSelected != 0}, {3, type1PlacementStarted != 0},
		{4, type1Built != 0}, {5, workerSelected != 0}, {6, type12PlacementStarted != 0}, {7, type12Started != 0},
		{9, type50TrainingStarted != 0}, {11, type40TrainingStarted != 0}, {12, type3Started != 0},
		{14, oreMiningStarted != 0}, {15, storedEvent31Seen != 0 && storedEvent32Seen != 0}, {16, type2Started != 0},
		{18, type6Started != 0}, {19, IsIssuedId(warParty) || type49TrainingStarted != 0}};
	uint32_t run = 0;
	for (const auto& entry : shown)
		if (entry.started)
			run = (2u << entry.lesson) - 1;
	return run;
}

void StartPlay(BattleScriptInterface* game)
{
	if ((lessonsRun & 1u) != 0)
		return;
	PrepareCinematicSound(game, cinematicSoundLevels);
	game->DialogueEnableSpeech();
	game->DialogueEnableSubtitles();
	game->DisableFogOfWar(false);
	game->BuildingApplyBuildTimeMultiplier(0.33f);
	game->CinematicFadeInAfterCinematic(1.0f);
	Lesson(game, 0);
	Lesson(game, 1);
}

// Food and ore may be reported in either order; the second of the two opens the next lesson.
void OnResourceStored(BattleScriptInterface* game, uint8_t& seen, const uint8_t& other)
{
	seen = 1;
	if (other)
		Lesson(game, 15);
}

// A report that sets a lesson's flag and starts the next lesson; a null flag sets nothing.
struct Report
{
	unsigned int number;
	uint8_t* done;
	unsigned int lesson;
};
constexpr unsigned int NoLesson = ScriptIdNone;

void Dispatch(BattleScriptInterface* game, unsigned int number, std::initializer_list<Report> reports)
{
	for (const Report& report : reports)
	{
		if (report.number != number)
			continue;
		if (report.done)
			*report.done = 1;
		if (report.lesson != NoLesson)
			Lesson(game, report.lesson);
		return;
	}
}

void SaveOrLoadFields(auto& block)
{
	block.Array(cinematicSoundLevels.level);
	block.Value(reservedWord);
	block.Value(workerUnit);
	block.Value(reservedFlag1);
	block.Value(workerSelected);
	block.Value(type3Started);
	block.Value(slaveMasterUnit);
	block.Value(slaveMasterSelected);
	block.Value(type1PlacementStarted);
	block.Value(type1Built);
	block.Value(type12PlacementStarted);
	block.Value(type12Started);
	block.Value(type50TrainingStarted);
	block.Value(type40TrainingStarted);
	block.Value(reservedFlag2);
	block.Value(oreMiningStarted);
	block.Value(storedEvent32Seen);
	block.Value(storedEvent31Seen);
	block.Value(type2Started);
	block.Value(type6Started);
	block.Value(type49TrainingStarted);
	block.Value(warParty);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	game->EnableCheckForEndGame(false);
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	ResolveWaypoints(game);
	ResolveObjectIds(game);
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	game->EnableSky();
	game->SetSkyTexture(2848, 1956);
	game->ResourceSetFood(0, 0);
	game->ResourceSetOre(0, 0);
	game->SetGameConsoleEvil();
	game->SetCampaignTypeTutorial();
	game->SetMissionType(Enum_MissionType(MissionType));
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->EnableShroud(true);
	game->SetPlayerTechLevel(0, 1);
	game->PlayerSetTeamColor(0, L_Color::Red);
	game->SetPlayerTechLevel(1, 1);
	game->PlayerSetTeamColor(1, L_Color::Blue);
	game->SetAllianceOn(0, 2);
	game->SetAllianceOn(2, 0);
	game->GameCameraScrollToWayPoint(Waypoint(WpGameCamera), 0.0f);
	game->PlayerSetName(0, Enum_InterfaceTextIDType(1248));
	game->PlayerSetName(1, Enum_InterfaceTextIDType(1249));
	game->PlayerOmitPlayerFromScoreReport(2);
}

void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		if (p1 == StartTimer)
			StartPlay(game);
		else
			OnReminder(game, p1);
		break;
	case BSE_UNIT_SELECTED:
		Dispatch(game, p1, {{workerUnit, &workerSelected, 5}, {slaveMasterUnit, &slaveMasterSelected, 2}});
		break;
	case BSE_NUM_BUILDINGS_BUILT:
		Dispatch(game, p2, {{3, nullptr, 13}, {1, &type1Built, 4}, {12, nullptr, 8}, {2, nullptr, 17}, {6, nullptr, 19}});
		break;
	case BSE_TOTAL_FOOD_STORED:
		OnResourceStored(game, storedEvent31Seen, storedEvent32Seen);
		break;
	case BSE_TOTAL_ORE_STORED:
		OnResourceStored(game, storedEvent32Seen, storedEvent31Seen);
		break;
	case BSE_NUM_UNITS_ON_SIDE:
		Dispatch(game, p2, {{0, nullptr, 10}, {2, nullptr, 20}});
		break;
	case BSE_BUILDING_TYPE_IS_CONSTRUCTING:
		Dispatch(game, p2,
			{{3, &type3Started, 12}, {12, &type12Started, 7}, {2, &type2Started, 16}, {6, &type6Started, 18}});
		break;
	case BSE_AI_WAR_PARTY_DISBANDED:
		Lesson(game, 21);
		break;
	case BSE_BUILDING_PLACEMENT_STARTED_FOR_TYPE:
		Dispatch(game, p1, {{1, &type1PlacementStarted, 3}, {12, &type12PlacementStarted, 6}});
		break;
	case BSE_UNIT_TRAINING_STARTED_FOR_TYPE:
		Dispatch(game, p2,
			{{50, &type50TrainingStarted, 9}, {40, &type40TrainingStarted, 11}, {49, &type49TrainingStarted, NoLesson}});
		break;
	case BSE_PLAYER_MINING_ORE:
		oreMiningStarted = 1;
		Lesson(game, 14);
		break;
	default:
		break;
	}
}

MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

// Saving is off throughout, so a loaded state is not expected; should one come, the guide is
// asked of the game again and the lessons the flags show are not played again.
bool Load(BattleScriptInterface* game, L_File& file)
{
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	ResolveWaypoints(game);
	guideUnit = FindInstructor(game, GuidePlayer, TypeGuide);
	lessonsRun = LessonsShownRun();
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	game->SetCampaignTypeTutorial();
	game->SetGameConsoleEvil();
	return true;
}
