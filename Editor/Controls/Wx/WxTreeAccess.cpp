/*
 * Answers the tree models' queries and edits by turning their item handles into toolkit ids and
 * back, with null standing for no item. In a multi-selection tree m_caret is the caret of record,
 * and ShowCaret pulls the toolkit's focus to it through selection calls. Those calls run with
 * m_mirroring set, so that the control can tell them from the user's changes. Deleting an item
 * first drops a caret that would go with it.
 */
#include "WxTreeAccess.h"

#include <algorithm>

TreeItem WxTreeAccess::HitTest(const wxPoint& point, bool& onItem, bool& onButton) const
{
	int flags = 0;
	const wxTreeItemId hit = m_tree.HitTest(point, flags);
	// A press beside the label or on the indent can still name an item while both flags stay
	// false.
	onItem = hit.IsOk() && (flags & (wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMSTATEICON)) != 0;
	onButton = hit.IsOk() && (flags & wxTREE_HITTEST_ONITEMBUTTON) != 0;
	return hit.IsOk() ? ItemOf(hit) : nullptr;
}

void WxTreeAccess::ItemDeleted(TreeItem item)
{
	// Deleting an item takes its whole subtree along, so a caret anywhere below it is dropped too.
	if (m_caret != nullptr && (m_caret == item || IsDescendant(m_caret, item)))
		m_caret = nullptr;
}

TreeItem WxTreeAccess::GetFirstRoot() const
{
	const wxTreeItemId root = m_tree.GetRootItem();
	if (!root.IsOk())
		return nullptr;
	if (!m_tree.HasFlag(wxTR_HIDE_ROOT))
		return ItemOf(root);
	// A hidden root is not handed out: its first child counts as the first root, and the other top
	// items follow as that child's siblings.
	wxTreeItemIdValue cookie;
	const wxTreeItemId first = m_tree.GetFirstChild(root, cookie);
	return first.IsOk() ? ItemOf(first) : nullptr;
}

TreeItem WxTreeAccess::GetParent(TreeItem item) const
{
	if (item == nullptr)
		return nullptr;
	const wxTreeItemId parent = m_tree.GetItemParent(IdOf(item));
	// Under a hidden root the top items have no parent.
	if (!parent.IsOk() || (parent == m_tree.GetRootItem() && m_tree.HasFlag(wxTR_HIDE_ROOT)))
		return nullptr;
	return ItemOf(parent);
}

TreeItem WxTreeAccess::GetFirstChild(TreeItem item) const
{
	if (item == nullptr)
		return nullptr;
	wxTreeItemIdValue cookie;
	const wxTreeItemId child = m_tree.GetFirstChild(IdOf(item), cookie);
	return child.IsOk() ? ItemOf(child) : nullptr;
}

TreeItem WxTreeAccess::GetNextSibling(TreeItem item) const
{
	if (item == nullptr)
		return nullptr;
	const wxTreeItemId next = m_tree.GetNextSibling(IdOf(item));
	return next.IsOk() ? ItemOf(next) : nullptr;
}

bool WxTreeAccess::IsExpanded(TreeItem item) const
{
	return item != nullptr && m_tree.IsExpanded(IdOf(item));
}

void WxTreeAccess::Expand(TreeItem item)
{
	if (item != nullptr)
		m_tree.Expand(IdOf(item));
}

void WxTreeAccess::GetImages(TreeItem item, int32_t& image, int32_t& selectedImage) const
{
	image = m_tree.GetItemImage(IdOf(item), wxTreeItemIcon_Normal);
	selectedImage = m_tree.GetItemImage(IdOf(item), wxTreeItemIcon_Selected);
}

bool WxTreeAccess::IsSelected(TreeItem item) const
{
	return item != nullptr && m_tree.IsSelected(IdOf(item));
}

void WxTreeAccess::SetSelected(TreeItem item, bool selected)
{
	if (item == nullptr || m_tree.IsSelected(IdOf(item)) == selected)
		return;
	// The toolkit can report the change from inside SelectItem, so the flag has to be up before
	// the call and down right after it.
	m_mirroring = true;
	m_tree.SelectItem(IdOf(item), selected);
	m_mirroring = false;
	// The toolkit moved its focus to an item it selected: it goes back to the caret.
	if (m_multiSelect && selected && item != m_caret)
		ShowCaret();
}

