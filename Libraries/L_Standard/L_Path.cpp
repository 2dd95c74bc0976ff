/*
 * Converts paths between the program's form and the system's, takes path text apart, and runs file
 * and folder operations on the converted names. SystemPath is the way out: it drops a drive
 * letter, changes the separators and, unless told to be exact, lets ResolveCase look up the
 * components on the disk. Those lookups share one cache of folder listings, so code that creates,
 * renames or removes an entry must clear it afterwards. The start directory and program path are
 * saved on first request in two shared buffers.
 */
#include "L_Path.h"

#include "L_CodePage.h"
#include "L_FixedString.h"
#include "L_WideString.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
constexpr uint32_t PathCapacity = 260;

char16_t g_startDirectory[PathCapacity];
char16_t g_programPath[PathCapacity];

// Bytes outside A-Z pass unchanged, so UTF-8 letters beyond ASCII match only in the same case.
char FoldAscii(char ch)
{
	return ch >= 'A' && ch <= 'Z' ? char(ch + 32) : ch;
}

bool SameNameNoCase(const std::string& a, const std::string& b)
{
	// Folding never changes the length, so names of different length cannot match.
	if (a.size() != b.size())
		return false;
	for (size_t i = 0; i < a.size(); ++i)
		if (FoldAscii(a[i]) != FoldAscii(b[i]))
			return false;
	return true;
}

struct FolderEntry
{
	std::string name;
	bool isFolder;
};

// Every name of a folder but '.' and '..', in the order listings are reported.
std::vector<FolderEntry> ListFolder(const std::string& folder)
{
	std::vector<FolderEntry> entries;
	DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
	// A folder that cannot be opened gives the same empty list as one with no entries.
	if (dir == nullptr)
		return entries;
	while (const dirent* entry = readdir(dir))
	{
		const std::string name = entry->d_name;
		if (name == "." || name == "..")
			continue;
		bool isFolder = entry->d_type == DT_DIR;
		if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
		{
			// The file system does not say, or the entry is a link: ask about its target.
			const std::string full = (folder.empty() ? std::string() : folder + (folder.back() == '/' ? "" : "/")) + name;
			struct stat info;
			isFolder = stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
		}
		entries.push_back({name, isFolder});
	}
	closedir(dir);
	// readdir promises no order; sorting fixes both which name FindNoCase picks and the order in
	// which EnumerateFolder reports.
	std::sort(entries.begin(), entries.end(),
		[](const FolderEntry& a, const FolderEntry& b)
		{ return CompareNamesNoCase(a.name, b.name) < 0; });
	return entries;
}

// Listings of the folders that resolution looked into, keyed by system path.
class FolderCache
{
public:
	// The name in folder that equals name ignoring case, first in listing order; empty if none.
	std::string FindNoCase(const std::string& folder, const std::string& name)
	{
		// A relative folder is keyed by where it is now, so a change of directory finds no
		// listing of another folder.
		std::string key = folder;
		if (key.empty() || key[0] != '/')
		{
			char current[PATH_MAX];
			if (getcwd(current, sizeof current) == nullptr)
				return std::string();
			key = std::string(current) + "/" + folder;
		}
		// Held while the folder is read as well, so Clear cannot drop the listing during the
		// search. The name is returned as a copy and outlives it.
		std::lock_guard<std::mutex> lock(m_mutex);
		auto found = m_listings.find(key);
		// An empty listing is stored too, so a folder made later is seen only after Clear.
		if (found == m_listings.end())
			found = m_listings.emplace(key, ListFolder(key)).first;
		for (const FolderEntry& entry : found->second)
			if (SameNameNoCase(entry.name, name))
				return entry.name;
		return std::string();
	}

	void Clear()
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		m_listings.clear();
	}

private:
	std::mutex m_mutex;
	std::map<std::string, std::vector<FolderEntry>> m_listings;
};

FolderCache& Cache()
{
	// Built on first use, which also makes it usable while other static objects are being set up.
	static FolderCache cache;
	return cache;
}

