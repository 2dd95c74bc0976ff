#include "L_Terrain.h"

#include "L_MaterialManager.h"
#include "L_Rasterizer.h"
#include "L_Simd.h"
#include "L_TerrainGridIndex.h"
#include "ProcessorCount.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>

namespace
{
constexpr float TerrainFloatMax = 3.4028235e38f;
constexpr float ShadeStep = 0.015873017f; // 1 / 63

bool IsSetExtent(float value)
{
	return value > 0.0f && value < TerrainFloatMax;
}
}

L_Terrain::L_Terrain()
{
	m_palette.Reset();
	Kill();
}

L_Terrain::~L_Terrain()
{
	Kill();
}

bool L_Terrain::Create(const L_TerrainDesc& desc)
{
	Kill();
	m_patchedMode = (L_Rasterizer::GetCaps().DevCaps2 & D3DDEVCAPS2_STREAMOFFSET) != 0;

	if (!IsSetExtent(desc.spacing) || !IsSetExtent(desc.width) || !IsSetExtent(desc.height))
		return false;
	m_extent.spacing = desc.spacing;
	m_extent.inverseSpacing = 1.0f / desc.spacing;
	m_extent.width = desc.width;
	m_extent.height = desc.height;
	// A grid needs a cell each way, and no more than its records and trees can hold.
	const uint32_t columns = TerrainGridIndex(m_extent.inverseSpacing * desc.width);
	const uint32_t rows = TerrainGridIndex(m_extent.inverseSpacing * desc.height);
	if (columns == 0 || rows == 0 || columns > MaxCellsPerSide || rows > MaxCellsPerSide)
		return false;
	m_extent.columns = columns;
	m_extent.rows = rows;

	m_origin = desc.origin;
	m_paletted = desc.paletted;
	m_layerCount = uint32_t(desc.layers.size());
	if (m_layerCount == 0)
		return false;
	if (m_paletted)
	{
		m_palette.SetOwner(this);
		m_palette.Clear();
	}
	m_layers.reset(new L_TerrainTextureLayer[m_layerCount]);
	for (uint32_t i = 0; i < m_layerCount; ++i)
	{
		const L_TerrainLayerEntry& entry = desc.layers[i];
		const bool created = m_paletted ? m_layers[i].CreatePaletted(m_extent, &m_palette, entry.cellWidth, entry.cellHeight, entry.kind)
										: m_layers[i].CreateDirect(m_extent, entry.cellWidth, entry.cellHeight, entry.kind);
		if (!created)
			return false;
		if (entry.kind == 0)
			++m_baseLayerCount;
	}

	BuildShadeTable();

	m_coordinateSetCount = uint32_t(desc.coordinateSets.size());
	if (m_coordinateSetCount == 0 || m_coordinateSetCount > MaxCoordinateSets)
		return false;
	m_coordinateSets.reset(new L_TerrainTextureCoordinateSet[m_coordinateSetCount]);
	for (uint32_t i = 0; i < m_coordinateSetCount; ++i)
	{
		const L_TerrainCoordinateSetEntry& entry = desc.coordinateSets[i];
		if (!m_coordinateSets[i].Create(m_extent, entry.repeatWidth, entry.repeatHeight, entry.components, entry.offsets != 0))
			return false;
	}
	RebuildTextureCoordinateSets();

	if (desc.tileTableCellWidth <= 0 || desc.tileTableCellHeight <= 0 ||
		!m_tileTable.Create(m_extent, uint32_t(desc.tileTableCellWidth), uint32_t(desc.tileTableCellHeight)) ||
		!m_valueGrid.Create(m_extent, uint32_t(desc.tileTableCellWidth), uint32_t(desc.tileTableCellHeight)))
		return false;

	const size_t vertexCount = size_t(columns + 1) * (rows + 1);
	if (m_vertices.capacity() / 2 > vertexCount)
		std::vector<L_TerrainVertex>().swap(m_vertices); // far more than this grid needs
	m_vertices.assign(vertexCount, L_TerrainVertex());
	BuildCellPlanes();

	if (desc.patchWidth <= 0 || desc.patchHeight <= 0)
		return false;
	m_patchWidth = uint32_t(desc.patchWidth);
	m_patchHeight = uint32_t(desc.patchHeight);
	ComputeTileGeometry();
	if (!CheckSizes())
		return false;
	BuildPatches();

	for (uint32_t slot = 0; slot < TerrainMaterialSlotCount; ++slot)
	{
		m_materialSlots[slot].material = L_MaterialManager::CreateMaterial();
		if (m_materialSlots[slot].material == nullptr)
			return false;
	}
	m_materialSlots[0].stageCount = 1;
	m_materialSlots[0].stageLayer[0] = -1;
	m_materialSlots[0].stageSet[0] = -1;
	m_materialCount = 1;
	// The tiles read their stage textures for the slots now in use.
	InvalidateAllPatches();
	if (!CreateRenderData())
		return false;

	m_tileSetName.Copy(desc.tileSetName);
	m_tileSetNumber = desc.tileSetNumber;
	LoadTextureSet();
	return true;
}

