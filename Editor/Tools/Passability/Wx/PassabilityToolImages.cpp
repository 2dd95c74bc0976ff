/*
 * Draws a paint button's picture with vector calls on a transparent square, picking the drawing by
 * paint mode. Coordinates are pixels within Size, so changing Size alone does not scale the
 * shapes.
 */
#include "PassabilityToolImages.h"

#include "CWedDoc.h"
#include "ToolBarImages.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

namespace
{
constexpr int Size = 32;
} // namespace

wxBitmap MakePassabilityToolImage(int32_t paintMode)
{
	return DrawOnTransparentSquare(Size,
		[paintMode](wxGraphicsContext& g)
		{
			switch (paintMode)
			{
			case CWedDoc::PaintImpassability: // an orange cell crossed out
				g.SetPen(wxPen(wxColour(120, 60, 0), 2));
				g.SetBrush(wxBrush(wxColour(255, 128, 0)));
				g.DrawRectangle(6, 6, 20, 20);
				g.StrokeLine(8, 8, 24, 24);
				g.StrokeLine(24, 8, 8, 24);
				break;
			case CWedDoc::PaintPassability: // a blue cell with a path through it
				g.SetPen(wxPen(wxColour(0, 40, 120), 2));
				g.SetBrush(wxBrush(wxColour(60, 120, 255)));
				g.DrawRectangle(6, 6, 20, 20);
				g.StrokeLine(4, 16, 28, 16);
				g.StrokeLine(28, 16, 22, 11);
				g.StrokeLine(28, 16, 22, 21);
				break;
			default: // a striped barrier on two posts
				g.SetPen(wxPen(wxColour(60, 60, 60), 2));
				// The posts come first so that the bar covers their tops.
				g.StrokeLine(8, 12, 8, 28);
				g.StrokeLine(24, 12, 24, 28);
				g.SetBrush(wxBrush(wxColour(230, 30, 30)));
				g.DrawRectangle(4, 10, 24, 8);
				g.SetPen(wxPen(*wxWHITE, 3));
				// Three slanted stripes, starting at x = 8, 15 and 22; the last ends at 26, inside
				// the bar's right edge at 28.
				for (int x = 8; x < 28; x += 7)
					g.StrokeLine(x, 18, x + 4, 10);
				break;
			}
		});
}
