// How the History list (CImageListBox) draws one line of the document's history: entries up to
// the current one normally (the current one highlighted), the entries that could be redone grey
// on the face colour with their images half blended, the permanent first entry without image.
#pragma once

#include <cstdint>

class CHistoryListModel;

// The window system's colours a line is drawn in.
enum class LineColor
{
	Highlight,
	ButtonHighlight,
	ButtonFace,
	GrayText,
	HighlightText,
	ButtonText,
	Black,
};

struct HistoryLineLook
{
	bool applied = false; // the current entry or one before it
	bool current = false;
	int32_t image = -1; // none below 0
	bool blendImage = false;
	LineColor fill = LineColor::ButtonFace;
	LineColor frame = LineColor::Black;
	LineColor text = LineColor::ButtonText;
};

// False when the line draws nothing: no such line, or no history shown.
bool LookOfHistoryLine(const CHistoryListModel& lines, int32_t line, HistoryLineLook& look);
