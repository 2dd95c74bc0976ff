// The "Brush Options" dialog without its window: it edits a copy of one stock brush (size
// with constrained proportions, softness, strength, smoothing rate, falloff, name) and tells
// the window which edit boxes to rewrite, which sliders to move and when the preview repaints.
// Out-of-range entries are held at the ends and the edit shows the value held; no message.
// Nothing reaches the stock brush unless the designer presses OK.
#pragma once

#include "CEditBrush.h"
#include "SliderStep.h"

#include <cstdint>
#include <string>

class BrushOptionsModel
{
public:
	enum Edit
	{
		EditWidth, // "Brush &Width"
		EditHeight,
		EditSoftness, // "&Softness"
		EditStrength, // "Opacity, Speed, Strength"
		EditCount
	};
	enum Slider
	{
		SliderWidth,
		SliderHeight,
		SliderSoftness,
		SliderStrength,
		SliderSmoothing, // "Smoothing Rate", "Faster" at the top
		SliderCount
	};
	struct Range
	{
		int low;
		int high;
	};
	// What a change asks of the window.
	struct Changes
	{
		bool rewrite[EditCount] = {};
		bool move[SliderCount] = {};
		bool repaint = false; // the preview
	};

	static constexpr int SizeLimit = 30; // the edits hold the size at 1 to 30, the sliders at 2 to 30
	static constexpr uint32_t NameLimit = 100;
	static Range GetRange(Slider slider);
	// Terrain "Smooth" and the lakes' "Smooth Surface Alpha" paint with a smoothing brush: it
	// has a smoothing rate instead of a softness and a strength.
	static constexpr int32_t TerrainSmoothSubTool = 8;
	static constexpr int32_t LakeSmoothSurfaceAlpha = 2;
	static bool IsSmoothingBrush(int32_t toolMode, int32_t terrainSubTool, int32_t lakeTool);

	// The dialog's start on a copy of the brush. With constrained proportions the height
	// becomes the width.
	void Start(const CEditBrush& brush, bool smoothingBrush);
	bool IsSmoothing() const { return m_smoothing; } // softness and strength disabled, smoothing enabled

	const std::string& GetEditText(Edit edit) const { return m_texts[edit]; }
	int GetSliderPosition(Slider slider) const { return m_positions[slider]; }

	// The designer's edits. An edit's text changed (hasFocus: the edit has the keyboard's
	// focus, as it has while the designer types into it).
	Changes OnEditChanged(Edit edit, const std::string& text, bool hasFocus);
	Changes OnSlider(Slider slider, SliderStep step, int position);
	Changes OnConstrain(bool checked);
	// The falloff curve set the falloff; the preview follows.
	Changes OnFalloffChanged(float falloff);
	// OK: the name stored into the brush.
	void Accept(const L_String& name);

	const CEditBrush& GetBrush() const { return m_brush; }

private:
	void SetEditNumber(Edit edit, int value);
	Changes OnSizeEdit(bool width, const std::string& text, bool hasFocus);
	Changes OnFractionEdit(bool softness, const std::string& text);

	CEditBrush m_brush;
	bool m_smoothing = false;
	std::string m_texts[EditCount];
	int m_positions[SliderCount] = {};
};
