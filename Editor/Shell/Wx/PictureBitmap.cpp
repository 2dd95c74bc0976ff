/*
 * Unpacks 32-bit pixels into RGB bytes and makes a bitmap of them.
 */
#include "PictureBitmap.h"

#include <wx/image.h>

wxBitmap BitmapOfPixels(const std::vector<uint32_t>& pixels, int width, int height)
{
	if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height))
		return wxBitmap();
	wxImage image(width, height, false);
	unsigned char* rgb = image.GetData();
	for (size_t i = 0; i < pixels.size(); ++i)
	{
		// 0x00FF8040 gives 255, 128, 64; the top byte is dropped.
		rgb[i * 3] = uint8_t(pixels[i] >> 16);
		rgb[i * 3 + 1] = uint8_t(pixels[i] >> 8);
		rgb[i * 3 + 2] = uint8_t(pixels[i]);
	}
	return wxBitmap(image);
}
