#include "L_TerrainPatch.h"

#include "L_BoundingSphere.h"
#include "L_Simd.h"
#include "L_Terrain.h"

#include <cmath>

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
	m_gridTiles.assign(size_t(m_tileColumns) * m_tileRows, 0);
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
				m_gridTiles[size_t(y) * m_tileColumns + x] = tile;
				m_tiles[tile].Create(this, x * m_tileSize, y * m_tileSize);
			}
			else
				m_nodes[node] = {-1, OutsideNode};
		});
	// Where the tiles lie does not change with the heights: their columns' and rows' terms of
	// the spheres are made once.
	ComputeAxisTerms(m_tileColumns, m_firstColumn, true, m_columnCentres, m_columnSquares);
	ComputeAxisTerms(m_tileRows, m_firstRow, false, m_rowCentres, m_rowSquares);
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
	m_gridTiles.clear();
	m_columnCentres.clear();
	m_columnSquares.clear();
	m_rowCentres.clear();
	m_rowSquares.clear();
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

void L_TerrainPatch::UpdateSpheres()
{
	ComputeBounds(false);
}

void L_TerrainPatch::ComputeBounds(bool refreshTextures)
{
	if (m_tileCount != 0)
		ComputeTileSpheres();
	if (refreshTextures)
		for (uint32_t i = 0; i < m_tileCount; ++i)
			m_tiles[i].RefreshTextures();
	for (uint32_t root = 0; root < 4; ++root)
		ComputeNodeBounds(root);
	TerrainMergePairs(m_nodeCentres.data(), m_nodeRadii.data(), TerrainRootOrder, m_centre, m_radius);
}

bool L_TerrainPatch::ComputeNodeBounds(uint32_t node)
{
	if (m_nodes[node].kind == 0)
		return true; // a tile's leaf, whose sphere the tile pass gave
	L_Vector& centre = m_nodeCentres[node];
	float& radius = m_nodeRadii[node];
	centre = L_Vector(0.0f, 0.0f, 0.0f, 1.0f);
	radius = 0.0f;
	if (m_nodes[node].kind & OutsideNode)
		return false;
	uint32_t order[4];
	TerrainChildOrder(node, order);
	for (uint32_t child : order)
		ComputeNodeBounds(child);
	return TerrainMergePairs(m_nodeCentres.data(), m_nodeRadii.data(), order, centre, radius);
}

namespace
{
// Four tiles' values side by side, one tile a lane. Each lane does what one tile's own loop
// did, in the same order, so every sum and product is that loop's to the bit. The minimum and
// maximum keep their operand order: a NaN height is passed over as the comparisons did.
#if L_HAVE_SSE
struct Lanes
{
	__m128 v;

	static Lanes All(float value) { return {_mm_set1_ps(value)}; }
	static Lanes Load(const float* values) { return {_mm_loadu_ps(values)}; }
	static Lanes Gather(const float* values, const uint32_t (&offset)[4])
	{
		return {_mm_setr_ps(values[offset[0]], values[offset[1]], values[offset[2]], values[offset[3]])};
	}
	void Store(float* values) const { _mm_storeu_ps(values, v); }
	Lanes operator+(Lanes other) const { return {_mm_add_ps(v, other.v)}; }
	Lanes operator-(Lanes other) const { return {_mm_sub_ps(v, other.v)}; }
	Lanes operator*(Lanes other) const { return {_mm_mul_ps(v, other.v)}; }
	Lanes Sqrt() const { return {_mm_sqrt_ps(v)}; }
	// value < low ? value : low, and value > high ? value : high, lane by lane.
	static Lanes Lower(Lanes value, Lanes low) { return {_mm_min_ps(value.v, low.v)}; }
	static Lanes Higher(Lanes value, Lanes high) { return {_mm_max_ps(value.v, high.v)}; }
};
#else
struct Lanes
{
	float v[4];

