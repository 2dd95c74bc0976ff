// The terrain section of the world file: L_Terrain::Save (version 104) and L_Terrain::Load
// (versions 100 to 104). No data-file header; the vertices go in one compressed block, the
// layers, coordinate sets and tables in their own versioned records, each material slot's
// stages and then its material as a "MATL" file. The reader checks every value a later step
// relies on, and every count against the bytes left, before it allocates.
#include "L_BitArray.h"
#include "L_File.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "L_Rasterizer.h"
#include "L_Terrain.h"
#include "L_TerrainBlockIo.h"
#include "L_TerrainGridIndex.h"
#include "L_TerrainReadError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
constexpr uint32_t VertexRecordSize = 20;
constexpr const char* SectionVersionError = "Invalid version in L_Terrain::Load()";
// The smallest records of a layer (sizes, kind and flag) and of a coordinate set.
constexpr uint64_t SmallestLayerRecord = 14;
constexpr uint64_t SmallestSetRecord = 21;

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
}

// Save

bool L_Terrain::Save(L_File& file)
{
	if (m_vertices.empty())
		return false;
	if (!Put(file, SectionVersion) || !Put(file, m_extent.spacing) || !Put(file, m_extent.width) || !Put(file, m_extent.height) ||
		!Put(file, m_origin.x) || !Put(file, m_origin.y) || !Put(file, m_origin.z) || !Put(file, m_origin.w) || !m_tileSetName.Write(file) || !Put(file, m_tileSetNumber) || !Put(file, m_shadowColor.value))
		return false;

	const uint32_t count = uint32_t(m_vertices.size());
	const uint32_t bytes = count * VertexRecordSize;
	std::unique_ptr<uint8_t[]> raw(new uint8_t[bytes]);
	for (uint32_t n = 0; n < count; ++n)
	{
		const L_TerrainVertex& v = m_vertices[n];
		uint8_t* record = raw.get() + size_t(n) * VertexRecordSize;
		std::memcpy(record, &v.height, 4);
		std::memcpy(record + 4, &v.diffuse.value, 4);
		std::memcpy(record + 8, &v.specular.value, 4);
		std::memcpy(record + 12, &v.shade, 4);
		std::memcpy(record + 16, &v.water, 4);
	}
	if (!WriteSectionBlock(file, raw.get(), bytes))
		return false;

	const uint8_t paletted = m_paletted ? 1 : 0;
	if (!Put(file, paletted) || !Put(file, m_layerCount) || !Put(file, m_baseLayerCount))
		return false;
	if (m_paletted && !m_palette.WriteToFile(file))
		return false;
	for (uint32_t n = 0; n < m_layerCount; ++n)
		if (!(m_paletted ? m_layers[n].WritePaletted(file) : m_layers[n].WriteDirect(file)))
			return false;
	if (!Put(file, m_coordinateSetCount))
		return false;
	for (uint32_t n = 0; n < m_coordinateSetCount; ++n)
		if (!m_coordinateSets[n].WriteToFile(file))
			return false;
	if (!m_tileTable.WriteToFile(file) || !m_valueGrid.WriteToFile(file))
		return false;
	if (!Put(file, m_patchWidth) || !Put(file, m_patchHeight) || !Put(file, m_tileSize) || !Put(file, m_tileSize) ||
		!Put(file, m_materialCount))
		return false;
	for (uint32_t slot = 0; slot < m_materialCount; ++slot)
	{
		const L_TerrainMaterialSlot& material = m_materialSlots[slot];
		if (!Put(file, material.stageCount))
			return false;
		for (uint32_t stage = 0; stage < material.stageCount; ++stage)
			if (!Put(file, material.stageLayer[stage]) || !Put(file, material.stageSet[stage]))
				return false;
		// The stage textures are the tiles', set again before every draw: the file keeps none,
		// and the live material keeps the ones it has.
		const L_Material* look = L_MaterialManager::GetMaterial(material.material);
		if (look == nullptr)
			return false;
		L_Material stored = *look;
		for (L_MaterialSampler& sampler : stored.samplers)
			sampler.texture = nullptr;
		if (!stored.WriteToFile(file))
			return false;
	}
	return true;
}

// Load