TreeItem WxTreeAccess::GetCaret() const
{
	if (m_multiSelect)
		return m_caret;
	const wxTreeItemId focused = m_tree.GetFocusedItem();
	return focused.IsOk() ? ItemOf(focused) : nullptr;
}

bool WxTreeAccess::SetCaret(TreeItem item)
{
	if (!m_multiSelect)
	{
		// Here the selection itself moves, without m_mirroring, so the control sees an ordinary
		// change. A null item leaves the selection as it was.
		if (item != nullptr)
			m_tree.SelectItem(IdOf(item));
		return true;
	}
	m_caret = item;
	ShowCaret();
	return true;
}

void WxTreeAccess::ShowCaret()
{
	// The toolkit focuses the item it selects: a selected caret is selected again, an
	// unselected one selected and released.
	if (m_caret == nullptr || m_tree.GetFocusedItem() == IdOf(m_caret))
		return;
	const wxTreeItemId caret = IdOf(m_caret);
	// Read before the two calls below, because the first flips this state and the second has to
	// restore it.
	const bool selected = m_tree.IsSelected(caret);
	m_mirroring = true;
	m_tree.SelectItem(caret, !selected);
	m_tree.SelectItem(caret, selected);
	m_mirroring = false;
}

// Copies the one item only, with its text and its normal and selected images. Its children stay
// under the source, which remains in the tree without its data until it is deleted separately.
TreeItem WxTreeAccess::InsertCopyAsFirstChild(TreeItem parent, TreeItem source)
{
	const wxTreeItemId from = IdOf(source);
	// The data goes with the item; the old item must not delete it.
	wxTreeItemData* data = m_tree.GetItemData(from);
	m_tree.SetItemData(from, nullptr);
	const wxTreeItemId copy = m_tree.PrependItem(IdOf(parent), m_tree.GetItemText(from), m_tree.GetItemImage(from, wxTreeItemIcon_Normal),
		m_tree.GetItemImage(from, wxTreeItemIcon_Selected), data);
	return copy.IsOk() ? ItemOf(copy) : nullptr;
}

void WxTreeAccess::DeleteItem(TreeItem item)
{
	// Must come before the toolkit's delete, while the caret's place in the tree can still be
	// checked.
	ItemDeleted(item);
	m_tree.Delete(IdOf(item));
}

TreeRect WxTreeAccess::GetItemRect(TreeItem item, bool textOnly) const
{
	wxRect rect;
	if (item == nullptr || !m_tree.GetBoundingRect(IdOf(item), rect, textOnly))
		return {};
	// A whole-row rectangle starts at the left edge and spans at least the client width: a row 60
	// wide in a 300-pixel client area gives 0 to 300.
	if (!textOnly)
	{
		rect.x = 0;
		rect.width = std::max(rect.width, m_tree.GetClientSize().x);
	}
	return {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

TreeRect WxTreeAccess::GetClientRect() const
{
	const wxSize size = m_tree.GetClientSize();
	return {0, 0, size.x, size.y};
}

TreePoint WxTreeAccess::GetScrollOffset() const
{
	int x = 0, y = 0, unitX = 1, unitY = 1;
	// The view start is counted in scroll units, so a start of 3 at 10 pixels a unit gives 30. A
	// unit of 0, as in a direction that doesn't scroll, counts as 1.
	m_tree.GetViewStart(&x, &y);
	m_tree.GetScrollPixelsPerUnit(&unitX, &unitY);
	return {x * std::max(unitX, 1), y * std::max(unitY, 1)};
}

void WxTreeAccess::ScrollLine(int32_t columns, int32_t rows)
{
	// One item row up or down, one unit across.
	int x = 0, y = 0, unitX = 1, unitY = 1;
	m_tree.GetViewStart(&x, &y);
	m_tree.GetScrollPixelsPerUnit(&unitX, &unitY);
	// A row 20 pixels high with 10-pixel units takes 2 units, so one row up from 6 scrolls to 4.
	// The count stays at 1 when no row can be measured or the row is lower than a unit, so that a
	// step still moves the view.
	int rowUnits = 1;
	wxRect row;
	if (const TreeItem first = GetFirstRoot(); first != nullptr && m_tree.GetBoundingRect(IdOf(first), row) && unitY > 0)
		rowUnits = std::max(1, row.height / unitY);
	m_tree.Scroll(std::max(0, x + columns), std::max(0, y + rows * rowUnits));
}
