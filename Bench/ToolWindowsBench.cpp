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
#include "HeadlessViewBench.h"
#include "MiniMapWindowCore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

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
	MiniMapBench()
		: m_bytes(FullWorldBench::SampleTypedWorldBytes()),
		  m_session(ViewWidth, ViewHeight, TOVARA_SAMPLE_CONTENT, "TovaraToolWindowsBench.wor", [this]
			  { return std::move(m_bytes); })
	{
		if (m_session.Failure() == nullptr)
			m_attached = m_minimap.AttachDocument(m_session.Document());
	}
	~MiniMapBench() { m_minimap.Release(); }
	MiniMapBench(const MiniMapBench&) = delete;
	MiniMapBench& operator=(const MiniMapBench&) = delete;

	const char* Failure() const
	{
		if (const char* failure = m_session.Failure())
			return failure;
		return m_attached ? nullptr : "no minimap";
	}

	// The window's redraw: the picture drawn again and read back; its wall-clock seconds.
	double MiniMap()
	{
		const double start = Now();
		m_minimap.UpdateImage();
		m_minimap.ReadPicture(m_picture);
		return Now() - start;
	}

	double ViewFrame() { return m_session.Frame(); }

private:
	std::vector<uint8_t> m_bytes;
	HeadlessViewSession m_session;
	MiniMapWindowCore m_minimap;
	bool m_attached = false;
	std::vector<uint32_t> m_picture;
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
