// A camera plane: a rectangle the designer drew with the camera tool over which the game's
// camera keeps at least a fixed height. The document keeps them in a value list; Open builds
// them from the world's records, Save writes them back and clamps them into the terrain.
#pragma once

#include "L_String.h"
#include "L_Vector.h"

#include <cstdint>

struct CCameraPlane
{
	static constexpr const char* NamePrefix = "Camera Plane"; // the name is "Camera Plane <number>"
	static constexpr float Lift = 0.1f; // the corners' height above the terrain vertex under them

	L_String name;
	uint8_t selected = 0;
	// In drawing order: (x0, y0), (x1, y0), (x1, y1), (x0, y1), each with w = 1. Open builds them
	// as P1 = (column start, row end), P2 = (column end, row end), P3 = (column end, row start),
	// P4 = (column start, row start).
	L_Vector corners[4];
};
