// The keys, mouse buttons and cursor the 3D view reads on its input ticks, as the window system
// reported them: the application's event filter records every press, release and move. When
// the view loses the keyboard focus or the editor stops being the active application, every key
// and button counts as released, since their releases will go to another window: nothing sticks.
//
// The ticks get every press and release of a button, in order, never merged. A busy machine
// stretches a tick over a whole click (or a move into the view and a click), which a tick that
// only looked at the buttons as they are now would never see. So each change waits, with the
// cursor and the modifier keys of its moment, until a tick reads it; a tick reads one change, and
// when the cursor was elsewhere at the tick before, first only the move to it. The ticks thus see
// what a quiet machine's ticks would have seen in between: the move, the press, the release. A
// release that ReleaseAll adds comes after the presses still waiting, so a click whose press moved
// the keyboard focus still counts. Each change keeps whether the view had the keyboard focus when
// it was made: a click made in the view counts even when the focus has gone to a panel before the
// tick reads it.
#pragma once

#include <array>
#include <cstddef>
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

// The pointer as one input tick reads it: the cursor in the view's client pixels, the buttons
// down and the keys that were held at that moment.
struct ViewTickPointer
{
	int32_t x = 0, y = 0;
	uint32_t buttons = 0; // bit 1 << ViewButton
	uint32_t keys = 0; // bit 1 << ViewKey
	// The view had the keyboard focus when the change read was made, or has it at the tick.
	bool focused = false;

	bool IsDown(ViewButton button) const { return (buttons & (1u << uint32_t(button))) != 0; }
	bool IsKeyDown(ViewKey key) const { return (keys & (1u << uint32_t(key))) != 0; }
};

class ViewInputState
{
public:
	// More presses and releases than this between two ticks are no designer's clicks: the
	// waiting ones are dropped and the ticks read the buttons as they are.
	static constexpr size_t MaxWaitingChanges = 16;

	void SetKey(ViewKey key, bool down);
	bool IsKeyDown(ViewKey key) const { return (m_keys & Bit(key)) != 0; }
	// A press or release at the cursor last set, made while the view had the keyboard focus or
	// not.
	void SetButton(ViewButton button, bool down, bool viewFocused = false);
	// The button as the window system last reported it (the ticks may not have read that yet).
	bool IsButtonDown(ViewButton button) const { return (m_buttons & Bit(button)) != 0; }
	// The presses and releases reported so far, every one counted once.
	uint32_t GetButtonChanges() const { return m_changes; }
	// Whether a press or release waits for a tick to read it.
	bool HasWaitingChanges() const { return m_waitingCount != 0; }
	// The cursor in the view's client pixels; outside the client area while a drag holds it.
	void SetCursor(int32_t x, int32_t y);
	int32_t GetCursorX() const { return m_cursorX; }
	int32_t GetCursorY() const { return m_cursorY; }

	// Every key and button released; the cursor stays where it was. The releases end presses
	// the view took, so they count as the view's.
	void ReleaseAll();

	// What the next input tick sees (read once a tick): the oldest change still waiting, or the
	// move to where it happened when the last tick saw the cursor elsewhere; with nothing waiting,
	// the pointer as it is now. Focused when the view has the focus now (viewFocused) or had it
	// when the change read was made.
	ViewTickPointer ReadForTick(bool viewFocused = false);

private:
	struct ButtonChange
	{
		ViewButton button;
		bool down;
		int32_t x, y;
		uint32_t keys;
		bool focused;
	};

	static uint32_t Bit(ViewKey key) { return 1u << uint32_t(key); }
	static uint32_t Bit(ViewButton button) { return 1u << uint32_t(button); }

	uint32_t m_keys = 0;
	uint32_t m_buttons = 0;
	int32_t m_cursorX = 0, m_cursorY = 0;
	uint32_t m_changes = 0;
	std::array<ButtonChange, MaxWaitingChanges> m_waiting{};
	size_t m_waitingCount = 0;
	ViewTickPointer m_read; // what the last tick read
};
