// The tool bar's button images, drawn by the program: one symbol for each tool mode, Animate
// and the selection toggle, on a 36-pixel square.
#pragma once

#include <wx/bitmap.h>

#include <cstdint>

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
