// What the tree controls' rules need of a tree: its structure, each item's selected state, the
// caret (the focused item), item rectangles and scrolling. The window's tree and the tests'
// in-memory tree both answer it, so the selection and drag rules run the same in both.
#pragma once

#include <cstdint>

// An item handle; null is no item.
using TreeItem = void*;

struct TreePoint
{
	int32_t x = 0;
	int32_t y = 0;
};

// Right and bottom are outside the rectangle.
struct TreeRect
{
	int32_t left = 0;
	int32_t top = 0;
	int32_t right = 0;
	int32_t bottom = 0;

	bool Intersects(const TreeRect& other) const
	{
		return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
	}
};

class TreeAccess
{
public:
	virtual ~TreeAccess() = default;

	// Structure. The first root is the top item of the tree; a top-level item has no parent.
	virtual TreeItem GetFirstRoot() const = 0;
	virtual TreeItem GetParent(TreeItem item) const = 0;
	virtual TreeItem GetFirstChild(TreeItem item) const = 0;
	virtual TreeItem GetNextSibling(TreeItem item) const = 0;
	virtual bool IsExpanded(TreeItem item) const = 0;
	virtual void Expand(TreeItem item) = 0;
	virtual void GetImages(TreeItem item, int32_t& image, int32_t& selectedImage) const = 0;

	// Selection. Setting an item's selected state or moving the caret changes nothing else;
	// the rules above decide what a tree's caret move does to the selection.
	virtual bool IsSelected(TreeItem item) const = 0;
	virtual void SetSelected(TreeItem item, bool selected) = 0;
	virtual TreeItem GetCaret() const = 0;
	virtual bool SetCaret(TreeItem item) = 0; // null removes it; false when refused

	// Items moved by a drag: a copy of source's text, images and data inserted as the first
	// child of parent (the data goes with it), and an item deleted with its children.
	virtual TreeItem InsertCopyAsFirstChild(TreeItem parent, TreeItem source) = 0;
	virtual void DeleteItem(TreeItem item) = 0;

	// Geometry in client pixels. The row is the item's whole line across the client area, the
	// text rectangle only its label. Scrolling is in pixels from the top left of the content.
	virtual TreeRect GetItemRect(TreeItem item, bool textOnly) const = 0;
	virtual TreeRect GetClientRect() const = 0;
	virtual TreePoint GetScrollOffset() const = 0;
	virtual void ScrollLine(int32_t columns, int32_t rows) = 0; // -1, 0 or 1 each

	// The item after item in the order the tree shows its items, skipping the children of
	// collapsed items; null after the last. The first is GetFirstRoot.
	TreeItem GetNextShown(TreeItem item) const;
	bool IsDescendant(TreeItem item, TreeItem ancestor) const;
};
