#include "L_LooseFolderIndex.h"

#include "L_CodePage.h"
#include "L_Path.h"

#include <cerrno>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace
{
// Folder times come from a coarse clock: a change within this long after a folder's recorded
// time could leave the time unchanged, so such a folder is listed again at the next step.
constexpr int64_t SETTLE_NANOSECONDS = 100 * 1000 * 1000;

// How often the thread compares folder times when the tree is not wholly watched.
constexpr int FOLDER_TIMES_PERIOD_MS = 250;

// What changes the index: names coming and going in a watched folder, or the folder itself
// going. Changes of file contents do not.
constexpr uint32_t WATCHED_EVENTS = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

thread_local uint64_t systemCalls = 0;

// The key of a relative program path: UTF-8, ASCII letters folded, '\' separators.
std::string KeyOf(const char16_t* text, size_t length)
{
	std::string key = WideToUtf8(text, length);
	for (char& c : key)
	{
		if (c >= 'A' && c <= 'Z')
			c = char(c - 'A' + 'a');
		else if (c == '/')
			c = '\\';
	}
	return key;
}

std::string Folded(std::string text)
{
	for (char& c : text)
		if (c >= 'A' && c <= 'Z')
			c = char(c - 'A' + 'a');
	return text;
}

bool StampOf(const std::string& systemPath, int64_t& seconds, int64_t& nanoseconds, uint64_t& inode)
{
	++systemCalls;
	struct stat info;
	if (stat(systemPath.c_str(), &info) != 0)
		return false;
	seconds = int64_t(info.st_mtim.tv_sec);
	nanoseconds = int64_t(info.st_mtim.tv_nsec);
	inode = uint64_t(info.st_ino);
	return true;
}

void Wake(int descriptor)
{
	if (descriptor < 0)
		return;
	++systemCalls;
	const uint64_t one = 1;
	[[maybe_unused]] const ssize_t written = write(descriptor, &one, sizeof one);
}
}

uint64_t L_LooseFolderIndex::GetSystemCallCount()
{
	return systemCalls;
}

L_LooseFolderIndex::L_LooseFolderIndex(const L_String& root, ChangeSignal signal) : m_root(root), m_signal(signal) {}

L_LooseFolderIndex::~L_LooseFolderIndex()
{
	StopThread();
	if (m_watch >= 0)
		close(m_watch);
}

void L_LooseFolderIndex::StartThread()
{
	++systemCalls;
	m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
	if (m_wake >= 0)
		m_thread = std::thread(&L_LooseFolderIndex::ThreadMain, this);
}

void L_LooseFolderIndex::StopThread()
{
	if (!m_thread.joinable())
		return;
	m_stop = true;
	Wake(m_wake);
	m_thread.join();
	close(m_wake);
	m_wake = -1;
}

// Sleeps on the watch (or, while the tree is not wholly watched, for a period) and sets the
// flag when something changed. Look-ups never wait for it.
void L_LooseFolderIndex::ThreadMain()
{
	while (!m_stop)
	{
		pollfd waits[2] = {{m_wake, POLLIN, 0}, {m_watch, POLLIN, 0}};
		const nfds_t count = m_watch >= 0 ? 2 : 1;
		const int ready = poll(waits, count, m_watchComplete ? -1 : FOLDER_TIMES_PERIOD_MS);
		if (m_stop)
			return;
		if (ready > 0 && (waits[0].revents & POLLIN) != 0)
		{
			uint64_t woken;
			[[maybe_unused]] const ssize_t got = read(m_wake, &woken, sizeof woken);
		}
		PollChanges();
	}
}

bool L_LooseFolderIndex::PollChanges()
{
	std::lock_guard<std::mutex> lock(m_pollMutex);
	bool changed = false;
	if (m_watch >= 0 && DrainWatch())
		changed = true;
	if (!m_watchComplete && (m_unsettled || FolderTimesMoved()))
		changed = true;
	if (changed)
		m_changed = true;
	return m_changed;
}

// Watches one folder; a folder that cannot be watched leaves the tree to folder times.
void L_LooseFolderIndex::Watch(const std::string& systemPath)
{
	if (m_watch < 0)
		return;
	++systemCalls;
	if (inotify_add_watch(m_watch, systemPath.c_str(), WATCHED_EVENTS) < 0)
		m_watchComplete = false;
}

