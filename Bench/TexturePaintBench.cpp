// Texture painting on the full 512 x 512 world opened in the document on the recording device,
// with a 30 x 30 brush and a tileset of eight letters whose two-letter tiles exist only between
// neighbouring letters (A-B, B-C, ...) and whose three-letter tiles are all missing:
//   TypicalTick: a tick painting B on A ground: every touched tile has its transition.
//   WorstTick: a tick painting E on ground striped with A and C: the fix-up searches, grows
//     its region and gives up, undoing itself.
//   StrokeUndoRedo: a 300-tick stroke undone as one entry against recording it, and redone.
//   LoadTextures: the sample content's "Grassland" set loaded with its tile textures from the
//     Textures archive and released, against raw reads of the same archive entries.
// The ratios race the two sides in turns (Interleaved.h).
#include "CTerrainTileSet.h"
#include "CWedDoc.h"
#include "FullWorldDocument.h"
#include "Interleaved.h"
#include "StrokeUndoRace.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"
#include "L_ResourceDatabase.h"
#include "L_TextureManager.h"
#include "MemoryArchive.h"
#include "TerrainFootprint.h"
#include "TerrainStrokes.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace FullWorldBench;

constexpr double TickSeconds = 0.010;
constexpr uint32_t BrushSide = 30;
constexpr int StrokeTicks = 300;
constexpr const char* Letters = "ABCDEFGH";

void PutU32(std::vector<uint8_t>& bytes, uint32_t value)
{
	for (int i = 0; i < 4; ++i)
		bytes.push_back(uint8_t(value >> (8 * i)));
}

void PutText(std::vector<uint8_t>& bytes, const std::string& text)
{
	bytes.push_back(1);
	PutU32(bytes, uint32_t(text.size() + 1));
	bytes.insert(bytes.end(), text.begin(), text.end());
	bytes.push_back(0);
}

// Version 1: the eight textures, the primary tiles and the neighbouring pairs.
std::vector<uint8_t> EightLetterSet()
{
	std::vector<uint8_t> bytes;
	PutU32(bytes, 1);
	PutU32(bytes, 8);
	for (int n = 0; n < 8; ++n)
	{
		PutText(bytes, std::string("Ground") + Letters[n]);
		bytes.push_back(uint8_t(Letters[n]));
	}
	PutU32(bytes, 8);
	PutText(bytes, "Primary");
	for (int n = 0; n + 1 < 8; ++n)
		PutText(bytes, std::string("Binary_") + Letters[n] + Letters[n + 1]);
	return bytes;
}

// Every tile file exists, numbered by the order it is asked for.
class CountingTextures final : public CTileTextureSource
{
public:
	int32_t FindTexture(const L_String&, const L_String&) override { return m_next++; }
	HLTEXTURE LoadTexture(const L_String&, const L_String&, int32_t) override { return nullptr; }
	void ListFiles(const L_String&, const L_String&, std::vector<L_String>&) override {}

private:
	int32_t m_next = 0;
};

class PaintBench : public FullWorldDocumentBench
{
public:
	PaintBench() : FullWorldDocumentBench("TovaraTexturePaintBench.wor")
	{
		MemoryArchive sets;
		sets.Add("Eight.ter", EightLetterSet());
		CountingTextures textures;
		auto set = std::make_unique<CTerrainTileSet>();
		if (!set->LoadTextures(L_String("Eight"), &sets, textures))
			std::abort();
		m_document->SetTileSet(std::move(set));
		CEditBrush& brush = m_document->GetBrush();
		brush.width = brush.height = BrushSide;
		brush.ComputeWeights();
		m_document->SetTerrainSubTool(128);
	}

	L_Terrain& Terrain() { return *m_document->GetWorld().GetTerrain(); }

	// Every corner A, or stripes of A and C a tile wide.
	void Ground(bool striped)
	{
		m_document->GetEditContext().RandomizeTileVariants(*m_document->GetTileSet(), 'A');
		if (!striped)
			return;
		const uint32_t tile = Terrain().GetTextureLayerWidth(0);
		for (uint32_t y = 0; y < Terrain().GetHeightInVertices(); y += tile)
			for (uint32_t x = 0; x < Terrain().GetWidth(); x += tile)
				Terrain().SetTileType(x, y, (x / tile) % 2 == 0 ? 'A' : 'C');
	}
	void FootprintAt(float x, float y) { UpdateBrushFootprint(*m_document, L_Vector(x, y, 0.0f)); }
};

