/*
 * Feeds window-system events into four bounded queues and keeps the keyboard and controllers
 * behind them. All state sits in one InputState, reached through State(). Init clears that state,
 * makes the keyboard, then the controllers, and acquires the keyboard last; Kill releases both.
 * Update sends keys to the keyboard device and reads the modifier flags back from it, and mouse
 * records copy those flags. Characters and mouse events are queued only while the keyboard is
 * acquired, which activation events switch on and off.
 */
#include "L_Input.h"

#include "ControllerEnumerator.h"
#include "KeyboardDevice.h"
#include "KeyboardLocale.h"
#include "L_CPU.h"
#include "PlatformEvent.h"
#include "SdlControllerEnumerator.h"

namespace
{
// The keyboard shares the keys with other programs, follows the window's activation, and keeps
// the system (Super) keys to the desktop. Controllers belong to the window alone while it is active.
constexpr uint32_t KeyboardCooperativeFlags = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY;
constexpr uint32_t ControllerCooperativeFlags = DISCL_EXCLUSIVE | DISCL_FOREGROUND;
constexpr const char* KeyboardEventName = "QUELMAR_KEYBOARD";

struct InputState
{
	// Set once the keyboard exists and before the controllers are made, because InitControllers
	// does nothing without it.
	bool started = false;
	// The gate for every push in Update.
	bool acquired = false;
	void* window = nullptr;

	KeyboardDevice* keyboard = nullptr;
	PlatformEvent* keyboardEvent = nullptr;
	uint32_t modifiers = 0;
	uint32_t codePage = 0;

	ControllerEnumerator* enumerator = nullptr; // null: SDL's
	// Slots below controllerCount own their devices; the slots above hold null.
	L_Controller controllers[L_Input::MaxControllers];
	uint32_t controllerCount = 0;

	InputQueue<char16_t> characters{L_Input::QueueCapacity};
	InputQueue<L_MouseMoveRecord> moves{L_Input::QueueCapacity};
	InputQueue<L_MouseButtonRecord> buttons{L_Input::QueueCapacity};
	InputQueue<L_MouseWheelRecord> wheels{L_Input::QueueCapacity};
};

InputState& State()
{
	static InputState state;
	return state;
}

ControllerEnumerator& Enumerator()
{
	// Constructed on the first call even when another enumerator is chosen, but it starts SDL only
	// when asked to enumerate or open.
	static SdlControllerEnumerator sdl;
	ControllerEnumerator* chosen = State().enumerator;
	return chosen != nullptr ? *chosen : sdl;
}

struct ModifierKey
{
	uint32_t key;
	uint32_t flag;
};

// Pairs each key's index in the device's key table with its flag. IsModifierKey and
// ReadModifierState both walk this table, so a new modifier needs only a row here.
constexpr ModifierKey ModifierKeys[] = {
	{DIK_LSHIFT, MODIFIER_LSHIFT},
	{DIK_RSHIFT, MODIFIER_RSHIFT},
	{DIK_LMENU, MODIFIER_LALT},
	{DIK_RMENU, MODIFIER_RALT},
	{DIK_LCONTROL, MODIFIER_LCONTROL},
	{DIK_RCONTROL, MODIFIER_RCONTROL}};

bool IsModifierKey(uint32_t key)
{
	for (const ModifierKey& modifier : ModifierKeys)
	{
		if (modifier.key == key)
			return true;
	}
	return false;
}
}

bool L_Input::Init(void* window, uint32_t keyboardBufferSize)
{
	InputState& state = State();
	if (state.started)
		return false;
	// Must come before InitKeyboard, which stores the code page that this call zeroes.
	ResetState();
	// Device libraries may change the floating-point control word, so the engine records its
	// own value again whenever a device system starts.
	SetFPUControl();
	if (!InitKeyboard(window, keyboardBufferSize))
		return false;
	state.started = true;
	state.window = window;
	InitControllers(window);
	// The result does not decide Init's own: if the keyboard cannot be acquired now, the system
	// still counts as started and a later activation tries again.
	state.acquired = AcquireKeyboard(true);
	return true;
}

// Does nothing unless Init succeeded; a failed Init has already released its keyboard. The chosen
// enumerator is kept for the next run.
void L_Input::Kill()
{
	InputState& state = State();
	if (!state.started)
		return;
	ReleaseControllers();
	ReleaseKeyboard();
	ResetState();
	state.started = false;
	state.acquired = false;
	state.window = nullptr;
}

bool L_Input::IsStarted()
{
	return State().started;
}

void L_Input::ResetState()
{
	InputState& state = State();
	state.modifiers = 0;
	state.codePage = 0;
	// Records of an earlier run mean nothing to the next one, so every queue starts empty.
	state.characters.Clear();
	state.moves.Clear();
	state.buttons.Clear();
	state.wheels.Clear();
}

