// Projectiles with tube trails: one L_EffectSystem::Update and Draw of a frame of projectiles
// laying 4-sided tube trails of 200 pieces each, on the recording device. The trail pool's
// 1,024 pieces hold five such trails at once, so five projectiles fly; the figure is the time per
// piece (update, sort, segment geometry and batching), against the 16.7 ms of a 60 Hz frame
// (pieces_per_frame: how many pieces one frame's time would carry).
#include "EffectPoolSizes.h"
#include "EffectBenchSupport.h"
#include "EffectPools.h"
#include "L_EffectDefinition.h"
#include "L_EffectDrawQueue.h"
#include "L_EffectInstance.h"
#include "L_EffectSystem.h"
#include "L_ProjectileParticle.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr uint32_t Projectiles = 5;

// A projectile circling on its thrust, laying a 4-sided tube piece every 10 ms that lives 2 s.
const char* const TubeTrail = R"({ "format": "EFTD", "duration": 100000, "looping": 1,
  "trails": [ { "life": 2000, "keys": [ { "time": 0, "width": 0.2, "color": 4294967295 },
                                        { "time": 1, "width": 0.05, "color": 16777215 } ] } ],
  "projectiles": [ { "version": 1.0, "life": 100000, "flightMode": 1, "trailMode": 0, "keepEmitting": 1,
                     "ribbonSides": 4,
                     "motion": { "keys": [ { "time": 0, "thrust": [2, 0, 0], "spinRate1": 0.5 } ] },
                     "keys": [ { "time": 0, "trails": [0], "trailInterval": 10, "trailSpeed": 0.1, "uv": { "version": 1.0 } } ] } ],
  "emitters": [ { "childKind": 4, "emissionMode": 1, "life": 100000, "maximumChildren": 1,
                  "keys": [ { "children": [0], "interval": 1000000, "speed": 3 } ] } ] })";

RenderSystem* HandOut(void* system)
{
	static_cast<RecordingSystem*>(system)->AddRef();
	return static_cast<RecordingSystem*>(system);
}

uint32_t TrailPieces()
{
	return EffectPoolSizes::trails - GetFreeTrailCount();
}

void UpdateAndDrawTubeTrails(benchmark::State& state)
{
	EngineStartup();
	RecordingSystem* recording = new RecordingSystem;
	SetRenderSystemFactory(&HandOut, recording);
	L_DisplaySettings settings;
	settings.displayMode = 1;
	settings.windowed = true;
	settings.depthFormat = D3DFMT_D24S8;
	int window = 0;
	L_EffectDefinition definition;
	if (!L_Rasterizer::Init(settings, &window) || !LoadEffectDescription(TubeTrail, definition))
	{
		state.SkipWithError("no rasterizer or the definition does not load");
		L_Rasterizer::Kill();
		SetRenderSystemFactory(nullptr, nullptr);
		recording->Release();
		return;
	}
	L_Rasterizer::SetViewMatrix(L_Vector(0.0f, -40.0f, 15.0f), L_Vector(0.0f, 0.0f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f));
	InitEffectPools();
	L_PointerListNode node{nullptr, nullptr, &definition};
	L_EffectSystem system;
	std::vector<L_PointerListNode*> handles;
	for (uint32_t i = 0; i < Projectiles; ++i)
	{
		handles.push_back(system.CreateInstance(&node, false));
		L_EffectInstance& instance = *static_cast<L_EffectInstance*>(handles.back()->value);
		instance.position = L_Vector(float(i) * 4.0f - 8.0f, 0.0f, 2.0f);
		instance.Start(1000 + i * 7);
	}
	// Three seconds of 60 Hz frames first, so every trail holds its 200 pieces.
	uint32_t now = 1000;
	for (; now < 4000; now += 16)
	{
		system.Update(now);
		system.Draw(now);
		recording->Log().Clear();
	}
	uint64_t pieces = 0;
	for (auto _ : state)
	{
		system.Update(now);
		system.Draw(now);
		state.PauseTiming();
		pieces += TrailPieces();
		recording->Log().Clear();
		now += 16;
		state.ResumeTiming();
	}
	state.SetItemsProcessed(int64_t(pieces));
	state.counters["pieces"] = double(pieces) / double(state.iterations());
	// Pieces one 16.7 ms frame of this work would carry (CPU time).
	state.counters["pieces_per_frame"] = benchmark::Counter(double(pieces) * 0.0167, benchmark::Counter::kIsRate);
	for (L_PointerListNode* handle : handles)
		system.DestroyInstance(handle);
	FreeEffectPools();
	L_Rasterizer::Kill();
	SetRenderSystemFactory(nullptr, nullptr);
	recording->Release();
}
} // namespace

BENCHMARK(UpdateAndDrawTubeTrails)->Unit(benchmark::kMicrosecond);
