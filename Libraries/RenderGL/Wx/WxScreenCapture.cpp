#include "WxScreenCapture.h"

#include <wx/utils.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

wxImage CaptureScreenRect(const wxRect& rect)
{
	// Straight from the X server: the toolkit's screen context keeps a surface of the root
	// window that a second capture in the same process can read unchanged.
	Display* display = wxGetX11Display();
	if (display == nullptr || rect.width <= 0 || rect.height <= 0)
		return wxImage();
	XSync(display, False);
	XImage* shot = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, unsigned(rect.width), unsigned(rect.height), AllPlanes, ZPixmap);
	if (shot == nullptr)
		return wxImage();
	wxImage image(rect.width, rect.height);
	unsigned char* rgb = image.GetData();
	for (int y = 0; y < rect.height; ++y)
		for (int x = 0; x < rect.width; ++x, rgb += 3)
		{
			const unsigned long pixel = XGetPixel(shot, x, y);
			rgb[0] = (unsigned char)((pixel & shot->red_mask) >> __builtin_ctzl(shot->red_mask));
			rgb[1] = (unsigned char)((pixel & shot->green_mask) >> __builtin_ctzl(shot->green_mask));
			rgb[2] = (unsigned char)((pixel & shot->blue_mask) >> __builtin_ctzl(shot->blue_mask));
		}
	XDestroyImage(shot);
	return image;
}