bool L_Terrain::CheckSizes() const
{
	// Only what the trees and buffers cannot hold: a patch of no cell, or one larger than any
	// grid. Shapes the tiles do not fill are built, and what they leave out is not drawn
	// (DescribeUndrawnCells).
	return m_tileSize != 0 && m_patchWidth != 0 && m_patchHeight != 0 && m_patchWidth <= MaxCellsPerSide &&
		m_patchHeight <= MaxCellsPerSide;
}

void L_Terrain::Kill()
{
	// Create and Load start here: the thread that makes the grid owns the terrain.
	m_owner = std::this_thread::get_id();
	ReleaseDrawBuffers();
	for (int32_t& set : m_vertexSets)
		set = -1;
	m_distinctSetCount = 0;
	m_positionFVF = m_texCoordFVF = m_batchFVF = 0;
	for (L_TerrainMaterialSlot& slot : m_materialSlots)
	{
		if (slot.material != nullptr)
			L_MaterialManager::ReleaseMaterial(slot.material);
		slot.material = nullptr;
		slot.ResetStages();
	}
	m_materialCount = 0;
	m_extent = {};
	m_patchWidth = m_patchHeight = 0;
	m_tileSize = m_tileVerticesPerSide = m_verticesPerTile = m_indicesPerTile = 0;
	m_verticesPerPatch = m_indicesPerPatch = m_batchVertexCapacity = m_batchIndexCapacity = 0;
	m_tileTreeSide = 0;
	m_undrawnCells = 0;
	m_loadHeights.clear();
	m_shapeRows.clear();
	m_shapeRowCount = m_shapeStride = m_shapeNormalOffset = 0;
	m_heightsGathered = m_shapesGathered = false;
	m_patchedMode = false;
	m_origin.x = m_origin.y = m_origin.z = 0.0f;

	if (m_paletted)
		m_palette.Clear();
	m_layers.reset();
	m_layerCount = m_baseLayerCount = 0;
	m_paletted = false;
	m_coordinateSets.reset();
	m_coordinateSetCount = 0;
	m_tileTable.Clear();
	m_valueGrid.Clear();
	// The vertices' storage stays, emptied: the pooled terrain's next grid (a New, an Open)
	// lands in memory already mapped, where fresh pages for a large map cost more than reading
	// it. Create and Load let it go when it is far larger than their grid.
	m_vertices.clear();
	TakeNewShapeStamp();

	m_visibleTiles.ReleaseAll();
	m_visiblePatches.ReleaseAll();
	m_culled = m_anyVisible = false;
	m_visibleLowColumn = m_visibleLowRow = m_visibleHighColumn = m_visibleHighRow = 0;
	m_quadtree.Kill();

	m_tileSetName.Clear();
	m_tileSetNumber = -1;
	m_shadowColor = L_Color::DarkGrey;
	m_shading = true;
	FreeTileSetEntries();
	for (L_Color& shade : m_shadeTable)
		shade = L_Color(0u);
	m_shadeTableBuilt = false;
}

// Accessors at world points.

uint32_t L_Terrain::ClampedVertexAt(float x, float y) const
{
	const uint32_t c = TerrainClampIndex(TerrainGridIndex(x * m_extent.inverseSpacing), m_extent.columns);
	const uint32_t r = TerrainClampIndex(TerrainGridIndex(y * m_extent.inverseSpacing), m_extent.rows);
	return VertexIndex(c, r);
}

float L_Terrain::GetNearestVertexHeight(float x, float y) const
{
	return m_vertices[ClampedVertexAt(x, y)].height;
}

void L_Terrain::GetDiffuseColorAt(float x, float y, L_Color& out) const
{
	out = m_vertices[ClampedVertexAt(x, y)].diffuse;
}

uint32_t L_Terrain::GetWaterFlagsAt(float x, float y) const
{
	return m_vertices[ClampedVertexAt(x, y)].water;
}

void L_Terrain::GetVertexPosition(uint32_t c, uint32_t r, L_Vector& out) const
{
	out = L_Vector(float(c) * m_extent.spacing, float(r) * m_extent.spacing, m_vertices[VertexIndex(c, r)].height);
}

void L_Terrain::WorldToCell(float x, float y, uint32_t& c, uint32_t& r) const
{
	c = TerrainClampIndex(TerrainGridIndex(x * m_extent.inverseSpacing), m_extent.columns - 1);
	r = TerrainClampIndex(TerrainGridIndex(y * m_extent.inverseSpacing), m_extent.rows - 1);
}

