// The terrain shadow bake on a 256 x 256 cell noise terrain (257^2 vertices, one ray each):
// ComputeShadowMask with a thread a processor this process may run on against one thread, and
// the softening of the mask's shadowed vertices at smoothing 0 and 4.
#include "L_Terrain.h"
#include "NoiseTerrain.h"
#include "ProcessorCount.h"
#include "TerrainShadowBake.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
constexpr uint32_t Side = 256;

L_Terrain& TheTerrain()
{
	static L_Terrain* terrain = MakeBenchTerrain(NoiseTerrainBuild(Side, 40.0f, 7));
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
	const uint32_t threads = state.range(0) == 0 ? UsableProcessorCount() : uint32_t(state.range(0));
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
