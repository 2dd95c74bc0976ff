#include "L_EffectKeyTrack.h"

#include <cmath>

void L_EffectKeyTrack::Prepare(uint32_t capacity)
{
	Clear();
	m_capacity = capacity;
	m_nodes.reserve(capacity);
	m_length = 1.0f;
}

void L_EffectKeyTrack::Clear()
{
	m_nodes.clear();
	m_nodes.shrink_to_fit();
	m_capacity = 0;
	m_count = 0;
	m_head = m_tail = m_cursor = None;
}

bool L_EffectKeyTrack::Insert(const void* key, float time)
{
	if (m_loop)
		time = WrapTime(time);
	const float stored = time < m_length ? time : m_length;
	int32_t before = None; // the node the new one goes in front of; None appends
	if (m_head != None && time < m_nodes[m_head].time)
		before = m_head;
	else if (m_tail != None && !(time > m_nodes[m_tail].time))
	{
		for (int32_t node = m_head; node != None; node = m_nodes[node].next)
		{
			if (m_nodes[node].time == time)
				return false;
			if (m_nodes[node].time > time)
			{
				before = node;
				break;
			}
		}
	}
	if (m_nodes.size() == m_nodes.capacity())
		m_nodes.reserve(m_nodes.size() + (m_capacity != 0 ? m_capacity : 1));
	const int32_t added = int32_t(m_nodes.size());
	const int32_t previous = before != None ? m_nodes[before].previous : m_tail;
	m_nodes.push_back({stored, key, before, previous});
	if (previous != None)
		m_nodes[previous].next = added;
	else
		m_head = added;
	if (before != None)
		m_nodes[before].previous = added;
	else
		m_tail = added;
	++m_count;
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
	if (m_head == None || m_tail == None || time < m_nodes[m_head].time)
		return nullptr;
	if (!(time < m_nodes[m_tail].time))
	{
		if (!m_loop)
		{
			m_cursor = m_tail;
			return m_nodes[m_tail].key;
		}
		time = WrapTime(time);
	}
	int32_t node = m_cursor != None && m_nodes[m_cursor].time < time ? m_cursor : m_nodes[m_head].next;
	while (node != None && !(m_nodes[node].time > time))
		node = m_nodes[node].next;
	m_cursor = node != None ? m_nodes[node].previous : m_tail;
	return m_nodes[m_cursor].key;
}

float L_EffectKeyTrack::FindKeyPair(float time, const void** current, const void** next)
{
	if (current == nullptr || next == nullptr)
		return 0.0f;
	*current = FindKey(time);
	*next = nullptr;
	if (*current == nullptr)
		return 0.0f;
	const Node& at = m_nodes[m_cursor];
	float span;
	if (at.next != None)
	{
		*next = m_nodes[at.next].key;
		span = m_nodes[at.next].time - at.time;
	}
	else if (m_loop)
	{
		*next = m_nodes[m_head].key;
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
	m_cursor = m_nodes[m_cursor].next;
	if (m_cursor == None && m_loop)
		m_cursor = m_head;
	return m_cursor != None ? m_nodes[m_cursor].key : nullptr;
}

float L_EffectKeyTrack::GetKeyTime(uint32_t order) const
{
	int32_t node = m_head;
	for (uint32_t i = 0; i < order && node != None; ++i)
		node = m_nodes[node].next;
	return node != None ? m_nodes[node].time : 0.0f;
}
