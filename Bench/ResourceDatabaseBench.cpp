// A synthetic database of 40 tables of 5,000 rows and 20 columns with 20,000 pool strings in
// all (500 per table: the label, the column names and 479 row names shared by the rows), built
// once by rdbgen. Measured: Load alone; Load and reading every row with every column bound; the
// catalogue's pattern (every row read with its name bound and looked up with FindRow); and, as
// the peer, reading the bytes of the same files. Two races give ratios directly (Interleaved.h):
// Load against a flat parser that does the same structural work on the files read whole (pool
// strings found and made distinct, rows and their names recorded, values passed over), and
// reading every row with all columns bound against a flat formatter giving the same texts (for
// any real, not only the rows': an exact tie of the fifth decimal rounds away from zero).
#include "BenchFolder.h"
#include "Interleaved.h"
#include "L_ResourceDatabase.h"
#include "RdbWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int TABLES = 40;
constexpr int ROWS = 5000;
constexpr int COLUMNS = 20;
constexpr int ROW_NAMES = 500 - 1 - COLUMNS;

const std::string& DatabasePath()
{
	static const BenchFolder holder("TovaraResourceDatabaseBench");
	static const std::string path = []
	{
		const std::filesystem::path& folder = holder.path;
		const std::string index = (folder / "Bench.rdx").string();
		rdbgen::RdbDatabase database;
		database.title = u"Bench";
		static const uint32_t kinds[COLUMNS] = {0, 0, 0, 0, 1, 2, 3, 0, 1, 4, 0, 0, 1, 2, 3, 0, 1, 0, 2, 0};
		for (int t = 0; t < TABLES; ++t)
		{
			rdbgen::RdbTable table;
			table.typeName = u"Table" + std::u16string(1, char16_t(u'A' + t / 26)) + char16_t(u'a' + t % 26);
			table.label = table.typeName + u"Label";
			for (int c = 0; c < COLUMNS; ++c)
				table.columns.push_back({table.typeName + u"Column" + char16_t(u'A' + c), kinds[c]});
			for (int r = 0; r < ROWS; ++r)
			{
				rdbgen::RdbRow row;
				row.id = uint32_t(r);
				row.name = table.typeName + u"Row" + char16_t(u'A' + r % ROW_NAMES / 26) + char16_t(u'a' + r % ROW_NAMES % 26) +
					char16_t(u'0' + r % ROW_NAMES / 260);
				for (int c = 0; c < COLUMNS; ++c)
				{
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

void ReadTableRows(L_ResourceDatabase& database, int32_t type, std::vector<L_String>& values, L_String& name, benchmark::State& state)
{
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

void ReadEveryRow(L_ResourceDatabase& database, benchmark::State& state)
{
	std::vector<L_String> values(COLUMNS);
	L_String name;
	for (int32_t type = 0; type < database.GetTypeCount(); ++type)
		ReadTableRows(database, type, values, name, state);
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
	for (auto _ : state)
	{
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
	for (auto _ : state)
	{
		L_String name;
		int32_t id = 0;
		for (int32_t type = 0; type < database.GetTypeCount(); ++type)
		{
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
	for (auto _ : state)
	{
		total = 0;
		for (const std::string& path : files)
		{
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

// The flat peers. They know only what the benchmark's tables hold (version 106, the five value
// kinds), which is all they need to do the same work as the database on them.
struct FlatTable
{
	std::vector<uint8_t> bytes;
	std::vector<std::u16string_view> pool; // distinct strings, by id
	std::vector<uint32_t> kinds;
	std::vector<uint32_t> rowIds;
	std::vector<uint32_t> rowNames; // pool ids
	uint64_t rowBlockOffset = 0;
};

struct FlatCursor
{
	const uint8_t* at;
	template <typename T>
	T Take()
	{
		T value;
		std::memcpy(&value, at, sizeof value);
		at += sizeof value;
		return value;
	}
	// A serial string: its units (flag 0) and count with the terminator.
	std::u16string_view TakeString()
	{
		at += 1;
		const uint32_t count = Take<uint32_t>();
		const auto* units = reinterpret_cast<const char16_t*>(at);
		at += size_t(count) * 2;
		return count == 0 ? std::u16string_view() : std::u16string_view(units, count - 1);
	}
};

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
	std::vector<uint8_t> bytes;
	FILE* file = std::fopen(path.c_str(), "rb");
	if (!file)
		return bytes;
	std::fseek(file, 0, SEEK_END);
	bytes.resize(size_t(std::ftell(file)));
	std::fseek(file, 0, SEEK_SET);
	bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
	std::fclose(file);
	return bytes;
}

std::vector<std::string> TablePaths()
{
	std::vector<std::string> paths;
	for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(DatabasePath()).parent_path()))
		if (entry.path().extension() == ".rtb")
			paths.push_back(entry.path().string());
	std::sort(paths.begin(), paths.end());
	return paths;
}

bool FlatLoad(const std::string& path, FlatTable& table)
{
	table = FlatTable();
	table.bytes = ReadFileBytes(path);
	if (table.bytes.size() < 40)
		return false;
	FlatCursor header{table.bytes.data() + 8};
	const uint64_t columnOffset = header.Take<uint64_t>();
	header.at += 16;
	const uint64_t poolOffset = header.Take<uint64_t>();

	FlatCursor pool{table.bytes.data() + poolOffset};
	const uint32_t count = pool.Take<uint32_t>();
	pool.Take<uint32_t>();
	std::unordered_map<std::u16string_view, uint32_t> distinct;
	distinct.reserve(count);
	const auto* units = reinterpret_cast<const char16_t*>(pool.at);
	for (uint32_t i = 0; i < count; ++i)
	{
		const std::u16string_view text(units);
		units += text.size() + 1;
		if (distinct.emplace(text, uint32_t(table.pool.size())).second)
			table.pool.push_back(text);
	}

	FlatCursor rows{table.bytes.data() + columnOffset};
	table.rowBlockOffset = rows.Take<uint64_t>();
	table.kinds.resize(rows.Take<uint32_t>());
	for (uint32_t& kind : table.kinds)
		kind = rows.Take<uint32_t>();
	table.rowIds.resize(rows.Take<uint32_t>());
	const uint32_t stored = rows.Take<uint32_t>();
	uint32_t present = 0;
	for (uint32_t i = 0; i < stored; ++i)
	{
		const uint32_t id = rows.Take<uint32_t>();
		if (rows.Take<uint8_t>() == 0)
			continue;
		table.rowIds[present++] = id;
		for (const uint32_t kind : table.kinds)
		{
			if (kind == 2 || kind == 4)
				rows.TakeString();
			else
				rows.at += 4;
		}
	}
	rows.at += 5 + 4;
	rows.Take<uint32_t>(); // label
	rows.at += 4;
	table.rowNames.resize(rows.Take<uint32_t>());
	const uint32_t columnNames = rows.Take<uint32_t>();
	for (uint32_t& name : table.rowNames)
		name = rows.Take<uint32_t>();
	rows.at += size_t(columnNames) * 4;
	return present == table.rowIds.size();
}

// A real as the database gives it: five decimals, an exact tie rounded away from zero, trailing
// zeros trimmed with one kept after the point. A float's significand has 24 bits, so the value
// times 100000 (17 bits) is exact in a double and rounding it is the whole rounding; from 2^46
// on a float has no fraction and the library's exact text is the same.
char* FlatReal(char* text, size_t capacity, float value)
{
	const double scaled = double(value) * 100000.0;
	char* end;
	if (std::fabs(scaled) < 9.0e18)
	{
		uint64_t units = uint64_t(std::fabs(std::round(scaled)));
		end = text;
		if (std::signbit(value))
			*end++ = '-';
		end = std::to_chars(end, text + capacity, units / 100000).ptr;
		*end++ = '.';
		units %= 100000;
		for (int digit = 4; digit >= 0; --digit, units /= 10)
			end[digit] = char('0' + units % 10);
		end += 5;
	}
	else
		end = std::to_chars(text, text + capacity, double(value), std::chars_format::fixed, 5).ptr;
	while (end[-1] == '0')
		--end;
	if (end[-1] == '.')
		*end++ = '0';
	return end;
}

// Every row's texts as the database gives them: decimal integers, reals with five decimals and
// trailing zeros trimmed (one kept after the point), texts as they are. onRow sees each row.
template <typename OnRow>
void FlatReadRows(const FlatTable& table, std::vector<std::u16string>& values, std::u16string& name, OnRow&& onRow)
{
	FlatCursor rows{table.bytes.data() + table.rowBlockOffset + 8};
	char text[64];
	for (size_t row = 0; row < table.rowIds.size();)
	{
		rows.at += 4;
		if (rows.Take<uint8_t>() == 0)
			continue;
		if (row < table.rowNames.size())
			name = table.pool[table.rowNames[row]];
		else
			name.clear();
		for (size_t c = 0; c < table.kinds.size(); ++c)
		{
			const uint32_t kind = table.kinds[c];
			char* end = text;
			if (kind == 2 || kind == 4)
			{
				values[c] = rows.TakeString();
				continue;
			}
			if (kind == 1)
				end = FlatReal(text, sizeof text, std::bit_cast<float>(rows.Take<uint32_t>()));
			else
			{
				end = std::to_chars(text, text + sizeof text, int32_t(rows.Take<uint32_t>())).ptr;
			}
			values[c].assign(text, end);
		}
		onRow();
		++row;
	}
}

// "ratio": Load's time over the flat parser's.
void BM_LoadAgainstFlatParser(benchmark::State& state)
{
	const L_String path(DatabasePath().c_str());
	const std::vector<std::string> tables = TablePaths();
	L_ResourceDatabase database;
	std::vector<FlatTable> flat(tables.size());
	BenchInterleaved::Race(
		state,
		[&]
		{
			if (!database.Load(path))
				state.SkipWithError("load failed");
		},
		[&]
		{
			std::vector<uint8_t> index = ReadFileBytes(DatabasePath());
			benchmark::DoNotOptimize(index.data());
			for (size_t t = 0; t < tables.size(); ++t)
				if (!FlatLoad(tables[t], flat[t]))
					state.SkipWithError("the flat parser failed");
		});
}
BENCHMARK(BM_LoadAgainstFlatParser)->Unit(benchmark::kMillisecond);

// "ratio": reading every row with every column bound over the flat formatter on the loaded
// files, a table a turn. Before the race, the two must give the same texts for a whole table.
void BM_ReadAllRowsAgainstFlatFormatter(benchmark::State& state)
{
	L_ResourceDatabase database;
	database.Load(L_String(DatabasePath().c_str()));
	const std::vector<std::string> tables = TablePaths();
	std::vector<FlatTable> flat(tables.size());
	for (size_t t = 0; t < tables.size(); ++t)
		FlatLoad(tables[t], flat[t]);
	std::vector<std::u16string> flatValues(COLUMNS);
	std::u16string flatName;
	{
		using RowTexts = std::vector<std::u16string>;
		std::vector<RowTexts> ours, theirs;
		std::vector<L_String> values(COLUMNS);
		L_String name;
		database.BeginRows(0);
		database.BindName(&name);
		for (int c = 0; c < COLUMNS; ++c)
			database.BindColumn(c, &values[c]);
		database.SeekRows();
		while (database.ReadRow())
		{
			ours.push_back({std::u16string(name.GetText(), name.GetLength())});
			for (const L_String& value : values)
				ours.back().emplace_back(value.GetText(), value.GetLength());
		}
		database.EndRows();
		FlatReadRows(flat[0], flatValues, flatName, [&]
			{
			theirs.push_back({flatName});
			theirs.back().insert(theirs.back().end(), flatValues.begin(), flatValues.end()); });
		if (ours.empty() || ours != theirs)
			state.SkipWithError("the flat formatter gives other texts");
		// Reals beyond the benchmark's rows too: exact ties, tiny, negative and large values.
		for (const float value : {0.015625f, -0.015625f, 0.000005f, 2.5f, -0.0f, 1e-9f, -123.456f, 3e10f, 1e20f, 16777217.0f})
		{
			char text[64];
			const std::string flatText(text, FlatReal(text, sizeof text, value));
			L_String real;
			real.SetFloat(value, 5);
			if (flatText != real.GetNarrow())
				state.SkipWithError("the flat formatter gives other texts for reals");
		}
	}
	// A turn is one table on each side, the tables taken in order: turns of the whole database
	// (about 60 ms each) let a change of load between two turns decide the ratio.
	std::vector<L_String> values(COLUMNS);
	L_String name;
	size_t oursTurn = 0, peerTurn = 0;
	BenchInterleaved::Race(
		state, [&]
		{ ReadTableRows(database, int32_t(oursTurn++ % flat.size()), values, name, state); },
		[&]
		{
			FlatReadRows(flat[peerTurn++ % flat.size()], flatValues, flatName, [] {});
			benchmark::DoNotOptimize(flatValues.data());
		});
	state.counters["values"] = benchmark::Counter(double(ROWS) * COLUMNS, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadAllRowsAgainstFlatFormatter)->Unit(benchmark::kMillisecond);

} // namespace
