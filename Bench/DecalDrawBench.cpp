// L_DecalPool::Draw of a full frame of shadow decals on a 256 x 256-cell terrain: 3,000 marked
// decals of 2 x 2 to 6 x 6 cells and 50 of 20 x 20, in two materials, every one rebuilt into
// the batch's buffers and drawn on the recording device (its log off). Counters: vertices
// written, flushes and material switches per frame. Against it, a memcpy of the same vertex
// bytes: the least a frame that writes those vertices can cost.
#include "L_DecalPool.h"
#include "L_MaterialManager.h"
#include "L_Random.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "L_Terrain.h"
#include "MessagePresenter.h"
#include "RecordingDevice.h"
#include "TerrainWriters.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t Side = 256;
constexpr uint32_t SmallDecals = 3000;
constexpr uint32_t LargeDecals = 50;

void Quiet(const char16_t*, const char16_t*, uint32_t) {}

RecordingSystem* g_system = nullptr;
int g_window = 0;

RenderSystem* HandOut(void*)
{
	g_system->AddRef();
	return g_system;
}

struct Scene
{
	std::unique_ptr<L_Terrain> terrain;
	L_DecalPool pool;
	std::vector<L_Decal*> decals;
	uint64_t verticesPerFrame = 0;
};

// The pool as the document makes it, its decals laid on vertices so that each covers whole
// cells, then drawn once to learn the frame's vertex count.
Scene& TheScene()
{
	static Scene* scene = []
	{
		EngineStartup();
		SetMessagePresenter(Quiet);
		g_system = new RecordingSystem;
		SetRenderSystemFactory(HandOut, nullptr);
		g_system->Log().SetRecording(false);
		L_DisplaySettings settings;
		settings.displayMode = 1;
		if (!L_Rasterizer::Init(settings, &g_window))
			std::abort();
		Scene* made = new Scene;
		TerrainWriters::TerrainBuild build;
		build.columns = build.rows = Side;
		build.shape = TerrainWriters::TerrainShape::Noise;
		build.amplitude = 20.0f;
		build.seed = 5;
		TerrainWriters::TerrainField field;
		made->terrain = std::make_unique<L_Terrain>();
		if (!TerrainWriters::BuildTerrainField(build, field) ||
			!TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), *made->terrain))
			std::abort();
		if (!made->pool.Create(SmallDecals + LargeDecals, 722, 10000, nullptr, nullptr, false, true))
			std::abort();
		made->pool.clearMarks = 1;
		static HLMATERIAL looks[2] = {L_MaterialManager::CreateMaterial(), L_MaterialManager::CreateMaterial()};
		L_MaterialManager::GetMaterial(looks[1])->SetStageTexturePan(0, 0.5f, 0.0f);
		L_Random random;
		random.Seed(11);
		for (uint32_t i = 0; i < SmallDecals + LargeDecals; ++i)
		{
			L_Decal& decal = *L_DecalPool::GetDecal(made->pool.Allocate(0));
			const float size = i < SmallDecals ? float(random.RangeInt(2, 6)) : 20.0f;
			decal.terrain = made->terrain.get();
			decal.SetMaterial(looks[i % 2]);
			decal.SetAlpha(0.7f, 0.0f);
			decal.SetEndWidth(size, 0.0f);
			decal.SetEndHeight(size, 0.0f);
			decal.SetTexCoordGenerator(DecalTexCoordGenerator, 0, 0);
			const float x = float(random.RangeInt(12, int(Side) - 12)) + (int(size) % 2 == 0 ? 0.0f : 0.5f);
			const float y = float(random.RangeInt(12, int(Side) - 12)) + (int(size) % 2 == 0 ? 0.0f : 0.5f);
			decal.SetPosition(L_Vector(x, y, 0.0f, 1.0f));
			decal.Update(0);
			decal.marked = 1;
			made->decals.push_back(&decal);
		}
		const uint64_t before = made->pool.GetBatch()->GetCounters().vertices;
		made->pool.Draw();
		made->verticesPerFrame = made->pool.GetBatch()->GetCounters().vertices - before;
		return made;
	}();
	return *scene;
}

void BM_DecalPoolDraw(benchmark::State& state)
{
	Scene& scene = TheScene();
	const L_DecalBatch::Counters start = scene.pool.GetBatch()->GetCounters();
	for (auto _ : state)
	{
		// Owners mark their decals every frame.
		for (L_Decal* decal : scene.decals)
			decal->marked = 1;
		scene.pool.Draw();
	}
	const L_DecalBatch::Counters& end = scene.pool.GetBatch()->GetCounters();
	const double frames = double(state.iterations());
	state.counters["vertices"] = double(end.vertices - start.vertices) / frames;
	state.counters["flushes"] = double(end.flushes - start.flushes) / frames;
	state.counters["material_switches"] = double(end.materialSwitches - start.materialSwitches) / frames;
	state.SetBytesProcessed(int64_t(end.vertices - start.vertices) * 48);
}
BENCHMARK(BM_DecalPoolDraw)->Unit(benchmark::kMillisecond);

void BM_MemcpySameVertexBytes(benchmark::State& state)
{
	const size_t bytes = size_t(TheScene().verticesPerFrame) * 48;
	std::vector<uint8_t> from(bytes, 1), to(bytes);
	for (auto _ : state)
	{
		std::memcpy(to.data(), from.data(), bytes);
		benchmark::DoNotOptimize(to.data());
		benchmark::ClobberMemory();
	}
	state.counters["vertices"] = double(TheScene().verticesPerFrame);
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpySameVertexBytes)->Unit(benchmark::kMillisecond);
}
