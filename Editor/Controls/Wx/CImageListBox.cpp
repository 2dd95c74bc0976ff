/*
 * Draws the history lines from two borrowed pointers, the model and the image list. Refill passes
 * the model's line count and selection to wxVListBox, which then calls OnMeasureItem for heights
 * and OnDrawItem for the lines in view. Both read the model afresh at each call, so a change in it
 * needs a new Refill to bring count, selection and picture back in step.
 */
#include "CImageListBox.h"

#include "CHistoryListModel.h"
#include "HistoryLineLook.h"
#include "WxText.h"

#include <wx/dc.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>
#include <wx/settings.h>

namespace
{
wxColour ColourOf(LineColor colour)
{
	switch (colour)
	{
	case LineColor::Highlight: return wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
	case LineColor::ButtonHighlight: return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
	case LineColor::ButtonFace: return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
	case LineColor::GrayText: return wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
	case LineColor::HighlightText: return wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
	case LineColor::ButtonText: return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
	case LineColor::Black: return *wxBLACK;
	}
	// Reached only by a value outside the enumerators above; it gets black too.
	return *wxBLACK;
}

// The image half blended with the highlight colour, as a line that could be redone shows it.
wxBitmap Blended(const wxBitmap& bitmap)
{
	wxImage image = bitmap.ConvertToImage();
	const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
	// ConvertToImage made a separate copy, so writing here leaves the list's own bitmap alone.
	// Each channel is the mean of the two colours: 200 over a highlight of 100 gives 150.
	unsigned char* rgb = image.GetData();
	const size_t pixels = size_t(image.GetWidth()) * size_t(image.GetHeight());
	for (size_t i = 0; i < pixels; ++i)
	{
		rgb[i * 3 + 0] = (unsigned char)((rgb[i * 3 + 0] + highlight.Red()) / 2);
		rgb[i * 3 + 1] = (unsigned char)((rgb[i * 3 + 1] + highlight.Green()) / 2);
		rgb[i * 3 + 2] = (unsigned char)((rgb[i * 3 + 2] + highlight.Blue()) / 2);
	}
	return wxBitmap(image);
}
}

CImageListBox::CImageListBox(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
	: wxVListBox(parent, id, position, size)
{
}

void CImageListBox::Refill()
{
	const size_t count = m_lines != nullptr ? m_lines->GetLineCount() : 0;
	// The count goes in before the selection, because wxVListBox checks a selected index against
	// its current count. An index outside the lines becomes wxNOT_FOUND.
	SetItemCount(count);
	const int selected = m_lines != nullptr ? m_lines->GetSelectedLine() : -1;
	SetSelection(selected >= 0 && size_t(selected) < count ? selected : wxNOT_FOUND);
	RefreshAll();
}

wxCoord CImageListBox::OnMeasureItem(size_t line) const
{
	if (m_lines != nullptr && line < m_lines->GetLineCount() && m_lines->GetLine(uint32_t(line)).height != 0)
		return wxCoord(m_lines->GetLine(uint32_t(line)).height);
	// Lines without an image: the height of a check mark.
	return wxRendererNative::Get().GetCheckBoxSize(const_cast<CImageListBox*>(this)).y;
}

void CImageListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t line) const
{
	HistoryLineLook look;
	if (m_lines == nullptr || !LookOfHistoryLine(*m_lines, int32_t(line), look))
		return;
	dc.SetPen(*wxTRANSPARENT_PEN);
	dc.SetBrush(wxBrush(ColourOf(look.fill)));
	dc.DrawRectangle(rect);

	wxRect text = rect;
	if (look.image >= 0 && m_images != nullptr && look.image < m_images->GetImageCount())
	{
		const wxBitmap image = m_images->GetBitmap(look.image);
		dc.DrawBitmap(look.blendImage ? Blended(image) : image, rect.x + 1, rect.y, true);
		// The text gets what is left beside the image. With a 16 pixel image in a line at x 0 and
		// 200 wide, the image covers 1 to 16 and the text is centred in 179 pixels from x 21.
		text.x += image.GetWidth() + 5;
		text.width -= image.GetWidth() + 5;
	}
	dc.SetPen(wxPen(ColourOf(look.frame)));
	dc.SetBrush(*wxTRANSPARENT_BRUSH);
	dc.DrawRectangle(rect);

	// The same dc serves the other lines of this paint, so its text colour and background mode are
	// put back afterwards.
	const wxColour oldText = dc.GetTextForeground();
	const int oldMode = dc.GetBackgroundMode();
	dc.SetTextForeground(ColourOf(look.text));
	dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
	dc.DrawLabel(ToWx(m_lines->GetLine(uint32_t(line)).name), text, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
	dc.SetTextForeground(oldText);
	dc.SetBackgroundMode(oldMode);
}
