// The engine's input system, one static instance. The main frame passes it every window-system
// event; while the keyboard is acquired (the frame is active) it records typed characters and
// mouse moves, buttons and wheel turns, each with the modifier keys then held, in four queues of
// fixed capacity. It also opens the system keyboard, whose key state gives the modifier keys,
// and up to four attached game controllers.
#pragma once

#include "InputQueue.h"
#include "L_InputEvent.h"

#include <cstdint>

class ControllerDevice;
class ControllerEnumerator;
class KeyboardDevice;

// Modifier flags: left and right keys told apart.
enum : uint32_t
{
	MODIFIER_LCONTROL = 0x1,
	MODIFIER_RCONTROL = 0x2,
	MODIFIER_LSHIFT = 0x4,
	MODIFIER_RSHIFT = 0x8,
	MODIFIER_LALT = 0x10,
	MODIFIER_RALT = 0x20,
};

struct L_MouseMoveRecord
{
	int32_t x = 0, y = 0;
	uint32_t modifiers = 0;
};

struct L_MouseButtonRecord
{
	uint32_t button = 0; // MOUSE_BUTTON_*
	uint32_t action = 0; // MOUSE_ACTION_*
	int32_t x = 0, y = 0;
	uint32_t modifiers = 0;
};

struct L_MouseWheelRecord
{
	int32_t notches = 0; // whole notches of the delta, rounded toward zero
	int32_t x = 0, y = 0;
	uint32_t modifiers = 0;
};

struct L_Controller
{
	ControllerDevice* device = nullptr;
	uint32_t axisCount = 0; // axes that took the 0 .. 255 range
	uint32_t buttonCount = 0; // buttons and keys
};

class L_Input
{
public:
	static constexpr uint32_t MaxControllers = 4;
	static constexpr uint32_t QueueCapacity = 1024; // records per queue
	static constexpr int32_t AxisMinimum = 0, AxisMaximum = 255;

	// Life cycle. Init fails when already started or when the keyboard cannot be made (a
	// foreground keyboard needs the window). Kill releases everything and empties the queues;
	// the system may then be started again.
	static bool Init(void* window, uint32_t keyboardBufferSize);
	static void Kill();
	static bool IsStarted();

	// The main frame's hook, called for every event before the frame's own handling. True for
	// the kinds the queues record (whether or not anything was queued), false for the rest.
	static bool Update(const L_InputEvent& event);

	// Keyboard
	static bool AcquireKeyboard(bool acquire);
	static bool IsAcquired();
	static bool ReadModifierState();
	static uint32_t GetModifiers();
	static bool GetCodePage(uint32_t* codePage); // false before the keyboard exists
	static KeyboardDevice* GetKeyboard(); // null before Init

	// Game controllers. The enumerator is used by the next Init; null restores SDL's.
	static ControllerEnumerator* SetControllerEnumerator(ControllerEnumerator* enumerator);
	static uint32_t GetControllerCount();
	static const L_Controller* GetController(uint32_t index);

	// The queues, oldest record first. A full queue drops its oldest record for a new one.
	static InputQueue<char16_t>& Characters(); // UTF-16 units
	static InputQueue<L_MouseMoveRecord>& MouseMoves();
	static InputQueue<L_MouseButtonRecord>& MouseButtons();
	static InputQueue<L_MouseWheelRecord>& MouseWheels();

private:
	static void ResetState();
	static bool InitKeyboard(void* window, uint32_t bufferSize);
	static void ReleaseKeyboard();
	static void InitControllers(void* window);
	static void ReleaseControllers();
	static bool SetUpController(L_Controller& controller, void* window);
	static bool CreateControllerCallback(uint32_t instance, void* context);
	static void QueueCharacter(uint32_t codePoint);
	static void QueueImeCharacter(uint32_t code);
};
