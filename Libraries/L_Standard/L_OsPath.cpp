/*
 * Builds system paths from engine paths by walking the disk. The path is made absolute against the
 * current directory, turned into UTF-8 with '/', and rebuilt one component at a time, so each name
 * is looked up in the folder already resolved before it. Nothing is remembered between calls: a
 * component without an exact match costs a read of its whole folder.
 */
#include "L_OsPath.h"

#include "L_CodePage.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

bool IsAbsoluteInternal(const L_String& path)
{
	const char16_t* text = path.GetText();
	const uint32_t length = path.GetLength();
	return (length > 0 && (text[0] == u'\\' || text[0] == u'/')) || (length > 2 && text[1] == u':' && text[2] == u'\\');
}

void SplitFolderAndFile(const L_String& name, L_String& folder, L_String& file)
{
	const char16_t* text = name.GetText();
	uint32_t split = name.GetLength();
	// For "a\b.txt" split stops at 2: the folder takes 1 character, "a", and the file starts after
	// the separator.
	while (split > 0 && text[split - 1] != u'\\' && text[split - 1] != u'/')
		--split;
	folder.SetWide(text, split > 0 ? split - 1 : 0);
	file.SetWide(text + split, name.GetLength() - split);
}

void GetCurrentDirectoryInternal(L_String& out)
{
	std::vector<char> buffer(4096);
	if (getcwd(buffer.data(), buffer.size()) == nullptr)
	{
		out.Clear();
		return;
	}
	std::u16string wide = Utf8ToWide(buffer.data());
	std::replace(wide.begin(), wide.end(), u'/', u'\\');
	// The size test keeps the root as "\", which MakeAbsoluteInternal relies on.
	while (wide.size() > 1 && wide.back() == u'\\')
		wide.pop_back();
	out.SetWide(wide.c_str());
}

void MakeAbsoluteInternal(const L_String& path, L_String& out)
{
	if (IsAbsoluteInternal(path))
	{
		out.Copy(path);
		return;
	}
	// Built in a local, so path is still whole when appended even if out is the same object.
	L_String absolute;
	GetCurrentDirectoryInternal(absolute);
	if (absolute.GetLength() != 1) // the root is already "\"
		absolute.AppendChar(u'\\');
	absolute.Append(path);
	out.Copy(absolute);
}

std::string LowerAscii(std::string text)
{
	for (char& c : text)
		if (c >= 'A' && c <= 'Z')
			c = char(c - 'A' + 'a');
	return text;
}

namespace
{
// The name in folder that equals component without regard to case; the first in sorted order
// when several do, so the choice never depends on the order the system lists them.
bool FindComponentIgnoringCase(const std::string& folder, const std::string& component, std::string& found)
{
	DIR* directory = opendir(folder.empty() ? "/" : folder.c_str());
	if (directory == nullptr)
		return false;
	const std::string wanted = LowerAscii(component);
	bool any = false;
	while (const dirent* entry = readdir(directory))
	{
		if (LowerAscii(entry->d_name) == wanted && (!any || std::strcmp(entry->d_name, found.c_str()) < 0))
		{
			found = entry->d_name;
			any = true;
		}
	}
	closedir(directory);
	return any;
}
}

std::string ToOsPath(const L_String& path)
{
	L_String absolute;
	MakeAbsoluteInternal(path, absolute);
	std::string text = WideToUtf8(absolute.GetText(), absolute.GetLength());
	// A drive name means nothing here: "C:\x" is "/x".
	if (text.size() >= 2 && text[1] == ':')
		text.erase(0, 2);
	std::replace(text.begin(), text.end(), '\\', '/');

	std::string result;
	size_t start = 0;
	while (start < text.size())
	{
		size_t end = text.find('/', start);
		if (end == std::string::npos)
			end = text.size();
		const std::string component = text.substr(start, end - start);
		start = end + 1;
		if (component.empty() || component == ".")
			continue;
		if (component == "..")
		{
			// Resolved on the text alone: "/a/b" becomes "/a", "/a" becomes empty (the root), and
			// ".." at the root stays there.
			const size_t slash = result.rfind('/');
			result.erase(slash == std::string::npos ? 0 : slash);
			continue;
		}
		struct stat info;
		std::string candidate = result + "/" + component;
		// lstat, so a link counts as present even when its target is missing.
		if (lstat(candidate.c_str(), &info) != 0)
		{
			std::string found;
			if (FindComponentIgnoringCase(result, component, found))
				candidate = result + "/" + found;
		}
		// An unmatched name stays as given; the names after it then find no folder to search and
		// stay too.
		result = candidate;
	}
	return result.empty() ? "/" : result;
}