	template <typename Make>
	static Lanes Each(Make make)
	{
		Lanes made;
		for (uint32_t t = 0; t < 4; ++t)
			made.v[t] = make(t);
		return made;
	}
	static Lanes All(float value)
	{
		return Each([value](uint32_t)
			{ return value; });
	}
	static Lanes Load(const float* values)
	{
		return Each([values](uint32_t t)
			{ return values[t]; });
	}
	static Lanes Gather(const float* values, const uint32_t (&offset)[4])
	{
		return Each([&](uint32_t t)
			{ return values[offset[t]]; });
	}
	void Store(float* values) const
	{
		for (uint32_t t = 0; t < 4; ++t)
			values[t] = v[t];
	}
	Lanes operator+(Lanes other) const
	{
		return Each([&](uint32_t t)
			{ return v[t] + other.v[t]; });
	}
	Lanes operator-(Lanes other) const
	{
		return Each([&](uint32_t t)
			{ return v[t] - other.v[t]; });
	}
	Lanes operator*(Lanes other) const
	{
		return Each([&](uint32_t t)
			{ return v[t] * other.v[t]; });
	}
	Lanes Sqrt() const
	{
		return Each([&](uint32_t t)
			{ return std::sqrt(v[t]); });
	}
	static Lanes Lower(Lanes value, Lanes low)
	{
		return Each([&](uint32_t t)
			{ return value.v[t] < low.v[t] ? value.v[t] : low.v[t]; });
	}
	static Lanes Higher(Lanes value, Lanes high)
	{
		return Each([&](uint32_t t)
			{ return value.v[t] > high.v[t] ? value.v[t] : high.v[t]; });
	}
};
#endif
}

void L_TerrainPatch::ComputeTileSpheres()
{
	// A tile's sphere is the mean of its vertex positions, taken row by row, and the farthest
	// of them from it. The x of the mean and each vertex column's squared x distance are the
	// same for every tile of a tile column (y likewise for a tile row) and made with the patch,
	// so only the heights are summed per tile; four tiles of a row are summed side by side,
	// which hides the wait of each sum's chain of additions.
	const uint32_t size = m_tileSize, side = size + 1;
	const uint32_t points = side * side;
	const float share = 1.0f / float(points);
	m_laneHeights.resize(size_t(points + side) * 4);
	float* laneSquares = m_laneHeights.data() + size_t(points) * 4;
	Lanes low = Lanes::All(3.4028235e38f), high = Lanes::All(-3.4028235e38f);
	for (uint32_t ty = 0; ty < m_tileRows; ++ty)
	{
		uint32_t stride = 0;
		const float* rows = TileRowHeights(ty, stride);
		const float* rowSquares = m_rowSquares.data() + size_t(ty) * side;
		for (uint32_t tx = 0; tx < m_tileColumns; tx += 4)
		{
			// A group short of four repeats its last tile in the spare lanes.
			const uint32_t count = m_tileColumns - tx < 4 ? m_tileColumns - tx : 4;
			uint32_t heightOffset[4], squareOffset[4];
			for (uint32_t t = 0; t < 4; ++t)
			{
				const uint32_t column = tx + (t < count ? t : count - 1);
				heightOffset[t] = column * size;
				squareOffset[t] = column * side;
			}
			Lanes sum = Lanes::All(0.0f);
			float* stored = m_laneHeights.data();
			for (uint32_t i = 0; i < side; ++i)
			{
				const float* row = rows + size_t(i) * stride;
				for (uint32_t j = 0; j < side; ++j, stored += 4)
				{
					const Lanes h = Lanes::Gather(row + j, heightOffset);
					h.Store(stored);
					sum = sum + h;
					low = Lanes::Lower(h, low);
					high = Lanes::Higher(h, high);
				}
			}
			const Lanes centre = sum * Lanes::All(share);
			for (uint32_t j = 0; j < side; ++j)
				Lanes::Gather(m_columnSquares.data() + j, squareOffset).Store(laneSquares + 4 * j);
			// The squared distance is (dx dx + dy dy) + dz dz, as the vector's dot product adds.
			Lanes largest = Lanes::All(0.0f);
			stored = m_laneHeights.data();
			for (uint32_t i = 0; i < side; ++i)
			{
				const Lanes dyy = Lanes::All(rowSquares[i]);
				for (uint32_t j = 0; j < side; ++j, stored += 4)
				{
					const Lanes dz = Lanes::Load(stored) - centre;
					largest = Lanes::Higher((Lanes::Load(laneSquares + 4 * j) + dyy) + dz * dz, largest);
				}
			}
			float z[4], radius[4];
			centre.Store(z);
			largest.Sqrt().Store(radius);
			for (uint32_t t = 0; t < count; ++t)
			{
				const uint32_t node = m_tileNode[m_gridTiles[size_t(ty) * m_tileColumns + tx + t]];
				m_nodeCentres[node] = L_Vector(m_columnCentres[tx + t], m_rowCentres[ty], z[t]);
				m_nodeRadii[node] = radius[t];
			}
		}
	}
	// The running extremes keep the first of equal values, which tells only the two zeros
	// apart: a zero extreme is the first zero met in the tiles' order.
	float lanesLow[4], lanesHigh[4];
	low.Store(lanesLow);
	high.Store(lanesHigh);
	float lowest = lanesLow[0], highest = lanesHigh[0];
	for (uint32_t t = 1; t < 4; ++t)
	{
		lowest = lanesLow[t] < lowest ? lanesLow[t] : lowest;
		highest = lanesHigh[t] > highest ? lanesHigh[t] : highest;
	}
	if (lowest < m_lowest)
		m_lowest = lowest == 0.0f ? FirstZeroHeight() : lowest;
	if (highest > m_highest)
		m_highest = highest == 0.0f ? FirstZeroHeight() : highest;
}

