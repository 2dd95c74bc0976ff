// Paths and the few file-system operations the engine needs beyond L_File. Inside the program
// a path is an L_String with '\' as its only separator; it becomes a system path (UTF-8, '/')
// only at the boundary, where every component is resolved case-insensitively, because game
// data names are written without regard to case; only a file to be written under a name the
// user or a tool chose is taken exactly (PathCase::Exact). A path is absolute when it starts
// with '\' or '/', or with a drive ("C:\"), whose letter means nothing here and is dropped.
#pragma once

#include "L_String.h"

#include <cstdint>
#include <string>

// Path text.
bool HasExtension(const L_String& path); // a '.' that is not last and has no '\' after it
void RemoveExtension(L_String& path);
void RemoveTrailingBackslash(L_String& path);
void MakeAbsolutePath(L_String& path); // prefixes the current directory and '\'
void GetCurrentDirectoryPath(L_String& out, bool withBackslash);

// How a path meets the names on the disk. Resolved: each component is the exact name when it
// exists, else the first name that matches it ignoring case (in the case-insensitive order of
// EnumerateFolder); components that match nothing are kept as written, so a path to be created
// resolves too. That is how names read from content and stored worlds find their files, and how
// a file the user opens is found. Exact: the path as written, for a file to be made under the
// name the user (or a tool) chose: Save As "Castle.wor" beside "castle.wor" makes Castle.wor and
// never writes over the other, and a folder "Maps" to be made is made beside "maps".
enum class PathCase : uint8_t
{
	Resolved,
	Exact,
};

// The system boundary. Folder listings are cached; the program's own creations and deletions
// invalidate the cache, changes made by others need InvalidatePathCache.
std::string SystemPath(const L_String& path, PathCase pathCase = PathCase::Resolved);
void ProgramPath(const char* systemPath, L_String& out); // UTF-8 and '/' to UTF-16 and '\'
void InvalidatePathCache();
// The program's form of the file a path resolves to, each component spelled as on the disk: what
// an open of the path reads, so that a save back writes over that very file.
void ResolvedProgramPath(const L_String& path, L_String& out);
// A path as the user is shown it, in every message, title, list and dialog: the system's form
// (UTF-8, as SystemPath gives it), which the user can paste into a shell or a file dialog, and
// which names the file as the system's own errors name it. The program's form stays inside.
std::string ShownPath(const L_String& path, PathCase pathCase = PathCase::Resolved);

// Directories and files.
bool GetCurrentDirectoryWide(char16_t* buffer, uint32_t size); // no final '\'
bool SetCurrentDirectoryWide(const L_String& path);
// The start directory and the program's path (260 characters each). Engine start-up saves
// them; SaveStartDirectory replaces the start directory with the current one.
void GetStartPaths(char16_t* startDirectory, char16_t* programPath);
void SaveStartDirectory();
const char16_t* GetStartDirectory();
const char16_t* GetProgramPath();

enum : uint32_t
{
	FILE_ATTRIBUTES_NORMAL = 0x10,
	FILE_ATTRIBUTES_HIDDEN = 0x20, // nothing to set on this system: names starting with '.' are hidden
	FILE_ATTRIBUTES_READ_ONLY = 0x40,
};
bool SetFileAttributesWide(uint32_t flags, const L_String& path);
bool IsReadOnlyFile(const L_String& path);
bool DeleteFileForced(const L_String& path); // a read-only file is deleted too
// Renames a file over another in one step, so a save written to a temporary file either
// replaces the old file whole or leaves it untouched: the source is flushed to disk first and
// the folder after the rename. Both names are taken exactly (a saver names what it made and
// what it replaces). A read-only target is replaced too; a target that is neither a file nor a
// link (a folder, a device) is refused. Savers use L_SafeSave, which ends here.
bool ReplaceFileWith(const L_String& target, const L_String& source);
bool IsDirectory(const L_String& path, PathCase pathCase = PathCase::Resolved);
// True when the folder exists afterwards. Exact: every missing folder is made under the name as
// written, even beside one whose name differs only in case.
bool CreateDirectoryTree(const L_String& path, PathCase pathCase = PathCase::Resolved);

enum : uint32_t
{
	ENUMERATE_RECURSE = 0x1,
	ENUMERATE_MAKE_ABSOLUTE = 0x2,
	ENUMERATE_FILES = 0x4,
	ENUMERATE_FOLDERS = 0x8,
};
// path is a folder and a pattern ("Textures\*.tga"; '*' and '?' match case-insensitively). The
// callback gets the entry's path (folder + name), the user data and whether it is a folder.
// Entries come in case-insensitive name order, those of a folder before its subfolders'
// (depth first); names starting with '.' are never reported nor entered. A link to a folder the
// walk is already in is reported but not entered, so a link loop is walked once.
using EnumerateFolderCallback = void (*)(const L_String& path, void* userData, bool isFolder);
void EnumerateFolder(const L_String& path, EnumerateFolderCallback callback, void* userData, uint32_t flags);

// Orders names as folder listings are reported: ASCII letters folded, then byte order.
int CompareNamesNoCase(const std::string& a, const std::string& b);
// A case-insensitive match of a system name against a pattern with any number of '*' and '?';
// "*.*" matches every name, as on the original system.
bool MatchSystemPattern(const std::string& pattern, const std::string& name);
