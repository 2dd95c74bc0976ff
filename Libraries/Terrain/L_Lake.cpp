/*
 * Turns a lake description into a water grid with its layers, waves, effects, quadtree and draw
 * buffers, tears it all down again, and answers picking queries against it. Create first kills
 * what was there, then checks the sizes, then builds in an order where each step uses fields set
 * by the ones before. The vertex array is the shared state: normals read its height offsets,
 * picking reads its dry flags, and a null array marks a lake that is not built. Refresh updates
 * the quadtree and then refills and sorts the visible list, which ResetDrawList can also do alone.
 */
#include "L_Lake.h"

#include "L_Box.h"
#include "L_IndexBuffer.h"
#include "L_LakeDesc.h"
#include "L_MaterialManager.h"
#include "L_TriangleTests.h"
#include "L_VertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// A block holds at most this many patches per side, so that a description with tiny patches
// and huge blocks cannot ask for millions of tree nodes per block.
constexpr uint32_t MaxPatchesPerBlockSide = 64;

// Takes the smaller from the larger until both are equal: 18 and 12 become 6 and 12, then 6 and 6,
// giving 6.
uint32_t SubtractionGcd(uint32_t a, uint32_t b)
{
	// Both are at least 1 (tile sizes of 0 are refused), so the subtraction form ends.
	while (a != b)
	{
		if (a > b)
			a -= b;
		else
			b -= a;
	}
	return a;
}
}

L_Lake::L_Lake()
{
	// The header gives each pointer a null default, so Kill has nothing to free here and only sets
	// the starting state.
	Kill();
}

L_Lake::~L_Lake()
{
	Kill();
}

uint32_t L_Lake::CellCount(float extent, float inverseSpacing)
{
	const float cells = extent * inverseSpacing;
	// Written as a negated comparison so that NaN is refused as well. The upper test is against
	// 4097 because 4096.5 still truncates to an allowed 4096 cells.
	if (!(cells >= 1.0f) || cells >= float(MaxCellsPerAxis + 1))
		return 0;
	return uint32_t(cells);
}

uint32_t L_Lake::FitPatchCells(uint32_t P)
{
	if (P <= MaxPatchCells)
		return P;
	// Counts down from 255 to the first number that divides P, so 300 gives 150 and 512 gives 128.
	// It ends at 1 at the latest, which a prime above 255 reaches.
	uint32_t divisor = MaxPatchCells;
	while (P % divisor != 0)
		--divisor;
	return divisor;
}

uint32_t L_Lake::ChoosePatchCells(const L_LakeDesc& desc)
{
	// 0 means that no per-tile layer has been met yet. Layers with 16 and 24 tile columns give 8,
	// so a patch edge falls on every tile edge of both; uniform layers put no limit on the size.
	uint32_t P = 0;
	for (uint32_t n = 0; n < desc.GetLayerCount(); ++n)
	{
		const L_LakeLayerDesc& layer = *desc.GetLayer(n);
		if (layer.uniform == 0 && layer.tileColumns != 0)
			P = P == 0 ? layer.tileColumns : SubtractionGcd(P, layer.tileColumns);
	}
	if (P == 0)
	{
		const bool unset = desc.GetPatchColumns() == LakeSizeUnset || desc.GetPatchRows() == LakeSizeUnset;
		P = unset ? std::max(desc.GetBlockColumns(), desc.GetBlockRows()) : desc.GetPatchColumns();
	}
	// A description may give 0 patch columns, and a patch needs at least one cell.
	return FitPatchCells(P == 0 ? 1 : P);
}

uint32_t L_Lake::ChooseBlockSide(uint32_t columns, uint32_t rows, uint32_t P)
{
	const uint32_t wanted = std::max(columns, rows);
	// Doubles from 2 until the block covers the larger side: P = 8 and 40 wanted cells go 16, 32,
	// 64 and return 64. At 64 patches the doubling stops, even if the block is then smaller than
	// asked.
	uint32_t patches = 2;
	while (patches < MaxPatchesPerBlockSide && uint64_t(patches) * P < wanted)
		patches *= 2;
	return patches * P;
}

