// A brush drawn into a rectangle of a window, as the Brushes grid and the Brush Options
// preview show it: the button face, the brush's weights blended towards the colour (with its
// size as a caption when it is too large to show one pixel per cell), and a black frame.
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>

class CEditBrush;
class wxDC;

void DrawBrushPreview(wxDC& dc, const wxRect& rect, CEditBrush& brush, const wxColour& colour);
