// The animated world behind the game's front-end menu: sky, wind and weather, player 0's colour
// and no cursor at once; on the start timer the cinematic camera cuts to one camera waypoint and
// the scene is revealed. No mission type, no objectives and no state but the version word.
#include "BattleScriptPlugin.h"
#include "MissionScript.h"
#include "ScriptSavedState.h"

#include "L_Color.h"
#include "L_String.h"

namespace
{

constexpr unsigned int SkyTexture = 1671;

// Damage off, fog off, trees solid, no silhouettes, speech on, and a fade from black over time.
void SceneReveal(BattleScriptInterface* game, float time)
{
	game->UnitEnableGlobalUnitDamage(false);
	game->DisableFogOfWar(false);
	game->SetTreeFade(false);
	game->DisableSilhouettes();
	game->DialogueEnableSpeech();
	game->DialogueEnableSubtitles();
	game->FadeScreen(0.0f, 0.0f, 0.0f, 0.0f, time);
	game->WaitGameTime(time);
}

} // namespace

void Setup(BattleScriptInterface* game)
{
	game->SetScriptStatus(-1);
	game->DisableSky();
	game->SetSkyTexture(SkyTexture);
	game->SetSkyDomeCloudyTexture(SkyTexture);
	game->SetSkyDomeTextureWrap(2.0f, 2.0f);
	game->WeatherSetWindDirection(0.5f, -1.0f);
	game->WeatherSetWindSpeed(50);
	game->WeatherSetMinHumidity(0);
	game->WeatherSetMaxHumidity(0);
	game->PlayerSetTeamColor(0, L_Color(0.16f, 0.08f, 0.08f, 1.0f));
	game->HideCursor();
	game->RegisterCountdownGameTimer(StartTimer, StartTimerDelay);
}

void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	if (event != BSE_COUNTDOWN_GAME_TIMER || p1 != StartTimer)
		return;
	game->CameraEnable();
	game->CameraMoveToCamWaypoint(L_String("CamWayPt 6"), 0.0f, true, true);
	SceneReveal(game, 0.0f);
}

void Skip(BattleScriptInterface* game)
{
	SkipMission(game);
}

// The menu scene has no switches to undo; it says it was left.
void Abort(BattleScriptInterface* game)
{
	game->TextMessage(L_String("Abort!"));
}

bool Save(const BattleScriptInterface* game, L_File& file)
{
	ScriptStateWriter writer(file);
	return writer.Version();
}

bool Load(BattleScriptInterface* game, L_File& file)
{
	ScriptStateReader reader(file);
	return reader.Version();
}
