/*
 * Copies a texture's top level out of its lock into a flat array of 0xAARRGGBB pixels.
 * ReadTextureImage finds the texture, locks it and hands the locked bits to Convert, which copies
 * 32-bit rows, widens 16-bit pixels through FromPacked16, or packs DXT blocks tightly for
 * DecompressDxt. The lock is held only while Convert runs, and a failure at any step leaves the
 * image empty.
 */
#include "TextureImage.h"

#include "L_TextureManager.h"
#include "TextureCodecs.h"

#include <cstring>

namespace
{
// A channel of 5 or 6 bits widened to 8, its top bits repeated into the low ones.
uint32_t Widen(uint32_t value, uint32_t bits)
{
	// For 5 bits the shifts are 3 and 2, for 6 bits 2 and 4, so full scale stays full: 31 becomes
	// 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
	return (value << (8 - bits)) | (value >> (2 * bits - 8));
}

uint32_t FromPacked16(uint16_t packed, D3DFORMAT format)
{
	uint32_t a = 0xFF, r = 0, g = 0, b = 0;
	switch (format)
	{
	case D3DFMT_R5G6B5:
		r = Widen(packed >> 11 & 0x1F, 5);
		g = Widen(packed >> 5 & 0x3F, 6);
		b = Widen(packed & 0x1F, 5);
		break;
	case D3DFMT_X1R5G5B5:
	case D3DFMT_A1R5G5B5:
		// Only the format with an alpha bit can give a transparent pixel; the X format's top bit
		// is ignored.
		a = format == D3DFMT_A1R5G5B5 && (packed & 0x8000) == 0 ? 0 : 0xFF;
		r = Widen(packed >> 10 & 0x1F, 5);
		g = Widen(packed >> 5 & 0x1F, 5);
		b = Widen(packed & 0x1F, 5);
		break;
	default: // A4R4G4B4, X4R4G4B4
		// Multiplying by 0x11 repeats the four bits in both halves of the byte: 0xA becomes 0xAA.
		a = format == D3DFMT_A4R4G4B4 ? (packed >> 12 & 0xF) * 0x11 : 0xFF;
		r = (packed >> 8 & 0xF) * 0x11;
		g = (packed >> 4 & 0xF) * 0x11;
		b = (packed & 0xF) * 0x11;
		break;
	}
	return a << 24 | r << 16 | g << 8 | b;
}

bool Convert(const L_Texture& texture, const D3DLOCKED_RECT& locked, TextureImage& image)
{
	const uint32_t width = texture.width, height = texture.height;
	const uint8_t* bits = static_cast<const uint8_t*>(locked.pBits);
	if (bits == nullptr || locked.Pitch <= 0)
		return false;
	const size_t pitch = size_t(locked.Pitch);
	image.pixels.assign(size_t(width) * height, 0);
	switch (texture.format)
	{
	case D3DFMT_A8R8G8B8:
	case D3DFMT_X8R8G8B8:
		for (uint32_t y = 0; y < height; ++y)
		{
			// Rows are copied one at a time because the lock's pitch may be larger than width * 4.
			std::memcpy(&image.pixels[size_t(y) * width], bits + y * pitch, size_t(width) * 4);
			if (texture.format == D3DFMT_X8R8G8B8)
				for (uint32_t x = 0; x < width; ++x)
					image.pixels[size_t(y) * width + x] |= 0xFF000000u;
		}
		return true;
	case D3DFMT_R5G6B5:
	case D3DFMT_X1R5G5B5:
	case D3DFMT_A1R5G5B5:
	case D3DFMT_A4R4G4B4:
	case D3DFMT_X4R4G4B4:
		for (uint32_t y = 0; y < height; ++y)
			for (uint32_t x = 0; x < width; ++x)
			{
				uint16_t packed = 0;
				std::memcpy(&packed, bits + y * pitch + size_t(x) * 2, 2);
				image.pixels[size_t(y) * width + x] = FromPacked16(packed, texture.format);
			}
		return true;
	default:
		break;
	}
	// Other formats are left to the DXT helper; a size of 0 ends the conversion as a failure.
	const size_t levelSize = DxtLevelSize(texture.format, width, height);
	if (levelSize == 0)
		return false;
	// The blocks row by row without the lock's padding.
	const uint32_t blockRows = (height + 3) / 4;
	// A level of 72 bytes and height 10 has 3 block rows of 24 bytes each.
	const size_t rowBytes = levelSize / blockRows;
	if (rowBytes > pitch)
		return false;
	std::vector<uint8_t> blocks(levelSize);
	for (uint32_t row = 0; row < blockRows; ++row)
		std::memcpy(&blocks[row * rowBytes], bits + row * pitch, rowBytes);
	return DecompressDxt(texture.format, width, height, blocks.data(), blocks.size(), reinterpret_cast<uint8_t*>(image.pixels.data()), width * 4);
}
}

bool ReadTextureImage(HLTEXTURE handle, TextureImage& image)
{
	image = TextureImage();
	L_Texture* texture = L_TextureManager::GetObject(handle);
	if (texture == nullptr || texture->kind != L_Texture::KindTexture || texture->width == 0 || texture->height == 0)
		return false;
	D3DLOCKED_RECT locked{};
	if (!texture->Lock(locked, true, 0))
		return false;
	image.width = texture->width;
	image.height = texture->height;
	const bool converted = Convert(*texture, locked, image);
	// Unlocked before the result is looked at, so a failed conversion does not leave the texture
	// locked.
	texture->Unlock();
	if (!converted)
		image = TextureImage();
	return converted;
}
