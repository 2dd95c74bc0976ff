// The node record and the walks both levels of a lake's culling tree share: the block
// quadtree over the lake and each block's patch quadtree. Nodes 0 to 3 are the roots, the
// children of node i are 4i + 4 to 4i + 7, and every level down to the leaves is full; nodes
// from the inner count on are leaves.
#pragma once

#include "L_BoundingSphere.h"
#include "L_Rasterizer.h"

#include <cstdint>

enum L_LakeNodeKind : uint32_t
{
	LakeNodeLeaf = 0, // holds a block or a patch
	LakeNodeInner = 1,
	LakeNodeOutside = 2, // a leaf outside the grid
};

struct L_LakeNode
{
	int32_t index = -1; // block or patch number at a leaf, -1 otherwise
	uint32_t kind = LakeNodeOutside;
};

// Node and leaf counts of a tree whose last level is the first holding at least side^2 nodes
// (at least 4); leafSide is the square root of the leaf count.
void CountLakeTreeNodes(uint32_t side, uint32_t& total, uint32_t& leaves, uint32_t& leafSide);

// Marks the nodes over the square [x0, x0 + s) x [y0, y0 + s), split in halves from the roots
// (children lower-left, lower-right, upper-left, upper-right); leaf(x, y, node) marks the leaf
// whose range starts at (x, y).
template <typename Leaf>
void MarkLakeTreeNode(L_LakeNode* nodes, uint32_t innerCount, uint32_t node, uint32_t lx, uint32_t hx, uint32_t ly,
	uint32_t hy, Leaf& leaf)
{
	if (node >= innerCount)
	{
		leaf(lx, ly, nodes[node]);
		return;
	}
	nodes[node].index = -1;
	nodes[node].kind = LakeNodeInner;
	const uint32_t mx = lx + (hx - lx) / 2, my = ly + (hy - ly) / 2;
	MarkLakeTreeNode(nodes, innerCount, 4 * node + 4, lx, mx, ly, my, leaf);
	MarkLakeTreeNode(nodes, innerCount, 4 * node + 5, mx, hx, ly, my, leaf);
	MarkLakeTreeNode(nodes, innerCount, 4 * node + 6, lx, mx, my, hy, leaf);
	MarkLakeTreeNode(nodes, innerCount, 4 * node + 7, mx, hx, my, hy, leaf);
}

template <typename Leaf>
void MarkLakeTree(L_LakeNode* nodes, uint32_t innerCount, uint32_t x0, uint32_t y0, uint32_t s, Leaf leaf)
{
	const uint32_t mx = x0 + s / 2, my = y0 + s / 2;
	MarkLakeTreeNode(nodes, innerCount, 0, x0, mx, y0, my, leaf);
	MarkLakeTreeNode(nodes, innerCount, 1, mx, x0 + s, y0, my, leaf);
	MarkLakeTreeNode(nodes, innerCount, 2, x0, mx, my, y0 + s, leaf);
	MarkLakeTreeNode(nodes, innerCount, 3, mx, x0 + s, my, y0 + s, leaf);
}

// Merges spheres in the tree's pattern: children 0 and 2, then 1 and 3, then the two. An
// empty sphere (radius 0) takes no part, so a partial block does not drag its sphere toward
// the world origin. Returns false when all four are empty.
bool MergeLakeSpheres(const L_Vector* centres, const float* radii, L_Vector& centre, float& radius);

// Bottom-up spheres: leaf(nodeIndex, centre, radius) fills a leaf's sphere (radius 0 for an
// empty leaf); inner nodes merge their children. Fills centre and radius of every node.
template <typename Leaf>
void ComputeLakeTreeSphere(const L_LakeNode* nodes, uint32_t innerCount, uint32_t node, L_Vector* centres, float* radii,
	Leaf& leaf)
{
	centres[node] = L_Vector(0.0f, 0.0f, 0.0f);
	radii[node] = 0.0f;
	if (nodes[node].kind == LakeNodeOutside)
		return;
	if (node >= innerCount)
	{
		leaf(node, centres[node], radii[node]);
		return;
	}
	for (uint32_t child = 4 * node + 4; child < 4 * node + 8; ++child)
		ComputeLakeTreeSphere(nodes, innerCount, child, centres, radii, leaf);
	MergeLakeSpheres(&centres[4 * node + 4], &radii[4 * node + 4], centres[node], radii[node]);
}

template <typename Leaf>
void ComputeLakeTreeSpheres(const L_LakeNode* nodes, uint32_t innerCount, L_Vector* centres, float* radii, Leaf leaf,
	L_Vector& centre, float& radius)
{
	for (uint32_t root = 0; root < 4; ++root)
		ComputeLakeTreeSphere(nodes, innerCount, root, centres, radii, leaf);
	MergeLakeSpheres(centres, radii, centre, radius);
}

// Tests a sphere against the view frustum's four side planes (near and far are left to the
// device): false when it lies outside one; inside is set when it lies wholly within all four.
bool ClassifyLakeSphere(const L_Vector& centre, float radius, bool& inside);

// The culling walk: a node of kind outside or with radius 0 stops; unless inside, its sphere
// is tested and a sphere wholly inside sets inside for the subtree; leaf(index, inside) is
// called at every leaf reached.
template <typename Leaf>
void VisitLakeTreeNode(const L_LakeNode* nodes, uint32_t innerCount, uint32_t node, const L_Vector* centres,
	const float* radii, bool inside, Leaf& leaf)
{
	if (nodes[node].kind == LakeNodeOutside || radii[node] == 0.0f)
		return;
	if (!inside && !ClassifyLakeSphere(centres[node], radii[node], inside))
		return;
	if (node >= innerCount)
	{
		leaf(nodes[node].index, inside);
		return;
	}
	for (uint32_t child = 4 * node + 4; child < 4 * node + 8; ++child)
		VisitLakeTreeNode(nodes, innerCount, child, centres, radii, inside, leaf);
}

template <typename Leaf>
void VisitLakeTree(const L_LakeNode* nodes, uint32_t innerCount, const L_Vector* centres, const float* radii, bool inside,
	Leaf leaf)
{
	for (uint32_t root = 0; root < 4; ++root)
		VisitLakeTreeNode(nodes, innerCount, root, centres, radii, inside, leaf);
}
