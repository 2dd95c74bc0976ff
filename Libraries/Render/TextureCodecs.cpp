#include "TextureCodecs.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
uint32_t Expand565(uint16_t c)
{
	const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
	return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

uint32_t Mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t divisor)
{
	uint32_t out = 0xFF000000u;
	for (int shift = 0; shift <= 16; shift += 8)
		out |= (((a >> shift & 0xFF) * wa + (b >> shift & 0xFF) * wb) / divisor) << shift;
	return out;
}

uint16_t ReadU16(const uint8_t* p)
{
	return uint16_t(p[0] | p[1] << 8);
}

// The colour half of a block: two 565 end points and 2-bit indices.
void DecodeColors(const uint8_t* block, bool allowTransparent, uint32_t out[16])
{
	const uint16_t c0 = ReadU16(block), c1 = ReadU16(block + 2);
	uint32_t palette[4] = {Expand565(c0), Expand565(c1), 0, 0};
	if (c0 > c1 || !allowTransparent)
	{
		palette[2] = Mix(palette[0], palette[1], 2, 1, 3);
		palette[3] = Mix(palette[0], palette[1], 1, 2, 3);
	}
	else
	{
		palette[2] = Mix(palette[0], palette[1], 1, 1, 2);
		palette[3] = 0x00000000u; // transparent black
	}
	uint32_t indices;
	std::memcpy(&indices, block + 4, 4);
	for (int i = 0; i < 16; ++i)
		out[i] = palette[(indices >> (2 * i)) & 3];
}

void SetAlpha(uint32_t& pixel, uint32_t alpha)
{
	pixel = (pixel & 0x00FFFFFFu) | (alpha << 24);
}

uint32_t ReadPixel(const uint8_t* image, uint32_t pitch, uint32_t x, uint32_t y)
{
	uint32_t pixel;
	std::memcpy(&pixel, image + size_t(y) * pitch + size_t(x) * 4, 4);
	return pixel;
}

void WritePixel(uint8_t* image, uint32_t pitch, uint32_t x, uint32_t y, uint32_t pixel)
{
	std::memcpy(image + size_t(y) * pitch + size_t(x) * 4, &pixel, 4);
}

// A weighted sum of pixels, channel by channel.
struct Accumulator
{
	double channels[4] = {};
	double weight = 0.0;

	void Add(uint32_t pixel, double w)
	{
		for (int c = 0; c < 4; ++c)
			channels[c] += double((pixel >> (8 * c)) & 0xFF) * w;
		weight += w;
	}

	uint32_t Result() const
	{
		uint32_t pixel = 0;
		for (int c = 0; c < 4; ++c)
		{
			double value = weight > 0.0 ? channels[c] / weight : 0.0;
			value = value < 0.0 ? 0.0 : (value > 255.0 ? 255.0 : value);
			pixel |= uint32_t(value + 0.5) << (8 * c);
		}
		return pixel;
	}
};
}

void DecodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint32_t pixels[16])
{
	switch (format)
	{
	case D3DFMT_DXT1:
		DecodeColors(block, true, pixels);
		return;
	case D3DFMT_DXT2:
	case D3DFMT_DXT3:
		DecodeColors(block + 8, false, pixels);
		for (int i = 0; i < 16; ++i)
		{
			const uint32_t nibble = (block[i / 2] >> (4 * (i & 1))) & 15;
			SetAlpha(pixels[i], nibble * 17);
		}
		return;
	case D3DFMT_DXT4:
	case D3DFMT_DXT5:
	{
		DecodeColors(block + 8, false, pixels);
		const uint32_t a0 = block[0], a1 = block[1];
		uint32_t alphas[8] = {a0, a1};
		if (a0 > a1)
			for (uint32_t i = 1; i < 7; ++i)
				alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
		else
		{
			for (uint32_t i = 1; i < 5; ++i)
				alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
			alphas[6] = 0;
			alphas[7] = 255;
		}
		uint64_t bits = 0;
		for (int i = 0; i < 6; ++i)
			bits |= uint64_t(block[2 + i]) << (8 * i);
		for (int i = 0; i < 16; ++i)
			SetAlpha(pixels[i], alphas[(bits >> (3 * i)) & 7]);
		return;
	}
	default:
		for (int i = 0; i < 16; ++i)
			pixels[i] = 0;
		return;
	}
}

size_t DxtLevelSize(D3DFORMAT format, uint32_t width, uint32_t height)
{
	const size_t block = format == D3DFMT_DXT1 ? 8 : 16;
	if (format != D3DFMT_DXT1 && format != D3DFMT_DXT2 && format != D3DFMT_DXT3 && format != D3DFMT_DXT4 && format != D3DFMT_DXT5)
		return 0;
	return size_t((width + 3) / 4) * ((height + 3) / 4) * block;
}

