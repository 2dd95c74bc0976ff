#include "L_LooseFolderIndex.h"

#include "L_OsPath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <utility>

namespace
{
// Folder times come from a coarse clock: a change within this long after a folder's recorded
// time could leave the time unchanged, so such a folder is looked at again on the next look-up.
constexpr int64_t SETTLE_NANOSECONDS = 100 * 1000 * 1000;

bool OrderIgnoringCase(const std::string& a, const std::string& b)
{
	const std::string lowerA = LowerAscii(a);
	const std::string lowerB = LowerAscii(b);
	return lowerA != lowerB ? lowerA < lowerB : a < b;
}

int64_t Nanoseconds(int64_t seconds, int64_t nanoseconds)
{
	return seconds * 1000000000 + nanoseconds;
}
}

L_LooseFolderIndex::L_LooseFolderIndex(std::string root) : m_root(std::move(root)) {}

void L_LooseFolderIndex::Walk(const std::string& osPath, const std::string& folderKey)
{
	// The folder's time is taken before it is listed, so a change during the listing shows.
	struct stat info;
	if (stat(osPath.c_str(), &info) != 0)
		return;
	m_folders.push_back({osPath, int64_t(info.st_mtim.tv_sec), int64_t(info.st_mtim.tv_nsec), uint64_t(info.st_ino)});

	DIR* directory = opendir(osPath.c_str());
	if (directory == nullptr)
		return;
	std::vector<std::string> files;
	std::vector<std::string> folders;
	while (const dirent* entry = readdir(directory))
	{
		if (entry->d_name[0] == '.')
			continue; // '.', '..' and hidden names are never reported
		const std::string path = osPath + "/" + entry->d_name;
		struct stat entryInfo;
		if (stat(path.c_str(), &entryInfo) != 0)
			continue;
		if (S_ISDIR(entryInfo.st_mode))
			folders.push_back(entry->d_name);
		else if (S_ISREG(entryInfo.st_mode))
			files.push_back(entry->d_name);
	}
	closedir(directory);
	std::sort(files.begin(), files.end(), OrderIgnoringCase);
	std::sort(folders.begin(), folders.end(), OrderIgnoringCase);

	for (const std::string& name : files)
	{
		const uint32_t index = uint32_t(m_files.size());
		const std::string lowerName = LowerAscii(name);
		m_files.push_back({folderKey, osPath + "/" + name});
		m_byName[lowerName].push_back(index);
		m_byPath.emplace(folderKey.empty() ? lowerName : folderKey + "\\" + lowerName, index);
	}
	for (const std::string& name : folders)
	{
		const std::string lowerName = LowerAscii(name);
		Walk(osPath + "/" + name, folderKey.empty() ? lowerName : folderKey + "\\" + lowerName);
	}
}

void L_LooseFolderIndex::Rebuild()
{
	m_files.clear();
	m_byName.clear();
	m_byPath.clear();
	m_folders.clear();
	Walk(m_root, "");
	m_built = true;
	++m_rebuilds;

	timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	const int64_t settledBefore = Nanoseconds(now.tv_sec, now.tv_nsec) - SETTLE_NANOSECONDS;
	m_unsettled = false;
	for (const Folder& folder : m_folders)
		if (Nanoseconds(folder.seconds, folder.nanoseconds) >= settledBefore)
			m_unsettled = true;
}

void L_LooseFolderIndex::RefreshIfChanged()
{
	if (!m_built || m_unsettled)
	{
		Rebuild();
		return;
	}
	for (const Folder& folder : m_folders)
	{
		struct stat info;
		if (stat(folder.osPath.c_str(), &info) != 0 || int64_t(info.st_mtim.tv_sec) != folder.seconds ||
			int64_t(info.st_mtim.tv_nsec) != folder.nanoseconds || uint64_t(info.st_ino) != folder.inode)
		{
			Rebuild();
			return;
		}
	}
}

std::string L_LooseFolderIndex::FindExact(const std::string& key)
{
	RefreshIfChanged();
	const auto found = m_byPath.find(key);
	return found == m_byPath.end() ? std::string() : m_files[found->second].osPath;
}

std::string L_LooseFolderIndex::FindAnywhere(const std::string& key)
{
	RefreshIfChanged();
	const size_t slash = key.rfind('\\');
	const std::string folder = slash == std::string::npos ? std::string() : key.substr(0, slash);
	const std::string name = slash == std::string::npos ? key : key.substr(slash + 1);
	const auto found = m_byName.find(name);
	if (found == m_byName.end())
		return std::string();
	for (uint32_t index : found->second)
	{
		const std::string& fileFolder = m_files[index].folderKey;
		if (folder.empty() || fileFolder == folder || (fileFolder.size() > folder.size() && fileFolder.compare(0, folder.size(), folder) == 0 && fileFolder[folder.size()] == '\\'))
			return m_files[index].osPath;
	}
	return std::string();
}
