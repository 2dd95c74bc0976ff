// The six entry points every plug-in exports under their plain names. The game calls them one at
// a time: Setup (or Load, for a restored game) first, then Event for each armed trigger, with
// Save, Skip and Abort between any two calls.
#pragma once

#include "BattleScriptInterface.h"

extern "C"
{
	BATTLESCRIPT_EXPORT void Setup(BattleScriptInterface* game);
	BATTLESCRIPT_EXPORT void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2);
	BATTLESCRIPT_EXPORT void Skip(BattleScriptInterface* game);
	BATTLESCRIPT_EXPORT void Abort(BattleScriptInterface* game);
	BATTLESCRIPT_EXPORT bool Save(const BattleScriptInterface* game, L_File& file);
	BATTLESCRIPT_EXPORT bool Load(BattleScriptInterface* game, L_File& file);
}
