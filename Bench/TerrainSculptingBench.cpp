// Terrain sculpting on the full 512 x 512 world (noise hills, 1,800 objects, 250 effects and
// 250 decals) opened in the document with the 3D view started on Mesa's llvmpipe (so that every
// edit uploads what it changed, as in the editor), with a 30 x 30 brush:
//   RaiseTick: one tick of a raise stroke (the pick along a ray, the footprint, the action's
//     capture and Do with the patch rebuild, the buffers' refill and the items dropped) as a
//     share of the 10 ms input tick.
//   PushPullWholeTerrain: one push/pull tick with every vertex selected.
//   StrokeUndoRedo: a 500-tick raise stroke undone as one entry against recording it (the two
//     raced in turns, Interleaved.h), and redone; and the Undo command as the frame runs it
//     while the MiniMap View window is shown (the history's Undo, then the minimap's picture
//     drawn again and read back into the window's bitmap), by the wall clock since llvmpipe
//     rasterises on threads of its own: undo_with_minimap_ms.
#include "CWedDoc.h"
#include "FullWorldBench.h"
#include "MainFrameWindow.h"
#include "MiniMapViewBench.h"
#include "ShellCommandIds.h"
#include "ShellCommands.h"
#include "StrokeUndoRace.h"
#include "TerrainFootprint.h"
#include "TerrainHeightActions.h"
#include "TerrainStrokes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{
using namespace FullWorldBench;

constexpr double TickSeconds = 0.010;
constexpr uint32_t BrushSide = 30;
constexpr int StrokeTicks = 500;
constexpr uint32_t ViewWidth = 1024, ViewHeight = 768;

// The main frame as the Undo and Redo commands reach it, with the MiniMap View window shown: its
// picture drawn again and read back as the window keeps it. The rest of the frame is not there.
class MiniMapFrame final : public MainFrameWindow
{
public:
	explicit MiniMapFrame(MiniMapViewSession& session) : m_session(session) {}

	void SuspendViewInput() override {}
	bool ShowToolPanel(int32_t) override { return false; }
	void ShowToolBar(bool) override {}
	void ShowPropertiesBar(bool) override {}
	void ViewSwitchChanged(int32_t, bool) override {}
	bool IsHistoryWindowShown() const override { return false; }
	void ShowHistoryWindow(bool) override {}
	void RebuildMinimap() override { m_session.RedrawMiniMap(); }
	void RunViewCommand(int32_t) override {}
	bool HasDialog(int32_t) const override { return false; }
	void RunDialog(int32_t) override {}
	void ShowAbout() override {}
	bool AskOpenPath(L_String&) override { return false; }
	bool OpenWithDefaultApplication(const L_String&) override { return false; }
	void CloseFrame() override {}

private:
	MiniMapViewSession& m_session;
};

class SculptBench
{
public:
	SculptBench()
		: m_session(ViewWidth, ViewHeight, "TovaraTerrainSculptingBench.wor", WorldBytes()), m_frame(m_session),
		  m_commands(m_frame, m_session.View().Hints())
	{
		if (m_session.Failure() != nullptr)
			return;
		CEditBrush& brush = Document().GetBrush();
		brush.width = brush.height = BrushSide;
		brush.rate = 0.02f;
		brush.ComputeWeights();
		m_commands.SetDocument(&Document(), nullptr);
	}

	const char* Failure() const { return m_session.Failure(); }

	CWedDoc& Document() { return m_session.Document(); }
	L_Terrain& Terrain() { return *Document().GetWorld().GetTerrain(); }

	// The frame's Undo command; its wall-clock seconds.
	double UndoCommand()
	{
		const auto start = std::chrono::steady_clock::now();
		m_commands.Execute(CommandEditUndo);
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	}

	// The ground under a point, picked along a ray from above as the view picks, and the
	// footprint there.
	void PickAndUpdate(float x, float y)
	{
		L_Vector hit;
		if (!Terrain().IntersectRay(L_Vector(x, y, 200.0f), L_Vector(0.0f, 0.0f, -1.0f, 0.0f), hit, nullptr))
			hit = L_Vector(x, y, 0.0f);
		UpdateBrushFootprint(Document(), hit);
	}

private:
	// The full world runs the engine's rasterizer of its own: it is written before the view's
	// starts.
	static std::vector<uint8_t> WorldBytes()
	{
		FullWorld full;
		return full.SaveBytes();
	}

