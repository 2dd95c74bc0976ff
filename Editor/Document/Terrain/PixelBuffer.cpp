/*
 * Keeps pixels row by row, so (1, 2) in a buffer 12 wide is index 25; drawing past an edge changes
 * nothing.
 */
#include "PixelBuffer.h"

PixelBuffer::PixelBuffer(uint32_t width, uint32_t height, L_Color fill)
	: m_width(width), m_height(height), m_pixels(size_t(width) * height, fill)
{
}

void PixelBuffer::SetPixel(int x, int y, L_Color colour)
{
	if (Contains(x, y))
		m_pixels[size_t(y) * m_width + uint32_t(x)] = colour;
}

L_Color PixelBuffer::GetPixel(int x, int y) const
{
	return Contains(x, y) ? m_pixels[size_t(y) * m_width + uint32_t(x)] : L_Color::Black;
}