void L_Terrain::WorldToVertex(float x, float y, uint32_t& c, uint32_t& r) const
{
	c = TerrainClampIndex(TerrainGridIndex(x * m_extent.inverseSpacing), m_extent.columns);
	r = TerrainClampIndex(TerrainGridIndex(y * m_extent.inverseSpacing), m_extent.rows);
}

void L_Terrain::WorldToNearestVertex(float x, float y, uint32_t& c, uint32_t& r) const
{
	const float half = m_extent.spacing * 0.5f;
	WorldToVertex(x + half, y + half, c, r);
}

void L_Terrain::WorldToNearestVertexIndex(float x, float y, uint32_t& n) const
{
	uint32_t c = 0, r = 0;
	WorldToNearestVertex(x, y, c, r);
	n = c + r * (m_extent.columns + 1);
}

void L_Terrain::CellToWorld(uint32_t c, uint32_t r, float& x, float& y) const
{
	x = float(TerrainClampIndex(c, m_extent.columns - 1)) * m_extent.spacing;
	y = float(TerrainClampIndex(r, m_extent.rows - 1)) * m_extent.spacing;
}

// Heights and planes.

const L_Plane& L_Terrain::PlaneAt(float x, float y, uint32_t c, uint32_t r) const
{
	const float s = m_extent.spacing;
	const float ax = x - float(c) * s, ay = y - float(r) * s;
	const float bx = x - float(c + 1) * s, by = y - float(r + 1) * s;
	const L_TerrainVertex& vertex = m_vertices[VertexIndex(c, r)];
	// On the diagonal both distances agree and the upper triangle wins.
	return bx * bx + by * by <= ax * ax + ay * ay ? vertex.upperPlane : vertex.lowerPlane;
}

void L_Terrain::GetHeightVertex(float x, float y, uint32_t& c, uint32_t& r) const
{
	// Clamped to the last vertex, not the last cell: the far row and column carry planes of
	// their own for points at or past the edge.
	c = TerrainClampIndex(TerrainGridIndex(x * m_extent.inverseSpacing), m_extent.columns);
	r = TerrainClampIndex(TerrainGridIndex(y * m_extent.inverseSpacing), m_extent.rows);
}

float L_Terrain::GetHeightAt(float x, float y) const
{
	uint32_t c, r;
	GetHeightVertex(x, y, c, r);
	return PlaneAt(x, y, c, r).HeightAt(x, y);
}

void L_Terrain::GetHeightsAt(std::span<const float> xs, std::span<const float> ys, float* out) const
{
	// At most a few dozen points a side (callers sample rectangles); longer spans go in pieces.
	constexpr size_t Chunk = 64;
	if (xs.size() > Chunk)
	{
		for (size_t k = 0; k < xs.size(); k += Chunk)
			GetHeightsAt(xs.subspan(k, std::min(Chunk, xs.size() - k)), ys, out + k * ys.size());
		return;
	}
	const float s = m_extent.spacing;
	uint32_t columns[Chunk];
	float ax[Chunk], bx[Chunk];
	for (size_t k = 0; k < xs.size(); ++k)
	{
		const uint32_t c = TerrainClampIndex(TerrainGridIndex(xs[k] * m_extent.inverseSpacing), m_extent.columns);
		columns[k] = c;
		ax[k] = xs[k] - float(c) * s;
		bx[k] = xs[k] - float(c + 1) * s;
	}
	const size_t stride = ys.size();
	for (size_t m = 0; m < ys.size(); ++m)
	{
		const float y = ys[m];
		const uint32_t r = TerrainClampIndex(TerrainGridIndex(y * m_extent.inverseSpacing), m_extent.rows);
		const float ay = y - float(r) * s, by = y - float(r + 1) * s;
		const L_TerrainVertex* row = m_vertices.data() + size_t(r) * (m_extent.columns + 1);
		for (size_t k = 0; k < xs.size(); ++k)
		{
			const L_TerrainVertex& vertex = row[columns[k]];
			// PlaneAt's choice: on the diagonal the upper triangle wins.
			const L_Plane& plane = bx[k] * bx[k] + by * by <= ax[k] * ax[k] + ay * ay ? vertex.upperPlane : vertex.lowerPlane;
			out[k * stride + m] = plane.HeightAt(xs[k], y);
		}
	}
}

void L_Terrain::BuildCellPlanes()
{
	if (m_vertices.empty())
		return;
	for (uint32_t r = 0; r <= m_extent.rows; ++r)
		BuildRowGeometry(r);
}

