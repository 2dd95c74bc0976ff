// Archive benchmarks: opening an archive of 10,000 entries (header, entry table, two packed name
// tables), and 1,000 name look-ups on a name-only archive whose loose folder holds 2,000 files in
// 20 folders, a quarter of the names overridden. The peer of the look-ups is what each look-up
// costs without the index: a walk of the loose folder for the name (EnumerateFolder).
#include "L_Archive.h"
#include "L_Path.h"
#include "L_Startup.h"
#include "V3xPacker.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
constexpr int ENTRY_COUNT = 10000;
constexpr int LOOSE_FOLDERS = 20;
constexpr int LOOSE_PER_FOLDER = 100;
constexpr int LOOKUPS = 1000;

std::string EntryName(int i)
{
	char name[64];
	std::snprintf(name, sizeof(name), "Set%02d\\Entry_%05d.dat", i % 50, i);
	return name;
}

// Built once per process in a temporary folder.
struct Fixture
{
	std::string root;
	L_String archivePath;
	L_String looseFolder;

	Fixture()
	{
		EngineStartup();
		char pattern[] = "/tmp/tovara-archive-bench-XXXXXX";
		root = mkdtemp(pattern);
		std::vector<V3xMember> members;
		for (int i = 0; i < ENTRY_COUNT; ++i)
			members.push_back({EntryName(i), std::vector<uint8_t>(64 + i % 200, uint8_t(i)), true});
		std::vector<uint8_t> archive;
		std::string error;
		BuildV3xArchive(std::move(members), archive, error);
		WriteFileReplacing(root + "/Bench.V3X", archive, error);
		for (int folder = 0; folder < LOOSE_FOLDERS; ++folder)
		{
			const std::string path = root + "/Loose/Folder" + std::to_string(folder);
			std::filesystem::create_directories(path);
			for (int i = 0; i < LOOSE_PER_FOLDER; ++i)
			{
				// Every 4th entry of the archive gets a loose override; the rest are other files.
				const int number = (folder * LOOSE_PER_FOLDER + i) * 4;
				char name[64];
				std::snprintf(name, sizeof(name), number < ENTRY_COUNT ? "Entry_%05d.dat" : "Other_%05d.dat", number);
				std::ofstream(path + "/" + name) << "loose";
			}
		}
		ProgramPath((root + "/Bench.V3X").c_str(), archivePath);
		ProgramPath((root + "/Loose").c_str(), looseFolder);
		std::this_thread::sleep_for(std::chrono::milliseconds(200)); // let folder times settle
	}
	~Fixture()
	{
		std::error_code ignored;
		std::filesystem::remove_all(root, ignored);
	}
};

Fixture& TheFixture()
{
	static Fixture fixture;
	return fixture;
}

void OpenArchiveOf10000Entries(benchmark::State& state)
{
	Fixture& fixture = TheFixture();
	for (auto _ : state)
	{
		L_Archive archive;
		if (!archive.Open(fixture.archivePath, true))
			state.SkipWithError("the archive did not open");
		benchmark::DoNotOptimize(archive.GetEntryCount());
	}
	state.counters["entries"] = ENTRY_COUNT;
}

void LooseLookupsIndexed(benchmark::State& state)
{
	Fixture& fixture = TheFixture();
	L_Archive archive;
	archive.Open(fixture.archivePath, true);
	archive.SetLooseFolder(fixture.looseFolder);
	// Name-only archives are asked for file names: the override may sit in any loose folder.
	std::vector<L_String> names;
	for (int i = 0; i < LOOKUPS; ++i)
	{
		L_String file;
		L_String(EntryName(i * 7 % ENTRY_COUNT).c_str()).GetFileName(file, true);
		names.push_back(file);
	}
	int overridden = 0;
	for (auto _ : state)
	{
		overridden = 0;
		for (const L_String& name : names)
		{
			L_ArchiveStreamHandle stream = archive.OpenEntryByName(name);
			uint64_t size = 0;
			archive.StreamSize(stream, size);
			overridden += size == 5;
			archive.CloseStream(stream);
		}
	}
	state.counters["overridden"] = overridden;
	state.counters["lookups"] = LOOKUPS;
}

// What each look-up costs when the loose folder is walked for the name, as without the index.
void LooseLookupsWalkingTheFolder(benchmark::State& state)
{
	Fixture& fixture = TheFixture();
	std::vector<L_String> patterns;
	for (int i = 0; i < LOOKUPS; ++i)
	{
		L_String name(EntryName(i * 7 % ENTRY_COUNT).c_str());
		L_String file;
		name.GetFileName(file, true);
		L_String pattern(fixture.looseFolder);
		pattern.AppendChar(u'\\');
		pattern.Append(file);
		patterns.push_back(pattern);
	}
	int found = 0;
	for (auto _ : state)
	{
		found = 0;
		for (const L_String& pattern : patterns)
		{
			bool any = false;
			EnumerateFolder(pattern, [](const L_String&, void* user, bool) { *static_cast<bool*>(user) = true; }, &any,
				ENUMERATE_RECURSE | ENUMERATE_MAKE_ABSOLUTE | ENUMERATE_FILES);
			found += any;
		}
	}
	state.counters["overridden"] = found;
	state.counters["lookups"] = LOOKUPS;
}
}

BENCHMARK(OpenArchiveOf10000Entries)->Unit(benchmark::kMillisecond);
BENCHMARK(LooseLookupsIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(LooseLookupsWalkingTheFolder)->Unit(benchmark::kMillisecond)->Iterations(2);
