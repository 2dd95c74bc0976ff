/*
 * Draws a title band with a close box and turns mouse events on it into moving, closing or a
 * callback. A press either arms the close box or begins a drag, and the motion and release
 * handlers act on the flag that press left behind. The mouse is captured for the length of a drag,
 * and every way out of it clears m_dragging.
 */
#include "CDialogCaption.h"

#include <wx/dcbuffer.h>
#include <wx/dialog.h>
#include <wx/settings.h>

namespace
{
constexpr int Padding = 5; // above and below the title, and round the close box
constexpr int BandLightness = 92; // percent of the dialog's face
}

CDialogCaption::CDialogCaption(wxDialog* dialog, const wxString& title)
	: wxWindow(dialog, wxID_ANY), m_dialog(dialog), m_title(title)
{
	SetName("Caption");
	SetBackgroundStyle(wxBG_STYLE_PAINT);
	// The title's height plus padding on both sides: a character height of 16 gives a band of 26.
	SetMinSize(wxSize(-1, GetCharHeight() + 2 * Padding));
	Bind(wxEVT_PAINT, &CDialogCaption::OnPaint, this);
	Bind(wxEVT_LEFT_DOWN, &CDialogCaption::OnLeftDown, this);
	Bind(wxEVT_MOTION, &CDialogCaption::OnMotion, this);
	Bind(wxEVT_LEFT_UP, &CDialogCaption::OnLeftUp, this);
	Bind(wxEVT_LEFT_DCLICK, &CDialogCaption::OnDoubleClick, this);
	Bind(wxEVT_MOUSE_CAPTURE_LOST, &CDialogCaption::OnCaptureLost, this);
}

// A square at the right end, worked out from the present size, so it follows the dialog's width.
// In a caption of 300 by 26 the side is 26 - 10 = 16 and the left edge 300 - 5 - 16 = 279. The
// side is never less than 1.
wxRect CDialogCaption::GetCloseBox() const
{
	const wxSize size = GetClientSize();
	const int side = std::max(size.y - 2 * Padding, 1);
	return wxRect(size.x - Padding - side, Padding, side, side);
}

void CDialogCaption::OnPaint(wxPaintEvent&)
{
	wxAutoBufferedPaintDC dc(this);
	// A band a shade darker than the dialog, with a line below it.
	const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
	const wxSize size = GetClientSize();
	dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE).ChangeLightness(BandLightness)));
	dc.Clear();
	dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
	dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
	dc.SetFont(GetFont().Bold());
	dc.SetTextForeground(text);
	dc.DrawText(m_title, Padding, (size.y - dc.GetCharHeight()) / 2);
	// The close box: a cross.
	const wxRect box = GetCloseBox().Deflate(3);
	dc.SetPen(wxPen(text, 2));
	// DrawLine leaves out its end point, so both strokes run one pixel further to reach the
	// corners.
	dc.DrawLine(box.GetLeftTop(), box.GetBottomRight() + wxPoint(1, 1));
	dc.DrawLine(box.GetRightTop() + wxPoint(1, 0), box.GetBottomLeft() + wxPoint(0, 1));
}

void CDialogCaption::OnLeftDown(wxMouseEvent& event)
{
	if (GetCloseBox().Contains(event.GetPosition()))
	{
		m_closePressed = true;
		return;
	}
	// Measured on the screen, because the caption moves along with the dialog and its client
	// coordinates shift under the pointer.
	m_grab = ClientToScreen(event.GetPosition()) - m_dialog->GetPosition();
	m_dragging = true;
	if (!HasCapture())
		CaptureMouse();
}

void CDialogCaption::OnMotion(wxMouseEvent& event)
{
	if (m_dragging && event.LeftIsDown())
		m_dialog->Move(ClientToScreen(event.GetPosition()) - m_grab);
}

void CDialogCaption::OnLeftUp(wxMouseEvent& event)
{
	EndDrag();
	// The dialog closes only if both press and release fall in the box, so sliding off it before
	// letting go cancels.
	if (m_closePressed && GetCloseBox().Contains(event.GetPosition()))
		m_dialog->Close();
	m_closePressed = false;
}

void CDialogCaption::OnDoubleClick(wxMouseEvent& event)
{
	// The drag and its capture end before the callback, which may resize the dialog.
	EndDrag();
	if (GetCloseBox().Contains(event.GetPosition()))
		return;
	if (m_doubleClicked)
		m_doubleClicked();
}

void CDialogCaption::OnCaptureLost(wxMouseCaptureLostEvent&)
{
	// The capture is already gone here, so there is nothing to release; only the flag is cleared.
	m_dragging = false;
}

void CDialogCaption::EndDrag()
{
	m_dragging = false;
	if (HasCapture())
		ReleaseMouse();
}
