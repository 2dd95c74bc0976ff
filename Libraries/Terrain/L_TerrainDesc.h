// The description a terrain is built from: extents and spacing, origin, the texture layers
// and coordinate sets, the tile-table and patch sizes and the tile set. Filled by the document,
// read only by L_Terrain::Create. 3.4028235e38 and -1 mean "not set".
#pragma once

#include "L_String.h"
#include "L_Vector.h"

#include <cstdint>
#include <vector>

struct L_TerrainLayerEntry
{
	uint32_t cellWidth = 0;
	uint32_t cellHeight = 0;
	uint8_t kind = 0; // 0: a base layer
};

struct L_TerrainCoordinateSetEntry
{
	uint32_t components = 0; // 1..4
	uint32_t repeatWidth = 0;
	uint32_t repeatHeight = 0;
	uint8_t offsets = 0;
};

class L_TerrainDesc
{
public:
	L_TerrainDesc() { Clear(); }

	void Clear();

	// Entry arrays: n zeroed entries, then filled one by one.
	void SetLayerCount(uint32_t count);
	void SetLayerSize(uint32_t index, uint32_t cellWidth, uint32_t cellHeight);
	void SetLayerParameter(uint32_t index, uint8_t kind);
	void SetCoordinateSetCount(uint32_t count);
	void SetCoordinateSetSize(uint32_t index, uint32_t repeatWidth, uint32_t repeatHeight);
	void SetCoordinateSetParameter(uint32_t index, uint32_t components);
	void SetCoordinateSetOffsets(uint32_t index, bool offsets);

	// The document's new flat terrain of the given extents.
	void SetDefaultLayout(float width, float height);

	float spacing, width, height;
	L_Vector origin;
	bool paletted;
	std::vector<L_TerrainLayerEntry> layers;
	std::vector<L_TerrainCoordinateSetEntry> coordinateSets;
	int32_t tileTableCellWidth, tileTableCellHeight; // also the value grid's cells
	int32_t patchWidth, patchHeight;
	L_String tileSetName;
	int32_t tileSetNumber;
};
