// Writers of the texture files the engine reads: uncompressed true-colour TGA (16, 24 and 32
// bits, either row order) and DDS with DXT1, DXT3 or DXT5 blocks and a mip chain. Images come
// as rows of 0xAARRGGBB pixels, top row first.
#pragma once

#include <cstdint>
#include <vector>

namespace TextureWriters
{
struct Image
{
	uint32_t width = 0;
	uint32_t height = 0;
	std::vector<uint32_t> pixels; // width x height, top row first
};

// bitsPerPixel 16 (X1R5G5B5), 24 or 32 (with 8 alpha bits); topOrigin stores the top row
// first and marks the header so.
std::vector<uint8_t> WriteTga(const Image& image, uint32_t bitsPerPixel, bool topOrigin);

// The DXT blocks of an image, row of blocks by row of blocks. fourCC is 1, 3 or 5.
std::vector<uint8_t> EncodeDxt(const Image& image, int dxt);

// Each level half the size of the one before (box filter), down to 1 x 1 or levels in all.
std::vector<Image> BuildMipChain(const Image& image, uint32_t levels);

// A DDS file of the given levels, compressed with DXT1, 3 or 5.
std::vector<uint8_t> WriteDds(const std::vector<Image>& levels, int dxt);

// A deterministic pattern: colour gradients with a checker in alpha.
Image TestPattern(uint32_t width, uint32_t height);
}
