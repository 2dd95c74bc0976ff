// Effect definitions and key tracks: reading 1,000 definitions from memory against memcpy of the
// same bytes (the bandwidth limit), and the track's cursor look-up against a linear search.
#include "FxGen.h"
#include "L_EffectDefinition.h"
#include "L_EffectKeyTrack.h"
#include "L_File.h"
#include "L_Random.h"
#include "L_Startup.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int Definitions = 1000;

// A typical effect: an emitter with a path, two sprites with motion keys and textured keys,
// a trail and a light; about 3 KB.
std::vector<uint8_t> SampleEffect()
{
	EngineStartup();
	std::string sprite = R"({ "name": "Spark", "loop": 1,
	  "motion": { "groundMode": 2, "keys": [ { "time": 0.0, "gravityFactor": 1.0 }, { "time": 0.5 }, { "time": 1.0 } ] },
	  "keys": [ { "time": 0.0, "uv": { "frameCount": 4, "columns": 2, "frameTime": 50 } },
	            { "time": 0.5, "uv": { "frameCount": 4, "columns": 2 } }, { "time": 1.0, "uv": {} } ] })";
	const std::string description = R"({ "format": "EFTD", "duration": 2000,
	  "sprites": [ )" +
		sprite + ", " + sprite + R"( ],
	  "trails": [ { "keys": [ { "time": 0.0 }, { "time": 1.0 } ] } ],
	  "lights": [ { "keys": [ { "time": 0.0 }, { "time": 1.0 } ] } ],
	  "emitters": [ { "childKind": 2, "keys": [ { "children": [ 0, 1 ] }, { "time": 0.5 } ],
	                  "path": [ { "time": 0.0 }, { "time": 0.5 }, { "time": 1.0 } ] } ] })";
	std::vector<uint8_t> bytes;
	std::string error;
	if (!fxgen::CompileJson(description, bytes, error))
		bytes.clear();
	return bytes;
}

void ReadDefinitions(benchmark::State& state)
{
	const std::vector<uint8_t> bytes = SampleEffect();
	std::vector<L_EffectDefinition> definitions(Definitions);
	for (auto _ : state)
	{
		for (L_EffectDefinition& definition : definitions)
		{
			L_File file;
			file.OpenMemory(bytes.data(), bytes.size(), false);
			if (!definition.Read(file))
				state.SkipWithError("the sample effect does not read");
		}
		state.PauseTiming();
		for (L_EffectDefinition& definition : definitions)
			definition.Reset();
		state.ResumeTiming();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * Definitions * int64_t(bytes.size()));
}
BENCHMARK(ReadDefinitions)->Unit(benchmark::kMillisecond);

// The peer: the same bytes, only copied.
void CopyDefinitionBytes(benchmark::State& state)
{
	const std::vector<uint8_t> bytes = SampleEffect();
	std::vector<uint8_t> copies(bytes.size() * Definitions);
	for (auto _ : state)
	{
		for (int i = 0; i < Definitions; ++i)
			std::memcpy(copies.data() + size_t(i) * bytes.size(), bytes.data(), bytes.size());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * Definitions * int64_t(bytes.size()));
}
BENCHMARK(CopyDefinitionBytes)->Unit(benchmark::kMillisecond);

constexpr int Lookups = 4096;

struct Key
{
	float time;
};

std::vector<Key> MakeKeys(int64_t count)
{
	std::vector<Key> keys(static_cast<size_t>(count));
	for (size_t i = 0; i < keys.size(); ++i)
		keys[i].time = float(i) / float(count);
	return keys;
}

// Times moving forward a little each frame (a particle's age), or drawn at random.
std::vector<float> MakeTimes(bool random)
{
	std::vector<float> times(Lookups);
	L_Random generator;
	for (int i = 0; i < Lookups; ++i)
		times[size_t(i)] = random ? generator.RangeFloat(0.0f, 1.0f) : float(i) / float(Lookups);
	return times;
}

void TrackLookup(benchmark::State& state)
{
	const std::vector<Key> keys = MakeKeys(state.range(0));
	L_EffectKeyTrack track;
	track.Prepare(uint32_t(keys.size()));
	for (const Key& key : keys)
		track.Insert(&key, key.time);
	const std::vector<float> times = MakeTimes(state.range(1) != 0);
	for (auto _ : state)
		for (float time : times)
			benchmark::DoNotOptimize(track.FindKey(time));
	state.SetItemsProcessed(int64_t(state.iterations()) * Lookups);
}
BENCHMARK(TrackLookup)->ArgNames({"keys", "random"})->ArgsProduct({{4, 32, 256}, {0, 1}});

// The peer: the last key not after the time, searched from the first key every time.
void LinearLookup(benchmark::State& state)
{
	const std::vector<Key> keys = MakeKeys(state.range(0));
	const std::vector<float> times = MakeTimes(state.range(1) != 0);
	for (auto _ : state)
		for (float time : times)
		{
			const Key* found = nullptr;
			for (const Key& key : keys)
			{
				if (key.time > time)
					break;
				found = &key;
			}
			benchmark::DoNotOptimize(found);
		}
	state.SetItemsProcessed(int64_t(state.iterations()) * Lookups);
}
BENCHMARK(LinearLookup)->ArgNames({"keys", "random"})->ArgsProduct({{4, 32, 256}, {0, 1}});
}
