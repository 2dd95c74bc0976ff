// Terrain sculpting on the full 512 x 512 world (noise hills, 1,800 objects, 250 effects and
// 250 decals) opened in the document with the 3D view started on Mesa's llvmpipe (so that every
// edit uploads what it changed, as in the editor) and the History and MiniMap View windows
// shown, with a 30 x 30 brush. The ticks are the view's input ticks (ViewTickBench.h), the
// stroke merged into its one history entry and the History window's lines refilled after it:
//   RaiseTick: one tick of a raise stroke, the cursor moved a few pixels across the view (the
//     pick along its ray, the footprint, the action's capture and Do with the patch rebuild, the
//     buffers' refill and the items dropped, the merge) as a share of the 10 ms input tick.
//   PushPullWholeTerrain: one push/pull tick with every vertex selected, the cursor moved up or
//     down a few pixels, as the same share. Both by the wall clock, which a loaded machine
//     lengthens: compare figures of a quiet one.
//   StrokeUndoRedo: a 500-tick raise stroke undone as one entry against recording it (the two
//     raced in turns, Interleaved.h), and redone; and the Undo command as the frame runs it
//     while the MiniMap View window is shown (the history's Undo, then the minimap's picture
//     drawn again and read back into the window's bitmap), by the wall clock since llvmpipe
//     rasterises on threads of its own: undo_with_minimap_ms.
//   SelectionFrame: the view's frame at the camera it takes when the world opens (the game's,
//     over the middle of the map) with every vertex selected, each selected vertex's marker
//     drawn, by the wall clock (frame_ms); the same frame with nothing selected
//     (unselected_frame_ms); and with the camera drawn back to 250 units, where some 30,000
//     markers a few pixels wide are in sight (overview_frame_ms).
#include "CHistoryListModel.h"
#include "CTerrainTool.h"
#include "CWedDoc.h"
#include "DocumentObserver.h"
#include "FullWorldBench.h"
#include "L_Rasterizer.h"
#include "MainFrameWindow.h"
#include "MiniMapViewBench.h"
#include "ShellCommandIds.h"
#include "ShellCommands.h"
#include "StrokeUndoRace.h"
#include "TerrainFootprint.h"
#include "TerrainStrokes.h"
#include "TerrainSubTools.h"
#include "ViewTickBench.h"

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
	bool IsHistoryWindowShown() const override { return true; }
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

// The shell as the document tells it of its changes, with the History window shown: its lines
// and caption refilled from the history after every change (the window's model; the list box
// only shows them), and the MiniMap View window's picture redrawn when a stroke ends.
class ShownWindows final : public DocumentObserver
{
public:
	ShownWindows(CWedDoc& document, MiniMapViewSession& session) : m_document(document), m_session(session) {}

	void TitleChanged(const L_String&) override {}
	void UpdateViews(ViewHint, uint32_t) override {}
	void RefillHistory() override { m_history.Refresh(&m_document.GetHistory()); }
	void RepaintHistory() override {}
	void InvalidateView() override {}
	void CentreViewOnMap() override {}
	void RefreshMinimap() override { m_session.RedrawMiniMap(); }
	void RefreshBrushWindow() override {}

	const CHistoryListModel& History() const { return m_history; }

private:
	CWedDoc& m_document;
	MiniMapViewSession& m_session;
	CHistoryListModel m_history;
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
		CWedDoc& document = Document();
		CEditBrush& brush = document.GetBrush();
		brush.width = brush.height = BrushSide;
		brush.rate = 0.02f;
		brush.ComputeWeights();
		m_commands.SetDocument(&document, nullptr);
		m_windows = std::make_unique<ShownWindows>(document, m_session);
		document.SetObserver(m_windows.get());
		m_windows->RefillHistory();
		// The view's terrain mode, a hundred units from the middle of the map, 53 degrees above
		// it, with the tools of the program.
		m_view = std::make_unique<ViewTickBench>(document, ViewWidth, ViewHeight);
		document.SetToolMode(ModeTerrain);
		RegisterTerrainTool();
		L_Projection projection;
		projection.Set(ViewCamera::FieldOfView, float(ViewWidth) / float(ViewHeight), ViewCamera::NearPlane, 5000.0f);
		L_Rasterizer::SetProjectionMatrix(projection);
		m_view->Camera().Get().projection = projection;
		const L_Vector target(256.0f, 256.0f, Terrain().GetHeightAt(256.0f, 256.0f));
		m_view->Camera().Place(target + L_Vector(0.0f, -60.0f, 80.0f), target);
	}
	~SculptBench()
	{
		if (m_windows != nullptr)
			Document().SetObserver(nullptr);
	}

	const char* Failure() const { return m_session.Failure(); }

	CWedDoc& Document() { return m_session.Document(); }
	HeadlessViewSession& Session() { return m_session.View(); }
	L_Terrain& Terrain() { return *Document().GetWorld().GetTerrain(); }
	ViewTickBench& View() { return *m_view; }
	const ShownWindows& Windows() const { return *m_windows; }

	// The frame's Undo command; its wall-clock seconds.
	double UndoCommand()
	{
		const auto start = std::chrono::steady_clock::now();
		m_commands.Execute(CommandEditUndo);
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	}

	// The ground under a point, picked along a ray from above, and the footprint there: the
	// stroke of the undo race is recorded tick by tick at places of the map, not of the view.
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
	std::unique_ptr<ShownWindows> m_windows;
	std::unique_ptr<ViewTickBench> m_view;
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

