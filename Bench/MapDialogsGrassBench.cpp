// What a grass trackbar of the Environment Settings dialog costs: Environment::ApplyGrassSettings
// over a 512 x 512-cell terrain (the 512 m map) on a quiet recording device, at the densities
// 2, 4 and 8 (8 makes the largest buffers). The dialog applies at most once per 10 ms tick while
// a trackbar is dragged; tick_share is one application over that tick. Timed by the thread's
// own processor time, so a busy machine's waits count for nothing.
#include "Environment.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "L_Terrain.h"
#include "MessagePresenter.h"
#include "TerrainWriters.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{
constexpr double TickSeconds = 0.010;

void Quiet(const char16_t*, const char16_t*, uint32_t) {}

double ThreadSeconds()
{
	timespec now;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void ApplyGrassOn512MetreMap(benchmark::State& state)
{
	EngineStartup();
	SetMessagePresenter(Quiet);
	int window = 0;
	L_DisplaySettings display;
	display.displayMode = 1;
	L_Rasterizer::Init(display, &window);
	{
		L_Terrain terrain;
		TerrainWriters::TerrainBuild build;
		build.columns = build.rows = 512;
		TerrainWriters::TerrainField field;
		if (!TerrainWriters::BuildTerrainField(build, field) ||
			!TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), terrain))
		{
			state.SkipWithError("terrain");
			L_Rasterizer::Kill();
			return;
		}
		GrassSettings settings;
		settings.density = uint32_t(state.range(0));
		double total = 0.0, best = 1e9;
		for (auto _ : state)
		{
			// A dragged springiness: each application takes another value, as the dialog sends.
			settings.springiness = settings.springiness > 1.9f ? 0.5f : settings.springiness + 0.01f;
			const double start = ThreadSeconds();
			benchmark::DoNotOptimize(Environment::ApplyGrassSettings(&terrain, settings, 0));
			const double seconds = ThreadSeconds() - start;
			state.SetIterationTime(seconds);
			total += seconds;
			best = seconds < best ? seconds : best;
		}
		const double mean = state.iterations() != 0 ? total / double(state.iterations()) : 0.0;
		state.counters["apply_us"] = mean * 1e6;
		state.counters["tick_share"] = mean / TickSeconds;
		state.counters["best_tick_share"] = best / TickSeconds;
		Environment::Kill();
		terrain.Kill();
	}
	L_Rasterizer::Kill();
}
BENCHMARK(ApplyGrassOn512MetreMap)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Unit(benchmark::kMicrosecond);
}
