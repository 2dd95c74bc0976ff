#include "RegionBuilder.h"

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
