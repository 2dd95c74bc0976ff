// The two routines that keep any pointer list of placed items sorted by id and search it. Every
// item list of the document is sorted by ascending id; items with equal ids keep the order in
// which they were inserted.
#pragma once

#include "L_PointerList.h"

#include <cstdint>

class CWorldItem;

// Inserts the item before the first element whose id is greater (ascending) or smaller
// (descending) than the item's, else at the end; elements with the same id stay before it.
// Walks from the head; the list's cursor is left alone.
void InsertItemById(CWorldItem* item, L_PointerList& list, bool ascending);

// Binary search of a list sorted by id for an element with the probe's id; node is null when
// none has it. The list is linked, so each step walks nodes, but only a logarithmic number of
// ids is compared. With equal ids any one of them may be found.
bool FindItemNodeById(const L_PointerList& list, const CWorldItem& probe, L_PointerList::Node*& node,
	bool ascending);
bool FindItemNodeById(const L_PointerList& list, uint32_t id, L_PointerList::Node*& node, bool ascending);

inline CWorldItem* ItemOfNode(const L_PointerList::Node* node)
{
	return node != nullptr ? static_cast<CWorldItem*>(node->value) : nullptr;
}
