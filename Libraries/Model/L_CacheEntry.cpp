/*
 * Builds the keys of a name-keyed cache and orders them, so that paths ending in the same file
 * name give equal keys.
 */
#include "L_CacheEntry.h"

L_CacheKey L_CacheKey::FromPath(const L_String& path)
{
	L_CacheKey key;
	key.kind = ByName;
	const int separator = path.ReverseFind(-1, u'\\');
	// A separator of -1 makes the start 0, the whole path; one at index 4 starts the name at 5.
	key.name.SetWide(path.GetText() + (separator + 1));
	return key;
}

L_CacheKey L_CacheKey::FromEntry(uint32_t entry)
{
	L_CacheKey key;
	key.kind = ByEntry;
	key.entry = entry;
	return key;
}

int L_CacheKey::Compare(const L_CacheKey& a, const L_CacheKey& b)
{
	if (a.kind != b.kind)
		return a.kind == ByEntry ? -1 : 1;
	if (a.kind == ByEntry)
		return a.entry < b.entry ? -1 : (a.entry > b.entry ? 1 : 0);
	const uint32_t lengthA = a.name.GetLength(), lengthB = b.name.GetLength();
	const char16_t* textA = a.name.GetText();
	const char16_t* textB = b.name.GetText();
	for (uint32_t i = 0; i < lengthA && i < lengthB; ++i)
	{
		if (textA[i] != textB[i])
			return textA[i] < textB[i] ? -1 : 1;
	}
	return lengthA < lengthB ? -1 : (lengthA > lengthB ? 1 : 0);
}
