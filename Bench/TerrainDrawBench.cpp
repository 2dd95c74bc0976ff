// Terrain drawing and the terrain section on a headless rasterizer (the recording device, so
// the figures are the terrain's own CPU work and the calls it makes).
//
// Render: a fully visible 256 x 256 terrain of the editor's layout, one frame per iteration,
// patched mode against batched mode; draw calls per frame as a counter.
// Refill: RefillPatches of the patches under a 32 x 32 brush (patched mode), against a plain
// loop writing the same vertex, colour and index values into the same locked buffers.
// Section: Save and Load of 512^2 and 1024^2 noise terrains, against CompressBlock and
// DecompressBlock of the same vertex block.
#include "L_CompressedBlock.h"
#include "L_File.h"
#include "L_IndexBuffer.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "L_Terrain.h"
#include "L_TerrainPatch.h"
#include "L_VertexBuffer.h"
#include "MessagePresenter.h"
#include "RecordingDevice.h"
#include "TerrainWriters.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t Brush = 32;

// Takes the place of the engine's message presenter and drops what it is given, so that no message
// waits on a user during a run.
void Quiet(const char16_t*, const char16_t*, uint32_t) {}

// Made once, by the first StartRasterizer, and kept for every later one: the caps and the log are
// changed through this pointer.
RecordingSystem* g_system = nullptr;
// Only its address is used, as the window passed to Init.
int g_window = 0;

// Each hand-out adds a reference for the receiver, so the one g_system holds is not given away
// when the rasterizer is killed and started again.
RenderSystem* HandOut(void*)
{
	g_system->AddRef();
	return g_system;
}

// A rasterizer whose device reports stream offsets or not; the recording log is off.
void StartRasterizer(bool patched)
{
	// The first call sets up the engine, the presenter and the factory, which then stay; a later
	// call only kills the running rasterizer, so that Init can run again with other caps.
	static bool started = false;
	if (started)
		L_Rasterizer::Kill();
	else
	{
		EngineStartup();
		SetMessagePresenter(Quiet);
		g_system = new RecordingSystem;
		SetRenderSystemFactory(HandOut, nullptr);
		started = true;
	}
	// Must be set before Init, which brings up the device these caps describe.
	g_system->Caps().DevCaps2 = patched ? D3DDEVCAPS2_STREAMOFFSET : 0;
	g_system->Log().SetRecording(false);
	L_DisplaySettings settings;
	settings.displayMode = 1;
	// There is no benchmark state here to report a failure through, so the process stops.
	if (!L_Rasterizer::Init(settings, &g_window))
		std::abort();
}

// Equal sides give equal build values, so RefillPatches and its plain loop work on the same kind
// of ground. Callers start the rasterizer first.
std::unique_ptr<L_Terrain> MakeTerrain(uint32_t side)
{
	TerrainWriters::TerrainBuild build;
	build.columns = build.rows = side;
	build.shape = TerrainWriters::TerrainShape::Noise;
	build.amplitude = 40.0f;
	build.seed = 11;
	build.holeOneIn = 50;
	build.shadows = true;
	TerrainWriters::TerrainField field;
	auto terrain = std::make_unique<L_Terrain>();
	if (!TerrainWriters::BuildTerrainField(build, field) ||
		!TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), *terrain))
		std::abort();
	terrain->SetMaterialStageCount(0, 2);
	// Stage 0 takes layer 0 with coordinate set 0, stage 1 layer 1 with set 1. The plain refill
	// loop relies on these two sets when it writes four coordinate floats per vertex.
	for (uint32_t stage = 0; stage < 2; ++stage)
	{
		terrain->SetMaterialStageLayer(0, stage, int32_t(stage));
		terrain->SetMaterialStageCoordinateSet(0, stage, int32_t(stage));
	}
	if (!terrain->ReleaseRenderData())
		std::abort();
	return terrain;
}

