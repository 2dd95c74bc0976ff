// The base of a tool's undo actions: an entry of the tool's history category, named as the
// History window shows it, that tells the views through the update hints it was given (none:
// no views to tell) and marks the document modified. RecordAction is how a tool's step runs an
// action and files it.
#pragma once

#include "CHistoryEntry.h"

#include <cstdint>
#include <memory>

class UpdateHints;

class CToolAction : public CHistoryEntry
{
protected:
	CToolAction(CWedDoc* document, UpdateHints* hints, const char* name, int32_t category);
	void Hint(uint32_t family, int32_t code) const;
	void Touch() const; // the document now differs from its file

private:
	UpdateHints* m_hints;
};

// Runs the action's Do; when it succeeds the action goes into the history, merged into the
// current entry when asked, and true. A failed action is deleted and false.
bool RecordAction(CWedDoc& document, std::unique_ptr<CHistoryEntry> action, bool merge);
