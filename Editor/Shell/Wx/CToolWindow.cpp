#include "CToolWindow.h"

CToolWindow::CToolWindow(wxWindow* owner, const wxString& caption, long style)
	: wxDialog(owner, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, style)
{
	Bind(wxEVT_SHOW, &CToolWindow::OnShow, this);
}

bool CToolWindow::Show(bool show)
{
	m_wanted = show;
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
	if (const std::optional<wxPoint> place = m_opening())
	{
		m_opening = nullptr;
		Move(*place);
	}
}

void CToolWindow::OnShow(wxShowEvent& event)
{
	// A late map notice for a window hidden since: it stays hidden.
	if (event.IsShown() && !m_wanted)
		wxDialog::Show(false);
	event.Skip();
}
