#include "WindowSizeFloor.h"

#include <wx/window.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <dlfcn.h>

// Through the toolkit the process has loaded: no GTK headers here.
namespace
{
using FilterFunction = int (*)(void* xEvent, void* event, void* data);
using GetWindow = void* (*)(void* widget);
using ChangeFilter = void (*)(void* window, FilterFunction filter, void* data);

constexpr int FilterContinue = 0; // GDK_FILTER_CONTINUE: GDK goes on with the event
} // namespace

WindowSizeFloor::~WindowSizeFloor()
{
	Release();
}

bool WindowSizeFloor::Hold(wxWindow& window, std::function<wxSize()> smallest)
{
	Release();
	const auto gdkWindow = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
	const auto addFilter = reinterpret_cast<ChangeFilter>(dlsym(RTLD_DEFAULT, "gdk_window_add_filter"));
	// GDK's X11 back end only: its events are X events.
	using IsA = int (*)(void* instance, unsigned long type);
	using GetType = unsigned long (*)();
	const auto isA = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
	const auto x11WindowType = reinterpret_cast<GetType>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_type"));
	void* toolkitWindow = gdkWindow != nullptr && window.GetHandle() != nullptr ? gdkWindow(window.GetHandle()) : nullptr;
	if (toolkitWindow == nullptr || addFilter == nullptr || isA == nullptr || x11WindowType == nullptr ||
		isA(toolkitWindow, x11WindowType()) == 0)
		return false;
	m_smallest = std::move(smallest);
	m_toolkitWindow = toolkitWindow;
	addFilter(m_toolkitWindow, &WindowSizeFloor::Filter, this);
	return true;
}

void WindowSizeFloor::Release()
{
	const auto removeFilter = reinterpret_cast<ChangeFilter>(dlsym(RTLD_DEFAULT, "gdk_window_remove_filter"));
	if (m_toolkitWindow != nullptr && removeFilter != nullptr)
		removeFilter(m_toolkitWindow, &WindowSizeFloor::Filter, this);
	m_toolkitWindow = nullptr;
}

int WindowSizeFloor::Filter(void* xEvent, void*, void* floor)
{
	XEvent& event = *static_cast<XEvent*>(xEvent);
	const WindowSizeFloor& self = *static_cast<const WindowSizeFloor*>(floor);
	if (event.type != ConfigureNotify || !self.m_smallest)
		return FilterContinue;
	XConfigureEvent& configure = event.xconfigure;
	const wxSize smallest = self.m_smallest();
	if (configure.width >= smallest.x && configure.height >= smallest.y)
		return FilterContinue;
	// GDK reads the size from this event: it and GTK see the smallest size only. The X server
	// makes the window that size again, and tells GDK so with an event of its own.
	configure.width = std::max(configure.width, smallest.x);
	configure.height = std::max(configure.height, smallest.y);
	XResizeWindow(configure.display, configure.window, unsigned(configure.width), unsigned(configure.height));
	return FilterContinue;
}
