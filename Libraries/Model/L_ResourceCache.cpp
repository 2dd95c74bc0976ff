/*
 * Finds cache entries by binary search, which relies on insertions keeping the entries in the
 * order of L_CacheKey::Compare.
 */
#include "L_ResourceCache.h"

#include "L_DrawList.h"

#include <algorithm>

const L_CacheEntryBase* L_ResourceCacheBase::FindEntry(const L_CacheKey& key) const
{
	size_t position = 0;
	return Find(key, position) ? m_entries[position] : nullptr;
}

bool L_ResourceCacheBase::Find(const L_CacheKey& key, size_t& position) const
{
	const auto first = std::lower_bound(m_entries.begin(), m_entries.end(), &key,
		[](const L_CacheEntryBase* entry, const L_CacheKey* wanted)
		{ return L_CacheKey::Compare(entry->key, *wanted) < 0; });
	// The first entry not below the key: among keys A and C, a search for B gives position 1 and
	// false.
	position = size_t(first - m_entries.begin());
	return first != m_entries.end() && (*first)->key == key;
}

const L_VertexFormat* GetDrawListFormat(const L_DrawList* drawList)
{
	return drawList != nullptr ? &drawList->GetVertexFormat() : nullptr;
}
