#include "CRasterView.h"

#include "CMainFrame.h"
#include "CWedDoc.h"
#include "GlRenderSystem.h"
#include "ShellCommands.h"
#include "StreamTimer.h"
#include "WxGlCanvasContext.h"
#include "WxProgressSink.h"

#include <wx/dcclient.h>
#include <wx/statusbr.h>

namespace
{
wxGLAttributes ViewAttributes()
{
	wxGLAttributes attributes;
	attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).Stencil(8).EndList();
	return attributes;
}
}

CRasterView::CRasterView(wxWindow* parent, CMainFrame& frame, UpdateHints& hints)
	: wxGLCanvas(parent, ViewAttributes(), wxID_ANY, wxDefaultPosition, wxSize(0, 20), wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
	  m_frame(frame), m_core(*this, hints)
{
	SetName("RasterView");
	// The view never erases: every frame covers it.
	SetBackgroundStyle(wxBG_STYLE_PAINT);
	Bind(wxEVT_PAINT, &CRasterView::OnPaint, this);
	Bind(wxEVT_SIZE, &CRasterView::OnSize, this);
	Bind(wxEVT_MOTION, &CRasterView::OnPointerOver, this);
	// The pointer's entry comes as an event of its own before its first move, and a tick may run
	// between the two: the view takes the focus already then, so that the tick sees the pointer
	// back and a click right after is taken as any other.
	Bind(wxEVT_ENTER_WINDOW, &CRasterView::OnPointerOver, this);
	Bind(wxEVT_MOUSEWHEEL, &CRasterView::OnMouseWheel, this);
	Bind(wxEVT_LEFT_DCLICK, &CRasterView::OnDoubleClick, this);
	Bind(wxEVT_SCROLLWIN_LINEUP, &CRasterView::OnScroll, this);
	Bind(wxEVT_SCROLLWIN_LINEDOWN, &CRasterView::OnScroll, this);
	Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CRasterView::OnScroll, this);
	Bind(wxEVT_KEY_DOWN, &CRasterView::OnKeyDown, this);
	Bind(wxEVT_KILL_FOCUS, &CRasterView::OnKillFocus, this);
}

CRasterView::~CRasterView()
{
	Teardown();
}

ViewKey CRasterView::ViewKeyOf(int keyCode)
{
	switch (keyCode)
	{
	case WXK_UP:
	case WXK_NUMPAD_UP:
		return ViewKey::Up;
	case WXK_DOWN:
	case WXK_NUMPAD_DOWN:
		return ViewKey::Down;
	case WXK_LEFT:
	case WXK_NUMPAD_LEFT:
		return ViewKey::Left;
	case WXK_RIGHT:
	case WXK_NUMPAD_RIGHT:
		return ViewKey::Right;
	case WXK_SPACE:
		return ViewKey::Space;
	case WXK_DELETE:
	case WXK_NUMPAD_DELETE:
		return ViewKey::Delete;
	case WXK_ESCAPE:
		return ViewKey::Escape;
	// The main keyboard's plus shares its key with the equals sign.
	case '+':
	case '=':
	case WXK_ADD:
	case WXK_NUMPAD_ADD:
		return ViewKey::Plus;
	case '-':
	case WXK_SUBTRACT:
	case WXK_NUMPAD_SUBTRACT:
		return ViewKey::Minus;
	case WXK_SHIFT:
		return ViewKey::Shift;
	case WXK_CONTROL:
		return ViewKey::Ctrl;
	case WXK_ALT:
		return ViewKey::Alt;
	default:
		return ViewKey::Count;
	}
}

void CRasterView::InitialUpdate(CWedDoc& document, PcmMixer* mixer, TimerClock* soundClock)
{
	if (!m_core.IsStarted())
	{
		m_glContext = std::make_unique<WxGlCanvasContext>(*this);
		m_glContext->AddCanvas(this, this);
		InstallGlRenderSystem(m_glContext.get());
		ViewLifeSetup setup;
		setup.window = this;
		setup.mixer = mixer;
		if (soundClock != nullptr)
		{
			setup.soundClock = soundClock;
			setup.soundPeriod = StreamTimer::MaximumPeriod;
		}
		m_core.InitialUpdate(document, setup);
		return;
	}
	m_core.InitialUpdate(document, ViewLifeSetup());
}

void CRasterView::Teardown()
{
	if (!m_core.IsStarted())
		return;
	m_core.Teardown();
	InstallGlRenderSystem(nullptr);
	if (m_glContext != nullptr)
		m_glContext->RemoveCanvas(this);
	m_glContext.reset();
}

