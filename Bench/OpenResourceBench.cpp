// Open Resource's file list for one folder of a "Textures" table of 5,000 rows (five folders of
// 1,000 files, written once by rdbgen): every row read, the folder's files picked, sorted and
// the first preselected, raced against reading the same rows with the file names bound, which
// is the least any listing must do (Interleaved.h; ratio "vs_read_rows").
#include "BenchFolder.h"
#include "Interleaved.h"
#include "L_ResourceDatabase.h"
#include "L_Startup.h"
#include "OpenResourceDialog.h"
#include "RdbWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
constexpr int Rows = 5000;
constexpr int Folders = 5;

const std::string& DatabasePath()
{
	static const BenchFolder holder("TovaraOpenResourceBench");
	static const std::string path = []
	{
		std::filesystem::create_directories(holder.path);
		const std::string index = (holder.path / "Tovara.rdx").string();
		rdbgen::RdbDatabase database;
		rdbgen::RdbTable table;
		table.typeName = u"Textures";
		table.label = u"Texture";
		table.typeFlag = true;
		table.columns.push_back({u"Filename", 2});
		for (int r = 0; r < Rows; ++r)
		{
			// Names out of order within a folder, so the sort has work to do.
			const int number = (r * 7919) % Rows;
			std::string file = "Terrain\\Set" + std::to_string(r % Folders) + "\\tile" + std::to_string(number) + ".dds";
			rdbgen::RdbRow row;
			row.id = uint32_t(r);
			row.name = std::u16string(file.begin(), file.end());
			rdbgen::RdbValue value;
			value.text = row.name;
			row.values.push_back(value);
			table.rows.push_back(std::move(row));
		}
		database.tables.push_back(std::move(table));
		std::string error;
		if (!rdbgen::WriteDatabase(database, index, error))
			std::fprintf(stderr, "cannot build the database: %s\n", error.c_str());
		return index;
	}();
	return path;
}

void BM_FillFolderList(benchmark::State& state)
{
	EngineStartup();
	L_ResourceDatabase database;
	if (!database.Load(L_String(DatabasePath().c_str())))
	{
		state.SkipWithError("load failed");
		return;
	}
	OpenResourceDialog dialog;
	dialog.SetType(L_String("Textures"));
	dialog.Open(database);
	// Textures\Terrain\Set2.
	const int32_t terrain = dialog.GetFolders()[OpenResourceDialog::RootFolder].children.at(0);
	const int32_t folder = dialog.GetFolders()[terrain].children.at(2);
	const int32_t type = database.FindType(L_String("Textures"));
	const int32_t column = database.FindColumn(type, L_String("Filename"));
	BenchInterleaved::Race(
		state, "vs_read_rows",
		[&]
		{
			dialog.SelectFolder(folder);
			if (dialog.GetFiles().size() != Rows / Folders)
				state.SkipWithError("the folder did not list its files");
			benchmark::DoNotOptimize(dialog.GetChosenRow());
		},
		[&]
		{
			L_String file;
			database.BeginRows(type);
			database.BindColumn(column, &file);
			int rows = 0;
			while (database.ReadRow())
				++rows;
			database.EndRows();
			benchmark::DoNotOptimize(rows);
		});
}
BENCHMARK(BM_FillFolderList)->Unit(benchmark::kMillisecond);
}
