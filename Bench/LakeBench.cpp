// ResetDrawList and Draw of a fully visible 256 x 256 lake with the editor's layers (1024
// patches of 8 x 8 cells), and memcpy of the bytes a frame writes into the two buffers, the
// bandwidth limit of the drawing. Draw and memcpy report bytes per second over the same amount.
#include "L_Lake.h"
#include "L_LakeDesc.h"
#include "L_LakeManager.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "L_VertexFormat.h"
#include "LakeDescriptions.h"
#include "MessagePresenter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
int g_window = 0;

void Quiet(const char16_t*, const char16_t*, uint32_t) {}

struct VisibleLake
{
	VisibleLake()
	{
		EngineStartup();
		SetMessagePresenter(Quiet);
		L_DisplaySettings settings;
		settings.displayMode = 1;
		L_Rasterizer::Init(settings, &g_window);
		L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr);
		LakeRectangle rectangle;
		rectangle.cellsX = rectangle.cellsY = 256;
		L_LakeDesc desc;
		DescribeLakeRectangle(desc, rectangle, 8, 32);
		DescribeEditorLayers(desc);
		lake = L_LakeManager::GetLake(L_LakeManager::CreateLake(desc));
		L_Projection projection;
		projection.Set(0.7853982f, 1.25f, 1.0f, 2000.0f);
		L_Rasterizer::SetProjectionMatrix(projection);
		L_Rasterizer::SetViewMatrix(L_Vector(128.0f, 128.0f, 800.0f), L_Vector(128.0f, 128.0f, 0.0f), L_Vector(0.0f, 1.0f, 0.0f));
		lake->ResetDrawList();
	}
	~VisibleLake()
	{
		L_LakeManager::Kill();
		L_Rasterizer::Kill();
	}

	// What one frame writes: every visible patch's vertices, and its strip of all-wet cells
	// (18 indices in the first column, 20 in each other, a closing index, a joining one).
	int64_t FrameBytes() const
	{
		L_VertexFormat format;
		format.Set(lake->GetFVF());
		const int64_t patches = lake->GetVisiblePatches().GetCount();
		return patches * lake->GetVerticesPerPatch() * format.stride + patches * (18 + 7 * 20 + 2) * 2;
	}

	L_Lake* lake = nullptr;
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