bool Exists(const std::string& path)
{
	struct stat info;
	// lstat looks at the entry itself: a link whose target is gone still exists under its name.
	return lstat(path.c_str(), &info) == 0;
}

std::string ResolveCase(const std::string& path)
{
	// The common case costs one lstat: a path spelled as on the disk needs no walk.
	if (path.empty() || Exists(path))
		return path;
	const bool absolute = path[0] == '/';
	std::string resolved = absolute ? "/" : "";
	bool lost = false; // a component matched nothing: the rest cannot exist either
	size_t start = 0;
	while (start < path.size())
	{
		size_t end = path.find('/', start);
		if (end == std::string::npos)
			end = path.size();
		std::string component = path.substr(start, end - start);
		start = end + 1;
		if (component.empty())
			continue;
		// Taken before the separator is added, so the cache key is "/Data" and not "/Data/".
		const std::string folder = resolved;
		if (!resolved.empty() && resolved.back() != '/')
			resolved += '/';
		// With "/Data/Castle.wor" on the disk, "/data/castle.wor" first turns "data" into "Data"
		// and then looks for "castle.wor" in "/Data". Once lost is set, the remaining components
		// are appended without touching the disk.
		if (!lost && component != "." && component != ".." && !Exists(resolved + component))
		{
			const std::string match = Cache().FindNoCase(folder, component);
			if (!match.empty())
				component = match;
			else
				lost = true;
		}
		resolved += component;
	}
	// The loop skips empty components, which also drops a final '/'; it is put back here.
	if (path.back() == '/' && resolved.back() != '/')
		resolved += '/';
	return resolved;
}

int Fold(int ch)
{
	return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch;
}

bool MatchFrom(const char* pattern, const char* name)
{
	// Iterative glob with backtracking to the last '*'.
	const char* starPattern = nullptr;
	// Only the last '*' is remembered. For "*.wor" and "a.b.wor", the '.' after "a" matches, 'w'
	// fails against 'b', and the search resumes from ".wor" with the star taking one more
	// character, until the final ".wor" fits.
	const char* starName = nullptr;
	while (*name != 0)
	{
		if (*pattern == '*')
		{
			starPattern = ++pattern;
			starName = name;
		}
		else if (*pattern == '?' || (*pattern != 0 && Fold(*pattern) == Fold(*name)))
		{
			++pattern;
			++name;
		}
		else if (starPattern != nullptr)
		{
			pattern = starPattern;
			name = ++starName;
		}
		else
			return false;
	}
	// The name is used up; stars left in the pattern can match nothing, but any other character
	// means failure.
	while (*pattern == '*')
		++pattern;
	return *pattern == 0;
}

void StartPathsOnce()
{
	// The initialiser of a local static runs once, even when several threads arrive together.
	static const bool saved = []
	{
		GetStartPaths(g_startDirectory, g_programPath);
		return true;
	}();
	(void)saved;
}

void CurrentDirectory(L_String& out)
{
	char buffer[PATH_MAX];
	if (getcwd(buffer, sizeof buffer) == nullptr)
	{
		out.Clear();
		return;
	}
	ProgramPath(buffer, out);
	// The root "\" must keep its only character, or it would turn into an empty path.
	if (out.GetLength() > 1)
		RemoveTrailingBackslash(out);
}
}

int CompareNamesNoCase(const std::string& a, const std::string& b)
{
	const size_t count = std::min(a.size(), b.size());
	for (size_t i = 0; i < count; ++i)
	{
		// Through unsigned char, so bytes above 127 sort after ASCII whether or not char is
		// signed.
		const int fa = Fold(static_cast<unsigned char>(a[i])), fb = Fold(static_cast<unsigned char>(b[i]));
		if (fa != fb)
			return fa - fb;
	}
	// When one name begins the other, the shorter comes first: "wall" before "wall2".
	if (a.size() != b.size())
		return a.size() < b.size() ? -1 : 1;
	// Names that differ only in case still get a fixed order, "Castle" before "castle", so sorting
	// never leaves their order to chance.
	return a.compare(b);
}

