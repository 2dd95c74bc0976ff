// What a world benchmark needs of the engine: started, with messages kept quiet, the
// rasterizer on the recording device and the terrain manager up; and a world given a terrain
// built from a description. Declare the engine before the world, so that the world (and its
// terrain) goes first.
#pragma once

#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "L_TerrainManager.h"
#include "MessagePresenter.h"
#include "TerrainWriters.h"
#include "World.h"

#include <cstdio>

struct WorldBenchEngine
{
	WorldBenchEngine()
	{
		EngineStartup();
		SetMessagePresenter(Quiet);
		L_DisplaySettings settings;
		settings.displayMode = 1;
		L_Rasterizer::Init(settings, &window);
		L_ArchiveStreamSource* archives[L_TerrainManager::ArchiveCount] = {};
		L_TerrainManager::Init(archives);
	}
	~WorldBenchEngine()
	{
		L_TerrainManager::Kill();
		L_Rasterizer::Kill();
	}
	WorldBenchEngine(const WorldBenchEngine&) = delete;
	WorldBenchEngine& operator=(const WorldBenchEngine&) = delete;

	static void GiveTerrain(World& world, const TerrainWriters::TerrainBuild& build)
	{
		TerrainWriters::TerrainField field;
		HLTERRAIN handle = L_TerrainManager::AllocateTerrain();
		if (!TerrainWriters::BuildTerrainField(build, field) ||
			!TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), *L_TerrainManager::GetTerrain(handle)))
			std::fprintf(stderr, "the benchmark's terrain could not be built\n");
		world.SetTerrainHandle(handle);
	}

	static void Quiet(const char16_t*, const char16_t*, uint32_t) {}

	int window = 0;
};
