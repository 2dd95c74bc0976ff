// Writers of terrain content for tests, benchmarks, fuzz seeds and the sample content: the
// terrain-set file (".ter", versions 1 to 4) and a terrain builder that shapes a height field
// (flat, tilted, ridge, bowl, seeded noise) with holes, shadow levels and water words, and
// builds an L_Terrain from it.
#pragma once

#include "L_TerrainDesc.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class L_File;
class L_Terrain;

namespace TerrainWriters
{
// One texture of a set: its name, its letter (the tile type), and from version 2 on a second
// name and a first value (the ground type), from version 3 a second value.
struct TerrainSetTexture
{
	std::string name;
	uint8_t letter = 'A';
	std::string secondName;
	uint32_t firstValue = 0;
	uint32_t secondValue = 0;
};

struct TerrainSet
{
	uint32_t number = 0; // version 4
	std::string title; // version 4
	std::vector<TerrainSetTexture> textures;
	std::vector<std::string> kinds; // "Primary", "Binary_AB", "Ternary_ABC"
};

// The set in the given version (1 to 4); strings in the engine's narrow serial form.
std::vector<uint8_t> WriteTerrainSet(const TerrainSet& set, uint32_t version);
// A small set of three textures (A, B, C) with the primary and one binary kind.
TerrainSet SampleTerrainSet();

enum class TerrainShape
{
	Flat,
	Tilted, // rising along x
	Ridge, // a ridge along y through the middle
	Bowl, // lowest in the middle
	Noise, // seeded smooth noise
};

// A hollow sunk into the shape around a vertex, down to depth below its water level at the
// middle, and filled as the editor's water fill leaves a lake: the vertices under the level
// that connect to the middle are members, their dry neighbours shore.
struct TerrainPond
{
	uint32_t column = 0, row = 0;
	float radius = 2.0f; // in cells
	float depth = 1.0f;
	uint16_t lakeId = 0;
	float waterLevel = 0.0f;
};

struct TerrainBuild
{
	uint32_t columns = 64; // cells across (W), 1 to 1024
	uint32_t rows = 64; // cells down (H), 1 to 1024
	float spacing = 1.0f;
	TerrainShape shape = TerrainShape::Flat;
	float base = 0.0f;
	float amplitude = 10.0f;
	uint32_t seed = 1;
	uint32_t holeOneIn = 0; // about one cell in this many is a hole; 0 none
	bool shadows = false; // shadow levels from the slope
	uint16_t lakeId = 0; // vertices under waterLevel join this lake; 0 none
	float waterLevel = 0.0f;
	uint8_t waterTranslucency = 0; // bits 8-15 of the water words outside the lake (the editor's New: 127)
	std::vector<TerrainPond> ponds;
	std::string tileSetName; // the terrain set the section names; empty keeps the default
	int32_t tileSetNumber = 0;
	// The section's patches, 0 keeping the layout's, and whether its 4-cell layers are base
	// layers (without a base layer a tile is a whole patch).
	uint32_t patchWidth = 0, patchHeight = 0;
	bool baseLayers = true;
	// The tile corners' letters (by vertex column and row) and each tile's texture (by its key:
	// UL, UR, LL, LR from the high byte down; -1 for none). Without them the corners are
	// striped 'A', 'B', 'C' every 8 cells and the tiles take textures 0 to 2.
	std::function<uint8_t(uint32_t column, uint32_t row)> cornerLetter;
	std::function<int32_t(uint32_t key)> tileTexture;
	// A last step on the finished terrain before it is saved (a level's baked shadows).
	std::function<void(L_Terrain& terrain)> finish;
};

// Per vertex, row by row: (W + 1) x (H + 1) entries.
struct TerrainField
{
	uint32_t columns = 0, rows = 0;
	float spacing = 1.0f;
	std::vector<float> heights;
	std::vector<uint32_t> diffuse, shade, water;
};

// False for sizes outside 1..1024 or a spacing that is not positive.
bool BuildTerrainField(const TerrainBuild& build, TerrainField& field);
// The editor's default layout (three layers, two coordinate sets, 4-cell tiles, 32-cell
// patches, shrunk to fit smaller grids) for the field's extents.
L_TerrainDesc TerrainDescFor(const TerrainField& field);
// Creates the terrain from the description, stores the field's vertices and rebuilds planes,
// normals and bounds.
bool ApplyTerrainField(const TerrainField& field, const L_TerrainDesc& desc, L_Terrain& terrain);

// The terrain section of a world file (the newest version, through L_Terrain::Save) of the
// build in the editor's layout (with the build's patches and base layers), with a few painted layer cells and tile types. Needs a started
// rasterizer (the terrain's materials).
bool WriteTerrainSection(L_File& file, const TerrainBuild& build);
// The sample worlds' terrains: 0 a flat 32 x 32 ground, 1 64 x 64 noise hills with holes,
// shadows and a lake, 2 a 16 x 16 bowl of spacing 4.
constexpr uint32_t SampleTerrainCount = 3;
bool WriteSampleTerrainSection(L_File& file, uint32_t sample);
}
