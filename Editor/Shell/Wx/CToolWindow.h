// A modeless tool window (Brushes, History, the minimap, the preview) that stays as it was last
// asked to be. GTK tells a window it is mapped some time after it was shown; a window hidden again
// before that notice arrives (two quick Ctrl+Bs, the close box on a loaded machine) would
// otherwise be counted shown while nothing is on screen, and the next Show would do nothing.
#pragma once

#include <wx/dialog.h>

class CToolWindow : public wxDialog
{
public:
	CToolWindow(wxWindow* owner, const wxString& caption, long style);

	bool Show(bool show = true) override;

private:
	void OnShow(wxShowEvent& event);

	bool m_wanted = false;
};