// Looks straight down from above the centre. For side 256 the middle is 128 and the eye is at
// height 512, where a 45 degree view covers about 212 units each way at height 0, more than the
// 128 needed to the edge.
void LookAtAll(L_Terrain& terrain)
{
	const float middle = terrain.GetWorldWidth() / 2.0f;
	L_Projection projection;
	projection.Set(0.7853982f, 1.0f, 1.0f, middle * 16.0f);
	L_Rasterizer::SetProjectionMatrix(projection);
	// The up vector is +y because the view runs along -z: a z up would be parallel to it and leave
	// the view without a roll.
	L_Rasterizer::SetViewMatrix(L_Vector(middle, middle, middle * 4.0f), L_Vector(middle, middle, 0.0f), L_Vector(0.0f, 1.0f, 0.0f));
	terrain.ResetDrawLists();
}

// Argument 0 withholds the stream offset cap and gives batched mode, 1 grants it and gives patched
// mode. The terrain is made after the rasterizer, so that it meets the right caps.
void BM_Render(benchmark::State& state)
{
	const bool patched = state.range(0) != 0;
	StartRasterizer(patched);
	std::unique_ptr<L_Terrain> terrain = MakeTerrain(256);
	LookAtAll(*terrain);
	// Count one frame's draws with the log on.
	g_system->Log().SetRecording(true);
	g_system->Log().Clear();
	// This untimed frame also takes on whatever work only the first frame after the reset has.
	terrain->Render();
	// The open parenthesis keeps DrawIndexedPrimitiveUP calls out of the count.
	const double draws = double(g_system->Log().CountOf("DrawIndexedPrimitive("));
	g_system->Log().SetRecording(false);
	g_system->Log().Clear();
	for (auto _ : state)
		terrain->Render();
	state.counters["draws/frame"] = draws;
	state.counters["tiles"] = double(terrain->GetVisibleTiles().GetCount());
	state.SetLabel(patched ? "patched" : "batched");
	terrain.reset();
}
BENCHMARK(BM_Render)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The patches a brush at the grid's middle touches.
void BrushPatches(L_Terrain& terrain, L_PointerList& patches)
{
	// For 256 columns c0 is 112 and the last line is 144, the vertex line on the brush's far edge,
	// hence the inclusive bounds. With a patch width of 32 that would be patches 3 and 4 each way,
	// four in all. The column start serves for rows too, so the terrain must be square.
	const uint32_t c0 = terrain.GetCellColumns() / 2 - Brush / 2, size = terrain.GetPatchWidth();
	for (uint32_t row = c0 / size; row <= (c0 + Brush) / size; ++row)
		for (uint32_t column = c0 / size; column <= (c0 + Brush) / size; ++column)
			patches.PushBack(terrain.GetQuadtree().GetPatch(column, row));
}

void BM_RefillPatches(benchmark::State& state)
{
	StartRasterizer(true);
	std::unique_ptr<L_Terrain> terrain = MakeTerrain(256);
	L_PointerList patches;
	BrushPatches(*terrain, patches);
	for (auto _ : state)
		terrain->RefillPatches(patches);
	state.counters["patches"] = double(patches.GetCount());
	patches.ReleaseAll();
	terrain.reset();
}
BENCHMARK(BM_RefillPatches)->Unit(benchmark::kMicrosecond);

