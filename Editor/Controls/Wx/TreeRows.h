// Rows a tree was given show at once. The toolkit's own tree lays its rows out, sizes its
// scroll range and repaints itself only at its next idle pass, and the editor's timers may leave
// it none for as long as a heavy world keeps every tick busy: a row that a command added would
// stay unseen until the panel was made again.
#pragma once

#include <vector>

class wxTreeCtrl;

// Does now what the tree would leave to its idle pass after rows came, went or were expanded.
void ShowTreeRowsNow(wxTreeCtrl& tree);
// Whether the tree still leaves laying out and repainting its rows to that pass.
bool TreeRowsPending(const wxTreeCtrl& tree);
// Which of the root's children stand expanded, in their order. A panel that refills its tree
// from its model expands them again, so that a refill (one that a click on the tree itself set
// off, say) never folds away the rows the designer opened, nor moves the row under the pointer.
std::vector<bool> ExpandedChildrenOfRoot(const wxTreeCtrl& tree);
// The width the tree needs to show its top rows (the root, or the root's children when it is
// hidden) whole with no sideways bar, its rows laid out first.
int TopRowsWholeWidth(wxTreeCtrl& tree);
