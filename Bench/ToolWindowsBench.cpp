// How long the minimap takes to picture the full 512 x 512 world, against the peer every
// designer sees: one frame of the 3D view over the same world opened in the document, both on
// Mesa's llvmpipe. The minimap draws as its window does when asked to (the picture drawn again
// and read back into the window's bitmap); the view's frame is the whole frame the view paints,
// finished. The two take turns that swap which goes first, so that neither always runs on the
// caches the other left, and are timed by the wall clock (llvmpipe rasterises on threads of its
// own). The minimap is drawn only on request; the ratio says how many view frames one request
// costs.
#include "CWedDoc.h"
#include "FullWorldView.h"
#include "MiniMapViewBench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace
{
constexpr uint32_t ViewWidth = 1024, ViewHeight = 768;

double Now()
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The view started on the full world with the game's camera over the map's centre, as the
// view starts on a world, and the minimap window's logic attached to the same document.
class MiniMapBench
{
public:
	MiniMapBench() : m_session(ViewWidth, ViewHeight, "TovaraToolWindowsBench.wor", FullWorldBench::SampleTypedWorldBytes()) {}

	const char* Failure() const { return m_session.Failure(); }

	// The window's redraw; its wall-clock seconds.
	double MiniMap()
	{
		const double start = Now();
		m_session.RedrawMiniMap();
		return Now() - start;
	}

	double ViewFrame() { return m_session.View().Frame(); }

private:
	MiniMapViewSession m_session;
};

void MiniMapAgainstViewFrame(benchmark::State& state)
{
	MiniMapBench bench;
	if (const char* failure = bench.Failure())
	{
		state.SkipWithError(failure);
		return;
	}
	// The first of each builds the device's programs.
	bench.ViewFrame();
	bench.MiniMap();

	double minimapSeconds = 0.0, frameSeconds = 0.0;
	bool minimapFirst = true;
	for (auto _ : state)
	{
		if (minimapFirst)
		{
			minimapSeconds += bench.MiniMap();
			frameSeconds += bench.ViewFrame();
		}
		else
		{
			frameSeconds += bench.ViewFrame();
			minimapSeconds += bench.MiniMap();
		}
		minimapFirst = !minimapFirst;
	}
	const double runs = double(state.iterations());
	state.counters["minimap_ms"] = minimapSeconds * 1000.0 / runs;
	state.counters["view_frame_ms"] = frameSeconds * 1000.0 / runs;
	state.counters["minimap_per_view_frame"] = frameSeconds > 0.0 ? minimapSeconds / frameSeconds : 0.0;
}
}

BENCHMARK(MiniMapAgainstViewFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
