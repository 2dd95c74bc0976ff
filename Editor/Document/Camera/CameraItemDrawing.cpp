/*
 * Turns camera planes and boundary margins into rasterizer triangles and lines.
 * DrawBoundaryMargins cuts the margins to whole cells, then hands each inner side to
 * DrawGroundChain, which reads the terrain's vertices afresh on every call.
 */
#include "CameraItemDrawing.h"

#include "L_Rasterizer.h"
#include "L_Terrain.h"

namespace
{
// A margin as whole cells, the fraction dropped, held within the side it is measured along.
uint32_t MarginCells(float margin, uint32_t side)
{
	// Written as a negated test so that a NaN margin also gives 0 and never reaches the integer
	// conversion.
	if (!(margin > 0.0f))
		return 0;
	return margin >= float(side) ? side : uint32_t(margin);
}
}

L_Color CameraPlaneColor(bool selected)
{
	return selected ? L_Color(1.0f, 0.0f, 0.0f, 0.5f) : L_Color(0.0f, 0.5f, 0.75f, 0.5f);
}

void DrawCameraPlaneQuad(const L_Vector corners[4], L_Color color)
{
	// Both triangles share the diagonal from corner 1 to corner 3.
	L_Rasterizer::DrawTriangle3D(corners[1], corners[0], corners[3], color);
	L_Rasterizer::DrawTriangle3D(corners[3], corners[2], corners[1], color);
}

void DrawGroundChain(const L_Terrain& terrain, uint32_t c0, uint32_t r0, uint32_t c1, uint32_t r1, float lift, L_Color color)
{
	const bool alongColumns = r0 == r1;
	// The ends must come in ascending order, as the unsigned difference would otherwise wrap;
	// equal ends draw nothing.
	const uint32_t steps = alongColumns ? c1 - c0 : r1 - r0;
	L_Vector from, to;
	for (uint32_t i = 0; i < steps; ++i)
	{
		terrain.GetVertexPosition(alongColumns ? c0 + i : c0, alongColumns ? r0 : r0 + i, from);
		terrain.GetVertexPosition(alongColumns ? c0 + i + 1 : c0, alongColumns ? r0 : r0 + i + 1, to);
		from.z += lift;
		to.z += lift;
		L_Rasterizer::DrawLine3D(from, to, color);
	}
}

void DrawBoundaryMargins(const L_Terrain& terrain, const float margins[4])
{
	const uint32_t width = terrain.GetCellColumns(), height = terrain.GetCellRows();
	// Margins measured inward from the edges: left (low x), top (high y), right (high x),
	// bottom (low y).
	const uint32_t x0 = MarginCells(margins[0], width), x1 = width - MarginCells(margins[2], width);
	const uint32_t y0 = MarginCells(margins[3], height), y1 = height - MarginCells(margins[1], height);
	// Opposite margins that cross draw nothing: width 64 with left 40 and right 30 gives x0 = 40,
	// x1 = 34.
	if (x1 < x0 || y1 < y0)
		return;
	if (x0 > 0)
		DrawGroundChain(terrain, x0, y0, x0, y1, 0.0f, L_Color::Yellow);
	if (x1 < width)
		DrawGroundChain(terrain, x1, y0, x1, y1, 0.0f, L_Color::Yellow);
	if (y0 > 0)
		DrawGroundChain(terrain, x0, y0, x1, y0, 0.0f, L_Color::Yellow);
	if (y1 < height)
		DrawGroundChain(terrain, x0, y1, x1, y1, 0.0f, L_Color::Yellow);
}
