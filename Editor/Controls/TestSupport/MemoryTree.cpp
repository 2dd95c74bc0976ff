/*
 * Keeps a tree in memory and lays it out in rows of fixed height and characters of fixed width, so
 * that item rectangles can be computed without a window. Each node is owned by its parent's child
 * list, or by the root list, and a TreeItem is a plain pointer to it, valid until the node or a
 * branch holding it is deleted. Changes to the structure or to what is expanded mark the row
 * numbers stale; the next geometry query rebuilds them.
 */
#include "MemoryTree.h"

#include <algorithm>

struct MemoryTree::Node
{
	std::string text;
	int32_t image = 0;
	int32_t selectedImage = 0;
	int32_t data = 0;
	bool expanded = true;
	bool selected = false;
	int32_t depth = 0;
	// Must equal the node's index in its sibling list: GetNextSibling and DeleteItem use it
	// directly instead of searching.
	size_t place = 0; // among its siblings
	Node* parent = nullptr;
	Siblings children;
};

// Defined after Node because destroying the owned nodes needs the complete type.
MemoryTree::MemoryTree() = default;
MemoryTree::~MemoryTree() = default;

void MemoryTree::Renumber(Siblings& siblings)
{
	for (size_t i = 0; i < siblings.size(); ++i)
		siblings[i]->place = i;
}

void MemoryTree::Insert(Node* parent, std::unique_ptr<Node> node, bool first)
{
	node->parent = parent;
	// Worked out once from the parent, which is therefore in the tree already; roots have depth 0.
	node->depth = parent != nullptr ? parent->depth + 1 : 0;
	Siblings& siblings = parent != nullptr ? parent->children : m_roots;
	siblings.insert(first ? siblings.begin() : siblings.end(), std::move(node));
	// A node put in front shifts all its siblings, so every place is written again.
	Renumber(siblings);
	MarkRowsStale();
}

TreeItem MemoryTree::Add(TreeItem parent, const std::string& text, int32_t image, int32_t selectedImage, int32_t data)
{
	std::unique_ptr<Node> node = std::make_unique<Node>();
	node->text = text;
	node->image = image;
	node->selectedImage = selectedImage;
	node->data = data;
	// The handle is taken before the move empties the unique_ptr. It stays good when the sibling
	// list grows, since only the owning pointers move, not the node.
	Node* added = node.get();
	Insert(NodeOf(parent), std::move(node), false);
	return added;
}

void MemoryTree::Collapse(TreeItem item)
{
	NodeOf(item)->expanded = false;
	MarkRowsStale();
}

void MemoryTree::SetClientSize(int32_t width, int32_t height)
{
	m_clientWidth = width;
	m_clientHeight = height;
}

TreeItem MemoryTree::Find(const std::string& text) const
{
	// Only shown items are searched, so one under a collapsed parent is not found; of equal texts
	// the first in shown order wins.
	for (TreeItem item = GetFirstRoot(); item != nullptr; item = GetNextShown(item))
		if (NodeOf(item)->text == text)
			return item;
	return nullptr;
}

const std::string& MemoryTree::TextOf(TreeItem item) const
{
	return NodeOf(item)->text;
}

int32_t MemoryTree::DataOf(TreeItem item) const
{
	return NodeOf(item)->data;
}

uint32_t MemoryTree::GetChildCount(TreeItem item) const
{
	return uint32_t(NodeOf(item)->children.size());
}

std::vector<std::string> MemoryTree::SelectedTexts() const
{
	std::vector<std::string> texts;
	for (TreeItem item = GetFirstRoot(); item != nullptr; item = GetNextShown(item))
		if (NodeOf(item)->selected)
			texts.push_back(NodeOf(item)->text);
	return texts;
}

