// What the screen shows in a rectangle (screen coordinates): the editor's screenshot, and the
// tests' look at what a present showed in a window.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

wxImage CaptureScreenRect(const wxRect& rect);
