// The passability panel's paint button images, drawn by the program on a 32-pixel square:
// impassability, passability and roadblocks, in the colours the overlays use.
#pragma once

#include <wx/bitmap.h>

#include <cstdint>

wxBitmap MakePassabilityToolImage(int32_t paintMode);
