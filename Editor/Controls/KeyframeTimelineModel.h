// The keyframe timeline (CKeyframeTimeline) without its window: a curve of keys over the unit
// square (time across, value upward) that a click extends, a drag reshapes and a Shift-click
// thins, with the keys of a linked path drawn as guides and the path's length and duration as
// ticks. The first and last keys stay put. The widget forwards its mouse here and paints from
// it; the owner reads and writes the curve.
#pragma once

#include "L_HermiteSpline.h"

#include <cstdint>
#include <vector>

class KeyframeTimelineModel
{
public:
	static constexpr int32_t PickPixels = 6; // how near a click must be to take a key
	static constexpr int32_t KeySize = 8;
	static constexpr int32_t TickPixels = 4;
	static constexpr float PlotStep = 0.001f; // the curve's parameter step when plotted

	L_HermiteSpline& GetCurve() { return m_curve; }
	const L_HermiteSpline& GetCurve() const { return m_curve; }
	void SetLinkedPath(const L_HermiteSpline* path) { m_linkedPath = path; }
	const L_HermiteSpline* GetLinkedPath() const { return m_linkedPath; }

	// The client size, refreshed at every paint and mouse event.
	void SetSize(int32_t width, int32_t height);
	int32_t GetWidth() const { return m_width; }
	int32_t GetHeight() const { return m_height; }
	// The pixel of a point of the unit square, each coordinate to the nearest integer.
	void PixelOf(float x, float y, int32_t& column, int32_t& row) const;

	// Mouse, in client pixels. Each returns true when the curve changed (the control and its
	// parent repaint).
	bool Press(int32_t x, int32_t y, bool shift);
	bool Drag(int32_t x, int32_t y); // the left button held
	void Release();
	bool IsDragging() const { return m_dragging; }
	int32_t GetDraggedKey() const { return m_draggedKey; } // -1 for none

	// The linked path's guides: the value of each key's line, from 0 to 1.
	void GetGuides(std::vector<float>& values) const;
	// Its ticks: values k / length along the left edge and times k / seconds along the bottom,
	// only for a path of two keys or more that measures arc length.
	void GetLengthTicks(std::vector<float>& values) const;
	void GetTimeTicks(std::vector<float>& times) const;
	// Ticks over count units: every unit below 51, every 5 up to 100, every 10 above.
	static void Ticks(int32_t count, std::vector<float>& fractions, float over);

private:
	int32_t NearestInnerKey(int32_t x, int32_t& distance) const;
	float ValueAt(int32_t y) const;
	bool MeasuresLength() const;

	const L_HermiteSpline* m_linkedPath = nullptr;
	int32_t m_width = 1;
	int32_t m_height = 1;
	int32_t m_draggedKey = -1;
	bool m_dragging = false;
	L_HermiteSpline m_curve;
};