PaintBench& Bench()
{
	static PaintBench* bench = new PaintBench;
	return *bench;
}

void Tick(benchmark::State& state, bool striped, uint8_t letter)
{
	PaintBench& bench = Bench();
	CWedDoc& document = bench.Document();
	bench.Ground(striped);
	document.SetPaintTexture(letter, nullptr);
	float x = 100.0f;
	double total = 0.0;
	for (auto _ : state)
	{
		bench.FootprintAt(x, 200.0f);
		const double start = ThreadSeconds();
		RecordPaintTextures(document, false);
		total += ThreadSeconds() - start;
		x = x < 400.0f ? x + 8.0f : 100.0f;
	}
	document.GetHistory().ResetHistory(false);
	const double tick = total / double(state.iterations());
	state.counters["tick_ms"] = tick * 1e3;
	state.counters["share_of_10ms"] = tick / TickSeconds;
}

void TypicalTick(benchmark::State& state)
{
	Tick(state, false, 'B');
}

void WorstTick(benchmark::State& state)
{
	Tick(state, true, 'E');
}

void StrokeUndoRedo(benchmark::State& state)
{
	PaintBench& bench = Bench();
	CWedDoc& document = bench.Document();
	bench.Ground(false);
	document.SetPaintTexture('B', nullptr);
	RaceStrokeUndo(state, document, [&](auto&& footprint)
		{
			for (int tick = 0; tick < StrokeTicks; ++tick)
			{
				footprint([&]
					{ bench.FootprintAt(60.0f + float(tick), 300.0f + float(tick % 7)); });
				RecordPaintTextures(document, tick > 0);
			} });
}
// The archive entries a set's tile types and variants take their textures from.
std::vector<uint32_t> TextureEntries(const CTerrainTileSet& set)
{
	std::vector<uint32_t> entries;
	for (const CTileType& type : set.GetTileTypes())
	{
		if (type.textureIndex >= 0)
			entries.push_back(uint32_t(type.textureIndex));
		for (const CTileType& variant : type.variants)
			if (variant.textureIndex >= 0)
				entries.push_back(uint32_t(variant.textureIndex));
	}
	return entries;
}

// The set loaded (its file read, its tile textures made and released) against raw reads of the
// archive entries it takes its textures from, in turns that swap which goes first. A texture
// someone else holds loads from the cache without a read: the raw side leaves its entry out
// (shared counts them), so that both sides read the same entries.
void LoadTextures(benchmark::State& state)
{
	PaintBench& bench = Bench();
	CWedDoc& document = bench.Document();
	L_Archive* archive = L_ArchiveRegistry::Instance().GetArchive(document.GetArchiveNode(ContentTextures));
	const L_String name("Grassland");
	std::vector<uint32_t> entries;
	double textures = 0.0, shared = 0.0;
	{
		CTerrainTileSet set;
		if (archive == nullptr || !document.ReadTileSet(name, set))
		{
			state.SkipWithError("the sample content's Grassland set does not load");
			return;
		}
		for (uint32_t entry : TextureEntries(set))
		{
			textures += 1.0;
			if (L_TextureManager::GetUseCount(entry) > 1)
				shared += 1.0;
			else
				entries.push_back(entry);
		}
	}
	std::vector<uint8_t> buffer;
	double bytes = 0.0;
	BenchInterleaved::Race(
		state, "load_vs_raw",
		[&]
		{
			CTerrainTileSet set;
			benchmark::DoNotOptimize(document.ReadTileSet(name, set));
			set.ReleaseTextures();
		},
		[&]
		{
			for (uint32_t entry : entries)
			{
				const uint32_t size = archive->GetEntry(entry)->unpackedSize;
				buffer.resize(size);
				benchmark::DoNotOptimize(archive->ReadEntryData(entry, buffer.data(), size));
				bytes += double(size);
			}
		});
	const double runs = double(state.iterations());
	state.counters["textures"] = textures;
	state.counters["shared"] = shared;
	state.counters["entry_bytes"] = bytes / runs;
	state.counters["load_ms"] = state.counters["ours_us"] / 1e3;
	state.counters["raw_ms"] = state.counters["peer_us"] / 1e3;
}
} // namespace

BENCHMARK(TypicalTick)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(WorstTick)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(StrokeUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(LoadTextures)->Unit(benchmark::kMillisecond)->Iterations(50);
