// One triangle of a walkable surface, in world space: its corners as indices into the surface's
// vertices, its plane, its edges with their outward normals and the triangles across them.
#pragma once

#include "L_Plane.h"
#include "L_Vector.h"

#include <cstdint>

class WalkableSurface;

// An edge from start to end; the normal is the unit edge direction with its x and y turned a
// quarter to the right (d.y, -d.x), z kept.
struct WalkableEdge
{
	L_Vector start;
	L_Vector end;
	L_Vector normal;
};

class WalkableTriangle
{
public:
	static constexpr uint32_t NoIndex = 0xFFFFFFFFu;

	// The height of the triangle's plane over (x, y).
	float GetHeight(float x, float y) const { return plane.HeightAt(x, y); }

	uint32_t index = NoIndex; // position in the surface's triangles
	WalkableSurface* surface = nullptr;
	uint32_t flags = 0; // the face's flag word
	uint32_t vertices[3] = {}; // corners A, B, C
	// Across edge 0 (A-B), 1 (B-C) and 2 (C-A); null for an open edge.
	WalkableTriangle* neighbours[3] = {};
	L_Vector centroid;
	L_Vector midpoints[3]; // of A-B, B-C, C-A
	L_Plane plane;
	WalkableEdge edges[3]; // (A, B), (B, C), (C, A)
};
