// Game controllers as the input system asks for them, in place of DirectInput's game-controller
// class: an enumerator reports the attached controllers and opens a device for each, and a
// device lists its objects (axes, buttons, hats) and takes an axis range. The editor uses SDL2's
// joystick layer (SdlControllerEnumerator); tests describe controllers of their own.
#pragma once

#include <cstdint>

enum class ControllerObjectType
{
	Axis, // absolute or relative
	Button,
	Key, // a key of a keyboard-like controller; counted as a button
	Other, // hats and anything else
};

class ControllerDevice
{
public:
	virtual ~ControllerDevice() = default;

	// Set-up: the joystick data format, then the cooperative level (DISCL_* flags).
	virtual bool SetJoystickFormat() = 0;
	virtual bool SetCooperativeLevel(void* window, uint32_t flags) = 0;

	// Objects, in the device's order; the index is the object's id.
	virtual uint32_t GetObjectCount() const = 0;
	virtual ControllerObjectType GetObjectType(uint32_t object) const = 0;
	// The range an axis reports its position in; false for anything but an axis.
	virtual bool SetAxisRange(uint32_t object, int32_t minimum, int32_t maximum) = 0;
};

class ControllerEnumerator
{
public:
	// Called once per attached controller; returning false stops the enumeration.
	using ReportFn = bool (*)(uint32_t instance, void* context);

	virtual ~ControllerEnumerator() = default;

	virtual void EnumAttached(ReportFn report, void* context) = 0;
	// A device for a reported instance, owned by the caller; null when it cannot be opened.
	virtual ControllerDevice* CreateDevice(uint32_t instance) = 0;
};
