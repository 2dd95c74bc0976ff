/*
 * Paints a brush preview in two stages. The brush first renders itself into an off-screen pixel
 * buffer, which is copied into a wxImage and drawn as a bitmap; the caption and frame are then
 * drawn on top with the device context, so they must come after the bitmap.
 */
#include "BrushPreviewPainting.h"

#include "CEditBrush.h"
#include "PixelBuffer.h"
#include "WxText.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/settings.h>

namespace
{
L_Color ToColor(const wxColour& colour)
{
	return L_Color(int(colour.Red()), int(colour.Green()), int(colour.Blue()));
}
}

void DrawBrushPreview(wxDC& dc, const wxRect& rect, CEditBrush& brush, const wxColour& colour)
{
	// An empty or negative rectangle would turn into a bad buffer size in the unsigned casts
	// below.
	if (rect.width <= 0 || rect.height <= 0)
		return;
	const L_Color face = ToColor(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
	PixelBuffer pixels(uint32_t(rect.width), uint32_t(rect.height), face);
	// The brush paints in buffer coordinates starting at 0, 0; rect.x and rect.y are added only
	// when drawing to the window.
	L_ScreenRect area;
	area.right = rect.width;
	area.bottom = rect.height;
	const CBrushPreview placed = brush.Paint(area, pixels, face, ToColor(colour));

	wxImage image(rect.width, rect.height);
	unsigned char* rgb = image.GetData();
	const L_Color* source = pixels.GetPixels();
	for (size_t i = 0, count = size_t(rect.width) * size_t(rect.height); i < count; ++i)
	{
		// wxImage stores three bytes per pixel in the order red, green, blue, so pixel 5 starts at
		// byte 15.
		rgb[i * 3 + 0] = (unsigned char)source[i].GetRed();
		rgb[i * 3 + 1] = (unsigned char)source[i].GetGreen();
		rgb[i * 3 + 2] = (unsigned char)source[i].GetBlue();
	}
	dc.DrawBitmap(wxBitmap(image), rect.x, rect.y);

	if (placed.scaled)
	{
		dc.SetFont(wxFont(wxFontInfo(CEditBrush::CaptionPointSize).Family(wxFONTFAMILY_SWISS)));
		dc.SetTextForeground(*wxBLACK);
		dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
		const wxString caption = ToWx(placed.caption);
		const wxSize size = dc.GetTextExtent(caption);
		const wxRect box(rect.x + placed.captionArea.left, rect.y + placed.captionArea.top, placed.captionArea.right - placed.captionArea.left,
			placed.captionArea.bottom - placed.captionArea.top);
		// Centred across and resting on the lower edge. GetBottom is the last row inside the box,
		// hence the 1: a box at y 10 with height 20 gives 29, and text 12 high starts at 18 and
		// ends at the edge, 30.
		dc.DrawText(caption, box.x + (box.width - size.x) / 2, box.GetBottom() + 1 - size.y);
	}
	dc.SetPen(*wxBLACK_PEN);
	// A transparent brush keeps the rectangle from filling over the preview.
	dc.SetBrush(*wxTRANSPARENT_BRUSH);
	dc.DrawRectangle(rect);
}