bool MatchSystemPattern(const std::string& pattern, const std::string& name)
{
	// As a plain glob this would demand a '.' in the name and miss names such as "Makefile".
	if (pattern == "*.*")
		return true;
	return MatchFrom(pattern.c_str(), name.c_str());
}

std::string SystemPath(const L_String& path, PathCase pathCase)
{
	const char16_t* text = path.GetText();
	uint32_t length = path.GetLength();
	// A drive letter has no meaning here: "C:\Data" is "/Data".
	if (length >= 2 && text[1] == u':' && ((text[0] | 0x20) >= u'a' && (text[0] | 0x20) <= u'z'))
	{
		text += 2;
		length -= 2;
	}
	std::string system = WideToUtf8(text, length);
	// In UTF-8 the byte for '\' never occurs inside a longer character, so replacing bytes cannot
	// damage one.
	std::replace(system.begin(), system.end(), '\\', '/');
	return pathCase == PathCase::Exact ? system : ResolveCase(system);
}

void ResolvedProgramPath(const L_String& path, L_String& out)
{
	ProgramPath(SystemPath(path).c_str(), out);
}

std::string ShownPath(const L_String& path, PathCase pathCase)
{
	return SystemPath(path, pathCase);
}

void ProgramPath(const char* systemPath, L_String& out)
{
	std::u16string text = Utf8ToWide(systemPath != nullptr ? systemPath : "");
	std::replace(text.begin(), text.end(), u'/', u'\\');
	// Text beyond L_String::MaxCapacity is cut off.
	out.SetWide(text.c_str(), uint32_t(std::min<size_t>(text.size(), L_String::MaxCapacity)));
}

void InvalidatePathCache()
{
	Cache().Clear();
}

bool L_String::IsAbsolutePath() const
{
	if (m_length == 0)
		return false;
	if (m_buffer[0] == u'\\' || m_buffer[0] == u'/')
		return true;
	// The separator is required: "C:" and "C:x" count as relative.
	return m_length > 2 && m_buffer[1] == u':' && (m_buffer[2] == u'\\' || m_buffer[2] == u'/');
}

bool HasExtension(const L_String& path)
{
	const int dot = path.ReverseFind(-1, u'.');
	// "name." has nothing after the dot and "a.b\c" has its dot in a folder name; both give false.
	return dot >= 0 && uint32_t(dot) + 1 < path.GetLength() && path.Find(dot, u'\\') < 0;
}

void L_String::GetExtension(L_String& out) const
{
	if (!HasExtension(*this))
	{
		out.Clear();
		return;
	}
	const int dot = ReverseFind(-1, u'.');
	// In "dir\a.tga" the dot is at 5 and the length is 9, which leaves 3 characters, "tga".
	out.SetWide(m_buffer + dot + 1, m_length - uint32_t(dot) - 1);
}

void L_String::GetFileName(L_String& out, bool keepExtension) const
{
	const int slash = ReverseFind(-1, u'\\');
	// With no separator slash is -1 and the name starts at 0.
	const uint32_t start = uint32_t(slash + 1);
	uint32_t length = m_length - start;
	if (!keepExtension)
	{
		// Looks back only as far as the start of the name, so a dot in a folder is not touched.
		// Only the last extension goes: "a.tar.gz" gives "a.tar".
		for (uint32_t i = length; i > 0; --i)
			if (m_buffer[start + i - 1] == u'.')
			{
				length = i - 1;
				break;
			}
	}
	out.SetWide(m_buffer + start, length);
}

void L_String::GetDirectory(L_String& out, bool withBackslash) const
{
	const int slash = ReverseFind(-1, u'\\');
	if (slash < 0)
	{
		out.Clear();
		return;
	}
	// The root keeps its '\' whatever withBackslash says, because an empty result means that the
	// path has no folder.
	if (slash == 0)
	{
		out.SetChar(u'\\');
		return;
	}
	out.SetWide(m_buffer, uint32_t(slash) + (withBackslash ? 1 : 0));
}

