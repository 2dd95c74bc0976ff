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
#include "EglSurfacelessContext.h"
#include "FullWorldBench.h"
#include "GlRenderSystem.h"
#include "HeadlessViewBench.h"
#include "L_ArchiveRegistry.h"
#include "L_Rasterizer.h"
#include "L_ResourceDatabase.h"
#include "L_Startup.h"
#include "MessagePresenter.h"
#include "RasterViewCore.h"
#include "UpdateHints.h"
#include "ViewWindow.h"
#include "WindowSystem.h"
#include "WorldWriters.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t Width = 1024, Height = 768;
constexpr uint32_t Cells = 256, Grid = 10, PondStep = Cells / Grid;
constexpr double TickMs = 10.0;

void Quiet(const char16_t*, const char16_t*, uint32_t) {}

EglSurfacelessContext& GlContext()
{
	return HeadlessBenchContext();
}

// The writer's sample world with the placed items left out, grown to the grid of ponds.
std::vector<uint8_t> PondWorld()
{
	WorldWriters::WorldDescription world = WorldWriters::SampleWorldDescription();
	world.effects.clear();
	world.markers.clear();
	world.objects.clear();
	world.decals.clear();
	world.sounds.clear();
	world.soundNodes.clear();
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
	WaterBench() : m_file("TovaraLakeWaterBench.wor")
	{
		EngineStartup();
		SetMessagePresenter(Quiet);
		if (!GlContext().Create())
			return;
		InstallGlRenderSystem(&GlContext());
		SetHeadlessDisplaySize(Width, Height);
		RegisterLakeTool();
		CWedDocSetup setup;
		setup.programFolder.SetNarrow(TOVARA_SAMPLE_CONTENT);
		m_document = std::make_unique<CWedDoc>(setup);
		m_document->OnNewDocument();
		m_view = std::make_unique<RasterViewCore>(m_window, m_hints);
		m_hints.SetView(m_view.get());
		ViewLifeSetup life;
		life.window = &m_windowHandle;
		m_view->InitialUpdate(*m_document, life);
		// The terrain's writer makes materials: the world is written once the renderer runs.
		const std::vector<uint8_t> bytes = PondWorld();
		m_written = !bytes.empty();
		if (!m_written)
			return;
		std::ofstream(m_file.system, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
		m_open = m_document->OnOpenDocument(m_file.program);
		m_view->InitialUpdate(*m_document, life);
		m_view->OnActivateView(true);
		// High over the middle, every pond in sight.
		ViewCamera& camera = m_view->GetCamera();
		const L_Vector middle(float(Cells) * 0.5f, float(Cells) * 0.5f, 0.0f);
		camera.Place(middle + L_Vector(0.0f, -100.0f, 220.0f), middle);
	}
	~WaterBench()
	{
		m_view.reset();
		m_document.reset();
		GetResourceDatabase().Clear();
		L_ArchiveRegistry::Instance().Clear();
		InstallGlRenderSystem(nullptr);
		SetHeadlessDisplaySize(HeadlessDisplayWidth, HeadlessDisplayHeight);
	}

	const char* Failure() const
	{
		if (m_document == nullptr)
			return "no EGL context on this machine";
		if (!m_written)
			return "the world of ponds could not be written";
		if (!m_open)
			return "the benchmark's world did not open";
		if (!L_Rasterizer::IsReady() || m_view->GetLife().GetSwapChain() == nullptr)
			return "the view's renderer did not start";
		if (Surfaced() != Grid * Grid)
			return "not every lake has a surface";
		return nullptr;
	}

	uint32_t Surfaced() const
	{
		uint32_t count = 0;
		for (const CLake* lake : m_document->GetLakes().GetLakesInUse())
			count += lake->GetSurface() != nullptr ? 1 : 0;
		return count;
	}

	// One frame, with the water's tick first when it shows; its wall-clock seconds.
	double Frame(bool water)
	{
		m_document->GetSettings().showWater = water ? 1 : 0;
		const auto start = std::chrono::steady_clock::now();
		if (water)
			m_document->GetLakes().Animate(m_time += 33, {});
		m_view->MarkDirty();
		m_view->Paint();
		glFinish();
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	}

	double MeanFrameMs(bool water, uint32_t frames)
	{
		double total = 0.0;
		for (uint32_t i = 0; i < frames; ++i)
			total += Frame(water);
		return total / double(frames) * 1e3;
	}

	CWedDoc& Document() { return *m_document; }

private:
	FullWorldBench::BenchFile m_file;
	int m_windowHandle = 0;
	HeadlessBenchWindow m_window{Width, Height};
	UpdateHints m_hints;
	std::unique_ptr<CWedDoc> m_document;
	std::unique_ptr<RasterViewCore> m_view;
	bool m_written = false, m_open = false;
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
