// One object of a name-keyed cache with its key and its count of users. The key is either an
// archive entry number or the file-name part of the path the object was loaded from; the
// archive itself is not part of it, so entry 7 of any archive is the same key.
#pragma once

#include "L_FixedString.h"

#include <cstdint>

class L_String;

struct L_CacheKey
{
	enum Kind : uint8_t
	{
		ByName = 0,
		ByEntry = 1
	};

	// The key of a path: the text after its last backslash (the whole path without one),
	// extension kept.
	static L_CacheKey FromPath(const L_String& path);
	static L_CacheKey FromEntry(uint32_t entry);

	// Every entry number sorts before every name; numbers ascend as unsigned values, names in
	// case-sensitive character order, a prefix first. Negative, zero or positive.
	static int Compare(const L_CacheKey& a, const L_CacheKey& b);
	bool operator==(const L_CacheKey& other) const { return Compare(*this, other) == 0; }

	Kind kind = ByName;
	uint32_t entry = 0;
	L_PathString name;
};

// What every entry holds besides its object; the caches sort and find these.
struct L_CacheEntryBase
{
	uint32_t references = 0;
	L_CacheKey key;
};

// The cached object lives inline in its entry and goes with it.
template <typename T>
struct L_CacheEntry : L_CacheEntryBase
{
	T object;
};
