// A render-state set that the cache filters (hit), one that reaches the device (miss), and the
// device call alone as the floor, all on a quiet recording device.
#include "L_Rasterizer.h"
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
}
