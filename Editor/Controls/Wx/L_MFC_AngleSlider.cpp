/*
 * Draws a round dial with a knob on its rim and turns mouse and keys into calls on m_model, which
 * holds the value, the geometry and the drag state. Handlers pass their input to the model and
 * repaint, and OnPaint reads back from the model what it draws. A press captures the mouse, and
 * the drag ends at the button's release or at the loss of the capture. ApplyDefaults lays the dial
 * out, both in the constructor and on each resize.
 */
#include "L_MFC_AngleSlider.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <cmath>

namespace
{
constexpr double Pi = 3.14159265358979323846;

wxColour Blend(const wxColour& a, const wxColour& b, double weight)
{
	// A weight of 1 gives a and 0 gives b; it must stay within 0 to 1 for the sums to fit a byte.
	// Channels 0 and 255 at weight 0.25 give 191.25, cut to 191.
	return wxColour((unsigned char)(a.Red() * weight + b.Red() * (1.0 - weight)), (unsigned char)(a.Green() * weight + b.Green() * (1.0 - weight)),
		(unsigned char)(a.Blue() * weight + b.Blue() * (1.0 - weight)));
}

// A circle of single pixels, each shaded between dark and light by how much it faces a light
// from the upper left; only the pixels onHalf accepts (all without it).
template <typename Filter>
void ShadedCircle(wxDC& dc, double cx, double cy, double radius, const wxColour& dark, const wxColour& light, Filter onHalf)
{
	if (radius < 1.0)
		return;
	// The circle is about 6.28 * radius pixels long, so 8 * radius points stand closer than a
	// pixel and leave no gaps: radius 20 gives 160 points for some 126 pixels. The test above
	// keeps steps at 8 or more, so the division below is never by zero.
	const int steps = int(radius * 8.0);
	for (int i = 0; i < steps; ++i)
	{
		const double angle = 2.0 * Pi * i / steps;
		const double dx = std::cos(angle), dy = std::sin(angle);
		if (!onHalf(float(dx), float(dy)))
			continue;
		// With y growing downwards, -2.356 (-135 degrees) points to the upper left. There facing
		// is 0 and the weight 1, which gives the dark argument in full; at the lower right the
		// weight is near 0 and gives light. Callers swap the two colours to turn a sunken edge
		// into a raised one.
		double facing = -2.356 - std::atan2(dy, dx);
		while (facing < -Pi)
			facing += 2.0 * Pi;
		while (facing > Pi)
			facing -= 2.0 * Pi;
		const double weight = (std::cos(facing) + 1.0) / 2.0;
		dc.SetPen(wxPen(Blend(dark, light, weight)));
		dc.DrawPoint(int(std::lround(cx + dx * radius)), int(std::lround(cy + dy * radius)));
	}
}

bool Everywhere(float, float)
{
	return true;
}
}

L_MFC_AngleSlider::L_MFC_AngleSlider(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
	: wxControl(parent, id, position, size, wxBORDER_NONE | wxWANTS_CHARS)
{
	// wxAutoBufferedPaintDC requires this background style.
	SetBackgroundStyle(wxBG_STYLE_PAINT);
	ApplyDefaults();
	Bind(wxEVT_SIZE, &L_MFC_AngleSlider::OnSize, this);
	Bind(wxEVT_PAINT, &L_MFC_AngleSlider::OnPaint, this);
	Bind(wxEVT_LEFT_DOWN, &L_MFC_AngleSlider::OnLeftDown, this);
	Bind(wxEVT_LEFT_UP, &L_MFC_AngleSlider::OnLeftUp, this);
	Bind(wxEVT_MOTION, &L_MFC_AngleSlider::OnMotion, this);
	Bind(wxEVT_MOUSE_CAPTURE_LOST, &L_MFC_AngleSlider::OnCaptureLost, this);
	Bind(wxEVT_KEY_DOWN, &L_MFC_AngleSlider::OnKeyDown, this);
	Bind(wxEVT_SET_FOCUS, &L_MFC_AngleSlider::OnFocus, this);
	Bind(wxEVT_KILL_FOCUS, &L_MFC_AngleSlider::OnFocus, this);
}

void L_MFC_AngleSlider::ApplyDefaults()
{
	m_model.ApplyDefaults();
	m_markColour = wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVECAPTION);
	m_textColour = wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW);
	const wxSize client = GetClientSize();
	m_model.Layout(client.x, client.y);
}

