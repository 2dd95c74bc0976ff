/*
 * Builds the starting inputs of a fuzz target as named byte strings, a kind byte followed by one
 * record. Records arrive by three routes: a writer run into a memory file through Record, words
 * laid down by hand for older layer versions, and a saved rich section converted to older
 * versions. The sub-records are written over the grid of FuzzExtent, so changing that grid changes
 * their contents. Section seeds are added only while a rasterizer is ready, so the list is shorter
 * without one.
 */
#include "TerrainFuzzSeeds.h"

#include "L_File.h"
#include "L_Rasterizer.h"
#include "L_TerrainTextureCoordinateSet.h"
#include "L_TerrainTextureLayer.h"
#include "L_TerrainTexturePalette.h"
#include "L_TerrainTileTable.h"
#include "L_Terrain.h"
#include "L_TerrainValueGrid.h"
#include "OlderTerrainSections.h"
#include "TerrainWriters.h"

namespace TerrainWriters
{
L_TerrainExtent FuzzExtent()
{
	L_TerrainExtent extent;
	// The fields depend on each other: width is columns times spacing (16 * 1), and the inverse
	// spacing is 1 / spacing.
	extent.spacing = extent.inverseSpacing = 1.0f;
	extent.width = extent.height = 16.0f;
	extent.columns = extent.rows = 16;
	return extent;
}

namespace
{
// The record a writer puts into a memory file, behind the kind byte.
template <typename Write>
FuzzSeed Record(const char* name, TerrainFuzzRecord kind, Write write)
{
	FuzzSeed seed{name, {uint8_t(kind)}};
	L_File file;
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	// The chain stops at the first step that fails, leaving a seed of the kind byte alone. The
	// bytes are copied before file goes out of scope, so the seed does not rely on its block.
	if (file.CreateMemory() && write(file) && file.GetMemoryBlock(data, size))
		seed.bytes.insert(seed.bytes.end(), data, data + size);
	return seed;
}

// Sections of 16 x 16 cells in 4-cell tiles whose patches are not the editor's: not square,
// of one tile, without a base layer (a tile a patch), and with tiles taller than the patches.
struct ShapeSeed
{
	const char* name;
	TerrainBuild build;
};

TerrainBuild ShapedBuild(uint32_t patchWidth, uint32_t patchHeight, bool baseLayers)
{
	TerrainBuild build;
	build.columns = build.rows = 16;
	build.patchWidth = patchWidth;
	build.patchHeight = patchHeight;
	build.baseLayers = baseLayers;
	return build;
}

// Over 16 x 16 cells a 16 x 4 patch gives one patch across and four down, a 4 x 4 patch four each
// way.
const ShapeSeed ShapeSeeds[] = {
	{"section-patches-16x4", ShapedBuild(16, 4, true)},
	{"section-patches-4x4", ShapedBuild(4, 4, true)},
	{"section-no-base-layer", ShapedBuild(8, 8, false)},
	{"section-tiles-past-patches", ShapedBuild(8, 4, false)},
};

void Word(std::vector<uint8_t>& out, uint32_t value)
{
	// Low byte first: version 101 (0x65) becomes 65 00 00 00.
	for (int i = 0; i < 4; ++i)
		out.push_back(uint8_t(value >> (8 * i)));
}
}

std::vector<FuzzSeed> TerrainFuzzSeeds()
{
	std::vector<FuzzSeed> seeds;
	for (uint32_t version = 1; version <= 4; ++version)
	{
		FuzzSeed seed{"set-v" + std::to_string(version), {uint8_t(FuzzTerrainSet)}};
		const std::vector<uint8_t> set = WriteTerrainSet(SampleTerrainSet(), version);
		seed.bytes.insert(seed.bytes.end(), set.begin(), set.end());
		seeds.push_back(seed);
	}
	const L_TerrainExtent extent = FuzzExtent();
	L_TerrainTexturePalette palette;
	// Slots 0 to 7 hold 0, 3, 6 and so on up to 21.
	for (uint32_t slot = 0; slot < 8; ++slot)
		palette.SetIndex(slot, int32_t(slot * 3));
	seeds.push_back(Record("palette", FuzzPalette, [&](L_File& file)
		{ return palette.WriteToFile(file); }));

	L_TerrainTextureLayer layer;
	layer.CreateDirect(extent, 4, 4, 0);
	seeds.push_back(Record("direct-layer-102", FuzzDirectLayer, [&](L_File& file)
		{ return layer.WriteDirect(file); }));
	// Versions 100 and 101: the component count first, no flag in 100, then the old block.
	for (uint32_t version : {100u, 101u})
	{
		FuzzSeed seed{"direct-layer-" + std::to_string(version), {uint8_t(FuzzDirectLayer)}};
		Word(seed.bytes, version);
		Word(seed.bytes, 1);
		Word(seed.bytes, 8);
		Word(seed.bytes, 8);
		seed.bytes.push_back(0);
		if (version == 101)
			seed.bytes.push_back(1);
		// Four entries, matching 16 / 8 = 2 cells each way; the first is all ones, which reads as
		// -1 when signed.
		for (uint32_t cell = 0; cell < 4; ++cell)
			Word(seed.bytes, cell == 0 ? 0xFFFFFFFFu : cell);
		for (uint32_t value = 0; value < 9 * 9; ++value)
			Word(seed.bytes, 0);
		seeds.push_back(seed);
	}

	L_TerrainTextureLayer paletted;
	// The layer is given the palette's address; palette is declared earlier and so outlives it.
	paletted.CreatePaletted(extent, &palette, 8, 8, 1);
	seeds.push_back(Record("paletted-layer", FuzzPalettedLayer, [&](L_File& file)
		{ return paletted.WritePaletted(file); }));

	L_TerrainTextureCoordinateSet set;
	set.Create(extent, 4, 4, 2, true);
	set.SetDefaults();
	seeds.push_back(Record("coordinate-set", FuzzCoordinateSet, [&](L_File& file)
		{ return set.WriteToFile(file); }));

	L_TerrainTileTable table;
	table.Create(extent, 4, 4);
	table.SetTileType(4, 4, 'B');
	seeds.push_back(Record("tile-table", FuzzTileTable, [&](L_File& file)
		{ return table.WriteToFile(file); }));

	L_TerrainValueGrid grid;
	grid.Create(extent, 4, 4);
	seeds.push_back(Record("value-grid", FuzzValueGrid, [&](L_File& file)
		{ return grid.WriteToFile(file); }));

	// The temporary name lives until the end of the whole expression, by which time Record has
	// copied it into the seed's string.
	if (L_Rasterizer::IsReady())
		for (uint32_t sample = 0; sample < SampleTerrainCount; ++sample)
			if (sample != 1) // the hills are large for a seed
				seeds.push_back(Record(("section-" + std::to_string(sample)).c_str(), FuzzTerrainSection, [&](L_File& file)
					{ return WriteSampleTerrainSection(file, sample); }));
	if (L_Rasterizer::IsReady())
		for (const ShapeSeed& shape : ShapeSeeds)
			seeds.push_back(Record(shape.name, FuzzTerrainSection, [&](L_File& file)
				{ return WriteTerrainSection(file, shape.build); }));
	// Versions 100 to 102, which no writer makes, from the rich terrain's newest section.
	L_Terrain rich;
	L_File file;
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	// The order matters: the terrain is built before it is saved, and the memory block is asked
	// for only after the save succeeded.
	if (L_Rasterizer::IsReady() && BuildRichTerrain(rich, false) && file.CreateMemory() && rich.Save(file) && file.GetMemoryBlock(data, size))
	{
		// One copy of the newest bytes serves as the source for the three older versions.
		const std::vector<uint8_t> section(data, data + size);
		for (uint32_t version = 100; version <= 102; ++version)
		{
			FuzzSeed seed{"section-v" + std::to_string(version), {uint8_t(FuzzTerrainSection)}};
			const std::vector<uint8_t> older = OlderTerrainSection(rich, section, version);
			seed.bytes.insert(seed.bytes.end(), older.begin(), older.end());
			seeds.push_back(seed);
		}
	}
	return seeds;
}
}