void RemoveExtension(L_String& path)
{
	const int dot = path.ReverseFind(-1, u'.');
	// A dot before the last '\' belongs to a folder name and must stay.
	if (dot < 0 || dot < path.ReverseFind(-1, u'\\'))
		return;
	path.Erase(uint32_t(dot), path.GetLength());
}

void L_String::SetExtension(const L_String& extension)
{
	// An extension already present is kept, even when it differs from the one given.
	if (HasExtension(*this))
		return;
	// Takes off a lone final dot, so "name." with "wor" becomes "name.wor" and not "name..wor".
	RemoveExtension(*this);
	if (extension.IsEmpty() || extension[0] != u'.')
		AppendChar(u'.');
	Append(extension);
}

void L_String::AddTrailingBackslash()
{
	// An empty path becomes "\", the root, which is why WalkFolder tests for an empty prefix
	// before calling this.
	if (m_length == 0 || m_buffer[m_length - 1] != u'\\')
		AppendChar(u'\\');
}

void RemoveTrailingBackslash(L_String& path)
{
	if (!path.IsEmpty() && path[path.GetLength() - 1] == u'\\')
		path.Erase(path.GetLength() - 1, 1);
}

void L_String::SetStartDirectory()
{
	SetWide(GetStartDirectory());
}

void MakeAbsolutePath(L_String& path)
{
	if (path.IsAbsolutePath())
		return;
	L_String prefix; // the current directory may be longer than a record's path
	GetCurrentDirectoryPath(prefix, true);
	path.Insert(prefix, 0);
}

void GetCurrentDirectoryPath(L_String& out, bool withBackslash)
{
	CurrentDirectory(out);
	if (withBackslash)
		out.AddTrailingBackslash();
}

bool GetCurrentDirectoryWide(char16_t* buffer, uint32_t size)
{
	if (buffer == nullptr || size == 0)
		return false;
	L_String directory;
	CurrentDirectory(directory);
	if (directory.IsEmpty())
		return false;
	return SafeWideCopy(size, buffer, directory.GetText());
}

bool SetCurrentDirectoryWide(const L_String& path)
{
	// The listing cache can stay: relative folders are keyed there by their full path.
	return !path.IsEmpty() && chdir(SystemPath(path).c_str()) == 0;
}

// Either pointer may be null to skip that value; a buffer that is given must hold PathCapacity
// characters.
void GetStartPaths(char16_t* startDirectory, char16_t* programPath)
{
	if (startDirectory != nullptr && !GetCurrentDirectoryWide(startDirectory, PathCapacity))
		startDirectory[0] = 0;
	if (programPath != nullptr)
	{
		char buffer[PATH_MAX];
		// readlink writes no terminating zero, so one byte is held back for it. On failure the
		// length is -1 and the program path becomes empty.
		const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
		buffer[length > 0 ? length : 0] = 0;
		L_String program;
		ProgramPath(buffer, program);
		SafeWideCopy(PathCapacity, programPath, program.GetText());
	}
}

void SaveStartDirectory()
{
	// Must come first: otherwise the first later GetStartDirectory would run the one-time save and
	// overwrite the directory stored here.
	StartPathsOnce();
	if (!GetCurrentDirectoryWide(g_startDirectory, PathCapacity))
		g_startDirectory[0] = 0;
}

const char16_t* GetStartDirectory()
{
	StartPathsOnce();
	return g_startDirectory;
}

const char16_t* GetProgramPath()
{
	StartPathsOnce();
	return g_programPath;
}