bool DecompressDxt(D3DFORMAT format, uint32_t width, uint32_t height, const uint8_t* blocks, size_t blocksSize, uint8_t* pixels, uint32_t pitch)
{
	const size_t needed = DxtLevelSize(format, width, height);
	if (needed == 0 || blocksSize < needed || blocks == nullptr || pixels == nullptr)
		return false;
	const size_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
	const uint32_t blocksWide = (width + 3) / 4;
	for (uint32_t by = 0; by < (height + 3) / 4; ++by)
		for (uint32_t bx = 0; bx < blocksWide; ++bx)
		{
			uint32_t decoded[16];
			DecodeDxtBlock(format, blocks + (size_t(by) * blocksWide + bx) * blockBytes, decoded);
			for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y)
				for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x)
					WritePixel(pixels, pitch, bx * 4 + x, by * 4 + y, decoded[y * 4 + x]);
		}
	return true;
}

namespace
{
// One axis of a triangle reduction: for each destination index, its source indices (clamped to
// the image) and their tent weights times twice the scale, as whole numbers.
struct TentAxis
{
	std::vector<uint32_t> first; // taps of destination index d: [first[d], first[d + 1])
	std::vector<uint32_t> at, weight;

	// False when a destination index's weights do not sum to a power of two.
	bool Build(uint32_t scale, uint32_t sourceSize, uint32_t size)
	{
		const int64_t s = scale;
		first.assign(1, 0);
		for (uint32_t d = 0; d < size; ++d)
		{
			uint32_t sum = 0;
			for (int64_t k = int64_t(d) * s - s - 1; k <= int64_t(d) * s + 2 * s + 1; ++k)
			{
				const int64_t distance = 2 * k + 1 - (2 * int64_t(d) + 1) * s;
				const int64_t w = 2 * s - (distance < 0 ? -distance : distance);
				if (w <= 0)
					continue;
				at.push_back(uint32_t(k < 0 ? 0 : (k >= int64_t(sourceSize) ? int64_t(sourceSize) - 1 : k)));
				weight.push_back(uint32_t(w));
				sum += uint32_t(w);
			}
			if (sum == 0 || (sum & (sum - 1)) != 0)
				return false;
			first.push_back(uint32_t(at.size()));
		}
		return true;
	}
};

// The triangle filter reducing by a power of two along each axis. Every tent weight is then a
// fraction with a power-of-two denominator, and so is the weights' sum: the general path's
// doubles hold every partial sum exactly and divide without rounding, so whole-number sums in a
// row pass and a column pass give the same pixels for a fraction of the work (a 512 to 128
// picture is 64 weighted taps a pixel there). False, nothing written, when it does not apply.
bool ReduceByTent(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint32_t sourcePitch, uint8_t* destination,
	uint32_t width, uint32_t height, uint32_t pitch)
{
	if (sourceWidth % width != 0 || sourceHeight % height != 0)
		return false;
	const uint32_t scaleX = sourceWidth / width, scaleY = sourceHeight / height;
	if ((scaleX & (scaleX - 1)) != 0 || (scaleY & (scaleY - 1)) != 0 || scaleX > 64 || scaleY > 64)
		return false;
	TentAxis across, down;
	if (!across.Build(scaleX, sourceWidth, width) || !down.Build(scaleY, sourceHeight, height))
		return false;
	// Each source row's horizontal sums per destination column and channel.
	std::vector<uint32_t> rows(size_t(sourceHeight) * width * 4);
	for (uint32_t y = 0; y < sourceHeight; ++y)
		for (uint32_t x = 0; x < width; ++x)
		{
			uint32_t* sum = &rows[(size_t(y) * width + x) * 4];
			for (uint32_t tap = across.first[x]; tap < across.first[x + 1]; ++tap)
			{
				const uint32_t pixel = ReadPixel(source, sourcePitch, across.at[tap], y), w = across.weight[tap];
				for (int c = 0; c < 4; ++c)
					sum[c] += ((pixel >> (8 * c)) & 0xFF) * w;
			}
		}
	for (uint32_t y = 0; y < height; ++y)
		for (uint32_t x = 0; x < width; ++x)
		{
			uint64_t sum[4] = {};
			uint64_t total = 0;
			for (uint32_t tap = down.first[y]; tap < down.first[y + 1]; ++tap)
			{
				const uint32_t* row = &rows[(size_t(down.at[tap]) * width + x) * 4];
				for (int c = 0; c < 4; ++c)
					sum[c] += uint64_t(row[c]) * down.weight[tap];
				total += down.weight[tap];
			}
			uint64_t acrossTotal = 0;
			for (uint32_t tap = across.first[x]; tap < across.first[x + 1]; ++tap)
				acrossTotal += across.weight[tap];
			total *= acrossTotal;
			// The quotient rounded half up, as the general path rounds it.
			uint32_t pixel = 0;
			for (int c = 0; c < 4; ++c)
				pixel |= uint32_t((2 * sum[c] + total) / (2 * total)) << (8 * c);
			WritePixel(destination, pitch, x, y, pixel);
		}
	return true;
}
}

