// How long the minimap takes to picture the full 512 x 512 world, against the peer every
// designer sees: one frame of the 3D view over the same world, both on Mesa's llvmpipe. Each
// ends with its read-back (the minimap's picture, the frame's pixels), so that both have
// finished on the device when the clock stops. The minimap is drawn only on request; the
// ratio says how many view frames one request costs.
#include "CMiniMapRenderer.h"
#include "EglSurfacelessContext.h"
#include "FullWorldBench.h"
#include "GlRenderSystem.h"
#include "L_Rasterizer.h"
#include "L_Terrain.h"
#include "WindowSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t ViewWidth = 1024, ViewHeight = 768;

EglSurfacelessContext& GlContext()
{
	static EglSurfacelessContext context;
	return context;
}

double Now()
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The frame's pixels, as the view's present hands them on.
void ReadFrame(std::vector<uint8_t>& pixels)
{
	RenderSurface* back = nullptr;
	if (L_Rasterizer::GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back) != D3D_OK)
		return;
	D3DLOCKED_RECT locked;
	if (back->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK)
	{
		for (uint32_t row = 0; row < ViewHeight; ++row)
			std::memcpy(&pixels[size_t(row) * ViewWidth * 4], static_cast<uint8_t*>(locked.pBits) + size_t(row) * uint32_t(locked.Pitch), ViewWidth * 4);
		back->UnlockRect();
	}
	back->Release();
}

// The game camera over the map's centre, as the view starts on a world.
void PlaceViewCamera(const L_Terrain& terrain)
{
	L_Projection projection;
	projection.aspect = float(ViewWidth) / float(ViewHeight);
	projection.zNear = 1.0f;
	projection.zFar = 300.0f;
	L_Rasterizer::SetProjectionMatrix(projection);
	const float x = terrain.GetWorldWidth() * 0.5f, y = terrain.GetWorldHeight() * 0.5f;
	const L_Vector target(x, y, terrain.GetHeightAt(x, y));
	const float distance = 34.5f, polar = 0.6981317f;
	L_Rasterizer::SetViewMatrix(L_Vector(x, y - distance * std::sin(polar), target.z + distance * std::cos(polar)), target, L_Vector(0.0f, 0.0f, 1.0f));
}

void ViewFrame(L_Terrain& terrain, std::vector<uint8_t>& pixels)
{
	terrain.ResetDrawLists();
	L_Rasterizer::SetClearColor(L_Color(0xFF000000u));
	L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
	L_Rasterizer::BeginScene();
	L_Rasterizer::EnableLighting(false);
	L_Rasterizer::EnableZBuffer(true);
	L_Rasterizer::EnableZWrites(true);
	L_Rasterizer::SetCullMode(D3DCULL_CW);
	L_Rasterizer::SetDefaultMaterial();
	terrain.Render();
	L_Rasterizer::EndScene();
	ReadFrame(pixels);
}

void MiniMapAgainstViewFrame(benchmark::State& state)
{
	if (!GlContext().Create())
	{
		state.SkipWithError("no EGL context");
		return;
	}
	InstallGlRenderSystem(&GlContext());
	SetHeadlessDisplaySize(ViewWidth, ViewHeight);
	{
		FullWorldBench::FullWorld full; // starts the rasterizer on the OpenGL backend
		L_Terrain& terrain = *full.world.GetTerrain();
		if (!L_Rasterizer::InitPredefinedBuffers() || !terrain.ReleaseRenderData())
			state.SkipWithError("the world cannot be drawn");
		CMiniMapRenderer minimap;
		if (!minimap.Create(&terrain, nullptr))
			state.SkipWithError("no minimap");
		PlaceViewCamera(terrain);
		std::vector<uint8_t> frame(size_t(ViewWidth) * ViewHeight * 4);
		ViewFrame(terrain, frame); // the first frame builds the device's programs

		double minimapSeconds = 0.0, frameSeconds = 0.0;
		for (auto _ : state)
		{
			double start = Now();
			minimap.Render(true);
			minimapSeconds += Now() - start;
			start = Now();
			ViewFrame(terrain, frame);
			frameSeconds += Now() - start;
		}
		const double runs = double(state.iterations());
		state.counters["minimap_ms"] = minimapSeconds * 1000.0 / runs;
		state.counters["view_frame_ms"] = frameSeconds * 1000.0 / runs;
		state.counters["minimap_per_view_frame"] = frameSeconds > 0.0 ? minimapSeconds / frameSeconds : 0.0;
		minimap.Release();
	}
	InstallGlRenderSystem(nullptr);
	SetHeadlessDisplaySize(HeadlessDisplayWidth, HeadlessDisplayHeight);
}
}

BENCHMARK(MiniMapAgainstViewFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
