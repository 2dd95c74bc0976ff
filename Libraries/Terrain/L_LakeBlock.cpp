/*
 * Builds a lake block's quadtree of patches and finds which of them are in view. Init lays out the
 * tree and gives patches to the leaves within the block, then ComputeSpheres takes bounding
 * spheres and dry flags from the lake's vertices, which must therefore exist before Init.
 * CollectVisible walks the tree by those spheres and hands out pointers into the block's own patch
 * array, so they hold only until the next Init or Kill.
 */
#include "L_LakeBlock.h"

#include "L_Lake.h"

#include <algorithm>

void L_LakeBlock::Init(L_Lake* owner, uint32_t firstColumn, uint32_t firstRow, uint32_t blockWidth, uint32_t blockHeight)
{
	Kill();
	lake = owner;
	x0 = firstColumn;
	y0 = firstRow;
	width = blockWidth;
	height = blockHeight;
	const uint32_t P = lake->GetPatchCells();
	patchColumns = patchRows = P;
	inversePatchColumns = inversePatchRows = 1.0f / float(P);
	// The tree is sized by the lake's full block side, not this block's width, so a narrower block
	// at the border has leaves left over.
	const uint32_t side = lake->GetBlockColumns();
	patchGridColumns = side / P + (side % P != 0 ? 1 : 0);
	patchGridRows = lake->GetBlockRows() / P + (lake->GetBlockRows() % P != 0 ? 1 : 0);
	uint32_t leafSide = 0;
	CountLakeTreeNodes(std::max(patchGridColumns, patchGridRows), nodeTotal, leafCount, leafSide);
	innerCount = nodeTotal - leafCount;
	nodes = new L_LakeNode[nodeTotal];
	centres = new L_Vector[nodeTotal];
	radii = new float[nodeTotal]();
	patches = new L_LakePatch[leafCount];
	scratch = new L_Vector[size_t(P + 1) * (P + 1)];
	patchCount = 0;
	MarkLakeTree(nodes, innerCount, x0, y0, side, [this](uint32_t x, uint32_t y, L_LakeNode& node)
		{
		// With x0 = 0, width 20 and P = 8, leaves starting at 0, 8 and 16 get a patch; one at 24
		// becomes an outside node without one.
		if (x < x0 + width && y < y0 + height)
		{
			node.index = int32_t(patchCount);
			node.kind = LakeNodeLeaf;
			patches[patchCount++].Init(this, x - x0, y - y0);
		}
		else
		{
			node.index = -1;
			node.kind = LakeNodeOutside;
		} });
	ComputeSpheres();
}

// The pointers are nulled because Init and the destructor both call this, possibly on a block
// already emptied.
void L_LakeBlock::Kill()
{
	delete[] nodes;
	delete[] centres;
	delete[] radii;
	delete[] patches;
	delete[] scratch;
	nodes = nullptr;
	centres = nullptr;
	radii = nullptr;
	patches = nullptr;
	scratch = nullptr;
	nodeTotal = leafCount = innerCount = patchCount = patchCounter = 0;
	radius = 0.0f;
	centre = L_Vector(0.0f, 0.0f, 0.0f);
}

void L_LakeBlock::ComputeSpheres()
{
	const uint32_t P = patchColumns;
	const uint32_t cellsX = lake->GetCellColumns(), cellsY = lake->GetCellRows();
	const uint32_t lastColumn = lake->GetVertexColumns() - 1, lastRow = lake->GetVertexRows() - 1;
	ComputeLakeTreeSpheres(
		nodes, innerCount, centres, radii,
		[&](uint32_t node, L_Vector& sphereCentre, float& sphereRadius)
		{
			L_LakePatch& patch = patches[nodes[node].index];
			const uint32_t c0 = patch.FirstColumn(), r0 = patch.FirstRow();
			// Vertices past the lake's last one count as that one: the patch's share of the
			// lake ends there.
			int n = 0;
			L_Vector sum(0.0f, 0.0f, 0.0f);
			for (uint32_t k = 0; k <= P; ++k)
				for (uint32_t i = 0; i <= P; ++i)
				{
					scratch[n] = lake->GetVertexPosition(std::min(c0 + i, lastColumn), std::min(r0 + k, lastRow));
					sum += scratch[n++];
				}
			// Repeated border vertices weigh in this mean, so n is always (P + 1)^2, 81 for P = 8.
			sphereCentre = sum * (1.0f / float(n));
			sphereRadius = MaxPointDistanceOffset(scratch, sphereCentre, n, 2.0f);
			bool wet = false;
			// One cell inside the lake whose first vertex is not dry makes the patch wet. The
			// result is stored, so changed flags need another ComputeSpheres.
			for (uint32_t k = 0; k < P && !wet; ++k)
				for (uint32_t i = 0; i < P && !wet; ++i)
					wet = c0 + i < cellsX && r0 + k < cellsY && (lake->GetVertexFlags(c0 + i, r0 + k) & LakeVertexDry) == 0;
			patch.dry = wet ? 0 : 1;
		},
		centre, radius);
}

void L_LakeBlock::CollectVisible(L_PointerList& visible, bool inside) const
{
	VisitLakeTree(nodes, innerCount, centres, radii, inside, [&](int32_t index, bool)
		{
		L_LakePatch& patch = patches[index];
		if (patch.dry == 0)
			visible.PushBack(&patch); });
}
