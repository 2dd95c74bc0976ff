// The files of a loose folder tree, indexed by name so that override look-ups do not walk the
// disk each time. The index is rebuilt when a folder of the tree may have changed: a folder's
// modification time moves whenever an entry is added, removed or renamed in it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class L_LooseFolderIndex
{
public:
	// root: the folder as the system names it.
	explicit L_LooseFolderIndex(std::string root);

	// key: a relative name in lower case with '\' separators. Exact: the file at that path.
	// Anywhere: the first file of that file name in the folder part of key or below it, in the
	// order of a walk that lists a folder's files (sorted without regard to case) before its
	// subfolders (sorted the same way). Empty when there is none.
	std::string FindExact(const std::string& key);
	std::string FindAnywhere(const std::string& key);

	uint32_t GetRebuildCount() const { return m_rebuilds; }

private:
	struct File
	{
		std::string folderKey; // lower case, '\' separators, "" for the root
		std::string osPath;
	};
	struct Folder
	{
		std::string osPath;
		int64_t seconds;
		int64_t nanoseconds;
		uint64_t inode;
	};

	void RefreshIfChanged();
	void Rebuild();
	void Walk(const std::string& osPath, const std::string& folderKey);

	std::string m_root;
	std::vector<File> m_files;                                         // in walk order
	std::unordered_map<std::string, std::vector<uint32_t>> m_byName;   // file name -> files
	std::unordered_map<std::string, uint32_t> m_byPath;                // relative path -> file
	std::vector<Folder> m_folders;
	bool m_built = false;
	bool m_unsettled = false; // a folder changed too recently for its time to tell the next change
	uint32_t m_rebuilds = 0;
};
