/*
 * Splits the terrain's cells into patches and keeps a bounding sphere for each node of a quadtree
 * over them. Create makes the patches before Build, because the leaf spheres come from the patches
 * and the inner ones are merged upwards from the leaves. There is no single root node: nodes 0 to
 * 3 form the top level, and the children of node n are 4n + 4 to 4n + 7. CollectVisible walks down
 * from those four with the stored spheres, so UpdateBounds has to run after patch bounds change.
 */
#include "L_TerrainQuadtree.h"

#include "L_Terrain.h"
#include "L_TerrainGridIndex.h"
#include "L_TerrainTile.h"

void L_TerrainQuadtree::Create(L_Terrain* terrain, uint32_t patchWidth, uint32_t patchHeight)
{
	Kill();
	m_terrain = terrain;
	m_patchWidth = patchWidth;
	m_patchHeight = patchHeight;
	m_inversePatchWidth = 1.0f / float(patchWidth);
	m_inversePatchHeight = 1.0f / float(patchHeight);
	const uint32_t columns = terrain->GetCellColumns(), rows = terrain->GetCellRows();
	// Rounds up so that a remainder gets a patch of its own: 10 columns in patches of 4 give 3
	// patches, 4, 4 and 2 cells wide.
	m_patchColumns = columns / patchWidth + (columns % patchWidth != 0 ? 1 : 0);
	m_patchRows = rows / patchHeight + (rows % patchHeight != 0 ? 1 : 0);
	m_patchCount = m_patchColumns * m_patchRows;
	// The tree covers a square, so the longer side counts; 64 bits keep its square from
	// overflowing.
	const uint64_t side = m_patchColumns > m_patchRows ? m_patchColumns : m_patchRows;
	TerrainTreeLevels(side * side, m_nodeCount, m_lastLevelCount);
	m_firstLeaf = m_nodeCount - m_lastLevelCount;
	m_leafSide = TerrainTreeSide(m_lastLevelCount);
	m_nodes.assign(m_nodeCount, L_TerrainTreeNode{});
	m_nodeCentres.assign(m_nodeCount, L_Vector(0.0f, 0.0f, 0.0f, 1.0f));
	m_nodeRadii.assign(m_nodeCount, 0.0f);
	m_patches.reset(new L_TerrainPatch[m_patchCount]);
	for (uint32_t j = 0; j < m_patchRows; ++j)
		for (uint32_t i = 0; i < m_patchColumns; ++i)
		{
			const uint32_t width = i + 1 < m_patchColumns ? patchWidth : columns - patchWidth * (m_patchColumns - 1);
			const uint32_t height = j + 1 < m_patchRows ? patchHeight : rows - patchHeight * (m_patchRows - 1);
			m_patches[i + j * m_patchColumns].Create(terrain, i * patchWidth, j * patchHeight, width, height);
		}
	Build(false);
}

void L_TerrainQuadtree::Kill()
{
	// Relies on m_patchCount matching the array, so the count is zeroed only after this loop; a
	// second Kill then does nothing here.
	for (uint32_t i = 0; i < m_patchCount; ++i)
		m_patches[i].Kill();
	m_patches.reset();
	m_nodes.clear();
	m_nodeCentres.clear();
	m_nodeRadii.clear();
	m_terrain = nullptr;
	m_patchWidth = m_patchHeight = m_patchColumns = m_patchRows = 0;
	m_inversePatchWidth = m_inversePatchHeight = 0.0f;
	m_nodeCount = m_lastLevelCount = m_patchCount = m_firstLeaf = m_leafSide = 0;
	m_rootCentre = L_Vector(0.0f, 0.0f, 0.0f, 1.0f);
	m_rootRadius = 0.0f;
}

void L_TerrainQuadtree::Build(bool refresh)
{
	// A refresh keeps the node kinds and patch indices and only recomputes the spheres.
	if (!refresh)
		TerrainBuildTree(
			m_firstLeaf, 0, 0, m_leafSide, m_leafSide,
			[this](uint32_t node)
			{ m_nodes[node] = {-1, InnerNode}; },
			[this](uint32_t node, uint32_t x, uint32_t y)
			{
				if (x < m_patchColumns && y < m_patchRows)
					m_nodes[node] = {int32_t(x + y * m_patchColumns), LeafNode};
				else
					m_nodes[node] = {-1, OutsideLeaf};
			});
	for (uint32_t root = 0; root < 4; ++root)
		ComputeBounds(root, refresh);
	TerrainMergePairs(m_nodeCentres.data(), m_nodeRadii.data(), TerrainRootOrder, m_rootCentre, m_rootRadius);
}

