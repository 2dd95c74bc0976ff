// The colour of a clickable swatch (CColorSwatch, L_MFC_ColorStatic): a window-system colour
// (0x00BBGGRR, red in the low byte, top byte always 0), exchanged with the engine's 0xAARRGGBB
// by swapping red and blue, and changed by a click through the program's colour chooser.
#pragma once

#include "L_Color.h"

#include <cstdint>

class ColourSwatchModel
{
public:
	uint32_t GetColor() const { return m_color; }
	void SetColor(uint32_t color) { m_color = color & 0x00FFFFFFu; }
	void SetColorValue(const L_Color& color) { SetColor(color.SwapRedBlue()); }
	// The colour as the engine keeps it: each byte over 255 in single precision, alpha 1.
	void GetColorValue(L_Color& color) const;

	// A click: the chooser opens on the colour for the window owner, and the colour becomes
	// what it chose. False (colour unchanged) when the designer cancelled or no chooser exists.
	bool Pick(void* owner);

private:
	uint32_t m_color = 0;
};
