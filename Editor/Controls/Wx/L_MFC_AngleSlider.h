// The engine's angle dial: an engraved rim with a knob that the designer drags around it or
// moves with the keys, the value written in the middle. The rules are AngleSliderModel's; the
// control paints into a buffer, holds the mouse while the knob is dragged, and calls its owner
// back after the mouse (never the keys) changed the value.
#pragma once

#include "AngleSliderModel.h"

#include <wx/control.h>

#include <functional>

class L_MFC_AngleSlider : public wxControl
{
public:
	L_MFC_AngleSlider(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(64, 64));

	AngleSliderModel& GetModel() { return m_model; }
	int GetValue() const { return m_model.GetValue(); }
	void SetValue(int value);
	void SetChangeCallback(std::function<void(L_MFC_AngleSlider& slider)> changed);
	// The zero mark's and the text's colours.
	void SetMarkColour(const wxColour& colour) { m_markColour = colour; }
	void SetTextColour(const wxColour& colour) { m_textColour = colour; }

	bool AcceptsFocus() const override { return true; }

protected:
	wxSize DoGetBestClientSize() const override { return wxSize(64, 64); }

private:
	void OnSize(wxSizeEvent& event);
	void OnPaint(wxPaintEvent& event);
	void OnLeftDown(wxMouseEvent& event);
	void OnLeftUp(wxMouseEvent& event);
	void OnMotion(wxMouseEvent& event);
	void OnCaptureLost(wxMouseCaptureLostEvent& event);
	void OnKeyDown(wxKeyEvent& event);
	void OnFocus(wxFocusEvent& event);
	void ApplyDefaults();

	AngleSliderModel m_model;
	wxColour m_markColour;
	wxColour m_textColour;
};