	MiniMapViewSession m_session;
	MiniMapFrame m_frame;
	ShellCommands m_commands;
};

SculptBench& Bench()
{
	static SculptBench* bench = new SculptBench;
	return *bench;
}

// The bench, or null with the state skipped when it cannot run here.
SculptBench* Ready(benchmark::State& state)
{
	SculptBench& bench = Bench();
	if (const char* failure = bench.Failure())
	{
		state.SkipWithError(failure);
		return nullptr;
	}
	return &bench;
}

void RaiseTick(benchmark::State& state)
{
	SculptBench* ready = Ready(state);
	if (ready == nullptr)
		return;
	SculptBench& bench = *ready;
	CWedDoc& document = bench.Document();
	document.GetVertexSelection().Resize(bench.Terrain().GetVertexCount());
	float x = 100.0f;
	double total = 0.0;
	for (auto _ : state)
	{
		const double start = ThreadSeconds();
		bench.PickAndUpdate(x, 200.0f);
		CPaintHeightAction action;
		action.Capture(document, true);
		action.Do();
		total += ThreadSeconds() - start;
		x = x < 400.0f ? x + 1.0f : 100.0f;
	}
	const double tick = total / double(state.iterations());
	state.counters["tick_ms"] = tick * 1e3;
	state.counters["share_of_10ms"] = tick / TickSeconds;
}

void PushPullWholeTerrain(benchmark::State& state)
{
	SculptBench* ready = Ready(state);
	if (ready == nullptr)
		return;
	SculptBench& bench = *ready;
	CWedDoc& document = bench.Document();
	CVertexSelection& selection = document.GetVertexSelection();
	selection.Resize(bench.Terrain().GetVertexCount());
	const uint32_t perRow = bench.Terrain().GetWidth();
	for (uint32_t vertex = 0; vertex < bench.Terrain().GetVertexCount(); ++vertex)
		selection.Select({1.0f, int32_t(vertex), int32_t(vertex % perRow), int32_t(vertex / perRow), 0});
	bench.PickAndUpdate(256.0f, 256.0f);
	float delta = 0.01f;
	double total = 0.0;
	// The stroke's earlier tick stays in the history, as in the editor, and with it the
	// selection the ticks share.
	std::unique_ptr<CMoveSelectedVertsAction> earlier;
	for (auto _ : state)
	{
		const double start = ThreadSeconds();
		bench.PickAndUpdate(256.0f, 256.0f);
		auto action = std::make_unique<CMoveSelectedVertsAction>();
		action->Capture(document, delta, false);
		action->Do();
		total += ThreadSeconds() - start;
		earlier = std::move(action);
		delta = -delta;
	}
	earlier.reset();
	selection.Resize(bench.Terrain().GetVertexCount());
	const double tick = total / double(state.iterations());
	state.counters["tick_ms"] = tick * 1e3;
	state.counters["share_of_10ms"] = tick / TickSeconds;
	state.counters["selected"] = double(bench.Terrain().GetVertexCount());
}

void StrokeUndoRedo(benchmark::State& state)
{
	SculptBench* ready = Ready(state);
	if (ready == nullptr)
		return;
	SculptBench& bench = *ready;
	CWedDoc& document = bench.Document();
	document.GetVertexSelection().Resize(bench.Terrain().GetVertexCount());
	double withMinimap = 0.0;
	RaceStrokeUndo(
		state, document, [&](auto&& footprint)
		{
			for (int tick = 0; tick < StrokeTicks; ++tick)
			{
				footprint([&]
					{ bench.PickAndUpdate(60.0f + float(tick) * 0.75f, 300.0f); });
				RecordPaintHeight(document, true, tick > 0);
			} },
		[&]
		{ withMinimap += bench.UndoCommand(); });
	state.counters["undo_with_minimap_ms"] = withMinimap / double(state.iterations() > 0 ? state.iterations() : 1) * 1e3;
}
} // namespace

BENCHMARK(RaiseTick)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(PushPullWholeTerrain)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StrokeUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(3);
