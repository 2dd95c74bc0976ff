// A toolkit tree as the tree models see it. A multi-selection tree keeps its caret here and
// shows it as the toolkit's focused item, whose own rules would select it; a single-selection
// tree's caret is the toolkit's selection.
#pragma once

#include "TreeAccess.h"

#include <wx/treectrl.h>

inline TreeItem ItemOf(const wxTreeItemId& id)
{
	return id.GetID();
}
inline wxTreeItemId IdOf(TreeItem item)
{
	return wxTreeItemId(item);
}

class WxTreeAccess final : public TreeAccess
{
public:
	WxTreeAccess(wxTreeCtrl& tree, bool multiSelect) : m_tree(tree), m_multiSelect(multiSelect) {}

	// The item a press at point lands on, and where: its label, icon or state icon (onItem),
	// its expand button (onButton); null for no item.
	TreeItem HitTest(const wxPoint& point, bool& onItem, bool& onButton) const;
	// The toolkit's own selection changes while the caret is shown; the control ignores them.
	bool IsMirroring() const { return m_mirroring; }
	// Forgets the caret when its item goes.
	void ItemDeleted(TreeItem item);

	// TreeAccess.
	TreeItem GetFirstRoot() const override;
	TreeItem GetParent(TreeItem item) const override;
	TreeItem GetFirstChild(TreeItem item) const override;
	TreeItem GetNextSibling(TreeItem item) const override;
	bool IsExpanded(TreeItem item) const override;
	void Expand(TreeItem item) override;
	void GetImages(TreeItem item, int32_t& image, int32_t& selectedImage) const override;
	bool IsSelected(TreeItem item) const override;
	void SetSelected(TreeItem item, bool selected) override;
	TreeItem GetCaret() const override;
	bool SetCaret(TreeItem item) override;
	TreeItem InsertCopyAsFirstChild(TreeItem parent, TreeItem source) override;
	void DeleteItem(TreeItem item) override;
	TreeRect GetItemRect(TreeItem item, bool textOnly) const override;
	TreeRect GetClientRect() const override;
	TreePoint GetScrollOffset() const override;
	void ScrollLine(int32_t columns, int32_t rows) override;

private:
	void ShowCaret();

	wxTreeCtrl& m_tree;
	bool m_multiSelect;
	bool m_mirroring = false;
	TreeItem m_caret = nullptr;
};
