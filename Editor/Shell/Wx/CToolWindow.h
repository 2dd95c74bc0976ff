// A modeless tool window (Brushes, History, the minimap, the preview) that stays as it was last
// asked to be. GTK tells a window it is mapped some time after it was shown; a window hidden again
// before that notice arrives (two quick Ctrl+Bs, the close box on a loaded machine) would
// otherwise be counted shown while nothing is on screen, and the next Show would do nothing.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <optional>

class CToolWindow : public wxDialog
{
public:
	CToolWindow(wxWindow* owner, const wxString& caption, long style);

	bool Show(bool show = true) override;

	// Where the window opens: a place worked out from what it serves (the view, the frame), or
	// none while that has no size on the screen yet (under a window manager the frame gets its
	// size some time after it is shown). The window moves there now, or at the first
	// MoveToOpening that finds the place.
	void OpenAt(std::function<std::optional<wxPoint>()> place);
	void MoveToOpening();

private:
	void OnShow(wxShowEvent& event);

	bool m_wanted = false;
	std::function<std::optional<wxPoint>()> m_opening;
};
