// What the editor program costs a designer at its two slowest moments, each raced against the
// least the same work could cost:
//   StartToFirstFrame: the program's start-up on the sample level, through the pieces it runs
//   without a window (the document over the content folder with its database, archives and
//   tables, the view started on llvmpipe, Sample.wor opened, the first frame drawn and
//   finished), against loading the same database and opening the same archives alone. The
//   window system's part (the frame, its panels, the canvas mapped on the screen) needs a
//   display, which benchmarks do not have, and is not in the figure. Timed by the whole
//   process's processor time: llvmpipe rasterises on threads of its own.
//   SaveFullWorld: the document's save of the full 512 x 512 world against an L_File write of
//   the same bytes, by the thread's processor time.
#include "CWedDoc.h"
#include "FullWorldDocument.h"
#include "HeadlessViewBench.h"
#include "Interleaved.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"
#include "L_ContentArchives.h"
#include "L_File.h"
#include "L_Path.h"
#include "L_ResourceDatabase.h"
#include "MessagePresenter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Quiet(const char16_t*, const char16_t*, uint32_t)
{
}

// The peer of the start-up: the database and the archives the document opens, and no more.
class ContentAlone
{
public:
	bool Load()
	{
		SetCurrentDirectoryWide(L_String(TOVARA_SAMPLE_CONTENT));
		SaveStartDirectory();
		L_String database(GetStartDirectory());
		database.AppendNarrow("\\Database\\Tovara.rdx");
		bool loaded = GetResourceDatabase().Load(database);
		L_ArchiveRegistry& registry = L_ArchiveRegistry::Instance();
		for (uint32_t i = 0; i < ContentArchiveCount; ++i)
		{
			m_archives[i] = registry.Open(L_String(V3X_CONTENT_ARCHIVES[i].archive), false);
			loaded = loaded && m_archives[i] != nullptr;
			if (m_archives[i] != nullptr)
				registry.GetArchive(m_archives[i])->SetLooseFolder(L_String(V3X_CONTENT_ARCHIVES[i].looseFolder));
		}
		return loaded;
	}
	void Release()
	{
		for (L_ArchiveRegistryNode*& archive : m_archives)
		{
			L_ArchiveRegistry::Instance().Release(archive);
			archive = nullptr;
		}
		GetResourceDatabase().Clear();
		L_ArchiveRegistry::Instance().Clear();
	}

private:
	L_ArchiveRegistryNode* m_archives[ContentArchiveCount] = {};
};

void StartToFirstFrame(benchmark::State& state)
{
	const std::vector<uint8_t> level = ReadAll(fs::path(TOVARA_SAMPLE_CONTENT) / "Levels" / "Sample.wor");
	if (level.empty())
	{
		state.SkipWithError("the sample level could not be read");
		return;
	}
	// A start-up first, untimed: the EGL context is the process's once, and the files come
	// from the system's cache for both sides alike.
	std::unique_ptr<HeadlessViewSession> session = std::make_unique<HeadlessViewSession>(1024, 768, TOVARA_SAMPLE_CONTENT,
		"TovaraEditorProgramBench.wor", [&level]
		{ return level; });
	if (const char* failure = session->Failure())
	{
		state.SkipWithError(failure);
		return;
	}
	session.reset();
	ContentAlone content;
	bool failed = false;
	// The engine holds one document: whichever side ran last gives everything back, untimed,
	// before either side runs.
	auto clear = [&]
	{
		session.reset();
		content.Release();
	};
	BenchInterleaved::RaceOn(
		CLOCK_PROCESS_CPUTIME_ID, state, clear, clear,
		[&]
		{
			// The session writes the level to a file of its own and opens it, as the program
			// opens the level named on its command line.
			session = std::make_unique<HeadlessViewSession>(1024, 768, TOVARA_SAMPLE_CONTENT, "TovaraEditorProgramBench.wor", [&level]
				{ return level; });
			if (session->Failure() == nullptr)
				session->Frame();
			else
				failed = true;
		},
		[&]
		{ failed = !content.Load() || failed; },
		1.0);
	const char* failure = session != nullptr ? session->Failure() : nullptr;
	session.reset();
	content.Release();
	if (failure != nullptr || failed)
		state.SkipWithError(failure != nullptr ? failure : "the content did not load");
	state.counters["start_vs_content"] = state.counters["ratio"];
}

void SaveFullWorld(benchmark::State& state)
{
	SetMessagePresenter(&Quiet);
	FullWorldDocumentBench bench("TovaraEditorProgramBenchFull.wor");
	CWedDoc& document = bench.Document();
	const FullWorldBench::BenchFile saved("TovaraEditorProgramBenchSaved.wor"), written("TovaraEditorProgramBenchWritten.wor");
	if (!document.OnSaveDocument(saved.program))
	{
		state.SkipWithError("the full world did not save");
		return;
	}
	const std::vector<uint8_t> bytes = ReadAll(saved.system);
	bool failed = false;
	BenchInterleaved::Race(
		state, "save_vs_file_write",
		[&]
		{ failed = !document.OnSaveDocument(saved.program) || failed; },
		[&]
		{
			L_File file;
			failed = !file.Create(written.program) || !file.Write(bytes.data(), 1, bytes.size()) || !file.Close() || failed;
		});
	if (failed)
		state.SkipWithError("a save or a write failed");
	else if (ReadAll(saved.system) != bytes || ReadAll(written.system) != bytes)
		state.SkipWithError("the saves and the write did not give the same bytes");
	state.counters["bytes"] = double(bytes.size());
}
} // namespace

BENCHMARK(StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(SaveFullWorld)->Unit(benchmark::kMillisecond)->Iterations(6);