TreePoint MemoryTree::LabelPoint(TreeItem item) const
{
	const TreeRect rect = GetItemRect(item, true);
	return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

TreeItem MemoryTree::GetFirstRoot() const
{
	return m_roots.empty() ? nullptr : m_roots.front().get();
}

TreeItem MemoryTree::GetParent(TreeItem item) const
{
	return item != nullptr ? NodeOf(item)->parent : nullptr;
}

TreeItem MemoryTree::GetFirstChild(TreeItem item) const
{
	const Node* node = NodeOf(item);
	return node != nullptr && !node->children.empty() ? node->children.front().get() : nullptr;
}

TreeItem MemoryTree::GetNextSibling(TreeItem item) const
{
	const Node* node = NodeOf(item);
	if (node == nullptr)
		return nullptr;
	const Siblings& siblings = node->parent != nullptr ? node->parent->children : m_roots;
	return node->place + 1 < siblings.size() ? siblings[node->place + 1].get() : nullptr;
}

bool MemoryTree::IsExpanded(TreeItem item) const
{
	return item != nullptr && NodeOf(item)->expanded;
}

void MemoryTree::Expand(TreeItem item)
{
	NodeOf(item)->expanded = true;
	MarkRowsStale();
}

void MemoryTree::GetImages(TreeItem item, int32_t& image, int32_t& selectedImage) const
{
	image = NodeOf(item)->image;
	selectedImage = NodeOf(item)->selectedImage;
}

bool MemoryTree::IsSelected(TreeItem item) const
{
	return item != nullptr && NodeOf(item)->selected;
}

void MemoryTree::SetSelected(TreeItem item, bool selected)
{
	NodeOf(item)->selected = selected;
}

bool MemoryTree::SetCaret(TreeItem item)
{
	m_caret = item;
	return true;
}

TreeItem MemoryTree::InsertCopyAsFirstChild(TreeItem parent, TreeItem source)
{
	const Node* from = NodeOf(source);
	// The copy takes text, images and data only. It has no children and starts expanded and
	// unselected, whatever the source is.
	std::unique_ptr<Node> node = std::make_unique<Node>();
	node->text = from->text;
	node->image = from->image;
	node->selectedImage = from->selectedImage;
	node->data = from->data;
	Node* copy = node.get();
	Insert(NodeOf(parent), std::move(node), true);
	return copy;
}

void MemoryTree::DeleteItem(TreeItem item)
{
	Node* node = NodeOf(item);
	// This has to come before the erase, which destroys the node with its whole branch and would
	// leave the caret pointing at freed memory.
	if (m_caret != nullptr && (m_caret == item || IsDescendant(m_caret, item)))
		m_caret = nullptr;
	Siblings& siblings = node->parent != nullptr ? node->parent->children : m_roots;
	siblings.erase(siblings.begin() + std::ptrdiff_t(node->place));
	Renumber(siblings);
	MarkRowsStale();
}

void MemoryTree::RefreshRows() const
{
	// Rows are numbered on demand, so adding many items in a row costs a single walk at the next
	// query.
	if (!m_rowsStale)
		return;
	m_rows.clear();
	int32_t row = 0;
	// Items in collapsed branches get no entry, which is how GetItemRect knows that they are
	// hidden.
	for (TreeItem item = GetFirstRoot(); item != nullptr; item = GetNextShown(item))
		m_rows[NodeOf(item)] = row++;
	m_rowsStale = false;
}

int32_t MemoryTree::ShownRowCount() const
{
	RefreshRows();
	return int32_t(m_rows.size());
}

TreeRect MemoryTree::GetItemRect(TreeItem item, bool textOnly) const
{
	RefreshRows();
	auto found = m_rows.find(NodeOf(item));
	if (found == m_rows.end())
		return {};
	// Scrolling is counted in whole rows: with 3 rows scrolled off, row 5 starts at twice
	// RowHeight and row 2 at minus RowHeight.
	const int32_t top = (found->second - m_scrollRows) * RowHeight;
	if (!textOnly)
		return {0, top, m_clientWidth, top + RowHeight};
	// A root's label already starts one Indent in, and each level adds another.
	const int32_t left = (NodeOf(item)->depth + 1) * Indent;
	return {left, top, left + int32_t(NodeOf(item)->text.size()) * CharWidth, top + RowHeight};
}

TreeRect MemoryTree::GetClientRect() const
{
	return {0, 0, m_clientWidth, m_clientHeight};
}

void MemoryTree::ScrollLine(int32_t columns, int32_t rows)
{
	(void)columns;
	// The last offset that still fills the client area: 20 rows with space for 5 stop at 15. When
	// all rows fit, the limit is 0 and nothing scrolls.
	const int32_t last = std::max(0, ShownRowCount() - m_clientHeight / RowHeight);
	m_scrollRows = std::clamp(m_scrollRows + rows, 0, last);
}
