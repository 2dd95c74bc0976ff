// A terrain of the terrain writer's build, made once by a benchmark program over a headless
// rasterizer (the terrain's materials and draw buffers need one). The process ends when either
// cannot be made: a benchmark over no terrain would time nothing.
#pragma once

#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "L_Terrain.h"
#include "TerrainWriters.h"

#include <cstdlib>

inline L_Terrain* MakeBenchTerrain(const TerrainWriters::TerrainBuild& build)
{
	// Once for every terrain the program makes.
	static const bool started = []
	{
		EngineStartup();
		static int window = 0;
		L_DisplaySettings settings;
		settings.displayMode = 1;
		return L_Rasterizer::Init(settings, &window);
	}();
	if (!started)
		std::abort();
	TerrainWriters::TerrainField field;
	L_Terrain* made = new L_Terrain;
	if (!TerrainWriters::BuildTerrainField(build, field) ||
		!TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), *made))
		std::abort();
	return made;
}

// A square noise terrain of side cells.
inline TerrainWriters::TerrainBuild NoiseTerrainBuild(uint32_t side, float amplitude, uint32_t seed)
{
	TerrainWriters::TerrainBuild build;
	build.columns = build.rows = side;
	build.shape = TerrainWriters::TerrainShape::Noise;
	build.amplitude = amplitude;
	build.seed = seed;
	return build;
}
