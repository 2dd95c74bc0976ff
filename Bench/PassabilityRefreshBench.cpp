// Passability painting on the full 512 x 512 world (noise hills, 1,800 objects, 250 effects and
// 250 decals) opened in the document on the recording device:
//   PaintDab: one input tick of a "Paint Impassability" stroke with a 30 x 30 brush, as the view
//     runs the tool: the cursor moved a few pixels, the pick along its ray, the footprint there
//     and the dab merged into the stroke's one entry, its Do refreshing the shown layer and its
//     display copies; as a share of the 10 ms input tick.
//   StrokeEndRefresh: what the release of the button runs (layers 0 and 1 and the shown one
//     computed again, display copies taken), as a share of the tick and of a 60 Hz frame.
#include "CPassabilityTool.h"
#include "CTerrainTool.h"
#include "CWedDoc.h"
#include "FullWorldDocument.h"
#include "L_ArchiveRegistry.h"
#include "L_ResourceDatabase.h"
#include "L_Terrain.h"
#include "PassabilityStrokes.h"
#include "ShellCommands.h"
#include "ViewTickBench.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
using namespace FullWorldBench;

constexpr double TickSeconds = 0.010;
constexpr double FrameSeconds = 1.0 / 60.0;
constexpr int32_t BrushSide = 30;

class PassabilityBench : public FullWorldDocumentBench
{
public:
	static constexpr uint32_t Width = 800, Height = 600;

	PassabilityBench() : FullWorldDocumentBench("TovaraPassabilityBench.wor"), m_view(*m_document, Width, Height)
	{
		m_document->SetShownPassabilityLayer(0);
		m_document->SetToolMode(ModePassability);
		m_document->SetEditSubMode(CWedDoc::SubModePlace);
		// The terrain tool's registration gives every mode's tick its footprint.
		RegisterTerrainTool();
		RegisterPassabilityTool();
		CEditBrush& brush = m_document->GetBrush();
		brush.width = brush.height = BrushSide;
		brush.ComputeWeights();
		// A hundred units from the middle of the map, 53 degrees above it.
		L_Projection projection;
		projection.Set(ViewCamera::FieldOfView, float(Width) / float(Height), ViewCamera::NearPlane, 5000.0f);
		L_Rasterizer::SetProjectionMatrix(projection);
		m_view.Camera().Get().projection = projection;
		const L_Terrain& terrain = *m_document->GetWorld().GetTerrain();
		const L_Vector target(256.0f, 256.0f, terrain.GetHeightAt(256.0f, 256.0f));
		m_view.Camera().Place(target + L_Vector(0.0f, -60.0f, 80.0f), target);
	}

	ViewTickBench& View() { return m_view; }

private:
	ViewTickBench m_view;
};

PassabilityBench& Bench()
{
	static PassabilityBench* bench = new PassabilityBench;
	return *bench;
}

void PaintDab(benchmark::State& state)
{
	PassabilityBench& bench = Bench();
	CWedDoc& document = bench.Document();
	ViewTickBench& view = bench.View();
	// The press paints the stroke's first dab and starts its entry; every tick after it moves
	// the cursor along a line across the view and back, four pixels at a time.
	constexpr int32_t Row = int32_t(PassabilityBench::Height / 2), First = 100, Last = 700, Step = 4;
	int32_t x = First, step = Step;
	document.GetHistory().ResetHistory(false);
	view.Tick(x, Row, true);
	const CUndoHistory::Node* entry = document.GetHistory().GetCurrentNode();
	const uint32_t entries = document.GetHistory().GetEntries().GetCount();
	double total = 0.0;
	for (auto _ : state)
	{
		x += step;
		step = x <= First || x >= Last ? -step : step;
		const double start = ThreadSeconds();
		view.Tick(x, Row, true);
		total += ThreadSeconds() - start;
	}
	// The start entry and the stroke's.
	const bool merged = entries == 2 && document.GetHistory().GetCurrentNode() == entry && document.GetHistory().GetEntries().GetCount() == entries;
	view.Tick(x, Row, false); // the release ends the stroke
	document.GetHistory().ResetHistory(false);
	if (!merged || document.GetFootprint().IsEmpty())
		state.SkipWithError("the stroke painted no dabs into its one entry");
	const double dab = total / double(state.iterations());
	state.counters["dab_ms"] = dab * 1e3;
	state.counters["share_of_10ms"] = dab / TickSeconds;
	state.counters["footprint"] = double(document.GetFootprint().GetCount());
}

void StrokeEndRefresh(benchmark::State& state)
{
	CWedDoc& document = Bench().Document();
	double total = 0.0;
	for (auto _ : state)
	{
		const double start = ThreadSeconds();
		PassabilityStrokeEnd(document);
		total += ThreadSeconds() - start;
	}
	const double refresh = total / double(state.iterations());
	state.counters["refresh_ms"] = refresh * 1e3;
	state.counters["share_of_10ms"] = refresh / TickSeconds;
	state.counters["share_of_frame"] = refresh / FrameSeconds;
}
} // namespace

BENCHMARK(PaintDab)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(StrokeEndRefresh)->Unit(benchmark::kMillisecond)->Iterations(20);
