// The effect particle update rate: one system update of 50 smoke and 20 explosion instances
// (sprites with drag, waves, gravity and bounces on a ground plane, and sub-emitters), as
// particles updated per second and time per frame against the 16.7 ms of a 60 Hz frame.
#include "EffectBenchSupport.h"
#include "EffectPools.h"
#include "L_EffectDefinition.h"
#include "L_EffectElement.h"
#include "L_EffectInstance.h"
#include "L_EffectSystem.h"
#include "L_Startup.h"
#include "PlaneGround.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// Rising, drifting smoke: a continuous emitter of sprites with drag, a wave and a slow spin.
const char* const Smoke = R"({ "format": "EFTD", "duration": 4000, "looping": 1,
  "sprites": [ { "life": 2400, "lifeRange": 200,
                 "motion": { "offsetMode": 2, "randomSpin": 1,
                             "keys": [ { "time": 0, "gravityFactor": -0.05, "drag": 0.8, "spinRate1": 0.2,
                                         "wavePeriod": 1.5, "waveAmplitude": 0.3, "axisFollowsVelocity": 0 },
                                       { "time": 1, "gravityFactor": -0.1, "drag": 1.2, "spinRate1": 0.05,
                                         "wavePeriod": 2.0, "waveAmplitude": 0.6, "axisFollowsVelocity": 0 } ] },
                 "keys": [ { "time": 0, "size": [0.5, 0.5, 1], "sizeRange": [0.2, 0.2, 0], "uv": { "frameCount": 4, "columns": 2, "frameTime": 100, "playMode": 1 } },
                           { "time": 1, "size": [2, 2, 1], "uv": { "frameCount": 4, "columns": 2, "frameTime": 100, "playMode": 1 } } ] } ],
  "emitters": [ { "childKind": 2, "emissionMode": 0, "life": 4000, "maximumChildren": 40,
                  "keys": [ { "children": [0], "interval": 100, "speed": 1.0, "speedRange": 0.5, "coneSpread1": 0.6,
                              "coneSpread2": 0.6, "shape": 2, "radius": 0.5, "spinAxis": [0, 0, 1] } ] } ] })";

// A blast: a burst of debris that falls and bounces on the ground, and sparks that fly out as
// sub-emitters trailing short-lived sprites.
const char* const Explosion = R"({ "format": "EFTD", "duration": 2000, "looping": 1,
  "sprites": [ { "life": 1500, "lifeRange": 300,
                 "motion": { "groundMode": 2, "restitution": 0.4, "maximumBounces": 3,
                             "keys": [ { "gravityFactor": 1.0, "drag": 0.2, "spinRate1": 2.0, "spinRate1Range": 1.0 } ] },
                 "keys": [ { "size": [0.3, 0.3, 1], "uv": {} } ] },
               { "life": 400, "keys": [ { "size": [0.1, 0.1, 1], "uv": {} } ],
                 "motion": { "keys": [ { "gravityFactor": 0.3, "drag": 2.0 } ] } } ],
  "subEmitters": [ { "childKind": 2, "emissionMode": 0, "life": 1000, "maximumChildren": 8,
                     "keys": [ { "children": [1], "interval": 60, "speed": 0.2 } ],
                     "motion": { "groundMode": 1, "keys": [ { "gravityFactor": 0.8, "drag": 0.3 } ] } } ],
  "emitters": [ { "childKind": 2, "emissionMode": 2, "life": 2000, "maximumChildren": 15,
                  "keys": [ { "children": [0], "speed": 6.0, "speedRange": 3.0, "coneSpread1": 2.5, "coneSpread2": 1.2, "shape": 4, "radius": 0.3 } ] },
                { "childKind": 1, "emissionMode": 2, "life": 2000, "maximumChildren": 3,
                  "keys": [ { "children": [0], "speed": 8.0, "coneSpread1": 3.0, "coneSpread2": 0.8 } ] } ] })";

uint32_t LiveParticles(L_EffectSystem& system)
{
	uint32_t count = 0;
	for (L_PointerListNode* node = system.GetRunningList().GetHead(); node != nullptr; node = node->next)
		for (L_PointerListNode* element = static_cast<L_EffectInstance*>(node->value)->GetElements().GetHead(); element != nullptr; element = element->next)
			count += static_cast<L_EffectElement*>(element->value)->GetChildCount();
	return count;
}

void SystemUpdateOfSmokeAndExplosions(benchmark::State& state)
{
	EngineStartup();
	InitEffectPools();
	PlaneGround ground;
	L_EffectDefinition smoke, explosion;
	if (!LoadEffectDescription(Smoke, smoke) || !LoadEffectDescription(Explosion, explosion))
	{
		state.SkipWithError("the definitions do not load");
		FreeEffectPools();
		return;
	}
	L_PointerListNode smokeNode{nullptr, nullptr, &smoke}, explosionNode{nullptr, nullptr, &explosion};
	L_EffectSystem system;
	std::vector<L_PointerListNode*> handles;
	for (uint32_t i = 0; i < 70; ++i)
	{
		handles.push_back(system.CreateInstance(i < 50 ? &smokeNode : &explosionNode, false));
		L_EffectInstance& instance = *static_cast<L_EffectInstance*>(handles.back()->value);
		instance.position = L_Vector(float(i % 10) * 8.0f, float(i / 10) * 8.0f, i < 50 ? 0.0f : 1.0f);
		instance.Start(1000 + i * 37);
	}
	// Three seconds of 60 Hz frames first, so the particle count has settled.
	uint32_t now = 1000;
	for (; now < 4000; now += 16)
	{
		system.Update(now);
		system.GetDrawList().ReleaseAll();
	}
	uint64_t particles = 0;
	for (auto _ : state)
	{
		system.Update(now);
		state.PauseTiming();
		particles += LiveParticles(system);
		system.GetDrawList().ReleaseAll(); // as drawing does
		now += 16;
		state.ResumeTiming();
	}
	state.SetItemsProcessed(int64_t(particles));
	state.counters["particles"] = double(particles) / double(state.iterations());
	// How many such updates fit in one 16.7 ms frame (CPU time).
	state.counters["updates_per_frame"] = benchmark::Counter(double(state.iterations()) * 0.0167, benchmark::Counter::kIsRate);
	for (L_PointerListNode* handle : handles)
		system.DestroyInstance(handle);
	FreeEffectPools();
}
BENCHMARK(SystemUpdateOfSmokeAndExplosions)->Unit(benchmark::kMicrosecond);
}