bool CRasterView::IsCursorOver() const
{
	const wxPoint cursor = ScreenToClient(wxGetMousePosition());
	const wxSize size = wxGLCanvas::GetClientSize();
	return cursor.x >= 0 && cursor.x < size.x && cursor.y >= 0 && cursor.y < size.y;
}

// ViewWindow.

void CRasterView::GetClientSize(uint32_t& width, uint32_t& height) const
{
	const wxSize size = wxGLCanvas::GetClientSize();
	width = uint32_t(std::max(size.x, 0));
	height = uint32_t(std::max(size.y, 0));
}

bool CRasterView::HasKeyboardFocus() const
{
	return FindFocus() == this;
}

bool CRasterView::IsInputHeldElsewhere() const
{
	const wxWindow* capture = wxWindow::GetCapture();
	return (capture != nullptr && capture != this) || m_frame.IsInMenu();
}

void CRasterView::SetStatusText(int pane, const char* text)
{
	if (wxStatusBar* bar = m_frame.GetStatusBar(); bar != nullptr && pane < bar->GetFieldsCount())
		bar->SetStatusText(wxString::FromAscii(text), pane);
}

void CRasterView::RunFrameCommand(int32_t command)
{
	m_frame.GetCommands().Execute(command);
}

// Events.

void CRasterView::OnPaint(wxPaintEvent&)
{
	wxPaintDC dc(this); // the window system counts the paint as done
	// A progress dialog lets the window system paint while New, Open or Save is half done.
	if (const WxProgressSink* progress = dynamic_cast<const WxProgressSink*>(GetProgressSink()); progress != nullptr && progress->IsBusy())
		return;
	m_core.Paint();
}

void CRasterView::OnSize(wxSizeEvent& event)
{
	// The device is checked once the sizes have settled: at the frame's next tick.
	m_sizeChanged = true;
	event.Skip();
}

void CRasterView::CheckSizeChange()
{
	if (!m_sizeChanged)
		return;
	m_sizeChanged = false;
	m_core.OnSize(m_frame.IsIconized() || !m_frame.IsShown(), false);
}

void CRasterView::OnPointerOver(wxMouseEvent& event)
{
	if (CWedDoc* document = m_core.GetDocument(); document != nullptr && document->IsApplicationActive() && FindFocus() != this)
		SetFocus();
	event.Skip();
}

void CRasterView::OnMouseWheel(wxMouseEvent& event)
{
	m_core.GetInput().OnMouseWheel(event.GetWheelRotation(), event.ShiftDown(), event.ControlDown());
}

void CRasterView::OnDoubleClick(wxMouseEvent& event)
{
	m_core.GetInput().OnDoubleClick(event.GetX(), event.GetY());
	event.Skip();
}

void CRasterView::OnScroll(wxScrollWinEvent& event)
{
	const bool across = event.GetOrientation() == wxHORIZONTAL;
	const wxEventType type = event.GetEventType();
	if (type == wxEVT_SCROLLWIN_THUMBTRACK)
	{
		// A thumb dragged to a position other than the start moves as a step to the right.
		if (across && event.GetPosition() != 0)
			m_core.GetInput().OnScroll(ViewScroll::LineRight);
		return;
	}
	const bool back = type == wxEVT_SCROLLWIN_LINEUP;
	m_core.GetInput().OnScroll(across ? (back ? ViewScroll::LineLeft : ViewScroll::LineRight) : (back ? ViewScroll::LineUp : ViewScroll::LineDown));
}

void CRasterView::OnKeyDown(wxKeyEvent& event)
{
	// A key an open menu takes passes here first (the event filter); the menu must still get it.
	if (m_frame.IsInMenu())
	{
		event.Skip();
		return;
	}
	m_core.GetInput().OnKeyDown(event.GetKeyCode(), event.ControlDown(), event.AltDown());
	// An arrow left unhandled goes on to the window system, which moves the focus with it (plain,
	// with Ctrl or with Shift) to the next control: the view would lose its keys at once. The
	// arrows fly the camera on the input ticks; they are the view's.
	const ViewKey key = ViewKeyOf(event.GetKeyCode());
	if (key == ViewKey::Up || key == ViewKey::Down || key == ViewKey::Left || key == ViewKey::Right)
		return;
	event.Skip();
}

void CRasterView::OnKillFocus(wxFocusEvent& event)
{
	// The keys' releases will reach whichever window has the focus now.
	m_core.GetInputState().ReleaseAll();
	event.Skip();
}
