/*
 * Turns a history into display lines by walking its entries from head to tail, and turns a clicked
 * line back into a walk to its node. The lines hold the history's own nodes, so they must be
 * refilled whenever entries are deleted. A click needs no refill, as GoToHistoryEntry itself
 * deletes no entry.
 */
#include "CHistoryListModel.h"

void CHistoryListModel::Refresh(CUndoHistory* history)
{
	m_history = history;
	m_lines.clear();
	m_selectedLine = -1;
	if (history == nullptr)
		return;
	uint64_t total = 0;
	for (CUndoHistory::Node* node = history->GetEntries().GetHead(); node != nullptr; node = node->next)
	{
		const CHistoryEntry* entry = CUndoHistory::EntryOf(node);
		CHistoryLine& line = m_lines.emplace_back();
		line.name.Copy(entry->GetName());
		line.node = node;
		line.imageIndex = ImageIndexOf(entry->GetCategory());
		line.height = line.imageIndex != NoImage ? ImageHeight : 0;
		total += entry->GetTotalSize();
		if (node == history->GetCurrentNode())
			m_selectedLine = int32_t(m_lines.size() - 1);
	}
	FormatCaption(total, m_caption);
}

bool CHistoryListModel::IsLineApplied(uint32_t line) const
{
	return m_history != nullptr && line < m_lines.size() && m_history->IsHistoryEntryBefore(m_lines[line].node);
}

bool CHistoryListModel::ClickLine(CUndoHistory* activeHistory, uint32_t line)
{
	if (activeHistory == nullptr || line >= m_lines.size())
		return false;
	m_selectedLine = int32_t(line);
	activeHistory->GoToHistoryEntry(m_lines[line].node);
	return true;
}

void CHistoryListModel::ClearHistory(CUndoHistory* activeHistory)
{
	if (activeHistory == nullptr)
		return;
	// With a host set, the start entry's add already asks for a refill; the Refresh below also
	// covers a history without a host.
	activeHistory->ResetHistory(false);
	Refresh(activeHistory);
}

int32_t CHistoryListModel::ImageIndexOf(int32_t category)
{
	return category >= 0 && category < ImageCount ? category : NoImage;
}

void CHistoryListModel::FormatCaption(uint64_t totalBytes, L_String& caption)
{
	// The unit is chosen before rounding, so 1048575 bytes still count as Kb and print as 1024.00.
	if (totalBytes < 1024)
		caption.Format("History (%d)", int(totalBytes));
	else if (totalBytes < 1048576)
		caption.Format("History (%.2f Kb)", double(totalBytes) / 1024.0);
	else
		caption.Format("History (%.2f Mb)", double(totalBytes) / 1048576.0);
}
