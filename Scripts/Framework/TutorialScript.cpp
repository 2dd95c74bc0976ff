/*
 * Plays the spoken parts of the tutorials through the game interface. A line's gesture goes
 * through PlayGesture, which drops it when the speaker's id was not issued. The line itself
 * belongs to a separate actor id, so the words are played even without a unit.
 */
#include "TutorialScript.h"

#include "MissionScript.h"

void DeclareTutorial(BattleScriptInterface* game, int missionType)
{
	game->SetGameConsoleGood();
	game->SetCampaignTypeTutorial();
	game->SetMissionType(Enum_MissionType(missionType));
}

unsigned int FindInstructor(BattleScriptInterface* game, unsigned int player, unsigned int type)
{
	unsigned int unit = ScriptIdNone;
	game->UnitGetFirstUnitOfType(player, type, unit);
	return unit;
}

void PlayGesture(BattleScriptInterface* game, unsigned int speaker, unsigned int gesture)
{
	if (IsIssuedId(speaker))
		game->UnitPlayAnimationOnce(speaker, gesture, -1);
}

void PlayTutorialLine(BattleScriptInterface* game, unsigned int speaker, unsigned int actor, unsigned int line,
	unsigned int gesture)
{
	PlayGesture(game, speaker, gesture);
	game->DialoguePlayLine(actor, line, true, 2000, ScriptIdNone, -1, -1, true);
	game->WaitSystemTime(0.5f);
}

void PlaySplitTutorialLine(BattleScriptInterface* game, unsigned int speaker, unsigned int actor, unsigned int line,
	double fraction, unsigned int leadGesture, unsigned int splitGesture)
{
	if (leadGesture != ScriptIdNone)
		PlayGesture(game, speaker, leadGesture);
	// The fraction also turns milliseconds into seconds: 0.0005 is half the line. At 0.0006 a 3000
	// ms line waits 1.8 s before the gesture and 1.8 s after it, 3.6 s in all.
	unsigned int length = game->DialoguePlayLine(actor, line, false, 2000, ScriptIdNone, -1, -1, true);
	// One rounding from the exact product, so 3000 ms at 0.0006 waits exactly 1.8 s.
	float wait = float(double(length) * fraction);
	game->WaitSystemTime(wait);
	PlayGesture(game, speaker, splitGesture);
	game->WaitSystemTime(wait);
}

void PlayReminderLine(BattleScriptInterface* game, unsigned int speaker, unsigned int actor, unsigned int line)
{
	PlayGesture(game, speaker, TalkGesture);
	game->DialoguePlayLine(actor, line, true, 2000, ScriptIdNone, -1, -1, false);
}
