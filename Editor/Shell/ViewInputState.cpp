#include "ViewInputState.h"

void ViewInputState::SetKey(ViewKey key, bool down)
{
	if (key >= ViewKey::Count)
		return;
	m_keys = down ? m_keys | Bit(key) : m_keys & ~Bit(key);
}

void ViewInputState::SetButton(ViewButton button, bool down)
{
	if (button >= ViewButton::Count)
		return;
	const uint32_t bit = 1u << uint32_t(button);
	m_buttons = down ? m_buttons | bit : m_buttons & ~bit;
}

void ViewInputState::SetCursor(int32_t x, int32_t y)
{
	m_cursorX = x;
	m_cursorY = y;
}

void ViewInputState::ReleaseAll()
{
	m_keys = 0;
	m_buttons = 0;
}
