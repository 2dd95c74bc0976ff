/*
 * Fills in the look of one History line from its place in the document's history. The line is
 * checked first, and a line that fails leaves the caller's look untouched; after that the colours
 * follow from two facts, whether the line is applied and whether it is current.
 */
#include "HistoryLineLook.h"

#include "CHistoryListModel.h"

bool LookOfHistoryLine(const CHistoryListModel& lines, int32_t line, HistoryLineLook& look)
{
	const CUndoHistory* history = lines.GetHistory();
	if (line < 0 || uint32_t(line) >= lines.GetLineCount() || history == nullptr)
		return false;
	const CHistoryLine& shown = lines.GetLine(uint32_t(line));
	// A line may exist without an entry behind it, and that draws nothing either.
	if (shown.node == nullptr || CUndoHistory::EntryOf(shown.node) == nullptr)
		return false;
	look = HistoryLineLook();
	look.applied = lines.IsLineApplied(uint32_t(line));
	look.current = shown.node == history->GetCurrentNode();
	look.image = shown.imageIndex;
	look.blendImage = !look.applied;
	if (look.applied)
		look.fill = look.current ? LineColor::Highlight : LineColor::ButtonHighlight;
	else
		look.fill = LineColor::ButtonFace;
	look.frame = look.current ? LineColor::ButtonHighlight : LineColor::Black;
	if (!look.applied)
		look.text = LineColor::GrayText;
	else
		look.text = look.current ? LineColor::HighlightText : LineColor::ButtonText;
	return true;
}
