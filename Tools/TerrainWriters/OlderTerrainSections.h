// A terrain with every table given values of its own, and its section as the older versions
// (100 to 103) wrote it: for the section reader's tests and the terrain fuzz target's seeds of
// versions no writer of ours makes.
#pragma once

#include <cstdint>
#include <vector>

class L_Terrain;

namespace TerrainWriters
{
// Builds the rich terrain into terrain: the builder's seeded noise over cells x cells with
// holes, shadows and water, paletted or direct layers, and a value of its own in every table
// (a texture of each layer, a tile, the value grid, an offset, a vertex's specular colour,
// slot 0's two stages and its material's diffuse red). Needs a started rasterizer (the
// materials); false when the terrain cannot be built.
bool BuildRichTerrain(L_Terrain& terrain, bool paletted, uint32_t cells = 32);

// The section of terrain (built in the fixed layout the direct rich terrain has: direct layers
// of 4, 64 and 4 cells, the two 2-component sets) in version 100, 101, 102 or 103, made from
// section, its version-104 save: 103 lacks the paletted byte; 100 to 102 carry the legacy
// layer block instead of fields 10 to 15, three dropped words after the patch sizes and slot
// 0's material alone; 101 and 100 lack the shadow colour; 101 has the legacy block of bit
// arrays after the vertices.
std::vector<uint8_t> OlderTerrainSection(L_Terrain& terrain, const std::vector<uint8_t>& section, uint32_t version);
}
