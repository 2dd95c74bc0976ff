// The cache look-up as a sorted linked list does it: a binary search that walks from the cursor
// to each middle node, and an insert that walks from the head. The tests hold the cache's own
// search to the same answers, and the benchmark races the two.
#pragma once

#include "L_CacheEntry.h"
#include "L_PointerList.h"

// The node whose key (an L_CacheKey) equals key, or null.
inline L_PointerListNode* FindByListWalk(const L_PointerList& list, const L_CacheKey& key)
{
	if (list.IsEmpty())
		return nullptr;
	const auto keyOf = [](const L_PointerListNode* node)
	{ return *static_cast<const L_CacheKey*>(node->value); };
	uint32_t lo = 0, hi = list.GetCount() - 1;
	L_PointerListNode* cursor = list.GetHead();
	while (hi - lo > 1)
	{
		const uint32_t mid = (lo + hi) / 2;
		L_PointerListNode* node = cursor;
		for (uint32_t step = lo; step < mid; ++step)
			node = node->next;
		const int order = L_CacheKey::Compare(key, keyOf(node));
		if (order == 0)
			return node;
		if (order < 0)
			hi = mid;
		else
		{
			lo = mid;
			cursor = node;
		}
	}
	if (keyOf(cursor) == key)
		return cursor;
	L_PointerListNode* last = cursor;
	for (uint32_t step = lo; step < hi; ++step)
		last = last->next;
	return keyOf(last) == key ? last : nullptr;
}

// Links key before the first node whose key sorts after it.
inline void InsertByListWalk(L_PointerList& list, L_CacheKey* key)
{
	L_PointerListNode* node = list.GetHead();
	while (node != nullptr && L_CacheKey::Compare(*static_cast<const L_CacheKey*>(node->value), *key) <= 0)
		node = node->next;
	list.InsertBefore(key, node);
}