// The peer: the same values into the same locked buffers by a plain loop over each tile,
// without the coordinate sets' lookups shared with the batched mode.
void BM_RefillPatchesPlainLoop(benchmark::State& state)
{
	StartRasterizer(true);
	std::unique_ptr<L_Terrain> terrain = MakeTerrain(256);
	L_PointerList patches;
	BrushPatches(*terrain, patches);
	const L_VertexFormat& positions = terrain->GetPositionFormat();
	const L_VertexFormat& coordinates = terrain->GetTexCoordFormat();
	// A tile of a cells has a + 1 vertices along each edge, and the grid one more vertex per row
	// than it has cells.
	const uint32_t a = terrain->GetTileSize(), side = a + 1, perRow = terrain->GetCellColumns() + 1;
	const L_TerrainTextureCoordinateSet& set0 = terrain->GetCoordinateSet(0);
	const L_TerrainTextureCoordinateSet& set1 = terrain->GetCoordinateSet(1);
	for (auto _ : state)
		for (L_PointerListNode* node = patches.GetHead(); node != nullptr; node = node->next)
		{
			L_TerrainPatch& patch = *static_cast<L_TerrainPatch*>(node->value);
			L_StreamSet streams;
			// Stream 0 holds position and normal, 1 the diffuse colour, 2 the specular colour and
			// 3 the texture coordinates.
			patch.GetStreams(nullptr, streams);
			L_VertexBuffer* p = L_VertexBufferManager::GetObject(streams.streams[0]);
			L_VertexBuffer* d = L_VertexBufferManager::GetObject(streams.streams[1]);
			L_VertexBuffer* s = L_VertexBufferManager::GetObject(streams.streams[2]);
			L_VertexBuffer* t = L_VertexBufferManager::GetObject(streams.streams[3]);
			L_IndexBuffer* ib = L_IndexBufferManager::GetObject(patch.GetIndexBuffer());
			// A discarding lock does not keep the old contents, so the loop has to write every
			// vertex of the patch again, not just those under the brush.
			uint8_t* pos = static_cast<uint8_t*>(p->Lock(D3DLOCK_DISCARD));
			uint32_t* dif = static_cast<uint32_t*>(d->Lock(D3DLOCK_DISCARD));
			uint32_t* spe = static_cast<uint32_t*>(s->Lock(D3DLOCK_DISCARD));
			uint8_t* tex = static_cast<uint8_t*>(t->Lock(D3DLOCK_DISCARD));
			uint16_t* idx = ib->Lock(D3DLOCK_DISCARD);
			// Both run on across the patch's tiles, since these share one set of buffers. The
			// indices are 16-bit, so a patch's vertex numbers must stay below 65,536.
			uint32_t v = 0, k = 0;
			for (uint32_t n = 0; n < patch.GetTileCount(); ++n)
			{
				const L_TerrainTile& tile = patch.GetTile(n);
				const uint32_t C = tile.GetFirstColumn(), R = tile.GetFirstRow();
				const uint32_t base = v;
				for (uint32_t i = 0; i <= a; ++i)
					for (uint32_t j = 0; j <= a; ++j, ++v)
					{
						// Vertices on an edge between two tiles are written once for each tile.
						const uint32_t at = (C + j) + (R + i) * perRow;
						const L_TerrainVertex& vertex = *terrain->GetVertex(at);
						const float xyz[6] = {float(C + j), float(R + i), vertex.height, vertex.normal.x, vertex.normal.y, vertex.normal.z};
						std::memcpy(pos + size_t(v) * positions.stride, xyz, 24);
						dif[v] = terrain->ShadedDiffuse(at);
						std::memcpy(&spe[v], &vertex.specular, 4);
						// The remainder places the tile within the set's block of 4 or 64 cells:
						// first column 72 gives 0 and 8. Since j is added afterwards, a tile
						// ending on the block's edge reads the far edge's entry instead of
						// wrapping to the first.
						const uint32_t e0 = set0.EntryIndex((C % 4) + j, (R % 4) + i), e1 = set1.EntryIndex((C % 64) + j, (R % 64) + i);
						const float uv[4] = {set0.GetCoordinate(e0, 0), set0.GetCoordinate(e0, 1), set1.GetCoordinate(e1, 0), set1.GetCoordinate(e1, 1)};
						std::memcpy(tex + size_t(v) * coordinates.stride, uv, 16);
						// A cell is written on reaching its far corner, when its four vertices are
						// known; its hole flag is in the record of its near corner, one row and
						// one column back. Holes add no indices, so k ends lower.
						if (i > 0 && j > 0 && (terrain->GetVertex(at - perRow - 1)->shade & TerrainShadeHole) == 0)
						{
							// w is the vertex one row back. With 4 cells a side, v = 6 gives w = 1
							// and the triangles 0, 1, 5 and 1, 6, 5, which share the diagonal 1 to
							// 5.
							const uint32_t w = v - side;
							const uint16_t cell[6] = {uint16_t(w - 1), uint16_t(w), uint16_t(v - 1), uint16_t(w), uint16_t(v), uint16_t(v - 1)};
							std::memcpy(idx + k, cell, sizeof cell);
							k += 6;
						}
					}
				benchmark::DoNotOptimize(base);
			}
			p->Unlock();
			d->Unlock();
			s->Unlock();
			t->Unlock();
			ib->Unlock();
		}
	patches.ReleaseAll();
	terrain.reset();
}
BENCHMARK(BM_RefillPatchesPlainLoop)->Unit(benchmark::kMicrosecond);

