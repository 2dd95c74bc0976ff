// The keys, mouse buttons and cursor the 3D view reads on its input ticks, as the window system
// reported them: the application's event filter records every press, release and move. When
// the view loses the keyboard focus or the editor stops being the active application, every key
// and button counts as released, since their releases will go to another window: nothing sticks.
#pragma once

#include <cstdint>

enum class ViewKey : uint8_t
{
	Up,
	Down,
	Left,
	Right,
	Space,
	Delete,
	Escape,
	Plus, // the main keyboard's or the numeric pad's
	Minus,
	Shift,
	Ctrl,
	Alt,
	Count
};

enum class ViewButton : uint8_t
{
	Left,
	Middle,
	Right,
	Count
};

class ViewInputState
{
public:
	void SetKey(ViewKey key, bool down);
	bool IsKeyDown(ViewKey key) const { return (m_keys & Bit(key)) != 0; }
	void SetButton(ViewButton button, bool down);
	bool IsButtonDown(ViewButton button) const { return (m_buttons & (1u << uint32_t(button))) != 0; }
	// The cursor in the view's client pixels; outside the client area while a drag holds it.
	void SetCursor(int32_t x, int32_t y);
	int32_t GetCursorX() const { return m_cursorX; }
	int32_t GetCursorY() const { return m_cursorY; }

	// Every key and button released; the cursor stays where it was.
	void ReleaseAll();

private:
	static uint32_t Bit(ViewKey key) { return 1u << uint32_t(key); }

	uint32_t m_keys = 0;
	uint32_t m_buttons = 0;
	int32_t m_cursorX = 0, m_cursorY = 0;
};
