/*
 * Draws a read-only drop list whose entries pair a name with a colour. AddColor stores the colour
 * in the entry's client data, GetColor reads it back for OnDrawItem, and OnMeasureItemWidth
 * reverses the drawing's split of the line to find the width a name needs.
 */
#include "CColorComboBox.h"

#include "WxColorRef.h"

#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/settings.h>

namespace
{
constexpr int SwatchShare = 4; // the swatch takes a quarter of the line
constexpr int TextGap = 2; // between the swatch and the name, and after the name
}

CColorComboBox::CColorComboBox(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
	: wxOwnerDrawnComboBox(parent, id, wxEmptyString, position, size, 0, nullptr, wxCB_READONLY)
{
	if (GetCount() > 0)
		SetSelection(0);
}

int CColorComboBox::AddColor(const wxString& name, uint32_t colorRef)
{
	const int index = Append(name);
	if (index == wxNOT_FOUND)
		return wxNOT_FOUND;
	// The colour itself is kept in the pointer's bits; it points at nothing, so there is nothing
	// to free.
	SetClientData(unsigned(index), reinterpret_cast<void*>(uintptr_t(colorRef)));
	return index;
}

uint32_t CColorComboBox::GetColor(int index) const
{
	// An index out of range gives 0, the same value as black.
	if (index < 0 || unsigned(index) >= GetCount())
		return 0;
	return uint32_t(reinterpret_cast<uintptr_t>(GetClientData(unsigned(index))));
}

void CColorComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const
{
	const bool selected = (flags & wxODCB_PAINTING_SELECTED) != 0;
	const wxColour windowText = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
	// Selected text is the inverse of the window text: black becomes white.
	const wxColour textColour = selected ? wxColour(255 - windowText.Red(), 255 - windowText.Green(), 255 - windowText.Blue()) : windowText;
	const wxColour back = wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW);
	dc.SetPen(*wxTRANSPARENT_PEN);
	dc.SetBrush(wxBrush(back));
	dc.DrawRectangle(rect);
	if ((flags & wxODCB_PAINTING_CONTROL) != 0 && HasFocus())
		wxRendererNative::Get().DrawFocusRect(const_cast<CColorComboBox*>(this), dc, rect);
	// A negative item means no entry to draw; the background is already filled by then.
	if (item < 0)
		return;

	const int swatchWidth = rect.width / SwatchShare;
	const bool disabled = !IsEnabled();
	const wxColour inactive = wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTIONTEXT);
	const wxColour swatch = disabled ? inactive : ColourOfColorRef(GetColor(item));
	dc.SetTextForeground(disabled ? inactive : textColour);
	dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
	const wxString name = GetString(unsigned(item));
	dc.DrawText(name, rect.x + swatchWidth + TextGap, rect.y + (rect.height - dc.GetTextExtent(name).y) / 2);
	dc.SetPen(*wxBLACK_PEN);
	dc.SetBrush(wxBrush(swatch));
	dc.DrawRectangle(rect.x + 2, rect.y + 2, swatchWidth - 2, rect.height - 4);
}

wxCoord CColorComboBox::OnMeasureItemWidth(size_t item) const
{
	if (item >= GetCount())
		return -1;
	// The name and its gaps fill the three quarters of the line the swatch leaves.
	const int text = GetTextExtent(GetString(unsigned(item))).x + 2 * TextGap;
	// The text is three quarters of the line: 90 pixels with gaps need (360 + 2) / 3 = 120, and 91
	// need 122.
	return (text * SwatchShare + SwatchShare - 2) / (SwatchShare - 1); // rounded up
}
