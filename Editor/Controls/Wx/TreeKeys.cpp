#include "TreeKeys.h"

#include <wx/treectrl.h>

namespace
{
enum class KeyTarget
{
	Toolkit, // a key that acts on no item (a letter, Tab, Escape)
	First,
	Last,
	Nothing
};

KeyTarget TargetOf(int key)
{
	switch (key)
	{
	case WXK_HOME:
	case WXK_NUMPAD_HOME:
	case WXK_DOWN:
	case WXK_NUMPAD_DOWN:
	case WXK_UP:
	case WXK_NUMPAD_UP:
		return KeyTarget::First;
	case WXK_END:
	case WXK_NUMPAD_END:
		return KeyTarget::Last;
	case '+':
	case '-':
	case '*':
	case ' ':
	case WXK_ADD:
	case WXK_SUBTRACT:
	case WXK_MULTIPLY:
	case WXK_NUMPAD_ADD:
	case WXK_NUMPAD_SUBTRACT:
	case WXK_NUMPAD_MULTIPLY:
	case WXK_LEFT:
	case WXK_NUMPAD_LEFT:
	case WXK_RIGHT:
	case WXK_NUMPAD_RIGHT:
	case WXK_PAGEDOWN:
	case WXK_NUMPAD_PAGEDOWN:
	case WXK_PAGEUP:
	case WXK_NUMPAD_PAGEUP:
	case WXK_RETURN:
	case WXK_NUMPAD_ENTER:
	case WXK_NUMPAD_SPACE:
		return KeyTarget::Nothing;
	default:
		return KeyTarget::Toolkit;
	}
}

// The last item shown: the last top item, then the last child of each expanded one.
wxTreeItemId LastShown(const wxTreeCtrl& tree, wxTreeItemId item)
{
	while (item.IsOk() && tree.IsExpanded(item) && tree.GetChildrenCount(item, false) > 0)
		item = tree.GetLastChild(item);
	return item;
}
}

void GuardHiddenRootKeys(wxTreeCtrl& tree)
{
	// The toolkit's navigation runs on the character of a key; a tree that takes the key-down
	// itself (the multi-selection tree's arrows) sends none.
	tree.Bind(wxEVT_CHAR, [&tree](wxKeyEvent& event)
		{
			const wxTreeItemId root = tree.GetRootItem();
			const wxTreeItemId current = tree.GetFocusedItem();
			const KeyTarget target = TargetOf(event.GetKeyCode());
			if (!tree.HasFlag(wxTR_HIDE_ROOT) || !root.IsOk() || (current.IsOk() && current != root) || target == KeyTarget::Toolkit)
			{
				event.Skip();
				return;
			}
			wxTreeItemIdValue cookie;
			const wxTreeItemId first = tree.GetFirstChild(root, cookie);
			const wxTreeItemId chosen = target == KeyTarget::First ? first : target == KeyTarget::Last ? LastShown(tree, tree.GetLastChild(root)) : wxTreeItemId();
			if (!chosen.IsOk())
				return;
			tree.SelectItem(chosen);
			tree.EnsureVisible(chosen); });
}
