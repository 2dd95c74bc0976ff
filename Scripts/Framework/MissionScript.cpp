/*
 * Small building blocks that mission scripts call, nearly all of them short fixed sequences of
 * calls on the game interface handed in. What must outlast a call belongs to the caller: the
 * waypoint table, the pending objective, and the sound levels that pass from PrepareCinematicSound
 * to ResumeAfterCinematic. The one piece of state kept here is the flag behind TakeMissionEnding,
 * which lets a single ending run. MissionDefeat claims that flag before it does anything else.
 */
#include "MissionScript.h"

#include "L_String.h"

// The sequence is the data, so it must not be sorted. If BattleGearMasterOrderCount grows without
// new entries, the tail fills with 0, which is already a listed value.
const unsigned int BattleGearMasterOrder[BattleGearMasterOrderCount] = {
	5, 34, 13, 20, 37, 38, 21, 35, 39, 29, 36, 8, 30, 47, 18, 46,
	12, 7, 50, 0, 6, 19, 27, 45, 10, 25, 44, 41, 15, 43, 42, 40};

void SkipMission(BattleScriptInterface* game)
{
	(void)game->GetScriptStatus();
}

void AbortMission(BattleScriptInterface* game)
{
	// Turned back on whatever the script had set, since an abort may find saving switched off, as
	// MissionDefeat does while its lines play.
	game->EnableSaveLoad(true);
	game->UnitEnableGlobalUnitDamage(true);
	game->BuildingEnableGlobalBuildingDamage(true);
}

void DeclareCampaignMission(BattleScriptInterface* game, MissionSide side, int missionType)
{
	if (side == MissionSide::Good)
		game->SetGameConsoleGood();
	else
		game->SetGameConsoleEvil();
	game->SetMissionType(Enum_MissionType(missionType));
	if (side == MissionSide::Good)
		game->SetCampaignTypeGood();
	else
		game->SetCampaignTypeEvil();
}

void ResolveWaypointTable(BattleScriptInterface* game, const char* const* names, unsigned int count, unsigned int* table)
{
	// Slot i receives the ID of names[i], so both arrays need at least count entries. The result
	// is stored unchecked.
	for (unsigned int slot = 0; slot < count; ++slot)
		table[slot] = game->GetMapWaypointID(L_String(names[slot]));
}

void LoadDialogueActors(BattleScriptInterface* game, const unsigned int* actors, unsigned int count)
{
	game->DialogueEnableSpeech();
	game->DialogueEnableSubtitles();
	for (unsigned int i = 0; i < count; ++i)
		game->DialogueLoadActor(actors[i]);
}

void SetPlayerAI(BattleScriptInterface* game, unsigned int player, bool building, bool training, bool fighting,
	bool harvesting, bool freeUnitDefense)
{
	game->EnableAIBuilding(player, building);
	game->EnableAITraining(player, training);
	game->EnableAIFighting(player, fighting);
	game->EnableAIHarvesting(player, harvesting);
	game->EnableAIFreeUnitDefense(player, freeUnitDefense);
}

void ApplyAIProfile(BattleScriptInterface* game, unsigned int player, const AIProfile& profile)
{
	// The custom profile is selected before the values that belong to it are set.
	game->AIUseCustomProfile(player);
	game->AIProfileSetDifficulty(player, AI_PLAYER_DIFFICULTY_TYPE(profile.difficulty));
	game->AIProfileSetAggressivenessAlpha(player, profile.aggressiveness);
	game->AIProfileSetTacticsAlpha(player, profile.tactics);
	game->AIProfileSetScoutingAlpha(player, profile.scouting);
	game->AIProfileSetHarassmentAlpha(player, profile.harassment);
	game->AIProfileSetUsesBattleGear(player, true);
	// The flag decides whether the call is made, not what it passes: when set, hero use is turned
	// off; when clear, the player's setting is left alone.
	if (profile.setUsesHeroes)
		game->AIProfileSetUsesHeroes(player, false);
}

L_String NumberedScriptName(const char* prefix, unsigned int number)
{
	// Nothing is put between the two parts, so a separator or leading zero has to be part of
	// prefix.
	L_String name(prefix);
	name.Append(L_String(number));
	return name;
}

void RegisterBattleGearHints(BattleScriptInterface* game, const unsigned int* types, unsigned int count)
{
	for (unsigned int i = 0; i < count; ++i)
	{
		// Gear that player 0 has already purchased is passed over.
		if (!game->PlayerHasPlayerPurchasedBattleGear(0, Enum_BattleGearType(types[i])))
			game->RegisterBattleGearLearned(0, types[i]);
	}
}

void RestartMissionMusic(BattleScriptInterface* game, int track)
{
	// Stopping and clearing first leaves the new track as the only playlist entry.
	game->MusicStopMusic();
	game->MusicClearPlaylist();
	game->MusicAddToPlaylist(track);
	game->MusicStartMusic();
}

