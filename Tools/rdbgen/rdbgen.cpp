// rdbgen: builds a resource database (an ".rdx" index and one ".rtb" table per type) from
// JSON descriptions.
//
//   rdbgen -o Database/Tovara.rdx [--index-version N] [--table-version N] [--title TEXT] INPUT...
//
// Each INPUT is a table description, a whole-database description (with "tables"), or a
// folder whose *.json files are taken in name order. Types are numbered in input order.
#include "L_Startup.h"
#include "RdbJson.h"
#include "RdbWriter.h"
#include "ToolCommandLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Returns the exit code as well as printing, so main can leave with "return Usage();".
int Usage()
{
	std::fprintf(stderr, "usage: rdbgen -o INDEX.rdx [--index-version 100..102] [--table-version 100..106] "
						 "[--title TEXT] INPUT.json|FOLDER...\n");
	return ExitBadArguments;
}

// Descriptions are small; a bigger file, a pipe or a device is not one of them.
constexpr std::uintmax_t MaxDescriptionBytes = 256u << 20;

// Loads a whole file unchanged into text. The error_code overloads return instead of throwing: a
// missing path is simply not a regular file, and a failed file_size gives the largest uintmax_t,
// which the limit refuses too. Exactly 256 MiB still passes.
bool ReadText(const std::string& path, std::string& text)
{
	std::error_code code;
	if (!std::filesystem::is_regular_file(path, code) || std::filesystem::file_size(path, code) > MaxDescriptionBytes)
		return false;
	std::ifstream file(path, std::ios::binary);
	if (!file)
		return false;
	std::ostringstream buffer;
	// Streaming an empty file sets the fail bit on buffer, not on file, so an empty description is
	// read as empty text.
	buffer << file.rdbuf();
	text = buffer.str();
	return bool(file) || file.eof();
}

} // namespace

int main(int argc, char** argv)
{
	EngineStartup();
	std::string output, title;
	uint32_t indexVersion = rdbgen::NewestIndexVersion;
	uint32_t tableVersion = rdbgen::NewestTableVersion;
	// Tell an option that was given from one left at its default, because a whole-database
	// description brings its own index version and title.
	bool haveIndexVersion = false, haveTitle = false;
	std::vector<std::string> inputs;
	for (int i = 1; i < argc; ++i)
	{
		const std::string argument = argv[i];
		// An option that comes last has no value, matches none of the branches that need one, and
		// falls through to the '-' branch that prints the usage.
		const bool hasValue = i + 1 < argc;
		if ((argument == "-o" || argument == "--output") && hasValue)
		{
			output = argv[++i];
		}
		else if (argument == "--index-version" && hasValue)
		{
			if (!ParseCommandNumber("rdbgen", "--index-version", argv[++i], rdbgen::OldestIndexVersion,
					rdbgen::NewestIndexVersion, indexVersion))
				return ExitBadArguments;
			haveIndexVersion = true;
		}
		else if (argument == "--table-version" && hasValue)
		{
			if (!ParseCommandNumber("rdbgen", "--table-version", argv[++i], rdbgen::OldestTableVersion,
					rdbgen::NewestTableVersion, tableVersion))
				return ExitBadArguments;
		}
		else if (argument == "--title" && hasValue)
		{
			title = argv[++i];
			haveTitle = true;
		}
		else if (!argument.empty() && argument[0] == '-')
		{
			return Usage();
		}
		else
		{
			inputs.push_back(argument);
		}
	}
	if (output.empty() || inputs.empty())
		return Usage();

	std::vector<std::string> files;
	for (const std::string& input : inputs)
	{
		std::error_code code;
		// A path that does not exist is not a directory either, so it goes into files and
		// ReadText's failure reports it.
		if (std::filesystem::is_directory(input, code))
		{
			std::vector<std::string> found;
			for (const auto& entry : std::filesystem::directory_iterator(input, code))
				if (entry.path().extension() == ".json")
					found.push_back(entry.path().string());
			// Directory order is unspecified and input order numbers the types, so each folder is
			// sorted by itself. "b.json dir", with z.json and a.json in dir, gives b.json,
			// dir/a.json, dir/z.json.
			std::sort(found.begin(), found.end());
			files.insert(files.end(), found.begin(), found.end());
		}
		else
		{
			files.push_back(input);
		}
	}

	rdbgen::RdbDatabase database;
	std::string error;
	for (const std::string& path : files)
	{
		std::string text;
		if (!ReadText(path, text))
		{
			std::fprintf(stderr, "rdbgen: cannot read %s\n", path.c_str());
			return ExitFailed;
		}
		// The content picks the parser, so both kinds of description can be mixed in one run.
		if (rdbgen::IsDatabaseJson(text))
		{
			rdbgen::RdbDatabase part;
			if (!rdbgen::ParseDatabaseJson(text, tableVersion, part, error))
			{
				std::fprintf(stderr, "rdbgen: %s: %s\n", path.c_str(), error.c_str());
				return ExitFailed;
			}
			// With several database descriptions the last one sets these four fields, while the
			// tables of all of them add up.
			database.indexVersion = part.indexVersion;
			database.title = part.title;
			database.ids = part.ids;
			database.versions = part.versions;
			for (rdbgen::RdbTable& table : part.tables)
				database.tables.push_back(std::move(table));
		}
		else
		{
			rdbgen::RdbTable table;
			if (!rdbgen::ParseTableJson(text, tableVersion, table, error))
			{
				std::fprintf(stderr, "rdbgen: %s: %s\n", path.c_str(), error.c_str());
				return ExitFailed;
			}
			database.tables.push_back(std::move(table));
		}
	}
	// Applied after the loop so that the command line wins over any description.
	if (haveIndexVersion)
		database.indexVersion = indexVersion;
	if (haveTitle && !rdbgen::Utf8ToUtf16(title, database.title))
	{
		std::fprintf(stderr, "rdbgen: the title is not UTF-8\n");
		return ExitFailed;
	}
	// Reached only when every input has parsed, so a bad description stops the run before any
	// output is written.
	if (!rdbgen::WriteDatabase(database, output, error))
	{
		std::fprintf(stderr, "rdbgen: %s\n", error.c_str());
		return ExitFailed;
	}
	return 0;
}
