#include "L_EffectKeyTrack.h"

#include <algorithm>
#include <cmath>

void L_EffectKeyTrack::Prepare(uint32_t capacity)
{
	Clear();
	m_capacity = capacity;
	m_entries.reserve(capacity);
	m_length = 1.0f;
}

void L_EffectKeyTrack::Clear()
{
	m_entries.clear();
	m_entries.shrink_to_fit();
	m_capacity = 0;
	m_cursor = None;
}

bool L_EffectKeyTrack::Insert(const void* key, float time)
{
	if (m_loop)
		time = WrapTime(time);
	// Stored times are cut to the length, but the order follows the time as given: keys past
	// the length keep their order behind one another.
	const float stored = time < m_length ? time : m_length;
	size_t position = m_entries.size();
	if (!m_entries.empty() && time < m_entries.front().time)
		position = 0;
	else if (!m_entries.empty() && !(time > m_entries.back().time))
	{
		for (size_t i = 0; i < m_entries.size(); ++i)
		{
			if (m_entries[i].time == time)
				return false;
			if (m_entries[i].time > time)
			{
				position = i;
				break;
			}
		}
	}
	if (m_entries.size() == m_entries.capacity())
		m_entries.reserve(m_entries.size() + (m_capacity != 0 ? m_capacity : 1));
	m_entries.insert(m_entries.begin() + long(position), Entry{stored, key});
	m_cursor = None;
	return true;
}

void L_EffectKeyTrack::SetLoop(bool loop, float length)
{
	m_loop = loop;
	m_length = length;
}

float L_EffectKeyTrack::WrapTime(float time) const
{
	// A length of 0 (or less) folds nothing: the remainder would be undefined.
	if (m_length > 0.0f && time > m_length)
		return std::fmod(time, m_length);
	return time;
}

const void* L_EffectKeyTrack::FindKey(float time)
{
	if (m_entries.empty() || time < m_entries.front().time)
		return nullptr;
	const uint32_t last = uint32_t(m_entries.size() - 1);
	if (!(time < m_entries[last].time))
	{
		if (!m_loop)
		{
			m_cursor = last;
			return m_entries[last].key;
		}
		time = WrapTime(time);
	}
	// The key in force is the one before the first entry later than time. It lies after the
	// cursor when the cursor is earlier than time; mostly the entry right after it is later.
	uint32_t stop = m_cursor != None && m_entries[m_cursor].time < time ? m_cursor + 1 : 1;
	if (stop <= last && !(m_entries[stop].time > time))
		stop = uint32_t(std::upper_bound(m_entries.begin() + stop + 1, m_entries.end(), time,
							[](float t, const Entry& entry)
							{ return t < entry.time; }) -
			m_entries.begin());
	m_cursor = stop - 1;
	return m_entries[m_cursor].key;
}

float L_EffectKeyTrack::FindKeyPair(float time, const void** current, const void** next)
{
	if (current == nullptr || next == nullptr)
		return 0.0f;
	*current = FindKey(time);
	*next = nullptr;
	if (*current == nullptr)
		return 0.0f;
	const Entry& at = m_entries[m_cursor];
	float span;
	if (m_cursor + 1 < m_entries.size())
	{
		*next = m_entries[m_cursor + 1].key;
		span = m_entries[m_cursor + 1].time - at.time;
	}
	else if (m_loop)
	{
		*next = m_entries.front().key;
		span = m_length - at.time;
	}
	else
		return 0.0f;
	// Keys whose times were cut to the same length have no span between them.
	return span != 0.0f ? (WrapTime(time) - at.time) / span : 0.0f;
}

const void* L_EffectKeyTrack::NextKey()
{
	if (m_cursor == None)
		return nullptr;
	if (m_cursor + 1 < m_entries.size())
		++m_cursor;
	else
		m_cursor = m_loop ? 0 : None;
	return m_cursor != None ? m_entries[m_cursor].key : nullptr;
}

float L_EffectKeyTrack::GetKeyTime(uint32_t order) const
{
	return order < m_entries.size() ? m_entries[order].time : 0.0f;
}
