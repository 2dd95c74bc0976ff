/*
 * Lays out the brush grid and two sliders and connects them to m_model, which holds the window's
 * state. A slider step goes to the model with the active document's brush, and the grid is
 * repainted when the model reports a change. ShowDocumentBrush runs the other way, from the brush
 * to the controls. The document is asked for on each use and never stored, so the window can
 * outlive it.
 */
#include "CBrushDialog.h"

#include "CBrushShapePicker.h"
#include "CWedDoc.h"
#include "WxSliderSteps.h"

#include <wx/slider.h>
#include <wx/stattext.h>

namespace
{
using Slider = BrushesWindowModel::Slider;
}

CBrushDialog::CBrushDialog(wxWindow* owner, std::function<CWedDoc*()> activeDocument)
	: CToolWindow(owner, "Brushes", wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
	  m_activeDocument(std::move(activeDocument))
{
	SetName("Brushes");
	CWedDoc* document = m_activeDocument();
	const bool started = m_model.Start(document != nullptr ? &document->GetBrush() : nullptr);
	const BrushShapePickerModel& picker = m_model.GetPicker();
	// The grid in the corner, with a strip of 4 pixels right of it and below it.
	m_picker = new CBrushShapePicker(this, PickerId, m_model.GetPicker(), m_activeDocument);
	m_picker->SetSize(BrushesWindowModel::PickerLeft, BrushesWindowModel::PickerTop, picker.GetGridWidth() + 4, picker.GetGridHeight() + 4);

	// The 8 covers the picker's strip of 4 and a margin of 4 to its right.
	const int width = BrushesWindowModel::PickerLeft + picker.GetGridWidth() + 8;
	int y = BrushesWindowModel::PickerTop + picker.GetGridHeight() + 12;
	const struct
	{
		const char* label;
		int id;
		int low, high;
		Slider slider;
	} rows[] = {
		{"Rate", RateSliderId, BrushesWindowModel::RateLow, BrushesWindowModel::RateHigh, Slider::Rate},
		{"Softness", SoftnessSliderId, BrushesWindowModel::SoftnessLow, BrushesWindowModel::SoftnessHigh, Slider::Softness},
	};
	for (const auto& row : rows)
	{
		auto* label = new wxStaticText(this, wxID_ANY, row.label, wxPoint(6, y));
		// y runs down the window by the controls' real heights: a label 15 high and a slider 24
		// high move the next row down by 15 + 2 + 24 + 6 = 47.
		y += label->GetBestSize().y + 2;
		auto* slider = new wxSlider(this, row.id, row.low, row.low, row.high, wxPoint(4, y), wxSize(width - 8, -1));
		y += slider->GetBestSize().y + 6;
		(row.slider == Slider::Rate ? m_rate : m_softness) = slider;
		// Copied for the lambda, which outlives the rows array of this constructor.
		const Slider which = row.slider;
		BindSliderSteps(slider, [this, which](SliderStep step, int position)
			{
				CWedDoc* active = m_activeDocument();
				if (m_model.OnSlider(which, step, position, active != nullptr ? &active->GetBrush() : nullptr))
					m_picker->Refresh(false); });
	}
	// Only now is y the full height of the content.
	SetClientSize(width, y);
	if (started)
		ShowSliders();
	Bind(wxEVT_CLOSE_WINDOW, &CBrushDialog::OnClose, this);
}

void CBrushDialog::ShowSliders()
{
	m_rate->SetValue(m_model.GetSliderPosition(Slider::Rate));
	m_softness->SetValue(m_model.GetSliderPosition(Slider::Softness));
}

void CBrushDialog::ShowDocumentBrush()
{
	CWedDoc* document = m_activeDocument();
	if (document == nullptr)
		return;
	// The model is refreshed first, because ShowSliders and the grid both read from it.
	m_model.Refresh(&document->GetBrush());
	ShowSliders();
	m_picker->Refresh(false);
}

void CBrushDialog::OnClose(wxCloseEvent&)
{
	if (CWedDoc* document = m_activeDocument())
		BrushesWindowModel::OnClose(document->GetSettings());
	// The event is handled without destroying the window, so it keeps its state and can be shown
	// again.
	Hide();
}
