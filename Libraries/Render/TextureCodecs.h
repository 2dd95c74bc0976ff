// Pixel work the texture code does on the CPU: decoding DXT1/3/5 blocks (for adapters without
// the compressed formats, and as the oracle of compressed uploads) and scaling copies between
// 32-bit images with a chosen filter. Images are rows of 0xAARRGGBB pixels.
#pragma once

#include "RenderTypes.h"

#include <cstddef>
#include <cstdint>

// Filters of the scaling copy, with the numbers of the helper library's filter constants.
enum TextureFilter : uint32_t
{
	TextureFilterNone = 1, // same as point
	TextureFilterPoint = 2,
	TextureFilterLinear = 3,
	TextureFilterTriangle = 4,
	TextureFilterBox = 5,
};

// The 16 pixels of one 4 x 4 block, row by row. DXT2 and DXT4 decode as DXT3 and DXT5.
void DecodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint32_t pixels[16]);

// Decodes a whole level: blocks holds ceil(w/4) x ceil(h/4) blocks row by row and at least
// blocksSize bytes. pixels receives height rows of pitch bytes. False when blocks is too short
// or the format is not DXT.
bool DecompressDxt(D3DFORMAT format, uint32_t width, uint32_t height, const uint8_t* blocks, size_t blocksSize, uint8_t* pixels, uint32_t pitch);

// Bytes of one level of a DXT format, 0 for any other format.
size_t DxtLevelSize(D3DFORMAT format, uint32_t width, uint32_t height);

// Scales source into destination (both 32-bit pixel rows with their pitches). Point and none
// take the nearest pixel, linear interpolates the four nearest, box averages the source area a
// destination pixel covers, triangle weights the neighbourhood with a tent as wide as the scale.
bool CopyFilteredPixels(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint32_t sourcePitch,
	uint8_t* destination, uint32_t width, uint32_t height, uint32_t pitch, uint32_t filter);
