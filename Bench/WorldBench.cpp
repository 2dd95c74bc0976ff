// World::ComputePassability of two layers on a 512 x 512 map of noise hills with a lake in
// the low ground, raced against the least such a pass can cost: read each cell's two plane
// normals, compare, write its bit, once per layer. Reports ns per cell of each and their ratio.
#include "Interleaved.h"
#include "L_Terrain.h"
#include "WorldBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{
constexpr uint32_t Side = 512;

float LakeDepth(float x, float y)
{
	return 0.25f + 0.001f * (x + y);
}

struct BenchWorld
{
	BenchWorld()
	{
		WorldBenchEngine::GiveHillsAndLayers(world, Side, 46, false);
		bits.assign(Side * Side / 32, 0);
	}

	WorldBenchEngine engine;
	World world;
	std::vector<uint32_t> bits;
};

void ComputePassabilityOfTwoLayers(benchmark::State& state)
{
	BenchWorld bench;
	const L_Terrain& terrain = *bench.world.GetTerrain();
	const float limits[2] = {0.866f, 0.707f}; // cos 30, cos 45
	BenchInterleaved::Race(
		state, [&]
		{ bench.world.ComputePassability(LakeDepth, 0); },
		[&]
		{
			for (float limit : limits)
				for (uint32_t y = 0; y < Side; ++y)
					for (uint32_t x = 0; x < Side; ++x)
					{
						L_Vector first, second;
						terrain.GetCellPlane1(x, y, first);
						terrain.GetCellPlane2(x, y, second);
						const uint32_t cell = x + y * Side;
						const uint32_t bit = 1u << (cell & 31);
						if (first.z >= limit && second.z >= limit)
							bench.bits[cell >> 5] |= bit;
						else
							bench.bits[cell >> 5] &= ~bit;
					}
			benchmark::ClobberMemory();
		});
	const double cells = double(Side) * Side * 2;
	state.counters["ours_ns_per_cell"] = state.counters["ours_us"] * 1000.0 / cells;
	state.counters["peer_ns_per_cell"] = state.counters["peer_us"] * 1000.0 / cells;
	state.counters["passable_layer0"] = double(bench.world.GetPassabilityGrid(0)->GetBits().GetSetCount());
	state.counters["passable_layer1"] = double(bench.world.GetPassabilityGrid(1)->GetBits().GetSetCount());
}
BENCHMARK(ComputePassabilityOfTwoLayers)->Unit(benchmark::kMillisecond);
}
