#include "CToolWindow.h"

#include <algorithm>

namespace
{
constexpr size_t SentPlacesKept = 16;
}

CToolWindow::CToolWindow(wxWindow* owner, const wxString& caption, long style)
	: wxDialog(owner, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, style)
{
	Bind(wxEVT_SHOW, &CToolWindow::OnShow, this);
	Bind(wxEVT_MOVE, &CToolWindow::OnMove, this);
}

bool CToolWindow::Show(bool show)
{
	m_wanted = show;
	if (!show)
		m_mapped = false;
	return wxDialog::Show(show);
}

void CToolWindow::OpenAt(std::function<std::optional<wxPoint>()> place)
{
	m_opening = std::move(place);
	MoveToOpening();
}

void CToolWindow::MoveToOpening()
{
	if (!m_opening)
		return;
	const std::optional<wxPoint> place = m_opening();
	if (!place || *place == GetPosition())
		return;
	// Bounded: a window system that never reports some moves must not make the list grow.
	if (m_sentTo.size() == SentPlacesKept)
		m_sentTo.pop_front();
	m_sentTo.push_back(*place);
	m_sent = true;
	Move(*place);
}

void CToolWindow::OnMove(wxMoveEvent& event)
{
	event.Skip();
	// Before the window was first sent to its place, the window manager put it where it likes.
	if (!m_opening || !m_sent)
		return;
	const wxPoint at = GetPosition();
	// The window system reports the places the window was sent to in order, some of them
	// perhaps merged into the last.
	const auto sent = std::find(m_sentTo.begin(), m_sentTo.end(), at);
	if (sent != m_sentTo.end())
	{
		m_sentTo.erase(m_sentTo.begin(), sent + 1);
		return;
	}
	// Somewhere it was not sent. Before the window is on the screen, the window manager put it
	// there (it places a window it is given as it likes): it goes back to its place. On the
	// screen, the designer dragged it there. (A window manager tells the window where a drag
	// left it only once the button is up, so the button says nothing.)
	if (!m_mapped)
	{
		CallAfter([this]
			{ MoveToOpening(); });
		return;
	}
	m_opening = nullptr;
	m_sentTo.clear();
}

void CToolWindow::OnShow(wxShowEvent& event)
{
	// A late map notice for a window hidden since: it stays hidden.
	if (event.IsShown() && !m_wanted)
		wxDialog::Show(false);
	m_mapped = event.IsShown() && m_wanted;
	event.Skip();
}
