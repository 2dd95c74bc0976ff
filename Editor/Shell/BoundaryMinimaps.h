// The camera boundary sets' pictures for a save: each set's area drawn by the minimap renderer
// over the document's terrain and copied out as the world file's 5-6-5 pixels. The view installs
// it into the document's boundary manager once the renderer runs.
#pragma once

#include <cstdint>

class CCameraBoundarySet;
class CWedDoc;
class L_Terrain;

// Draws the set's 128 x 128 picture of the terrain into pixels, with the document's objects and
// water when there is one; false (pixels untouched) without a terrain, for margins that leave no
// area, or when the picture cannot be drawn or read.
bool RenderBoundaryMinimap(L_Terrain* terrain, CWedDoc* document, const CCameraBoundarySet& set, uint16_t* pixels);
void InstallBoundaryMinimaps(CWedDoc& document);
