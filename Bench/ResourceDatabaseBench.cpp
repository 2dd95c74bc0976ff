// A synthetic database of 40 tables of 5,000 rows and 20 columns with 20,000 pool strings in
// all (500 per table: the label, the column names and 479 row names shared by the rows), built
// once by rdbgen. Measured: Load alone; Load and reading every row with every column bound; the
// catalogue's pattern (every row read with its name bound and looked up with FindRow); and, as
// the peer, reading the bytes of the same files. Compare ratios, not absolute times.
#include "L_ResourceDatabase.h"
#include "RdbWriter.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
constexpr int TABLES = 40;
constexpr int ROWS = 5000;
constexpr int COLUMNS = 20;
constexpr int ROW_NAMES = 500 - 1 - COLUMNS;

// The database's folder, removed again when the program ends.
struct BenchFolder {
	std::filesystem::path path = std::filesystem::temp_directory_path() /
	                             ("TovaraResourceDatabaseBench." + std::to_string(getpid()));
	~BenchFolder()
	{
		std::error_code ignored;
		std::filesystem::remove_all(path, ignored);
	}
};

const std::string& DatabasePath()
{
	static const BenchFolder holder;
	static const std::string path = [] {
		const std::filesystem::path& folder = holder.path;
		const std::string index = (folder / "Bench.rdx").string();
		rdbgen::RdbDatabase database;
		database.title = u"Bench";
		static const uint32_t kinds[COLUMNS] = {0, 0, 0, 0, 1, 2, 3, 0, 1, 4, 0, 0, 1, 2, 3, 0, 1, 0, 2, 0};
		for (int t = 0; t < TABLES; ++t) {
			rdbgen::RdbTable table;
			table.typeName = u"Table" + std::u16string(1, char16_t(u'A' + t / 26)) + char16_t(u'a' + t % 26);
			table.label = table.typeName + u"Label";
			for (int c = 0; c < COLUMNS; ++c)
				table.columns.push_back({table.typeName + u"Column" + char16_t(u'A' + c), kinds[c]});
			for (int r = 0; r < ROWS; ++r) {
				rdbgen::RdbRow row;
				row.id = uint32_t(r);
				row.name = table.typeName + u"Row" + char16_t(u'A' + r % ROW_NAMES / 26) + char16_t(u'a' + r % ROW_NAMES % 26) +
				           char16_t(u'0' + r % ROW_NAMES / 260);
				for (int c = 0; c < COLUMNS; ++c) {
					rdbgen::RdbValue value;
					if (kinds[c] == 1)
						value.bits = std::bit_cast<uint32_t>(float(r) * 0.25f + float(c));
					else if (kinds[c] == 2 || kinds[c] == 4)
						value.text = u"Value of row " + std::u16string(1, char16_t(u'A' + r % 26));
					else
						value.bits = uint32_t(r * 31 + c);
					row.values.push_back(value);
				}
				table.rows.push_back(std::move(row));
			}
			database.tables.push_back(std::move(table));
		}
		std::string error;
		if (!rdbgen::WriteDatabase(database, index, error))
			std::fprintf(stderr, "cannot build the database: %s\n", error.c_str());
		return index;
	}();
	return path;
}

void ReadEveryRow(L_ResourceDatabase& database, benchmark::State& state)
{
	std::vector<L_String> values(COLUMNS);
	L_String name;
	for (int32_t type = 0; type < database.GetTypeCount(); ++type) {
		database.BeginRows(type);
		database.BindName(&name);
		for (int c = 0; c < database.GetColumnCount(type); ++c)
			database.BindColumn(c, &values[c]);
		database.SeekRows();
		int rows = 0;
		while (database.ReadRow())
			++rows;
		database.EndRows();
		if (rows != ROWS)
			state.SkipWithError("a table did not read whole");
	}
}

void BM_Load(benchmark::State& state)
{
	const L_String path(DatabasePath().c_str());
	L_ResourceDatabase database;
	for (auto _ : state)
		if (!database.Load(path))
			state.SkipWithError("load failed");
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_LoadAndReadAllRows(benchmark::State& state)
{
	const L_String path(DatabasePath().c_str());
	L_ResourceDatabase database;
	for (auto _ : state) {
		if (!database.Load(path))
			state.SkipWithError("load failed");
		ReadEveryRow(database, state);
	}
	state.counters["values"] = benchmark::Counter(double(TABLES) * ROWS * COLUMNS, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoadAndReadAllRows)->Unit(benchmark::kMillisecond);

// What the editor's catalogue does per table: read each row's name and find its id by name.
void BM_CatalogueReading(benchmark::State& state)
{
	L_ResourceDatabase database;
	database.Load(L_String(DatabasePath().c_str()));
	for (auto _ : state) {
		L_String name;
		int32_t id = 0;
		for (int32_t type = 0; type < database.GetTypeCount(); ++type) {
			database.BeginRows(type);
			database.BindName(&name);
			database.SeekRows();
			while (database.ReadRow())
				database.FindRow(type, name, id);
			database.EndRows();
		}
		benchmark::DoNotOptimize(id);
	}
}
BENCHMARK(BM_CatalogueReading)->Unit(benchmark::kMillisecond);

// The peer: the bytes of the index and every table, read whole with stdio.
void BM_ReadFileBytes(benchmark::State& state)
{
	const std::filesystem::path folder = std::filesystem::path(DatabasePath()).parent_path();
	std::vector<std::string> files;
	for (const auto& entry : std::filesystem::directory_iterator(folder))
		files.push_back(entry.path().string());
	std::vector<char> buffer;
	size_t total = 0;
	for (auto _ : state) {
		total = 0;
		for (const std::string& path : files) {
			FILE* file = std::fopen(path.c_str(), "rb");
			if (!file)
				continue;
			std::fseek(file, 0, SEEK_END);
			buffer.resize(size_t(std::ftell(file)));
			std::fseek(file, 0, SEEK_SET);
			total += std::fread(buffer.data(), 1, buffer.size(), file);
			std::fclose(file);
		}
		benchmark::DoNotOptimize(buffer.data());
	}
	state.counters["bytes"] = double(total);
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);

} // namespace
