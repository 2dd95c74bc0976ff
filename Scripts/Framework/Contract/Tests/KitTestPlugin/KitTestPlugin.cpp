// The smallest plug-in the kit builds: it uses a few interface methods, the tick count and the
// engine's allocation, so that its symbol tables show what a real mission's will.
#include "BattleScriptPlugin.h"
#include "L_Memory.h"
#include "PlatformTime.h"

namespace
{
unsigned int g_startTick = 0;
unsigned int g_timerId = 0;
}

extern "C" void Setup(BattleScriptInterface* game)
{
	g_startTick = GetTickCount();
	void* block = EngineAllocate(16);
	FreeMemory(block);
	game->EnableCheckForEndGame(false);
	game->RegisterCountdownGameTimer(g_timerId, 0.1f);
}

extern "C" void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	if (event == BSE_COUNTDOWN_GAME_TIMER && p1 == g_timerId)
		game->EndGame(true);
}

extern "C" void Skip(BattleScriptInterface* game)
{
	game->GetScriptStatus();
}

extern "C" void Abort(BattleScriptInterface* game)
{
	game->EnableSaveLoad(true);
}

extern "C" bool Save(const BattleScriptInterface*, L_File&)
{
	return true;
}

extern "C" bool Load(BattleScriptInterface*, L_File&)
{
	return true;
}
