// A small mission that exposes the framework's steps to the host: each start-timer number runs
// one step, with p2 as its argument, and the report step shows the whole mission state as
// SetCampaignScore calls, so that a test can see what Load brought back.
#include "BattleScriptPlugin.h"
#include "FrameworkTestSteps.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include <cstdint>

namespace
{

const char* const WaypointNames[] = {"WP_A", "WP_B", "WP_C"};
constexpr unsigned int WaypointCount = 3;
// Not part of the saved block; Load fills it again from the names.
unsigned int waypointTable[WaypointCount];

const unsigned int Actors[] = {14, 23};

// MissionState: one count word covers both arrays.
constexpr uint32_t ArrayCapacity = 3;
unsigned int firstArray[ArrayCapacity];
unsigned int secondArray[ArrayCapacity];
uint8_t flag;
unsigned int pendingObjective = ScriptIdNone;
unsigned int section = 1;
// Not saved either: StepResume fills it and hands it back within one step.
CinematicSoundLevels soundLevels;

// Nine calls in the order of the saved fields, so a score's position tells its field: three,
// three, then flag, objective and section.
void Report(BattleScriptInterface* game)
{
	for (unsigned int value : firstArray)
		game->SetCampaignScore(value);
	for (unsigned int value : secondArray)
		game->SetCampaignScore(value);
	game->SetCampaignScore(flag);
	game->SetCampaignScore(pendingObjective);
	game->SetCampaignScore(section);
}

// The step is the number of the timer that fired. StartTimer is 0, which has no case, so the timer
// Setup arms does nothing here.
void RunStep(BattleScriptInterface* game, unsigned int step, unsigned int argument)
{
	switch (step)
	{
	case StepWaypoints:
		ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
		for (unsigned int id : waypointTable)
			game->SetCampaignScore(id);
		break;
	case StepActors:
		LoadDialogueActors(game, Actors, 2);
		break;
	case StepPlayerAI: // the five switches are the argument's low bits
		// An argument of 5 (bits 1 and 4) turns building and fighting on and the other three off.
		SetPlayerAI(game, 1, argument & 1, argument & 2, argument & 4, argument & 8, argument & 16);
		break;
	case StepAIProfile:
		ApplyAIProfile(game, 3, AIProfile{1, 0.5f, 0.25f, 1.0f, 0.1f, argument != 0});
		break;
	case StepBattleGearHints:
		// Capped so that the list never runs past the master order: 40 registers all 32 types, 0
		// registers none.
		RegisterBattleGearHints(game, BattleGearMasterOrder, argument < BattleGearMasterOrderCount ? argument : BattleGearMasterOrderCount);
		break;
	case StepResume:
		pendingObjective = argument;
		PrepareCinematicSound(game, soundLevels);
		ResumeAfterCinematic(game, pendingObjective, soundLevels, 9);
		// ResumeAfterCinematic takes the objective by reference, so this shows what it left there.
		game->SetCampaignScore(pendingObjective);
		break;
	case StepDefeatOneLine:
		MissionDefeat(game, 23, 1000);
		break;
	case StepDefeatTwoLines:
		MissionDefeat(game, 23, 1000, 1010);
		break;
	case StepDeclare:
		// Bit 0x100 picks the side and the low byte the mission type: 0x10B declares Evil with
		// type 11.
		DeclareCampaignMission(game, argument & 0x100 ? MissionSide::Evil : MissionSide::Good, int(argument & 0xFF));
		break;
	// Argument 7 gives 7, 8, 9 and 17, 18, 19, flag 7, objective 107 and section 7 % 4 + 1 = 4.
	// The flag keeps just the low byte, so 300 is stored as 44.
	case StepSetState: // every field from the argument, so that a saved block is easy to predict
		for (uint32_t i = 0; i < ArrayCapacity; ++i)
		{
			firstArray[i] = argument + i;
			secondArray[i] = argument + 10 + i;
		}
		flag = uint8_t(argument);
		pendingObjective = argument + 100;
		section = argument % MissionSectionCount + 1;
		break;
	case StepReport:
		Report(game);
		break;
	case StepRestore:
		RestartMissionMusic(game, 9);
		break;
	default:
		break;
	}
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
}

void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	switch (event)
	{
	case BSE_COUNTDOWN_GAME_TIMER:
		RunStep(game, p1, p2);
		break;
	case BSE_EVERYTHING_DEAD:
		if (p1 == 0)
			MissionDefeat(game, 23, 1000, 1010);
		break;
	case BSE_NEXT_KEY_EVENT:
	case BSE_PREV_KEY_EVENT:
		section = NextMissionSection(section, event);
		game->SetCampaignScore(section);
		break;
	default:
		break;
	}
}

void Skip(BattleScriptInterface* game)
{
	SkipMission(game);
}

void Abort(BattleScriptInterface* game)
{
	AbortMission(game);
}

// Load must read these fields in the same order and sizes, as nothing in the block marks where a
// field begins. The block is 41 bytes: version and count 8, arrays 24, flag 1, objective and
// section 8.
bool Save(const BattleScriptInterface* game, L_File& file)
{
	ScriptStateWriter writer(file);
	writer.Version();
	writer.CountWord(ArrayCapacity);
	writer.Array(firstArray);
	writer.Array(secondArray);
	writer.Value(flag);
	writer.Value(pendingObjective);
	writer.Value(section);
	return writer.Ok();
}

// Fields go straight into the live state, so a load that fails midway keeps those already read.
// The game is not called until the whole block has been read.
bool Load(BattleScriptInterface* game, L_File& file)
{
	ScriptStateReader reader(file);
	uint32_t count = 0;
	reader.Version();
	reader.CountWord(count);
	// The one count serves both arrays, so each skips its own surplus when the count is above 3.
	reader.CountedArray(firstArray, count);
	reader.CountedArray(secondArray, count);
	reader.Value(flag);
	reader.Value(pendingObjective);
	reader.Value(section);
	if (!reader.Ok())
		return false;
	ResolveWaypointTable(game, WaypointNames, WaypointCount, waypointTable);
	DeclareCampaignMission(game, MissionSide::Good, 4);
	// Fires as step 20, which restarts the music through RunStep.
	game->RegisterCountdownGameTimer(StepRestore, RestoreTimerDelay);
	return true;
}
