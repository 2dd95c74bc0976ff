// Archive benchmarks: opening an archive of 10,000 entries (header, entry table, two packed name
// tables), and 1,000 name look-ups on a name-only archive whose loose folder holds 2,000 files in
// 20 folders, a quarter of the names overridden. The peer of the look-ups is what each look-up
// costs without the index: a walk of the loose folder for the name (EnumerateFolder). The race
// gives the times of both per 1,000 look-ups and their ratio (Interleaved.h). A second race does
// the same on a loose folder of one folder of 40 files, the common case of a designer trying a
// few files; its ratio is also printed as loose_vs_walk.
#include "Interleaved.h"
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
constexpr int SMALL_TREE_FILES = 40;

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
	L_String smallTree; // one folder of SMALL_TREE_FILES files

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
		std::filesystem::create_directories(root + "/Small/Models");
		for (int i = 0; i < SMALL_TREE_FILES; ++i)
		{
			char name[64];
			std::snprintf(name, sizeof(name), "/Small/Models/Entry_%05d.dat", i * 4);
			std::ofstream(root + name) << "loose";
		}
		ProgramPath((root + "/Bench.V3X").c_str(), archivePath);
		ProgramPath((root + "/Small").c_str(), smallTree);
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

// The names asked for: file names only, since the override may sit in any loose folder.
std::vector<L_String> LookupNames()
{
	std::vector<L_String> names;
	for (int i = 0; i < LOOKUPS; ++i)
	{
		L_String file;
		L_String(EntryName(i * 7 % ENTRY_COUNT).c_str()).GetFileName(file, true);
		names.push_back(file);
	}
	return names;
}

int IndexedLookups(L_Archive& archive, const std::vector<L_String>& names, size_t count)
{
	int overridden = 0;
	for (size_t i = 0; i < count; ++i)
	{
		L_ArchiveStreamHandle stream = archive.OpenEntryByName(names[i]);
		uint64_t size = 0;
		archive.StreamSize(stream, size);
		overridden += size == 5;
		archive.CloseStream(stream);
	}
	return overridden;
}

// What a look-up costs when the loose folder is walked for the name, as without the index.
int WalkingLookups(const L_String& looseFolder, const std::vector<L_String>& names, size_t first, size_t count)
{
	int found = 0;
	for (size_t i = 0; i < count; ++i)
	{
		L_String pattern(looseFolder);
		pattern.AppendChar(u'\\');
		pattern.Append(names[(first + i) % names.size()]);
		bool any = false;
		EnumerateFolder(
			pattern, [](const L_String&, void* user, bool)
			{ *static_cast<bool*>(user) = true; },
			&any,
			ENUMERATE_RECURSE | ENUMERATE_MAKE_ABSOLUTE | ENUMERATE_FILES);
		found += any;
	}
	return found;
}

// "ratio": an indexed look-up's time over a walk's. Each turn makes all look-ups through the
// index and walks for a fiftieth of them (in turn), scaled up.
void LooseLookupsIndexedAgainstWalk(benchmark::State& state)
{
	Fixture& fixture = TheFixture();
	L_Archive archive;
	archive.Open(fixture.archivePath, true);
	archive.SetLooseFolder(fixture.looseFolder);
	const std::vector<L_String> names = LookupNames();
	constexpr size_t WALKS = LOOKUPS / 50;
	size_t first = 0;
	int indexed = 0, walked = 0;
	BenchInterleaved::Race(
		state, [&]
		{ indexed += IndexedLookups(archive, names, names.size()); },
		[&]
		{
			walked += WalkingLookups(fixture.looseFolder, names, first, WALKS);
			first += WALKS;
		},
		double(LOOKUPS) / double(WALKS));
	state.counters["overridden"] = double(indexed) / double(state.iterations());
}

// "loose_vs_walk": a look-up in a loose folder of one folder of 40 files over a walk of that
// folder for the name. Half the names asked for are files of the folder, half are not.
void LooseLookupsInOneFolderOf40(benchmark::State& state)
{
	Fixture& fixture = TheFixture();
	L_Archive archive;
	archive.Open(fixture.archivePath, true);
	archive.SetLooseFolder(fixture.smallTree);
	std::vector<L_String> names;
	for (int i = 0; i < 2 * SMALL_TREE_FILES; ++i)
	{
		L_String file;
		L_String(EntryName(i * 2).c_str()).GetFileName(file, true);
		names.push_back(file);
	}
	constexpr size_t ROUNDS = 50;
	int indexed = 0, walked = 0;
	size_t first = 0;
	BenchInterleaved::Race(
		state, [&]
		{
			for (size_t round = 0; round < ROUNDS; ++round)
				for (const L_String& name : names)
					indexed += archive.Contains(name); },
		[&]
		{
			walked += WalkingLookups(fixture.smallTree, names, first, names.size() / 4);
			first += names.size() / 4;
		},
		double(ROUNDS) * 4.0);
	state.counters["loose_vs_walk"] = state.counters["ratio"];
	if (indexed != int(state.iterations() * ROUNDS * names.size()))
		state.SkipWithError("a look-up missed a name the archive holds");
}
}

BENCHMARK(OpenArchiveOf10000Entries)->Unit(benchmark::kMillisecond);
BENCHMARK(LooseLookupsIndexedAgainstWalk)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(LooseLookupsInOneFolderOf40)->Unit(benchmark::kMillisecond)->MinTime(1.0);
