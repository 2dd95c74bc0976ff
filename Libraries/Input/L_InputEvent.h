// A window-system event as the editor's main frame hands it to the input system: activation,
// typed characters, keys (as the window system's raw key codes), mouse moves, buttons, double
// clicks and the wheel. Coordinates are the window's client coordinates.
#pragma once

#include <cstdint>

enum class L_InputEventKind : uint32_t
{
	Activate, // active: the window became active (true) or inactive
	Character, // code: a Unicode code point
	ImeCharacter, // code: a character of the keyboard's code page, lead byte in the high byte
	KeyDown, // code: a Linux input key code (KEY_*)
	KeyUp,
	MouseMove,
	MouseButton, // button, action
	MouseWheel, // wheelDelta: 120 per notch, positive away from the user
	Other,
};

enum : uint32_t
{
	MOUSE_BUTTON_LEFT = 0,
	MOUSE_BUTTON_MIDDLE = 1,
	MOUSE_BUTTON_RIGHT = 2,

	MOUSE_ACTION_UP = 0,
	MOUSE_ACTION_DOWN = 1,
	MOUSE_ACTION_DOUBLE_CLICK = 2,
};

constexpr int32_t WHEEL_DELTA = 120;

struct L_InputEvent
{
	L_InputEventKind kind = L_InputEventKind::Other;
	bool active = false;
	uint32_t code = 0;
	uint32_t button = 0;
	uint32_t action = 0;
	int32_t x = 0, y = 0;
	int32_t wheelDelta = 0;

	static L_InputEvent Activate(bool active);
	static L_InputEvent Character(uint32_t codePoint);
	static L_InputEvent ImeCharacter(uint32_t code);
	static L_InputEvent Key(uint32_t linuxKeyCode, bool pressed);
	static L_InputEvent MouseMove(int32_t x, int32_t y);
	static L_InputEvent MouseButton(uint32_t button, uint32_t action, int32_t x, int32_t y);
	static L_InputEvent MouseWheel(int32_t wheelDelta, int32_t x, int32_t y);
};

inline L_InputEvent L_InputEvent::Activate(bool active)
{
	L_InputEvent event;
	event.kind = L_InputEventKind::Activate;
	event.active = active;
	return event;
}

inline L_InputEvent L_InputEvent::Character(uint32_t codePoint)
{
	L_InputEvent event;
	event.kind = L_InputEventKind::Character;
	event.code = codePoint;
	return event;
}

inline L_InputEvent L_InputEvent::ImeCharacter(uint32_t code)
{
	L_InputEvent event;
	event.kind = L_InputEventKind::ImeCharacter;
	event.code = code;
	return event;
}

inline L_InputEvent L_InputEvent::Key(uint32_t linuxKeyCode, bool pressed)
{
	L_InputEvent event;
	event.kind = pressed ? L_InputEventKind::KeyDown : L_InputEventKind::KeyUp;
	event.code = linuxKeyCode;
	return event;
}

inline L_InputEvent L_InputEvent::MouseMove(int32_t x, int32_t y)
{
	L_InputEvent event;
	event.kind = L_InputEventKind::MouseMove;
	event.x = x;
	event.y = y;
	return event;
}

inline L_InputEvent L_InputEvent::MouseButton(uint32_t button, uint32_t action, int32_t x, int32_t y)
{
	L_InputEvent event = MouseMove(x, y);
	event.kind = L_InputEventKind::MouseButton;
	event.button = button;
	event.action = action;
	return event;
}

inline L_InputEvent L_InputEvent::MouseWheel(int32_t wheelDelta, int32_t x, int32_t y)
{
	L_InputEvent event = MouseMove(x, y);
	event.kind = L_InputEventKind::MouseWheel;
	event.wheelDelta = wheelDelta;
	return event;
}
