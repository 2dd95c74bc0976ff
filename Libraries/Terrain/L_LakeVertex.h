// One water vertex of a lake's grid.
#pragma once

#include "L_Vector.h"

#include <cstdint>

enum L_LakeVertexFlags : uint32_t
{
	LakeVertexDry = 0x1, // not part of the lake's water
	LakeVertexEdge = 0x2, // wet with a dry neighbour
};

struct L_LakeVertex
{
	float heightOffset = 0.0f; // ripples and waves, from the water height
	uint32_t color = 0xFFFFFFFF; // its alpha is the water's translucency here
	uint32_t specular = 0xFF000000;
	L_Vector normal{0.0f, 0.0f, 1.0f, 1.0f};
	uint32_t flags = 0;
	uint32_t extra = 0; // saved with the vertex
};
