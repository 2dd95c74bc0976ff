// The input form of the terrain fuzz target and its seeds: the first byte names the reader,
// the rest is the record it reads over a grid of FuzzExtent.
#pragma once

#include "L_TerrainExtent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TerrainWriters
{
enum TerrainFuzzRecord : uint8_t
{
	FuzzTerrainSet = 0, // a ".ter" file read by L_Terrain::LoadTextureSet from an archive
	FuzzPalette,
	FuzzDirectLayer,
	FuzzPalettedLayer,
	FuzzCoordinateSet,
	FuzzTileTable,
	FuzzValueGrid,
	FuzzTerrainSection, // a whole terrain section read by L_Terrain::Load (needs a rasterizer)
	FuzzRecordKinds,
};

// 16 x 16 cells of spacing 1.
L_TerrainExtent FuzzExtent();

struct FuzzSeed
{
	std::string name;
	std::vector<uint8_t> bytes; // the kind byte, then the record
};

// The terrain set in every version and each sub-record as its writer writes it (direct
// layers also in the two older versions); with a started rasterizer also the sample terrain
// sections and the rich terrain's section in versions 100 to 102.
std::vector<FuzzSeed> TerrainFuzzSeeds();
}
