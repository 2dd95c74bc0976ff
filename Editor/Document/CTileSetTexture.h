// One texture of the current tileset as the terrain panel's swatches show it and texture
// painting uses it: the letter that names it in tile keys, its number in the engine's texture
// table, and its file's path. The tileset owns its entries; the document and the swatches
// point at them.
#pragma once

#include "L_String.h"

#include <cstdint>

struct CTileSetTexture
{
	uint8_t id = 0; // the texture's letter
	int32_t textureIndex = -1; // -1 when the file was not found
	L_String path; // kind folder and file name: "Primary\Grassland_AAAA_00.dds"
};
