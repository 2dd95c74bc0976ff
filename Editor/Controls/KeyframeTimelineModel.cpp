/*
 * Turns mouse presses and drags into edits of a curve over the unit square, and a linked path into
 * guide and tick positions. Pixels become curve coordinates by dividing by the client size, so
 * SetSize has to be current before Press or Drag. Press decides between removing, taking and
 * inserting a key; a taken key is remembered by index until Release, and Drag moves it through
 * that index. Each edit ends by recomputing the tangents.
 */
#include "KeyframeTimelineModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void KeyframeTimelineModel::SetSize(int32_t width, int32_t height)
{
	// A window of no size still divides by one.
	m_width = std::max(width, 1);
	m_height = std::max(height, 1);
}

void KeyframeTimelineModel::PixelOf(float x, float y, int32_t& column, int32_t& row) const
{
	column = int32_t(std::lround(double(m_width) * double(x)));
	// Rows grow downward and values upward: at height 200 a value of 0.75 lands on row 50.
	row = int32_t(std::lround(double(m_height) - double(m_height) * double(y)));
}

float KeyframeTimelineModel::ValueAt(int32_t y) const
{
	// The inverse of the row in PixelOf: at height 200, row 50 gives 0.75.
	return float(m_height - y) / float(m_height);
}

int32_t KeyframeTimelineModel::NearestInnerKey(int32_t x, int32_t& distance) const
{
	int32_t nearest = -1;
	distance = 0;
	const int32_t count = int32_t(m_curve.GetKeyCount());
	// The loop leaves out the first and last keys, so they can be neither dragged nor removed.
	// Only columns are compared, and of two equally near keys the lower index wins.
	for (int32_t i = 1; i + 1 < count; ++i)
	{
		const L_SplineKey* key = m_curve.FindKey(i);
		if (key == nullptr)
			continue;
		int32_t column = 0, row = 0;
		PixelOf(key->position.x, key->position.y, column, row);
		const int32_t away = std::abs(column - x);
		if (nearest < 0 || away < distance)
		{
			nearest = i;
			distance = away;
		}
	}
	return nearest;
}

bool KeyframeTimelineModel::Press(int32_t x, int32_t y, bool shift)
{
	const int32_t count = int32_t(m_curve.GetKeyCount());
	if (count < 2)
		return false;
	int32_t distance = 0;
	const int32_t candidate = NearestInnerKey(x, distance);
	// The height of the click plays no part: a press far above a key still takes it when the
	// column is within PickPixels.
	const bool near = candidate >= 0 && distance <= PickPixels;
	if (shift)
	{
		if (!near)
			return false;
		m_curve.RemoveKey(candidate);
	}
	else if (near)
	{
		m_draggedKey = candidate;
		m_dragging = true;
		// The key jumps to the height of the press at once, before any drag.
		m_curve.FindKey(candidate)->position.y = ValueAt(y);
	}
	else
	{
		// Before the first key at or after the click whose predecessor lies at or before it
		// (the first key counting as time 0); after the last key when none is.
		const float time = float(x) / float(m_width);
		int32_t before = count;
		for (int32_t i = 1; i < count; ++i)
		{
			const L_SplineKey* key = m_curve.FindKey(i);
			const L_SplineKey* previous = m_curve.FindKey(i - 1);
			const float previousTime = i - 1 == 0 ? 0.0f : previous->position.x;
			if (key->position.x >= time && previousTime <= time)
			{
				before = i;
				break;
			}
		}
		m_curve.InsertKey(L_Vector(time, ValueAt(y), 0.0f), before);
	}
	m_curve.ComputeTangents(false);
	return true;
}

bool KeyframeTimelineModel::Drag(int32_t x, int32_t y)
{
	(void)x;
	// The key is looked up by index each time rather than kept as a pointer. Only its value
	// follows the mouse, so a drag cannot change the order of the keys.
	L_SplineKey* key = m_dragging ? m_curve.FindKey(m_draggedKey) : nullptr;
	if (key == nullptr)
		return false;
	key->position.y = ValueAt(y);
	m_curve.ComputeTangents(false);
	return true;
}

void KeyframeTimelineModel::Release()
{
	m_draggedKey = -1;
	m_dragging = false;
}

bool KeyframeTimelineModel::MeasuresLength() const
{
	return m_linkedPath != nullptr && m_linkedPath->UsesArcLength();
}

void KeyframeTimelineModel::GetGuides(std::vector<float>& values) const
{
	values.clear();
	if (m_linkedPath == nullptr)
		return;
	const int32_t count = int32_t(m_linkedPath->GetKeyCount());
	const float length = m_linkedPath->GetTotalLength();
	for (int32_t i = 0; i < count; ++i)
	{
		const L_SplineKey* key = m_linkedPath->FindKey(i);
		// Without arc length the lines are evenly spaced: four keys give 0.25, 0.5, 0.75 and 1.
		float t = float(i + 1) / float(count);
		if (MeasuresLength())
			t = length > 0.0f && key != nullptr ? key->arcLength / length : 0.0f;
		values.push_back(std::clamp(t, 0.0f, 1.0f));
	}
}

void KeyframeTimelineModel::Ticks(int32_t count, std::vector<float>& fractions, float over)
{
	fractions.clear();
	// Written as a negation so that a NaN divisor is turned away together with zero and negative
	// ones.
	if (count <= 0 || !(over > 0.0f))
		return;
	int32_t step = 10;
	if (count < 51)
		step = 1;
	else if (count <= 100)
		step = 5;
	// The end itself gets no tick: a count of 73 steps by 5 and stops at 70.
	for (int32_t k = 0; k < count; k += step)
		fractions.push_back(float(k) / over);
}

void KeyframeTimelineModel::GetLengthTicks(std::vector<float>& values) const
{
	values.clear();
	if (!MeasuresLength() || m_linkedPath->GetKeyCount() < 2)
		return;
	const float length = m_linkedPath->GetTotalLength();
	// The count is rounded down but the divisor is the exact length, so for 73.6 the tick of unit
	// 70 sits at 70 / 73.6.
	Ticks(int32_t(std::floor(length)), values, length);
}

void KeyframeTimelineModel::GetTimeTicks(std::vector<float>& times) const
{
	times.clear();
	if (!MeasuresLength() || m_linkedPath->GetKeyCount() < 2)
		return;
	// The duration is scaled by 0.001 and rounded: 2600 gives 3, with ticks at 0, 1/3 and 2/3. A
	// result of 0 gives none.
	const int32_t seconds = int32_t(std::lround(double(m_linkedPath->GetDuration()) * 0.001));
	Ticks(seconds, times, float(seconds));
}
