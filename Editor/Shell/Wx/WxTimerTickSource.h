// The frame's two window timers, 5 and 6, on the editor's tick period.
#pragma once

#include "TickSource.h"

#include <wx/timer.h>

class wxEvtHandler;

class WxTimerTickSource final : public TickSource
{
public:
	explicit WxTimerTickSource(wxEvtHandler* owner);
	~WxTimerTickSource() override;

	void Start(TickTarget& target) override;
	void Stop() override;

private:
	void OnTimer(wxTimerEvent& event);

	wxEvtHandler* m_owner;
	wxTimer m_picture;
	wxTimer m_input;
	TickTarget* m_target = nullptr;
};