bool L_Input::Update(const L_InputEvent& event)
{
	InputState& state = State();
	switch (event.kind)
	{
	case L_InputEventKind::Activate:
		AcquireKeyboard(event.active);
		return false;
	case L_InputEventKind::KeyDown:
	case L_InputEventKind::KeyUp:
	{
		if (state.keyboard == nullptr)
			return false;
		const uint32_t key = DikFromLinuxKeyCode(event.code);
		// The device must see the key first, since ReadModifierState takes the flags from the
		// device's key table and not from the event.
		state.keyboard->OnKey(key, event.kind == L_InputEventKind::KeyDown);
		// The flags follow the keys as they change, so every record carries what is held now.
		if (state.acquired && IsModifierKey(key))
			ReadModifierState();
		return false;
	}
	case L_InputEventKind::Character:
		if (state.acquired)
			QueueCharacter(event.code);
		return true;
	case L_InputEventKind::ImeCharacter:
		if (state.acquired)
			QueueImeCharacter(event.code);
		return true;
	case L_InputEventKind::MouseMove:
		if (state.acquired)
			state.moves.Push(L_MouseMoveRecord{event.x, event.y, state.modifiers});
		return true;
	case L_InputEventKind::MouseButton:
		// Both values are unsigned, so an upper bound is the whole range check. Button 3 is
		// dropped, yet the event still counts as handled.
		if (state.acquired && event.button <= MOUSE_BUTTON_RIGHT && event.action <= MOUSE_ACTION_DOUBLE_CLICK)
			state.buttons.Push(L_MouseButtonRecord{event.button, event.action, event.x, event.y, state.modifiers});
		return true;
	case L_InputEventKind::MouseWheel:
		// Integer division drops the remainder: -121 gives -1, and 60 gives a record of 0 notches,
		// which is still queued.
		if (state.acquired)
			state.wheels.Push(L_MouseWheelRecord{event.wheelDelta / WHEEL_DELTA, event.x, event.y, state.modifiers});
		return true;
	case L_InputEventKind::Other:
		break;
	}
	return false;
}

// Queues one unit below 0x10000, a surrogate pair up to 0x10FFFF and nothing above. For 0x1F600
// the offset is 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give
// 0xDE00.
void L_Input::QueueCharacter(uint32_t codePoint)
{
	InputState& state = State();
	if (codePoint < 0x10000)
		state.characters.Push(char16_t(codePoint));
	else if (codePoint <= 0x10FFFF)
	{
		const uint32_t offset = codePoint - 0x10000;
		state.characters.Push(char16_t(0xD800 + (offset >> 10)));
		state.characters.Push(char16_t(0xDC00 + (offset & 0x3FF)));
	}
}

void L_Input::QueueImeCharacter(uint32_t code)
{
	InputState& state = State();
	// A single byte is queued with its value unchanged, without a look at the code page.
	if (code < 256)
	{
		state.characters.Push(char16_t(code));
		return;
	}
	char16_t wide = 0;
	// The high byte leads: 0x82A0 splits into 0x82 and 0xA0, which code page 932 maps to U+3042. A
	// pair that does not convert queues nothing.
	if (DoubleByteCharacterToWide(state.codePage, uint8_t(code >> 8), uint8_t(code), &wide))
		state.characters.Push(wide);
}

bool L_Input::AcquireKeyboard(bool acquire)
{
	InputState& state = State();
	if (state.keyboard == nullptr)
		return false;
	// Releases of held keys may go to another window from here on, so the flags are cleared; the
	// next acquisition reads them afresh.
	if (!acquire)
	{
		state.keyboard->Unacquire();
		state.acquired = false;
		state.modifiers = 0;
		return true;
	}
	// An activation while already acquired (the window is activated again, or Init ran with
	// the window in front) keeps the keyboard acquired; treating it as a failure would stop
	// all recording until the next deactivation.
	if (state.keyboard->Acquire() == AcquireResult::Failed || !ReadModifierState())
		return false;
	state.acquired = true;
	return true;
}

bool L_Input::IsAcquired()
{
	return State().acquired;
}

// Rebuilds all flags from the device's key table. They are gathered in a local first, so a failed
// read leaves the old flags in place.
bool L_Input::ReadModifierState()
{
	InputState& state = State();
	uint8_t keys[KeyboardKeyCount];
	if (state.keyboard == nullptr || !state.keyboard->GetDeviceState(keys))
		return false;
	uint32_t modifiers = 0;
	for (const ModifierKey& modifier : ModifierKeys)
	{
		// The high bit of a key's byte marks it as held.
		if ((keys[modifier.key] & 0x80) != 0)
			modifiers |= modifier.flag;
	}
	state.modifiers = modifiers;
	return true;
}

uint32_t L_Input::GetModifiers()
{
	return State().modifiers;
}

bool L_Input::GetCodePage(uint32_t* codePage)
{
	InputState& state = State();
	if (state.keyboard == nullptr || codePage == nullptr)
		return false;
	*codePage = state.codePage;
	return true;
}

KeyboardDevice* L_Input::GetKeyboard()
{
	return State().keyboard;
}

