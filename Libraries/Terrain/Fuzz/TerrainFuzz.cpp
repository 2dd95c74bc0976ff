// Reads arbitrary bytes with the terrain's record readers: the first byte names the reader
// (the terrain-set file through an archive, or one of the sub-records over a 16 x 16 grid),
// the rest is the record; whole terrain sections are read with a headless rasterizer. Nothing may read or write outside its buffers, no count may make a
// large allocation, and a damaged record only fails.
#include "L_File.h"
#include "L_Frustum.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "L_String.h"
#include "L_Terrain.h"
#include "L_TerrainManager.h"
#include "MessagePresenter.h"
#include "TerrainFuzzSeeds.h"

#include <cstdlib>
#include <cstring>

namespace
{
// An archive of one entry: the fuzz input's record.
class OneEntryArchive final : public L_ArchiveStreamSource
{
public:
	void Set(const uint8_t* data, size_t size)
	{
		m_data = data;
		m_size = size;
	}
	L_ArchiveStreamHandle OpenEntryByName(const L_String&) override { return OpenEntryByIndex(0); }
	L_ArchiveStreamHandle OpenEntryByIndex(uint32_t entry) override { return entry == 0 ? new uint64_t(0) : nullptr; }
	bool GetEntryName(uint32_t entry, L_String& path) override
	{
		path.SetNarrow("Terrain\\fuzz.ter");
		return entry == 0;
	}
	bool StreamRead(L_ArchiveStreamHandle stream, void* destination, size_t bytes) override
	{
		uint64_t& position = *static_cast<uint64_t*>(stream);
		if (bytes > m_size - position)
			return false;
		std::memcpy(destination, m_data + position, bytes);
		position += bytes;
		return true;
	}
	bool StreamSeek(L_ArchiveStreamHandle stream, uint64_t position) override
	{
		if (position > m_size)
			return false;
		*static_cast<uint64_t*>(stream) = position;
		return true;
	}
	bool StreamTell(L_ArchiveStreamHandle stream, uint64_t& position) override
	{
		position = *static_cast<uint64_t*>(stream);
		return true;
	}
	bool StreamSize(L_ArchiveStreamHandle, uint64_t& size) override
	{
		size = m_size;
		return true;
	}
	void CloseStream(L_ArchiveStreamHandle stream) override { delete static_cast<uint64_t*>(stream); }

private:
	const uint8_t* m_data = nullptr;
	size_t m_size = 0;
};

void Quiet(const char16_t*, const char16_t*, uint32_t) {}

OneEntryArchive g_archive;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static bool started = false;
	if (!started)
	{
		EngineStartup();
		SetMessagePresenter(Quiet);
		// Terrain sections need materials and buffers: a headless rasterizer.
		L_DisplaySettings settings;
		settings.displayMode = 1;
		static int window = 0;
		if (!L_Rasterizer::Init(settings, &window))
			std::abort();
		L_ArchiveStreamSource* archives[L_TerrainManager::ArchiveCount] = {};
		archives[L_TerrainManager::ArchiveCount - 1] = &g_archive;
		L_TerrainManager::Init(archives);
		started = true;
	}
	if (size < 1)
		return 0;
	using namespace TerrainWriters;
	const L_TerrainExtent extent = FuzzExtent();
	if (data[0] % FuzzRecordKinds == FuzzTerrainSet)
	{
		g_archive.Set(data + 1, size - 1);
		L_Terrain terrain;
		terrain.SetTextureSetName(L_String("fuzz"), 0);
		for (uint32_t type = 0; type < L_Terrain::TileSetTypes; ++type)
			if (const L_TerrainTileSetEntry* entry = terrain.GetTileSetEntry(uint8_t(type)))
				if (entry->tileType != type)
					__builtin_trap();
		return 0;
	}
	// The set archive holds no earlier input: a section naming a set finds it empty.
	g_archive.Set(nullptr, 0);
	L_File file;
	if (!file.OpenMemory(data + 1, size - 1, false))
		return 0;
	L_TerrainTexturePalette palette;
	switch (data[0] % FuzzRecordKinds)
	{
	case FuzzTerrainSection:
	{
		// A section that loads is also culled and drawn once; one that fails leaves nothing.
		static L_Terrain terrain;
		if (!terrain.Load(file))
		{
			if (terrain.IsCreated() || terrain.GetMaterialCount() != 0)
				__builtin_trap();
			break;
		}
		L_Frustum everything;
		terrain.ResetDrawLists(everything);
		terrain.Render();
		terrain.Kill();
		break;
	}
	case FuzzPalette:
		palette.ReadFromFile(file, nullptr);
		break;
	case FuzzDirectLayer:
	{
		L_TerrainTextureLayer layer;
		if (layer.ReadDirect(file, extent))
			layer.GetDirectIndex(16, 16);
		break;
	}
	case FuzzPalettedLayer:
	{
		L_TerrainTextureLayer layer;
		if (layer.ReadPaletted(file, extent, &palette))
			layer.GetPalettedIndex(16, 16);
		break;
	}
	case FuzzCoordinateSet:
	{
		L_TerrainTextureCoordinateSet set;
		if (set.ReadFromFile(file, extent))
			set.GetCoordinate(set.GetEntryCount() - 1, set.GetComponents() - 1);
		break;
	}
	case FuzzTileTable:
	{
		L_TerrainTileTable table;
		if (table.ReadFromFile(file, extent))
			table.GetCornerKey(16, 16);
		break;
	}
	case FuzzValueGrid:
	{
		L_TerrainValueGrid grid;
		grid.ReadFromFile(file, extent);
		break;
	}
	default:
		break;
	}
	return 0;
}
