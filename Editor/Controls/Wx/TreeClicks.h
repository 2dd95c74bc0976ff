// What the editor's trees do with a press before the toolkit sees it: the item under the press
// becomes the selected one when the press is on its label, icon or state icon.
#pragma once

class wxTreeCtrl;
class wxPoint;

void SelectItemUnderPress(wxTreeCtrl& tree, const wxPoint& point);
