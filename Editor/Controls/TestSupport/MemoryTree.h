// A tree held in memory that answers TreeAccess as the window's tree does: items in rows of a
// fixed height, indented by depth, labels as wide as their text, a client area that scrolls by
// rows. Tests and benchmarks build it, drive the tree models over it and read it back.
#pragma once

#include "TreeAccess.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class MemoryTree final : public TreeAccess
{
public:
	static constexpr int32_t RowHeight = 16;
	static constexpr int32_t Indent = 20;
	static constexpr int32_t CharWidth = 7;

	MemoryTree();
	~MemoryTree() override;

	// Building. Items start expanded.
	TreeItem Add(TreeItem parent, const std::string& text, int32_t image = 0, int32_t selectedImage = 0, int32_t data = 0);
	void Collapse(TreeItem item);
	void SetClientSize(int32_t width, int32_t height);

	// Reading.
	TreeItem Find(const std::string& text) const; // the first item shown with that text
	const std::string& TextOf(TreeItem item) const;
	int32_t DataOf(TreeItem item) const;
	uint32_t GetChildCount(TreeItem item) const;
	std::vector<std::string> SelectedTexts() const; // in shown order
	// The middle of an item's label, in client pixels.
	TreePoint LabelPoint(TreeItem item) const;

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
	TreeItem GetCaret() const override { return m_caret; }
	bool SetCaret(TreeItem item) override;
	TreeItem InsertCopyAsFirstChild(TreeItem parent, TreeItem source) override;
	void DeleteItem(TreeItem item) override;
	TreeRect GetItemRect(TreeItem item, bool textOnly) const override;
	TreeRect GetClientRect() const override;
	TreePoint GetScrollOffset() const override { return {0, m_scrollRows * RowHeight}; }
	void ScrollLine(int32_t columns, int32_t rows) override;

private:
	struct Node;
	using Siblings = std::vector<std::unique_ptr<Node>>;
	Node* NodeOf(TreeItem item) const { return static_cast<Node*>(item); }
	static void Renumber(Siblings& siblings);
	void Insert(Node* parent, std::unique_ptr<Node> node, bool first);
	void MarkRowsStale() { m_rowsStale = true; }
	void RefreshRows() const;
	int32_t ShownRowCount() const;

	Siblings m_roots;
	TreeItem m_caret = nullptr;
	int32_t m_clientWidth = 200;
	int32_t m_clientHeight = 400;
	int32_t m_scrollRows = 0;
	mutable bool m_rowsStale = true;
	mutable std::unordered_map<const Node*, int32_t> m_rows; // shown items only
};
