// What the OpenGL device asks of the window system: a current context, the size of a window's
// drawable and the showing of a finished frame. The device makes no window-system call of its
// own; a headless program installs the EGL surfaceless hook, the editor its canvas hook.
#pragma once

#include "WindowSystem.h"

#include <cstdint>

class GlContextHook
{
public:
	virtual ~GlContextHook() = default;

	// Makes the one context current on the calling thread; false when there is none.
	virtual bool MakeCurrent() = 0;
	// The drawable size of a window in pixels; false for a window the hook does not know.
	virtual bool GetDrawableSize(WindowHandle window, uint32_t& width, uint32_t& height) = 0;
	// Makes the window's drawable current and gives the framebuffer that shows it (0 for a
	// window's default framebuffer); false when the frame has nowhere to go (headless).
	virtual bool BeginPresent(WindowHandle window, uint32_t& framebuffer) = 0;
	// Shows what was drawn into the framebuffer BeginPresent gave.
	virtual void EndPresent(WindowHandle window) = 0;
};