uint32_t L_Terrain::SweepBands() const
{
	const uint32_t patchRows = m_quadtree.GetPatchRows();
	if (m_patchHeight == 0 || patchRows < 2)
		return 1;
	const uint32_t wanted = m_sweepBands != 0 ? m_sweepBands : UsableProcessorCount();
	return std::min({wanted, patchRows, MaxSweepBands});
}

void L_Terrain::RebuildWholeGrid(L_PointerList& patches, const RowHeightEdit& edit, bool refillShapes)
{
	if (m_vertices.empty())
		return;
	assert(std::this_thread::get_id() == m_owner && "the terrain is swept on a thread that does not own it");
	// Each listed patch is made again as soon as the last row its tiles reach is final, while
	// its rows are still in the cache: its spheres (only heights changed, so its tiles keep
	// their textures) and, with refillShapes, its positions and normals, its stream written
	// straight through from the compact rows the sweep gathers.
	const uint32_t patchColumns = m_quadtree.GetPatchColumns();
	std::vector<uint8_t> listed(m_quadtree.GetPatchCount(), 0);
	for (L_PointerListNode* node = patches.GetHead(); node != nullptr && !listed.empty(); node = node->next)
		if (const size_t index = size_t(static_cast<const L_TerrainPatch*>(node->value) - m_quadtree.GetPatchByIndex(0)); index < listed.size())
			listed[index] = 1;
	const bool shapes = refillShapes && m_patchedMode && m_positionFormat.stride != 0;
	const uint32_t perRow = m_extent.columns + 1;
	// Bands of whole patch rows, as even as they divide, each swept on a thread of its own; the
	// first row of each is also the last the band below reads. Each band has a patch row at
	// least, and every patch row but the last ends before the last grid row.
	const uint32_t bands = SweepBands();
	std::vector<uint32_t> bandRows(bands + 1);
	for (uint32_t band = 0; band < bands; ++band)
		bandRows[band] = uint32_t(uint64_t(band) * m_quadtree.GetPatchRows() / bands) * m_patchHeight;
	bandRows[bands] = m_extent.rows + 1;
	m_lastSweepBands = bands;
	if (m_loadHeights.size() != m_vertices.size())
		m_loadHeights.resize(m_vertices.size());
	if (shapes)
	{
		// In bands every row is kept until the streams are written after them.
		m_shapeRowCount = bands > 1 ? m_extent.rows + 1 : m_patchHeight + 1;
		m_shapeStride = m_positionFormat.stride;
		m_shapeNormalOffset = uint32_t(m_positionFormat.normalOffset[0]);
		if (m_shapeRows.size() != size_t(m_shapeRowCount) * perRow * m_shapeStride)
			m_shapeRows.resize(size_t(m_shapeRowCount) * perRow * m_shapeStride);
	}
	m_heightsGathered = true;
	m_shapesGathered = shapes;
	const auto gather = [&](uint32_t r)
	{
		L_TerrainVertex* row = &m_vertices[size_t(r) * perRow];
		float* heights = &m_loadHeights[size_t(r) * perRow];
		for (uint32_t c = 0; c < perRow; ++c)
			heights[c] = row[c].height;
		if (!edit)
			return;
		edit(r * perRow, std::span<float>(heights, perRow));
		for (uint32_t c = 0; c < perRow; ++c)
			row[c].height = heights[c];
	};
	// The listed patches whose tiles end on row r: their spheres, and with fill their stream.
	const auto finishPatches = [&](uint32_t r, bool fill)
	{
		if (listed.empty() || m_patchHeight == 0)
			return;
		// A row on a border ends those below it.
		for (uint32_t py = r > 0 ? (r - 1) / m_patchHeight : 0; py <= r / m_patchHeight && py < m_quadtree.GetPatchRows(); ++py)
			for (uint32_t px = 0; px < patchColumns; ++px)
			{
				L_TerrainPatch& patch = *m_quadtree.GetPatch(px, py);
				if (listed[px + py * patchColumns] == 0 || patch.GetLastTileRow() != r)
					continue;
				patch.UpdateSpheres();
				if (fill && shapes)
					patch.FillShapes();
			}
	};
	const auto ahead = [&](uint32_t r)
	{ return r + 2 <= m_extent.rows ? &m_vertices[size_t(r + 2) * perRow] : nullptr; };
	// A row's planes read the heights of the row above: each band's first row is final before
	// the bands start.
	for (size_t band = 0; band < bands; ++band)
		gather(bandRows[band]);
	const auto sweep = [&](size_t band)
	{
		const uint32_t first = bandRows[band], end = bandRows[band + 1];
		for (uint32_t r = first; r < end; ++r)
		{
			// The row after the next comes in while this one is made: the gather does little
			// with a vertex but wait for it.
			if (r < m_extent.rows && r + 1 != end)
				gather(r + 1);
			BuildRowPlanes(r, ahead(r));
			// The normals of a band's first row read the planes of the band below: made once
			// the bands are done.
			if (r == first && band > 0)
				continue;
			BuildRowNormals(r);
			if (shapes)
				WriteShapeRun(0, r, perRow, ShapeRow(r), m_shapeStride, m_shapeNormalOffset);
			finishPatches(r, bands == 1);
		}
		// The patches that end on the next band's first row, whose heights are final.
		if (band + 1 < bands)
			finishPatches(end, false);
	};
	// Bands need no order: one that gets no thread is run here.
	const auto inBands = [&](const auto& work)
	{
		std::vector<std::jthread> others;
		for (size_t band = 1; band < bands; ++band)
		{
			try
			{
				others.emplace_back(work, band);
			}
			catch (const std::system_error&)
			{
				work(band);
			}
		}
		work(size_t(0));
	};
	// In bands the streams are locked and unlocked through the rasterizer here and written in
	// the bands once every row is final.
	std::vector<uint8_t*> locked(bands > 1 && shapes ? listed.size() : 0, nullptr);
	for (size_t n = 0; n < locked.size(); ++n)
		if (listed[n] != 0)
			locked[n] = m_quadtree.GetPatchByIndex(uint32_t(n))->LockShapes();
	inBands(sweep);
	for (size_t band = 1; band < bands; ++band)
	{
		BuildRowNormals(bandRows[band]);
		if (shapes)
			WriteShapeRun(0, bandRows[band], perRow, ShapeRow(bandRows[band]), m_shapeStride, m_shapeNormalOffset);
	}
	if (!locked.empty())
	{
		inBands([&](size_t band)
			{
				for (uint32_t py = bandRows[band] / m_patchHeight; py * m_patchHeight < bandRows[band + 1] && py < m_quadtree.GetPatchRows(); ++py)
					for (uint32_t px = 0; px < patchColumns; ++px)
						if (uint8_t* data = locked[px + py * patchColumns]; data != nullptr)
							m_quadtree.GetPatch(px, py)->WriteShapes(data); });
		// A patch whose streams were never filled whole is filled whole now.
		for (size_t n = 0; n < locked.size(); ++n)
			if (L_TerrainPatch* patch = m_quadtree.GetPatchByIndex(uint32_t(n)); locked[n] != nullptr)
				patch->UnlockShapes(locked[n]);
			else if (listed[n] != 0)
				patch->FillShapes();
	}
	TakeNewShapeStamp();
	ResetDrawLists();
	m_heightsGathered = m_shapesGathered = false;
}

