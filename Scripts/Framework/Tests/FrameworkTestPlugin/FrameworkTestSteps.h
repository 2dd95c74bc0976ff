// The steps of FrameworkTestPlugin: the number of the start timer that runs each (p2 is its
// argument). Shared by the plug-in and the test that drives it.
#pragma once

#include <cstdint>

enum FrameworkTestStep : uint32_t
{
	StepWaypoints = 1,
	StepActors,
	StepPlayerAI,
	StepAIProfile,
	StepBattleGearHints,
	StepResume,
	StepDefeatOneLine,
	StepDefeatTwoLines,
	StepDeclare,
	StepSetState,
	StepReport,
	StepRestore = 20, // the restore timer Load arms
};
