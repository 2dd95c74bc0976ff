// L_Decal::Update over 3,000 decals (a full decal pool) on a 256 x 256 noise terrain with a
// lake: once with nothing changed since the last frame, once with every decal moved each frame
// (each recomputes its cell window and bounds). The time is also given as how many such updates
// fit in one 16.7 ms frame (CPU time).
#include "L_Decal.h"
#include "L_Random.h"
#include "L_Terrain.h"
#include "NoiseTerrain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
constexpr uint32_t Side = 256;
constexpr uint32_t DecalCount = 3000;

const L_Terrain* g_ground = nullptr;

// The editor's lake test reads the terrain's water words the same way.
bool LakeTest(float x, float y)
{
	return (g_ground->GetWaterFlagsAt(x, y) & TerrainWaterUnder) != 0;
}

float Depth(float, float)
{
	return 2.0f;
}

L_Terrain& Ground()
{
	static L_Terrain* terrain = []
	{
		TerrainWriters::TerrainBuild build = NoiseTerrainBuild(Side, 20.0f, 5);
		build.lakeId = 1;
		build.waterLevel = 4.0f;
		L_Terrain* made = MakeBenchTerrain(build);
		g_ground = made;
		L_Decal::SetWaterCallbacks(LakeTest, Depth);
		return made;
	}();
	return *terrain;
}

// Decals of 1 to 8 units, half of them turned, spread over the terrain as the editor lays them
// (all times 0), updated until they have settled.
std::unique_ptr<L_Decal[]> LayDecals()
{
	L_Terrain& terrain = Ground();
	std::unique_ptr<L_Decal[]> decals(new L_Decal[DecalCount]);
	L_Random random;
	random.Seed(3);
	const float extent = float(Side) * terrain.GetSpacing();
	for (uint32_t i = 0; i < DecalCount; ++i)
	{
		L_Decal& decal = decals[i];
		decal.terrain = &terrain;
		decal.alwaysDraw = 0;
		decal.canBeOnWater = uint8_t(i % 2);
		decal.drawnOnWaterSurface = uint8_t(i % 4 == 1);
		decal.SetAlpha(1.0f, 0.0f);
		decal.SetEndWidth(random.RangeFloat(1.0f, 8.0f), 0.0f);
		decal.SetEndHeight(random.RangeFloat(1.0f, 8.0f), 0.0f);
		decal.angle = i % 2 == 0 ? 0.0f : random.RangeFloat(0.0f, 6.0f);
		decal.SetPosition(L_Vector(random.RangeFloat(0.0f, extent), random.RangeFloat(0.0f, extent), 0.0f, 1.0f));
		for (uint32_t now = 0; now < 3; ++now)
			decal.Update(now);
	}
	return decals;
}

void Report(benchmark::State& state)
{
	state.counters["updates_per_frame"] = benchmark::Counter(double(state.iterations()) * 0.0167, benchmark::Counter::kIsRate);
	state.SetItemsProcessed(int64_t(state.iterations()) * DecalCount);
}

void BM_DecalUpdateUnchanged(benchmark::State& state)
{
	std::unique_ptr<L_Decal[]> decals = LayDecals();
	uint32_t now = 100;
	for (auto _ : state)
	{
		for (uint32_t i = 0; i < DecalCount; ++i)
			decals[i].Update(now);
		++now;
	}
	Report(state);
}
BENCHMARK(BM_DecalUpdateUnchanged);

void BM_DecalUpdateEveryDecalMoved(benchmark::State& state)
{
	std::unique_ptr<L_Decal[]> decals = LayDecals();
	uint32_t now = 100;
	float step = 0.25f;
	for (auto _ : state)
	{
		for (uint32_t i = 0; i < DecalCount; ++i)
		{
			L_Decal& decal = decals[i];
			decal.SetPosition(L_Vector(decal.position.x + step, decal.position.y - step, 0.0f, 1.0f));
			decal.Update(now);
		}
		step = -step; // back and forth, so the decals stay on the terrain
		++now;
	}
	Report(state);
}
BENCHMARK(BM_DecalUpdateEveryDecalMoved);
}
