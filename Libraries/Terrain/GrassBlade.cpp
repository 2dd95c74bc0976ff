/*
 * Position hashes and distance fades for grass, and the one-blade step that works out the wind
 * sine from where the blade stands and hands it to GrassBladeSwing.
 */
#include "GrassBlade.h"

#include "L_SineTable.h"

#include <algorithm>
#include <cmath>

float GrassHashSine(float value)
{
	// Written negated so that NaN fails it too; the cast below is undefined for both.
	if (!(std::fabs(value) < 9.0e18f))
		return SinTenths(0);
	const int64_t whole = int64_t(value);
	return SinTenths(int(whole < 0 ? -whole % 3600 : whole % 3600));
}

float GrassCornerFade(float distanceSquared)
{
	if (distanceSquared < 1500.0f)
		return 1.0f;
	if (distanceSquared <= 2500.0f)
		return (2500.0f - distanceSquared) * 0.001f;
	return 0.0f;
}

float GrassWindSine(float x, float y, float ground)
{
	return GrassHashSine((x * x * y + ground) * 100.0f);
}

void GrassBladeStep(const GrassBladeForces& forces, float x, float y, float ground, L_Vector& offset, L_Vector& velocity, float& height, int32_t dt)
{
	GrassBladeSwing(forces, GrassWindSine(x, y, ground), offset, velocity, height, dt);
}