void ShowLeftPortrait(BattleScriptInterface* game, unsigned int actor, unsigned int unit, unsigned int backgroundMs,
	unsigned int unitMs, float backgroundAlpha)
{
	game->DialogueFadeLeftPortraitBackgroundToAlpha(backgroundMs, backgroundAlpha, false, 0);
	// The actor is set before the unit fade starts, so the fade to full alpha applies to the new
	// portrait.
	game->DialogueSetLeftPortraitActor(actor, unit);
	game->DialogueFadeLeftPortraitUnitToAlpha(unitMs, 1.0f, false, 0);
}

void HideLeftPortrait(BattleScriptInterface* game, unsigned int backgroundMs, unsigned int unitMs)
{
	// Only the alphas change; the actor last set stays assigned.
	game->DialogueFadeLeftPortraitBackgroundToAlpha(backgroundMs, 0.0f, false, 0);
	game->DialogueFadeLeftPortraitUnitToAlpha(unitMs, 0.0f, false, 0);
}

void ShowRightPortrait(BattleScriptInterface* game, unsigned int actor, unsigned int unit, unsigned int backgroundMs,
	unsigned int unitMs, float backgroundAlpha)
{
	game->DialogueFadeRightPortraitBackgroundToAlpha(backgroundMs, backgroundAlpha, false, 0);
	game->DialogueSetRightPortraitActor(actor, unit);
	game->DialogueFadeRightPortraitUnitToAlpha(unitMs, 1.0f, false, 0);
}

void HideRightPortrait(BattleScriptInterface* game, unsigned int backgroundMs, unsigned int unitMs)
{
	game->DialogueFadeRightPortraitBackgroundToAlpha(backgroundMs, 0.0f, false, 0);
	game->DialogueFadeRightPortraitUnitToAlpha(unitMs, 0.0f, false, 0);
}

void PlayCinematicLine(BattleScriptInterface* game, unsigned int actor, unsigned int line)
{
	game->DialoguePlayLine(actor, line, true, 2000, ScriptIdNone, -1, -1, true);
	game->WaitSystemTime(0.5f);
}

void PrepareCinematicSound(BattleScriptInterface* game, CinematicSoundLevels& levels, const CinematicSoundSettings& settings)
{
	game->CinematicPrepareSound(levels.level[0], levels.level[1], levels.level[2], levels.level[3], settings.fadeSeconds,
		settings.a, settings.b, settings.c, settings.d, settings.e, settings.f);
}

void ResumeAfterCinematic(BattleScriptInterface* game, unsigned int& pendingObjective,
	const CinematicSoundLevels& levels, int musicTrack)
{
	// ScriptIdNone means no objective is waiting. Clearing the caller's variable afterwards keeps
	// a second call from opening the objectives screen again.
	if (pendingObjective != ScriptIdNone)
	{
		game->SetCurrentHighlightedObjective(Enum_InterfaceTextIDType(pendingObjective));
		game->PopObjectivesScreen();
		pendingObjective = ScriptIdNone;
	}
	// These must be the levels given to PrepareCinematicSound, so the caller keeps them for the
	// whole cinematic.
	game->CinematicRestoreSound(levels.level[0], levels.level[1], levels.level[2], levels.level[3], 3.0f);
	RestartMissionMusic(game, musicTrack);
}

namespace
{
bool missionEndingTaken = false; // each plug-in carries its own copy, fresh when it is loaded
}

// True for the first caller only; nothing here sets the flag back, so every later ending is
// refused.
bool TakeMissionEnding()
{
	if (missionEndingTaken)
		return false;
	missionEndingTaken = true;
	return true;
}

void MissionDefeat(BattleScriptInterface* game, unsigned int narrator, unsigned int firstLine, unsigned int secondLine)
{
	if (!TakeMissionEnding())
		return;
	// Saving stays off from before the first line until after EndGame. A refused ending returns
	// above without touching it.
	game->EnableSaveLoad(false);
	if (secondLine == ScriptIdNone)
		game->DialoguePlayLine(narrator, firstLine, true, 8000, ScriptIdNone, -1, -1, true);
	else
	{
		game->DialoguePlayLine(narrator, firstLine, true, 2000, ScriptIdNone, -1, -1, true);
		game->WaitGameTime(0.4f);
		game->DialoguePlayLine(narrator, secondLine, true, 0, ScriptIdNone, -1, -1, true);
	}
	game->EndGame(false);
	game->EnableSaveLoad(true);
}

// Steps through sections 1 to MissionSectionCount and wraps at both ends: next from the last gives
// 1, previous from 1 gives the last. An out-of-range section such as 0 goes to 1 on next and to
// the last on previous. Any other key returns the section unchanged, even when it is out of range.
unsigned int NextMissionSection(unsigned int section, BSEvent key)
{
	const bool inRange = section >= 1 && section <= MissionSectionCount;
	if (key == BSE_NEXT_KEY_EVENT)
		return inRange && section < MissionSectionCount ? section + 1 : 1;
	if (key == BSE_PREV_KEY_EVENT)
		return inRange && section > 1 ? section - 1 : MissionSectionCount;
	return section;
}
