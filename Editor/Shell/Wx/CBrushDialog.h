// "Brushes": the modeless window with the grid of stock brushes and the "Rate" and "Softness"
// sliders, which write the document's brush as they move. Its close box turns the window's
// switch off. The rules are the Brushes window model's; this window forwards and paints.
#pragma once

#include "BrushesWindowModel.h"

#include "CToolWindow.h"

#include <functional>

class CBrushShapePicker;
class CWedDoc;
class wxSlider;

class CBrushDialog final : public CToolWindow
{
public:
	static constexpr int PickerId = 1042;
	static constexpr int RateSliderId = 1016;
	static constexpr int SoftnessSliderId = 1015;

	// Created hidden; set up on the active document's brush (nothing without one).
	CBrushDialog(wxWindow* owner, std::function<CWedDoc*()> activeDocument);

	// The document's brush changed from elsewhere: the window shows it again.
	void ShowDocumentBrush();

	CBrushShapePicker* GetPicker() const { return m_picker; }
	wxSlider* GetSlider(BrushesWindowModel::Slider slider) const { return slider == BrushesWindowModel::Slider::Rate ? m_rate : m_softness; }
	const BrushesWindowModel& GetModel() const { return m_model; }

private:
	void ShowSliders();
	void OnClose(wxCloseEvent& event);

	BrushesWindowModel m_model;
	std::function<CWedDoc*()> m_activeDocument;
	CBrushShapePicker* m_picker = nullptr;
	wxSlider* m_rate = nullptr;
	wxSlider* m_softness = nullptr;
};
