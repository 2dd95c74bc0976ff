// A tick's sound update in the editor with the map's 32 placed sounds playing: the instances
// (each one's volume and pan from the editor's listener callback, which walks a path sound's
// segments for its nearest point) and then the emitters. Path sounds of 20 nodes against the
// same sounds on one node; "tick_share" is the update's share of the 10 ms frame tick.
#include "L_SoundDevice.h"
#include "L_SoundEmitterManager.h"
#include "L_SoundInstanceManager.h"
#include "L_SoundVoicePool.h"
#include "L_Startup.h"
#include "ManualPcmSink.h"
#include "MemorySoundArchive.h"
#include "SoundEventCallbacks.h"
#include "SoundFixtures.h"
#include "StreamTimer.h"
#include "TimerClock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace
{
constexpr uint32_t Rate = 44100;
constexpr uint32_t Sounds = 32; // the most a map holds
constexpr uint32_t PathNodes = 20;
constexpr uint32_t TickMs = 10; // the frame timers' period
// The editor's sound system: one group of 30 voices, 64 instances, a 4 MB effect cache.
constexpr uint32_t Voices = 30;
constexpr uint32_t Instances = 64;
constexpr uint32_t CacheBytes = 4194304;

// Every event plays archive member 0, looping, as an ambient placed sound does.
bool ResolveLoopingEvent(int32_t event, L_SoundEventParameters* parameters)
{
	if (event < 0)
		return false;
	parameters->sounds[0] = 0;
	parameters->looping = 1;
	parameters->volumeMinimum = 0.6f;
	parameters->volumeMaximum = 1.0f;
	return true;
}

void TickUpdate(benchmark::State& state, uint32_t nodes)
{
	EngineStartup();
	PcmMixer mixer;
	ManualPcmSink sink(mixer);
	ManualTimerClock clock(1000);
	uint32_t key = 0x241, voices = Voices;
	L_SoundSettings settings;
	settings.mixer = &mixer;
	settings.clock = &clock;
	settings.period = StreamTimer::MaximumPeriod; // no streaming tick of its own: only the update is timed
	settings.resolution = 5;
	settings.groupCount = 1;
	settings.groupKeys = &key;
	settings.groupSizes = &voices;
	MemorySoundArchive archive;
	archive.Add("Stream.wav", WriteWavePcm(MakeTestSignal(Rate / 2, 1, Rate), 1, Rate, 16));
	if (!L_SoundDevice::Init(settings) || !L_SoundVoicePool::Init(settings))
	{
		state.SkipWithError("the sound system did not start");
		return;
	}
	L_SoundInstanceManager::Init(Instances, Sounds, CacheBytes, &ComputeSoundInstanceParameters);
	L_SoundEmitterManager::Init(Sounds, &archive, &ResolveLoopingEvent);

	// Sounds across a 256-unit map, paths running along x; the listener in the middle hears
	// some of them, as a designer's camera does.
	std::vector<std::vector<L_Vector>> paths(Sounds);
	for (uint32_t s = 0; s < Sounds; ++s)
		for (uint32_t n = 0; n < nodes; ++n)
			paths[s].push_back(L_Vector(float(n) * 12.0f + float(s % 4) * 8.0f, float(s) * 8.0f, 0.0f, 1.0f));
	for (uint32_t s = 0; s < Sounds; ++s)
	{
		const uint32_t id = nodes > 1
			? L_SoundEmitterManager::PlayEmitterAtPosition(int32_t(s), 0.8f, 1.0f, nodes, paths[s].data(), 20.0f, 40.0f)
			: L_SoundEmitterManager::PlayEmitterAt(int32_t(s), 0.8f, 1.0f, paths[s][0], 20.0f, 40.0f);
		if (id == 0)
			state.SkipWithError("an emitter did not start");
	}
	L_SoundInstanceManager::SetListenerPosition(L_Vector(120.0f, 128.0f, 30.0f));
	L_SoundInstanceManager::SetListenerOrientation(L_Vector(0.0f, 1.0f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f));

	double total = 0.0;
	int64_t ticks = 0;
	for (auto _ : state)
	{
		sink.Advance(Rate * TickMs / 1000);
		clock.Advance(TickMs);
		const auto start = std::chrono::steady_clock::now();
		L_SoundInstanceManager::Update();
		L_SoundEmitterManager::Update();
		const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		state.SetIterationTime(seconds);
		total += seconds;
		++ticks;
	}
	const double mean = ticks > 0 ? total / double(ticks) : 0.0;
	state.counters["mean_us"] = mean * 1e6;
	state.counters["tick_share"] = mean / (double(TickMs) / 1000.0);

	L_SoundEmitterManager::Kill();
	L_SoundInstanceManager::Kill();
	L_SoundVoicePool::Kill();
	L_SoundDevice::Kill();
}

void UpdatePathSounds(benchmark::State& state)
{
	TickUpdate(state, PathNodes);
}

void UpdateOneNodeSounds(benchmark::State& state)
{
	TickUpdate(state, 1);
}
}

BENCHMARK(UpdatePathSounds)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(UpdateOneNodeSounds)->UseManualTime()->Unit(benchmark::kMicrosecond);
