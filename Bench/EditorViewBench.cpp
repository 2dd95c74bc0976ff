// The 3D view's frame of the world-file benchmark's full 512 x 512 world (hills, two lakes,
// 1,800 placed objects, 250 effects, 250 decals) opened in the document over the sample
// content, drawn by the view on Mesa's llvmpipe through the OpenGL backend into a 1024 x 768
// surfaceless frame, finished every frame:
//   Frame: the whole frame with every Show switch at its default, timed by the wall clock
//   (llvmpipe rasterises on threads of its own), vs_tick against the 10 ms period of the
//   frame's timers; and against the same frame with models and effects hidden (vs_bare: the
//   full frame's processor time over the bare one's).
//   Overlay: the frame with the passability overlays of layer 0 and the roadblocks shown, the
//   overlay's buffers kept against rebuilt every frame (as after each passability edit).
// The two frames of each ratio are raced in turns (Interleaved.h).
//   IdleTick: one tick of each timer with no key or button held and nothing to animate
//   (sounds, cloth, the preview step, the input tick), the repaint it asks for left out,
//   against the 10 ms period.
// The fixture's items take the sample content's types (FullWorldView.h).
// The camera is the game's, over the point where the effects' and the decals' lines cross.
#include "CWedDoc.h"
#include "EditorTick.h"
#include "FullWorldView.h"
#include "HeadlessViewBench.h"
#include "Interleaved.h"
#include "L_ClothSystem.h"
#include "PlatformTime.h"
#include "RasterViewCore.h"
#include "UpdateHints.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace
{
using namespace FullWorldBench;

constexpr uint32_t Width = 1024, Height = 768;
constexpr double TickMs = 10.0;

// The full world written to its file, the document over the sample content and the view
// started on llvmpipe with the world open.
class ViewBench
{
public:
	ViewBench()
		: m_bytes(SampleTypedWorldBytes()),
		  m_session(Width, Height, TOVARA_SAMPLE_CONTENT, "TovaraEditorViewBench.wor", [this]
			  { return std::move(m_bytes); })
	{
		if (m_session.Failure() != nullptr)
			return;
		// Where the effects' and the decals' lines cross, with a line of objects ahead and the
		// first lake behind: the game's camera offset kept.
		ViewCamera& camera = m_session.View().GetCamera();
		const L_Vector target(125.0f, 135.0f, Document().GetWorld().GetTerrain()->GetHeightAt(125.0f, 135.0f));
		camera.Place(target + (camera.Get().position - camera.Get().target), target);
	}

	// Why the bench cannot run, or null.
	const char* Failure() const { return m_session.Failure(); }

	// One frame drawn and finished; its wall-clock seconds.
	double Frame() { return m_session.Frame(); }

	// The mean of so many frames in milliseconds; before runs ahead of each.
	double MeanFrameMs(uint32_t frames, const std::function<void()>& before = {})
	{
		double total = 0.0;
		for (uint32_t i = 0; i < frames; ++i)
		{
			if (before)
				before();
			total += Frame();
		}
		return total / double(frames) * 1e3;
	}

	CWedDoc& Document() { return m_session.Document(); }
	RasterViewCore& View() { return m_session.View(); }
	UpdateHints& Hints() { return m_session.Hints(); }

	// Items of a kind the document built.
	uint32_t Count(int32_t kind)
	{
		const L_PointerList* list = Document().GetCatalog().GetItemList(kind);
		return list != nullptr ? list->GetCount() : 0;
	}

private:
	std::vector<uint8_t> m_bytes;
	HeadlessViewSession m_session;
};

ViewBench& Bench()
{
	static ViewBench bench;
	return bench;
}

constexpr uint32_t WarmFrames = 5;

// The bench, or null with the state skipped when it cannot run here.
ViewBench* Ready(benchmark::State& state)
{
	ViewBench& bench = Bench();
	if (const char* failure = bench.Failure())
	{
		state.SkipWithError(failure);
		return nullptr;
	}
	return &bench;
}

// Frames of two kinds raced in turns that swap which goes first, on the whole process's
// processor time (llvmpipe rasterises on threads of its own): ready makes a frame of the kind
// before it, untimed. Each iteration's time is the wall-clock time of ours; the wall-clock
// means of both come back in milliseconds.
struct FrameMeans
{
	double ours = 0.0, peer = 0.0;
};

FrameMeans RaceFrames(benchmark::State& state, ViewBench& bench, const std::function<void()>& readyOurs,
	const std::function<void()>& readyPeer)
{
	FrameMeans means;
	BenchInterleaved::RaceOn(
		CLOCK_PROCESS_CPUTIME_ID, state, readyOurs, readyPeer,
		[&]
		{
			const double seconds = bench.Frame();
			state.SetIterationTime(seconds);
			means.ours += seconds;
		},
		[&]
		{ means.peer += bench.Frame(); },
		1.0);
	const double runs = double(state.iterations() > 0 ? state.iterations() : 1);
	means.ours = means.ours / runs * 1e3;
	means.peer = means.peer / runs * 1e3;
	return means;
}

void Frame(benchmark::State& state)
{
	ViewBench* bench = Ready(state);
	if (bench == nullptr)
		return;
	CEditorSettings& settings = bench->Document().GetSettings();
	const auto show = [&settings](uint8_t shown)
	{ settings.showObjectModels = settings.showEffects = shown; };
	show(0);
	bench->MeanFrameMs(WarmFrames);
	show(1);
	bench->MeanFrameMs(WarmFrames);
	const FrameMeans means = RaceFrames(
		state, *bench, [&]
		{ show(1); },
		[&]
		{ show(0); });
	show(1);
	state.counters["frame_ms"] = means.ours;
	state.counters["vs_tick"] = means.ours / TickMs;
	state.counters["bare_frame_ms"] = means.peer;
	state.counters["vs_bare"] = state.counters["ratio"];
	state.counters["objects"] = bench->Count(PlaceableObject) + bench->Count(PlaceableUnit) + bench->Count(PlaceableBuilding);
	state.counters["effects"] = bench->Count(PlaceableEffect);
	state.counters["decals"] = bench->Count(PlaceableDecal);
}

void Overlay(benchmark::State& state)
{
	ViewBench* bench = Ready(state);
	if (bench == nullptr)
		return;
	CWedDoc& document = bench->Document();
	CWedDoc::PassabilityShown& shown = document.GetPassabilityShown();
	shown.userPassability = shown.roadblocks = 1;
	document.SetDisplayCopiesDirty(true);
	bench->MeanFrameMs(WarmFrames);
	// A kept frame follows a rebuilt one or the warm-up: the copies it draws are up to date.
	const FrameMeans means = RaceFrames(
		state, *bench, [] {},
		[&]
		{ document.SetDisplayCopiesDirty(true); });
	shown.userPassability = shown.roadblocks = 0;
	state.counters["kept_frame_ms"] = means.ours;
	state.counters["rebuilt_frame_ms"] = means.peer;
	state.counters["kept_vs_rebuilt"] = state.counters["ratio"];
	state.counters["vs_tick"] = means.ours / TickMs;
}

// The frame's tick over the view, as the main frame answers it, without the repaint.
class BenchTickHost final : public TickHost
{
public:
	explicit BenchTickHost(RasterViewCore& view) : m_view(view) {}
	bool HasView() const override { return true; }
	void UpdateSounds() override {}
	void RefreshToolBar() override {}
	void StepCloth(uint32_t milliseconds) override
	{
		if (L_ClothSystem::IsReady())
			L_ClothSystem::StepAll(milliseconds, true);
	}
	void StepCameraPathPreview() override { m_view.StepCameraPathPreview(); }
	void AnimateWater(uint32_t) override {}
	void InvalidateView() override { m_view.MarkDirty(); }
	void ProcessViewInput() override { m_view.ProcessInput(); }
	bool IsViewActive() const override { return true; }
	bool IsCursorOverView() const override { return true; }
	void ActivateView() override {}
	void SuspendViewInput() override {}
	uint32_t GetTickCount() const override { return uint32_t(MonotonicMilliseconds()); }

private:
	RasterViewCore& m_view;
};

void IdleTick(benchmark::State& state)
{
	ViewBench* bench = Ready(state);
	if (bench == nullptr)
		return;
	BenchTickHost host(bench->View());
	EditorTick tick(host, bench->Hints());
	tick.SetDocument(&bench->Document());
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : state)
	{
		tick.OnTimer(TimerPicture);
		tick.OnTimer(TimerInput);
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	const double tickMs = seconds / double(state.iterations()) * 1e3;
	state.counters["tick_us"] = tickMs * 1e3;
	state.counters["vs_period"] = tickMs / TickMs;
}
}

BENCHMARK(Frame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(Overlay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(IdleTick)->Unit(benchmark::kMicrosecond);
