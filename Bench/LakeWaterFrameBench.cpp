// One frame of the lakes' water in the 3D view, drawn by the view on Mesa's llvmpipe through the
// OpenGL backend into a 1024 x 768 surfaceless frame and finished every frame. The world: 256 x
// 256 cells over the sample content, a 10 x 10 grid of round ponds each holding its own lake,
// so that all 100 lakes the engine can show have a surface.
//   Frame: the water tick (every lake animated) and the frame with Show Water on (the sky drawn
//   into the reflection cube, every lake drawn with its reflections), timed by the wall clock;
//   the same frame with Show Water off and no water tick is its peer (water_ms: the
//   difference; vs_dry: the water frame's time over the dry one's; vs_tick against the 10 ms
//   period of the frame's timers).
#include "CLakeManager.h"
#include "CLakeTool.h"
#include "CWedDoc.h"
#include "HeadlessViewBench.h"
#include "WorldWriters.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace
{
constexpr uint32_t Width = 1024, Height = 768;
constexpr uint32_t Cells = 256, Grid = 10, PondStep = Cells / Grid;
constexpr double TickMs = 10.0;

// The writer's sample world with the placed items left out, grown to the grid of ponds.
std::vector<uint8_t> PondWorld()
{
	WorldWriters::WorldDescription world = WorldWriters::SampleWorldDescription();
	WorldWriters::ClearPlacedItems(world);
	world.mapWidth = world.mapDepth = uint16_t(Cells);
	world.terrain.columns = world.terrain.rows = Cells;
	world.terrain.shape = TerrainWriters::TerrainShape::Flat;
	world.terrain.waterTranslucency = 127;
	world.terrain.ponds.clear();
	const uint32_t heights = ((Cells + 1) / 2 + 1) * ((Cells + 1) / 2 + 1);
	world.cameraHeightGrid.assign(heights, 0.0f);
	const WorldWriters::LakeDescription model = world.lakes.front();
	world.lakes.clear();
	for (uint32_t n = 0; n < Grid * Grid; ++n)
	{
		WorldWriters::LakeDescription lake = model;
		lake.values.LakeId = n + 1;
		lake.values.Name = L_String();
		lake.values.Name.Format("Pond %u", n + 1);
		lake.values.WaterLevel = -1.0f;
		lake.values.SurfaceTextureAnimation = int32_t(1 + n % 2);
		lake.values.BumpMapAnimation = -1;
		lake.sampleBody = -1;
		world.lakes.push_back(lake);
		TerrainWriters::TerrainPond pond;
		pond.column = PondStep / 2 + (n % Grid) * PondStep;
		pond.row = PondStep / 2 + (n / Grid) * PondStep;
		pond.radius = 5.0f;
		pond.depth = 2.0f;
		pond.lakeId = uint16_t(n + 1);
		pond.waterLevel = -1.0f;
		world.terrain.ponds.push_back(pond);
	}
	std::vector<uint8_t> bytes;
	if (!WorldWriters::WriteWorldFile(world, 125, bytes))
		bytes.clear();
	return bytes;
}

class WaterBench
{
public:
	WaterBench()
		: m_session(Width, Height, TOVARA_SAMPLE_CONTENT, "TovaraLakeWaterBench.wor", []
			  {
				  RegisterLakeTool();
				  return PondWorld(); })
	{
		if (m_session.Failure() != nullptr)
			return;
		// High over the middle, every pond in sight.
		ViewCamera& camera = m_session.View().GetCamera();
		const L_Vector middle(float(Cells) * 0.5f, float(Cells) * 0.5f, 0.0f);
		camera.Place(middle + L_Vector(0.0f, -100.0f, 220.0f), middle);
	}

	const char* Failure() const
	{
		if (const char* failure = m_session.Failure())
			return failure;
		if (Surfaced() != Grid * Grid)
			return "not every lake has a surface";
		return nullptr;
	}

	uint32_t Surfaced() const
	{
		uint32_t count = 0;
		for (const CLake* lake : m_session.Document().GetLakes().GetLakesInUse())
			count += lake->GetSurface() != nullptr ? 1 : 0;
		return count;
	}

	// One frame, with the water's tick first when it shows; its wall-clock seconds.
	double Frame(bool water)
	{
		Document().GetSettings().showWater = water ? 1 : 0;
		double seconds = 0.0;
		if (water)
		{
			const auto start = std::chrono::steady_clock::now();
			Document().GetLakes().Animate(m_time += 33, {});
			seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		}
		return seconds + m_session.Frame();
	}

	double MeanFrameMs(bool water, uint32_t frames)
	{
		double total = 0.0;
		for (uint32_t i = 0; i < frames; ++i)
			total += Frame(water);
		return total / double(frames) * 1e3;
	}

	CWedDoc& Document() { return m_session.Document(); }

private:
	HeadlessViewSession m_session;
	uint32_t m_time = 1000;
};

constexpr uint32_t WarmFrames = 5;
constexpr uint32_t PeerFrames = 30;

void LakeWaterFrame(benchmark::State& state)
{
	static WaterBench bench;
	if (const char* failure = bench.Failure())
	{
		state.SkipWithError(failure);
		return;
	}
	bench.MeanFrameMs(true, WarmFrames);
	double total = 0.0;
	for (auto _ : state)
	{
		const double seconds = bench.Frame(true);
		state.SetIterationTime(seconds);
		total += seconds;
	}
	const double water = total / double(state.iterations() > 0 ? state.iterations() : 1) * 1e3;
	bench.MeanFrameMs(false, WarmFrames);
	const double dry = bench.MeanFrameMs(false, PeerFrames);
	bench.Document().GetSettings().showWater = 1;
	state.counters["frame_ms"] = water;
	state.counters["dry_frame_ms"] = dry;
	state.counters["water_ms"] = water - dry;
	state.counters["vs_dry"] = dry > 0.0 ? water / dry : 0.0;
	state.counters["vs_tick"] = water / TickMs;
	state.counters["lakes"] = double(bench.Surfaced());
	state.counters["reflection_cube"] = bench.Document().GetLakes().HasEnvironmentMap() ? 1.0 : 0.0;
}
} // namespace

BENCHMARK(LakeWaterFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
