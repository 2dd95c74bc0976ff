// The drop list of player colours: each entry a name and a colour, drawn with a swatch a quarter
// of the line wide; while the list is disabled, swatches and names show in the inactive
// caption's text colour.
#pragma once

#include <wx/odcombo.h>

#include <cstdint>

class CColorComboBox : public wxOwnerDrawnComboBox
{
public:
	CColorComboBox(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);

	// A name with its colour (0x00BBGGRR) at the end: its index, or wxNOT_FOUND.
	int AddColor(const wxString& name, uint32_t colorRef);
	uint32_t GetColor(int index) const;

protected:
	void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
	// Wide enough for the name beside its swatch, so the closed list shows the whole name.
	wxCoord OnMeasureItemWidth(size_t item) const override;
	void OnDrawBackground(wxDC&, const wxRect&, int, int) const override {} // each line fills itself
};
