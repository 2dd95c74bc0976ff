// ResetDrawList and Draw of a fully visible 256 x 256 lake with the editor's layers (1024
// patches of 8 x 8 cells), and memcpy of the bytes a frame writes into the two buffers, the
// bandwidth limit of the drawing. Draw and memcpy report bytes per second over the same amount.
#include "L_VertexFormat.h"
#include "LakeBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
struct VisibleLake : BenchLake
{
	// What one frame writes: every visible patch's vertices, and its strip of all-wet cells
	// (18 indices in the first column, 20 in each other, a closing index, a joining one).
	int64_t FrameBytes() const
	{
		L_VertexFormat format;
		format.Set(lake->GetFVF());
		const int64_t patches = lake->GetVisiblePatches().GetCount();
		return patches * lake->GetVerticesPerPatch() * format.stride + patches * (18 + 7 * 20 + 2) * 2;
	}
};

void LakeResetDrawList(benchmark::State& state)
{
	VisibleLake visible;
	for (auto _ : state)
		visible.lake->ResetDrawList();
	state.counters["patches"] = double(visible.lake->GetVisiblePatches().GetCount());
}
BENCHMARK(LakeResetDrawList)->Unit(benchmark::kMicrosecond);

void LakeDraw(benchmark::State& state)
{
	VisibleLake visible;
	for (auto _ : state)
		visible.lake->Draw();
	state.SetBytesProcessed(int64_t(state.iterations()) * visible.FrameBytes());
}
BENCHMARK(LakeDraw)->Unit(benchmark::kMicrosecond);

void LakeFrameMemcpy(benchmark::State& state)
{
	VisibleLake visible;
	const size_t bytes = size_t(visible.FrameBytes());
	std::vector<uint8_t> source(bytes, 0x5A), target(bytes);
	for (auto _ : state)
	{
		std::memcpy(target.data(), source.data(), bytes);
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(LakeFrameMemcpy)->Unit(benchmark::kMicrosecond);
}
