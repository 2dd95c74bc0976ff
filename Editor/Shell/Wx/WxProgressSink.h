// New, Open and Save report their stages in a progress dialog over the main frame. While it is
// up the 3D view draws nothing: the dialog lets the window system paint, and the world is half
// built.
#pragma once

#include "ProgressSink.h"

#include <memory>

class wxProgressDialog;
class wxWindow;

class WxProgressSink final : public ProgressSink
{
public:
	explicit WxProgressSink(wxWindow* parent) : m_parent(parent) {}
	~WxProgressSink() override;

	void Begin(const char16_t* caption, uint32_t stageCount) override;
	void Stage(uint32_t stage, const char16_t* text) override;
	void End() override;

	bool IsBusy() const { return m_depth > 0; }

private:
	wxWindow* m_parent;
	wxProgressDialog* m_dialog = nullptr;
	uint32_t m_depth = 0; // an operation may run inside another (an Open's recovery New)
	uint32_t m_stageCount = 0;
};
