// The brush footprint: the terrain vertices under the document's brush at the point the cursor
// picked, each with the brush's weight there, row by row. The view recomputes it on every tick
// whose cursor hits the ground, in every tool mode, and again when the brush changes size from
// the keyboard. The SelectVertices sub-tool adds it to the vertex selection or takes it out.
#pragma once

#include "CBrushFootprint.h"
#include "L_Vector.h"

#include <cstdint>

class CWedDoc;

// The grid the footprint is cut to.
struct FootprintGrid
{
	uint32_t verticesPerRow = 0;
	uint32_t vertexRows = 0;
	float inverseSpacing = 1.0f; // grid units per world unit
};

// The brush's weights, row-major, width x height.
struct FootprintBrush
{
	uint32_t width = 0;
	uint32_t height = 0;
	const float* weights = nullptr;
};

// The footprint of brush centred on the grid point under (x, y), cut to the grid: a record for
// every vertex of positive weight, the first and last of each row and of each column on the
// edge. tileSize snaps the centre to the nearest multiple of it (texture painting paints whole
// tiles); 0 rounds it to the nearest vertex.
void BuildBrushFootprint(const FootprintGrid& grid, const FootprintBrush& brush, float x, float y, uint32_t tileSize,
	CBrushFootprint& footprint);

// The document's footprint at the picked point, its touched-lake list (the lakes owning one of
// its vertices, each once) and the edit context's dirty patches (those of its vertices).
// Nothing without a world.
void UpdateBrushFootprint(CWedDoc& document, const L_Vector& at);

// The footprint into the vertex selection, or out of it with deselect.
void SelectFootprintVertices(CWedDoc& document, bool deselect);
