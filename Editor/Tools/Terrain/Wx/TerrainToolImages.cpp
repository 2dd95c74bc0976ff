#include "TerrainToolImages.h"

#include "TerrainPanelModel.h"
#include "ToolBarImages.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

namespace
{
constexpr int Size = 32;

// The symbols, each a few strokes in a 32 x 32 square.
void DrawSymbol(wxGraphicsContext& g, uint32_t button)
{
	const auto line = [&g](double x0, double y0, double x1, double y1)
	{ g.StrokeLine(x0, y0, x1, y1); };
	const auto arrow = [&](bool up)
	{
		const double tip = up ? 6 : 26, base = up ? 26 : 6, head = up ? 13 : 19;
		line(16, base, 16, tip);
		line(16, tip, 9, head);
		line(16, tip, 23, head);
	};
	switch (button)
	{
	case 0: // vertex selection: a grid of points
		for (int y = 8; y <= 24; y += 8)
			for (int x = 8; x <= 24; x += 8)
				g.DrawEllipse(x - 2, y - 2, 4, 4);
		break;
	case 1: // raise
		arrow(true);
		break;
	case 2: // lower
		arrow(false);
		break;
	case 3: // smooth: a gentle wave
	{
		wxGraphicsPath path = g.CreatePath();
		path.MoveToPoint(4, 18);
		path.AddCurveToPoint(10, 8, 22, 28, 28, 16);
		g.StrokePath(path);
		break;
	}
	case 4: // roughen: a jagged line
	{
		const wxPoint2DDouble points[] = {{4, 20}, {8, 10}, {12, 22}, {16, 8}, {20, 24}, {24, 12}, {28, 18}};
		g.StrokeLines(7, points);
		break;
	}
	case 5: // push-pull: up and down
		line(16, 5, 16, 27);
		line(16, 5, 10, 11);
		line(16, 5, 22, 11);
		line(16, 27, 10, 21);
		line(16, 27, 22, 21);
		break;
	case 6: // flatten: a level line over a hill
		line(4, 12, 28, 12);
		line(4, 26, 12, 16);
		line(12, 16, 20, 16);
		line(20, 16, 28, 26);
		break;
	case 7: // textures: a checker
		for (int y = 0; y < 4; ++y)
			for (int x = 0; x < 4; ++x)
				if ((x + y) % 2 == 0)
					g.DrawRectangle(6 + x * 5, 6 + y * 5, 5, 5);
		break;
	case 8: // vertex colour: a drop
		g.DrawEllipse(9, 13, 14, 14);
		line(16, 5, 10, 16);
		line(16, 5, 22, 16);
		break;
	case 9: // smooth colour: two overlapping rings
		g.DrawEllipse(5, 9, 14, 14);
		g.DrawEllipse(13, 9, 14, 14);
		break;
	default: // dropper
		line(8, 24, 20, 12);
		g.DrawEllipse(18, 6, 8, 8);
		break;
	}
}
} // namespace

wxBitmap MakeTerrainToolImage(uint32_t button)
{
	return DrawOnTransparentSquare(Size, [&](wxGraphicsContext& graphics)
		{
		const wxColour colour(button < 7 ? wxColour(70, 110, 50) : wxColour(60, 80, 160));
		graphics.SetPen(wxPen(colour, 2));
		graphics.SetBrush(wxBrush(colour.ChangeLightness(150)));
		DrawSymbol(graphics, button < TerrainToolButtonCount ? button : TerrainToolButtonCount - 1); });
}
