/*
 * Inserts placed items into an id-sorted linked list by a walk from the head, and finds them again
 * by halving a range of positions. Both need the same sort direction, or the search drops the half
 * that holds the id.
 */
#include "ItemListById.h"

#include "CWorldItem.h"

void InsertItemById(CWorldItem* item, L_PointerList& list, bool ascending)
{
	for (L_PointerList::Node* node = list.GetHead(); node != nullptr; node = node->next)
	{
		const CWorldItem& element = *ItemOfNode(node);
		if (ascending ? item->IdLess(element) : item->IdGreater(element))
		{
			list.InsertBefore(item, node);
			return;
		}
	}
	list.PushBack(item);
}

bool FindItemNodeById(const L_PointerList& list, const CWorldItem& probe, L_PointerList::Node*& node,
	bool ascending)
{
	return FindItemNodeById(list, probe.GetId(), node, ascending);
}

bool FindItemNodeById(const L_PointerList& list, uint32_t id, L_PointerList::Node*& node, bool ascending)
{
	node = nullptr;
	if (list.IsEmpty())
		return false;
	uint32_t lo = 0, hi = list.GetCount() - 1;
	L_PointerList::Node* loNode = list.GetHead();
	while (lo != hi && hi - lo != 1)
	{
		const uint32_t mid = lo + (hi - lo) / 2;
		L_PointerList::Node* midNode = loNode;
		for (uint32_t i = lo; i < mid; ++i)
			midNode = midNode->next;
		const uint32_t midId = ItemOfNode(midNode)->GetId();
		if (midId == id)
		{
			node = midNode;
			return true;
		}
		if (ascending ? id < midId : id > midId)
		{
			hi = mid;
		}
		else
		{
			// The node moves with its position, so the next walk starts here: with ids 10, 20, 30,
			// 40, 50 and a search for 40, position 2 reads 30 and position 3 is one step on.
			lo = mid;
			loNode = midNode;
		}
	}
	// Two candidates are left (or one): the node at lo and the one after it.
	L_PointerList::Node* hiNode = hi == lo ? loNode : loNode->next;
	if (ItemOfNode(loNode)->GetId() == id)
		node = loNode;
	else if (ItemOfNode(hiNode)->GetId() == id)
		node = hiNode;
	return node != nullptr;
}
