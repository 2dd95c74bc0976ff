#include "CMiniMapWindow.h"

#include "CWedDoc.h"
#include "PictureBitmap.h"
#include "RasterViewCore.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <optional>
#include <vector>

CMiniMapWindow::CMiniMapWindow(wxWindow* parent, CWedDoc& document, RasterViewCore& view)
	: CToolWindow(parent, "MiniMap View", wxCAPTION | wxCLOSE_BOX),
	  m_document(document), m_view(view)
{
	SetName("MiniMapView");
	SetClientSize(ClientSide, ClientSide);
	SetBackgroundStyle(wxBG_STYLE_PAINT);
	Bind(wxEVT_PAINT, &CMiniMapWindow::OnPaint, this);
	Bind(wxEVT_LEFT_DOWN, &CMiniMapWindow::OnLeftDown, this);
	Bind(wxEVT_LEFT_UP, &CMiniMapWindow::OnLeftUp, this);
	Bind(wxEVT_MOTION, &CMiniMapWindow::OnMotion, this);
	Bind(wxEVT_MOUSE_CAPTURE_LOST, &CMiniMapWindow::OnCaptureLost, this);
	Bind(wxEVT_MOVE, &CMiniMapWindow::OnMove, this);
	Bind(wxEVT_CLOSE_WINDOW, &CMiniMapWindow::OnClose, this);
}

void CMiniMapWindow::AttachDocument()
{
	m_core.AttachDocument(m_document);
	ShowPicture();
}

void CMiniMapWindow::Refresh()
{
	// The whole map drawn again takes several frames of the view on a software device: the
	// cursor says so while it does.
	std::optional<wxBusyCursor> busy;
	if (IsShown())
		busy.emplace();
	m_core.Refresh(m_document, IsShown());
	ShowPicture();
}

void CMiniMapWindow::UpdateImage()
{
	wxBusyCursor busy;
	m_core.UpdateImage();
	ShowPicture();
}

void CMiniMapWindow::ReleasePicture()
{
	m_core.Release();
	m_picture = wxBitmap();
}

void CMiniMapWindow::ShowPicture()
{
	// The window keeps the picture as a bitmap: it repaints from it without the device.
	std::vector<uint32_t> pixels;
	const int side = int(CMiniMapRenderer::PictureSize);
	m_picture = m_core.ReadPicture(pixels) ? BitmapOfPixels(pixels, side, side) : wxBitmap();
	wxDialog::Refresh(false);
}

void CMiniMapWindow::OnPaint(wxPaintEvent&)
{
	wxAutoBufferedPaintDC dc(this);
	const wxSize client = GetClientSize();
	dc.SetBackground(*wxBLACK_BRUSH);
	dc.Clear();
	if (!m_picture.IsOk() || client.x <= 0 || client.y <= 0)
		return;
	const wxImage stretched = m_picture.ConvertToImage().Scale(client.x, client.y, wxIMAGE_QUALITY_BILINEAR);
	dc.DrawBitmap(wxBitmap(stretched), 0, 0);
}

void CMiniMapWindow::MoveViewTo(const wxPoint& point)
{
	const wxSize client = GetClientSize();
	if (client.x > 0 && client.y > 0)
		m_core.MoveView(m_view, point.x, point.y, uint32_t(client.x), uint32_t(client.y));
}

void CMiniMapWindow::OnLeftDown(wxMouseEvent& event)
{
	// The drag keeps reporting outside the window, where the point holds to the map's edge.
	if (!HasCapture())
		CaptureMouse();
	MoveViewTo(event.GetPosition());
}

void CMiniMapWindow::OnLeftUp(wxMouseEvent&)
{
	if (HasCapture())
		ReleaseMouse();
}

void CMiniMapWindow::OnCaptureLost(wxMouseCaptureLostEvent&)
{
}

void CMiniMapWindow::OnMotion(wxMouseEvent& event)
{
	if (m_document.IsApplicationActive() && FindFocus() != this)
		SetFocus();
	if (event.LeftIsDown())
		MoveViewTo(event.GetPosition());
}

void CMiniMapWindow::OnMove(wxMoveEvent& event)
{
	// The window floats over the view, which repaints what it uncovered.
	m_view.InvalidateView();
	event.Skip();
}

void CMiniMapWindow::OnClose(wxCloseEvent&)
{
	m_document.GetSettings().showMiniMapWindow = 0;
	Hide();
}
