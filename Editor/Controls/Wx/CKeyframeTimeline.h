// The camera path dialog's timeline: a curve of keys over the unit square that a click extends,
// a drag reshapes and a Shift-click thins, with the keys of the linked path as red guides and
// its length and duration as ticks. The rules are KeyframeTimelineModel's; the owner reads and
// writes the curve.
#pragma once

#include "KeyframeTimelineModel.h"

#include <wx/window.h>

class CKeyframeTimeline : public wxWindow
{
public:
	CKeyframeTimeline(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(200, 100));

	KeyframeTimelineModel& GetModel() { return m_model; }
	L_HermiteSpline& GetCurve() { return m_model.GetCurve(); }
	void SetLinkedPath(const L_HermiteSpline* path);

private:
	void OnPaint(wxPaintEvent& event);
	void OnLeftDown(wxMouseEvent& event);
	void OnMotion(wxMouseEvent& event);
	void OnLeftUp(wxMouseEvent& event);
	void Changed();

	KeyframeTimelineModel m_model;
};
