// World::SaveToFile and World::LoadFromFile of a full 512 x 512 world (noise hills with two
// regioned layers, two lakes with bodies, 1,800 placed objects, 250 effects and 250 decals),
// each raced against moving the same bytes through L_File in one transfer: the least a save or
// load can cost. Memory files on both sides, so the disk's flushes do not drown the figures.
// Also reports the terrain body's share of the file and of each direction's time: the terrain
// packs and unpacks its vertex block there.
#include "FullWorldBench.h"
#include "Interleaved.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <vector>

namespace
{
using namespace FullWorldBench;

void ShareCounters(benchmark::State& state, FullWorld& full, size_t fileBytes, bool saving)
{
	double save = 0.0, load = 0.0;
	uint64_t bytes = 0;
	full.TimeTerrainBody(save, load, bytes);
	state.counters["file_kb"] = double(fileBytes) / 1024.0;
	state.counters["terrain_body_kb"] = double(bytes) / 1024.0;
	state.counters["terrain_body_time_share"] = (saving ? save : load) / (state.counters["ours_us"] * 1e-6);
}

void SaveFullWorld(benchmark::State& state)
{
	FullWorld full;
	const std::vector<uint8_t> bytes = full.SaveBytes();
	BenchInterleaved::Race(
		state, [&]
		{
			L_File file;
			file.CreateMemory();
			benchmark::DoNotOptimize(full.world.SaveToFile(file)); },
		[&]
		{
			L_File file;
			file.CreateMemory();
			benchmark::DoNotOptimize(file.Write(bytes.data(), 1, bytes.size()));
		});
	ShareCounters(state, full, bytes.size(), true);
}

void LoadFullWorld(benchmark::State& state)
{
	FullWorld full;
	const std::vector<uint8_t> bytes = full.SaveBytes();
	std::vector<uint8_t> copy(bytes.size());
	BenchInterleaved::Race(
		state, [&]
		{
			L_File file;
			file.OpenMemory(bytes.data(), bytes.size(), false);
			if (!full.world.LoadFromFile(file))
				state.SkipWithError(full.world.GetFileError().c_str()); },
		[&]
		{
			L_File file;
			file.OpenMemory(bytes.data(), bytes.size(), false);
			benchmark::DoNotOptimize(file.Read(copy.data(), 1, copy.size()));
		});
	ShareCounters(state, full, bytes.size(), false);
}
}

BENCHMARK(SaveFullWorld)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(LoadFullWorld)->Unit(benchmark::kMillisecond)->Iterations(10);
