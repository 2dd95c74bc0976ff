// What the engine asks of the window system: the client size of a window and the desktop size.
// The editor installs hooks backed by its toolkit; without them (tests, tools, headless runs)
// every window and the desktop have one configured size, 1920 x 1080 unless set otherwise.
#pragma once

#include <cstdint>

// An opaque window of the window system (the editor passes its toolkit's native window).
using WindowHandle = void*;

struct WindowSystemHooks
{
	// False when the window is unknown; width and height are then left alone.
	bool (*getClientSize)(WindowHandle window, uint32_t* width, uint32_t* height);
	void (*getDesktopSize)(uint32_t* width, uint32_t* height);
};

// Installs the hooks (null restores the headless behaviour). The hooks must outlive their use.
void SetWindowSystemHooks(const WindowSystemHooks* hooks);

// The client area of a window: false for a null window or one the window system does not know.
bool GetWindowClientSize(WindowHandle window, uint32_t& width, uint32_t& height);

// The size of the primary screen.
void GetDesktopSize(uint32_t& width, uint32_t& height);

// The size headless windows and the headless desktop report.
void SetHeadlessDisplaySize(uint32_t width, uint32_t height);

constexpr uint32_t HeadlessDisplayWidth = 1920;
constexpr uint32_t HeadlessDisplayHeight = 1080;