void L_Terrain::EditRowHeights(const RowHeightEdit& edit)
{
	if (m_vertices.empty() || !edit)
		return;
	const uint32_t perRow = m_extent.columns + 1;
	std::vector<float> heights(perRow);
	for (uint32_t r = 0; r <= m_extent.rows; ++r)
	{
		L_TerrainVertex* row = &m_vertices[size_t(r) * perRow];
		for (uint32_t c = 0; c < perRow; ++c)
			heights[c] = row[c].height;
		edit(r * perRow, heights);
		for (uint32_t c = 0; c < perRow; ++c)
			row[c].height = heights[c];
	}
}

#if L_HAVE_SSE
namespace
{
// 1/sqrt(s) from the bits of s and two Newton steps, in four lanes (InvSqrtApprox's steps).
__m128 InvSqrtFour(__m128 s)
{
	__m128 y = _mm_castsi128_ps(_mm_sub_epi32(_mm_set1_epi32(0x5F3759DF), _mm_srli_epi32(_mm_castps_si128(s), 1)));
	for (int i = 0; i < 2; ++i)
		y = _mm_mul_ps(y, _mm_sub_ps(_mm_set1_ps(1.5f), _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), s), y), y)));
	return y;
}

// Four vectors by their x, y and z, each normalised as L_Vector::Normalize does: scaled by the
// inverse square root of its length squared unless that is 0.
void NormalizeFour(__m128& x, __m128& y, __m128& z)
{
	const __m128 lengthSquared = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));
	const __m128 scale = InvSqrtFour(lengthSquared);
	const __m128 nonzero = _mm_cmpneq_ps(lengthSquared, _mm_setzero_ps());
	x = _mm_or_ps(_mm_and_ps(nonzero, _mm_mul_ps(x, scale)), _mm_andnot_ps(nonzero, x));
	y = _mm_or_ps(_mm_and_ps(nonzero, _mm_mul_ps(y, scale)), _mm_andnot_ps(nonzero, y));
	z = _mm_or_ps(_mm_and_ps(nonzero, _mm_mul_ps(z, scale)), _mm_andnot_ps(nonzero, z));
}