void L_LooseFolderIndex::Collect(const L_String& path, void* self, bool isFolder)
{
	L_LooseFolderIndex& index = *static_cast<L_LooseFolderIndex*>(self);
	const uint32_t rootLength = index.m_root.GetLength() + 1;
	if (path.GetLength() <= rootLength)
		return;
	const char16_t* relative = path.GetText() + rootLength;
	const uint32_t relativeLength = path.GetLength() - rootLength;

	// Its place in the tree: a folder is reported before anything in it.
	const std::string onDisk = WideToUtf8(relative, relativeLength);
	const size_t cut = onDisk.rfind('\\');
	const auto parent = cut == std::string::npos ? index.m_nodeOfPath.find(std::string()) : index.m_nodeOfPath.find(onDisk.substr(0, cut));
	if (parent == index.m_nodeOfPath.end())
		return;
	Node node;
	node.name = cut == std::string::npos ? onDisk : onDisk.substr(cut + 1);
	node.key = Folded(node.name);
	const uint32_t number = uint32_t(index.m_nodes.size());
	index.m_nodes[parent->second].children.push_back(number);

	if (isFolder)
	{
		node.folderPath = int32_t(index.m_folderPaths.size());
		index.m_folderPaths.push_back(path);
		index.m_folderPaths.back().AppendChar(u'\\');
		index.m_nodes.push_back(std::move(node));
		index.m_nodeOfPath.emplace(onDisk, number);
		// Taken as the folder is reported, before its own listing, so a change during the
		// listing shows at the next step.
		Folder folder{SystemPath(path), 0, 0, 0};
		index.Watch(folder.systemPath);
		if (StampOf(folder.systemPath, folder.seconds, folder.nanoseconds, folder.inode))
			index.m_folders.push_back(folder);
		return;
	}
	const std::string key = KeyOf(relative, relativeLength);
	const size_t slash = key.rfind('\\');
	node.file = int32_t(index.m_files.size());
	index.m_byName[slash == std::string::npos ? key : key.substr(slash + 1)].push_back(uint32_t(node.file));
	index.m_byPath[key].push_back(uint32_t(node.file));
	index.m_files.push_back(path);
	index.m_nodes.push_back(std::move(node));
}

// Takes every event the watch holds; true when there was any, or when the watch failed.
bool L_LooseFolderIndex::DrainWatch()
{
	alignas(inotify_event) char events[4096];
	bool reported = false;
	for (;;)
	{
		++systemCalls;
		const ssize_t got = read(m_watch, events, sizeof events);
		if (got > 0)
		{
			reported = true;
			continue;
		}
		return reported || got == 0 || errno != EAGAIN;
	}
}

void L_LooseFolderIndex::Rebuild()
{
	const bool firstBuild = !m_built;
	const bool wasComplete = m_watchComplete;
	{
		std::lock_guard<std::mutex> lock(m_pollMutex);
		if (firstBuild && m_signal == ChangeSignal::Watch)
		{
			++systemCalls;
			m_watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
		}
		// What the watch holds now is covered by this listing.
		if (m_watch >= 0)
			DrainWatch();
		m_changed = false;
		m_watchComplete = m_watch >= 0;

		m_files.clear();
		m_byName.clear();
		m_byPath.clear();
		m_nodes.assign(1, Node());
		m_nodes[0].folderPath = 0;
		m_nodeOfPath.clear();
		m_nodeOfPath.emplace(std::string(), 0);
		m_folderPaths.assign(1, m_root);
		m_folderPaths[0].AppendChar(u'\\');
		m_folders.clear();
		Folder root{SystemPath(m_root), 0, 0, 0};
		Watch(root.systemPath);
		if (StampOf(root.systemPath, root.seconds, root.nanoseconds, root.inode))
			m_folders.push_back(root);
		L_String pattern(m_root);
		pattern.AppendWide(u"\\*");
		++systemCalls;
		EnumerateFolder(pattern, Collect, this, ENUMERATE_RECURSE | ENUMERATE_FILES | ENUMERATE_FOLDERS);
		m_nodeOfPath.clear();

		timespec now;
		clock_gettime(CLOCK_REALTIME, &now);
		const int64_t settledBefore = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec - SETTLE_NANOSECONDS;
		m_unsettled = false;
		for (const Folder& folder : m_folders)
			if (folder.seconds * 1000000000 + folder.nanoseconds >= settledBefore)
				m_unsettled = true;
		// An empty tree's root gone, say: nothing to compare, so list again at the next step.
		if (m_folders.empty())
			m_changed = true;
	}
	m_built = true;
	++m_rebuilds;
	if (firstBuild)
		StartThread();
	else if (m_watchComplete != wasComplete)
		Wake(m_wake); // the thread's wait changes with the mode
}