void L_MFC_AngleSlider::SetValue(int value)
{
	m_model.SetValue(value);
	Refresh();
}

void L_MFC_AngleSlider::SetChangeCallback(std::function<void(L_MFC_AngleSlider& slider)> changed)
{
	// An empty function is passed on as none: wrapped in the lambda below it would look set, and
	// throw when called.
	if (!changed)
	{
		m_model.SetChangeCallback(nullptr);
		return;
	}
	m_model.SetChangeCallback([this, changed = std::move(changed)]
		{ changed(*this); });
}

void L_MFC_AngleSlider::OnSize(wxSizeEvent& event)
{
	// The defaults come back with every resize, as the layout does.
	ApplyDefaults();
	Refresh();
	event.Skip();
}

void L_MFC_AngleSlider::OnLeftDown(wxMouseEvent& event)
{
	// With the capture, motion and the release still arrive when the pointer leaves the dial.
	// Capturing again while holding it would need a second release, hence the test.
	if (!HasCapture())
		CaptureMouse();
	SetFocus();
	m_model.Press(event.GetX(), event.GetY());
	Refresh();
}

void L_MFC_AngleSlider::OnMotion(wxMouseEvent& event)
{
	if (!m_model.IsDragging())
		return;
	m_model.Drag(event.GetX(), event.GetY());
	Refresh();
}

void L_MFC_AngleSlider::OnLeftUp(wxMouseEvent& event)
{
	// A release without a drag belongs to a press made elsewhere and changes nothing.
	if (!m_model.IsDragging())
		return;
	m_model.Release(event.GetX(), event.GetY());
	if (HasCapture())
		ReleaseMouse();
	Refresh();
}

void L_MFC_AngleSlider::OnCaptureLost(wxMouseCaptureLostEvent&)
{
	// The toolkit has already taken the capture away, so ReleaseMouse must not be called here. The
	// event carries no position, so the drag ends where the cursor is now.
	if (m_model.IsDragging())
	{
		const wxPoint cursor = ScreenToClient(wxGetMousePosition());
		m_model.Release(cursor.x, cursor.y);
	}
	Refresh();
}

void L_MFC_AngleSlider::OnKeyDown(wxKeyEvent& event)
{
	AngleSliderModel::Key key;
	switch (event.GetKeyCode())
	{
	case WXK_PAGEUP: key = AngleSliderModel::KeyPageUp; break;
	case WXK_PAGEDOWN: key = AngleSliderModel::KeyPageDown; break;
	case WXK_HOME: key = AngleSliderModel::KeyHome; break;
	case WXK_END: key = AngleSliderModel::KeyEnd; break;
	case WXK_RIGHT: key = AngleSliderModel::KeyRight; break;
	case WXK_DOWN: key = AngleSliderModel::KeyDown; break;
	case WXK_LEFT: key = AngleSliderModel::KeyLeft; break;
	case WXK_UP: key = AngleSliderModel::KeyUp; break;
	default:
		// Other keys go on to the default handling; the keys handled above stop here.
		event.Skip();
		return;
	}
	m_model.PressKey(key);
	Refresh();
}

void L_MFC_AngleSlider::OnFocus(wxFocusEvent& event)
{
	// Bound to both gain and loss of focus, since the ring on the knob depends on HasFocus.
	Refresh();
	event.Skip();
}