bool L_Terrain::Load(L_File& file)
{
	// Kill keeps the vertices' storage: a grid of about the same size then lands in memory
	// that is already mapped, not in fresh pages.
	Kill();
	ClearTerrainReadError();
	bool loaded = false;
	uint32_t version = 0;
	if (file.IsOpen())
	{
		m_patchedMode = (L_Rasterizer::GetCaps().DevCaps2 & D3DDEVCAPS2_STREAMOFFSET) != 0;
		if (Get(file, version))
			loaded = version >= 100 && version <= SectionVersion ? LoadSection(file, version) : RefuseTerrainRecord(SectionVersionError);
	}
	// A section that fails leaves no half-built terrain, and no storage, behind.
	if (!loaded)
		Kill();
	return loaded;
}

bool L_Terrain::LoadSection(L_File& file, uint32_t version)
{
	float spacing = 0.0f, width = 0.0f, height = 0.0f;
	if (!Get(file, spacing) || !Get(file, width) || !Get(file, height) || !Get(file, m_origin.x) || !Get(file, m_origin.y) ||
		!Get(file, m_origin.z) || !Get(file, m_origin.w))
		return false;
	// The grid Create would make of these values, within its limits.
	if (!IsPositiveFinite(spacing) || !IsPositiveFinite(width) || !IsPositiveFinite(height) || !std::isfinite(m_origin.x) ||
		!std::isfinite(m_origin.y) || !std::isfinite(m_origin.z) || !std::isfinite(m_origin.w))
		return false;
	m_extent.spacing = spacing;
	m_extent.inverseSpacing = 1.0f / spacing;
	m_extent.width = width;
	m_extent.height = height;
	m_extent.columns = TerrainGridIndex(m_extent.inverseSpacing * width);
	m_extent.rows = TerrainGridIndex(m_extent.inverseSpacing * height);
	if (m_extent.columns == 0 || m_extent.rows == 0 || m_extent.columns > MaxCellsPerSide || m_extent.rows > MaxCellsPerSide)
		return false;

	if (!m_tileSetName.Read(file) || !Get(file, m_tileSetNumber))
		return false;
	LoadTextureSet();
	if (version >= 102 && !Get(file, m_shadowColor.value))
		return false;
	if (!ReadVertexBlock(file))
		return false;
	if (!(version >= 103 ? ReadLayersAndSets(file, version) : ReadLegacyLayers(file, version)))
		return false;

	BuildShadeTable();
	if (!m_tileTable.ReadFromFile(file, m_extent) || !m_valueGrid.ReadFromFile(file, m_extent))
		return false;
	uint32_t tileWidth = 0, tileHeight = 0;
	if (!Get(file, m_patchWidth) || !Get(file, m_patchHeight) || !Get(file, tileWidth) || !Get(file, tileHeight))
		return false;
	// The tile size is the layers', not the stored one.
	ComputeTileGeometry();
	if (!CheckSizes() || !ReadSlots(file, version))
		return false;

	// The tiles read their textures as they are made, from the slots and layers read above.
	BuildPatches();
	m_heightsGathered = false;
	return CreateRenderData();
}

bool L_Terrain::ReadVertexBlock(L_File& file)
{
	const uint64_t count = uint64_t(m_extent.columns + 1) * (m_extent.rows + 1);
	// Each vertex is made in place and given its record while its line is in the cache, and
	// each row's planes and normals follow as soon as the row above it is in: a default fill
	// of the whole grid first, or the geometry in passes of its own, would go through memory
	// far larger than the caches again each time. The records come straight from the unpacking
	// window, so no buffer of the whole block is written and read back either.
	if (m_vertices.capacity() / 2 > count)
	{
		std::vector<L_TerrainVertex>().swap(m_vertices); // far more than this grid needs
		std::vector<float>().swap(m_loadHeights);
	}
	m_vertices.clear();
	m_vertices.reserve(size_t(count));
	m_loadHeights.resize(size_t(count));
	m_heightsGathered = true;
	float* height = m_loadHeights.data();
	const uint32_t perRow = m_extent.columns + 1;
	uint32_t column = 0, row = 0;
	// Each vertex is copied whole from one made once and given its record: a vertex made in
	// place is zeroed first (a string store per vertex, far slower than the copy).
	L_TerrainVertex vertex{};
	auto add = [&](const uint8_t* record)
	{
		std::memcpy(&vertex.height, record, 4);
		*height++ = vertex.height;
		std::memcpy(&vertex.diffuse.value, record + 4, 4);
		std::memcpy(&vertex.specular.value, record + 8, 4);
		std::memcpy(&vertex.shade, record + 12, 4);
		std::memcpy(&vertex.water, record + 16, 4);
		m_vertices.push_back(vertex);
		if (++column == perRow)
		{
			column = 0;
			if (row++ > 0)
				BuildRowGeometry(row - 2);
		}
	};
	// The pieces end anywhere: a record cut by a piece's end is completed from the next.
	uint8_t carried[VertexRecordSize];
	uint32_t carriedBytes = 0;
	auto take = [&](const uint8_t* data, uint32_t bytes)
	{
		if (carriedBytes != 0)
		{
			const uint32_t part = std::min(VertexRecordSize - carriedBytes, bytes);
			std::memcpy(carried + carriedBytes, data, part);
			carriedBytes += part;
			data += part;
			bytes -= part;
			if (carriedBytes < VertexRecordSize)
				return;
			add(carried);
			carriedBytes = 0;
		}
		for (; bytes >= VertexRecordSize; data += VertexRecordSize, bytes -= VertexRecordSize)
			add(data);
		std::memcpy(carried, data, bytes);
		carriedBytes = bytes;
	};
	if (!ReadSectionBlockInPieces(file, count * VertexRecordSize, take))
		return false;
	BuildRowGeometry(m_extent.rows);
	return true;
}