// The plane through a, a + (ax, ay, az) and a + (bx, by, bz) of four cells: the cross product,
// normalised unless its length is 0, and d through the point p.
void PlaneOfFour(__m128 ax, __m128 ay, __m128 az, __m128 bx, __m128 by, __m128 bz, __m128 px, __m128 py, __m128 pz,
	__m128 (&out)[4])
{
	__m128 x = _mm_sub_ps(_mm_mul_ps(ay, bz), _mm_mul_ps(az, by));
	__m128 y = _mm_sub_ps(_mm_mul_ps(az, bx), _mm_mul_ps(ax, bz));
	__m128 z = _mm_sub_ps(_mm_mul_ps(ax, by), _mm_mul_ps(ay, bx));
	NormalizeFour(x, y, z);
	const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, px), _mm_mul_ps(y, py)), _mm_mul_ps(z, pz));
	out[0] = x;
	out[1] = y;
	out[2] = z;
	out[3] = _mm_xor_ps(dot, _mm_set1_ps(-0.0f));
}

void StorePlanes(const __m128 (&plane)[4], L_TerrainVertex* vertices, L_Plane L_TerrainVertex::*member)
{
	// Lanes to vertices: each normal (x, y, z, 1) is one store.
	__m128 x = plane[0], y = plane[1], z = plane[2], w = _mm_set1_ps(1.0f);
	_MM_TRANSPOSE4_PS(x, y, z, w);
	_mm_storeu_ps(&(vertices[0].*member).normal.x, x);
	_mm_storeu_ps(&(vertices[1].*member).normal.x, y);
	_mm_storeu_ps(&(vertices[2].*member).normal.x, z);
	_mm_storeu_ps(&(vertices[3].*member).normal.x, w);
	alignas(16) float d[4];
	_mm_store_ps(d, plane[3]);
	for (int lane = 0; lane < 4; ++lane)
		(vertices[lane].*member).d = d[lane];
}

// ComputeCellPlanes of the four vertices from v, of columns c to c + 3 (all before the last)
// of row r (before the last): the same operations in the same order in each lane, so every
// plane is that function's to the bit. The heights come from the gathered rows when there are
// (heights at v's), otherwise from the vertices.
void CellPlanesOfFour(L_TerrainVertex* v, const float* heights, uint32_t perRow, uint32_t c, uint32_t r, float s)
{
	const __m128 spacing = _mm_set1_ps(s);
	const __m128 x0 = _mm_mul_ps(_mm_cvtepi32_ps(_mm_setr_epi32(int(c), int(c + 1), int(c + 2), int(c + 3))), spacing);
	const __m128 x1 = _mm_mul_ps(_mm_cvtepi32_ps(_mm_setr_epi32(int(c + 1), int(c + 2), int(c + 3), int(c + 4))), spacing);
	const __m128 y0 = _mm_set1_ps(float(r) * s), y1 = _mm_set1_ps(float(r + 1) * s);
	const L_TerrainVertex* above = v + perRow;
	const __m128 h = heights != nullptr ? _mm_loadu_ps(heights) : _mm_setr_ps(v[0].height, v[1].height, v[2].height, v[3].height);
	const __m128 h10 = heights != nullptr ? _mm_loadu_ps(heights + 1) : _mm_setr_ps(v[1].height, v[2].height, v[3].height, v[4].height);
	const __m128 h01 = heights != nullptr ? _mm_loadu_ps(heights + perRow) : _mm_setr_ps(above[0].height, above[1].height, above[2].height, above[3].height);
	const __m128 h11 = heights != nullptr ? _mm_loadu_ps(heights + perRow + 1) : _mm_setr_ps(above[1].height, above[2].height, above[3].height, above[4].height);
	__m128 plane[4];
	// Lower: (p10 - p00) x (p01 - p00) through p00.
	PlaneOfFour(_mm_sub_ps(x1, x0), _mm_sub_ps(y0, y0), _mm_sub_ps(h10, h), _mm_sub_ps(x0, x0), _mm_sub_ps(y1, y0),
		_mm_sub_ps(h01, h), x0, y0, h, plane);
	StorePlanes(plane, v, &L_TerrainVertex::lowerPlane);
	// Upper: (p11 - p10) x (p01 - p10) through p11.
	PlaneOfFour(_mm_sub_ps(x1, x1), _mm_sub_ps(y1, y0), _mm_sub_ps(h11, h10), _mm_sub_ps(x0, x1), _mm_sub_ps(y1, y0),
		_mm_sub_ps(h01, h10), x1, y1, h11, plane);
	StorePlanes(plane, v, &L_TerrainVertex::upperPlane);
}

