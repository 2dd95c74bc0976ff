#include "L_TerrainPatch.h"

#include "L_BoundingSphere.h"
#include "L_Terrain.h"

void L_TerrainPatch::Create(L_Terrain* terrain, uint32_t firstColumn, uint32_t firstRow, uint32_t width, uint32_t height)
{
	Kill();
	m_terrain = terrain;
	m_firstColumn = firstColumn;
	m_firstRow = firstRow;
	m_width = width;
	m_height = height;
	m_tileSize = terrain->GetTileSize();
	// The tree is a square of leaves in tile units, one tile a leaf, laid over the terrain's
	// patch size (also for a narrower last patch). Only whole tiles are made, so a tile never
	// reaches into the next patch or past the grid; without a tree there are none.
	m_treeSide = terrain->GetTileTreeSide();
	m_tileColumns = m_treeSide != 0 ? width / m_tileSize : 0;
	m_tileRows = m_treeSide != 0 ? height / m_tileSize : 0;
	const uint32_t side = m_treeSide != 0 ? m_treeSide : 2;
	TerrainTreeLevels(uint64_t(side) * side, m_nodeCount, m_lastLevelCount);
	m_firstLeaf = m_nodeCount - m_lastLevelCount;
	m_nodes.assign(m_nodeCount, L_TerrainTreeNode{});
	m_nodeCentres.assign(m_nodeCount, L_Vector(0.0f, 0.0f, 0.0f, 1.0f));
	m_nodeRadii.assign(m_nodeCount, 0.0f);
	m_tiles.reset(new L_TerrainTile[size_t(m_tileColumns) * m_tileRows]);
	m_tileNode.assign(size_t(m_tileColumns) * m_tileRows, 0);
	// Tiles are made in the order of their leaves.
	TerrainBuildTree(
		m_firstLeaf, 0, 0, side, side,
		[this](uint32_t node)
		{ m_nodes[node] = {-1, InnerNode}; },
		[this](uint32_t node, uint32_t x, uint32_t y)
		{
			if (x < m_tileColumns && y < m_tileRows)
			{
				const uint32_t tile = m_tileCount++;
				m_nodes[node] = {int32_t(tile), 0};
				m_tileNode[tile] = node;
				m_tiles[tile].Create(this, x * m_tileSize, y * m_tileSize);
			}
			else
				m_nodes[node] = {-1, OutsideNode};
		});
	if (m_tileCount != 0)
		m_scratch.assign(size_t(m_tileSize + 1) * (m_tileSize + 1), L_Vector());
	// The tiles read their textures as they were made just above.
	ComputeBounds(false);
}

void L_TerrainPatch::Kill()
{
	ReleaseBuffers();
	for (uint32_t i = 0; i < m_tileCount; ++i)
		m_tiles[i].Kill();
	m_tiles.reset();
	m_nodes.clear();
	m_nodeCentres.clear();
	m_nodeRadii.clear();
	m_tileNode.clear();
	m_scratch.clear();
	m_terrain = nullptr;
	m_firstColumn = m_firstRow = m_width = m_height = m_tileSize = m_treeSide = 0;
	m_tileColumns = m_tileRows = m_nodeCount = m_lastLevelCount = m_firstLeaf = m_tileCount = 0;
	m_centre = L_Vector(0.0f, 0.0f, 0.0f, 1.0f);
	m_radius = 0.0f;
	m_lowest = 3.4028235e38f;
	m_highest = -3.4028235e38f;
	m_visibleTiles.Clear();
}

void L_TerrainPatch::UpdateBounds()
{
	ComputeBounds(true);
}

void L_TerrainPatch::ComputeBounds(bool refreshTextures)
{
	for (uint32_t root = 0; root < 4; ++root)
		ComputeNodeBounds(root, refreshTextures);
	TerrainMergePairs(m_nodeCentres.data(), m_nodeRadii.data(), TerrainRootOrder, m_centre, m_radius);
}

