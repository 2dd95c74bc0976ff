// The system keyboard as the input system sees it, in place of a DirectInput keyboard device:
// the window's key events (as key numbers) update a 256-key state while the device is acquired;
// every change is also kept as a buffered record and announced through the notification event.
// A foreground device hears nothing while its window is in the background, so unacquiring
// forgets every held key: the releases will go to another window.
#pragma once

#include "InputQueue.h"
#include "KeyCodes.h"
#include "L_BitArray.h"

#include <cstdint>

class PlatformEvent;

// Cooperative-level flags, with the DirectInput values.
enum : uint32_t
{
	DISCL_EXCLUSIVE = 0x1,
	DISCL_NONEXCLUSIVE = 0x2,
	DISCL_FOREGROUND = 0x4,
	DISCL_BACKGROUND = 0x8,
	DISCL_NOWINKEY = 0x10,
};

// One buffered key change.
struct KeyboardRecord
{
	uint32_t key = 0; // key number (DIK_*)
	uint32_t data = 0; // 0x80 pressed, 0 released
	uint32_t timeStamp = 0; // GetTickCount at the change
	uint32_t sequence = 0; // rises by one per change, across all records
};

enum class AcquireResult
{
	Acquired, // the device was not acquired and now is
	AlreadyAcquired, // nothing changed
	Failed, // no cooperative level was set
};

class KeyboardDevice
{
public:
	KeyboardDevice() { m_keys.Resize(KeyboardKeyCount); }

	// Set-up, refused while acquired.
	bool SetCooperativeLevel(void* window, uint32_t flags); // a foreground device needs a window
	bool SetEventNotification(PlatformEvent* event); // not owned; null turns notification off
	bool SetBufferSize(uint32_t records); // 0: changes are not buffered

	// Acquisition
	AcquireResult Acquire();
	void Unacquire();
	bool IsAcquired() const { return m_acquired; }

	// The window's key events, as key numbers. Repeats of a held key change nothing.
	void OnKey(uint32_t key, bool pressed);

	// Reading. GetDeviceState fills KeyboardKeyCount bytes, 0x80 for a held key; false when not
	// acquired. GetDeviceData takes up to capacity buffered records, oldest first, and reports
	// (then forgets) whether changes were lost to a full buffer since the last read.
	bool GetDeviceState(uint8_t* state) const;
	uint32_t GetDeviceData(KeyboardRecord* out, uint32_t capacity, bool* overflowed);
	bool IsKeyDown(uint32_t key) const;

private:
	void* m_window = nullptr;
	uint32_t m_cooperativeFlags = 0;
	bool m_acquired = false;
	PlatformEvent* m_event = nullptr;

	L_BitArray m_keys; // one bit per key number, set while held
	InputQueue<KeyboardRecord> m_buffer{1};
	uint32_t m_bufferSize = 0;
	bool m_overflowed = false;
	uint32_t m_sequence = 0;
};
