/*
 * Presents SDL joysticks as controller devices. The enumerator starts SDL's joystick subsystem
 * when first needed and reports the indices below SDL's count, which CreateDevice takes to open a
 * joystick. Each device owns its joystick until destroyed. Axes come first among its objects, so
 * an axis has the same number as object and as SDL axis.
 */
#include "SdlControllerEnumerator.h"

#include "KeyboardDevice.h"

#include <SDL.h>

SdlControllerDevice::SdlControllerDevice(SDL_Joystick* joystick) : m_joystick(joystick)
{
	const int axes = SDL_JoystickNumAxes(joystick), buttons = SDL_JoystickNumButtons(joystick);
	const int hats = SDL_JoystickNumHats(joystick);
	// SDL reports an error as a negative count, which becomes zero here instead of a huge unsigned
	// number.
	m_axes = axes > 0 ? uint32_t(axes) : 0;
	m_buttons = buttons > 0 ? uint32_t(buttons) : 0;
	m_hats = hats > 0 ? uint32_t(hats) : 0;
	m_ranges.resize(m_axes);
}

SdlControllerDevice::~SdlControllerDevice()
{
	SDL_JoystickClose(m_joystick);
}

bool SdlControllerDevice::SetJoystickFormat()
{
	return true;
}

bool SdlControllerDevice::SetCooperativeLevel(void* window, uint32_t flags)
{
	const bool foreground = (flags & DISCL_FOREGROUND) != 0;
	return !(foreground && window == nullptr);
}

uint32_t SdlControllerDevice::GetObjectCount() const
{
	return m_axes + m_buttons + m_hats;
}

ControllerObjectType SdlControllerDevice::GetObjectType(uint32_t object) const
{
	if (object < m_axes)
		return ControllerObjectType::Axis;
	if (object < m_axes + m_buttons)
		return ControllerObjectType::Button;
	return ControllerObjectType::Other;
}

bool SdlControllerDevice::SetAxisRange(uint32_t object, int32_t minimum, int32_t maximum)
{
	if (object >= m_axes || minimum > maximum)
		return false;
	m_ranges[object].minimum = minimum;
	m_ranges[object].maximum = maximum;
	return true;
}

int32_t SdlControllerDevice::GetAxisPosition(uint32_t axis) const
{
	if (axis >= m_axes)
		return 0;
	const AxisRange& range = m_ranges[axis];
	SDL_JoystickUpdate();
	const int64_t raw = int64_t(SDL_JoystickGetAxis(m_joystick, int(axis))) + 32768; // 0 .. 65535
	// Computed in 64 bits because the product can exceed 32. With the range 0 .. 255, a centred
	// axis has raw 32768 and gives 32768 * 255 / 65535 = 127.
	return int32_t(range.minimum + raw * (int64_t(range.maximum) - range.minimum) / 65535);
}

SdlControllerEnumerator::~SdlControllerEnumerator()
{
	if (m_started)
		SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool SdlControllerEnumerator::Start()
{
	// A failed start is tried again on the next call, and the destructor stops only what did
	// start.
	if (!m_started)
		m_started = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
	return m_started;
}

void SdlControllerEnumerator::EnumAttached(ReportFn report, void* context)
{
	if (!Start())
		return;
	const int count = SDL_NumJoysticks();
	for (int index = 0; index < count; ++index)
	{
		if (!report(uint32_t(index), context))
			return;
	}
}

ControllerDevice* SdlControllerEnumerator::CreateDevice(uint32_t instance)
{
	if (!Start())
		return nullptr;
	SDL_Joystick* joystick = SDL_JoystickOpen(int(instance));
	return joystick != nullptr ? new SdlControllerDevice(joystick) : nullptr;
}
