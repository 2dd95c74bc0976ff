#include "GrassBlade.h"

#include "L_SineTable.h"

#include <algorithm>
#include <cmath>

float GrassHashSine(float value)
{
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

void GrassBladeStep(const GrassBladeForces& forces, float x, float y, float ground, L_Vector& offset, L_Vector& velocity, float& height, int32_t dt)
{
	const int32_t held = dt > 1000 ? 1000 : (dt <= 0 ? 1 : dt);
	const float k = float(held) * 0.02f * height;
	const float s = GrassHashSine((x * x * y + ground) * 100.0f);
	const L_Vector windForce = forces.wind * (0.0001f * ((s * 0.3f + 0.7f) * k * 2.0f));
	const float stretch = std::clamp(offset.x * offset.x + offset.y * offset.y + 1.0f, 1.0f, 10.0f);
	velocity -= velocity * (stretch * 0.08f * forces.motionResistance * k);
	velocity += windForce * forces.windResponse;
	velocity -= offset * (0.02f * forces.springiness * k);
	offset += velocity;
	height = std::clamp(height, 0.0f, forces.maxHeight);
	const float reach = height * 1.2f - 0.0002f;
	if (offset.LengthSquared() > reach * reach)
		offset.SetLength(reach);
}