bool L_Terrain::ReadLayersAndSets(L_File& file, uint32_t version)
{
	uint8_t paletted = 0;
	uint32_t layerCount = 0, storedBaseCount = 0;
	if ((version >= 104 && !Get(file, paletted)) || !Get(file, layerCount) || !Get(file, storedBaseCount))
		return false;
	if (layerCount == 0 || !TerrainFileHolds(file, layerCount, SmallestLayerRecord))
		return false;
	m_paletted = paletted != 0;
	if (m_paletted)
	{
		m_palette.Clear();
		if (!m_palette.ReadFromFile(file, this))
			return false;
	}
	m_layerCount = layerCount;
	m_layers.reset(new L_TerrainTextureLayer[m_layerCount]);
	// The base-layer count is the layers' own, whatever was stored.
	for (uint32_t n = 0; n < m_layerCount; ++n)
	{
		if (!(m_paletted ? m_layers[n].ReadPaletted(file, m_extent, &m_palette) : m_layers[n].ReadDirect(file, m_extent)))
			return false;
		m_baseLayerCount += m_layers[n].GetKind() == 0 ? 1 : 0;
	}
	uint32_t setCount = 0;
	if (!Get(file, setCount) || setCount == 0 || setCount > MaxCoordinateSets || !TerrainFileHolds(file, setCount, SmallestSetRecord))
		return false;
	m_coordinateSetCount = setCount;
	m_coordinateSets.reset(new L_TerrainTextureCoordinateSet[m_coordinateSetCount]);
	for (uint32_t n = 0; n < m_coordinateSetCount; ++n)
		if (!m_coordinateSets[n].ReadFromFile(file, m_extent))
			return false;
	return true;
}

