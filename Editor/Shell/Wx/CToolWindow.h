// A modeless tool window (Brushes, History, the minimap, the preview) that stays as it was last
// asked to be. GTK tells a window it is mapped some time after it was shown; a window hidden again
// before that notice arrives (two quick Ctrl+Bs, the close box on a loaded machine) would
// otherwise be counted shown while nothing is on screen, and the next Show would do nothing.
#pragma once

#include "FramePlacement.h"

#include <wx/dialog.h>

#include <functional>
#include <optional>

class CToolWindow : public wxDialog
{
public:
	CToolWindow(wxWindow* owner, const wxString& caption, long style);
	~CToolWindow() override;

	bool Show(bool show = true) override;

	// Where the window stands until the designer puts it somewhere: a place worked out from what
	// it serves (the view, the frame), or none while that has no size on the screen yet. The
	// window moves there now and again at every MoveToOpening, so that it follows the frame
	// wherever the window manager puts it (some time after the frame is shown, and not where
	// the frame was asked to be) and wherever the designer moves the frame. Once the designer has
	// moved the window itself, it stays where it was put: `ToolWindowOpening` tells the
	// designer's move from the window system's late reports, and it learns that the window is on
	// the screen from the window system's own map notice. The toolkit's show event does not wait
	// for that notice on a first show, and the window manager's placement comes between the two.
	void OpenAt(std::function<std::optional<wxPoint>()> place);
	void MoveToOpening();

private:
	void OnShow(wxShowEvent& event);
	void OnMove(wxMoveEvent& event);
	void WatchMapNotices();

	bool m_wanted = false;
	std::function<std::optional<wxPoint>()> m_opening;
	ToolWindowOpening m_follow;
	// The toolkit's handlers of the window system's map and unmap notices; none where the
	// toolkit offers no such notices, and the show event stands for them.
	unsigned long m_mapNoticeHandlers[2] = {};
};
