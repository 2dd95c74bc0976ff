/*
 * Shows the chosen item as a picture that a timer redraws, with sliders for zoom and tilt and a
 * swatch for the background. Each tick has m_core render into a pixel buffer, which becomes
 * m_picture; painting only copies that bitmap, so it needs no rendering. Values set from outside
 * go to m_core first and are then copied to the sliders, while the designer's changes go from the
 * controls to m_core. Attach starts the timer, and ReleasePicture stops it before the picture is
 * given up.
 */
#include "CPreviewWindow.h"

#include "CWedDoc.h"
#include "ColourSwatches.h"
#include "PictureBitmap.h"
#include "RasterViewCore.h"
#include "TickSource.h"
#include "WxText.h"

#include <wx/dcbuffer.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <vector>

namespace
{
constexpr char Caption[] = "Object and Effect View";
// The window's size in dialog units.
constexpr int WidthDialogUnits = 128;
constexpr int HeightDialogUnits = 161;
}

CPreviewWindow::CPreviewWindow(wxWindow* parent, RasterViewCore& view, PreviewWindowCore::Clock clock)
	: CToolWindow(parent, Caption, wxCAPTION | wxCLOSE_BOX),
	  m_view(view), m_core(std::move(clock)), m_timer(this)
{
	SetName("ObjectAndEffectView");
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	m_area = new wxWindow(this, PreviewAreaId, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME);
	// The buffered paint DC needs this style; it also keeps the toolkit from erasing the area
	// before each paint, which would flicker.
	m_area->SetBackgroundStyle(wxBG_STYLE_PAINT);
	column->Add(m_area, 1, wxEXPAND | wxALL, 4);

	wxStaticBoxSizer* options = new wxStaticBoxSizer(wxVERTICAL, this, "Preview options");
	wxBoxSizer* colourRow = new wxBoxSizer(wxHORIZONTAL);
	colourRow->Add(new wxStaticText(options->GetStaticBox(), wxID_ANY, "Background color :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
	m_background = new L_MFC_ColorStatic(options->GetStaticBox(), BackgroundId);
	colourRow->Add(m_background, 0, wxALIGN_CENTER_VERTICAL);
	options->Add(colourRow, 0, wxALL, 2);
	options->Add(new wxStaticText(options->GetStaticBox(), wxID_ANY, "Zoom"), 0, wxLEFT | wxTOP, 2);
	// The range 0 to 1 only serves until SyncTrackbars sets the real one.
	m_zoom = new wxSlider(options->GetStaticBox(), ZoomId, 0, 0, 1);
	options->Add(m_zoom, 0, wxEXPAND);
	options->Add(new wxStaticText(options->GetStaticBox(), wxID_ANY, "Tilt"), 0, wxLEFT | wxTOP, 2);
	m_tilt = new wxSlider(options->GetStaticBox(), TiltId, 0, 0, 1);
	options->Add(m_tilt, 0, wxEXPAND);
	column->Add(options, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
	SetSizer(column);
	SetSize(ConvertDialogToPixels(wxSize(WidthDialogUnits, HeightDialogUnits)));

	// Paint events do not climb to the parent, so this is bound on the area itself. Slider and
	// button events do climb, so the dialog can take them from inside the static box.
	m_area->Bind(wxEVT_PAINT, &CPreviewWindow::OnPaintArea, this);
	Bind(wxEVT_SLIDER, &CPreviewWindow::OnSlider, this);
	Bind(wxEVT_BUTTON, &CPreviewWindow::OnBackground, this, BackgroundId);
	Bind(wxEVT_TIMER, &CPreviewWindow::OnTimer, this);
	Bind(wxEVT_MOVE, &CPreviewWindow::OnMove, this);
	Bind(wxEVT_CLOSE_WINDOW, &CPreviewWindow::OnClose, this);
}

CPreviewWindow::~CPreviewWindow()
{
	m_timer.Stop();
}

void CPreviewWindow::Attach(CWedDoc& document)
{
	m_core.Attach(document);
	SyncTrackbars();
	m_timer.Start(int(EditorTimerPeriodMs));
}

void CPreviewWindow::ReleasePicture()
{
	// The timer stops first, so that no later tick renders with what Release gives back.
	m_timer.Stop();
	m_core.Release();
	m_picture = wxBitmap();
}

// Ranges are set before values, because a slider holds its value within its current range. A
// maximum below the minimum is raised to it: 5 and 3 give the range 5 to 5. Tilt positions are
// counted in TrackbarScale steps for each unit of tilt. Setting a slider from code sends no event,
// so this does not come back through OnSlider.
void CPreviewWindow::SyncTrackbars()
{
	m_zoom->SetRange(m_core.GetZoomMinimum(), std::max(m_core.GetZoomMinimum(), m_core.GetZoomMaximum()));
	m_zoom->SetValue(m_core.GetZoomPosition());
	m_tilt->SetRange(0, std::max(0, m_core.GetTiltMaximum() * PreviewWindowCore::TrackbarScale));
	m_tilt->SetValue(m_core.GetTiltPosition());
}

void CPreviewWindow::SetZoomRange(float minimum, float maximum)
{
	m_core.SetZoomRange(minimum, maximum);
	SyncTrackbars();
}

void CPreviewWindow::SetZoom(float zoom)
{
	m_core.SetZoom(zoom);
	SyncTrackbars();
}

void CPreviewWindow::SetTiltRange(int32_t maximum)
{
	m_core.SetTiltRange(maximum);
	SyncTrackbars();
}

void CPreviewWindow::SetTilt(float tilt)
{
	m_core.SetTilt(tilt);
	SyncTrackbars();
}

void CPreviewWindow::SetItemName(const L_String& name)
{
	SetTitle(ToWx(name));
}

void CPreviewWindow::SetBackgroundColor(L_Color color)
{
	m_core.SetBackgroundColor(color);
	// The swatch keeps a window-system colour: red in the low byte, no top byte.
	L_Color shown = color;
	// For example 0xFFFF8000, with red FF and green 80, becomes 0xFF0080FF when swapped and
	// 0x000080FF once the top byte is masked off.
	shown.SwapRedBlue();
	m_background->SetColour(shown.value & 0x00FFFFFFu);
	wxDialog::Refresh(true);
}

void CPreviewWindow::OnTimer(wxTimerEvent&)
{
	// Nothing is drawn while no item is chosen or the window is hidden.
	if (!IsShown() || m_core.GetDocument() == nullptr || !m_core.HasItem())
		return;
	const wxSize size = m_area->GetClientSize();
	std::vector<uint32_t> pixels;
	// An area without size or a failed render keeps the last picture.
	if (size.x <= 0 || size.y <= 0 || !m_core.Render(uint32_t(size.x), uint32_t(size.y), pixels))
		return;
	m_picture = BitmapOfPixels(pixels, size.x, size.y);
	m_area->Refresh(false);
}

void CPreviewWindow::OnPaintArea(wxPaintEvent&)
{
	wxAutoBufferedPaintDC dc(m_area);
	const L_Color clear = m_core.GetBackgroundColor();
	// Here the colour is used unswapped: red is in bits 16 to 23, green in 8 to 15 and blue in the
	// low byte.
	dc.SetBackground(wxBrush(wxColour((unsigned char)(clear.value >> 16), (unsigned char)(clear.value >> 8), (unsigned char)clear.value)));
	dc.Clear();
	// The last picture outlives its item, so it is drawn only while there is one; otherwise the
	// area shows the plain background.
	if (m_picture.IsOk() && m_core.HasItem())
		dc.DrawBitmap(m_picture, 0, 0);
}

void CPreviewWindow::OnSlider(wxCommandEvent& event)
{
	if (m_core.GetDocument() == nullptr)
		return;
	// Both sliders report here and are told apart by id; the value is read from the control
	// itself.
	if (event.GetId() == ZoomId)
		m_core.OnZoomTrackbar(m_zoom->GetValue());
	else if (event.GetId() == TiltId)
		m_core.OnTiltTrackbar(m_tilt->GetValue());
}

// The swatch already shows the new colour, so it is only converted back to the core's byte order,
// and the area alone is repainted.
void CPreviewWindow::OnBackground(wxCommandEvent&)
{
	const uint32_t colorRef = m_background->GetColour();
	L_Color color(colorRef);
	color.SwapRedBlue();
	m_core.ChooseBackgroundColor(color);
	m_area->Refresh(false);
}

void CPreviewWindow::OnMove(wxMoveEvent& event)
{
	// The window floats over the view, so moving it uncovers parts that the view must draw again.
	m_view.InvalidateView();
	event.Skip();
}

void CPreviewWindow::OnClose(wxCloseEvent&)
{
	// There is no document before the first Attach, and then no flag to clear. The window is
	// hidden and not destroyed, so it can be shown again; the timer runs on, but OnTimer returns
	// at once while the window is hidden.
	if (CWedDoc* document = m_core.GetDocument())
		document->GetSettings().showObjectEffectWindow = 0;
	Hide();
}
