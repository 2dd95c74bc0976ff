/*
 * Bends t by a power: falloff 0.25 gives exponent 2, so 0.5 becomes 0.25.
 */
#include "FalloffPower.h"

#include <cmath>

float FalloffPower(float falloff, float t)
{
	return std::pow(t, std::log(falloff) / std::log(0.5f));
}
