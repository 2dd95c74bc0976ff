// The first entry of every history: it changes nothing, so Undo stops before it and the
// History window always has a line to go back to.
#pragma once

#include "CHistoryEntry.h"

class CStartHistoryEntry : public CHistoryEntry
{
public:
	CStartHistoryEntry();

	bool Do() override { return true; }
	bool Undo() override { return true; }
};
