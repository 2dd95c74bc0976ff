// The 3D view's window as the benchmarks give it: a fixed client size that always has the
// focus, with nothing to repaint or show.
#pragma once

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