void L_TerrainQuadtree::UpdateBounds()
{
	// Without nodes, Build would index empty vectors for the four roots.
	if (m_nodeCount != 0)
		Build(true);
}

bool L_TerrainQuadtree::ComputeBounds(uint32_t node, bool refresh)
{
	L_Vector& centre = m_nodeCentres[node];
	float& radius = m_nodeRadii[node];
	// Reset first, so a leaf outside the patch grid keeps radius 0, which VisitNode skips.
	centre = L_Vector(0.0f, 0.0f, 0.0f, 1.0f);
	radius = 0.0f;
	if (m_nodes[node].kind == OutsideLeaf)
		return false;
	if (m_nodes[node].kind == LeafNode)
	{
		L_TerrainPatch& patch = m_patches[m_nodes[node].item];
		if (refresh)
			patch.UpdateBounds();
		centre = patch.GetCentre();
		radius = patch.GetRadius();
		return true;
	}
	uint32_t order[4];
	// Children are finished before their parent, whose sphere is merged from theirs.
	TerrainChildOrder(node, order);
	for (uint32_t child : order)
		ComputeBounds(child, refresh);
	return TerrainMergePairs(m_nodeCentres.data(), m_nodeRadii.data(), order, centre, radius);
}

void L_TerrainQuadtree::RefreshTileAt(uint32_t x, uint32_t y)
{
	if (m_patchCount == 0)
		return;
	// A vertex on the far edge belongs to no further patch: with 8 columns and patches of 4, x = 8
	// gives 2 and is clamped to patch 1, where it becomes local column 4.
	const uint32_t column = TerrainClampIndex(TerrainGridIndex(float(x) * m_inversePatchWidth), m_patchColumns - 1);
	const uint32_t row = TerrainClampIndex(TerrainGridIndex(float(y) * m_inversePatchHeight), m_patchRows - 1);
	L_TerrainPatch* patch = GetPatch(column, row);
	// Multiplying by the inverse can round up into the next patch; the unsigned subtraction would
	// then wrap.
	if (x >= patch->GetFirstColumn() && y >= patch->GetFirstRow())
		patch->RefreshTileAt(x - patch->GetFirstColumn(), y - patch->GetFirstRow());
}

void L_TerrainQuadtree::CollectVisible(const L_Frustum& frustum, L_PointerList& tiles, L_PointerList& patches)
{
	tiles.ReleaseAll();
	patches.ReleaseAll();
	// Patches the walk does not reach would otherwise keep the tiles of the previous call and be
	// listed again below.
	for (uint32_t i = 0; i < m_patchCount; ++i)
		m_patches[i].GetVisibleTiles().ReleaseAll();
	for (uint32_t root = 0; root < 4 && m_nodeCount != 0; ++root)
		VisitNode(root, false, frustum, tiles);
	for (uint32_t i = 0; i < m_patchCount; ++i)
	{
		L_PointerList& visible = m_patches[i].GetVisibleTiles();
		if (visible.IsEmpty())
			continue;
		L_TerrainTile::SortByTextures(visible);
		patches.PushBack(&m_patches[i]);
	}
}

// inside is a copy for this node, so what is found here reaches its children but not its siblings.
void L_TerrainQuadtree::VisitNode(uint32_t node, bool inside, const L_Frustum& frustum, L_PointerList& tiles)
{
	if (m_nodes[node].kind == OutsideLeaf || m_nodeRadii[node] == 0.0f)
		return;
	if (!TerrainNodeVisible(m_nodeCentres[node], m_nodeRadii[node], frustum, inside))
		return;
	if (m_nodes[node].kind == LeafNode)
	{
		m_patches[m_nodes[node].item].CollectVisible(frustum, inside, tiles);
		return;
	}
	for (uint32_t child = 4 * node + 4; child <= 4 * node + 7; ++child)
		VisitNode(child, inside, frustum, tiles);
}
