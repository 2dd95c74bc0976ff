// The frame's splitter between the tool panel and the 3D view: a double click on it fits the
// panel's column to the panel (its layout and every control, and its scroll bar when shown).
// Dragging the bar works as the toolkit's splitter does. The column keeps the width last given
// to it (by the program, a drag or a double click) whenever the splitter has room for it: a
// layout in passing at a smaller size, as when a window manager maps the frame, does not leave
// the column squeezed.
#pragma once

#include <wx/splitter.h>

class CFixedSplitterWnd : public wxSplitterWindow
{
public:
	CFixedSplitterWnd(wxWindow* parent, wxWindowID id, long style = wxSP_LIVE_UPDATE | wxSP_3DSASH)
		: wxSplitterWindow(parent, id, wxDefaultPosition, wxDefaultSize, style)
	{
		Bind(wxEVT_SIZE, &CFixedSplitterWnd::OnSize, this);
	}

	// The first pane's column at this width, now or as soon as the splitter has room for it.
	void SetColumnWidth(int width);
	// The panel's column fitted as a double click fits it.
	void FitFirstColumn();

protected:
	void OnDoubleClickSash(int x, int y) override;
	bool OnSashPositionChange(int position) override;

private:
	void OnSize(wxSizeEvent& event);
	bool HasRoomForColumn() const;

	int m_column = 0; // the column's width; 0: none given yet
};
