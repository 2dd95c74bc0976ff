// How each Direct3D surface format lives in OpenGL: the internal format, the upload format and
// type that read the engine's bytes as they are, and the swizzle that fills absent channels.
#pragma once

#include "RenderTypes.h"

#include <cstdint>

struct GlFormat
{
	D3DFORMAT format;
	uint32_t internalFormat;
	uint32_t pixelFormat; // 0 for compressed formats
	uint32_t pixelType;
	int32_t swizzle[4];
	uint32_t bytesPerPixel; // 0 for compressed formats
	uint32_t blockBytes; // bytes per 4x4 block of a compressed format, else 0
};

// Null for a format the backend cannot hold as a texture.
const GlFormat* FindGlFormat(D3DFORMAT format);
bool IsDepthFormat(D3DFORMAT format);
// Whether GL can draw into a texture of the format (not compressed, not signed).
bool IsRenderTargetFormat(const GlFormat& format);
// Bytes of one row of a level (a row of blocks for compressed formats), and of the whole level.
uint32_t GlRowPitch(const GlFormat& format, uint32_t width);
uint32_t GlLevelBytes(const GlFormat& format, uint32_t width, uint32_t height);
// Rows of pitch bytes a level has (rows of blocks for compressed formats).
uint32_t GlRowCount(const GlFormat& format, uint32_t height);
