// One keyed table of an animation record: per entry (a mesh part, an attachment, an effect...)
// a run of ascending key times in phase units and one value record per key. The keys of all
// entries sit in two flat arrays; an entry is a start and a count into them. A table read as
// absent keeps its entry count and has no keys: every entry then answers 0 keys.
#pragma once

#include "L_AnimationKeys.h"
#include "L_File.h"

#include <cstdint>
#include <vector>

template <typename Key>
class L_KeyedTable
{
public:
	void Free() { *this = L_KeyedTable(); }

	// entryCount entries with no keys.
	void SetEmpty(uint32_t entryCount)
	{
		Free();
		m_entryCount = entryCount;
	}

	// Reads entryCount entries of (u32 key count, then per key an f32 time and a Key record).
	// Every count is checked against what remains of the file before anything is allocated.
	bool Read(L_File& file, uint32_t entryCount)
	{
		SetEmpty(entryCount);
		uint64_t remaining = 0;
		if (!file.GetRemaining(remaining) || uint64_t(entryCount) * 4 > remaining)
			return false;
		m_firstKey.resize(entryCount);
		m_keyCount.resize(entryCount);
		for (uint32_t entry = 0; entry < entryCount; ++entry)
		{
			uint32_t count = 0;
			if (!file.ReadU32(count) || !file.GetRemaining(remaining) || uint64_t(count) * (4 + KeyFileBytes(static_cast<const Key*>(nullptr))) > remaining)
				return false;
			m_firstKey[entry] = uint32_t(m_times.size());
			m_keyCount[entry] = count;
			m_times.reserve(m_times.size() + count);
			m_values.reserve(m_values.size() + count);
			for (uint32_t k = 0; k < count; ++k)
			{
				float time = 0.0f;
				Key value;
				if (!file.Read(&time, sizeof time, 1) || !ReadKey(file, value))
					return false;
				m_times.push_back(time);
				m_values.push_back(value);
			}
		}
		return true;
	}

	uint32_t GetEntryCount() const { return m_entryCount; }
	// Per entry; an entry past the count, or of a table without keys, has 0 keys and no arrays.
	uint32_t GetKeyCount(uint32_t entry) const { return entry < m_keyCount.size() ? m_keyCount[entry] : 0; }
	const float* GetKeyTimes(uint32_t entry) const
	{
		return GetKeyCount(entry) != 0 ? &m_times[m_firstKey[entry]] : nullptr;
	}
	const Key* GetKeyValues(uint32_t entry) const
	{
		return GetKeyCount(entry) != 0 ? &m_values[m_firstKey[entry]] : nullptr;
	}

private:
	uint32_t m_entryCount = 0;
	std::vector<uint32_t> m_firstKey;
	std::vector<uint32_t> m_keyCount;
	std::vector<float> m_times;
	std::vector<Key> m_values;
};