bool L_Lake::Create(const L_LakeDesc& desc)
{
	// Frees the previous lake first, since the allocations below overwrite the pointers without
	// looking at them.
	Kill();
	spacing = desc.GetSpacing();
	// The negated test catches NaN and isfinite catches infinity, before the division below.
	if (!(spacing > 0.0f) || !std::isfinite(spacing))
		return false;
	inverseSpacing = 1.0f / spacing;
	extentX = desc.GetExtentX();
	extentY = desc.GetExtentY();
	if (!(extentX > 0.0f) || !(extentY > 0.0f))
		return false;
	cellsX = CellCount(extentX, inverseSpacing);
	cellsY = CellCount(extentY, inverseSpacing);
	if (cellsX == 0 || cellsY == 0)
		return false;
	// Cells lie between vertices, so each axis has one vertex more than it has cells.
	vertexColumns = cellsX + 1;
	vertexRows = cellsY + 1;

	// Layers the drawing cannot show are refused here, before anything is built for them.
	if (desc.GetLayerCount() > MaxLayers || desc.GetBlockColumns() == 0 || desc.GetBlockRows() == 0)
		return false;
	for (uint32_t n = 0; n < desc.GetLayerCount(); ++n)
	{
		const L_LakeLayerDesc& layer = *desc.GetLayer(n);
		if (!L_LakeLayer::IsValidKind(layer.kind) || !L_LakeLayer::IsValidTileSize(layer.tileColumns) ||
			!L_LakeLayer::IsValidTileSize(layer.tileRows))
			return false;
	}

	originX = desc.GetOriginX();
	originY = desc.GetOriginY();
	waterHeight = desc.GetWaterHeight();
	scale = desc.GetScale();
	// Three points at the water height fix the plane that every picking method returns.
	waterPlane.FromTriangle(L_Vector(0.0f, 0.0f, waterHeight), L_Vector(1.0f, 0.0f, waterHeight), L_Vector(0.0f, 1.0f, waterHeight));

	vertices = new L_LakeVertex[size_t(vertexColumns) * vertexRows];
	// Needs the vertex array, the spacing, the cell counts and the water height, all set by now.
	ComputeVertexNormals();

	layerCount = desc.GetLayerCount();
	layers = layerCount != 0 ? new L_LakeLayer[layerCount] : nullptr;
	perTileLayerCount = 0;
	for (uint32_t n = 0; n < layerCount; ++n)
	{
		const L_LakeLayerDesc& entry = *desc.GetLayer(n);
		layers[n].Init(this, cellsX, cellsY, entry.tileColumns, entry.tileRows, entry.kind, entry.uniform);
		layers[n].flag = entry.flag;
		if (entry.uniform == 0)
			++perTileLayerCount;
	}
	// Sized by the layer count, so it comes after that is set.
	AllocateDrawScratch();

	waveCount = desc.GetWaveCount();
	waves = waveCount != 0 ? new L_LakeWave[waveCount] : nullptr;
	for (uint32_t n = 0; n < waveCount; ++n)
		waves[n].Init(this, *desc.GetWave(n));
	viscosity = desc.GetViscosity();
	ripples.Attach(this);

	effectCount = desc.GetEffectCount();
	effects = effectCount != 0 ? new L_LakeEffect[effectCount] : nullptr;
	for (uint32_t n = 0; n < effectCount; ++n)
		effects[n].Init(this, *desc.GetEffect(n));

	// The patch size comes first because the block side is a multiple of it. Both are set before
	// the quadtree is built, which is handed nothing but this lake.
	patchCells = ChoosePatchCells(desc);
	patchVertices = patchCells + 1;
	verticesPerPatch = patchVertices * patchVertices;
	blockColumns = blockRows = ChooseBlockSide(desc.GetBlockColumns(), desc.GetBlockRows(), patchCells);
	quadtree.Build(this);

	material = L_MaterialManager::CreateMaterial();
	L_Material* look = L_MaterialManager::GetMaterial(material);
	if (look == nullptr)
		return false;
	// The diffuse colour is taken from the vertices and not from the material, so each vertex's
	// own colour shows.
	look->diffuseSource = D3DMCS_COLOR1;
	for (uint32_t n = 0; n < layerCount; ++n)
	{
		// Sampler n serves layer n, which is why the layer count was held to MaxLayers above.
		L_MaterialSampler& sampler = look->samplers[n];
		sampler.addressU = sampler.addressV = sampler.addressW = D3DTADDRESS_CLAMP;
		sampler.magFilter = sampler.minFilter = D3DTEXF_LINEAR;
	}

	if (!RebuildSurfaceMesh())
		return false;

	AllocateBatches();
	return true;
}

