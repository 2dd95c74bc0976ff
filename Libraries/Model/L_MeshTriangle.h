// A mesh triangle with its edge adjacency, built when the mesh file carries the adjacency block.
// Edge 0 runs from corner 0 to corner 1, edge 1 from corner 1 to corner 2, edge 2 from corner 2
// to corner 0; a neighbour of -1 is an open edge.
#pragma once

#include "L_Plane.h"
#include "L_Vector.h"

#include <cstdint>
#include <vector>

struct L_MeshTriangle
{
	int32_t number = 0;
	uint32_t value = 0; // the file's per-triangle value; for walkable meshes the face flags
	uint32_t linkedEdges = 0;
	int32_t neighbours[3] = {-1, -1, -1};
	uint32_t corners[3] = {};
	L_Vector centroid;
	L_Plane plane; // not filled by the load
};

// Links the triangles' edges. Two edges join when they run between the same two position keys
// in opposite directions; a triangle's edge links to the latest earlier triangle with such an
// edge (its first such edge), overwriting that triangle's link for it. positionKeys gives a
// vertex's key (its position value; an empty table makes each vertex its own key). LinkTrianglesByEdgeIndex finds the matches through a hash
// of edges; LinkTrianglesBySearch is the plain search of every earlier triangle, kept to check
// the index against.
void LinkTrianglesByEdgeIndex(std::vector<L_MeshTriangle>& triangles, const std::vector<uint32_t>& positionKeys);
void LinkTrianglesBySearch(std::vector<L_MeshTriangle>& triangles, const std::vector<uint32_t>& positionKeys);
