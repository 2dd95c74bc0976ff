// Every tile's stage textures and completeness, patch by patch and tile by tile: what tests hold
// against a full refill of the tiles.
#pragma once

#include "L_Terrain.h"
#include "L_TerrainPatch.h"
#include "L_TerrainTile.h"

#include <cstdint>
#include <vector>

inline std::vector<uintptr_t> TerrainTileTextures(L_Terrain& terrain)
{
	std::vector<uintptr_t> all;
	L_TerrainQuadtree& tree = terrain.GetQuadtree();
	for (uint32_t p = 0; p < tree.GetPatchCount(); ++p)
	{
		L_TerrainPatch& patch = *tree.GetPatchByIndex(p);
		for (uint32_t t = 0; t < patch.GetTileCount(); ++t)
		{
			const L_TerrainTile& tile = patch.GetTile(t);
			all.push_back(tile.GetSlotCount());
			for (uint32_t slot = 0; slot < tile.GetSlotCount(); ++slot)
			{
				all.push_back(tile.GetStageCount(slot));
				all.push_back(tile.IsComplete(slot));
				for (uint32_t stage = 0; stage < tile.GetStageCount(slot); ++stage)
					all.push_back(uintptr_t(tile.GetTexture(slot, stage)));
			}
		}
	}
	return all;
}
