/*
 * Asks the X server where the keyboard goes, with every GDK, GObject and Xlib function looked up
 * by name at run time, so nothing here links to them. The answer is read afresh at each call and
 * nothing is kept between calls.
 */
#include "WindowSystemFocus.h"

#include <X11/Xlib.h>

#include <dlfcn.h>

// Through the toolkit the process has loaded: no GTK headers here.
bool KeyboardFollowsPointer()
{
	using GetDisplay = void* (*)();
	using GetType = unsigned long (*)();
	using IsA = int (*)(void* instance, unsigned long type);
	using GetXDisplay = Display* (*)(void* display);
	using GetInputFocus = int (*)(Display * display, Window * focus, int* revertTo);
	using DefaultRoot = Window (*)(Display * display);
	const auto display = reinterpret_cast<GetDisplay>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
	const auto x11DisplayType = reinterpret_cast<GetType>(dlsym(RTLD_DEFAULT, "gdk_x11_display_get_type"));
	const auto isA = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
	const auto xDisplay = reinterpret_cast<GetXDisplay>(dlsym(RTLD_DEFAULT, "gdk_x11_display_get_xdisplay"));
	const auto inputFocus = reinterpret_cast<GetInputFocus>(dlsym(RTLD_DEFAULT, "XGetInputFocus"));
	const auto defaultRoot = reinterpret_cast<DefaultRoot>(dlsym(RTLD_DEFAULT, "XDefaultRootWindow"));
	// One missing symbol is enough to answer false: a GDK built without X11 support, for instance,
	// has no gdk_x11 functions.
	if (display == nullptr || x11DisplayType == nullptr || isA == nullptr || xDisplay == nullptr || inputFocus == nullptr ||
		defaultRoot == nullptr)
		return false;
	void* shown = display();
	// The type check must come before gdk_x11_display_get_xdisplay, which takes only an X11
	// display; under Wayland the default display is of another type.
	if (shown == nullptr || isA(shown, x11DisplayType()) == 0)
		return false;
	Display* x = xDisplay(shown);
	Window focus = None;
	int revertTo = 0;
	inputFocus(x, &focus, &revertTo);
	// PointerRoot is a constant of the X protocol, not a window, so the real root window needs its
	// own comparison.
	return focus == PointerRoot || focus == defaultRoot(x);
}
