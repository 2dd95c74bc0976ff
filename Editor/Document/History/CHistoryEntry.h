// The base of every undo action: a change to the world that can apply itself (Do) and revert
// itself (Undo). While a brush stroke or a drag goes on, its later steps are merged into the
// entry that opened it as sub-actions, so that one Undo takes back the whole stroke. An
// action does its own work first and then its sub-actions; undoing runs the sub-actions last
// to first, then reverts the action's own work.
#pragma once

#include "L_PointerList.h"
#include "L_String.h"

#include <cstdint>

class CWedDoc;

class CHistoryEntry
{
public:
	// Life cycle. The destructor deletes the sub-actions, first to last.
	CHistoryEntry() = default;
	virtual ~CHistoryEntry();
	CHistoryEntry(const CHistoryEntry&) = delete;
	CHistoryEntry& operator=(const CHistoryEntry&) = delete;

	// The action. A false result is the action's own business: the history walks on.
	virtual bool Do() = 0;
	virtual bool Undo() = 0;
	// The bytes the entry holds: 8 + 4 per sub-action here; actions that capture data
	// answer with the size of that data.
	virtual uint32_t GetSize() const;

	// Sub-actions. Each stops at the first action that fails and returns false.
	bool DoChildren(); // in the order they were added
	bool UndoChildren(); // last to first
	void AddSubAction(CHistoryEntry* action); // the entry owns it from now on
	uint32_t GetSubActionCount() const { return m_subActions.GetCount(); }
	// GetSize of the entry and of its direct sub-actions (not theirs), at most 0xFFFFFFFF.
	uint32_t GetTotalSize() const;

	// What the History window shows.
	CWedDoc* GetDocument() const { return m_document; }
	const L_String& GetName() const { return m_name; }
	int32_t GetCategory() const { return m_category; } // the window's image index; -1 none

protected:
	// Every action sets these in its constructor.
	void SetDocument(CWedDoc* document) { m_document = document; }
	void SetName(const L_String& name) { m_name.Copy(name); }
	void SetCategory(int32_t category) { m_category = category; }

private:
	static CHistoryEntry* EntryOf(const L_PointerList::Node* node)
	{
		return static_cast<CHistoryEntry*>(node->value);
	}

	CWedDoc* m_document = nullptr;
	L_String m_name;
	int32_t m_category = 0;
	L_PointerList m_subActions; // owned, in the order added
};
