/*
 * Walks a tree through the virtual structure calls alone, so both walks work for whatever class
 * implements them.
 */
#include "TreeAccess.h"

TreeItem TreeAccess::GetNextShown(TreeItem item) const
{
	if (item == nullptr)
		return nullptr;
	if (IsExpanded(item))
		if (TreeItem child = GetFirstChild(item))
			return child;
	// Without an open child, the nearest following sibling of the item or of an ancestor is next.
	for (TreeItem up = item; up != nullptr; up = GetParent(up))
		if (TreeItem sibling = GetNextSibling(up))
			return sibling;
	return nullptr;
}

bool TreeAccess::IsDescendant(TreeItem item, TreeItem ancestor) const
{
	if (item == nullptr || ancestor == nullptr)
		return false;
	for (TreeItem up = GetParent(item); up != nullptr; up = GetParent(up))
		if (up == ancestor)
			return true;
	return false;
}
