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
	const uint32_t patchWidth = terrain->GetPatchWidth(), patchHeight = terrain->GetPatchHeight();
	m_tileColumns = patchWidth / m_tileSize + (width % m_tileSize != 0 ? 1 : 0);
	m_tileRows = patchHeight / m_tileSize + (height % m_tileSize != 0 ? 1 : 0);
	TerrainTreeLevels(uint64_t(m_tileColumns) * m_tileRows, m_nodeCount, m_lastLevelCount);
	m_firstLeaf = m_nodeCount - m_lastLevelCount;
	m_nodes.assign(m_nodeCount, L_TerrainTreeNode{});
	m_nodeCentres.assign(m_nodeCount, L_Vector(0.0f, 0.0f, 0.0f, 1.0f));
	m_nodeRadii.assign(m_nodeCount, 0.0f);
	m_tiles.reset(new L_TerrainTile[m_lastLevelCount]);
	m_tileNode.assign(m_lastLevelCount, 0);
	m_scratch.assign(size_t(m_tileSize + 1) * (m_tileSize + 1), L_Vector());
	// The tree covers the terrain's patch size, also for a narrower last patch; tiles are made
	// in the order of their leaves.
	TerrainBuildTree(
		m_firstLeaf, firstColumn, firstRow, firstColumn + patchWidth, firstRow + patchHeight,
		[this](uint32_t node)
		{ m_nodes[node] = {-1, InnerNode}; },
		[this](uint32_t node, uint32_t x, uint32_t y)
		{
			if (x < m_firstColumn + m_width && y < m_firstRow + m_height)
			{
				const uint32_t tile = m_tileCount++;
				m_nodes[node] = {int32_t(tile), 0};
				m_tileNode[tile] = node;
				m_tiles[tile].Create(this, x - m_firstColumn, y - m_firstRow);
			}
			else
				m_nodes[node] = {-1, OutsideNode};
		});
	UpdateBounds();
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
	m_firstColumn = m_firstRow = m_width = m_height = m_tileSize = 0;
	m_tileColumns = m_tileRows = m_nodeCount = m_lastLevelCount = m_firstLeaf = m_tileCount = 0;
	m_centre = L_Vector(0.0f, 0.0f, 0.0f, 1.0f);
	m_radius = 0.0f;
	m_lowest = 3.4028235e38f;
	m_highest = -3.4028235e38f;
	m_visibleTiles.Clear();
}

void L_TerrainPatch::UpdateBounds()
{
	for (uint32_t root = 0; root < 4; ++root)
		ComputeNodeBounds(root);
	TerrainMergePairs(m_nodeCentres.data(), m_nodeRadii.data(), TerrainRootOrder, m_centre, m_radius);
}

bool L_TerrainPatch::ComputeNodeBounds(uint32_t node)
{
	L_Vector& centre = m_nodeCentres[node];
	float& radius = m_nodeRadii[node];
	centre = L_Vector(0.0f, 0.0f, 0.0f, 1.0f);
	radius = 0.0f;
	if (m_nodes[node].kind & OutsideNode)
		return false;
	if (!(m_nodes[node].kind & InnerNode))
	{
		ComputeTileBounds(uint32_t(m_nodes[node].item), centre, radius);
		return true;
	}
	uint32_t order[4];
	TerrainChildOrder(node, order);
	for (uint32_t child : order)
		ComputeNodeBounds(child);
	return TerrainMergePairs(m_nodeCentres.data(), m_nodeRadii.data(), order, centre, radius);
}

void L_TerrainPatch::ComputeTileBounds(uint32_t tile, L_Vector& centre, float& radius)
{
	L_TerrainTile& record = m_tiles[tile];
	const uint32_t x0 = record.GetFirstColumn(), y0 = record.GetFirstRow();
	L_Vector sum(0.0f, 0.0f, 0.0f);
	uint32_t k = 0;
	for (uint32_t i = 0; i <= m_tileSize; ++i)
		for (uint32_t j = 0; j <= m_tileSize; ++j)
		{
			L_Vector& p = m_scratch[k++];
			m_terrain->GetVertexPosition(x0 + j, y0 + i, p);
			m_lowest = p.z < m_lowest ? p.z : m_lowest;
			m_highest = p.z > m_highest ? p.z : m_highest;
			sum += p;
		}
	record.RefreshTextures();
	centre = sum * (1.0f / float(k));
	radius = MaxPointDistance(m_scratch.data(), centre, int(k));
}

int32_t L_TerrainPatch::FindTile(uint32_t x, uint32_t y) const
{
	if (m_nodes.empty())
		return -1;
	// The same ranges as the build, relative to the patch.
	const uint32_t patchWidth = m_terrain->GetPatchWidth(), patchHeight = m_terrain->GetPatchHeight();
	const uint32_t midX = patchWidth / 2, midY = patchHeight / 2;
	uint32_t node = (y < midY ? 0 : 2) + (x < midX ? 0 : 1);
	uint32_t x0 = x < midX ? 0 : midX, x1 = x < midX ? midX : patchWidth;
	uint32_t y0 = y < midY ? 0 : midY, y1 = y < midY ? midY : patchHeight;
	while (m_nodes[node].kind & InnerNode)
	{
		const uint32_t mx = x0 + (x1 - x0) / 2, my = y0 + (y1 - y0) / 2;
		const bool right = x >= mx, up = y >= my;
		node = 4 * node + 4 + (up ? 2 : 0) + (right ? 1 : 0);
		(right ? x0 : x1) = mx;
		(up ? y0 : y1) = my;
	}
	return (m_nodes[node].kind & OutsideNode) ? -1 : m_nodes[node].item;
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
