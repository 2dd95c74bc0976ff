// One grid vertex of the terrain: height and colours, the normal, the planes of the two
// triangles of the cell whose lower-left corner it is, the shade word (hole, shadow level) and
// the water word that the lake code writes. 16-byte aligned so the vectors can be used in place.
#pragma once

#include "L_Color.h"
#include "L_Plane.h"
#include "L_Vector.h"

#include <cstdint>

// Shade word bits.
constexpr uint32_t TerrainShadeHole = 0x1u;
constexpr uint32_t TerrainShadowShift = 16;
constexpr uint32_t TerrainShadowMask = 0x3Fu << TerrainShadowShift; // levels 0..63
constexpr uint32_t TerrainShadowLevels = 64;

// Water word bits (bits 8-15 belong to the lake tool and are kept as they are).
constexpr uint32_t TerrainWaterShore = 0x1u;
constexpr uint32_t TerrainWaterUnder = 0x2u;
constexpr uint32_t TerrainWaterLakeShift = 16;

struct alignas(16) L_TerrainVertex
{
	float height = 0.0f;
	L_Color diffuse{0xFFFFFFFFu};
	L_Color specular{0xFF000000u};
	L_Vector normal{0.0f, 0.0f, 1.0f, 1.0f};
	L_Plane upperPlane{FlatPlane()}; // of the upper triangle of the cell to the upper right
	L_Plane lowerPlane{FlatPlane()};
	uint32_t shade = 0;
	uint32_t water = 0;

	static L_Plane FlatPlane()
	{
		L_Plane plane;
		plane.normal = L_Vector(0.0f, 0.0f, 1.0f, 1.0f);
		plane.d = 0.0f;
		return plane;
	}
};
