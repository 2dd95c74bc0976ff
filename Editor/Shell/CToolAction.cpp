/*
 * Gives a tool's undo entries their common setup and signals, and runs a new entry before the
 * history gets it.
 */
#include "CToolAction.h"

#include "CWedDoc.h"
#include "UpdateHints.h"

CToolAction::CToolAction(CWedDoc* document, UpdateHints* hints, const char* name, int32_t category) : m_hints(hints)
{
	SetDocument(document);
	SetName(L_String(name));
	SetCategory(category);
}

void CToolAction::Hint(uint32_t family, int32_t code) const
{
	if (m_hints != nullptr)
		m_hints->UpdateAllViews(nullptr, family, code);
}

void CToolAction::Touch() const
{
	GetDocument()->SetModifiedFlag(true);
}

bool RecordAction(CWedDoc& document, std::unique_ptr<CHistoryEntry> action, bool merge)
{
	if (!action->Do())
		return false;
	// From here the history holds the raw pointer; the unique_ptr no longer deletes the action.
	document.GetHistory().AddHistoryEntry(action.release(), merge);
	return true;
}
