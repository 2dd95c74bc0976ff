#include "CUndoHistory.h"

#include "CStartHistoryEntry.h"
#include "HistoryHost.h"

CUndoHistory::~CUndoHistory()
{
	while (!m_entries.IsEmpty())
		delete static_cast<CHistoryEntry*>(m_entries.PopFront());
}

void CUndoHistory::ResetHistory(bool clearOnly)
{
	while (!m_entries.IsEmpty())
		delete static_cast<CHistoryEntry*>(m_entries.PopFront());
	m_current = nullptr;
	if (!clearOnly)
		AddHistoryEntry(new CStartHistoryEntry, false);
}

void CUndoHistory::AddHistoryEntry(CHistoryEntry* entry, bool merge)
{
	DeleteRedoEntries();
	// Strokes merge into the entry that opened them; with no current entry (after a
	// clear-only reset) there is nothing to merge into, and the action becomes an entry.
	if (merge && m_current != nullptr)
	{
		EntryOf(m_current)->AddSubAction(entry);
	}
	else
	{
		TrimOldestAction();
		m_current = m_entries.PushBack(entry);
	}
	// The window's lines hold nodes: refilled after the add, none can name a trimmed entry,
	// and the caption shows the new total.
	if (m_host != nullptr)
	{
		m_host->RefillHistoryWindow();
		m_host->RepaintHistoryWindow();
	}
}

void CUndoHistory::DropRedoEntries()
{
	if (m_current == nullptr)
		return;
	DeleteRedoEntries();
	if (m_host != nullptr)
		m_host->RefillHistoryWindow();
}

void CUndoHistory::DeleteRedoEntries()
{
	if (m_current == nullptr)
		return;
	while (m_current->next != nullptr)
	{
		Node* node = m_current->next;
		delete EntryOf(node);
		m_entries.RemoveNode(node);
	}
}

void CUndoHistory::TrimOldestAction()
{
	const uint32_t count = m_entries.GetCount();
	if (count <= SizeTrimCount)
		return;
	if (count <= TrimCount && GetTotalSize() < SizeLimit)
		return;
	// The oldest action is the second entry: the first is the start entry, which stays.
	Node* oldest = m_entries.GetHead()->next;
	delete EntryOf(oldest);
	m_entries.RemoveNode(oldest);
}

uint64_t CUndoHistory::GetTotalSize() const
{
	uint64_t total = 0;
	for (const Node* node = m_entries.GetHead(); node != nullptr; node = node->next)
		total += EntryOf(node)->GetTotalSize();
	return total;
}

bool CUndoHistory::IsHistoryEntryBefore(const Node* node) const
{
	// Found by walking, never by reading the node: a node that is not ours is never touched.
	for (const Node* walk = m_current; walk != nullptr; walk = walk->prev)
	{
		if (walk == node)
			return walk->value != nullptr;
	}
	return false;
}

void CUndoHistory::GoToHistoryEntry(Node* node)
{
	if (node == nullptr || node == m_current)
		return;
	const bool backwards = IsHistoryEntryBefore(node);
	if (m_current == nullptr || m_current->value == nullptr)
		return;
	if (!backwards)
	{
		// A node that is neither before nor after the current one is not in this history:
		// walking towards it would redo every entry and stop at the end.
		const Node* walk = m_current->next;
		while (walk != nullptr && walk != node)
			walk = walk->next;
		if (walk == nullptr)
			return;
	}
	struct WalkScope
	{
		HistoryHost* host;
		explicit WalkScope(HistoryHost* walked) : host(walked)
		{
			if (host != nullptr)
				host->BeginHistoryWalk();
		}
		~WalkScope()
		{
			if (host != nullptr)
				host->EndHistoryWalk();
		}
		WalkScope(const WalkScope&) = delete;
		WalkScope& operator=(const WalkScope&) = delete;
	} scope(m_host);
	// The results of Do and Undo do not stop the walk: each action answers for its own
	// partial work.
	if (backwards)
	{
		while (m_current != node)
		{
			EntryOf(m_current)->Undo();
			if (m_current->prev == nullptr)
				return;
			m_current = m_current->prev;
		}
	}
	else
	{
		while (m_current != node)
		{
			if (m_current->next == nullptr)
				return;
			m_current = m_current->next;
			EntryOf(m_current)->Do();
		}
	}
	if (m_host != nullptr)
		m_host->AfterHistoryWalk();
}

bool CUndoHistory::CanUndo() const
{
	return m_current != nullptr && m_current->prev != nullptr && m_current->prev->value != nullptr;
}

bool CUndoHistory::CanRedo() const
{
	return m_current != nullptr && m_current->next != nullptr && m_current->next->value != nullptr;
}

void CUndoHistory::OnEditUndo()
{
	if (CanUndo())
		GoToHistoryEntry(m_current->prev);
}

void CUndoHistory::OnEditRedo()
{
	if (CanRedo())
		GoToHistoryEntry(m_current->next);
}