void L_Lake::AllocateDrawScratch()
{
	// One entry more than there are layers, so the arrays have an element even in a lake without
	// layers.
	tileOffsetColumns = new uint32_t[layerCount + 1];
	tileOffsetRows = new uint32_t[layerCount + 1];
	coordinateSets = new int32_t[layerCount + 1];
}

void L_Lake::AllocateBatches()
{
	batchCount = BatchCount;
	batches = new L_LakeBatch[batchCount];
	// The empty parentheses set every texture handle to null.
	for (uint32_t n = 0; n < batchCount; ++n)
		batches[n].textures = new HLTEXTURE[layerCount + 1]();
}

void L_Lake::Kill()
{
	// Every pointer is tested or may be null, and is cleared after its release, so Kill can run on
	// a half-built lake or twice in a row.
	delete[] vertices;
	vertices = nullptr;
	delete[] layers;
	layers = nullptr;
	delete[] waves;
	waves = nullptr;
	delete[] effects;
	effects = nullptr;
	if (material != nullptr)
		L_MaterialManager::ReleaseMaterial(material);
	if (vertexBuffer != nullptr)
		L_VertexBufferManager::Release(vertexBuffer);
	if (indexBuffer != nullptr)
		L_IndexBufferManager::Release(indexBuffer);
	material = nullptr;
	vertexBuffer = nullptr;
	indexBuffer = nullptr;
	delete vertexFormat;
	vertexFormat = nullptr;
	// The texture arrays belong to the batches, so they go before the batch array and while
	// batchCount still holds its length.
	if (batches != nullptr)
		for (uint32_t n = 0; n < batchCount; ++n)
			delete[] batches[n].textures;
	delete[] batches;
	batches = nullptr;
	delete[] tileOffsetColumns;
	delete[] tileOffsetRows;
	delete[] coordinateSets;
	tileOffsetColumns = tileOffsetRows = nullptr;
	coordinateSets = nullptr;
	// The list was filled from the quadtree, so it is emptied before the tree is reset further
	// down.
	visible.ReleaseAll();
	spacing = inverseSpacing = extentX = extentY = 0.0f;
	cellsX = cellsY = vertexColumns = vertexRows = blockColumns = blockRows = 0;
	layerCount = perTileLayerCount = waveCount = effectCount = 0;
	patchCells = patchVertices = verticesPerPatch = 0;
	batchCount = batchesInUse = 0;
	vertexCapacity = indexCapacity = 0;
	originX = originY = waterHeight = viscosity = 0.0f;
	fvf = 0;
	animationTime = 0;
	ripples.Reset();
	waterPlane = L_Plane();
	quadtree.Reset();
}

// Vertices

L_Vector L_Lake::GetVertexPosition(uint32_t col, uint32_t row) const
{
	return L_Vector(originX + spacing * float(col), originY + spacing * float(row), waterHeight);
}

uint32_t L_Lake::GetVertexFlagsAt(float x, float y) const
{
	// Kept on the grid, so a point just outside reads the nearest border vertex.
	const float col = std::clamp((x - originX) * inverseSpacing, 0.0f, float(vertexColumns - 1));
	const float row = std::clamp((y - originY) * inverseSpacing, 0.0f, float(vertexRows - 1));
	// Truncation picks the low corner of the cell that holds the point, the same vertex whose flag
	// CellIsWet reads for that cell.
	return VertexAt(uint32_t(col), uint32_t(row)).flags;
}

// Layers

void L_Lake::SetLayerKind(uint32_t n, uint32_t kind)
{
	// This setter and the ones down to SwapLayers ignore an index past the last layer, so a killed
	// lake, with a count of 0, ignores them all.
	if (n < layerCount)
		layers[n].SetKind(kind);
}

void L_Lake::SetLayerValue0(uint32_t col, uint32_t row, uint32_t n, float value)
{
	if (n < layerCount)
		layers[n].SetValue(col, row, 0, value);
}

void L_Lake::SetLayerValue1(uint32_t col, uint32_t row, uint32_t n, float value)
{
	if (n < layerCount)
		layers[n].SetValue(col, row, 1, value);
}

