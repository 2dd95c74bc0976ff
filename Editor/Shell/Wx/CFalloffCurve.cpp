/*
 * Plots a brush's falloff as a row of points and turns a left click or drag into a new falloff for
 * the owner's callback; the brush itself is only read here.
 */
#include "CFalloffCurve.h"

#include "CEditBrush.h"
#include "FalloffCurveModel.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

CFalloffCurve::CFalloffCurve(wxWindow* parent, wxWindowID id, const wxSize& size) : wxWindow(parent, id, wxDefaultPosition, size)
{
	// wxAutoBufferedPaintDC requires this style, set before the first paint.
	SetBackgroundStyle(wxBG_STYLE_PAINT);
	Bind(wxEVT_PAINT, &CFalloffCurve::OnPaint, this);
	Bind(wxEVT_LEFT_DOWN, &CFalloffCurve::OnMouse, this);
	Bind(wxEVT_MOTION, &CFalloffCurve::OnMouse, this);
}

void CFalloffCurve::OnPaint(wxPaintEvent&)
{
	wxAutoBufferedPaintDC dc(this);
	const wxSize size = GetClientSize();
	dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
	dc.Clear();
	if (m_brush != nullptr)
	{
		dc.SetPen(*wxBLACK_PEN);
		for (int x = 1; x < size.x; ++x)
			dc.DrawPoint(x, FalloffCurveRow(m_brush->falloff, x, size.x, size.y));
	}
	dc.SetBrush(*wxTRANSPARENT_BRUSH);
	dc.SetPen(*wxBLACK_PEN);
	dc.DrawRectangle(GetClientRect());
}

void CFalloffCurve::OnMouse(wxMouseEvent& event)
{
	if (event.LeftDown() || (event.Dragging() && event.LeftIsDown()))
	{
		// The callback runs before the repaint is requested, so a falloff the owner stores in the
		// brush shows in the next paint.
		if (m_changed)
			m_changed(FalloffAtColumn(event.GetX(), GetClientSize().x));
		Refresh(true);
	}
	event.Skip();
}
