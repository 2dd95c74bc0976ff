// Lake descriptions for tests, benchmarks and the sample content: rectangles of water with
// the editor's patch and block sizes, its texture layers or one layer of every kind, waves and
// water effects, and dry islands marked on a built lake.
#pragma once

#include <cstdint>

class L_Lake;
class L_LakeDesc;

struct LakeRectangle
{
	float spacing = 1.0f;
	uint32_t cellsX = 16, cellsY = 16;
	float originX = 0.0f, originY = 0.0f;
	float waterHeight = 0.0f;
};

// Spacing, extents, origin and height of the rectangle; patches of patchCells and blocks of
// blockCells set in that order, as the lake tool does.
void DescribeLakeRectangle(L_LakeDesc& desc, const LakeRectangle& rectangle, uint32_t patchCells = 8, uint32_t blockCells = 16);
// The lake tool's four layers: kinds 2, 3, 2, 2 on tiles of tileCells, the second uniform.
void DescribeEditorLayers(L_LakeDesc& desc, uint32_t tileCells = 8);
// One layer of each kind 1 to 4, per-tile, on tiles of tileCells.
void DescribeEveryLayerKind(L_LakeDesc& desc, uint32_t tileCells = 8);
// Two waves (one across the wind, one over depth) and a water effect tied to the first.
void DescribeWavesAndEffects(L_LakeDesc& desc);
// Marks the vertices [col0, col1) x [row0, row1) dry, then refreshes the lake.
void MarkDryIsland(L_Lake& lake, uint32_t col0, uint32_t row0, uint32_t col1, uint32_t row1);
