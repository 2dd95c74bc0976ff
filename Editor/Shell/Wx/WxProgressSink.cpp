#include "WxProgressSink.h"

#include "WxText.h"

#include <wx/progdlg.h>
#include <wx/toplevel.h>

WxProgressSink::~WxProgressSink()
{
	delete m_dialog;
	if (m_waitingFrame != nullptr)
		m_waitingFrame->Unbind(wxEVT_ACTIVATE, &WxProgressSink::OnActivate, this);
}

void WxProgressSink::Begin(const char16_t* caption, uint32_t stageCount)
{
	if (m_depth++ > 0)
		return;
	m_stageCount = stageCount > 0 ? stageCount : 1;
	m_focused = wxWindow::FindFocus();
	m_dialog = new wxProgressDialog(WideToWx(caption), " ", int(m_stageCount), m_parent, wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH);
}

void WxProgressSink::Stage(uint32_t stage, const char16_t* text)
{
	if (m_dialog != nullptr && m_depth == 1)
		m_dialog->Update(int(stage < m_stageCount ? stage : m_stageCount - 1), WideToWx(text));
}

void WxProgressSink::End()
{
	if (m_depth == 0 || --m_depth > 0)
		return;
	delete m_dialog;
	m_dialog = nullptr;
	GiveFocusBack();
}

void WxProgressSink::GiveFocusBack()
{
	if (m_focused == nullptr || !m_focused->IsShownOnScreen())
		return;
	auto* frame = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(m_focused));
	if (frame == nullptr || frame->IsActive())
	{
		m_focused->SetFocus();
		m_focused = nullptr;
		return;
	}
	// The toolkit brings a window it gives the focus to over every other one when its frame is
	// not the active window, as it is not while the dialog goes: the frame would cover the
	// floating tool windows. So the focus waits until the frame is active again.
	if (m_waitingFrame == nullptr)
	{
		m_waitingFrame = frame;
		frame->Bind(wxEVT_ACTIVATE, &WxProgressSink::OnActivate, this);
	}
}

void WxProgressSink::OnActivate(wxActivateEvent& event)
{
	event.Skip();
	if (!event.GetActive() || m_waitingFrame == nullptr)
		return;
	m_waitingFrame->Unbind(wxEVT_ACTIVATE, &WxProgressSink::OnActivate, this);
	m_waitingFrame = nullptr;
	if (m_focused != nullptr && m_focused->IsShownOnScreen())
		m_focused->SetFocus();
	m_focused = nullptr;
}
