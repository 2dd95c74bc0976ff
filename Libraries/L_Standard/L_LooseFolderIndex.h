// The files of a loose folder tree, indexed by name so that override look-ups do not walk the
// disk each time. The index is rebuilt when a folder of the tree may have changed. The change
// signal is a watch on every folder of the tree (inotify): a look-up then costs one read of
// the watch, which reports any entry added, removed or renamed since the last one. Where no
// watch can be had (the user's watch limits are shared by every process), the look-up
// compares each folder's modification time instead, which moves with the same changes.
#pragma once

#include "L_String.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class L_LooseFolderIndex
{
public:
	enum class ChangeSignal
	{
		Watch, // inotify, falling back to FolderTimes where no watch can be had
		FolderTimes, // a stat of every folder of the tree per look-up
	};

	// root: an absolute program path of an existing folder.
	explicit L_LooseFolderIndex(const L_String& root, ChangeSignal signal = ChangeSignal::Watch);
	~L_LooseFolderIndex();
	L_LooseFolderIndex(const L_LooseFolderIndex&) = delete;
	L_LooseFolderIndex& operator=(const L_LooseFolderIndex&) = delete;

	// name is relative to the root and compared without regard to case. FindExact: the file at
	// that path. FindAnywhere: the first file of name's file name in name's folder part or below
	// it, in EnumerateFolder's order (a folder's files before its subfolders'). Both give the
	// file's program path; false when there is none.
	bool FindExact(const L_String& name, L_String& path);
	bool FindAnywhere(const L_String& name, L_String& path);

	uint32_t GetRebuildCount() const { return m_rebuilds; }
	bool IsWatching() const { return m_watch >= 0; } // the last rebuild got its watches

private:
	struct Folder
	{
		std::string systemPath;
		int64_t seconds;
		int64_t nanoseconds;
		uint64_t inode;
	};

	void RefreshIfChanged();
	bool FolderTimesMoved() const;
	bool WatchReported();
	void Rebuild();
	void Watch(const std::string& systemPath);
	static void Collect(const L_String& path, void* self, bool isFolder);
	bool ResolvedPrefix(const L_String& relativeFolder, L_String& prefix) const;

	L_String m_root;
	std::vector<L_String> m_files; // program paths, in walk order
	std::unordered_map<std::string, std::vector<uint32_t>> m_byName; // file name -> files
	std::unordered_map<std::string, std::vector<uint32_t>> m_byPath; // relative path -> files
	std::vector<Folder> m_folders;
	bool m_built = false;
	bool m_unsettled = false; // a folder changed too recently for its time to show the next change
	ChangeSignal m_signal;
	int m_watch = -1; // the inotify descriptor while every folder is watched
	uint32_t m_rebuilds = 0;
};
