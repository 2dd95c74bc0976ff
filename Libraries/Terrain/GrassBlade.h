// One blade of grass as a damped spring: its tip's offset from upright and the offset's
// velocity, pushed by the wind, pulled back by its springiness, slowed by its resistance.
#pragma once

#include "L_Vector.h"

#include <algorithm>
#include <cstdint>

struct GrassSettings;

// The wind and the settings a step reads.
struct GrassBladeForces
{
	L_Vector wind{0.0f, 0.0f, 0.0f}; // the world's wind direction times its strength
	float springiness = 1.0f;
	float motionResistance = 1.0f;
	float windResponse = 1.0f;
	float maxHeight = 1.0f;
};

// One step of dt milliseconds (held to 1 .. 1000) of the blade at (x, y) standing on ground;
// height is clamped to 0 .. maxHeight and the offset kept within 1.2 times it.
void GrassBladeStep(const GrassBladeForces& forces, float x, float y, float ground, L_Vector& offset, L_Vector& velocity, float& height, int32_t dt);
// The same step given the blade's GrassWindSine, which depends only on where it stands. The
// grass frame runs it for every blade; it is forced inline there, where a call costs a fifth
// of the frame (the offset and velocity go through memory and the frame's long loop loses
// its registers).
inline void GrassBladeSwing(const GrassBladeForces& forces, float windSine, L_Vector& offset, L_Vector& velocity, float& height, int32_t dt);
// How strongly the gusts reach the blade at (x, y) standing on ground: a table sine.
float GrassWindSine(float x, float y, float ground);

// The sine-table entry a position hash picks: |trunc(value)| mod 3600 tenths of a degree, in
// 64 bits (the products of world coordinates overflow 32), 0 for a value no integer holds.
float GrassHashSine(float value);

// A blade's fade with the squared distance from the eye: whole within 1500, gone past 2500.
float GrassCornerFade(float distanceSquared);

__attribute__((always_inline)) inline void GrassBladeSwing(const GrassBladeForces& forces, float windSine, L_Vector& offset, L_Vector& velocity, float& height, int32_t dt)
{
	const int32_t held = dt > 1000 ? 1000 : (dt <= 0 ? 1 : dt);
	const float k = float(held) * 0.02f * height;
	const L_Vector windForce = forces.wind * (0.0001f * ((windSine * 0.3f + 0.7f) * k * 2.0f));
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
