// The frame's status bar. Under a window manager the frame is laid out at a pixel or two while it
// waits for its place, and the view already writes its panes then: the fixed panes leave the
// stretching one a negative width, and asking the toolkit to redraw that rectangle makes it
// complain. A pane with no room is not redrawn; its text shows once the bar has its size.
#pragma once

#include <wx/statusbr.h>

class CStatusBar : public wxStatusBar
{
public:
	// The space the bar leaves between a pane's inner edges and its text, on either side (the
	// toolkit cuts a text short, with an ellipsis, where it would come nearer).
	static constexpr int TextMargin = 5;

	using wxStatusBar::wxStatusBar;

	// The width of a pane that shows the text whole, in the bar's font.
	int PaneWidthFor(const wxString& text) const;

protected:
	void DoUpdateStatusText(int pane) override;
};
