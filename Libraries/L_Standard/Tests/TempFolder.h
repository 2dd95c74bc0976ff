// A fresh folder under the system's temporary folder for one test, removed with everything in
// it afterwards. Paths come in both forms: the program's ('\') and the system's ('/').
#pragma once

#include "L_Path.h"
#include "L_String.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// Every entry below a folder (hidden ones too), by its path relative to the folder: a regular
// file's bytes, "<folder>" for a folder and "<other>" for anything else (a link, a pipe), which
// is never opened (a pipe's open would wait).
inline std::map<std::string, std::string> FolderSnapshot(const std::string& folder)
{
	std::map<std::string, std::string> entries;
	for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(folder))
	{
		std::string& bytes = entries[entry.path().lexically_relative(folder).string()];
		bytes = entry.is_directory() ? "<folder>" : "<other>";
		if (entry.is_regular_file() && !entry.is_symlink())
		{
			std::ifstream in(entry.path(), std::ios::binary);
			bytes.assign(std::istreambuf_iterator<char>(in), {});
		}
	}
	return entries;
}

class TempFolder
{
public:
	TempFolder()
	{
		char pattern[] = "/tmp/tovara-test-XXXXXX";
		const char* made = mkdtemp(pattern);
		m_system = made != nullptr ? made : "";
	}
	~TempFolder()
	{
		std::error_code ignored;
		std::filesystem::permissions(m_system, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
		std::filesystem::remove_all(m_system, ignored);
		InvalidatePathCache();
	}

	const std::string& System() const { return m_system; }
	std::string System(const std::string& relative) const { return m_system + "/" + relative; }

	// The program's form of a path below the folder, relative given with '\'.
	L_String Program(const char* relative = "") const
	{
		L_String path;
		ProgramPath(m_system.c_str(), path);
		if (*relative != 0)
		{
			path.AddTrailingBackslash();
			path.AppendNarrow(relative);
		}
		return path;
	}

	// Makes a file (and its folders) with the given bytes, by the system's own calls.
	void MakeFile(const std::string& relative, const std::string& bytes = "x") const
	{
		const std::filesystem::path path = System(relative);
		std::filesystem::create_directories(path.parent_path());
		std::ofstream(path, std::ios::binary) << bytes;
	}
	void MakeFile(const std::string& relative, const std::vector<uint8_t>& bytes) const
	{
		MakeFile(relative, std::string(bytes.begin(), bytes.end()));
	}

private:
	std::string m_system;
};
