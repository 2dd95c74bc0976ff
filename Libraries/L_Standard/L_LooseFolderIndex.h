// The files of a loose folder tree, indexed by name so that override look-ups do not walk the
// disk each time. The index is rebuilt when a folder of the tree may have changed.
//
// A look-up makes no system call: it reads a flag. The flag is set by the index's own thread,
// which sleeps on a watch of every folder of the tree (inotify) and wakes when an entry is
// added, removed or renamed. Where no watch can be had (the user's watch limits are shared by
// every process) the thread compares each folder's modification time now and then instead,
// which moves with the same changes. PollChanges does the thread's step at once, for those who
// must see a change they just made (tests, a frame that wants the disk as it is now).
#pragma once

#include "L_String.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class L_LooseFolderIndex
{
public:
	enum class ChangeSignal
	{
		Watch, // inotify, falling back to FolderTimes where no watch can be had
		FolderTimes, // the modification time of every folder of the tree, now and then
	};

	// root: an absolute program path of an existing folder.
	explicit L_LooseFolderIndex(const L_String& root, ChangeSignal signal = ChangeSignal::Watch);
	~L_LooseFolderIndex();
	L_LooseFolderIndex(const L_LooseFolderIndex&) = delete;
	L_LooseFolderIndex& operator=(const L_LooseFolderIndex&) = delete;

	// name is relative to the root and compared without regard to case. FindExact: the file at
	// that path. FindAnywhere: the first file of name's file name in name's folder part or below
	// it, in EnumerateFolder's order (a folder's files before its subfolders'). Both give the
	// file's program path; false when there is none. The first look-up lists the tree, and so
	// does the first after a change was signalled; any other makes no system call.
	bool FindExact(const L_String& name, L_String& path);
	bool FindAnywhere(const L_String& name, L_String& path);

	// Reads the change signal now, as the thread does; true when a change is waiting for the
	// next look-up. A change made before the call is always seen by it.
	bool PollChanges();

	uint32_t GetRebuildCount() const { return m_rebuilds; }
	bool IsWatching() const { return m_watch >= 0 && m_watchComplete.load(); } // every folder of the last listing is watched

	// System calls made by indexes on the calling thread so far (a listing of the tree counts
	// as one); tests read the difference across look-ups.
	static uint64_t GetSystemCallCount();

private:
	struct Folder
	{
		std::string systemPath;
		int64_t seconds;
		int64_t nanoseconds;
		uint64_t inode;
	};

	// The tree as listed, for resolving a path's case as the system boundary does (exact name
	// first, else the first that matches ignoring case, in listing order) without asking it.
	struct Node
	{
		std::string name; // UTF-8, as on disk
		std::string key; // name with ASCII letters folded
		int32_t file = -1; // into m_files, -1 for a folder
		int32_t folderPath = -1; // into m_folderPaths, for a folder
		std::vector<uint32_t> children; // in listing order
	};

	void RefreshIfChanged();
	bool FolderTimesMoved() const;
	bool DrainWatch();
	void Rebuild();
	void Watch(const std::string& systemPath);
	static void Collect(const L_String& path, void* self, bool isFolder);
	int32_t Resolve(const char16_t* text, uint32_t length) const;
	void StartThread();
	void StopThread();
	void ThreadMain();

	L_String m_root;
	std::vector<L_String> m_files; // program paths, in walk order
	std::unordered_map<std::string, std::vector<uint32_t>> m_byName; // file name -> files
	std::unordered_map<std::string, std::vector<uint32_t>> m_byPath; // relative path -> files
	std::vector<Node> m_nodes; // 0 is the root
	std::unordered_map<std::string, uint32_t> m_nodeOfPath; // relative path as on disk -> node, while listing
	std::vector<L_String> m_folderPaths; // program paths with a final '\'
	bool m_built = false;
	uint32_t m_rebuilds = 0;
	ChangeSignal m_signal;

	// The change signal, shared with the thread. m_pollMutex guards m_folders, m_unsettled and
	// the reading of the watch, so whoever reads the watch has set the flag before another can
	// find it empty.
	std::mutex m_pollMutex;
	std::atomic<bool> m_changed{false};
	std::vector<Folder> m_folders;
	bool m_unsettled = false; // a folder changed too recently for its time to show the next change
	int m_watch = -1; // the inotify descriptor, for the index's life
	std::atomic<bool> m_watchComplete{false}; // every folder got its watch; else folder times too
	int m_wake = -1; // an eventfd that wakes the thread to stop or to look again at its mode
	std::atomic<bool> m_stop{false};
	std::thread m_thread;
};
