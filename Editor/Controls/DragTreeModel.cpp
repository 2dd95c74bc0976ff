#include "DragTreeModel.h"

DragTreeModel::DragTreeModel(TreeAccess& tree) : m_tree(tree)
{
}

bool DragTreeModel::BeginDrag(TreeItem item, uint32_t now)
{
	// Unsigned, so that a tick count that wrapped between the press and now still measures.
	if (now - m_pressTime < ClickMs || item == nullptr)
		return false;
	m_dragged = item;
	m_dropTarget = nullptr;
	m_tree.SetSelected(item, true);
	int32_t image = 0, selectedImage = 0;
	m_tree.GetImages(item, image, selectedImage);
	const bool allowed = m_callbacks.mayDrag ? m_callbacks.mayDrag(item, image, selectedImage) : !(image == 1 && selectedImage == 1);
	if (!allowed)
	{
		m_dragged = nullptr;
		return false;
	}
	m_dragging = true;
	return true;
}

void DragTreeModel::AbandonDrag()
{
	m_dragging = false;
	m_dragged = nullptr;
	m_dropTarget = nullptr;
}

TreeItem DragTreeModel::DropTargetFor(TreeItem hovered) const
{
	if (hovered == nullptr || m_dragged == nullptr)
		return nullptr;
	if (m_callbacks.mayDrop && !m_callbacks.mayDrop(hovered))
		return nullptr;
	const TreeItem root = m_tree.GetFirstRoot();
	if (hovered == m_dragged || hovered == root)
		return nullptr;
	// Items go into the branches under the first root: a branch takes what is dropped on it,
	// a leaf passes it to its branch, and the dragged item's own branch takes nothing.
	const TreeItem parent = m_tree.GetParent(hovered);
	if (parent == m_tree.GetParent(m_dragged))
		return nullptr;
	return parent == root ? hovered : parent;
}

bool DragTreeModel::Hover(TreeItem hovered)
{
	if (!m_dragging || hovered == m_dropTarget)
		return false;
	const TreeItem target = DropTargetFor(hovered);
	const bool changed = target != m_dropTarget;
	m_dropTarget = target;
	return changed;
}

bool DragTreeModel::Drop()
{
	if (!m_dragging)
		return false;
	const TreeItem dragged = m_dragged;
	const TreeItem target = m_dropTarget;
	AbandonDrag();
	if (target == nullptr || target == dragged)
		return false;
	const TreeItem targetParent = m_tree.GetParent(target);
	const TreeItem draggedParent = m_tree.GetParent(dragged);
	if (targetParent == dragged || target == draggedParent || targetParent == draggedParent)
		return false;
	// An item never goes into its own branch: it is deleted with its children.
	if (m_tree.IsDescendant(target, dragged))
		return false;
	m_tree.Expand(target);
	const TreeItem moved = m_tree.InsertCopyAsFirstChild(target, dragged);
	m_tree.DeleteItem(dragged);
	if (moved != nullptr)
		m_tree.SetSelected(moved, true);
	if (m_callbacks.moved)
		m_callbacks.moved();
	return true;
}
