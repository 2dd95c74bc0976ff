#include "CStatusBar.h"

void CStatusBar::DoUpdateStatusText(int pane)
{
	wxRect rect;
	if (GetFieldRect(pane, rect) && rect.width > 0 && rect.height > 0)
		wxStatusBar::DoUpdateStatusText(pane);
}

int CStatusBar::PaneWidthFor(const wxString& text) const
{
	// The pane's width holds its borders too.
	return GetTextExtent(text).x + 2 * (TextMargin + GetBorderX());
}
