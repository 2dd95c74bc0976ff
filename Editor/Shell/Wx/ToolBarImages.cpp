/*
 * Draws the tool bar's bitmaps at run time rather than loading them. A style row, picked by image
 * number, gives a colour and two letters, which are painted as a rounded badge through the shared
 * transparent-square helper.
 */
#include "ToolBarImages.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <memory>

namespace
{
constexpr int Size = 36;

struct ImageStyle
{
	unsigned char red, green, blue; // the symbol's colour
	const char* letters; // drawn in the middle
};

// Indexed by ToolBarImage, so the rows must keep that enum's order.
constexpr ImageStyle Styles[ToolBarImageCount] = {
	{70, 130, 50, "Te"}, // terrain
	{40, 100, 200, "La"}, // lakes
	{190, 50, 40, "Pa"}, // passability
	{140, 90, 40, "Ob"}, // objects
	{210, 170, 20, "Li"}, // lighting
	{120, 60, 160, "So"}, // sounds
	{200, 60, 130, "Ma"}, // markers
	{60, 140, 150, "Ca"}, // camera planes
	{90, 90, 90, "An"}, // animate
	{30, 30, 30, "Se"}, // selection
};
}

wxBitmap DrawOnTransparentSquare(int size, const std::function<void(wxGraphicsContext&)>& draw)
{
	wxImage canvas(size, size);
	canvas.InitAlpha();
	for (int y = 0; y < size; ++y)
		for (int x = 0; x < size; ++x)
			canvas.SetAlpha(x, y, 0);
	wxBitmap bitmap(canvas, 32);
	{
		// The inner scope ends the context first, then the DC, so the drawing is finished and the
		// bitmap released before it is returned.
		wxMemoryDC dc(bitmap);
		std::unique_ptr<wxGraphicsContext> graphics(wxGraphicsContext::Create(dc));
		if (graphics != nullptr)
			draw(*graphics);
	}
	return bitmap;
}

wxBitmap MakeToolBarImage(ToolBarImage image)
{
	// A number past the table falls back to row 0, terrain.
	const ImageStyle& style = Styles[image < ToolBarImageCount ? uint32_t(image) : 0u];
	return DrawOnTransparentSquare(Size, [&](wxGraphicsContext& graphics)
		{
		const wxColour colour(style.red, style.green, style.blue);
		graphics.SetBrush(wxBrush(colour));
		graphics.SetPen(wxPen(colour.ChangeLightness(70), 2));
		// The square spans 3 to 33; the 2-pixel pen reaches one pixel further, still inside 36.
		graphics.DrawRoundedRectangle(3, 3, Size - 6, Size - 6, 6);
		graphics.SetFont(wxFont(wxFontInfo(11).Bold()), *wxWHITE);
		double width = 0, height = 0;
		graphics.GetTextExtent(style.letters, &width, &height);
		graphics.DrawText(style.letters, (Size - width) / 2, (Size - height) / 2); });
}