// Built on first use and shared by the section benchmarks. Slot 1 is for 1024 and slot 0 for any
// other side, so a third size would get the terrain already in slot 0.
L_Terrain& SectionTerrain(uint32_t side)
{
	static std::unique_ptr<L_Terrain> terrains[2];
	std::unique_ptr<L_Terrain>& terrain = terrains[side == 1024 ? 1 : 0];
	if (!terrain)
	{
		StartRasterizer(false);
		terrain = MakeTerrain(side);
	}
	return *terrain;
}

std::vector<uint8_t> SavedSection(L_Terrain& terrain)
{
	L_File file;
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	if (!file.CreateMemory() || !terrain.Save(file) || !file.GetMemoryBlock(data, size))
		std::abort();
	// Copied out while the file that owns the block is still alive.
	return std::vector<uint8_t>(data, data + size);
}

void BM_Save(benchmark::State& state)
{
	L_Terrain& terrain = SectionTerrain(uint32_t(state.range(0)));
	// The time includes making the memory file and copying the bytes out, besides Save itself.
	for (auto _ : state)
		benchmark::DoNotOptimize(SavedSection(terrain).size());
}
BENCHMARK(BM_Save)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state)
{
	const std::vector<uint8_t> bytes = SavedSection(SectionTerrain(uint32_t(state.range(0))));
	// One terrain takes every load, so from the second iteration on Load replaces a section
	// already there.
	L_Terrain loaded;
	for (auto _ : state)
	{
		L_File file;
		if (!file.OpenMemory(bytes.data(), bytes.size(), false) || !loaded.Load(file))
			std::abort();
	}
	state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_Load)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

// The peers: the vertex block alone.
std::vector<uint8_t> VertexBlock(L_Terrain& terrain)
{
	// Five 4-byte fields a vertex. Side 512 has 513 x 513 = 263,169 vertices, so 5,263,380 bytes.
	std::vector<uint8_t> raw(size_t(terrain.GetVertexCount()) * 20);
	for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
	{
		const L_TerrainVertex& v = *terrain.GetVertex(n);
		std::memcpy(&raw[size_t(n) * 20], &v.height, 4);
		std::memcpy(&raw[size_t(n) * 20 + 4], &v.diffuse, 4);
		std::memcpy(&raw[size_t(n) * 20 + 8], &v.specular, 4);
		std::memcpy(&raw[size_t(n) * 20 + 12], &v.shade, 4);
		std::memcpy(&raw[size_t(n) * 20 + 16], &v.water, 4);
	}
	return raw;
}

void BM_CompressBlock(benchmark::State& state)
{
	const std::vector<uint8_t> raw = VertexBlock(SectionTerrain(uint32_t(state.range(0))));
	// The output has only as much room as the input takes.
	std::vector<uint8_t> packed(raw.size());
	L_BlockHeader header;
	for (auto _ : state)
		benchmark::DoNotOptimize(CompressBlock(uint32_t(packed.size()), packed.data(), uint32_t(raw.size()), raw.data(), &header));
}
BENCHMARK(BM_CompressBlock)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_DecompressBlock(benchmark::State& state)
{
	const std::vector<uint8_t> raw = VertexBlock(SectionTerrain(uint32_t(state.range(0))));
	std::vector<uint8_t> packed(raw.size()), out(raw.size());
	L_BlockHeader header;
	// Packed once, untimed; the loop then needs both the packed size and the header this call
	// fills.
	const uint32_t size = CompressBlock(uint32_t(packed.size()), packed.data(), uint32_t(raw.size()), raw.data(), &header);
	for (auto _ : state)
		benchmark::DoNotOptimize(DecompressBlock(packed.data(), size, out.data(), uint32_t(out.size()), header));
}
BENCHMARK(BM_DecompressBlock)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
}
