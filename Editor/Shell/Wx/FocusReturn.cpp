/*
 * Remembers the last focused window inside the frame and gives it the focus back, at once or,
 * through m_waiting, at the frame's next activation.
 */
#include "FocusReturn.h"

#include <wx/toplevel.h>

FocusReturn::FocusReturn(wxTopLevelWindow& frame) : m_frame(frame)
{
	m_frame.Bind(wxEVT_ACTIVATE, &FocusReturn::OnActivate, this);
}

FocusReturn::~FocusReturn()
{
	m_frame.Unbind(wxEVT_ACTIVATE, &FocusReturn::OnActivate, this);
}

void FocusReturn::Note(wxWindow* focused)
{
	// The frame itself is not kept, so its own focus leaves the last child noted.
	if (focused != nullptr && focused != &m_frame && wxGetTopLevelParent(focused) == &m_frame)
		m_last = focused;
}

void FocusReturn::GiveBack()
{
	if (!m_frame.IsActive())
	{
		m_waiting = true;
		return;
	}
	m_waiting = false;
	if (m_last != nullptr && m_last->IsShownOnScreen() && m_last->IsEnabled() && wxWindow::FindFocus() != m_last)
		m_last->SetFocus();
}

void FocusReturn::OnActivate(wxActivateEvent& event)
{
	event.Skip();
	if (event.GetActive() && m_waiting)
		GiveBack();
}
