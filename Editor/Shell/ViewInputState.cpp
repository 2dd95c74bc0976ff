/*
 * Turns reported input into what the ticks read. SetKey and SetCursor only update the current
 * state, while SetButton also queues each change with the cursor and keys of its moment.
 * ReadForTick takes from the front of that queue and keeps its answer in m_read, which the next
 * read builds on.
 */
#include "ViewInputState.h"

#include <algorithm>

void ViewInputState::SetKey(ViewKey key, bool down)
{
	if (key >= ViewKey::Count)
		return;
	m_keys = down ? m_keys | Bit(key) : m_keys & ~Bit(key);
}

void ViewInputState::SetButton(ViewButton button, bool down, bool viewFocused)
{
	// A release of a button never seen pressed (its press went to another window, or ReleaseAll
	// took it already) changes nothing.
	if (button >= ViewButton::Count || IsButtonDown(button) == down)
		return;
	m_buttons = down ? m_buttons | Bit(button) : m_buttons & ~Bit(button);
	++m_changes;
	if (m_waitingCount == m_waiting.size())
	{
		// The seventeenth unread change empties the queue and is not stored itself. m_buttons
		// already includes it, so the next read returns the current buttons.
		m_waitingCount = 0;
		return;
	}
	m_waiting[m_waitingCount++] = ButtonChange{button, down, m_cursorX, m_cursorY, m_keys, viewFocused};
}

void ViewInputState::SetCursor(int32_t x, int32_t y)
{
	m_cursorX = x;
	m_cursorY = y;
}

void ViewInputState::ReleaseAll()
{
	m_keys = 0;
	for (const ViewButton button : {ViewButton::Left, ViewButton::Middle, ViewButton::Right})
		SetButton(button, false, true);
}

ViewTickPointer ViewInputState::ReadForTick(bool viewFocused)
{
	if (m_waitingCount == 0)
	{
		m_read = ViewTickPointer{m_cursorX, m_cursorY, m_buttons, m_keys, viewFocused};
		return m_read;
	}
	const ButtonChange& change = m_waiting[0];
	// With the last read at (10, 10) and a press waiting at (50, 60), this read returns the move
	// with the old buttons and leaves the press queued; the next one finds the cursor there and
	// applies it.
	const bool there = change.x == m_read.x && change.y == m_read.y;
	m_read.x = change.x;
	m_read.y = change.y;
	m_read.keys = change.keys;
	m_read.focused = viewFocused || change.focused;
	if (!there)
		return m_read;
	m_read.buttons = change.down ? m_read.buttons | Bit(change.button) : m_read.buttons & ~Bit(change.button);
	std::copy(m_waiting.begin() + 1, m_waiting.begin() + m_waitingCount, m_waiting.begin());
	--m_waitingCount;
	return m_read;
}
