// The pieces the tutorials (primers) are made of: the console and campaign declaration in their
// own order, and the instructors' lines: a gesture of the speaking unit, then the line.
#pragma once

#include "BattleScriptInterface.h"

// Console, campaign type tutorial, mission type, in that order.
void DeclareTutorial(BattleScriptInterface* game, int missionType);

// The instructors are made by the lessons and kept in no saved block: a loaded game asks the
// game again for the unit of the instructor's type and player (none when there is none yet).
unsigned int FindInstructor(BattleScriptInterface* game, unsigned int player, unsigned int type);
// The speaker's gesture, left out while there is no speaker: before the lesson that makes the
// instructor, or after a load that found none.
void PlayGesture(BattleScriptInterface* game, unsigned int speaker, unsigned int gesture);

// An instruction: the speaker's gesture, the line waited for, then half a second of real time.
void PlayTutorialLine(BattleScriptInterface* game, unsigned int speaker, unsigned int actor, unsigned int line,
	unsigned int gesture);
// A line that runs on while the speaker gestures halfway: played without waiting, then two waits
// of its length (milliseconds) times fraction around splitGesture. leadGesture, unless
// ScriptIdNone, comes before the line.
void PlaySplitTutorialLine(BattleScriptInterface* game, unsigned int speaker, unsigned int actor, unsigned int line,
	double fraction, unsigned int leadGesture, unsigned int splitGesture);
// A reminder's line: the talking gesture and the line, not waited for.
void PlayReminderLine(BattleScriptInterface* game, unsigned int speaker, unsigned int actor, unsigned int line);

// The instructors' gesture while talking.
constexpr unsigned int TalkGesture = 6;
