// What the History window shows: one line per history entry (its name and image, and the
// node it leads back to), the current entry's line selected, and a caption with the memory
// the history holds. The window draws the lines and forwards clicks and "Clear History";
// tests drive the model without a window.
#pragma once

#include "CUndoHistory.h"
#include "L_String.h"

#include <cstdint>
#include <vector>

struct CHistoryLine
{
	L_String name;
	CUndoHistory::Node* node = nullptr; // the entry the line leads back to
	int32_t imageIndex = -1; // in the window's image strip; NoImage for none
	uint32_t height = 0; // ImageHeight with an image; 0 keeps the list's own height
};

class CHistoryListModel
{
public:
	static constexpr int32_t NoImage = -1;
	static constexpr int32_t ImageCount = 12; // categories 0 to 11 have an image
	static constexpr uint32_t ImageHeight = 30;

	// Refilling. Remembers the history; null empties the lines and keeps the caption.
	void Refresh(CUndoHistory* history);

	// Lines.
	uint32_t GetLineCount() const { return uint32_t(m_lines.size()); }
	const CHistoryLine& GetLine(uint32_t line) const { return m_lines[line]; }
	int32_t GetSelectedLine() const { return m_selectedLine; } // -1 for none
	// True for the lines up to the current entry, drawn normally; the lines that could be
	// redone are drawn greyed.
	bool IsLineApplied(uint32_t line) const;
	const L_String& GetCaption() const { return m_caption; }
	CUndoHistory* GetHistory() const { return m_history; }

	// The designer's actions, on the active document's history (null: there is none, and
	// nothing happens). A click selects the line and goes to its entry; false when the line
	// does not exist. Clear History leaves only the start entry and refills the lines.
	bool ClickLine(CUndoHistory* activeHistory, uint32_t line);
	void ClearHistory(CUndoHistory* activeHistory);

	// The pieces, for the window and for tests.
	static int32_t ImageIndexOf(int32_t category);
	// "History (%d)" in bytes below 1 Kb, then Kb and Mb with two decimals, whatever the
	// process locale.
	static void FormatCaption(uint64_t totalBytes, L_String& caption);

private:
	CUndoHistory* m_history = nullptr;
	std::vector<CHistoryLine> m_lines;
	int32_t m_selectedLine = -1;
	L_String m_caption{"History"};
};
