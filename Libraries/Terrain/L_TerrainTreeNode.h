// What the patch quadtree and the tile trees of the patches share: the node record, the rule
// for the number of levels, and the visit of a node's sphere against the view frustum.
#pragma once

#include "L_BoundingSphere.h"
#include "L_Frustum.h"

#include <cstdint>

struct L_TerrainTreeNode
{
	int32_t item = -1; // patch or tile index, -1 none
	uint32_t kind = 0; // the owner's flags
};

// Levels of 4, 16, 64 ... nodes until the last one has at least leavesNeeded nodes.
inline void TerrainTreeLevels(uint64_t leavesNeeded, uint32_t& nodeCount, uint32_t& lastLevel)
{
	nodeCount = 4;
	lastLevel = 4;
	while (lastLevel < leavesNeeded)
	{
		lastLevel *= 4;
		nodeCount += lastLevel;
	}
}

// The side of a square leaf grid of lastLevel leaves.
inline uint32_t TerrainTreeSide(uint32_t lastLevel)
{
	uint32_t side = 1;
	while (side * side < lastLevel)
		side *= 2;
	return side;
}

// Builds a tree over the cells [x0, x1) x [y0, y1). A range is split at its floor midpoints
// into four: lower left, lower right, upper left, upper right; the roots are nodes 0 to 3 and
// the children of node i are 4i + 4 to 4i + 7. Nodes below firstLeaf are handed to inner,
// the others to leaf with the lower-left cell of their range.
template <typename Inner, typename Leaf>
void TerrainBuildQuarters(uint32_t first, uint32_t firstLeaf, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, Inner& inner, Leaf& leaf)
{
	const uint32_t mx = x0 + (x1 - x0) / 2, my = y0 + (y1 - y0) / 2;
	const uint32_t ranges[4][4] = {{x0, y0, mx, my}, {mx, y0, x1, my}, {x0, my, mx, y1}, {mx, my, x1, y1}};
	for (uint32_t k = 0; k < 4; ++k)
	{
		const uint32_t node = first + k;
		const uint32_t* r = ranges[k];
		if (node >= firstLeaf)
		{
			leaf(node, r[0], r[1]);
			continue;
		}
		inner(node);
		TerrainBuildQuarters(4 * node + 4, firstLeaf, r[0], r[1], r[2], r[3], inner, leaf);
	}
}

template <typename Inner, typename Leaf>
void TerrainBuildTree(uint32_t firstLeaf, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, Inner inner, Leaf leaf)
{
	TerrainBuildQuarters(0, firstLeaf, x0, y0, x1, y1, inner, leaf);
}

// The sphere against the frustum: false when outside; inside is set when it lies wholly
// within, which then holds for the whole subtree without further tests.
inline bool TerrainNodeVisible(const L_Vector& centre, float radius, const L_Frustum& frustum, bool& inside)
{
	if (inside)
		return true;
	return L_Frustum::ClassifySphere(centre, frustum, inside, radius);
}

// Grows (centre, radius) to enclose another sphere. A side without a sphere (radius 0: an
// absent child, or a leaf outside the grid) takes no part; growing towards its zero centre
// would stretch the sphere to the grid's origin.
inline void TerrainMergeSphere(L_Vector& centre, float& radius, const L_Vector& otherCentre, float otherRadius)
{
	if (otherRadius == 0.0f)
		return;
	if (radius == 0.0f)
	{
		centre = otherCentre;
		radius = otherRadius;
		return;
	}
	GrowBoundingSphere(centre, radius, otherCentre, otherRadius);
}

// Merges a with b, c with d, then the two results, into (centre, radius); false when none of
// the four has a sphere.
inline bool TerrainMergePairs(const L_Vector* centres, const float* radii, const uint32_t (&order)[4], L_Vector& centre, float& radius)
{
	L_Vector first = centres[order[0]];
	float firstRadius = radii[order[0]];
	TerrainMergeSphere(first, firstRadius, centres[order[1]], radii[order[1]]);
	L_Vector second = centres[order[2]];
	float secondRadius = radii[order[2]];
	TerrainMergeSphere(second, secondRadius, centres[order[3]], radii[order[3]]);
	TerrainMergeSphere(first, firstRadius, second, secondRadius);
	centre = firstRadius != 0.0f ? first : L_Vector(0.0f, 0.0f, 0.0f, 1.0f);
	radius = firstRadius;
	return radius != 0.0f;
}

// Inner nodes merge child 0 with 2 and 1 with 3; the roots merge 0 with 1 and 2 with 3.
inline void TerrainChildOrder(uint32_t node, uint32_t (&order)[4])
{
	const uint32_t first = 4 * node + 4;
	order[0] = first;
	order[1] = first + 2;
	order[2] = first + 1;
	order[3] = first + 3;
}
constexpr uint32_t TerrainRootOrder[4] = {0, 1, 2, 3};
