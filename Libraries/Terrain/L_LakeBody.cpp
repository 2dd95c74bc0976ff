// The lake body of the world file: L_Lake::Save and L_Lake::Load. No data-file header; the
// vertices go in one compressed block, the layers, waves, ripples and effects in their own
// versioned records, the material as a "MATL" file at the end. The reader checks every size
// against the grid and against what remains of the file before it allocates.
#include "L_CompressedBlock.h"
#include "L_File.h"
#include "L_Lake.h"
#include "L_LakeDesc.h"
#include "L_TerrainBlockIo.h"
#include "L_Material.h"
#include "L_MaterialManager.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
constexpr uint32_t VertexRecordSize = 20;

template <typename T>
bool Put(L_File& file, const T& value)
{
	return PutSectionValue(file, value);
}

template <typename T>
bool Get(L_File& file, T& value)
{
	return GetSectionValue(file, value);
}

// The record's bytes from the count on must be in the file: count x the smallest record.
bool Holds(L_File& file, uint64_t count, uint64_t recordSize)
{
	uint64_t remaining = 0;
	return file.GetRemaining(remaining) && count * recordSize <= remaining;
}
}

// Save

bool L_Lake::Save(L_File& file)
{
	L_Material* look = L_MaterialManager::GetMaterial(material);
	if (vertices == nullptr || look == nullptr)
		return false;

	const uint32_t count = vertexColumns * vertexRows;
	const uint32_t bytes = count * VertexRecordSize;
	std::unique_ptr<uint8_t[]> raw(new uint8_t[bytes]);
	for (uint32_t n = 0; n < count; ++n)
	{
		const L_LakeVertex& v = vertices[n];
		uint8_t* record = raw.get() + size_t(n) * VertexRecordSize;
		std::memcpy(record, &v.heightOffset, 4);
		std::memcpy(record + 4, &v.color, 4);
		std::memcpy(record + 8, &v.specular, 4);
		std::memcpy(record + 12, &v.flags, 4);
		std::memcpy(record + 16, &v.extra, 4);
	}
	if (!Put(file, BodyVersion) || !Put(file, spacing) || !Put(file, inverseSpacing) || !Put(file, extentX) ||
		!Put(file, extentY) || !Put(file, cellsX) || !Put(file, cellsY) || !Put(file, vertexColumns) || !Put(file, vertexRows) ||
		!Put(file, originX) || !Put(file, originY) || !Put(file, waterHeight) || !Put(file, scale))
		return false;
	if (!WriteSectionBlock(file, raw.get(), bytes))
		return false;

	if (!Put(file, layerCount) || !Put(file, perTileLayerCount))
		return false;
	for (uint32_t n = 0; n < layerCount; ++n)
		if (!layers[n].Write(file))
			return false;
	if (!Put(file, waveCount) || !Put(file, viscosity))
		return false;
	for (uint32_t n = 0; n < waveCount; ++n)
		if (!waves[n].Write(file))
			return false;
	if (!ripples.Write(file) || !Put(file, effectCount))
		return false;
	for (uint32_t n = 0; n < effectCount; ++n)
		if (!effects[n].Write(file))
			return false;

	if (!Put(file, blockColumns) || !Put(file, blockRows) || !Put(file, patchCells) || !Put(file, patchCells) ||
		!Put(file, patchVertices) || !Put(file, patchVertices) || !Put(file, verticesPerPatch) || !Put(file, fvf) ||
		!Put(file, vertexCapacity) || !Put(file, indexCapacity))
		return false;

	// The layers' textures are the batches', put back by every draw; the file keeps none.
	for (uint32_t n = 0; n < layerCount && n < uint32_t(L_Material::Stages); ++n)
		look->samplers[n].texture = nullptr;
	return look->WriteToFile(file);
}

// Load

bool L_Lake::Load(L_File& file)
{
	Kill();
	uint32_t version = 0;
	const bool loaded = Get(file, version) && (version == 100 || version == 101) && LoadBody(file, version);
	if (!loaded)
		Kill();
	return loaded;
}

bool L_Lake::LoadBody(L_File& file, uint32_t version)
{
	if (!ReadGrid(file))
		return false;
	waterPlane.FromTriangle(L_Vector(0.0f, 0.0f, waterHeight), L_Vector(1.0f, 0.0f, waterHeight), L_Vector(0.0f, 1.0f, waterHeight));
	if (!ReadVertexBlock(file) || !ReadLayers(file))
		return false;
	AllocateDrawScratch();

	if (!Get(file, waveCount) || !Get(file, viscosity) || !Holds(file, waveCount, L_LakeWave::Version100RecordSize))
	{
		waveCount = 0;
		return false;
	}
	waves = waveCount != 0 ? new L_LakeWave[waveCount] : nullptr;
	for (uint32_t n = 0; n < waveCount; ++n)
	{
		waves[n].lake = this;
		if (!waves[n].Read(file))
			return false;
	}

	ripples.Attach(this);
	if (version == 101 && !ripples.Read(file))
		return false;

	if (!Get(file, effectCount) || !Holds(file, effectCount, L_LakeEffect::RecordSize))
	{
		effectCount = 0;
		return false;
	}
	effects = effectCount != 0 ? new L_LakeEffect[effectCount] : nullptr;
	for (uint32_t n = 0; n < effectCount; ++n)
		if (!effects[n].Read(file, this))
			return false;

	if (!ReadSurfaceSizes(file))
		return false;
	material = L_MaterialManager::CreateMaterial();
	L_Material* look = L_MaterialManager::GetMaterial(material);
	if (look == nullptr || !look->ReadFromFile(file))
		return false;

	ComputeVertexNormals();
	quadtree.Build(this);
	if (!RebuildSurfaceMesh())
		return false;
	AllocateBatches();
	return true;
}

