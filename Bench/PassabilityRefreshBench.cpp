// Passability painting on the full 512 x 512 world (noise hills, 1,800 objects, 250 effects and
// 250 decals) opened in the document on the recording device:
//   PaintDab: one "Paint Impassability" dab of a 30 x 30 footprint, its Do refreshing the shown
//     layer and its display copies, as a share of the 10 ms input tick.
//   StrokeEndRefresh: what the release of the button runs (layers 0 and 1 and the shown one
//     computed again, display copies taken), as a share of the tick and of a 60 Hz frame.
#include "CWedDoc.h"
#include "FullWorldDocument.h"
#include "L_ArchiveRegistry.h"
#include "L_ResourceDatabase.h"
#include "L_Terrain.h"
#include "PassabilityStrokes.h"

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
	PassabilityBench() : FullWorldDocumentBench("TovaraPassabilityBench.wor")
	{
		m_document->SetShownPassabilityLayer(0);
	}

	// A square footprint from (column, row), every weight 1.
	void FootprintAt(int32_t column, int32_t row)
	{
		const L_Terrain& terrain = *m_document->GetWorld().GetTerrain();
		const int32_t perRow = int32_t(terrain.GetWidth());
		CBrushFootprint& footprint = m_document->GetFootprint();
		footprint.Clear();
		for (int32_t r = row; r < row + BrushSide; ++r)
			for (int32_t c = column; c < column + BrushSide; ++c)
				footprint.Append({1.0f, c + r * perRow, c, r, 0});
	}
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
	int32_t column = 20;
	uint8_t value = 1;
	double total = 0.0;
	for (auto _ : state)
	{
		bench.FootprintAt(column, 200);
		const double start = ThreadSeconds();
		RecordPaintImpassability(document, value, false);
		total += ThreadSeconds() - start;
		column = column < 400 ? column + 7 : 20;
		value = column == 20 ? uint8_t(1 - value) : value;
	}
	document.GetHistory().ResetHistory(false);
	const double dab = total / double(state.iterations());
	state.counters["dab_ms"] = dab * 1e3;
	state.counters["share_of_10ms"] = dab / TickSeconds;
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
