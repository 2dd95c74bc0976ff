// Terrain sculpting on the full 512 x 512 world (noise hills, 1,800 objects, 250 effects and
// 250 decals) opened in the document on the recording device, with a 30 x 30 brush:
//   RaiseTick: one tick of a raise stroke (the pick along a ray, the footprint, the action's
//     capture and Do with the patch rebuild, the buffers' refill and the items dropped) as a
//     share of the 10 ms input tick.
//   PushPullWholeTerrain: one push/pull tick with every vertex selected.
//   StrokeUndoRedo: a 500-tick raise stroke undone as one entry against recording it (the two
//     raced in turns, Interleaved.h), and redone.
#include "CWedDoc.h"
#include "FullWorldDocument.h"
#include "StrokeUndoRace.h"
#include "L_ArchiveRegistry.h"
#include "L_ResourceDatabase.h"
#include "TerrainFootprint.h"
#include "TerrainHeightActions.h"
#include "TerrainStrokes.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
using namespace FullWorldBench;

constexpr double TickSeconds = 0.010;
constexpr uint32_t BrushSide = 30;
constexpr int StrokeTicks = 500;

class SculptBench : public FullWorldDocumentBench
{
public:
	SculptBench() : FullWorldDocumentBench("TovaraTerrainSculptingBench.wor")
	{
		CEditBrush& brush = m_document->GetBrush();
		brush.width = brush.height = BrushSide;
		brush.rate = 0.02f;
		brush.ComputeWeights();
	}

	L_Terrain& Terrain() { return *m_document->GetWorld().GetTerrain(); }

	// The ground under a point, picked along a ray from above as the view picks, and the
	// footprint there.
	void PickAndUpdate(float x, float y)
	{
		L_Vector hit;
		if (!Terrain().IntersectRay(L_Vector(x, y, 200.0f), L_Vector(0.0f, 0.0f, -1.0f, 0.0f), hit, nullptr))
			hit = L_Vector(x, y, 0.0f);
		UpdateBrushFootprint(*m_document, hit);
	}
};

SculptBench& Bench()
{
	static SculptBench* bench = new SculptBench;
	return *bench;
}

void RaiseTick(benchmark::State& state)
{
	SculptBench& bench = Bench();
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
	SculptBench& bench = Bench();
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
	SculptBench& bench = Bench();
	CWedDoc& document = bench.Document();
	document.GetVertexSelection().Resize(bench.Terrain().GetVertexCount());
	RaceStrokeUndo(state, document, [&](auto&& footprint)
		{
			for (int tick = 0; tick < StrokeTicks; ++tick)
			{
				footprint([&]
					{ bench.PickAndUpdate(60.0f + float(tick) * 0.75f, 300.0f); });
				RecordPaintHeight(document, true, tick > 0);
			} });
}
} // namespace

BENCHMARK(RaiseTick)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(PushPullWholeTerrain)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StrokeUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(3);
