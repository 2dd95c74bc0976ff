/*
 * Keeps a working copy of a brush in step with the texts and slider positions that show it. Start
 * fills all three; after that each handler takes one input, holds it in range, updates the copy
 * and returns the Changes the window must carry out. The window is never called from here, so a
 * caller that drops the returned Changes leaves its controls out of date. The copy is read back
 * with GetBrush.
 */
#include "BrushOptionsModel.h"

#include <cstdlib>

namespace
{
constexpr int32_t ModeTerrain = 0x1;
constexpr int32_t ModeLakes = 0x200;
// The edits read only their first characters, as a number.
constexpr size_t ReadLength = 10;

// Text without a leading number, an empty edit included, reads as 0, and "12ab" reads as 12. Ten
// digits can overflow a 32-bit long; strtol then returns its largest value, which the callers
// still hold at their upper limit.
long ReadInteger(const std::string& text)
{
	return std::strtol(text.substr(0, ReadLength).c_str(), nullptr, 10);
}

double ReadFloat(const std::string& text)
{
	return std::strtod(text.substr(0, ReadLength).c_str(), nullptr);
}
}

BrushOptionsModel::Range BrushOptionsModel::GetRange(Slider slider)
{
	switch (slider)
	{
	case SliderWidth:
	case SliderHeight:
		return {2, SizeLimit};
	case SliderStrength:
		return {1, 100};
	case SliderSmoothing:
		return {2, 100};
	default:
		return {0, 100};
	}
}

// The sub-tool numbers mean something only within their own mode, so each is tested together with
// the mode.
bool BrushOptionsModel::IsSmoothingBrush(int32_t toolMode, int32_t terrainSubTool, int32_t lakeTool)
{
	return (toolMode == ModeTerrain && terrainSubTool == TerrainSmoothSubTool) || (toolMode == ModeLakes && lakeTool == LakeSmoothSurfaceAlpha);
}

void BrushOptionsModel::SetEditNumber(Edit edit, int value)
{
	m_texts[edit] = std::to_string(value);
}

void BrushOptionsModel::Start(const CEditBrush& brush, bool smoothingBrush)
{
	m_brush = brush;
	m_smoothing = smoothingBrush;
	// The height must be settled before the positions and texts are taken from it, or the height
	// controls would show the old value.
	if (m_brush.constrainProportions != 0)
		m_brush.height = m_brush.width;
	m_positions[SliderWidth] = int(m_brush.width);
	m_positions[SliderHeight] = int(m_brush.height);
	m_positions[SliderSoftness] = SliderPercentOf(m_brush.softness);
	m_positions[SliderStrength] = SliderPercentOf(m_brush.rate);
	m_positions[SliderSmoothing] = m_brush.smoothingRate;
	SetEditNumber(EditWidth, int(m_brush.width));
	SetEditNumber(EditHeight, int(m_brush.height));
	SetEditNumber(EditSoftness, SliderPercentOf(m_brush.softness));
	SetEditNumber(EditStrength, SliderPercentOf(m_brush.rate));
}

BrushOptionsModel::Changes BrushOptionsModel::OnEditChanged(Edit edit, const std::string& text, bool hasFocus)
{
	if (edit == EditWidth || edit == EditHeight)
		return OnSizeEdit(edit == EditWidth, text, hasFocus);
	return OnFractionEdit(edit == EditSoftness, text);
}

// A size is held at 1 to SizeLimit: "31" and "-5" both become 30, while "0" and an empty edit
// become 1. The text is kept as typed unless the value was held, so "07" stays in the edit while
// the brush gets 7.
BrushOptionsModel::Changes BrushOptionsModel::OnSizeEdit(bool width, const std::string& text, bool hasFocus)
{
	Changes changes;
	const Edit edit = width ? EditWidth : EditHeight;
	const Edit other = width ? EditHeight : EditWidth;
	long value = ReadInteger(text);
	m_texts[edit] = text;
	const bool held = value > SizeLimit || value < 1;
	if (value > SizeLimit || value < 0)
		value = SizeLimit;
	else if (value == 0)
		value = 1;
	if (held)
	{
		SetEditNumber(edit, int(value));
		changes.rewrite[edit] = true;
	}
	uint32_t& size = width ? m_brush.width : m_brush.height;
	uint32_t& otherSize = width ? m_brush.height : m_brush.width;
	size = uint32_t(value);
	m_positions[width ? SliderWidth : SliderHeight] = int(value);
	changes.move[width ? SliderWidth : SliderHeight] = true;
	if (m_brush.constrainProportions != 0)
	{
		// The other edit is rewritten only while the designer types into this one, so that
		// rewriting it never comes back here.
		otherSize = size;
		// The brush stays square even without focus; only the other edit and slider are left
		// alone. If rewriting the height reports a change without focus, it just sets the width to
		// the same number again.
		if (hasFocus)
		{
			SetEditNumber(other, int(value));
			m_positions[width ? SliderHeight : SliderWidth] = int(value);
			changes.rewrite[other] = true;
			changes.move[width ? SliderHeight : SliderWidth] = true;
		}
	}
	changes.repaint = true;
	return changes;
}

