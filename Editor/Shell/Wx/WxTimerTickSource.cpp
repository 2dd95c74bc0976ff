/*
 * Drives a TickTarget from two wxTimers that share one handler, the event's id telling the target
 * which of them fired. The owner must outlive this object, whose destructor unbinds from it.
 */
#include "WxTimerTickSource.h"

WxTimerTickSource::WxTimerTickSource(wxEvtHandler* owner) : m_owner(owner), m_picture(owner, TimerPicture), m_input(owner, TimerInput)
{
	m_owner->Bind(wxEVT_TIMER, &WxTimerTickSource::OnTimer, this, TimerPicture);
	m_owner->Bind(wxEVT_TIMER, &WxTimerTickSource::OnTimer, this, TimerInput);
}

WxTimerTickSource::~WxTimerTickSource()
{
	// Stopped first, then unbound with the same arguments as in Bind, which is how wxWidgets finds
	// the binding.
	Stop();
	m_owner->Unbind(wxEVT_TIMER, &WxTimerTickSource::OnTimer, this, TimerPicture);
	m_owner->Unbind(wxEVT_TIMER, &WxTimerTickSource::OnTimer, this, TimerInput);
}

void WxTimerTickSource::Start(TickTarget& target)
{
	m_target = &target;
	m_picture.Start(int(EditorTimerPeriodMs));
	m_input.Start(int(EditorTimerPeriodMs));
}

void WxTimerTickSource::Stop()
{
	m_picture.Stop();
	m_input.Stop();
	m_target = nullptr;
}

void WxTimerTickSource::OnTimer(wxTimerEvent& event)
{
	// The target is null after Stop, so a timer event still queued then is dropped.
	if (m_target != nullptr)
		m_target->OnTimer(EditorTimer(event.GetId()));
}
