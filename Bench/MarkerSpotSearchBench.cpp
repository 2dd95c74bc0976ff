// The marker preview on the full 512 x 512 world (noise hills, two lakes, 1,800 objects)
// opened in the document on the recording device:
//   WaterSpotSearch: one mouse move in place mode with "Water Ripple" (water only) chosen, the
//     cursor on a row far from both lakes, so the walkable-surface ray and all 20 squares of
//     the spot search run and find nothing: the worst a move costs, as a share of the 10 ms
//     input tick. "passes" is the squares one search tested.
#include "CMarkerTypeList.h"
#include "CWedDoc.h"
#include "FullWorldDocument.h"
#include "L_Terrain.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace FullWorldBench;

constexpr double TickSeconds = 0.010;
constexpr int32_t WaterRipple = 5;
// The lakes cover 64..128 and 320..384 on both axes; this row is more than 20 cells from both.
constexpr float FarRow = 460.0f;

class MarkerBench : public FullWorldDocumentBench
{
public:
	MarkerBench() : FullWorldDocumentBench("TovaraMarkerSpotSearchBench.wor") {}
};

MarkerBench& Bench()
{
	static MarkerBench* bench = new MarkerBench;
	return *bench;
}

void WaterSpotSearch(benchmark::State& state)
{
	CWedDoc& document = Bench().Document();
	CMarkerTypeList& markers = document.GetMarkers();
	const L_Terrain& terrain = *document.GetWorld().GetTerrain();
	markers.SetCurrentType(WaterRipple);
	if (markers.GetType(WaterRipple) == nullptr || markers.GetType(WaterRipple)->limitToWater == 0)
	{
		state.SkipWithError("the sample content has no water-limited type 5");
		return;
	}
	const L_Vector down(0.0f, 0.0f, -1.0f);
	float x = 20.0f;
	double total = 0.0;
	bool found = false;
	for (auto _ : state)
	{
		const L_Vector ground(x, FarRow, terrain.GetHeightAt(x, FarRow));
		const L_Vector eye(x, FarRow, ground.z + 100.0f);
		const double start = ThreadSeconds();
		markers.UpdatePlacementPreview(ground, eye, down);
		total += ThreadSeconds() - start;
		found = found || markers.IsPreviewValid();
		x = x < 490.0f ? x + 7.0f : 20.0f;
	}
	if (found)
		state.SkipWithError("a spot was found: not the worst case");

	MarkerPlacementSearch search;
	search.cursor = L_Vector(250.0f, FarRow, 0.0f);
	search.minWaterDepth = markers.GetType(WaterRipple)->minWaterDepth;
	search.maxWaterDepth = markers.GetType(WaterRipple)->maxWaterDepth;
	uint32_t passes = 0;
	CMarkerTypeList::FindPlacementSpot(
		markers.GetSearchGrid(), search, [&](float sx, float sy)
		{ return markers.SpotPasses(CMarkerTypeList::Rule::Water, search, sx, sy); },
		&passes);

	const double move = total / double(state.iterations());
	state.counters["move_ms"] = move * 1e3;
	state.counters["share_of_10ms"] = move / TickSeconds;
	state.counters["passes"] = passes;
}
} // namespace

BENCHMARK(WaterSpotSearch)->Unit(benchmark::kMillisecond)->Iterations(200);
