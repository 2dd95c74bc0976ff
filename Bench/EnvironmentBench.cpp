// The environment's per-frame work on a quiet recording device: RenderGrass over 100 fully
// grown tiles at density 8 (102400 blades, five buffer fills), and CloudLayer's rewrite of its
// shadow map from 512 x 512 and 1024 x 1024 sources. Each races memcpy of the bytes it writes
// (the blades' vertices and indices, the map's texels), the bandwidth limit of the job.
#include "../Libraries/Render/Tests/MemoryArchive.h"
#include "CloudLayer.h"
#include "Environment.h"
#include "Interleaved.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "L_Terrain.h"
#include "L_TextureManager.h"
#include "MessagePresenter.h"
#include "SkyImages.h"
#include "TerrainWriters.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
void Quiet(const char16_t*, const char16_t*, uint32_t) {}

class BenchRasterizer
{
public:
	BenchRasterizer()
	{
		EngineStartup();
		SetMessagePresenter(Quiet);
		L_DisplaySettings settings;
		settings.displayMode = 1;
		L_Rasterizer::Init(settings, &m_window);
	}
	~BenchRasterizer() { L_Rasterizer::Kill(); }
	BenchRasterizer(const BenchRasterizer&) = delete;
	BenchRasterizer& operator=(const BenchRasterizer&) = delete;

private:
	int m_window = 0;
};

void RenderGrassFrame(benchmark::State& state)
{
	BenchRasterizer rasterizer;
	// 40 x 40 cells: ten by ten tiles, every corner grass, every vertex opaque; the eye above
	// the middle, near enough that no blade fades.
	L_Terrain terrain;
	TerrainWriters::TerrainBuild build;
	build.columns = build.rows = 40;
	TerrainWriters::TerrainField field;
	if (!TerrainWriters::BuildTerrainField(build, field) || !TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), terrain))
	{
		state.SkipWithError("terrain");
		return;
	}
	for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
		terrain.SetDiffuseColor(n, L_Color(0xFF808080));
	for (uint32_t r = 0; r <= 40; r += 4)
		for (uint32_t c = 0; c <= 40; c += 4)
			terrain.SetTileType(c, r, Environment::GrassTileType);
	L_Projection projection;
	projection.Set(1.6f, 1.0f, 1.0f, 1000.0f);
	L_Rasterizer::SetProjectionMatrix(projection);
	L_Rasterizer::SetViewMatrix(L_Vector(20.0f, 20.0f, 25.0f), L_Vector(20.0f, 20.0f, 0.0f), L_Vector(0.0f, 1.0f, 0.0f));
	terrain.ResetDrawLists();
	GrassSettings settings;
	settings.density = 8;
	Environment::ApplyGrassSettings(&terrain, settings, 0);
	Environment::SetWind(L_Vector(0.5f, 0.25f, 0.0f));
	Environment::Update(0);
	uint32_t now = 0;
	Environment::RenderGrass(now += 40);
	const size_t bytes = size_t(100) * Environment::GetBladesPerTile() * 3 * (Environment::Stride + 2);
	std::vector<uint8_t> source(bytes, 0x5A), target(bytes);
	BenchInterleaved::Race(
		state, "vs_memcpy", [&]
		{ Environment::RenderGrass(now += 40); },
		[&]
		{
			std::memcpy(target.data(), source.data(), bytes);
			benchmark::ClobberMemory();
		});
	state.counters["tiles"] = double(terrain.GetVisibleTiles().GetCount());
	state.counters["cells"] = double(Environment::GetCurrentCellCount());
	Environment::Kill();
	terrain.Kill();
}
BENCHMARK(RenderGrassFrame)->Unit(benchmark::kMicrosecond);

void WriteShadowTexture(benchmark::State& state)
{
	BenchRasterizer rasterizer;
	const uint32_t edge = uint32_t(state.range(0));
	MemoryArchive textures;
	for (uint32_t n = 0; n < CloudLayer::SourceTextureIndex; ++n)
		textures.Add("", {});
	textures.Add("Textures\\Clouds.tga", TerrainWriters::SkyTga(TerrainWriters::CloudSourceImage(edge, edge, 11)));
	L_TextureManager::InitTextureTable(CloudLayer::SourceTextureIndex + 1, &textures);
	CloudLayer layer;
	if (!layer.Create(0.99f))
	{
		state.SkipWithError("cloud layer");
		return;
	}
	layer.SetCoverage(0.35f);
	const size_t bytes = size_t(edge) * edge * 4;
	std::vector<uint8_t> source(bytes, 0x5A), target(bytes);
	BenchInterleaved::Race(
		state, "vs_memcpy", [&]
		{ layer.WriteShadowTexture(); },
		[&]
		{
			std::memcpy(target.data(), source.data(), bytes);
			benchmark::ClobberMemory();
		});
	layer.Kill();
	L_TextureManager::FreeTextureTable();
}
BENCHMARK(WriteShadowTexture)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
}