bool L_Lake::ReadGrid(L_File& file)
{
	if (!Get(file, spacing) || !Get(file, inverseSpacing) || !Get(file, extentX) || !Get(file, extentY) || !Get(file, cellsX) ||
		!Get(file, cellsY) || !Get(file, vertexColumns) || !Get(file, vertexRows) || !Get(file, originX) || !Get(file, originY) ||
		!Get(file, waterHeight) || !Get(file, scale))
		return false;
	// The grid must be the one the spacing and extents make, as Create makes it, and within
	// Create's limit of cells per axis.
	const bool spacingAgrees = IsPositiveFinite(spacing) && IsPositiveFinite(inverseSpacing) &&
		std::fabs(spacing * inverseSpacing - 1.0f) <= 1.0e-5f;
	const bool gridAgrees = IsPositiveFinite(extentX) && IsPositiveFinite(extentY) && cellsX != 0 && cellsY != 0 &&
		cellsX == CellCount(extentX, inverseSpacing) && cellsY == CellCount(extentY, inverseSpacing) &&
		vertexColumns == cellsX + 1 && vertexRows == cellsY + 1;
	return spacingAgrees && gridAgrees && std::isfinite(originX) && std::isfinite(originY) && std::isfinite(waterHeight) &&
		std::isfinite(scale);
}

bool L_Lake::ReadVertexBlock(L_File& file)
{
	const uint64_t count = uint64_t(vertexColumns) * vertexRows;
	std::unique_ptr<uint8_t[]> raw = ReadSectionBlock(file, count * VertexRecordSize);
	if (raw == nullptr)
		return false;
	vertices = new L_LakeVertex[count];
	for (uint64_t n = 0; n < count; ++n)
	{
		L_LakeVertex& v = vertices[n];
		const uint8_t* record = raw.get() + n * VertexRecordSize;
		std::memcpy(&v.heightOffset, record, 4);
		std::memcpy(&v.color, record + 4, 4);
		std::memcpy(&v.specular, record + 8, 4);
		std::memcpy(&v.flags, record + 12, 4);
		std::memcpy(&v.extra, record + 16, 4);
	}
	return true;
}

bool L_Lake::ReadLayers(L_File& file)
{
	uint32_t storedPerTile = 0;
	if (!Get(file, layerCount) || !Get(file, storedPerTile) || layerCount > MaxLayers)
	{
		layerCount = 0;
		return false;
	}
	// The per-tile count is the layers' own: patches size their texture lists by it.
	layers = layerCount != 0 ? new L_LakeLayer[layerCount] : nullptr;
	perTileLayerCount = 0;
	for (uint32_t n = 0; n < layerCount; ++n)
	{
		if (!layers[n].Read(file, this, cellsX, cellsY))
			return false;
		perTileLayerCount += layers[n].IsPerTile() ? 1 : 0;
	}
	return true;
}

bool L_Lake::ReadSurfaceSizes(L_File& file)
{
	uint32_t storedBlockColumns = 0, storedBlockRows = 0, P = 0, rowsP = 0, side = 0, rowsSide = 0, perPatch = 0;
	uint32_t storedFvf = 0, storedVertexCapacity = 0, storedIndexCapacity = 0;
	if (!Get(file, storedBlockColumns) || !Get(file, storedBlockRows) || !Get(file, P) || !Get(file, rowsP) || !Get(file, side) ||
		!Get(file, rowsSide) || !Get(file, perPatch) || !Get(file, storedFvf) || !Get(file, storedVertexCapacity) ||
		!Get(file, storedIndexCapacity))
		return false;
	if (P == 0 || P > MaxCellsPerAxis || rowsP != P || side != P + 1 || rowsSide != side || perPatch != side * side ||
		storedBlockColumns == 0 || storedBlockRows == 0)
		return false;
	// Sizes as Create keeps them: patches within 16-bit indices and inside one tile of every
	// per-tile layer, blocks a power-of-two count of patches. The format code and the buffer
	// capacities are the surface mesh's, made again from the layers.
	patchCells = FitPatchCells(P);
	for (uint32_t n = 0; n < layerCount; ++n)
		if (layers[n].IsPerTile() && layers[n].tileColumns % patchCells != 0)
			return false;
	patchVertices = patchCells + 1;
	verticesPerPatch = patchVertices * patchVertices;
	blockColumns = blockRows = ChooseBlockSide(storedBlockColumns, storedBlockRows, patchCells);
	return true;
}
