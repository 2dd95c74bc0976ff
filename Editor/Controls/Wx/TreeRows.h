// Rows a tree was given show at once. The toolkit's own tree lays its rows out, sizes its
// scroll range and repaints itself only at its next idle pass, and the editor's timers may leave
// it none for as long as a heavy world keeps every tick busy: a row that a command added would
// stay unseen until the panel was made again.
#pragma once

class wxTreeCtrl;

// Does now what the tree would leave to its idle pass after rows came, went or were expanded.
void ShowTreeRowsNow(wxTreeCtrl& tree);
// Whether the tree still leaves laying out and repainting its rows to that pass.
bool TreeRowsPending(const wxTreeCtrl& tree);
// The width the tree needs to show its top rows (the root, or the root's children when it is
// hidden) whole with no sideways bar, its rows laid out first.
int TopRowsWholeWidth(wxTreeCtrl& tree);
