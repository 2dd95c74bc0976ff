// A rectangle of packed colours (row 0 at the top) that the document draws previews into;
// the shell copies it into its window. Points outside are ignored, as on a window's surface.
#pragma once

#include "L_Color.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class PixelBuffer
{
public:
	PixelBuffer() = default;
	PixelBuffer(uint32_t width, uint32_t height, L_Color fill = L_Color::Black);

	void SetPixel(int x, int y, L_Color colour);
	L_Color GetPixel(int x, int y) const; // black outside

	uint32_t GetWidth() const { return m_width; }
	uint32_t GetHeight() const { return m_height; }
	const L_Color* GetPixels() const { return m_pixels.data(); }

private:
	bool Contains(int x, int y) const { return x >= 0 && y >= 0 && uint32_t(x) < m_width && uint32_t(y) < m_height; }

	uint32_t m_width = 0;
	uint32_t m_height = 0;
	std::vector<L_Color> m_pixels;
};
