// rdbgen: builds a resource database (an ".rdx" index and one ".rtb" table per type) from
// JSON descriptions.
//
//   rdbgen -o Database/Tovara.rdx [--index-version N] [--table-version N] [--title TEXT] INPUT...
//
// Each INPUT is a table description, a whole-database description (with "tables"), or a
// folder whose *.json files are taken in name order. Types are numbered in input order.
#include "RdbJson.h"
#include "RdbWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Usage()
{
	std::fprintf(stderr, "usage: rdbgen -o INDEX.rdx [--index-version 100..102] [--table-version 100..106] "
	                     "[--title TEXT] INPUT.json|FOLDER...\n");
	return 2;
}

bool ReadText(const std::string& path, std::string& text)
{
	std::ifstream file(path, std::ios::binary);
	if (!file)
		return false;
	std::ostringstream buffer;
	buffer << file.rdbuf();
	text = buffer.str();
	return bool(file) || file.eof();
}

bool ParseVersion(const char* text, uint32_t& out)
{
	char* end = nullptr;
	const unsigned long value = std::strtoul(text, &end, 10);
	if (end == text || *end != 0 || value > 0xFFFFFFFFul)
		return false;
	out = uint32_t(value);
	return true;
}

} // namespace

int main(int argc, char** argv)
{
	std::string output, title;
	uint32_t indexVersion = rdbgen::NewestIndexVersion;
	uint32_t tableVersion = rdbgen::NewestTableVersion;
	bool haveIndexVersion = false, haveTitle = false;
	std::vector<std::string> inputs;
	for (int i = 1; i < argc; ++i) {
		const std::string argument = argv[i];
		const bool hasValue = i + 1 < argc;
		if ((argument == "-o" || argument == "--output") && hasValue) {
			output = argv[++i];
		} else if (argument == "--index-version" && hasValue) {
			if (!ParseVersion(argv[++i], indexVersion))
				return Usage();
			haveIndexVersion = true;
		} else if (argument == "--table-version" && hasValue) {
			if (!ParseVersion(argv[++i], tableVersion))
				return Usage();
		} else if (argument == "--title" && hasValue) {
			title = argv[++i];
			haveTitle = true;
		} else if (!argument.empty() && argument[0] == '-') {
			return Usage();
		} else {
			inputs.push_back(argument);
		}
	}
	if (output.empty() || inputs.empty())
		return Usage();

	std::vector<std::string> files;
	for (const std::string& input : inputs) {
		std::error_code code;
		if (std::filesystem::is_directory(input, code)) {
			std::vector<std::string> found;
			for (const auto& entry : std::filesystem::directory_iterator(input, code))
				if (entry.path().extension() == ".json")
					found.push_back(entry.path().string());
			std::sort(found.begin(), found.end());
			files.insert(files.end(), found.begin(), found.end());
		} else {
			files.push_back(input);
		}
	}

	rdbgen::RdbDatabase database;
	std::string error;
	for (const std::string& path : files) {
		std::string text;
		if (!ReadText(path, text)) {
			std::fprintf(stderr, "rdbgen: cannot read %s\n", path.c_str());
			return 1;
		}
		if (rdbgen::IsDatabaseJson(text)) {
			rdbgen::RdbDatabase part;
			if (!rdbgen::ParseDatabaseJson(text, tableVersion, part, error)) {
				std::fprintf(stderr, "rdbgen: %s: %s\n", path.c_str(), error.c_str());
				return 1;
			}
			database.indexVersion = part.indexVersion;
			database.title = part.title;
			database.ids = part.ids;
			database.versions = part.versions;
			for (rdbgen::RdbTable& table : part.tables)
				database.tables.push_back(std::move(table));
		} else {
			rdbgen::RdbTable table;
			if (!rdbgen::ParseTableJson(text, tableVersion, table, error)) {
				std::fprintf(stderr, "rdbgen: %s: %s\n", path.c_str(), error.c_str());
				return 1;
			}
			database.tables.push_back(std::move(table));
		}
	}
	if (haveIndexVersion)
		database.indexVersion = indexVersion;
	if (haveTitle && !rdbgen::Utf8ToUtf16(title, database.title)) {
		std::fprintf(stderr, "rdbgen: the title is not UTF-8\n");
		return 1;
	}
	if (!rdbgen::WriteDatabase(database, output, error)) {
		std::fprintf(stderr, "rdbgen: %s\n", error.c_str());
		return 1;
	}
	return 0;
}
