#include "L_Input.h"
#include "SdlControllerEnumerator.h"

#include <gtest/gtest.h>

#include <SDL.h>

// SDL's virtual joysticks stand in for attached controllers, so the real enumeration path runs
// on a machine without any.
TEST(SdlControllers, AttachedJoysticksAreEnumeratedWithTheirAxesAndButtons)
{
	SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
	ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
	const int baseline = SDL_NumJoysticks();
	const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 6, 1);
	ASSERT_GE(index, 0) << SDL_GetError();

	int window = 0;
	ASSERT_TRUE(L_Input::Init(&window, 50));
	ASSERT_EQ(L_Input::GetControllerCount(), uint32_t(baseline + 1));
	const L_Controller* controller = L_Input::GetController(uint32_t(index));
	ASSERT_NE(controller, nullptr);
	EXPECT_EQ(controller->axisCount, 3u);
	EXPECT_EQ(controller->buttonCount, 6u) << "the hat is neither";

	// Positions arrive in the range the input system gave each axis.
	auto& device = static_cast<SdlControllerDevice&>(*controller->device);
	SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
	ASSERT_NE(joystick, nullptr);
	const struct
	{
		int16_t raw;
		int32_t position;
	} cases[] = {{-32768, 0}, {32767, 255}, {0, 127}};
	for (const auto& c : cases)
	{
		ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick, 1, c.raw), 0);
		EXPECT_EQ(device.GetAxisPosition(1), c.position) << c.raw;
	}
	EXPECT_EQ(device.GetAxisPosition(3), 0) << "no such axis";

	L_Input::Kill();
	SDL_JoystickDetachVirtual(index);
	SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}
