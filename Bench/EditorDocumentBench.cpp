// The document's Open and Save of the world-file benchmark's full 512 x 512 world against the
// world's own and against the disk, in the same run:
//   Open: CWedDoc::OnOpenDocument against World::Load of the same file and a plain read of its
//   bytes; the item build and the passability (the no-mask compute and the overlay refresh of
//   both layers) are timed apart on the opened world, so the figures say where the rest goes.
//   Save: CWedDoc::OnSaveDocument of the opened world against World::Save of the same world (the
//   document's file read back into a world), a plain write of the same bytes, and the floor the
//   format sets: a safe save of the same bytes plus the implode of the terrain's vertex block.
//   SaveAfterEdit: the save of a world saved once already, after an edit that changes no
//   passability cell (a light moved), against the same floor: the case a designer meets on every
//   save but the first.
// Each side is timed by the thread's processor time, in turns whose order changes every run;
// what a turn needs first (an open, a load) is done outside its timing. The engine has one
// terrain, so each turn gives its world back before the next.
#include "CLightItem.h"
#include "CLightList.h"
#include "CWedDoc.h"
#include "FullWorldBench.h"
#include "L_ArchiveRegistry.h"
#include "L_CompressedBlock.h"
#include "L_Path.h"
#include "L_ResourceDatabase.h"
#include "L_SafeSave.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace FullWorldBench;
namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The plain disk peer of a save: one write of the bytes (RawRead is the read).
bool RawWrite(const fs::path& path, const std::vector<uint8_t>& bytes)
{
	const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	if (descriptor < 0)
		return false;
	size_t done = 0;
	while (done < bytes.size())
	{
		const ssize_t put = write(descriptor, bytes.data() + done, bytes.size() - done);
		if (put <= 0)
			break;
		done += size_t(put);
	}
	return close(descriptor) == 0 && done == bytes.size();
}

