// A texture's top level as 0xAARRGGBB pixels, for controls that show a texture as a picture
// instead of drawing it with the device: 32-bit, 16-bit and DXT textures.
#pragma once

#include "L_ResourcePool.h"

#include <cstdint>
#include <vector>

struct TextureImage
{
	uint32_t width = 0;
	uint32_t height = 0;
	std::vector<uint32_t> pixels; // rows from the top
};

// False (image emptied) without a texture, a device to read it, or for another format.
bool ReadTextureImage(HLTEXTURE texture, TextureImage& image);
