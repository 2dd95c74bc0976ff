#include "TreeRows.h"

#include <wx/treectrl.h>

#include <algorithm>

namespace
{
#ifdef wxHAS_GENERIC_TREECTRL
// The generic tree keeps its pending layout to itself; a class derived from it may name the
// member and the routine, and so reach them on any tree.
struct GenericTreeLayout : wxGenericTreeCtrl
{
	static bool Pending(const wxGenericTreeCtrl& tree) { return tree.*(&GenericTreeLayout::m_dirty); }
	static void Run(wxGenericTreeCtrl& tree) { (tree.*(&GenericTreeLayout::DoDirtyProcessing))(); }
};
#endif
}

void ShowTreeRowsNow(wxTreeCtrl& tree)
{
#ifdef wxHAS_GENERIC_TREECTRL
	if (GenericTreeLayout::Pending(tree))
		GenericTreeLayout::Run(tree);
#else
	tree.Refresh();
#endif
}

bool TreeRowsPending(const wxTreeCtrl& tree)
{
#ifdef wxHAS_GENERIC_TREECTRL
	return GenericTreeLayout::Pending(tree);
#else
	return false;
#endif
}

std::vector<bool> ExpandedChildrenOfRoot(const wxTreeCtrl& tree)
{
	std::vector<bool> expanded;
	const wxTreeItemId root = tree.GetRootItem();
	if (!root.IsOk())
		return expanded;
	wxTreeItemIdValue cookie;
	for (wxTreeItemId item = tree.GetFirstChild(root, cookie); item.IsOk(); item = tree.GetNextChild(root, cookie))
		expanded.push_back(tree.IsExpanded(item));
	return expanded;
}

int TopRowsWholeWidth(wxTreeCtrl& tree)
{
	ShowTreeRowsNow(tree);
	const wxTreeItemId root = tree.GetRootItem();
	if (!root.IsOk())
		return 0;
	int right = 0;
	const auto measure = [&](const wxTreeItemId& item)
	{
		wxRect text;
		if (tree.GetBoundingRect(item, text, true))
			right = std::max(right, text.GetRight() + 1);
	};
	if (tree.HasFlag(wxTR_HIDE_ROOT))
	{
		wxTreeItemIdValue cookie;
		for (wxTreeItemId item = tree.GetFirstChild(root, cookie); item.IsOk(); item = tree.GetNextChild(root, cookie))
			measure(item);
	}
	else
		measure(root);
	if (right == 0)
		return 0;
#ifdef wxHAS_GENERIC_TREECTRL
	// Measured from the tree's left edge, however far it was scrolled; the generic tree's
	// sideways range reaches up to 12 pixels past its widest row.
	right = tree.CalcUnscrolledPosition(wxPoint(right, 0)).x + 12;
#endif
	return right + tree.GetWindowBorderSize().x;
}
