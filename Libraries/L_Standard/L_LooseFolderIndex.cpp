#include "L_LooseFolderIndex.h"

#include "L_CodePage.h"
#include "L_Path.h"

#include <cerrno>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace
{
// Folder times come from a coarse clock: a change within this long after a folder's recorded
// time could leave the time unchanged, so such a folder is listed again on the next look-up.
constexpr int64_t SETTLE_NANOSECONDS = 100 * 1000 * 1000;

// What changes the index: names coming and going in a watched folder, or the folder itself
// going. Changes of file contents do not.
constexpr uint32_t WATCHED_EVENTS = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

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

bool StampOf(const std::string& systemPath, int64_t& seconds, int64_t& nanoseconds, uint64_t& inode)
{
	struct stat info;
	if (stat(systemPath.c_str(), &info) != 0)
		return false;
	seconds = int64_t(info.st_mtim.tv_sec);
	nanoseconds = int64_t(info.st_mtim.tv_nsec);
	inode = uint64_t(info.st_ino);
	return true;
}
}

L_LooseFolderIndex::L_LooseFolderIndex(const L_String& root, ChangeSignal signal) : m_root(root), m_signal(signal) {}

L_LooseFolderIndex::~L_LooseFolderIndex()
{
	if (m_watch >= 0)
		close(m_watch);
}

// Watches one folder; a folder that cannot be watched drops the watch for folder times.
void L_LooseFolderIndex::Watch(const std::string& systemPath)
{
	if (m_watch >= 0 && inotify_add_watch(m_watch, systemPath.c_str(), WATCHED_EVENTS) < 0)
	{
		close(m_watch);
		m_watch = -1;
	}
}

void L_LooseFolderIndex::Collect(const L_String& path, void* self, bool isFolder)
{
	L_LooseFolderIndex& index = *static_cast<L_LooseFolderIndex*>(self);
	const uint32_t rootLength = index.m_root.GetLength() + 1;
	if (path.GetLength() <= rootLength)
		return;
	if (isFolder)
	{
		// Taken as the folder is reported, before its own listing, so a change during the
		// listing shows at the next look-up.
		Folder folder{SystemPath(path), 0, 0, 0};
		index.Watch(folder.systemPath);
		if (StampOf(folder.systemPath, folder.seconds, folder.nanoseconds, folder.inode))
			index.m_folders.push_back(folder);
		return;
	}
	const std::string key = KeyOf(path.GetText() + rootLength, path.GetLength() - rootLength);
	const size_t slash = key.rfind('\\');
	const uint32_t number = uint32_t(index.m_files.size());
	index.m_files.push_back(path);
	index.m_byName[slash == std::string::npos ? key : key.substr(slash + 1)].push_back(number);
	index.m_byPath[key].push_back(number);
}

void L_LooseFolderIndex::Rebuild()
{
	m_files.clear();
	m_byName.clear();
	m_byPath.clear();
	m_folders.clear();
	if (m_watch >= 0)
		close(m_watch);
	m_watch = m_signal == ChangeSignal::Watch ? inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1;
	Folder root{SystemPath(m_root), 0, 0, 0};
	Watch(root.systemPath);
	if (StampOf(root.systemPath, root.seconds, root.nanoseconds, root.inode))
		m_folders.push_back(root);
	L_String pattern(m_root);
	pattern.AppendWide(u"\\*");
	EnumerateFolder(pattern, Collect, this, ENUMERATE_RECURSE | ENUMERATE_FILES | ENUMERATE_FOLDERS);
	m_built = true;
	++m_rebuilds;

	timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	const int64_t settledBefore = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec - SETTLE_NANOSECONDS;
	m_unsettled = false;
	for (const Folder& folder : m_folders)
		if (folder.seconds * 1000000000 + folder.nanoseconds >= settledBefore)
			m_unsettled = true;
}

void L_LooseFolderIndex::RefreshIfChanged()
{
	if (!m_built || m_folders.empty())
		Rebuild();
	else if (m_watch >= 0 ? WatchReported() : m_unsettled || FolderTimesMoved())
		Rebuild();
}

// Takes every event the watch holds; true when there was any, or when the watch failed.
bool L_LooseFolderIndex::WatchReported()
{
	alignas(inotify_event) char events[4096];
	bool reported = false;
	for (;;)
	{
		const ssize_t got = read(m_watch, events, sizeof events);
		if (got > 0)
		{
			reported = true;
			continue;
		}
		return reported || got == 0 || errno != EAGAIN;
	}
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

// Folders or files whose names differ only in case share a key; then the system's resolution
// of the path (exact spelling first) decides, as it does when the path is opened.
bool L_LooseFolderIndex::ResolvedPrefix(const L_String& relativeFolder, L_String& prefix) const
{
	L_String folder(m_root);
	folder.AppendChar(u'\\');
	folder.Append(relativeFolder);
	ProgramPath(SystemPath(folder).c_str(), prefix);
	prefix.AppendChar(u'\\');
	return true;
}

bool L_LooseFolderIndex::FindExact(const L_String& name, L_String& path)
{
	RefreshIfChanged();
	const auto found = m_byPath.find(KeyOf(name.GetText(), name.GetLength()));
	if (found == m_byPath.end())
		return false;
	if (found->second.size() > 1)
	{
		L_String wanted(m_root);
		wanted.AppendChar(u'\\');
		wanted.Append(name);
		L_String resolved;
		ProgramPath(SystemPath(wanted).c_str(), resolved);
		for (uint32_t number : found->second)
		{
			if (m_files[number] == resolved)
			{
				path.Copy(resolved);
				return true;
			}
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
	L_String prefix;
	ResolvedPrefix(folder, prefix);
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
