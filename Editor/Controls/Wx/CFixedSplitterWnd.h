// The frame's splitter between the tool panel and the 3D view: a double click on it fits the
// panel's column to the panel's form (its layout and every control, and the column's vertical
// scroll bar when the form is taller than the column).
// Dragging the bar works as the toolkit's splitter does. The column has the width last given to
// it (by the program, a drag or a double click) at every layout of the panes that has room for
// it, and as much of it as there is room for otherwise: a layout at a smaller size (a window
// manager mapping the frame, a frame made narrow for a moment) never leaves it squeezed, and no
// call waits for idle time to give it back (a busy or loaded program may have none).
// The frame sizes the column once, at start, for the widest of the tools' forms (WidenColumnTo),
// so that no panel needs a sideways bar at the frame's size and no change of tool moves the view:
// a panel never widens or narrows it. A form that grows wider later (a level opened with a
// longer row) scrolls sideways in the column. The designer's width, by a drag or a double click,
// always wins.
#pragma once

#include <wx/splitter.h>

class CFixedSplitterWnd : public wxSplitterWindow
{
public:
	CFixedSplitterWnd(wxWindow* parent, wxWindowID id, long style = wxSP_LIVE_UPDATE | wxSP_3DSASH)
		: wxSplitterWindow(parent, id, wxDefaultPosition, wxDefaultSize, style)
	{
	}

	// The first pane's column at this width, now and at every later layout.
	void SetColumnWidth(int width);
	int GetColumnWidth() const { return m_column; }
	// The panel's column fitted as a double click fits it.
	void FitFirstColumn();
	// The column made at least that wide, unless the designer has sized it (a drag or a double
	// click): then the designer's width stays, and a wider form scrolls.
	void WidenColumnTo(int width);

	void SizeWindows() override;

protected:
	void OnDoubleClickSash(int x, int y) override;
	bool OnSashPositionChange(int position) override;

private:
	int m_column = 0; // the column's width; 0: none given yet
	bool m_sizedByDesigner = false;
};
