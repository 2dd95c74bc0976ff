// SetAsCurrentMaterial when nothing changed (the common case in a frame) and when one stage
// argument alternates; AddItem and Flush of 1000 items spread over 50 materials.
#include "L_DrawList.h"
#include "L_IndexBuffer.h"
#include "L_Material.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "L_VertexBuffer.h"
#include "MessagePresenter.h"

#include <benchmark/benchmark.h>

namespace
{
int g_window = 0;

void Quiet(const char16_t*, const char16_t*, uint32_t) {}

// Declared first in each benchmark, so it is destroyed last: materials and draw lists go while the
// rasterizer is still up.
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

L_Material TwoStageMaterial()
{
	L_Material material;
	material.SetStageDefaults(nullptr, nullptr);
	return material;
}

void SetAsCurrentUnchanged(benchmark::State& state)
{
	Started started;
	const L_Material material = TwoStageMaterial();
	// Untimed first call makes the material current, so even the first timed call finds nothing
	// changed.
	material.SetAsCurrentMaterial();
	for (auto _ : state)
		material.SetAsCurrentMaterial();
}
BENCHMARK(SetAsCurrentUnchanged);

void SetAsCurrentOneStageChanged(benchmark::State& state)
{
	Started started;
	L_Material first = TwoStageMaterial();
	L_Material second = first;
	// The copies differ in this one argument alone, so each alternating call after the first has a
	// single stage value to change.
	second.stages[1].colorArg2 = D3DTA_DIFFUSE;
	bool flip = false;
	for (auto _ : state)
	{
		(flip ? first : second).SetAsCurrentMaterial();
		flip = !flip;
	}
}
BENCHMARK(SetAsCurrentOneStageChanged);

void AddItemAndFlush1000Over50Materials(benchmark::State& state)
{
	Started started;
	L_DrawList list;
	list.Init(0x152, 1024, false);
	HLVERTEXBUFFER streams[4];
	const uint32_t strides[4] = {12, 12, 4, 8};
	for (int i = 0; i < 4; ++i)
		streams[i] = L_VertexBufferManager::CreateStatic(0x152, strides[i], 64, false);
	HLINDEXBUFFER indices = L_IndexBufferManager::CreateStatic(192, false);
	L_Material materials[50];
	// Powers 0 to 49 keep the 50 materials distinct in value as well as in address.
	for (int i = 0; i < 50; ++i)
		materials[i].power = float(i);
	const L_Matrix world;
	for (auto _ : state)
	{
		for (int i = 0; i < 1000; ++i)
		{
			L_StreamSet* set = nullptr;
			// 7 shares no factor with 50, so neighbouring items never share a material and each
			// material gets 20 of the 1000: items 0, 1, 7 and 8 take materials 0, 7, 49 and 6.
			list.AddItem(20, 1.0f + float(i % 7), 0xFFFFFFFF, &materials[(i * 7) % 50], world, indices, set, L_DrawList::TriangleList);
			// AddItem hands the stream set back through the pointer, and the caller fills it
			// before Flush.
			for (int s = 0; s < 4; ++s)
				set->streams[s] = streams[s];
		}
		list.Flush();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
	list.Clear();
}
BENCHMARK(AddItemAndFlush1000Over50Materials);
}