void L_TerrainPatch::ComputeAxisTerms(uint32_t count, uint32_t first, bool inner, std::vector<float>& centres, std::vector<float>& squares) const
{
	const uint32_t side = m_tileSize + 1;
	const float spacing = m_terrain->GetSpacing();
	const float share = 1.0f / float(side * side);
	centres.resize(count);
	squares.resize(size_t(count) * side);
	for (uint32_t n = 0; n < count; ++n)
	{
		// The tile's vertices are visited row by row: x runs through the columns in each row,
		// y stays for a whole row.
		const uint32_t a0 = first + n * m_tileSize;
		float sum = 0.0f;
		for (uint32_t i = 0; i < side; ++i)
			for (uint32_t j = 0; j < side; ++j)
				sum += float(a0 + (inner ? j : i)) * spacing;
		const float centre = sum * share;
		centres[n] = centre;
		for (uint32_t k = 0; k < side; ++k)
		{
			const float d = float(a0 + k) * spacing - centre;
			squares[size_t(n) * side + k] = d * d;
		}
	}
}

const float* L_TerrainPatch::TileRowHeights(uint32_t tileRow, uint32_t& stride)
{
	const uint32_t y0 = m_firstRow + tileRow * m_tileSize;
	if (const float* heights = m_terrain->GetLoadHeights())
	{
		stride = m_terrain->GetWidth();
		return heights + size_t(y0) * stride + m_firstColumn;
	}
	// Otherwise the heights lie in the vertex records, far apart: each is read once here.
	stride = m_tileColumns * m_tileSize + 1;
	m_rowHeights.resize(size_t(stride) * (m_tileSize + 1));
	for (uint32_t i = 0; i <= m_tileSize; ++i)
		for (uint32_t j = 0; j < stride; ++j)
			m_rowHeights[size_t(i) * stride + j] = m_terrain->GetVertexHeightXY(m_firstColumn + j, y0 + i);
	return m_rowHeights.data();
}

float L_TerrainPatch::FirstZeroHeight() const
{
	const float* loadHeights = m_terrain->GetLoadHeights();
	const uint32_t width = m_terrain->GetWidth();
	for (uint32_t tile = 0; tile < m_tileCount; ++tile)
	{
		const uint32_t x0 = m_tiles[tile].GetFirstColumn(), y0 = m_tiles[tile].GetFirstRow();
		for (uint32_t i = 0; i <= m_tileSize; ++i)
			for (uint32_t j = 0; j <= m_tileSize; ++j)
			{
				const float h = loadHeights != nullptr ? loadHeights[size_t(y0 + i) * width + x0 + j] : m_terrain->GetVertexHeightXY(x0 + j, y0 + i);
				if (h == 0.0f)
					return h;
			}
	}
	return 0.0f;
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
