#include "TreeRows.h"

#include <wx/treectrl.h>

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