void L_Lake::SetLayerEnabled(uint32_t n, uint8_t enabled)
{
	if (n < layerCount)
		layers[n].enabled = enabled;
}

void L_Lake::SetLayerTextureObject(uint32_t n, HLTEXTURE texture)
{
	if (n < layerCount)
		layers[n].SetTextureObject(texture);
}

void L_Lake::SwapLayers(uint32_t a, uint32_t b)
{
	if (a < layerCount && b < layerCount && a != b)
		layers[a].Swap(layers[b]);
}

void L_Lake::SetViscosity(float value)
{
	viscosity = ClampLakeValue(value, 0.0f, 1.0f);
}

// Culling

void L_Lake::Refresh()
{
	// The tree must be up to date before the visible patches are collected from it.
	quadtree.Refresh();
	ResetDrawList();
}

void L_Lake::ResetDrawList()
{
	// Emptied first, so that patches from the last frustum do not stay in the list.
	visible.ReleaseAll();
	quadtree.CollectVisible(visible);
	visible.SetCompareFunction(L_LakePatch::Compare);
	// Sorting brings patches with equal textures next to each other, so a run of them can share
	// one draw call.
	visible.Sort(true);
}

void L_Lake::ClearDrawState()
{
	visible.ReleaseAll();
	// Only the batches in use are cleared, so batchesInUse may be set to 0 only after the loop.
	for (uint32_t n = 0; n < batchesInUse; ++n)
	{
		batches[n].firstIndex = batches[n].primitiveCount = 0;
		for (uint32_t j = 0; j < layerCount; ++j)
			batches[n].textures[j] = nullptr;
	}
	batchesInUse = 0;
}

// Normals

void L_Lake::CellCorners(uint32_t col, uint32_t row, L_Vector corners[4]) const
{
	for (uint32_t k = 0; k < 4; ++k)
	{
		// Bit 0 of k steps one column and bit 1 one row, so corners 0 to 3 are low-left,
		// low-right, high-left and high-right. The origin is left out because only differences
		// between corners are used.
		const uint32_t c = col + (k & 1), r = row + (k >> 1);
		corners[k] = L_Vector(spacing * float(c), spacing * float(r), waterHeight + VertexAt(c, r).heightOffset);
	}
}

void L_Lake::ComputeVertexNormals()
{
	// Lower-left triangle A and upper-right triangle B of a cell.
	auto cellNormals = [this](uint32_t col, uint32_t row, L_Vector& a, L_Vector& b)
	{
		L_Vector p[4];
		CellCorners(col, row, p);
		// Both cross products turn the same way round, so A and B point to the same side of the
		// sheet. Each is made unit length, so a steep triangle weighs no more than a flat one.
		a.Cross(p[1] - p[0], p[2] - p[0]);
		a.Normalize();
		b.Cross(p[3] - p[1], p[2] - p[1]);
		b.Normalize();
	};
	// Up to four vertices share a cell: its normals are made once, a row of cells at a time, and
	// each vertex sums those of the row below it and of its own row. Entry 2c is cell c's A,
	// 2c + 1 its B.
	std::vector<L_Vector> below(size_t(2) * cellsX), here(size_t(2) * cellsX);
	for (uint32_t r = 0; r < vertexRows; ++r)
	{
		// The row just used becomes the row below. On the last vertex row nothing new is computed,
		// and the stale entries in here are not read because r < cellsY fails.
		below.swap(here);
		if (r < cellsY)
			for (uint32_t c = 0; c < cellsX; ++c)
				cellNormals(c, r, here[2 * c], here[2 * c + 1]);
		for (uint32_t c = 0; c < vertexColumns; ++c)
		{
			L_Vector sum(0.0f, 0.0f, 0.0f);
			int count = 0;
			// The vertex is the low-left corner of this cell, which only triangle A touches. The
			// cell to the left and the one below each touch it with both triangles, the one below
			// and to the left only with B. An inner vertex thus sums 6 normals, and a corner of
			// the grid 1 or 2, so count is never 0.
			if (c < cellsX && r < cellsY)
			{
				sum += here[2 * c];
				++count;
			}
			if (c > 0 && r < cellsY)
			{
				sum += here[2 * c - 2];
				sum += here[2 * c - 1];
				count += 2;
			}
			if (c > 0 && r > 0)
			{
				sum += below[2 * c - 1];
				++count;
			}
			if (c < cellsX && r > 0)
			{
				sum += below[2 * c];
				sum += below[2 * c + 1];
				count += 2;
			}
			L_Vector& normal = vertices[c + r * vertexColumns].normal;
			normal = sum * (1.0f / float(count));
			normal.Normalize();
		}
	}
}

