/*
 * Passes mouse input to m_model and paints the curve, guides and ticks that the model holds. The
 * model converts between pixels and curve values by the size last given to it, so the press,
 * motion and paint handlers set the client size before they use it. When Press or Drag reports a
 * change, Changed repaints this window and its parent; no event is sent.
 */
#include "CKeyframeTimeline.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <vector>

CKeyframeTimeline::CKeyframeTimeline(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
	: wxWindow(parent, id, position, size, wxBORDER_NONE)
{
	// OnPaint fills the whole client area itself, so the toolkit need not erase the background
	// first, which would flicker.
	SetBackgroundStyle(wxBG_STYLE_PAINT);
	Bind(wxEVT_PAINT, &CKeyframeTimeline::OnPaint, this);
	Bind(wxEVT_LEFT_DOWN, &CKeyframeTimeline::OnLeftDown, this);
	Bind(wxEVT_MOTION, &CKeyframeTimeline::OnMotion, this);
	Bind(wxEVT_LEFT_UP, &CKeyframeTimeline::OnLeftUp, this);
}

void CKeyframeTimeline::SetLinkedPath(const L_HermiteSpline* path)
{
	m_model.SetLinkedPath(path);
	Refresh();
}

void CKeyframeTimeline::Changed()
{
	Refresh();
	if (GetParent() != nullptr)
		GetParent()->Refresh(false);
}

void CKeyframeTimeline::OnLeftDown(wxMouseEvent& event)
{
	const wxSize size = GetClientSize();
	m_model.SetSize(size.x, size.y);
	if (m_model.Press(event.GetX(), event.GetY(), event.ShiftDown()))
		Changed();
	event.Skip();
}

void CKeyframeTimeline::OnMotion(wxMouseEvent& event)
{
	const wxSize size = GetClientSize();
	m_model.SetSize(size.x, size.y);
	// The button is tested first, so a drag whose release happened outside the window does not go
	// on when the pointer comes back.
	if (event.LeftIsDown() && m_model.Drag(event.GetX(), event.GetY()))
		Changed();
	event.Skip();
}

void CKeyframeTimeline::OnLeftUp(wxMouseEvent& event)
{
	m_model.Release();
	event.Skip();
}

void CKeyframeTimeline::OnPaint(wxPaintEvent&)
{
	wxPaintDC dc(this);
	const wxSize size = GetClientSize();
	m_model.SetSize(size.x, size.y);
	dc.SetPen(*wxTRANSPARENT_PEN);
	dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
	dc.DrawRectangle(0, 0, size.x, size.y);
	dc.SetClippingRegion(0, 0, size.x, size.y);

	const L_HermiteSpline& curve = m_model.GetCurve();
	int32_t column = 0, row = 0;
	if (curve.GetKeyCount() > 1)
	{
		dc.SetPen(*wxBLACK_PEN);
		// The curve's parameter runs from 0 at the first key to key count - 1 at the last, and the
		// 0.5 rounds the division to the nearest step. Were PlotStep 0.05, 3 keys would give 2 /
		// 0.05 = 40 steps, so 41 points with both ends included.
		const int steps = int((curve.GetKeyCount() - 1) / KeyframeTimelineModel::PlotStep + 0.5f);
		for (int i = 0; i <= steps; ++i)
		{
			L_Vector point;
			if (curve.Evaluate(point, float(i) * KeyframeTimelineModel::PlotStep))
			{
				m_model.PixelOf(point.x, point.y, column, row);
				dc.DrawPoint(column, row);
			}
		}
		dc.SetBrush(*wxBLACK_BRUSH);
		// Centres the square on its key: a KeySize of 5 gives a half of 2, so it covers column - 2
		// to column + 2.
		const int half = KeyframeTimelineModel::KeySize / 2;
		for (uint32_t i = 0; i < curve.GetKeyCount(); ++i)
			if (const L_SplineKey* key = curve.FindKey(int(i)))
			{
				m_model.PixelOf(key->position.x, key->position.y, column, row);
				dc.DrawRectangle(column - half, row - half, KeyframeTimelineModel::KeySize, KeyframeTimelineModel::KeySize);
			}
	}

	std::vector<float> values;
	m_model.GetGuides(values);
	dc.SetPen(*wxRED_PEN);
	for (float value : values)
	{
		// Only the row matters here; the line runs across the full width.
		m_model.PixelOf(0.0f, value, column, row);
		dc.DrawLine(0, row, size.x, row);
	}
	dc.SetPen(*wxBLACK_PEN);
	m_model.GetLengthTicks(values);
	for (float value : values)
	{
		m_model.PixelOf(0.0f, value, column, row);
		dc.DrawLine(0, row, KeyframeTimelineModel::TickPixels, row);
	}
	m_model.GetTimeTicks(values);
	for (float time : values)
	{
		m_model.PixelOf(time, 0.0f, column, row);
		dc.DrawLine(column, size.y - KeyframeTimelineModel::TickPixels, column, size.y);
	}
	dc.DestroyClippingRegion();
	// The frame comes last, over the guides and ticks that reach the edges, and the clear brush
	// keeps what is inside.
	dc.SetBrush(*wxTRANSPARENT_BRUSH);
	dc.DrawRectangle(0, 0, size.x, size.y);
}