bool CopyFilteredPixels(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint32_t sourcePitch,
	uint8_t* destination, uint32_t width, uint32_t height, uint32_t pitch, uint32_t filter)
{
	if (source == nullptr || destination == nullptr || sourceWidth == 0 || sourceHeight == 0 || width == 0 || height == 0)
		return false;
	if ((filter & 0xFF) == TextureFilterTriangle && ReduceByTent(source, sourceWidth, sourceHeight, sourcePitch, destination, width, height, pitch))
		return true;
	const double scaleX = double(sourceWidth) / width, scaleY = double(sourceHeight) / height;
	for (uint32_t y = 0; y < height; ++y)
		for (uint32_t x = 0; x < width; ++x)
		{
			// The destination pixel's centre in source pixels.
			const double cx = (x + 0.5) * scaleX, cy = (y + 0.5) * scaleY;
			uint32_t pixel = 0;
			switch (filter & 0xFF)
			{
			case TextureFilterLinear:
			{
				const double fx = cx - 0.5, fy = cy - 0.5;
				const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
				const double tx = fx - x0, ty = fy - y0;
				Accumulator sum;
				for (int j = 0; j < 2; ++j)
					for (int i = 0; i < 2; ++i)
					{
						const int sx = x0 + i < 0 ? 0 : (x0 + i >= int(sourceWidth) ? int(sourceWidth) - 1 : x0 + i);
						const int sy = y0 + j < 0 ? 0 : (y0 + j >= int(sourceHeight) ? int(sourceHeight) - 1 : y0 + j);
						sum.Add(ReadPixel(source, sourcePitch, uint32_t(sx), uint32_t(sy)), (i ? tx : 1.0 - tx) * (j ? ty : 1.0 - ty));
					}
				pixel = sum.Result();
				break;
			}
			case TextureFilterBox:
			case TextureFilterTriangle:
			{
				// Box: the covered source area, each pixel weighted by its overlap. Triangle: a
				// tent reaching one scale step beyond the centre each way.
				const bool tent = (filter & 0xFF) == TextureFilterTriangle;
				const double rx = tent ? (scaleX > 1.0 ? scaleX : 1.0) : scaleX * 0.5;
				const double ry = tent ? (scaleY > 1.0 ? scaleY : 1.0) : scaleY * 0.5;
				const int xs = int(std::floor(cx - rx)), xe = int(std::ceil(cx + rx));
				const int ys = int(std::floor(cy - ry)), ye = int(std::ceil(cy + ry));
				Accumulator sum;
				for (int sy = ys; sy < ye; ++sy)
					for (int sx = xs; sx < xe; ++sx)
					{
						double wx, wy;
						if (tent)
						{
							wx = 1.0 - std::fabs(sx + 0.5 - cx) / rx;
							wy = 1.0 - std::fabs(sy + 0.5 - cy) / ry;
						}
						else
						{
							wx = std::fmin(sx + 1.0, cx + rx) - std::fmax(double(sx), cx - rx);
							wy = std::fmin(sy + 1.0, cy + ry) - std::fmax(double(sy), cy - ry);
						}
						if (wx <= 0.0 || wy <= 0.0)
							continue;
						const uint32_t px = uint32_t(sx < 0 ? 0 : (sx >= int(sourceWidth) ? int(sourceWidth) - 1 : sx));
						const uint32_t py = uint32_t(sy < 0 ? 0 : (sy >= int(sourceHeight) ? int(sourceHeight) - 1 : sy));
						sum.Add(ReadPixel(source, sourcePitch, px, py), wx * wy);
					}
				pixel = sum.Result();
				break;
			}
			default:
			{
				const uint32_t sx = uint32_t(cx) < sourceWidth ? uint32_t(cx) : sourceWidth - 1;
				const uint32_t sy = uint32_t(cy) < sourceHeight ? uint32_t(cy) : sourceHeight - 1;
				pixel = ReadPixel(source, sourcePitch, sx, sy);
				break;
			}
			}
			WritePixel(destination, pitch, x, y, pixel);
		}
	return true;
}
