// The world's grass settings as the world keeps them: nine 32-bit words, copied whole into the
// grass field when a world is made or opened and whenever one of them changes.
#pragma once

#include "L_Color.h"

#include <cstdint>

struct GrassSettings
{
	static constexpr int32_t DefaultUVAnimation = 119; // what -1 stands for
	static constexpr uint32_t MinDensity = 1;
	static constexpr uint32_t MaxDensity = 8; // the density table is built for 8 blades a cell

	int32_t uvAnimation = 889; // -1: the default animation
	uint32_t density = 4; // blades per cell side
	float springiness = 1.0f;
	float motionResistance = 1.0f;
	float windResponse = 1.0f;
	float objectResponse = 1.0f; // kept; nothing pushes the grass in the editor
	float height = 1.0f;
	L_Color tint{0xFF00FF00};
	uint8_t useGrass = 1;
	uint8_t padding[3] = {};
};
static_assert(sizeof(GrassSettings) == 36, "nine words, as the world stores them");
