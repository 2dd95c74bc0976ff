// The drag rules of the drag-and-drop tree (CDragTreeCtrl): a press held at least 80 ms before
// the drag begins, the owner's say on what may be dragged and where it may go, the drop target
// of the hovered item, and the move itself (a copy of the dragged item, alone, as the target's
// first child). The widget forwards its events and draws the drag; tests drive it over an
// in-memory tree.
#pragma once

#include "TreeAccess.h"

#include <functional>

class DragTreeModel
{
public:
	static constexpr uint32_t ClickMs = 80; // a press shorter than this is a click, not a drag

	struct Callbacks
	{
		// True allows the drag; without it every item may be dragged except one whose image
		// and selected image are both 1.
		std::function<bool(TreeItem item, int32_t image, int32_t selectedImage)> mayDrag;
		// False refuses the item as a place to drop.
		std::function<bool(TreeItem item)> mayDrop;
		std::function<void()> moved; // after a completed move
	};

	explicit DragTreeModel(TreeAccess& tree);

	void SetCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }

	// The left button went down at now (milliseconds of the tick count).
	void Pressed(uint32_t now) { m_pressTime = now; }
	// The tree saw a drag begin on item: true when it starts (the item is selected). A widget
	// that cannot show the drag calls AbandonDrag.
	bool BeginDrag(TreeItem item, uint32_t now);
	void AbandonDrag();
	bool IsDragging() const { return m_dragging; }
	TreeItem GetDragged() const { return m_dragged; }
	TreeItem GetDropTarget() const { return m_dropTarget; }

	// The cursor is over hovered (null: no item): true when the drop target changed.
	bool Hover(TreeItem hovered);
	// Where an item dragged now would go when dropped on hovered: null for nowhere.
	TreeItem DropTargetFor(TreeItem hovered) const;
	// The left button came up: the drag ends, and the item moves when the target takes it.
	// True when it moved.
	bool Drop();

private:
	TreeAccess& m_tree;
	Callbacks m_callbacks;
	bool m_dragging = false;
	TreeItem m_dragged = nullptr;
	TreeItem m_dropTarget = nullptr;
	uint32_t m_pressTime = ClickMs;
};
