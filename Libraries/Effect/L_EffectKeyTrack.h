// A time-ordered list of keys over the keys an effect record owns: the key in force at a moment,
// or the two keys around it with the blend fraction between them. The track only refers to the
// keys; their array must stay where it is for the track's life. Entries are kept in time order
// in one array (keys are only added while a definition is read); a cursor remembers the last
// key found, so time moving forward a little each frame costs one comparison, and any other
// time a binary search.
#pragma once

#include <cstdint>
#include <vector>

class L_EffectKeyTrack
{
public:
	L_EffectKeyTrack() = default;
	L_EffectKeyTrack(const L_EffectKeyTrack&) = delete;
	L_EffectKeyTrack& operator=(const L_EffectKeyTrack&) = delete;

	// Life cycle. Prepare empties the track for up to capacity keys, with times up to 1.0;
	// more keys grow the room by as many again.
	void Prepare(uint32_t capacity);
	void Clear();
	// Insert keeps the time order; a time equal to one already in the track is refused (false)
	// and that key is never found. Times above the length are stored as the length but ordered
	// by their own value.
	bool Insert(const void* key, float time);

	// Looping: times past the last key fold into the length (nothing sets it while reading).
	void SetLoop(bool loop, float length);
	bool IsLooping() const { return m_loop; }
	float GetLength() const { return m_length; }
	float WrapTime(float time) const;

	// Look-ups. FindKey: the last key whose time is not after time, null before the first.
	// FindKeyPair also gives the following key (the first again on a looping track) and the
	// fraction of the way to it, not clamped; 0 when there is no following key.
	const void* FindKey(float time);
	float FindKeyPair(float time, const void** current, const void** next);
	const void* NextKey(); // the key after the cursor; null past the end of a track that does not loop
	uint32_t GetCount() const { return uint32_t(m_entries.size()); }
	float GetKeyTime(uint32_t order) const; // the stored time of the order-th key, 0 beyond

	template <typename Key>
	const Key* Find(float time)
	{
		return static_cast<const Key*>(FindKey(time));
	}

private:
	static constexpr uint32_t None = 0xFFFFFFFF;
	struct Entry
	{
		float time; // as stored: cut to the length
		const void* key;
	};

	std::vector<Entry> m_entries; // in time order
	uint32_t m_capacity = 0;
	float m_length = 1.0f;
	bool m_loop = false;
	uint32_t m_cursor = None;
};
