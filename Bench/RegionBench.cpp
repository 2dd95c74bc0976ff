// World::BuildRegions of one layer on 512 x 512 maps (open ground cut at MaxRegionSize 16;
// round hills painted impassable over 20 and 40 % of the map; single blocked cells scattered
// until the regions number in the tens of thousands, below the id limit), raced against one
// histogram sweep of the same grid: the least one rectangle search costs, so the ratio is the
// build's cost in sweeps (a build that rescanned every column for each rectangle would cost
// about one sweep per region). On 64 x 64 the builder's cut raced against a brute-force search
// that scores every free rectangle for each one it takes. The builder alone on the two layers of
// the world benchmarks' noise hills, kept from the last build and fresh.
#include "Interleaved.h"
#include "RegionBuilder.h"
#include "WorldBenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
float Dry(float, float)
{
	return 0.0f;
}

enum class Pattern
{
	Open,
	Hills,
	Scattered
};

// A flat map of side x side cells whose layer 0 has regions; the pattern is painted into its
// allow mask.
struct RegionWorld
{
	RegionWorld(uint32_t side, int32_t maxRegionSize) : side(side)
	{
		TerrainWriters::TerrainBuild build;
		build.columns = build.rows = side;
		build.shape = TerrainWriters::TerrainShape::Flat;
		WorldBenchEngine::GiveTerrain(world, build);
		PathingCategoryRecord rows[2];
		rows[0].RowName = "Ground";
		rows[0].MaxSlope = 45.0f;
		rows[0].Present = true;
		rows[0].HasRegions = true;
		rows[0].MaxRegionSize = maxRegionSize;
		world.CreatePassabilityLayers(rows, 2);
	}

	void Paint(Pattern pattern, uint32_t percent)
	{
		L_BitArray& allow = *world.GetLayerAllowMask(0);
		std::mt19937 random(121);
		const uint32_t cells = side * side, target = cells / 100 * percent;
		uint32_t blocked = 0;
		const auto block = [&](int32_t x, int32_t y)
		{
			if (x >= 0 && y >= 0 && x < int32_t(side) && y < int32_t(side) && allow.Test(uint32_t(x) + uint32_t(y) * side))
			{
				allow.Reset(uint32_t(x) + uint32_t(y) * side);
				++blocked;
			}
		};
		while (pattern == Pattern::Hills && blocked < target)
		{
			const int32_t cx = int32_t(random() % side), cy = int32_t(random() % side), r = 2 + int32_t(random() % 10);
			for (int32_t y = -r; y <= r; ++y)
				for (int32_t x = -r; x <= r; ++x)
					if (x * x + y * y <= r * r)
						block(cx + x, cy + y);
		}
		while (pattern == Pattern::Scattered && blocked < target)
			block(int32_t(random() % side), int32_t(random() % side));
		world.ComputePassability(Dry, 0);
	}

	WorldBenchEngine engine;
	uint32_t side;
	World world;
};

void BuildRegionsOf512(benchmark::State& state)
{
	const Pattern pattern = Pattern(state.range(0));
	RegionWorld bench(512, pattern == Pattern::Open ? 16 : -1);
	bench.Paint(pattern, uint32_t(state.range(1)));
	World& world = bench.world;
	RegionBuilder sweep;
	sweep.Begin(world.GetTerrain(), *world.GetPassabilityGrid(0), *world.GetRoadblockMask(), -1);
	RegionRectangle rectangle;
	bool built = true;
	BenchInterleaved::Race(
		state, [&]
		{ built = world.BuildRegions(Dry) && built; },
		[&]
		{
			benchmark::DoNotOptimize(sweep.FindLargestRectangle(rectangle, false));
			benchmark::ClobberMemory();
		});
	if (!built)
		state.SkipWithError("the build failed");
	const double regions = double(world.GetPassabilityLayer(0)->RegionGraph->GetRegionCount());
	state.counters["regions"] = regions;
	state.counters["meta_regions"] = double(world.GetPassabilityLayer(0)->RegionGraph->MetaRegions.size());
	state.counters["blocked_percent"] = 100.0 - 100.0 * world.GetPassabilityGrid(0)->GetBits().GetSetCount() / (512.0 * 512.0);
	state.counters["ours_ms"] = state.counters["ours_us"] / 1000.0;
	state.counters["sweep_ms"] = state.counters["peer_us"] / 1000.0;
	state.counters["sweeps_per_region"] = double(state.counters["ratio"]) / regions;
}
BENCHMARK(BuildRegionsOf512)
	->ArgNames({"pattern", "percent"})
	->Args({int(Pattern::Open), 0})
	->Args({int(Pattern::Hills), 20})
	->Args({int(Pattern::Hills), 40})
	->Args({int(Pattern::Scattered), 30})
	->Unit(benchmark::kMillisecond);

