// The frame's splitter between the tool panel and the 3D view: a double click on it fits the
// panel's column to the panel (its layout and every control, and its scroll bar when shown).
// Dragging the bar works as the toolkit's splitter does.
#pragma once

#include <wx/splitter.h>

class CFixedSplitterWnd : public wxSplitterWindow
{
public:
	CFixedSplitterWnd(wxWindow* parent, wxWindowID id, long style = wxSP_LIVE_UPDATE | wxSP_3DSASH)
		: wxSplitterWindow(parent, id, wxDefaultPosition, wxDefaultSize, style)
	{
	}

	// The panel's column fitted as a double click fits it.
	void FitFirstColumn();

protected:
	void OnDoubleClickSash(int x, int y) override;
};