// Percent becomes a fraction: "12.5" gives a softness of 0.125 but a strength of 0.12. Text in
// range is not rewritten, which leaves a half-typed decimal alone; "150" is held at 1 and shown as
// "100".
BrushOptionsModel::Changes BrushOptionsModel::OnFractionEdit(bool softness, const std::string& text)
{
	Changes changes;
	const Edit edit = softness ? EditSoftness : EditStrength;
	// Softness reads a decimal number; strength reads only its whole part.
	float value = softness ? float(ReadFloat(text)) * 0.01f : float(ReadInteger(text)) * 0.01f;
	m_texts[edit] = text;
	if (value > 1.0f)
	{
		value = 1.0f;
		m_texts[edit] = "100";
		changes.rewrite[edit] = true;
	}
	else if (value < 0.0f)
	{
		value = 0.0f;
		m_texts[edit] = "0";
		changes.rewrite[edit] = true;
	}
	(softness ? m_brush.softness : m_brush.rate) = value;
	const Slider slider = softness ? SliderSoftness : SliderStrength;
	m_positions[slider] = SliderPercentOf(value);
	changes.move[slider] = true;
	// The preview shows the softness, not the strength.
	changes.repaint = softness;
	return changes;
}

BrushOptionsModel::Changes BrushOptionsModel::OnSlider(Slider slider, SliderStep step, int position)
{
	Changes changes;
	if (!SliderStepMoves(step))
		return changes;
	const Range range = GetRange(slider);
	// Dragging cannot reach every value the edits accept: a width of 1 can be typed, but a slider
	// position of 1 is raised to 2.
	position = position < range.low ? range.low : position > range.high ? range.high
																		: position;
	m_positions[slider] = position;
	switch (slider)
	{
	case SliderWidth:
	case SliderHeight:
	{
		const bool width = slider == SliderWidth;
		(width ? m_brush.width : m_brush.height) = uint32_t(position);
		if (m_brush.constrainProportions != 0)
		{
			(width ? m_brush.height : m_brush.width) = uint32_t(position);
			m_positions[width ? SliderHeight : SliderWidth] = position;
			changes.move[width ? SliderHeight : SliderWidth] = true;
		}
		// Both numbers are written from the brush, so this serves the constrained and the free
		// case alike.
		SetEditNumber(EditWidth, int(m_brush.width));
		SetEditNumber(EditHeight, int(m_brush.height));
		changes.rewrite[EditWidth] = true;
		changes.rewrite[EditHeight] = true;
		changes.repaint = true;
		break;
	}
	case SliderSoftness:
	case SliderStrength:
	{
		const bool softness = slider == SliderSoftness;
		float& value = softness ? m_brush.softness : m_brush.rate;
		value = float(position) * 0.01f;
		const Edit edit = softness ? EditSoftness : EditStrength;
		// The edit now shows a whole percentage, replacing any decimals typed before.
		SetEditNumber(edit, SliderPercentOf(value));
		changes.rewrite[edit] = true;
		changes.repaint = softness;
		break;
	}
	case SliderSmoothing:
		m_brush.smoothingRate = position;
		break;
	default:
		break;
	}
	return changes;
}

// Checking the box does not square the brush at once: an 8 by 16 brush keeps its size until the
// next width or height change.
BrushOptionsModel::Changes BrushOptionsModel::OnConstrain(bool checked)
{
	m_brush.constrainProportions = checked ? 1 : 0;
	Changes changes;
	changes.repaint = true;
	return changes;
}

BrushOptionsModel::Changes BrushOptionsModel::OnFalloffChanged(float falloff)
{
	m_brush.falloff = falloff;
	Changes changes;
	changes.repaint = true;
	return changes;
}

// The name goes into the working copy only, so this must come before the caller takes the brush
// from GetBrush.
void BrushOptionsModel::Accept(const L_String& name)
{
	m_brush.name = name;
}
