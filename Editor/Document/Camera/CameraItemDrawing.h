// The camera items drawn into the 3D view's frame, unlit under the identity world matrix: a
// camera plane as two translucent triangles, and a boundary set's margins as yellow chains of
// lines that follow the ground from vertex to vertex.
#pragma once

#include "L_Color.h"
#include "L_Vector.h"

#include <cstdint>

class L_Terrain;

// A plane's colour: red when selected, else a translucent blue; alpha 0.5 both.
L_Color CameraPlaneColor(bool selected);
// The quad (p0, p1, p2, p3) in drawing order, as the triangles (p1, p0, p3) and (p3, p2, p1).
void DrawCameraPlaneQuad(const L_Vector corners[4], L_Color color);
// A line along the ground from vertex (c0, r0) to (c1, r1), along one row or one column, lift
// above the ground, in segments from vertex to vertex.
void DrawGroundChain(const L_Terrain& terrain, uint32_t c0, uint32_t r0, uint32_t c1, uint32_t r1, float lift, L_Color color);
// The margins (left, top, right, bottom, in units measured inward from the edges; the fraction
// of a cell dropped) as yellow lines along the ground; a margin of 0 draws no line.
void DrawBoundaryMargins(const L_Terrain& terrain, const float margins[4]);
