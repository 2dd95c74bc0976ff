// The attached game controllers through SDL2's joystick layer. The joystick subsystem starts
// with the first enumeration and stops with the enumerator; a machine without controllers (or
// where SDL cannot start) simply reports none. An SDL joystick's objects are its axes, then its
// buttons, then its hats.
#pragma once

#include "ControllerEnumerator.h"

#include <vector>

struct _SDL_Joystick;

class SdlControllerDevice : public ControllerDevice
{
public:
	explicit SdlControllerDevice(_SDL_Joystick* joystick);
	~SdlControllerDevice() override;

	bool SetJoystickFormat() override;
	bool SetCooperativeLevel(void* window, uint32_t flags) override;
	uint32_t GetObjectCount() const override;
	ControllerObjectType GetObjectType(uint32_t object) const override;
	bool SetAxisRange(uint32_t object, int32_t minimum, int32_t maximum) override;

	// An axis position scaled from SDL's -32768 .. 32767 into the axis's range.
	int32_t GetAxisPosition(uint32_t axis) const;

private:
	struct AxisRange
	{
		int32_t minimum = -32768, maximum = 32767;
	};

	_SDL_Joystick* m_joystick;
	uint32_t m_axes, m_buttons, m_hats;
	std::vector<AxisRange> m_ranges;
};

class SdlControllerEnumerator : public ControllerEnumerator
{
public:
	~SdlControllerEnumerator() override;

	void EnumAttached(ReportFn report, void* context) override;
	ControllerDevice* CreateDevice(uint32_t instance) override;

private:
	bool Start();

	bool m_started = false;
};
