// A direction given by a length and two angles: the azimuth about +z from +x and the polar
// angle down from +z, both in radians. The sky's dome and the shell's light and wind
// directions are entered so.
#pragma once

#include "L_Vector.h"

struct L_SphericalAngles
{
	float length = 1.0f;
	float azimuth = 0.0f;
	float polar = 0.0f;
};

// (length sin polar cos azimuth, length sin polar sin azimuth, length cos polar), from the sine
// table, so that meshes built from it match the engine's other table-driven geometry.
L_Vector DirectionFromAngles(const L_SphericalAngles& angles);
