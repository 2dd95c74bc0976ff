/*
 * Unpacks the swatch colour into floats and lets the installed chooser replace it.
 */
#include "ColourSwatchModel.h"

#include "ColourChooser.h"

void ColourSwatchModel::GetColorValue(L_Color& color) const
{
	const float scale = 1.0f / 255.0f;
	color.SetFloats(float(m_color & 0xFF) * scale, float(m_color >> 8 & 0xFF) * scale, float(m_color >> 16 & 0xFF) * scale, 1.0f);
}

bool ColourSwatchModel::Pick(void* owner)
{
	ColourChooser* chooser = GetColourChooser();
	// The chooser works on a copy, so a cancel leaves m_color alone.
	uint32_t chosen = m_color;
	if (chooser == nullptr || !chooser->Choose(owner, chosen))
		return false;
	SetColor(chosen);
	return true;
}
