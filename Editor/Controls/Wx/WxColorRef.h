// Window-system colours (0x00BBGGRR, red in the low byte), as the editor's colour controls keep
// them, to the toolkit's colours and back.
#pragma once

#include <wx/colour.h>

#include <cstdint>

inline wxColour ColourOfColorRef(uint32_t colorRef)
{
	return wxColour((unsigned char)(colorRef & 0xFF), (unsigned char)(colorRef >> 8 & 0xFF), (unsigned char)(colorRef >> 16 & 0xFF));
}

inline uint32_t ColorRefOfColour(const wxColour& colour)
{
	return uint32_t(colour.Red()) | uint32_t(colour.Green()) << 8 | uint32_t(colour.Blue()) << 16;
}
