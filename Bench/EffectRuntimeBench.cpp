// The effect runtime's hot paths: a cache hit (acquire and release of a loaded definition) next
// to indexing a plain array, and a system update of 1,024 running instances, whose time is
// also given as how many fit in one 60 Hz frame.
#include "CountingArchive.h"
#include "EffectCaches.h"
#include "EffectPoolSizes.h"
#include "EffectPools.h"
#include "FxGen.h"
#include "L_EffectInstance.h"
#include "L_EffectSystem.h"
#include "L_Startup.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr uint32_t Entries = 64;

// Pools built and a table of 64 looping one-second definitions, for the life of a benchmark.
class EffectRuntime
{
public:
	EffectRuntime()
	{
		EngineStartup();
		InitEffectPools();
		std::vector<uint8_t> bytes;
		std::string error;
		ok = fxgen::CompileJson(R"({ "format": "EFTD", "duration": 1000, "looping": 1 })", bytes, error);
		for (uint32_t i = 0; i < Entries; ++i)
			m_archive.Add(bytes);
		SetEffectDefinitionTable(Entries, &m_archive);
	}
	~EffectRuntime()
	{
		FreeEffectPools();
		FreeEffectDefinitionTable();
	}

	bool ok = false;

private:
	CountingArchive m_archive;
};

void AcquireReleaseCachedDefinition(benchmark::State& state)
{
	EffectRuntime runtime;
	// Each definition held once, so the loop only hits the cache.
	std::vector<L_PointerListNode*> held;
	for (uint32_t i = 0; i < Entries; ++i)
		held.push_back(AcquireEffectDefinition(i));
	if (!runtime.ok || held.back() == nullptr)
		state.SkipWithError("the definitions do not load");
	uint32_t index = 0;
	for (auto _ : state)
	{
		L_PointerListNode* node = AcquireEffectDefinition(index);
		benchmark::DoNotOptimize(node);
		ReleaseEffectDefinitionNode(node);
		index = (index + 1) % Entries;
	}
	for (L_PointerListNode* node : held)
		ReleaseEffectDefinitionNode(node);
}
BENCHMARK(AcquireReleaseCachedDefinition);

void PlainArrayLookup(benchmark::State& state)
{
	std::vector<L_PointerListNode*> table(Entries);
	std::vector<uint32_t> references(Entries);
	uint32_t index = 0;
	for (auto _ : state)
	{
		L_PointerListNode* node = table[index];
		benchmark::DoNotOptimize(node);
		++references[index];
		--references[index];
		benchmark::ClobberMemory();
		index = (index + 1) % Entries;
	}
}
BENCHMARK(PlainArrayLookup);

void SystemUpdateOf1024Instances(benchmark::State& state)
{
	EffectRuntime runtime;
	L_EffectSystem system;
	std::vector<L_PointerListNode*> definitions, handles;
	for (uint32_t i = 0; i < EffectPoolSizes::instances; ++i)
	{
		definitions.push_back(AcquireEffectDefinition(i % Entries));
		handles.push_back(system.CreateInstance(definitions.back(), true));
		if (handles.back() == nullptr)
		{
			state.SkipWithError("no instance");
			return;
		}
		L_EffectInstance& instance = *static_cast<L_EffectInstance*>(handles.back()->value);
		instance.position = L_Vector(float(i % 32), float(i / 32), 0.0f);
		instance.Start(i);
	}
	uint32_t now = 2000;
	for (auto _ : state)
	{
		system.Update(now);
		now += 16;
	}
	if (system.GetRunningCount() != EffectPoolSizes::instances)
		state.SkipWithError("instances stopped running");
	// How many such updates fit in one 16.7 ms frame (CPU time).
	state.counters["updates_per_frame"] = benchmark::Counter(double(state.iterations()) * 0.0167, benchmark::Counter::kIsRate);
	for (L_PointerListNode* handle : handles)
		system.DestroyInstance(handle);
	for (L_PointerListNode* node : definitions)
		ReleaseEffectDefinitionNode(node);
}
BENCHMARK(SystemUpdateOf1024Instances);
}
