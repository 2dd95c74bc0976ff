// The terrain shadow bake on a 256 x 256 cell noise terrain (257^2 vertices, one ray each):
// ComputeShadowMask with the machine's threads against one thread, and the softening of the
// mask's shadowed vertices at smoothing 0 and 4.
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "L_Terrain.h"
#include "TerrainShadows.h"
#include "TerrainWriters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace
{
constexpr uint32_t Side = 256;

L_Terrain& TheTerrain()
{
	static L_Terrain* terrain = []
	{
		EngineStartup();
		// A headless rasterizer: the terrain's materials and draw buffers need one.
		static int window = 0;
		L_DisplaySettings settings;
		settings.displayMode = 1;
		if (!L_Rasterizer::Init(settings, &window))
			std::abort();
		TerrainWriters::TerrainBuild build;
		build.columns = build.rows = Side;
		build.shape = TerrainWriters::TerrainShape::Noise;
		build.amplitude = 40.0f;
		build.seed = 7;
		TerrainWriters::TerrainField field;
		L_Terrain* made = new L_Terrain;
		if (!TerrainWriters::BuildTerrainField(build, field) ||
			!TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), *made))
			std::abort();
		return made;
	}();
	return *terrain;
}

// A low morning sun: long shadows.
L_Vector LowSun()
{
	L_Vector direction(0.7f, -0.6f, 0.25f);
	direction.Normalize();
	return direction;
}

void BM_ShadowRays(benchmark::State& state)
{
	const L_Terrain& terrain = TheTerrain();
	const uint32_t threads = state.range(0) == 0 ? std::max(1u, std::thread::hardware_concurrency()) : uint32_t(state.range(0));
	size_t shadowed = 0;
	for (auto _ : state)
	{
		const ShadowMask mask = ComputeShadowMask(terrain, LowSun(), threads);
		shadowed = 0;
		for (uint8_t bit : mask.shadowed)
			shadowed += bit;
		benchmark::DoNotOptimize(shadowed);
	}
	state.counters["threads"] = double(threads);
	state.counters["shadowed"] = double(shadowed);
	state.SetItemsProcessed(state.iterations() * int64_t(terrain.GetVertexCount()));
}
BENCHMARK(BM_ShadowRays)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShadowSoftening(benchmark::State& state)
{
	const L_Terrain& terrain = TheTerrain();
	static const ShadowMask mask = ComputeShadowMask(terrain, LowSun(), 0);
	const uint32_t smoothing = uint32_t(state.range(0));
	for (auto _ : state)
	{
		float total = 0.0f;
		for (uint32_t r = 0; r < mask.rows; ++r)
			for (uint32_t c = 0; c < mask.columns; ++c)
				total += ShadowLevelAt(mask, c, r, smoothing);
		benchmark::DoNotOptimize(total);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(mask.shadowed.size()));
}
BENCHMARK(BM_ShadowSoftening)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);
}
