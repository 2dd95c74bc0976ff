// StepAll(40) over 300 banners of 9 x 9, as the editor's frame timer runs it every tick, with
// self-collision off and on. With it on, one pinned node's normal faces the other way, so the
// all-pairs test runs every sub-step (a cloth whose normals share a half-space skips it). The
// "of_tick" counter is the share of the 40 ms tick the step takes.
#include "ClothWriters.h"
#include "L_ClothInstance.h"
#include "L_ClothSystem.h"
#include "L_Startup.h"
#include "L_String.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr uint32_t Cloths = 300;
constexpr uint32_t TickMilliseconds = 40;

std::string WriteBanner(bool twoSided)
{
	ModelWriters::ClothDescription banner = ModelWriters::BannerCloth(9, 9, 103);
	if (twoSided)
		banner.nodes[0].normal = L_Vector(0.0f, 1.0f, 0.0f);
	const ModelWriters::Bytes bytes = ModelWriters::WriteCloth(banner, 103);
	const std::string path = "/tmp/ClothBench-" + std::to_string(getpid()) + (twoSided ? "-two.cloth" : "-one.cloth");
	std::FILE* file = std::fopen(path.c_str(), "wb");
	if (file == nullptr)
		return {};
	const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
	return std::fclose(file) == 0 && written ? path : std::string();
}

void StepAll(benchmark::State& state, bool selfCollision)
{
	EngineStartup();
	const std::string path = WriteBanner(selfCollision);
	L_ClothSystem::Init(nullptr, nullptr, 0x212, false);
	for (uint32_t i = 0; i < Cloths; ++i)
	{
		L_ClothInstance* cloth = L_ClothSystem::CreateByName(L_String(path.c_str()));
		if (cloth == nullptr)
		{
			state.SkipWithError("the banner did not load");
			break;
		}
		cloth->GetParameters().selfCollision = selfCollision ? 1 : 0;
	}
	std::remove(path.c_str());
	double seconds = 0.0;
	for (auto _ : state)
	{
		const auto start = std::chrono::steady_clock::now();
		benchmark::DoNotOptimize(L_ClothSystem::StepAll(TickMilliseconds, true));
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	}
	if (state.iterations() > 0)
		state.counters["of_tick"] = seconds / double(state.iterations()) / (TickMilliseconds * 0.001);
	L_ClothSystem::Shutdown();
}
}

BENCHMARK_CAPTURE(StepAll, SelfCollisionOff, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StepAll, SelfCollisionOn, true)->Unit(benchmark::kMillisecond);
