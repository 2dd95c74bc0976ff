/*
 * Looks up how a Direct3D colour format is uploaded to and read back from GL, and works out how
 * many bytes its texture levels take. The answers come from one constant table: FindGlFormat hands
 * out a row of it, and the size functions take that row, whose blockBytes tells compressed formats
 * from plain ones.
 */
#include "GlFormats.h"

#include <epoxy/gl.h>

namespace
{

// Formats with the same bits share an internal format and differ by swizzle: X8R8G8B8 uploads like
// A8R8G8B8 but reads alpha as one. The packed _REV types take a pixel as one word with alpha on
// top, so 0xAARRGGBB needs no conversion.
const GlFormat g_formats[] = {
	{D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 4, 0},
	{D3DFMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, 4, 0},
	{D3DFMT_R8G8B8, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, 3, 0},
	{D3DFMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, 2, 0},
	{D3DFMT_X1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, 2, 0},
	{D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 2, 0},
	{D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 2, 0},
	{D3DFMT_X4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, 2, 0},
	{D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}, 1, 0},
	{D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}, 1, 0},
	{D3DFMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_GREEN}, 2, 0},
	// Bump maps: signed u and v; the luminance byte of X8L8V8U8 reads signed too, and the bump
	// stage that wants it unsigned turns it back.
	{D3DFMT_V8U8, GL_RG8_SNORM, GL_RG, GL_BYTE, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}, 2, 0},
	{D3DFMT_X8L8V8U8, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, 4, 0},
	{D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 0, 8},
	{D3DFMT_DXT2, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 0, 16},
	{D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 0, 16},
	{D3DFMT_DXT4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 0, 16},
	{D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 0, 16}};

} // namespace

// The result points into the static table, so it stays valid and must not be freed. Depth formats
// have no row and give null.
const GlFormat* FindGlFormat(D3DFORMAT format)
{
	for (const GlFormat& entry : g_formats)
		if (entry.format == format)
			return &entry;
	return nullptr;
}

// Signed rows are told by their GL_BYTE upload type, so a signed row added with another type would
// pass as drawable.
bool IsRenderTargetFormat(const GlFormat& format)
{
	return format.blockBytes == 0 && format.pixelType != GL_BYTE;
}

bool IsDepthFormat(D3DFORMAT format)
{
	switch (format)
	{
	case D3DFMT_D16_LOCKABLE:
	case D3DFMT_D32:
	case D3DFMT_D15S1:
	case D3DFMT_D24S8:
	case D3DFMT_D24X8:
	case D3DFMT_D24X4S4:
	case D3DFMT_D16:
		return true;
	default:
		return false;
	}
}

// Rows are tight, with no padding: five R8G8B8 pixels take 15 bytes, where GL's default unpack
// alignment of 4 would expect 16. Partial blocks count whole: a DXT1 row 5 wide is (5 + 3) / 4 = 2
// blocks, 16 bytes.
uint32_t GlRowPitch(const GlFormat& format, uint32_t width)
{
	if (format.blockBytes != 0)
		return ((width + 3) / 4) * format.blockBytes;
	return width * format.bytesPerPixel;
}

uint32_t GlRowCount(const GlFormat& format, uint32_t height)
{
	return format.blockBytes != 0 ? (height + 3) / 4 : height;
}

// A 5x5 DXT1 level is 16 bytes by 2 block rows, 32 in all.
uint32_t GlLevelBytes(const GlFormat& format, uint32_t width, uint32_t height)
{
	return GlRowPitch(format, width) * GlRowCount(format, height);
}