// A stroke of the sub-tool through the view's ticks: the press opens the stroke's entry, untimed;
// every timed tick moves the cursor by move(tick) from where it stands and merges its action into
// that entry; the release ends the stroke, untimed. Reports the tick against the 10 ms input tick,
// by the wall clock: a sweep of the whole grid runs in bands on threads of its own.
template <typename Move>
void TimeStrokeTicks(benchmark::State& state, SculptBench& bench, int32_t subTool, int32_t x, int32_t y, Move&& move)
{
	CWedDoc& document = bench.Document();
	ViewTickBench& view = bench.View();
	CUndoHistory& history = document.GetHistory();
	document.SetTerrainSubTool(subTool);
	history.ResetHistory(false);
	view.Tick(x, y, false);
	view.Tick(x, y, true);
	const CUndoHistory::Node* entry = history.GetCurrentNode();
	const uint32_t entries = history.GetEntries().GetCount();
	double total = 0.0;
	int32_t tick = 0;
	for (auto _ : state)
	{
		move(tick++, x, y);
		const auto start = std::chrono::steady_clock::now();
		view.Tick(x, y, true);
		total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	}
	// The start entry and the stroke's, its ticks merged and shown in the History window.
	const uint32_t merged = entry != nullptr ? CUndoHistory::EntryOf(entry)->GetSubActionCount() : 0;
	const bool stroked = entries == 2 && history.GetCurrentNode() == entry && history.GetEntries().GetCount() == entries &&
		merged == uint32_t(state.iterations()) && bench.Windows().History().GetLineCount() == entries;
	view.Tick(x, y, false);
	history.ResetHistory(false);
	if (!stroked)
		state.SkipWithError("the ticks were not merged into one stroke shown in the History window");
	const double seconds = total / double(state.iterations());
	state.counters["tick_ms"] = seconds * 1e3;
	state.counters["share_of_10ms"] = seconds / TickSeconds;
}

void RaiseTick(benchmark::State& state)
{
	SculptBench* ready = Ready(state);
	if (ready == nullptr)
		return;
	SculptBench& bench = *ready;
	bench.Document().GetVertexSelection().Resize(bench.Terrain().GetVertexCount());
	// Across the view and back along its middle row, four pixels a tick.
	constexpr int32_t First = 200, Last = 824, Step = 4;
	int32_t step = Step;
	TimeStrokeTicks(state, bench, SubToolRaiseHeight, First, int32_t(ViewHeight / 2),
		[&](int32_t, int32_t& x, int32_t&)
		{
			x += step;
			step = x <= First || x >= Last ? -step : step;
		});
}

// Every vertex of the terrain selected; the count.
uint32_t SelectEveryVertex(SculptBench& bench)
{
	CVertexSelection& selection = bench.Document().GetVertexSelection();
	const uint32_t count = bench.Terrain().GetVertexCount(), perRow = bench.Terrain().GetWidth();
	selection.Resize(count);
	for (uint32_t vertex = 0; vertex < count; ++vertex)
		selection.Select({1.0f, int32_t(vertex), int32_t(vertex % perRow), int32_t(vertex / perRow), 0});
	return count;
}

void PushPullWholeTerrain(benchmark::State& state)
{
	SculptBench* ready = Ready(state);
	if (ready == nullptr)
		return;
	SculptBench& bench = *ready;
	CVertexSelection& selection = bench.Document().GetVertexSelection();
	const uint32_t count = SelectEveryVertex(bench);
	// Up four pixels and down again: the whole map pulled and pushed back, tick after tick.
	TimeStrokeTicks(state, bench, SubToolPushPullHeight, int32_t(ViewWidth / 2), int32_t(ViewHeight / 2),
		[](int32_t tick, int32_t&, int32_t& y)
		{ y += tick % 2 == 0 ? -4 : 4; });
	selection.Resize(count);
	state.counters["selected"] = double(count);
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

void SelectionFrame(benchmark::State& state)
{
	SculptBench* ready = Ready(state);
	if (ready == nullptr)
		return;
	SculptBench& bench = *ready;
	bench.Document().SetTerrainSubTool(SubToolPushPullHeight);
	HeadlessViewSession& session = bench.Session();
	session.View().RunViewCommand(CommandGotoMapCenter);
	session.View().RunViewCommand(CommandGameCamera);
	constexpr int Frames = 5;
	bench.Document().GetVertexSelection().Resize(bench.Terrain().GetVertexCount());
	session.Frame();
	double unselected = 0.0;
	for (int frame = 0; frame < Frames; ++frame)
		unselected += session.Frame();
	const uint32_t count = SelectEveryVertex(bench);
	session.Frame();
	double total = 0.0;
	for (auto _ : state)
	{
		const double seconds = session.Frame();
		state.SetIterationTime(seconds);
		total += seconds;
	}
	// Drawn back from there along the camera's line, to 250 units: the markers of much of the map,
	// each a few pixels wide.
	ViewCamera& camera = session.View().GetCamera();
	const L_Vector target = camera.Get().target, back = camera.Get().position - target;
	camera.Place(target + back * (250.0f / back.Length()), target);
	session.Frame();
	double overview = 0.0;
	for (int frame = 0; frame < Frames; ++frame)
		overview += session.Frame();
	bench.Document().GetVertexSelection().Resize(count);
	// The ticks' camera back, for the benchmarks that follow.
	bench.View().Camera().Apply(true);
	bench.View().Camera().NotifyCameraMoved();
	state.counters["frame_ms"] = total / double(state.iterations()) * 1e3;
	state.counters["unselected_frame_ms"] = unselected / Frames * 1e3;
	state.counters["overview_frame_ms"] = overview / Frames * 1e3;
	state.counters["selected"] = double(count);
}
} // namespace

BENCHMARK(RaiseTick)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(PushPullWholeTerrain)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(StrokeUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SelectionFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
