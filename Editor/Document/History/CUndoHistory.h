// The document's undo history: the actions oldest first, a permanent "Start History" entry at
// the front, and the current node, the entry applied last. The entries after it are the ones
// Redo brings back; any new action first drops them. The history keeps the start entry and
// at most the ten latest actions, fewer while they hold 20 MB or more.
#pragma once

#include "CHistoryEntry.h"
#include "L_PointerList.h"

#include <cstdint>

class HistoryHost;

class CUndoHistory
{
public:
	using Node = L_PointerList::Node;

	// An add trims the oldest action when the history holds more than TrimCount entries, or
	// more than SizeTrimCount whose sizes total SizeLimit bytes or more; one action per add.
	static constexpr uint32_t TrimCount = 10;
	static constexpr uint32_t SizeTrimCount = 3;
	static constexpr uint64_t SizeLimit = 20971520;

	// Life cycle. Empty until the first reset; the destructor deletes every entry.
	CUndoHistory() = default;
	~CUndoHistory();
	CUndoHistory(const CUndoHistory&) = delete;
	CUndoHistory& operator=(const CUndoHistory&) = delete;
	void SetHost(HistoryHost* host) { m_host = host; } // null: nobody to tell
	// Deletes every entry; unless clearOnly, the start entry then becomes the only one.
	void ResetHistory(bool clearOnly);

	// Edits. The caller has run the action's Do already; the history owns it from now on.
	// A merge makes it a sub-action of the current entry (a plain add when there is none).
	void AddHistoryEntry(CHistoryEntry* entry, bool merge);
	void DropRedoEntries();

	// Moving. GoToHistoryEntry undoes or redoes one entry at a time until node is current
	// (going back, node's own entry stays applied); a null node, the current one or a node
	// of another list does nothing.
	void GoToHistoryEntry(Node* node);
	bool CanUndo() const;
	bool CanRedo() const;
	void OnEditUndo();
	void OnEditRedo();

	// Queries.
	// True when node is the current node or lies before it: its entry is applied.
	bool IsHistoryEntryBefore(const Node* node) const;
	const L_PointerList& GetEntries() const { return m_entries; }
	Node* GetCurrentNode() const { return m_current; }
	uint64_t GetTotalSize() const; // GetTotalSize of every entry, the start entry included
	static CHistoryEntry* EntryOf(const Node* node)
	{
		return node != nullptr ? static_cast<CHistoryEntry*>(node->value) : nullptr;
	}

private:
	void DeleteRedoEntries();
	void TrimOldestAction();

	L_PointerList m_entries; // owned, oldest first
	Node* m_current = nullptr;
	HistoryHost* m_host = nullptr;
};