// The document on the sample content, with the benchmark's world written to its file.
class DocumentBench
{
public:
	DocumentBench() : m_file("TovaraEditorDocumentBench.wor")
	{
		m_full = std::make_unique<FullWorld>();
		const std::vector<uint8_t> bytes = m_full->SaveBytes();
		m_full->world.Reset(); // the terrain goes back for the loads below
		std::ofstream(m_file.system, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
		CWedDocSetup setup;
		setup.programFolder.SetNarrow(TOVARA_SAMPLE_CONTENT);
		m_document = std::make_unique<CWedDoc>(setup);
		m_document->OnNewDocument(); // the first, which builds nothing
	}
	~DocumentBench()
	{
		m_document.reset();
		GetResourceDatabase().Clear();
		L_ArchiveRegistry::Instance().Clear();
	}

	CWedDoc& Document() { return *m_document; }
	const BenchFile& File() const { return m_file; }
	const std::vector<PathingCategoryRecord>& Categories() { return m_document->GetTables().GetPathingCategories(); }

private:
	std::unique_ptr<FullWorld> m_full;
	BenchFile m_file;
	std::unique_ptr<CWedDoc> m_document;
};

// Runs the turns once per iteration, starting with a different one each time, and adds each
// turn's timed seconds to its total. One run of each comes first, untimed: the first read of a
// file or touch of a block costs many times the rest (the read's first run took 25 ms here, the
// next ones 1.3 to 1.6), and a handful of iterations does not average that away.
void RunTurns(benchmark::State& state, std::vector<std::function<double()>>& turns, std::vector<double>& totals)
{
	for (const std::function<double()>& turn : turns)
		turn();
	totals.assign(turns.size(), 0.0);
	size_t first = 0;
	for (auto _ : state)
	{
		for (size_t i = 0; i < turns.size(); ++i)
		{
			const size_t turn = (first + i) % turns.size();
			totals[turn] += turns[turn]();
		}
		first = (first + 1) % turns.size();
	}
}

// The floor the format sets for a save of these bytes: the implode of the terrain's vertex
// block and a safe save of the bytes.
double SaveFloor(benchmark::State& state, const std::vector<uint8_t>& vertices, uint8_t* packed, const BenchFile& floor, const std::vector<uint8_t>& bytes)
{
	const double start = ThreadSeconds();
	L_BlockHeader header;
	benchmark::DoNotOptimize(CompressBlock(uint32_t(vertices.size()), packed, uint32_t(vertices.size()), vertices.data(), &header));
	if (!SaveBytesSafely(floor.program, bytes.data(), bytes.size()))
		state.SkipWithError("the floor's safe save failed");
	return ThreadSeconds() - start;
}

double Ratio(double ours, double peer)
{
	return peer > 0.0 ? ours / peer : 0.0;
}

void OpenFullWorld(benchmark::State& state)
{
	DocumentBench bench;
	CWedDoc& document = bench.Document();
	const L_String& path = bench.File().program;
	std::vector<uint8_t> bytes(ReadAll(bench.File().system).size());

	std::vector<std::function<double()>> turns = {[&]
		{
			const double start = ThreadSeconds();
			if (!document.OnOpenDocument(path))
				state.SkipWithError("the benchmark's world did not open");
			const double open = ThreadSeconds() - start;
			document.OnCloseDocument();
			return open;
		},
		[&]
		{
			World world;
			world.CreatePassabilityLayers(bench.Categories().data(), uint32_t(bench.Categories().size()));
			const double start = ThreadSeconds();
			if (!world.Load(path))
				state.SkipWithError(world.GetFileError().c_str());
			return ThreadSeconds() - start;
		},
		[&]
		{
			const double start = ThreadSeconds();
			if (!RawRead(bench.File().system, bytes))
				state.SkipWithError("the benchmark's world could not be read");
			return ThreadSeconds() - start;
		}};
	std::vector<double> totals;
	RunTurns(state, turns, totals);

	// The build and the passability on their own, over a world read into the document.
	double buildTotal = 0.0, passabilityTotal = 0.0;
	World& world = document.GetWorld();
	for (uint32_t run = 0; run < 3; ++run)
	{
		world.CreatePassabilityLayers(bench.Categories().data(), uint32_t(bench.Categories().size()));
		world.Load(path);
		double start = ThreadSeconds();
		document.BuildPlayerSettings();
		document.BuildEditorObjects();
		document.BuildLakes();
		document.BuildCameraPlanes();
		buildTotal += ThreadSeconds() - start;
		start = ThreadSeconds();
		world.ComputePassability(&CLakeManager::GetWaterDepthAt, 1);
		document.RefreshPassabilityLayers();
		passabilityTotal += ThreadSeconds() - start;
		document.OnCloseDocument();
	}
	const double runs = double(state.iterations() > 0 ? state.iterations() : 1);
	state.counters["open_ms"] = totals[0] / runs * 1e3;
	state.counters["load_ms"] = totals[1] / runs * 1e3;
	state.counters["read_ms"] = totals[2] / runs * 1e3;
	state.counters["open_vs_load"] = Ratio(totals[0], totals[1]);
	state.counters["open_vs_read"] = Ratio(totals[0], totals[2]);
	state.counters["load_vs_read"] = Ratio(totals[1], totals[2]);
	state.counters["build_ms"] = buildTotal / 3.0 * 1e3;
	state.counters["passability_ms"] = passabilityTotal / 3.0 * 1e3;
}

void SaveFullWorld(benchmark::State& state)
{
	DocumentBench bench;
	CWedDoc& document = bench.Document();
	const BenchFile saved("TovaraEditorDocumentBenchSaved.wor"), again("TovaraEditorDocumentBenchAgain.wor"),
		written("TovaraEditorDocumentBenchWritten.wor"), floor("TovaraEditorDocumentBenchFloor.wor");
	// The world as the document holds it: what its save writes, which World::Save then writes
	// from a world read back, and the raw write writes as it is.
	if (!document.OnOpenDocument(bench.File().program) || !document.OnSaveDocument(saved.program))
	{
		state.SkipWithError("the benchmark's world did not open or save in the document");
		return;
	}
	const std::vector<uint8_t> vertices = VertexRecords(*document.GetWorld().GetTerrain());
	std::unique_ptr<uint8_t[]> packed(new uint8_t[vertices.size()]);
	document.OnCloseDocument();
	const std::vector<uint8_t> bytes = ReadAll(saved.system);

	std::vector<std::function<double()>> turns = {[&]
		{
			document.OnOpenDocument(bench.File().program);
			const double start = ThreadSeconds();
			if (!document.OnSaveDocument(saved.program))
				state.SkipWithError(document.GetWorld().GetFileError().c_str());
			const double save = ThreadSeconds() - start;
			document.OnCloseDocument();
			return save;
		},
		[&]
		{
			World world;
			world.CreatePassabilityLayers(bench.Categories().data(), uint32_t(bench.Categories().size()));
			if (!world.Load(saved.program))
				state.SkipWithError(world.GetFileError().c_str());
			const double start = ThreadSeconds();
			if (!world.Save(again.program))
				state.SkipWithError(world.GetFileError().c_str());
			return ThreadSeconds() - start;
		},
		[&]
		{
			const double start = ThreadSeconds();
			if (!RawWrite(written.system, bytes))
				state.SkipWithError("the benchmark's bytes could not be written");
			return ThreadSeconds() - start;
		},
		[&]
		{ return SaveFloor(state, vertices, packed.get(), floor, bytes); }};
	std::vector<double> totals;
	RunTurns(state, turns, totals);
	if (ReadAll(again.system) != bytes)
		state.SkipWithError("World::Save wrote other bytes than the document's save");

	const double runs = double(state.iterations() > 0 ? state.iterations() : 1);
	state.counters["save_ms"] = totals[0] / runs * 1e3;
	state.counters["world_save_ms"] = totals[1] / runs * 1e3;
	state.counters["write_ms"] = totals[2] / runs * 1e3;
	state.counters["floor_ms"] = totals[3] / runs * 1e3;
	state.counters["save_vs_floor"] = Ratio(totals[0], totals[3]);
	state.counters["world_save_vs_floor"] = Ratio(totals[1], totals[3]);
	state.counters["save_vs_world_save"] = Ratio(totals[0], totals[1]);
	state.counters["save_vs_write"] = Ratio(totals[0], totals[2]);
	state.counters["world_save_vs_write"] = Ratio(totals[1], totals[2]);
}
void SaveAfterEdit(benchmark::State& state)
{
	DocumentBench bench;
	CWedDoc& document = bench.Document();
	const BenchFile saved("TovaraEditorDocumentBenchEdited.wor"), floor("TovaraEditorDocumentBenchEditedFloor.wor");
	// Opened and saved once, which builds the regions of a world read from a file; a light then
	// stands on the map for the edits to move (its icon needs the model list).
	if (!document.LoadModelList() || !document.OnOpenDocument(bench.File().program) || !document.OnSaveDocument(saved.program))
	{
		state.SkipWithError("the benchmark's world did not open or save in the document");
		return;
	}
	const uint32_t id = document.GetItemCounter() + 1;
	document.SetItemCounter(id);
	CLightItem* light = document.GetPointLights().CreateLight(id);
	if (light == nullptr)
	{
		state.SkipWithError("no light could be placed");
		return;
	}
	const std::vector<uint8_t> vertices = VertexRecords(*document.GetWorld().GetTerrain());
	std::unique_ptr<uint8_t[]> packed(new uint8_t[vertices.size()]);
	const std::vector<uint8_t> bytes = ReadAll(saved.system);

	float x = 100.0f;
	std::vector<std::function<double()>> turns = {[&]
		{
			x = x < 400.0f ? x + 3.0f : 100.0f;
			light->SetPosition(L_Vector(x, 200.0f, 2.0f));
			document.SetModifiedFlag(true);
			const double start = ThreadSeconds();
			if (!document.OnSaveDocument(saved.program))
				state.SkipWithError(document.GetWorld().GetFileError().c_str());
			return ThreadSeconds() - start;
		},
		[&]
		{ return SaveFloor(state, vertices, packed.get(), floor, bytes); }};
	std::vector<double> totals;
	RunTurns(state, turns, totals);
	document.OnCloseDocument();

	const double runs = double(state.iterations() > 0 ? state.iterations() : 1);
	state.counters["save_ms"] = totals[0] / runs * 1e3;
	state.counters["floor_ms"] = totals[1] / runs * 1e3;
	state.counters["save_vs_floor"] = Ratio(totals[0], totals[1]);
}
}

BENCHMARK(OpenFullWorld)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(SaveFullWorld)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(SaveAfterEdit)->Unit(benchmark::kMillisecond)->Iterations(6);
