// What the editor's trees do with keys before the toolkit sees them. The toolkit's tree acts on
// its current item, and in a tree that hides its root that item is the hidden root whenever no
// shown item is current (the tree makes the root current as it is filled, and again when the
// current item goes). "-", "*" or Left there collapse the root, which the toolkit refuses with
// an assertion whose box ends the program. So while no shown item is current the guarded tree
// takes the keys that act on an item itself: Home, Up and Down make the first shown item
// current, End the last one, and the rest (expand, collapse, page moves, activate) do nothing.
#pragma once

class wxTreeCtrl;

void GuardHiddenRootKeys(wxTreeCtrl& tree);
