// The engine's angle dial (L_MFC_AngleSlider) without its window: the value in whole degrees
// set from a point on the dial or by the keys, with the signed mode (-90 to 90) and the cone
// mode (a half angle), the layout of rim and knob, and where a value sits on the dial. The
// widget forwards its mouse and keys here and paints from it.
#pragma once

#include <cstdint>
#include <functional>

class AngleSliderModel
{
public:
	// Where 0 lies; values grow clockwise from there.
	enum ZeroDirection : int32_t
	{
		ZeroTop = 0,
		ZeroBottom = 1,
		ZeroLeft = 2,
		ZeroRight = 3,
	};
	enum Key
	{
		KeyPageUp,
		KeyPageDown,
		KeyHome,
		KeyEnd,
		KeyRight,
		KeyDown,
		KeyLeft,
		KeyUp,
	};
	static constexpr int32_t DefaultRimRadius = 10;
	static constexpr int32_t DefaultKnobRadius = 7;
	static constexpr int32_t DefaultRimWidth = 1;
	static constexpr int32_t LineSize = 1;
	static constexpr int32_t PageSize = 10;

	// The defaults, applied when the control is made and at every resize, then the layout for
	// the client size.
	void ApplyDefaults();
	void Layout(int32_t width, int32_t height);

	// Settings.
	void SetRange(int32_t minimum, int32_t maximum);
	int32_t GetMinimum() const { return m_minimum; }
	int32_t GetMaximum() const { return m_maximum; }
	void SetSigned(bool on) { m_signed = on; }
	void SetCone(bool on) { m_cone = on; }
	void SetShowZeroMark(bool on) { m_showZeroMark = on; }
	void SetShowValue(bool on) { m_showValue = on; }
	void SetZeroDirection(ZeroDirection direction) { m_zeroDirection = direction; }
	bool IsSigned() const { return m_signed; }
	bool IsCone() const { return m_cone; }
	bool ShowsZeroMark() const { return m_showZeroMark; }
	bool ShowsValue() const { return m_showValue; }
	ZeroDirection GetZeroDirection() const { return m_zeroDirection; }
	// Called after the mouse changed the value; keys never call it.
	void SetChangeCallback(std::function<void()> changed) { m_changed = std::move(changed); }

	// The value, kept within the range.
	int32_t GetValue() const { return m_value; }
	void SetValue(int32_t value);
	// What the dial writes: twice the value in cone mode, the value minus 360 above 90 in
	// signed mode.
	int32_t GetDisplayedValue() const;

	// Mouse, in client pixels: the press starts a drag, each move and the release set the
	// value from the point.
	void Press(int32_t x, int32_t y);
	void Drag(int32_t x, int32_t y);
	void Release(int32_t x, int32_t y);
	bool IsDragging() const { return m_dragging; }
	void PressKey(Key key);

	// Layout, for painting.
	int32_t GetCentreX() const { return m_centreX; }
	int32_t GetCentreY() const { return m_centreY; }
	int32_t GetRimRadius() const { return m_rimRadius; }
	int32_t GetKnobRadius() const { return m_knobRadius; }
	int32_t GetRimWidth() const { return m_rimWidth; }
	// The unit direction of a value on the dial, in window coordinates (y grows downward).
	void DirectionOf(int32_t value, float& dx, float& dy) const;
	// Whether a value's direction lies on the half of the rim that signed mode draws.
	bool IsOnSignedHalf(float dx, float dy) const;

private:
	void SetFromPoint(int32_t x, int32_t y);
	void ApplyConstraints();
	int32_t ZeroOffset() const; // the zero direction as an angle from straight down

	int32_t m_rimRadius = DefaultRimRadius;
	int32_t m_knobRadius = DefaultKnobRadius;
	int32_t m_rimWidth = DefaultRimWidth;
	int32_t m_centreX = 0;
	int32_t m_centreY = 0;
	bool m_dragging = false;
	bool m_showZeroMark = true;
	bool m_showValue = true;
	bool m_signed = false;
	bool m_cone = false;
	ZeroDirection m_zeroDirection = ZeroTop;
	int32_t m_value = 0;
	int32_t m_minimum = 0;
	int32_t m_maximum = 359;
	std::function<void()> m_changed;
};
