/*
 * Hit-tests the press and selects the item found, leaving the selection alone on expand buttons,
 * indents and blank space.
 */
#include "TreeClicks.h"

#include <wx/treectrl.h>

void SelectItemUnderPress(wxTreeCtrl& tree, const wxPoint& point)
{
	int flags = 0;
	const wxTreeItemId hit = tree.HitTest(point, flags);
	if (hit.IsOk() && (flags & (wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMSTATEICON)) != 0)
		tree.SelectItem(hit);
}
