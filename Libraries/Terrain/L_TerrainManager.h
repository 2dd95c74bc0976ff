// The pool that owns the one terrain of the program, and the archives the terrain reads (the
// seventh is the terrain-set archive).
#pragma once

#include "L_PointerList.h"
#include "L_ResourcePool.h"

class L_ArchiveStreamSource;
class L_Terrain;
class L_TerrainDesc;

using HLTERRAIN = L_PointerListNode*;

class L_TerrainManager
{
public:
	static constexpr uint32_t ArchiveCount = 7;

	static bool Init(L_ArchiveStreamSource* const (&archives)[ArchiveCount]);
	static void Kill();
	static HLTERRAIN CreateTerrain(const L_TerrainDesc& desc); // null when none is free or creation fails
	static HLTERRAIN AllocateTerrain(); // taken without being built
	static bool DeleteTerrain(HLTERRAIN handle);
	static L_Terrain* GetTerrain(HLTERRAIN handle);
	static void ResetAllDrawLists();

	static L_ArchiveStreamSource* GetArchive(uint32_t index);
	static L_ArchiveStreamSource* GetTerrainSetArchive() { return GetArchive(ArchiveCount - 1); }
};
