// A modeless tool window (Brushes, History, the minimap, the preview) that stays as it was last
// asked to be. GTK tells a window it is mapped some time after it was shown; a window hidden again
// before that notice arrives (two quick Ctrl+Bs, the close box on a loaded machine) would
// otherwise be counted shown while nothing is on screen, and the next Show would do nothing.
#pragma once

#include <wx/dialog.h>

#include <deque>
#include <functional>
#include <optional>

class CToolWindow : public wxDialog
{
public:
	CToolWindow(wxWindow* owner, const wxString& caption, long style);

	bool Show(bool show = true) override;

	// Where the window stands until the designer puts it somewhere: a place worked out from what
	// it serves (the view, the frame), or none while that has no size on the screen yet. The
	// window moves there now and again at every MoveToOpening, so that it follows the frame
	// wherever the window manager puts it (some time after the frame is shown, and not where
	// the frame was asked to be) and wherever the designer moves the frame. Once the designer has
	// moved the window itself, it stays where it was put.
	void OpenAt(std::function<std::optional<wxPoint>()> place);
	void MoveToOpening();

private:
	void OnShow(wxShowEvent& event);
	void OnMove(wxMoveEvent& event);

	bool m_wanted = false;
	// On the screen: the toolkit said it is mapped, and it was not hidden since.
	bool m_mapped = false;
	std::function<std::optional<wxPoint>()> m_opening;
	// The places the window was sent to whose arrival the window system has not reported yet:
	// once it is on the screen, a move to any other place is the designer's.
	std::deque<wxPoint> m_sentTo;
	bool m_sent = false;
};
