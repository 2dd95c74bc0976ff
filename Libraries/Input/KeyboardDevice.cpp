/*
 * Keeps two views of the keyboard from one stream of key events: a bit per held key, read as a
 * snapshot, and a queue of timed records, drained in order. The setters come before Acquire, and
 * OnKey updates both views and signals the event only until Unacquire.
 */
#include "KeyboardDevice.h"

#include "PlatformEvent.h"
#include "PlatformTime.h"

bool KeyboardDevice::SetCooperativeLevel(void* window, uint32_t flags)
{
	if (m_acquired)
		return false;
	// Exactly one of each pair, and a foreground device follows a window.
	const bool exclusive = (flags & DISCL_EXCLUSIVE) != 0, shared = (flags & DISCL_NONEXCLUSIVE) != 0;
	const bool foreground = (flags & DISCL_FOREGROUND) != 0, background = (flags & DISCL_BACKGROUND) != 0;
	// Equality rejects a pair with both flags or neither, so 0 is never stored and Acquire can
	// read it as not set. Flags 0x6 pass with a window; 0x3 fails.
	if (exclusive == shared || foreground == background || (foreground && window == nullptr))
		return false;
	m_window = window;
	m_cooperativeFlags = flags;
	return true;
}

bool KeyboardDevice::SetEventNotification(PlatformEvent* event)
{
	if (m_acquired)
		return false;
	m_event = event;
	return true;
}

bool KeyboardDevice::SetBufferSize(uint32_t records)
{
	if (m_acquired)
		return false;
	m_buffer.SetCapacity(records);
	// The queue raises a capacity of 0 to 1, so the requested size is kept for OnKey to test.
	m_bufferSize = records;
	m_overflowed = false;
	return true;
}

AcquireResult KeyboardDevice::Acquire()
{
	if (m_cooperativeFlags == 0)
		return AcquireResult::Failed;
	if (m_acquired)
		return AcquireResult::AlreadyAcquired;
	m_acquired = true;
	return AcquireResult::Acquired;
}

void KeyboardDevice::Unacquire()
{
	m_acquired = false;
	m_keys.ClearAll();
}

void KeyboardDevice::OnKey(uint32_t key, bool pressed)
{
	// A release of a key not held is dropped too, such as one pressed before Unacquire cleared the
	// bits.
	if (!m_acquired || key == 0 || key >= KeyboardKeyCount || m_keys.Test(key) == pressed)
		return;
	m_keys.Set(key, pressed);
	if (m_bufferSize != 0)
	{
		KeyboardRecord record;
		record.key = key;
		record.data = pressed ? 0x80 : 0;
		record.timeStamp = GetTickCount();
		record.sequence = m_sequence;
		// A full buffer keeps what it holds, so a reader sees the oldest changes in order and
		// learns that later ones were lost.
		if (!m_buffer.TryPush(record))
			m_overflowed = true;
	}
	// Rises for a refused record as well, so a gap in the numbers shows where changes were lost.
	++m_sequence;
	if (m_event != nullptr)
		m_event->Set();
}

bool KeyboardDevice::GetDeviceState(uint8_t* state) const
{
	if (!m_acquired || state == nullptr)
		return false;
	for (uint32_t key = 0; key < KeyboardKeyCount; ++key)
		state[key] = m_keys.Test(key) ? 0x80 : 0;
	return true;
}

uint32_t KeyboardDevice::GetDeviceData(KeyboardRecord* out, uint32_t capacity, bool* overflowed)
{
	if (overflowed != nullptr)
		*overflowed = m_overflowed;
	// Forgotten even when the caller passed no pointer to receive it.
	m_overflowed = false;
	uint32_t taken = 0;
	while (out != nullptr && taken < capacity && m_buffer.Pop(out[taken]))
		++taken;
	return taken;
}

bool KeyboardDevice::IsKeyDown(uint32_t key) const
{
	return key < KeyboardKeyCount && m_keys.Test(key);
}
