// A picture drawn with the device (0xAARRGGBB pixels, rows from the top) as a bitmap the
// floating windows paint from.
#pragma once

#include <wx/bitmap.h>

#include <cstdint>
#include <vector>

wxBitmap BitmapOfPixels(const std::vector<uint32_t>& pixels, int width, int height);
