// A render-state set that the cache filters (hit), one that reaches the device (miss), and the
// device call alone as the floor, all on a quiet recording device; and what a handle costs each
// time it is used (its generation checked) next to reading a list node, the handle's old form.
#include "L_PointerList.h"
#include "L_Rasterizer.h"
#include "L_VertexBuffer.h"
#include "L_Startup.h"
#include "MessagePresenter.h"
#include "RecordingDevice.h"

#include <benchmark/benchmark.h>

namespace
{
int g_window = 0;

void Quiet(const char16_t*, const char16_t*, uint32_t) {}

struct Started
{
	Started()
	{
		EngineStartup();
		SetMessagePresenter(Quiet);
		L_DisplaySettings settings;
		settings.displayMode = 1;
		L_Rasterizer::Init(settings, &g_window);
	}
	~Started() { L_Rasterizer::Kill(); }
};

void CachedSetHit(benchmark::State& state)
{
	Started started;
	L_Rasterizer::SetCullMode(D3DCULL_CW);
	for (auto _ : state)
		benchmark::DoNotOptimize(L_Rasterizer::SetCullMode(D3DCULL_CW));
}
BENCHMARK(CachedSetHit);

void CachedSetMiss(benchmark::State& state)
{
	Started started;
	uint32_t mode = D3DCULL_CW;
	for (auto _ : state)
	{
		mode = mode == D3DCULL_CW ? D3DCULL_CCW : D3DCULL_CW;
		benchmark::DoNotOptimize(L_Rasterizer::SetCullMode(mode));
	}
}
BENCHMARK(CachedSetMiss);

void DeviceCallOnly(benchmark::State& state)
{
	Started started;
	RenderDevice* device = L_Rasterizer::GetDevice();
	uint32_t mode = D3DCULL_CW;
	for (auto _ : state)
	{
		mode = mode == D3DCULL_CW ? D3DCULL_CCW : D3DCULL_CW;
		benchmark::DoNotOptimize(device->SetRenderState(D3DRS_CULLMODE, mode));
	}
}
BENCHMARK(DeviceCallOnly);

// A live handle resolved to its record, as every draw, lock and set of a resource does.
void HandleUse(benchmark::State& state)
{
	Started started;
	const HLVERTEXBUFFER handle = L_VertexBufferManager::CreateDynamic(0x002, 12, 16, true);
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(handle);
		benchmark::DoNotOptimize(L_Rasterizer::GetHandleObject(handle));
	}
	L_VertexBufferManager::Release(handle);
}
BENCHMARK(HandleUse);

// A handle kept after its release, refused.
void StaleHandleUse(benchmark::State& state)
{
	Started started;
	const HLVERTEXBUFFER handle = L_VertexBufferManager::CreateDynamic(0x002, 12, 16, true);
	L_VertexBufferManager::Release(handle);
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(handle);
		benchmark::DoNotOptimize(L_Rasterizer::GetHandleObject(handle));
	}
}
BENCHMARK(StaleHandleUse);

// The floor: a handle that was its list node, read with no check at all.
void ListNodeRead(benchmark::State& state)
{
	L_PointerList list;
	int record = 0;
	L_PointerListNode* node = list.PushBack(&record);
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(node);
		benchmark::DoNotOptimize(node->value);
	}
}
BENCHMARK(ListNodeRead);
}
