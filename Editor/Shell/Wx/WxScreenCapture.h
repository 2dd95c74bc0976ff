// What the screen shows in a rectangle (screen coordinates): the editor's screenshot and the
// test rig's look at the 3D view.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

wxImage CaptureScreenRect(const wxRect& rect);
