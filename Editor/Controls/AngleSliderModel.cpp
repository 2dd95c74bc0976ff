/*
 * Turns mouse points and key presses into a whole-degree value, and turns a value back into a
 * direction for painting. Both input paths store through SetValue, which clamps to the range, and
 * then run ApplyConstraints for the cone and signed modes. ZeroOffset links the stored value to
 * the raw angle from straight down in both directions.
 */
#include "AngleSliderModel.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double Pi = 3.14159265358979323846;
}

void AngleSliderModel::ApplyDefaults()
{
	m_zeroDirection = ZeroTop;
	m_rimRadius = DefaultRimRadius;
	m_knobRadius = DefaultKnobRadius;
	m_rimWidth = DefaultRimWidth;
	m_dragging = false;
	SetRange(0, 359);
}

void AngleSliderModel::Layout(int32_t width, int32_t height)
{
	const int32_t side = std::min(width, height);
	m_centreX = side / 2;
	m_centreY = side / 2;
	// A side of 36 gives 18 - 7 - 1 = 10, the default radius, so the rim never gets smaller than
	// 10.
	m_rimRadius = side / 2 - DefaultKnobRadius < 11 ? DefaultRimRadius : side / 2 - DefaultKnobRadius - DefaultRimWidth;
}

void AngleSliderModel::SetRange(int32_t minimum, int32_t maximum)
{
	m_minimum = minimum;
	// A reversed range collapses to the minimum, because std::clamp needs its bounds in order.
	m_maximum = std::max(minimum, maximum);
	SetValue(m_value);
}

void AngleSliderModel::SetValue(int32_t value)
{
	m_value = std::clamp(value, m_minimum, m_maximum);
}

int32_t AngleSliderModel::GetDisplayedValue() const
{
	if (m_cone)
		return m_value * 2;
	if (m_signed && m_value > 90)
		return m_value - 360;
	return m_value;
}

void AngleSliderModel::ApplyConstraints()
{
	// Folds the far half of the dial onto the near one: 270 becomes 90.
	if (m_cone && m_value > 180)
		SetValue(360 - m_value);
	if (m_signed)
	{
		// Values in the unused half stop at the nearer end: 120 becomes 90, and 200 becomes 270,
		// displayed as -90.
		if (m_value >= 91 && m_value <= 180)
			SetValue(90);
		else if (m_value >= 181 && m_value <= 269)
			SetValue(270);
	}
}

int32_t AngleSliderModel::ZeroOffset() const
{
	switch (m_zeroDirection)
	{
	case ZeroTop: return 180;
	case ZeroLeft: return 90;
	case ZeroRight: return 270;
	case ZeroBottom: return 0;
	}
	return 0;
}

void AngleSliderModel::SetFromPoint(int32_t x, int32_t y)
{
	// The centre has no direction, and its zero length would be a divisor below.
	if (x == m_centreX && y == m_centreY)
		SetValue(0);
	else
	{
		// The raw angle is 0 straight down and grows clockwise: 90 at the left, 180 at the top.
		const double dx = double(x - m_centreX);
		const double dy = double(m_centreY - y);
		const double length = std::sqrt(dx * dx + dy * dy);
		const double c = -dy / length; // the cosine against straight down
		double angle;
		if (c < -0.9999)
			angle = 180.0;
		else if (c > 0.9999)
			angle = 0.0;
		else
		{
			angle = std::acos(c) * 180.0 / Pi;
			// acos only covers 0 to 180, so the sign of dx tells the right half from the left.
			if (dx > 0.0)
				angle = -angle;
		}
		angle -= double(ZeroOffset());
		while (angle < 0.0)
			angle += 360.0;
		while (angle >= 360.0)
			angle -= 360.0;
		SetValue(int32_t(angle));
		ApplyConstraints();
	}
	if (m_changed)
		m_changed();
}

void AngleSliderModel::Press(int32_t x, int32_t y)
{
	m_dragging = true;
	SetFromPoint(x, y);
}

void AngleSliderModel::Drag(int32_t x, int32_t y)
{
	if (m_dragging)
		SetFromPoint(x, y);
}

void AngleSliderModel::Release(int32_t x, int32_t y)
{
	// Cleared first, so the change callback already sees the drag as ended.
	m_dragging = false;
	SetFromPoint(x, y);
}

void AngleSliderModel::PressKey(Key key)
{
	int32_t value = m_value;
	switch (key)
	{
	case KeyPageUp: value -= PageSize; break;
	case KeyPageDown: value += PageSize; break;
	case KeyHome:
	case KeyEnd: value = 0; break;
	case KeyRight:
	case KeyDown: value += LineSize; break;
	case KeyLeft:
	case KeyUp: value -= LineSize; break;
	}
	// Wraps before the clamp: PageUp from 5 gives -5, then 359 - 4 = 355.
	if (value < 0)
		value = 359 - (-value - 1) % 360;
	else if (value >= 360)
		value %= 360;
	SetValue(value);
	ApplyConstraints();
}

void AngleSliderModel::DirectionOf(int32_t value, float& dx, float& dy) const
{
	// Straight down rotated clockwise by the raw angle.
	const double raw = double(value + ZeroOffset()) * Pi / 180.0;
	dx = float(-std::sin(raw));
	dy = float(std::cos(raw));
}

bool AngleSliderModel::IsOnSignedHalf(float dx, float dy) const
{
	float zeroX = 0.0f, zeroY = 0.0f;
	DirectionOf(0, zeroX, zeroY);
	// A dot product of zero or more means within 90 degrees of the zero direction.
	return dx * zeroX + dy * zeroY >= 0.0f;
}
