// The third light-side tutorial: two instructors teach fighting with an army, training a hero,
// using battle gear and fate powers, and holding a place of power. Each step waits for the game's
// report of what the player did; a reminder repeats every 15 s until then. Saving stays off.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"
#include "TutorialScript.h"

#include "L_String.h"
#include "L_Vector.h"

#include <cstdint>
#include <initializer_list>

namespace
{

constexpr int MissionType = 23;
constexpr unsigned int GuideActor = 4;
constexpr unsigned int SecondActor = 20;
constexpr unsigned int InstructorPlayer = 2;
constexpr unsigned int TypeGuide = 84;
constexpr unsigned int TypeSecondActor = 83;
constexpr unsigned int TypeHero = 12;
constexpr unsigned int TypeGoblin = 49;
constexpr unsigned int GearType = 7;
constexpr unsigned int SpellKind = 4;
constexpr unsigned int ObjectiveMain = 1221;
constexpr float ReminderSeconds = 15.0f;
constexpr float PlaceOfPowerReminderSeconds = 45.0f;
constexpr float SpellGoblinSearchRadius = 20.0f; // they stand their ground where they were made

constexpr int DefaultGesture = 6;
constexpr int NoGesture = -1;

// Timers 1 to 8 and 10 are plain reminders and live in the Reminders table. The ones named here
// get their own handling in OnTimer, OnReminder or ArmReminder.
enum TimerId : unsigned int
{
	TimerStart = StartTimer,
	TimerSpellHit = 9,
	TimerPlaceOfPower = 11,
};

// A slot indexes both WaypointNames and waypointTable, so a new slot needs its name at the same
// position. WaypointCount has to stay last because it sizes both arrays.
enum WaypointSlot : unsigned int
{
	WpGameCamera2,
	WpBarracks,
	WpWorkers,
	WpCamp1,
	WpCamp2,
	WpCamp3,
	WpArvenors1,
	WpArvenors2,
	WpGoblins,
	WpGoblins3,
	WpPlaceOfPower,
	WpPopGuards1,
	WpPopGuards2,
	WpGameCamera3,
	WpElf2,
	WpActorsFace2,
	WaypointCount
};
const char* const WaypointNames[WaypointCount] = {"WP_GAME_CAMERA_2", "WP_BARRACKS", "WP_WORKERS", "WP_CAMP_1",
	"WP_CAMP_2", "WP_CAMP_3", "WP_ARVENORS_1", "WP_ARVENORS_2", "WP_GOBLINS", "WP_GOBLINS_3", "WP_PLACE_OF_POWER",
	"WP_POP_GUARDS_1", "WP_POP_GUARDS_2", "WP_GAME_CAMERA_3", "WP_ELF_2", "WP_ACTORS_FACE_2"};
// Holds the ids for the current game. They are not part of the saved block, so Setup and Load each
// fill the table afresh.
unsigned int waypointTable[WaypointCount];

const unsigned int DialogueActors[] = {GuideActor, SecondActor};
// Kind 4, the one being taught, is locked with the rest, and StepSpell unlocks it when its lesson
// begins.
const int LockedSpells[] = {1, 3, 5, 6, 4};

// MissionState, in the order Save writes it.
unsigned int type13Building;
// The one-byte flags of this kind double as the "done" marks that the Reminders table points at:
// once set, the matching reminder falls silent.
uint8_t type13Selected;
// Compared with p2 of the disbanded report, so the fall of another party does not move the lesson
// on.
unsigned int goblinParty;
unsigned int heroUnit;
uint8_t heroTrainingStarted;
uint8_t heroCountReached;
uint8_t heroSelected;
uint8_t heroDied;
uint8_t gearLearned;
uint8_t gearActivated;
uint8_t gearDeactivated;
uint8_t fatePowersUsed;
uint8_t spellTargetingSeen;
// Lets the first hit alone arm timer 9, however many goblins the spell touches.
uint8_t spellHitSeen;
uint32_t reservedWord;
uint8_t spellGoblinsDead;
unsigned int placeOfPowerObject;
uint32_t placeOfPowerTaken;

// Not saved: Load asks the game for the instructors again, and for the spell lesson's goblins
// while it runs. The game answers one goblin near their waypoint at a time, so a loaded game
// follows them one by one (spellGoblinsFoundAgain): when the one it knows falls it asks for the
// next, and the lesson is done when none is left.
unsigned int guideUnit;
unsigned int secondActorUnit;
constexpr unsigned int SpellGoblinCount = 6;
unsigned int spellGoblinIds[SpellGoblinCount] = {
	ScriptIdNone, ScriptIdNone, ScriptIdNone, ScriptIdNone, ScriptIdNone, ScriptIdNone};
// Slot i belongs to the goblin in slot i of spellGoblinIds. ScriptIdNone means that goblin has no
// effect to end.
unsigned int spellGoblinEffects[SpellGoblinCount] = {
	ScriptIdNone, ScriptIdNone, ScriptIdNone, ScriptIdNone, ScriptIdNone, ScriptIdNone};
// Counts the goblins being followed: six once StepSpell has made them, but one at a time in a
// loaded game.
unsigned int spellGoblinsLeft;
bool spellGoblinsFoundAgain;
CinematicSoundLevels cinematicSoundLevels;

struct Said
{
	unsigned int actor;
	unsigned int line;
	int gesture = DefaultGesture;
};

// Meaningful only after ResolveWaypoints has run, so Setup and Load call that before anything that
// needs a place.
unsigned int Waypoint(WaypointSlot slot)
{
	return waypointTable[slot];
}

// Every line is introduced by the guide's gesture, whoever speaks it.
void Play(BattleScriptInterface* game, const Said& said, bool lesson, float wait = 0.5f)
{
	// NoGesture is tested before the cast, since -1 would turn into a huge unsigned animation
	// number.
	if (said.gesture != NoGesture)
		PlayGesture(game, guideUnit, unsigned(said.gesture));
	// The last argument tells the two uses apart: true for lesson lines and false for reminders.
	game->DialoguePlayLine(said.actor, said.line, true, 2000, ScriptIdNone, -1, -1, lesson);
	game->WaitSystemTime(wait);
}

// For passages where the speaker or the gesture changes from line to line. Runs by a single
// speaker use GuideLines or SecondLines.
void Speak(BattleScriptInterface* game, std::initializer_list<Said> lines)
{
	for (const Said& said : lines)
		Play(game, said, true);
}

// The guide's lines first to last, in steps of 10.
void GuideLines(BattleScriptInterface* game, unsigned int first, unsigned int last)
{
	// The last line is included, so GuideLines(game, 2400, 2490) plays ten lines.
	for (unsigned int line = first; line <= last; line += 10)
		Play(game, {GuideActor, line}, true);
}

void SecondLines(BattleScriptInterface* game, unsigned int first, unsigned int last)
{
	for (unsigned int line = first; line <= last; line += 10)
		Play(game, {SecondActor, line}, true);
}

// The place of power gets 45 s and the other reminders 15 s. A timer runs once, so a reminder that
// should repeat has to come back here.
void ArmReminder(BattleScriptInterface* game, unsigned int timer)
{
	game->RegisterCountdownGameTimer(timer, timer == TimerPlaceOfPower ? PlaceOfPowerReminderSeconds : ReminderSeconds);
}

// Makes sure the player can afford what is taught: adds exactly what is missing.
void TopUpPower(BattleScriptInterface* game, unsigned int cost, unsigned int power)
{
	// The values are unsigned, so the comparison also prevents a wrap. With a cost of 10 and 4 in
	// hand it adds 6, and with 12 in hand it adds nothing.
	if (power < cost)
		game->ResourceAddPower(0, cost - power);
}

// Called when the gear lesson starts and again by reminder 4, so power spent in the meantime is
// made good before the player is asked again.
void TopUpForGear(BattleScriptInterface* game)
{
	unsigned int power = 0;
	game->ResourceGetPower(0, power);
	const unsigned int cost = game->UnitBattleGearGetPowerPurchaseCost(Enum_BattleGearType(GearType));
	TopUpPower(game, cost, power);
}

void TopUpForSpell(BattleScriptInterface* game)
{
	unsigned int power = 0;
	game->ResourceGetPower(0, power);
	// Starting at 0 means that a cost the game leaves unset tops up nothing.
	unsigned int cost = 0;
	game->GlobalSpellGetCost(Enum_GlobalSpellType(SpellKind), cost);
	TopUpPower(game, cost, power);
}

// Works through the slots in enum order and lets the game write each id straight into the table.
void ResolveWaypoints(BattleScriptInterface* game)
{
	for (unsigned int slot = 0; slot < WaypointCount; ++slot)
		game->GetMapWaypointID(L_String(WaypointNames[slot]), waypointTable[slot]);
}

// Also switches saving off, so a loaded game cannot be saved either.
void LockUnavailableTypes(BattleScriptInterface* game)
{
	game->UnitSetTypeEnabled(TypeHero, false);
	game->EnableAIArmageddon(1, false);
	game->EnableAIFreeUnitDefense(1, false);
	game->EnableSaveLoad(false);
	for (int spell : LockedSpells)
		game->EnableGlobalSpellType(0, Enum_GlobalSpellType(spell), false);
}

// For units the script does not follow later: the ids are dropped, so nothing can be registered on
// them afterwards.
void CreateUnits(BattleScriptInterface* game, unsigned int type, unsigned int player, unsigned int count,
	WaypointSlot slot)
{
	for (unsigned int i = 0; i < count; ++i)
	{
		unsigned int unit = ScriptIdNone;
		game->UnitCreate(type, player, unit, Waypoint(slot), true);
	}
}

// Run by the start timer. The instructors come first because the lines at the end gesture with
// guideUnit, and the scene is complete before the picture fades in.
void StepArmy(BattleScriptInterface* game)
{
	game->UnitCreate(TypeGuide, InstructorPlayer, guideUnit, Waypoint(WpGameCamera3), false);
	game->UnitSetInvincible(guideUnit, true);
	game->UnitCreate(TypeSecondActor, InstructorPlayer, secondActorUnit, Waypoint(WpElf2), false);
	game->UnitSetInvincible(secondActorUnit, true);
	game->AddNewMainObjective(Enum_InterfaceTextIDType(ObjectiveMain), false);
	game->SetObjectiveDescriptionID(Enum_InterfaceTextIDType(ObjectiveMain), Enum_InterfaceTextIDType(1222));
	game->MarkObjectiveAsPersistantUntilComplete(Enum_InterfaceTextIDType(ObjectiveMain), true);

	// The one building whose id is kept: the step after the battle waits for the player to select
	// it.
	type13Building = game->BuildingCreateBuildingAtWaypoint(13, 0, Waypoint(WpGameCamera2), 0.0f, true, true);
	game->BuildingCreateBuildingAtWaypoint(16, 0, Waypoint(WpBarracks), 0.0f, true, true);
	for (WaypointSlot camp : {WpCamp1, WpCamp2, WpCamp3})
		game->BuildingCreateBuildingAtWaypoint(14, 0, Waypoint(camp), 0.0f, true, true);
	unsigned int worker = ScriptIdNone;
	// This worker is made by hand because protecting it needs its id. The second one comes from
	// CreateUnits and stays vulnerable.
	game->UnitCreate(39, 0, worker, Waypoint(WpWorkers), true);
	game->UnitSetInvincible(worker, true);
	CreateUnits(game, 39, 0, 1, WpWorkers);
	CreateUnits(game, 7, 0, 10, WpArvenors1);
	CreateUnits(game, 7, 0, 10, WpArvenors2);

	// A party the game does not make is neither filled nor watched.
	game->CreateAssaultWarParty(1, goblinParty);
	for (int i = 0; i < 20; ++i)
	{
		unsigned int goblin = ScriptIdNone;
		game->UnitCreate(TypeGoblin, 1, goblin, Waypoint(WpGoblins), true);
		game->UnitStandGuard(goblin, true, false);
		if (IsIssuedId(goblinParty))
			game->AddUnitToWarParty(1, goblinParty, goblin);
	}
	// Registered after the loop, when the party has its twenty goblins, so the watch never begins
	// on an empty party.
	if (IsIssuedId(goblinParty))
		game->RegisterAIWarPartyDisbanded(1, goblinParty);
	game->CinematicFadeInAfterCinematic(1.0f);

	Speak(game, {{GuideActor, 2370}, {SecondActor, 3110}});
	game->UnitFaceUnit(guideUnit, secondActorUnit, true);
	game->WaitGameTime(0.2f);
	Speak(game, {{GuideActor, 2380}, {GuideActor, 2390}, {SecondActor, 3120, 95}});
	game->UnitFaceWaypoint(guideUnit, Waypoint(WpActorsFace2), true);
	game->WaitGameTime(0.2f);
	// No reminder is armed here. The next step begins when the game reports the goblin party
	// disbanded.
	GuideLines(game, 2400, 2490);
}

// Reached from two sides: the gear was deactivated, or the hero died before that. The watch is
// registered ahead of the check on heroDied, so both ways lead on to the spell lesson.
void StepFatePowers(BattleScriptInterface* game)
{
	game->CinematicFadeInAfterCinematic(1.0f);
	game->RegisterFatePowersActivated();
	if (heroDied)
		return;
	GuideLines(game, 2880, 2940);
	ArmReminder(game, 7);
}

void StepSpell(BattleScriptInterface* game)
{
	// Set before the lines, so that reminder 7 finds its step done.
	fatePowersUsed = 1;
	game->EnableGlobalSpellType(0, Enum_GlobalSpellType(SpellKind), true);
	game->RegisterFatePowerTargettingStartedForType(Enum_GlobalSpellType(SpellKind));
	GuideLines(game, 2960, 2990);
	// Taking the slot by reference lets UnitCreate write the new id into the array, where the hit
	// and kill handlers look it up.
	for (unsigned int& goblin : spellGoblinIds)
	{
		game->UnitCreate(TypeGoblin, 1, goblin, Waypoint(WpGoblins3), true);
		game->UnitStandGround(goblin, true, false);
		game->RegisterUnitAffectedBySpellType(goblin, Enum_SpellType(39));
		game->RegisterUnitKilled(goblin);
		// Counted per goblin made, so the total reaches six, and OnSpellGoblinKilled counts it
		// down again.
		++spellGoblinsLeft;
	}
	GuideLines(game, 3000, 3030);
	TopUpForSpell(game);
	ArmReminder(game, 8);
}

void StepPlaceOfPower(BattleScriptInterface* game)
{
	Speak(game, {{GuideActor, 3130}, {SecondActor, 3130}, {SecondActor, 3140}, {GuideActor, 3140}});
	// The object has to exist before the watch below, which is registered on the id written here.
	game->ObjectCreate(260, 1, placeOfPowerObject, Waypoint(WpPlaceOfPower), 30.0f);
	game->AddMinimapMarker(Waypoint(WpPlaceOfPower), Enum_PointOfInterestType(4));
	game->RegisterPlayerGainedPlaceOfPowerAtObject(0, placeOfPowerObject);
	CreateUnits(game, TypeGoblin, 1, 3, WpPopGuards1);
	CreateUnits(game, TypeGoblin, 1, 3, WpPopGuards2);
	SecondLines(game, 3150, 3200);
	ArmReminder(game, TimerPlaceOfPower);
}

void FinishPrimer(BattleScriptInterface* game)
{
	// The ending lines and EndGame all lie behind this gate, so a report that is refused here
	// plays nothing.
	if (!TakeMissionEnding())
		return;
	// Silences the 45 s reminder before the long closing speech starts.
	placeOfPowerTaken = 1;
	SecondLines(game, 3220, 3260);
	// A second run because 3270 and 3280 are not played.
	SecondLines(game, 3290, 3330);
	Play(game, {GuideActor, 3160}, true);
	Play(game, {GuideActor, 3170}, true, 2.0f);
	game->EndGame(true);
}

// A spell hit: the unit staggers; one of the six goblins also gets the effect in its slot.
void OnSpellHit(BattleScriptInterface* game, unsigned int unit)
{
	float x = 0.0f;
	float y = 0.0f;
	game->UnitGetPosition(unit, x, y);
	game->UnitPlayAnimationLooped(unit, 35, -1);
	// A unit outside the six slots still staggers but gets no effect. The effect's id goes into
	// the goblin's own slot so that its death can end it.
	for (unsigned int slot = 0; slot < SpellGoblinCount; ++slot)
	{
		if (spellGoblinIds[slot] != unit)
			continue;
		L_Vector position(x, y, 0.0f);
		game->EffectPlayPosition(226, position, spellGoblinEffects[slot]);
		break;
	}
	if (!spellHitSeen)
	{
		spellHitSeen = 1;
		game->RegisterCountdownGameTimer(TimerSpellHit, 0.5f);
	}
}

// After a load: the next goblin still standing near the lesson's waypoint, followed in the first
// slot; false when none is left.
bool FindNextSpellGoblin(BattleScriptInterface* game)
{
	unsigned int goblin = ScriptIdNone;
	game->UnitGetFirstUnitOfTypeNearWaypoint(Enum_UnitType(TypeGoblin), Waypoint(WpGoblins3), 1,
		SpellGoblinSearchRadius, goblin);
	if (!IsIssuedId(goblin))
		return false;
	// Reusing slot 0 and a count of 1 lets OnSpellGoblinKilled treat a goblin found after a load
	// like one of the original six.
	spellGoblinIds[0] = goblin;
	spellGoblinsLeft = 1;
	return true;
}

// True when the unit was one of the six goblins. Each is counted once: its slot is emptied, so
// a repeated report cannot count the lesson down past its end.
bool OnSpellGoblinKilled(BattleScriptInterface* game, unsigned int unit)
{
	for (unsigned int slot = 0; slot < SpellGoblinCount; ++slot)
	{
		if (spellGoblinIds[slot] != unit)
			continue;
		spellGoblinIds[slot] = ScriptIdNone;
		if (spellGoblinEffects[slot] != ScriptIdNone)
			game->EffectKillEffect(spellGoblinEffects[slot]);
		spellGoblinEffects[slot] = ScriptIdNone;
		// In an unbroken game the sixth kill takes the count from 1 to 0 and the lesson ends. In a
		// loaded game 1 to 0 starts a search instead: a find sets the count back to 1, and the
		// lesson ends when the search comes back empty. The test for > 0 keeps the unsigned count
		// from wrapping.
		if (spellGoblinsLeft > 0 && --spellGoblinsLeft == 0 && !(spellGoblinsFoundAgain && FindNextSpellGoblin(game)))
		{
			// Set before the next step speaks, so that reminder 10 stays quiet during it.
			spellGoblinsDead = 1;
			StepPlaceOfPower(game);
		}
		// Tells OnUnitKilled that the report is dealt with, so it does not go on to the check for
		// the hero.
		return true;
	}
	return false;
}

void OnUnitKilled(BattleScriptInterface* game, unsigned int unit)
{
	// The goblin check runs first because it has to see each kill. Once the gear lesson is done,
	// the hero's death no longer matters.
	if (OnSpellGoblinKilled(game, unit) || gearDeactivated)
		return;
	// Starts at 0, which is not the hero's type, so a unit whose type the game does not fill in is
	// ignored.
	unsigned int type = 0;
	game->UnitGetType(unit, type);
	if (type != TypeHero)
		return;
	// Has to be set before StepFatePowers, which reads it to decide whether to skip its lines.
	heroDied = 1;
	GuideLines(game, 2850, 2870);
	StepFatePowers(game);
}

struct LessonReminder
{
	unsigned int timer;
	// A pointer, so the constant table reads the flag's value at the moment the timer fires.
	const uint8_t* done;
	Said line;
};
// Most rows repeat the last line of the step they belong to: timer 1 says 2600, on which the
// disbanded step ended. Row 6 plays without a gesture.
const LessonReminder Reminders[] = {{1, &type13Selected, {GuideActor, 2600}},
	{2, &heroTrainingStarted, {GuideActor, 2650}}, {3, &heroSelected, {GuideActor, 2670}},
	{4, &gearLearned, {GuideActor, 2730}}, {5, &gearActivated, {GuideActor, 2790}},
	{6, &gearDeactivated, {GuideActor, 2840, NoGesture}}, {7, &fatePowersUsed, {GuideActor, 2950}},
	{8, &spellTargetingSeen, {GuideActor, 3040}}, {10, &spellGoblinsDead, {GuideActor, 3090}}};

void OnReminder(BattleScriptInterface* game, unsigned int timer)
{
	// Kept out of the table because its speaker needs no lookup and its flag is 32 bits wide,
	// while the table points at single bytes.
	if (timer == TimerPlaceOfPower)
	{
		if (placeOfPowerTaken)
			return;
		Play(game, {SecondActor, 3210}, false);
		ArmReminder(game, timer);
		return;
	}
	for (const LessonReminder& reminder : Reminders)
	{
		if (reminder.timer != timer)
			continue;
		// The gear reminder also ends when the hero died before the lesson was done.
		if (*reminder.done || (timer == 6 && heroDied))
			return;
		Play(game, reminder.line, false);
		// Reminders 4 and 8 ask for something that costs power, so the shortfall is made up each
		// time. Reminder 10 has a second line.
		if (timer == 4)
			TopUpForGear(game);
		else if (timer == 8)
			TopUpForSpell(game);
		else if (timer == 10)
			Play(game, {GuideActor, 3100}, false);
		// Armed after the speech, so the 15 s count from the end of the reminder. A timer number
		// with no row falls through and does nothing.
		ArmReminder(game, timer);
		return;
	}
}

// Separates the two timers that move the lesson on, the start and the half second after the first
// spell hit, from the reminders, which merely repeat.
void OnTimer(BattleScriptInterface* game, unsigned int timer)
{
	if (timer == TimerStart)
	{
		PrepareCinematicSound(game, cinematicSoundLevels);
		game->DialogueEnableSpeech();
		game->DialogueEnableSubtitles();
		game->DisableFogOfWar(false);
		StepArmy(game);
	}
	else if (timer == TimerSpellHit)
	{
		GuideLines(game, 3070, 3100);
		ArmReminder(game, 10);
	}
	else
		OnReminder(game, timer);
}

// One list serves both saving and loading, so the two cannot drift apart. Order and width of the
// fields are the block's layout, and changing either makes older blocks read wrongly.
void SaveOrLoadFields(auto& block)
{
	block.Value(type13Building);
	block.Value(type13Selected);
	block.Value(goblinParty);
	block.Value(heroUnit);
	block.Value(heroTrainingStarted);
	block.Value(heroCountReached);
	block.Value(heroSelected);
	block.Value(heroDied);
	block.Value(gearLearned);
	block.Value(gearActivated);
	block.Value(gearDeactivated);
	block.Value(fatePowersUsed);
	block.Value(spellTargetingSeen);
	block.Value(spellHitSeen);
	block.Value(reservedWord);
	block.Value(spellGoblinsDead);
	block.Value(placeOfPowerObject);
	block.Value(placeOfPowerTaken);
}

void LoadMissionActors(BattleScriptInterface* game)
{
	LoadDialogueActors(game, DialogueActors, 2);
}

} // namespace

