// What the benchmarks of the 3D view on llvmpipe share: a view window of a fixed client size
// that always has the focus, and the one surfaceless EGL context of the program.
#pragma once

#include "EglSurfacelessContext.h"
#include "ViewWindow.h"

#include <cstdint>

class HeadlessBenchWindow final : public ViewWindow
{
public:
	HeadlessBenchWindow(uint32_t width, uint32_t height) : m_width(width), m_height(height) {}
	void GetClientSize(uint32_t& width, uint32_t& height) const override
	{
		width = m_width;
		height = m_height;
	}
	bool HasKeyboardFocus() const override { return true; }
	bool IsInputHeldElsewhere() const override { return false; }
	void Invalidate(bool) override {}
	void SetStatusText(int, const char*) override {}
	void RunFrameCommand(int32_t) override {}

private:
	uint32_t m_width, m_height;
};

inline EglSurfacelessContext& HeadlessBenchContext()
{
	static EglSurfacelessContext context;
	return context;
}
