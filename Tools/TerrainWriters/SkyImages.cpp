#include "SkyImages.h"

#include "L_File.h"
#include "L_Material.h"

#include <algorithm>
#include <cmath>

namespace TerrainWriters
{
namespace
{
uint32_t Grey(uint32_t level, uint32_t alpha)
{
	return alpha << 24 | level << 16 | level << 8 | level;
}

// A lattice value in 0..255 from the seed and the point (a small integer hash).
uint32_t LatticeValue(uint32_t seed, uint32_t x, uint32_t y)
{
	uint32_t h = seed * 0x9E3779B9u ^ x * 0x85EBCA6Bu ^ y * 0xC2B2AE35u;
	h ^= h >> 15;
	h *= 0x2C1B3C6Du;
	h ^= h >> 12;
	return h & 0xFF;
}

// Bilinear value noise at lattice coordinates (u, v), 0 to 255; a period (in cells) other than 0
// repeats the lattice every period cells.
double NoiseOctave(uint32_t seed, double u, double v, uint32_t period)
{
	const double left = std::floor(u), bottom = std::floor(v);
	const double fx = u - left, fy = v - bottom;
	const auto at = [seed, period](uint32_t x, uint32_t y)
	{ return double(period != 0 ? LatticeValue(seed, x % period, y % period) : LatticeValue(seed, x, y)); };
	const uint32_t cx = uint32_t(left), cy = uint32_t(bottom);
	const double a = at(cx, cy), b = at(cx + 1, cy), c = at(cx, cy + 1), d = at(cx + 1, cy + 1);
	return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

// Two octaves: the lattice at (u, v) and one of half its cells, 0 to 255.
double TwoOctaveNoise(uint32_t seed, double u, double v, uint32_t period)
{
	return NoiseOctave(seed, u, v, period) * 0.7 + NoiseOctave(seed + 1, u * 2.0, v * 2.0, period * 2) * 0.3;
}
}

TextureWriters::Image SkyBoxFaceImage(uint32_t face, uint32_t edge)
{
	TextureWriters::Image image;
	image.width = image.height = edge;
	image.pixels.assign(size_t(edge) * edge, SkyBoxFaceColors[face % 6]);
	const uint32_t bars = face % 6 + 1, barRows = edge / 8;
	for (uint32_t y = 0; y < barRows; ++y)
		for (uint32_t x = 0; x < edge; ++x)
			if ((x * 2 * bars / edge) % 2 == 0)
				image.pixels[size_t(y) * edge + x] = SkyBoxLabelColor;
	return image;
}

TextureWriters::Image SkyDomeLayerImage(uint32_t layer, uint32_t edge)
{
	TextureWriters::Image image;
	image.width = image.height = edge;
	image.pixels.resize(size_t(edge) * edge);
	for (uint32_t y = 0; y < edge; ++y)
		for (uint32_t x = 0; x < edge; ++x)
		{
			uint32_t pixel;
			if (layer == 0)
			{
				const uint32_t light = 96 + 128 * y / edge;
				pixel = 0xFF000000u | (light / 2) << 16 | (light * 3 / 4) << 8 | 255;
			}
			else
			{
				const double wave = std::sin(double(x) * 6.2831853 * 3.0 / edge) * std::cos(double(y) * 6.2831853 * 2.0 / edge);
				const uint32_t density = uint32_t(std::lround(wave > 0.0 ? wave * 255.0 : 0.0));
				pixel = density << 24 | 0x00FFFFFFu;
			}
			image.pixels[size_t(y) * edge + x] = pixel;
		}
	return image;
}

TextureWriters::Image CloudSourceImage(uint32_t width, uint32_t height, uint32_t seed)
{
	// Two octaves of value noise over 16- and 8-texel lattices.
	TextureWriters::Image image;
	image.width = width;
	image.height = height;
	image.pixels.resize(size_t(width) * height);
	for (uint32_t y = 0; y < height; ++y)
		for (uint32_t x = 0; x < width; ++x)
		{
			const double value = TwoOctaveNoise(seed, double(x) / 16.0, double(y) / 16.0, 0);
			image.pixels[size_t(y) * width + x] = Grey(uint32_t(value) & 0xFF, 255);
		}
	return image;
}

TextureWriters::Image TilingNoiseImage(uint32_t edge, uint32_t seed)
{
	// As many coarse cells across as 16-texel ones would fit, at least one, so that the edge
	// ends on a lattice line.
	const uint32_t cells = std::max(1u, (edge + 8) / 16);
	const double scale = double(cells) / double(edge == 0 ? 1 : edge);
	TextureWriters::Image image;
	image.width = image.height = edge;
	image.pixels.resize(size_t(edge) * edge);
	for (uint32_t y = 0; y < edge; ++y)
		for (uint32_t x = 0; x < edge; ++x)
		{
			const double value = TwoOctaveNoise(seed, double(x) * scale, double(y) * scale, cells);
			image.pixels[size_t(y) * edge + x] = Grey(uint32_t(value) & 0xFF, 255);
		}
	return image;
}

TextureWriters::Image CloudySkyImage(uint32_t edge, uint32_t seed)
{
	TextureWriters::Image image = CloudSourceImage(edge, edge, seed);
	for (uint32_t& pixel : image.pixels)
	{
		// The cover rises from none at a level of 120 (about the noise's median) to whole at 168:
		// clear blue gaps and clouds with white cores, so that a reflection of the sky has
		// shapes to bend.
		const uint32_t cover = std::clamp(pixel & 0xFFu, 120u, 168u) - 120u;
		const auto towardWhite = [cover](uint32_t sky)
		{ return sky + (255u - sky) * cover / 48u; };
		pixel = 0xFF000000u | towardWhite(96) << 16 | towardWhite(150) << 8 | towardWhite(230);
	}
	return image;
}

std::vector<uint8_t> SkyTga(const TextureWriters::Image& image)
{
	return TextureWriters::WriteTga(image, 32, false);
}

std::vector<uint8_t> SkyDomeMaterialFile()
{
	L_Material material;
	material.stages[0].colorOp = D3DTOP_MODULATE;
	material.stages[0].colorArg1 = D3DTA_TEXTURE;
	material.stages[0].colorArg2 = D3DTA_DIFFUSE;
	material.stages[0].alphaOp = D3DTOP_DISABLE;
	material.stages[0].texCoordIndex = 0;
	material.stages[1].colorOp = D3DTOP_BLENDFACTORALPHA;
	material.stages[1].colorArg1 = D3DTA_TEXTURE;
	material.stages[1].colorArg2 = D3DTA_CURRENT;
	material.stages[1].alphaOp = D3DTOP_DISABLE;
	material.stages[1].texCoordIndex = 1;
	L_File file;
	file.CreateMemory();
	material.WriteToFile(file);
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	file.GetMemoryBlock(data, size);
	return std::vector<uint8_t>(data, data + size);
}
}