// On any failure the half-made keyboard is released again, so GetKeyboard returns null after a
// failed Init.
bool L_Input::InitKeyboard(void* window, uint32_t bufferSize)
{
	InputState& state = State();
	state.keyboard = new KeyboardDevice;
	if (!state.keyboard->SetCooperativeLevel(window, KeyboardCooperativeFlags))
	{
		ReleaseKeyboard();
		return false;
	}
	// Created unsignalled and resetting itself, so one wait consumes one signal.
	state.keyboardEvent = PlatformEvent::Create(KeyboardEventName, false, false);
	if (!state.keyboard->SetEventNotification(state.keyboardEvent) || !state.keyboard->SetBufferSize(bufferSize))
	{
		ReleaseKeyboard();
		return false;
	}
	state.codePage = ReadKeyboardCodePage();
	return true;
}

void L_Input::ReleaseKeyboard()
{
	InputState& state = State();
	if (state.keyboard != nullptr)
	{
		// The device was given the event for its notifications, so it goes before the event is
		// closed.
		state.keyboard->Unacquire();
		delete state.keyboard;
		state.keyboard = nullptr;
	}
	PlatformEvent::Close(state.keyboardEvent);
	state.keyboardEvent = nullptr;
}

// Returns the earlier choice so that the caller can put it back. Nothing here deletes an
// enumerator; the caller keeps ownership and must keep it alive while it is set.
ControllerEnumerator* L_Input::SetControllerEnumerator(ControllerEnumerator* enumerator)
{
	ControllerEnumerator* previous = State().enumerator;
	State().enumerator = enumerator;
	return previous;
}

bool L_Input::CreateControllerCallback(uint32_t instance, void*)
{
	InputState& state = State();
	// An enumerator that reports on after being told to stop gets no more devices.
	if (state.controllerCount >= MaxControllers)
		return false;
	ControllerDevice* device = Enumerator().CreateDevice(instance);
	if (device != nullptr)
		state.controllers[state.controllerCount++].device = device;
	// False asks the enumerator to stop, which happens with the fourth device. A device that
	// cannot be opened takes no slot, and the enumeration goes on.
	return state.controllerCount < MaxControllers;
}

// Works in two passes: up to four devices are opened, then each is set up. A slot lost in the
// second pass is not offered to a further controller.
void L_Input::InitControllers(void* window)
{
	InputState& state = State();
	ReleaseControllers();
	if (window == nullptr || !state.started)
		return;
	Enumerator().EnumAttached(CreateControllerCallback, nullptr);

	// Controllers that cannot be set up are dropped and the rest close up behind them.
	uint32_t kept = 0;
	for (uint32_t i = 0; i < state.controllerCount; ++i)
	{
		L_Controller controller = state.controllers[i];
		// The slot is emptied before the device is placed again, so no device has two owners. As
		// kept never exceeds i, no unread slot is overwritten: if only 0 and 3 pass, they end in
		// slots 0 and 1.
		state.controllers[i] = L_Controller{};
		if (SetUpController(controller, window))
			state.controllers[kept++] = controller;
		else
			delete controller.device;
	}
	state.controllerCount = kept;
}

bool L_Input::SetUpController(L_Controller& controller, void* window)
{
	ControllerDevice& device = *controller.device;
	if (!device.SetJoystickFormat() || !device.SetCooperativeLevel(window, ControllerCooperativeFlags))
		return false;
	// Only the format and the cooperative level can reject a controller. An axis that refuses the
	// range is left out of axisCount and nothing more.
	for (uint32_t object = 0; object < device.GetObjectCount(); ++object)
	{
		switch (device.GetObjectType(object))
		{
		case ControllerObjectType::Axis:
			if (device.SetAxisRange(object, AxisMinimum, AxisMaximum))
				++controller.axisCount;
			break;
		case ControllerObjectType::Button:
		case ControllerObjectType::Key:
			++controller.buttonCount;
			break;
		case ControllerObjectType::Other:
			break;
		}
	}
	return true;
}

void L_Input::ReleaseControllers()
{
	InputState& state = State();
	for (uint32_t i = 0; i < state.controllerCount; ++i)
	{
		delete state.controllers[i].device;
		state.controllers[i] = L_Controller{};
	}
	state.controllerCount = 0;
}

uint32_t L_Input::GetControllerCount()
{
	return State().controllerCount;
}

const L_Controller* L_Input::GetController(uint32_t index)
{
	InputState& state = State();
	// The pointer leads into the table itself, so Kill empties the entry it points to.
	return index < state.controllerCount ? &state.controllers[index] : nullptr;
}

InputQueue<char16_t>& L_Input::Characters()
{
	return State().characters;
}

InputQueue<L_MouseMoveRecord>& L_Input::MouseMoves()
{
	return State().moves;
}

InputQueue<L_MouseButtonRecord>& L_Input::MouseButtons()
{
	return State().buttons;
}

InputQueue<L_MouseWheelRecord>& L_Input::MouseWheels()
{
	return State().wheels;
}
