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

	// Noise hills of side x side cells with lake 1 in the low ground, and the layers of the two
	// usual categories: "Ground" (30 degrees, 0.5 deep) and "Hover" (45 degrees, any depth).
	static void GiveHillsAndLayers(World& world, uint32_t side, uint32_t seed, bool regions)
	{
		TerrainWriters::TerrainBuild build;
		build.columns = build.rows = side;
		build.shape = TerrainWriters::TerrainShape::Noise;
		build.amplitude = 12.0f;
		build.seed = seed;
		build.lakeId = 1;
		build.waterLevel = -2.0f;
		GiveTerrain(world, build);
		PathingCategoryRecord rows[2];
		rows[0].RowName = "Ground";
		rows[0].MaxSlope = 30.0f;
		rows[0].MaxWaterDepth = 0.5f;
		rows[1].RowName = "Hover";
		rows[1].MaxSlope = 45.0f;
		rows[1].MaxWaterDepth = 100.0f;
		for (PathingCategoryRecord& row : rows)
		{
			row.Present = true;
			row.HasRegions = regions;
		}
		world.CreatePassabilityLayers(rows, 2);
	}

	static void Quiet(const char16_t*, const char16_t*, uint32_t) {}

	int window = 0;
};
