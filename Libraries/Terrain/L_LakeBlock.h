// One block of a lake's cells: its patches under a quadtree of bounding spheres. The lake's
// block quadtree holds the blocks; culling walks a block's tree only when the block itself is
// in view.
#pragma once

#include "L_LakeNode.h"
#include "L_LakePatch.h"
#include "L_PointerList.h"
#include "L_Vector.h"

#include <cstdint>

class L_Lake;

class L_LakeBlock
{
public:
	L_LakeBlock() = default;
	~L_LakeBlock() { Kill(); }
	L_LakeBlock(const L_LakeBlock&) = delete;
	L_LakeBlock& operator=(const L_LakeBlock&) = delete;

	// The block whose first cell is (firstColumn, firstRow), width x height cells of the lake
	// (less than the lake's block size in the last column or row of blocks).
	void Init(L_Lake* owner, uint32_t firstColumn, uint32_t firstRow, uint32_t width, uint32_t height);
	void Kill();

	// Each patch's sphere (its vertices flat at the water height, each counted 2 below and
	// above for the displaced water) and dry flag, then the tree's spheres and the block's.
	void ComputeSpheres();
	// Appends the patches in view and not dry.
	void CollectVisible(L_PointerList& visible, bool inside) const;

	L_LakePatch* GetPatch(uint32_t n) { return n < patchCount ? &patches[n] : nullptr; }
	const L_LakeNode& GetNode(uint32_t n) const { return nodes[n]; }

	L_Lake* lake = nullptr;
	uint32_t x0 = 0, y0 = 0;
	uint32_t width = 0, height = 0;
	uint32_t patchColumns = 0, patchRows = 0; // P, the same for both
	float inversePatchColumns = 0.0f, inversePatchRows = 0.0f;
	uint32_t patchGridColumns = 0, patchGridRows = 0;
	uint32_t nodeTotal = 0, leafCount = 0, innerCount = 0;
	uint32_t patchCount = 0;
	L_Vector* centres = nullptr;
	float* radii = nullptr;
	float radius = 0.0f;
	L_Vector centre{0.0f, 0.0f, 0.0f, 1.0f};
	L_LakeNode* nodes = nullptr;
	L_LakePatch* patches = nullptr;
	L_Vector* scratch = nullptr; // (P + 1)^2 vertex positions
	uint32_t patchCounter = 0;
};
