// New, Open and Save report their stages in a progress dialog over the main frame. While it is
// up the 3D view draws nothing: the dialog lets the window system paint, and the world is half
// built. The frame's windows are disabled meanwhile, which takes the keyboard focus from the one
// that had it: it is given back when the dialog goes (FocusReturn), so the keys go on where they
// went (the view's accelerators after Ctrl+S over the view).
#pragma once

#include "ProgressSink.h"

#include <cstdint>

class FocusReturn;
class wxProgressDialog;
class wxWindow;

class WxProgressSink final : public ProgressSink
{
public:
	WxProgressSink(wxWindow* parent, FocusReturn& focus) : m_parent(parent), m_focus(focus) {}
	~WxProgressSink() override;

	void Begin(const char16_t* caption, uint32_t stageCount) override;
	void Stage(uint32_t stage, const char16_t* text) override;
	void End() override;

	bool IsBusy() const { return m_depth > 0; }

private:
	wxWindow* m_parent;
	FocusReturn& m_focus;
	wxProgressDialog* m_dialog = nullptr;
	uint32_t m_depth = 0; // an operation may run inside another (an Open's recovery New)
	uint32_t m_stageCount = 0;
};
