// The terrain tool's sub-tools: the document keeps one of these bits, the terrain panel's
// buttons choose it and the 3D view runs its step.
#pragma once

#include <cstdint>

enum TerrainSubTool : int32_t
{
	SubToolSelectVertices = 1,
	SubToolRaiseHeight = 2,
	SubToolLowerHeight = 4,
	SubToolSmoothHeight = 8,
	SubToolRoughenHeight = 16,
	SubToolPushPullHeight = 32,
	SubToolFlattenHeight = 64,
	SubToolPaintTextures = 128,
	SubToolPaintColor = 256,
	SubToolSmoothColor = 512,
	SubToolDropper = 1024
};
