#include "RegionBuilder.h"

#include "L_BitArray.h"
#include "PassabilityGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
// The float nearest value toward zero. A double holds every product, sum and quotient of two
// floats closely enough that rounding it once more gives the single-precision result.
float TowardZero(double value)
{
	float nearest = float(value);
	if (std::fabs(double(nearest)) > std::fabs(value))
		nearest = std::nextafter(nearest, 0.0f);
	return nearest;
}
}

uint32_t RegionBuilder::Score(uint32_t a, uint32_t b)
{
	const float area = TowardZero(double(a) * double(b));
	const float halfPerimeter = TowardZero(0.5 * double(TowardZero(double(a) + double(b) - 1.0)));
	const float share = TowardZero(double(halfPerimeter) / double(area));
	const float squareness = TowardZero(1.0 - double(share));
	const float areaSquared = TowardZero(double(area) * double(area));
	const float score = TowardZero(double(areaSquared) * double(squareness));
	const uint32_t truncated = score >= 4294967296.0f ? 0xFFFFFFFFu : uint32_t(score);
	return truncated == 0 ? 1 : truncated;
}

void RegionBuilder::Begin(const PassabilityGrid& grid, const L_BitArray& roadblocks, int32_t sizeLimit)
{
	m_grid = &grid;
	m_roadblocks = &roadblocks;
	m_width = grid.GetWidth();
	m_height = grid.GetHeight();
	m_sizeLimit = sizeLimit;
	m_ids.assign(size_t(m_width) * m_height, 0xFFFF);
	m_histogram.assign(size_t(m_height) + 1, 0);
	m_stack.clear();
	m_regions.clear();
}

void RegionBuilder::CutRectangles()
{
	RegionRectangle rectangle;
	for (bool roadblockPass : {true, false})
		while (FindLargestRectangle(rectangle, roadblockPass))
			AssignRectangle(rectangle, roadblockPass);
}

bool RegionBuilder::IsFree(uint32_t x, uint32_t y, bool roadblockPass) const
{
	const uint32_t cell = x + y * m_width;
	return m_ids[cell] == 0xFFFF && m_grid->IsPassable(x, y) && !(roadblockPass && m_roadblocks->Test(cell));
}

bool RegionBuilder::FindLargestRectangle(RegionRectangle& result, bool roadblockPass)
{
	m_stack.clear();
	RegionRectangle best;
	uint32_t bestScore = 0;
	std::fill(m_histogram.begin(), m_histogram.end(), int16_t(0));
	bool seen = false;
	const uint32_t limit = uint32_t(m_sizeLimit);
	for (uint32_t x = m_width; x-- > 0;)
	{
		for (uint32_t y = 0; y < m_height; ++y)
			m_histogram[y] = IsFree(x, y, roadblockPass) ? int16_t(m_histogram[y] + 1) : int16_t(0);
		int32_t level = 0;
		for (uint32_t c = 0; c <= m_height; ++c)
		{
			const int32_t h = m_histogram[c];
			if (h > level)
			{
				m_stack.push_back({float(level), float(c)});
				level = h;
				seen = true;
				continue;
			}
			if (h == level)
				continue;
			seen = true;
			StackEntry popped{};
			do
			{
				popped = m_stack.back();
				m_stack.pop_back();
				const uint32_t start = uint32_t(popped.StartRow);
				const uint32_t a = uint32_t(level), b = c - start;
				const uint32_t score = Score(a, b);
				RegionRectangle candidate{x, x + a - 1, start, c - 1};
				const bool cutColumns = m_sizeLimit != -1 && a > limit;
				const bool cutRows = m_sizeLimit != -1 && b > limit;
				if (cutColumns)
					candidate.LowestColumn = x + a - limit; // keeps the last columns
				if (cutRows)
					candidate.HighestRow = start + limit - 1; // keeps the first rows
				if (cutColumns && cutRows)
				{
					result = candidate;
					return true;
				}
				if (score > bestScore)
				{
					best = candidate;
					bestScore = score;
				}
				level = int32_t(popped.Height);
			} while (h < level && !m_stack.empty());
			level = h;
			if (h != 0)
				m_stack.push_back(popped);
		}
	}
	result = best;
	return seen;
}

void RegionBuilder::AssignRectangle(const RegionRectangle& rectangle, bool roadblock)
{
	BuilderRegion region;
	region.Id = uint32_t(m_regions.size());
	region.Bounds = rectangle;
	region.Group = roadblock ? 0 : -1;
	for (uint32_t y = rectangle.LowestRow; y <= rectangle.HighestRow; ++y)
		for (uint32_t x = rectangle.LowestColumn; x <= rectangle.HighestColumn; ++x)
			m_ids[x + size_t(y) * m_width] = uint16_t(region.Id);
	m_regions.push_back(region);
}
