// One of the terrain's ten material slots: its material and, per texture stage, the layer that
// gives the stage its texture and the coordinate set it reads (-1: none).
#pragma once

#include "L_ResourcePool.h"

#include <cstdint>

struct L_TerrainMaterialSlot
{
	static constexpr uint32_t MaxStages = 16;

	HLMATERIAL material = nullptr;
	uint32_t stageCount = 0;
	int32_t stageLayer[MaxStages];
	int32_t stageSet[MaxStages];

	L_TerrainMaterialSlot() { ResetStages(); }
	void ResetStages()
	{
		stageCount = 0;
		for (uint32_t i = 0; i < MaxStages; ++i)
			stageLayer[i] = stageSet[i] = -1;
	}
};

constexpr uint32_t TerrainMaterialSlotCount = 10;
