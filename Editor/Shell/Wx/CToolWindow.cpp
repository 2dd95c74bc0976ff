#include "CToolWindow.h"

#include <dlfcn.h>

CToolWindow::CToolWindow(wxWindow* owner, const wxString& caption, long style)
	: wxDialog(owner, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, style)
{
	Bind(wxEVT_SHOW, &CToolWindow::OnShow, this);
	Bind(wxEVT_MOVE, &CToolWindow::OnMove, this);
	WatchMapNotices();
}

CToolWindow::~CToolWindow()
{
	using Disconnect = void (*)(void* instance, unsigned long handler);
	const auto disconnect = reinterpret_cast<Disconnect>(dlsym(RTLD_DEFAULT, "g_signal_handler_disconnect"));
	for (const unsigned long handler : m_mapNoticeHandlers)
		if (handler != 0 && disconnect != nullptr)
			disconnect(GetHandle(), handler);
}

void CToolWindow::WatchMapNotices()
{
	// Through the toolkit the process has loaded: no GTK headers here. GTK's map and unmap event
	// signals carry the window system's notices.
	using Handler = void (*)();
	using Connect = unsigned long (*)(void* instance, const char* signal, Handler handler, void* data, void* destroyData, int flags);
	const auto connect = reinterpret_cast<Connect>(dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
	if (connect == nullptr || GetHandle() == nullptr)
		return;
	using Notice = int (*)(void* widget, void* event, void* window);
	const Notice mapped = [](void*, void*, void* window) -> int
	{
		// A late map notice for a window hidden since is not its being on the screen.
		CToolWindow& self = *static_cast<CToolWindow*>(window);
		self.m_follow.SetOnScreen(self.m_wanted);
		return 0;
	};
	const Notice unmapped = [](void*, void*, void* window) -> int
	{
		static_cast<CToolWindow*>(window)->m_follow.SetOnScreen(false);
		return 0;
	};
	m_mapNoticeHandlers[0] = connect(GetHandle(), "map-event", reinterpret_cast<Handler>(mapped), this, nullptr, 0);
	m_mapNoticeHandlers[1] = connect(GetHandle(), "unmap-event", reinterpret_cast<Handler>(unmapped), this, nullptr, 0);
}

bool CToolWindow::Show(bool show)
{
	m_wanted = show;
	if (!show)
		m_follow.SetOnScreen(false);
	return wxDialog::Show(show);
}

void CToolWindow::OpenAt(std::function<std::optional<wxPoint>()> place)
{
	m_opening = std::move(place);
	MoveToOpening();
}

void CToolWindow::MoveToOpening()
{
	if (!m_opening || !m_follow.Follows())
		return;
	const std::optional<wxPoint> place = m_opening();
	if (!place || *place == GetPosition())
		return;
	m_follow.Sent(ScreenPoint{place->x, place->y});
	Move(*place);
}

void CToolWindow::OnMove(wxMoveEvent& event)
{
	event.Skip();
	if (!m_opening)
		return;
	// The window manager places a window it is given as it likes: it goes back to its place.
	// (A window manager tells the window where a drag left it only once the button is up, so the
	// button says nothing about the designer.)
	if (m_follow.Reported(ScreenPoint{GetPosition().x, GetPosition().y}) == ToolWindowOpening::Placed::ByTheWindowManager)
		CallAfter([this]
			{ MoveToOpening(); });
}

void CToolWindow::OnShow(wxShowEvent& event)
{
	// A late map notice for a window hidden since: it stays hidden.
	if (event.IsShown() && !m_wanted)
		wxDialog::Show(false);
	// Where the toolkit gives no map notices of the window system's, its own show event stands
	// for them.
	if (m_mapNoticeHandlers[0] == 0)
		m_follow.SetOnScreen(event.IsShown() && m_wanted);
	event.Skip();
}
