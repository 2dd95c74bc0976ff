// One blade of grass as a damped spring: its tip's offset from upright and the offset's
// velocity, pushed by the wind, pulled back by its springiness, slowed by its resistance.
#pragma once

#include "L_Vector.h"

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

// The sine-table entry a position hash picks: |trunc(value)| mod 3600 tenths of a degree, in
// 64 bits (the products of world coordinates overflow 32), 0 for a value no integer holds.
float GrassHashSine(float value);

// A blade's fade with the squared distance from the eye: whole within 1500, gone past 2500.
float GrassCornerFade(float distanceSquared);
