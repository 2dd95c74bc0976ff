/*
 * Encodes 32-bit ARGB images as uncompressed TGA or block-compressed DDS bytes, and makes the mip
 * chains and test pattern that feed them. For a DDS, BuildMipChain makes the levels and WriteDds
 * writes one header from the largest, then appends the blocks of each level from EncodeDxt.
 * EncodeDxt cuts an image into 4 x 4 blocks and passes each to an alpha encoder, where the format
 * has one, and then to the colour encoder. No state is shared between calls, and multi-byte values
 * go out low byte first.
 */
#include "TextureWriters.h"

#include <cstdlib>
#include <utility>

namespace TextureWriters
{
namespace
{
void Put16(std::vector<uint8_t>& out, uint32_t value)
{
	out.push_back(uint8_t(value));
	out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
	for (int i = 0; i < 4; ++i)
		out.push_back(uint8_t(value >> (8 * i)));
}

uint16_t To565(uint32_t argb)
{
	// Keeps the top 5, 6 and 5 bits of red, green and blue and drops the alpha: 0xFFFF0000 becomes
	// 0xF800.
	return uint16_t(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
}

uint32_t From565(uint16_t c)
{
	const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
	// The top bits are repeated at the bottom so that full scale survives: 31 becomes 248 | 7 =
	// 255.
	return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

int Channel(uint32_t pixel, int shift)
{
	return int((pixel >> shift) & 0xFF);
}

int Distance(uint32_t a, uint32_t b)
{
	int sum = 0;
	// Stops at the red byte: alpha is left out, since palette entries carry none.
	for (int shift = 0; shift <= 16; shift += 8)
	{
		const int d = Channel(a, shift) - Channel(b, shift);
		sum += d * d;
	}
	return sum;
}

// One colour block: the block's extreme colours as end points, each pixel the nearest of the
// four palette entries. Always the four-colour mode (c0 > c1).
void EncodeColorBlock(const uint32_t pixels[16], std::vector<uint8_t>& out)
{
	uint32_t low = 0xFFFFFF, high = 0;
	int lowSum = 1 << 30, highSum = -1;
	for (int i = 0; i < 16; ++i)
	{
		// Weighted brightness, at most 255 * 10 = 2550, so the first pixel replaces both starting
		// values.
		const int sum = Channel(pixels[i], 16) * 3 + Channel(pixels[i], 8) * 6 + Channel(pixels[i], 0);
		if (sum < lowSum)
			lowSum = sum, low = pixels[i];
		if (sum > highSum)
			highSum = sum, high = pixels[i];
	}
	uint16_t c0 = To565(high), c1 = To565(low);
	// Brightness order need not be numeric order: green (0x07E0) is brighter than red (0xF800) but
	// the smaller number. The swap comes before the palette is built, so the indices match the
	// stored order.
	if (c0 < c1)
		std::swap(c0, c1);
	uint32_t indices = 0;
	if (c0 != c1)
	{
		const uint32_t p0 = From565(c0), p1 = From565(c1);
		uint32_t palette[4] = {p0, p1, 0, 0};
		for (int shift = 0; shift <= 16; shift += 8)
		{
			// Entry 2 lies a third of the way from p0 to p1 and entry 3 two thirds: 255 and 0 give
			// 170 and 85.
			palette[2] |= uint32_t((2 * Channel(p0, shift) + Channel(p1, shift)) / 3) << shift;
			palette[3] |= uint32_t((Channel(p0, shift) + 2 * Channel(p1, shift)) / 3) << shift;
		}
		for (int i = 0; i < 16; ++i)
		{
			uint32_t best = 0;
			for (uint32_t k = 1; k < 4; ++k)
				if (Distance(pixels[i], palette[k]) < Distance(pixels[i], palette[best]))
					best = k;
			// Two bits a pixel, the first pixel lowest; a tie keeps the smaller index.
			indices |= best << (2 * i);
		}
	}
	else if (c0 == 0)
		c0 = 1, c1 = 0; // keep the four-colour mode for black blocks
	Put16(out, c0);
	Put16(out, c1);
	Put32(out, indices);
}

void EncodeExplicitAlpha(const uint32_t pixels[16], std::vector<uint8_t>& out)
{
	// The top four bits of each alpha, two pixels a byte with the first in the low half: 0xFF and
	// 0x40 give 0x4F.
	for (int i = 0; i < 16; i += 2)
		out.push_back(uint8_t((pixels[i] >> 28) | ((pixels[i + 1] >> 28) << 4)));
}

// Two end points with six interpolated values between them.
void EncodeInterpolatedAlpha(const uint32_t pixels[16], std::vector<uint8_t>& out)
{
	uint32_t a0 = 0, a1 = 255;
	for (int i = 0; i < 16; ++i)
	{
		const uint32_t a = pixels[i] >> 24;
		a0 = a > a0 ? a : a0;
		a1 = a < a1 ? a : a1;
	}
	// The eight-value mode needs a0 > a1, so equal ends are moved apart by one: 64 gives 65 and
	// 64, 255 gives 255 and 254. The block's own alpha remains one of the two.
	if (a0 == a1)
		a0 = a1 < 255 ? a1 + 1 : a1, a1 = a0 == a1 ? a1 - 1 : a1;
	uint32_t values[8] = {a0, a1};
	// Fills entries 2 to 7, from nearest a0 to nearest a1: for 255 and 0 that runs from 218 down
	// to 36.
	for (uint32_t i = 1; i < 7; ++i)
		values[i + 1] = ((7 - i) * a0 + i * a1) / 7;
	uint64_t bits = 0;
	for (int i = 0; i < 16; ++i)
	{
		const int a = int(pixels[i] >> 24);
		uint64_t best = 0;
		for (uint64_t k = 1; k < 8; ++k)
			if (std::abs(a - int(values[k])) < std::abs(a - int(values[best])))
				best = k;
		// Sixteen indices of three bits make 48 bits, the six bytes written below.
		bits |= best << (3 * i);
	}
	out.push_back(uint8_t(a0));
	out.push_back(uint8_t(a1));
	for (int i = 0; i < 6; ++i)
		out.push_back(uint8_t(bits >> (8 * i)));
}
}

std::vector<uint8_t> WriteTga(const Image& image, uint32_t bitsPerPixel, bool topOrigin)
{
	std::vector<uint8_t> out;
	// Type 2 is uncompressed true colour. The last byte holds the number of alpha bits, and 0x20
	// when the top row comes first.
	const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		uint8_t(image.width), uint8_t(image.width >> 8), uint8_t(image.height), uint8_t(image.height >> 8),
		uint8_t(bitsPerPixel), uint8_t((bitsPerPixel == 32 ? 8 : (bitsPerPixel == 16 ? 1 : 0)) | (topOrigin ? 0x20 : 0))};
	out.assign(header, header + sizeof(header));
	for (uint32_t row = 0; row < image.height; ++row)
	{
		const uint32_t y = topOrigin ? row : image.height - 1 - row;
		for (uint32_t x = 0; x < image.width; ++x)
		{
			const uint32_t p = image.pixels[size_t(y) * image.width + x];
			// Five bits a colour and one of alpha, which is the top bit of the full alpha: 0x40
			// becomes 0, 0xFF becomes 1.
			if (bitsPerPixel == 16)
				Put16(out, ((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F) | ((p >> 31) << 15));
			else if (bitsPerPixel == 24)
			{
				out.push_back(uint8_t(p));
				out.push_back(uint8_t(p >> 8));
				out.push_back(uint8_t(p >> 16));
			}
			else
				Put32(out, p);
		}
	}
	return out;
}

std::vector<uint8_t> EncodeDxt(const Image& image, int dxt)
{
	std::vector<uint8_t> out;
	// Rounded up, so a width of 5 takes two blocks.
	for (uint32_t by = 0; by < (image.height + 3) / 4; ++by)
		for (uint32_t bx = 0; bx < (image.width + 3) / 4; ++bx)
		{
			uint32_t block[16];
			for (uint32_t i = 0; i < 16; ++i)
			{
				// Edges of partial blocks repeat the last row and column.
				uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
				x = x < image.width ? x : image.width - 1;
				y = y < image.height ? y : image.height - 1;
				block[i] = image.pixels[size_t(y) * image.width + x];
			}
			// The alpha half precedes the colour half, 16 bytes a block; DXT1 has the 8 colour
			// bytes alone.
			if (dxt == 3)
				EncodeExplicitAlpha(block, out);
			else if (dxt == 5)
				EncodeInterpolatedAlpha(block, out);
			EncodeColorBlock(block, out);
		}
	return out;
}

std::vector<Image> BuildMipChain(const Image& image, uint32_t levels)
{
	std::vector<Image> chain{image};
	while (chain.size() < levels && (chain.back().width > 1 || chain.back().height > 1))
	{
		// A reference into chain, valid only until the push_back at the end of the loop, which may
		// move the images.
		const Image& from = chain.back();
		Image next;
		next.width = from.width > 1 ? from.width / 2 : 1;
		next.height = from.height > 1 ? from.height / 2 : 1;
		next.pixels.resize(size_t(next.width) * next.height);
		for (uint32_t y = 0; y < next.height; ++y)
			for (uint32_t x = 0; x < next.width; ++x)
			{
				uint32_t sums[4] = {}, count = 0;
				for (uint32_t dy = 0; dy < 2; ++dy)
					for (uint32_t dx = 0; dx < 2; ++dx)
					{
						const uint32_t sx = x * 2 + dx, sy = y * 2 + dy;
						// Happens when a side is already 1; count then holds the pixels really
						// added, and the average stays right.
						if (sx >= from.width || sy >= from.height)
							continue;
						const uint32_t p = from.pixels[size_t(sy) * from.width + sx];
						for (int c = 0; c < 4; ++c)
							sums[c] += (p >> (8 * c)) & 0xFF;
						++count;
					}
				uint32_t pixel = 0;
				for (int c = 0; c < 4; ++c)
					pixel |= (sums[c] / count) << (8 * c);
				next.pixels[size_t(y) * next.width + x] = pixel;
			}
		chain.push_back(std::move(next));
	}
	return chain;
}

std::vector<uint8_t> WriteDds(const std::vector<Image>& levels, int dxt)
{
	std::vector<uint8_t> out;
	if (levels.empty())
		return out;
	const uint32_t blockBytes = dxt == 1 ? 8 : 16;
	Put32(out, 0x20534444); // "DDS "
	Put32(out, 124);
	Put32(out, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000 | (levels.size() > 1 ? 0x20000 : 0)); // caps, height, width, format, linear size, mips
	Put32(out, levels[0].height);
	Put32(out, levels[0].width);
	// The size of the largest level alone: 256 x 256 in DXT1 is 64 * 64 * 8 = 32768 bytes.
	Put32(out, ((levels[0].width + 3) / 4) * ((levels[0].height + 3) / 4) * blockBytes);
	Put32(out, 0);
	Put32(out, uint32_t(levels.size()));
	for (int i = 0; i < 11; ++i)
		Put32(out, 0);
	Put32(out, 32); // pixel format size
	Put32(out, 0x4); // four-character code
	out.push_back('D');
	out.push_back('X');
	out.push_back('T');
	out.push_back(uint8_t('0' + dxt));
	for (int i = 0; i < 5; ++i)
		Put32(out, 0);
	Put32(out, 0x1000 | (levels.size() > 1 ? 0x400008 : 0)); // texture, mip map, complex
	for (int i = 0; i < 4; ++i)
		Put32(out, 0);
	// Levels follow each other without offsets or padding, so they must come largest first.
	for (const Image& level : levels)
	{
		const std::vector<uint8_t> blocks = EncodeDxt(level, dxt);
		out.insert(out.end(), blocks.begin(), blocks.end());
	}
	return out;
}

Image TestPattern(uint32_t width, uint32_t height)
{
	Image image;
	image.width = width;
	image.height = height;
	image.pixels.resize(size_t(width) * height);
	for (uint32_t y = 0; y < height; ++y)
		for (uint32_t x = 0; x < width; ++x)
		{
			// The alpha squares line up with the 4 x 4 blocks, so a whole block of this image has
			// a single alpha value.
			const uint32_t alpha = ((x / 4 + y / 4) & 1) != 0 ? 0xFF : 0x40;
			// Runs from 0 to exactly 255 across the width; a width of 1 would divide by zero.
			const uint32_t red = width > 1 ? x * 255 / (width - 1) : 0;
			const uint32_t green = height > 1 ? y * 255 / (height - 1) : 0;
			image.pixels[size_t(y) * width + x] = alpha << 24 | red << 16 | green << 8 | ((x * 7 + y * 13) & 0xFF);
		}
	return image;
}
}
