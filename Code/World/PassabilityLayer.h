// One passability layer: the settings of a movement category, the painted masks, the computed
// grid and, for categories that ask for them, the pathfinding regions. The layer owns its masks,
// grid and regions.
#pragma once

#include "L_BitArray.h"
#include "L_String.h"
#include "PassabilityGrid.h"
#include "RegionSource.h"
#include "Regions.h"

#include <cstdint>
#include <memory>

class PassabilityLayer
{
public:
	// Frees the masks, the grid and the regions.
	void FreeContents();

	uint8_t Enabled = 0; // 1 when the category row exists
	float MaxSlope = 0.0f; // degrees
	float MaxWaterDepth = 0.0f; // world units
	L_String Name; // the category row's own name
	uint32_t CategoryIndex = 0xFFFFFFFFu; // row of "PathingCategories"; all bits set for none
	std::unique_ptr<L_BitArray> AllowMask; // set = judged by the rules; clear = painted impassable
	std::unique_ptr<L_BitArray> ForceOpenMask; // set = passable whatever the rules say
	std::unique_ptr<Regions> RegionGraph; // only while HasRegions
	std::unique_ptr<PassabilityGrid> Grid;
	uint8_t HasRegions = 0;
	int32_t MaxRegionSize = -1; // longest side of a region in cells; -1 no limit
	RegionSource RegionsBuiltFrom; // what RegionGraph was cut from, while it is the build's
};

// The layer record inside a world file's passability section. Files before this version store
// no force-open mask.
constexpr uint32_t PassabilityForceOpenVersion = 116;

// Writes the record, with the force-open flag and mask when withForceOpen. Fails on a failed
// write and for a layer that asks for regions without holding them.
bool WritePassabilityLayerRecord(L_File& file, const PassabilityLayer& layer, bool withForceOpen);
