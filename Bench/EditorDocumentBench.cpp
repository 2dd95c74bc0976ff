// CWedDoc::OnOpenDocument of the world-file benchmark's full 512 x 512 world against
// World::Load of the same file in the same run: the open's cost beyond reading the file. The
// item build and the passability (the no-mask compute and the overlay refresh of both layers)
// are timed apart on the opened world, so the figures say where the rest goes. Each side is
// timed by the thread's processor time, in turns, the world given back between runs (the engine
// has one terrain).
#include "CWedDoc.h"
#include "FullWorldBench.h"
#include "L_ArchiveRegistry.h"
#include "L_Path.h"
#include "L_ResourceDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace FullWorldBench;

void OpenFullWorld(benchmark::State& state)
{
	std::unique_ptr<FullWorld> full = std::make_unique<FullWorld>();
	const std::vector<uint8_t> bytes = full->SaveBytes();
	full->world.Reset(); // the terrain goes back for the loads below

	const std::filesystem::path file = std::filesystem::temp_directory_path() / "TovaraEditorDocumentBench.wor";
	std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
	L_String path;
	ProgramPath(file.c_str(), path);

	CWedDocSetup setup;
	setup.programFolder.SetNarrow(TOVARA_SAMPLE_CONTENT);
	std::unique_ptr<CWedDoc> document = std::make_unique<CWedDoc>(setup);
	document->OnNewDocument(); // the first, which builds nothing

	double openTotal = 0.0, loadTotal = 0.0, buildTotal = 0.0, passabilityTotal = 0.0;
	bool openFirst = true;
	for (auto _ : state)
	{
		double open = 0.0, load = 0.0;
		for (uint32_t turn = 0; turn < 2; ++turn)
		{
			if ((turn == 0) == openFirst)
			{
				const double start = ThreadSeconds();
				if (!document->OnOpenDocument(path))
					state.SkipWithError("the benchmark's world did not open");
				open = ThreadSeconds() - start;
				document->OnCloseDocument();
			}
			else
			{
				World world;
				const double start = ThreadSeconds();
				if (!world.Load(path))
					state.SkipWithError(world.GetFileError().c_str());
				load = ThreadSeconds() - start;
			}
		}
		openFirst = !openFirst;
		openTotal += open;
		loadTotal += load;

		// The build and the passability on their own, over a world read into the document.
		World& world = document->GetWorld();
		const std::vector<PathingCategoryRecord>& categories = document->GetTables().GetPathingCategories();
		world.CreatePassabilityLayers(categories.data(), uint32_t(categories.size()));
		world.Load(path);
		double start = ThreadSeconds();
		document->BuildPlayerSettings();
		document->BuildEditorObjects();
		document->BuildLakes();
		document->BuildCameraPlanes();
		buildTotal += ThreadSeconds() - start;
		start = ThreadSeconds();
		world.ComputePassability(&CCarriedLakes::GetWaterDepthAt, 1);
		document->RefreshPassabilityLayers();
		passabilityTotal += ThreadSeconds() - start;
		world.Reset();
	}
	const double runs = double(state.iterations() > 0 ? state.iterations() : 1);
	state.counters["open_ms"] = openTotal / runs * 1e3;
	state.counters["load_ms"] = loadTotal / runs * 1e3;
	state.counters["ratio"] = loadTotal > 0.0 ? openTotal / loadTotal : 0.0;
	state.counters["build_ms"] = buildTotal / runs * 1e3;
	state.counters["passability_ms"] = passabilityTotal / runs * 1e3;

	document.reset();
	GetResourceDatabase().Clear();
	L_ArchiveRegistry::Instance().Clear();
	std::error_code ignored;
	std::filesystem::remove(file, ignored);
}
}

BENCHMARK(OpenFullWorld)->Unit(benchmark::kMillisecond)->Iterations(5);
