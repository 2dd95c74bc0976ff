#include "CStatusBar.h"

void CStatusBar::DoUpdateStatusText(int pane)
{
	wxRect rect;
	if (GetFieldRect(pane, rect) && rect.width > 0 && rect.height > 0)
		wxStatusBar::DoUpdateStatusText(pane);
}
