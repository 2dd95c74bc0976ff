// World::Save and World::Load of a full 512 x 512 world (noise hills with two regioned layers,
// two lakes with bodies, 1,800 placed objects, 250 effects and 250 decals) on the disk, each
// raced in one run against the least the same work can cost there:
//   load_vs_read    World::Load of the file against one read of the whole file into memory
//                   (the page cache is warm: one turn of each runs first);
//   save_vs_floor   World::Save against a safe save of the same bytes plus the implode of the
//                   terrain's vertex block, which the format packs.
// Both sides go through the file system, so neither hides behind fresh pages of a memory file.
// Also reports the terrain body's share of the file and of each direction's time.
#include "FullWorldBench.h"
#include "Interleaved.h"
#include "L_CompressedBlock.h"
#include "L_SafeSave.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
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
	const std::vector<uint8_t> vertices = VertexRecords(*full.world.GetTerrain());
	std::unique_ptr<uint8_t[]> packed(new uint8_t[vertices.size()]);
	const BenchFile ours("TovaraWorldFileBenchSave.wor"), peer("TovaraWorldFileBenchFloor.wor");
	// One turn of each before the race, so that neither side's first turn pays for fresh pages.
	full.world.Save(ours.program);
	SaveBytesSafely(peer.program, bytes.data(), bytes.size());
	BenchInterleaved::Race(
		state, "save_vs_floor", [&]
		{
			if (!full.world.Save(ours.program))
				state.SkipWithError(full.world.GetFileError().c_str()); },
		[&]
		{
			L_BlockHeader header;
			benchmark::DoNotOptimize(CompressBlock(uint32_t(vertices.size()), packed.get(), uint32_t(vertices.size()), vertices.data(), &header));
			if (!SaveBytesSafely(peer.program, bytes.data(), bytes.size()))
				state.SkipWithError("the floor's safe save failed");
		});
	ShareCounters(state, full, bytes.size(), true);
}

void LoadFullWorld(benchmark::State& state)
{
	FullWorld full;
	const std::vector<uint8_t> bytes = full.SaveBytes();
	const BenchFile file("TovaraWorldFileBenchLoad.wor");
	std::ofstream(file.system, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
	// One turn of each first: the page cache holds the file for both from here on. The peer
	// reads into the same block every turn: on this machine fresh pages cost more than the
	// read (the load's own allocations are mostly served warm by the allocator), and a block
	// fresh on some turns and warm on others made the figure swing by a factor of five.
	std::vector<uint8_t> copy(bytes.size());
	full.world.Load(file.program);
	RawRead(file.system, copy);
	BenchInterleaved::Race(
		state, "load_vs_read", [&]
		{
			if (!full.world.Load(file.program))
				state.SkipWithError(full.world.GetFileError().c_str()); },
		[&]
		{
			if (!RawRead(file.system, copy))
				state.SkipWithError("the file could not be read");
		});
	ShareCounters(state, full, bytes.size(), false);
}
}

BENCHMARK(SaveFullWorld)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(LoadFullWorld)->Unit(benchmark::kMillisecond)->Iterations(10);
