// What every mission script shares: the none value of the game's ids, the start and restore
// timers, the entry points whose bodies are the same everywhere (Skip, Abort), the declaration
// of console, mission type and campaign, and the common steps a mission is built from (waypoint
// look-ups, dialogue actors, AI switches and profiles, battle-gear hints, the defeat ending,
// section jumps). Each routine makes exactly the game calls its mission relies on, in order.
#pragma once

#include "BattleScriptInterface.h"
#include "L_Random.h"
#include "PlatformTime.h"

#include <cstdint>

class L_String;

// The game's "none" for every id and the scripts' "not yet" for objectives and time stamps.
constexpr unsigned int ScriptIdNone = 0xFFFFFFFFu;
// Whether an id field names something the game issued: neither none nor the 0 a field holds
// before the mission made its unit. An order for a unit that is not there waits or is left out.
constexpr bool IsIssuedId(unsigned int id)
{
	return id != 0 && id != ScriptIdNone;
}

// The StartTimer arms the opening 0.1 s of game time after Setup; the RestoreTimer of a restored
// game fires the same 0.1 s after Load. The step after a cinematic follows 1.1 s later.
constexpr unsigned int StartTimer = 0;
constexpr float StartTimerDelay = 0.1f;
constexpr float RestoreTimerDelay = 0.1f;
constexpr float ResumeAfterCinematicDelay = 1.1f;

// Entry points shared by every plug-in but the front-end scene.
void SkipMission(BattleScriptInterface* game); // reads the script status and changes nothing
void AbortMission(BattleScriptInterface* game); // save/load, unit damage, building damage back on
// A mission's Skip, Abort and Save entry points: the shared Skip and Abort, and Save writing the
// one field list that Load reads back (through WriteScriptState).
#define MISSION_SKIP_ABORT_AND_SAVE(fields)                         \
	void Skip(BattleScriptInterface* game) { SkipMission(game); }   \
	void Abort(BattleScriptInterface* game) { AbortMission(game); } \
	bool Save(const BattleScriptInterface*, L_File& file) { return WriteScriptState(file, fields); }

// Console, mission type and campaign type, in that order (campaign missions and the scenario,
// in Setup and again in Load).
enum class MissionSide
{
	Good,
	Evil,
};
void DeclareCampaignMission(BattleScriptInterface* game, MissionSide side, int missionType);

// Look-ups and start-up steps.
void ResolveWaypointTable(BattleScriptInterface* game, const char* const* names, unsigned int count, unsigned int* table);
void LoadDialogueActors(BattleScriptInterface* game, const unsigned int* actors, unsigned int count);
void SetPlayerAI(BattleScriptInterface* game, unsigned int player, bool building, bool training, bool fighting,
	bool harvesting, bool freeUnitDefense);
struct AIProfile
{
	int difficulty;
	float aggressiveness, tactics, scouting, harassment;
	bool setUsesHeroes; // one mission leaves the last call out
};
void ApplyAIProfile(BattleScriptInterface* game, unsigned int player, const AIProfile& profile);

// A numbered script name: the prefix followed by the counter's decimal text ("WP_PATROL_" 3).
L_String NumberedScriptName(const char* prefix, unsigned int number);

// Battle-gear hints: every list is a stretch of this order, possibly with types left out.
constexpr unsigned int BattleGearMasterOrderCount = 32;
extern const unsigned int BattleGearMasterOrder[BattleGearMasterOrderCount];
// For each type of the list, in order: armed for player 0 unless already purchased.
void RegisterBattleGearHints(BattleScriptInterface* game, const unsigned int* types, unsigned int count);

// Music: the playing track again after a cinematic or a restored game.
void RestartMissionMusic(BattleScriptInterface* game, int track);

// Dialogue portraits on the left: background and unit fade in (or out) over the given times; the
// background may stop short of opaque.
void ShowLeftPortrait(BattleScriptInterface* game, unsigned int actor, unsigned int unit, unsigned int backgroundMs,
	unsigned int unitMs, float backgroundAlpha = 1.0f);
void HideLeftPortrait(BattleScriptInterface* game, unsigned int backgroundMs, unsigned int unitMs);
// The same on the right; the background may stop short of opaque.
void ShowRightPortrait(BattleScriptInterface* game, unsigned int actor, unsigned int unit, unsigned int backgroundMs,
	unsigned int unitMs, float backgroundAlpha = 1.0f);
void HideRightPortrait(BattleScriptInterface* game, unsigned int backgroundMs, unsigned int unitMs);
// A cinematic line that waits for itself: DialoguePlayLine(actor, line, true, 2000, -1, -1, -1,
// true), then half a second of real time.
void PlayCinematicLine(BattleScriptInterface* game, unsigned int actor, unsigned int line);

// The sound levels a cinematic hands back when it ends, and the values it lowers them with.
struct CinematicSoundLevels
{
	float level[4];
};
struct CinematicSoundSettings
{
	float fadeSeconds, a, b, c, d, e, f;
};
constexpr CinematicSoundSettings DefaultCinematicSound = {3.0f, 0.6f, 0.4f, 0.2f, 1.0f, 0.8f, 0.4f};
void PrepareCinematicSound(BattleScriptInterface* game, CinematicSoundLevels& levels,
	const CinematicSoundSettings& settings = DefaultCinematicSound);
// The step after a cinematic: the pending objective highlighted and the objectives shown (when
// there is one, which then becomes none), the sound levels given back over 3 s, the music again.
void ResumeAfterCinematic(BattleScriptInterface* game, unsigned int& pendingObjective,
	const CinematicSoundLevels& levels, int musicTrack);

// A mission ends once. The first ending to begin (a victory, a defeat) takes the ending and
// plays; any later one, from a report the game repeats or a defeat after the victory began, gets
// false and does nothing. The game is over once it plays, so no saved block holds it: a loaded
// game starts with the ending free, unless the mission rebuilds its own guard from its fields.
bool TakeMissionEnding();

// The defeat ending for player 0: save/load off, the narrator's closing line (or two lines 0.4 s
// of game time apart), EndGame(false), save/load on again. secondLine ScriptIdNone: one line.
// Nothing once the mission's ending was taken.
void MissionDefeat(BattleScriptInterface* game, unsigned int narrator, unsigned int firstLine,
	unsigned int secondLine = ScriptIdNone);

// Developer keys step through the sections 1 to MissionSectionCount, wrapping at both ends.
// From a number out of range (the starting 0, or one a saved block brought) the next key goes to
// the first section and the previous key to the last, so every key lands inside.
constexpr unsigned int MissionSectionCount = 4;
unsigned int NextMissionSection(unsigned int section, BSEvent key);

// A generator for one random step of a mission, seeded with the tick count of its moment, so that
// steps taken at different times draw apart and a restored game needs no saved seed.
struct StepRandom : L_Random
{
	StepRandom() { Seed(GetTickCount()); }
};
