// The terrain panel's button images, drawn by the program: one symbol for each sub-tool on a
// 32-pixel square, in the order of the panel's buttons.
#pragma once

#include <wx/bitmap.h>

#include <cstdint>

wxBitmap MakeTerrainToolImage(uint32_t button);