bool SetFileAttributesWide(uint32_t flags, const L_String& path)
{
	if (path.IsEmpty())
		return false;
	const std::string system = SystemPath(path);
	struct stat info;
	if (stat(system.c_str(), &info) != 0)
		return false;
	// Only the permission bits are kept, without the file type. NORMAL wins when both flags are
	// given and restores the owner's write bit alone: 0664 made read-only is 0444, and made normal
	// again it is 0644.
	mode_t mode = info.st_mode & 07777;
	if (flags == 0 || (flags & FILE_ATTRIBUTES_NORMAL) != 0)
		mode |= S_IWUSR;
	else if ((flags & FILE_ATTRIBUTES_READ_ONLY) != 0)
		mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
	// An unchanged mode counts as success without a chmod, as when only HIDDEN is passed.
	return mode == (info.st_mode & 07777) || chmod(system.c_str(), mode) == 0;
}

bool IsReadOnlyFile(const L_String& path)
{
	struct stat info;
	// Tests the owner's write bit, not whether this process may write. A missing file is not
	// read-only.
	return stat(SystemPath(path).c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0;
}

bool DeleteFileForced(const L_String& path)
{
	if (path.IsEmpty())
		return false;
	// The result is ignored, since unlink needs write permission on the folder rather than on the
	// file.
	SetFileAttributesWide(FILE_ATTRIBUTES_NORMAL, path);
	const std::string system = SystemPath(path);
	struct stat info;
	// lstat, so a link to a folder can be removed as a link, while a real folder is refused.
	if (lstat(system.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
		return false;
	const bool deleted = unlink(system.c_str()) == 0;
	InvalidatePathCache();
	return deleted;
}

namespace
{
// Waits until what was written to path (a file or a folder's entries) is on the disk.
bool SyncToDisk(const std::string& path, int flags)
{
	const int descriptor = open(path.c_str(), flags | O_CLOEXEC);
	if (descriptor < 0)
		return false;
	const bool synced = fsync(descriptor) == 0;
	// close stands first in the condition so that the descriptor is released even when fsync
	// failed.
	return close(descriptor) == 0 && synced;
}
}

bool ReplaceFileWith(const L_String& target, const L_String& source)
{
	if (target.IsEmpty() || source.IsEmpty())
		return false;
	const std::string from = SystemPath(source, PathCase::Exact);
	const std::string to = SystemPath(target, PathCase::Exact);
	struct stat info;
	// stat follows links, so the source may be a link as long as it leads to a regular file.
	if (stat(from.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
		return false;
	// Only a file (or a link, which goes itself) is ever replaced: a rename over a device or a
	// folder would remove it.
	if (lstat(to.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
		return false;
	// The bytes reach the disk before the name does, so a crash cannot leave the name on a
	// file that was never written out.
	if (!SyncToDisk(from, O_RDONLY))
		return false;
	// rename works only within one file system, so the source must be on the target's; elsewhere
	// it fails and both files stay.
	const bool renamed = std::rename(from.c_str(), to.c_str()) == 0;
	InvalidatePathCache();
	if (renamed)
	{
		// Flushes the folder's entry for the new name. The outcome does not change the return
		// value, because the target has already been replaced by then.
		const size_t slash = to.rfind('/');
		SyncToDisk(slash == std::string::npos ? "." : slash == 0 ? "/"
																 : to.substr(0, slash),
			O_RDONLY | O_DIRECTORY);
	}
	return renamed;
}

bool IsDirectory(const L_String& path, PathCase pathCase)
{
	if (path.IsEmpty())
		return false;
	// Growable copies here and below: a path cut at 260 characters names another place.
	L_String absolute(path);
	MakeAbsolutePath(absolute);
	struct stat info;
	// stat follows links, so a link to a folder counts as a folder.
	return stat(SystemPath(absolute, pathCase).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateDirectoryTree(const L_String& path, PathCase pathCase)
{
	if (path.IsEmpty())
		return false;
	if (IsDirectory(path, pathCase))
		return true;
	L_String folder(path);
	RemoveTrailingBackslash(folder);
	// Each folder of the chain in turn; failures (it exists, it is a drive) do not matter.
	for (uint32_t i = 1; i < folder.GetLength(); ++i)
	{
		if (folder[i] != u'\\')
			continue;
		L_String part;
		part.SetWide(folder.GetText(), i);
		// Each part is resolved again, so unless Exact is asked for, "Maps\Old" goes into an
		// existing "maps".
		mkdir(SystemPath(part, pathCase).c_str(), 0777);
	}
	mkdir(SystemPath(folder, pathCase).c_str(), 0777);
	// Listings read during the loop may lack the new folders; the check below must not use them.
	InvalidatePathCache();
	return IsDirectory(path, pathCase);
}

namespace
{
// The folders a walk is in, from the start down: a link to one of them would lead round for
// ever, so each is entered once.
using FolderChain = std::vector<std::pair<dev_t, ino_t>>;

void WalkFolder(const std::string& pattern, const L_String& folder, EnumerateFolderCallback callback, void* userData,
	uint32_t flags, FolderChain& chain)
{
	L_String prefix(folder);
	if (!prefix.IsEmpty())
		prefix.AddTrailingBackslash();
	const std::string system = prefix.IsEmpty() ? std::string() : SystemPath(prefix);
	struct stat info;
	// An empty prefix stands for the current directory.
	const bool known = stat(system.empty() ? "." : system.c_str(), &info) == 0;
	if (known)
	{
		// Device and inode name a folder whatever path led to it. The return below comes before
		// the push, so the pop at the end stays balanced.
		const std::pair<dev_t, ino_t> identity(info.st_dev, info.st_ino);
		if (std::find(chain.begin(), chain.end(), identity) != chain.end())
			return;
		chain.push_back(identity);
	}
	// Read straight from the disk, not from the cache, and complete before the first callback,
	// which may therefore create or delete entries without upsetting this loop.
	const std::vector<FolderEntry> entries = ListFolder(system);
	for (const FolderEntry& entry : entries)
	{
		if (entry.name[0] == '.' || !MatchSystemPattern(pattern, entry.name))
			continue;
		if (entry.isFolder ? (flags & ENUMERATE_FOLDERS) == 0 : (flags & ENUMERATE_FILES) == 0)
			continue;
		L_String name;
		ProgramPath(entry.name.c_str(), name);
		L_String full(prefix);
		full.Append(name);
		callback(full, userData, entry.isFolder);
	}
	if ((flags & ENUMERATE_RECURSE) != 0)
	{
		// A second pass, so this folder's entries are all reported before any subfolder's. The
		// pattern is not applied here: "Textures\*.tga" also searches a subfolder "Old".
		for (const FolderEntry& entry : entries)
		{
			if (!entry.isFolder || entry.name[0] == '.')
				continue;
			L_String name;
			ProgramPath(entry.name.c_str(), name);
			L_String sub(prefix);
			sub.Append(name);
			WalkFolder(pattern, sub, callback, userData, flags, chain);
		}
	}
	// The chain holds only the folders above the current one, so two links side by side to the
	// same folder are both walked.
	if (known)
		chain.pop_back();
}
}

void EnumerateFolder(const L_String& path, EnumerateFolderCallback callback, void* userData, uint32_t flags)
{
	if (path.IsEmpty() || callback == nullptr || (flags & (ENUMERATE_FILES | ENUMERATE_FOLDERS)) == 0)
		return;
	L_String pattern, folder;
	// Splits "Textures\*.tga" into the pattern "*.tga" and the folder "Textures\".
	path.GetFileName(pattern, true);
	path.GetDirectory(folder, true);
	if ((flags & ENUMERATE_MAKE_ABSOLUTE) != 0)
	{
		if (folder.IsEmpty())
			GetCurrentDirectoryPath(folder, true);
		else
			MakeAbsolutePath(folder);
	}
	FolderChain chain;
	WalkFolder(WideToUtf8(pattern.GetText(), pattern.GetLength()), folder, callback, userData, flags, chain);
}