bool L_LooseFolderIndex::FolderTimesMoved() const
{
	for (const Folder& folder : m_folders)
	{
		int64_t seconds;
		int64_t nanoseconds;
		uint64_t inode;
		if (!StampOf(folder.systemPath, seconds, nanoseconds, inode) || seconds != folder.seconds || nanoseconds != folder.nanoseconds ||
			inode != folder.inode)
			return true;
	}
	return false;
}

void L_LooseFolderIndex::RefreshIfChanged()
{
	// Without the thread, nobody else reads the signal.
	if (!m_built || (!m_thread.joinable() && PollChanges()) || m_changed.load(std::memory_order_acquire))
		Rebuild();
}

// The node that a relative path names, resolved component by component as the system boundary
// resolves a path's case; -1 when some component matches nothing.
int32_t L_LooseFolderIndex::Resolve(const char16_t* text, uint32_t length) const
{
	uint32_t node = 0;
	uint32_t start = 0;
	while (start < length)
	{
		uint32_t end = start;
		while (end < length && text[end] != u'\\' && text[end] != u'/')
			++end;
		if (end > start)
		{
			const std::string component = WideToUtf8(text + start, end - start);
			if (component == "." || component == "..")
				return -1;
			const std::vector<uint32_t>& children = m_nodes[node].children;
			int32_t found = -1;
			for (uint32_t child : children)
				if (m_nodes[child].name == component)
				{
					found = int32_t(child);
					break;
				}
			if (found < 0)
			{
				const std::string key = Folded(component);
				for (uint32_t child : children)
					if (m_nodes[child].key == key)
					{
						found = int32_t(child);
						break;
					}
			}
			if (found < 0)
				return -1;
			node = uint32_t(found);
		}
		start = end + 1;
	}
	return int32_t(node);
}

bool L_LooseFolderIndex::FindExact(const L_String& name, L_String& path)
{
	RefreshIfChanged();
	const auto found = m_byPath.find(KeyOf(name.GetText(), name.GetLength()));
	if (found == m_byPath.end())
		return false;
	if (found->second.size() > 1)
	{
		// Files whose paths differ only in case share a key; the one the path resolves to wins,
		// as when the path is opened.
		const int32_t node = Resolve(name.GetText(), name.GetLength());
		if (node >= 0 && m_nodes[uint32_t(node)].file >= 0)
		{
			path.Copy(m_files[uint32_t(m_nodes[uint32_t(node)].file)]);
			return true;
		}
	}
	path.Copy(m_files[found->second.front()]);
	return true;
}

bool L_LooseFolderIndex::FindAnywhere(const L_String& name, L_String& path)
{
	RefreshIfChanged();
	const std::string key = KeyOf(name.GetText(), name.GetLength());
	const size_t slash = key.rfind('\\');
	const auto found = m_byName.find(slash == std::string::npos ? key : key.substr(slash + 1));
	if (found == m_byName.end())
		return false;
	if (slash == std::string::npos)
	{
		path.Copy(m_files[found->second.front()]);
		return true;
	}
	// The walk starts in the folder that name's folder part resolves to.
	L_String folder;
	name.GetDirectory(folder, false);
	const int32_t node = Resolve(folder.GetText(), folder.GetLength());
	if (node < 0 || m_nodes[uint32_t(node)].folderPath < 0)
		return false;
	const L_String& prefix = m_folderPaths[uint32_t(m_nodes[uint32_t(node)].folderPath)];
	for (uint32_t number : found->second)
	{
		const L_String& candidate = m_files[number];
		if (candidate.GetLength() > prefix.GetLength() && std::char_traits<char16_t>::compare(candidate.GetText(), prefix.GetText(), prefix.GetLength()) == 0)
		{
			path.Copy(candidate);
			return true;
		}
	}
	return false;
}
