/*
 * Cuts the lake into blocks, hangs them on the leaves of a full quadtree and culls them by
 * bounding spheres. Build makes the blocks first, then marks the nodes, then merges the spheres
 * upward, each step using the one before. Refresh repeats only the sphere step, and CollectVisible
 * walks the result down to the blocks.
 */
#include "L_LakeQuadtree.h"

#include "L_Lake.h"

#include <algorithm>

void L_LakeQuadtree::Build(L_Lake* owner)
{
	Reset();
	lake = owner;
	blockColumns = lake->GetBlockColumns();
	blockRows = lake->GetBlockRows();
	inverseBlockColumns = 1.0f / float(blockColumns);
	inverseBlockRows = 1.0f / float(blockRows);
	const uint32_t W = lake->GetCellColumns(), H = lake->GetCellRows();
	gridColumns = (W + blockColumns - 1) / blockColumns;
	gridRows = (H + blockRows - 1) / blockRows;
	// The tree is square, so the longer grid side decides: a 3 x 2 grid needs 9 leaves and gets
	// 16, with leafSideX 4, 20 nodes and 4 inner ones.
	CountLakeTreeNodes(std::max(gridColumns, gridRows), nodeTotal, leafCount, leafSideX);
	leafSideY = leafSideX;
	innerCount = nodeTotal - leafCount;
	nodes = new L_LakeNode[nodeTotal];
	centres = new L_Vector[nodeTotal];
	radii = new float[nodeTotal]();
	blocks = new L_LakeBlock[size_t(gridColumns) * gridRows];
	for (uint32_t by = 0; by < gridRows; ++by)
		for (uint32_t bx = 0; bx < gridColumns; ++bx)
		{
			const uint32_t x = bx * blockColumns, y = by * blockRows;
			// Blocks at the far edges are cut to the lake: with W = 10 and 4 columns a block, the
			// third starts at 8 and is 2 wide.
			blocks[bx + by * gridColumns].Init(lake, x, y, std::min(blockColumns, W - x), std::min(blockRows, H - y));
		}
	MarkLakeTree(nodes, innerCount, 0, 0, leafSideX, [this](uint32_t x, uint32_t y, L_LakeNode& node)
		{
		const bool inGrid = x < gridColumns && y < gridRows;
		node.index = inGrid ? int32_t(x + y * gridColumns) : -1;
		node.kind = inGrid ? LakeNodeLeaf : LakeNodeOutside; });
	ComputeSpheres(false);
}

void L_LakeQuadtree::Reset()
{
	delete[] nodes;
	delete[] centres;
	delete[] radii;
	delete[] blocks;
	nodes = nullptr;
	centres = nullptr;
	radii = nullptr;
	blocks = nullptr;
	lake = nullptr;
	blockColumns = blockRows = gridColumns = gridRows = 0;
	nodeTotal = leafCount = leafSideX = leafSideY = innerCount = 0;
	inverseBlockColumns = inverseBlockRows = 0.0f;
	centre = L_Vector(0.0f, 0.0f, 0.0f);
	radius = 0.0f;
}

void L_LakeQuadtree::Refresh()
{
	if (nodes != nullptr)
		ComputeSpheres(true);
}

void L_LakeQuadtree::ComputeSpheres(bool refreshBlocks)
{
	ComputeLakeTreeSpheres(
		nodes, innerCount, centres, radii,
		[&](uint32_t node, L_Vector& sphereCentre, float& sphereRadius)
		{
			// The index is valid here because the walk leaves nodes of kind outside, whose index
			// is -1, before it calls this.
			L_LakeBlock& block = blocks[nodes[node].index];
			if (refreshBlocks)
				block.ComputeSpheres();
			sphereCentre = block.centre;
			sphereRadius = block.radius;
		},
		centre, radius);
}

void L_LakeQuadtree::CollectVisible(L_PointerList& visible) const
{
	if (nodes == nullptr)
		return;
	VisitLakeTree(nodes, innerCount, centres, radii, false,
		[&](int32_t index, bool inside)
		{ blocks[index].CollectVisible(visible, inside); });
}
