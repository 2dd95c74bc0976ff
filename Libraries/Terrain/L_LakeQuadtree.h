// A lake's block quadtree: the blocks of its grid under a quadtree of bounding spheres, the
// first level of culling.
#pragma once

#include "L_LakeBlock.h"
#include "L_LakeNode.h"
#include "L_PointerList.h"

#include <cstdint>

class L_Lake;

class L_LakeQuadtree
{
public:
	L_LakeQuadtree() = default;
	~L_LakeQuadtree() { Reset(); }
	L_LakeQuadtree(const L_LakeQuadtree&) = delete;
	L_LakeQuadtree& operator=(const L_LakeQuadtree&) = delete;

	// The blocks of the lake's block size over its cells, their patches and every sphere.
	void Build(L_Lake* owner);
	void Reset();
	// Every block's spheres and dry flags again, then the tree's.
	void Refresh();
	// Appends the patches in view and not dry, in tree order.
	void CollectVisible(L_PointerList& visible) const;

	uint32_t GetBlockCount() const { return gridColumns * gridRows; }
	L_LakeBlock* GetBlock(uint32_t bx, uint32_t by) { return bx < gridColumns && by < gridRows ? &blocks[bx + by * gridColumns] : nullptr; }
	const L_LakeNode& GetNode(uint32_t n) const { return nodes[n]; }

	L_Lake* lake = nullptr;
	uint32_t blockColumns = 0, blockRows = 0; // in cells
	float inverseBlockColumns = 0.0f, inverseBlockRows = 0.0f;
	uint32_t gridColumns = 0, gridRows = 0;
	uint32_t nodeTotal = 0, leafCount = 0;
	uint32_t leafSideX = 0, leafSideY = 0;
	uint32_t innerCount = 0;
	L_Vector* centres = nullptr;
	float* radii = nullptr;
	L_LakeNode* nodes = nullptr;
	L_LakeBlock* blocks = nullptr;
	L_Vector centre{0.0f, 0.0f, 0.0f, 1.0f};
	float radius = 0.0f;

private:
	void ComputeSpheres(bool refreshBlocks);
};
