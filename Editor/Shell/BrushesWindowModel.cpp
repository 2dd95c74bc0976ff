/*
 * Joins the brush grid and two sliders to the document's brush, which the caller passes in on each
 * call and which is not kept here. Slider moves write the document's brush and the stock brushes
 * together, so picking another cell keeps the values set.
 */
#include "BrushesWindowModel.h"

#include "CEditorSettings.h"

#include <algorithm>

bool BrushesWindowModel::Start(CEditBrush* documentBrush)
{
	if (documentBrush == nullptr)
		return false;
	m_picker.SetCellSize(PickerSizeArgument);
	m_picker.FillStockBrushes(BrushShapePickerModel::IdOf(*documentBrush), documentBrush);
	m_picker.RegisterTips();
	// Filling may have replaced the document's brush with a stock one, so the sliders are read
	// from it only now.
	Refresh(documentBrush);
	return true;
}

void BrushesWindowModel::Refresh(const CEditBrush* documentBrush)
{
	if (documentBrush == nullptr)
		return;
	m_picker.SetSelectedId(BrushShapePickerModel::IdOf(*documentBrush));
	m_ratePosition = std::clamp(SliderPercentOf(documentBrush->rate), RateLow, RateHigh);
	m_softnessPosition = std::clamp(SliderPercentOf(documentBrush->softness), SoftnessLow, SoftnessHigh);
}

bool BrushesWindowModel::OnSlider(Slider slider, SliderStep step, int position, CEditBrush* documentBrush)
{
	if (documentBrush == nullptr)
		return false;
	if (step == SliderStep::EndScroll)
	{
		// Weights are computed once when the drag ends, not at each move.
		documentBrush->ComputeWeights();
		return false;
	}
	if (!SliderStepMoves(step))
		return false;
	// The position is not clamped here, so the caller must pass one within the slider's range; 35
	// gives 0.35.
	const float value = float(position) * 0.01f;
	if (slider == Slider::Softness)
	{
		m_softnessPosition = position;
		documentBrush->softness = value;
		m_picker.SetSoftness(value);
	}
	else
	{
		m_ratePosition = position;
		documentBrush->rate = value;
		m_picker.SetRate(value);
	}
	return true;
}

void BrushesWindowModel::OnClose(CEditorSettings& settings)
{
	settings.showBrushesWindow = 0;
}
