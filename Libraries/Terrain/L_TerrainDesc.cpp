/*
 * Fills in the plain values a terrain is built from; nothing here checks or builds them. Each
 * setter writes straight into the entry arrays, so a count has to be set before the entries it
 * makes room for. An index past the count is ignored without a report.
 */
#include "L_TerrainDesc.h"

// The largest finite float: a positive-and-finite test accepts it, so only comparing with it tells
// an unset extent.
constexpr float TerrainValueNotSet = 3.4028235e38f;

void L_TerrainDesc::Clear()
{
	spacing = width = height = TerrainValueNotSet;
	origin = L_Vector(0.0f, 0.0f, 0.0f, 1.0f);
	paletted = false;
	layers.clear();
	coordinateSets.clear();
	tileTableCellWidth = tileTableCellHeight = -1;
	patchWidth = patchHeight = -1;
	tileSetName.Clear();
	tileSetNumber = -1;
}

void L_TerrainDesc::SetLayerCount(uint32_t count)
{
	// Replaces every entry, even when the count is unchanged, so earlier sizes and kinds are lost.
	layers.assign(count, L_TerrainLayerEntry{});
}

void L_TerrainDesc::SetLayerSize(uint32_t index, uint32_t cellWidth, uint32_t cellHeight)
{
	if (index < layers.size())
	{
		layers[index].cellWidth = cellWidth;
		layers[index].cellHeight = cellHeight;
	}
}

void L_TerrainDesc::SetLayerParameter(uint32_t index, uint8_t kind)
{
	if (index < layers.size())
		layers[index].kind = kind;
}

void L_TerrainDesc::SetCoordinateSetCount(uint32_t count)
{
	coordinateSets.assign(count, L_TerrainCoordinateSetEntry{});
}

void L_TerrainDesc::SetCoordinateSetSize(uint32_t index, uint32_t repeatWidth, uint32_t repeatHeight)
{
	if (index < coordinateSets.size())
	{
		coordinateSets[index].repeatWidth = repeatWidth;
		coordinateSets[index].repeatHeight = repeatHeight;
	}
}

void L_TerrainDesc::SetCoordinateSetParameter(uint32_t index, uint32_t components)
{
	if (index < coordinateSets.size())
		coordinateSets[index].components = components;
}

void L_TerrainDesc::SetCoordinateSetOffsets(uint32_t index, bool offsets)
{
	if (index < coordinateSets.size())
		coordinateSets[index].offsets = offsets ? 1 : 0;
}

void L_TerrainDesc::SetDefaultLayout(float worldWidth, float worldHeight)
{
	// Must come first: it empties both arrays and leaves the origin at zero and the tile set
	// unset.
	Clear();
	spacing = 1.0f;
	width = worldWidth;
	height = worldHeight;
	SetLayerCount(3);
	const uint32_t layerCells[3] = {4, 64, 4};
	const uint8_t layerKinds[3] = {0, 1, 0};
	for (uint32_t i = 0; i < 3; ++i)
	{
		SetLayerSize(i, layerCells[i], layerCells[i]);
		SetLayerParameter(i, layerKinds[i]);
	}
	SetCoordinateSetCount(2);
	// Set 0 repeats every 4 cells like layers 0 and 2, set 1 every 64 like layer 1.
	const uint32_t repeats[2] = {4, 64};
	for (uint32_t i = 0; i < 2; ++i)
	{
		SetCoordinateSetSize(i, repeats[i], repeats[i]);
		SetCoordinateSetParameter(i, 2);
	}
	tileTableCellWidth = tileTableCellHeight = 4;
	patchWidth = patchHeight = 32;
}
