// One texture record of a terrain tileset, as the set's file lists it: the name the terrain
// panel's swatches show as their tooltip and the letter that stands for the texture in tile
// keys. The second name and the two values are kept as read; the editor does not use them.
#pragma once

#include "L_String.h"

#include <cstdint>

struct CTileSetTexture
{
	L_String name;
	uint8_t letter = 0;
	L_String secondName;
	uint32_t firstValue = 0;
	uint32_t secondValue = 0;
};