// The builder alone over both regioned layers of the world benchmarks' noise hills (slopes up
// to 30 and 45 degrees), one build after the other as a save does them; kept:1 with
// the builder of the last run, kept:0 with a fresh one, as the first save after an open.
void BuilderOnFullWorldLayers(benchmark::State& state)
{
	const bool kept = state.range(0) != 0;
	WorldBenchEngine engine;
	World world;
	WorldBenchEngine::GiveHillsAndLayers(world, 512, 48, true);
	world.ComputePassability(Dry, 0);
	std::unique_ptr<RegionBuilder> builder = std::make_unique<RegionBuilder>();
	RegionBuilder sweep;
	sweep.Begin(world.GetTerrain(), *world.GetPassabilityGrid(0), *world.GetRoadblockMask(), -1);
	RegionRectangle rectangle;
	bool built = true;
	size_t regions = 0, metaRegions = 0;
	BenchInterleaved::Race(
		state, [&]
		{
			if (!kept)
				builder = std::make_unique<RegionBuilder>();
			regions = metaRegions = 0;
			for (uint32_t layer = 0; layer < 2; ++layer)
			{
				const PassabilityLayer& passability = *world.GetPassabilityLayer(layer);
				built = builder->Build(world.GetTerrain(), *passability.Grid, *world.GetRoadblockMask(), passability.MaxRegionSize) && built;
				regions += builder->GetRegions().size();
				metaRegions += builder->GetMetaRegions().size();
			} },
		[&]
		{
			benchmark::DoNotOptimize(sweep.FindLargestRectangle(rectangle, false));
			benchmark::ClobberMemory();
		});
	if (!built)
		state.SkipWithError("a build failed");
	state.counters["regions"] = double(regions);
	state.counters["meta_regions"] = double(metaRegions);
	state.counters["ours_ms"] = state.counters["ours_us"] / 1000.0;
}
BENCHMARK(BuilderOnFullWorldLayers)->ArgNames({"kept"})->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Cuts the free cells by scoring every free rectangle for each one taken; ties go to the first
// found, as the builder's search keeps them.
uint32_t BruteForceCut(const PassabilityGrid& grid, std::vector<uint8_t>& taken)
{
	const uint32_t w = grid.GetWidth(), h = grid.GetHeight();
	taken.assign(size_t(w) * h, 0);
	uint32_t count = 0;
	for (;;)
	{
		uint32_t best = 0, bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
		for (uint32_t y0 = 0; y0 < h; ++y0)
			for (uint32_t x0 = 0; x0 < w; ++x0)
			{
				uint32_t widest = w - x0;
				for (uint32_t y1 = y0; y1 < h && widest > 0; ++y1)
				{
					uint32_t run = 0;
					while (run < widest && grid.IsPassable(x0 + run, y1) && taken[x0 + run + size_t(y1) * w] == 0)
						++run;
					widest = run;
					for (uint32_t a = 1; a <= widest; ++a)
					{
						const uint32_t score = RegionBuilder::Score(a, y1 - y0 + 1);
						if (score > best)
						{
							best = score;
							bx0 = x0;
							by0 = y0;
							bx1 = x0 + a - 1;
							by1 = y1;
						}
					}
				}
			}
		if (best == 0)
			return count;
		for (uint32_t y = by0; y <= by1; ++y)
			for (uint32_t x = bx0; x <= bx1; ++x)
				taken[x + size_t(y) * w] = 1;
		++count;
	}
}

void CutOf64AgainstBruteForce(benchmark::State& state)
{
	RegionWorld bench(64, -1);
	bench.Paint(Pattern::Hills, 30);
	World& world = bench.world;
	RegionBuilder builder;
	std::vector<uint8_t> taken;
	uint32_t bruteRegions = 0;
	BenchInterleaved::Race(
		state, [&]
		{
			builder.Begin(world.GetTerrain(), *world.GetPassabilityGrid(0), *world.GetRoadblockMask(), -1);
			builder.CutRectangles(); },
		[&]
		{ bruteRegions = BruteForceCut(*world.GetPassabilityGrid(0), taken); });
	state.counters["regions"] = double(builder.GetRegions().size());
	state.counters["brute_force_regions"] = double(bruteRegions);
}
BENCHMARK(CutOf64AgainstBruteForce)->Unit(benchmark::kMillisecond);
}