// ComputeVertexNormal of the four vertices from v, all with a cell on every side: each lane's
// sum of the six triangle normals around it in that function's order, scaled by 1/6 and
// normalised the same way, so every normal is that function's to the bit.
void InteriorNormalsOfFour(L_TerrainVertex* v, uint32_t perRow)
{
	const auto normal = [](const L_Plane& plane)
	{ return _mm_loadu_ps(&plane.normal.x); };
	__m128 sums[4];
	for (int lane = 0; lane < 4; ++lane)
	{
		const L_TerrainVertex* at = v + lane;
		const L_TerrainVertex* below = at - perRow;
		__m128 sum = _mm_add_ps(_mm_setzero_ps(), normal(at[0].lowerPlane));
		sum = _mm_add_ps(sum, normal(at[-1].upperPlane));
		sum = _mm_add_ps(sum, normal(at[-1].lowerPlane));
		sum = _mm_add_ps(sum, normal(below[-1].upperPlane));
		sum = _mm_add_ps(sum, normal(below[0].upperPlane));
		sum = _mm_add_ps(sum, normal(below[0].lowerPlane));
		sums[lane] = _mm_mul_ps(sum, _mm_set1_ps(1.0f / 6.0f));
	}
	// Lanes to components and back: x, y and z of the four vertices each in one register.
	_MM_TRANSPOSE4_PS(sums[0], sums[1], sums[2], sums[3]);
	__m128 x = sums[0], y = sums[1], z = sums[2];
	NormalizeFour(x, y, z);
	__m128 w = _mm_set1_ps(1.0f);
	_MM_TRANSPOSE4_PS(x, y, z, w);
	_mm_storeu_ps(&v[0].normal.x, x);
	_mm_storeu_ps(&v[1].normal.x, y);
	_mm_storeu_ps(&v[2].normal.x, z);
	_mm_storeu_ps(&v[3].normal.x, w);
}
}
#endif

void L_Terrain::TakeNewShapeStamp()
{
	// Shared by every terrain, so that a grid made anew never meets an old stamp.
	static std::atomic<uint64_t> stamps{0};
	m_shapeStamp = ++stamps;
}

void L_Terrain::BuildRowGeometry(uint32_t r, const L_TerrainVertex* ahead)
{
	TakeNewShapeStamp();
	// A vertex's normal reads the planes of its own row and the row below, and a row's planes
	// read only heights, so a row is finished while its lines are still in the cache: two
	// passes over the whole grid would go through memory far larger than the caches twice.
	BuildRowPlanes(r, ahead);
	BuildRowNormals(r);
}

void L_Terrain::BuildRowPlanes(uint32_t r, [[maybe_unused]] const L_TerrainVertex* ahead)
{
	const uint32_t perRow = m_extent.columns + 1;
	const uint32_t first = r * perRow;
	uint32_t n = first;
#if L_HAVE_SSE
	// Four cells at a time where all four corners of each are in the grid.
	if (r < m_extent.rows && m_extent.columns < 0x7FFFFFFFu)
		for (; n + 4 <= first + m_extent.columns; n += 4)
		{
			// The next row's four vertices on their way in while these are made (seven lines).
			if (ahead != nullptr)
				for (uint32_t line = 0; line < 4 * sizeof(L_TerrainVertex); line += 64)
					_mm_prefetch(reinterpret_cast<const char*>(ahead + (n - first)) + line, _MM_HINT_T0);
			CellPlanesOfFour(&m_vertices[n], m_heightsGathered ? &m_loadHeights[n] : nullptr, perRow, n - first, r, m_extent.spacing);
		}
#endif
	for (; n < first + perRow; ++n)
		ComputeCellPlanes(n);
}

void L_Terrain::BuildRowNormals(uint32_t r)
{
	const uint32_t perRow = m_extent.columns + 1;
	const uint32_t first = r * perRow;
	uint32_t n = first;
#if L_HAVE_SSE
	// Four vertices at a time where each has a cell on every side.
	if (r > 0 && r < m_extent.rows && m_extent.columns < 0x7FFFFFFFu)
	{
		ComputeVertexNormal(n++);
		for (; n + 4 <= first + m_extent.columns; n += 4)
			InteriorNormalsOfFour(&m_vertices[n], perRow);
	}
#endif
	for (; n < first + perRow; ++n)
		ComputeVertexNormal(n);
}

void L_Terrain::RebuildCellGeometry(L_ValueList<uint32_t>& planeVertices, L_ValueList<uint32_t>& normalVertices)
{
	if (!planeVertices.IsEmpty() || !normalVertices.IsEmpty())
		TakeNewShapeStamp();
	const uint32_t count = uint32_t(m_vertices.size());
	for (uint32_t* n = planeVertices.GetFirst(); n != nullptr; n = planeVertices.GetNext())
		if (*n < count)
			ComputeCellPlanes(*n);
	for (uint32_t* n = normalVertices.GetFirst(); n != nullptr; n = normalVertices.GetNext())
		if (*n < count)
			ComputeVertexNormal(*n);
}