// Picking

bool L_Lake::IntersectCell(uint32_t col, uint32_t row, const L_Vector& p0, const L_Vector& p1, bool reverse, L_Vector& hit) const
{
	// A cell is wet or dry by the flag of its low corner vertex alone.
	if (!CellIsWet(col, row))
		return false;
	const L_Vector a = GetVertexPosition(col, row), b = GetVertexPosition(col + 1, row);
	const L_Vector c = GetVertexPosition(col, row + 1), d = GetVertexPosition(col + 1, row + 1);
	// A segment running towards lower columns or rows meets the upper-right triangle first, so
	// that one is tested first.
	if (reverse)
		return IntersectSegmentTriangle(p0, p1, b, d, c, waterPlane, hit) ||
			IntersectSegmentTriangle(p0, p1, a, b, c, waterPlane, hit);
	return IntersectSegmentTriangle(p0, p1, a, b, c, waterPlane, hit) ||
		IntersectSegmentTriangle(p0, p1, b, d, c, waterPlane, hit);
}

bool L_Lake::IntersectSegment(const L_Vector& start, const L_Vector& end, L_Vector& hit, L_Plane& plane) const
{
	if (vertices == nullptr)
		return false;
	L_Box segment;
	// The box only carries the two ends, start in min and end in max; they are not sorted by size.
	segment.min = start;
	segment.max = end;
	// The clip stops 0.01 short of the far edges, so an end lying on the border does not fall into
	// a cell past it.
	if (!ClipSegmentX(segment, originX, originX + extentX - 0.01f) || !ClipSegmentY(segment, originY, originY + extentY - 0.01f))
		return false;
	const L_Vector& p0 = segment.min;
	const L_Vector& p1 = segment.max;
	const float x0 = p0.x - originX, x1 = p1.x - originX, y0 = p0.y - originY, y1 = p1.y - originY;
	const float dx = x1 - x0, dy = y1 - y0;
	auto cellOf = [this](float local, uint32_t cells)
	{
		// Clamps to the last cell, since the extent may reach past the last whole cell.
		return local <= 0.0f ? 0u : std::min(cells - 1, uint32_t(local * inverseSpacing));
	};

	// A vertical segment has no direction to walk in, so its one cell and its height range are
	// tested directly.
	if (dx == 0.0f && dy == 0.0f)
	{
		// The extent may reach past the last whole cell; water is only where a cell is, as
		// for slanted segments.
		if (x0 < 0.0f || y0 < 0.0f || x0 * inverseSpacing >= float(cellsX) || y0 * inverseSpacing >= float(cellsY) ||
			(GetVertexFlagsAt(p0.x, p0.y) & LakeVertexDry) != 0)
			return false;
		if (waterHeight < std::min(p0.z, p1.z) || waterHeight > std::max(p0.z, p1.z))
			return false;
		hit = L_Vector(p0.x, p0.y, waterHeight);
		plane = waterPlane;
		return true;
	}

	// Walk the bands of the minor axis (rows when the segment runs mostly along x) from the
	// start; in each band, the cells of the major axis between where the segment enters and
	// leaves it.
	const bool alongX = std::fabs(dx) > std::fabs(dy);
	// Spacing 1, origin 0, from (0.5, 0.5) to (4.5, 2.5): dx = 4 is larger than dy = 2, so rows
	// are the bands. Row 0 spans x 0.5 to 1.5, cells 0 and 1; row 1 spans 1.5 to 3.5, cells 1 to
	// 3; row 2 spans 3.5 to 4.5, cells 3 and 4.
	const float a0 = alongX ? y0 : x0, a1 = alongX ? y1 : x1; // band axis
	const float b0 = alongX ? x0 : y0, b1 = alongX ? x1 : y1; // scan axis
	const float da = a1 - a0, db = b1 - b0;
	const uint32_t bandCells = alongX ? cellsY : cellsX, scanCells = alongX ? cellsX : cellsY;
	const int bandStep = da > 0.0f ? 1 : -1, scanStep = db > 0.0f ? 1 : -1;
	// Signed, because a walk downwards ends by stepping to -1.
	const int firstBand = int(cellOf(a0, bandCells)), lastBand = int(cellOf(a1, bandCells));
	const float scanLow = std::min(b0, b1), scanHigh = std::max(b0, b1);
	for (int band = firstBand;; band += bandStep)
	{
		float enter = b0, leave = b1;
		// With da = 0 the segment stays in one band and is scanned from end to end; this also
		// keeps the divisions below from dividing by 0.
		if (da != 0.0f)
		{
			const float low = float(band) * spacing, high = float(band + 1) * spacing;
			const float aEnter = bandStep > 0 ? std::max(low, a0) : std::min(high, a0);
			const float aLeave = bandStep > 0 ? std::min(high, a1) : std::max(low, a1);
			// The clamp keeps rounding in the division from reaching cells beyond the segment's
			// ends.
			enter = std::clamp(b0 + (aEnter - a0) * db / da, scanLow, scanHigh);
			leave = std::clamp(b0 + (aLeave - a0) * db / da, scanLow, scanHigh);
		}
		const int first = int(cellOf(enter, scanCells)), last = int(cellOf(leave, scanCells));
		for (int scan = first; scanStep > 0 ? scan <= last : scan >= last; scan += scanStep)
		{
			const uint32_t col = uint32_t(alongX ? scan : band), row = uint32_t(alongX ? band : scan);
			if (IntersectCell(col, row, p0, p1, scanStep < 0, hit))
			{
				plane = waterPlane;
				return true;
			}
		}
		if (band == lastBand || (bandStep > 0 ? band > lastBand : band < lastBand))
			break;
	}
	return false;
}

