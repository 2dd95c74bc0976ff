// The "Brushes" window without its window: the grid of stock brushes and the "Rate" and
// "Softness" sliders, which write the document's brush and every stock brush as they move.
// The window shows while the document's Brushes-window switch is on; its close box turns the
// switch off (and with it the menu's check).
#pragma once

#include "BrushShapePickerModel.h"
#include "SliderStep.h"

class CEditorSettings;

class BrushesWindowModel
{
public:
	// The picker fills the window's corner: its size argument gives cells of 44 pixels.
	static constexpr int PickerSizeArgument = 184;
	static constexpr int PickerLeft = 4;
	static constexpr int PickerTop = 4;
	static constexpr int RateLow = 1;
	static constexpr int RateHigh = 100;
	static constexpr int SoftnessLow = 0;
	static constexpr int SoftnessHigh = 100;

	enum class Slider
	{
		Rate,
		Softness
	};

	// The window's start on the document's brush: false without one (nothing is set up).
	bool Start(CEditBrush* documentBrush);
	// The document's brush changed from elsewhere (its size from the keys): the sliders and
	// the selected cell follow it.
	void Refresh(const CEditBrush* documentBrush);

	int GetSliderPosition(Slider slider) const { return slider == Slider::Rate ? m_ratePosition : m_softnessPosition; }
	// A slider's step; true when the window repaints. The end of a drag recomputes the
	// document brush's weights.
	bool OnSlider(Slider slider, SliderStep step, int position, CEditBrush* documentBrush);
	static void OnClose(CEditorSettings& settings);

	BrushShapePickerModel& GetPicker() { return m_picker; }
	const BrushShapePickerModel& GetPicker() const { return m_picker; }

private:
	BrushShapePickerModel m_picker;
	int m_ratePosition = RateLow;
	int m_softnessPosition = SoftnessLow;
};
