// The tool bar's button images, drawn by the program: one symbol for each tool mode, Animate
// and the selection toggle, on a 36-pixel square.
#pragma once

#include <wx/bitmap.h>

#include <cstdint>
#include <functional>

class wxGraphicsContext;

enum ToolBarImage : uint32_t
{
	ToolBarImageTerrain,
	ToolBarImageLakes,
	ToolBarImagePassability,
	ToolBarImageObjects,
	ToolBarImageLighting,
	ToolBarImageSounds,
	ToolBarImageMarkers,
	ToolBarImageCameraPlanes,
	ToolBarImageAnimate,
	ToolBarImageSelect,
	ToolBarImageCount
};

wxBitmap MakeToolBarImage(ToolBarImage image);

// A transparent square of size pixels that draw paints through a graphics context; where the
// toolkit gives no context the square stays empty.
wxBitmap DrawOnTransparentSquare(int size, const std::function<void(wxGraphicsContext&)>& draw);