void L_Terrain::ComputeCellPlanes(uint32_t n)
{
	const uint32_t perRow = m_extent.columns + 1;
	const uint32_t c = n % perRow, r = n / perRow;
	const uint32_t W = m_extent.columns, H = m_extent.rows;
	const float s = m_extent.spacing;
	const float h = m_vertices[n].height;
	// Past the last column or row the missing corners repeat the vertex's own height.
	const float h10 = c < W ? m_vertices[n + 1].height : h;
	const float h01 = r < H ? m_vertices[n + perRow].height : h;
	const float h11 = c < W && r < H ? m_vertices[n + perRow + 1].height : h;
	const float x0 = float(c) * s, x1 = float(c + 1) * s, y0 = float(r) * s, y1 = float(r + 1) * s;
	const L_Vector p00(x0, y0, h), p10(x1, y0, h10), p01(x0, y1, h01), p11(x1, y1, h11);

	L_Vector lower = CrossProduct(p10 - p00, p01 - p00);
	lower.Normalize();
	L_Plane::Set(lower, p00, m_vertices[n].lowerPlane);
	L_Vector upper = CrossProduct(p11 - p10, p01 - p10);
	upper.Normalize();
	L_Plane::Set(upper, p11, m_vertices[n].upperPlane);
}

void L_Terrain::ComputeVertexNormal(uint32_t n)
{
	const uint32_t perRow = m_extent.columns + 1;
	const uint32_t c = n % perRow, r = n / perRow;
	const uint32_t W = m_extent.columns, H = m_extent.rows;
	L_Vector sum(0.0f, 0.0f, 0.0f);
	uint32_t count = 0;
	auto add = [&](uint32_t vertex, bool upper)
	{
		sum += upper ? m_vertices[vertex].upperPlane.normal : m_vertices[vertex].lowerPlane.normal;
		++count;
	};
	if (c < W && r < H)
		add(n, false);
	if (c > 0 && r < H)
	{
		add(n - 1, true);
		add(n - 1, false);
	}
	if (c > 0 && r > 0)
		add(n - perRow - 1, true);
	if (c < W && r > 0)
	{
		add(n - perRow, true);
		add(n - perRow, false);
	}
	L_TerrainVertex& vertex = m_vertices[n];
	if (count != 0)
		sum /= float(count);
	sum.Normalize();
	sum.w = 1.0f;
	vertex.normal = sum;

	// The far column and row take the plane of their neighbour's upper triangle through
	// their own point, so a height query past the edge continues the last slope.
	const L_Vector point(float(c) * m_extent.spacing, float(r) * m_extent.spacing, vertex.height);
	if (c == W && c > 0)
		L_Plane::Set(m_vertices[n - 1].upperPlane.normal, point, vertex.lowerPlane);
	if (r == H && r > 0)
		L_Plane::Set(m_vertices[n - perRow].upperPlane.normal, point, vertex.lowerPlane);
}

// Shadows and colours.

void L_Terrain::ClearShadows()
{
	for (L_TerrainVertex& vertex : m_vertices)
		vertex.shade &= ~TerrainShadowMask;
}

void L_Terrain::SetShadow(uint32_t c, uint32_t r, float level)
{
	if (m_vertices.empty())
		return;
	c = TerrainClampIndex(c, m_extent.columns - 1);
	r = TerrainClampIndex(r, m_extent.rows - 1);
	// Written so that a NaN level becomes 0.
	const float clamped = level > 0.0f ? (level < 63.0f ? level : 63.0f) : 0.0f;
	uint32_t& shade = m_vertices[VertexIndex(c, r)].shade;
	shade = (shade & ~TerrainShadowMask) | (uint32_t(clamped) << TerrainShadowShift);
}

void L_Terrain::SetShadowAt(float x, float y, float level)
{
	SetShadow(TerrainGridIndex(x * m_extent.inverseSpacing), TerrainGridIndex(y * m_extent.inverseSpacing), level);
}

void L_Terrain::SetShadowColor(L_Color color)
{
	m_shadowColor = color;
	if (m_shadeTableBuilt)
		BuildShadeTable();
}

void L_Terrain::BuildShadeTable()
{
	const L_Color white(1.0f, 1.0f, 1.0f, 1.0f);
	for (uint32_t i = 0; i < TerrainShadowLevels; ++i)
		L_Color::Lerp(m_shadeTable[i], white, m_shadowColor, float(i) * ShadeStep);
	m_shadeTableBuilt = true;
}