// Builds just the stage: resources, alliances, names and camera. The units, buildings and speech
// wait for the start timer armed here.
void Setup(BattleScriptInterface* game)
{
	game->EnableCheckForEndGame(false);
	game->FadeScreen(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
	// Has to precede the camera scroll further down, which uses a resolved waypoint.
	ResolveWaypoints(game);
	for (unsigned int& effect : spellGoblinEffects)
		effect = ScriptIdNone;
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	game->EnableSky();
	game->SetSkyTexture(2848, 1956);
	game->ResourceSetFood(0, 1000);
	game->ResourceSetOre(0, 1000);
	game->SetGameConsoleGood();
	game->SetCampaignTypeTutorial();
	game->SetMissionType(Enum_MissionType(MissionType));
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
	game->SetScriptStatus(-1);
	game->EnableFogOfWar();
	game->EnableShroud(true);
	// An alliance runs one way, so the player and the instructors' side are each allied with the
	// other.
	game->SetAllianceOn(0, 2);
	game->SetAllianceOn(2, 0);
	game->SetPlayerTechLevel(0, 1);
	game->GameCameraScrollToWayPoint(Waypoint(WpGameCamera3), 0.0f);
	game->PlayerSetName(0, Enum_InterfaceTextIDType(1249));
	game->PlayerSetName(1, Enum_InterfaceTextIDType(1248));
	game->PlayerOmitPlayerFromScoreReport(2);
}

// The lesson is a chain: a case marks its step done, registers the report that the next step waits
// for, speaks, and arms a reminder. Registering before speaking means an early action by the
// player is already being watched for.
void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		OnTimer(game, p1);
		break;
	case BSE_AI_WAR_PARTY_DISBANDED:
		if (p2 != goblinParty)
			break;
		game->EnableAIFighting(1, false);
		game->ResourceAddPower(0, 2);
		game->RegisterBuildingSelected(type13Building);
		GuideLines(game, 2520, 2600);
		ArmReminder(game, 1);
		break;
	case BSE_BUILDING_SELECTED:
		if (p1 != type13Building)
			break;
		type13Selected = 1;
		// Setup locked the hero type. It opens here, before the watches on its training are
		// registered.
		game->UnitSetTypeEnabled(TypeHero, true);
		game->RegisterUnitTrainingStartedForType(0, Enum_UnitType(TypeHero));
		game->RegisterNumUnitsOnSide(0, 1, 0, BSE_OPERATORS(0), int(TypeHero));
		GuideLines(game, 2610, 2640);
		ArmReminder(game, 2);
		break;
	case BSE_UNIT_TRAINING_STARTED_FOR_TYPE:
		heroTrainingStarted = 1;
		// No reminder follows, since the hero is already in training and the next report comes
		// when it joins the side.
		Play(game, {GuideActor, 2660}, true);
		break;
	case BSE_NUM_UNITS_ON_SIDE:
		if (p2 != 0)
			break;
		heroCountReached = 1;
		game->UnitGetFirstUnitOfType(0, TypeHero, heroUnit);
		// The report says the hero stands; should the game find none, there is nobody to watch.
		if (IsIssuedId(heroUnit))
		{
			game->RegisterUnitKilled(heroUnit);
			game->RegisterUnitSelected(heroUnit);
		}
		Play(game, {GuideActor, 2670}, true);
		ArmReminder(game, 3);
		break;
	case BSE_UNIT_SELECTED:
		// Selecting another unit is ignored. The gear lesson hangs on the hero found in the
		// previous step.
		if (p1 != heroUnit)
			break;
		heroSelected = 1;
		game->RegisterBattleGearLearned(0, GearType);
		GuideLines(game, 2680, 2720);
		TopUpForGear(game);
		ArmReminder(game, 4);
		break;
	case BSE_BATTLE_GEAR_LEARNED:
		gearLearned = 1;
		// Without a hero id there is nothing to register the gear watch on, but the lines and the
		// reminder still go ahead.
		if (IsIssuedId(heroUnit))
			game->RegisterBattleGearActivated(heroUnit, Enum_BattleGearType(GearType));
		GuideLines(game, 2740, 2780);
		ArmReminder(game, 5);
		break;
	case BSE_BATTLE_GEAR_ACTIVATED:
		gearActivated = 1;
		if (IsIssuedId(heroUnit))
			game->RegisterBattleGearDeactivated(heroUnit, Enum_BattleGearType(GearType));
		GuideLines(game, 2800, 2830);
		ArmReminder(game, 6);
		break;
	case BSE_BATTLE_GEAR_DEACTIVATED:
		// Set first, because from here on OnUnitKilled must no longer treat the hero's death as
		// the end of the gear lesson.
		gearDeactivated = 1;
		StepFatePowers(game);
		break;
	case BSE_UNIT_KILLED:
		OnUnitKilled(game, p1);
		break;
	case BSE_FATE_POWERS_ACTIVATED:
		StepSpell(game);
		break;
	case BSE_FATE_POWER_TARGETTING_STARTED_FOR_TYPE:
		spellTargetingSeen = 1;
		Play(game, {GuideActor, 3050}, true);
		break;
	case BSE_UNIT_AFFECTED_BY_SPELL_TYPE:
		OnSpellHit(game, p1);
		break;
	case BSE_PLAYER_GAINED_PLACE_OF_POWER_AT_OBJECT:
		FinishPrimer(game);
		break;
	default:
		break;
	}
}

MISSION_SKIP_ABORT_AND_SAVE(SaveOrLoadFields)

// Saving is off throughout; a loaded state arms no timer. The ids the block does not hold are
// asked of the game again: the instructors, and the spell lesson's goblins while it runs.
bool Load(BattleScriptInterface* game, L_File& file)
{
	// A block that cannot be read ends the load before any call is made to the game.
	if (!ReadScriptState(file, SaveOrLoadFields))
		return false;
	ResolveWaypoints(game);
	guideUnit = FindInstructor(game, InstructorPlayer, TypeGuide);
	secondActorUnit = FindInstructor(game, InstructorPlayer, TypeSecondActor);
	// These two flags bracket the spell lesson: fatePowersUsed is set as it begins and
	// spellGoblinsDead when its last goblin falls.
	if (fatePowersUsed && !spellGoblinsDead)
	{
		spellGoblinsFoundAgain = true;
		FindNextSpellGoblin(game);
	}
	LoadMissionActors(game);
	LockUnavailableTypes(game);
	game->SetGameConsoleGood();
	game->SetCampaignTypeTutorial();
	// Setup passes 23 here, while a loaded game passes -1.
	game->SetMissionType(Enum_MissionType(-1));
	return true;
}
