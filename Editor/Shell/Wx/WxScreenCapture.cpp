/*
 * Copies a rectangle of the screen into a 24-bit bitmap and returns it as an image.
 */
#include "WxScreenCapture.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

wxImage CaptureScreenRect(const wxRect& rect)
{
	wxBitmap shot(rect.width, rect.height, 24);
	{
		// The block ends the memory DC's hold on the bitmap before the bitmap is converted.
		wxScreenDC screen;
		wxMemoryDC memory(shot);
		memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
	}
	return shot.ConvertToImage();
}