bool L_Terrain::ReadLegacyLayers(L_File& file, uint32_t version)
{
	// Version 101: a block of records nothing reads any more.
	if (version == 101)
	{
		uint32_t count = 0;
		if (!Get(file, count) || !TerrainFileHolds(file, count, 25))
			return false;
		for (uint32_t n = 0; n < count; ++n)
		{
			uint32_t word = 0;
			uint8_t byte = 0;
			L_BitArray bits;
			if (!Get(file, word) || !Get(file, word) || !Get(file, byte) || !bits.ReadFromFile(file) || !Get(file, word) ||
				!Get(file, word) || !Get(file, word))
				return false;
		}
	}

	// The three fixed layers: two of 4-cell tiles around one of 64.
	struct FixedLayer
	{
		uint32_t cells;
		uint8_t kind;
	};
	static const FixedLayer fixed[3] = {{4, 0}, {64, 1}, {4, 0}};
	m_paletted = false;
	m_layerCount = 3;
	m_baseLayerCount = 2;
	m_layers.reset(new L_TerrainTextureLayer[m_layerCount]);
	for (uint32_t n = 0; n < 3; ++n)
		if (!m_layers[n].CreateDirect(m_extent, fixed[n].cells, fixed[n].cells, fixed[n].kind))
			return false;

	uint32_t records = 0, dropped = 0;
	if (!Get(file, records) || !Get(file, dropped) || !TerrainFileHolds(file, records, 18))
		return false;
	for (uint32_t r = 0; r < records; ++r)
	{
		uint32_t recordVersion = 0, components = 0, cellWidth = 0, cellHeight = 0;
		uint8_t byte = 0;
		if (!Get(file, recordVersion) || !Get(file, components) || !Get(file, cellWidth) || !Get(file, cellHeight) ||
			!Get(file, byte) || (recordVersion > 100 && !Get(file, byte)))
			return false;
		if (cellWidth == 0 || cellHeight == 0)
			return false;
		const uint64_t cells = uint64_t(TerrainCellsOver(m_extent.columns, cellWidth)) * TerrainCellsOver(m_extent.rows, cellHeight);
		if (!TerrainFileHolds(file, cells, 4))
			return false;
		// Records 0, 1 and 3 hold layers 0, 1 and 2, in those layers' own cell sizes.
		const int32_t layer = r == 0 ? 0 : r == 1 ? 1
			: r == 3                              ? 2
												  : -1;
		if (layer >= 0 && (cellWidth != fixed[layer].cells || cellHeight != fixed[layer].cells))
			return false;
		const uint32_t columns = TerrainCellsOver(m_extent.columns, cellWidth);
		for (uint64_t cell = 0; cell < cells; ++cell)
		{
			int32_t index = -1;
			if (!Get(file, index))
				return false;
			if (layer >= 0)
				m_layers[layer].SetTexture(uint32_t(cell % columns) * cellWidth, uint32_t(cell / columns) * cellHeight, index);
		}
		uint64_t skipped = 0;
		if (__builtin_mul_overflow(uint64_t(cellWidth + 1ull) * (cellHeight + 1ull), uint64_t(components) * 4, &skipped) ||
			!TerrainFileHolds(file, skipped, 1) || !file.Skip(int64_t(skipped)))
			return false;
	}

	// The two fixed coordinate sets, with their default coordinates.
	m_coordinateSetCount = 2;
	m_coordinateSets.reset(new L_TerrainTextureCoordinateSet[2]);
	if (!m_coordinateSets[0].Create(m_extent, 4, 4, 2, false) || !m_coordinateSets[1].Create(m_extent, 64, 64, 2, false))
		return false;
	RebuildTextureCoordinateSets();
	return true;
}

bool L_Terrain::ReadMaterial(L_File& file, HLMATERIAL handle)
{
	// Read into a fresh material and copied over the new one, which holds no textures.
	L_Material* look = L_MaterialManager::GetMaterial(handle);
	L_Material fresh;
	if (look == nullptr || !fresh.ReadFromFile(file))
		return false;
	*look = fresh;
	return true;
}

bool L_Terrain::ReadSlots(L_File& file, uint32_t version)
{
	if (version <= 102)
	{
		uint32_t dropped = 0;
		if (!Get(file, dropped) || !Get(file, dropped) || !Get(file, dropped))
			return false;
		for (L_TerrainMaterialSlot& slot : m_materialSlots)
			if ((slot.material = L_MaterialManager::CreateMaterial()) == nullptr)
				return false;
		L_TerrainMaterialSlot& first = m_materialSlots[0];
		first.stageCount = 2;
		first.stageLayer[0] = 0;
		first.stageSet[0] = 0;
		first.stageLayer[1] = 1;
		first.stageSet[1] = 1;
		m_materialCount = 1;
		return ReadMaterial(file, first.material);
	}
	uint32_t count = 0;
	if (!Get(file, count) || count == 0 || count > TerrainMaterialSlotCount)
		return false;
	for (uint32_t n = 0; n < TerrainMaterialSlotCount; ++n)
		if ((m_materialSlots[n].material = L_MaterialManager::CreateMaterial()) == nullptr)
			return false;
	m_materialCount = count;
	for (uint32_t n = 0; n < count; ++n)
	{
		L_TerrainMaterialSlot& slot = m_materialSlots[n];
		uint32_t stages = 0;
		if (!Get(file, stages) || stages > L_TerrainMaterialSlot::MaxStages)
			return false;
		slot.stageCount = stages;
		for (uint32_t stage = 0; stage < stages; ++stage)
		{
			int32_t layer = 0, set = 0;
			if (!Get(file, layer) || !Get(file, set) || layer < -1 || layer >= int32_t(m_layerCount) || set < -1 ||
				set >= int32_t(m_coordinateSetCount))
				return false;
			slot.stageLayer[stage] = layer;
			slot.stageSet[stage] = set;
		}
		if (!ReadMaterial(file, slot.material))
			return false;
	}
	return true;
}