void L_MFC_AngleSlider::OnPaint(wxPaintEvent&)
{
	wxAutoBufferedPaintDC dc(this);
	const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
	const wxColour darkShadow = wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW);
	const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW);
	const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_3DHIGHLIGHT);
	const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT);
	dc.SetBackground(wxBrush(face));
	dc.Clear();

	const double cx = m_model.GetCentreX(), cy = m_model.GetCentreY();
	const double rim = m_model.GetRimRadius();
	const int knob = m_model.GetKnobRadius();
	const int value = m_model.GetValue();
	float vx = 0.0f, vy = 0.0f;
	m_model.DirectionOf(value, vx, vy);

	// The cone: a sector from the value to its mirror.
	if (m_model.IsCone() && value != 0)
	{
		dc.SetPen(wxPen(m_markColour));
		dc.SetBrush(wxBrush(m_markColour));
		// A value of 30 mirrors to 330, and the sector spans 60 degrees across zero. At 180 the
		// two meet, so from there on the whole disc is filled. Zero is left out above because an
		// arc whose ends coincide is drawn as a full circle.
		if (value >= 180)
			dc.DrawCircle(int(cx), int(cy), int(rim));
		else
		{
			float mx = 0.0f, my = 0.0f;
			m_model.DirectionOf(360 - value, mx, my);
			// Counter-clockwise from the value to its mirror, through the zero direction.
			dc.DrawArc(int(std::lround(cx + vx * rim)), int(std::lround(cy + vy * rim)), int(std::lround(cx + mx * rim)), int(std::lround(cy + my * rim)),
				int(cx), int(cy));
		}
	}

	// The rim, engraved; signed dials show only the half their values cover.
	auto half = [this](float dx, float dy)
	{ return !m_model.IsSigned() || m_model.IsOnSignedHalf(dx, dy); };
	// Two rings one pixel apart, dark at the upper left and light at the lower right, make the
	// edge look cut in. They come after the cone so that its fill does not cover them.
	ShadedCircle(dc, cx, cy, rim, darkShadow, highlight, half);
	ShadedCircle(dc, cx, cy, rim - 1.0, shadow, light, half);

	if (m_model.ShowsZeroMark())
	{
		float zx = 0.0f, zy = 0.0f;
		m_model.DirectionOf(0, zx, zy);
		// The mark reaches 3 pixels past the knob on both sides of the rim, so it still shows with
		// the knob on zero: a knob radius of 5 gives a line from rim - 8 to rim + 8.
		const double reach = knob + 3;
		dc.SetPen(wxPen(m_markColour, 2));
		dc.DrawLine(int(std::lround(cx + zx * (rim - reach))), int(std::lround(cy + zy * (rim - reach))), int(std::lround(cx + zx * (rim + reach))),
			int(std::lround(cy + zy * (rim + reach))));
	}

	// The knobs: the mirror first, then the value's; lit from the upper left, the other way
	// round while pressed or for the mirror.
	auto drawKnob = [&](float dx, float dy, bool sunken)
	{
		const double kx = cx + dx * rim, ky = cy + dy * rim;
		dc.SetPen(wxPen(face));
		dc.SetBrush(wxBrush(face));
		// The disc in the face colour hides the rim and the zero mark under the knob before its
		// edge is shaded.
		dc.DrawCircle(int(std::lround(kx)), int(std::lround(ky)), knob);
		ShadedCircle(dc, kx, ky, knob, sunken ? darkShadow : highlight, sunken ? highlight : darkShadow, Everywhere);
		ShadedCircle(dc, kx, ky, knob - 1.0, sunken ? shadow : light, sunken ? light : shadow, Everywhere);
		// The focus ring marks the value's knob only, and goes away while that knob is dragged.
		if (HasFocus() && !sunken)
		{
			dc.SetBrush(*wxTRANSPARENT_BRUSH);
			dc.SetPen(wxPen(darkShadow));
			dc.DrawCircle(int(std::lround(kx)), int(std::lround(ky)), knob / 2);
		}
	};
	if (m_model.IsCone() && value != 0)
	{
		float mx = 0.0f, my = 0.0f;
		m_model.DirectionOf(360 - value, mx, my);
		drawKnob(mx, my, true);
	}
	// Drawn after the mirror, so the value's knob lies on top where the two overlap, near 0 and
	// 180.
	drawKnob(vx, vy, m_model.IsDragging());

	if (m_model.ShowsValue())
	{
		// The degree sign is given as its UTF-8 bytes, so it does not depend on the source file's
		// encoding.
		const wxString text = wxString::Format("%d", m_model.GetDisplayedValue()) + wxString::FromUTF8("\xC2\xB0");
		dc.SetFont(GetFont());
		dc.SetTextForeground(m_textColour);
		dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
		const wxSize extent = dc.GetTextExtent(text);
		// Half the text's size is taken off the centre: a 30 by 14 text on centre 50, 50 starts at
		// 35, 43.
		dc.DrawText(text, int(cx) - extent.x / 2, int(cy) - extent.y / 2);
	}
}
