// A benchmark's scratch folder under the system's temporary folder, named after the program and
// its process, removed again when the program ends.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

struct BenchFolder
{
	explicit BenchFolder(const char* stem)
		: path(std::filesystem::temp_directory_path() / (std::string(stem) + "." + std::to_string(getpid())))
	{
	}
	~BenchFolder()
	{
		std::error_code ignored;
		std::filesystem::remove_all(path, ignored);
	}

	std::filesystem::path path;
};