bool L_Lake::IntersectRay(const L_Vector& origin, const L_Vector& direction, L_Vector& hit, L_Plane& plane) const
{
	// The ray reaches 100000 times the length of direction, so a shorter vector also shortens the
	// reach.
	return IntersectSegment(origin, origin + direction * 100000.0f, hit, plane);
}

bool L_Lake::FindSurfacePoint(const L_Vector& centre, float radius, L_Vector& contact, L_Plane& plane) const
{
	if (vertices == nullptr)
		return false;
	float x0 = centre.x - radius - originX, x1 = centre.x + radius - originX;
	float y0 = centre.y - radius - originY, y1 = centre.y + radius - originY;
	const float limitX = extentX - 0.01f, limitY = extentY - 0.01f;
	// Refuses a sphere whose bounding square misses the lake, and NaN too, before the clamps would
	// pull it onto the border.
	if (!(x1 >= 0.0f) || !(x0 <= limitX) || !(y1 >= 0.0f) || !(y0 <= limitY))
		return false;
	x0 = std::clamp(x0, 0.0f, limitX);
	x1 = std::clamp(x1, 0.0f, limitX);
	y0 = std::clamp(y0, 0.0f, limitY);
	y1 = std::clamp(y1, 0.0f, limitY);
	// With spacing 1 and origin 0, a centre at x = 5.5 and radius 1 cover 4.5 to 6.5, cells 4 to
	// 6, both ends included.
	const uint32_t c0 = std::min(cellsX - 1, uint32_t(x0 * inverseSpacing)), c1 = std::min(cellsX - 1, uint32_t(x1 * inverseSpacing));
	const uint32_t r0 = std::min(cellsY - 1, uint32_t(y0 * inverseSpacing)), r1 = std::min(cellsY - 1, uint32_t(y1 * inverseSpacing));
	for (uint32_t row = r0; row <= r1; ++row)
		for (uint32_t col = c0; col <= c1; ++col)
		{
			if (!CellIsWet(col, row))
				continue;
			const L_Vector a = GetVertexPosition(col, row), b = GetVertexPosition(col + 1, row);
			const L_Vector c = GetVertexPosition(col, row + 1), d = GetVertexPosition(col + 1, row + 1);
			// The first touching triangle in row order gives the contact, which need not be the
			// one nearest to the centre.
			if (IntersectSphereTriangle(a, b, c, centre, radius, contact) || IntersectSphereTriangle(b, d, c, centre, radius, contact))
			{
				plane = waterPlane;
				return true;
			}
		}
	return false;
}
