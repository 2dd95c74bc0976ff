// The keys of one time-varying value: the owned key array and the key track that orders it by
// key time. Every key array of a definition file is read the same way: count, keys made with
// their defaults, a track prepared for that many, then each key read and entered with its time.
#pragma once

#include "L_EffectArray.h"
#include "L_EffectKeyTrack.h"

template <typename Key>
class L_EffectKeyArray
{
public:
	L_EffectArray<Key> keys;
	L_EffectKeyTrack track;

	uint32_t GetCount() const { return keys.GetCount(); }
	void Free()
	{
		track.Clear();
		keys.Free();
	}

	template <typename Io>
	bool TransferCount(Io& io, const char* name)
	{
		return keys.TransferCount(io, name);
	}

	template <typename Io>
	bool TransferKeys(Io& io, const char* name)
	{
		if constexpr (Io::Reading)
			track.Prepare(keys.GetCount());
		return keys.TransferElements(io, name, [&](Key& key)
			{
			if constexpr (Io::Reading)
				track.Insert(&key, key.time); // an equal time is refused; the key stays unused
			return true; });
	}
};
