// The interface members the header defines rather than the game: every plug-in carries and
// exports its own copy, and the host has one too. They are out of line so that each plug-in
// emits them whether or not its own code uses them.
#include "BattleScriptInterface.h"

const unsigned int BattleScriptInterface::BATTLESCRIPTINTERFACE_MAX_SCRIPTGLOBAL_COUNT;
const unsigned int BattleScriptInterface::MAX_CINEMATIC_PLAYERS;

BattleScriptInterface& BattleScriptInterface::operator=(const BattleScriptInterface& other)
{
	m_gameWord = other.m_gameWord;
	m_entryPoints = other.m_entryPoints;
	for (unsigned int i = 0; i < BattleScriptGameWordCount; ++i)
		m_gameWords[i] = other.m_gameWords[i];
	return *this;
}

BattleScriptInterface::SetupFunc BattleScriptInterface::GetSetupFunc()
{
	return m_entryPoints.setup;
}

BattleScriptInterface::EventFunc BattleScriptInterface::GetEventFunc()
{
	return m_entryPoints.event;
}

BattleScriptInterface::SkipFunc BattleScriptInterface::GetSkipFunc()
{
	return m_entryPoints.skip;
}

BattleScriptInterface::AbortFunc BattleScriptInterface::GetAbortFunc()
{
	return m_entryPoints.abort;
}

BattleScriptInterface::SaveFunc BattleScriptInterface::GetSaveFunc()
{
	return m_entryPoints.save;
}

BattleScriptInterface::LoadFunc BattleScriptInterface::GetLoadFunc()
{
	return m_entryPoints.load;
}
