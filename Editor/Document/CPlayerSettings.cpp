/*
 * Brings a used slot back to its member initialisers' values, except the start's w.
 */
#include "CPlayerSettings.h"

void CPlayerSettings::Reset()
{
	playerIndex = -1;
	clan = 0;
	teamColor = 0;
	secondWord = 0;
	startPosition.x = startPosition.y = startPosition.z = 0.0f;
	control = ControlAI;
	name.Clear();
	for (int32_t& stance : stances)
		stance = StanceNeutral;
	inUse = 0;
}
