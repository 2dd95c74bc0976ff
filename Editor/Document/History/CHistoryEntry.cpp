#include "CHistoryEntry.h"

#include <algorithm>

CHistoryEntry::~CHistoryEntry()
{
	for (L_PointerList::Node* node = m_subActions.GetHead(); node != nullptr; node = node->next)
		delete EntryOf(node);
}

uint32_t CHistoryEntry::GetSize() const
{
	return 8 + 4 * m_subActions.GetCount();
}

bool CHistoryEntry::DoChildren()
{
	for (L_PointerList::Node* node = m_subActions.GetHead(); node != nullptr; node = node->next)
	{
		if (!EntryOf(node)->Do())
			return false;
	}
	return true;
}

bool CHistoryEntry::UndoChildren()
{
	for (L_PointerList::Node* node = m_subActions.GetTail(); node != nullptr; node = node->prev)
	{
		if (!EntryOf(node)->Undo())
			return false;
	}
	return true;
}

void CHistoryEntry::AddSubAction(CHistoryEntry* action)
{
	m_subActions.PushBack(action);
}

uint32_t CHistoryEntry::GetTotalSize() const
{
	// A long stroke of large actions must not wrap round to a small total, or the history
	// would keep it instead of trimming.
	uint64_t total = GetSize();
	for (const L_PointerList::Node* node = m_subActions.GetHead(); node != nullptr; node = node->next)
		total += EntryOf(node)->GetSize();
	return uint32_t(std::min<uint64_t>(total, UINT32_MAX));
}
