/*
 * Seeds a modal colour dialog from the caller's colour and the custom table, and writes to them
 * only after OK.
 */
#include "WxColourChooser.h"

#include "WxColorRef.h"

#include <wx/colordlg.h>

bool WxColourChooser::Choose(void* owner, uint32_t& colour)
{
	wxColourData data;
	data.SetChooseFull(true);
	data.SetColour(ColourOfColorRef(colour));
	// With a null table both loops are skipped and the colour alone is exchanged.
	for (uint32_t i = 0; i < CustomColourCount && m_customColours != nullptr; ++i)
		data.SetCustomColour(int(i), ColourOfColorRef(m_customColours[i]));
	wxColourDialog dialog(static_cast<wxWindow*>(owner), &data);
	if (dialog.ShowModal() != wxID_OK)
		return false;
	const wxColourData& chosen = dialog.GetColourData();
	// A slot without a valid colour leaves its table entry unchanged.
	for (uint32_t i = 0; i < CustomColourCount && m_customColours != nullptr; ++i)
		if (chosen.GetCustomColour(int(i)).IsOk())
			m_customColours[i] = ColorRefOfColour(chosen.GetCustomColour(int(i)));
	colour = ColorRefOfColour(chosen.GetColour());
	return true;
}