bool L_TerrainPatch::ComputeNodeBounds(uint32_t node, bool refreshTextures)
{
	L_Vector& centre = m_nodeCentres[node];
	float& radius = m_nodeRadii[node];
	centre = L_Vector(0.0f, 0.0f, 0.0f, 1.0f);
	radius = 0.0f;
	if (m_nodes[node].kind & OutsideNode)
		return false;
	if (!(m_nodes[node].kind & InnerNode))
	{
		ComputeTileBounds(uint32_t(m_nodes[node].item), centre, radius, refreshTextures);
		return true;
	}
	uint32_t order[4];
	TerrainChildOrder(node, order);
	for (uint32_t child : order)
		ComputeNodeBounds(child, refreshTextures);
	return TerrainMergePairs(m_nodeCentres.data(), m_nodeRadii.data(), order, centre, radius);
}

void L_TerrainPatch::ComputeTileBounds(uint32_t tile, L_Vector& centre, float& radius, bool refreshTextures)
{
	L_TerrainTile& record = m_tiles[tile];
	const uint32_t x0 = record.GetFirstColumn(), y0 = record.GetFirstRow();
	L_Vector sum(0.0f, 0.0f, 0.0f);
	uint32_t k = 0;
	// GetVertexPosition's values, with the row's y and the terrain's spacing taken once.
	const float spacing = m_terrain->GetSpacing();
	const float* loadHeights = m_terrain->GetLoadHeights();
	for (uint32_t i = 0; i <= m_tileSize; ++i)
	{
		const float y = float(y0 + i) * spacing;
		const float* heights = loadHeights != nullptr ? loadHeights + size_t(y0 + i) * m_terrain->GetWidth() + x0 : nullptr;
		for (uint32_t j = 0; j <= m_tileSize; ++j)
		{
			L_Vector& p = m_scratch[k++];
			p = L_Vector(float(x0 + j) * spacing, y, heights != nullptr ? heights[j] : m_terrain->GetVertexHeightXY(x0 + j, y0 + i));
			m_lowest = p.z < m_lowest ? p.z : m_lowest;
			m_highest = p.z > m_highest ? p.z : m_highest;
			sum += p;
		}
	}
	if (refreshTextures)
		record.RefreshTextures();
	centre = sum * (1.0f / float(k));
	radius = MaxPointDistance(m_scratch.data(), centre, int(k));
}

int32_t L_TerrainPatch::FindTile(uint32_t x, uint32_t y) const
{
	if (m_tileCount == 0)
		return -1;
	// The build's ranges, in tile units: at each level the quarter that holds the tile.
	const uint32_t tx = x / m_tileSize, ty = y / m_tileSize;
	if (tx >= m_treeSide || ty >= m_treeSide)
		return -1;
	uint32_t first = 0, x0 = 0, y0 = 0, x1 = m_treeSide, y1 = m_treeSide;
	for (;;)
	{
		const uint32_t mx = x0 + (x1 - x0) / 2, my = y0 + (y1 - y0) / 2;
		const bool right = tx >= mx, up = ty >= my;
		const uint32_t node = first + (up ? 2 : 0) + (right ? 1 : 0);
		if (!(m_nodes[node].kind & InnerNode))
			return (m_nodes[node].kind & OutsideNode) ? -1 : m_nodes[node].item;
		(right ? x0 : x1) = mx;
		(up ? y0 : y1) = my;
		first = 4 * node + 4;
	}
}

void L_TerrainPatch::RefreshTileAt(uint32_t x, uint32_t y)
{
	const int32_t tile = FindTile(x, y);
	if (tile >= 0)
		m_tiles[tile].RefreshTextures();
}

void L_TerrainPatch::CollectVisible(const L_Frustum& frustum, bool inside, L_PointerList& tiles)
{
	m_visibleTiles.ReleaseAll();
	for (uint32_t root = 0; root < 4; ++root)
		VisitNode(root, inside, frustum, tiles);
}

void L_TerrainPatch::VisitNode(uint32_t node, bool inside, const L_Frustum& frustum, L_PointerList& tiles)
{
	if ((m_nodes[node].kind & OutsideNode) || m_nodeRadii[node] == 0.0f)
		return;
	if (!TerrainNodeVisible(m_nodeCentres[node], m_nodeRadii[node], frustum, inside))
		return;
	if (!(m_nodes[node].kind & InnerNode))
	{
		L_TerrainTile* tile = &m_tiles[m_nodes[node].item];
		tiles.PushBack(tile);
		m_visibleTiles.PushBack(tile);
		return;
	}
	for (uint32_t child = 4 * node + 4; child <= 4 * node + 7; ++child)
		VisitNode(child, inside, frustum, tiles);
}
