// Drawing effects: L_EffectSystem::Draw of 2,000 billboard sprites in 1, 4 and 16 texture states
// on the recording device, with the batches and draw calls of a frame, next to a memcpy of the
// vertex and index bytes the frame writes; and the engine list sort of 2,368 camera distances
// (a full draw list) raced against std::sort of the same keys.
#include "EffectPoolSizes.h"
#include "Interleaved.h"
#include "L_EffectDrawQueue.h"
#include "L_EffectSystem.h"
#include "L_Random.h"
#include "L_Rasterizer.h"
#include "L_SpriteParticle.h"
#include "L_Startup.h"
#include "L_TextureManager.h"
#include "L_UVAnimation.h"
#include "RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t Sprites = 2000;

RenderSystem* HandOut(void* system)
{
	static_cast<RecordingSystem*>(system)->AddRef();
	return static_cast<RecordingSystem*>(system);
}

// A rasterizer on the recording device with the draw queue built, for one benchmark.
class RecordingFrame
{
public:
	RecordingFrame()
	{
		EngineStartup();
		SetRenderSystemFactory(&HandOut, m_system);
		L_DisplaySettings settings;
		settings.displayMode = 1;
		settings.windowed = true;
		settings.depthFormat = D3DFMT_D24S8;
		ok = L_Rasterizer::Init(settings, &m_window);
		L_Rasterizer::SetViewMatrix(L_Vector(0.0f, -50.0f, 10.0f), L_Vector(0.0f, 0.0f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f));
		EffectDrawQueue().Init(EffectPoolSizes::batches);
	}
	~RecordingFrame()
	{
		EffectDrawQueue().Free();
		L_Rasterizer::Kill();
		SetRenderSystemFactory(nullptr, nullptr);
		m_system->Release();
	}
	RecordingLog& Log() { return m_system->Log(); }

	bool ok = false;

private:
	RecordingSystem* m_system = new RecordingSystem;
	int m_window = 0;
};

void DrawSprites(benchmark::State& state)
{
	RecordingFrame frame;
	const uint32_t states = uint32_t(state.range(0));
	std::vector<L_UVAnimation> animations(states);
	for (L_UVAnimation& animation : animations)
	{
		animation.texture = L_TextureManager::CreateTexture(2, 2, D3DFMT_A8R8G8B8, false);
		animation.option = 0;
	}
	std::vector<std::unique_ptr<L_SpriteParticle>> sprites;
	L_Random random;
	random.Seed(7);
	for (uint32_t i = 0; i < Sprites; ++i)
	{
		auto sprite = std::make_unique<L_SpriteParticle>();
		sprite->uv.BindDefinition(&animations[i % states]);
		sprite->size = L_Vector(1.0f, 1.0f, 1.0f);
		sprite->motion.worldPosition = L_Vector(random.RangeFloat(-20.0f, 20.0f), random.RangeFloat(-20.0f, 20.0f), random.RangeFloat(0.0f, 10.0f));
		sprite->cameraDistanceSquared = sprite->motion.worldPosition.DistanceSquared(L_Rasterizer::GetCameraEye());
		sprites.push_back(std::move(sprite));
	}
	if (!frame.ok)
		state.SkipWithError("the recording rasterizer does not start");
	L_EffectSystem system;
	size_t drawCalls = 0;
	for (auto _ : state)
	{
		for (const auto& sprite : sprites)
			system.QueueParticle(sprite.get());
		system.Draw(0);
		state.PauseTiming();
		drawCalls = frame.Log().CallsStartingWith("DrawIndexedPrimitive(").size();
		frame.Log().Clear();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * Sprites);
	state.counters["us_per_particle"] = benchmark::Counter(double(Sprites) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	// Every batch of these sprites draws once.
	state.counters["draw_calls_per_frame"] = double(drawCalls);
	for (L_UVAnimation& animation : animations)
		L_TextureManager::ReleaseTexture(animation.texture);
}
BENCHMARK(DrawSprites)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

// The bandwidth floor: the bytes Draw writes for 2,000 quads, copied.
void CopySpriteBytes(benchmark::State& state)
{
	const size_t bytes = size_t(Sprites) * (4 * sizeof(EffectVertex) + 6 * sizeof(uint16_t));
	std::vector<uint8_t> source(bytes, 1), target(bytes);
	for (auto _ : state)
	{
		std::memcpy(target.data(), source.data(), bytes);
		benchmark::DoNotOptimize(target.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(CopySpriteBytes)->Unit(benchmark::kMicrosecond);

std::vector<float> Distances()
{
	L_Random random;
	random.Seed(11);
	std::vector<float> keys(EffectPoolSizes::drawnParticles);
	for (float& key : keys)
		key = random.RangeFloat(0.0f, 10000.0f);
	return keys;
}

float DistanceOf(const void* key)
{
	return *static_cast<const float*>(key);
}

// The engine list sort against std::sort of the same keys, raced in turns: each side is filled
// again from the unsorted keys before each of its runs, untimed, and both sort farthest first.
// vs_std_sort is the sorts alone; EngineListFillAndSort adds the list's refill of a frame.
void EngineListSort(benchmark::State& state)
{
	EngineStartup();
	std::vector<float> keys = Distances();
	L_PointerList list(EffectPoolSizes::drawnParticles, EffectPoolSizes::drawnParticles);
	std::vector<const float*> sorted(keys.size());
	auto fillList = [&]
	{
		list.ReleaseAll();
		for (float& key : keys)
			list.PushBack(&key);
	};
	auto sortList = [&]
	{
		list.SortByKey(false, DistanceOf); // as the effect system sorts its draw list
		benchmark::DoNotOptimize(list.GetHead());
	};
	auto fillArray = [&]
	{
		for (size_t i = 0; i < keys.size(); ++i)
			sorted[i] = &keys[i];
	};
	auto sortArray = [&]
	{
		std::sort(sorted.begin(), sorted.end(), [](const float* a, const float* b)
			{ return *a > *b; });
		benchmark::DoNotOptimize(sorted.data());
	};
	if (state.range(0) == 0)
		BenchInterleaved::RaceReady(state, "vs_std_sort", fillList, fillArray, sortList, sortArray);
	else
		BenchInterleaved::Race(
			state, "vs_fill_and_std_sort", [&]
			{
				fillList();
				sortList(); },
			[&]
			{
				fillArray();
				sortArray();
			});
	state.counters["keys"] = double(keys.size());
}
BENCHMARK(EngineListSort)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(EngineListSort)->Name("EngineListFillAndSort")->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace
