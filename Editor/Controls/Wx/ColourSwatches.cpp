/*
 * Fills a window with the model's colour and lets a left click change it through the model's Pick.
 * The setters store the colour and repaint but send no button event, so an owner can call them
 * from its own handler.
 */
#include "ColourSwatches.h"

#include "WxColorRef.h"

#include <wx/dcclient.h>

ColourSwatchWindow::ColourSwatchWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
	: wxWindow(parent, id, position, size, wxBORDER_NONE)
{
	SetBackgroundStyle(wxBG_STYLE_PAINT);
	Bind(wxEVT_PAINT, &ColourSwatchWindow::OnPaint, this);
	Bind(wxEVT_LEFT_DOWN, &ColourSwatchWindow::OnLeftDown, this);
}

void ColourSwatchWindow::OnPaint(wxPaintEvent&)
{
	wxPaintDC dc(this);
	const wxColour fill = ColourOfColorRef(m_model.GetColor());
	// The pen has the fill's colour, so no outline shows.
	dc.SetPen(wxPen(fill));
	dc.SetBrush(wxBrush(fill));
	const wxSize size = GetClientSize();
	dc.DrawRectangle(0, 0, size.x, size.y);
}

void ColourSwatchWindow::OnLeftDown(wxMouseEvent& event)
{
	m_model.Pick(this);
	Refresh();
	if (wxWindow* top = wxGetTopLevelParent(this))
		top->Refresh(false);
	// The owner hears the click whatever the chooser did.
	wxCommandEvent clicked(wxEVT_BUTTON, GetId());
	clicked.SetEventObject(this);
	// A command event climbs to the parent windows, so a dialog can handle it by id.
	ProcessWindowEvent(clicked);
	event.Skip();
}

void CColorSwatch::SetColor(uint32_t colorRef)
{
	GetModel().SetColor(colorRef);
	Refresh();
}

void CColorSwatch::SetColorValue(const L_Color& color)
{
	GetModel().SetColorValue(color);
	Refresh();
}

void L_MFC_ColorStatic::SetColour(uint32_t colorRef)
{
	GetModel().SetColor(colorRef);
	Refresh();
}
