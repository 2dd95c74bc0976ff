// 10,000 acquires of cached weights by path over a cache of 2,000 entries: the cache's binary
// search over its sorted entries raced against the binary search over a sorted linked list,
// which walks node by node to each middle entry. Both make the key from the path each time.
#include "CacheListWalk.h"
#include "Interleaved.h"
#include "L_Path.h"
#include "L_Random.h"
#include "L_ResourceCache.h"
#include "L_Startup.h"
#include "L_WeightsDefinition.h"
#include "ModelWriters.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t Entries = 2000, Acquires = 10000;

struct CacheInput
{
	L_ResourceCache<L_WeightsDefinition> cache;
	std::vector<L_CacheKey> keys; // the list's, in the cache's key order
	L_PointerList list{256, 64};
	std::vector<L_String> requests; // Acquires paths, drawn from the entries
};

CacheInput& Input()
{
	static CacheInput* input = []
	{
		EngineStartup();
		CacheInput* made = new CacheInput;
		char pattern[] = "/tmp/tovara-cache-bench-XXXXXX";
		const std::string folder = mkdtemp(pattern);
		ModelWriters::WeightsDescription weights;
		weights.pivots = {L_Vector()};
		const ModelWriters::Bytes bytes = ModelWriters::WriteWeights(weights, 1.0f);
		std::vector<L_String> paths;
		L_String base;
		ProgramPath(folder.c_str(), base);
		base.AddTrailingBackslash();
		for (uint32_t i = 0; i < Entries; ++i)
		{
			const std::string name = "unit_" + std::to_string(i * 7919u % 100000u) + ".wt";
			std::ofstream(folder + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
			L_String path = base;
			path.AppendNarrow(name.c_str());
			made->cache.Acquire(path);
			paths.push_back(path);
		}
		made->keys.reserve(Entries);
		for (uint32_t i = 0; i < made->cache.GetCount(); ++i)
		{
			made->keys.push_back(made->cache.GetEntry(i).key);
			made->list.PushBack(&made->keys.back());
		}
		L_Random random;
		for (uint32_t i = 0; i < Acquires; ++i)
			made->requests.push_back(paths[random.NextBelow(Entries)]);
		std::filesystem::remove_all(folder);
		return made;
	}();
	return *input;
}

void BM_CacheAcquireAgainstListWalk(benchmark::State& state)
{
	CacheInput& input = Input();
	if (input.cache.GetCount() != Entries)
	{
		state.SkipWithError("the cache did not load every entry");
		return;
	}
	BenchInterleaved::Race(
		state, [&]
		{
			for (const L_String& path : input.requests)
				benchmark::DoNotOptimize(input.cache.Acquire(path)); },
		[&]
		{
			for (const L_String& path : input.requests)
				benchmark::DoNotOptimize(FindByListWalk(input.list, L_CacheKey::FromPath(path)));
		});
	state.SetItemsProcessed(state.iterations() * Acquires);
}
}

BENCHMARK(BM_CacheAcquireAgainstListWalk)->Unit(benchmark::kMillisecond);
